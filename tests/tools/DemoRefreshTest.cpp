// The demo folder as the run command keeps it (scripts/refresh-demo), and the
// README's direct-run example, run as it is printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScriptedRun.h"
#include "support/TempFolder.h"

#if defined(VORN_RT_EXECUTABLE) && defined(VORN_BUILD_EXECUTABLE) && defined(VORN_SOURCE_DIR)

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Runs Commands with sh in Folder, with none of the runtime's variables of
// the test's own environment; the exit status.
int Shell(const fs::path& folder, const std::string& commands) {
    WriteAll(folder / "commands.sh", commands);
    const std::string line = "cd '" + folder.string() +
                             "' && env -u VORN_PLATFORM -u VORN_SCRIPT -u VORN_SEED -u XDG_CONFIG_HOME sh commands.sh "
                             ">commands.out 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DemoRefresh : public TempFolderTest {
protected:
    // The run command's refresh step, with the built writer and runtime.
    int Refresh(const std::string& runtime = VORN_RT_EXECUTABLE) {
        return Shell(folder_, std::string(VORN_SOURCE_DIR) + "/scripts/refresh-demo " + VORN_BUILD_EXECUTABLE + " " +
                                  runtime + " build/demo");
    }
    fs::path Game() const { return folder_ / "build/demo/Demo"; }
};

TEST_F(DemoRefresh, SavesAndAPatchedRuntimeSurviveTheNextStart) {
    ASSERT_EQ(Refresh(), 0);
    ASSERT_TRUE(fs::exists(Game() / "Save01.vsd"));  // the bundled save, for Continue
    EXPECT_FALSE(fs::is_symlink(Game() / "VORN_RT"));
    EXPECT_TRUE(ReadAll(Game() / "VORN_RT") == ReadAll(VORN_RT_EXECUTABLE));

    const struct {
        const char* Case;
        bool WriterChanged;
        bool GameFileLost;
    } starts[] = {{"same writer", false, false}, {"new writer", true, false}, {"database lost", false, true}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.Case);
        // What the player made in the previous start: slot 1 overwritten,
        // slot 3 saved (its name as a case-blind lookup finds it).
        WriteAll(Game() / "Save01.vsd", "the player's slot 1");
        WriteAll(Game() / "save03.VSD", "the player's slot 3");
        if (start.WriterChanged) WriteAll(folder_ / "build/demo/writer.stamp", "an older writer\n");
        if (start.GameFileLost) fs::remove(Game() / "VORN_RT.vdb");
        const std::string database = ReadAll(Game() / "VORN_RT.vdb");
        ASSERT_EQ(Refresh(), 0);
        EXPECT_EQ(ReadAll(Game() / "Save01.vsd"), "the player's slot 1");
        EXPECT_EQ(ReadAll(Game() / "save03.VSD"), "the player's slot 3");
        EXPECT_FALSE(fs::exists(Game() / "Save03.vsd"));
        EXPECT_FALSE(ReadAll(Game() / "VORN_RT.vdb").empty());
        if (!start.GameFileLost) {
            EXPECT_TRUE(ReadAll(Game() / "VORN_RT.vdb") == database);
        }
    }

    // A newer build replaces an unpatched copy; once glyfix has kept its
    // VORN_RT.bak beside the copy, the user's patched copy stays.
    const fs::path newer = folder_ / "newer_VORN_RT";
    fs::copy_file(VORN_RT_EXECUTABLE, newer);
    WriteAll(newer, ReadAll(newer) + "newer build");
    const auto later = fs::last_write_time(Game() / "VORN_RT") + std::chrono::seconds(10);
    fs::last_write_time(newer, later);
    const struct {
        const char* Case;
        bool Patched;
        std::string Expected;
    } copies[] = {{"patched", true, "patched by the user"}, {"unpatched", false, ReadAll(newer)}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.Case);
        WriteAll(Game() / "VORN_RT", "patched by the user");
        fs::last_write_time(Game() / "VORN_RT", later - std::chrono::seconds(5));
        fs::remove(Game() / "VORN_RT.bak");
        if (copy.Patched) fs::copy_file(VORN_RT_EXECUTABLE, Game() / "VORN_RT.bak");
        ASSERT_EQ(Refresh(newer.string()), 0);
        EXPECT_TRUE(ReadAll(Game() / "VORN_RT") == copy.Expected);
    }
}

