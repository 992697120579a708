#include "VORN_RT/scenes/GameMain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Random.h"
#include "TestFolder.h"
#include "support/AudioFixtures.h"
#include "support/BattlerCells.h"
#include "support/FakeGlyphs.h"
#include "support/HeadlessTest.h"
#include "support/ScriptedRun.h"
#include "support/TitleShot.h"
#include "GameRun.h"
#include "RuntimeBinary.h"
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
            VyrBattleScene->TroopId = 5;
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
            EXPECT_EQ(VyrBattleScene->TroopId, 0);
            EXPECT_EQ(VyrMenuScene->FromBoard->ScanLine(100)[100], 0);
            EXPECT_NE(VyrDebugScene->FromBoard->ScanLine(100)[100], 0);
            EXPECT_TRUE(AllBlack(h->Presented().back()));
        }
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(31, hook)), 0);
    EXPECT_TRUE(checked);
    EXPECT_GT(restartPresent, 0);
}

// F12 inside the editor: the game reset drops its windows, so the next
// opening starts afresh, while its place survives.
TEST_F(GameMainRun, F12InsideTheDebugEditorDropsItsWindowsAndKeepsItsPlace) {
    bool checked = false;
    auto hook = [&](int64_t f) {
        if (f == demo_path::kMapShown) VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
        if (f == demo_path::kMapShown + 20) {
            EXPECT_TRUE(VyrDebugScene->Started);
            VyrDebugState.RightIndex = 4;
            h->Press(vk::F(12));
        }
        if (f == demo_path::kMapShown + 21) h->Release(vk::F(12));
        if (f == demo_path::kMapShown + 25) {
            checked = true;
            EXPECT_FALSE(VyrDebugScene->Started);
            EXPECT_FALSE(VyrDebugScene->LeftWindow->IsCreated());
            EXPECT_FALSE(VyrDebugScene->RightWindow->IsCreated());
            EXPECT_EQ(VyrDebugState.RightIndex, 4);
        }
    };
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, QuitAt(demo_path::kMapShown + 26, hook)), 0);
    EXPECT_TRUE(checked);
    VyrDebugState = TVyrDebugState();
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
            EXPECT_EQ(VyrBattleScene->TroopId, 1);
            EXPECT_EQ(VyrBattleScene->FormationMode, 0);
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

// The demo's battle-test party at its listed levels, Aren with the sword, at
// full HP; 99 of each item usable in battle, over item ids with a gap.
TEST_F(GameMainRun, BattleTestSetsUpItsPartyAndItems) {
    {
        TGameBuilder builder;
        builder.DataBase.LoadFromGameFolder(game);
        TVyrItemItem& ether = *builder.DataBase.Item->GetOrCreate(4);
        ether.Name = "Ether";
        ether.Kind = 6;
        builder.WriteDatabase(game);
    }
    bool seen = false;
    auto hook = [&](int64_t) {
        if (seen || VyrgSystem->SceneId != TVyrgSystem::sceneBattle) return;
        seen = true;
        TVyrgPartyInfo& party = *VyrgPartyInfo;
        ASSERT_EQ(party.MemberCount(), 2);
        for (int32_t i = 0; i < 2; ++i) {
            const TVyrgPlayerItem& m = *party.GetMember(i);
            EXPECT_EQ(m.Level, 3);
            EXPECT_EQ(m.Hp, m.MaxHp());
        }
        EXPECT_EQ(party.GetMember(0)->EquipmentAt(0), kDemoSword);
        EXPECT_EQ(party.ItemCount(kDemoSword), 0);
        EXPECT_EQ(party.ItemCount(kDemoPotion), 99);
        EXPECT_EQ(party.ItemCount(4), 99);
        VyrgSystem->SceneId = TVyrgSystem::sceneMap;
    };
    EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "1", "0", "0", "0"}, hook), 0);
    EXPECT_TRUE(seen);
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

