#include "VORN_RT/platform/AudioClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "VORN_RT/platform/LostDisplay.h"
#include "VORN_RT/platform/Platform.h"

namespace {

using namespace std::chrono_literals;

// Periodic timers on their own threads, as outside the headless back end.
class RealClock : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        PlatformShutdown();
        if (const char* v = std::getenv("VORN_PLATFORM")) saved_ = v;
        ::unsetenv("VORN_PLATFORM");
        ASSERT_FALSE(AudioHeadless());
    }
    void TearDown() override {
        if (!saved_.empty()) ::setenv("VORN_PLATFORM", saved_.c_str(), 1);
    }
    // Waits (up to a second) until Done holds.
    template <class F> static bool Eventually(F done) {
        for (auto end = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

private:
    std::string saved_;
};

TEST_F(RealClock, ARestingTimerSleepsUntilWoken) {
    std::atomic<int> calls{0}, id{0};
    id = AudioAddPeriodicTimer(1, [&] {
        if (++calls >= 5) AudioRestPeriodicTimer(id, true);  // as a sequencer with no song
    });
    ASSERT_TRUE(Eventually([&] { return calls >= 5; }));
    std::this_thread::sleep_for(20ms);
    int resting = calls;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, resting);
    AudioRestPeriodicTimer(id, false);
    EXPECT_TRUE(Eventually([&] { return calls > resting; }));
    AudioRemovePeriodicTimer(id);
}

// Leaving through exit() (as a library may) meets no joinable thread.
TEST_F(RealClock, ExitStopsTheTimerThreadsFirst) {
    EXPECT_EXIT(
        {
            std::atomic<int> calls{0};
            AudioAddPeriodicTimer(1, [&] { ++calls; });
            while (calls < 3) std::this_thread::yield();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(RealClock, ALostDisplayEndsWithAMessageAndStatusOne) {
    EXPECT_EXIT(
        {
            AudioAddPeriodicTimer(1, [] {});
            ExitForLostDisplay("the connection to the display was lost");
        },
        ::testing::ExitedWithCode(1), "VORN_RT: the connection to the display was lost; the game ends.");
}

}  // namespace
