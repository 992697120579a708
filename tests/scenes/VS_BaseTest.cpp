/*
 * Checks how a scene fades, cross-fades, shows and erases its picture on a headless screen, by
 * counting frames and comparing pixels. The fixture owns the draw object and one scene whose
 * picture is a fixed pattern; tests set the screen's starting content and brightness, run a
 * transition, then read the board and the history of presented boards. Brightness and board
 * content are shared state that decides what a transition does, so each case sets them up again
 * before it starts. Frame hooks look inside a running transition, feed it keys or make it lag.
 */
#include "VORN_RT/scenes/VS_Base.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "support/FakeGlyphs.h"
#include "support/HeadlessTest.h"
#include "support/SheetFixtures.h"

namespace {

constexpr int W = 320, H = 240;

// A scene whose picture is a sheet of distinct indexes, drawn with the
// screen's brightness like every real scene's picture.
class TPictureScene : public TVyrScene {
public:
    TPictureScene() {
        picture.SetSize(W, H);
        // Indexes run from 1 to 255 and never reach 0: at y = 0, x = 254 gives 255 and x = 255
        // wraps to 1. Each row is shifted by 3 against the one above, so a picture moved by a
        // pixel in either direction differs from the target.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) picture.ScanLine(y)[x] = static_cast<uint8_t>((x + 3 * y) % 255 + 1);
        SetTracingPalette(picture);
    }
    void Draw() override {
        ++draws;
        NimbraDraw->Screen()->DrawSheet(0, 0, picture, picture.GetBounds());
    }
    TNimbraSheet picture;
    // Counts the calls of Draw, which lets a test tell a skipped draw from one that drew the same
    // pixels again.
    int draws = 0;
};

class SceneFramework : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->SetMaxLag(20);
        draw->SetScreenMode(smWindow);
        draw->Initialize();
        // The history has to hold a whole transition: the cross-fade test reads back 41 presented
        // boards.
        h->SetHistoryLimit(64);
        scene = std::make_unique<TPictureScene>();
    }
    void TearDown() override {
        // This is static and would outlive the test, so the position function set by the zoom test
        // is dropped here. The scene then goes before the draw object, the reverse of SetUp.
        TVyrScene::PartyScreenPosition = nullptr;
        scene.reset();
        draw.reset();
        THeadlessTest::TearDown();
    }
    TNimbraBoard& Screen() { return *draw->Screen(); }
    // The picture as the screen shows it at full brightness.
    std::vector<uint16_t> Target() {
        // Besides returning the pixels, this leaves the picture on the screen at brightness 100.
        // Some tests call it only for that effect, as the starting point of an erase.
        Screen().Brightness = 100;
        scene->Draw();
        return Pixels(Screen());
    }
    // Row by row, so the pixel at x, y is element y * W + x. The board must be at least W by H.
    static std::vector<uint16_t> Pixels(const TNimbraBoard& b) {
        std::vector<uint16_t> out;
        for (int y = 0; y < H; ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + W);
        return out;
    }
    void Black() {
        Screen().Clear();
        Screen().Brightness = 0;
    }
    // Frames that pass while Run runs.
    template <class F>
    int64_t Frames(F run) {
        const int64_t before = h->FrameNumber();
        run();
        return h->FrameNumber() - before;
    }
    // Every following frame starts 12 frames behind schedule.
    void LagEveryFrame() {
        // The timing is reset before the clock moves, so the lag stays at 200 ms, 12 frames at 60
        // a second, instead of adding up. The same two calls follow once outside the hook, because
        // the first frame has no hook run before it.
        h->SetFrameHook([this](int64_t) {
            draw->ResetFrameTiming();
            h->AdvanceClock(200);
        });
        draw->ResetFrameTiming();
        h->AdvanceClock(200);
    }
    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TPictureScene> scene;
};

TEST_F(SceneFramework, FadesTakeTheirNumberOfFrames) {
    // The frame count is the distance divided by the step, rounded up: 100 / 3 gives 34, the last
    // step being cut off at the limit. A fade that starts at or past its goal takes no frame, and
    // fading in from 130 leaves 130 as it is.
    const struct {
        int32_t Start;
        double Step;
        bool In;
        int64_t Frames;
    } cases[] = {{0, 3, true, 34},   {0, 20, true, 5},    {0, 10, true, 10}, {0, 1, true, 100},
                 {100, 3, false, 34}, {100, 4, false, 25}, {100, 3, true, 0}, {130, 3, true, 0},
                 {0, 3, false, 0}};
    for (const auto& c : cases) {
        Screen().Brightness = c.Start;
        const int64_t presents = h->PresentCount();
        EXPECT_EQ(Frames([&] { c.In ? scene->FadeIn(c.Step) : scene->FadeOut(c.Step); }), c.Frames)
            << c.Start << " " << c.Step;
        EXPECT_EQ(h->PresentCount() - presents, c.Frames + 1);  // and one more present after the loop
        EXPECT_EQ(Screen().Brightness, c.Start > 100 ? c.Start : c.In ? 100 : 0);
    }
}

