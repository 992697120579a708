#include "VORN_RT/platform/CanvasPlace.h"

#include <gtest/gtest.h>

namespace {

TEST(CanvasPlace, TheLargestWholeFactorThatFitsCentredOnTheOutput) {
    const struct {
        int32_t OutW, OutH, CanvasW, CanvasH;
        int32_t Scale, Left, Top;
    } cases[] = {
        {1920, 1080, 320, 240, 4, 320, 60},  // 4.5 would fit: whole pixels only
        {1920, 1080, 640, 480, 2, 320, 60},
        {1280, 1024, 320, 240, 4, 0, 32},
        {1366, 768, 320, 240, 3, 203, 24},
        {3840, 2160, 320, 240, 9, 480, 0},
        {2560, 1080, 320, 240, 4, 640, 60},  // wide: bars left and right
        {320, 240, 320, 240, 1, 0, 0},        // the window, as it is
        {640, 480, 640, 480, 1, 0, 0},        // the doubled window
        {641, 481, 320, 240, 2, 0, 0},
        {200, 100, 320, 240, 1, -60, -70},    // too small: cut, never shrunk
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.OutW << "x" << c.OutH << " canvas " << c.CanvasW);
        const TCanvasPlace place = PlaceCanvas(c.OutW, c.OutH, c.CanvasW, c.CanvasH);
        EXPECT_EQ(place.Scale, c.Scale);
        EXPECT_EQ(place.Left, c.Left);
        EXPECT_EQ(place.Top, c.Top);
        EXPECT_EQ(place.Width, c.CanvasW * c.Scale);
        EXPECT_EQ(place.Height, c.CanvasH * c.Scale);
        const TRect whole = place.OnOutput(Rect(0, 0, c.CanvasW, c.CanvasH));
        EXPECT_EQ(whole.Left, c.Left);
        EXPECT_EQ(whole.Bottom, c.Top + c.CanvasH * c.Scale);
    }
    EXPECT_EQ(PlaceCanvas(0, 0, 320, 240).Scale, 1);  // a minimised window
    EXPECT_EQ(PlaceCanvas(1920, 1080, 0, 0).Scale, 1);
}

TEST(CanvasPlace, TheMouseMapsBackThroughTheSameRectangle) {
    const TCanvasPlace place = PlaceCanvas(1920, 1080, 320, 240);  // x4 at (320, 60)
    const struct {
        int32_t OutX, OutY, X, Y;
    } cases[] = {{320, 60, 0, 0},     {323, 63, 0, 0},     {324, 64, 1, 1},    {1599, 1019, 319, 239},
                 {319, 59, -1, -1},   {0, 0, -80, -15},    {1600, 1020, 320, 240}};
    for (const auto& c : cases) {
        int32_t x = c.OutX, y = c.OutY;
        place.ToCanvas(x, y);
        EXPECT_EQ(x, c.X) << c.OutX;
        EXPECT_EQ(y, c.Y) << c.OutY;
        // Set where it was read: the same canvas pixel again.
        place.FromCanvas(x, y);
        place.ToCanvas(x, y);
        EXPECT_EQ(x, c.X);
        EXPECT_EQ(y, c.Y);
    }
    // A board shown at (160, 120) of a 640x480 canvas, doubled onto 1080p.
    const TRect board = PlaceCanvas(1920, 1080, 640, 480).OnOutput(Rect(160, 120, 480, 360));
    EXPECT_EQ(board.Left, 640);
    EXPECT_EQ(board.Top, 300);
    EXPECT_EQ(board.Width(), 640);
    EXPECT_EQ(board.Height(), 480);
}

}  // namespace
