/*
 * Binds a skill's members to chunk ids, resets them and trims its condition and attribute sets on
 * saving. DescribeField and Clear state the same defaults in two places, so a change to one needs
 * the other. Each set is a count beside a block of flags, and the count setters resize both at
 * once. SaveToStream runs those setters with the trimmed counts first, so that the base class
 * writes the shortened sets.
 */
#include "VORN_RT/data/VD_Skill.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ranks.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}  // namespace

void TVyrSkillItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Description, true); break;
    case 3: vd.SetString(&UseMessage1, true); break;
    case 4: vd.SetString(&UseMessage2, true); break;
    case 7: vd.SetInteger(&HitMode, 0); break;
    // SetRaw takes a byte count here, so the 1 is the size of Kind; its default is the 0 set in
    // Clear.
    case 8: vd.SetRaw(&Kind, 1); break;
    case 9: vd.SetInteger(&SpByPercent, 0); break;
    case 10: vd.SetInteger(&SpPercent, 0); break;
    case 11: vd.SetInteger(&SpCost, 0); break;
    case 12: vd.SetRaw(&Scope, 1); break;
    case 13: vd.SetInteger(&Switch, 1); break;
    case 14: vd.SetInteger(&BattleAnimation, 1); break;
    case 16: vd.SetRecord(&Sound); break;
    case 18: vd.SetBoolean(&UsableOnMap, 1); break;
    case 19: vd.SetBoolean(&UsableInBattle, 0); break;
    case 20: vd.SetInteger(&ReverseConditions, 0); break;
    case 21: vd.SetInteger(&AttackInfluence, 0); break;
    case 22: vd.SetInteger(&SpiritInfluence, 3); break;
    case 23: vd.SetInteger(&Variance, 4); break;
    case 24: vd.SetInteger(&BaseEffect, 0); break;
    case 25: vd.SetInteger(&SuccessRate, 100); break;
    case 31: vd.SetBoolean(&AffectsHp, 0); break;
    case 32: vd.SetBoolean(&AffectsSp, 0); break;
    case 33: vd.SetBoolean(&AffectsAttack, 0); break;
    case 34: vd.SetBoolean(&AffectsDefence, 0); break;
    case 35: vd.SetBoolean(&AffectsSpirit, 0); break;
    case 36: vd.SetBoolean(&AffectsAgility, 0); break;
    case 37: vd.SetBoolean(&Absorb, 0); break;
    case 38: vd.SetBoolean(&IgnoreDefence, 0); break;
    case 39: vd.SetBoolean(&Option39, 0); break;
    case 41: vd.SetInteger(&ConditionCount, 0); break;
    // Uses the count as it stands when chunk 42 is described, so chunk 41 has to come first;
    // chunks 43 and 44 pair up likewise.
    case 42: vd.SetBlock(&ConditionSet, ConditionCount); break;
    case 43: vd.SetInteger(&AttributeCount, 0); break;
    case 44: vd.SetBlock(&AttributeSet, AttributeCount); break;
    case 45: vd.SetBoolean(&AttributeShift, 0); break;
    case 49: vd.SetInteger(&Option49, -1); break;
    case 50: vd.SetList(&BattlerAnimations); break;
    default: break;
    }
}

void TVyrSkillItem::Clear() {
    Name.clear();
    Description.clear();
    UseMessage1.clear();
    UseMessage2.clear();
    HitMode = 0;
    Kind = 0;
    SpByPercent = SpPercent = SpCost = 0;
    Scope = 0;
    Switch = 1;
    BattleAnimation = 1;
    Sound.Clear();
    UsableOnMap = 1;
    UsableInBattle = 0;
    ReverseConditions = 0;
    AttackInfluence = 0;
    SpiritInfluence = 3;
    Variance = 4;
    BaseEffect = 0;
    SuccessRate = 100;
    AffectsHp = AffectsSp = AffectsAttack = AffectsDefence = AffectsSpirit = AffectsAgility = 0;
    Absorb = IgnoreDefence = Option39 = 0;
    // Resizing to 0 empties the block and zeroes its count in one step, so the two cannot disagree
    // after a reset.
    ResizeSet(ConditionSet, ConditionCount, 0, 0);
    ResizeSet(AttributeSet, AttributeCount, 0, 0);
    AttributeShift = 0;
    Option49 = -1;
    BattlerAnimations.SetCount(1);
}

void TVyrSkillItem::SaveToStream(TStream& stream) {
    // Trailing zero flags carry nothing, as a missing entry also reads as 0. Flags 1, 0, 1, 0, 0
    // are cut to a count of 3; if DataBaseConditionCount() gives 2, the third flag is lost as
    // well. The cut also applies to the row in memory.
    SetConditionCount(TrimmedSetCount(ConditionSet, ConditionCount, 0, DataBaseConditionCount()));
    SetAttributeCount(TrimmedSetCount(AttributeSet, AttributeCount, 0, DataBaseAttributeCount()));
    TCatalogItem::SaveToStream(stream);
}

// Ids start at 1, so id 3 reads entry 2. An id below 1 or past the count gives 0, meaning not in
// the set.
uint8_t TVyrSkillItem::GetConditionFlag(int32_t id) const { return SetEntry(ConditionSet, ConditionCount, id, 0); }
uint8_t TVyrSkillItem::GetAttributeFlag(int32_t id) const { return SetEntry(AttributeSet, AttributeCount, id, 0); }
void TVyrSkillItem::SetConditionCount(int32_t n) { ResizeSet(ConditionSet, ConditionCount, n, 0); }
void TVyrSkillItem::SetAttributeCount(int32_t n) { ResizeSet(AttributeSet, AttributeCount, n, 0); }

TVyrSkillItem& TVyrSkill::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kSkill); }
