#include "VORN_RT/game/SaveData.h"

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
    VyrgSaveData = this;
}

TVyrgSaveData::~TVyrgSaveData() {
    if (VyrgSaveData == this) VyrgSaveData = nullptr;
    if (VyrgSystem == System.get()) VyrgSystem = nullptr;
    if (VyrgSaveHeader == Header.get()) VyrgSaveHeader = nullptr;
}

void TVyrgSaveData::ResetAll() {
    Header->Clear();
    System->Clear();
}
