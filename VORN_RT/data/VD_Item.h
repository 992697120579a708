#pragma once
// Items: everything the party can carry, equipment included. A row carries the
// fields of every kind; which of them count depends on its kind.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Battle.h"

class TVyrItemItem : public TCatalogItem {
public:
    explicit TVyrItemItem(int32_t id = 0) : TCatalogItem(id) { TVyrItemItem::Clear(); }
    std::string Description;
    // 0 common, 1 weapon, 2 shield, 3 armour, 4 helmet, 5 accessory,
    // 6 medicine, 7 skill book, 8 booster, 9 special, 10 switch item.
    uint8_t Kind = 0;
    int32_t Price = 0;
    int32_t Uses = 1;
    int32_t Attack = 0;
    int32_t Defence = 0;
    int32_t Spirit = 0;
    int32_t Agility = 0;
    uint8_t TwoHanded = 0;
    int32_t AttackSpCost = 0;
    int32_t HitRate = 90;  // -1 counts as 90
    int32_t CriticalBonus = 0;
    int32_t WeaponAnimation = 1;
    uint8_t WeaponGivesInitiative = 0;
    uint8_t WeaponAttacksTwice = 0;
    uint8_t WeaponAttacksAll = 0;
    uint8_t WeaponIgnoresEvasion = 0;
    uint8_t ArmorPreventsCritical = 0;
    uint8_t ArmorRaisesEvasion = 0;
    uint8_t ArmorHalvesSpCost = 0;
    uint8_t ArmorBlocksTerrainDamage = 0;
    uint8_t Cursed = 0;
    uint8_t WholeParty = 0;
    int32_t HpPercent = 0;
    int32_t HpAmount = 0;
    int32_t SpPercent = 0;
    int32_t SpAmount = 0;
    uint8_t MapOnly = 0;
    uint8_t DeadTargetsOnly = 0;
    int32_t BoostMaxHp = 0;
    int32_t BoostMaxSp = 0;
    int32_t BoostAttack = 0;
    int32_t BoostDefence = 0;
    int32_t BoostSpirit = 0;
    int32_t BoostAgility = 0;
    uint8_t ActAsSkillUser = 0;
    int32_t Skill = 1;
    int32_t Switch = 1;
    uint8_t SwitchOnMap = 1;
    uint8_t SwitchInBattle = 0;
    int32_t HeroCount = 0;
    TCatalogBlock HeroSet;
    int32_t ConditionCount = 0;
    TCatalogBlock ConditionSet;
    int32_t AttributeCount = 0;
    TCatalogBlock AttributeSet;
    int32_t ConditionChance = 0;
    int32_t ConditionMode = 0;
    int32_t Option = -1;
    TVyrCBAData BattlerAnimations;
    uint8_t UsableEquipment = 0;
    int32_t ClassCount = 0;
    TCatalogBlock ClassSet;
    int32_t WeaponMotion1 = 0;
    int32_t WeaponMotion2 = 0;
    // Owned but never described: it stays empty.
    TCatalogBlock Unused;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void SaveToStream(TStream& stream) override;

    uint8_t UsableByHero(int32_t heroId) const;
    // Index is the hero's class id + 1 (entry 0 is for heroes without a class).
    uint8_t UsableByClass(int32_t index) const;
    uint8_t GetConditionFlag(int32_t conditionId) const;
    uint8_t GetAttributeFlag(int32_t attributeId) const;
    void SetHeroCount(int32_t n);
    void SetConditionCount(int32_t n);
    void SetAttributeCount(int32_t n);
    void SetClassCount(int32_t n);
    // 0 weapon, 1 shield, 2 armour, 3 helmet, 4 accessory; -1 for other kinds.
    int32_t EquipSlot() const;
    bool IsWeapon() const { return Kind == 1; }
    bool IsArmour() const { return Kind >= 2 && Kind <= 5; }
    bool IsTwoHanded() const { return IsWeapon() && TwoHanded == 1; }
    static void ResetBattlerAnimations(TVyrCBAData& list, int32_t n);
};

class TVyrItem : public TCatalogOf<TVyrItemItem> {
public:
    TVyrItemItem& FindByID(int32_t id) const;
};