TEST_F(SceneFramework, FadeOutStepsThroughTheTruncatedLevels) {
    std::vector<int32_t> seen;
    h->SetFrameHook([&](int64_t) { seen.push_back(Screen().Brightness); });
    Screen().Brightness = 100;
    scene->FadeOut(3);
    ASSERT_EQ(seen.size(), 34u);
    EXPECT_EQ(seen.front(), 97);
    // After 33 steps 100 - 33 * 3 = 1 is left; the 34th stops at 0 instead of going to -2.
    EXPECT_EQ(seen[32], 1);
    EXPECT_EQ(seen.back(), 0);
}

TEST_F(SceneFramework, CrossFadeWeighsEachChannelByTheExactStepWeight) {
    // One pixel pair that exercises every channel: white to a dark blue-green.
    const uint16_t from = 0xFFFF, to = static_cast<uint16_t>(3 << 11 | 40 << 5 | 17);
    scene->FromBoard->FillRect(Rect(0, 0, W, H), RGBColor(255, 255, 255));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) scene->ToBoard->ScanLine(y)[x] = to;
    ASSERT_EQ(scene->FromBoard->ScanLine(0)[0], from);
    h->ClearPresented();
    EXPECT_EQ(Frames([&] { scene->CrossFade(); }), 41);
    ASSERT_EQ(h->Presented().size(), 41u);
    for (int i = 0; i <= 40; ++i) {
        // The two weights add up to 257, not 256. At i = 1, 32 / 5 truncates to 6, so l is 250 and
        // red is (250 * 31 + 7 * 3) / 256 = 30. At i = 0 and i = 40 the division gives exactly the
        // old and the new colour.
        const uint32_t l = 256 - static_cast<uint32_t>(32 * i / 5);
        auto mix = [&](uint32_t f, uint32_t t) { return (l * f + (257 - l) * t) / 256; };
        const uint16_t want =
            static_cast<uint16_t>(mix(31, 3) << 11 | mix(63, 40) << 5 | mix(31, 17));
        EXPECT_EQ(h->Presented()[static_cast<size_t>(i)].At(5, 7), want) << i;
    }
    EXPECT_EQ(h->Presented().front().At(0, 0), from);
    EXPECT_EQ(h->Presented().back().At(319, 239), to);
}

// Every transition shows the new picture from black and erases it to black;
// the last presented step already is the new picture (the wave's last step
// still shifts rows by a pixel, which the next frame's draw replaces).
TEST_F(SceneFramework, EveryTransitionShowsAndErasesThePicture) {
    const std::vector<uint16_t> target = Target();
    const std::vector<uint16_t> black(target.size(), 0);
    for (int type = 0; type <= 21; ++type) {
        SCOPED_TRACE(type);
        Black();
        h->ClearPresented();
        const int64_t shown = Frames([&] { scene->ShowScreen(static_cast<uint8_t>(type)); });
        // Type 0 takes 34 frames here because Black left the brightness at 0, which makes it a
        // fade in. Type 19 passes no frame, yet must still present the picture.
        EXPECT_EQ(shown, type == 0 ? 34 : type == 19 ? 0 : 41);
        if (type < 20 && type != 18) {
            EXPECT_EQ(Pixels(Screen()), target);
            EXPECT_EQ(h->Presented().back().Pixels, target);
        } else if (type >= 20) {
            EXPECT_EQ(h->Presented().back().Pixels, black);  // the old picture stays
        }

        // Puts the full picture back at brightness 100, since types 20 and 21 did not leave it on
        // the screen.
        Target();
        h->ClearPresented();
        const int64_t erased = Frames([&] { scene->EraseScreen(static_cast<uint8_t>(type)); });
        EXPECT_EQ(erased, type == 0 ? 34 : type == 19 ? 0 : 41);
        EXPECT_EQ(Screen().Brightness, 0);
        EXPECT_EQ(Pixels(Screen()), black);
    }
}

TEST_F(SceneFramework, ShowWithFadeTypeAtFullBrightnessCrossFades) {
    const std::vector<uint16_t> target = Target();
    // Clears only the pixels; the brightness stays at 100 from Target, and that is what turns type
    // 0 from a 34-frame fade into a 41-frame cross-fade.
    Screen().Clear();
    h->ClearPresented();
    EXPECT_EQ(Frames([&] { scene->ShowScreen(0); }), 41);
    EXPECT_EQ(h->Presented().front().Pixels, std::vector<uint16_t>(target.size(), 0));
    EXPECT_EQ(h->Presented().back().Pixels, target);
}

