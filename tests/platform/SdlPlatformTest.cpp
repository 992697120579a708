#include <gtest/gtest.h>

#include <cstdlib>

#include "VORN_RT/platform/Platform.h"

namespace {

// The SDL back end on SDL's dummy video driver: no display needed, and every
// call of the window path runs for real.
class SdlDummy : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        P = &PlatformStart(TPlatformKind::Sdl);
    }
    void TearDown() override { PlatformShutdown(); }
    TPlatform* P = nullptr;
};

TEST_F(SdlDummy, OpensPresentsSwitchesModesAndPumps) {
    EXPECT_FALSE(P->IsHeadless());
    P->SetCaption("Test \x82\xa0");
    P->SetVideoMode({false, 640, 480});
    EXPECT_TRUE(P->HasWindow());
    std::vector<uint16_t> board(320 * 240, 0x07E0);
    P->Present(board.data(), 320, 240, 640, {0, 0, 640, 480});
    P->Present(board.data(), 320, 240, 640, {0, 0, 640, 480});  // unchanged: left as shown
    P->SetVideoMode({true, 320, 240});
    P->Present(board.data(), 320, 240, 640, {0, 0, 320, 240});
    EXPECT_EQ(P->VideoMode(), (TVideoMode{true, 320, 240}));
    EXPECT_EQ(P->LastPresented(), board);
    P->SetVideoMode({false, 320, 240});

    int fired = 0;
    P->AddTimer(1, [&] { ++fired; });
    TPlatformEvent e;
    for (int64_t start = P->NowMs(); P->NowMs() - start < 5;) {
        P->WaitEvent(5);
        while (P->PollEvent(e)) {
        }
    }
    EXPECT_GE(fired, 1);

    // A precise wait never ends before its time, and the clock has the
    // fraction of a millisecond.
    const double before = P->NowMsPrecise();
    EXPECT_FALSE(P->WaitEventPrecise(2.5));
    const double after = P->NowMsPrecise();
    EXPECT_GE(after - before, 2.5);
    EXPECT_LE(static_cast<double>(P->NowMs()) - 1, P->NowMsPrecise());

    P->InjectKey(vk::Escape, true);
    EXPECT_TRUE(P->KeyDown(vk::Escape));
    EXPECT_TRUE(P->WaitEvent(-1));
    ASSERT_TRUE(P->PollEvent(e));
    EXPECT_EQ(e.Key, vk::Escape);

    bool saver = P->ScreenSaverEnabled();
    P->SetScreenSaverEnabled(!saver);
    EXPECT_EQ(P->ScreenSaverEnabled(), !saver);
    P->SetScreenSaverEnabled(saver);
    TJoystickCaps caps;
    EXPECT_FALSE(P->JoystickCaps(5, caps));
    int x = -1, y = -1;
    P->GetMousePosition(x, y);
    P->ShowCursor(false);
    P->ShowCursor(true);
}

}  // namespace
