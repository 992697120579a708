#pragma once
// Classes, and the growth data that heroes and classes share: parameter
// curves, experience curve, skills learned by level, resistance ranks and
// battle commands.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrLearningItem : public TCatalogItem {
public:
    explicit TVyrLearningItem(int32_t id = 0) : TCatalogItem(id) { TVyrLearningItem::Clear(); }
    int32_t Level = 1;
    int32_t Skill = 1;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrLearning : public TCatalogOf<TVyrLearningItem> {
public:
    // Nil outside the list.
    TVyrLearningItem* GetItem(int32_t index) const { return ItemAt(index); }
};

using TVyrPlayerLearningItem = TVyrLearningItem;
using TVyrJobLearningItem = TVyrLearningItem;
using TVyrPlayerLearning = TVyrLearning;
using TVyrJobLearning = TVyrLearning;

// The fields and operations that a hero and a class have alike, at the same
// chunk ids in both.
class TVyrGrowthItem : public TCatalogItem {
public:
    explicit TVyrGrowthItem(int32_t id = 0) : TCatalogItem(id) { TVyrGrowthItem::Clear(); }
    static constexpr int32_t kParams = 6;  // max HP, max SP, attack, defence, spirit, agility
    static constexpr int32_t kLevels = 99;
    static constexpr int32_t kCommands = 7;

    uint8_t TwoWeapons = 0;
    uint8_t LockedEquipment = 0;
    uint8_t AutoBattle = 0;
    uint8_t StrongGuard = 0;
    uint16_t Curves[kParams][kLevels] = {};
    int32_t ExpA = 300;
    int32_t ExpB = 300;
    int32_t ExpC = 0;
    TVyrLearning Learning;
    int32_t ConditionRankCount = 0;
    TCatalogBlock ConditionRanks;
    int32_t AttributeRankCount = 0;
    TCatalogBlock AttributeRanks;
    int32_t BattlerSet = 1;
    int32_t BattleCommands[kCommands] = {};

    void Clear() override;
    void SaveToStream(TStream& stream) override;

    // Param 0..5 at Level 1..99; 0 (get) or nothing (set) otherwise.
    int32_t GetParam(int32_t param, int32_t level) const;
    void SetParam(int32_t param, int32_t level, int32_t value);
    // Rank 0..4 (A..E) for 1 <= Id <= count, else 2 (C).
    int32_t GetConditionRank(int32_t conditionId) const;
    int32_t GetAttributeRank(int32_t attributeId) const;
    void SetConditionRankCount(int32_t n);
    void SetAttributeRankCount(int32_t n);
    // Command id at Index 0..5; -1 for any other Index (the seventh stored
    // entry is never returned).
    int32_t GetBattleCommand(int32_t index) const;

protected:
    // Describes the shared fields; true when Id was one of them.
    bool DescribeGrowth(int32_t id, TCatalogVarData& varData);
};

class TVyrJobItem : public TVyrGrowthItem {
public:
    explicit TVyrJobItem(int32_t id = 0) : TVyrGrowthItem(id) { TVyrJobItem::Clear(); }
    std::string Text;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrJob : public TCatalogOf<TVyrJobItem> {
public:
    TVyrJobItem& FindByID(int32_t id) const;
};