// VORN_SEED replaces the time of day as the seed; a value that is no 32-bit
// decimal number stops the start with a message naming it.
TEST_F(GameMainRun, TheSeedComesFromVornSeed) {
    // The sequence at the first frame, after the start-up's own draws.
    auto sequenceWith = [&](const char* seed) {
        uint32_t seen = 0;
        ::setenv("VORN_SEED", seed, 1);
        EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, [&](int64_t f) {
                      if (f == 1) seen = RandSeed;
                      if (f == 2) h->RequestClose();
                  }),
                  0);
        return seen;
    };
    const uint32_t first = sequenceWith("12345");
    EXPECT_EQ(sequenceWith("12345"), first);
    EXPECT_NE(sequenceWith("54321"), first);
    ::setenv("VORN_SEED", "12a", 1);
    EXPECT_EQ(Run({"TestPlay", "ShowTitle", "Window"}, nullptr), 1);
    ::unsetenv("VORN_SEED");
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_NE(h->Messages()[0].Text.find("VORN_SEED"), std::string::npos);
    EXPECT_NE(h->Messages()[0].Text.find("12a"), std::string::npos);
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
    // The battle opens with the backdrop it names, so both have to exist.
    const std::string meadow = game + "Backdrop/" + MakeBackdrop(game) + ".png";
    for (const char* name : {"Plain", "Arena"})
        std::filesystem::copy_file(meadow, game + "Backdrop/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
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
// by a script: the demo's title, its picture around the choice window and
// the three choices written in it (Continue too, for the demo's save).
TEST_F(RuntimeBinary, PlaysTheDemoFolderFromAScript) {
    const std::string file = folder.Path() + "shot.ppm";
    EXPECT_EQ(Play(demo_path::Shot(demo_path::kTitleReady, file) + "at " +
                   std::to_string(demo_path::kTitleReady + 1) + " quit\n"),
              0);
    TShot shot;
    ASSERT_TRUE(shot.Read(file));
    const TRect window = TitleChoiceWindow(std::string("New Game").size());
    EXPECT_TRUE(ShowsPictureAround(shot, game + "Title/Dawn.png", window));
    for (int32_t row = 0; row < 3; ++row) EXPECT_GT(InkInChoiceRow(shot, window, row), 10) << row;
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

void Tap(std::string& script, int64_t frame, const char* key) { script += demo_path::Tap(frame, key); }

using demo_path::OnMap;
std::string ShotOnMap(int64_t f, const std::string& file) { return demo_path::Shot(OnMap(f), file); }

void AnswerTheWelcome(std::string& script) { script += demo_path::AnswerTheWelcome(); }

// The welcome on the start map, answered as a player would: the second
// choice, 42 typed in with the arrows, a confirmation; the last message
// shows both answers and the clock runs from 0:42.
TEST_F(RuntimeBinary, ThePlayerAnswersTheWelcomeOnTheMap) {
    const std::string welcome = folder.Path() + "welcome.ppm", answer = folder.Path() + "answer.ppm";
    std::string script = ShotOnMap(100, welcome);
    AnswerTheWelcome(script);
    script += ShotOnMap(210, answer) + "at " + std::to_string(OnMap(211)) + " quit\n";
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
    EXPECT_FALSE(ShowsMessageText(first, {{80, 8, "Choice 2; the timer runs 42 seconds.", 0}}));
    EXPECT_TRUE(ShowsMessageText(last, {{80, 8, "Choice 2; the timer runs 42 seconds.", 0}}));
    EXPECT_TRUE(ShowsTimer(last, 42));
    EXPECT_FALSE(ShowsTimer(first, 42));
}

// An answer of 0 seconds, the number confirmed as it stands: the welcome says
// so, and the clock's own countdown runs on, a few seconds under its start.
TEST_F(RuntimeBinary, AnAnswerOfNoSecondsKeepsTheClocksTime) {
    const std::string answer = folder.Path() + "answer.ppm";
    std::string script = demo_path::NewGameKeys();
    Tap(script, OnMap(102), "Down");
    Tap(script, OnMap(106), "Return");
    Tap(script, OnMap(168), "Return");
    script += ShotOnMap(210, answer) + "at " + std::to_string(OnMap(211)) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot last;
    ASSERT_TRUE(last.Read(answer));
    Graphic();
    EXPECT_TRUE(ShowsMessageText(last, {{80, 8, kDemoKeepTimeText, 0}}));
    EXPECT_FALSE(ShowsTimer(last, 0));
    int32_t shown = -1;
    for (int32_t seconds = kDemoClockSeconds; seconds > kDemoClockSeconds - 10 && shown < 0; --seconds)
        if (ShowsTimer(last, seconds)) shown = seconds;
    EXPECT_GT(shown, 0) << "no countdown from the clock's time";
}

// Test play's editor on the map, as a player opens it: F9 shows the block
// that holds the lamp's switch, two decisions flip it, two cancels return to
// the map, and F9 opens the same block and row again.
class DebugOnTheMap : public RuntimeBinary {
protected:
    std::string script = demo_path::NewGameKeys();  // a new game at the title first
    void At(int64_t frame, const std::string& command) { script += "at " + std::to_string(frame) + " " + command + "\n"; }
    void Tap(int64_t frame, const char* key) {
        At(frame, std::string("press ") + key);
        At(frame + 2, std::string("release ") + key);
    }
    // The lamp's row (the block's last) in the right window, with On or off.
    bool ShowsLampRow(const TShot& shot, bool on) {
        const std::string state = on ? "[ ON ]" : std::string("[\x01OFF\x01]");
        char label[32];
        std::snprintf(label, sizeof label, "%.4d:%s", kDemoLampSwitch, kDemoLampSwitchName);
        const int32_t y = 16 * ((kDemoLampSwitch - 1) % 10) + 8;
        return ShowsText(shot, 96, 32, {{8, y, label, 0}, {180, y, state, 0}});
    }
    bool ShowsFirstBlock(const TShot& shot) {
        return ShowsText(shot, 0, 32, {{8, 8, "S\x01[\x01" "0001-0010\x01]", 0}});
    }
};

TEST_F(DebugOnTheMap, F9EditsTheLampSwitchAndReturnsToTheMap) {
    const std::string path = folder.Path();
    const int64_t open = demo_path::kMapShown + 5;
    Tap(open, "F9");
    At(open + 10, "shot " + path + "opened.ppm");
    Tap(open + 12, "Return");  // into the right window
    Tap(open + 16, "Up");      // its last row: the lamp
    Tap(open + 20, "Return");  // flipped
    At(open + 26, "shot " + path + "flipped.ppm");
    Tap(open + 28, "Escape");
    Tap(open + 32, "Escape");  // back to the map
    At(open + 80, "shot " + path + "map.ppm");
    Tap(open + 82, "F9");
    At(open + 92, "shot " + path + "again.ppm");
    Tap(open + 94, "Down");  // the left window holds the input again
    At(open + 100, "shot " + path + "moved.ppm");
    At(open + 101, "quit");
    ASSERT_EQ(Play(script), 0);
    Graphic();
    TShot opened, flipped, map, again, moved;
    ASSERT_TRUE(opened.Read(path + "opened.ppm"));
    ASSERT_TRUE(flipped.Read(path + "flipped.ppm"));
    ASSERT_TRUE(map.Read(path + "map.ppm"));
    ASSERT_TRUE(again.Read(path + "again.ppm"));
    ASSERT_TRUE(moved.Read(path + "moved.ppm"));
    EXPECT_TRUE(ShowsFirstBlock(opened));
    const bool wasOn = ShowsLampRow(opened, true);
    EXPECT_NE(wasOn, ShowsLampRow(opened, false));
    EXPECT_TRUE(ShowsLampRow(flipped, !wasOn));
    EXPECT_FALSE(ShowsFirstBlock(map));
    EXPECT_TRUE(ShowsFirstBlock(again));
    EXPECT_TRUE(ShowsLampRow(again, !wasOn) || ShowsLampRow(again, wasOn));  // the lamplighter may have lit it again
    EXPECT_TRUE(ShowsText(moved, 0, 32, {{8, 24, "S\x01[\x01" "0011-0020\x01]", 0}}));
}

// Right from the last switch page gives the variables; the value window
// edits variable 2 and the right window shows the new value.
TEST_F(DebugOnTheMap, TheValueWindowEditsAVariable) {
    const std::string path = folder.Path();
    const int64_t open = demo_path::kMapShown + 5;
    Tap(open, "F9");
    Tap(open + 10, "Right");   // the only switch page was the last: variables
    Tap(open + 14, "Return");  // into the right window
    Tap(open + 18, "Down");    // variable 2
    At(open + 21, "shot " + path + "listed.ppm");
    Tap(open + 22, "Return");  // the value window, on its last digit
    Tap(open + 26, "Left");
    Tap(open + 30, "Up");      // + 10
    Tap(open + 34, "Return");  // written
    At(open + 40, "shot " + path + "edited.ppm");
    At(open + 41, "quit");
    ASSERT_EQ(Play(script), 0);
    Graphic();
    TShot listed, edited;
    ASSERT_TRUE(listed.Read(path + "listed.ppm"));
    ASSERT_TRUE(edited.Read(path + "edited.ppm"));
    EXPECT_TRUE(ShowsText(edited, 0, 32, {{8, 8, "V\x01[\x01" "0001-0010\x01]", 0}}));
    // The demo's own scripts have given the number a value by now: the
    // listed value is the one with the most digits whose glyphs all show.
    auto value = [&](const TShot& shot, int32_t& found) {
        std::string best;
        for (int32_t n = -9999; n <= 9999; ++n) {
            char text[16];
            std::snprintf(text, sizeof text, "%8d", n);
            const std::string shown = std::to_string(n);
            if (shown.size() > best.size() && ShowsText(shot, 96, 32, {{168, 24, text, 0}})) {
                best = shown;
                found = n;
            }
        }
        return !best.empty();
    };
    int32_t before = 0, after = 0;
    ASSERT_TRUE(value(listed, before));
    ASSERT_TRUE(value(edited, after));
    EXPECT_TRUE(ShowsText(edited, 96, 32, {{8, 24, "0002:Seconds", 0}}));
    const int32_t magnitude = std::abs(before), tens = magnitude / 10 % 10;
    const int32_t raised = magnitude - tens * 10 + (tens + 1) % 10 * 10;
    EXPECT_EQ(after, before < 0 ? -raised : raised);
}

// The sign beside the start, reached as a player reaches it: the welcome
// answered, the sage heard, two steps right, a turn up, the action key, "Yes". The party's
// sprite leaves the start tile for the tile below the sign and stays there, the question
// shows with its answers, and after the transition the grove is on the
// screen with the emblem at its place.
TEST_F(RuntimeBinary, TheSignTakesThePartyToTheGrove) {
    const std::string start = folder.Path() + "start.ppm", walked = folder.Path() + "walked.ppm",
                      asked = folder.Path() + "asked.ppm", grove = folder.Path() + "grove.ppm";
    std::string script;
    auto tap = [&](int64_t frame, const char* key) { Tap(script, OnMap(frame), key); };
    AnswerTheWelcome(script);
    script += demo_path::HearTheSage();
    script += ShotOnMap(380, start);
    tap(382, "Right");
    tap(396, "Right");
    script += ShotOnMap(410, walked);
    tap(422, "Up");
    tap(430, "Return");
    script += ShotOnMap(470, asked);
    tap(472, "Return");
    script += ShotOnMap(620, grove) + "at " + std::to_string(OnMap(621)) + " quit\n";
    ASSERT_EQ(TScriptedRun(game, config).Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script),
                                        {"TestPlay", "ShowTitle", "Window"}, {"VORN_SEED=1"}),
              0);
    TShot a, b, c, d;
    ASSERT_TRUE(a.Read(start));
    ASSERT_TRUE(b.Read(walked));
    ASSERT_TRUE(c.Read(asked));
    ASSERT_TRUE(d.Read(grove));
    // The 16 x 24 block of a walker standing on tile (X, Y).
    auto block = [](const TShot& shot, int32_t tx, int32_t ty) {
        std::vector<uint8_t> rgb;
        for (int32_t y = ty * 16 - 8; y < ty * 16 + 16; ++y)
            for (int32_t x = tx * 16; x < tx * 16 + 16; ++x)
                for (int32_t k = 0; k < 3; ++k) rgb.push_back(shot.Rgb[(static_cast<size_t>(y) * shot.Width + x) * 3 + k]);
        return rgb;
    };
    const int32_t startX = 9, startY = 7;
    EXPECT_NE(block(a, startX, startY), block(b, startX, startY));
    EXPECT_NE(block(a, kDemoSignX, startY), block(b, kDemoSignX, startY));
    EXPECT_EQ(block(a, 4, startY), block(b, 4, startY));  // road without a walker
    // The party stays below the sign and faces it: the sign stands in the way.
    EXPECT_NE(block(c, kDemoSignX, startY), block(a, kDemoSignX, startY));
    Graphic();
    EXPECT_TRUE(ShowsMessageText(c, {{8, 8, kDemoSignText, 0},
                                     {8, 24, std::string("  ") + kDemoYesNo[0], 0},
                                     {8, 40, std::string("  ") + kDemoYesNo[1], 0}}));
    // The grove's pond lies where the meadow has grass.
    EXPECT_NE(block(b, 15, 11), block(d, 15, 11));
    // The emblem centred on its place: the shield's cloth left, right and
    // below the hole in the middle, the map through the hole and beside it.
    auto pixel = [](const TShot& shot, int32_t x, int32_t y) {
        const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
        return std::vector<uint8_t>(shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at),
                                    shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
    };
    const int32_t cx = kDemoGrovePictureX, cy = kDemoGrovePictureY;
    const auto cloth = pixel(d, cx + 20, cy);
    EXPECT_EQ(pixel(d, cx - 21, cy), cloth);
    EXPECT_EQ(pixel(d, cx, cy + 20), cloth);
    EXPECT_NE(pixel(d, cx, cy), cloth);
    EXPECT_NE(pixel(d, cx + 50, cy), cloth);
}

