/*
 * Checks monster groups, the table that holds them and the battle placement of their members. The
 * load tests build chunk bytes, load them and compare fields, flags, pages and script, partly by
 * saving and loading again. The placement tests call static TVyrBattle functions, which read the
 * terrain rows of the TVyrDataBase constructed at the start of the test, so that object must exist
 * before the calls.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "support/FieldRoundTrip.h"

namespace {

using G = TVyrMonGroupItem;
using T = TVyrBattleEventTrigger;
using Member = TVyrMonGroupMonsterItem;

TEST(MonGroup, EveryChunkLandsInItsField) {
    ExpectFieldsRoundTrip<G>({StrSpec<G>(1, &G::Name), IntSpec<G>(3, &G::AutoArrange, 0),
                              ByteSpec<G>(6, &G::RandomAppearance, 0)});
    ExpectFieldsRoundTrip<Member>({IntSpec<Member>(1, &Member::Monster, 1), IntSpec<Member>(2, &Member::X, 0),
                                   IntSpec<Member>(3, &Member::Y, 0), ByteSpec<Member>(4, &Member::Hidden, 0)});
    // Chunk 1, the trigger's flag bits, is not in this list because it is stored as raw bytes; the
    // script test below covers it.
    ExpectFieldsRoundTrip<T>({
        IntSpec<T>(2, &T::SwitchA, 1), IntSpec<T>(3, &T::SwitchB, 1), IntSpec<T>(4, &T::Variable, 1),
        IntSpec<T>(5, &T::VariableMinimum, 0), IntSpec<T>(6, &T::TurnA, 0), IntSpec<T>(7, &T::TurnB, 0),
        IntSpec<T>(8, &T::ExhaustionMinimum, 0), IntSpec<T>(9, &T::ExhaustionMaximum, 100),
        IntSpec<T>(10, &T::Monster, 0), IntSpec<T>(11, &T::MonsterHpMinimum, 0),
        IntSpec<T>(12, &T::MonsterHpMaximum, 100), IntSpec<T>(13, &T::Hero, 1), IntSpec<T>(14, &T::HeroHpMinimum, 0),
        IntSpec<T>(15, &T::HeroHpMaximum, 100), IntSpec<T>(16, &T::MonsterTurnMonster, 0),
        IntSpec<T>(17, &T::MonsterTurnA, 0), IntSpec<T>(18, &T::MonsterTurnB, 0), IntSpec<T>(19, &T::HeroTurnHero, 1),
        IntSpec<T>(20, &T::HeroTurnA, 0), IntSpec<T>(21, &T::HeroTurnB, 0), IntSpec<T>(22, &T::CommandHero, 1),
        IntSpec<T>(23, &T::Command, 1),
    });
}

TEST(MonGroup, TerrainSet) {
    G group;
    // A lone end mark is a record with no chunks: no terrain set is stored, and terrain 1 counts
    // as allowed.
    LoadBytes(group, {0x00});
    EXPECT_EQ(group.AllowedOnTerrain(1), 1);
    // Chunk 4 gives the entry count and chunk 5 one byte per terrain, starting at id 1. Terrain 2
    // finds the 0; ids 0 and 4 fall outside the set and count as allowed.
    LoadBytes(group, ChunkBuilder().IntChunk(4, 3).Chunk(5, {1, 0, 1}).End());
    EXPECT_EQ(group.AllowedOnTerrain(1), 1);
    EXPECT_EQ(group.AllowedOnTerrain(2), 0);
    EXPECT_EQ(group.AllowedOnTerrain(3), 1);
    EXPECT_EQ(group.AllowedOnTerrain(4), 1);
    EXPECT_EQ(group.AllowedOnTerrain(0), 1);
    LoadBytes(group, ChunkBuilder().IntChunk(4, 900).Chunk(5, {0}).End());
    EXPECT_EQ(group.AllowedOnTerrain(2), 1);  // counted but not in the block
}

TEST(MonGroup, PagesTriggerFlagsAndScript) {
    TVyrMonGroup groups;
    // One group with id 1 and just a name: it still gets a page with id 1 and no trigger flags
    // set.
    LoadBytes(groups, ChunkBuilder().Int(1).Int(1).StrChunk(1, "Pair").End());
    const G& group = groups.FindByID(1);
    ASSERT_EQ(group.Pages.Count(), 1);
    const TVyrBattleEventPageItem* page = group.Pages.FindByID(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Trigger.Flags, 0);
    EXPECT_EQ(group.Pages.FindByID(2), nullptr);
    ExpectLookupMessage([&] { groups.FindByID(2); }, "Event script referenced a monster group that does not exist.");

    // The command code is stored seven bits to a byte, with the high bit set while more follows:
    // 0x4E x 128 + 0x7E = 10110. The text follows its length of 2, and the four closing zeros make
    // the second command counted below.
    const ChunkBuilder::Bytes script = {0xCE, 0x7E, 0x00, 0x02, 'H', 'i', 0x00, 0x00, 0x00, 0x00, 0x00};
    TVyrBattleEventPageItem loaded;
    LoadBytes(loaded, ChunkBuilder()
                          .Chunk(2, ChunkBuilder().Chunk(1, {0x09, 0x02}).IntChunk(2, 12).End())
                          .IntChunk(11, static_cast<int32_t>(script.size()))
                          .Chunk(12, script)
                          .End());
    // Flag bytes 09 02 are read low byte first as 0x0209, so bits 0, 3 and 9 are set. Bit numbers
    // 16 and -1 lie outside the two bytes and answer false.
    EXPECT_EQ(loaded.Trigger.Flags, 0x0209);
    EXPECT_TRUE(loaded.Trigger.HasFlag(0));
    EXPECT_FALSE(loaded.Trigger.HasFlag(1));
    EXPECT_TRUE(loaded.Trigger.HasFlag(3));
    EXPECT_TRUE(loaded.Trigger.HasFlag(9));
    EXPECT_FALSE(loaded.Trigger.HasFlag(16));
    EXPECT_FALSE(loaded.Trigger.HasFlag(-1));
    EXPECT_EQ(loaded.Trigger.SwitchA, 12);
    ASSERT_EQ(loaded.Commands.Count(), 2);
    EXPECT_EQ(loaded.Commands.GetLine(0).Code, 10110);
    EXPECT_EQ(loaded.Commands.GetLine(0).Text, "Hi");
    TVyrBattleEventPageItem back;
    LoadBytes(back, SaveBytes(loaded));
    EXPECT_EQ(back.Commands.GetLine(0).Text, "Hi");
    EXPECT_EQ(back.Trigger.Flags, 0x0209);
}

TEST(MonGroup, MoreThanEightMembersAreReadWholeAndPlacedSafely) {
    TVyrDataBase db;
    ChunkBuilder members;
    members.Int(12);
    for (int32_t m = 1; m <= 12; ++m) members.Int(m).IntChunk(1, m).IntChunk(2, 10 * m).End();
    G group;
    LoadBytes(group, ChunkBuilder().Chunk(2, members).End());
    ASSERT_EQ(group.Members.Count(), 12);
    EXPECT_EQ(group.Members.GetItem(11)->X, 120);
    EXPECT_EQ(group.Members.GetItem(12), nullptr);
    // The placement tables stop at 8: a larger count places as 8, later
    // positions take the empty column.
    EXPECT_EQ(TVyrBattle::GetEnemyX(0, 0, 0, 0, 12, 0), TVyrBattle::GetEnemyX(0, 0, 0, 0, 8, 0));
    for (int32_t i = 8; i < 12; ++i) EXPECT_EQ(TVyrBattle::GetEnemyY(0, 0, i, 12, 0), 112) << i;
}

TEST(MonGroup, PlacementOnATerrainReadsItsFormation) {
    TVyrDataBase db;
    // Leaves rows 1 and 2, which is why terrain 3 raises at the end of the test.
    TVyrDataBase::ResetTable(*db.Ground, 2);
    TVyrGroundItem& swamp = db.Ground->FindByID(2);
    swamp.FormationXFactor = 20000;
    swamp.FormationYBase = 100;
    swamp.FormationAngle = 0;  // no depth
    EXPECT_EQ(TVyrBattle::GetPartyMemberX(0, 0, 0, 0, 1, 2), 286);  // 320 - (10 + 24)
    EXPECT_EQ(TVyrBattle::GetPartyMemberY(0, 0, 0, 1, 2), 100);
    EXPECT_EQ(TVyrBattle::GetEnemyY(4, 0, 0, 1, 1), 142);  // terrain 1 at its reset: base 120
    swamp.FormationYBase = 2147483647;  // sums wrap, never overflow
    swamp.FormationAngle = 1571;
    // The expected sum is done unsigned, since signed overflow is undefined: 2147483647 + 119
    // wraps to -2147483530.
    EXPECT_EQ(TVyrBattle::GetEnemyY(0, 0, 1, 2, 2), static_cast<int32_t>(2147483647u + 119u));
    ExpectLookupMessage([] { TVyrBattle::GetEnemyX(0, 0, 0, 0, 1, 3); },
                        "Event script referenced terrain that does not exist.");
}

}  // namespace
