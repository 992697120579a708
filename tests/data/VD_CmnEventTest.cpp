/*
 * Checks common event records: their plain fields, the command script in chunks 21 and 22, and the
 * lookups. Chunk 21 holds the byte size of the script and chunk 22 the script itself, so the size
 * goes into the record first. A record with neither chunk still ends up with a script of one
 * closing line.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_CmnEvent.h"
#include "support/FieldTable.h"
#include "support/RecordIO.h"

namespace {

using C = TVyrCommonEventItem;
using Bytes = std::vector<uint8_t>;

// The script is missing from this table because it spans two chunks and a list of lines; the tests
// check it separately.
std::vector<FieldSpec<C>> CommonEventFields() {
    return {
        StrSpec<C>(1, &C::Name),
        ByteSpec<C>(11, &C::Trigger, 5),
        ByteSpec<C>(12, &C::SwitchCondition, 0),
        IntSpec<C>(13, &C::Switch, 1),
    };
}

TEST(CommonEvent, EveryChunkLandsInItsFieldWithItsScript) {
    // Two lines: code 10110 with text "Hi", then the closing line.
    const Bytes script = {0xCE, 0x7E, 0x00, 0x02, 0x48, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00};
    ChunkBuilder b;
    // One record with id 4, so that id and position differ: FindByID(4) and GetItem(0) must return
    // the same object.
    b.Int(1).Int(4);
    DistinctChunks(b, CommonEventFields());
    b.IntChunk(21, static_cast<int32_t>(script.size())).Chunk(22, script).End();
    TVyrCommonEvent table;
    LoadBytes(table, b);
    const C& e = table.FindByID(4);
    ExpectDistinct(e, CommonEventFields());
    ASSERT_EQ(e.Commands.Count(), 2);
    EXPECT_EQ(e.Commands.GetLine(0).Code, 10110);
    EXPECT_EQ(e.Commands.GetLine(0).Text, "Hi");
    EXPECT_EQ(e.Commands.GetLine(1).Code, 0);
    EXPECT_EQ(&table.GetItem(0), &e);
}

TEST(CommonEvent, RecordWithoutChunksIsACalledOneLineScript) {
    TVyrCommonEvent table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).End());
    const C& e = table.FindByID(1);
    ExpectReset(e, CommonEventFields());
    // No size chunk was read. The 4 comes from the reset and matches the four zero bytes of a
    // single closing line.
    EXPECT_EQ(e.ScriptSize, 4);
    ASSERT_EQ(e.Commands.Count(), 1);
    EXPECT_EQ(e.Commands.GetLine(0).Code, 0);

    // The raw trigger and the reset script (size 4 differs from the writer's 0)
    // are written; switch 1 and condition 0 are the writer's defaults.
    TVyrCommonEvent saved;
    saved.SetCount(1);
    EXPECT_EQ(SaveBytes(*saved.ItemAt(0)),
              Bytes(ChunkBuilder().Chunk(11, {5}).IntChunk(21, 4).Chunk(22, {0, 0, 0, 0}).End()));
}

TEST(CommonEvent, MissingIdsAndPositionsRaiseTheCommonEventMessage) {
    TVyrCommonEvent table;
    // Ids run from 1 to 2 and positions from 0 to 1, so the four calls step just outside each end
    // of both ranges.
    table.SetCount(2);
    const char* message = "Event script referenced a common event that does not exist.";
    ExpectLookupMessage([&] { table.FindByID(0); }, message);
    ExpectLookupMessage([&] { table.FindByID(3); }, message);
    ExpectLookupMessage([&] { table.GetItem(table.Count()); }, message);
    ExpectLookupMessage([&] { table.GetItem(-1); }, message);
}

}  // namespace
