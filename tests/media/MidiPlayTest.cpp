/*
 * Plays small songs built in memory through TMidiPlayer and checks the messages that reach a
 * recording output, then tests the file reader directly. The player tests load a song, start it
 * and advance the audio clock by hand, so event times can be compared exactly. Playing begins with
 * a fixed start sequence, and the first song event goes out 141 ms after Play, which is why so
 * many tests advance by 141 first. The reader tests cover rejected files, the merging of tracks
 * and the loop point.
 */
#include "VORN_RT/media/MidiPlay.h"

#include <gtest/gtest.h>

#include "support/AudioFixtures.h"

using namespace fixtures;

namespace {

const Bytes kNoteOn = {0x90, 60, 100};

// Members are built in order and destroyed in reverse, so the recorder exists before the player is
// made and outlives it.
struct MidiPlay : ::testing::Test {
    TScratch scratch;
    TRecordingMidi midi;
    std::unique_ptr<TMidiPlayer> player = std::make_unique<TMidiPlayer>();

    void Load(const Bytes& file) {
        std::string path = scratch.Path("song.mid");
        Save(path, file);
        player->LoadFromFile(path);
    }
    // The log is emptied just before Play, so entry 0 belongs to this start. The returned time is
    // the zero point for offsets such as 50 or 141.
    uint32_t Start() {
        uint32_t t0 = AudioNow();
        midi.log.entries.clear();
        player->Play();
        return t0;
    }
};

TEST_F(MidiPlay, StartSequenceHappensAtFixedTimes) {
    Load(TMidiBuilder().Track({{0, kNoteOn}, {480, {0x80, 60, 0}}}).Build());
    uint32_t t0 = Start();
    AudioAdvanceClock(200);
    auto& e = midi.log.entries;
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].time - t0, 50u);
    EXPECT_EQ(e[0].sysEx, (Bytes{240, 126, 127, 9, 1, 247}));
    // Gives the offset of the first matching message, or -1 when it was not sent, so a missing
    // message fails the comparison like a wrong time does.
    auto at = [&](uint32_t message) {
        for (auto& x : e)
            if (x.message == message) return static_cast<int>(x.time - t0);
        return -1;
    };
    EXPECT_EQ(at(Cc(15, 101, 0)), 100);
    EXPECT_EQ(at(Cc(15, 6, 2)), 100);
    EXPECT_EQ(at(Cc(0, 7, 100)), 120);
    EXPECT_EQ(at(Cc(0, 10, 64)), 130);
    // A short message packs the status in the low byte, then the note, then the velocity: 0x90, 60
    // and 100 make 0x643C90.
    EXPECT_EQ(at(0x90 | 60 << 8 | 100 << 16), 141);
}