TEST_F(DemoRefresh, AWriterThatFailsLeavesTheSaves) {
    ASSERT_EQ(Refresh(), 0);
    WriteAll(Game() / "Save01.vsd", "the player's slot 1");
    WriteAll(folder_ / "build/demo/writer.stamp", "an older writer\n");
    // A writer that stops at once with an error: a new one, so it is written.
    const fs::path broken = folder_ / "broken_writer";
    WriteAll(broken, "#!/bin/sh\necho broken >&2\nexit 1\n");
    fs::permissions(broken, fs::perms::owner_all);
    EXPECT_NE(Shell(folder_, std::string(VORN_SOURCE_DIR) + "/scripts/refresh-demo " + broken.string() + " " +
                                 VORN_RT_EXECUTABLE + " build/demo"),
              0);
    EXPECT_EQ(ReadAll(Game() / "Save01.vsd"), "the player's slot 1");
    EXPECT_TRUE(fs::exists(Game() / "VORN_RT.vdb"));
    EXPECT_TRUE(fs::exists(folder_ / "build/demo/RTP/System"));
    EXPECT_EQ(ReadAll(folder_ / "build/demo/writer.stamp"), "an older writer\n");
}

// The README's example of a run without the run command: the lines of its
// code block that starts the demo's runtime directly, run one after the
// other from the repository folder (here a copy of its build/demo) exactly
// as printed.
TEST_F(DemoRefresh, TheReadmeDirectRunWorksAsPrinted) {
    ASSERT_EQ(Refresh(), 0);
    std::istringstream readme(ReadAll(fs::path(VORN_SOURCE_DIR) / "README.md"));
    std::vector<std::string> block, found;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0) {
            if (inBlock) {
                for (const std::string& l : block)
                    if (l.find("build/demo/Demo/VORN_RT ") != std::string::npos) found = block;
                block.clear();
            }
            inBlock = !inBlock;
        } else if (inBlock) {
            block.push_back(line);
        }
    }
    ASSERT_FALSE(found.empty()) << "no code block of the README starts build/demo/Demo/VORN_RT";
    std::string commands;
    for (const std::string& line : found) commands += line + "\n";
    EXPECT_EQ(Shell(folder_, commands), 0) << commands << ReadAll(folder_ / "commands.out");

    // Its shot lands in the folder it was run from and shows the battle.
    const size_t shotAt = commands.find(" shot "), ppmAt = commands.find(".ppm", shotAt);
    ASSERT_TRUE(shotAt != std::string::npos && ppmAt != std::string::npos) << "the example takes no shot";
    const std::string shotName = commands.substr(shotAt + 6, ppmAt + 4 - shotAt - 6);
    TShot shot;
    ASSERT_TRUE(shot.Read((folder_ / shotName).string())) << shotName;
    size_t lit = 0;
    for (uint8_t c : shot.Rgb) lit += c > 32;
    EXPECT_GT(lit, shot.Rgb.size() / 4);
}

// What `vorn_build FOLDER` writes plays on its own: its title, then after
// New Game its map, without a message box.
TEST_F(DemoRefresh, TheSampleGameStartsWithItsTitleAndMap) {
    const fs::path game = folder_ / "Sample";
    ASSERT_EQ(Shell(folder_, std::string(VORN_BUILD_EXECUTABLE) + " Sample"), 0);
    const std::string script = "at 100 shot " + (folder_ / "title.ppm").string() +
                               "\nat 100 press Return\nat 102 release Return\nat 260 shot " +
                               (folder_ / "map.ppm").string() + "\nat 261 quit\n";
    WriteAll(folder_ / "script.txt", script);
    TScriptedRun run(game.string() + "/", (folder_ / "config").string() + "/");
    run.CaptureErrors((folder_ / "errors.txt").string());
    EXPECT_EQ(run.Run(VORN_RT_EXECUTABLE, (folder_ / "script.txt").string()), 0);
    EXPECT_EQ(ReadAll(folder_ / "errors.txt"), "");
    TShot title, map;
    ASSERT_TRUE(title.Read((folder_ / "title.ppm").string()));
    ASSERT_TRUE(map.Read((folder_ / "map.ppm").string()));
    for (const TShot* shot : {&title, &map}) {
        size_t lit = 0;
        for (uint8_t c : shot->Rgb) lit += c > 32;
        EXPECT_GT(lit, shot->Rgb.size() / 2);
    }
    EXPECT_NE(title.Rgb, map.Rgb);
}

}  // namespace

#endif
