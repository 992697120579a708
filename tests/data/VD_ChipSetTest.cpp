/*
 * Checks how a tile id becomes a kind and how the kind indexes the tables of a tileset: terrain
 * and lower passage with 162 entries, upper passage with 144. The getters by tile convert the id
 * first and then give what the getters by kind give, with 0 outside the range. On load a table of
 * the wrong length is skipped, and on save a table that equals its defaults is left out.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_ChipSet.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ChipSet, TileIdsMapToTheirKinds) {
    // Below 3000 the kind is the id divided by 1000. From 3000 it is 3 plus one per 50 ids, so
    // 3149 gives 3 + 2 = 5; from 4000 it is 6 plus one per 50, so 4599 gives 6 + 11 = 17. Ids from
    // 5000 count singly from 18, and ids from 10000 count from 0 and stop at 143.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},     {999, 0},   {1000, 1},  {2999, 2},  {3000, 3},   {3049, 3},     {3050, 4},
        {3149, 5},  {4000, 6},  {4599, 17}, {5000, 18}, {5143, 161}, {5200, 218},   {9999, 5017},
        {10000, 0}, {10143, 143}, {10500, 143}, {65535, 143}, {-1, 0}, {-1000, -1},
    };
    for (auto [tile, kind] : cases) EXPECT_EQ(TVyrChipSetItem::TileKind(tile), kind) << tile;
}

TEST(ChipSet, RecordWithoutTablesHasTheResetTables) {
    TVyrChipSet table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).StrChunk(1, "Field").StrChunk(2, "World").End());
    const TVyrChipSetItem& c = table.FindByID(1);
    EXPECT_EQ(c.Name, "Field");
    EXPECT_EQ(c.SheetName, "World");
    // Kinds 0 to 17 cover the ids below 5000, and 18 to 161 the 144 single tiles from 5000 to
    // 5143.
    for (int32_t kind = 0; kind < 162; ++kind) {
        EXPECT_EQ(c.TerrainOfKind(kind), 1) << kind;
        EXPECT_EQ(c.LowerPassageOfKind(kind), 15) << kind;
    }
    EXPECT_EQ(c.UpperPassageOfKind(0), 31);
    for (int32_t tile = 1; tile < 144; ++tile) EXPECT_EQ(c.UpperPassageOfKind(tile), 15) << tile;
    EXPECT_EQ(c.WaterPattern, 0);
    EXPECT_EQ(c.WaterSpeed, 0);
}

TEST(ChipSet, TablesLoadOnlyAtTheirExactLength) {
    Bytes terrains(324);
    for (int32_t kind = 0; kind < 162; ++kind) {
        // Two bytes per terrain make 324 for 162 entries. The kind is at most 161 and fits the low
        // byte; the high byte of 1 keeps the values away from the reset value 1 and exposes
        // swapped bytes.
        terrains[static_cast<size_t>(kind) * 2] = static_cast<uint8_t>(kind);
        terrains[static_cast<size_t>(kind) * 2 + 1] = 0x01;  // little-endian 256 + kind
    }
    Bytes lower(162);
    for (size_t i = 0; i < lower.size(); ++i) lower[i] = static_cast<uint8_t>(i);
    Bytes upper(144, 0x23);
    TVyrChipSetItem c;
    LoadBytes(c, ChunkBuilder().Chunk(3, terrains).Chunk(4, lower).Chunk(5, upper).IntChunk(11, 1).IntChunk(12, 2)
                     .End());
    EXPECT_EQ(c.GetTerrain(0), 256);
    EXPECT_EQ(c.GetTerrain(5143), 256 + 161);
    EXPECT_EQ(c.GetTerrain(5200), 0);  // kind 218: outside the lower kinds
    EXPECT_EQ(c.GetLowerPassage(4599), 17);
    EXPECT_EQ(c.GetLowerPassage(5200), 0);
    EXPECT_EQ(c.GetUpperPassage(10000), 0x23);
    EXPECT_EQ(c.GetUpperPassage(10500), 0x23);
    EXPECT_EQ(c.TerrainOfKind(-1), 0);
    EXPECT_EQ(c.UpperPassageOfKind(144), 0);
    EXPECT_EQ(c.WaterPattern, 1);
    EXPECT_EQ(c.WaterSpeed, 2);

    // One byte short or long: ignored.
    LoadBytes(c, ChunkBuilder().Chunk(3, Bytes(323, 2)).Chunk(4, Bytes(161, 3)).Chunk(5, Bytes(145, 4)).End());
    // The record still held the tables loaded above, so these values also show that a new load
    // restores the defaults when it skips a chunk.
    EXPECT_EQ(c.GetTerrain(0), 1);
    EXPECT_EQ(c.GetLowerPassage(0), 15);
    EXPECT_EQ(c.GetUpperPassage(10000), 31);
}

TEST(ChipSet, TablesAreSavedOnlyWhenChanged) {
    TVyrChipSetItem c;
    EXPECT_EQ(SaveBytes(c), Bytes({0x00}));
    c.UpperPassages[0] = 0;  // tile 0 is not compared
    EXPECT_EQ(SaveBytes(c), Bytes({0x00}));

    // Each case changes a single entry at the edge of one table, so exactly that table's chunk
    // must appear in the output.
    const std::pair<int32_t, std::function<void(TVyrChipSetItem&)>> cases[] = {
        {3, [](TVyrChipSetItem& t) { t.Terrains[161] = 2; }},
        {4, [](TVyrChipSetItem& t) { t.LowerPassages[0] = 0; }},
        {5, [](TVyrChipSetItem& t) { t.UpperPassages[143] = 0; }},
    };
    for (const auto& [chunk, change] : cases) {
        TVyrChipSetItem t;
        change(t);
        EXPECT_EQ(ChunkIds(SaveBytes(t)), std::vector<int32_t>({chunk}));
        TVyrChipSetItem back;
        LoadBytes(back, SaveBytes(t));
        EXPECT_EQ(SaveBytes(back), SaveBytes(t));
    }
    TVyrChipSetItem t;
    t.Terrains[161] = 2;
    TVyrChipSetItem back;
    LoadBytes(back, SaveBytes(t));
    // The neighbour at 160 keeping its 1 shows that the two-byte values come back unshifted.
    EXPECT_EQ(back.TerrainOfKind(161), 2);
    EXPECT_EQ(back.TerrainOfKind(160), 1);
}

TEST(ChipSet, MissingIdsRaiseTheTilesetMessage) {
    TVyrChipSet table;
    table.SetCount(1);
    for (int32_t id : {0, 2})
        ExpectLookupMessage([&] { table.FindByID(id); }, "Event script referenced a tileset that does not exist.");
}

}  // namespace
