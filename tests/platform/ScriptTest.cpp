/*
 * Checks scripts that feed keys, screenshots and a quit to the platform at given frames. Parse
 * turns text into commands ordered by frame or throws an error naming the line, and PlatformStart
 * loads the script that VORN_SCRIPT names. The ScriptRun tests then step the headless platform
 * with FrameBoundary and look at the effect after each step. That variable belongs to the whole
 * process, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/Script.h"

namespace {

using TAction = TPlatformScript::TAction;

TEST(Script, ReadsCommandsInFrameOrderKeepingFileOrder) {
    TPlatformScript s = TPlatformScript::Parse(
        "# a comment\n"
        "at 10 press Return\r\n"
        "\n"
        "at 3 shot out/a.ppm\n"
        "at 10 release return\n"
        "  at   0   press   F12  \n"
        "at 20 quit\n",
        "test.script");
    const auto& c = s.Commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].Frame, 0);
    EXPECT_EQ(c[0].Key, vk::F(12));
    EXPECT_EQ(c[1].Action, TAction::Shot);
    EXPECT_EQ(c[1].File, "out/a.ppm");
    EXPECT_EQ(c[2].Action, TAction::Press);
    EXPECT_EQ(c[2].Line, 2);
    EXPECT_EQ(c[3].Action, TAction::Release);
    EXPECT_EQ(c[3].Key, vk::Return);
    EXPECT_EQ(c[4].Action, TAction::Quit);
}

struct BadLine {
    const char* Text;
    const char* Expected;
};

// GoogleTest finds this overload by argument type and prints the script line in place of the
// struct's raw bytes.
void PrintTo(const BadLine& b, std::ostream* os) { *os << '"' << b.Text << '"'; }

class ScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptBadLine, NamesTheFileTheLineAndTheFault) {
    std::string text = std::string("at 1 press Z\n") + GetParam().Text + "\n";
    try {
        TPlatformScript::Parse(text, "run.txt");
        FAIL() << "accepted";
    } catch (const EScriptError& e) {
        std::string m = e.what();
        // rfind with start 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(m.rfind("run.txt line 2: ", 0), 0u) << m;
        EXPECT_NE(m.find(GetParam().Expected), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptBadLine,
    ::testing::Values(BadLine{"after 5 press Z", "expected \"at FRAME\""}, BadLine{"at 5", "expected \"at FRAME command\""},
                      BadLine{"at -1 press Z", "bad frame number \"-1\""},
                      BadLine{"at 1x press Z", "bad frame number \"1x\""},
                      BadLine{"at 5 press Hyper", "unknown key \"Hyper\""},
                      BadLine{"at 5 press", "expected one key name after press"},
                      BadLine{"at 5 release A B", "expected one key name after release"},
                      BadLine{"at 5 shot", "expected one file name after shot"},
                      BadLine{"at 5 quit now", "nothing may follow quit"},
                      BadLine{"at 5 jump", "unknown command \"jump\""}));

TEST(Script, MissingFileIsAnOpenError) {
    EXPECT_THROW(TPlatformScript::LoadFile("/nonexistent/dir/script.txt"), EFOpenError);
}

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel out of each other's
        // folders.
        Dir = std::filesystem::path(testing::TempDir()) /
              ("script_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        ::unsetenv("VORN_SCRIPT");
        // The platform goes down before the folder that its script reads from and writes to is
        // removed.
        PlatformShutdown();
        std::filesystem::remove_all(Dir);
    }
    std::filesystem::path Dir;
};

TEST_F(ScriptRun, EnvironmentScriptDrivesTheFrameBoundaries) {
    std::string shot = (Dir / "f2.ppm").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // PlatformStart reads it.
    std::ofstream(Dir / "run.txt") << "at 0 press Shift\nat 2 press Z\nat 2 shot " << shot
                                   << "\nat 3 release Z\nat 4 quit\n";
    ::setenv("VORN_SCRIPT", (Dir / "run.txt").c_str(), 1);
    PlatformStart(TPlatformKind::Headless);
    THeadlessPlatform& h = *PlatformHeadless();
    EXPECT_TRUE(h.KeyDown(vk::Shift));  // frame 0: before the first boundary
    h.SetVideoMode({false, 320, 240});
    uint16_t px[320 * 240] = {};
    // 640 is the row pitch in bytes: 320 pixels of 2 bytes.
    h.Present(px, 320, 240, 640, {0, 0, 320, 240});
    h.FrameBoundary();
    // The first boundary leads into frame 1, and Z is pressed at frame 2.
    EXPECT_FALSE(h.KeyDown('Z'));
    h.FrameBoundary();
    EXPECT_TRUE(h.KeyDown('Z'));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The header "P6\n320 240\n255\n" takes 15 bytes; 3 bytes a pixel follow.
    EXPECT_EQ(std::filesystem::file_size(shot), 15u + 320 * 240 * 3);
    h.FrameBoundary();
    EXPECT_FALSE(h.KeyDown('Z'));
    TPlatformEvent e;
    bool closed = false;
    // Frame 4: quit arrives as a Close event in the queue, so the loop drains the queue rather
    // than testing its first event.
    h.FrameBoundary();
    while (h.PollEvent(e)) closed = closed || e.Kind == TPlatformEventKind::Close;
    EXPECT_TRUE(closed);
}

TEST_F(ScriptRun, BadEnvironmentScriptStopsThePlatformStart) {
    std::ofstream(Dir / "bad.txt") << "at 1 press Z\nat 2 press Nope\n";
    ::setenv("VORN_SCRIPT", (Dir / "bad.txt").c_str(), 1);
    // The valid first line does not help: one bad line rejects the whole script at the start,
    // before any frame runs.
    EXPECT_THROW(PlatformStart(TPlatformKind::Headless), EScriptError);
}

}  // namespace