// The songs have 480 ticks to a beat. A tempo of 500000 microseconds a beat is 2 beats a second,
// so 960 ticks; at 200 percent, or with a tempo of 250000, it is 1920.
TEST_F(MidiPlay, TicksFollowTempoAndTempoPercentage) {
    struct Case {
        uint32_t tempo;
        int percent;
        int ticksPerSecond;
    } cases[] = {{500000, 100, 960}, {250000, 100, 1920}, {500000, 200, 1920}, {500000, 50, 480},
                 {1000000, 100, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        // The second note, far off at tick 100000, keeps the song from reaching its end and
        // looping while ticks are counted.
        Load(TMidiBuilder().Track({{0, TMidiBuilder::Tempo(c.tempo)}, {0, kNoteOn}, {100000, kNoteOn}}).Build());
        Start();
        player->SetTempo(c.percent);
        // Gets past the start sequence first, so that the next 1000 ms are all song time.
        AudioAdvanceClock(141);
        int before = player->CurrentTick();
        AudioAdvanceClock(1000);
        EXPECT_EQ(player->CurrentTick() - before, c.ticksPerSecond);
    }
}

TEST_F(MidiPlay, TempoChangeInTheFileAndZeroTempoIgnored) {
    // From tick 480 the tempo doubles; a tempo of 0 after it changes nothing.
    Load(TMidiBuilder()
             .Track({{0, kNoteOn}, {480, TMidiBuilder::Tempo(250000)}, {0, TMidiBuilder::Tempo(0)},
                     {100000, kNoteOn}})
             .Build());
    Start();
    AudioAdvanceClock(141 + 500);  // 480 ticks at the start tempo
    int a = player->CurrentTick();
    AudioAdvanceClock(1000);
    // 250000 microseconds a beat is 4 beats a second: 4 * 480 = 1920 ticks.
    EXPECT_NEAR(player->CurrentTick() - a, 1920, 2);
}

// The first note is at tick 960 and half a beat is 240 ticks, so the position is 720 as soon as
// Play returns, before the clock moves.
TEST_F(MidiPlay, StartsHalfABeatBeforeTheFirstNote) {
    Load(TMidiBuilder().Track({{960, kNoteOn}, {480, {0x80, 60, 0}}}).Build());
    Start();
    EXPECT_EQ(player->CurrentTick(), 720);
}

TEST_F(MidiPlay, LoopsToControllerOneHundredEleven) {
    // Notes at 0, 480 (loop point) and 960; after the end it goes on at 480.
    Load(TMidiBuilder()
             .Track({{0, {0x90, 60, 100}}, {480, {0xB0, 111, 0}}, {0, {0x90, 62, 100}}, {480, {0x90, 64, 100}}})
             .Build());
    Start();
    // 1200 ms at 960 ticks a second is 1152 ticks. The end at tick 960 comes after 1000 ms, and
    // the repeat would need until 1500 ms to reach note 64 again, so the notes are 60, 62, 64, 62.
    AudioAdvanceClock(141 + 1200);
    EXPECT_TRUE(player->Looped());
    auto notes = midi.log.Find(0x90);
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ((notes[0].message >> 8) & 0xFF, 60u);
    EXPECT_EQ((notes[2].message >> 8) & 0xFF, 64u);
    EXPECT_EQ((notes[3].message >> 8) & 0xFF, 62u);
    EXPECT_EQ(notes[3].time, notes[2].time);  // the wrap happens in the same period
    EXPECT_TRUE(player->Playing());
}

TEST_F(MidiPlay, LoopCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, Bytes>> events;
        int notesInTwoSeconds;
    } cases[] = {
        // No controller 111: back to the first event (one note every 0.5 s).
        {"from the start", {{0, kNoteOn}, {480, {0x80, 60, 0}}}, 4},
        // Controller 111 at the last event's time: once, then silent.
        {"at the end", {{0, kNoteOn}, {480, {0xB0, 111, 0}}}, 1},
        // Events after the loop point but at its time: nothing to loop over.
        {"events at the loop time", {{0, kNoteOn}, {480, {0xB0, 111, 0}}, {0, kNoteOn}}, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(TMidiBuilder().Track(c.events).Build());
        Start();
        // Stops 50 ms short of two seconds, so a note due exactly at 2000 ms is not counted. In
        // the first case notes fall at 0, 500, 1000 and 1500 ms.
        AudioAdvanceClock(141 + 2000 - 50);
        // Looped and Playing are both true even in the two cases that have gone silent, so silence
        // does not mean the player stopped.
        EXPECT_TRUE(player->Looped());
        EXPECT_TRUE(player->Playing());
        EXPECT_EQ(static_cast<int>(midi.log.Find(0x90).size()), c.notesInTwoSeconds);
    }
}

TEST_F(MidiPlay, VolumeFadeAndBalanceScaleTheControllers) {
    Load(TMidiBuilder().Track({{0, kNoteOn}, {480, {0xB0, 7, 127}}, {0, {0xB0, 10, 64}}, {9600, kNoteOn}}).Build());
    Start();
    // 125 ms lies between the volumes at 120 and the pans at 130. That is why SetVolume below
    // sends at once while SetBalance only stores its value.
    AudioAdvanceClock(125);  // start-sequence volumes sent
    midi.log.entries.clear();
    player->SetVolume(50);  // channel volume 100 -> 50, then file's 127 -> 63
    EXPECT_EQ(midi.log.Find(0xB0, 7).at(0).message, Cc(0, 7, 50));
    player->SetBalance(0);  // pans not sent yet: stored only
    EXPECT_TRUE(midi.log.Find(0xB0, 10).empty());
    // 16 ms completes the 141 ms start, and 500 ms more reaches tick 480, where the file sets
    // volume 127 and pan 64. They go out scaled, as 63 (127 * 50 / 100 cut off) and 0.
    AudioAdvanceClock(16 + 500);
    auto vol = midi.log.Find(0xB0, 7);
    EXPECT_EQ(vol.back().message, Cc(0, 7, 63));
    EXPECT_EQ(midi.log.Find(0xB0, 10).back().message, Cc(0, 10, 0));
    midi.log.entries.clear();
    player->SetBalance(100);
    EXPECT_EQ(midi.log.Find(0xB0, 10).at(0).message, Cc(0, 10, 127));
    // The start-sequence send of a channel volume of 127 at volume 50 rounds: 64.
    player->SetVolume(50);
    // The log was cleared after the file's 63 went out, so this 64 is a new send.
    EXPECT_EQ(midi.log.Find(0xB0, 7).back().message, Cc(0, 7, 64));
}

TEST_F(MidiPlay, FadesRunAndZeroOrNegativeDurationsActAtOnce) {
    Load(TMidiBuilder().Track({{0, kNoteOn}, {96000, kNoteOn}}).Build());
    Start();
    AudioAdvanceClock(200);
    midi.log.entries.clear();
    player->FadeOut(1000);
    AudioAdvanceClock(500);
    int mid = static_cast<int>((midi.log.Find(0xB0, 7).back().message >> 16) & 0xFF);
    // Halfway through the fade a channel volume of 100 should be near 50; the margin allows for
    // the fade moving in steps.
    EXPECT_NEAR(mid, 50, 10);
    // Brings the total to 1100 ms, past the 1000 ms fade, so the last volume sent must be exactly
    // 0.
    AudioAdvanceClock(600);
    EXPECT_EQ(midi.log.Find(0xB0, 7).back().message, Cc(0, 7, 0));
    // The clock does not move inside this loop, so each fade must send its final volume during the
    // call itself.
    for (int ms : {0, -5000}) {
        player->FadeIn(ms);
        EXPECT_EQ(midi.log.Find(0xB0, 7).back().message, Cc(0, 7, 100));
        player->FadeOut(ms);
        EXPECT_EQ(midi.log.Find(0xB0, 7).back().message, Cc(0, 7, 0));
    }
    // A fade does not carry over to the next play.
    player->FadeOut(100000);
    // 200 ms takes the new play past its volume sends at 120 ms, where the channel must be back at
    // 100 although the long fade had barely begun.
    player->Play();
    AudioAdvanceClock(200);
    EXPECT_EQ(midi.log.Find(0xB0, 7).back().message, Cc(0, 7, 100));
}

TEST_F(MidiPlay, RunningStatusSurvivesMetaEvents) {
    // The last event has no status byte, so 62 and 100 must reuse the 0x90 from before the text
    // event.
    Load(TMidiBuilder().Track({{0, {0x90, 60, 100}}, {0, {0xFF, 0x01, 1, 'x'}}, {0, {62, 100}}}).Build());
    Start();
    AudioAdvanceClock(150);
    auto notes = midi.log.Find(0x90);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].message, 0x90u | 62 << 8 | 100 << 16);
}

