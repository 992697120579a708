/*
 * Checks wave sound from file bytes to mixed output. Files built from RIFF chunks go through
 * ReadWaveFile, which returns 16-bit samples and fills in a format, or throws. The playing tests
 * save a file, load it into the player's music buffer, play it on four rotating voices and read
 * the result back from the mixer. Rendering moves the voices on, while AudioAdvanceClock moves the
 * fades, so a test can hold one still and watch the other.
 */
#include "VORN_RT/media/WavePlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Mixer.h"
#include "support/AudioFixtures.h"

using namespace fixtures;

namespace {

// Output is interleaved stereo: frame i is at 2 * i for the left and 2 * i + 1 for the right. Each
// call continues where the last one ended, so the frames of several calls add up.
std::vector<float> Render(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    MixerRenderFloat(out.data(), frames);
    return out;
}

TEST(WaveFile, PcmFormatsDecode) {
    // 8-bit samples are unsigned around 128 and are widened by 256: 255 gives 127 * 256 = 32512
    // and 192 gives 16384. 16-bit samples are signed with the low byte first, so 0, 0x80 is
    // -32768.
    struct Case {
        int channels, bits;
        Bytes data;
        std::vector<int16_t> samples;
    } cases[] = {
        {1, 8, {0, 128, 255}, {-32768, 0, 32512}},
        {2, 8, {128, 192}, {0, 16384}},
        {1, 16, {0x34, 0x12, 0xFF, 0xFF}, {0x1234, -1}},
        {2, 16, {1, 0, 0, 0x80}, {1, -32768}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.channels * 100 + c.bits);
        Bytes file = Riff({Chunk("fmt ", PcmFormat(c.channels, 11025, c.bits)), Chunk("data", c.data)});
        TWaveFormat format;
        auto sound = ReadWaveFile(file.data(), file.size(), format);
        EXPECT_EQ(sound->samples, c.samples);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.bitsPerSample, c.bits);
        EXPECT_EQ(format.avgBytesPerSec, static_cast<uint32_t>(11025 * c.channels * c.bits / 8));
    }
}

TEST(WaveFile, OddChunksAreSkippedWithOrWithoutPad) {
    Bytes fmt = Chunk("fmt ", PcmFormat(1, 8000, 16));
    Bytes data = Chunk("data", {1, 0, 2, 0});
    for (bool pad : {false, true}) {
        // The chunks of 3 and 1 bytes are odd. With a pad byte the next chunk starts one byte
        // later than the size says, so the reader has to find fmt and data at either place.
        Bytes file = Riff({Chunk("LIST", {'a', 'b', 'c'}, pad), fmt, Chunk("junk", {9}, pad), data});
        TWaveFormat format;
        EXPECT_EQ(ReadWaveFile(file.data(), file.size(), format)->samples, (std::vector<int16_t>{1, 2}))
            << "pad " << pad;
    }
}

TEST(WaveFile, InvalidFilesAreRejected) {
    Bytes data = Chunk("data", {0, 0, 0, 0});
    Bytes shortFmt = PcmFormat(1, 8000, 16);
    shortFmt.resize(14);
    Bytes adpcm = PcmFormat(1, 8000, 4, 2, 256);
    Put16(adpcm, 32);
    Put16(adpcm, 500);  // wrong samples per block
    Put16(adpcm, 7);
    adpcm.resize(adpcm.size() + 28);
    Bytes truncated = Riff({Chunk("fmt ", PcmFormat(1, 8000, 16)), data});
    // The data chunk still claims 4 bytes, but 2 are left.
    truncated.resize(truncated.size() - 2);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"tag 85", Riff({Chunk("fmt ", PcmFormat(1, 8000, 16, 85)), data})},
        {"three channels", Riff({Chunk("fmt ", PcmFormat(3, 8000, 16)), data})},
        {"12 bits", Riff({Chunk("fmt ", PcmFormat(1, 8000, 12, 1, 2)), data})},
        {"block align", Riff({Chunk("fmt ", PcmFormat(2, 8000, 16, 1, 2)), data})},
        {"rate 0", Riff({Chunk("fmt ", PcmFormat(1, 0, 16)), data})},
        {"short fmt", Riff({Chunk("fmt ", shortFmt), data})},
        {"ADPCM samples per block", Riff({Chunk("fmt ", adpcm), data})},
        {"empty data", Riff({Chunk("fmt ", PcmFormat(1, 8000, 16)), Chunk("data", {})})},
        {"no data", Riff({Chunk("fmt ", PcmFormat(1, 8000, 16))})},
        {"data past the end", truncated},
    };
    for (auto& c : cases) {
        TWaveFormat format;
        EXPECT_THROW(ReadWaveFile(c.file.data(), c.file.size(), format), EInvalidWaveFile) << c.name;
    }
}

