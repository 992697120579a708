/*
 * Plays a generated half-second AVI through TNimbraDraw::PlayMovie on the headless platform and
 * checks the pictures, the time taken and the state left behind. SetUp paints the game's screen
 * blue and makes the movie white, so the two cannot be confused in the presented boards. A movie
 * that ends normally is followed by one more present of the game's screen, which is why the tests
 * look one board before the newest.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "VORN_RT/media/DirectShow.h"
#include "VORN_RT/media/MediaErrors.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/Mixer.h"
#include "support/AudioFixtures.h"
#include "support/HeadlessTest.h"

using namespace fixtures;

namespace {

constexpr uint16_t kBackground = 0x001F;

class NimbraDrawMovie : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        ASSERT_TRUE(HaveTool("ffmpeg"));
        draw = std::make_unique<TNimbraDraw>();
        draw->SetScreenMode(smWindow);
        draw->Initialize();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) draw->Screen()->ScanLine(y)[x] = kBackground;
        // Half a second of white pictures with a tone.
        movie = scratch.Path("Movie.avi");
        std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i color=c=white:size=32x24:rate=25:duration=0.5 "
                          "-f lavfi -i sine=frequency=440:duration=0.5 -c:v mpeg4 -c:a pcm_s16le " + movie;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override {
        // The draw object was created after the base fixture had started, so it goes before the
        // base fixture is torn down.
        draw.reset();
        THeadlessTest::TearDown();
    }
    TScratch scratch;
    std::string movie;
    std::unique_ptr<TNimbraDraw> draw;
};

TEST_F(NimbraDrawMovie, PlaysInItsRectangleToTheEndAndReturns) {
    int64_t before = h->PresentCount();
    int64_t start = h->NowMs();
    draw->PlayMovie(scratch.Path("MOVIE.AVI"), 100, 80, 64, 48);  // the name found case-insensitively
    EXPECT_NEAR(static_cast<double>(h->NowMs() - start), 500, 60);
    EXPECT_FALSE(draw->MoviePlaying());
    EXPECT_EQ(draw->MovieRect().Width(), 0);
    ASSERT_GT(h->PresentCount(), before + 5);
    const TPresentedBoard& during = h->Presented()[h->Presented().size() - 2];
    // The rectangle covers columns 100 to 163 and rows 80 to 127, so these are two opposite
    // corners, and 99 and 164 below lie just outside. Near white is enough, since the movie went
    // through a lossy codec.
    EXPECT_GT(during.At(100, 80), 0xF000);  // white, scaled to 64x48
    EXPECT_GT(during.At(163, 127), 0xF000);
    EXPECT_EQ(during.At(99, 80), kBackground);
    EXPECT_EQ(during.At(164, 127), kBackground);
    EXPECT_EQ(h->Presented().back().At(120, 100), kBackground);  // the game's screen again
}

TEST_F(NimbraDrawMovie, AnEmptyOrOffScreenRectanglePlaysTheSoundOnly) {
    struct Case {
        // The cases are no area at all, a negative width, a start one column past the last one
        // (319), and a rectangle that ends at column -11.
        int left, top, width, height;
    } cases[] = {{0, 0, 0, 0}, {10, 10, -5, 20}, {320, 0, 50, 50}, {-60, 0, 50, 50}};
    for (auto& c : cases) {
        int64_t before = h->PresentCount();
        int64_t start = h->NowMs();
        draw->PlayMovie(movie, c.left, c.top, c.width, c.height);
        EXPECT_EQ(h->PresentCount(), before + 1) << c.left;  // only the final one
        EXPECT_GE(h->NowMs() - start, 450);
    }
}

TEST_F(NimbraDrawMovie, PicturesAreClippedToTheScreen) {
    draw->PlayMovie(movie, 300, 230, 64, 48);
    const TPresentedBoard& during = h->Presented()[h->Presented().size() - 2];
    // Unclipped, the rectangle would reach column 363 and row 277; the screen ends at 319 and 239.
    EXPECT_GT(during.At(319, 239), 0xF000);
    EXPECT_EQ(during.At(299, 239), kBackground);
}

TEST_F(NimbraDrawMovie, FilesThatCannotPlayRaiseDirectShowErrors) {
    Save(scratch.Path("junk.avi"), {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'A', 'V', 'I', ' '});
    struct Case {
        std::string file, message;
    } cases[] = {
        {scratch.Path("none.avi"), std::string("DirectShow Error\r(") + UnspecifiedErrorText + ")"},
        {scratch.Path("junk.avi"), "DirectShow Error\r(VFW_E_UNKNOWN_FILE_TYPE)"},
    };
    for (auto& c : cases) {
        try {
            draw->PlayMovie(c.file, 0, 0, 320, 240);
            ADD_FAILURE() << c.file;
        } catch (const EDirectShowError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(draw->MoviePlaying());
    }
    draw->SetUseMovie(false);  // no movies at all: nothing happens
    // The headless clock must not move at all, which shows that not even the sound was waited for.
    int64_t start = h->NowMs();
    draw->PlayMovie(movie, 0, 0, 320, 240);
    EXPECT_EQ(h->NowMs(), start);
}

TEST_F(NimbraDrawMovie, AnAbortDuringTheMovieReleasesEverything) {
    int voices = MixerVoiceCount();
    // At 200 ms the half-second movie is still running, so the abort has to unwind out of
    // PlayMovie itself.
    h->AddTimer(200, [&] { h->RequestClose(); });
    bool aborted = false;
    try {
        draw->PlayMovie(movie, 0, 0, 320, 240);
    } catch (const ENimbraDrawAbort&) {
        aborted = true;
    }
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(draw->MoviePlaying());
    EXPECT_EQ(MixerVoiceCount(), voices);
}

}  // namespace
