/*
 * Holds one skill's data and the table that finds skills by id. The members start from defaults
 * that the constructor sets again through Clear, and DescribeField links them to their stored
 * chunks. The condition and attribute sets are read by id through the flag getters and resized
 * through the count setters.
 */
#pragma once
// Skills: the special actions of heroes and monsters.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_System.h"

class TVyrSkillItem : public TCatalogItem {
public:
    // The call is qualified because a constructor runs before any derived part exists; it resets
    // just what this class and its bases hold.
    explicit TVyrSkillItem(int32_t id = 0) : TCatalogItem(id) { TVyrSkillItem::Clear(); }
    std::string Description;
    std::string UseMessage1;
    std::string UseMessage2;
    int32_t HitMode = 0;
    uint8_t Kind = 0;  // 0 normal, 1 teleport, 2 escape, 3 switch
    int32_t SpByPercent = 0;
    int32_t SpPercent = 0;
    int32_t SpCost = 0;
    uint8_t Scope = 0;  // 0 one enemy, 1 all enemies, 2 the user, 3 one ally, 4 all allies
    int32_t Switch = 1;
    int32_t BattleAnimation = 1;
    TVyrSound Sound;
    uint8_t UsableOnMap = 1;
    uint8_t UsableInBattle = 0;
    int32_t ReverseConditions = 0;
    int32_t AttackInfluence = 0;
    int32_t SpiritInfluence = 3;
    int32_t Variance = 4;
    int32_t BaseEffect = 0;
    int32_t SuccessRate = 100;
    uint8_t AffectsHp = 0;
    uint8_t AffectsSp = 0;
    uint8_t AffectsAttack = 0;
    uint8_t AffectsDefence = 0;
    uint8_t AffectsSpirit = 0;
    uint8_t AffectsAgility = 0;
    uint8_t Absorb = 0;
    uint8_t IgnoreDefence = 0;
    uint8_t Option39 = 0;
    // Must match the length of ConditionSet; change it through SetConditionCount, which resizes
    // the block along with it.
    int32_t ConditionCount = 0;
    TCatalogBlock ConditionSet;
    int32_t AttributeCount = 0;
    TCatalogBlock AttributeSet;
    uint8_t AttributeShift = 0;
    int32_t Option49 = -1;
    TVyrCBAData BattlerAnimations;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void SaveToStream(TStream& stream) override;

    // True unless the kind is teleport, escape or switch.
    bool IsPlainKind() const { return Kind < 1 || Kind > 3; }
    uint8_t GetConditionFlag(int32_t conditionId) const;
    uint8_t GetAttributeFlag(int32_t attributeId) const;
    // Entries kept by the new size hold their flags, added ones are 0, and a negative n counts as
    // 0.
    void SetConditionCount(int32_t n);
    void SetAttributeCount(int32_t n);
};

class TVyrSkill : public TCatalogOf<TVyrSkillItem> {
public:
    TVyrSkillItem& FindByID(int32_t id) const;
};