// An MS ADPCM file of one block, valid unless a field is given a bad value.
Bytes AdpcmFile(int blockAlign = 256, int samplesPerBlock = 500, int coefCount = 7, uint8_t predictor = 0) {
    static const int16_t kCoefs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    Bytes fmt = PcmFormat(1, 8000, 4, 2, blockAlign);
    // Size of the extension after the basic format: 2 bytes each for samples per block and
    // coefficient count, then 4 for each pair, so 4 + 4 * 7 = 32.
    Put16(fmt, static_cast<uint32_t>(4 + 4 * coefCount));
    // A mono block starts with 7 bytes that hold two samples, and each further byte holds two
    // more: (256 - 7) * 2 + 2 = 500.
    Put16(fmt, static_cast<uint32_t>(samplesPerBlock));
    Put16(fmt, static_cast<uint32_t>(coefCount));
    for (int i = 0; i < coefCount; ++i) {
        Put16(fmt, static_cast<uint16_t>(kCoefs[i % 7][0]));
        Put16(fmt, static_cast<uint16_t>(kCoefs[i % 7][1]));
    }
    Bytes block(static_cast<size_t>(std::max(blockAlign, 8)), 0);
    block[0] = predictor;
    block[1] = 16;  // the first step size
    return Riff({Chunk("fmt ", fmt), Chunk("data", block)});
}

TEST(WaveFile, InvalidMsAdpcmFormatsAreRejected) {
    Bytes valid = AdpcmFile();
    TWaveFormat format;
    // The unchanged file has to pass first; otherwise the cases below could be refused for a
    // reason they share.
    ASSERT_NO_THROW(ReadWaveFile(valid.data(), valid.size(), format));
    // Seven pairs allow the indexes 0 to 6, so 7 is the first bad one. A block of 6 bytes cannot
    // hold the 7-byte header, and 498 is two short of the 500 samples that 256 bytes give.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"predictor index 7", AdpcmFile(256, 500, 7, 7)},
        {"predictor index 255", AdpcmFile(256, 500, 7, 255)},
        {"six coefficients", AdpcmFile(256, 500, 6)},
        {"257 coefficients", AdpcmFile(256, 500, 257)},
        {"block align below the header", AdpcmFile(6, 2)},
        {"samples per block", AdpcmFile(256, 498)},
    };
    for (auto& c : cases)
        EXPECT_THROW(ReadWaveFile(c.file.data(), c.file.size(), format), EInvalidWaveFile) << c.name;
}

// MS ADPCM encoded by sox from our own sine. FFmpeg's command-line decode is
// the reference for the exact samples; sox's own decoder rounds the
// prediction differently, so it is only to agree closely.
TEST(WaveFile, MsAdpcmDecodesLikeTheReference) {
    ASSERT_TRUE(HaveTool("sox"));
    ASSERT_TRUE(HaveTool("ffmpeg"));
    TScratch scratch;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        Save(scratch.Path("in.wav"), Wave16(channels, 22050, Sine(channels, 22050, 5000, 440)));
        std::string cmd = "sox " + scratch.Path("in.wav") + " -e ms-adpcm " + scratch.Path("adpcm.wav") +
                          " && sox " + scratch.Path("adpcm.wav") + " -e signed -b 16 " + scratch.Path("sox.wav") +
                          " && ffmpeg -nostdin -y -loglevel error -i " + scratch.Path("adpcm.wav") +
                          " -f s16le -acodec pcm_s16le " + scratch.Path("ref.raw");
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Bytes adpcm = Load(scratch.Path("adpcm.wav")), soxWave = Load(scratch.Path("sox.wav"));
        Bytes raw = Load(scratch.Path("ref.raw"));
        TWaveFormat fa, fs;
        auto ours = ReadWaveFile(adpcm.data(), adpcm.size(), fa);
        auto sox = ReadWaveFile(soxWave.data(), soxWave.size(), fs);
        auto ref = MakePcmSound(channels, 22050, 16, raw.data(), static_cast<int64_t>(raw.size()));
        EXPECT_EQ(fa.formatTag, 1);
        EXPECT_EQ(fa.bitsPerSample, 16);
        EXPECT_EQ(fa.blockAlign, 2 * channels);
        EXPECT_EQ(fa.avgBytesPerSec, 22050u * 2 * channels);
        // The counts may differ at the end of the file, so ours has to reach 4000 of the 5000
        // frames and then match the beginning of the reference. The size check keeps std::equal
        // inside ref.
        EXPECT_GE(ours->samples.size(), static_cast<size_t>(4000 * channels));
        ASSERT_LE(ours->samples.size(), ref->samples.size());
        EXPECT_TRUE(std::equal(ours->samples.begin(), ours->samples.end(), ref->samples.begin()));
        ASSERT_LE(ours->samples.size(), sox->samples.size());
        int worst = 0;
        for (size_t i = 0; i < ours->samples.size(); ++i)
            worst = std::max(worst, std::abs(ours->samples[i] - sox->samples[i]));
        EXPECT_LT(worst, 330);
    }
}

