#include <gtest/gtest.h>

#include <vector>

#include "VORN_RT/platform/BoardWiden.h"

namespace {

struct WidenCase {
    uint16_t Pixel;
    uint8_t R, G, B;
};

// Channels widened by repeating their top bits: 31 and 63 give 255.
const WidenCase kPixels[] = {
    {0x0000, 0, 0, 0},       {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0},
    {0x07E0, 0, 255, 0},     {0x001F, 0, 0, 255},     {0x8410, 132, 130, 132},
    {0x0821, 8, 4, 8},
};

const TWideFormat kXrgb{16, 8, 0, 0};
const TWideFormat kAbgr{0, 8, 16, 0xFF000000u};

TEST(BoardWiden, PixelsTakeTheirChannelsToEightBitsWhereTheFormatPutsThem) {
    for (const WidenCase& c : kPixels) {
        EXPECT_EQ(WidenPixel(c.Pixel, kXrgb), uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | c.B) << c.Pixel;
        EXPECT_EQ(WidenPixel(c.Pixel, kAbgr), 0xFF000000u | uint32_t{c.B} << 16 | uint32_t{c.G} << 8 | c.R)
            << c.Pixel;
    }
}

// Every board value, in a row whose length is no multiple of the eight
// pixels a wide step takes, so the last few go the narrow way.
TEST(BoardWiden, RowsPlainAndDoubledAgreeWithThePixelForEveryValue) {
    const int n = 65536 + 5;
    std::vector<uint16_t> src(n);
    for (int i = 0; i < n; ++i) src[i] = static_cast<uint16_t>(i * 40503u + 7);  // every value, shuffled
    for (const TWideFormat& f : {kXrgb, kAbgr}) {
        std::vector<uint32_t> plain(n + 1, 0xDEADBEEF), doubled(2 * n + 1, 0xDEADBEEF);
        WidenRow(src.data(), plain.data(), n, f, false);
        WidenRow(src.data(), doubled.data(), n, f, true);
        int wrong = 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t want = WidenPixel(src[i], f);
            wrong += plain[i] != want || doubled[2 * i] != want || doubled[2 * i + 1] != want;
        }
        EXPECT_EQ(wrong, 0) << f.RShift;
        EXPECT_EQ(plain[n], 0xDEADBEEF);  // nothing written past the row
        EXPECT_EQ(doubled[2 * n], 0xDEADBEEF);
    }
}

}  // namespace
