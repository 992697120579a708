/*
 * Builds BMP files in memory, loads them through a stream and checks the pixels, palette, format
 * or raised error that comes out. Valid images are compared by scan line with row 0 at the top,
 * however the file orders its rows. Damaged headers, short pixel data and run-length codes that
 * leave the image must raise instead of loading.
 */
#include "VORN_RT/platform/core/Bitmap.h"

#include <gtest/gtest.h>

#include "VORN_RT/platform/core/Streams.h"
#include "media/ImageFixtures.h"

namespace {

TBitmap Load(const TBytes& bytes) {
    TMemoryStream s(bytes);
    TBitmap b;
    b.LoadFromStream(s);
    return b;
}

const std::vector<TBytes> kRows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};

// The asserts on format and size guard the loops, which would otherwise read past a smaller image.
// A failed assert leaves only this helper, not the calling test.
void ExpectRows(const TBitmap& b) {
    ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.ScanLine(y)[x], kRows[y][x]) << x << "," << y;
}

}  // namespace

TEST(Bitmap, Reads8BitBottomUpTopDownAndRle8) {
    const TBitmap bottomUp = Load(BmpBytes({}, kRows));
    ExpectRows(bottomUp);
    // The three channels differ, so swapped red and blue would show.
    EXPECT_EQ(bottomUp.Palette[3].Red, 252);
    EXPECT_EQ(bottomUp.Palette[3].Green, 1);
    EXPECT_EQ(bottomUp.Palette[3].Blue, 3);
    EXPECT_EQ(bottomUp.PaletteCount, 256);

    TBmpLayout top;
    top.topDown = true;
    ExpectRows(Load(BmpBytes(top, kRows)));

    // Bottom row first: a run, an absolute run of 3 (padded), end of line;
    // then a delta past row 1, the last row as runs, end of bitmap.
    TBmpLayout rle;
    rle.compression = 1;
    rle.data = {1, 9, 0, 3, 10, 11, 12, 0, 0, 0,
                0, 2, 0, 1,  // delta: down one row, so the middle row stays 0
                1, 1, 1, 2, 2, 3, 0, 1};
    const TBitmap r = Load(BmpBytes(rle, kRows));
    EXPECT_EQ(r.ScanLine(2)[0], 9);
    EXPECT_EQ(r.ScanLine(2)[3], 12);
    EXPECT_EQ(r.ScanLine(1)[0], 0);  // skipped by the delta
    EXPECT_EQ(r.ScanLine(0)[0], 1);
    EXPECT_EQ(r.ScanLine(0)[2], 3);
    EXPECT_EQ(r.ScanLine(0)[3], 3);
}

TEST(Bitmap, OtherDepthsKeepTheirFormatAndBadFilesRaise) {
    TBmpLayout four;
    four.bits = 4;
    EXPECT_EQ(Load(BmpBytes(four, {{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}})).PixelFormat(), TPixelFormat::pf4bit);
    TBmpLayout rgb;
    rgb.bits = 24;
    // Four pixels of three bytes fill 12 bytes a row, so index 11 is the last byte of the top row.
    const TBitmap b = Load(BmpBytes(rgb, {TBytes(12, 1), TBytes(12, 2), TBytes(12, 3)}));
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(b.ScanLine(0)[11], 1);

    TBytes truncated = BmpBytes({}, kRows);
    truncated.resize(truncated.size() - 3);
    TBmpLayout huge;
    huge.width = 100000;
    huge.data = {0};
    TBmpLayout badBits;
    badBits.bits = 7;
    badBits.data = {0};
    const struct {
        const char* what;
        TBytes bytes;
        const char* message;
    } cases[] = {
        {"truncated pixels", truncated, "Stream read error"},
        {"huge", BmpBytes(huge, {}), "Bitmap image is not valid"},
        {"bit count", BmpBytes(badBits, {}), "Bitmap image is not valid"},
        {"header size", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}, "Bitmap image is not valid"},
    };
    for (const auto& c : cases) {
        // Stays empty when nothing is raised, so a bad file that loads also fails the comparison.
        std::string message;
        try {
            Load(c.bytes);
        } catch (const EVornError& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
}

// A run may end at column 4 but not pass it, and a full row takes no further pixel. A delta may
// likewise stop at column 4; one that goes below the last row is accepted as long as nothing is
// drawn there.
TEST(Bitmap, Rle8RunsAndDeltasThatLeaveTheImageAreRefused) {
    // One row of four pixels; each case is the whole run data.
    const struct {
        const char* what;
        TBytes data;
        bool valid;
    } cases[] = {
        {"run fills the row", {4, 7, 0, 1}, true},
        {"run past the row end", {5, 7, 0, 1}, false},
        {"run after a full row", {4, 7, 1, 7, 0, 1}, false},
        {"absolute run past the row end", {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, false},
        {"delta to the row end", {0, 2, 4, 0, 0, 1}, true},
        {"delta past the row end", {0, 2, 5, 0, 0, 1}, false},
        {"delta past the last row", {0, 2, 1, 9, 0, 1}, true},
    };
    for (const auto& c : cases) {
        TBmpLayout rle;
        rle.width = 4;
        rle.height = 1;
        rle.compression = 1;
        rle.data = c.data;
        if (c.valid) {
            EXPECT_NO_THROW(Load(BmpBytes(rle, {}))) << c.what;
        } else {
            EXPECT_THROW(Load(BmpBytes(rle, {})), EInvalidGraphic) << c.what;
        }
    }
}

TEST(Bitmap, Rle8MillionsOfRunsInOneRowAreRefusedWithoutOverflow) {
    // 8.5 million runs of 255 add up past the 32-bit column range.
    TBmpLayout rle;
    rle.width = 16;
    rle.height = 1;
    rle.compression = 1;
    // The sum is 2,167,500,000, above the signed 32-bit limit of 2,147,483,647. A wrapped column
    // would turn negative and seem to lie inside the row, though the first run already passes
    // column 16.
    for (int i = 0; i < 8'500'000; ++i) rle.data.insert(rle.data.end(), {255, 9});
    rle.data.insert(rle.data.end(), {0, 1});
    EXPECT_THROW(Load(BmpBytes(rle, {})), EInvalidGraphic);
}