TEST_F(MidiPlay, SysExIsSentAndStopSilences) {
    Load(TMidiBuilder().Track({{0, {0xF0, 3, 0x43, 0x10, 0xF7}}, {0, kNoteOn}, {4800, kNoteOn}}).Build());
    Start();
    AudioAdvanceClock(150);
    int sysex = 0;
    // In the file a length byte, 3, follows 0xF0; the message sent leaves it out. Comparing whole
    // messages keeps the start sequence's own SysEx out of the count.
    for (auto& e : midi.log.entries)
        if (e.sysEx == Bytes{0xF0, 0x43, 0x10, 0xF7}) ++sysex;
    EXPECT_EQ(sysex, 1);
    EXPECT_EQ(midi.log.Find(0x90).size(), 1u);  // the note waits for the next period
    player->Stop();
    EXPECT_FALSE(player->Playing());
    // Stop sends all-notes-off (123) and sustain pedal (64) once for each of the 16 channels.
    EXPECT_EQ(midi.log.Find(0xB0, 123, true).size(), 16u);
    EXPECT_EQ(midi.log.Find(0xB0, 64, true).size(), 16u);
}

TEST(MidiFile, MalformedFilesAreRejected) {
    // The bytes are taken by value, so each case damages its own copy. Offset 7 is the low byte of
    // the header length, normally 6, and offset 14 is where the first track chunk starts.
    auto withHeader = [](Bytes b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    Bytes good = TMidiBuilder().Track({{0, kNoteOn}}).Build();
    Bytes truncated(good.begin(), good.end() - 2);
    // In the case with nine deltas of 0x0FFFFFFF, eight add up to 2147483640, which still fits a
    // signed 32-bit time; the ninth makes 2415919095, past 2147483647.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"header id", withHeader(good, 0, 'X')},
        {"header length", withHeader(good, 7, 7)},
        {"track id", withHeader(good, 14, 'X')},
        {"short track", truncated},
        {"short header", Bytes(good.begin(), good.begin() + 12)},
        {"tempo length", TMidiBuilder().Track({{0, {0xFF, 0x51, 2, 1, 2}}, {0, kNoteOn}}).Build()},
        {"running status without status", TMidiBuilder().Track({{0, {60, 100}}}).Build()},
        {"meta longer than the track", TMidiBuilder().Track({{0, {0xFF, 0x01, 0x7F, 'x'}}}, false).Build()},
        {"time beyond 32 bits",
         TMidiBuilder().Track({{0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn},
                               {0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn},
                               {0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn}, {0x0FFFFFFF, kNoteOn}})
             .Build()},
        {"no events", TMidiBuilder().Build()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMidiSong song;
        EXPECT_THROW(ReadMidiFile(c.file.data(), c.file.size(), song), EInvalidMidiFile);
        // A rejected file leaves the song without events, even when the error comes after some
        // could have been read.
        EXPECT_EQ(song.events.Count(), 0);
    }
}

TEST(MidiFile, TracksMergeInTimeOrderAndTheLoopPointIsFound) {
    Bytes file = TMidiBuilder()
                     .Track({{0, {0x90, 1, 1}}, {100, {0x90, 3, 1}}})
                     .Track({{50, {0x91, 2, 1}}, {50, {0xB1, 111, 0}}})
                     .Build();
    TMidiSong song;
    ReadMidiFile(file.data(), file.size(), song);
    std::vector<int> times;
    for (int i = 0; i < song.events.Count(); ++i) times.push_back(song.events.Get(i)->time);
    EXPECT_EQ(times, (std::vector<int>{0, 50, 100, 100, 100, 100}));
    EXPECT_EQ(song.loopTime, 100);
    // The loop index is the first event at time 100, the note from the first track, and not the
    // position of controller 111 itself.
    EXPECT_EQ(song.loopIndex, 2);
    EXPECT_EQ(song.endTime, 100);
    // Asking for the event just past the last gives null, not an error.
    EXPECT_EQ(song.events.Get(song.events.Count()), nullptr);
    EXPECT_EQ(song.division, 480);
}

TEST(MidiPlayer, NoDeviceRaisesMidiError) {
    SetMidiOutFactory([]() -> std::unique_ptr<TMidiOut> { throw EVornError("no device"); });
    EXPECT_THROW(TMidiPlayer(), EMidiError);
    // The factory is shared by all tests in the process, so the throwing one must not stay behind.
    SetMidiOutFactory({});
}

}  // namespace
