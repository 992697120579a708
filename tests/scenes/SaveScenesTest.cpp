// The title, save/load and game-over scenes in the real main loop on the
// demo game, driven by keys as a player presses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "GameRun.h"
#include "support/ScriptedRun.h"

namespace fs = std::filesystem;

namespace {

class SaveScenes : public GameMainRun {
protected:
    void TearDown() override {
        GameMainSceneHook = nullptr;
        GameMainRun::TearDown();
    }
    // Taps Key (pressed for two frames) at Frame.
    void Tap(int64_t frame, int key) {
        keys_[frame].push_back({key, true});
        keys_[frame + 2].push_back({key, false});
    }
    void Hold(int64_t frame, int key) { keys_[frame].push_back({key, true}); }
    // The tapped keys, then Also, at every boundary; the window closes at Quit.
    int Play(int64_t quit, std::function<void(int64_t)> also = nullptr,
             std::vector<std::string> arguments = {"TestPlay", "ShowTitle", "Window"},
             const std::function<void()>& before = nullptr) {
        auto keys = [this, also](int64_t f) {
            if (auto it = keys_.find(f); it != keys_.end())
                for (const auto& [key, down] : it->second) down ? h->Press(key) : h->Release(key);
            if (also) also(f);
        };
        return Run(std::move(arguments), QuitAt(quit, keys), before);
    }
    // The first boundary at which Condition holds; 0 when it never does.
    int64_t FirstFrame(int64_t quit, const std::function<bool()>& condition,
                       std::vector<std::string> arguments = {"TestPlay", "ShowTitle", "Window"},
                       const std::function<void()>& before = nullptr) {
        int64_t found = 0;
        EXPECT_EQ(Play(quit, [&](int64_t f) {
                      if (!found && condition()) found = f;
                  }, std::move(arguments), before),
                  0);
        return found;
    }
    std::string Slot(int32_t n) const {
        char name[16];
        std::snprintf(name, sizeof name, "Save%.2d.vsd", n);
        return game + name;
    }
    static bool TitleReady() { return VyrTitleScene->Started && VyrTitleScene->ChoiceWindow->IsReady(); }
    static uint8_t Scene() { return VyrgSystem->SceneId; }

    std::map<int64_t, std::vector<std::pair<int, bool>>> keys_;
};

// When the choice window is first open: after the 20 frames of start-up,
// the fade-in with step 3 and the window's opening (test play); without the
// picture (HideTitle) at once, with no fade-in 3 and no opening; and after
// the logo, which a held decision key cuts short by its 60 waiting frames.
TEST_F(SaveScenes, TitleFrameCounts) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool holdDecision;
        int64_t ready;
    } cases[] = {
        {"test play", {"TestPlay", "ShowTitle", "Window"}, false, demo_path::kTitleReady - 1},
        {"hidden title", {"TestPlay", "HideTitle", "Window"}, false, 21},  // open from its set-up on
        {"logo", {"Play", "ShowTitle", "Window"}, false, demo_path::kTitleReady - 1 + 110},
        {"logo, decision held", {"Play", "ShowTitle", "Window"}, true, demo_path::kTitleReady - 1 + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys_.clear();
        if (c.holdDecision) Hold(1, vk::Return);
        EXPECT_EQ(FirstFrame(300, TitleReady, c.arguments), c.ready);
        EXPECT_FALSE(ShowLogo);
    }
}

// Choices of 8, 8 and 4 bytes: a window 64 wide in the middle, below the
// picture or, without it, in the middle of the screen. The demo's save
// enables continue.
TEST_F(SaveScenes, TitleWindowGeometry) {
    for (const auto& [argument, y] : {std::pair<const char*, int32_t>{"ShowTitle", 148}, {"HideTitle", 88}}) {
        SCOPED_TRACE(argument);
        bool checked = false;
        Play(100, [&](int64_t f) {
            if (f != 90) return;
            checked = true;
            const TVyrWindow& w = *VyrTitleScene->ChoiceWindow;
            EXPECT_EQ(w.X, 128);
            EXPECT_EQ(w.Width, 64);
            EXPECT_EQ(w.Height, 64);
            EXPECT_EQ(w.Y, y);
            EXPECT_TRUE(VyrTitleScene->ContinueEnabled);
            EXPECT_EQ(w.Index, 0);
        }, {"TestPlay", argument, "Window"});
        EXPECT_TRUE(checked);
    }
}

