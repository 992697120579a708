/*
 * Exercises picture records from Show to drawing and saving. Show loads the named sheet and sets
 * the starting values, Move sets targets and a frame count, and Update carries the values towards
 * them one frame per call. The tests read the fields between those calls, or draw to a board and
 * look at single pixels. They share the "Card" image that SetUp writes; loading a saved record
 * needs it too, because the image is fetched again by name.
 */
#include "VORN_RT/game/VGD_Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "VORN_RT/game/VGD_Common.h"
#include "support/ChunkBuilder.h"
#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

class Pictures : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        // "Card": 40 x 20, index 0 in a frame of one pixel, 60 in the upper
        // half and 90 in the lower half inside it.
        TNimbraSheet card;
        // Index 0 is what the transparent colour leaves out, so the visible card is 38 x 18: rows
        // 1 to 9 hold 60 and rows 10 to 18 hold 90.
        Paint(card, 40, 20, [](int32_t x, int32_t y) {
            if (x == 0 || y == 0 || x == 39 || y == 19) return 0;
            return y < 10 ? 60 : 90;
        });
        WriteSheet("Picture", "Card", card);
    }
    // Centres the card on (100, 80), fixed to the screen, at 100 percent and opaque, so a test
    // varies only the transparent colour and the effect.
    void ShowCard(TVyrgPictureItem& p, bool transparent, int32_t effect = 0, int32_t power = 0) {
        p.Show("Card", 100, 80, false, 100, 0, 0, transparent, 100, 100, 100, 100, effect, power);
    }
    TVyrgPicture pictures;
};

