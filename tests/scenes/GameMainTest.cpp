#include "VORN_RT/scenes/GameMain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Ini.h"
#include "TestFolder.h"
#include "support/AudioFixtures.h"
#include "support/FakeGlyphs.h"
#include "support/GameRun.h"
#include "support/HeadlessTest.h"
#include "support/ScriptedRun.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/GameBuilder.h"

namespace {

TEST(GameMainNames, GameFolderNameIsTheLastComponentWithOrWithoutSeparator) {
    const struct {
        const char* Path;
        const char* Name;
    } cases[] = {{"/home/ann/Quest/", "Quest"}, {"/home/ann/Quest", "Quest"}, {"/Quest//", "Quest"}, {"/", ""}};
    for (const auto& c : cases) EXPECT_EQ(LastFolderName(c.Path), c.Name) << c.Path;
}

TEST_F(GameMainRun, CommandLineSetsTheRunFlags) {
    const struct {
        std::vector<std::string> Arguments;
        bool TestPlay, Logo, Title, FullScreen;
    } cases[] = {
        {{}, false, true, true, true},
        {{"TestPlay", "HideTitle", "Window"}, true, false, false, false},
        {{"testplay", "ShowTitle", "window"}, false, true, true, true},
        {{"TestPlay", "hidetitle", "Window"}, true, false, true, false},
    };
    for (const auto& c : cases) {
        bool fullScreen = false;
        EXPECT_EQ(Run(c.Arguments, QuitAt(1, [&](int64_t) { fullScreen = h->VideoMode().FullScreen; })), 0);
        EXPECT_FALSE(BattleTestMode);
        EXPECT_EQ(TestPlayMode, c.TestPlay);
        EXPECT_EQ(ShowLogo, c.Logo);
        EXPECT_EQ(ShowTitleScreen, c.Title);
        EXPECT_EQ(fullScreen, c.FullScreen);
        EXPECT_EQ(GameFolderName, "Demo");
    }
}

TEST_F(GameMainRun, MissingRuntimePackageShowsItsMessageAndOpensNoWindow) {
    std::filesystem::remove_all(config);
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, nullptr), kExitNoPackage);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0].Title, "Vorncraft");
    EXPECT_EQ(h->Messages()[0].Text, "The Vorncraft Runtime Package is not present or not registered.");
    EXPECT_FALSE(h->HasWindow());
    EXPECT_EQ(h->PresentCount(), 0);
}

TEST_F(GameMainRun, FullPackageFlagNeedsNoRuntimePackage) {
    std::filesystem::remove_all(config);
    TIniFile(game + "VORN_RT.ini").WriteBool("VORN_RT", "FullPackageFlag", true);
    std::filesystem::rename(package + "System", game + "System");
    std::filesystem::rename(package + "System2", game + "System2");
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(3)), 0);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_F(GameMainRun, StartUpCreatesEverythingAndFirstPresentsBlack) {
    bool checked = false;
    auto check = [&](int64_t f) {
        if (f != 1) return;
        checked = true;
        EXPECT_NE(MultiInput, nullptr);
        ASSERT_NE(VyrMapTree, nullptr);
        EXPECT_EQ(VyrMapTree->StartPosition.MapOf(0), 1);
        ASSERT_NE(VyrMap, nullptr);
        ASSERT_NE(VyrSystem, nullptr);
        EXPECT_EQ(VyrSystem->TitleGraphic, "Dawn");
        ASSERT_NE(VyrgSystem, nullptr);
        EXPECT_EQ(VyrgSystem->Graphic().System.Width(), 160);  // the package's skin, found through the setting
        for (TVyrScene* s : std::initializer_list<TVyrScene*>{VyrFieldScene, VyrMenuScene, VyrBattleScene, VyrShopScene,
                                                              VyrNameScene, VyrSaveFileScene, VyrTitleScene,
                                                              VyrGameOverScene, VyrDebugScene})
            EXPECT_NE(s, nullptr);
        ASSERT_FALSE(h->Presented().empty());
        EXPECT_TRUE(AllBlack(h->Presented().front()));
        EXPECT_EQ(NimbraDraw->Screen()->Brightness, 0);
        EXPECT_EQ(NimbraDraw->FrameRate(), 60);
        EXPECT_EQ(NimbraDraw->MaxLag(), 20);
        EXPECT_TRUE(NimbraDraw->ScreenZoom());
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(2, check)), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(h->Caption(), kDemoGameTitle);
    EXPECT_EQ(VyrgSystem, nullptr);  // everything is freed with the form
    EXPECT_EQ(VyrMap, nullptr);
}

