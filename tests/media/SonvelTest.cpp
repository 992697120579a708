/*
 * Drives the Sonvel functions as a caller would and checks their -1 or 0 results against the state
 * of the MIDI, wave and MP3 players behind them. SonvelInitialize creates the one shared
 * dispatcher, SonvelInitMidi and SonvelInitWave add players to it, and SonvelFinalize ends it, so
 * the tests keep that order. Two things make time pass: AudioAdvanceClock moves MIDI, fades and
 * polls, while rendering from the mixer moves wave and MP3 samples.
 */
#include "VORN_RT/media/Sonvel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "VORN_RT/media/AudioSonvel.h"
#include "VORN_RT/platform/Mixer.h"
#include "support/AudioFixtures.h"

using namespace fixtures;

namespace {

// Success is -1, with all bits set, and failure is 0, so a comparison with 1 or with C++ true
// would fail.
constexpr int32_t kTrue = -1;

TEST(Sonvel, EveryFunctionIsFalseWithoutTheDispatcher) {
    // Runs the same calls before initialization and again after SonvelFinalize, so state left
    // behind by the first dispatcher would show. The list is evaluated from left to right.
    auto all = [] {
        return std::vector<int32_t>{
            SonvelFinalize(), SonvelInitMidi(), SonvelInitWave(), SonvelFreeWave(), SonvelPlayMusic("a.mid"),
            SonvelFadeInMusic(10), SonvelFadeOutMusic(10), SonvelSetMusicVolume(50), SonvelSetMusicTempo(100),
            SonvelSetMusicBalance(50), SonvelStopMusic(), SonvelIsMusicPlaying(), SonvelMusicLooped(),
            SonvelPlaySound("a.wav", 100, 100, 50), SonvelStopAllSounds(), SonvelPreloadSound("a.wav"),
            SonvelUnloadSound("a.wav"), SonvelGetMusicPosition()};
    };
    for (int32_t r : all()) EXPECT_EQ(r, 0);
    ASSERT_EQ(SonvelInitialize(), kTrue);
    EXPECT_EQ(SonvelInitialize(), 0);  // only one dispatcher
    EXPECT_EQ(SonvelStopAllSounds(), kTrue);  // also without a wave player
    EXPECT_EQ(SonvelFinalize(), kTrue);
    for (int32_t r : all()) EXPECT_EQ(r, 0);
}

// The dispatcher is global, so it is set up and ended around each test. TearDown runs before the
// members are destroyed, so the dispatcher ends while the recording MIDI device and the scratch
// folder still exist.
struct SonvelPlay : ::testing::Test {
    TScratch scratch;
    TRecordingMidi midi;
    void SetUp() override {
        ASSERT_EQ(SonvelInitialize(), kTrue);
        ASSERT_EQ(SonvelInitMidi(), kTrue);
        ASSERT_EQ(SonvelInitWave(), kTrue);
    }
    void TearDown() override { SonvelFinalize(); }
    // The default 2205 frames at 22050 Hz last 0.1 s, or 4410 frames of output at 44100 Hz. The
    // content is RIFF whatever extension the name has.
    std::string Sound(const std::string& name, int frames = 2205) {
        std::string path = scratch.Path(name);
        Save(path, Wave16(1, 22050, Sine(1, 22050, frames, 440)));
        return path;
    }
    std::string Song(const std::string& name) {
        std::string path = scratch.Path(name);
        // One note from tick 0 to tick 1920. At the 960 ticks per second measured below, the song
        // lasts 2 s.
        Save(path, TMidiBuilder().Track({{0, {0x90, 60, 100}}, {1920, {0x80, 60, 0}}}).Build());
        return path;
    }
    int SlotOf(const std::string& path) {
        for (int i = 0; i < 16; ++i)
            if (AudioSonvel->Wave()->GetSlot(i).FileName() == path) return i;
        return -1;
    }
};

TEST_F(SonvelPlay, MusicPlayerIsChosenByContent) {
    EXPECT_EQ(SonvelPlayMusic(Song("song.wav").c_str()), kTrue);  // MIDI whatever the name
    EXPECT_TRUE(AudioSonvel->Midi()->Playing());
    EXPECT_EQ(SonvelIsMusicPlaying(), kTrue);
    EXPECT_EQ(SonvelPlayMusic(Sound("music.mid").c_str()), kTrue);  // RIFF: wave music
    EXPECT_FALSE(AudioSonvel->Midi()->Playing());
    EXPECT_TRUE(AudioSonvel->Wave()->Music().IsPlaying());
    EXPECT_EQ(SonvelStopMusic(), kTrue);
    EXPECT_EQ(SonvelIsMusicPlaying(), 0);
    // The header is well formed, but the track's first event is the data byte 60 with no status
    // byte before it, so the tag alone does not show that the file is bad.
    Save(scratch.Path("bad.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 2, 0, 60});
    Save(scratch.Path("short.ogg"), {'R', 'I'});
    Save(scratch.Path("other.ogg"), {'O', 'g', 'g', 'S', 0});
    for (const char* name : {"bad.mid", "short.ogg", "other.ogg", "missing.mid"})
        EXPECT_EQ(SonvelPlayMusic(scratch.Path(name).c_str()), 0) << name;
    EXPECT_EQ(SonvelPlayMusic(nullptr), 0);
}

TEST_F(SonvelPlay, MidiPositionIsInTicksAndWaveInSeconds) {
    SonvelPlayMusic(Song("a.mid").c_str());
    AudioAdvanceClock(141);
    int start = SonvelGetMusicPosition();
    AudioAdvanceClock(1000);
    EXPECT_EQ(SonvelGetMusicPosition() - start, 960);
    EXPECT_EQ(SonvelMusicLooped(), 0);
    // By the next check 141 + 1000 + 1500 = 2641 ms have passed, beyond the song's 2 s; at the
    // check before it was 1141 ms.
    AudioAdvanceClock(1500);
    EXPECT_EQ(SonvelMusicLooped(), kTrue);
    SonvelPlayMusic(Sound("long.wav", 22050 * 3).c_str());
    std::vector<float> out(2 * 44100);
    MixerRenderFloat(out.data(), 44100);
    MixerRenderFloat(out.data(), 33075);  // 1.75 s: rounds to 2
    EXPECT_EQ(SonvelGetMusicPosition(), 2);
}

TEST_F(SonvelPlay, SoundsReuseTheirSlotAndRotateWhenAllAreBusy) {
    std::string a = Sound("a.wav");
    ASSERT_EQ(SonvelPlaySound(a.c_str(), 100, 100, 50), kTrue);
    EXPECT_EQ(SlotOf(a), 0);
    ASSERT_EQ(SonvelPlaySound(a.c_str(), 100, 100, 50), kTrue);  // same slot, next voice
    EXPECT_EQ(AudioSonvel->Wave()->GetSlot(0).NextBuffer(), 2);
    EXPECT_EQ(SlotOf(a), 0);
    EXPECT_GT(RenderPeak(10), 0.0f);
    // Lock every slot: a new sound then takes the slot after the last chosen.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(SonvelPreloadSound(Sound("p" + std::to_string(i) + ".wav").c_str()), kTrue);
    // Slot 0 is locked too, although a.wav was started there and just ten of its 4410 output
    // frames were rendered.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(AudioSonvel->Locked(i)) << i;
    std::string b = Sound("b.wav");
    EXPECT_EQ(SonvelPlaySound(b.c_str(), 100, 100, 50), kTrue);
    int slot = SlotOf(b);
    EXPECT_GE(slot, 0);
    // The lock belongs to the slot, not to the file: the slot that b.wav took over is still
    // locked.
    EXPECT_TRUE(AudioSonvel->Locked(slot));
    EXPECT_EQ(SonvelStopAllSounds(), kTrue);
    EXPECT_EQ(RenderPeak(10), 0.0f);
}

TEST_F(SonvelPlay, PreloadLocksTheSlotThatHoldsTheSoundAndResetsClearLocks) {
    std::string a = Sound("a.wav");
    SonvelPlaySound(a.c_str(), 100, 100, 50);
    RenderPeak(2205 * 2 + 10);  // done playing
    // The file already sits in slot 0, so preloading has to lock that slot instead of loading into
    // another.
    EXPECT_EQ(SonvelPreloadSound(a.c_str()), kTrue);
    EXPECT_TRUE(AudioSonvel->Locked(0));
    EXPECT_FALSE(AudioSonvel->Locked(1));  // no second copy locked
    EXPECT_EQ(SlotOf(a), 0);
    EXPECT_EQ(SonvelUnloadSound(scratch.Path("never.wav").c_str()), kTrue);
    EXPECT_TRUE(AudioSonvel->Locked(0));
    EXPECT_EQ(SonvelUnloadSound(a.c_str()), kTrue);
    EXPECT_FALSE(AudioSonvel->Locked(0));
    SonvelPreloadSound(a.c_str());
    EXPECT_EQ(SonvelFreeWave(), kTrue);
    EXPECT_EQ(SonvelPlaySound(a.c_str(), 100, 100, 50), 0);  // no wave player
    EXPECT_EQ(SonvelInitWave(), kTrue);
    EXPECT_FALSE(AudioSonvel->Locked(0));
    EXPECT_EQ(AudioSonvel->Wave()->SlotCount(), 16);
}

TEST_F(SonvelPlay, SettingsReachEveryPlayerAndNeverRaise) {
    SonvelPlayMusic(Sound("m.wav", 22050).c_str());
    // Values far outside 0 to 100 are accepted with -1 too. The last pass leaves a fade of 70000
    // ms requested.
    for (int v : {-100000, 0, 50, 100, 70000}) {
        EXPECT_EQ(SonvelSetMusicVolume(v), kTrue);
        EXPECT_EQ(SonvelSetMusicTempo(v), kTrue);
        EXPECT_EQ(SonvelSetMusicBalance(v), kTrue);
        EXPECT_EQ(SonvelFadeInMusic(v), kTrue);
        EXPECT_EQ(SonvelFadeOutMusic(v), kTrue);
        EXPECT_EQ(SonvelPlaySound(Sound("s.wav").c_str(), v, v, v), kTrue);
    }
    SonvelSetMusicVolume(100);
    // A length of 0 ends the fade at once, which brings the music to full level without moving the
    // clock.
    SonvelFadeInMusic(0);
    SonvelSetMusicBalance(0);
    TWaveBuffer& music = AudioSonvel->Wave()->Music();
    // Volume and pan are in hundredths of a decibel: 0 is full level, and balance 0 turns the
    // right channel down by 30 dB.
    EXPECT_EQ(music.Voice(0)->Volume(), 0);
    EXPECT_EQ(music.Voice(0)->Pan(), -3000);
}

TEST_F(SonvelPlay, Mp3MusicPlaysLoopsAndReportsItsPosition) {
    ASSERT_TRUE(HaveTool("lame"));
    Save(scratch.Path("in.wav"), Wave16(2, 44100, Sine(2, 44100, 44100, 330)));
    std::string mp3 = scratch.Path("music.MP3");
    std::string cmd = "lame --quiet -b 96 " + scratch.Path("in.wav") + " " + mp3;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(SonvelPlayMusic(mp3.c_str()), kTrue);
    EXPECT_EQ(SonvelIsMusicPlaying(), kTrue);
    SonvelSetMusicVolume(100);
    SonvelFadeInMusic(0);
    EXPECT_GT(RenderPeak(17640), 0.1f);
    AudioAdvanceClock(50);
    EXPECT_EQ(SonvelGetMusicPosition(), 0);  // 0.4 s
    RenderPeak(30870);
    EXPECT_EQ(SonvelGetMusicPosition(), 1);  // 1.1 s
    // 17640 + 30870 = 48510 frames are more than the 1 s source, but the clock has not moved since
    // the first check, so no poll has run and no loop is reported yet.
    EXPECT_EQ(SonvelMusicLooped(), 0);
    RenderPeak(44100);  // past the end
    AudioAdvanceClock(50);  // the poll rewinds
    EXPECT_EQ(SonvelMusicLooped(), kTrue);
    EXPECT_EQ(SonvelIsMusicPlaying(), kTrue);
    EXPECT_GT(RenderPeak(4410), 0.1f);
    EXPECT_EQ(SonvelStopMusic(), kTrue);
    EXPECT_EQ(SonvelMusicLooped(), 0);
    // An .mp3 name whose content is not MP3 is refused.
    Save(scratch.Path("fake.mp3"), {'n', 'o', 'p', 'e', 1, 2, 3});
    EXPECT_EQ(SonvelPlayMusic(scratch.Path("fake.mp3").c_str()), 0);
}

// A new music's fade-in starts from silence even while the music it
// replaces was still fading in: stopping clears the old fade.
TEST_F(SonvelPlay, ReplacingMusicFadesInFromSilence) {
    ASSERT_TRUE(HaveTool("lame"));
    auto mp3 = [&](const std::string& name) {
        Save(scratch.Path(name + ".wav"), Wave16(1, 22050, Sine(1, 22050, 22050, 440)));
        std::string path = scratch.Path(name + ".mp3");
        EXPECT_EQ(std::system(("lame --quiet " + scratch.Path(name + ".wav") + " " + path).c_str()), 0);
        return path;
    };
    // The music's level as the listener hears it, 0 (silent) to 100.
    auto waveLevel = [] {
        TWaveBuffer& music = AudioSonvel->Wave()->Music();
        // Voices rotate between plays, so the music's voice is the one that is playing; -1 means
        // that none is.
        for (int i = 0; i < 4; ++i)
            if (music.Voice(i) && music.Voice(i)->IsPlaying()) return music.FadeLevel(i);
        return -1;
    };
    auto mp3Level = [] {
        int db = AudioSonvel->MP3()->Attenuation();
        // Undoes -3500 + 35 * level, the attenuation at volume 100: -1750 gives 50 and 0 gives
        // 100. Silence is -10000, off that line, and is mapped to 0 by itself.
        return db <= -10000 ? 0 : (db + 3500) / 35;
    };
    auto midiLevel = [this] {
        // Controller 7 is the channel volume, here on the first channel. Its value is the third
        // byte of the message, so the shift by 16 leaves it, and the latest message counts.
        auto sent = midi.log.Find(0xB0, 7);
        return sent.empty() ? -1 : static_cast<int>(sent.back().message >> 16);
    };
    struct Case {
        const char* kind;
        std::function<std::string(const std::string&)> make;
        std::function<int()> level;
    } cases[] = {
        {"wave", [&](const std::string& n) { return Sound(n + ".wav"); }, waveLevel},
        {"mp3", mp3, mp3Level},
        {"midi", [&](const std::string& n) { return Song(n + ".mid"); }, midiLevel},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A dispatcher of its own: a fade call reaches every player.
        SonvelFinalize();
        ASSERT_EQ(SonvelInitialize(), kTrue);
        SonvelInitMidi();
        SonvelInitWave();
        std::string a = c.make(std::string(c.kind) + "A"), b = c.make(std::string(c.kind) + "B");
        ASSERT_EQ(SonvelPlayMusic(a.c_str()), kTrue);
        SonvelSetMusicVolume(100);
        SonvelFadeInMusic(10000);
        AudioAdvanceClock(5000);
        EXPECT_GT(c.level(), 30);
        ASSERT_EQ(SonvelPlayMusic(b.c_str()), kTrue);
        SonvelSetMusicVolume(100);
        SonvelFadeInMusic(1000);
        AudioAdvanceClock(150);  // past the sequencer's first volume message
        // 150 of 1000 ms give at most 15. Had the old fade run on, the level would be near 51.
        EXPECT_LE(c.level(), 15);
        AudioAdvanceClock(1000);
        EXPECT_EQ(c.level(), 100);
        SonvelStopMusic();
    }
}

// Music started and stopped at random moments while the device's thread
// mixes: a stopped MP3 must be off the mixer before its decoder goes.
TEST_F(SonvelPlay, Mp3MusicStopsSafelyWhileTheDeviceThreadMixes) {
    ASSERT_TRUE(HaveTool("lame"));
    Save(scratch.Path("in.wav"), Wave16(2, 44100, Sine(2, 44100, 4410, 330)));
    std::string mp3 = scratch.Path("music.mp3");
    ASSERT_EQ(std::system(("lame --quiet -b 96 " + scratch.Path("in.wav") + " " + mp3).c_str()), 0);
    SonvelSetMusicVolume(100);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<int16_t> out(2 * 256);
        while (!done) MixerRender(out.data(), 256);
    });
    // The fixed seed repeats the same waits of 0 to 399 microseconds in each run; the thread
    // timing still varies.
    std::mt19937 random(14);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(SonvelPlayMusic(mp3.c_str()), kTrue);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        AudioAdvanceClock(50);  // the poll may rewind it meanwhile
        ASSERT_EQ(SonvelStopMusic(), kTrue);
    }
    done = true;
    device.join();
    EXPECT_EQ(SonvelIsMusicPlaying(), 0);
}

}  // namespace