TEST_F(SceneFramework, ProgressiveTransitionsCompleteWhileEveryFrameLags) {
    const std::vector<uint16_t> target = Target();
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        Black();
        LagEveryFrame();
        const int64_t presents = h->PresentCount();
        scene->ShowScreen(static_cast<uint8_t>(type));
        h->SetFrameHook(nullptr);
        EXPECT_EQ(h->PresentCount(), presents);  // nothing presented while lagging
        // Although no step was presented, the finished picture must be on the board.
        EXPECT_EQ(Pixels(Screen()), target);
    }
}

TEST_F(SceneFramework, StepFrameSkipsTheDrawWhileLagging) {
    LagEveryFrame();
    const int64_t presents = h->PresentCount();
    for (int i = 0; i < 5; ++i) scene->StepFrame();
    EXPECT_EQ(h->PresentCount(), presents);
    EXPECT_EQ(scene->draws, 0);
    h->SetFrameHook(nullptr);
    // Drops the lag the last hook left behind; without this the next step would be skipped too.
    draw->ResetFrameTiming();
    scene->StepFrame();
    EXPECT_EQ(h->PresentCount(), presents + 1);
    EXPECT_EQ(scene->draws, 1);
}

TEST_F(SceneFramework, ZoomOnTheMapFollowsThePartyAndStaysInsideTheImage) {
    TVyrgSaveData save(std::make_unique<TFakeRasterizer>());
    save.System->SceneId = TVyrgSystem::sceneMap;
    const std::vector<uint16_t> target = Target();
    // The 8x6 rectangle is centred on a point 8 pixels above the given position: 160, 128 gives
    // left 160 - 4 = 156 and top 128 - 8 - 3 = 117. Clamping keeps left within 0 to 312 and top
    // within 0 to 234.
    const struct {
        TPoint Party;
        int Left, Top;
    } cases[] = {{{0, 0}, 0, 0}, {{-50, 400}, 0, 234}, {{400, -50}, 312, 0}, {{160, 128}, 156, 117}};
    for (const auto& c : cases) {
        const TPoint party = c.Party;
        TVyrScene::PartyScreenPosition = [party] { return party; };
        Black();
        h->ClearPresented();
        scene->ShowScreen(16);
        // Step 1 shows the 8x6 rectangle at the party (clamped inside the image), stretched.
        const TPresentedBoard& first = h->Presented()[1];
        EXPECT_EQ(first.At(0, 0), target[static_cast<size_t>(c.Top * W + c.Left)]) << party.X << "," << party.Y;
        EXPECT_EQ(h->Presented().back().Pixels, target);
        Target();
        scene->EraseScreen(16);
    }
}

TEST_F(SceneFramework, EncounterFlashTwiceFromWhiteTakesTwentyFrames) {
    std::vector<int32_t> seen;
    h->SetFrameHook([&](int64_t) { seen.push_back(Screen().Brightness); });
    Screen().Brightness = 100;
    scene->EncounterFlash();
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen[0], 200);
    // Each flash falls by 10 a frame, so the tenth value is 200 - 9 * 10 = 110, and the second
    // flash starts again at 200.
    EXPECT_EQ(seen[9], 110);
    EXPECT_EQ(seen[10], 200);
    EXPECT_EQ(Screen().Brightness, 100);
}

// F12 inside a fade inside the main procedure unwinds every loop; the idle
// processing starts the main procedure again.
TEST_F(SceneFramework, F12DuringAFadeUnwindsToTheIdleLoop) {
    int mains = 0;
    int32_t brightnessAtReset = -1;
    draw->OnMain = [&] {
        ++mains;
        Screen().Brightness = 100;
        scene->FadeOut(1);
        // This loop never returns, so the main procedure can be left only by unwinding.
        for (;;) scene->StepFrame();
    };
    h->SetFrameHook([&](int64_t f) {
        // The fade takes 100 frames, so frame 40 lies inside it. The key is let go one frame
        // later, and the close at frame 50 comes during the second fade, which keeps the count at
        // two.
        if (f == 40) h->Press(vk::F(12));
        if (f == 41) {
            h->Release(vk::F(12));
            brightnessAtReset = Screen().Brightness;
        }
        if (f == 50) h->RequestClose();
    });
    draw->Run();
    EXPECT_EQ(mains, 2);
    EXPECT_EQ(brightnessAtReset, 99);  // the second fade has taken its first step
    EXPECT_EQ(draw->ExitCode(), 0);
}

TEST_F(SceneFramework, ResetClearsBothTransitionBoards) {
    // Both boards are filled first, so that the zeros found afterwards can only come from Reset.
    scene->FromBoard->FillRect(Rect(0, 0, W, H), RGBColor(10, 20, 30));
    scene->ToBoard->FillRect(Rect(0, 0, W, H), RGBColor(10, 20, 30));
    scene->Reset();
    EXPECT_EQ(Pixels(*scene->FromBoard), std::vector<uint16_t>(W * H, 0));
    EXPECT_EQ(Pixels(*scene->ToBoard), std::vector<uint16_t>(W * H, 0));
}

}  // namespace