TEST_F(GameMainRun, IniWithoutGameTitleGivesUntitled) {
    std::filesystem::remove(game + "VORN_RT.ini");
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(1)), 0);
    EXPECT_EQ(h->Caption(), "Untitled");
    EXPECT_EQ(h->Title(), "Untitled");
}

// The first frame boundary inside the title's first update (its fade-in),
// with F12 held at start-up until a given frame or not at all.
TEST_F(GameMainRun, TitleStartsTwentyFramesAfterStartOrAfterF12IsReleased) {
    for (int64_t releaseAt : {0, 30}) {
        SCOPED_TRACE(releaseAt);
        int64_t titleFrame = 0;
        auto hold = [&] {
            if (releaseAt) h->Press(vk::F(12));
        };
        auto hook = [&](int64_t f) {
            if (f == releaseAt && releaseAt) h->Release(vk::F(12));
            if (!titleFrame && VyrTitleScene->Started) titleFrame = f;
        };
        EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(releaseAt + 25, hook), hold), 0);
        EXPECT_EQ(titleFrame, releaseAt + 21);
    }
}

TEST_F(GameMainRun, F12RestartsWithAudioStoppedAndEverySceneButDebugReset) {
    fixtures::Save(game + "Music/Hum.wav", fixtures::Wave16(1, 22050, fixtures::Sine(1, 22050, 22050 * 5, 440)));
    const TColor grey = RGBColor(100, 100, 100);
    bool checked = false;
    int64_t restartPresent = 0;
    auto hook = [&](int64_t f) {
        if (f == 25) {
            TVyrMusic hum;
            hum.Name = "Hum";
            VyrgSystem->PlayMusic(hum, true);
            EXPECT_EQ(SonvelIsMusicPlaying(), -1);
            VyrgSystem->SetSwitch(1, 1);
            VyrBattleScene->MonsterGroupId = 5;
            VyrMenuScene->FromBoard->FillRect(Rect(0, 0, 320, 240), grey);
            VyrDebugScene->FromBoard->FillRect(Rect(0, 0, 320, 240), grey);
            NimbraDraw->Screen()->FillRect(Rect(0, 0, 320, 240), grey);
            h->Press(vk::F(12));
        }
        if (f == 26) {
            h->Release(vk::F(12));
            restartPresent = h->PresentCount();
        }
        if (f == 30) {
            checked = true;
            EXPECT_EQ(SonvelIsMusicPlaying(), 0);
            EXPECT_EQ(VyrgSystem->GetSwitch(1), 0);
            EXPECT_EQ(VyrgSystem->SceneId, 0);  // waiting the 20 frames again
            EXPECT_EQ(VyrBattleScene->MonsterGroupId, 0);
            EXPECT_EQ(VyrMenuScene->FromBoard->ScanLine(100)[100], 0);
            EXPECT_NE(VyrDebugScene->FromBoard->ScanLine(100)[100], 0);
            EXPECT_TRUE(AllBlack(h->Presented().back()));
        }
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(31, hook)), 0);
    EXPECT_TRUE(checked);
    EXPECT_GT(restartPresent, 0);
}

// The title's first update is turned into a hand-over to the menu (Close: a
// close request comes with it), recording each update's frame.
class GameMainSceneSwitch : public GameMainRun {
protected:
    void TearDown() override {
        GameMainSceneHook = nullptr;
        GameMainRun::TearDown();
    }
    struct TUpdate {
        int64_t frame;
        uint8_t scene;
    };
    std::vector<TUpdate> RunSwitch(bool close) {
        std::vector<TUpdate> updates;
        GameMainSceneHook = [&, close](uint8_t scene) {
            updates.push_back({h->FrameNumber(), scene});
            if (!switched_ && scene == TVyrgSystem::sceneTitle) {
                switched_ = true;
                VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
                if (close) h->InjectClose();
            }
        };
        // Without the title screen the title's first update is over within
        // its five frames of fade-in.
        EXPECT_EQ(Run({"TestPlay", "HideTitle", "Window"}, QuitAt(40)), 0);
        return updates;
    }
    bool switched_ = false;
};

