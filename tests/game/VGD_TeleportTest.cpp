/*
 * Checks the list of teleport destinations, which is kept in ascending order of id and has the
 * escape target as its first row, id 0. The table runs short sequences of calls on a fresh list
 * and compares the whole result as text; the other tests save, reload, reset and load a record
 * that lacks the escape row. A destination's id is its map, so setting the same map twice replaces
 * a row instead of adding one.
 */
#include "VORN_RT/game/VGD_Teleport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VORN_RT/game/VGD_Common.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

// The list as "id:map,x,y,flag,switch" rows in order.
std::vector<std::string> Rows(const TVyrgTeleport& list) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.Count(); ++i) {
        // EntryAt takes a position, not an id: after setting 7, 3 and 5, position 1 holds id 3.
        const TVyrgTeleportItem& r = list.EntryAt(i);
        rows.push_back(std::to_string(r.Id) + ":" + std::to_string(r.MapId) + "," + std::to_string(r.X) + "," +
                       std::to_string(r.Y) + "," + std::to_string(r.SwitchOnArrival) + "," +
                       std::to_string(r.SwitchId));
    }
    return rows;
}

// One row of the table: the calls are made in order on a new list, and rows is the complete list
// expected afterwards, escape row included.
struct TeleportCase {
    const char* name;
    std::function<void(TVyrgTeleport&)> operations;
    std::vector<std::string> rows;
};

TEST(TeleportList, OperationTable) {
    const TeleportCase cases[] = {
        {"fresh", [](TVyrgTeleport&) {}, {"0:0,0,0,0,0"}},
        {"order 7, 3, 5",
         [](TVyrgTeleport& t) {
             t.SetEntry(7, 1, 1, 0, 0);
             t.SetEntry(3, 2, 2, 0, 0);
             // 5 has to go between the 3 and the 7 already there, so this covers an insert in the
             // middle as well as at the end and the front.
             t.SetEntry(5, 3, 3, 1, 9);
         },
         {"0:0,0,0,0,0", "3:3,2,2,0,0", "5:5,3,3,1,9", "7:7,1,1,0,0"}},
        {"overwrite",
         [](TVyrgTeleport& t) {
             t.SetEntry(4, 1, 2, 1, 3);
             // The whole row is replaced: the flag 1 and switch 3 of the first call fall back to
             // 0.
             t.SetEntry(4, 8, 9, 0, 0);
         },
         {"0:0,0,0,0,0", "4:4,8,9,0,0"}},
        {"remove keeps the later ids",
         [](TVyrgTeleport& t) {
             t.SetEntry(3, 1, 1, 0, 0);
             t.SetEntry(5, 2, 2, 0, 0);
             // The row is found by id. Id 5 moves up to position 1 but is still addressed as 5.
             t.RemoveEntry(3);
         },
         {"0:0,0,0,0,0", "5:5,2,2,0,0"}},
        {"remove then set",
         [](TVyrgTeleport& t) {
             t.SetEntry(3, 1, 1, 0, 0);
             t.SetEntry(5, 2, 2, 0, 0);
             t.RemoveEntry(3);
             t.SetEntry(4, 6, 6, 0, 0);
         },
         {"0:0,0,0,0,0", "4:4,6,6,0,0", "5:5,2,2,0,0"}},
        {"remove of an absent map",
         [](TVyrgTeleport& t) {
             t.SetEntry(2, 1, 1, 0, 0);
             t.RemoveEntry(6);
         },
         {"0:0,0,0,0,0", "2:2,1,1,0,0"}},
        {"remove (0) keeps the escape row",
         [](TVyrgTeleport& t) {
             t.SetEscape(12, 4, 5, 1, 2);
             // Id 0 is refused although such a row exists, since the list must not lose its escape
             // row.
             t.RemoveEntry(0);
         },
         {"0:12,4,5,1,2"}},
        {"set (-1) and set (0) are ignored",
         [](TVyrgTeleport& t) {
             t.SetEntry(-1, 1, 1, 0, 0);
             t.SetEntry(0, 1, 1, 0, 0);
         },
         {"0:0,0,0,0,0"}},
        {"the escape setter stores its map",
         [](TVyrgTeleport& t) {
             t.SetEntry(2, 1, 1, 0, 0);
             // The map goes into the row while its id stays 0, so this is the one row whose id and
             // map may differ.
             t.SetEscape(9, 3, 4, 0, 0);
         },
         {"0:9,3,4,0,0", "2:2,1,1,0,0"}},
    };
    for (const auto& c : cases) {
        TVyrgTeleport list;
        c.operations(list);
        EXPECT_EQ(Rows(list), c.rows) << c.name;
        // Addresses are compared, not values: EscapeTarget has to be the first row itself.
        EXPECT_EQ(&list.EscapeTarget(), &list.EntryAt(0)) << c.name;
    }
}

TEST(TeleportList, RoundTripAndAFreshGameHasOnlyTheEscapeRow) {
    TVyrgTeleport list;
    // The escape row is not counted as a destination, so a fresh list has one row and 0
    // destinations.
    EXPECT_EQ(list.DestinationCount(), 0);
    EXPECT_EQ(list.EscapeTarget().MapId, 0);
    list.SetEntry(8, 3, 4, 1, 17);
    list.SetEscape(2, 5, 6, 0, 0);
    TVyrgTeleport copy;
    // The copy already owns an escape row before it loads; equal rows show that loading replaces
    // it and does not add a second.
    LoadBytes(copy, SaveBytes(list));
    EXPECT_EQ(Rows(copy), Rows(list));
    copy.Reset();
    EXPECT_EQ(Rows(copy), (std::vector<std::string>{"0:0,0,0,0,0"}));
    EXPECT_THROW(copy.EntryAt(1), EVyrAssertion);
}

// A save without the escape row gets one; a row of negative id, which no
// command can make, is dropped so that the escape row stays first.
TEST(TeleportList, LoadMakesTheEscapeRowFirst) {
    TVyrgTeleport list;
    // The stream is a count of 2, then for each row its id, its chunks and an end mark. Chunk 1 is
    // the map and chunk 2 is x, so the row that stays reads 6:6,11 with the rest at 0. Sorted by
    // id, -4 would come before 0 and take the escape row's position.
    LoadBytes(list, ChunkBuilder()
                        .Int(2)
                        .Int(-4).IntChunk(1, -4).End()
                        .Int(6).IntChunk(1, 6).IntChunk(2, 11).End());
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"0:0,0,0,0,0", "6:6,11,0,0,0"}));
}

}  // namespace