// The menu as a player uses it: after the welcome and the sage, the party
// walks into the brambles (Aren loses 50 HP), Escape opens the menu with
// the gold and both members, a Potion heals Aren by 20 and Mira's Mend heals
// him further for its SP cost; Quit, Yes goes back to the title.
TEST_F(RuntimeBinary, ThePlayerHealsInTheMenuAndQuitsToTheTitle) {
    const std::string path = folder.Path();
    using namespace demo_path;
    std::string script = demo_path::AnswerTheWelcome() + HearTheSage() + WalkIntoTheBrambles() + CloseTheBramblesMessage() +
                         OpenTheMenu() + Shot(kMenuOpen, path + "menu.ppm") + UsePotionOnAren() +
                         Shot(kPotionUsed, path + "potion.ppm") + BackToTheCommands(kPotionUsed) +
                         MendFromMiraOnAren(kMendFrom) + Shot(kMendUsed, path + "mend.ppm") +
                         BackToTheCommands(kMendUsed) + QuitToTheTitle(kQuitFrom, 2) +
                         Shot(kQuitFrom + 155, path + "title.ppm") + "at " + std::to_string(kQuitFrom + 156) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot menu, potion, mend, title;
    ASSERT_TRUE(menu.Read(path + "menu.ppm"));
    ASSERT_TRUE(potion.Read(path + "potion.ppm"));
    ASSERT_TRUE(mend.Read(path + "mend.ppm"));
    ASSERT_TRUE(title.Read(path + "title.ppm"));
    TVyrDataBase db;
    db.LoadFromGameFolder(game);
    const int32_t level = 3;  // the sage's two levels
    const int32_t arenHp = db.Player->Find(1)->GetParam(0, level), miraHp = db.Player->Find(kDemoMira)->GetParam(0, level);
    const int32_t arenSp = db.Player->Find(1)->GetParam(1, level), miraSp = db.Player->Find(kDemoMira)->GetParam(1, level);
    auto number = [](const char* format, int32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    Graphic();
    // The commands, the gold and both members with Aren scratched.
    EXPECT_TRUE(ShowsText(menu, 0, 0, {{8, 8, "Item", 0}, {8, 24, "Skill", 0}, {8, 40, "Row", 0}, {8, 56, "Wait OFF", 0},
                                      {8, 72, "Save", 0}, {8, 88, "Equip", 0}, {8, 104, "Status", 0},
                                      {8, 120, "Order", 0}, {8, 136, "Quit", 0}}));
    EXPECT_TRUE(ShowsText(menu, 0, 208, {{38, 8, "   100", 0}, {74, 8, "G", 1}}));
    const int32_t scratched = arenHp - kDemoBramblesDamage;
    EXPECT_TRUE(ShowsText(menu, 88, 0, {{64, 8, "Aren", 0}, {76, 24, number("%2d", level), 0},
                                       {170, 24, number("%4d", scratched), 0}, {194, 24, number("/%4d", arenHp), 0},
                                       {64, 66, "Mira", 0}, {170, 82, number("%4d", miraHp), 0},
                                       {170, 98, number("%4d", miraSp), 0}}));
    // The target window: Aren 20 higher, two potions left.
    const int32_t potioned = scratched + kDemoPotionHeal;
    EXPECT_TRUE(ShowsText(potion, 136, 0, {{64, 8, "Aren", 0}, {122, 24, number("%4d", potioned), 0},
                                          {128, 40, number("%3d", arenSp), 0}}));
    EXPECT_TRUE(ShowsText(potion, 0, 32, {{116, 8, number("%2d", 2), 0}}));
    EXPECT_TRUE(ShowsText(potion, 0, 0, {{8, 8, "Potion", 0}}));
    // Mend: Mira pays its cost, Aren gains its heal.
    EXPECT_TRUE(ShowsText(mend, 136, 0, {{122, 24, number("%4d", potioned + kDemoMendHeal), 0},
                                        {128, 98, number("%3d", miraSp - kDemoMendCost), 0}}));
    EXPECT_FALSE(ShowsText(mend, 136, 0, {{128, 98, number("%3d", miraSp), 0}}));
    EXPECT_TRUE(ShowsText(mend, 0, 0, {{8, 8, "Mend", 0}}));
    // Back at the title with its window.
    EXPECT_TRUE(ShowsText(title, 128, 148, {{8, 8, "New Game", 0}}));
    EXPECT_FALSE(ShowsText(title, 0, 0, {{8, 8, "Item", 0}}));
}

// The guest book below the start, signed as a player signs it: the welcome
// and the sage heard, a turn down, the action key, "Yes"; the grid on the
// letters page, "Kai" typed (nine empty cells left), done, and the book
// greets the hero by the new name.
TEST_F(RuntimeBinary, TheGuestBookTakesANewName) {
    const std::string path = folder.Path();
    std::string script;
    auto tap = [&](int64_t frame, const char* key) { Tap(script, OnMap(frame), key); };
    AnswerTheWelcome(script);
    script += demo_path::HearTheSage();
    int64_t f = demo_path::kGuestBookAsked;
    tap(f - 48, "Down");
    tap(f - 40, "Return");
    tap(f + 2, "Return");  // yes
    f = demo_path::kNameEntryShown;
    script += ShotOnMap(f, path + "grid.ppm");
    // K (column 0, row 2), a (5, 0), i (8, 1), then up twice onto done.
    for (const char* key : {"Down", "Down", "Return", "Up", "Up", "Right", "Right", "Right", "Right", "Right", "Return",
                            "Down", "Right", "Right", "Right", "Return"}) {
        f += 4;
        tap(f, key);
    }
    script += ShotOnMap(f + 4, path + "typed.ppm");
    for (const char* key : {"Up", "Up", "Return"}) {
        f += 4;
        tap(f, key);
    }
    script += ShotOnMap(f + demo_path::kNameEntryToGreeting, path + "greeted.ppm") + "at " +
              std::to_string(OnMap(f + demo_path::kNameEntryToGreeting + 1)) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot grid, typed, greeted;
    ASSERT_TRUE(grid.Read(path + "grid.ppm"));
    ASSERT_TRUE(typed.Read(path + "typed.ppm"));
    ASSERT_TRUE(greeted.Read(path + "greeted.ppm"));
    Graphic();
    // The grid's contents start at (40, 80), the name view's at (96, 40).
    const TTexts letters = {{8, 8, "A", 0}, {14 + 24 * 9, 8, "e", 0}, {8, 104, "0", 0}, {158, 136, "<Symbol>", 0},
                            {206, 136, "<Done>", 0}};
    EXPECT_TRUE(ShowsText(grid, 32, 72, letters));
    TTexts view = {{48, 8, "K", 0}, {56, 8, "a", 0}, {64, 8, "i", 0}};
    for (int32_t i = 3; i < 12; ++i) view.emplace_back(48 + 8 * i, 8, "_", 0);
    EXPECT_TRUE(ShowsText(typed, 96, 40, view));
    EXPECT_FALSE(ShowsText(grid, 96, 40, view));
    EXPECT_TRUE(ShowsMessageText(greeted, {{8, 8, "Welcome, Kai!", 0}}));
}

// The battle test of the demo as a player starts it, with a fixed seed: the
// meadow backdrop, each enemy at its place, each hero's standing pose at its
// home, and the floating bat bobbing between two shots.
TEST_F(RuntimeBinary, TheBattleTestShowsTheTroopAndTheParty) {
    const std::string first = folder.Path() + "first.ppm", second = folder.Path() + "second.ppm";
    ASSERT_EQ(TScriptedRun(game, config)
                  .Run(VORN_RT_EXECUTABLE,
                       folder.Write("script.txt", "at 90 shot " + first + "\nat 122 shot " + second + "\nat 125 quit\n"),
                       {"BattleTest", "HideTitle", "Window", "1", "0", "0", "0"}, {"VORN_SEED=1"}),
              0);
    TShot a, b;
    ASSERT_TRUE(a.Read(first));
    ASSERT_TRUE(b.Read(second));
    SetGamePath(game);
    TNimbraSheet backdrop;
    backdrop.AutoSize = true;
    backdrop.LoadFromFile(FindAssetFile("Meadow", "Backdrop", ImageExtensions), true);
    board.SetSize(320, 240);
    board.DrawSheet(0, 0, backdrop, backdrop.GetBounds());
    auto rgbAt = [](const TShot& shot, int32_t x, int32_t y) {
        const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
        return std::array<uint8_t, 3>{shot.Rgb[at], shot.Rgb[at + 1], shot.Rgb[at + 2]};
    };
    auto backdropAt = [&](int32_t x, int32_t y) {
        std::array<uint8_t, 3> rgb;
        WidenRgb565(board.ScanLine(y)[x], rgb.data());
        return rgb;
    };
    for (auto [x, y] : {std::pair{2, 2}, std::pair{318, 2}, std::pair{160, 30}, std::pair{316, 150}, std::pair{5, 120}})
        EXPECT_EQ(rgbAt(a, x, y), backdropAt(x, y)) << x << "," << y;
    for (const TDemoPlacement& p : kDemoTroopMembers)
        EXPECT_NE(rgbAt(a, p.X, p.Y), backdropAt(p.X, p.Y)) << "monster " << p.Monster;
    // Each hero stands at its battle position less the front row's 24, in a
    // cell of his sheet's standing row, not lying as the dead do.
    auto screen = [&](int32_t x, int32_t y) -> int32_t {
        if (x < 0 || y < 0 || x >= a.Width || y >= a.Height) return -1;
        const std::array<uint8_t, 3> rgb = rgbAt(a, x, y);
        return ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3);
    };
    const std::pair<TDemoHeroPlace, const char*> heroes[] = {{kDemoHeroPlaces[0], "Aren"},
                                                             {kDemoHeroPlaces[1], "Mira"}};
    for (const auto& [hero, name] : heroes) {
        TBitmap sheet;
        LoadImageFile(sheet, FindAssetFile(name, "BattleCharSet", ImageExtensions));
        EXPECT_GT(PoseCellMatch(sheet, 0, false, hero.X - 24, hero.Y, screen), 0.95) << name;
        EXPECT_LT(PoseCellMatch(sheet, 4, false, hero.X - 24, hero.Y, screen), 0.5) << name;
    }
    // The bat's top edge in its own column moves with its bobbing.
    const TDemoPlacement bat = kDemoTroopMembers[1];
    ASSERT_EQ(bat.Monster, kDemoBat);
    auto top = [&](const TShot& shot) {
        for (int32_t y = 40; y < bat.Y; ++y)
            if (rgbAt(shot, bat.X, y) != backdropAt(bat.X, y)) return y;
        return -1;
    };
    EXPECT_NE(top(a), -1);
    EXPECT_NE(top(a), top(b));
}