TEST_F(GameMainSceneSwitch, TheNextSceneRunsInTheSameFrameSlot) {
    auto updates = RunSwitch(false);
    auto menu = std::find_if(updates.begin(), updates.end(),
                             [](const TUpdate& u) { return u.scene == TVyrgSystem::sceneMenu; });
    ASSERT_NE(menu, updates.end());
    ASSERT_NE(menu, updates.begin());
    EXPECT_EQ((menu - 1)->scene, TVyrgSystem::sceneTitle);
    EXPECT_EQ((menu - 1)->frame, menu->frame);
    EXPECT_EQ(menu->frame, updates.front().frame);
}

TEST_F(GameMainSceneSwitch, TheSwitchingPassPumpsTheEvents) {
    auto updates = RunSwitch(true);
    ASSERT_TRUE(switched_);
    // The close is taken before the next scene's update could run.
    EXPECT_EQ(updates.back().scene, TVyrgSystem::sceneTitle);
    EXPECT_EQ(updates.back().frame, updates.front().frame);
}

// A frame 12 frames behind schedule is neither drawn nor presented; the loop
// catches up one frame per pass and presents again below 10. (The map's fade
// in is over by frame 40.)
TEST_F(GameMainRun, LaggingFramesAreNotPresented) {
    std::vector<int64_t> presents;
    auto hook = [&](int64_t f) {
        presents.push_back(h->PresentCount());
        if (f == 40) {
            NimbraDraw->ResetFrameTiming();
            h->AdvanceClock(200);
        }
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(50, hook)), 0);
    std::vector<int64_t> added;
    for (size_t i = 39; i < 46; ++i) added.push_back(presents[i] - presents[i - 1]);
    EXPECT_EQ(added, (std::vector<int64_t>{1, 0, 0, 0, 1, 1, 1}));
}

TEST_F(GameMainRun, BattleTestSetsUpTheBattleAndEndsWithIt) {
    TVyrMusic battle;
    int64_t battleFrame = 0;
    std::string backdrop;
    auto hook = [&](int64_t f) {
        if (!battleFrame && VyrgSystem->SceneId == TVyrgSystem::sceneBattle) {
            battleFrame = f;
            EXPECT_EQ(VyrBattleScene->MonsterGroupId, 1);
            EXPECT_EQ(VyrBattleScene->BackgroundMode, 0);
            EXPECT_EQ(VyrBattleScene->Condition, 2);
            EXPECT_EQ(VyrBattleScene->TerrainId, 1);
            EXPECT_TRUE(VyrBattleScene->EscapeAllowed);
            EXPECT_EQ(VyrgSystem->CurrentMusic.Name, VyrgSystem->BattleMusic().Name);
        }
        if (f == 30) VyrgSystem->SceneId = TVyrgSystem::sceneMap;  // the battle is over
    };
    EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "1", "0", "2", "1"}, hook), 0);
    EXPECT_EQ(battleFrame, 21);
    EXPECT_TRUE(BattleTestMode);
    EXPECT_TRUE(TestPlayMode);
    EXPECT_FALSE(ShowLogo);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_F(GameMainRun, BattleTestWithBadArgumentsEndsWithTheMonsterGroupMessage) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"BattleTest", "HideTitle", "Window", "1", "0", "x", "1"},
          std::vector<std::string>{"BattleTest", "HideTitle", "Window", "1", "0"},
          std::vector<std::string>{"BattleTest", "HideTitle", "Window", "1", "0", "0", "99999999999"}}) {
        EXPECT_EQ(Run(arguments, nullptr), 1);
        ASSERT_EQ(h->Messages().size(), 1u);
        EXPECT_EQ(h->Messages().back().Text, kBattleTestArgumentsMessage);
        EXPECT_EQ(h->Messages().back().Title, kDemoGameTitle);
    }
}

