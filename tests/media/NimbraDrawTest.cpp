/*
 * Checks TNimbraDraw against the headless platform: frame timing, screen modes, the fixed keys,
 * and the ways out of the game loop. The platform's clock is simulated, so the timing tests can
 * expect exact milliseconds. Run calls OnMain, whose endless loops are left by exceptions raised
 * inside WaitFrame or DoEvents; a reset makes Run call OnMain again, while a close or an unhandled
 * error ends it. The tests steer this through the platform's timers, key presses and close
 * requests, then read back the presented boards, message boxes and exit code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "VORN_RT/media/NimbraDraw.h"
#include "support/HeadlessTest.h"

namespace {

class NimbraDrawTest : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        h->SetTitle("Test Game");
        draw = std::make_unique<TNimbraDraw>();
        // The expected times below rest on 60 frames a second, an interval of 16.67 ms; a new
        // object starts at 20 frames with a lag limit of 4.
        draw->SetFrameRate(60);
        draw->SetMaxLag(20);
    }
    void TearDown() override {
        draw.reset();
        THeadlessTest::TearDown();
    }
    std::unique_ptr<TNimbraDraw> draw;
};

TEST_F(NimbraDrawTest, SixtiethFrameIsDueAt983And3ThenTheBaseMovesByOneSecond) {
    std::vector<int64_t> returns;
    for (int i = 0; i < 61; ++i) {
        draw->WaitFrame();
        returns.push_back(draw->Elapsed());
        // After 59 waits the base still stands at zero: the second is not complete until 60 frames
        // have been counted.
        if (i == 58) {
            EXPECT_EQ(draw->FrameCount(), 59);
            EXPECT_EQ(draw->SecondBase(), 0.0);
        }
    }
    EXPECT_EQ(returns[0], 1);     // frame 0 is due at once
    EXPECT_EQ(returns[1], 17);    // the first whole millisecond past 16.67
    EXPECT_EQ(returns[59], 984);  // past 983.33
    EXPECT_EQ(returns[60], 1001);
    // The base moves by exactly 1000 and not to the current time of 1001, so the odd millisecond
    // does not add up to drift over the seconds.
    EXPECT_EQ(draw->SecondBase(), 1000.0);
    EXPECT_EQ(draw->FrameCount(), 1);
    // One millisecond past the new base is 0.06 frames; less the one frame counted, that is -0.94,
    // which is rounded down to -1 and not towards zero.
    EXPECT_EQ(draw->FrameLag(), -1);  // the next frame is 0.94 intervals away
    EXPECT_EQ(h->FrameNumber(), 61);
}

struct LagCase {
    int64_t StallMs;  // before the wait; its own 1 ms sleep comes on top
    bool Rebased;
};

class NimbraDrawLag : public NimbraDrawTest, public ::testing::WithParamInterface<LagCase> {};

TEST_P(NimbraDrawLag, MoreThanMaxLagFramesBehindRebases) {
    h->SleepMs(GetParam().StallMs);
    draw->WaitFrame();
    if (GetParam().Rebased) {
        // The new base is the time at which the wait noticed the lag: a stall of 349 plus the
        // wait's own millisecond gives 350.
        EXPECT_EQ(draw->SecondBase(), static_cast<double>(GetParam().StallMs + 1));
    } else {
        EXPECT_EQ(draw->SecondBase(), 0.0);
    }
    EXPECT_EQ(draw->FrameCount(), 1);
}

// 333 ms is 19.98 frames (lag 20), 350 ms is 21.0 frames.
INSTANTIATE_TEST_SUITE_P(Table, NimbraDrawLag,
                         ::testing::Values(LagCase{332, false}, LagCase{349, true}));

TEST_F(NimbraDrawTest, WaitOverrunningTwoIntervalsRebases) {
    const struct {
        int64_t StallMs;
        bool Rebased;
    } cases[] = {{20, false}, {40, true}};
    for (const auto& c : cases) {
        // Each case starts the platform again so that its clock begins at zero, which the absolute
        // times below depend on.
        PlatformStart(TPlatformKind::Headless);
        h = PlatformHeadless();
        draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->WaitFrame();  // returns at 1
        // Declared before AddTimer is called because the callback captures it by reference and
        // cancels its own timer; timers repeat until cancelled.
        TPlatform::TTimerId id = 0;
        id = h->AddTimer(8, [&] {  // once, at 9
            h->CancelTimer(id);
            h->SleepMs(c.StallMs);
        });
        draw->WaitFrame();  // starts at 2; the timer stalls the event pump
        // With a stall of 20 the pump returns at 29, 27 ms after the wait began, and frame 1 is
        // counted as usual. With 40 it returns at 49, 47 ms after, so the base becomes 49 and the
        // count starts again at 0.
        EXPECT_EQ(draw->FrameCount(), c.Rebased ? 0 : 2) << c.StallMs;
        EXPECT_EQ(draw->SecondBase(), c.Rebased ? 9.0 + c.StallMs : 0.0) << c.StallMs;
    }
}

TEST_F(NimbraDrawTest, FrameRateAndMaxLagSetters) {
    // Zero and negative rates are ignored, so the 60 set by SetUp stays; a lag limit below 1 is
    // raised to 1 instead.
    draw->SetFrameRate(0);
    draw->SetFrameRate(-5);
    EXPECT_EQ(draw->FrameRate(), 60);
    EXPECT_DOUBLE_EQ(draw->Interval(), 1000.0 / 60);
    const int32_t lags[][2] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {20, 20}};
    for (const auto& l : lags) {
        draw->SetMaxLag(l[0]);
        EXPECT_EQ(draw->MaxLag(), l[1]) << l[0];
    }
    TNimbraDraw fresh;
    EXPECT_EQ(fresh.FrameRate(), 20);
    EXPECT_EQ(fresh.MaxLag(), 4);
    EXPECT_EQ(fresh.ScreenMode(), smFullScreen);
    EXPECT_TRUE(fresh.LowResolution());
    EXPECT_EQ(fresh.Screen()->Width(), 320);
    EXPECT_EQ(fresh.Screen()->Height(), 240);
}

TEST_F(NimbraDrawTest, InactiveApplicationWaitsForActivationWhileTimersFire) {
    draw->Initialize();
    draw->WaitFrame();
    int ticks = 0;
    // The timer repeats every 50 ms, so its tenth tick comes 500 ms later. If timers stopped while
    // the application is inactive, the wait below would never return.
    h->AddTimer(50, [&] {
        if (++ticks == 10) h->SetActive(true);
    });
    int64_t boundaries = h->FrameNumber();
    h->SetActive(false);
    draw->WaitFrame();
    EXPECT_EQ(ticks, 10);
    // However long the application was inactive, the wait counts as a single frame boundary.
    EXPECT_EQ(h->FrameNumber(), boundaries + 1);
    EXPECT_GE(draw->Elapsed(), 500);
    EXPECT_GE(draw->SecondBase(), 500.0);  // the timing starts afresh
    EXPECT_EQ(draw->FrameCount(), 1);
}

// One combination of settings with the rectangle the 320x240 canvas is drawn to and the video mode
// asked of the platform. Unzoomed on 640x480 the canvas is centred: (640 - 320) / 2 = 160 and (480
// - 240) / 2 = 120.
struct ModeCase {
    TScreenMode Mode;
    bool Zoom, LowResolution;
    TRect Dest;
    TVideoMode Video;
};

TEST_F(NimbraDrawTest, ScreenModesGiveTheirDestinationAndCanvas) {
    const ModeCase cases[] = {
        {smWindow, false, true, Rect(0, 0, 320, 240), {false, 320, 240}},
        {smWindow, true, true, Rect(0, 0, 640, 480), {false, 640, 480}},
        {smFullScreen, true, true, Rect(0, 0, 320, 240), {true, 320, 240}},
        {smFullScreen, true, false, Rect(0, 0, 640, 480), {true, 640, 480}},
        {smFullScreen, false, false, Rect(160, 120, 480, 360), {true, 640, 480}},
    };
    draw->Initialize();
    int modeChanges = 0;
    draw->OnModeChange = [&] { ++modeChanges; };
    // One object goes through all the cases in turn, so every setting is given each time and none
    // is left over from the case before.
    for (const ModeCase& c : cases) {
        draw->SetScreenMode(c.Mode);
        draw->SetLowResolution(c.LowResolution);
        draw->SetScreenZoom(c.Zoom);
        const TRect& d = draw->DestRect();
        EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Right, d.Bottom}),
                  (std::vector<int>{c.Dest.Left, c.Dest.Top, c.Dest.Right, c.Dest.Bottom}));
        EXPECT_EQ(h->VideoMode(), c.Video);
        // The last pixel of the canvas is marked and found again at the same coordinates, because
        // At counts in canvas pixels whatever the zoom or offset.
        draw->Screen()->ScanLine(239)[319] = 0x1234;
        draw->Present();
        const TPresentedBoard& b = h->Presented().back();
        EXPECT_EQ(b.Dest.Left, c.Dest.Left);
        EXPECT_EQ(b.Dest.Right, c.Dest.Right);
        EXPECT_EQ(b.At(319, 239), 0x1234);
    }
    EXPECT_GE(modeChanges, 2);
}

TEST_F(NimbraDrawTest, ScreenModeChangeKeepsTheGameMousePosition) {
    draw->SetScreenMode(smWindow);
    draw->SetLowResolution(false);
    draw->Initialize();
    h->SetMousePosition(100, 50);
    draw->SetScreenMode(smFullScreen);  // unzoomed 640x480: the board is centred
    int x = 0, y = 0;
    h->GetMousePosition(x, y);
    // The canvas now starts at (160, 120), so the pointer moves from (100, 50) to (260, 170) and
    // stays over the same canvas pixel.
    EXPECT_EQ(x, 260);
    EXPECT_EQ(y, 170);
}

struct KeyCase {
    const char* Name;
    std::vector<int> Keys;  // pressed in order, then released
    TScreenMode Mode;
    bool Zoom;
    int Resets;
};

// Makes a failing case print its name instead of the raw bytes of the structure.
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.Name; }

class NimbraDrawKeys : public NimbraDrawTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NimbraDrawKeys, FixedKeysActWhileTheGameLoopRuns) {
    const KeyCase& k = GetParam();
    draw->SetScreenMode(smWindow);
    draw->Initialize();
    int mains = 0;
    // The first call is the normal start and each further one comes from a reset, hence mains - 1
    // below. The second call asks for a close at once, so a reset cannot go round for ever.
    draw->OnMain = [&] {
        if (++mains > 1) h->RequestClose();
        for (;;) draw->WaitFrame();
    };
    // Keys go down and up within one boundary, and Alt is pressed before its partner so that it is
    // held when the partner arrives. Frame 10 closes the cases that are still running.
    h->SetFrameHook([&](int64_t frame) {
        if (frame == 3) {
            for (int key : k.Keys) h->Press(key);
            for (int key : k.Keys) h->Release(key);
        }
        if (frame == 10) h->RequestClose();
    });
    draw->Run();
    EXPECT_EQ(draw->ScreenMode(), k.Mode);
    EXPECT_EQ(draw->ScreenZoom(), k.Zoom);
    EXPECT_EQ(mains - 1, k.Resets);
    EXPECT_EQ(draw->ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NimbraDrawKeys,
    ::testing::Values(KeyCase{"F4", {vk::F(4)}, smFullScreen, false, 0},
                      KeyCase{"AltF4", {vk::LMenu, vk::F(4)}, smWindow, false, 0},
                      KeyCase{"AltEnter", {vk::RMenu, vk::Return}, smFullScreen, false, 0},
                      KeyCase{"Enter", {vk::Return}, smWindow, false, 0},
                      KeyCase{"F5", {vk::F(5)}, smWindow, true, 0},
                      KeyCase{"F12", {vk::F(12)}, smWindow, false, 1}));

TEST_F(NimbraDrawTest, FixedKeysDoNothingOutsideTheGameLoop) {
    draw->SetScreenMode(smWindow);
    draw->Initialize();
    h->Press(vk::F(4));
    h->Press(vk::F(12));
    // Run has not been entered, so there is no loop for a reset to unwind to; the keys must be
    // swallowed without raising anything.
    EXPECT_NO_THROW(draw->DoEvents());
    EXPECT_EQ(draw->ScreenMode(), smWindow);
}

TEST_F(NimbraDrawTest, ResetInsideANestedLoopUnwindsToTheIdleHandler) {
    draw->Initialize();
    int mains = 0;
    draw->OnMain = [&] {
        ++mains;
        if (mains == 1)
            for (;;) {  // a nested frame loop, like a fade or a message
                for (int i = 0; i < 3; ++i) draw->WaitFrame();
                // Reset does not return here; it unwinds through both loops and out of OnMain,
                // after which Run calls OnMain a second time.
                draw->Reset();
            }
        h->RequestClose();
        draw->WaitFrame();
    };
    draw->Run();
    EXPECT_EQ(mains, 2);
    // Neither the reset nor the close counts as an error, so no message box appears.
    EXPECT_TRUE(h->Messages().empty());
}

TEST_F(NimbraDrawTest, UnhandledErrorLeavesFullScreenShowsItsMessageAndTerminates) {
    draw->Initialize();
    ASSERT_TRUE(h->VideoMode().FullScreen);
    draw->OnMain = [&] { throw EVornError("Event script referenced a hero that does not exist."); };
    // Holds back what Run writes to stderr so that the expected error does not clutter the test
    // log.
    testing::internal::CaptureStderr();
    draw->Run();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(h->VideoMode().FullScreen);
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0].Title, "Test Game");
    EXPECT_EQ(h->Messages()[0].Text, "Event script referenced a hero that does not exist.");
    EXPECT_TRUE(h->Terminated());
    EXPECT_EQ(draw->ExitCode(), 1);
}

TEST_F(NimbraDrawTest, OutOfMemoryShowsInsufficientMemory) {
    draw->Initialize();
    draw->OnMain = [] { throw std::bad_alloc(); };
    testing::internal::CaptureStderr();
    draw->Run();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0].Text, "Insufficient memory.");
}

TEST_F(NimbraDrawTest, WindowCloseAbortsAtTheNextDoEventsAndNothingDrawsAfterwards) {
    h->SetScreenSaverEnabled(true);
    draw->Initialize();
    EXPECT_FALSE(h->ScreenSaverEnabled());
    int queries = 0;
    draw->OnCloseQuery = [&](bool& canClose) {
        ++queries;
        canClose = queries > 1;  // the first close is refused
    };
    // A close request is only noted; OnCloseQuery is asked by the next DoEvents, which raises the
    // abort if the close is allowed.
    h->RequestClose();
    EXPECT_NO_THROW(draw->DoEvents());
    h->RequestClose();
    EXPECT_THROW(draw->DoEvents(), ENimbraDrawAbort);
    EXPECT_TRUE(h->ScreenSaverEnabled());
    EXPECT_TRUE(draw->Closed());
    int64_t presents = h->PresentCount();
    // After the close Present does nothing, quietly, while WaitFrame raises the abort again, so a
    // game loop that caught the first one still cannot go on.
    draw->Present();
    EXPECT_EQ(h->PresentCount(), presents);
    EXPECT_THROW(draw->WaitFrame(), ENimbraDrawAbort);
}

TEST_F(NimbraDrawTest, ExposePresentsAgain) {
    draw->Initialize();
    h->RequestExpose();
    draw->DoEvents();
    // The total is 1, so Initialize itself presents nothing and this one comes from the expose.
    EXPECT_EQ(h->PresentCount(), 1);
}

TEST_F(NimbraDrawTest, CursorIsHiddenWhileActive) {
    draw->Initialize();
    EXPECT_FALSE(h->CursorVisible());
    h->SetActive(false);
    draw->DoEvents();
    EXPECT_TRUE(h->CursorVisible());
}

// A tiny game driven by a script, as the real binary is.
TEST(NimbraDrawScript, ScriptPressesKeysWritesShotsAndQuits) {
    // The process number keeps test runs at the same time out of each other's folders.
    auto dir = std::filesystem::path(testing::TempDir()) / ("drawscript_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "run.txt") << "at 4 shot " << (dir / "f4.ppm").string() << "\nat 5 press Z\nat 6 shot "
                                   << (dir / "f6.ppm").string() << "\nat 8 quit\n";
    ::setenv("VORN_SCRIPT", (dir / "run.txt").c_str(), 1);
    // The script is read from the environment during this call, so the variable can be removed
    // straight after and later platform starts do not pick it up.
    PlatformStart(TPlatformKind::Headless);
    ::unsetenv("VORN_SCRIPT");
    {
        // Lives in a block of its own so that it is destroyed before PlatformShutdown below.
        TNimbraDraw draw;
        draw.SetFrameRate(60);
        draw.Initialize();
        int frames = 0;
        draw.OnMain = [&] {
            for (;;) {
                ++frames;
                // Each frame is filled with its own number until Z is down and with pure red after
                // that, so a shot tells which frame it was taken from.
                uint16_t colour = Platform().KeyDown('Z') ? 0xF800 : static_cast<uint16_t>(frames);
                for (int y = 0; y < 240; ++y)
                    for (int x = 0; x < 320; ++x) draw.Screen()->ScanLine(y)[x] = colour;
                draw.Present();
                draw.WaitFrame();
            }
        };
        draw.Run();
        EXPECT_EQ(draw.ExitCode(), 0);
        EXPECT_EQ(frames, 9);  // the quit of boundary 8 is seen by the wait of frame 9
    }
    auto pixel0 = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The header "P6", "320 240" and "255", each with its line feed, takes 3 + 8 + 4 = 15
        // bytes; three bytes per pixel follow.
        EXPECT_EQ(bytes.size(), 15u + 320 * 240 * 3);
        return bytes.substr(15, 3);
    };
    // Blue 4 of 31 widened to eight bits is 4 * 255 / 31, about 33 or 0x21. The length is given
    // because the text starts with zero bytes, which would otherwise end it.
    EXPECT_EQ(pixel0("f4.ppm"), std::string("\x00\x00\x21", 3));  // colour 4 is blue 4 of 31
    EXPECT_EQ(pixel0("f6.ppm"), std::string("\xFF\x00\x00", 3));
    PlatformShutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