// In hundredths of a decibel the values follow -3500 + 35 * (volume * level / 100), with volume
// held to 0 to 100. 10 and 10 give 1 and so -3465; 5 and 10 give 0 in whole numbers and so -3500.
// A volume or level of 0 is full silence, -10000.
TEST(WaveAttenuation, MatchesTheLevelTable) {
    struct Case {
        int volume, level, db;
    } cases[] = {{100, 100, 0}, {10, 10, -3465}, {5, 10, -3500}, {0, 100, -10000},
                 {100, 0, -10000}, {50, 100, -1750}, {200, 100, 0}, {-5, 100, -10000}};
    for (auto& c : cases) EXPECT_EQ(WaveAttenuation(c.volume, c.level), c.db) << c.volume << " " << c.level;
}

struct WaveBuffer : ::testing::Test {
    TScratch scratch;
    TWavePlayer player;
    TWaveBuffer& buffer = player.Music();

    // A constant sound, so rendered levels read straight off.
    void LoadConstant(int channels, int rate, int frames, int16_t value) {
        std::vector<int16_t> s(static_cast<size_t>(frames * channels), value);
        Save(scratch.Path("c.wav"), Wave16(channels, rate, s));
        buffer.LoadFromFile(scratch.Path("c.wav"));
    }
};

TEST_F(WaveBuffer, VolumeAndBalanceReachTheRenderedSamples) {
    LoadConstant(1, 44100, 4410, 16384);
    // 16384 is half of full scale. -1750 is -17.5 dB, a factor of 0.1334, and pan -3000 takes the
    // far channel down by 30 dB, a factor of 0.0316.
    struct Case {
        int volume, balance;
        float left, right;
    } cases[] = {
        {100, 50, 0.5f, 0.5f},
        {50, 50, 0.5f * 0.1334f, 0.5f * 0.1334f},   // -1750
        {100, 0, 0.5f, 0.5f * 0.0316f},             // pan -3000
        {100, 100, 0.5f * 0.0316f, 0.5f},
        {0, 50, 0.0f, 0.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.volume * 1000 + c.balance);
        buffer.Play(c.volume, 100, c.balance, false);
        auto out = Render(10);
        EXPECT_NEAR(out[10], c.left, 0.002f);
        EXPECT_NEAR(out[11], c.right, 0.002f);
        buffer.Stop();
    }
}

TEST_F(WaveBuffer, FourVoicesOverlapAndTheFifthPlayCutsTheFirst) {
    LoadConstant(1, 44100, 44100, 8192);
    for (int i = 0; i < 4; ++i) {
        buffer.Play(100, 100, 50, false);
        Render(100);
    }
    auto out = Render(1);
    EXPECT_NEAR(out[0], 4 * 0.25f, 0.001f);  // four voices at once
    int64_t firstPos = buffer.Voice(0)->Position();
    // The position counts bytes: 4 * 100 + 1 frames of 2 bytes make 802.
    EXPECT_EQ(firstPos, 400 * 2 + 2);
    buffer.Play(100, 100, 50, false);  // voice 0 again, from the start
    EXPECT_EQ(buffer.Voice(0)->Position(), 0);
    EXPECT_EQ(buffer.NextBuffer(), 1);
    EXPECT_TRUE(buffer.IsPlaying());
}

