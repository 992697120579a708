/*
 * Builds a map tree and maps in memory, saves them with the map builder and checks what was
 * stored. The first test compares one tiny map with bytes assembled by hand, so it pins the format
 * without a loader. The others save to a temporary folder and load through the runtime into
 * separate objects, so a value passes only if it survived the file. The map id given to WriteMap
 * must be the one LoadByID asks for.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/StreamUtils.h"
#include "support/ChunkBuilder.h"
#include "support/TempFolder.h"
#include "tools/lib/MapBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MapBuilder, SmallMapFileHasItsExactBytes) {
    TVyrMap map;
    map.Clear();
    SetMapSize(map, 1, 1);
    map.LowerLayer.SetTile(0, 0, 5001);
    map.RoomHeight = 1;  // the writer default, which a plain save would leave out
    TMemoryStream out;
    SaveMapFile(out, map);
    const Bytes raw36(36, 0);
    // The comparison is byte for byte, so chunks must stand in the writer's order, here by rising
    // id. Tile numbers take two bytes, low byte first: 5001 is 0x1389 and becomes 0x89, 0x13. The
    // test never sets the 10000 (0x10, 0x27) itself, so that one is a default.
    const Bytes golden = ChunkBuilder()
                             .Str("VyrMapUnit")
                             .IntChunk(2, 1)
                             .IntChunk(3, 1)
                             .Chunk(11, {0})
                             .IntChunk(50, 1)
                             .Chunk(60, raw36)
                             .Chunk(61, raw36)
                             .Chunk(62, raw36)
                             .Chunk(71, {0x89, 0x13})
                             .Chunk(72, {0x10, 0x27})
                             .Chunk(81, {0})
                             .End();
    EXPECT_EQ(out.Bytes(), golden);
}

using MapBuilderFolder = TempFolderTest;

TEST_F(MapBuilderFolder, TreeAndMapsLoadBackThroughTheRuntimeLoaders) {
    const std::string game = folder_.string();
    TVyrMapTree tree;
    TVyrMapTreeItem& world = AddMapTreeRow(tree, 1, "World", 0);
    // Each row's reference is used only until the next row is added, so nothing here depends on
    // references staying valid while the tree grows.
    world.MusicMode = 2;
    world.Music.Name = "Field";
    world.TeleportPermission = 1;
    world.Encounters.Add()->MonsterGroup = 3;
    TVyrMapTreeItem& cave = AddMapTreeRow(tree, 2, "Cave", 1);
    cave.EncounterSteps = 40;
    TVyrMapTreeItem& area = AddMapTreeRow(tree, 3, "Corner", 1);
    area.RowType = 2;
    area.AreaRect = {1, 2, 5, 6};
    tree.StartPosition.MapId[0] = 1;
    tree.StartPosition.X[0] = 4;
    tree.StartPosition.Y[0] = 5;
    tree.StartPosition.MapId[2] = 2;
    WriteMapTree(game, tree);

    TVyrMap world1;
    world1.Clear();
    SetMapSize(world1, 30, 25);
    world1.TileSetId = 2;
    world1.WrapKind = 3;
    // The last cell of a 30 x 25 map, index 24 * 30 + 29 = 749 of 750 counted by rows: swapped
    // sides or a truncated layer would show here.
    world1.LowerLayer.SetTile(29, 24, 4046);
    world1.UpperLayer.SetTile(3, 3, 10005);
    TVyrEventItem* sign = world1.Events.Add();
    sign->Name = "Sign";
    sign->X = 7;
    sign->Y = 8;
    TVyrEventPageItem* page = sign->Pages.ItemAt(0);
    page->GraphicName = "People";
    page->Condition.Flags = 1;
    auto line = std::make_unique<TVyrEventScriptLine>();
    line->Code = 10110;
    line->Text = "Welcome";
    page->Commands.Clear();
    page->Commands.Add(std::move(line));
    WriteMap(game, 1, world1);

    TVyrMap cave2;
    cave2.Clear();
    SetMapSize(cave2, 40, 30);
    cave2.GeneratorEnabled = 1;
    cave2.GeneratorStyle = 2;
    cave2.RoomWidth = 0;
    cave2.RoomHeight = 1;
    cave2.ClosedBorder = 0;
    cave2.GeneratorTiles[3] = 5004;
    cave2.SaveCounter = 6;
    WriteMap(game, 2, cave2);

    TVyrMapTree loadedTree;
    loadedTree.LoadFromGameFolder(game);
    ASSERT_EQ(loadedTree.Count(), 3);
    EXPECT_EQ(loadedTree.FindByID(1).Music.Name, "Field");
    EXPECT_EQ(loadedTree.FindByID(1).Encounters.GetItem(0)->MonsterGroup, 3);
    EXPECT_EQ(loadedTree.FindByID(2).EncounterSteps, 40);
    EXPECT_EQ(loadedTree.FindByID(2).Depth, 1);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // array type and its braces.
    EXPECT_EQ(loadedTree.FindByID(3).AreaRect, (std::array<int32_t, 4>{1, 2, 5, 6}));
    EXPECT_EQ(loadedTree.TreeOrder.size(), 3u);
    EXPECT_EQ(loadedTree.StartPosition.XOf(0), 4);
    EXPECT_EQ(loadedTree.StartPosition.MapOf(2), 2);
    // Cave never sets its permission, so the search from row 2 must end at World, which set 1.
    // Comparing addresses proves which row decided, not just that the values agree.
    EXPECT_EQ(loadedTree.DecidingRow(2, &TVyrMapTreeItem::TeleportPermission), &loadedTree.FindByID(1));

    TVyrMap map;
    map.LoadByID(1, game);
    EXPECT_EQ(map.TileSetId, 2);
    EXPECT_EQ(map.Width, 30);
    EXPECT_TRUE(map.LowerLayer.WrapsHorizontally);
    EXPECT_EQ(map.LowerLayer.GetTile(29, 24), 4046);
    EXPECT_EQ(map.UpperLayer.GetTile(3, 3), 10005);
    ASSERT_EQ(map.Events.Count(), 1);
    const TVyrEventItem& event = map.Events.FindByID(1);
    EXPECT_EQ(event.Name, "Sign");
    EXPECT_EQ(event.X, 7);
    EXPECT_EQ(event.Pages.ItemAt(0)->GraphicName, "People");
    EXPECT_EQ(event.Pages.ItemAt(0)->Commands.GetLine(0).Text, "Welcome");

    // Reuses the object that still holds map 1, so the event count of 0 below also proves that
    // loading drops the earlier map's sign.
    map.LoadByID(2, game);
    EXPECT_EQ(map.Width, 40);
    EXPECT_EQ(map.GeneratorStyle, 2);
    EXPECT_EQ(map.RoomWidth, 0);
    EXPECT_EQ(map.RoomHeight, 1);
    EXPECT_EQ(map.ClosedBorder, 0);
    EXPECT_EQ(map.GetGeneratorTile(3), 5004);
    EXPECT_EQ(map.SaveCounter, 6);
    EXPECT_EQ(map.Events.Count(), 0);
}

TEST_F(MapBuilderFolder, ValuesEqualToAWriterDefaultThatIsNotTheResetLoadBack) {
    // An encounter's group and an event condition's hero reset to 1 and have
    // the writer default 0: a plain save drops 0 and the file reads back 1.
    const std::string game = folder_.string();
    TVyrMapTree tree;
    AddMapTreeRow(tree, 1, "World", 0).Encounters.Add()->MonsterGroup = 0;
    WriteMapTree(game, tree);
    TVyrMap world;
    world.Clear();
    SetMapSize(world, 3, 3);
    world.Events.Add()->Pages.ItemAt(0)->Condition.Hero = 0;
    WriteMap(game, 1, world);

    TVyrMapTree loadedTree;
    loadedTree.LoadFromGameFolder(game);
    EXPECT_EQ(loadedTree.FindByID(1).Encounters.GetItem(0)->MonsterGroup, 0);
    TVyrMap map;
    map.LoadByID(1, game);
    EXPECT_EQ(map.Events.FindByID(1).Pages.ItemAt(0)->Condition.Hero, 0);
}

}  // namespace
