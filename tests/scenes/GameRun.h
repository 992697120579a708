#pragma once
// The program on the demo game, in this process: the real main loop over the
// headless platform with a hook at every frame boundary, in a folder of its
// own with the demo, its runtime package and a config folder that stands
// for the user's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/scenes/GameMain.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "support/ScriptedRun.h"
#include "support/AudioFixtures.h"
#include "support/HeadlessTest.h"
#include "tools/lib/DemoGame.h"

// The demo game with its runtime package and a config folder of its own, so
// that no test reads or writes the user's runtime-package setting.
class GameFolderTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        game = folder.Path() + "Demo/";
        package = folder.Path() + "RTP/";
        config = folder.MakeFolder("config");
        WriteDemoGame(game, package);
        WriteRuntimePackageSetting(config, package);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        SetGamePath("");
        THeadlessTest::TearDown();
    }
    std::string game, package, config;
    TTestFolder folder;
    fixtures::TRecordingMidi midi;  // no soundfont to load for every start
};

class GameMainRun : public GameFolderTest {
protected:
    // Runs the program on the demo game on a fresh platform; Before runs
    // first, the hook at every frame boundary.
    int Run(std::vector<std::string> arguments, std::function<void(int64_t)> hook,
            const std::function<void()>& before = nullptr) {
        PlatformStart(TPlatformKind::Headless);
        h = PlatformHeadless();
        if (before) before();
        h->SetFrameHook(std::move(hook));
        std::vector<std::string> words = {game + "VORN_RT"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        return RunGameMain(static_cast<int>(words.size()), argv.data());
    }
    // Closes the window at frame Frame.
    std::function<void(int64_t)> QuitAt(int64_t frame, std::function<void(int64_t)> also = nullptr) {
        return [this, frame, also](int64_t f) {
            if (also) also(f);
            if (f == frame) h->RequestClose();
        };
    }
    // For a hook of a HideTitle run: a new game at the title, as a player
    // starts one, and on the start map the welcome and the sage quieted
    // (their switches on, the map interpreter emptied).
    void NewGameQuietly(int64_t f) {
        if (f == demo_path::kHiddenTitleReady) h->Press(vk::Return);
        if (f == demo_path::kHiddenTitleReady + 2) h->Release(vk::Return);
        if (f == demo_path::kHiddenOnStartMap + 1) {
            VyrgSystem->SetSwitch(kDemoWelcomeSwitch, true);
            VyrgSystem->SetSwitch(kDemoSageSwitch, true);
            VyrgMap->Events->RefreshPages();
            VyrgScripter->Clear();
            if (VyrMessageWindow) VyrMessageWindow->Hide();
        }
    }
    static bool AllBlack(const TPresentedBoard& b) {
        for (uint16_t p : b.Pixels)
            if (p != 0) return false;
        return !b.Pixels.empty();
    }
};

