#include "VORN_RT/game/SaveData.h"

#include "VORN_RT/game/VGD_Event.h"

TVyrgSaveData* VyrgSaveData = nullptr;
TVyrgSaveHeader* VyrgSaveHeader = nullptr;

void TVyrgSaveHeader::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id >= 21 && id < 21 + 2 * kFaceSlots) {
        const int32_t slot = (id - 21) / 2;
        if ((id - 21) % 2 == 0)
            vd.SetString(&FaceNames[slot], true);
        else
            vd.SetInteger(&FaceIndexes[slot], 0);
        return;
    }
    switch (id) {
    case 1: vd.SetDouble(&TimeSaved, 0); break;
    case 11: vd.SetString(&LeaderName, true); break;
    case 12: vd.SetInteger(&LeaderLevel, 0); break;
    case 13: vd.SetInteger(&LeaderHp, 0); break;
    default: break;
    }
}

void TVyrgSaveHeader::Clear() {
    TimeSaved = 0;
    LeaderName.clear();
    LeaderLevel = 0;
    LeaderHp = 0;
    for (int32_t i = 0; i < kFaceSlots; ++i) {
        FaceNames[i].clear();
        FaceIndexes[i] = 0;
    }
}

std::string TVyrgSaveHeader::FaceName(int32_t slot) const {
    return slot >= 0 && slot < kFaceSlots ? FaceNames[slot] : std::string();
}

int32_t TVyrgSaveHeader::FaceIndex(int32_t slot) const { return slot >= 0 && slot < kFaceSlots ? FaceIndexes[slot] : 0; }

TVyrgSaveData::TVyrgSaveData(std::unique_ptr<TGlyphRasterizer> rasterizer) {
    Header = std::make_unique<TVyrgSaveHeader>();
    VyrgSaveHeader = Header.get();
    System = std::make_unique<TVyrgSystem>(std::move(rasterizer));
    VyrgSystem = System.get();
    CreateMapState();
    VyrgSaveData = this;
}

void TVyrgSaveData::CreateMapState() {
    Party = std::make_unique<TVyrgParty>();
    VyrgParty = Party.get();
    Map = std::make_unique<TVyrgMap>();
    VyrgMap = Map.get();
    Scripter = std::make_unique<TVyrgScripter>();
    VyrgScripter = Scripter.get();
    BattleScripter = std::make_unique<TVyrgBattleScripter>();
    VyrgBattleScripter = BattleScripter.get();
    // The records below the map reach it through these.
    TVyrgHooks::RefreshEventPages = [] {
        if (VyrgMap) VyrgMap->Events->RefreshPages();
    };
    TVyrgHooks::RefreshPartyGraphic = [] {
        if (VyrgParty) VyrgParty->RefreshGraphic();
    };
    TVyrgHooks::MapScroll = []() -> TPoint {
        if (!VyrgMap) return TPoint{};
        return TPoint{VyrgMap->ScrollX, VyrgMap->ScrollY};
    };
    TVyrgHooks::WalkerById = [](int32_t id) -> TVyrgScreenTarget* {
        if (id == kPartyWalkerId) return VyrgParty;
        return VyrgMap ? VyrgMap->Events->Find(id) : nullptr;
    };
    TVyrgHooks::PartyFlying = [] { return VyrgParty && VyrgParty->Flying; };
}

TVyrgSaveData::~TVyrgSaveData() {
    TVyrgHooks::ResetAll();
    if (VyrgBattleScripter == BattleScripter.get()) VyrgBattleScripter = nullptr;
    if (VyrgScripter == Scripter.get()) VyrgScripter = nullptr;
    // The events go before the map pointer, so none of them outlives it.
    if (Map) Map->Events->Clear();
    if (VyrgMap == Map.get()) VyrgMap = nullptr;
    if (VyrgParty == Party.get()) VyrgParty = nullptr;
    if (VyrgSaveData == this) VyrgSaveData = nullptr;
    if (VyrgSystem == System.get()) VyrgSystem = nullptr;
    if (VyrgSaveHeader == Header.get()) VyrgSaveHeader = nullptr;
}

void TVyrgSaveData::ResetAll() {
    Header->Clear();
    System->Clear();
    Party->Clear();
    Map->Clear();
    Scripter->Clear();
    BattleScripter->Clear();
}
