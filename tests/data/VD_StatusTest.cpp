/*
 * Checks how the status table reads, resets, writes and looks up its rows. StatusFields describes
 * an ordinary row once, as chunk id, field and reset value, and serves both for writing distinct
 * values and for checking an untouched row. Row 1 has resets and a message rule of its own, so the
 * tests of ordinary behaviour use row 2, and others set the two rows side by side.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Status.h"
#include "support/FieldTable.h"
#include "support/RecordIO.h"

namespace {

using S = TVyrStatusItem;

// Chunk ids and reset values of every row but the first.
std::vector<FieldSpec<S>> StatusFields() {
    std::vector<FieldSpec<S>> specs = {
        StrSpec<S>(1, &S::Name),
        ByteSpec<S>(2, &S::Persistence, 0),
        IntSpec<S>(3, &S::Colour, 6),
        IntSpec<S>(4, &S::Priority, 50),
        ByteSpec<S>(5, &S::ActionRestriction, 0),
        IntSpec<S>(21, &S::MinimumTurns, 0),
        IntSpec<S>(22, &S::RecoveryChance, 0),
        IntSpec<S>(23, &S::ReleaseByDamage, 0),
        IntSpec<S>(30, &S::ParameterEffect, 0),
        ByteSpec<S>(31, &S::AffectsAttack, 0),
        ByteSpec<S>(32, &S::AffectsDefence, 0),
        ByteSpec<S>(33, &S::AffectsSpirit, 0),
        ByteSpec<S>(34, &S::AffectsAgility, 0),
        IntSpec<S>(35, &S::HitRateLimit, 100),
        ByteSpec<S>(36, &S::EvadeAttacks, 0),
        ByteSpec<S>(37, &S::ReflectSkills, 0),
        ByteSpec<S>(38, &S::EquipmentLocked, 0),
        IntSpec<S>(39, &S::BattlePose, 6),
        ByteSpec<S>(41, &S::LimitPhysicalSkills, 0),
        IntSpec<S>(42, &S::PhysicalLimit, 0),
        ByteSpec<S>(43, &S::LimitMagicalSkills, 0),
        IntSpec<S>(44, &S::MagicalLimit, 0),
        IntSpec<S>(45, &S::HpEffectKind, 0),
        IntSpec<S>(46, &S::SpEffectKind, 0),
        IntSpec<S>(61, &S::BattleHpPercent, 0),
        IntSpec<S>(62, &S::BattleHpAmount, 0),
        IntSpec<S>(63, &S::MapHpInterval, 0),
        IntSpec<S>(64, &S::MapHpAmount, 0),
        IntSpec<S>(65, &S::BattleSpPercent, 0),
        IntSpec<S>(66, &S::BattleSpAmount, 0),
        IntSpec<S>(67, &S::MapSpInterval, 0),
        IntSpec<S>(68, &S::MapSpAmount, 0),
    };
    // Ranks 0 to 4 use chunks 11 to 15, each with its own reset: rank 3 is chunk 14 and resets to
    // 30. The lambda captures the rank by value, because it is called after the loop has ended.
    const int32_t chances[] = {100, 80, 60, 30, 0};
    for (int32_t rank = 0; rank < 5; ++rank)
        specs.push_back(IntSpec<S>(11 + rank, [rank](const S& s) { return s.InflictionChances[rank]; }, chances[rank]));
    for (int32_t i = 0; i < 5; ++i) specs.push_back(StrSpec<S>(51 + i, [i](const S& s) { return s.Messages[i]; }));
    return specs;
}

TEST(Status, EveryChunkLandsInItsField) {
    ChunkBuilder b;
    // One row with id 2; id 1 would bring in the resets and the message rule of the death
    // condition.
    b.Int(1).Int(2);
    DistinctChunks(b, StatusFields());
    TVyrStatus table;
    LoadBytes(table, b.End());
    ExpectDistinct(table.FindByID(2), StatusFields());
}

TEST(Status, RowOneIsTheDeathCondition) {
    TVyrStatus table;
    // Two rows without a single chunk, so every value read below is a reset.
    LoadBytes(table, ChunkBuilder().Int(2).Int(1).End().Int(2).End());
    const S& death = table.FindByID(1);
    const S& other = table.FindByID(2);
    ExpectReset(other, StatusFields());
    EXPECT_EQ(death.Priority, 100);
    EXPECT_EQ(death.Colour, 5);
    EXPECT_EQ(death.Persistence, 1);
    EXPECT_EQ(death.ActionRestriction, 1);
    EXPECT_EQ(death.HitRateLimit, 100);
    EXPECT_EQ(death.BattlePose, 6);
}

TEST(Status, StoredWriterDefaultReadsBackAsTheDeathReset) {
    TVyrStatus table;
    table.SetCount(1);
    S& death = table.FindByID(1);
    // 6 and 50 are the resets of an ordinary row, and the writer leaves them out for row 1 too.
    // The reader then finds no chunk and fills in 5 and 100, so these two values do not survive a
    // save in row 1.
    death.Colour = 6;
    death.Priority = 50;
    TVyrStatus back;
    LoadBytes(back, SaveBytes(table));
    EXPECT_EQ(back.FindByID(1).Colour, 5);
    EXPECT_EQ(back.FindByID(1).Priority, 100);
    // A reset row of another id writes only its raw chunks.
    TVyrStatus two;
    two.SetCount(2);
    // Byte fields such as chunk 31 are left out at their reset value; chunks 2 and 5 are written
    // even then.
    EXPECT_EQ(ChunkIds(SaveBytes(two.FindByID(2))), std::vector<int32_t>({2, 5}));
}

TEST(Status, DeathConditionDropsItsThirdAndFourthMessages) {
    ChunkBuilder record;
    for (int32_t i = 0; i < 5; ++i) record.StrChunk(51 + i, "m" + std::to_string(i + 1));
    record.End();
    ChunkBuilder b;
    // Both rows get the same bytes, so the row id alone decides which messages are kept.
    b.Int(2).Int(1).Raw(record.bytes()).Int(2).Raw(record.bytes());
    TVyrStatus table;
    LoadBytes(table, b);
    const S& death = table.FindByID(1);
    EXPECT_EQ(death.Messages[0], "m1");
    EXPECT_EQ(death.Messages[1], "m2");
    EXPECT_EQ(death.Messages[2], "");
    EXPECT_EQ(death.Messages[3], "");
    EXPECT_EQ(death.Messages[4], "m5");
    EXPECT_EQ(table.FindByID(2).Messages[2], "m3");
    EXPECT_EQ(table.FindByID(2).Messages[3], "m4");
}

TEST(Status, MissingIdsRaiseTheConditionMessage) {
    TVyrStatus table;
    table.SetCount(3);
    for (int32_t id : {0, 4})
        ExpectLookupMessage([&] { table.FindByID(id); }, "Event script referenced a condition that does not exist.");
}

}  // namespace
