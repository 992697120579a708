// A save asks a record only for the chunk ids its class can describe: every
// file the demo writes, and a save of its state, hold the same bytes as the
// walk over every id from 1 to 999.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"
#include "MapWorld.h"
#include "tools/lib/DemoGame.h"

namespace {

class ChunkWalk : public TempFolderTest {
protected:
    // Both runs save at the same moment, from the same random numbers.
    void SetUp() override {
        TempFolderTest::SetUp();
        savedClock_ = SaveClock;
        SaveClock = [] { return std::time_t{1700000000}; };
    }
    void TearDown() override {
        CatalogSaveVisitsEveryId(false);
        SaveClock = savedClock_;
        TempFolderTest::TearDown();
    }

    // The demo written into Name: each file's bytes by its path in the folder.
    std::map<std::string, std::vector<char>> Demo(const std::string& name) {
        const std::filesystem::path root = folder_ / name;
        RandSeed = 1;
        WriteDemoGame((root / "Demo").string() + "/", (root / "RTP").string() + "/");
        std::map<std::string, std::vector<char>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).string()] =
                std::vector<char>(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // The save of the demo's state a few frames after the start.
    std::vector<uint8_t> Save(const std::string& name) {
        const std::string game = (folder_ / name / "Demo").string() + "/";
        const std::string config = (folder_ / name / "config").string() + "/";
        // A config folder of the test's own: no other test's package setting, nor the user's.
        WriteRuntimePackageSetting(config, (folder_ / name / "RTP").string() + "/");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        TVyrDataBase database;
        database.LoadFromFile(game + kDataBaseFileName);
        TMapSession session(game);
        session.Save->ResetAll();
        RandSeed = 1;
        const TVyrMapStartPosition& start = session.Tree.StartPosition;
        VyrgParty->MoveTo(start.MapOf(0), start.XOf(0), start.YOf(0));
        for (int32_t frame = 0; frame < 30; ++frame) TMapSession::Frame();
        TMemoryStream bytes;
        session.Save->WriteTo(bytes);
        return bytes.Bytes();
    }

    std::function<std::time_t()> savedClock_;
};

TEST_F(ChunkWalk, TheDemoAndItsSaveHoldTheSameBytesEitherWay) {
    // Each class's table is made by the first walk that meets it, here.
    const auto byTable = Demo("table");
    const auto savedByTable = Save("table");
    CatalogSaveVisitsEveryId(true);
    const auto byEveryId = Demo("every");
    const auto savedByEveryId = Save("every");
    ASSERT_FALSE(byTable.empty());
    for (const auto& [path, bytes] : byEveryId) {
        ASSERT_TRUE(byTable.count(path)) << path;
        EXPECT_TRUE(byTable.at(path) == bytes) << path;
    }
    EXPECT_EQ(byTable.size(), byEveryId.size());
    EXPECT_GT(savedByTable.size(), 1000u);
    EXPECT_TRUE(savedByTable == savedByEveryId);
}

}  // namespace
