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
    // Waits until Done holds. A busy machine (sanitizers, a parallel test
    // run) can hold a timer thread back for seconds, so the bound is only
    // there to end a run whose timer never fires.
    template <class F> static bool Eventually(F done) {
        for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

private:
    std::string saved_;
};

TEST_F(RealClock, ARestingTimerSleepsUntilWoken) {
    std::atomic<int> calls{0}, id{0}, restedAt{0};
    id = AudioAddPeriodicTimer(1, [&] {
        // As a sequencer with no song; the id is there once the add returned.
        if (++calls >= 5 && id != 0 && restedAt == 0) {
            restedAt = calls.load();
            AudioRestPeriodicTimer(id, true);
        }
    });
    ASSERT_TRUE(Eventually([&] { return restedAt != 0; }));
    // Put to rest by its own call: however long the test waits, no further
    // call comes (a slow machine only sees fewer of the 1 ms periods).
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, restedAt);
    AudioRestPeriodicTimer(id, false);
    EXPECT_TRUE(Eventually([&] { return calls > restedAt; }));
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
