#pragma once
// Windows over a real save state: the demo's generated system graphic, the
// fake glyph shapes, a headless input reader whose sets the test writes
// directly (scripted input), and the message window registered as the scene
// port. Text checks draw the expected strings with the same renderer into a
// sheet of the contents sheet's size and compare the two.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "support/GameState.h"
#include "tools/lib/DemoArt.h"

inline constexpr uint32_t kDownKey = 1, kLeftKey = 2, kRightKey = 4, kUpKey = 8, kDecisionKey = 16, kCancelKey = 32,
                          kShiftKey = 256;

struct TShownText {
    int32_t X;
    int32_t Y;
    std::string Text;
    int32_t Colour = 0;
};

class WindowTest : public GameStateTest {
protected:
    void SetUp() override {
        PlatformStart(TPlatformKind::Headless);
        GameStateTest::SetUp();
        MakeSystem(folder_.string() + "/");
        db->System->SystemGraphic = kDemoSystemName;
        db->System->System2Graphic = kDemoSystem2Name;
        Hero(1);
        StartingParty({1});
        db->Vocabulary->Currency = "G";
    }
    // The save state, the input reader, the screen and the message window.
    void Start() {
        MakeSave();
        input = std::make_unique<TMultiInput>();
        screen = ScreenBoard();
        VyrgSystem->Graphic().Screen = screen.get();
        pool = std::make_unique<TVyrMessagePool>();
        VyrMessagePool = pool.get();
        message = std::make_unique<TVyrMessageWindow>();
        VyrMessageWindow = message.get();
        VyrgScenePort = message.get();
    }
    void TearDown() override {
        VyrgScenePort = nullptr;
        VyrMessageWindow = nullptr;
        VyrMessagePool = nullptr;
        message.reset();
        pool.reset();
        input.reset();
        save.reset();
        screen.reset();
        GameStateTest::TearDown();
        PlatformShutdown();
    }

    // This frame's input: Repeated (the directions the cursor reads) and the
    // newly pressed set (decision, cancel).
    void Keys(uint32_t repeated, uint32_t triggered = 0, uint32_t pressed = 0) {
        input->Repeated = repeated;
        input->Triggered = triggered;
        input->Pressed = pressed;
    }

    // The contents sheet as it should be with exactly these texts drawn.
    std::vector<uint8_t> Expected(TVyrWindow& w, const std::vector<TShownText>& texts) {
        TNimbraSheet& contents = w.ContentsSheet();
        TNimbraSheet sheet;
        sheet.SetSize(contents.Width(), contents.Height());
        for (const TShownText& t : texts) VyrgSystem->Graphic().DrawText(sheet, t.X, t.Y, t.Text, t.Colour);
        return Pixels(sheet);
    }
    static std::vector<uint8_t> Pixels(const TNimbraSheet& s) {
        return std::vector<uint8_t>(s.Pixels(), s.Pixels() + static_cast<size_t>(s.Width()) * s.Height());
    }
    void ExpectContents(TVyrWindow& w, const std::vector<TShownText>& texts) {
        EXPECT_TRUE(Pixels(w.ContentsSheet()) == Expected(w, texts));
    }

    std::unique_ptr<TMultiInput> input;
    std::unique_ptr<TNimbraBoard> screen;
    std::unique_ptr<TVyrMessagePool> pool;
    std::unique_ptr<TVyrMessageWindow> message;
};
