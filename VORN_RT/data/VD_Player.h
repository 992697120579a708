#pragma once
// Heroes: the playable characters' starting data. A hero given a class grows
// by the class's data instead of its own.
#include <cstdint>
#include <string>

#include "VORN_RT/data/VD_Job.h"

class TVyrPlayerItem : public TVyrGrowthItem {
public:
    explicit TVyrPlayerItem(int32_t id = 0) : TVyrGrowthItem(id) { TVyrPlayerItem::Clear(); }
    static constexpr int32_t kSlots = 5;

    std::string Title;
    std::string CharSheet;
    int32_t CharIndex = 0;
    uint8_t Transparent = 0;
    int32_t InitialLevel = 1;
    int32_t MaxLevel = 99;
    uint8_t CriticalHits = 1;
    int32_t CriticalRate = 30;
    std::string FaceSheet;
    int32_t FaceIndex = 0;
    uint16_t InitialEquipment[kSlots] = {};
    int32_t UnarmedAnimation = 1;
    uint8_t Option66 = 0;
    std::string Text;
    int32_t Class = 0;
    int32_t Option58 = 0;
    int32_t BattleX = 220;
    int32_t BattleY = 120;
    int32_t Option64 = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;

    // Item id in equipment slot 0..4; 0 (get) or nothing (set) for other slots.
    int32_t GetInitialEquipment(int32_t slot) const;
    void SetInitialEquipment(int32_t slot, int32_t itemId);
};

class TVyrPlayer : public TCatalogOf<TVyrPlayerItem> {
public:
    TVyrPlayerItem& FindByID(int32_t id) const;
};
