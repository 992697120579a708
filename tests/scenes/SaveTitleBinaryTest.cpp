// The real binary on the demo game, played from a script as a player plays
// it: the logo, the title with continue, the load screen with the demo's
// save, and a damaged save that sends the player back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/resources/Logo.h"
#include "VORN_RT/resources/Resources.h"
#include "GameRun.h"
#include "support/ChunkBuilder.h"
#include "support/FileSizeLimit.h"
#include "support/SaveFileBytes.h"
#include "support/ScriptedRun.h"
#include "tools/lib/DemoArt.h"

#ifdef VORN_RT_EXECUTABLE

namespace fs = std::filesystem;

namespace {

class TitleBinary : public GameFolderTest {
protected:
    int Play(const std::string& script, std::vector<std::string> arguments = {"TestPlay", "ShowTitle", "Window"}) {
        TScriptedRun run(game, config);
        run.CaptureErrors(folder.Path() + "errors.txt");
        return run.Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script), std::move(arguments));
    }
    std::string Errors() const {
        std::ifstream in(folder.Path() + "errors.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TShot Shot(const std::string& name) const {
        TShot shot;
        EXPECT_TRUE(shot.Read(folder.Path() + name)) << name;
        return shot;
    }
    std::string ShotAt(int64_t frame, const std::string& name) const {
        return "at " + std::to_string(frame) + " shot " + folder.Path() + name + "\n";
    }
    static std::string TapAt(int64_t frame, const char* key) {
        return "at " + std::to_string(frame) + " press " + key + "\nat " + std::to_string(frame + 2) + " release " +
               key + "\n";
    }
    // The board's rectangle equals the shot's there.
    static bool Same(const TNimbraBoard& b, const TShot& shot, const TRect& r) {
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x) {
                uint8_t rgb[3];
                WidenRgb565(b.ScanLine(y)[x], rgb);
                const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
                if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            }
        return true;
    }
    static bool SameRows(const TShot& a, const TShot& b, int32_t top, int32_t bottom) {
        const auto from = static_cast<std::ptrdiff_t>(top) * a.Width * 3, to = static_cast<std::ptrdiff_t>(bottom) * a.Width * 3;
        return std::equal(a.Rgb.begin() + from, a.Rgb.begin() + to, b.Rgb.begin() + from);
    }
    static std::string ReadSave(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The title's choice rows: new game, continue, quit.
    static constexpr int32_t kContinueTop = 148 + 8 + 16, kContinueBottom = kContinueTop + 16;
};

// Outside test play the logo shows first, at full brightness between its
// fade-in and its waiting frames.
TEST_F(TitleBinary, TheLogoShowsBeforeTheTitle) {
    ASSERT_EQ(Play(ShotAt(50, "logo.ppm") + "at 51 quit\n", {"Play", "ShowTitle", "Window"}), 0);
    RegisterLogo();
    TNimbraSheet logo;
    logo.SetSize(320, 240);
    logo.LoadFromXyzResource(HInstance, "LOGO1", true);
    ASSERT_EQ(logo.Width(), LogoWidth);
    TNimbraBoard board;
    board.SetSize(320, 240);
    board.DrawSheet(0, 0, logo, logo.GetBounds());
    EXPECT_TRUE(Same(board, Shot("logo.ppm"), Rect(0, 0, 320, 240)));
}

// Continue is enabled by the demo's save and opens the load screen with slot
// 1 showing the leader's face; without the save the continue row differs.
TEST_F(TitleBinary, ContinueOpensTheLoadScreenWithTheSave) {
    const int64_t ready = demo_path::kTitleReady;
    ASSERT_EQ(Play(ShotAt(ready - 1, "title.ppm") + TapAt(ready, "Down") + TapAt(ready + 4, "Return") +
                   ShotAt(ready + 28, "load.ppm") + "at " + std::to_string(ready + 29) + " quit\n"),
              0);
    fs::remove(game + "Save01.vsd");
    ASSERT_EQ(Play(ShotAt(ready - 1, "empty.ppm") + "at " + std::to_string(ready) + " quit\n"), 0);
    const TShot title = Shot("title.ppm"), empty = Shot("empty.ppm");
    EXPECT_TRUE(SameRows(title, empty, 0, kContinueTop));
    EXPECT_FALSE(SameRows(title, empty, kContinueTop, kContinueBottom));

    // Slot 1's window stands at y 40, its first face at (96, 48).
    SetGamePath(game);
    TNimbraSheet face;
    LoadFaceCell(face, kDemoFaceSetName, 2);
    ASSERT_EQ(face.Width(), 48);
    face.Transparent = true;
    TNimbraBoard board;
    board.SetSize(320, 240);
    const TShot load = Shot("load.ppm");
    board.DrawSheet(96, 48, face, face.GetBounds());
    // Where the face has ink it is what the shot shows.
    int32_t inked = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            if (face.ScanLine(y)[x] == 0) continue;
            ++inked;
            ASSERT_TRUE(Same(board, load, Rect(96 + x, 48 + y, 97 + x, 49 + y))) << x << "," << y;
        }
    EXPECT_GT(inked, 500);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

