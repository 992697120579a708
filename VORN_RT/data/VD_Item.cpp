/*
 * Describes, resets and saves item rows, which hold the values of all item kinds side by side,
 * whatever Kind says. Four sets (heroes, conditions, attributes, classes) are each kept as a byte
 * block with a separate count, and the two have to change together, which is why resizing goes
 * through ResizeSet. The query methods read those sets with a fallback for ids that have no entry.
 * Saving shortens two of the sets first, so it can change the row in memory.
 */
#include "VORN_RT/data/VD_Item.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ranks.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}  // namespace

void TVyrItemItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Description, true); break;
    case 3: vd.SetRaw(&Kind, 1); break;
    case 5: vd.SetInteger(&Price, 0); break;
    case 6: vd.SetInteger(&Uses, 1); break;
    case 11: vd.SetInteger(&Attack, 0); break;
    case 12: vd.SetInteger(&Defence, 0); break;
    case 13: vd.SetInteger(&Spirit, 0); break;
    case 14: vd.SetInteger(&Agility, 0); break;
    // Raw one-byte fields such as this one are given no default here; Clear alone supplies their
    // reset value.
    case 15: vd.SetRaw(&TwoHanded, 1); break;
    case 16: vd.SetInteger(&AttackSpCost, 0); break;
    case 17: vd.SetInteger(&HitRate, 90); break;
    case 18: vd.SetInteger(&CriticalBonus, 0); break;
    case 20: vd.SetInteger(&WeaponAnimation, 1); break;
    case 21: vd.SetBoolean(&WeaponGivesInitiative, 0); break;
    case 22: vd.SetBoolean(&WeaponAttacksTwice, 0); break;
    case 23: vd.SetBoolean(&WeaponAttacksAll, 0); break;
    case 24: vd.SetBoolean(&WeaponIgnoresEvasion, 0); break;
    case 25: vd.SetBoolean(&ArmorPreventsCritical, 0); break;
    case 26: vd.SetBoolean(&ArmorRaisesEvasion, 0); break;
    case 27: vd.SetBoolean(&ArmorHalvesSpCost, 0); break;
    case 28: vd.SetBoolean(&ArmorBlocksTerrainDamage, 0); break;
    case 29: vd.SetBoolean(&Cursed, 0); break;
    case 31: vd.SetRaw(&WholeParty, 1); break;
    case 32: vd.SetInteger(&HpPercent, 0); break;
    case 33: vd.SetInteger(&HpAmount, 0); break;
    case 34: vd.SetInteger(&SpPercent, 0); break;
    case 35: vd.SetInteger(&SpAmount, 0); break;
    case 37: vd.SetBoolean(&MapOnly, 0); break;
    case 38: vd.SetBoolean(&DeadTargetsOnly, 0); break;
    case 41: vd.SetInteger(&BoostMaxHp, 0); break;
    case 42: vd.SetInteger(&BoostMaxSp, 0); break;
    case 43: vd.SetInteger(&BoostAttack, 0); break;
    case 44: vd.SetInteger(&BoostDefence, 0); break;
    case 45: vd.SetInteger(&BoostSpirit, 0); break;
    case 46: vd.SetInteger(&BoostAgility, 0); break;
    case 51: vd.SetRaw(&ActAsSkillUser, 1); break;
    case 53: vd.SetInteger(&Skill, 1); break;
    case 55: vd.SetInteger(&Switch, 1); break;
    case 57: vd.SetBoolean(&SwitchOnMap, 1); break;
    case 58: vd.SetBoolean(&SwitchInBattle, 0); break;
    case 61: vd.SetInteger(&HeroCount, 0); break;
    // The block's length comes from the count, so the count chunk has the lower id in each pair:
    // 61 before 62, 63 before 64, 65 before 66 and 72 before 73.
    case 62: vd.SetBlock(&HeroSet, HeroCount); break;
    case 63: vd.SetInteger(&ConditionCount, 0); break;
    case 64: vd.SetBlock(&ConditionSet, ConditionCount); break;
    case 65: vd.SetInteger(&AttributeCount, 0); break;
    case 66: vd.SetBlock(&AttributeSet, AttributeCount); break;
    case 67: vd.SetInteger(&ConditionChance, 0); break;
    case 68: vd.SetInteger(&ConditionMode, 0); break;
    case 69: vd.SetInteger(&Option, -1); break;
    case 70: vd.SetList(&BattlerAnimations); break;
    case 71: vd.SetBoolean(&UsableEquipment, 0); break;
    case 72: vd.SetInteger(&ClassCount, 0); break;
    case 73: vd.SetBlock(&ClassSet, ClassCount); break;
    case 75: vd.SetInteger(&WeaponMotion1, 0); break;
    case 76: vd.SetInteger(&WeaponMotion2, 0); break;
    default: break;
    }
}

