/*
 * Plays half-second clips, generated with the ffmpeg command line, through TMovie against a clock
 * moved by hand. The tests set a target size and start the movie, then advance the clock, call
 * Update to bring the movie up to that time, and pull sound from the mixer where it matters.
 * Playback never waits for real time, so picture counts and end times can be checked to within
 * about one step.
 */
#include "VORN_RT/platform/Movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/core/Errors.h"
#include "TestFolder.h"

namespace {

struct Movie : ::testing::Test {
    TTestFolder folder;
    // Path ends in a separator, which is dropped here because names are joined with their own
    // slash.
    std::string dir = folder.Path().substr(0, folder.Path().size() - 1);
    // A fatal failure in SetUp keeps the test body from running, so a machine without ffmpeg fails
    // here and not in the player.
    void SetUp() override { ASSERT_EQ(std::system("command -v ffmpeg >/dev/null 2>&1"), 0); }
    // A half-second test picture with a tone, made by the ffmpeg command line.
    std::string Make(const std::string& name, const std::string& codecs) {
        std::string path = dir + "/" + name;
        // The codecs text goes to the shell unquoted so that it splits into separate options;
        // -nostdin keeps ffmpeg from waiting on the terminal.
        std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=64x48:rate=25:duration=0.5 "
                          "-f lavfi -i sine=frequency=440:duration=0.5 " + codecs + " " + path;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return path;
    }
};

TEST_F(Movie, PlaysToItsEndWithPicturesAndSound) {
    for (auto& [name, codecs] : {std::pair<std::string, std::string>{"m.avi", "-c:v mpeg4 -c:a pcm_s16le"},
                                 {"m.mpg", "-c:v mpeg1video -c:a mp2"}}) {
        SCOPED_TRACE(name);
        TMovie movie(Make(name, codecs));
        EXPECT_TRUE(movie.HasVideo());
        EXPECT_TRUE(movie.HasSound());
        EXPECT_EQ(movie.Width(), 64);
        movie.SetTargetSize(128, 96);
        movie.Start();
        EXPECT_TRUE(movie.Update());  // the first picture is due at once
        int lit = 0;
        for (uint16_t p : movie.Frame()) lit += p != 0;
        EXPECT_GT(lit, 128 * 96 / 2);
        std::vector<float> out(2 * 441);
        float peak = 0;
        // Starts at 1 for the picture Update has already reported. The step limit allows 100 * 10
        // ms, twice the clip's length, so a movie that never ends fails instead of hanging.
        int pictures = 1, steps = 0;
        while (!movie.Ended() && steps++ < 100) {
            AudioAdvanceClock(10);
            // 441 frames are 10 ms at 44100 Hz, which keeps the sound in step with the clock.
            MixerRenderFloat(out.data(), 441);
            for (float v : out) peak = std::max(peak, std::fabs(v));
            pictures += movie.Update();
        }
        EXPECT_TRUE(movie.Ended());
        EXPECT_GE(pictures, 4);
        EXPECT_GT(peak, 0.05f);
        EXPECT_NEAR(movie.Elapsed(), 0.5, 0.1);
    }
}

// Without sound the end is the pictures' end: the last of a 12 fps movie
// stays up for its whole 83 ms, in every container.
TEST_F(Movie, ASilentMovieShowsItsLastPictureForItsWholeTime) {
    for (const char* name : {"silent.avi", "silent.mkv"}) {
        SCOPED_TRACE(name);
        std::string path = dir + "/" + name;
        std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=64x48:rate=12:duration=0.5 "
                          "-c:v mpeg4 -an " + path;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        TMovie movie(path);
        EXPECT_FALSE(movie.HasSound());
        movie.SetTargetSize(64, 48);
        movie.Start();
        int pictures = 0, steps = 0;
        double lastPicture = 0;
        while (!movie.Ended() && steps++ < 200) {
            // Update comes before the clock moves, so the picture due at time 0 is counted too.
            if (movie.Update()) ++pictures, lastPicture = movie.Elapsed();
            AudioAdvanceClock(10);
        }
        // 12 fps for 0.5 s makes 6 pictures, the last due at 5 / 12 = 0.417 s. The tolerance of
        // 0.011 is just over one 10 ms step.
        EXPECT_EQ(pictures, 6);
        EXPECT_NEAR(lastPicture, 5 / 12.0, 0.011);
        EXPECT_NEAR(movie.Elapsed(), 0.5, 0.011);
    }
}

TEST_F(Movie, AnEmptyRectanglePlaysTheSoundOnly) {
    TMovie movie(Make("s.avi", "-c:v mpeg4 -c:a pcm_s16le"));
    movie.SetTargetSize(0, 10);
    EXPECT_EQ(movie.TargetWidth(), 0);
    EXPECT_TRUE(movie.Frame().empty());
    movie.Start();
    // One jump past the 0.5 s end; the movie ends although no picture is kept and the mixer is
    // never rendered.
    AudioAdvanceClock(600);
    movie.Update();
    EXPECT_TRUE(movie.Ended());
}

TEST_F(Movie, APauseHoldsTheClockAndTheSound) {
    TMovie movie(Make("p.avi", "-c:v mpeg4 -c:a pcm_s16le"));
    movie.SetTargetSize(64, 48);
    movie.Start();
    AudioAdvanceClock(200);
    movie.SetPaused(true);
    // Ten times the clip's length passes while paused, and Elapsed must stay at 0.2 s.
    AudioAdvanceClock(5000);
    EXPECT_NEAR(movie.Elapsed(), 0.2, 0.001);
    EXPECT_FALSE(movie.Ended());
    std::vector<float> out(2 * 441);
    MixerRenderFloat(out.data(), 441);
    // A 440 Hz tone has a period of about 100 frames, so 441 frames of it would hold positive
    // samples; a maximum of 0 means silence.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    movie.SetPaused(false);
    // 200 ms before the pause plus 400 ms now exceeds the 500 ms length.
    AudioAdvanceClock(400);
    movie.Update();
    EXPECT_TRUE(movie.Ended());
}

TEST_F(Movie, StoppingMidwayReleasesTheSound) {
    std::string path = Make("r.avi", "-c:v mpeg4 -c:a pcm_s16le");
    // Counted before the movie exists, so the difference is its own voice, which the destructor
    // must release although the end was not reached.
    int voices = MixerVoiceCount();
    {
        TMovie movie(path);
        movie.SetTargetSize(320, 240);
        movie.Start();
        AudioAdvanceClock(100);
        movie.Update();
        EXPECT_EQ(MixerVoiceCount(), voices + 1);
        EXPECT_FALSE(movie.Ended());
    }  // as when a reset unwinds the movie loop
    EXPECT_EQ(MixerVoiceCount(), voices);
}

TEST_F(Movie, MissingOrBrokenFilesRaise) {
    EXPECT_THROW(TMovie(dir + "/none.avi"), EVornError);
    std::string junk = dir + "/junk.avi";
    {
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        std::fputs("RIFF1234AVI junk", f);
        std::fclose(f);
    }
    // Braces are needed: TMovie(junk) as a statement would declare a new variable named junk
    // instead of opening the file.
    EXPECT_THROW(TMovie{junk}, EVornError);
}

}  // namespace
