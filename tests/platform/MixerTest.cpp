/*
 * Checks mixer voices by pulling output from the mixer directly, without a sound device, and
 * checks the audio clock by advancing it by hand. Constant builds PCM sounds of known sample
 * values and Render pulls interleaved stereo floats, so levels and positions can be compared with
 * plain arithmetic. Voices register with the shared mixer when built and leave it when destroyed,
 * so voice counts are compared with one taken beforehand, not with zero.
 */
#include "VORN_RT/platform/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "VORN_RT/platform/AudioClock.h"

namespace {

// Channel 0 gets left and any other gets right, so a mono sound ignores right. Samples go low byte
// first; the cast keeps a negative value's bits: -16384 is 0xC000, stored as 00 C0.
std::shared_ptr<const TPcmSound> Constant(int channels, int rate, int frames, int16_t left, int16_t right) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            auto v = static_cast<uint16_t>(c == 0 ? left : right);
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    return MakePcmSound(channels, rate, 16, bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::vector<float> Render(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    MixerRenderFloat(out.data(), frames);
    return out;
}

TEST(Mixer, VolumeAndPanInHundredthsOfADecibel) {
    TStaticVoice voice(Constant(2, kMixerRate, 100, 16384, -16384));
    // 16384 of 32768 is 0.5, and the gain is 10^(hundredths / 2000): -600 gives 0.501, so 0.2506.
    // Positive pan lowers the left side, negative pan the right; a volume above 0 adds no gain.
    struct Case {
        int volume, pan;
        float left, right;
    } cases[] = {
        {0, 0, 0.5f, -0.5f},        {-600, 0, 0.2506f, -0.2506f}, {-2000, 0, 0.05f, -0.05f},
        {0, 2000, 0.05f, -0.5f},    {0, -2000, 0.5f, -0.05f},     {0, 10000, 0.0f, -0.5f},
        {-10000, 0, 0.0f, 0.0f},    {500, -20000, 0.5f, 0.0f},
    };
    for (auto& c : cases) {
        voice.SetVolume(c.volume);
        voice.SetPan(c.pan);
        voice.SetPosition(0);
        voice.Play(false);
        auto out = Render(4);
        EXPECT_NEAR(out[2], c.left, 0.001f) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[3], c.right, 0.001f) << c.volume << " " << c.pan;
    }
}

TEST(Mixer, FrequencyLoopAndPosition) {
    // 100 mono frames at 22050 Hz last 200 output frames; bytes count 2 a frame.
    TStaticVoice voice(Constant(1, 22050, 100, 1000, 1000));
    voice.Play(false);
    Render(150);
    // 150 output frames advance the source by half a frame each.
    EXPECT_EQ(voice.Position(), 75 * 2);
    Render(50);
    EXPECT_FALSE(voice.IsPlaying());
    voice.SetFrequency(44100);
    voice.SetPosition(100);  // frame 50
    voice.Play(true);
    Render(75);
    EXPECT_TRUE(voice.IsPlaying());
    // At 44100 Hz both sides advance together: 50 + 75 = 125, which wraps at 100 to frame 25.
    EXPECT_EQ(voice.Position(), 25 * 2);
    // Frequencies are clamped to 100..100000 rather than refused.
    voice.SetFrequency(1);
    EXPECT_EQ(voice.Frequency(), 100);
    voice.SetFrequency(500000);
    EXPECT_EQ(voice.Frequency(), 100000);
    std::vector<int16_t> pcm(8);
    MixerRender(pcm.data(), 4);
    EXPECT_EQ(pcm[0], std::lrint(1000 / 32768.0f * 32767));
}

// Counts up from 1, one value a frame, and ends after Frames.
struct TRamp final : TMixerSource {
    int next = 0, frames;
    explicit TRamp(int n) : frames(n) {}
    // Returns fewer than count once the ramp runs out, then 0. Value k comes out as k / 10000, so
    // a sample tells which source frame it came from.
    int Read(float* stereo, int count) override {
        int n = std::min(count, frames - next);
        for (int i = 0; i < n; ++i) stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(++next) / 10000;
        return n;
    }
};

TEST(Mixer, StreamingVoicesPullAtTheirRateAndEnd) {
    TRamp ramp(1000);
    // The voice reads through this pointer while rendering, so the ramp is declared first and
    // outlives it.
    TStreamVoice voice(&ramp);
    voice.Play();
    auto out = Render(3);
    EXPECT_FLOAT_EQ(out[4], 3 / 10000.0f);
    voice.SetRate(2.0);
    out = Render(2);
    // Values 1 to 3 are spent, so the first output frame gives 4 and the second 6.
    EXPECT_NEAR(out[2], 6 / 10000.0f, 1e-6);  // two source frames an output frame
    Render(1000);
    EXPECT_TRUE(voice.Ended());
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_GE(voice.Consumed(), 999);
}

TEST(Mixer, VoicesLeaveTheMixerWithTheirOwner) {
    int before = MixerVoiceCount();
    {
        TStaticVoice a(Constant(1, 8000, 10, 1, 1)), b(Constant(1, 8000, 10, 1, 1));
        EXPECT_EQ(MixerVoiceCount(), before + 2);
    }
    EXPECT_EQ(MixerVoiceCount(), before);
}

// Voices made and dropped while another thread mixes, as the sound device's
// thread does: no voice may be reached while it is built or torn down.
TEST(Mixer, VoicesComeAndGoWhileTheDeviceThreadMixes) {
    auto sound = Constant(2, 22050, 64, 100, -100);
    std::atomic<bool> done{false};
    std::atomic<int> renders{0};
    std::thread device([&] {
        std::vector<int16_t> out(2 * 64);
        while (!done) {
            MixerRender(out.data(), 64);
            ++renders;
        }
    });
    int before = MixerVoiceCount();
    for (int i = 0; i < 20000; ++i) {
        // The ramp lives for one pass, so destroying the stream must end the device thread's use
        // of it first.
        TRamp ramp(100000);
        auto stream = std::make_unique<TStreamVoice>(&ramp);
        stream->Play();
        auto still = std::make_unique<TStaticVoice>(sound);
        still->Play(true);
        // The render under way may have begun before these voices joined; the second one to finish
        // began after.
        if (i % 64 == 0)  // now and then let the device mix them for sure
            for (int seen = renders; renders < seen + 2;) std::this_thread::yield();
        if (i % 2) stream.reset(), still.reset();
        else still.reset(), stream.reset();
    }
    done = true;
    device.join();
    EXPECT_EQ(MixerVoiceCount(), before);
}

TEST(AudioClock, TimersFireFromTheVirtualClock) {
    ASSERT_TRUE(AudioHeadless());
    int main = 0, periodic = 0;
    uint32_t t0 = AudioNow();
    int a = AudioAddMainTimer(50, [&] { ++main; });
    int b = AudioAddPeriodicTimer(1, [&] { ++periodic; });
    AudioAdvanceClock(120);
    EXPECT_EQ(AudioNow() - t0, 120u);
    // Due at 50 and 100 ms; the next would be at 150. The 1 ms timer still fires 120 times in this
    // single jump.
    EXPECT_EQ(main, 2);
    EXPECT_EQ(periodic, 120);
    AudioRemoveMainTimer(a);
    AudioRemovePeriodicTimer(b);
    AudioAdvanceClock(100);
    EXPECT_EQ(main, 2);
    EXPECT_EQ(periodic, 120);
}

TEST(AudioClock, MulDivRoundsAndFadesEndAtOnceWithoutDuration) {
    // 63.5 rounds away from zero on both sides; a zero divisor gives -1 and a result too large is
    // cut to INT32_MAX.
    EXPECT_EQ(AudioMulDiv(127, 50, 100), 64);
    EXPECT_EQ(AudioMulDiv(-127, 50, 100), -64);
    EXPECT_EQ(AudioMulDiv(1, 1, 0), -1);
    EXPECT_EQ(AudioMulDiv(INT32_MAX, INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(FadePercent(1500, 1000, 1000), 50);
    // Unsigned subtraction gives 10 - 0xFFFFFFF6 = 20 ms elapsed, half of 40.
    EXPECT_EQ(FadePercent(10, 0xFFFFFFF6u, 40), 50);  // across the wrap of the clock
    EXPECT_EQ(FadePercent(0, 0, 0), 100);
    EXPECT_EQ(FadePercent(0, 0, -7), 100);
}

}  // namespace