TEST_F(WaveBuffer, TempoSetsTheFrequencyAndThePlayLength) {
    LoadConstant(2, 22050, 2205, 1000);
    // Tempo is a percentage of the file's rate, held to at most 100000 Hz; tempo 0 plays like 1
    // percent, 220 Hz.
    struct Case {
        int tempo, hz;
    } cases[] = {{100, 22050}, {50, 11025}, {10000, 100000}, {0, 220}, {200, 44100}};
    for (auto& c : cases) {
        buffer.Play(100, c.tempo, 50, false);
        // Play has already moved NextBuffer on, so the voice just used is one back; adding 3
        // modulo 4 avoids a negative index.
        EXPECT_EQ(buffer.Voice((buffer.NextBuffer() + 3) % 4)->Frequency(), c.hz) << c.tempo;
        buffer.Stop();
    }
    // At tempo 200 the 0.1 s sound lasts 0.05 s of output.
    buffer.Play(100, 200, 50, false);
    // 2205 frames at 44100 Hz need 2205 output frames: after 2200 the sound is still playing,
    // after 2220 it is over.
    Render(2200);
    EXPECT_TRUE(buffer.IsPlaying());
    Render(20);
    EXPECT_FALSE(buffer.IsPlaying());
    // Looping keeps it going, and the position counts in the file's seconds.
    buffer.Play(100, 100, 50, true);
    // 68355 frames are 1.55 s: fifteen passes of 0.1 s and half of the next, so the position is
    // 0.05.
    Render(44100 * 3 / 2 + 2205);
    EXPECT_TRUE(buffer.IsPlaying());
    EXPECT_NEAR(buffer.Position(), 0.05, 0.001);
}

TEST_F(WaveBuffer, FadesFollowTheClock) {
    LoadConstant(1, 22050, 22050, 1000);
    buffer.Play(100, 100, 50, true);
    buffer.FadeIn(1000);
    EXPECT_EQ(buffer.Voice(0)->Volume(), -10000);
    AudioAdvanceClock(500);  // the 50 ms poll moves it on
    EXPECT_EQ(buffer.FadeLevel(0), 50);
    EXPECT_EQ(buffer.Voice(0)->Volume(), -1750);
    buffer.FadeIn(100);  // a fade-in while one runs changes nothing
    AudioAdvanceClock(500);
    EXPECT_EQ(buffer.FadeLevel(0), 100);
    EXPECT_EQ(buffer.Voice(0)->Volume(), 0);
    // Zero and negative lengths jump to the end of the fade without waiting for a poll.
    for (int ms : {0, -3000}) {
        buffer.FadeOut(ms);
        EXPECT_EQ(buffer.Voice(0)->Volume(), -10000) << ms;
        buffer.FadeIn(ms);
        EXPECT_EQ(buffer.Voice(0)->Volume(), 0) << ms;
    }
    buffer.FadeOut(1000);
    buffer.Stop();  // the fade ends with the music
    buffer.Play(100, 100, 50, true);
    AudioAdvanceClock(100);
    // A fade-out that outlived Stop would have lowered this voice by now.
    EXPECT_EQ(buffer.Voice(1)->Volume(), 0);
}

TEST_F(WaveBuffer, SlotsGrowAndShrinkAndMissingFilesRaise) {
    player.SetSlotCount(16);
    EXPECT_EQ(player.SlotCount(), 16);
    // A negative count is treated as 0. The music buffer is not one of the slots, so it stays
    // usable below.
    player.SetSlotCount(-3);
    EXPECT_EQ(player.SlotCount(), 0);
    EXPECT_THROW(player.GetSlot(0), EListError);
    EXPECT_THROW(buffer.LoadFromFile(scratch.Path("none.wav")), EFOpenError);
    EXPECT_FALSE(buffer.Loaded());
    buffer.Play(100, 100, 50, false);  // nothing loaded: nothing happens
    EXPECT_FALSE(buffer.IsPlaying());
    EXPECT_EQ(buffer.Position(), 0.0);
}

}  // namespace
