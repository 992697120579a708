// The name-entry scene over a real save state: the grid's cursor, typing,
// cancelling and storing a name, the pages, and the hero's face.
#include "VORN_RT/scenes/VS_Name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/AudioSonvel.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/media/WavePlayer.h"
#include "SceneFixture.h"
#include "WindowFixture.h"
#include "support/AudioFixtures.h"

namespace {

const std::pair<TVyrSound TVyrSystem::*, const char*> kSounds[] = {{&TVyrSystem::CursorSound, "Cursor"},
                                                                   {&TVyrSystem::DecisionSound, "Decision"},
                                                                   {&TVyrSystem::CancelSound, "Cancel"},
                                                                   {&TVyrSystem::BuzzerSound, "Buzzer"}};

// Seven double-byte characters (hiragana "a"): 14 bytes.
const std::string kWide = "\x82\xa0";

class NameEntry : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        draw = MakeSceneDraw();
        // Face cell k of "Faces" is filled with index 10 + k.
        TNimbraSheet faces;
        Paint(faces, 192, 96, [](int32_t x, int32_t y) { return 10 + (y / 48) * 4 + x / 48; });
        WriteSheet("FaceSet", "Faces", faces);
        db->Player->Find(1)->FaceSheet = "Faces";
        db->Player->Find(1)->FaceIndex = 5;
        // Each system sound the scene plays has a wave of its own.
        for (const auto& [sound, name] : kSounds) {
            WriteSoundWave(folder_, name, fixtures::Wave16(1, 22050, fixtures::Sine(1, 22050, 2205, 440)));
            (db->System.get()->*sound).Name = name;
        }
    }
    void TearDown() override {
        SonvelFinalize();
        VyrNameScene = nullptr;
        scene.reset();
        draw.reset();
        WindowTest::TearDown();
    }
    // The save state and the scene with its set-up as the event command
    // passes it; Name, when given, is the hero's current name.
    void Prepare(int32_t page = 0, bool withName = false, const char* name = nullptr) {
        if (!started_) {
            Start();
            ASSERT_EQ(SonvelInitialize(), -1);
            ASSERT_EQ(SonvelInitWave(), -1);
            started_ = true;
        }
        VyrgSystem->Graphic().Screen = draw->Screen();
        VyrgSystem->SceneId = TVyrgSystem::sceneName;
        if (name) Hero().SetName(name);
        scene = std::make_unique<TVyrNameScene>();
        VyrNameScene = scene.get();
        VyrgScenePort->SetupNameEntry(1, page, withName);
    }
    void Open(int32_t page = 0, bool withName = false, const char* name = nullptr) {
        Prepare(page, withName, name);
        Frame();
    }
    // One frame with these keys (repeated directions, newly pressed keys).
    void Frame(uint32_t repeated = 0, uint32_t triggered = 0) {
        SonvelStopAllSounds();
        Keys(repeated, triggered);
        scene->Update();
        Keys(0);
    }
    // The system sounds the last frame started, in the order of kSounds.
    std::string Played() const {
        std::string played;
        for (const auto& [sound, name] : kSounds) {
            const std::string file = VyrgSystem->SoundPath(name);
            for (int i = 0; i < AudioSonvel->Wave()->SlotCount(); ++i)
                if (AudioSonvel->Wave()->GetSlot(i).FileName() == file && AudioSonvel->Wave()->GetSlot(i).IsPlaying())
                    played += played.empty() ? name : std::string(" ") + name;
        }
        return played;
    }
    // Decision on a cell of the page shown.
    void Type(int32_t column, int32_t row) {
        scene->Grid->MoveCursor(column, row);
        Frame(0, kDecisionKey);
    }
    static TVyrgPlayerItem& Hero() { return VyrgPlayer->ItemById(1); }
    std::pair<int32_t, int32_t> Cursor() const { return {scene->Grid->Column, scene->Grid->Row}; }
    // The view's texts for Name: its characters at their byte offsets, then
    // a "_" in every empty cell.
    static std::vector<TShownText> ViewTexts(const std::vector<std::pair<int32_t, std::string>>& characters,
                                             int32_t length) {
        std::vector<TShownText> texts;
        for (const auto& [offset, text] : characters) texts.push_back({48 + 8 * offset, 8, text, 0});
        for (int32_t i = length; i < 12; ++i) texts.push_back({48 + 8 * i, 8, "_", 0});
        return texts;
    }
    // A rectangle of a sheet's pixels.
    static std::vector<uint8_t> Region(const TNimbraSheet& s, int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint8_t> out;
        for (int32_t row = y; row < y + h; ++row) out.insert(out.end(), s.ScanLine(row) + x, s.ScanLine(row) + x + w);
        return out;
    }

    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrNameScene> scene;

private:
    bool started_ = false;
};

