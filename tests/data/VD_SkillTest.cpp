/*
 * Checks skill records: the plain fields by a round trip, then the nested sound, the attribute and
 * condition flags and the battler rows, and last which kinds IsPlainKind accepts. In the loaded
 * records, a field whose chunk is absent shows its reset value.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Skill.h"
#include "support/FieldRoundTrip.h"

namespace {

using S = TVyrSkillItem;

TEST(Skill, EveryChunkLandsInItsField) {
    ExpectFieldsRoundTrip<S>({
        StrSpec<S>(1, &S::Name), StrSpec<S>(2, &S::Description), StrSpec<S>(3, &S::UseMessage1),
        StrSpec<S>(4, &S::UseMessage2), IntSpec<S>(7, &S::HitMode, 0), ByteSpec<S>(8, &S::Kind, 0),
        IntSpec<S>(9, &S::SpByPercent, 0), IntSpec<S>(10, &S::SpPercent, 0), IntSpec<S>(11, &S::SpCost, 0),
        ByteSpec<S>(12, &S::Scope, 0), IntSpec<S>(13, &S::Switch, 1), IntSpec<S>(14, &S::BattleAnimation, 1),
        ByteSpec<S>(18, &S::UsableOnMap, 1), ByteSpec<S>(19, &S::UsableInBattle, 0),
        IntSpec<S>(20, &S::ReverseConditions, 0), IntSpec<S>(21, &S::AttackInfluence, 0),
        IntSpec<S>(22, &S::SpiritInfluence, 3), IntSpec<S>(23, &S::Variance, 4), IntSpec<S>(24, &S::BaseEffect, 0),
        IntSpec<S>(25, &S::SuccessRate, 100), ByteSpec<S>(31, &S::AffectsHp, 0), ByteSpec<S>(32, &S::AffectsSp, 0),
        ByteSpec<S>(33, &S::AffectsAttack, 0), ByteSpec<S>(34, &S::AffectsDefence, 0),
        ByteSpec<S>(35, &S::AffectsSpirit, 0), ByteSpec<S>(36, &S::AffectsAgility, 0), ByteSpec<S>(37, &S::Absorb, 0),
        ByteSpec<S>(38, &S::IgnoreDefence, 0), ByteSpec<S>(39, &S::Option39, 0), ByteSpec<S>(45, &S::AttributeShift, 0),
        IntSpec<S>(49, &S::Option49, -1),
    });
}

TEST(Skill, ResetSoundBattlerRowsAndSets) {
    TVyrSkill skills;
    // Chunk 43 counts the attribute flags and chunk 44 holds one byte per id from 1, so {0, 1}
    // sets attribute 2 alone. Chunk 50 lists two battler rows with ids 1 and 4, and the gap means
    // a row has to be found by id, not by position.
    LoadBytes(skills, ChunkBuilder()
                          .Int(1).Int(1)
                          .Chunk(16, ChunkBuilder().StrChunk(1, "Warp").IntChunk(3, 80).End())
                          .IntChunk(43, 2).Chunk(44, {0, 1})
                          .Chunk(50, ChunkBuilder().Int(2).Int(1).End().Int(4).IntChunk(14, 7).End())
                          .End());
    const S& skill = skills.FindByID(1);
    EXPECT_EQ(skill.Sound.Name, "Warp");
    EXPECT_EQ(skill.Sound.Volume, 80);
    EXPECT_EQ(skill.GetAttributeFlag(2), 1);
    EXPECT_EQ(skill.GetAttributeFlag(1), 0);
    EXPECT_EQ(skill.GetAttributeFlag(3), 0);  // beyond the stored set
    EXPECT_EQ(skill.GetConditionFlag(1), 0);
    EXPECT_EQ(skill.BattlerAnimations.FindByID(4).Pose, 7);
    ExpectLookupMessage([&] { skills.FindByID(2); }, "Event script referenced a skill that does not exist.");

    S fresh;
    // With just an end mark the skill still gets one battler row, while its condition set stays
    // empty.
    LoadBytes(fresh, {0x00});
    EXPECT_EQ(fresh.Sound.Name, "(OFF)");
    ASSERT_EQ(fresh.BattlerAnimations.Count(), 1);
    EXPECT_TRUE(fresh.ConditionSet.empty());
    EXPECT_TRUE(fresh.IsPlainKind());
}

TEST(Skill, PlainKinds) {
    S skill;
    // The counter is an int because a uint8_t would be printed as a character in the failure
    // message. Kinds 1 to 3 are the ones expected not to be plain.
    for (int kind = 0; kind < 8; ++kind) {
        skill.Kind = static_cast<uint8_t>(kind);
        EXPECT_EQ(skill.IsPlainKind(), kind == 0 || kind > 3) << kind;
    }
}

}  // namespace
