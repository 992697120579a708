#include "VORN_RT/game/SaveData.h"

#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Hooks.h"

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

namespace {

// Owned takes the object and Global points at it.
template <class T>
void Publish(std::unique_ptr<T>& owned, std::unique_ptr<T> made, T*& global) {
    owned = std::move(made);
    global = owned.get();
}

template <class T>
void Unpublish(const std::unique_ptr<T>& owned, T*& global) {
    if (global == owned.get()) global = nullptr;
}

}  // namespace

TVyrgSaveData::TVyrgSaveData(std::unique_ptr<TGlyphRasterizer> rasterizer) {
    VyrgSaveData = this;
    Publish(Header, std::make_unique<TVyrgSaveHeader>(), VyrgSaveHeader);
    Publish(System, std::make_unique<TVyrgSystem>(std::move(rasterizer)), VyrgSystem);
    Publish(Screen, std::make_unique<TVyrgScreen>(), VyrgScreen);
    Publish(Picture, std::make_unique<TVyrgPicture>(), VyrgPicture);
    Publish(Party, std::make_unique<TVyrgParty>(), VyrgParty);
    Publish(Boat, std::make_unique<TVyrgShip>(TVyrgShip::kBoat), VyrgBoat);
    Publish(Ship, std::make_unique<TVyrgShip>(TVyrgShip::kShip), VyrgShip);
    Publish(Airship, std::make_unique<TVyrgShip>(TVyrgShip::kAirship), VyrgAirship);
    Publish(Player, std::make_unique<TVyrgPlayer>(), VyrgPlayer);
    Publish(PartyInfo, std::make_unique<TVyrgPartyInfo>(), VyrgPartyInfo);
    Publish(Teleport, std::make_unique<TVyrgTeleport>(), VyrgTeleport);
    Publish(Map, std::make_unique<TVyrgMap>(), VyrgMap);
    Publish(Panorama, std::make_unique<TVyrgPanorama>(), VyrgPanorama);
    Publish(Scripter, std::make_unique<TVyrgScripter>(), VyrgScripter);
    Publish(CommonEvent, std::make_unique<TVyrgCommonEvent>(), VyrgCommonEvent);
    Publish(BattleScripter, std::make_unique<TVyrgBattleScripter>(), VyrgBattleScripter);
    SetMapHooks();
}

void TVyrgSaveData::SetMapHooks() {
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
        if (id >= kBoatWalkerId && id <= kAirshipWalkerId) return VyrgVehicle(id - kPartyWalkerId);
        return VyrgMap ? VyrgMap->Events->Find(id) : nullptr;
    };
    TVyrgHooks::PartyFlying = [] { return VyrgParty && VyrgParty->Flying; };
}

TVyrgSaveData::~TVyrgSaveData() {
    // The hooks reach into records that go now.
    TVyrgHooks::ResetAll();
    Unpublish(BattleScripter, VyrgBattleScripter);
    Unpublish(CommonEvent, VyrgCommonEvent);
    Unpublish(Scripter, VyrgScripter);
    Unpublish(Panorama, VyrgPanorama);
    // The events go before the map pointer, so none of them outlives it.
    if (Map) Map->Events->Clear();
    Unpublish(Map, VyrgMap);
    Unpublish(Teleport, VyrgTeleport);
    Unpublish(PartyInfo, VyrgPartyInfo);
    Unpublish(Player, VyrgPlayer);
    Unpublish(Airship, VyrgAirship);
    Unpublish(Ship, VyrgShip);
    Unpublish(Boat, VyrgBoat);
    Unpublish(Party, VyrgParty);
    Unpublish(Picture, VyrgPicture);
    Unpublish(Screen, VyrgScreen);
    Unpublish(System, VyrgSystem);
    Unpublish(Header, VyrgSaveHeader);
    if (VyrgSaveData == this) VyrgSaveData = nullptr;
}

void TVyrgSaveData::ResetAll() {
    Header->Clear();
    System->Clear();
    Screen->Clear();
    Picture->InitAll();
    Party->Clear();
    Boat->Clear();
    Ship->Clear();
    Airship->Clear();
    Player->InitAll();
    PartyInfo->Clear();
    Teleport->Reset();
    Map->Clear();
    Panorama->Clear();
    Scripter->Clear();
    CommonEvent->Rebuild();
    BattleScripter->Clear();
}
