// The font changer on the real runtime: the kit beside the built tool
// ("header.dat" and "vorn_rt.exe0"), the kit game written afresh into a
// folder of the test's own, and the runtime started headless with a script
// that takes a shot and quits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/platform/Glyph.h"
#include "glyfix/GlyfixCore.h"
#include "tests/glyfix/GlyfixTestSupport.h"
#include "support/FileRead.h"
#include "support/ScriptedRun.h"
#include "support/TitleShot.h"
#include "tools/lib/FontKit.h"

namespace fs = std::filesystem;

namespace {

// The title has faded in and opened its window by then.
constexpr int kShotFrame = 80;
// The kit's choice window: its longest term, New Game with three kana, has
// 15 bytes.
const TRect kKitWindow = TitleChoiceWindow(15);

class GlyfixRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        x = dir.Path() + "kit";
        WriteFontKit(x);
        for (const char* name : {"header.dat", "vorn_rt.exe0"})
            fs::copy_file(std::string(GLYFIX_KIT_FOLDER) + "/" + name, x + "/" + name);
        tool = {x, &user};
        user.RealStart = true;
        ::setenv("VORN_PLATFORM", "headless", 1);
        ::setenv("XDG_CONFIG_HOME", dir.MakeFolder("config").c_str(), 1);
    }
    // The child inherits the script: a shot at kShotFrame into Shot, then quit.
    void ScriptShot(const std::string& shot) {
        const std::string script = dir.Write("script.txt", "at " + std::to_string(kShotFrame) + " shot " + shot +
                                                               "\nat " + std::to_string(kShotFrame + 1) + " quit\n");
        ::setenv("VORN_SCRIPT", script.c_str(), 1);
    }
    // The kit's runtime with Database copied to "vorn_rt.vdb", started once;
    // its shot.
    std::string Play(const char* database, const std::string& name) {
        fs::copy_file(x + "/" + database, x + "/vorn_rt.vdb", fs::copy_options::overwrite_existing);
        const std::string shot = dir.Path() + name + ".ppm";
        ScriptShot(shot);
        EXPECT_EQ(GlyfixSpawnAndWait(x + "/vorn_rt.exe", GlyfixTestPlayArguments()), 0) << name;
        ExpectKitTitle(shot);
        return ReadFileBytes(shot);
    }
    // The shot shows the kit's title picture around the choice window, and
    // New Game (with its kana) and Quit written in it; Continue is greyed
    // out without a save.
    void ExpectKitTitle(const std::string& shotFile) {
        TShot shot;
        ASSERT_TRUE(shot.Read(shotFile)) << shotFile;
        EXPECT_TRUE(ShowsPictureAround(shot, x + "/Title/Dawn.png", kKitWindow)) << shotFile;
        EXPECT_GT(InkInChoiceRow(shot, kKitWindow, 0), 10) << shotFile;
        EXPECT_GT(InkInChoiceRow(shot, kKitWindow, 2), 10) << shotFile;
    }
    // The block of both font fields in a file, as the changer finds it.
    std::string FieldsOf(const std::string& file) {
        const std::string data = ReadFileBytes(file);
        const size_t at = GlyfixFindSignature(data, ReadFileBytes(x + "/header.dat"));
        return at == std::string::npos ? std::string() : data.substr(at, kGlyfixBlockSize);
    }

    TTestFolder dir;
    std::string x;
    TFakeUser user;
    TGlyfixTool tool;
};

// Both Test buttons with the real starter: the patched runtime plays the kit
// to the shot and ends with 0.
TEST_F(GlyfixRuntimeTest, BothTestButtonsPlayTheKit) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        const std::string shot = dir.Path() + (second ? "second.ppm" : "first.ppm");
        ScriptShot(shot);
        user.Results.clear();
        GlyfixTestFont(tool, second, "IPAMincho", "IPAGothic");
        EXPECT_EQ(user.Results, std::vector<int>{0});
        EXPECT_TRUE(user.Boxes.empty());
        ExpectKitTitle(shot);
        const std::string fields = FieldsOf(x + "/vorn_rt.exe");
        ASSERT_EQ(fields.size(), kGlyfixBlockSize);
        EXPECT_EQ(fields.substr(kGlyfixRoom1At, kGlyfixRoom1), GlyfixRoom(second ? "Arial" : "IPAMincho", 14));
        EXPECT_EQ(fields.substr(kGlyfixRoom2At, kGlyfixRoom2), GlyfixRoom(second ? "IPAGothic" : "Arial", 10));
    }
}