// A save whose body is damaged after its header: the load prints a message
// naming the file, the title comes back and the program ends normally.
TEST_F(TitleBinary, ADamagedSaveBringsBackTheTitle) {
    const std::string save = game + "Save01.vsd";
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(save, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The system record's bytes, its framing kept: the header still lists.
    auto chunks = SplitSave(bytes);
    ASSERT_EQ(chunks[1].Id, 101);
    std::fill(chunks[1].Payload.begin(), chunks[1].Payload.end(), uint8_t{0x7F});
    bytes = JoinSave(chunks);
    std::ofstream(save, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const int64_t ready = demo_path::kTitleReady;
    // The load fails after the leave's 5 frames and the 64 of the music's
    // fade; the reset then starts the program again: the same moment of the
    // title as ready - 1 comes that much later.
    const int64_t again = ready - 1 + (ready + 30 + 5 + 64);
    ASSERT_EQ(Play(ShotAt(ready - 1, "title.ppm") + TapAt(ready, "Down") + TapAt(ready + 4, "Return") +
                   TapAt(ready + 30, "Return") + ShotAt(again, "again.ppm") + "at " +
                   std::to_string(again + 1) + " quit\n"),
              0);
    EXPECT_NE(Errors().find(save), std::string::npos) << Errors();
    // The same title; continue may now be off, as the damaged file no longer counts.
    const TShot title = Shot("title.ppm"), back = Shot("again.ppm");
    EXPECT_TRUE(SameRows(title, back, 0, kContinueTop));
    EXPECT_TRUE(SameRows(title, back, kContinueBottom, 240));
}

// Under a file-size limit smaller than a save, saving from the menu shows
// the write's failure naming the file, the old save stays whole, and the
// game goes on to its normal end instead of being killed by the limit.
TEST_F(TitleBinary, ASaveBeyondTheFileSizeLimitFailsWithItsMessage) {
    const std::string save = game + "Save01.vsd";
    const std::string old = ReadSave(save);
    ASSERT_GT(old.size(), 1024u);
    const int64_t ready = demo_path::kTitleReady, onMap = ready + 200, menu = onMap + 70;
    // Continue with slot 1; on the map the menu, four rows down to Save, and
    // slot 1 again.
    std::string script = TapAt(ready, "Down") + TapAt(ready + 4, "Return") + TapAt(ready + 30, "Return") +
                         TapAt(onMap, "Escape");
    for (int64_t i = 0; i < 4; ++i) script += TapAt(menu + 5 * i, "Down");
    script += TapAt(menu + 30, "Return") + TapAt(menu + 90, "Return") + "at " + std::to_string(menu + 150) + " quit\n";
    int code = -1;
    {
        TFileSizeLimit limit(1024);
        code = Play(script);
    }
    EXPECT_EQ(code, 0);
    EXPECT_NE(Errors().find(save), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(std::system_category().message(EFBIG)), std::string::npos) << Errors();
    EXPECT_TRUE(ReadSave(save) == old);
    for (const auto& entry : fs::directory_iterator(game))
        EXPECT_NE(entry.path().extension().string(), ".tmp") << entry.path();
}

// Where the record at Offset of Bytes closes: the position of its 0.
size_t RecordEnd(const std::vector<uint8_t>& bytes, int64_t offset) {
    TMemoryStream s(bytes);
    s.SetPosition(offset);
    for (int32_t id = ReadBerInt(s); id != 0; id = ReadBerInt(s)) {
        const int32_t length = ReadBerInt(s);
        s.SetPosition(s.Position() + length);
    }
    return static_cast<size_t>(s.Position() - 1);
}

// Chunks put in before the close of the record at Offset: a later chunk of an
// id stands for the earlier one.
void AddChunks(std::vector<uint8_t>& payload, int64_t offset, const ChunkBuilder& chunks) {
    const size_t end = RecordEnd(payload, offset);
    payload.insert(payload.begin() + static_cast<std::ptrdiff_t>(end), chunks.bytes().begin(), chunks.bytes().end());
}

// A save whose party walker holds counters, pattern, transparency and graphic
// index far out of range, and whose first actor holds HP and SP far below 0:
// it loads, and the map plays and draws, as with any save.
TEST_F(TitleBinary, ASaveWithWalkerAndActorFieldsOutOfRangePlays) {
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    const std::string save = game + "Save01.vsd";
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(save, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto chunks = SplitSave(bytes);
    for (TTopChunk& c : chunks) {
        if (c.Id == 104) {
            AddChunks(c.Payload, 0,
                      ChunkBuilder().IntChunk(23, kMax).IntChunk(24, kMax).IntChunk(52, kMax).IntChunk(53, kMax)
                          .IntChunk(54, kMax).IntChunk(74, kMax));
        } else if (c.Id == 108) {
            TMemoryStream list(c.Payload);
            ASSERT_GT(ReadBerInt(list), 0);
            ReadBerInt(list);  // the first actor's id
            AddChunks(c.Payload, list.Position(), ChunkBuilder().IntChunk(71, kMin).IntChunk(72, kMin));
        }
    }
    bytes = JoinSave(chunks);
    std::ofstream(save, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const int64_t ready = demo_path::kTitleReady;
    const int64_t played = ready + 30 + 5 + 64 + 180;
    ASSERT_EQ(Play(TapAt(ready, "Down") + TapAt(ready + 4, "Return") + TapAt(ready + 30, "Return") +
                   ShotAt(played, "map.ppm") + "at " + std::to_string(played + 1) + " quit\n"),
              0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    const TShot map = Shot("map.ppm");
    EXPECT_FALSE(std::all_of(map.Rgb.begin(), map.Rgb.end(), [](uint8_t v) { return v == 0; })) << "no map shown";
}

}  // namespace

#endif
