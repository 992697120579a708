/*
 * Checks loading and saving of the animation table with its frames, cells and timings. CellFields,
 * TimingFields and AnimFields tie chunk ids to members and reset values, and the same tables drive
 * both the test that each chunk lands in its member and the test of the resets. The later tests
 * load one table repeatedly to show which rows stay, change or go. A loaded row also keeps the
 * bytes it was read from and saves those again, so code that edits a row must set BytesStale
 * before saving it.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Animation.h"
#include "support/FieldTable.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Cell = TVyrAnimationCellItem;
using Timing = TVyrAnimationTimingItem;
using Anim = TVyrAnimationItem;

// Each entry gives a chunk id, the member it fills and the value that member holds after a reset.
std::vector<FieldSpec<Cell>> CellFields() {
    return {
        ByteSpec<Cell>(1, &Cell::Visible, 1),     IntSpec<Cell>(2, &Cell::CellIndex, 0),
        IntSpec<Cell>(3, &Cell::X, 0),            IntSpec<Cell>(4, &Cell::Y, 0),
        IntSpec<Cell>(5, &Cell::Zoom, 100),       IntSpec<Cell>(6, &Cell::Red, 100),
        IntSpec<Cell>(7, &Cell::Green, 100),      IntSpec<Cell>(8, &Cell::Blue, 100),
        IntSpec<Cell>(9, &Cell::Saturation, 100), IntSpec<Cell>(10, &Cell::Transparency, 0),
    };
}

// The sound's name stands last, out of id order, because the first test drops it with pop_back. It
// needs a lambda since it sits in a nested record and not in the timing itself.
std::vector<FieldSpec<Timing>> TimingFields() {
    return {
        IntSpec<Timing>(1, &Timing::Frame, 0),          ByteSpec<Timing>(3, &Timing::FlashScope, 0),
        IntSpec<Timing>(4, &Timing::FlashRed, 31),      IntSpec<Timing>(5, &Timing::FlashGreen, 31),
        IntSpec<Timing>(6, &Timing::FlashBlue, 31),     IntSpec<Timing>(7, &Timing::FlashStrength, 31),
        IntSpec<Timing>(8, &Timing::FrameValue, 0),
        StrSpec<Timing>(2, [](const Timing& t) { return t.Sound.Name; }, "(OFF)"),
    };
}

// Chunks 6 and 12, the timings and frames, are lists and so have no entry here; the tests build
// and check them by hand.
std::vector<FieldSpec<Anim>> AnimFields() {
    return {
        StrSpec<Anim>(1, &Anim::Name),          StrSpec<Anim>(2, &Anim::SheetName),
        ByteSpec<Anim>(3, &Anim::LargeCells, 0), ByteSpec<Anim>(9, &Anim::Scope, 0),
        ByteSpec<Anim>(10, &Anim::VerticalAnchor, 2),
    };
}

// A table of Rows animation rows (ids 1..Rows), each named Prefix + id.
Bytes AnimationTable(int32_t rows, const std::string& prefix) {
    ChunkBuilder b;
    b.Int(rows);
    for (int32_t id = 1; id <= rows; ++id) b.Int(id).StrChunk(1, prefix + std::to_string(id)).End();
    return b;
}

TEST(Animation, EveryChunkLandsInItsField) {
    auto timingFields = TimingFields();
    timingFields.pop_back();  // the sound is a record of its own
    ChunkBuilder cell;
    DistinctChunks(cell, CellFields());
    ChunkBuilder timing;
    DistinctChunks(timing, timingFields);
    // Only the sound's name and volume are given, so its tempo has to come out as the reset value
    // 100.
    timing.Chunk(2, ChunkBuilder().StrChunk(1, "Hit").IntChunk(3, 60).End());
    ChunkBuilder row;
    DistinctChunks(row, AnimFields());
    // Chunk 6 is a list with one timing. Chunk 12 holds two frames: the first has a cell list with
    // one cell, the second has no chunks and so no cells.
    row.Chunk(6, ChunkBuilder().Int(1).Int(1).Raw(timing.End().bytes()))
        .Chunk(12, ChunkBuilder().Int(2).Int(1).Chunk(1, ChunkBuilder().Int(1).Int(1).Raw(cell.End().bytes())).End()
                       .Int(2).End());
    TVyrAnimation table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).Raw(row.End().bytes()));

    const Anim& a = table.FindByID(1);
    ExpectDistinct(a, AnimFields());
    EXPECT_EQ(a.FrameCount(), 2);
    ASSERT_NE(a.Frames.GetItem(0), nullptr);
    ASSERT_NE(a.Frames.GetItem(0)->Cells.GetItem(0), nullptr);
    ExpectDistinct(*a.Frames.GetItem(0)->Cells.GetItem(0), CellFields());
    EXPECT_EQ(a.Frames.GetItem(1)->Cells.Count(), 0);
    ASSERT_NE(a.Timings.GetItem(0), nullptr);
    const Timing& t = *a.Timings.GetItem(0);
    ExpectDistinct(t, timingFields);
    EXPECT_EQ(t.Sound.Name, "Hit");
    EXPECT_EQ(t.Sound.Volume, 60);
    EXPECT_EQ(t.Sound.Tempo, 100);

    // In these inner lists a position outside gives nullptr, whereas GetItem of the table itself
    // raises an error.
    EXPECT_EQ(a.Timings.GetItem(1), nullptr);
    EXPECT_EQ(a.Frames.GetItem(2), nullptr);
    EXPECT_EQ(a.Frames.GetItem(-1), nullptr);
    EXPECT_EQ(a.Frames.GetItem(0)->Cells.GetItem(1), nullptr);
}

TEST(Animation, RowsWithoutChunksHaveTheResetValues) {
    TVyrAnimation table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).End());
    const Anim& a = table.FindByID(1);
    ExpectReset(a, AnimFields());
    // A row stored without chunk 12 is not left without frames: the reset gives it twenty, with
    // ids 1 to 20.
    EXPECT_EQ(a.FrameCount(), 20);
    EXPECT_EQ(a.Frames.ItemAt(19)->Id, 20);
    EXPECT_EQ(a.Timings.Count(), 0);

    Cell cell;
    LoadBytes(cell, {0x00});
    ExpectReset(cell, CellFields());
    Timing timing;
    LoadBytes(timing, {0x00});
    ExpectReset(timing, TimingFields());
    // Defaults equal the reset: a reset cell writes nothing, a reset timing
    // only its raw flash scope and its sound record.
    EXPECT_EQ(SaveBytes(cell), Bytes({0x00}));
    EXPECT_EQ(ChunkIds(SaveBytes(timing)), std::vector<int32_t>({2, 3}));
}

TEST(Animation, ShorterTableDeletesRowsFromTheEnd) {
    TVyrAnimation table;
    LoadBytes(table, AnimationTable(5, "old"));
    LoadBytes(table, AnimationTable(3, "new"));
    ASSERT_EQ(table.Count(), 3);
    for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(table.GetItem(id - 1).Name, "new" + std::to_string(id));
    ExpectLookupMessage([&] { table.FindByID(4); }, "Event script referenced a battle animation that does not exist.");
}

TEST(Animation, RowsStoredInDescendingOrderStandInIdOrder) {
    TVyrAnimation table;
    LoadBytes(table, AnimationTable(5, "old"));
    // Three rows: 4 is new, 2 comes twice (its second record wins), 1 and 3
    // are not stored and keep what they held.
    ChunkBuilder b;
    b.Int(3).Int(4).StrChunk(1, "new4").End().Int(2).StrChunk(1, "new2").End().Int(2).StrChunk(1, "again").End();
    LoadBytes(table, b);
    // The count of three first cuts the five old rows down to 1, 2 and 3. Row 4 is then made anew
    // and row 2 is loaded twice, which leaves four rows although the input announced three.
    ASSERT_EQ(table.Count(), 4);
    const char* names[] = {"old1", "again", "old3", "new4"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetItem(i).Id, i + 1);
        EXPECT_EQ(table.GetItem(i).Name, names[i]);
    }
}

TEST(Animation, SecondLoadOfTheSameBytesEndsWhereTheFirstDid) {
    const Bytes bytes = AnimationTable(4, "a");
    TVyrAnimation table;
    TMemoryStream first(bytes);
    table.LoadFromStream(first);
    TMemoryStream second(bytes);
    table.LoadFromStream(second);
    // However a reload treats rows it already holds, the stream must end up behind the table, or
    // the next read would start inside a row.
    EXPECT_EQ(second.Position(), first.Position());
    EXPECT_EQ(second.Position(), static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.FindByID(4).Name, "a4");
}

TEST(Animation, SecondLoadWithOtherBytesReadsTheNewRows) {
    // Other sizes than the first load's: a skip by the old sizes would land
    // inside the new rows.
    TVyrAnimation table;
    LoadBytes(table, AnimationTable(3, "x"));
    const Bytes next = AnimationTable(3, "longer name ");
    TMemoryStream s(next);
    table.LoadFromStream(s);
    EXPECT_EQ(s.Position(), static_cast<int64_t>(next.size()));
    for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(table.FindByID(id).Name, "longer name " + std::to_string(id));

    // A reload replaces whatever the rows hold, even for the same bytes.
    table.FindByID(2).Name = "edited";
    LoadBytes(table, next);
    EXPECT_EQ(table.FindByID(2).Name, "longer name 2");

    // A row loaded on its own with other bytes than its cache reads them too.
    Anim& row = table.FindByID(1);
    LoadBytes(row, ChunkBuilder().StrChunk(1, "z").End());
    EXPECT_EQ(row.Name, "z");
}

TEST(Animation, SavingALoadedRowWritesWhatWasRead) {
    // Chunks out of the writer's order and a value equal to its default: only
    // the kept bytes reproduce them.
    const Bytes record = ChunkBuilder().Chunk(10, {1}).StrChunk(1, "Fire").Chunk(3, {0}).End();
    TVyrAnimation table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).Raw(record));
    const Anim& a = table.FindByID(1);
    EXPECT_FALSE(a.BytesStale);
    // The kept bytes are the row's record with its closing 0, but without the row id that precedes
    // it in the table.
    EXPECT_EQ(a.RecordBytes.Bytes(), record);
    EXPECT_EQ(SaveBytes(table), Bytes(ChunkBuilder().Int(1).Int(1).Raw(record)));

    // The single-row form encodes afresh and keeps no cache.
    ChunkBuilder frames;
    frames.Int(20);
    for (int32_t id = 1; id <= 20; ++id) frames.Int(id).Chunk(1, {0}).End();  // each with an empty cell list
    TMemoryStream one;
    table.SaveItem(0, one);
    // The fresh encoding has neither count nor row id. Chunk 10 moves behind chunk 1, and chunk 3
    // disappears because its value is the default. The empty timing list, the scope and the twenty
    // reset frames are written although the input held none of them.
    EXPECT_EQ(one.Bytes(), Bytes(ChunkBuilder()
                                     .StrChunk(1, "Fire")
                                     .Chunk(6, {0})
                                     .Chunk(9, {0})
                                     .Chunk(10, {1})
                                     .Chunk(12, frames)
                                     .End()));
    // SaveItem leaves the row marked stale, so the next save of the table encodes this row from
    // its fields as well.
    EXPECT_TRUE(table.FindByID(1).BytesStale);

    // A changed row marked stale is encoded afresh.
    Anim& changed = table.FindByID(1);
    changed.Name = "Ice";
    // Name is a plain member and assigning it marks nothing, so the caller has to set the flag or
    // risk saving the old bytes.
    changed.BytesStale = true;
    Anim back;
    LoadBytes(back, SaveBytes(changed));
    EXPECT_EQ(back.Name, "Ice");
    // The 1 came from the original record, which shows that the fresh encoding keeps the fields
    // that were not edited.
    EXPECT_EQ(back.VerticalAnchor, 1);
}

TEST(Animation, DamagedTableIsClearedAndPositionsOutsideRaise) {
    TVyrAnimation table;
    LoadBytes(table, AnimationTable(2, "a"));
    Bytes cut = AnimationTable(2, "b");
    // The last byte is the closing 0 of row 2, so the error comes when row 1 has already been
    // read.
    cut.pop_back();
    EXPECT_THROW(LoadBytes(table, cut), EReadError);
    // The rows of the earlier good load are gone too; the table does not fall back to them.
    EXPECT_EQ(table.Count(), 0);
    const char* message = "Event script referenced a battle animation that does not exist.";
    ExpectLookupMessage([&] { table.GetItem(0); }, message);
    ExpectLookupMessage([&] { table.FindByID(1); }, message);
}

}  // namespace
