/*
 * Checks tile numbering, autotile edges, map records and files, and the random dungeon generator
 * against hand-computed results. Record tests build chunk bytes with the helpers below, load them
 * into a map straight or through a file in a temporary folder, and read the fields back. Two fakes
 * replace the tileset sheet and the character sheet cache, so that binding and loading leave a
 * trace. Generator tests prepare a map, set the global RandSeed, run Generate on a layer and
 * inspect its cells. That seed is shared state: it must be set before the first Random call of a
 * test, or the layout depends on whatever ran earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/platform/core/Random.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A tileset sheet whose autotile links are given, and a tileset table that
// knows only some ids.
class TFakeChipSet : public TVyrMapChipSetGraphic {
public:
    std::map<int32_t, int32_t> Links;  // kind -> linked kind; unlisted kinds link to themselves
    // Binding an id outside this list throws. Id 1 is the tileset a cleared map carries, so such a
    // map binds without further setup.
    std::vector<int32_t> Known{1};
    int32_t Bound = 0;
    void BindChipSet(int32_t id) override {
        // The check comes before Bound changes, so a refused id leaves the earlier binding in
        // place. BadFilesRaiseClearErrors relies on this when it expects Bound to be 0 still.
        if (std::find(Known.begin(), Known.end(), id) == Known.end())
            throw EVyrLookupError("Event script referenced a tileset that does not exist.");
        Bound = id;
    }
    int32_t LinkedAutotile(int32_t kind) const override {
        if (kind < 0 || kind > 17) return -1;
        auto it = Links.find(kind);
        // An entry in Links wins. Without one, kinds 0 to 5 all answer 0 and kinds 6 to 17 answer
        // themselves.
        return it != Links.end() ? it->second : kind < 6 ? 0 : kind;
    }
};

class TFakeCharSets : public TVyrMapCharSetCache {
public:
    // Keeps the three calls in one sequence, so a test can check their order as well as the names
    // asked for.
    std::vector<std::string> Log;
    std::string FailOn;
    void ClearMarks() override { Log.push_back("clear"); }
    int32_t Acquire(const std::string& name, bool) override {
        // The name is logged before the failure check, so a sheet that fails still shows up as
        // requested.
        Log.push_back(name);
        if (name == FailOn) throw EVornError("cannot load " + name);
        // The handle is the log length, which grows with each call, so no two sheets get the same
        // one until a test clears the log. After "clear" the first sheet gets 2.
        return static_cast<int32_t>(Log.size());
    }
    void Trim() override { Log.push_back("trim"); }
};

// Builds the body of a layer chunk: two bytes per cell, low byte first. Tile 5001 is 0x1389 and
// becomes 0x89, 0x13, so a 20 x 15 layer takes 600 bytes.
Bytes Cells(int32_t count, uint16_t tile) {
    Bytes b;
    for (int32_t i = 0; i < count; ++i) {
        b.push_back(static_cast<uint8_t>(tile & 0xFF));
        b.push_back(static_cast<uint8_t>(tile >> 8));
    }
    return b;
}

// Puts the file signature in front of a record. No end marker is added: the caller ends the record
// with End(), or leaves it open to get a truncated file.
Bytes MapFile(const Bytes& record) {
    ChunkBuilder b;
    b.Str("VyrMapUnit").Raw(record);
    return b;
}

// Makes a layer that belongs to no map, so no tileset sheet supplies autotile links. The fill
// comes after Resize because Resize itself fills new cells with the layer's own fill tile, here 0.
TVyrMapLayer Layer(int32_t w, int32_t h, uint16_t tile, bool wrapH = false, bool wrapV = false) {
    TVyrMapLayer layer(0, nullptr);
    layer.Resize(w, h);
    std::fill(layer.Cells.begin(), layer.Cells.end(), tile);
    layer.WrapsHorizontally = wrapH;
    layer.WrapsVertically = wrapV;
    return layer;
}

class MapFileTest : public TempFolderTest {
protected:
    // Ends in a slash because file names are appended to it as they are.
    std::string Folder() const { return folder_.string() + "/"; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = Folder() + name;
        TMemoryStream(bytes).SaveToFile(path);
        return path;
    }
};

// Returns the text of the error that the call raises, or an empty string if it raises none, so
// comparing with "" asserts success. Exceptions not derived from EVornError pass through and fail
// the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EVornError& e) {
        return e.what();
    }
    return "";
}

TEST(TileKinds, IdsAndKindsConvertAsTheTableSays) {
    // Kinds 0 to 2 span 1000 ids each and kinds 3 to 17 span 50, with kind 6 starting at 4000;
    // from 5000 each id is a kind of its own. So 4599 gives 6 + 599 / 50 = 17 and 5143 gives 18 +
    // 143 = 161. Ids in the gaps still follow the step of their range: 3150 gives 6 and 4999 gives
    // 25.
    const std::pair<int32_t, int32_t> kinds[] = {
        {-1, -1}, {0, 0}, {999, 0}, {1000, 1}, {2999, 2}, {3000, 3}, {3149, 5}, {3150, 6},
        {4049, 6}, {4599, 17}, {4999, 25}, {5000, 18}, {5143, 161}, {10000, 5018},
    };
    for (auto [id, kind] : kinds) EXPECT_EQ(TileIdToKind(id), kind) << id;
    // The way back yields the first id of a kind, so it undoes TileIdToKind only for such ids:
    // 4599 goes to kind 17 and returns as 4550.
    const std::pair<int32_t, int32_t> firsts[] = {{0, 0}, {2, 2000}, {3, 3000}, {5, 3100}, {6, 4000}, {17, 4550}, {18, 5000}, {161, 5143}};
    for (auto [kind, id] : firsts) EXPECT_EQ(KindToTileId(kind), id) << kind;
}

TEST(AutoTileTable, EveryVariantRoundTripsAndEveryPatternFindsItsClosedVariant) {
    // Variants run from 0 to 46. A set pattern bit marks a neighbour that does not connect, so 46
    // with all eight bits is a tile standing alone, and numbers past 46 read as pattern 0.
    for (int32_t v = 0; v < 47; ++v) EXPECT_EQ(AutoTileVariant(AutoTilePattern(v)), v) << v;
    EXPECT_EQ(AutoTilePattern(46), 255);
    EXPECT_EQ(AutoTilePattern(47), 0);
    EXPECT_EQ(AutoTilePattern(50), 0);
    for (int p = 0; p < 256; ++p) {
        const uint8_t got = AutoTilePattern(AutoTileVariant(static_cast<uint8_t>(p)));
        // The variant keeps every side and corner of the pattern, adds only
        // corners beside a side, and a side alone always brings its corners.
        EXPECT_EQ(got & p, p) << p;
        // Bits 16, 32, 64 and 128 are the left, upper, right and lower side; 1, 2, 4 and 8 are the
        // corners clockwise from the upper left. Pattern 64, the right side alone, must therefore
        // come back as 64 + 2 + 4 = 70.
        const uint8_t sideCorners = static_cast<uint8_t>(((p & 16) ? 9 : 0) | ((p & 32) ? 3 : 0) | ((p & 64) ? 6 : 0) | ((p & 128) ? 12 : 0));
        EXPECT_EQ(got, p | sideCorners) << p;
    }
}

TEST(MapLayer, GetAndSetTileWithAndWithoutWrap) {
    struct Case {
        bool wrapH, wrapV;
        int32_t x, y;
        int32_t expected;  // -1 or the cell's own value x + 100 y
    };
    // A wrapped axis takes the remainder and keeps it non-negative: column -41 in a width of 20 is
    // 19, and row 31 in a height of 15 is 1. The last case uses both ends of the int32 range,
    // where -2147483648 lands on column 12 and 2147483647 on row 7. An axis that does not wrap
    // gives -1 even if the other one does.
    const Case cases[] = {
        {false, false, -1, 0, -1},      {true, false, -1, 0, 19},     {false, false, 45, 3, -1},
        {true, false, 45, 3, 305},      {true, false, -41, 3, 319},   {false, true, 2, -1, 1402},
        {false, true, 2, 31, 102},      {true, true, -1, -1, 1419},   {true, false, 3, 15, -1},
        {true, true, -2147483647 - 1, 2147483647, 12 + 100 * 7},
    };
    for (const auto& c : cases) {
        TVyrMapLayer layer = Layer(20, 15, 0, c.wrapH, c.wrapV);
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x) layer.SetTile(x, y, static_cast<uint16_t>(x + 100 * y));
        EXPECT_EQ(layer.GetTile(c.x, c.y), c.expected) << c.x << "," << c.y;
        // Writing never wraps.
        const auto before = layer.Cells;
        layer.SetTile(c.x, c.y, 7777);
        if (c.x < 0 || c.x >= 20 || c.y < 0 || c.y >= 15) {
            EXPECT_EQ(layer.Cells, before);
        }
    }
    // With wrapping on and a size of 0, folding a coordinate would divide by zero, so the size has
    // to be tested before the remainder is taken.
    TVyrMapLayer empty = Layer(0, 0, 0, true, true);
    EXPECT_EQ(empty.GetTile(0, 0), -1);
    EXPECT_EQ(empty.GetTile(-5, 9), -1);
    empty.SetTile(0, 0, 1);
    empty.UpdateAutoTileArea(0, 0);
    EXPECT_TRUE(empty.Cells.empty());
}

TEST(MapLayer, ResizeKeepsTheOverlapAndFillsTheRest) {
    TVyrMapLayer layer(10000, nullptr);
    layer.Reset();
    ASSERT_EQ(layer.Cells.size(), 300u);
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) layer.SetTile(x, y, static_cast<uint16_t>(x + 100 * y));
    // The width shrinks while the height grows, so kept cells move within the array: cell (0, 1)
    // goes from index 20 to index 10. Copying the array as one run would shift every row after the
    // first.
    layer.Resize(10, 20);
    EXPECT_EQ(layer.Width, 10);
    EXPECT_EQ(layer.Height, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(layer.GetTile(x, y), y < 15 ? x + 100 * y : 10000);
    // A negative width counts as 0, which leaves no cells whatever the height is.
    layer.Resize(-3, 4);
    EXPECT_EQ(layer.Width, 0);
    EXPECT_TRUE(layer.Cells.empty());
}

TEST(AutoTile, IsolatedTileBlockAndOutsideCells) {
    TVyrMapLayer isolated = Layer(3, 3, 5000);
    // UpdateAutoTileArea places PenTile in the cell. None of the eight neighbours shares its kind,
    // so the pattern is 255, the variant 46 and the tile 4000 + 46. The plain neighbours are not
    // autotiles and stay as they were.
    isolated.PenTile = 4000;
    isolated.UpdateAutoTileArea(1, 1);
    EXPECT_EQ(isolated.GetTile(1, 1), 4046);
    EXPECT_EQ(isolated.GetTile(0, 0), 5000);

    // A 3 x 3 block of kind 6 inside plain tiles, placed cell by cell.
    TVyrMapLayer block = Layer(5, 5, 5000);
    block.PenTile = 4000;
    // Each call also has to recompute the neighbours already placed. Cell (1, 1) stands alone at
    // first and would be 4046, but must end as 4034 with only its left and upper edges, once the
    // cells to its right and below exist.
    for (int32_t y = 1; y <= 3; ++y)
        for (int32_t x = 1; x <= 3; ++x) block.UpdateAutoTileArea(x, y);
    const int32_t expected[3][3] = {{4034, 4020, 4036}, {4016, 4000, 4024}, {4040, 4028, 4038}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(block.GetTile(x + 1, y + 1), expected[y][x]) << x << "," << y;

    // Outside the layer a neighbour connects; a wrapping axis reads the far side.
    TVyrMapLayer edge = Layer(2, 1, 5000);
    // Only the right neighbour lies inside and differs, so just the right edge is drawn, variant
    // 24. With horizontal wrap the left neighbour is the same plain cell, which adds the left edge
    // and gives variant 32.
    edge.UpdateAutoTile(0, 0, 255, 4000);
    EXPECT_EQ(edge.GetTile(0, 0), 4024);
    TVyrMapLayer wrapped = Layer(2, 1, 5000, true);
    wrapped.UpdateAutoTile(0, 0, 255, 4000);
    EXPECT_EQ(wrapped.GetTile(0, 0), 4032);
    // Column -2 is one full turn left of column 0 in a width of 2, so the cell there must keep its
    // value.
    wrapped.UpdateAutoTileAt(-2, 0, 255, 4000);
    EXPECT_EQ(wrapped.GetTile(0, 0), 4032);

    // A tile still to be computed starts from variant 0; a mask of 0 keeps the old pattern.
    TVyrMapLayer pending = Layer(3, 3, 5000);
    // 4049 is variant 49, past the last one, so its pattern reads as 0. With mask 0 no neighbour
    // is looked at, and the result is 4000 although every neighbour is plain.
    pending.UpdateAutoTile(1, 1, 0, 4049);
    EXPECT_EQ(pending.GetTile(1, 1), 4000);
    // Neither a cell outside the layer nor a tile of -1 may change anything.
    pending.UpdateAutoTile(5, 5, 255, 4000);
    pending.UpdateAutoTile(1, 1, 255, -1);
    EXPECT_EQ(pending.GetTile(1, 1), 4000);
}

TEST(AutoTile, LinkedKindsConnectOneWay) {
    TVyrMap map(1, std::make_unique<TFakeChipSet>());
    // The link of the neighbour's kind is compared with the kind of the cell being computed. Seen
    // from kind 6, neighbour 7 links to 6 and connects; seen from kind 7, neighbour 6 links to
    // itself and does not.
    static_cast<TFakeChipSet&>(*map.ChipSetGraphic).Links[7] = 6;
    // The map's own layer is needed here, since the links come from the sheet that was handed to
    // the map.
    TVyrMapLayer& layer = map.LowerLayer;
    layer.Resize(4, 3);
    std::fill(layer.Cells.begin(), layer.Cells.end(), 5000);
    layer.SetTile(2, 1, 4050);
    layer.UpdateAutoTile(1, 1, 255, 4000);
    layer.UpdateAutoTile(2, 1, 255, 4050);
    EXPECT_EQ(layer.GetTile(1, 1), 4043);  // the kind-7 neighbour on the right connects
    EXPECT_EQ(layer.GetTile(2, 1), 4096);  // kind 6 does not link to kind 7
}

TEST(AutoTile, ShallowWaterBesideDeepWaterGetsItsEdge) {
    TVyrMapLayer layer = Layer(3, 3, 5000);
    // The upper and left neighbours are deep water, kind 2, and the corner between them is
    // shallow, kind 0. All three connect to the shallow tile, while the five plain neighbours form
    // the pattern. The deep pair adds an edge number at the corner where it meets, and a water
    // tile is its kind's first id + 50 * edge + variant.
    layer.SetTile(0, 0, 0);
    layer.SetTile(1, 0, 2000);
    layer.SetTile(0, 1, 2000);
    layer.UpdateAutoTile(1, 1, 255, 0);
    // Pattern 206 (right, down and three corners apart) is variant 38; edge 1.
    EXPECT_EQ(layer.GetTile(1, 1), 50 + 38);
    // Deep water counts shallow water and the outside as its edges.
    TVyrMapLayer deep = Layer(1, 1, 2000);
    deep.UpdateAutoTile(0, 0, 255, 2000);
    EXPECT_EQ(deep.GetTile(0, 0), 2000 + 15 * 50);
}

TEST(MapRecord, ConstructedEmptyAndClearedToItsResetValues) {
    TVyrMap map(3);
    EXPECT_EQ(map.Id, 3);
    EXPECT_EQ(map.Width, 0);
    EXPECT_EQ(map.RoomHeight, 0);
    EXPECT_TRUE(map.LowerLayer.Cells.empty());
    // A record holding only the end marker sets no field, so what is read afterwards is what the
    // reset put there. A newly constructed map has not been through that reset and has no size.
    LoadBytes(map, Bytes{0x00});
    EXPECT_EQ(map.TileSetId, 1);
    EXPECT_EQ(map.Width, 20);
    EXPECT_EQ(map.Height, 15);
    EXPECT_EQ(map.RoomWidth, 4);
    EXPECT_EQ(map.RoomHeight, 2);
    for (uint8_t flag : {map.ClosedBorder, map.TallWalls, map.FloorDecorationA, map.FloorDecorationB, map.UpperGroupB, map.UpperGroupC})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(map.GeneratorEnabled, 0);
    EXPECT_EQ(map.Events.Count(), 0);
    EXPECT_EQ(map.LowerLayer.Cells, std::vector<uint16_t>(300, 0));
    EXPECT_EQ(map.UpperLayer.Cells, std::vector<uint16_t>(300, 10000));
}

TEST(MapRecord, RoomHeightReadsTwoWhenAbsentOrWrittenAsTheDefault) {
    const std::pair<Bytes, int32_t> cases[] = {
        {ChunkBuilder().End(), 2},
        {ChunkBuilder().IntChunk(50, 2).End(), 2},
        {ChunkBuilder().IntChunk(50, 1).End(), 1},
        {ChunkBuilder().IntChunk(50, 7).End(), 7},
    };
    for (const auto& [bytes, height] : cases) {
        TVyrMap map;
        LoadBytes(map, bytes);
        EXPECT_EQ(map.RoomHeight, height);
    }
    // A stored 1 is read as 1, yet a 1 set in memory comes back as 2. Saving leaves the chunk out
    // for that value, and the reset value 2 stands on loading.
    TVyrMap map;
    map.Clear();
    map.RoomHeight = 1;
    TVyrMap back;
    LoadBytes(back, SaveBytes(map));
    EXPECT_EQ(back.RoomHeight, 2);
}

TEST(MapRecord, GeneratorBlocksSurviveAClearAndAFileWithoutThem) {
    TVyrMap map;
    // The block holds 18 tiles of two bytes, low byte first, so bytes 2 and 3 make entry 1.
    // Indexes outside 0 to 17 read as 0.
    Bytes tiles(36, 0);
    tiles[2] = 0x34;
    tiles[3] = 0x12;
    LoadBytes(map, ChunkBuilder().Chunk(62, tiles).Chunk(60, Bytes(36, 1)).End());
    EXPECT_EQ(map.GetGeneratorTile(1), 0x1234);
    EXPECT_EQ(map.GetGeneratorTile(18), 0);
    EXPECT_EQ(map.GetGeneratorTile(-1), 0);
    // Loading resets the ordinary fields first, but not the generator blocks. A record without
    // chunks 60 and 62 leaves the values of the previous load in place.
    LoadBytes(map, ChunkBuilder().End());
    EXPECT_EQ(map.GetGeneratorTile(1), 0x1234);
    EXPECT_EQ(map.GeneratorBlockA[0], 0x0101);
}

TEST(MapRecord, LayersEndAtTheFinalSizeWhateverTheChunkOrder) {
    // Layers of the default 20 x 15 first, then a size of 10 x 20.
    TVyrMap late;
    // The layer arrives while the size is still 20 x 15, so its 300 cells fit. The later size
    // chunks then have to resize both layers: column 9 of row 14 survives, and row 15 is new and
    // holds the fill tile.
    LoadBytes(late, ChunkBuilder().Chunk(71, Cells(300, 5001)).IntChunk(2, 10).IntChunk(3, 20).End());
    EXPECT_EQ(late.LowerLayer.Width, 10);
    EXPECT_EQ(late.UpperLayer.Height, 20);
    EXPECT_EQ(late.LowerLayer.GetTile(9, 14), 5001);
    EXPECT_EQ(late.LowerLayer.GetTile(0, 15), 0);
    EXPECT_EQ(late.UpperLayer.GetTile(0, 0), 10000);
    // No layer chunks at all.
    TVyrMap none;
    LoadBytes(none, ChunkBuilder().IntChunk(2, 7).IntChunk(3, 5).End());
    EXPECT_EQ(none.LowerLayer.Cells.size(), 35u);
    EXPECT_EQ(none.UpperLayer.Cells, std::vector<uint16_t>(35, 10000));
    // A layer chunk of the wrong length leaves the fill tile at the read size.
    TVyrMap wrong;
    // Chunk 71 has 15 cells where 4 x 4 needs 16 and is dropped whole, not copied in part. Chunk
    // 72 fits and must be read correctly after it.
    LoadBytes(wrong, ChunkBuilder().IntChunk(2, 4).IntChunk(3, 4).Chunk(71, Cells(15, 5001)).Chunk(72, Cells(16, 10005)).End());
    EXPECT_EQ(wrong.LowerLayer.Cells, std::vector<uint16_t>(16, 0));
    EXPECT_EQ(wrong.UpperLayer.Cells, std::vector<uint16_t>(16, 10005));
}

TEST_F(MapFileTest, ImpossibleSizesAreRefusedBeforeAnythingIsAllocated) {
    // 4097 x 4096 is just over the limit of 4096 x 4096 cells. The largest pairs overflow 32 bits:
    // 65536 x 65536 wraps to 0 and would look small, so the product needs a wider type.
    const std::pair<int32_t, int32_t> sizes[] = {{0, 15}, {20, 0}, {-1, 15}, {20, -2147483647 - 1}, {4097, 4096}, {65536, 65536}, {2147483647, 2147483647}};
    for (auto [w, h] : sizes) {
        const Bytes withLayer = ChunkBuilder().IntChunk(2, w).IntChunk(3, h).Chunk(71, Bytes(4, 0)).End();
        const Bytes withoutLayer = ChunkBuilder().IntChunk(2, w).IntChunk(3, h).End();
        // With a layer chunk the size is used while the record is still being read, without one
        // only at its end. Both paths have to refuse it.
        for (const Bytes& record : {withLayer, withoutLayer}) {
            const std::string file = Write("Map0001.vmu", MapFile(record));
            TVyrMap map;
            const std::string message = MessageOf([&] { map.LoadFromFile(file); });
            // The text must start with this phrase, and loading from a file also has to name the
            // file.
            EXPECT_EQ(message.rfind("Invalid map size", 0), 0u) << message;
            EXPECT_NE(message.find(file), std::string::npos) << message;
            EXPECT_THROW(LoadBytes(map, record), EReadError);
        }
    }
    TVyrMap largest;
    // Exactly at the limit the load succeeds. Each layer then holds 16777216 cells of two bytes,
    // so this test takes about 64 MiB.
    LoadBytes(largest, ChunkBuilder().IntChunk(2, 4096).IntChunk(3, 4096).End());
    EXPECT_EQ(largest.LowerLayer.Cells.size(), 4096u * 4096u);
}

TEST_F(MapFileTest, BadFilesRaiseClearErrors) {
    TVyrMap map(0, std::make_unique<TFakeChipSet>());
    const std::string wrongMagic = Write("Map0002.vmu", ChunkBuilder().Str("VyrMapTree").End());
    EXPECT_EQ(MessageOf([&] { map.LoadFromFile(wrongMagic); }), "Event script referenced a \"shigunichi\" that does not exist.");
    // The reset happens before the signature is checked, so a refused file still wipes the earlier
    // contents of the map.
    EXPECT_EQ(map.Width, 20);  // cleared
    // 0x47 is 71, the lower layer chunk, and 5 is its length, but no bytes follow.
    const std::string truncated = Write("Map0003.vmu", MapFile(ChunkBuilder().IntChunk(2, 5).Raw({0x47, 0x05})));
    EXPECT_EQ(MessageOf([&] { map.LoadFromFile(truncated); }), "Stream read error");
    const std::string missing = Folder() + "Map0009.vmu";
    EXPECT_THROW(map.LoadFromFile(missing), EFOpenError);
    EXPECT_NE(MessageOf([&] { map.LoadFromFile(missing); }).find(missing), std::string::npos);

    // A missing tileset: the fields are loaded, the graphics keep their state.
    const std::string noTileset = Write("Map0004.vmu", MapFile(ChunkBuilder().IntChunk(1, 9).IntChunk(2, 6).End()));
    EXPECT_EQ(MessageOf([&] { map.LoadFromFile(noTileset); }), "Event script referenced a tileset that does not exist.");
    EXPECT_EQ(map.TileSetId, 9);
    EXPECT_EQ(map.Width, 6);
    EXPECT_EQ(static_cast<TFakeChipSet&>(*map.ChipSetGraphic).Bound, 0);

    // Without a renderer the map still finds its tileset in the process database.
    TVyrDataBase database;
    TVyrMap plain;
    EXPECT_EQ(MessageOf([&] { plain.LoadFromFile(noTileset); }), "Event script referenced a tileset that does not exist.");
    const std::string tileset1 = Write("Map0005.vmu", MapFile(ChunkBuilder().End()));
    EXPECT_EQ(MessageOf([&] { plain.LoadFromFile(tileset1); }), "");
}

TEST_F(MapFileTest, LoadByIdFindsTheFileCaseInsensitivelyBindsAndPreloads) {
    TVyrMap source;
    source.Clear();
    source.TileSetId = 2;
    source.SetWrap(3);
    source.LowerLayer.SetTile(4, 5, 5100);
    // The empty sheet name on page 1 must not be requested. Its second page is named "2", so that
    // event still adds one entry to the log.
    for (const char* sheet : {"Hero", "", "Monster"}) {
        TVyrEventItem* event = source.Events.Add();
        event->Pages.ItemAt(0)->GraphicName = sheet;
        event->Pages.GetOrCreate(2)->GraphicName = std::string(sheet) + "2";
    }
    // Upper case differs from the name built for id 12, Map0012.vmu, so on a case-sensitive file
    // system the load must search the folder.
    const std::string written = Folder() + "MAP0012.VMU";
    source.SaveToFile(written);
    EXPECT_EQ(source.SaveCounter, 1);

    auto chipSet = std::make_unique<TFakeChipSet>();
    chipSet->Known = {2};
    auto charSets = std::make_unique<TFakeCharSets>();
    // The map takes ownership of the cache below, but the object itself does not move, so this
    // reference stays valid as long as the map lives.
    TFakeCharSets& log = *charSets;
    TVyrMap map(0, std::move(chipSet), std::move(charSets));
    map.LoadByID(12, Folder());
    EXPECT_EQ(map.Id, 12);
    EXPECT_EQ(map.SaveCounter, 1);
    EXPECT_EQ(map.LowerLayer.GetTile(4, 5), 5100);
    EXPECT_TRUE(map.LowerLayer.WrapsHorizontally && map.UpperLayer.WrapsVertically);
    EXPECT_EQ(static_cast<TFakeChipSet&>(*map.ChipSetGraphic).Bound, 2);
    EXPECT_EQ(log.Log, (std::vector<std::string>{"clear", "Hero", "Hero2", "2", "Monster", "Monster2", "trim"}));

    // A failing sheet still trims before the error passes on.
    log.Log.clear();
    // "2" comes in the middle of the list, so sheets are already acquired when the error is
    // thrown. Trim has to run all the same, or the cache would be left between marking and
    // trimming.
    log.FailOn = "2";
    EXPECT_THROW(map.LoadByID(12, Folder()), EVornError);
    EXPECT_EQ(log.Log.back(), "trim");
    // The number is padded to four digits, and longer ones are not cut.
    EXPECT_EQ(TVyrBaseMapUnit::FileNameOf(1), "Map0001.vmu");
    EXPECT_EQ(TVyrBaseMapUnit::FileNameOf(12345), "Map12345.vmu");
}

TEST(MapRecord, WrapKindsSetTheLayerAxes) {
    // Kind 1 wraps vertically, 2 horizontally and 3 both ways. An unknown kind such as 4 wraps
    // neither axis, but its number is still kept.
    const std::tuple<uint8_t, bool, bool> kinds[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {4, false, false}};
    for (auto [kind, h, v] : kinds) {
        TVyrMap map;
        map.SetWrap(kind);
        EXPECT_EQ(map.WrapKind, kind);
        for (const TVyrMapLayer* layer : {&map.LowerLayer, &map.UpperLayer}) {
            EXPECT_EQ(layer->WrapsHorizontally, h);
            EXPECT_EQ(layer->WrapsVertically, v);
        }
    }
}

// ---- generator --------------------------------------------------------------

enum : uint16_t { kBase = 5001, kWall = 5002, kWall2 = 5003, kFloor = 5004, kDecoA = 5005, kDecoB = 5006 };

// The tests fill this with bare brace lists, so the order of the fields matters. Fields left out
// of a list take the defaults given here.
struct TGenSetup {
    int32_t width = 20, height = 15;
    uint8_t tall = 0, closed = 1, decoA = 1, decoB = 1;
    int32_t wide = 0, roomW = 4, roomH = 2;
};

void Prepare(TVyrMap& map, const TGenSetup& s) {
    // Clear comes first because it resets the sizes and flags set below. Assigning Width and
    // Height does not resize the layers, so both are resized by hand. Id 1 has to match the map id
    // used in the start positions, or those would not count as anchors.
    map.Clear();
    map.Id = 1;
    map.Width = s.width;
    map.Height = s.height;
    map.LowerLayer.Resize(s.width, s.height);
    map.UpperLayer.Resize(s.width, s.height);
    map.TallWalls = s.tall;
    map.ClosedBorder = s.closed;
    map.FloorDecorationA = s.decoA;
    map.FloorDecorationB = s.decoB;
    map.WidePassages = s.wide;
    map.RoomWidth = s.roomW;
    map.RoomHeight = s.roomH;
}

// Slots 0 to 5 are base, lower wall face, upper wall face, floor and the two decorations. The
// remaining slots serve only the upper layer.
std::array<uint16_t, 18> LowerTiles(uint16_t base = kBase) {
    return {base, kWall, kWall2, kFloor, kDecoA, kDecoB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

std::array<uint16_t, 18> UpperTiles() {
    std::array<uint16_t, 18> t{};
    // The tile carries its slot number, so 10006 to 10017 are exactly the tiles a group may place.
    for (int i = 6; i < 18; ++i) t[static_cast<size_t>(i)] = static_cast<uint16_t>(10000 + i);
    return t;
}

bool IsFloor(int32_t tile) { return tile == kFloor || tile == kDecoA || tile == kDecoB; }

// Every anchor in one 4-connected floor region.
bool Connected(const TVyrMapLayer& layer, const std::vector<std::pair<int32_t, int32_t>>& anchors) {
    std::vector<uint8_t> seen(layer.Cells.size(), 0);
    // A flood fill from the first anchor, so the list must not be empty. Cells are marked when
    // pushed, which puts each on the stack at most once and makes the loop end.
    std::vector<std::pair<int32_t, int32_t>> todo{anchors[0]};
    seen[static_cast<size_t>(anchors[0].second * layer.Width + anchors[0].first)] = 1;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int i = 0; i < 4; ++i) {
            const int32_t nx = x + dx[i], ny = y + dy[i];
            if (nx < 0 || ny < 0 || nx >= layer.Width || ny >= layer.Height || !IsFloor(layer.GetTile(nx, ny))) continue;
            uint8_t& s = seen[static_cast<size_t>(ny * layer.Width + nx)];
            if (!s) {
                s = 1;
                todo.push_back({nx, ny});
            }
        }
    }
    for (auto [x, y] : anchors)
        if (!seen[static_cast<size_t>(y * layer.Width + x)]) return false;
    return true;
}

TEST(DungeonGenerator, EveryStyleReachesEveryAnchorByFloor) {
    // The setups include the smallest size that generates, 3 x 4, a flat 64 x 6 map, and room
    // sizes of -9 and 40 that cannot be used as given.
    const TGenSetup setups[] = {
        {20, 15, 0, 1, 1, 1, 0, 4, 2}, {20, 15, 1, 1, 0, 1, 1, 4, 2}, {33, 21, 1, 0, 1, 0, 0, 7, 5},
        {7, 9, 0, 1, 1, 1, 2, 1, 1},   {3, 4, 1, 1, 1, 1, 0, 4, 2},   {64, 6, 0, 0, 0, 0, 1, -9, 40},
    };
    int32_t runs = 0;
    for (const TGenSetup& s : setups)
        for (int32_t style = 0; style < 4; ++style)
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                TVyrMap map;
                Prepare(map, s);
                TVyrMapTree tree;
                RandSeed = seed * 7919u;
                // Anchors strictly inside the ring, so a closed border cannot cut them off.
                auto inside = [&](int32_t size) { return size > 2 ? 1 + Random(size - 2) : 0; };
                std::vector<std::pair<int32_t, int32_t>> anchors;
                for (int32_t e = 0; e < static_cast<int32_t>(seed % 4); ++e) {
                    TVyrEventItem* event = map.Events.Add();
                    event->X = inside(s.width);
                    event->Y = inside(s.height);
                    anchors.push_back({event->X, event->Y});
                }
                TVyrEventItem* edge = map.Events.Add();
                // An event in column 0 sits on the ring, so the generator moves its anchor to
                // column 1, which is the cell checked here.
                edge->X = 0;
                edge->Y = s.height / 2;
                anchors.push_back({1, s.height / 2});
                const int32_t px = inside(s.width), py = inside(s.height);
                anchors.push_back({px, py});
                // Only the start position at index 2 is on this map, so it alone adds an anchor.
                tree.StartPosition.MapId[2] = 1;
                tree.StartPosition.X[2] = inside(s.width);
                tree.StartPosition.Y[2] = inside(s.height);
                anchors.push_back({tree.StartPosition.X[2], tree.StartPosition.Y[2]});

                map.UpperLayer.Generate(true, style, -1, -1, map.Events, tree, UpperTiles());
                map.LowerLayer.Generate(false, style, px, py, map.Events, tree, LowerTiles());
                const TVyrMapLayer& layer = map.LowerLayer;
                ASSERT_EQ(layer.Cells.size(), static_cast<size_t>(s.width * s.height));
                for (uint16_t tile : layer.Cells) ASSERT_TRUE(IsFloor(tile) || tile == kBase || tile == kWall || tile == kWall2) << tile;
                for (auto [x, y] : anchors) ASSERT_TRUE(IsFloor(layer.GetTile(x, y))) << style << " " << seed << " " << x << "," << y;
                ASSERT_TRUE(Connected(layer, anchors)) << "style " << style << " seed " << seed << " " << s.width << "x" << s.height;
                for (size_t i = 0; i < map.UpperLayer.Cells.size(); ++i) {
                    const uint16_t tile = map.UpperLayer.Cells[i];
                    // Only style 3, the hall, places groups on the upper layer; the other styles
                    // leave the fill tile everywhere.
                    if (style != 3) ASSERT_EQ(tile, 10000);
                    else ASSERT_TRUE(tile == 10000 || (tile >= 10006 && tile <= 10017)) << tile;
                }
                // Groups never cover an anchor of the upper layer.
                for (int32_t e = 0; e < map.Events.Count(); ++e) {
                    const TVyrEventItem* event = map.Events.ItemAt(e);
                    // Repeats the generator's shift of edge events one cell inward, so that the
                    // cell checked is the anchor and not the event's own position.
                    const int32_t ex = event->X == 0 ? 1 : event->X == s.width - 1 ? s.width - 2 : event->X;
                    const int32_t ey = event->Y == 0 ? 1 : event->Y == s.height - 1 ? s.height - 2 : event->Y;
                    ASSERT_EQ(map.UpperLayer.GetTile(ex, ey), 10000);
                }
                ++runs;
            }
    EXPECT_EQ(runs, 6 * 4 * 20);
}

TEST(DungeonGenerator, HallLayoutWithoutDecoration) {
    struct Case {
        uint8_t tall;
        uint16_t base;
    };
    for (const Case c : {Case{0, kBase}, Case{0, 4000}, Case{1, kBase}}) {
        TVyrMap map;
        Prepare(map, {20, 15, c.tall, 1, 0, 0, 0, 4, 2});
        TVyrMapTree tree;
        RandSeed = 12345;
        // A party position of -1, -1 means no party cell. It is not clamped to (0, 0), which stays
        // solid here.
        map.LowerLayer.Generate(false, 3, -1, -1, map.Events, tree, LowerTiles(c.base));
        const TVyrMapLayer& layer = map.LowerLayer;
        // Tall walls need two rows of wall face above the floor, so the floor starts in row 2
        // instead of row 1.
        const int32_t top = c.tall ? 2 : 1;
        int32_t tallFaces = 0;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t tile = layer.GetTile(x, y);
                if (x == 0 || x == 19 || y == 14) {
                    // An autotile base is stored with the edge variant of its cell, so only the
                    // kind can be compared here.
                    if (c.base == kBase) EXPECT_EQ(tile, kBase) << x << "," << y;
                    else EXPECT_EQ(TileIdToKind(tile), 6) << x << "," << y;
                } else if (y >= top) {
                    EXPECT_EQ(tile, kFloor) << x << "," << y;
                } else if (y == top - 1 && !(c.tall && tile == kFloor)) {
                    // With tall walls an anchor in row 2 opens row 1 beside it.
                    EXPECT_EQ(tile, kWall) << x << "," << y;
                } else if (y == 0) {
                    EXPECT_EQ(tile, layer.GetTile(x, 1) == kFloor ? kWall : kWall2) << x;
                    tallFaces += tile == kWall2;
                }
            }
        // Guards against a layout that opened row 1 nearly everywhere: more than half of the 18
        // inner columns must show the upper face.
        if (c.tall) {
            EXPECT_GT(tallFaces, 9);
        }
        if (c.base == 4000) {
            EXPECT_EQ(layer.GetTile(0, 0), 4024);   // wall to the right, floor below right
            EXPECT_EQ(layer.GetTile(19, 0), 4016);  // wall to the left
            EXPECT_EQ(layer.GetTile(0, 14), 4002);  // floor only up to the right
        }
    }
}

TEST(DungeonGenerator, HallWithFloorZeroDecoratesTheSolidAndPutsWallsAboveIt) {
    // Floor 0 carves nothing, so every cell stays 0 = floor: each draws its
    // decoration (1..3 of 16 give A; B is off and so is the floor, 0), and a
    // decorated cell gets the wall face above it unless the row above that is
    // decorated too (the one-row gap becomes floor, here 0: nothing is drawn).
    const int32_t w = 6, h = 5;
    for (uint8_t decoA : {0, 1}) {
        TVyrMap map;
        Prepare(map, {w, h, 0, 0, decoA, 0, 0, 4, 2});
        TVyrMapTree tree;
        auto tiles = LowerTiles();
        tiles[3] = 0;
        RandSeed = 31;
        map.LowerLayer.Generate(false, 3, -1, -1, map.Events, tree, tiles);

        // Replays the generator's draws from the same seed. Preparation takes three per anchor,
        // here 15 for 5 anchors, and then each cell takes one in row order. Random(1) only moves
        // the seed on a step. An extra, missing or reordered draw in Generate would shift every
        // decoration.
        RandSeed = 31;
        const int32_t anchors = (w + h) / 100 + 5;
        for (int32_t i = 0; i < anchors * 3; ++i) Random(1);
        std::vector<uint8_t> decorated(w * h);
        for (uint8_t& d : decorated) {
            const int32_t r = Random(16);
            d = decoA && r >= 1 && r <= 3;
        }
        auto deco = [&](int32_t x, int32_t y) { return y >= 0 && y < h && decorated[static_cast<size_t>(y * w + x)]; };
        int32_t walls = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // A cell left at 0 comes out as base, because with floor 0 the generator cannot
                // tell floor from solid.
                int32_t expected = kBase;
                if (deco(x, y)) expected = kDecoA;
                else if (deco(x, y + 1) && !deco(x, y - 1)) expected = kWall;
                walls += expected == kWall;
                EXPECT_EQ(map.LowerLayer.GetTile(x, y), expected) << int(decoA) << " " << x << "," << y;
            }
        if (decoA) {
            EXPECT_GT(walls, 0);
        }
    }
}

TEST(DungeonGenerator, ThousandsOfAnchorsInTheRoomsStyleStayConnected) {
    // More walks than marks 30000 + i fit below 32767.
    TVyrMap map;
    // Marks 30000 to 32767 number 2768, fewer than the 3000 events. Positions run from 1 to 198,
    // inside the ring, so no anchor is shifted.
    Prepare(map, {200, 200, 0, 1, 1, 1, 0, 1, 1});
    RandSeed = 3;
    std::vector<std::pair<int32_t, int32_t>> anchors;
    for (int32_t e = 0; e < 3000; ++e) {
        TVyrEventItem* event = map.Events.Add();
        event->X = 1 + Random(198);
        event->Y = 1 + Random(198);
        anchors.push_back({event->X, event->Y});
    }
    TVyrMapTree tree;
    map.LowerLayer.Generate(false, 1, -1, -1, map.Events, tree, LowerTiles());
    for (auto [x, y] : anchors) ASSERT_TRUE(IsFloor(map.LowerLayer.GetTile(x, y)));
    EXPECT_TRUE(Connected(map.LowerLayer, anchors));
}

TEST(DungeonGenerator, PartyCellIsFloorInEveryStyleEvenOnTheClosedBorder) {
    // Positions outside the map are clamped: (3, -50) opens (3, 0) and (400, 400) opens (19, 14).
    // Unlike an event, the party is not moved inward, so its cell is opened even in the closed
    // border. Style 4 is past the four known ones and must keep the rule too.
    const std::pair<int32_t, int32_t> spots[] = {{0, 0}, {19, 14}, {0, 7}, {10, 14}, {3, -50}, {400, 400}};
    for (int32_t style = 0; style < 5; ++style)
        for (auto [px, py] : spots) {
            TVyrMap map;
            Prepare(map, {20, 15, 1, 1, 1, 1, 0, 4, 2});
            TVyrMapTree tree;
            RandSeed = static_cast<uint32_t>(style * 31 + px);
            map.LowerLayer.Generate(false, style, px, py, map.Events, tree, LowerTiles());
            EXPECT_TRUE(IsFloor(map.LowerLayer.GetTile(std::clamp(px, 0, 19), std::clamp(py, 0, 14)))) << style << " " << px;
        }
}

TEST(DungeonGenerator, EventOnTheLeftEdgeBecomesAnAnchorOneColumnIn) {
    TVyrMap map;
    Prepare(map, {20, 15, 0, 1, 1, 1, 0, 4, 2});
    TVyrEventItem* event = map.Events.Add();
    event->X = 0;
    event->Y = 5;
    TVyrMapTree tree;
    // In the hall, style 3, cell (1, 5) is floor even without the event and would prove nothing.
    for (int32_t style = 0; style < 3; ++style) {
        RandSeed = 77;
        map.LowerLayer.Generate(false, style, -1, -1, map.Events, tree, LowerTiles());
        EXPECT_TRUE(IsFloor(map.LowerLayer.GetTile(1, 5)));
        EXPECT_EQ(map.LowerLayer.GetTile(0, 5), kBase);
    }
}

TEST(DungeonGenerator, UpperLayerDrawsOnlyForTheGroupsThatAreOn) {
    // Preparation draws two per random anchor and one per anchor for the
    // shuffle; the hall then draws once per cell for each group that is on.
    const TGenSetup s{30, 12, 1, 1, 1, 1, 0, 4, 2};
    for (auto [b, c] : {std::pair{1, 1}, std::pair{0, 1}, std::pair{0, 0}}) {
        TVyrMap map;
        Prepare(map, s);
        map.UpperGroupB = static_cast<uint8_t>(b);
        map.UpperGroupC = static_cast<uint8_t>(c);
        TVyrMapTree tree;
        RandSeed = 4242;
        map.UpperLayer.Generate(true, 3, -1, -1, map.Events, tree, UpperTiles());
        const uint32_t after = RandSeed;
        // Preparation takes 5 * 3 = 15 draws and the scan covers 8 * 27 = 216 cells. The first
        // group always draws, so both flags on makes 15 + 3 * 216 = 663 draws and both off makes
        // 231. Comparing the seeds compares these counts.
        const int32_t anchors = (30 + 12) / 100 + 5;
        const int32_t cells = (12 - 3 - 2 + 1) * (30 - 3);
        RandSeed = 4242;
        for (int32_t i = 0; i < anchors * 3 + cells * (1 + b + c); ++i) Random(1);
        EXPECT_EQ(after, RandSeed) << b << c;
    }
    // Any style but the hall leaves only the fill tile and draws just the preparation.
    TVyrMap map;
    Prepare(map, s);
    // Filled with another tile first, so the result shows that Generate clears the layer and does
    // not just leave it alone.
    map.UpperLayer.Cells.assign(map.UpperLayer.Cells.size(), 10077);
    TVyrMapTree tree;
    RandSeed = 9;
    map.UpperLayer.Generate(true, 1, -1, -1, map.Events, tree, UpperTiles());
    EXPECT_EQ(map.UpperLayer.Cells, std::vector<uint16_t>(360, 10000));
}

TEST(DungeonGenerator, ASeedFixesTheLayout) {
    for (int32_t style = 0; style < 4; ++style) {
        std::vector<uint16_t> layouts[2];
        for (auto& layout : layouts) {
            TVyrMap map;
            Prepare(map, {41, 29, 1, 1, 1, 1, 1, 5, 3});
            TVyrMapTree tree;
            RandSeed = 2024;
            // The base is an autotile here, so the comparison covers the edge variants as well as
            // the layout.
            map.LowerLayer.Generate(false, style, 5, 5, map.Events, tree, LowerTiles(4000));
            layout = map.LowerLayer.Cells;
        }
        EXPECT_EQ(layouts[0], layouts[1]);
    }
}

TEST(DungeonGenerator, DegenerateInputsFinish) {
    struct Case {
        TGenSetup setup;
        int32_t style;
        uint16_t floor;
        int32_t events;
        int32_t eventX, eventY;
        // False means that Generate must return with the lower layer untouched, as it does for a
        // width below 3, a height below 4, or floor tile 0 in style 2.
        bool generates;
    };
    const Case cases[] = {
        {{2, 10}, 2, kFloor, 0, 0, 0, false},
        {{10, 3}, 2, kFloor, 0, 0, 0, false},
        {{20, 15}, 2, 0, 0, 0, 0, false},
        {{3, 4}, 2, kFloor, 0, 0, 0, true},
        {{3, 4, 1, 1, 1, 1, 3}, 1, kFloor, 2, 1, 1, true},
        {{20, 15, 1, 1, 1, 1, 2147483647, 2147483647, 2147483647}, 1, kFloor, 2, 5, 5, true},
        {{20, 15, 0, 0, 1, 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1}, 1, kFloor, 2, 5, 5, true},
        {{20, 15, 1, 1, 1, 1, 0, 4, 2}, 0, kFloor, 3, -1000000000, 1000000000, true},
        {{60, 60, 0, 1, 1, 1, 0, 1, 1}, 1, kFloor, 3000, 0, 0, true},
        {{200, 4, 0, 0, 1, 1, 1, 4, 2}, 2, kFloor, 0, 0, 0, true},
        {{4, 200, 1, 0, 1, 1, 0, 4, 2}, 2, kFloor, 0, 0, 0, true},
        {{20, 15}, 9, kFloor, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        TVyrMap map;
        Prepare(map, c.setup);
        RandSeed = 5;
        for (int32_t e = 0; e < c.events; ++e) {
            TVyrEventItem* event = map.Events.Add();
            // Large numbers of events are spread over the map, borders included. Small numbers all
            // share one cell, which tests duplicate anchors and, with coordinates of a thousand
            // million, clamping.
            event->X = c.events > 100 ? Random(c.setup.width) : c.eventX;
            event->Y = c.events > 100 ? Random(c.setup.height) : c.eventY;
        }
        TVyrMapTree tree;
        // Every start position is on this map but far outside it, so each has to be clamped before
        // it is used as an index.
        tree.StartPosition.MapId.fill(1);
        tree.StartPosition.X.fill(-7);
        tree.StartPosition.Y.fill(1 << 30);
        auto tiles = LowerTiles();
        tiles[3] = c.floor;
        const auto before = map.LowerLayer.Cells;
        // The party stands in the upper right corner, on the ring. Whenever the layer is
        // generated, that cell must be floor, even at 3 x 4 or with an unknown style.
        map.LowerLayer.Generate(false, c.style, c.setup.width - 1, 0, map.Events, tree, tiles);
        map.UpperLayer.Generate(true, 3, -1, -1, map.Events, tree, UpperTiles());
        ASSERT_EQ(map.LowerLayer.Cells.size(), before.size());
        if (!c.generates) EXPECT_EQ(map.LowerLayer.Cells, before);
        else EXPECT_TRUE(IsFloor(map.LowerLayer.GetTile(c.setup.width - 1, 0)));
    }
}

}  // namespace