// The title tune plays with the title screen and not without it.
TEST_F(SaveScenes, TheTitleTunePlaysOnlyWithTheTitleScreen) {
    for (const auto& [argument, plays] : {std::pair<const char*, bool>{"ShowTitle", true}, {"HideTitle", false}}) {
        SCOPED_TRACE(argument);
        midi.log.entries.clear();
        int32_t playing = -1;
        Play(demo_path::kTitleReady + 61, [&](int64_t f) {
            if (f == demo_path::kTitleReady + 60) playing = SonvelIsMusicPlaying();
        }, {"TestPlay", argument, "Window"});
        EXPECT_EQ(playing != 0, plays);
        EXPECT_EQ(!midi.log.Find(0x90, -1, true).empty(), plays);
    }
}

// Without a save continue only sounds the buzzer; a header that cannot be
// read counts as no save.
TEST_F(SaveScenes, ContinueWithoutASaveStaysOnTheTitle) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        if (damaged)
            std::ofstream(Slot(1), std::ios::binary) << "not a save";
        else
            fs::remove(Slot(1));
        keys_.clear();
        Tap(demo_path::kTitleReady, vk::Down);
        Tap(demo_path::kTitleReady + 4, vk::Return);
        bool checked = false;
        Play(demo_path::kTitleReady + 30, [&](int64_t f) {
            if (f != demo_path::kTitleReady + 20) return;
            checked = true;
            EXPECT_FALSE(VyrTitleScene->ContinueEnabled);
            EXPECT_EQ(Scene(), TVyrgSystem::sceneTitle);
            EXPECT_EQ(VyrTitleScene->ChoiceWindow->Index, 1);
        });
        EXPECT_TRUE(checked);
    }
}

TEST_F(SaveScenes, NewGameStartsAtTheStartPosition) {
    Tap(demo_path::kTitleReady, vk::Return);
    bool checked = false;
    Play(demo_path::kOnStartMap + 2, [&](int64_t f) {
        if (f == demo_path::kOnStartMap - 2) {
            EXPECT_EQ(Scene(), TVyrgSystem::sceneTitle);
        }
        if (f != demo_path::kOnStartMap) return;
        checked = true;
        EXPECT_EQ(Scene(), TVyrgSystem::sceneMap);
        EXPECT_EQ(VyrgParty->MapId, 1);
        EXPECT_EQ(VyrgParty->X, 9);
        EXPECT_EQ(VyrgParty->Y, 7);
        EXPECT_EQ(VyrgScreen->WeatherKind, 0);
    });
    EXPECT_TRUE(checked);
}

// Quit closes the program at the next event pump: the title never updates again.
TEST_F(SaveScenes, QuitClosesBeforeTheTitleUpdatesAgain) {
    Tap(demo_path::kTitleReady, vk::Down);
    Tap(demo_path::kTitleReady + 4, vk::Down);
    Tap(demo_path::kTitleReady + 8, vk::Return);
    int64_t lastTitle = 0;
    GameMainSceneHook = [&](uint8_t scene) {
        if (scene == TVyrgSystem::sceneTitle) lastTitle = h->FrameNumber();
    };
    EXPECT_EQ(Play(1000), 0);
    // The fade-out with step 4 ran inside the last update, then the close.
    EXPECT_EQ(lastTitle, demo_path::kTitleReady + 8 + 25);
    EXPECT_LE(h->FrameNumber(), lastTitle + 1);
}

