/*
 * Checks hero and job class records: their fields, parameter curves, rank lists, battle commands,
 * starting equipment and learned skills. Byte blocks go in through chunks and come out through
 * getters that answer a fixed value for positions outside the tables: 0 for curves and equipment,
 * -1 for battle commands, 2 for ranks. The last test saves a record, where rank lists are
 * shortened to fit both their content and the database in use.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Player.h"
#include "support/FieldRoundTrip.h"

namespace {

using Bytes = std::vector<uint8_t>;
using P = TVyrPlayerItem;
using J = TVyrJobItem;

// Heroes and job classes share these chunk numbers and defaults, so one list serves both tests.
template <class R>
std::vector<FieldSpec<R>> GrowthSpecs() {
    return {
        ByteSpec<R>(21, &R::TwoWeapons, 0),     ByteSpec<R>(22, &R::LockedEquipment, 0),
        ByteSpec<R>(23, &R::AutoBattle, 0),     ByteSpec<R>(24, &R::StrongGuard, 0),
        IntSpec<R>(41, &R::ExpA, 300),          IntSpec<R>(42, &R::ExpB, 300),
        IntSpec<R>(43, &R::ExpC, 0),            IntSpec<R>(62, &R::BattlerSet, 1),
    };
}

TEST(Hero, EveryChunkLandsInItsField) {
    auto fields = GrowthSpecs<P>();
    for (auto field : std::vector<FieldSpec<P>>{
             StrSpec<P>(1, &P::Name), StrSpec<P>(2, &P::Title), StrSpec<P>(3, &P::CharSheet),
             IntSpec<P>(4, &P::CharIndex, 0), ByteSpec<P>(5, &P::Transparent, 0), IntSpec<P>(7, &P::InitialLevel, 1),
             IntSpec<P>(8, &P::MaxLevel, 99), ByteSpec<P>(9, &P::CriticalHits, 1), IntSpec<P>(10, &P::CriticalRate, 30),
             StrSpec<P>(15, &P::FaceSheet), IntSpec<P>(16, &P::FaceIndex, 0), IntSpec<P>(56, &P::UnarmedAnimation, 1),
             IntSpec<P>(57, &P::Class, 0), IntSpec<P>(58, &P::Option58, 0), IntSpec<P>(59, &P::BattleX, 220),
             IntSpec<P>(60, &P::BattleY, 120), IntSpec<P>(64, &P::Option64, 0), ByteSpec<P>(66, &P::Option66, 0),
             StrSpec<P>(67, &P::Text)})
        fields.push_back(field);
    ExpectFieldsRoundTrip<P>(fields);
}

TEST(Job, EveryChunkLandsInItsField) {
    auto fields = GrowthSpecs<J>();
    fields.push_back(StrSpec<J>(1, &J::Name));
    fields.push_back(StrSpec<J>(2, &J::Text));
    ExpectFieldsRoundTrip<J>(fields);
}

TEST(Hero, ResetCurvesRanksCommandsAndEquipment) {
    P hero;
    LoadBytes(hero, {0x00});
    for (int32_t level : {1, 50, 99}) {
        EXPECT_EQ(hero.GetParam(0, level), 1);
        EXPECT_EQ(hero.GetParam(1, level), 0);
        for (int32_t p = 2; p < 6; ++p) EXPECT_EQ(hero.GetParam(p, level), 1);
    }
    for (int32_t id : {-1, 0, 1, 5, 1000}) {
        EXPECT_EQ(hero.GetConditionRank(id), 2);
        EXPECT_EQ(hero.GetAttributeRank(id), 2);
    }
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(hero.GetBattleCommand(i), -1);
    for (int32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(hero.GetInitialEquipment(slot), 0);
}

// A curve chunk with Param p at Level l holding p x 1000 + l.
Bytes Curves(size_t size) {
    Bytes raw(size);
    // Stops before a lone last byte, so the odd size 1187 used below does not write past the end.
    for (size_t i = 0; i + 1 < size; i += 2) {
        // Entry i / 2 counts 99 levels per parameter: entry 501 gives 501 / 99 = 5 and 501 % 99 +
        // 1 = 7, so 5007 for parameter 5 at level 7.
        uint16_t value = static_cast<uint16_t>(i / 2 / 99 * 1000 + i / 2 % 99 + 1);
        raw[i] = value & 0xFF;
        raw[i + 1] = value >> 8;
    }
    return raw;
}

TEST(Hero, RawBlocksAndTheirOutsideValues) {
    // Seven entries of four bytes, low byte first, so setting byte 4 x i is enough to store i + 1.
    Bytes commands(28);
    for (int32_t i = 0; i < 7; ++i) commands[static_cast<size_t>(4 * i)] = static_cast<uint8_t>(i + 1);
    P hero;
    // The curve chunk needs 6 parameters x 99 levels x 2 bytes = 1188. The equipment block is five
    // 16-bit numbers, low byte first, so its last pair 01 02 reads as 0x0201.
    LoadBytes(hero, ChunkBuilder()
                        .Chunk(31, Curves(1188))
                        .Chunk(51, {3, 0, 4, 0, 0, 0, 0, 0, 0x01, 0x02})
                        .Chunk(80, commands)
                        .IntChunk(71, 2).Chunk(72, {4, 0})
                        .IntChunk(73, 1).Chunk(74, {3})
                        .End());
    EXPECT_EQ(hero.GetParam(0, 1), 1);
    EXPECT_EQ(hero.GetParam(0, 99), 99);
    EXPECT_EQ(hero.GetParam(5, 7), 5007);
    for (auto [param, level] : {std::pair{0, 100}, {6, 1}, {0, 0}, {-1, 5}}) EXPECT_EQ(hero.GetParam(param, level), 0);
    EXPECT_EQ(hero.GetInitialEquipment(0), 3);
    EXPECT_EQ(hero.GetInitialEquipment(1), 4);
    EXPECT_EQ(hero.GetInitialEquipment(4), 0x0201);
    EXPECT_EQ(hero.GetInitialEquipment(5), 0);
    EXPECT_EQ(hero.GetInitialEquipment(-1), 0);
    EXPECT_EQ(hero.GetBattleCommand(0), 1);
    EXPECT_EQ(hero.GetBattleCommand(5), 6);
    EXPECT_EQ(hero.GetBattleCommand(6), -1);  // the seventh entry is never returned
    EXPECT_EQ(hero.GetBattleCommand(-1), -1);
    EXPECT_EQ(hero.GetConditionRank(1), 4);
    EXPECT_EQ(hero.GetConditionRank(2), 0);
    EXPECT_EQ(hero.GetConditionRank(3), 2);
    EXPECT_EQ(hero.GetAttributeRank(1), 3);

    hero.SetParam(1, 99, 999);
    // This position and the next two lie outside the tables. Taken unchecked in the chunk's
    // layout, parameter 1 at level 0 would be entry 99 - 1 = 98, which belongs to parameter 0 at
    // level 99.
    hero.SetParam(6, 1, 5);
    hero.SetParam(1, 0, 5);
    hero.SetInitialEquipment(5, 9);
    EXPECT_EQ(hero.GetParam(1, 99), 999);
    hero.SetConditionRankCount(4);  // new entries take rank C
    EXPECT_EQ(hero.ConditionRanks, (Bytes{4, 0, 2, 2}));
}

TEST(Hero, CurveChunkOfTheWrongSizeIsIgnored) {
    P hero;
    // Both blocks are short, 1187 of 1188 bytes and 24 of 28, and hold other values, so the reset
    // values below show that the chunks were not taken in part.
    LoadBytes(hero, ChunkBuilder().Chunk(31, Curves(1187)).Chunk(80, Bytes(24, 1)).End());
    EXPECT_EQ(hero.GetParam(5, 7), 1);
    EXPECT_EQ(hero.GetBattleCommand(0), -1);
}

TEST(Hero, LearningListAndLookups) {
    TVyrPlayer heroes;
    LoadBytes(heroes, ChunkBuilder()
                          .Int(1).Int(1)
                          .Chunk(63, ChunkBuilder().Int(2).Int(1).IntChunk(1, 3).IntChunk(2, 7).End().Int(2).End())
                          .End());
    const TVyrPlayerLearning& learning = heroes.FindByID(1).Learning;
    ASSERT_NE(learning.GetItem(0), nullptr);
    EXPECT_EQ(learning.GetItem(0)->Level, 3);
    EXPECT_EQ(learning.GetItem(0)->Skill, 7);
    EXPECT_EQ(learning.GetItem(1)->Level, 1);
    EXPECT_EQ(learning.GetItem(2), nullptr);
    EXPECT_EQ(learning.GetItem(-1), nullptr);
    ExpectLookupMessage([&] { heroes.FindByID(0); }, "Event script referenced a hero that does not exist.");
    TVyrJob jobs;
    jobs.SetCount(1);
    ExpectLookupMessage([&] { jobs.FindByID(2); }, "Event script referenced a job class that does not exist.");
}

TEST(Hero, SavingTrimsRankListsToTheDatabase) {
    TVyrDataBase db;
    TVyrDataBase::ResetTable(*db.Status, 3);
    TVyrDataBase::ResetTable(*db.Attrib, 5);
    J job;
    job.Clear();
    job.SetConditionRankCount(5);
    // The last rank other than 2 is the fourth, but the database has three conditions, so three
    // entries are saved. Once cut there, the list keeps its trailing 2s.
    job.ConditionRanks = {0, 2, 2, 1, 2};  // the last entry other than C lies beyond the database
    job.SetAttributeRankCount(4);
    // Here the table of five is no limit, and the saved list ends at its last rank other than 2,
    // the 4 in second place.
    job.AttributeRanks = {2, 4, 2, 2};
    J back;
    LoadBytes(back, SaveBytes(job));
    EXPECT_EQ(back.ConditionRanks, (Bytes{0, 2, 2}));
    EXPECT_EQ(back.AttributeRanks, (Bytes{2, 4}));
    EXPECT_EQ(back.AttributeRankCount, 2);
}

}  // namespace
