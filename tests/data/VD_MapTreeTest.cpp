/*
 * Builds map tree files in memory, loads them into a TVyrMapTree and checks the rows, the tree
 * order, the start positions and the errors that bad data raises. TreeFile lays out the parts in
 * the order the loader reads them, and LoadTree feeds the bytes through a memory stream. The last
 * two tests use no file: they set row fields by hand to check inheritance along ParentId and what
 * Clear resets.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_MapTree.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A whole tree file: magic, rows (id and record bytes each), tree order, the
// kept integer, start positions.
Bytes TreeFile(const std::vector<std::pair<int32_t, Bytes>>& rows, const std::vector<int32_t>& order,
               const Bytes& start = ChunkBuilder().End(), const std::string& magic = "VyrMapTree") {
    ChunkBuilder b;
    b.Str(magic).Int(static_cast<int32_t>(rows.size()));
    for (const auto& [id, record] : rows) b.Int(id).Raw(record);
    b.Int(static_cast<int32_t>(order.size()));
    for (int32_t id : order) b.Int(id);
    return b.Int(77).Raw(start);
}

void LoadTree(TVyrMapTree& tree, const Bytes& bytes) {
    TMemoryStream s(bytes);
    tree.LoadTree(s);
}

TEST(MapTree, RowsTreeOrderAndStartPositionsLoad) {
    // Chunk 41 nests a list of two encounters: the first stores monster group 4, the second has no
    // chunks and falls back to 1. Chunk 44 is left out, so the encounter steps stay at 25.
    const Bytes row1 = ChunkBuilder().StrChunk(1, "World").Chunk(4, {0}).Chunk(11, {2})
                           .Chunk(12, ChunkBuilder().StrChunk(1, "Field").IntChunk(3, 80).End())
                           .Chunk(41, ChunkBuilder().Int(2).Int(1).IntChunk(1, 4).End().Int(2).End().bytes())
                           .End();
    Bytes rect;
    // The rectangle is four 32-bit integers, low byte first. The cast to unsigned before the shift
    // keeps negative values well defined: -4 becomes FC FF FF FF.
    for (int32_t v : {1, 2, 30, -4})
        for (int i = 0; i < 4; ++i) rect.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    const Bytes row2 = ChunkBuilder().StrChunk(1, "Cave").IntChunk(2, 1).Chunk(4, {2}).IntChunk(44, 40).Chunk(51, rect).End();
    const Bytes start = ChunkBuilder().IntChunk(1, 2).IntChunk(2, 5).IntChunk(3, 6).IntChunk(31, 1).IntChunk(33, 9).End();
    TVyrMapTree tree;
    // Rows are written with id 2 before id 1, yet GetItem(1) below returns id 2: positions follow
    // the ids, not the file. The tree order keeps the file's sequence, 2 then 1.
    LoadTree(tree, TreeFile({{2, row2}, {1, row1}}, {2, 1}, start));

    ASSERT_EQ(tree.Count(), 2);
    const TVyrMapTreeItem& world = tree.FindByID(1);
    EXPECT_EQ(world.Name, "World");
    EXPECT_EQ(world.MusicMode, 2);
    EXPECT_EQ(world.Music.Name, "Field");
    EXPECT_EQ(world.Music.Volume, 80);
    EXPECT_EQ(world.EncounterSteps, 25);
    ASSERT_EQ(world.Encounters.Count(), 2);
    EXPECT_EQ(world.Encounters.GetItem(0)->MonsterGroup, 4);
    EXPECT_EQ(world.Encounters.GetItem(1)->MonsterGroup, 1);  // no chunk 1
    EXPECT_EQ(world.Encounters.GetItem(2), nullptr);
    const TVyrMapTreeItem& cave = tree.GetItem(1);
    EXPECT_EQ(cave.Id, 2);
    EXPECT_EQ(cave.RowType, 2);
    EXPECT_EQ(cave.EncounterSteps, 40);
    EXPECT_EQ(cave.AreaRect, (std::array<int32_t, 4>{1, 2, 30, -4}));
    EXPECT_EQ(cave.Music.Name, "(OFF)");
    EXPECT_EQ(tree.TreeOrder, (std::vector<TVyrMapTreeItem*>{&tree.FindByID(2), &tree.FindByID(1)}));
    EXPECT_EQ(tree.TreeValue, 77);
    EXPECT_EQ(tree.StartPosition.MapOf(0), 2);
    EXPECT_EQ(tree.StartPosition.XOf(0), 5);
    EXPECT_EQ(tree.StartPosition.YOf(0), 6);
    // Index 0 was filled from chunks 1 to 3, index 3 from chunks 31 and 33. The indexes just
    // outside, -1 and 4, give 0 instead of an error.
    EXPECT_EQ(tree.StartPosition.MapOf(3), 1);
    EXPECT_EQ(tree.StartPosition.YOf(3), 9);
    for (int32_t outside : {-1, 4}) {
        EXPECT_EQ(tree.StartPosition.MapOf(outside), 0);
        EXPECT_EQ(tree.StartPosition.XOf(outside), 0);
        EXPECT_EQ(tree.StartPosition.YOf(outside), 0);
    }
}

TEST(MapTree, BadFilesRaiseTheirMessages) {
    const std::string mapMissing = "Event script referenced a map that does not exist.";
    TVyrMapTree tree;
    try {
        // The wrong magic is ten characters long like the right one, so the text itself must be
        // compared to reject it.
        LoadTree(tree, TreeFile({}, {}, ChunkBuilder().End(), "VyrMapUnit"));
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a \"shigunichi\" that does not exist.");
    }
    // Row 1 is just an end mark. The order then names 3, which has no row, so the load fails after
    // the rows are in place.
    ExpectLookupMessage([&] { LoadTree(tree, TreeFile({{1, Bytes{0}}}, {1, 3})); }, mapMissing);
    EXPECT_EQ(tree.Count(), 1);  // every row was read
    ExpectLookupMessage([&] { tree.GetItem(1); }, mapMissing);
    ExpectLookupMessage([&] { tree.GetItem(-1); }, mapMissing);
    ExpectLookupMessage([&] { tree.FindByID(5); }, mapMissing);
    // A damaged row empties the rows; a tree order count beyond the data is refused.
    EXPECT_THROW(LoadTree(tree, TreeFile({{1, Bytes{0x01, 0x05, 0x41}}}, {})), EReadError);
    // The row's chunk 1 promises five bytes but one follows. The row left by the load before is
    // gone as well.
    EXPECT_EQ(tree.Count(), 0);
    Bytes hugeOrder = ChunkBuilder().Str("VyrMapTree").Int(0).Int(2147483647);
    EXPECT_THROW(LoadTree(tree, hugeOrder), EReadError);
    EXPECT_TRUE(tree.TreeOrder.empty());
}

using MapTreeFile = TempFolderTest;

TEST_F(MapTreeFile, LoadsFromTheGameFolderWhateverTheNameCase) {
    const std::string game = folder_.string() + "/";
    // Saved in a different case from the VORN_RT.vmt that the error message below names, which
    // matters on file systems that tell the cases apart.
    TMemoryStream(TreeFile({{1, ChunkBuilder().StrChunk(1, "Town").End()}}, {1})).SaveToFile(game + "vorn_rt.VMT");
    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    EXPECT_EQ(tree.FindByID(1).Name, "Town");
    const std::string empty = game + "empty/";
    std::filesystem::create_directory(empty);
    try {
        tree.LoadFromGameFolder(empty);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(empty + "VORN_RT.vmt"), std::string::npos) << e.what();
    }
}

TEST(MapTree, InheritedSettingsWalkUpToTheFirstRowThatDecides) {
    // Rows: 1 top (teleport 1), 2 child of 1 (teleport 0, save 3), 3 child of 2,
    // 4 and 5 a cycle, 6 whose parent is missing.
    struct Row {
        int32_t id, parent;
        uint8_t teleport, save;
    };
    // A zero permission leaves the choice to the parent row, and parent 0 ends the climb.
    const Row rows[] = {{1, 0, 1, 0}, {2, 1, 0, 3}, {3, 2, 0, 0}, {4, 5, 0, 0}, {5, 4, 0, 0}, {6, 9, 0, 0}};
    TVyrMapTree tree;
    for (const Row& r : rows) {
        TVyrMapTreeItem* item = tree.GetOrCreate(r.id);
        item->ParentId = r.parent;
        item->TeleportPermission = r.teleport;
        item->SavePermission = r.save;
    }
    const auto teleport = &TVyrMapTreeItem::TeleportPermission;
    const auto save = &TVyrMapTreeItem::SavePermission;
    EXPECT_EQ(tree.DecidingRow(3, teleport), &tree.FindByID(1));
    EXPECT_EQ(tree.DecidingRow(3, save), &tree.FindByID(2));
    EXPECT_EQ(tree.DecidingRow(3, save)->SavePermission, 3);  // any value but 1 forbids
    EXPECT_EQ(tree.DecidingRow(1, save), nullptr);
    // Rows 4 and 5 name each other as parent, so the walk needs a stop of its own; without one it
    // would never return.
    EXPECT_EQ(tree.DecidingRow(4, teleport), nullptr);
    EXPECT_EQ(tree.DecidingRow(6, teleport), nullptr);
    EXPECT_EQ(tree.DecidingRow(42, teleport), nullptr);
    TVyrMapTreeItem* self = tree.GetOrCreate(7);
    self->ParentId = 7;
    EXPECT_EQ(tree.DecidingRow(7, &TVyrMapTreeItem::MusicMode), nullptr);
}

TEST(MapTree, RowClearResetsOnlyTheInheritedSettings) {
    TVyrMapTreeItem row;
    row.ParentId = 4;
    row.RowType = 2;
    row.MusicMode = 2;
    row.Music.Name = "Song";
    row.SavePermission = 1;
    row.Encounters.Add();
    row.EncounterSteps = 3;
    // ParentId and RowType survive, so the row keeps its place in the tree, while the settings
    // checked below return to their defaults.
    row.Clear();
    EXPECT_EQ(row.ParentId, 4);
    EXPECT_EQ(row.RowType, 2);
    EXPECT_EQ(row.MusicMode, 0);
    EXPECT_EQ(row.Music.Name, "(OFF)");
    EXPECT_EQ(row.SavePermission, 0);
    EXPECT_EQ(row.Encounters.Count(), 0);
    EXPECT_EQ(row.EncounterSteps, 25);
}

}  // namespace