// With the battle settings' automatic placement on, background mode 0 takes
// the terrain's backdrop; a terrain that does not exist is a bad argument.
TEST_F(GameMainRun, BattleTestTakesTheTerrainsBackdrop) {
    {
        TVyrDataBase db;
        db.LoadFromFile(game + kDataBaseFileName);
        db.Battle->AutoPlacement = 1;
        db.Ground->ItemAt(0)->Backdrop = "Plain";
        db.System->BattleTestBackdrop = "Arena";
        TMemoryStream bytes;
        SaveDataBase(db, bytes);
        bytes.SaveToFile(game + kDataBaseFileName);
    }
    const struct {
        const char* Mode;
        const char* Terrain;
        const char* Backdrop;
    } cases[] = {{"0", "1", "Plain"}, {"1", "1", "Arena"}, {"0", "0", "Arena"}};
    for (const auto& c : cases) {
        std::string backdrop;
        auto hook = [&](int64_t f) {
            if (f == 21) {
                backdrop = VyrBattleScene->BackdropName;
                VyrgSystem->SceneId = TVyrgSystem::sceneMap;
            }
        };
        EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "1", c.Mode, "0", c.Terrain}, hook), 0);
        EXPECT_EQ(backdrop, c.Backdrop) << c.Mode << " " << c.Terrain;
    }
    EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "1", "0", "0", "7"}, nullptr), 1);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0].Text, kBattleTestArgumentsMessage);
}

TEST_F(GameMainRun, ADamagedDataBaseEndsWithAMessageNamingTheProblem) {
    std::ofstream(game + "VORN_RT.vdb", std::ios::binary) << "not a database";
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, nullptr), 1);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_FALSE(h->Messages()[0].Text.empty());
}

TEST_F(GameMainRun, ClosingTheWindowPresentsBlackTwiceAndEnds) {
    size_t before = 0;
    // The map draws a visible timer, so the frame in progress is not black.
    auto hook = [&](int64_t f) {
        if (f == 44) {
            VyrgPartyInfo->SetTimer(0, 90);
            VyrgPartyInfo->StartTimer(0, true, false);
        }
        if (f == 45) before = static_cast<size_t>(h->PresentCount());
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(45, hook)), 0);
    // The frame in progress is still presented, then the close presents black twice.
    ASSERT_EQ(static_cast<size_t>(h->PresentCount()), before + 3);
    const auto& shown = h->Presented();
    EXPECT_FALSE(AllBlack(shown[shown.size() - 3]));
    EXPECT_TRUE(AllBlack(shown[shown.size() - 2]));
    EXPECT_TRUE(AllBlack(shown.back()));
}

#ifdef VORN_RT_EXECUTABLE
// The real binary, started through a link in the demo game's folder, driven
// by a script.
class RuntimeBinary : public GameFolderTest {
protected:
    int Play(const std::string& script) {
        return TScriptedRun(game, config).Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script));
    }
    // The demo's system graphic as the runtime loads it; Glyphs nullptr: the
    // font back end the runtime draws its text with.
    TVyrSystemGraphic& Graphic(std::unique_ptr<TGlyphRasterizer> glyphs = nullptr) {
        SetGamePath(game);
        graphic = std::make_unique<TVyrSystemGraphic>(std::move(glyphs));
        graphic->Load(kDemoSystemName, kDemoSystem2Name, "");
        graphic->SetFont(0);
        board.SetSize(320, 240);
        graphic->Screen = &board;
        return *graphic;
    }
    // The board's rectangle (X, Y, W, H) equals the shot's there.
    static bool SameAsShot(const TNimbraBoard& b, const TShot& shot, int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) {
                uint8_t rgb[3];
                WidenRgb565(b.ScanLine(y)[x], rgb);
                const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
                if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            }
        return true;
    }
    // Timer 1 shows Seconds at the top left (with or without its colon).
    bool ShowsTimer(const TShot& shot, int32_t seconds) {
        for (int32_t frames : {seconds * 60, seconds * 60 + 59}) {
            board.Clear();
            graphic->DrawTimer(4, 4, frames);
            if (SameAsShot(board, shot, 0, 0, 48, 24)) return true;
        }
        return false;
    }
    // Every glyph pixel of the texts, drawn at their places in a bottom
    // message window, has its colour in the shot.
    bool ShowsMessageText(const TShot& shot, const std::vector<std::tuple<int32_t, int32_t, std::string, int32_t>>& texts) {
        TNimbraSheet sheet;
        sheet.SetSize(320, 80);
        sheet.Palette = graphic->System.Palette;
        sheet.UpdateColorTable();
        int32_t inked = 0;
        for (const auto& [x, y, text, colour] : texts) graphic->DrawText(sheet, x, y, text, colour);
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const uint8_t index = sheet.ScanLine(y)[x];
                if (index == 0) continue;
                ++inked;
                uint8_t rgb[3];
                WidenRgb565(sheet.ColorTable[index], rgb);
                const size_t at = (static_cast<size_t>(y + 160) * shot.Width + x) * 3;
                if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            }
        return inked > 0;
    }
    std::unique_ptr<TVyrSystemGraphic> graphic;
    TNimbraBoard board;
};

