/*
 * Checks a scrolling background: how its picture is padded, how the scroll wraps, steps and
 * follows the map view, and which pixels a drawn cell shows. A test writes a painted picture under
 * a name, passes that name to SetUp and then calls LoadImage, which fills Sheet and Width. Scroll
 * counts 32nds of a pixel, so a picture 100 pixels wide wraps at 3200.
 */
#include "VORN_RT/game/VGD_Panorama.h"

#include <gtest/gtest.h>

#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

// Values run from 1 to 250 and so fit an 8-bit index. A step right adds 1 and a step down adds 7,
// so a shifted read shows up.
int32_t Pattern(int32_t x, int32_t y) { return (x + 7 * y) % 250 + 1; }

class Panorama : public GameStateTest {
protected:
    // A W x H picture "Sky" of Pattern, set up to scroll with the view on
    // both axes over a 20 x 15 map.
    void LoadSky(int32_t w, int32_t h, bool scrolls = true) {
        TNimbraSheet sky;
        Paint(sky, w, h, Pattern);
        WriteSheet("Panorama", "Sky", sky);
        pano.SetUp("Sky", true, scrolls, scrolls, false, false, false, false, false, true, 0, 0, 20, 15);
        pano.LoadImage();
    }
    TVyrgPanorama pano;
};

TEST_F(Panorama, MarginRepeatsThePictureStartEvenForSmallPictures) {
    // The last two sizes are smaller than the 16 pixel margin and repeat in it more than once: at
    // width 10, sheet column 25 shows picture column 5.
    for (const auto size : {TPoint{100, 80}, TPoint{10, 6}, TPoint{1, 1}}) {
        LoadSky(size.X, size.Y);
        ASSERT_EQ(pano.Width, size.X);
        ASSERT_EQ(pano.Sheet.Width(), size.X + 16);
        ASSERT_EQ(pano.Sheet.Height(), size.Y + 16);
        for (int32_t y = 0; y < pano.Sheet.Height(); ++y)
            for (int32_t x = 0; x < pano.Sheet.Width(); ++x)
                ASSERT_EQ(pano.Sheet.ScanLine(y)[x], Pattern(x % size.X, y % size.Y))
                    << size.X << "x" << size.Y << " at " << x << "," << y;
    }
}

TEST_F(Panorama, ScrollWrapsAndAutoScrollStepsByPowersOfTwo) {
    LoadSky(100, 80);
    // 100 columns are 3200 units, so -10 wraps to 3190; 80 rows are 2560 units, so 2565 wraps to
    // 5.
    pano.SetScrollX(-10);
    EXPECT_EQ(pano.ScrollX, 3190);
    pano.SetScrollY(2560 + 5);
    EXPECT_EQ(pano.ScrollY, 5);

    pano.SetUp("Sky", true, true, true, true, true, false, false, false, true, 3, -2, 20, 15);
    pano.SetScrollX(1000);
    pano.SetScrollY(1000);
    // A step is 2 to the power of the speed, and a positive speed lowers the scroll: 1000 - 8 =
    // 992, 1000 + 4 = 1004.
    pano.AutoScroll();
    EXPECT_EQ(pano.ScrollX, 992);
    EXPECT_EQ(pano.ScrollY, 1004);

    // Speeds beyond 30 would need 2^31: they are taken as 30.
    pano.SetUp("Sky", true, true, true, true, true, false, false, false, true, 99, -2147483647 - 1, 20, 15);
    EXPECT_EQ(pano.HorizontalSpeed, 30);
    EXPECT_EQ(pano.VerticalSpeed, -30);
    pano.SetScrollX(0);
    // 2^30 is 335544 * 3200 + 1024, so stepping down from 0 leaves -1024.
    pano.AutoScroll();
    // The remainder keeps the dividend's sign; the cell origin wraps it.
    EXPECT_EQ(pano.ScrollX, -1024);

    TVyrgPanorama none;
    none.SetScrollX(-10);
    EXPECT_EQ(none.ScrollX, 0);
}

