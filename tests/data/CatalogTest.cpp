/*
 * Checks how catalog records and lists turn into bytes and back. A record is a run of chunks, each
 * an id, a length and a payload, closed by a 0 id; a list is a row count followed by the id and
 * record of each row. The tests build the expected or damaged bytes with ChunkBuilder, pass them
 * through SaveBytes or LoadBytes, and compare bytes or fields. TAllKinds serves most record tests
 * and TRows the list tests. Copying by Assign and through the clipboard is covered too, as are the
 * states a failed load leaves behind.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/StreamUtils.h"
#include "support/AllKindsRecord.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CatalogRecord, AtItsDefaultsSavesOnlyTheAlwaysWrittenChunks) {
    TAllKinds rec;
    // Ids 1, 3, 6, 9 and 10 are absent because their fields still hold their defaults. Chunk 8
    // carries a whole nested record: id 1, length 1, value 5 and its own closing 0.
    Bytes expected = ChunkBuilder()
                         .Chunk(2, {0x02, 0x01})  // raw, little-endian
                         .Chunk(4, {})            // empty block
                         .Chunk(5, {})            // string without OmitEmpty
                         .Chunk(7, {0x00})        // empty list
                         .Chunk(8, {0x01, 0x01, 0x05, 0x00})  // its reset 5 is not its writer default
                         .End();
    EXPECT_EQ(SaveBytes(rec), expected);
}

TEST(CatalogRecord, WithValuesSavesGoldenBytesAndLoadsBack) {
    TAllKinds rec;
    rec.Int = 2000;
    rec.Raw = 0xBEEF;
    // BlockCount counts two-byte elements, so 2 covers the four bytes of Block.
    rec.BlockCount = 2;
    rec.Block = {1, 2, 3, 4};
    rec.Str = "Hi";
    rec.OmitStr = "x";
    rec.List.GetOrCreate(3)->Number = 9;
    rec.Sub.Value = -1;
    rec.Flag = 0;
    rec.Real = 2.0;
    // 2.0 as a little-endian double: only the highest byte, stored last, is not zero.
    Bytes two = {0, 0, 0, 0, 0, 0, 0, 0x40};
    // Chunk 1 is spelled out by hand: id 1, length 2, then 2000 as 15 * 128 + 80, which gives 0x8F
    // 0x50. The payload of chunk 7 is a list of one row: count 1, row id 3, chunk 2 holding 9,
    // closing 0.
    Bytes expected = ChunkBuilder()
                         .Raw({0x01, 0x02, 0x8F, 0x50})
                         .Chunk(2, {0xEF, 0xBE})
                         .IntChunk(3, 2)
                         .Chunk(4, {1, 2, 3, 4})
                         .StrChunk(5, "Hi")
                         .StrChunk(6, "x")
                         .Chunk(7, ChunkBuilder().Int(1).Int(3).IntChunk(2, 9).End())
                         .Chunk(8, ChunkBuilder().IntChunk(1, -1).End())
                         .Chunk(9, {0x00})
                         .Chunk(10, two)
                         .End();
    EXPECT_EQ(SaveBytes(rec), expected);

    // The load takes the hand-built bytes, not a save, so reading is checked apart from writing.
    TAllKinds back;
    LoadBytes(back, expected);
    EXPECT_EQ(back.Int, 2000);
    EXPECT_EQ(back.Raw, 0xBEEF);
    EXPECT_EQ(back.BlockCount, 2);
    EXPECT_EQ(back.Block, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(back.Str, "Hi");
    EXPECT_EQ(back.OmitStr, "x");
    // ASSERT ends the test here if the list is empty; going on would dereference the nullptr that
    // ItemAt gives outside the list.
    ASSERT_EQ(back.List.Count(), 1);
    EXPECT_EQ(back.List.ItemAt(0)->Id, 3);
    EXPECT_EQ(back.List.ItemAt(0)->Number, 9);
    EXPECT_EQ(back.Sub.Value, -1);
    EXPECT_EQ(back.Flag, 0);
    EXPECT_EQ(back.Real, 2.0);
}

TEST(CatalogRecord, ValueEqualToTheWriterDefaultReadsBackAsTheResetValue) {
    // The sub-record's writer default (0) differs from its reset value (5).
    TSubRecord sub;
    sub.Value = 0;
    Bytes bytes = SaveBytes(sub);
    EXPECT_EQ(bytes, (Bytes{0x00}));
    TSubRecord back;
    // 1 is neither the saved value nor the reset value, so the 5 at the end shows that a load
    // resets the record before it reads chunks.
    back.Value = 1;
    LoadBytes(back, bytes);
    EXPECT_EQ(back.Value, 5);
}

TEST(CatalogRecord, SkipsUnknownIdsAndWrongLengthChunks) {
    // In the last chunk 0x82 0x2C decodes to 2 * 128 + 44 = 300. The number ends there, and the
    // chunk's length carries the reader over the two surplus bytes.
    Bytes bytes = ChunkBuilder()
                      .Chunk(2, {1, 2, 3})        // raw of 2 bytes given 3: skipped
                      .Chunk(9, {1, 1})           // byte given 2: skipped
                      .Chunk(10, {1, 2, 3})       // double given 3: skipped
                      .Chunk(500, {9, 9, 9, 9})   // no such field
                      .Chunk(1, {0x82, 0x2C, 0x55, 0x66})  // integer with surplus bytes
                      .End();
    TAllKinds rec;
    LoadBytes(rec, bytes);
    // Raw, Flag and Real still hold their reset values, since a chunk of the wrong length is
    // stepped over whole and not partly copied.
    EXPECT_EQ(rec.Raw, 0x0102);
    EXPECT_EQ(rec.Flag, 1);
    EXPECT_EQ(rec.Real, 0.5);
    EXPECT_EQ(rec.Int, 300);
}

TEST(CatalogRecord, BlockWriterNeverReadsPastTheBlock) {
    TAllKinds rec;
    rec.BlockCount = 3;  // claims 6 bytes
    rec.Block = {7, 8};
    TAllKinds back;
    LoadBytes(back, SaveBytes(rec));
    // The block is saved at the full six bytes the count claims, with zeros for the four bytes it
    // does not have.
    EXPECT_EQ(back.Block, (Bytes{7, 8, 0, 0, 0, 0}));
    // Element 0 is the bytes 7 and 8 in little-endian order. The last argument is the fallback
    // that comes back when an element can't be read; element 1 would need bytes 2 and 3 of a
    // two-byte block.
    EXPECT_EQ(BlockElement<uint16_t>(rec.Block, rec.BlockCount, 0, 0xFFFF), 0x0807);
    EXPECT_EQ(BlockElement<uint16_t>(rec.Block, rec.BlockCount, 1, 0xFFFF), 0xFFFF);  // beyond the block
    // Here the block has six bytes, so element 2 does exist in it; the count of 2 passed in is
    // what rules it out.
    EXPECT_EQ(BlockElement<uint16_t>(back.Block, 2, 2, 0xFFFF), 0xFFFF);             // beyond the count
    EXPECT_EQ(BlockElement<uint16_t>(back.Block, 2, -1, 0xFFFF), 0xFFFF);
}

// One damaged input. The name becomes part of the test's name, so it must be unique and free of
// spaces; what is the readable text printed on a failure.
struct Malformed {
    const char* name;
    const char* what;
    Bytes bytes;
};

class CatalogMalformed : public ::testing::TestWithParam<Malformed> {};

// Catches the error by hand instead of using EXPECT_THROW because the message is compared as well.
TEST_P(CatalogMalformed, RaisesTheReadError) {
    TAllKinds rec;
    try {
        LoadBytes(rec, GetParam().bytes);
        FAIL() << GetParam().what << ": no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error") << GetParam().what;
    }
}

// The largest 32-bit number, far more than the inputs below hold. Used as a length or a count, it
// must end in a read error.
const Bytes kBig = ChunkBuilder::Ber(0x7FFFFFFF);
const Bytes kMinusOne = ChunkBuilder::Ber(-1);

// In the two nested overrun cases the bytes placed after the inner chunk would complete the inner
// record or row. The error therefore shows that a nested read stops at the end of its own chunk
// and does not borrow what follows.
INSTANTIATE_TEST_SUITE_P(
    Faults, CatalogMalformed,
    ::testing::Values(
        Malformed{"NoClosingZero", "no closing 0", ChunkBuilder().IntChunk(1, 3)},
        Malformed{"EmptyInput", "empty input", {}},
        Malformed{"NegativeLength", "negative length", ChunkBuilder().Int(500).Raw(kMinusOne).Raw({1, 2, 3, 0})},
        Malformed{"LengthPastTheEnd", "length past the end", ChunkBuilder().Int(500).Int(10).Raw({1, 2, 0})},
        Malformed{"HugeStringLength", "huge string length", ChunkBuilder().Int(5).Raw(kBig).Raw({'a', 0})},
        Malformed{"HugeBlockLength", "huge block length", ChunkBuilder().Int(4).Raw(kBig).Raw({'a', 0})},
        Malformed{"NestedRecordOverrun", "nested record overruns its chunk",
                  ChunkBuilder().Chunk(8, ChunkBuilder().Int(1).Int(1)).Raw({0x05, 0x00}).End()},
        Malformed{"NestedListOverrun", "nested list overruns its chunk",
                  ChunkBuilder().Chunk(7, ChunkBuilder().Int(1).Int(1)).Raw({0x00, 0x00}).End()},
        Malformed{"ListCountBeyondData", "list count beyond the data", ChunkBuilder().Chunk(7, ChunkBuilder().Raw(kBig)).End()},
        Malformed{"NegativeListCount", "negative list count", ChunkBuilder().Chunk(7, ChunkBuilder().Raw(kMinusOne)).End()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogRecord, IntegerThatDoesNotEndInItsPayloadKeepsTheResetValue) {
    // The top bit of 0x81 announces another byte, but the payload ends. Inside a chunk this is no
    // error: the field keeps its reset value 7 and reading goes on with the next chunk.
    Bytes bytes = ChunkBuilder().Chunk(1, {0x81}).Chunk(11, {}).IntChunk(3, 4).End();
    TAllKinds rec;
    LoadBytes(rec, bytes);
    EXPECT_EQ(rec.Int, 7);
    EXPECT_EQ(rec.BlockCount, 4);  // the next chunk is read as it stands
}

TEST(CatalogRecord, TruncatedRecordKeepsWhatItReadSoFar) {
    // Without End the closing 0 is missing, so the error comes only after both chunks have reached
    // their fields. A failing record is not rolled back, whereas a failing list is emptied.
    Bytes bytes = ChunkBuilder().IntChunk(1, 42).IntChunk(3, 8);
    TAllKinds rec;
    EXPECT_THROW(LoadBytes(rec, bytes), EReadError);
    EXPECT_EQ(rec.Int, 42);
    EXPECT_EQ(rec.BlockCount, 8);
}

// A class that leaves a chunk out of its save on a condition of its state,
// as the tileset does with its unchanged tables.
class TConditionalChunk : public TCatalogBaseItem {
public:
    int32_t Value = 7;
    bool Changed = false;
    void DescribeField(int32_t id, TCatalogVarData& vd, bool reading) override {
        // Leaving vd untouched means there is no chunk for this id. Reading accepts 500 whatever
        // Changed says, so a stored chunk still loads into an unchanged object.
        if (id == 500 && (reading || Changed)) vd.SetRaw(&Value, 4);
    }
};

// The ids a save asks are found once per class: one left out while they were
// found is still asked, and written once the condition holds.
TEST(CatalogRecord, AChunkLeftOutOnAConditionIsWrittenOnceItHolds) {
    TConditionalChunk record;
    // The condition must be false in this first save: it is the case in which the ids are looked
    // for while 500 is left out.
    EXPECT_EQ(SaveBytes(record), (std::vector<uint8_t>{0x00}));
    record.Changed = true;
    // 0x83 0x74 is id 500, as 3 * 128 + 116; then come length 4 and the 7 in little-endian order.
    EXPECT_EQ(SaveBytes(record), (std::vector<uint8_t>{0x83, 0x74, 0x04, 7, 0, 0, 0, 0x00}));
    TConditionalChunk other;
    other.Changed = true;
    other.Value = 9;
    EXPECT_EQ(SaveBytes(other), (std::vector<uint8_t>{0x83, 0x74, 0x04, 9, 0, 0, 0, 0x00}));
}

TEST(CatalogRecord, AssignCopiesThroughTheByteForm) {
    TAllKinds source;
    source.Int = 99;
    source.Str = "copied";
    source.List.GetOrCreate(2)->Name = "row";
    source.Untouched = 0;  // equal to its default: not in the byte form
    TAllKinds target;
    target.Untouched = 17;  // the reset leaves it alone, so it survives
    target.Assign(source);
    EXPECT_EQ(target.Int, 99);
    EXPECT_EQ(target.Str, "copied");
    ASSERT_NE(target.List.Find(2), nullptr);
    EXPECT_EQ(target.List.Find(2)->Name, "row");
    EXPECT_EQ(target.Untouched, 17);
    // A change to the source afterwards must not show in the target, which has rows of its own.
    source.List.Find(2)->Name = "changed";
    EXPECT_EQ(target.List.Find(2)->Name, "row");

    target.Assign(target);  // a record assigned to itself keeps its values
    EXPECT_EQ(target.Int, 99);
}

TEST(CatalogList, RowsStandInIdOrderAndFindTakesTheSearch) {
    TRows rows;
    // Row 7 is stored before row 3, so the order checked below comes from the ids and not from the
    // input.
    LoadBytes(rows, ChunkBuilder().Int(2).Int(7).IntChunk(2, 70).End().Int(3).IntChunk(2, 30).End());
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.ItemAt(0)->Id, 3);
    EXPECT_EQ(rows.ItemAt(1)->Id, 7);
    ASSERT_NE(rows.Find(3), nullptr);
    EXPECT_EQ(rows.Find(3)->Number, 30);
    // Two kinds of miss: 8 lies beyond the last id, while 5 falls between 3 and 7, where a search
    // ends next to a row with another id.
    EXPECT_EQ(rows.Find(8), nullptr);
    EXPECT_EQ(rows.Find(5), nullptr);
    EXPECT_EQ(rows.ItemAt(rows.Count()), nullptr);
    EXPECT_EQ(rows.ItemAt(-1), nullptr);
}

TEST(CatalogList, RepeatedRowIdReloadsTheRow) {
    TRows rows;
    LoadBytes(rows, ChunkBuilder().Int(2).Int(1).IntChunk(2, 10).End().Int(1).StrChunk(1, "again").End());
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.ItemAt(0)->Name, "again");
    EXPECT_EQ(rows.ItemAt(0)->Number, 0);  // the reload starts from the reset
}

TEST(CatalogList, AnyStoredOrderLoadsAsRowByRowInsertionWould) {
    // Each row carries its place in the file, so a repeated id shows which
    // load it kept; the reference inserts row by row through GetOrCreate.
    const std::vector<std::vector<int32_t>> orders = {
        {1, 2, 3, 4}, {9, 7, 4, 2, 1}, {5, 2, 9, 2, 1}, {3, 8, 3, 8, 1, 3}, {-4, 6, 0, -4, 2147483647},
    };
    // In {5, 2, 9, 2, 1}, id 2 stands at the second and fourth place, so row 2 must end with
    // Number 4, and the rows must stand as 1, 2, 5, 9.
    for (const auto& order : orders) {
        ChunkBuilder bytes;
        // A list has no closing 0 of its own; the count alone tells where it ends, and repeated
        // ids count each time.
        bytes.Int(static_cast<int32_t>(order.size()));
        TRows expected;
        for (size_t i = 0; i < order.size(); ++i) {
            ChunkBuilder row;
            row.IntChunk(2, static_cast<int32_t>(i + 1));
            if (i % 2) row.StrChunk(1, "odd");
            row.End();
            bytes.Int(order[i]).Raw(row);
            LoadBytes(*expected.GetOrCreate(order[i]), row);
        }
        TRows rows;
        LoadBytes(rows, bytes);
        ASSERT_EQ(rows.Count(), expected.Count());
        for (int32_t i = 0; i < rows.Count(); ++i) {
            EXPECT_EQ(rows.ItemAt(i)->Id, expected.ItemAt(i)->Id);
            EXPECT_EQ(rows.ItemAt(i)->Number, expected.ItemAt(i)->Number);
            EXPECT_EQ(rows.ItemAt(i)->Name, expected.ItemAt(i)->Name);
        }
    }
}

TEST(CatalogList, FailedLoadLeavesTheListEmpty) {
    TRows rows;
    rows.SetCount(3);
    // The first row is complete and the second lacks its closing 0. Neither the good row nor the
    // three rows made by SetCount remain.
    EXPECT_THROW(LoadBytes(rows, ChunkBuilder().Int(2).Int(1).End().Int(2).IntChunk(2, 1)), EReadError);
    EXPECT_EQ(rows.Count(), 0);
}

TEST(CatalogList, AddDeleteSetCountAndGetOrCreate) {
    TRows rows;
    EXPECT_EQ(rows.Add()->Id, 1);
    rows.Add();
    rows.Add();
    rows.Find(3)->Name = "third";
    // Delete closes the gap in the ids: row 3 becomes row 2 and keeps its name.
    rows.Delete(2);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.ItemAt(1)->Id, 2);
    EXPECT_EQ(rows.ItemAt(1)->Name, "third");
    rows.Delete(9);  // no such row: nothing happens
    EXPECT_EQ(rows.Count(), 2);

    // GetOrCreate leaves gaps in the ids and inserts in order, giving 1, 2, 5, 10. The second call
    // for 5 hands back the existing row.
    rows.GetOrCreate(10);
    rows.GetOrCreate(5);
    TRow* again = rows.GetOrCreate(5);
    EXPECT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.ItemAt(2), again);
    EXPECT_EQ(rows.ItemAt(3)->Id, 10);

    // SetCount starts afresh: the four rows give way to blank rows 1 to 3, and the name held by
    // row 2 is lost.
    rows.SetCount(3);
    ASSERT_EQ(rows.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.ItemAt(i)->Id, i + 1);
        EXPECT_TRUE(rows.ItemAt(i)->Name.empty());
    }
}

TEST(CatalogList, AssignCopiesRowsAndIgnoresOtherKinds) {
    TRows source;
    source.GetOrCreate(4)->Number = 44;
    source.GetOrCreate(2)->Name = "two";
    TRows target;
    target.SetCount(5);
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.ItemAt(0)->Name, "two");
    EXPECT_EQ(target.ItemAt(1)->Number, 44);

    // A single record is no list, so Assign leaves the target's rows as they are.
    TSubRecord notAList;
    target.Assign(notAList);
    EXPECT_EQ(target.Count(), 2);
}

TEST(CatalogClipboard, RecordsAndRowsTravelThroughTheClipboard) {
    const uint32_t kFormat = 0xC001;
    TAllKinds rec;
    rec.Str = "clip";
    rec.CopyToClipboard(kFormat);
    TAllKinds pasted;
    pasted.PasteFromClipboard(kFormat);
    EXPECT_EQ(pasted.Str, "clip");

    TRows rows;
    rows.SetCount(3);
    rows.Find(2)->Number = 22;
    rows.Find(3)->Number = 33;
    // Takes two rows from row 2 on. Pasting at 5000 gives the first of them, with Number 22, the
    // id 5000.
    rows.CopyToClipboard(kFormat, 2, 2);
    TRows target;
    target.PasteFromClipboard(kFormat, 5000);  // the second row would land above 5000
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.ItemAt(0)->Id, 5000);
    EXPECT_EQ(target.ItemAt(0)->Number, 22);
}

}  // namespace
