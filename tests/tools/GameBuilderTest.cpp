/*
 * Checks that what TGameBuilder writes comes back unchanged through the runtime's own loaders. The
 * folder tests write a whole sample game to a temporary folder, then follow it as a new game
 * would: database, map tree, start position, map, tileset and pictures. The in-memory tests turn a
 * builder's database into bytes and either compare those bytes chunk by chunk or load them into a
 * second database. Databases share one global pointer, VyrDataBase, which moves to a newly
 * constructed one, so the order in which builders and databases come to life matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Files.h"
#include "support/CellsReached.h"
#include "support/ChunkBuilder.h"
#include "support/TempFolder.h"
#include "tools/lib/GameBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The top-level chunks of a database file in stored order: (id, payload).
std::vector<std::pair<int32_t, Bytes>> TopLevel(const Bytes& file) {
    // The header string has to be read first, as the chunks start right behind it. The list ends
    // with the bytes and not at a zero id, so a stray byte after the last chunk would be taken for
    // another id.
    TMemoryStream s(file);
    EXPECT_EQ(ReadBerString(s), "VyrDataBase");
    std::vector<std::pair<int32_t, Bytes>> chunks;
    while (s.Remaining() > 0) {
        int32_t id = ReadBerInt(s);
        // Id and size are read in separate statements because both advance the stream, and the id
        // is stored first. A size of zero gives an empty payload.
        Bytes payload(static_cast<size_t>(ReadBerInt(s)));
        s.ReadBuffer(payload.data(), static_cast<int64_t>(payload.size()));
        chunks.emplace_back(id, std::move(payload));
    }
    return chunks;
}

using GameBuilderFolder = TempFolderTest;

TEST_F(GameBuilderFolder, SampleGameLoadsBackIntoTheRuntimeDatabase) {
    {
        // The block ends the builder's life before the runtime database is made, so the checks
        // below look at what was loaded and not at the builder's own tables.
        TGameBuilder builder;
        FillSampleGame(builder);
        builder.WriteGame((folder_ / "game").string());
    }
    TVyrDataBase db;
    db.LoadFromGameFolder((folder_ / "game").string());
    const std::vector<int32_t> counts = {
        db.Player->Count(),   db.Job->Count(),      db.Skill->Count(),       db.Item->Count(),
        db.Monster->Count(),  db.MonGroup->Count(), db.Ground->Count(),      db.Attrib->Count(),
        db.Status->Count(),   db.Animation->Count(), db.ChipSet->Count(),    db.Switch->Count(),
        db.Variable->Count(), db.CommonEvent->Count(), db.Animation2->Count(), db.Battle->Commands.Count()};
    // All counts are compared as one list, in the order gathered above, so a single failure shows
    // every table at once: 4 heroes first, 3 battle commands last.
    EXPECT_EQ(counts, (std::vector<int32_t>{4, 2, 3, 5, 3, 2, 2, 2, 3, 2, 1, 3, 2, 2, 4, 3}));
    EXPECT_GT(db.LoadedSize, 0);

    // FindByID takes ids that start at 1, while GetItem and ItemAt take positions that start at 0.
    // Id 2 is therefore the second row.
    const TVyrPlayerItem& brisa = db.Player->FindByID(2);
    EXPECT_EQ(brisa.Name, "Brisa");
    EXPECT_EQ(brisa.Class, 1);
    // 20 + 10 * 5 + 1 is 71. Written out, the sum shows how the value grows with the second
    // argument, here 10.
    EXPECT_EQ(brisa.GetParam(3, 10), 20 + 10 * 5 + 1);
    EXPECT_EQ(brisa.GetInitialEquipment(2), 2);
    EXPECT_EQ(brisa.GetBattleCommand(2), 3);
    EXPECT_EQ(brisa.GetConditionRank(1), 0);
    EXPECT_EQ(brisa.BattlerSet, 2);
    // Stops the test unless there are two entries, since position 1 is read next.
    ASSERT_EQ(brisa.Learning.Count(), 2);
    EXPECT_EQ(brisa.Learning.GetItem(1)->Level, 5);
    // 10 + 99 * 7 is 703.
    EXPECT_EQ(db.Job->FindByID(2).GetParam(1, 99), 10 + 99 * 7);
    EXPECT_EQ(db.Item->FindByID(1).UsableByHero(4), 0);
    EXPECT_EQ(db.Item->FindByID(3).GetConditionFlag(2), 1);
    EXPECT_EQ(db.Item->FindByID(5).Kind, 10);
    EXPECT_EQ(db.Skill->FindByID(3).Sound.Name, "Teleport");
    EXPECT_EQ(db.Skill->FindByID(1).GetAttributeFlag(2), 1);
    EXPECT_EQ(db.Monster->FindByID(3).Actions.Count(), 2);
    EXPECT_EQ(db.Monster->FindByID(2).GetAttributeRank(2), 0);
    const TVyrMonGroupItem& group = db.MonGroup->FindByID(2);
    EXPECT_EQ(group.Members.GetItem(0)->Monster, 3);
    EXPECT_EQ(group.AllowedOnTerrain(1), 0);
    EXPECT_EQ(group.Pages.FindByID(1)->Commands.GetLine(0).Text, "The enemies close in!");
    EXPECT_EQ(db.Ground->FindByID(2).FormationXFactor, 20000);
    EXPECT_EQ(db.Animation->FindByID(2).FrameCount(), 6);
    EXPECT_EQ(db.CommonEvent->FindByID(1).Commands.GetLine(0).Text, "Welcome!");
    // Row 2 is the one that Brisa's BattlerSet names above, so this follows the link from the hero
    // to her battle pictures.
    EXPECT_EQ(db.Animation2->FindByID(2).Poses.GetItem(3).Sheet, "Brisa");
    EXPECT_EQ(db.Animation2->FindByID(2).Poses.GetItem(3).Row, 3);
    EXPECT_EQ(db.Battle->Commands.FindByID(3).Name, "Item");
    EXPECT_EQ(db.Vocabulary->Fight, "Fight");
    EXPECT_EQ(db.System->GetPartyMember(1), 2);

    const std::string game = IncludeTrailingPathDelimiter((folder_ / "game").string());
    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    ASSERT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.FindByID(2).Name, "Cave");
    // Position 0 is the party's start.
    EXPECT_EQ(tree.StartPosition.MapOf(0), 1);
    EXPECT_EQ(tree.StartPosition.XOf(0), 10);
    TVyrMap world;
    world.LoadByID(1, game);
    EXPECT_EQ(world.Width, 20);
    EXPECT_EQ(world.Events.FindByID(1).Pages.GetItem(0).Commands.GetLine(0).Text, "North: the cave.");
    TVyrMap cave;
    cave.LoadByID(2, game);
    EXPECT_EQ(cave.Height, 10);
}

// The world a new game starts on: the party stands on ground it walks, and
// walks from there to a tile beside the sign, which stands in the way.
TEST_F(GameBuilderFolder, SampleWorldLeadsFromTheStartToTheSign) {
    const std::string game = IncludeTrailingPathDelimiter((folder_ / "game").string());
    {
        TGameBuilder builder;
        FillSampleGame(builder);
        builder.WriteGame(game);
    }
    TVyrDataBase db;
    db.LoadFromGameFolder(game);
    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    TVyrMap world;
    // The map comes from the start position and the tileset from the map, not from fixed ids, so
    // the walk below takes place where a new game really begins.
    world.LoadByID(tree.StartPosition.MapOf(0), game);
    const TVyrChipSetItem& tiles = db.ChipSet->FindByID(world.TileSetId);
    const TVyrEventItem& sign = world.Events.FindByID(1);
    // The rest of the test means nothing if event 1 is some other event, so it stops here.
    ASSERT_EQ(sign.Name, "Sign");
    // Open on all four sides in both layers, and no figure standing there.
    auto walkable = [&](int32_t x, int32_t y) {
        // The bounds are tested first so that tiles are read only inside the map.
        if (x < 0 || y < 0 || x >= world.Width || y >= world.Height) return false;
        // The low four bits stand for the four sides, and 15 means all are open: a passage of 31
        // passes, as the higher bits are masked off, while 14 has one side shut and fails.
        if ((tiles.GetLowerPassage(world.LowerLayer.GetTile(x, y)) & 15) != 15) return false;
        if ((tiles.GetUpperPassage(world.UpperLayer.GetTile(x, y)) & 15) != 15) return false;
        for (int32_t i = 0; i < world.Events.Count(); ++i) {
            const TVyrEventItem& event = *world.Events.ItemAt(i);
            // Only the event's first page is looked at, and only layer 1 blocks; an event on
            // another layer leaves its tile open.
            if (event.X == x && event.Y == y && event.Pages.GetItem(0).Layer == 1) return false;
        }
        return true;
    };
    const int32_t startX = tree.StartPosition.XOf(0), startY = tree.StartPosition.YOf(0);
    ASSERT_TRUE(walkable(startX, startY));
    EXPECT_FALSE(walkable(sign.X, sign.Y));
    // Only the last pair of coordinates decides. Walkable asks for all four sides to be open, so
    // the direction of a step makes no difference.
    const std::set<TCell> reached =
        CellsReached(startX, startY, [&](int32_t, int32_t, int32_t x, int32_t y) { return walkable(x, y); });
    // The sign's own tile can't be reached, so its four neighbours are tried and one is enough.
    EXPECT_TRUE(std::any_of(std::begin(kFourSteps), std::end(kFourSteps),
                            [&](const auto& d) { return reached.count({sign.X + d[0], sign.Y + d[1]}) > 0; }));
    // Not everything is open: water and trees keep the party to the land.
    EXPECT_LT(reached.size(), static_cast<size_t>(world.Width * world.Height) * 9 / 10);
}

// The colours of a rectangle of an 8-bit picture as RGB, colour 0 left out.
std::set<uint32_t> ColoursIn(const TBitmap& picture, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    // The rectangle must lie within the picture, as nothing is clipped here.
    std::set<uint32_t> colours;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            if (const uint8_t index = picture.ScanLine(y)[x]; index != 0) {
                // Palette indices can't be compared between pictures with palettes of their own,
                // so each is turned into its colour: red 255, green 128, blue 0 becomes 0xFF8000.
                // Two indices with the same colour count once.
                const TPaletteEntry& e = picture.Palette[index];
                colours.insert(static_cast<uint32_t>(e.Red << 16 | e.Green << 8 | e.Blue));
            }
    return colours;
}

// What sets a hero's walker apart from the others (the colours that not
// every walker wears: his hair and clothes) shows in his face and on his
// battler sheet, and no two heroes look alike.
TEST_F(GameBuilderFolder, EachSampleHeroWearsOneLookOnTheMapInTheMenuAndInBattle) {
    const std::string game = IncludeTrailingPathDelimiter((folder_ / "Sample").string());
    WritePlayableSampleGame(game);
    TVyrDataBase db;
    db.LoadFromGameFolder(game);
    ASSERT_EQ(db.Player->Count(), 4);
    // The first hero's sheets are loaded for all four; the loop below checks that the others name
    // the same ones.
    const TVyrPlayerItem& first = *db.Player->ItemAt(0);
    TBitmap walkers, faces;
    LoadImageFile(walkers, game + "CharSet/" + first.CharSheet + ".png");
    LoadImageFile(faces, game + "FaceSet/" + first.FaceSheet + ".png");
    // Eight walkers, four a row, each in 3 steps of 24x32 and four
    // directions: the middle step facing down.
    auto walker = [&](int32_t n) { return ColoursIn(walkers, (n % 4) * 72 + 24, (n / 4) * 128 + 64, 24, 32); };
    // Walker 5, for example, is cut out at x 96, y 192. The common colours start as all of walker
    // 0's and shrink with each further walker, so a colour that seven of the eight wear still
    // counts as somebody's own.
    std::set<uint32_t> everyone = walker(0);
    for (int32_t n = 1; n < 8; ++n) {
        std::set<uint32_t> both;
        const std::set<uint32_t> next = walker(n);
        // The result goes to a set of its own because the algorithm may not write into a range it
        // is reading.
        std::set_intersection(everyone.begin(), everyone.end(), next.begin(), next.end(), std::inserter(both, both.end()));
        everyone = both;
    }
    std::set<std::set<uint32_t>> looks;
    for (int32_t i = 0; i < db.Player->Count(); ++i) {
        const TVyrPlayerItem& hero = *db.Player->ItemAt(i);
        EXPECT_EQ(hero.CharSheet, first.CharSheet);
        EXPECT_EQ(hero.FaceSheet, first.FaceSheet);
        // Indices from 0 to 7 keep the rectangles cut out below on the sheets, so a wrong one has
        // to stop the test here.
        ASSERT_TRUE(hero.CharIndex >= 0 && hero.CharIndex < 8 && hero.FaceIndex >= 0 && hero.FaceIndex < 8) << hero.Name;
        std::set<uint32_t> own;
        const std::set<uint32_t> figure = walker(hero.CharIndex);
        std::set_difference(figure.begin(), figure.end(), everyone.begin(), everyone.end(), std::inserter(own, own.end()));
        // An empty set is included in every other, so without this check the two comparisons below
        // could pass while proving nothing.
        EXPECT_FALSE(own.empty()) << hero.Name;
        const std::set<uint32_t> face = ColoursIn(faces, (hero.FaceIndex % 4) * 48, (hero.FaceIndex / 4) * 48, 48, 48);
        EXPECT_TRUE(std::includes(face.begin(), face.end(), own.begin(), own.end())) << hero.Name;
        const TVyrBattleMyCharacterItem& standing = db.Animation2->FindByID(hero.BattlerSet).Poses.GetItem(0);
        TBitmap battler;
        LoadImageFile(battler, game + "BattleCharSet/" + standing.Sheet + ".png");
        // Each pose row is 48 pixels high, so row 2 needs a sheet at least 144 high. This must
        // hold before the pixels are read.
        ASSERT_TRUE(standing.Row >= 0 && (standing.Row + 1) * 48 <= battler.Height() && battler.Width() >= 48) << hero.Name;
        const std::set<uint32_t> inBattle = ColoursIn(battler, 0, standing.Row * 48, 48, 48);
        EXPECT_TRUE(std::includes(inBattle.begin(), inBattle.end(), own.begin(), own.end())) << hero.Name;
        looks.insert(own);
    }
    // Equal looks fall together in the set, so four entries mean four different heroes.
    EXPECT_EQ(looks.size(), 4u);
}

TEST(GameBuilder, FileHoldsEveryTableOnceInChunkOrder) {
    TGameBuilder builder;
    auto chunks = TopLevel(DataBaseBytes(builder.DataBase));
    std::vector<int32_t> ids;
    for (const auto& chunk : chunks) ids.push_back(chunk.first);
    // Nothing was filled in, yet all 18 tables are there. The ids skip 26 to 28 and 31, so the
    // list can't be written as a plain range.
    EXPECT_EQ(ids, (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29, 30, 32}));
}

TEST(GameBuilder, GoldenTableChunks) {
    TGameBuilder builder;
    TVyrDataBase::ResetTable(*builder.DataBase.Switch, 2);
    builder.DataBase.Switch->ItemAt(0)->Name = "Door";
    builder.DataBase.Battle->ResetCommands(2);
    builder.DataBase.Battle->Commands.ItemAt(0)->Name = "Hit";
    builder.DataBase.Battle->Commands.ItemAt(1)->Kind = 5;
    builder.DataBase.Battle->DefeatHandled = 1;
    auto chunks = TopLevel(DataBaseBytes(builder.DataBase));
    auto payload = [&](int32_t id) {
        for (const auto& chunk : chunks)
            if (chunk.first == id) return chunk.second;
        // A missing chunk comes back empty, which fails the comparison with the expected bytes.
        return Bytes{};
    };
    // Two rows; the second keeps its empty name out of the file.
    EXPECT_EQ(payload(23), (Bytes{0x02, 0x01, 0x01, 0x04, 'D', 'o', 'o', 'r', 0x00, 0x02, 0x00}));
    // Defeat handled in chunks 4 and 15; the command list in chunk 10, names always written.
    EXPECT_EQ(payload(29), (Bytes{0x04, 0x01, 0x01,
                                  0x0A, 0x0F, 0x02, 0x01, 0x01, 0x03, 'H', 'i', 't', 0x00,
                                  0x02, 0x01, 0x00, 0x02, 0x01, 0x05, 0x00,
                                  0x0F, 0x01, 0x01, 0x00}));
}

TEST(GameBuilder, ConditionValuesEqualToTheOtherRowsResetLoadBack) {
    // The death condition (row 1) resets to colour 5 and priority 100, the
    // others to 6 and 50, which are also the writer defaults.
    struct Case {
        int32_t id, colour, priority;
    };
    // The first two cases give each row the other's reset values. If the writer left out 6 and 50
    // for row 1, loading would bring back 5 and 100. The last two give each row its own.
    const Case cases[] = {{1, 6, 50}, {2, 5, 100}, {1, 5, 100}, {2, 6, 50}};
    TGameBuilder builder;
    TVyrDataBase::ResetTable(*builder.DataBase.Status, 2);
    for (const Case& c : cases) {
        TVyrStatusItem* row = builder.DataBase.Status->ItemAt(c.id - 1);
        row->Colour = c.colour;
        row->Priority = c.priority;
        Bytes file = DataBaseBytes(builder.DataBase);
        // A fresh database for each case keeps values from an earlier load out of the comparison.
        TVyrDataBase db;
        TMemoryStream s(file);
        db.LoadFromStream(s);
        EXPECT_EQ(db.Status->FindByID(c.id).Colour, c.colour) << c.id;
        EXPECT_EQ(db.Status->FindByID(c.id).Priority, c.priority) << c.id;
    }
}

TEST(GameBuilder, SetsAreBoundedByTheBuildersOwnDatabase) {
    TGameBuilder builder;
    TVyrDataBase::ResetTable(*builder.DataBase.Status, 3);
    TVyrItemItem* item = builder.DataBase.Item->ItemAt(0);
    item->SetConditionCount(3);
    item->ConditionSet = {0, 0, 1};
    // This has to be constructed before the bytes are made, so that the global points at the
    // smaller database while the builder's is written.
    TVyrDataBase newer;  // one condition: would cut the set to one entry
    Bytes file = DataBaseBytes(builder.DataBase);
    // Confirms the setup: the global is not the builder's database, so the set kept its third
    // entry without its help.
    EXPECT_EQ(VyrDataBase, &newer);
    TMemoryStream s(file);
    newer.LoadFromStream(s);
    EXPECT_EQ(newer.Item->FindByID(1).GetConditionFlag(3), 1);
}

TEST_F(GameBuilderFolder, WriteDatabaseCreatesTheFolderAndNamesAFolderItCannotMake) {
    TGameBuilder builder;
    std::string path = builder.WriteDatabase((folder_ / "a" / "b").string());
    EXPECT_EQ(path, (folder_ / "a" / "b" / "VORN_RT.vdb").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    try {
        // Any exception other than EFCreateError passes the handler below and fails the test too.
        builder.WriteDatabase(path);  // a file stands where the folder would be
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(GameBuilder, SyntheticDatabaseLoadsBack) {
    TSyntheticSize size;
    // The sizes all differ, so a table filled with another's count shows up.
    size.Items = 40;
    size.Skills = 30;
    size.Heroes = 5;
    size.Monsters = 7;
    size.Groups = 6;
    size.Animations = 4;
    size.CommonEvents = 3;
    size.LinesPerEvent = 50;
    TGameBuilder builder;
    FillSyntheticDataBase(builder.DataBase, size);
    Bytes file = DataBaseBytes(builder.DataBase);
    TVyrDataBase db;
    TMemoryStream s(file);
    db.LoadFromStream(s);
    EXPECT_EQ(db.Item->Count(), 40);
    EXPECT_EQ(db.Skill->Count(), 30);
    // The checks from here on read the last row, and for the commands the last line, where a table
    // cut short would be noticed.
    EXPECT_EQ(db.MonGroup->FindByID(6).Members.Count(), 6);
    EXPECT_EQ(db.Animation->FindByID(4).FrameCount(), 12);
    EXPECT_EQ(db.CommonEvent->FindByID(3).Commands.Count(), 50);
    EXPECT_EQ(db.CommonEvent->FindByID(3).Commands.GetLine(49).GetParam(3), 1049);
}

}  // namespace