void TVyrItemItem::Clear() {
    Name.clear();
    Description.clear();
    Kind = 0;
    Price = 0;
    Uses = 1;
    Attack = Defence = Spirit = Agility = 0;
    TwoHanded = 0;
    AttackSpCost = 0;
    HitRate = 90;
    CriticalBonus = 0;
    WeaponAnimation = 1;
    WeaponGivesInitiative = WeaponAttacksTwice = WeaponAttacksAll = WeaponIgnoresEvasion = 0;
    ArmorPreventsCritical = ArmorRaisesEvasion = ArmorHalvesSpCost = ArmorBlocksTerrainDamage = 0;
    Cursed = 0;
    WholeParty = 0;
    HpPercent = HpAmount = SpPercent = SpAmount = 0;
    MapOnly = DeadTargetsOnly = 0;
    BoostMaxHp = BoostMaxSp = BoostAttack = BoostDefence = BoostSpirit = BoostAgility = 0;
    ActAsSkillUser = 0;
    Skill = 1;
    Switch = 1;
    SwitchOnMap = 1;
    SwitchInBattle = 0;
    // Resizing to 0 empties the block and its count together. With no entries left, the fallbacks
    // apply: usable by every hero and class, and no condition or attribute flagged.
    ResizeSet(HeroSet, HeroCount, 0, 0);
    ResizeSet(ConditionSet, ConditionCount, 0, 0);
    ResizeSet(AttributeSet, AttributeCount, 0, 0);
    ConditionChance = 0;
    ConditionMode = 0;
    Option = -1;
    // A reset item keeps one battler animation entry, not an empty list.
    ResetBattlerAnimations(BattlerAnimations, 1);
    UsableEquipment = 0;
    ResizeSet(ClassSet, ClassCount, 0, 0);
    WeaponMotion1 = WeaponMotion2 = 0;
    // Swapping with an empty temporary releases the storage as well as the contents. DescribeField
    // has no chunk for this block.
    TCatalogBlock().swap(Unused);
}

// Trimming must come before the base call, which writes the counts and blocks. The hero and class
// sets are left alone: a missing entry there reads as 1, so dropping a trailing 0 would turn a
// refusal into permission.
void TVyrItemItem::SaveToStream(TStream& stream) {
    // The limit comes from the database's current number of conditions, so that database has to be
    // in place before an item is saved.
    SetConditionCount(TrimmedSetCount(ConditionSet, ConditionCount, 0, DataBaseConditionCount()));
    SetAttributeCount(TrimmedSetCount(AttributeSet, AttributeCount, 0, DataBaseAttributeCount()));
    TCatalogItem::SaveToStream(stream);
}

// The last argument is the answer for a hero without an entry, so a set shorter than the hero list
// leaves the later heroes able to use the item.
uint8_t TVyrItemItem::UsableByHero(int32_t heroId) const { return SetEntry(HeroSet, HeroCount, heroId, 1); }
uint8_t TVyrItemItem::UsableByClass(int32_t index) const { return SetEntry(ClassSet, ClassCount, index, 1); }
// Here a missing entry means 0, the opposite of the two usability checks, so a short set simply
// flags nothing further.
uint8_t TVyrItemItem::GetConditionFlag(int32_t id) const { return SetEntry(ConditionSet, ConditionCount, id, 0); }
uint8_t TVyrItemItem::GetAttributeFlag(int32_t id) const { return SetEntry(AttributeSet, AttributeCount, id, 0); }
// This and the next three setters pass 0 as the value for added entries.
void TVyrItemItem::SetHeroCount(int32_t n) { ResizeSet(HeroSet, HeroCount, n, 0); }
void TVyrItemItem::SetConditionCount(int32_t n) { ResizeSet(ConditionSet, ConditionCount, n, 0); }
void TVyrItemItem::SetAttributeCount(int32_t n) { ResizeSet(AttributeSet, AttributeCount, n, 0); }
void TVyrItemItem::SetClassCount(int32_t n) { ResizeSet(ClassSet, ClassCount, n, 0); }

// Kinds 1 to 5 become slots 0 to 4, so kind 3 gives slot 2. Other kinds, such as 0 or 6, give -1,
// which a caller must rule out before using the result as an index.
int32_t TVyrItemItem::EquipSlot() const { return Kind >= 1 && Kind <= 5 ? Kind - 1 : -1; }

void TVyrItemItem::ResetBattlerAnimations(TVyrCBAData& list, int32_t n) { list.SetCount(n); }

TVyrItemItem& TVyrItem::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kItem); }