// Continue, the newest slot, its header, and the load: the party on its
// saved tile in fog with the saved picture, the map scene running.
TEST_F(SaveScenes, ContinueLoadsTheDemoSave) {
    const int64_t ready = demo_path::kTitleReady;
    Tap(ready, vk::Down);
    Tap(ready + 4, vk::Return);
    Tap(ready + 30, vk::Return);
    bool listed = false, loaded = false;
    Play(ready + 200, [&](int64_t f) {
        if (f == ready + 28) {
            listed = true;
            ASSERT_EQ(Scene(), TVyrgSystem::sceneSaveFile);
            TVyrSaveFileScene& s = *VyrSaveFileScene;
            EXPECT_FALSE(s.SaveMode);
            EXPECT_EQ(s.Selected, 1);
            EXPECT_EQ(s.TopSlot, 1);
            EXPECT_DOUBLE_EQ(s.SlotWindow(1).TimeSaved, LocalDaysSince1899(kDemoSaveTime));
            EXPECT_LE(s.SlotWindow(2).TimeSaved, 0);
            EXPECT_EQ(VyrgSaveHeader->LeaderName, "");  // the last header read was slot 15's
            // The leader's face: the cell of face 2 of the heroes' face set.
            const TNimbraSheet& face = s.SlotWindow(1).Faces[0];
            ASSERT_EQ(face.Width(), 48);
            int32_t inked = 0;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 48; ++x) inked += face.ScanLine(y)[x] != 0;
            EXPECT_GT(inked, 500);
            EXPECT_EQ(s.SlotWindow(1).Faces[1].ScanLine(10)[10], 0);
        }
        if (f == ready + 190) {
            loaded = true;
            ASSERT_EQ(Scene(), TVyrgSystem::sceneMap);
            EXPECT_EQ(VyrgParty->X, kDemoSaveX);
            EXPECT_EQ(VyrgParty->Y, kDemoSaveY);
            EXPECT_EQ(VyrgScreen->WeatherKind, TVyrgScreen::weatherFog);
            EXPECT_EQ(VyrgPicture->ById(kDemoSavePicture).PictureName, "Emblem");
            EXPECT_EQ(VyrgSystem->GetSwitch(kDemoWelcomeSwitch), 1);
        }
    });
    EXPECT_TRUE(listed);
    EXPECT_TRUE(loaded);
}

