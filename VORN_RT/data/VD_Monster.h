#pragma once
// Monsters: the enemies of battles, with their rewards, resistances and the
// action patterns they choose from each turn.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrMonsterActItem : public TCatalogItem {
public:
    explicit TVyrMonsterActItem(int32_t id = 0) : TCatalogItem(id) { TVyrMonsterActItem::Clear(); }
    uint8_t Kind = 0;         // 0 basic action, 1 skill, 2 transformation
    uint8_t BasicAction = 0;  // 0 attack .. 7 do nothing
    int32_t Skill = 1;
    int32_t TransformInto = 1;
    uint8_t Condition = 0;    // 0 always .. 7 party exhaustion percent
    int32_t ConditionA = 0;
    int32_t ConditionB = 0;
    int32_t ConditionSwitch = 1;
    uint8_t SwitchOnAfter = 0;
    int32_t SwitchToTurnOn = 1;
    uint8_t SwitchOffAfter = 0;
    int32_t SwitchToTurnOff = 1;
    int32_t Rating = 50;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrMonsterAct : public TCatalogOf<TVyrMonsterActItem> {
public:
    // Nil outside the list.
    TVyrMonsterActItem* GetItem(int32_t index) const { return ItemAt(index); }
};

class TVyrMonsterItem : public TCatalogItem {
public:
    explicit TVyrMonsterItem(int32_t id = 0) : TCatalogItem(id) { TVyrMonsterItem::Clear(); }
    std::string Picture;
    int32_t Hue = 0;
    int32_t MaxHp = 10;
    int32_t MaxSp = 10;
    int32_t Attack = 10;
    int32_t Defence = 10;
    int32_t Spirit = 10;
    int32_t Agility = 10;
    uint8_t Transparent = 0;
    int32_t Experience = 0;
    int32_t Gold = 0;
    int32_t DropItem = 0;
    int32_t DropChance = 100;
    uint8_t CriticalHits = 0;
    int32_t CriticalRate = 30;
    uint8_t MissesOften = 0;
    uint8_t Floating = 0;
    int32_t ConditionRankCount = 0;
    TCatalogBlock ConditionRanks;
    int32_t AttributeRankCount = 0;
    TCatalogBlock AttributeRanks;
    TVyrMonsterAct Actions;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void SaveToStream(TStream& stream) override;

    // Rank 0..4 (A..E); 1 (B) outside the condition list, 2 (C) outside the
    // attribute list.
    int32_t GetConditionRank(int32_t conditionId) const;
    int32_t GetAttributeRank(int32_t attributeId) const;
    void SetConditionRankCount(int32_t n);
    void SetAttributeRankCount(int32_t n);
};

class TVyrMonster : public TCatalogOf<TVyrMonsterItem> {
public:
    TVyrMonsterItem& FindByID(int32_t id) const;
};
