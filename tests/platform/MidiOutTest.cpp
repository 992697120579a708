#include "VORN_RT/platform/MidiOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/Platform.h"
#include "support/AudioFixtures.h"

using fixtures::RenderPeak;

namespace {

// The synthesiser with the system's soundfont renders a note into the mixer
// and falls silent after all notes off.
TEST(MidiOut, SynthesiserRendersIntoTheMixer) {
    ASSERT_FALSE(FindGeneralMidiSoundfont().empty());
    auto out = OpenMidiOut();
    EXPECT_LT(RenderPeak(4410), 0.001f);
    out->LongMessage({240, 126, 127, 9, 1, 247});
    out->ShortMessage(0xC0 | 0 << 8);
    out->ShortMessage(0x90 | 60 << 8 | 110 << 16);
    EXPECT_GT(RenderPeak(4410), 0.01f);
    out->ShortMessage(0xB0 | 123 << 8);
    out->Reset();
    RenderPeak(44100);  // release tails and reverb die away
    EXPECT_LT(RenderPeak(4410), 0.001f);
}

TEST(MidiOut, TheFactoryReplacesTheDevice) {
    struct TNull final : TMidiOut {
        void ShortMessage(uint32_t) override {}
        void LongMessage(const std::vector<uint8_t>&) override {}
        void Reset() override {}
    };
    int made = 0;
    SetMidiOutFactory([&] {
        ++made;
        return std::make_unique<TNull>();
    });
    auto out = OpenMidiOut();
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<TNull*>(out.get()), nullptr);
    SetMidiOutFactory({});
}

// Outside the headless back end the soundfont loads behind the first frame:
// what is sent meanwhile waits and then sounds, in order.
TEST(MidiOut, MessagesSentWhileTheSoundfontLoadsSoundOnceItIsIn) {
    ASSERT_FALSE(FindGeneralMidiSoundfont().empty());
    PlatformShutdown();
    std::string saved = std::getenv("VORN_PLATFORM") ? std::getenv("VORN_PLATFORM") : "";
    ::unsetenv("VORN_PLATFORM");
    ASSERT_FALSE(AudioHeadless());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        auto out = OpenMidiOut();
        out->LongMessage({240, 126, 127, 9, 1, 247});
        out->ShortMessage(0xC0 | 0 << 8);
        out->ShortMessage(0x90 | 60 << 8 | 110 << 16);
        // The load runs on its own thread; a busy machine (sanitizers, a
        // parallel test run) can take many seconds over it, so the bound is
        // only there to end a run that never sounds.
        float peak = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (peak < 0.01f && std::chrono::steady_clock::now() < giveUp) {
            peak = RenderPeak(441);
            if (peak < 0.01f) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GT(peak, 0.01f);
    }
    if (!saved.empty()) ::setenv("VORN_PLATFORM", saved.c_str(), 1);
}

}  // namespace