// "IPAMincho" in a room draws the installed outline face of that name instead
// of the bitmap faces that stand in for the unpatched names; the first room
// with the first font setting draws exactly what the second room with the
// second draws.
TEST_F(GlyfixRuntimeTest, PatchedRoomDrawsTheInstalledNamedFace) {
    fs::copy_file(x + "/vorn_rt.exe0", x + "/vorn_rt.exe");
    const std::string unpatched = FieldsOf(x + "/vorn_rt.exe");
    ASSERT_EQ(GLYFIXS(tool, x + "/vorn_rt.exe", "IPAMincho", "Zandelg"), TGlyfixResult::Patched);
    const std::string patched = FieldsOf(x + "/vorn_rt.exe");
    ASSERT_EQ(patched.size(), kGlyfixBlockSize);
    ASSERT_EQ(unpatched.size(), kGlyfixBlockSize);

    // In process, through the glyph layer with the names read from the files.
    const std::string text = "NewGamQuit";
    std::vector<uint8_t> saved(FontFieldsSize);
    for (size_t i = 0; i < FontFieldsSize; ++i) saved[i] = VornFontFields[i];
    auto masks = [&text](const std::string& fields, int choice) {
        for (size_t i = 0; i < FontFieldsSize; ++i) VornFontFields[i] = static_cast<uint8_t>(fields[i]);
        TVyrSystemGraphic graphic;
        graphic.SetFont(choice);
        std::vector<TGlyphMask> result;
        for (uint8_t c : text) result.push_back(graphic.GlyphBoard.Single(c));
        result.push_back(graphic.GlyphBoard.Double(0x82, 0xCD));
        return result;
    };
    const auto patchedFirst = masks(patched, 0);
    const auto unpatchedFirst = masks(unpatched, 0);
    for (size_t i = 0; i < FontFieldsSize; ++i) VornFontFields[i] = saved[i];
    TGlyphCache named(CreateFontRasterizer());
    named.SetFace("IPAMincho", TGlyphFaceRole::Mincho);
    std::vector<TGlyphMask> outline;
    for (uint8_t c : text) outline.push_back(named.Single(c));
    outline.push_back(named.Double(0x82, 0xCD));
    auto same = [](const std::vector<TGlyphMask>& a, const std::vector<TGlyphMask>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].Bits != b[i].Bits) return false;
        return true;
    };
    EXPECT_TRUE(same(patchedFirst, outline));
    EXPECT_FALSE(same(patchedFirst, unpatchedFirst));

    // The real binaries: the same face reached through either room.
    const std::string patchedWithOne = Play(kFontKitDataBase1, "patched1");
    fs::copy_file(x + "/vorn_rt.exe0", x + "/vorn_rt.exe", fs::copy_options::overwrite_existing);
    ASSERT_EQ(GLYFIXS(tool, x + "/vorn_rt.exe", "Zandel", "IPAMincho"), TGlyfixResult::Patched);
    const std::string secondPatchedWithTwo = Play(kFontKitDataBase2, "patched2");
    EXPECT_TRUE(patchedWithOne == secondPatchedWithTwo) << "the two shots differ";
}

// The unpatched first field's own faces (the bitmap fallback) show on the
// title unlike IPAMincho, once the title scene draws its window.
TEST_F(GlyfixRuntimeTest, UnpatchedFirstFieldDrawsAnotherFaceOnTheTitle) {
    fs::copy_file(x + "/vorn_rt.exe0", x + "/vorn_rt.exe");
    const std::string unpatchedWithOne = Play(kFontKitDataBase1, "unpatched1");
    ASSERT_EQ(GLYFIXS(tool, x + "/vorn_rt.exe", "IPAMincho", "Zandelg"), TGlyfixResult::Patched);
    const std::string patchedWithOne = Play(kFontKitDataBase1, "patched1");
    EXPECT_TRUE(patchedWithOne != unpatchedWithOne) << "the two shots are the same";
}

}  // namespace
