/*
 * Maps the stored chunks of battler animation sets to members, resets rows to their defaults and
 * looks rows up. Each set nests two lists of its own, poses and weapon sprites, so clearing a set
 * also sizes both. The default handed to SetInteger has to stay equal to the value Clear assigns,
 * since both describe the same untouched row.
 */
#include "VORN_RT/data/VD_BattleMyCharacter.h"

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// The order matters: a name's place is its pose number, so "Idle Stance" is pose 0 and "Item" is
// pose 11.
const char* const kPoseNames[] = {"Idle Stance", "Right Hand", "Left Hand",    "Skill",
                                  "Dead",        "Damage",     "Bad Status",   "Defend",
                                  "Walking Left", "Walking Right", "Victory",  "Item"};
}  // namespace

void TVyrBattleMyCharacterItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Sheet, true); break;
    case 3: vd.SetInteger(&Row, 0); break;
    case 4: vd.SetInteger(&Animated, 0); break;
    case 5: vd.SetInteger(&Animation, 1); break;
    default: break;
    }
}

void TVyrBattleMyCharacterItem::Clear() {
    Name.clear();
    Sheet.clear();
    Row = 0;
    Animated = 0;
    Animation = 1;
}

TVyrBattleMyCharacterItem& TVyrBattleMyCharacter::GetItem(int32_t index) const {
    return ItemAtOrRaise(*this, index, missing::kBattlePose);
}

void TVyrCBAWeaponItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Sheet, true); break;
    case 3: vd.SetInteger(&Row, 0); break;
    default: break;
    }
}

void TVyrCBAWeaponItem::Clear() {
    Name.clear();
    Sheet.clear();
    Row = 0;
}

TVyrCBAWeaponItem& TVyrCBAWeapon::GetItem(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kWeaponAnimation); }

void TVyrAnimation2Item::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetInteger(&AttackFrameTime, 20); break;
    case 10: vd.SetList(&Poses); break;
    case 11: vd.SetList(&Weapons); break;
    default: break;
    }
}

void TVyrAnimation2Item::Clear() {
    Name.clear();
    Poses.SetCount(kPoses);
    int32_t named = 0;
    // SetCount has to run first so that the rows exist. The counter goes from 0 to 11; poses 12 to
    // 31 get no name here.
    for (const char* poseName : kPoseNames) Poses.ItemAt(named++)->Name = poseName;
    Weapons.SetCount(kWeapons);
    AttackFrameTime = 20;
}

// Searches by row id, while GetItem takes a position in the list.
TVyrAnimation2Item& TVyrAnimation2::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kAnimation); }

TVyrAnimation2Item& TVyrAnimation2::GetItem(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kAnimation); }
