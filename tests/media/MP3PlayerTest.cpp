/*
 * Checks the player's error messages and its volume arithmetic. Failed files must raise an error
 * and leave the player stopped; for the fades, a tone is encoded to MP3 and the clock is moved by
 * hand, so the attenuation at a given moment is an exact number.
 */
#include "VORN_RT/media/MP3Player.h"

#include <gtest/gtest.h>

#include "VORN_RT/media/MediaResult.h"
#include "support/AudioFixtures.h"

using namespace fixtures;

namespace {

TEST(MP3Player, FilesThatCannotPlayRaiseDirectShowErrors) {
    TScratch scratch;
    Save(scratch.Path("fake.mp3"), {'n', 'o', 'p', 'e', 1, 2, 3});
    struct Case {
        std::string file, message;
    } cases[] = {
        {scratch.Path("none.mp3"), std::string("DirectShow Error\r(") + UnspecifiedErrorText + ")"},
        {scratch.Path("fake.mp3"), "DirectShow Error\r(VFW_E_UNKNOWN_FILE_TYPE)"},
    };
    // One player takes both files, so the second failure also shows that the first left it usable.
    TMP3Player player;
    for (auto& c : cases) {
        try {
            player.Play(c.file);
            ADD_FAILURE() << c.file;
        } catch (const EDirectShowError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(player.Playing());
    }
}

TEST(MP3Player, VolumeAndFadesStartAtZeroAndStepWithThePoll) {
    // The input is encoded during the test, so it stops here without the encoder.
    ASSERT_TRUE(HaveTool("lame"));
    TScratch scratch;
    Save(scratch.Path("in.wav"), Wave16(1, 22050, Sine(1, 22050, 22050, 440)));
    ASSERT_EQ(std::system(("lame --quiet " + scratch.Path("in.wav") + " " + scratch.Path("a.mp3")).c_str()), 0);
    TMP3Player player;
    player.SetBalance(0);  // before Play: not applied to the new graph
    player.Play(scratch.Path("a.mp3"));
    player.Update();
    EXPECT_EQ(player.Attenuation(), -10000);  // volume and level start at 0
    player.SetVolume(100);
    player.FadeIn(0);
    EXPECT_EQ(player.Attenuation(), 0);
    player.FadeOut(1000);
    AudioAdvanceClock(500);
    // Halfway through the fade the level is 50: -3500 + 35 * 50 = -1750.
    EXPECT_EQ(player.Attenuation(), -1750);
    AudioAdvanceClock(500);
    // Level 0 gives -10000, not the -3500 of the linear formula.
    EXPECT_EQ(player.Attenuation(), -10000);
    player.SetVolume(10);
    player.FadeIn(0);  // the fade-out has ended, so a new fade may start
    EXPECT_EQ(player.Attenuation(), -3500 + 35 * 10);
}

}  // namespace
