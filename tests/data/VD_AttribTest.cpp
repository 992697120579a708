/*
 * Loads, saves and looks up attribute rows. One table of chunk ids, accessors and reset values
 * drives both the distinct-value check and the reset check, so the two cannot disagree about a
 * default.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Attrib.h"
#include "support/FieldTable.h"
#include "support/RecordIO.h"

namespace {

using A = TVyrAttribItem;

std::vector<FieldSpec<A>> AttribFields() {
    // The rates are read through GetRate, not through a member, which also ties chunk 11 to rank 0
    // and so on up to chunk 15 and rank 4.
    return {
        StrSpec<A>(1, &A::Name),
        ByteSpec<A>(2, &A::Kind, 0),
        IntSpec<A>(11, [](const A& a) { return a.GetRate(0); }, 300),
        IntSpec<A>(12, [](const A& a) { return a.GetRate(1); }, 200),
        IntSpec<A>(13, [](const A& a) { return a.GetRate(2); }, 100),
        IntSpec<A>(14, [](const A& a) { return a.GetRate(3); }, 50),
        IntSpec<A>(15, [](const A& a) { return a.GetRate(4); }, 0),
    };
}

TEST(Attrib, EveryChunkLandsAndAbsentChunksReset) {
    ChunkBuilder b;
    // The stream starts with the row count 2. Row 1 gets all the chunks, row 2 is just an id and
    // an end marker.
    b.Int(2).Int(1);
    DistinctChunks(b, AttribFields());
    b.End().Int(2).End();
    TVyrAttrib table;
    LoadBytes(table, b);
    ExpectDistinct(table.FindByID(1), AttribFields());
    ExpectReset(table.FindByID(2), AttribFields());
    // Defaults equal the reset: only the raw kind is written.
    EXPECT_EQ(ChunkIds(SaveBytes(table.FindByID(2))), std::vector<int32_t>({2}));
}

TEST(Attrib, RateOutsideTheRanksIsZero) {
    A a;
    a.Clear();
    for (int32_t rank : {-1, 5, 100}) EXPECT_EQ(a.GetRate(rank), 0) << rank;
    EXPECT_EQ(a.GetRate(0), 300);
}

TEST(Attrib, MissingIdsRaiseTheAttributeMessage) {
    TVyrAttrib table;
    // With one row, id 1 is the valid id and 0 and 2 are its neighbours on either side.
    table.SetCount(1);
    for (int32_t id : {0, 2})
        ExpectLookupMessage([&] { table.FindByID(id); }, "Event script referenced an attribute that does not exist.");
}

}  // namespace