TEST_F(RuntimeBinary, PlaysTheDemoFolderFromAScript) {
    const std::string shot = folder.Path() + "shot.ppm";
    EXPECT_EQ(Play("at 25 shot " + shot + "\nat 30 quit\n"), 0);
    std::ifstream in(shot, std::ios::binary);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "P6");
    std::getline(in, header);
    EXPECT_EQ(header, "320 240");
    EXPECT_EQ(std::filesystem::file_size(shot), 15u + 320u * 240u * 3u);
}

// The demo's clock event works its time out once and starts timer 1 with it:
// the map shows it at the top left, and a second later a second less.
TEST_F(RuntimeBinary, TheDemoClockCountsDownOnTheMap) {
    const std::string first = folder.Path() + "first.ppm", second = folder.Path() + "second.ppm";
    const int64_t at = demo_path::kMapShown;
    ASSERT_EQ(Play(demo_path::NewGameKeys() + "at " + std::to_string(at) + " shot " + first + "\nat " +
                   std::to_string(at + 60) + " shot " + second + "\nat " + std::to_string(at + 61) + " quit\n"),
              0);
    Graphic(std::make_unique<TFakeRasterizer>());
    auto shows = [&](const TShot& shot, int32_t seconds) { return ShowsTimer(shot, seconds); };
    TShot a, b;
    ASSERT_TRUE(a.Read(first));
    ASSERT_TRUE(b.Read(second));
    EXPECT_TRUE(shows(a, kDemoClockSeconds));
    EXPECT_TRUE(shows(b, kDemoClockSeconds - 1));
    EXPECT_FALSE(shows(a, kDemoClockSeconds - 1));
}

// The welcome on the start map, answered as a player would: the second
// choice, 42 typed in with the arrows, a confirmation; the last message
// shows both answers and the clock runs from 0:42.
TEST_F(RuntimeBinary, ThePlayerAnswersTheWelcomeOnTheMap) {
    const std::string welcome = folder.Path() + "welcome.ppm", answer = folder.Path() + "answer.ppm";
    // The frames as they were counted from the map's first frame at 21.
    const int64_t map = demo_path::kOnStartMap - 21;
    std::string script = demo_path::NewGameKeys() + "at " + std::to_string(map + 100) + " shot " + welcome + "\n";
    auto tap = [&](int64_t frame, const char* key) {
        script += "at " + std::to_string(map + frame) + " press " + key + "\nat " + std::to_string(map + frame + 2) +
                  " release " + key + "\n";
    };
    tap(102, "Down");
    tap(106, "Return");
    for (int64_t f : {140, 144, 148, 152}) tap(f, "Up");
    tap(156, "Right");
    for (int64_t f : {160, 164}) tap(f, "Up");
    tap(168, "Return");
    script += "at " + std::to_string(map + 210) + " shot " + answer + "\nat " + std::to_string(map + 211) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot first, last;
    ASSERT_TRUE(first.Read(welcome));
    ASSERT_TRUE(last.Read(answer));
    Graphic();
    // With the face on the left the text starts at x 80; the choices are
    // indented by two blanks.
    const int32_t welcomeWidth = 6 * 7;
    EXPECT_TRUE(ShowsMessageText(first, {{80, 8, "Welcome", 4},
                                         {80 + welcomeWidth, 8, " to the meadow!", 0},
                                         {80, 24, std::string("  ") + kDemoChoiceTexts[0], 0},
                                         {80, 40, std::string("  ") + kDemoChoiceTexts[1], 0},
                                         {80, 56, std::string("  ") + kDemoChoiceTexts[2], 0}}));
    EXPECT_FALSE(ShowsMessageText(first, {{80, 8, "You chose 2 and 42 seconds.", 0}}));
    EXPECT_TRUE(ShowsMessageText(last, {{80, 8, "You chose 2 and 42 seconds.", 0}}));
    EXPECT_TRUE(ShowsTimer(last, 42));
    EXPECT_FALSE(ShowsTimer(first, 42));
}
#endif

}  // namespace