// After the welcome the sage speaks: his message, then the party's level-up
// pages (Aren reaches level 3 and learns Heal; Mira, who has just joined,
// reaches level 3), each confirmed with Return.
TEST_F(RuntimeBinary, TheSageRaisesThePartysLevelAfterTheWelcome) {
    std::string script;
    AnswerTheWelcome(script);
    Tap(script, OnMap(210), "Return");
    const std::string shots[3] = {folder.Path() + "sage.ppm", folder.Path() + "aren.ppm", folder.Path() + "mira.ppm"};
    for (int32_t i = 0; i < 3; ++i) {
        script += ShotOnMap(250 + 40 * i, shots[i]);
        Tap(script, OnMap(252 + 40 * i), "Return");
    }
    script += "at " + std::to_string(OnMap(380)) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot sage, aren, mira;
    ASSERT_TRUE(sage.Read(shots[0]));
    ASSERT_TRUE(aren.Read(shots[1]));
    ASSERT_TRUE(mira.Read(shots[2]));
    Graphic();
    // The byte 1 around the level is a half-width space.
    // His face on the left, so his name and words start at x 80; the
    // level-ups that follow have no face.
    EXPECT_TRUE(ShowsMessageText(sage, {{80, 8, "Sage:", 1}, {80, 24, kDemoSageText, 0}}));
    EXPECT_TRUE(ShowsMessageText(aren, {{8, 8, "Aren  Level\x01" "3\x01reached.", 0}, {8, 24, "Heal learned.", 0}}));
    EXPECT_TRUE(ShowsMessageText(mira, {{8, 8, "Mira  Level\x01" "3\x01reached.", 0}}));
    EXPECT_FALSE(ShowsMessageText(mira, {{8, 24, "Heal learned.", 0}}));
}
#endif

}  // namespace
