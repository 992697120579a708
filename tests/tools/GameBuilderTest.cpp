#include <gtest/gtest.h>

#include <filesystem>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Files.h"
#include "support/ChunkBuilder.h"
#include "support/TempFolder.h"
#include "tools/lib/GameBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The top-level chunks of a database file in stored order: (id, payload).
std::vector<std::pair<int32_t, Bytes>> TopLevel(const Bytes& file) {
    TMemoryStream s(file);
    EXPECT_EQ(ReadBerString(s), "VyrDataBase");
    std::vector<std::pair<int32_t, Bytes>> chunks;
    while (s.Remaining() > 0) {
        int32_t id = ReadBerInt(s);
        Bytes payload(static_cast<size_t>(ReadBerInt(s)));
        s.ReadBuffer(payload.data(), static_cast<int64_t>(payload.size()));
        chunks.emplace_back(id, std::move(payload));
    }
    return chunks;
}

using GameBuilderFolder = TempFolderTest;

TEST_F(GameBuilderFolder, SampleGameLoadsBackIntoTheRuntimeDatabase) {
    {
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
    EXPECT_EQ(counts, (std::vector<int32_t>{4, 2, 3, 5, 3, 2, 2, 2, 3, 2, 1, 3, 2, 2, 2, 3}));
    EXPECT_GT(db.LoadedSize, 0);

    const TVyrPlayerItem& brisa = db.Player->FindByID(2);
    EXPECT_EQ(brisa.Name, "Brisa");
    EXPECT_EQ(brisa.Class, 1);
    EXPECT_EQ(brisa.GetParam(3, 10), 20 + 10 * 5 + 1);
    EXPECT_EQ(brisa.GetInitialEquipment(2), 2);
    EXPECT_EQ(brisa.GetBattleCommand(2), 3);
    EXPECT_EQ(brisa.GetConditionRank(1), 0);
    ASSERT_EQ(brisa.Learning.Count(), 2);
    EXPECT_EQ(brisa.Learning.GetItem(1)->Level, 5);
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
    EXPECT_EQ(db.Animation2->FindByID(1).Poses.GetItem(3).Sheet, "Battlers");
    EXPECT_EQ(db.Battle->Commands.FindByID(3).Name, "Item");
    EXPECT_EQ(db.Vocabulary->Fight, "Fight");
    EXPECT_EQ(db.System->GetPartyMember(1), 2);

    const std::string game = IncludeTrailingPathDelimiter((folder_ / "game").string());
    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    ASSERT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree.FindByID(2).Name, "Cave");
    EXPECT_EQ(tree.StartPosition.MapOf(0), 1);
    EXPECT_EQ(tree.StartPosition.XOf(0), 10);
    TVyrMap world;
    world.LoadByID(1, game);
    EXPECT_EQ(world.Width, 20);
    EXPECT_EQ(world.LowerLayer.GetTile(3, 2), 5001);
    EXPECT_EQ(world.Events.FindByID(1).Pages.GetItem(0).Commands.GetLine(0).Text, "North: the cave.");
    TVyrMap cave;
    cave.LoadByID(2, game);
    EXPECT_EQ(cave.Height, 10);
}

TEST(GameBuilder, FileHoldsEveryTableOnceInChunkOrder) {
    TGameBuilder builder;
    auto chunks = TopLevel(DataBaseBytes(builder.DataBase));
    std::vector<int32_t> ids;
    for (const auto& chunk : chunks) ids.push_back(chunk.first);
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
    const Case cases[] = {{1, 6, 50}, {2, 5, 100}, {1, 5, 100}, {2, 6, 50}};
    TGameBuilder builder;
    TVyrDataBase::ResetTable(*builder.DataBase.Status, 2);
    for (const Case& c : cases) {
        TVyrStatusItem* row = builder.DataBase.Status->ItemAt(c.id - 1);
        row->Colour = c.colour;
        row->Priority = c.priority;
        Bytes file = DataBaseBytes(builder.DataBase);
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
    TVyrDataBase newer;  // one condition: would cut the set to one entry
    Bytes file = DataBaseBytes(builder.DataBase);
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
        builder.WriteDatabase(path);  // a file stands where the folder would be
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(GameBuilder, SyntheticDatabaseLoadsBack) {
    TSyntheticSize size;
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
    EXPECT_EQ(db.MonGroup->FindByID(6).Members.Count(), 6);
    EXPECT_EQ(db.Animation->FindByID(4).FrameCount(), 12);
    EXPECT_EQ(db.CommonEvent->FindByID(3).Commands.Count(), 50);
    EXPECT_EQ(db.CommonEvent->FindByID(3).Commands.GetLine(49).GetParam(3), 1049);
}

}  // namespace