TEST_F(Pictures, AMoveReachesItsTargetsExactlyWhenTheFramesRunOut) {
    TVyrgPictureItem& p = pictures.ById(1);
    p.Show("Card", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    p.Move(300, -60, 200, 50, 25, 0, 100, 100, 0, 0, 0, 60);
    for (int32_t frame = 1; frame <= 60; ++frame) {
        p.Update();
        // 300 pixels over 60 frames is 5 per update, and -60 is -1. The values on the way are
        // doubles, hence the tolerance; after the loop the targets must be met exactly, with no
        // rounding error left.
        ASSERT_NEAR(p.X, 5.0 * frame, 1e-9) << frame;
        ASSERT_NEAR(p.Y, -1.0 * frame, 1e-9) << frame;
    }
    EXPECT_EQ(p.X, 300);
    EXPECT_EQ(p.Magnification, 200);
    EXPECT_EQ(p.UpperTransparency, 50);
    EXPECT_EQ(p.LowerTransparency, 25);
    EXPECT_EQ(p.Red, 0);
    EXPECT_EQ(p.Saturation, 0);

    // No frames, or a negative count from a damaged command: the next update jumps.
    for (const int32_t frames : {0, -5, -2147483647 - 1}) {
        p.Move(10, 20, 100, 0, 0, 100, 100, 100, 100, 0, 0, frames);
        // Move itself turns a count of zero or below into 0, before an Update has run.
        EXPECT_EQ(p.FramesLeft, 0);
        p.Update();
        EXPECT_EQ(p.X, 10) << frames;
        EXPECT_EQ(p.Y, 20) << frames;
    }
}

TEST_F(Pictures, ARotationMovedToNoEffectTurnsOnAndComesToRestUpright) {
    TVyrgPictureItem& p = pictures.ById(2);
    ShowCard(p, false, TVyrgPictureItem::effectRotation, 8);
    for (int32_t i = 0; i < 10; ++i) p.Update();
    EXPECT_EQ(p.Angle, 80);
    p.Move(100, 80, 100, 0, 0, 100, 100, 100, 100, 0, 0, 100);
    EXPECT_EQ(p.Effect, 0);
    double last = p.Angle;
    int32_t stoppedWith = -1;
    // The loop runs 100 updates past the end of the move, so a picture that started turning again
    // would fail the last check.
    for (int32_t i = 0; i < 200; ++i) {
        p.Update();
        if (stoppedWith < 0 && p.Angle == 0) stoppedWith = p.FramesLeft;
        if (stoppedWith < 0) {
            // Adding 256, a full turn, keeps the difference positive when the angle wraps: from
            // 252 to 4 it gives 8.
            ASSERT_DOUBLE_EQ(std::fmod(p.Angle - last + 256, 256), 8) << i;  // the same speed
            last = p.Angle;
        }
    }
    ASSERT_GE(stoppedWith, 0);
    // A turn at speed 8 takes 32 updates, so the stop must fall in the last turn the move has room
    // for. From 80 the angle comes upright after 22, 54 and 86 updates; only the third, with 14
    // frames left, is within the bound.
    EXPECT_LE(stoppedWith, 256 / 8);
    EXPECT_EQ(p.Angle, 0);

    // A wave moved to no effect fades out over the move.
    TVyrgPictureItem& w = pictures.ById(3);
    ShowCard(w, false, TVyrgPictureItem::effectWave, 6);
    w.Move(100, 80, 100, 0, 0, 100, 100, 100, 100, 0, 0, 3);
    // Unlike the rotation, whose effect is 0 straight after Move, the wave keeps its effect while
    // the power falls from 6 to 0.
    EXPECT_EQ(w.Effect, TVyrgPictureItem::effectWave);
    for (int32_t i = 0; i < 3; ++i) w.Update();
    EXPECT_EQ(w.EffectPower, 0);
    EXPECT_EQ(w.WavePhase, 24);
}

TEST_F(Pictures, MapFollowingPicturesMoveWithTheMap) {
    TVyrgPictureItem& follower = pictures.ById(4);
    TVyrgPictureItem& fixed = pictures.ById(5);
    follower.Show("Card", 100, 100, true, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    ShowCard(fixed, false);
    pictures.ScrollUp(32);     // the view moved down two pixels
    pictures.ScrollLeft(160);  // and right ten
    EXPECT_EQ(follower.X, 90);
    EXPECT_EQ(follower.Y, 98);
    // Scrolling shifts start and target along with the current position; otherwise a later Update
    // could pull the picture back to its old place.
    EXPECT_EQ(follower.StartY, 98);
    EXPECT_EQ(follower.TargetX, 90);
    EXPECT_EQ(fixed.X, 100);
    EXPECT_EQ(fixed.Y, 80);
    pictures.ScrollDown(16);
    pictures.ScrollRight(16);
    EXPECT_EQ(follower.X, 91);
    EXPECT_EQ(follower.Y, 99);

    // A move of a follower heads for the place the command named, shifted by
    // the way the map has moved since it was shown.
    follower.Move(50, 60, 100, 0, 0, 100, 100, 100, 100, 0, 0, 10);
    // The move starts from the scrolled position, not from the 100 given to Show.
    EXPECT_EQ(follower.StartX, 91);
    EXPECT_EQ(follower.TargetX, 50);
    EXPECT_EQ(follower.TargetY, 60);
}

TEST_F(Pictures, TheTransparentColourSplitsThePictureIntoHalves) {
    TVyrgPictureItem& p = pictures.ById(6);
    ShowCard(p, true);
    EXPECT_TRUE(p.UpperSheet.Transparent);
    EXPECT_EQ(p.UpperSheet.ScanLine(5)[5], 60);
    // These are the lower ten rows. Both halves keep the layout of the whole card, so row 15 of
    // the lower sheet is row 15 of the card.
    EXPECT_TRUE(p.UpperSheet.IsRectClear(Rect(0, 10, 40, 20)));
    EXPECT_TRUE(p.LowerSheet.IsRectClear(Rect(0, 0, 40, 10)));
    EXPECT_EQ(p.LowerSheet.ScanLine(15)[5], 90);

    ShowCard(p, false);
    EXPECT_FALSE(p.UpperSheet.Transparent);
    EXPECT_EQ(p.UpperSheet.ScanLine(15)[5], 90);

    // The exception is caught by hand because the message has to be checked as well: it must name
    // the missing sheet.
    try {
        p.Show("Nowhere", 1, 1, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
    EXPECT_EQ(p.LowerSheet.Width(), 0);  // nothing left to draw

    ShowCard(p, false);
    p.Erase();
    EXPECT_TRUE(p.PictureName.empty());
    EXPECT_EQ(p.LowerSheet.Width(), 0);
    EXPECT_EQ(p.X, 100);  // the values stay
}

TEST_F(Pictures, DrawingShowsEachHalfWithItsOwnTransparency) {
    auto board = ScreenBoard();
    // White marks untouched pixels: the 24-bit fill reads back as 0xFFFF from the board's 16-bit
    // pixels.
    board->FillRect(Rect(0, 0, 320, 240), 0xFFFFFF);
    TVyrgPictureItem& p = pictures.ById(7);
    p.Show("Card", 100, 80, false, 100, 0, 100, true, 100, 100, 100, 100, 0, 0);
    pictures.DrawAll(*board);
    // Centre (100, 80), half-size (20, 10): the card covers 80..119 x 70..89.
    EXPECT_EQ(TracedIndexAt(*board, 90, 75), 60);
    EXPECT_EQ(board->ScanLine(85)[90], 0xFFFF);  // fully transparent lower half
    EXPECT_EQ(board->ScanLine(70)[80], 0xFFFF);  // index 0 left out

    // Without the transparent colour the whole card is one sheet and index 0 shows.
    board->FillRect(Rect(0, 0, 320, 240), 0xFFFFFF);
    // The lower transparency is still 100, but without the split the upper value of 0 applies to
    // the whole card, so row 85 is now visible.
    p.Show("Card", 100, 80, false, 100, 0, 100, false, 100, 100, 100, 100, 0, 0);
    p.Draw(*board);
    EXPECT_EQ(TracedIndexAt(*board, 90, 85), 90);
    EXPECT_EQ(TracedIndexAt(*board, 80, 70), 0);
}

// Values a damaged save can hold: nothing divides by zero, every double that
// becomes an integer has a defined value, and an unknown effect draws nothing.
TEST_F(Pictures, DamagedRecordsUpdateAndDrawSafely) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double x, magnification, angle, power;
        int32_t effect, frames, wave;
    } cases[] = {
        {"not a number", nan, nan, nan, nan, 1, 3, 0},
        {"infinities", inf, -inf, inf, inf, 0, -7, 0},
        {"beyond 32 bits", 1e300, 1e12, -1e300, 1e300, 2, -2147483647 - 1, 2147483647},
        {"unknown effect", 100, 100, 3, 1, 7, 2, 0},
    };
    auto board = ScreenBoard();
    for (const auto& c : cases) {
        TVyrgPictureItem& p = pictures.ById(8);
        LoadBytes(p, ChunkBuilder()
                         .StrChunk(1, "Card")
                         .Chunk(4, [&] {
                             // Copying the raw bytes puts NaN and infinity into the record
                             // unchanged, as a damaged file would.
                             std::vector<uint8_t> b(8);
                             std::memcpy(b.data(), &c.x, 8);
                             return b;
                         }())
                         .IntChunk(15, c.effect)
                         .IntChunk(51, c.frames)
                         .IntChunk(53, c.wave)
                         .End());
        // Set after loading, so Update and Draw meet these values directly, whatever the loader
        // does with its own fields.
        p.Magnification = c.magnification;
        p.Angle = c.angle;
        p.EffectPower = c.power;
        p.Update();
        p.Draw(*board);
    }
    board->FillRect(Rect(0, 0, 320, 240), 0xFFFFFF);
    pictures.ById(8).X = 100;
    pictures.ById(8).Draw(*board);
    EXPECT_EQ(board->ScanLine(80)[100], 0xFFFF);
    EXPECT_EQ(RoundedInt(nan, 100), 100);
    // A half goes to the even neighbour here, 2 and not 3. Values beyond 32 bits stop at the
    // nearest limit, and NaN takes the fallback given as second argument.
    EXPECT_EQ(RoundedInt(2.5), 2);
    EXPECT_EQ(RoundedInt(-1e300), -2147483647 - 1);
    EXPECT_EQ(TruncatedInt(-2.7), -2);
}

TEST_F(Pictures, SaveAndLoadKeepEveryRowAndReloadTheImages) {
    EXPECT_EQ(pictures.Count(), 126);
    TVyrgPictureItem& p = pictures.ById(126);
    p.Show("Card", 12, 34, true, 150, 10, 20, true, 90, 80, 70, 60, 2, 5);
    // One update out of eleven leaves the record in the middle of its move, so start, current and
    // target values differ when it is saved.
    p.Move(1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 10, 11);
    p.Update();
    const auto bytes = SaveBytes(pictures);
    EXPECT_EQ(ChunkIds(SaveBytes(p)), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 31,
                                                            32, 33, 34, 35, 41, 42, 43, 44, 46, 51, 53}));

    TVyrgPicture copy;
    LoadBytes(copy, bytes);
    ASSERT_EQ(copy.Count(), 126);
    const TVyrgPictureItem& q = copy.ById(126);
    // Comparing the bytes covers all stored fields at once; the pixel check below covers the
    // image.
    EXPECT_EQ(SaveBytes(copy.ById(126)), SaveBytes(p));
    EXPECT_EQ(q.LowerSheet.ScanLine(15)[5], 90);

    // Only some rows stored: the others are fresh; a broken list empties it.
    LoadBytes(copy, ChunkBuilder().Int(1).Int(3).StrChunk(1, "Card").End());
    EXPECT_EQ(copy.Count(), 126);
    // The row held nothing but the name, so a width of 40 shows that loading fetched the sheet.
    EXPECT_EQ(copy.ById(3).UpperSheet.Width(), 40);
    EXPECT_TRUE(copy.ById(126).PictureName.empty());
    EXPECT_THROW(LoadBytes(copy, ChunkBuilder().Int(1).Int(3).Int(1)), EVornError);
    EXPECT_EQ(copy.Count(), 0);
    // After the failed load the list has no rows, so even id 1 is refused until InitAll builds
    // them again.
    EXPECT_THROW(copy.ById(1), EVyrAssertion);
    copy.InitAll();
    EXPECT_EQ(copy.Count(), 126);
}

}  // namespace