TEST_F(Panorama, FollowingTheView) {
    TPoint view{5120, 0};
    TVyrgHooks::MapScroll = [&] { return view; };
    TNimbraSheet sky;
    Paint(sky, 480, 400, Pattern);
    WriteSheet("Panorama", "Wide", sky);
    // The 480 x 400 picture exceeds the 320 x 240 screen by 160 pixels, or 5120 units, on both
    // axes. That is spread over the distance the view can travel, at 256 units a tile: 1920 of
    // 3840 down the 30 row map gives 2560. In the last case the product of view and 5120 does not
    // fit in 32 bits.
    const struct {
        const char* name;
        int32_t areaWidth, areaHeight;
        bool loops;
        TPoint view;
        int32_t scrollX, scrollY;
    } cases[] = {
        {"40 wide, view at the right edge", 40, 15, false, {5120, 0}, 5120, 0},
        {"20 wide never moves", 20, 15, false, {5120, 0}, 0, 0},
        {"halfway across a 40 x 30 map", 40, 30, false, {2560, 1920}, 2560, 2560},
        {"a view far outside", 40, 15, false, {2147483647, 0}, 2147483647, 0},
    };
    for (const auto& c : cases) {
        view = c.view;
        pano.SetUp("Wide", true, false, false, false, false, c.loops, c.loops, false, true, 0, 0, c.areaWidth,
                   c.areaHeight);
        pano.LoadImage();
        EXPECT_EQ(pano.ScrollX, c.scrollX) << c.name;
        EXPECT_EQ(pano.ScrollY, c.scrollY) << c.name;
    }

    // A wrapping map keeps the background where it is.
    pano.SetUp("Wide", true, false, false, false, false, true, true, false, true, 0, 0, 40, 30);
    pano.SetScrollX(64);
    view = {0, 0};
    pano.ScrollRight(16);
    EXPECT_EQ(pano.ScrollX, 64);
}

TEST_F(Panorama, CellsComeFromTheScrolledPictureEvenUnderAWideShake) {
    LoadSky(10, 6);
    auto board = ScreenBoard();
    pano.SetScrollX(3 * 32);
    pano.SetScrollY(1 * 32);
    // 50 and -37 reach past the whole picture. The second modulo keeps the start from being
    // negative: for 50, -5 % 10 is -5, which becomes 5.
    for (const int32_t offset : {0, 4, 50, -37}) {
        pano.Draw(*board, 32, 48, offset, -offset);
        const int32_t u = ((3 + 10 + 32 - offset) % 10 + 10) % 10;
        const int32_t v = ((1 + 6 + 48 + offset) % 6 + 6) % 6;
        for (int32_t dy = 0; dy < 16; ++dy)
            for (int32_t dx = 0; dx < 16; ++dx)
                ASSERT_EQ(TracedIndexAt(*board, 32 + dx, 48 + dy), Pattern((u + dx) % 10, (v + dy) % 6))
                    << offset << " at " << dx << "," << dy;
    }
}

TEST_F(Panorama, NoNameDrawsIndexZeroAndDisabledDrawsNothing) {
    auto board = ScreenBoard();
    board->FillRect(Rect(0, 0, 320, 240), 0xFFFFFF);
    pano.SetUp("", true, true, true, false, false, false, false, false, true, 0, 0, 20, 15);
    pano.LoadImage();
    EXPECT_EQ(pano.Width, 16);
    EXPECT_EQ(pano.Sheet.Width(), 32);
    pano.Sheet.SetPaletteEntry(0, 0, 0, 248);
    pano.Sheet.UpdateColorTable();
    pano.Draw(*board, 0, 0, 0, 0);
    EXPECT_EQ(board->ScanLine(8)[8], 0x001F);

    pano.SetUp("Sky", false, true, true, false, false, false, false, false, true, 0, 0, 20, 15);
    pano.LoadImage();
    EXPECT_EQ(pano.Width, 0);
    pano.Draw(*board, 16, 0, 0, 0);
    EXPECT_EQ(board->ScanLine(8)[24], 0xFFFF);
}

TEST_F(Panorama, LoadingReloadsThePictureAndAMissingOneRaisesNamingIt) {
    LoadSky(40, 30);
    TVyrgPanorama copy;
    copy.SetUp("Sky", true, true, true, false, false, false, false, false, true, 0, 0, 20, 15);
    // The record is a single 0 byte without settings, so copy needs its own SetUp before reading
    // it loads the picture.
    LoadBytes(copy, SaveBytes(pano));
    EXPECT_EQ(SaveBytes(pano), (std::vector<uint8_t>{0}));
    EXPECT_EQ(copy.Width, 40);
    EXPECT_EQ(copy.Sheet.ScanLine(29)[39], Pattern(39, 29));

    pano.SetUp("Nowhere", true, true, true, false, false, false, false, false, true, 0, 0, 20, 15);
    try {
        pano.LoadImage();
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pano.Width, 0);
    try {
        pano.LoadFrame("NoFrame");
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("NoFrame"), std::string::npos) << e.what();
    }
}

}  // namespace
