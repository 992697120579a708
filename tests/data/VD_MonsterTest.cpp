/*
 * Loads monster records from chunk bytes and checks their fields, action patterns and rank lists,
 * then saves some and loads the result to see what a round trip keeps. Rank lists may be shorter
 * than the ids asked for: a missing condition rank reads as 1 and a missing attribute rank as 2.
 * Saving relies on this by leaving out trailing entries that equal the default.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Monster.h"
#include "support/FieldRoundTrip.h"

namespace {

using Bytes = std::vector<uint8_t>;
using M = TVyrMonsterItem;
using A = TVyrMonsterActItem;

TEST(Monster, EveryChunkLandsInItsField) {
    ExpectFieldsRoundTrip<M>({
        StrSpec<M>(1, &M::Name), StrSpec<M>(2, &M::Picture), IntSpec<M>(3, &M::Hue, 0), IntSpec<M>(4, &M::MaxHp, 10),
        IntSpec<M>(5, &M::MaxSp, 10), IntSpec<M>(6, &M::Attack, 10), IntSpec<M>(7, &M::Defence, 10),
        IntSpec<M>(8, &M::Spirit, 10), IntSpec<M>(9, &M::Agility, 10), ByteSpec<M>(10, &M::Transparent, 0),
        IntSpec<M>(11, &M::Experience, 0), IntSpec<M>(12, &M::Gold, 0), IntSpec<M>(13, &M::DropItem, 0),
        IntSpec<M>(14, &M::DropChance, 100), ByteSpec<M>(21, &M::CriticalHits, 0), IntSpec<M>(22, &M::CriticalRate, 30),
        ByteSpec<M>(26, &M::MissesOften, 0), ByteSpec<M>(28, &M::Floating, 0),
    });
    ExpectFieldsRoundTrip<A>({
        ByteSpec<A>(1, &A::Kind, 0), ByteSpec<A>(2, &A::BasicAction, 0), IntSpec<A>(3, &A::Skill, 1),
        IntSpec<A>(4, &A::TransformInto, 1), ByteSpec<A>(5, &A::Condition, 0), IntSpec<A>(6, &A::ConditionA, 0),
        IntSpec<A>(7, &A::ConditionB, 0), IntSpec<A>(8, &A::ConditionSwitch, 1), ByteSpec<A>(9, &A::SwitchOnAfter, 0),
        IntSpec<A>(10, &A::SwitchToTurnOn, 1), ByteSpec<A>(11, &A::SwitchOffAfter, 0),
        IntSpec<A>(12, &A::SwitchToTurnOff, 1), IntSpec<A>(13, &A::Rating, 50),
    });
}

TEST(Monster, WithoutChunksHasOneBasicAttackPattern) {
    TVyrMonster monsters;
    // The bytes are a count of 1, the id 1 and an end mark, so what the monster holds comes from
    // its reset, including the single pattern.
    LoadBytes(monsters, ChunkBuilder().Int(1).Int(1).End());
    const M& monster = monsters.FindByID(1);
    ASSERT_EQ(monster.Actions.Count(), 1);
    const A* pattern = monster.Actions.GetItem(0);
    EXPECT_EQ(pattern->Id, 1);
    EXPECT_EQ(pattern->Kind, 0);
    EXPECT_EQ(pattern->BasicAction, 0);
    EXPECT_EQ(pattern->Condition, 0);
    EXPECT_EQ(pattern->Rating, 50);
    EXPECT_EQ(monster.Actions.GetItem(1), nullptr);
    ExpectLookupMessage([&] { monsters.FindByID(2); }, "Event script referenced a monster that does not exist.");
}

TEST(Monster, RanksAndTheirOutsideValues) {
    M monster;
    LoadBytes(monster, {0x00});
    for (int32_t id : {0, 1, 7}) {
        EXPECT_EQ(monster.GetConditionRank(id), 1);
        EXPECT_EQ(monster.GetAttributeRank(id), 2);
    }
    LoadBytes(monster, ChunkBuilder()
                           .IntChunk(31, 2).Chunk(32, {4, 0})
                           .IntChunk(33, 3).Chunk(34, {0})  // a block shorter than its count
                           .Chunk(42, ChunkBuilder().Int(2).Int(1).End().Int(2).IntChunk(13, 5).End())
                           .End());
    EXPECT_EQ(monster.GetConditionRank(1), 4);
    EXPECT_EQ(monster.GetConditionRank(2), 0);
    EXPECT_EQ(monster.GetConditionRank(3), 1);
    EXPECT_EQ(monster.GetAttributeRank(1), 0);
    EXPECT_EQ(monster.GetAttributeRank(2), 2);
    EXPECT_EQ(monster.Actions.Count(), 2);
    EXPECT_EQ(monster.Actions.GetItem(1)->Rating, 5);
    // The condition list grows from 2 to 3 and gains the default 1. The attribute list shrinks
    // from 3 to 2, and its second entry is the default 2, since its block held one byte.
    monster.SetConditionRankCount(3);
    monster.SetAttributeRankCount(2);
    EXPECT_EQ(monster.ConditionRanks, (Bytes{4, 0, 1}));
    EXPECT_EQ(monster.AttributeRanks, (Bytes{0, 2}));
}

TEST(Monster, SavingTrimsRanksToTheirLastTellingEntry) {
    TVyrDataBase db;
    // Ten rows each, more than either list holds, so the cut below comes from the trailing
    // defaults and not from the table size.
    TVyrDataBase::ResetTable(*db.Status, 10);
    TVyrDataBase::ResetTable(*db.Attrib, 10);
    M monster;
    monster.Clear();
    monster.SetConditionRankCount(4);
    monster.ConditionRanks = {1, 3, 1, 1};
    monster.SetAttributeRankCount(3);
    monster.AttributeRanks = {2, 2, 2};
    M back;
    LoadBytes(back, SaveBytes(monster));
    // The last condition rank other than 1 is the second, so two entries are kept; the attribute
    // list is all 2 and shrinks to nothing.
    EXPECT_EQ(back.ConditionRanks, (Bytes{1, 3}));
    EXPECT_EQ(back.AttributeRankCount, 0);
}

TEST(Monster, FileNamesAreKeptAsTheirBytes) {
    // Refusing names that would leave the game folders is the asset lookup's
    // work; the record keeps exactly what the file holds.
    const std::string name("../\\x\xff\x00y", 8);
    M monster;
    // The name was built with an explicit length of 8, as its embedded zero byte would otherwise
    // end it after six characters. Loading and saving must go by length too.
    LoadBytes(monster, ChunkBuilder().StrChunk(2, name).End());
    EXPECT_EQ(monster.Picture, name);
    M back;
    LoadBytes(back, SaveBytes(monster));
    EXPECT_EQ(back.Picture, name);
}

}  // namespace
