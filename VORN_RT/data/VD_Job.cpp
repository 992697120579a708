/*
 * Ties the numbered chunks of a class record to their fields and defaults, and does the same for
 * the growth data that heroes share. The defaults given here apply per chunk, while Clear sets the
 * starting state of a whole record. Curves and resistance ranks are read through bounds-checked
 * lookups that give a neutral answer outside their range. Saving first trims the rank sets, then
 * hands over to the base class.
 */
#include "VORN_RT/data/VD_Job.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ranks.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// Resizing, trimming and lookup all take this one value, so an id beyond the stored count and an
// entry added by a resize have the same rank.
const uint8_t kRankOutside = 2;
}  // namespace

void TVyrLearningItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&Level, 1); break;
    case 2: vd.SetInteger(&Skill, 1); break;
    default: break;
    }
}

void TVyrLearningItem::Clear() {
    Level = 1;
    Skill = 1;
}

bool TVyrGrowthItem::DescribeGrowth(int32_t id, TCatalogVarData& vd) {
    switch (id) {
    case 21: vd.SetBoolean(&TwoWeapons, 0); return true;
    case 22: vd.SetBoolean(&LockedEquipment, 0); return true;
    case 23: vd.SetBoolean(&AutoBattle, 0); return true;
    case 24: vd.SetBoolean(&StrongGuard, 0); return true;
    // 6 curves of 99 two-byte values are 1188 bytes in a row, so a change to kParams, kLevels or
    // the element type changes the stored format.
    case 31: vd.SetRaw(&Curves, sizeof Curves); return true;
    case 41: vd.SetInteger(&ExpA, 300); return true;
    case 42: vd.SetInteger(&ExpB, 300); return true;
    case 43: vd.SetInteger(&ExpC, 0); return true;
    case 62: vd.SetInteger(&BattlerSet, 1); return true;
    case 63: vd.SetList(&Learning); return true;
    case 71: vd.SetInteger(&ConditionRankCount, 0); return true;
    case 72: vd.SetBlock(&ConditionRanks, ConditionRankCount); return true;
    case 73: vd.SetInteger(&AttributeRankCount, 0); return true;
    case 74: vd.SetBlock(&AttributeRanks, AttributeRankCount); return true;
    case 80: vd.SetRaw(&BattleCommands, sizeof BattleCommands); return true;
    default: return false;
    }
}

void TVyrGrowthItem::Clear() {
    TwoWeapons = LockedEquipment = AutoBattle = StrongGuard = 0;
    // Parameter 1, max SP, starts at 0; the other five start at 1.
    for (int32_t p = 0; p < kParams; ++p)
        for (int32_t l = 0; l < kLevels; ++l) Curves[p][l] = p == 1 ? 0 : 1;
    ExpA = 300;
    ExpB = 300;
    ExpC = 0;
    Learning.Clear();
    ResizeSet(ConditionRanks, ConditionRankCount, 0, kRankOutside);
    ResizeSet(AttributeRanks, AttributeRankCount, 0, kRankOutside);
    BattlerSet = 1;
    for (int32_t& command : BattleCommands) command = -1;
}

void TVyrGrowthItem::SaveToStream(TStream& stream) {
    // Both counts are settled before the base class writes, because chunks 71 to 74 take their
    // values and block sizes from them.
    SetConditionRankCount(TrimmedSetCount(ConditionRanks, ConditionRankCount, kRankOutside, DataBaseConditionCount()));
    SetAttributeRankCount(TrimmedSetCount(AttributeRanks, AttributeRankCount, kRankOutside, DataBaseAttributeCount()));
    TCatalogItem::SaveToStream(stream);
}

int32_t TVyrGrowthItem::GetParam(int32_t param, int32_t level) const {
    if (param < 0 || param >= kParams || level < 1 || level > kLevels) return 0;
    return Curves[param][level - 1];
}

void TVyrGrowthItem::SetParam(int32_t param, int32_t level, int32_t value) {
    if (param < 0 || param >= kParams || level < 1 || level > kLevels) return;
    // The value is cut to 16 bits: 65535 is the highest that fits, and 65536 would be stored as 0.
    Curves[param][level - 1] = static_cast<uint16_t>(value);
}

int32_t TVyrGrowthItem::GetConditionRank(int32_t id) const {
    return SetEntry(ConditionRanks, ConditionRankCount, id, kRankOutside);
}

int32_t TVyrGrowthItem::GetAttributeRank(int32_t id) const {
    return SetEntry(AttributeRanks, AttributeRankCount, id, kRankOutside);
}

void TVyrGrowthItem::SetConditionRankCount(int32_t n) { ResizeSet(ConditionRanks, ConditionRankCount, n, kRankOutside); }

void TVyrGrowthItem::SetAttributeRankCount(int32_t n) { ResizeSet(AttributeRanks, AttributeRankCount, n, kRankOutside); }

int32_t TVyrGrowthItem::GetBattleCommand(int32_t index) const {
    return index >= 0 && index < kCommands - 1 ? BattleCommands[index] : -1;
}

void TVyrJobItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Shared ids are tried first; 1 and 2 are not among them, so they reach the switch below.
    if (DescribeGrowth(id, vd)) return;
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Text, true); break;
    default: break;
    }
}

void TVyrJobItem::Clear() {
    Name.clear();
    Text.clear();
    TVyrGrowthItem::Clear();
}

TVyrJobItem& TVyrJob::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kJobClass); }
