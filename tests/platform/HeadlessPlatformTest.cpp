/*
 * Checks the headless back end, whose clock is simulated: sleeps and waits move it, and timers run
 * while events are polled or waited for. Tests inject keys, present boards and set hooks through
 * the fixture's platform object, then read back the time, the queued events, the kept boards or
 * the messages. As no real time passes, exact millisecond values can be expected. The remaining
 * tests cover text conversion and the table of key names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "support/HeadlessTest.h"

namespace {

using HeadlessPlatform = THeadlessTest;

TEST_F(HeadlessPlatform, ClockMovesOnlyInSleepsAndWaits) {
    EXPECT_EQ(h->NowMs(), 0);
    TPlatformEvent e;
    EXPECT_FALSE(h->PollEvent(e));
    EXPECT_EQ(h->NowMs(), 0);
    h->SleepMs(7);
    EXPECT_EQ(h->NowMs(), 7);
    // With no event the wait uses up its whole 10 ms and returns false, so the clock goes from 7
    // to 17.
    EXPECT_FALSE(h->WaitEvent(10));
    EXPECT_EQ(h->NowMs(), 17);
}

// Inside a wait the clock stops at each due time, so the callback reads 50, 100 and so on. The end
// of the wait is included, which makes 1000 / 50 = 20 calls.
TEST_F(HeadlessPlatform, TimersFireAtTheirTimesInsideWaits) {
    std::vector<int64_t> fired;
    h->AddTimer(50, [&] { fired.push_back(h->NowMs()); });
    EXPECT_FALSE(h->WaitEvent(1000));
    ASSERT_EQ(fired.size(), 20u);
    EXPECT_EQ(fired.front(), 50);
    EXPECT_EQ(fired.back(), 1000);
}

TEST_F(HeadlessPlatform, LateTimerFiresOnceThenKeepsItsPeriodFromNow) {
    int count = 0;
    h->AddTimer(10, [&] { ++count; });
    h->SleepMs(95);  // a sleep fires nothing: the pump does
    EXPECT_EQ(count, 0);
    TPlatformEvent e;
    // At 95 the due times 10 to 90 have all been missed, yet the callback runs once. The next is
    // due at 95 + 10 = 105, so nothing fires at 104.
    h->PollEvent(e);
    EXPECT_EQ(count, 1);
    h->WaitEvent(9);
    EXPECT_EQ(count, 1);
    h->WaitEvent(1);
    EXPECT_EQ(count, 2);
}

TEST_F(HeadlessPlatform, TimerCanCancelItselfAndAddAnother) {
    int first = 0, second = 0;
    // Captured by reference and declared first, because the callback needs the id that AddTimer
    // returns; it runs only in the wait below, when the id is set.
    TPlatform::TTimerId id = 0;
    id = h->AddTimer(10, [&] {
        ++first;
        h->CancelTimer(id);
        h->AddTimer(5, [&] { ++second; });
    });
    h->WaitEvent(30);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);  // due at 15, 20, 25, 30
}

// The wake-up time is strictly past the end: 5.0 waits 6 ms and 0.0 waits 1, while 16.67 gives 17.
// An end that already lies in the past, as with -3.0, takes no time.
TEST_F(HeadlessPlatform, PreciseWaitWakesAtTheFirstWholeMillisecondPastItsEnd) {
    const struct {
        double TimeoutMs;
        int64_t Waited;
    } cases[] = {{16.67, 17}, {5.0, 6}, {0.0, 1}, {0.25, 1}, {-3.0, 0}};
    for (const auto& c : cases) {
        const int64_t start = h->NowMs();
        EXPECT_EQ(h->NowMsPrecise(), static_cast<double>(start));
        EXPECT_FALSE(h->WaitEventPrecise(c.TimeoutMs));
        EXPECT_EQ(h->NowMs() - start, c.Waited) << c.TimeoutMs;
    }
    // A waiting event ends the precise wait before the clock moves.
    h->Press(vk::Return);
    const int64_t start = h->NowMs();
    EXPECT_TRUE(h->WaitEventPrecise(100.5));
    EXPECT_EQ(h->NowMs(), start);
    h->FrameWaitPause();
    EXPECT_EQ(h->NowMs(), start + 1);
}

TEST_F(HeadlessPlatform, WaitEndsAtAnInjectedEvent) {
    h->AddTimer(20, [&] {
        // The timer fires at 20, 40 and 60; only the third call injects a key, which ends the
        // unlimited wait at that moment.
        if (h->NowMs() == 60) h->Press(vk::Return);
    });
    EXPECT_TRUE(h->WaitEvent(-1));
    EXPECT_EQ(h->NowMs(), 60);
    TPlatformEvent e;
    ASSERT_TRUE(h->PollEvent(e));
    EXPECT_EQ(e.Kind, TPlatformEventKind::KeyDown);
    EXPECT_EQ(e.Key, vk::Return);
}

TEST_F(HeadlessPlatform, WaitForEverWithNothingToWakeItRaises) {
    // With no event, timer or hook, nothing could ever end this wait, so it raises instead of
    // hanging.
    EXPECT_THROW(h->WaitEvent(-1), EVornError);
    int calls = 0;
    // The hook runs each time the wait has nothing to do, before the clock steps to the next
    // timer: at 0, 100 and 200. Its third call ends the wait, hence 200.
    h->SetIdleHook([&] {
        if (++calls == 3) h->SetActive(true);
    });
    h->AddTimer(100, [] {});
    EXPECT_TRUE(h->WaitEvent(-1));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(h->NowMs(), 200);
}

TEST_F(HeadlessPlatform, InjectedKeysChangeStateAtOnceAndReachTheListenersOnce) {
    int calls = 0;
    bool seenDown = false;
    h->AddInputListener([&] {
        ++calls;
        seenDown = seenDown || h->KeyDown(vk::Return);
    });
    h->Press(vk::Return);
    h->Release(vk::Return);
    // Both keys were injected without a poll between them, so only a listener called during Press
    // can have seen the key down.
    EXPECT_TRUE(seenDown);
    EXPECT_FALSE(h->KeyDown(vk::Return));
    EXPECT_EQ(calls, 2);
    TPlatformEvent e;
    int events = 0;
    while (h->PollEvent(e)) ++events;
    EXPECT_EQ(events, 2);
    EXPECT_EQ(calls, 2);  // taking the queued events does not apply them again
    EXPECT_FALSE(h->KeyDown(vk::Return));
}

// The generic key stays down until both sides are released; letting go of the left one alone must
// not clear it.
TEST_F(HeadlessPlatform, EitherSideKeyHoldsTheGenericKey) {
    h->Press(vk::LShift);
    h->Press(vk::RShift);
    h->Release(vk::LShift);
    EXPECT_TRUE(h->KeyDown(vk::Shift));
    h->Release(vk::RShift);
    EXPECT_FALSE(h->KeyDown(vk::Shift));
    h->Press(vk::LMenu);
    h->Press(vk::Return);
    // The shift events are still queued too, so the queue is drained and only the last event,
    // Return with Alt held, is checked.
    TPlatformEvent e, last;
    while (h->PollEvent(e)) last = e;
    EXPECT_EQ(last.Key, vk::Return);
    EXPECT_TRUE(last.Alt);
}

TEST_F(HeadlessPlatform, KeepsEveryPresentedBoardUpToTheLimit) {
    uint16_t board[4 * 2] = {};
    h->Present(board, 4, 2, 8, {0, 0, 4, 2});
    EXPECT_EQ(h->PresentCount(), 0);  // no window yet
    h->SetVideoMode({false, 320, 240});
    h->SetHistoryLimit(3);
    for (int i = 0; i < 5; ++i) {
        for (uint16_t& p : board) p = static_cast<uint16_t>(i);
        h->FrameBoundary();
        h->Present(board, 4, 2, 8, {1, 2, 5, 4});
    }
    EXPECT_EQ(h->PresentCount(), 5);
    ASSERT_EQ(h->Presented().size(), 3u);
    // Five boards hold the values 0 to 4; with a limit of 3 the oldest kept is the one filled with
    // 2. The count still includes the dropped boards.
    EXPECT_EQ(h->Presented().front().At(3, 1), 2);
    EXPECT_EQ(h->Presented().back().Frame, 5);
    const TRect& d = h->Presented().back().Dest;
    EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Right, d.Bottom}), (std::vector<int>{1, 2, 5, 4}));
    EXPECT_EQ(h->LastPresented()[7], 4);
}

// Tells the back end, present by present, whether the board differs from the
// one before.
class TChangeRecorder : public THeadlessPlatform {
public:
    std::vector<bool> Changed;

protected:
    void ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest,
                   bool changed) override {
        Changed.push_back(changed);
        // The base class must still get the board, or the count and the last pixels checked below
        // would stay empty.
        THeadlessPlatform::ShowBoard(pixels, width, height, strideBytes, dest, changed);
    }
};

// The first board always counts as changed. Later ones are compared by size and visible pixels, so
// the padding values 77 and 88 make no difference, but turning 3x2 into 2x3 does.
TEST(PlatformPresent, BackEndLearnsWhetherTheBoardChanged) {
    TChangeRecorder p;
    p.SetVideoMode({false, 320, 240});
    uint16_t padded[2][4] = {{1, 2, 3, 77}, {4, 5, 6, 88}};  // 3 pixels a row, 8 bytes apart
    uint16_t packed[6] = {1, 2, 3, 4, 5, 6};
    p.Present(packed, 3, 2, 6, {0, 0, 3, 2});
    p.Present(packed, 3, 2, 6, {0, 0, 3, 2});
    p.Present(&padded[0][0], 3, 2, 8, {0, 0, 3, 2});  // same pixels, other stride
    packed[5] = 9;                                      // the very last pixel
    p.Present(packed, 3, 2, 6, {0, 0, 3, 2});
    p.Present(packed, 2, 3, 4, {0, 0, 2, 3});           // same bytes, other shape
    p.Present(packed, 2, 3, 4, {0, 0, 2, 3});
    EXPECT_EQ(p.Changed, (std::vector<bool>{true, false, false, true, true, false}));
    EXPECT_EQ(p.LastPresented(), (std::vector<uint16_t>{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(p.PresentCount(), 6);  // the headless back end keeps every one
}

TEST_F(HeadlessPlatform, PresentReadsRowsByStride) {
    h->SetVideoMode({false, 320, 240});
    uint16_t rows[2][3] = {{1, 2, 9}, {3, 4, 9}};
    h->Present(&rows[0][0], 2, 2, 6, {0, 0, 2, 2});
    EXPECT_EQ(h->LastPresented(), (std::vector<uint16_t>{1, 2, 3, 4}));
    // Two 16-bit pixels need 4 bytes, so a stride of 2 would make rows overlap and is refused.
    EXPECT_THROW(h->Present(&rows[0][0], 2, 2, 2, {0, 0, 2, 2}), EVornError);
}

TEST_F(HeadlessPlatform, WritesTheLastBoardAsPpm) {
    h->SetVideoMode({false, 320, 240});
    uint16_t px[2] = {0xF800, 0x07FF};  // red; green and blue full
    h->Present(px, 2, 1, 4, {0, 0, 2, 1});
    // The process id keeps test processes running in parallel out of each other's folder.
    auto dir = std::filesystem::path(testing::TempDir()) / ("ppm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "shot.ppm").string();
    h->WriteLastPresentedPpm(file);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The length is given, 11 header bytes and 6 colour bytes, because the zero bytes would
    // otherwise end the string early.
    EXPECT_EQ(bytes, std::string("P6\n2 1\n255\n\xFF\x00\x00\x00\xFF\xFF", 17));
    std::filesystem::remove_all(dir);
    // The folder is gone by now, and the writer raises instead of creating it.
    EXPECT_THROW(h->WriteLastPresentedPpm((dir / "missing" / "x.ppm").string()), EFCreateError);
}

TEST_F(HeadlessPlatform, FrameHookSeesEveryBoundary) {
    std::vector<int64_t> frames;
    h->SetFrameHook([&](int64_t f) { frames.push_back(f); });
    h->FrameBoundary();
    h->FrameBoundary();
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(h->FrameNumber(), 2);
}

TEST_F(HeadlessPlatform, MessageBoxGoesToStandardErrorAsUtf8) {
    testing::internal::CaptureStderr();
    h->MessageBox("Game", "DirectDraw Error\r(DDERR_GENERIC)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Game: DirectDraw Error\n(DDERR_GENERIC)\n");
    ASSERT_EQ(h->Messages().size(), 1u);
    EXPECT_EQ(h->Messages()[0].Title, "Game");
}

TEST(PlatformText, Cp932BecomesUtf8AndCarriageReturnsNewLines) {
    EXPECT_EQ(PlatformTextToUtf8("a\rb\r\nc"), "a\nb\nc");
    EXPECT_EQ(PlatformTextToUtf8("\x82\xa0"), "\xe3\x81\x82");  // hiragana a
    EXPECT_EQ(PlatformTextToUtf8("\xb1"), "\xef\xbd\xb1");      // half-width katakana a
    EXPECT_EQ(PlatformTextToUtf8("x\x82"), "x?");               // cut-off double-byte character
}

struct KeyNameCase {
    const char* Name;
    int Key;
};

// Found by googletest through the argument's type, so that a case is shown by its name instead of
// its raw bytes.
void PrintTo(const KeyNameCase& c, std::ostream* os) { *os << '"' << c.Name << '"'; }

class KeyNames : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, NameGivesKey) { EXPECT_EQ(VirtualKeyByName(GetParam().Name), GetParam().Key); }

// Names match in either case, and 0 means no such key. Numbers must be in range and written
// without a leading zero, so F0, F25, F01 and Numpad10 all give 0.
INSTANTIATE_TEST_SUITE_P(Table, KeyNames,
                         ::testing::Values(KeyNameCase{"Return", vk::Return}, KeyNameCase{"escape", vk::Escape},
                                           KeyNameCase{"Up", vk::Up}, KeyNameCase{"Shift", vk::Shift},
                                           KeyNameCase{"F9", vk::F(9)}, KeyNameCase{"F12", vk::F(12)},
                                           KeyNameCase{"z", 'Z'}, KeyNameCase{"X", 'X'}, KeyNameCase{"7", '7'},
                                           KeyNameCase{"Numpad0", vk::Numpad0}, KeyNameCase{"F0", 0},
                                           KeyNameCase{"F25", 0}, KeyNameCase{"F01", 0},
                                           KeyNameCase{"Numpad10", 0}, KeyNameCase{"Foo", 0},
                                           KeyNameCase{"", 0}));

// Keys without a name are skipped. Since a name reads back as one key, this also fails if two keys
// share a name.
TEST(KeyNames, EveryNamedKeyReadsBack) {
    for (int key = 1; key < vk::Count; ++key) {
        std::string name = VirtualKeyName(key);
        if (!name.empty()) {
            EXPECT_EQ(VirtualKeyByName(name), key) << name;
        }
    }
}

}  // namespace
