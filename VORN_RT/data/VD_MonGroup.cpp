/*
 * Maps the chunks of monster groups, their members and their battle event pages to fields, and
 * resets those fields to their defaults. A group holds its members and pages as nested lists, and
 * each page holds one trigger record beside its script. Clear supplies the starting values and
 * DescribeField names the default for each integer chunk, so the two sets of values have to stay
 * in step. The terrain set is kept with a separate count, which the resize and lookup helpers take
 * together with it.
 */
#include "VORN_RT/data/VD_MonGroup.h"

#include "VORN_RT/data/VD_Ranks.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}  // namespace

void TVyrMonGroupMonsterItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&Monster, 1); break;
    case 2: vd.SetInteger(&X, 0); break;
    case 3: vd.SetInteger(&Y, 0); break;
    case 4: vd.SetBoolean(&Hidden, 0); break;
    default: break;
    }
}

void TVyrMonGroupMonsterItem::Clear() {
    Monster = 1;
    X = 0;
    Y = 0;
    Hidden = 0;
}

void TVyrBattleEventTrigger::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetRaw(&Flags, 2); break;
    case 2: vd.SetInteger(&SwitchA, 1); break;
    case 3: vd.SetInteger(&SwitchB, 1); break;
    case 4: vd.SetInteger(&Variable, 1); break;
    case 5: vd.SetInteger(&VariableMinimum, 0); break;
    case 6: vd.SetInteger(&TurnA, 0); break;
    case 7: vd.SetInteger(&TurnB, 0); break;
    case 8: vd.SetInteger(&ExhaustionMinimum, 0); break;
    case 9: vd.SetInteger(&ExhaustionMaximum, 100); break;
    case 10: vd.SetInteger(&Monster, 0); break;
    case 11: vd.SetInteger(&MonsterHpMinimum, 0); break;
    case 12: vd.SetInteger(&MonsterHpMaximum, 100); break;
    case 13: vd.SetInteger(&Hero, 1); break;
    case 14: vd.SetInteger(&HeroHpMinimum, 0); break;
    case 15: vd.SetInteger(&HeroHpMaximum, 100); break;
    case 16: vd.SetInteger(&MonsterTurnMonster, 0); break;
    case 17: vd.SetInteger(&MonsterTurnA, 0); break;
    case 18: vd.SetInteger(&MonsterTurnB, 0); break;
    case 19: vd.SetInteger(&HeroTurnHero, 1); break;
    case 20: vd.SetInteger(&HeroTurnA, 0); break;
    case 21: vd.SetInteger(&HeroTurnB, 0); break;
    case 22: vd.SetInteger(&CommandHero, 1); break;
    case 23: vd.SetInteger(&Command, 1); break;
    default: break;
    }
}

// With Flags at 0 no condition is selected, whatever the other fields hold. The HP and exhaustion
// ranges start at 0 to 100, the same limits that DescribeField gives as defaults.
void TVyrBattleEventTrigger::Clear() {
    Flags = 0;
    SwitchA = SwitchB = Variable = 1;
    VariableMinimum = TurnA = TurnB = 0;
    ExhaustionMinimum = 0;
    ExhaustionMaximum = 100;
    Monster = MonsterHpMinimum = 0;
    MonsterHpMaximum = 100;
    Hero = 1;
    HeroHpMinimum = 0;
    HeroHpMaximum = 100;
    MonsterTurnMonster = MonsterTurnA = MonsterTurnB = 0;
    HeroTurnHero = 1;
    HeroTurnA = HeroTurnB = 0;
    CommandHero = 1;
    Command = 1;
}

void TVyrBattleEventPageItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // The base class gets the first look at the id and takes the script chunks, 11 and 12; a true
    // result means the id is dealt with.
    if (DescribeScript(id, vd, 11, 12)) return;
    if (id == 2) vd.SetRecord(&Trigger);
}

void TVyrBattleEventPageItem::Clear() {
    Trigger.Clear();
    TVyrBaseEventPageItem::Clear();
}

void TVyrMonGroupItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetList(&Members); break;
    case 3: vd.SetInteger(&AutoArrange, 0); break;
    case 4: vd.SetInteger(&TerrainCount, 0); break;
    // Uses TerrainCount as it stands at this moment, so chunk 4 has to be handled before chunk 5.
    case 5: vd.SetBlock(&TerrainSet, TerrainCount); break;
    case 6: vd.SetBoolean(&RandomAppearance, 0); break;
    case 11: vd.SetList(&Pages); break;
    default: break;
    }
}

void TVyrMonGroupItem::Clear() {
    Name.clear();
    Members.Clear();
    ResizeSet(TerrainSet, TerrainCount, 0, 0);
    RandomAppearance = 0;
    AutoArrange = 0;
    // A cleared group has one page, not an empty list.
    Pages.SetCount(1);
}

// The last argument is the answer for a terrain the set does not cover: with a count of 3, terrain
// 9 yields 1.
uint8_t TVyrMonGroupItem::AllowedOnTerrain(int32_t terrainId) const {
    return SetEntry(TerrainSet, TerrainCount, terrainId, 1);
}

// New entries are 0 while uncovered terrains count as 1, so growing the set changes answers: going
// from 3 to 10 entries turns terrain 9 from 1 to 0 until its entry is set.
void TVyrMonGroupItem::SetTerrainCount(int32_t n) { ResizeSet(TerrainSet, TerrainCount, n, 0); }

TVyrMonGroupItem& TVyrMonGroup::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kMonsterGroup); }
