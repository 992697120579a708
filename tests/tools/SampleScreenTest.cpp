/*
 * Draws the sample screen anew for each test and judges it by single pixels read from the board.
 * The checks compare colour channels or allow wide margins instead of matching exact colours, so
 * blending and rounding don't upset them. Sample positions come mostly from TSampleLayout and
 * follow the layout when it moves.
 */
#include "tools/lib/SampleScreen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "support/TempFolder.h"

namespace {

struct TRgb {
    int R, G, B;
};

TRgb At(const TNimbraBoard& board, int32_t x, int32_t y) {
    // Unpacks 5 bits of red, 6 of green and 5 of blue. The low bits stay zero, so full white reads
    // as 248, 252, 248 and its green exceeds its blue.
    const uint16_t p = board.ScanLine(y)[x];
    return {((p >> 11) & 31) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

class SampleScreen : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        DrawSampleScreen(board, folder_.string());
    }
    void TearDown() override {
        SetGamePath("");
        TempFolderTest::TearDown();
    }
    TNimbraBoard board;
};

TEST_F(SampleScreen, TheSkyShowsAboveTheMap) {
    int32_t sky = 0, total = 0;
    for (int32_t y = 2; y < 16 * TSampleLayout::SkyRows; y += 3)
        for (int32_t x = 130; x < 250; x += 3, ++total) {
            const TRgb c = At(board, x, y);
            // Pure white fails the first comparison, so white cloud pixels count against the sky's
            // share.
            if (c.B > c.G && c.B >= c.R) ++sky;
        }
    EXPECT_GT(sky, total * 3 / 5);  // blue sky, white clouds
    const TRgb grass = At(board, 200, 100);
    EXPECT_GT(grass.G, grass.B);
}

// The star of the emblem is symmetric about its vertical axis when upright;
// the turning one is not, the other one is.
TEST_F(SampleScreen, OnePictureTurnsAndTheOtherStandsUpright) {
    auto asymmetry = [&](TPoint centre) {
        int32_t mismatches = 0;
        for (int32_t dy = -20; dy <= 20; ++dy)
            for (int32_t dx = 1; dx <= 20; ++dx) {
                if (dx * dx + dy * dy > 20 * 20) continue;
                const TRgb l = At(board, centre.X - dx, centre.Y + dy);
                // The mirror axis runs between two pixel columns: dx = 1 pairs centre.X - 1 with
                // centre.X, hence the - 1.
                const TRgb r = At(board, centre.X + dx - 1, centre.Y + dy);
                if ((l.R > l.B) != (r.R > r.B)) ++mismatches;
            }
        return mismatches;
    };
    EXPECT_GT(asymmetry(TSampleLayout::RotatingPicture), 40);
    EXPECT_LT(asymmetry(TSampleLayout::FadingPicture), 12);
}

// Between the star's points the shield has one colour; the lower half lets
// the grass through.
TEST_F(SampleScreen, TheLowerHalfOfTheSecondPictureIsMoreTransparent) {
    const TPoint c = TSampleLayout::FadingPicture;
    // Both samples lie 20 pixels from the centre (12 * 12 + 16 * 16 = 400), on the same ring of
    // the shield.
    const TRgb upper = At(board, c.X + 12, c.Y - 16);
    const TRgb lower = At(board, c.X, c.Y + 20);
    EXPECT_GT(upper.B, upper.G);
    EXPECT_GT(upper.B - lower.B, 40);
    EXPECT_GT(lower.G, upper.G);
}

TEST_F(SampleScreen, TheWindowShowsAFace) {
    // In a 48x48 face from MakeFaceSet this point lies between eyes and mouth, on plain skin.
    const TRgb skin = At(board, TSampleLayout::Face.X + 24, TSampleLayout::Face.Y + 28);
    EXPECT_GT(skin.R, 200);
    EXPECT_GT(skin.G, 150);
    EXPECT_LT(skin.B, 200);
}

}  // namespace