TEST_F(NameEntry, TheCursorWrapsAndSkipsTheRightHalvesOfTheButtons) {
    Open();
    const struct {
        const char* name;
        int32_t page, column, row;
        uint32_t key;
        int32_t toColumn, toRow;
    } cases[] = {
        {"done + left: the page button", 0, 8, 8, kLeftKey, 6, 8},
        {"done + right: column 0", 0, 8, 8, kRightKey, 0, 8},
        {"page button + right: done", 1, 6, 8, kRightKey, 8, 8},
        {"column 7 row 7 + down: the page button", 0, 7, 7, kDownKey, 6, 8},
        {"column 9 row 0 + up: done", 1, 9, 0, kUpKey, 8, 8},
        {"left edge", 0, 0, 3, kLeftKey, 9, 3},
        {"right edge", 1, 9, 3, kRightKey, 0, 3},
        {"top edge", 0, 2, 0, kUpKey, 2, 8},
        {"bottom edge", 0, 4, 8, kDownKey, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->Grid->SetPage(c.page);
        scene->Grid->MoveCursor(c.column, c.row);
        Frame(c.key);
        EXPECT_EQ(Cursor(), std::make_pair(c.toColumn, c.toRow));
        EXPECT_EQ(Played(), "Cursor");
    }
    Frame();
    EXPECT_EQ(Played(), "");
}

// The cursor stands on the cell's text, 36 wide on a button.
TEST_F(NameEntry, TheCursorCoversTheCellsText) {
    Open();
    const struct {
        int32_t column, row, left, top, width;
    } cases[] = {{0, 0, 8, 8, 12}, {4, 2, 104, 40, 12}, {5, 2, 134, 40, 12}, {6, 8, 158, 136, 36}, {8, 8, 206, 136, 36}};
    for (const auto& c : cases) {
        scene->Grid->MoveCursor(c.column, c.row);
        const TRect r = scene->Grid->ItemRect(0);
        EXPECT_EQ(r.Left, c.left - 4) << c.column << "," << c.row;
        EXPECT_EQ(r.Top, c.top);
        EXPECT_EQ(r.Width(), c.width + 8);
    }
}

// Letters add one byte each until the name is longer than 10 bytes, then
// the buzzer refuses; a two-byte glyph at 10 bytes fills the name and sends
// the cursor to done.
TEST_F(NameEntry, TypingStopsAt11BytesAndJumpsToDoneAt12) {
    Open();
    for (size_t n = 1; n <= 12; ++n) {
        Type(0, 0);
        EXPECT_EQ(scene->NameView->Name, std::string(std::min<size_t>(n, 11), 'A'));
        EXPECT_EQ(Cursor(), std::make_pair(0, 0));
        EXPECT_EQ(Played(), n <= 11 ? "Decision" : "Buzzer") << n;
    }
    const struct {
        const char* start;
        int32_t page, column, row;
        const char* typed;
        std::pair<int32_t, int32_t> cursor;
        const char* sound;
    } cases[] = {
        {"", 0, 1, 5, " ", {1, 5}, "Decision"},
        {"ABCDEFGHI", 0, 5, 0, "ABCDEFGHIa", {5, 0}, "Decision"},
        {"ABCDEFGHIJ", 1, 5, 0, "ABCDEFGHIJ$F", {8, 8}, "Decision"},
        {"ABCDEFGHIJK", 1, 5, 0, "ABCDEFGHIJK", {5, 0}, "Buzzer"},
        {"ABCDEFGHIJ", 1, 4, 1, "ABCDEFGHIJ@", {4, 1}, "Decision"},
        // The buttons act at any length.
        {"ABCDEFGHIJKL", 0, 6, 8, "ABCDEFGHIJKL", {6, 8}, "Decision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        scene->NameView->SetName(c.start);
        scene->Grid->SetPage(c.page);
        Type(c.column, c.row);
        EXPECT_EQ(scene->NameView->Name, c.typed);
        EXPECT_EQ(Cursor(), c.cursor);
        EXPECT_EQ(Played(), c.sound);
    }
}

TEST_F(NameEntry, CancelRemovesTheLastWholeCharacter) {
    Open();
    const struct {
        std::string name, left;
    } cases[] = {{"", ""}, {"a", ""}, {"ab", "a"}, {"a" + kWide, "a"}, {kWide + kWide, kWide}, {"$F", ""}, {"a$F", "a"}};
    for (const auto& c : cases) {
        scene->NameView->SetName(c.name);
        Frame(0, kCancelKey);
        EXPECT_EQ(scene->NameView->Name, c.left) << c.name;
        EXPECT_EQ(Played(), "Cancel");
        EXPECT_EQ(scene->NameView->ItemRect(0).Left, 48 + 8 * static_cast<int32_t>(c.left.size()) - 4);
    }
}

TEST_F(NameEntry, NamesAreCutAtACharacterBoundaryWithin12Bytes) {
    const struct {
        std::string text, kept;
    } cases[] = {
        {kWide + kWide + kWide + kWide + kWide + kWide + kWide, kWide + kWide + kWide + kWide + kWide + kWide},
        {"ABCDEFGHIJK" + kWide, "ABCDEFGHIJK"},
        {"ABCDEFGHIJK$F", "ABCDEFGHIJK"},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
        {"AB\x82", "AB\x82"},  // a lead byte at the end stands alone
    };
    for (const auto& c : cases) EXPECT_EQ(CutName(c.text, 12), c.kept) << c.text;
    // A 14-byte hero name shown from the start: six characters, the cursor behind them.
    Open(0, true, (kWide + kWide + kWide + kWide + kWide + kWide + kWide).c_str());
    EXPECT_EQ(scene->NameView->Name.size(), 12u);
    EXPECT_EQ(scene->NameView->ItemRect(0).Left, 48 + 96 - 4);
}

TEST_F(NameEntry, TheViewShowsEachCharacterAtItsByteOffset) {
    Open();
    ExpectContents(*scene->NameView, ViewTexts({}, 0));
    scene->Grid->SetPage(1);
    Type(5, 0);  // "$F": its glyph takes two cells
    Type(0, 0);  // "!"
    EXPECT_EQ(scene->NameView->Name, "$F!");
    ExpectContents(*scene->NameView, ViewTexts({{0, "$F"}, {2, "!"}}, 3));
    // The glyph is not the two bytes' letters.
    EXPECT_FALSE(Pixels(scene->NameView->ContentsSheet()) ==
                 Expected(*scene->NameView, ViewTexts({{0, "$"}, {1, "F"}, {2, "!"}}, 3)));
}

TEST_F(NameEntry, ThePageButtonTogglesThePagesAndItsLabel) {
    const struct {
        int32_t page, shown;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-3, 0}};
    for (const auto& c : cases) {
        Open(c.page);
        EXPECT_EQ(scene->Page, c.shown) << c.page;
        EXPECT_EQ(scene->Grid->Page, c.shown);
        scene.reset();
        VyrNameScene = nullptr;
    }
    Open();
    TVyrNameInputWindow& grid = *scene->Grid;
    auto label = [&](const char* text) {
        TNimbraSheet expected;
        expected.SetSize(grid.ContentsSheet().Width(), grid.ContentsSheet().Height());
        VyrgSystem->Graphic().DrawText(expected, 158, 136, text, 0);
        return Region(grid.ContentsSheet(), 150, 136, 55, 16) == Region(expected, 150, 136, 55, 16);
    };
    EXPECT_TRUE(label("<Symbol>"));
    Type(6, 8);
    EXPECT_EQ(scene->Page, 1);
    EXPECT_EQ(grid.Page, 1);
    EXPECT_TRUE(label("<Letter>"));
    EXPECT_EQ(grid.Selected().Get(), "<Letter>");
    Type(6, 8);
    EXPECT_EQ(grid.Page, 0);
    EXPECT_TRUE(label("<Symbol>"));
}

// Done with an empty name puts the hero's name back; with a name it becomes
// the hero's, and the scene leaves for the map with its set-up cleared.
TEST_F(NameEntry, DoneStoresTheNameAndLeaves) {
    Open(0, false, "Aren");
    EXPECT_EQ(scene->NameView->Name, "");
    Type(8, 8);
    EXPECT_EQ(scene->NameView->Name, "Aren");
    EXPECT_EQ(Played(), "Decision");
    EXPECT_TRUE(scene->Started);
    for (int32_t i = 0; i < 4; ++i) Frame(0, kCancelKey);
    Type(2, 2);  // "M"
    Type(6, 0);  // "b"
    EXPECT_EQ(scene->NameView->Name, "Mb");
    Type(8, 8);
    EXPECT_EQ(Hero().GetName(), "Mb");
    EXPECT_FALSE(scene->Started);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
    EXPECT_EQ(scene->HeroId, 0);
    EXPECT_FALSE(scene->NameView->IsCreated());
}

// The face goes through the face-cell loader: cell 5 of the set, nothing
// for a negative index, and the loader's error for a set that is gone.
TEST_F(NameEntry, TheFaceComesFromTheFaceCellLoader) {
    Open();
    EXPECT_EQ(scene->Face.ScanLine(20)[20], 10 + 5);
    EXPECT_TRUE(scene->Face.Transparent);
    scene.reset();
    Hero().SetFace("Faces", -1);
    scene = std::make_unique<TVyrNameScene>();
    VyrNameScene = scene.get();
    VyrgScenePort->SetupNameEntry(1, 0, false);
    Frame();
    EXPECT_TRUE(scene->Started);
    EXPECT_EQ(scene->Face.Width(), 48);
    EXPECT_EQ(scene->Face.ScanLine(20)[20], 0);
    Hero().SetFace("Gone", 0);
    scene->Reset();
    VyrgScenePort->SetupNameEntry(1, 0, false);
    try {
        Frame();
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Gone"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(scene->Started);
}

TEST_F(NameEntry, AnUnknownHeroRaisesTheHeroError) {
    Prepare();
    VyrgScenePort->SetupNameEntry(7, 0, false);
    EXPECT_THROW(Frame(), EVornError);
}

}  // namespace