// A save whose body is damaged, or one gone since the list was made: the
// message names the file and the title comes back with the new-game state.
TEST_F(SaveScenes, AFailedLoadReturnsToTheTitle) {
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone);
        const int64_t ready = demo_path::kTitleReady;
        keys_.clear();
        Tap(ready, vk::Down);
        Tap(ready + 4, vk::Return);
        Tap(ready + 30, vk::Return);
        std::vector<char> bytes;
        {
            std::ifstream in(Slot(1), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        int64_t titleAgain = 0;
        Play(ready + 400, [&](int64_t f) {
            if (f == ready + 29) {
                if (gone) {
                    fs::remove(Slot(1));
                } else {
                    // The header stays readable; a record inside is cut short.
                    std::vector<char> damaged = bytes;
                    for (size_t i = damaged.size() / 2; i < damaged.size() - 1; ++i) damaged[i] = '\x7F';
                    std::ofstream(Slot(1), std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
                }
            }
            if (!titleAgain && f > ready + 40 && TitleReady()) titleAgain = f;
        });
        ASSERT_EQ(h->Messages().size(), 1u);
        EXPECT_NE(h->Messages()[0].Text.find(Slot(1)), std::string::npos) << h->Messages()[0].Text;
        // The leave's 5 frames and the music's 64 after the press at ready + 30,
        // then the program starts again: its title opens that much later.
        EXPECT_EQ(titleAgain, ready - 1 + ready + 30 + 5 + 64);
        EXPECT_EQ(VyrgSystem, nullptr);  // the run ended normally at the close
        std::ofstream(Slot(1), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// The save screen opened from the map as the event command opens it (or,
// with FromMenu, as the menu will).
class SaveScreen : public SaveScenes {
protected:
    static constexpr int64_t kOpen = demo_path::kOnStartMap + 60;
    // A new game, then the save screen at kOpen with the last slot given.
    void OpenAt(int32_t lastSlot, bool fromMenu, std::function<void(int64_t)> also, int64_t quit) {
        Tap(demo_path::kTitleReady, vk::Return);
        Play(quit, [=](int64_t f) {
            if (f == kOpen) {
                VyrgSystem->LastSaveSlot = lastSlot;
                if (fromMenu) {
                    VyrSaveFileScene->SaveMode = true;
                    VyrSaveFileScene->FromMenu = true;
                } else {
                    VyrSaveFileScene->FromMenu = true;  // left from an earlier opening
                    VyrgScenePort->SetupSaveFromMap();
                }
                VyrgSystem->SceneId = TVyrgSystem::sceneSaveFile;
            }
            if (also) also(f);
        });
    }
};

// A last slot from a save may be any number: the cursor takes 1..15.
TEST_F(SaveScreen, SavingSelectsTheLastSlotWithinTheList) {
    for (const auto& [last, selected, top] : {std::tuple{4, 4, 2}, {15, 15, 13}, {40, 15, 13}, {-3, 1, 1}}) {
        SCOPED_TRACE(last);
        keys_.clear();
        bool checked = false;
        OpenAt(last, false, [&, selected = selected, top = top](int64_t f) {
            if (f != kOpen + 10) return;
            checked = true;
            EXPECT_EQ(VyrSaveFileScene->Selected, selected);
            EXPECT_EQ(VyrSaveFileScene->TopSlot, top);
            EXPECT_TRUE(VyrSaveFileScene->SlotWindow(selected).InputEnabled);
        }, kOpen + 12);
        EXPECT_TRUE(checked);
    }
}

// The arrows blink every 20 frames: only up at the end of the list, only
// down at its start.
TEST_F(SaveScreen, TheArrowsBlinkAtTheEndsOfTheList) {
    for (const auto& [last, up, down] : {std::tuple{15, true, false}, {1, false, true}}) {
        SCOPED_TRACE(last);
        keys_.clear();
        auto region = [](int32_t y) {
            std::vector<uint16_t> px;
            for (int32_t x = 152; x < 168; ++x) px.push_back(NimbraDraw->Screen()->ScanLine(y)[x]);
            return px;
        };
        std::vector<uint16_t> upShown, upHidden, downShown, downHidden;
        int32_t counter = 0;
        OpenAt(last, false, [&](int64_t f) {
            if (f == kOpen + 10) {
                counter = VyrSaveFileScene->FrameCounter;
                upShown = region(35);
                downShown = region(235);
            }
            if (f == kOpen + 30) {
                upHidden = region(35);
                downHidden = region(235);
            }
        }, kOpen + 31);
        ASSERT_LT(counter, 20);
        EXPECT_EQ(upShown != upHidden, up);
        EXPECT_EQ(downShown != downHidden, down);
    }
}

TEST_F(SaveScreen, SavingWritesTheSlotAndCountsIt) {
    Tap(kOpen + 10, vk::Down);
    Tap(kOpen + 20, vk::Return);
    int32_t count = -1;
    bool checked = false;
    OpenAt(1, false, [&](int64_t f) {
        if (f == kOpen) count = VyrgSystem->SaveCount;
        if (f != kOpen + 40) return;
        checked = true;
        EXPECT_EQ(Scene(), TVyrgSystem::sceneMap);
        EXPECT_EQ(VyrgSystem->LastSaveSlot, 2);
        EXPECT_EQ(VyrgSystem->SaveCount, count + 1);
    }, kOpen + 41);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(fs::exists(Slot(2)));
    EXPECT_TRUE(h->Messages().empty());
}

// A save that cannot be written keeps the old file, undoes the counters,
// names the file and stays on the screen.
TEST_F(SaveScreen, AFailedSaveStaysWithTheCountersUndone) {
    fs::create_directories(Slot(3));  // a folder where the file would go
    Tap(kOpen + 20, vk::Return);
    int32_t count = -1;
    bool checked = false;
    OpenAt(3, true, [&](int64_t f) {
        if (f == kOpen) count = VyrgSystem->SaveCount;
        if (f != kOpen + 40) return;
        checked = true;
        EXPECT_EQ(Scene(), TVyrgSystem::sceneSaveFile);
        EXPECT_EQ(VyrgSystem->LastSaveSlot, 3);
        EXPECT_EQ(VyrgSystem->SaveCount, count);
    }, kOpen + 41);
    EXPECT_TRUE(checked);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_NE(h->Messages()[0].Text.find(Slot(3)), std::string::npos) << h->Messages()[0].Text;
    EXPECT_TRUE(fs::is_directory(Slot(3)));
}

// Moving from slot 3 to 4 with 1 to 3 in view scrolls 64 pixels over 8
// frames and takes no other move meanwhile.
TEST_F(SaveScreen, TheListScrollsBySlots) {
    Tap(kOpen + 10, vk::Down);
    std::vector<int32_t> offsets;
    int32_t selected = 0, top = 0;
    OpenAt(3, false, [&](int64_t f) {
        if (f == kOpen + 12) h->Press(vk::Down);  // held through the scroll
        if (f == kOpen + 13) h->Release(vk::Down);
        if (f >= kOpen + 11 && f <= kOpen + 19) offsets.push_back(VyrSaveFileScene->ScrollOffset);
        if (f == kOpen + 25) {
            selected = VyrSaveFileScene->Selected;
            top = VyrSaveFileScene->TopSlot;
        }
    }, kOpen + 30);
    EXPECT_EQ(offsets, (std::vector<int32_t>{-64, -56, -48, -40, -32, -24, -16, -8, 0}));
    EXPECT_EQ(selected, 4);
    EXPECT_EQ(top, 2);
}

TEST_F(SaveScreen, CancelGoesBackWhereTheScreenWasOpenedFrom) {
    for (bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu);
        keys_.clear();
        Tap(kOpen + 10, vk::Escape);
        // The scene the save screen hands over to (the menu may hand on at once).
        uint8_t after = 255;
        GameMainSceneHook = [&](uint8_t scene) {
            if (scene == TVyrgSystem::sceneSaveFile && Scene() != scene) after = Scene();
        };
        OpenAt(1, fromMenu, nullptr, kOpen + 31);
        EXPECT_EQ(after, fromMenu ? TVyrgSystem::sceneMenu : TVyrgSystem::sceneMap);
    }
    // From the title, cancel returns there with the cursor on continue.
    GameMainSceneHook = nullptr;
    keys_.clear();
    const int64_t ready = demo_path::kTitleReady;
    Tap(ready, vk::Down);
    Tap(ready + 4, vk::Return);
    Tap(ready + 30, vk::Escape);
    bool checked = false;
    Play(ready + 80, [&](int64_t f) {
        if (f != ready + 70) return;
        checked = true;
        EXPECT_EQ(Scene(), TVyrgSystem::sceneTitle);
        EXPECT_TRUE(TitleReady());
        EXPECT_FALSE(VyrTitleScene->FirstEntry);
        EXPECT_EQ(VyrTitleScene->ChoiceWindow->Index, 1);
    });
    EXPECT_TRUE(checked);
}

// The game-over picture fades in over 100 frames; a key held since before
// does not end it, a new press fades out over 100 frames and the program
// restarts at the title.
TEST_F(SaveScenes, GameOverFadesAndReturnsToTheTitle) {
    const int64_t at = demo_path::kOnStartMap + 60;
    Tap(demo_path::kTitleReady, vk::Return);
    Hold(at - 5, vk::Escape);
    int64_t bright = 0, titleAgain = 0;
    Play(at + 400, [&](int64_t f) {
        if (f == at) {
            // As a lost battle leaves it: the screen faded out.
            VyrgSystem->SceneId = TVyrgSystem::sceneGameOver;
            NimbraDraw->Screen()->Brightness = 0;
        }
        if (f > at && !bright && NimbraDraw->Screen()->Brightness == 100) bright = f;
        if (f == at + 150) {
            EXPECT_EQ(Scene(), TVyrgSystem::sceneGameOver);
            EXPECT_TRUE(VyrGameOverScene->Started);
            h->Release(vk::Escape);
        }
        if (f == at + 152) h->Press(vk::Return);
        if (f == at + 154) h->Release(vk::Return);
        if (!titleAgain && f > at + 152 && Scene() == TVyrgSystem::sceneTitle && VyrTitleScene->Started) titleAgain = f;
    });
    EXPECT_EQ(bright, at + 100);
    // The press is taken after boundary at + 152; 100 frames of fade-out, 20
    // of the game reset, then the title's first boundary.
    EXPECT_EQ(titleAgain, at + 152 + 100 + 20 + 1);
}

}  // namespace
