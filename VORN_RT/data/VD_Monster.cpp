/*
 * Ties monster rows and their action rows to numbered chunks, resets them and keeps their rank
 * lists short. DescribeField answers a chunk id by binding the member that belongs to it, often
 * with a default; Clear sets the same defaults, so the two have to change together. Condition and
 * attribute ranks are each a count beside a byte block, resized as a pair through ResizeSet.
 * Saving trims both lists before the base class writes the row, and the rank getters supply a
 * fixed value for ids the lists leave out.
 */
#include "VORN_RT/data/VD_Monster.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ranks.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// Serves both as the answer for an id outside the list and as the entry that trimming may drop
// from the end. Using one value for both keeps GetConditionRank's answer for a dropped trailing
// entry unchanged.
const uint8_t kConditionOutside = 1;
const uint8_t kAttributeOutside = 2;
}  // namespace

void TVyrMonsterActItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    // The 1 passed to SetRaw is a size in bytes, not a default; the default for Kind is the 0 set
    // in Clear. In the SetInteger and SetBoolean calls the second argument is the default.
    case 1: vd.SetRaw(&Kind, 1); break;
    case 2: vd.SetRaw(&BasicAction, 1); break;
    case 3: vd.SetInteger(&Skill, 1); break;
    case 4: vd.SetInteger(&TransformInto, 1); break;
    case 5: vd.SetRaw(&Condition, 1); break;
    case 6: vd.SetInteger(&ConditionA, 0); break;
    case 7: vd.SetInteger(&ConditionB, 0); break;
    case 8: vd.SetInteger(&ConditionSwitch, 1); break;
    case 9: vd.SetBoolean(&SwitchOnAfter, 0); break;
    case 10: vd.SetInteger(&SwitchToTurnOn, 1); break;
    case 11: vd.SetBoolean(&SwitchOffAfter, 0); break;
    case 12: vd.SetInteger(&SwitchToTurnOff, 1); break;
    case 13: vd.SetInteger(&Rating, 50); break;
    default: break;
    }
}

void TVyrMonsterActItem::Clear() {
    Kind = 0;
    BasicAction = 0;
    Skill = 1;
    TransformInto = 1;
    Condition = 0;
    ConditionA = 0;
    ConditionB = 0;
    ConditionSwitch = 1;
    SwitchOnAfter = 0;
    SwitchToTurnOn = 1;
    SwitchOffAfter = 0;
    SwitchToTurnOff = 1;
    Rating = 50;
}

void TVyrMonsterItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Picture, true); break;
    case 3: vd.SetInteger(&Hue, 0); break;
    case 4: vd.SetInteger(&MaxHp, 10); break;
    case 5: vd.SetInteger(&MaxSp, 10); break;
    case 6: vd.SetInteger(&Attack, 10); break;
    case 7: vd.SetInteger(&Defence, 10); break;
    case 8: vd.SetInteger(&Spirit, 10); break;
    case 9: vd.SetInteger(&Agility, 10); break;
    case 10: vd.SetBoolean(&Transparent, 0); break;
    case 11: vd.SetInteger(&Experience, 0); break;
    case 12: vd.SetInteger(&Gold, 0); break;
    case 13: vd.SetInteger(&DropItem, 0); break;
    case 14: vd.SetInteger(&DropChance, 100); break;
    case 21: vd.SetBoolean(&CriticalHits, 0); break;
    case 22: vd.SetInteger(&CriticalRate, 30); break;
    case 26: vd.SetBoolean(&MissesOften, 0); break;
    case 28: vd.SetBoolean(&Floating, 0); break;
    case 31: vd.SetInteger(&ConditionRankCount, 0); break;
    // The length passed is the count held when chunk 32 is described, so chunk 31 has to be
    // handled before it. Chunks 33 and 34 depend on each other in the same way.
    case 32: vd.SetBlock(&ConditionRanks, ConditionRankCount); break;
    case 33: vd.SetInteger(&AttributeRankCount, 0); break;
    case 34: vd.SetBlock(&AttributeRanks, AttributeRankCount); break;
    case 42: vd.SetList(&Actions); break;
    default: break;
    }
}

void TVyrMonsterItem::Clear() {
    Name.clear();
    Picture.clear();
    Hue = 0;
    MaxHp = MaxSp = Attack = Defence = Spirit = Agility = 10;
    Transparent = 0;
    Experience = 0;
    Gold = 0;
    DropItem = 0;
    DropChance = 100;
    CriticalHits = 0;
    CriticalRate = 30;
    MissesOften = 0;
    Floating = 0;
    ResizeSet(ConditionRanks, ConditionRankCount, 0, kConditionOutside);
    ResizeSet(AttributeRanks, AttributeRankCount, 0, kAttributeOutside);
    Actions.Clear();
    // A reset monster starts with one action row in its own default state, a basic action 0 with
    // rating 50, rather than with an empty list.
    Actions.Add();
}

void TVyrMonsterItem::SaveToStream(TStream& stream) {
    // Shortens the row in memory too, not just in the stream. Condition ranks 1, 3, 1, 1 shrink to
    // a count of 2, and ids 3 and 4 still read as 1. Entries beyond DataBaseConditionCount() are
    // dropped whatever their value, so with that count at 0 the list is emptied.
    SetConditionRankCount(
        TrimmedSetCount(ConditionRanks, ConditionRankCount, kConditionOutside, DataBaseConditionCount()));
    SetAttributeRankCount(
        TrimmedSetCount(AttributeRanks, AttributeRankCount, kAttributeOutside, DataBaseAttributeCount()));
    TCatalogItem::SaveToStream(stream);
}

int32_t TVyrMonsterItem::GetConditionRank(int32_t id) const {
    return SetEntry(ConditionRanks, ConditionRankCount, id, kConditionOutside);
}

int32_t TVyrMonsterItem::GetAttributeRank(int32_t id) const {
    return SetEntry(AttributeRanks, AttributeRankCount, id, kAttributeOutside);
}

void TVyrMonsterItem::SetConditionRankCount(int32_t n) {
    ResizeSet(ConditionRanks, ConditionRankCount, n, kConditionOutside);
}

void TVyrMonsterItem::SetAttributeRankCount(int32_t n) {
    ResizeSet(AttributeRanks, AttributeRankCount, n, kAttributeOutside);
}

TVyrMonsterItem& TVyrMonster::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kMonster); }
