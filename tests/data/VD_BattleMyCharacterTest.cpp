/*
 * Checks that battler sets, their poses and their weapon animations load with the right defaults
 * and raise the right message on a bad lookup. A set holds two nested lists that start with 32
 * entries each; a pose chunk in the record replaces the whole pose list and leaves the weapon list
 * as it was. Rows are found by id from 1 or by position from 0.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "support/FieldRoundTrip.h"

namespace {

using Pose = TVyrBattleMyCharacterItem;
using Weapon = TVyrCBAWeaponItem;
using Set = TVyrAnimation2Item;

TEST(BattlerSet, EveryChunkLandsInItsField) {
    ExpectFieldsRoundTrip<Pose>({StrSpec<Pose>(1, &Pose::Name), StrSpec<Pose>(2, &Pose::Sheet),
                                 IntSpec<Pose>(3, &Pose::Row, 0), IntSpec<Pose>(4, &Pose::Animated, 0),
                                 IntSpec<Pose>(5, &Pose::Animation, 1)});
    ExpectFieldsRoundTrip<Weapon>(
        {StrSpec<Weapon>(1, &Weapon::Name), StrSpec<Weapon>(2, &Weapon::Sheet), IntSpec<Weapon>(3, &Weapon::Row, 0)});
    ExpectFieldsRoundTrip<Set>({StrSpec<Set>(1, &Set::Name), IntSpec<Set>(2, &Set::AttackFrameTime, 20)});
}

TEST(BattlerSet, WithoutPosesKeepsThirtyTwoNamedPoses) {
    TVyrAnimation2 sets;
    // The row has a name but neither list, so the poses and weapons found afterwards come from the
    // reset alone.
    LoadBytes(sets, ChunkBuilder().Int(1).Int(1).StrChunk(1, "Knight").End());
    const Set& set = sets.FindByID(1);
    ASSERT_EQ(set.Poses.Count(), 32);
    ASSERT_EQ(set.Weapons.Count(), 32);
    const char* const names[] = {"Idle Stance", "Right Hand", "Left Hand",    "Skill",         "Dead",    "Damage",
                                 "Bad Status",  "Defend",     "Walking Left", "Walking Right", "Victory", "Item"};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(set.Poses.GetItem(i).Name, names[i]);
    for (int32_t i = 12; i < 32; ++i) EXPECT_EQ(set.Poses.GetItem(i).Name, "") << i;
    EXPECT_EQ(set.Poses.GetItem(31).Id, 32);
    EXPECT_EQ(set.Weapons.GetItem(31).Id, 32);
}

TEST(BattlerSet, PoseListReplacesTheResetListAndLookupsRaise) {
    ChunkBuilder poses;
    // Five poses are sent without a name chunk. An empty name at position 0 then proves that the
    // reset entry "Idle Stance" was discarded and not merged.
    poses.Int(5);
    for (int32_t p = 1; p <= 5; ++p) poses.Int(p).StrChunk(2, "Sheet").IntChunk(3, p).End();
    TVyrAnimation2 sets;
    LoadBytes(sets, ChunkBuilder().Int(1).Int(1).Chunk(10, poses).End());
    const Set& set = sets.GetItem(0);
    ASSERT_EQ(set.Poses.Count(), 5);
    EXPECT_EQ(set.Poses.GetItem(4).Row, 5);
    EXPECT_EQ(set.Poses.GetItem(0).Name, "");
    ExpectLookupMessage([&] { set.Poses.GetItem(5); }, "Event script referenced a battle pose that does not exist.");
    // No weapon chunk was sent, so positions 0 to 31 still exist and 32 is the first bad one,
    // while for poses it is already 5.
    ExpectLookupMessage([&] { set.Weapons.GetItem(32); },
                        "Event script referenced a weapon animation that does not exist.");
    ExpectLookupMessage([&] { sets.GetItem(1); }, "Event script referenced a battle animation that does not exist.");
    ExpectLookupMessage([&] { sets.FindByID(2); }, "Event script referenced a battle animation that does not exist.");
}

}  // namespace
