/*
 * Checks an 8-bit sheet: its palette, the 16-bit colour table made from it, the loaders and the
 * pixel operations. Setting a palette entry does not rebuild the table; that takes
 * UpdateColorTable, a hue turn, or a control call that has a change to apply and is asked to
 * update. The table tests therefore set palette, brightness and controls first and read ColorTable
 * last. The loading tests write small images to a folder or register them as resources, then
 * compare pixels or check the error text and the cleared sheet.
 */
#include "VORN_RT/media/NimbraSheet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestFolder.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "media/ImageFixtures.h"

namespace {

// Takes channels already cut down to 5, 6 and 5 bits and does not clamp them.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// A sheet whose palette is IndexedBitmap's.
void FillPalette(TNimbraSheet& s) {
    // Blue wraps at 8 bits: entry 100 gets 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        s.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3));
}

// The true argument makes a failed load throw; with false the same failure is swallowed.
std::string LoadError(TNimbraSheet& sheet, const std::string& file) {
    try {
        sheet.LoadFromFile(file, true);
    } catch (const EVornError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(NimbraSheet, FreshControlsGiveThePlainColours) {
    TNimbraSheet s;
    FillPalette(s);
    s.UpdateColorTable();
    for (int i = 0; i < 256; ++i) {
        // Entry 100 is (100, 155, 44), which shifts down to 12, 38 and 5, so the table holds 24576
        // + 1216 + 5 = 25797.
        const int r = i, g = 255 - i, b = (i * 3) & 0xFF;
        ASSERT_EQ(s.ColorTable[i], ((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3)) << i;
    }
}

TEST(NimbraSheet, ColourTableRows) {
    // The tones of the two controls combine as a + b - 100: 75 + 75 gives 50 and turns red 31 into
    // 15, while 40 + 40 gives -20, which counts as 0. Flash strength is out of 32, so 16 takes
    // black halfway to red 31, again 15. 0xFFDF is 31, 62, 31: a full flash stops at green 62, not
    // 63.
    const struct {
        const char* what;
        int red, green, blue, sat;           // tone of both controls (each)
        int fr, fg, fb, fs;                  // flash of the first control
        int brightness;
        uint8_t pr, pg, pb;                  // palette entry 1
        uint16_t expected;
    } rows[] = {
        {"saturation 0 of white", 100, 100, 100, 50, 0, 0, 0, 0, 100, 255, 255, 255, 0xFFDF},
        {"saturation 0 of red", 100, 100, 100, 50, 0, 0, 0, 0, 100, 255, 0, 0, Rgb565(9, 18, 9)},
        {"tone 150+150 is 200", 150, 100, 100, 100, 0, 0, 0, 0, 100, 0, 0, 0, Rgb565(31, 0, 0)},
        {"green 40+40 clamps to 0", 100, 40, 100, 100, 0, 0, 0, 0, 100, 255, 255, 255, Rgb565(31, 0, 31)},
        {"half tone", 75, 100, 100, 100, 0, 0, 0, 0, 100, 255, 0, 0, Rgb565(15, 0, 0)},
        {"full flash", 100, 100, 100, 100, 31, 31, 31, 32, 100, 10, 200, 30, 0xFFDF},
        {"half flash", 100, 100, 100, 100, 31, 0, 0, 16, 100, 0, 0, 0, Rgb565(15, 0, 0)},
        {"brightness 0", 100, 100, 100, 100, 0, 0, 0, 0, 0, 255, 255, 255, 0},
        {"brightness 200", 100, 100, 100, 100, 0, 0, 0, 0, 200, 3, 4, 5, 0xFFFF},
        {"brightness 50", 100, 100, 100, 100, 0, 0, 0, 0, 50, 255, 255, 255, Rgb565(15, 31, 15)},
        // Out-of-range event values stay inside their own channel.
        {"flash colour above 31", 100, 100, 100, 100, 100, 0, 0, 32, 100, 0, 0, 0, Rgb565(31, 0, 0)},
        {"flash strength above 32", 100, 100, 100, 100, 0, 31, 0, 1000, 100, 0, 0, 0, Rgb565(0, 62, 0)},
        {"negative flash strength", 100, 100, 100, 100, 31, 31, 31, -5, 100, 0, 0, 0, 0},
        {"brightness above 200", 100, 100, 100, 100, 0, 0, 0, 0, 900, 0, 0, 0, 0xFFFF},
        {"negative brightness", 100, 100, 100, 100, 0, 0, 0, 0, -40, 255, 255, 255, 0},
    };
    for (const auto& r : rows) {
        TNimbraSheet s;
        s.SetPaletteEntry(1, r.pr, r.pg, r.pb);
        s.Brightness = r.brightness;
        s.ColorControl1.SetAll(r.red, r.green, r.blue, r.sat, r.fr, r.fg, r.fb, r.fs, false);
        s.ColorControl2.SetTone(r.red, r.green, r.blue, r.sat, true);
        // Needed in spite of the true above: a tone of 100 throughout is what the control already
        // holds, so SetTone skips the rebuild for those rows.
        s.UpdateColorTable();
        EXPECT_EQ(s.ColorTable[1], r.expected) << r.what;
    }
}

TEST(NimbraSheet, SettersSkipTheRebuildWhenNothingChanges) {
    TNimbraSheet s;
    // This does not reach the table yet. A rebuild would turn ColorTable[1] from 0 into 0xFFFF, so
    // a 0 below proves that none took place.
    s.SetPaletteEntry(1, 255, 255, 255);
    s.ColorControl1.SetTone(100, 100, 100, 100, true);  // already held: no rebuild
    EXPECT_EQ(s.ColorTable[1], 0);
    s.ColorControl1.SetFlash(0, 0, 0, 0, true);
    EXPECT_EQ(s.ColorTable[1], 0);
    s.ColorControl1.SetTone(100, 100, 100, 99, false);  // changed, but no update asked
    EXPECT_EQ(s.ColorTable[1], 0);
    // The tone of 99 gives Reset something to undo, so it rebuilds and white comes out at full
    // strength.
    s.ColorControl1.Reset(true);
    EXPECT_EQ(s.ColorTable[1], 0xFFFF);
}

TEST(NimbraSheet, RotateHue) {
    TNimbraSheet s;
    s.SetPaletteEntry(0, 255, 0, 0);
    s.SetPaletteEntry(1, 255, 0, 0);
    s.SetPaletteEntry(2, 10, 20, 200);
    s.SetPaletteEntry(3, 128, 128, 128);
    s.RotateHue(0);
    EXPECT_EQ(s.Palette[2].Blue, 200);
    // A turn of 120 degrees takes red to green, and the table follows without a separate
    // UpdateColorTable call.
    s.RotateHue(120);
    EXPECT_EQ(s.Palette[0].Red, 255);  // entry 0 is never changed
    EXPECT_EQ(s.Palette[1].Red, 0);
    EXPECT_EQ(s.Palette[1].Green, 255);
    EXPECT_EQ(s.Palette[1].Blue, 0);
    EXPECT_EQ(s.Palette[3].Red, 128);  // grey has no hue
    EXPECT_EQ(s.ColorTable[1], Rgb565(0, 63, 0));
    // A negative turn counts backwards: -120 undoes +120 on the primaries.
    s.RotateHue(-120);
    EXPECT_EQ(s.Palette[1].Red, 255);
    EXPECT_EQ(s.Palette[1].Green, 0);
    // -240 is the same turn as +120, so red becomes green once more.
    s.RotateHue(-240);
    EXPECT_EQ(s.Palette[1].Green, 255);
}

TEST(NimbraSheet, LoadFromBitmapCopiesTheOverlapAndKeepsUnsetPaletteEntries) {
    TNimbraSheet s;
    s.SetSize(32, 4);
    s.SetPaletteEntry(200, 1, 2, 3);
    TBitmap b = IndexedBitmap(40, 8, 1);
    // Only the first 100 entries are taken from the bitmap, so entry 99 is replaced and entry 200
    // keeps its own value.
    b.PaletteCount = 100;
    // Starting at column 16 of a 40-wide picture leaves 24 columns to copy, so sheet columns 24 to
    // 31 stay 0.
    s.LoadFromBitmap(b, {16, 0});
    for (int x = 0; x < 32; ++x) EXPECT_EQ(s.ScanLine(3)[x], x < 24 ? b.ScanLine(3)[16 + x] : 0) << x;
    EXPECT_EQ(s.Palette[99].Red, 99);
    EXPECT_EQ(s.Palette[200].Red, 1);

    // Origins from game data may lie outside the picture: nothing outside is read.
    TNimbraSheet t;
    t.SetSize(8, 8);
    // Origin (-3, -2) puts picture pixel (0, 0) at sheet position (3, 2). Row 1 lies above the
    // picture and stays 0.
    t.LoadFromBitmap(b, {-3, -2});
    EXPECT_EQ(t.ScanLine(1)[5], 0);
    EXPECT_EQ(t.ScanLine(2)[3], b.ScanLine(0)[0]);
    // Nothing is compared after this load; it only has to return normally with an origin far
    // beyond the picture.
    t.LoadFromBitmap(b, {1000000, 2000000000});

    TNimbraSheet a;
    a.AutoSize = true;
    a.LoadFromBitmap(b, {0, 0});
    EXPECT_EQ(a.Width(), 40);
    EXPECT_EQ(a.Height(), 8);
}

TEST(NimbraSheet, LoadingFilesAndTheirErrors) {
    TTestFolder dir;
    const TBitmap image = IndexedBitmap(6, 5, 2);
    const std::string png = dir.Write("a.png", PngBytes(image));
    const std::string xyz = dir.Write("a.xyz", XyzBytes(image));
    TBmpLayout layout;
    layout.width = 6;
    layout.height = 5;
    std::vector<TBytes> rows;
    for (int y = 0; y < 5; ++y) rows.emplace_back(image.ScanLine(y), image.ScanLine(y) + 6);
    const std::string bmp = dir.Write("a.bmp", BmpBytes(layout, rows));
    // One picture in three formats must give the same sheet. The bottom right pixel can expose a
    // wrong row stride or flipped rows.
    for (const std::string& file : {png, xyz, bmp}) {
        TNimbraSheet s;
        s.AutoSize = true;
        s.LoadFromFile(file, true);
        EXPECT_EQ(s.Width(), 6) << file;
        EXPECT_TRUE(s.RectsEqual({0, 0, 6, 5}, {0, 0, 6, 5}));
        EXPECT_EQ(s.ScanLine(4)[5], image.ScanLine(4)[5]) << file;
    }

    TBmpLayout four;
    four.bits = 4;
    TBmpLayout empty;
    empty.width = 0;
    empty.data = {0};
    const std::string rgb = dir.Write("rgb.png", PngBytes(RgbBitmap(3, 3)));
    // Messages are compared letter for letter, so a change of wording in the loader has to be
    // repeated here.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {rgb, "Inavlid image format"},
        {dir.Write("four.bmp", BmpBytes(four, {{1, 2}, {3, 4}, {5, 6}})), "Inavlid image format"},
        {dir.Write("empty.bmp", BmpBytes(empty, {})), "Invalid Bitmap Image."},
        {dir.Write("short.png", TBytes{0x89, 'P', 'N'}), "Stream read error"},
        {dir.Path() + "missing.png", "The file " + dir.Path() + "missing.png cannot be opened."},
        {"Hero", "The file Hero cannot be opened."},  // a bare name from a failed lookup
    };
    for (const auto& c : cases) {
        TNimbraSheet s;
        s.SetSize(4, 4);
        s.FillRect({0, 0, 4, 4}, 9);
        s.SetPaletteEntry(9, 1, 1, 1);
        EXPECT_EQ(LoadError(s, c.file), c.message) << c.file;
        // Filled again so that the second load is judged by itself, whatever the throwing load
        // left in the pixels.
        s.FillRect({0, 0, 4, 4}, 9);
        s.LoadFromFile(c.file, false);  // swallowed: the sheet is left cleared, same size
        EXPECT_EQ(s.Width(), 4);
        EXPECT_TRUE(s.IsRectClear({0, 0, 4, 4})) << c.file;
        EXPECT_EQ(s.Palette[9].Red, 0);
    }
}

TEST(NimbraSheet, ResourceLoads) {
    TBitmap image = IndexedBitmap(5, 3, 4);
    std::vector<TBytes> rows;
    for (int y = 0; y < 3; ++y) rows.emplace_back(image.ScanLine(y), image.ScanLine(y) + 5);
    TBmpLayout layout;
    layout.width = 5;
    TBytes file = BmpBytes(layout, rows);
    // A bitmap resource carries no 14-byte file header, so those bytes are dropped. The lambdas
    // capture by copy and do not depend on this test's locals.
    RegisterResource(RT_BITMAP, "SHEETTEST", [file] { return TBytes(file.begin() + 14, file.end()); });
    RegisterResource("XYZ", "SHEETLOGO", [image] { return XyzBytes(image); });
    TNimbraSheet a, b;
    a.AutoSize = b.AutoSize = true;
    // The lower-case name must find the resource registered in capitals.
    a.LoadFromResourceName(HInstance, "sheettest", true);
    EXPECT_EQ(a.Width(), 5);
    EXPECT_EQ(a.ScanLine(2)[4], image.ScanLine(2)[4]);
    b.LoadFromXyzResource(HInstance, "SHEETLOGO", true);
    EXPECT_EQ(b.ScanLine(1)[3], image.ScanLine(1)[3]);
    EXPECT_THROW(b.LoadFromXyzResource(HInstance, "NOSUCH", true), EVornError);
    b.LoadFromXyzResource(HInstance, "NOSUCH", false);
}

TEST(NimbraSheet, SheetOperations) {
    TNimbraSheet s;
    s.SetSize(5, 3);
    for (int x = 0; x < 5; ++x) s.ScanLine(0)[x] = static_cast<uint8_t>(x + 1);
    s.FlipHorizontal();
    EXPECT_EQ(s.ScanLine(0)[0], 5);
    EXPECT_EQ(s.ScanLine(0)[2], 3);  // the middle of an odd row stays
    EXPECT_EQ(s.ScanLine(0)[4], 1);

    s.FillRect({-2, 1, 2, 10}, 7);  // clipped to (0,1)-(2,3)
    EXPECT_TRUE(s.IsRectSolid({0, 1, 2, 3}));
    EXPECT_FALSE(s.IsRectClear({0, 1, 3, 3}));
    EXPECT_TRUE(s.IsRectClear({2, 1, 5, 3}));
    // An empty rectangle counts as clear.
    EXPECT_TRUE(s.IsRectClear({3, 3, 3, 3}));
    EXPECT_TRUE(s.RectsEqual({0, 1, 2, 2}, {0, 2, 2, 3}));
    EXPECT_FALSE(s.RectsEqual({0, 1, 2, 2}, {0, 0, 2, 1}));
    // Rectangles of different sizes are unequal whatever they hold, while the two empty ones
    // below, both 2 wide and 0 high, are equal.
    EXPECT_FALSE(s.RectsEqual({0, 1, 2, 2}, {0, 1, 3, 2}));
    EXPECT_TRUE(s.RectsEqual({0, 0, 2, 0}, {3, 3, 5, 3}));
    EXPECT_TRUE(s.IsRectClear({100, 100, 104, 104}));  // outside the sheet reads as 0

    TNimbraSheet src;
    src.SetSize(3, 2);
    src.FillRect({0, 0, 3, 2}, 4);
    src.ScanLine(0)[1] = 0;
    src.Transparent = true;
    TNimbraSheet dst;
    dst.SetSize(4, 4);
    dst.FillRect({0, 0, 4, 4}, 9);
    // Source column 0 lands at x = -1 and source row 1 at y = 4, both outside. Columns 1 and 2 of
    // row 0 land at x = 0 and 1.
    dst.Draw(-1, 3, src, src.GetBounds());  // clipped to two columns of one row
    EXPECT_EQ(dst.ScanLine(3)[0], 9);       // source index 0 of a transparent sheet
    EXPECT_EQ(dst.ScanLine(3)[1], 4);
    EXPECT_EQ(dst.ScanLine(3)[2], 9);
    EXPECT_EQ(dst.ScanLine(2)[0], 9);
}

TEST(NimbraSheet, SineAndCosineOfAnAngleByte) {
    // A full turn is 256 steps: 64 is 90 degrees, 128 is 180, and 32 is 45, whose sine is
    // sqrt(0.5).
    EXPECT_DOUBLE_EQ(SinOf(0), 0.0);
    EXPECT_DOUBLE_EQ(SinOf(64), 1.0);
    EXPECT_DOUBLE_EQ(CosOf(128), -1.0);
    EXPECT_DOUBLE_EQ(SinOf(32), std::sqrt(0.5));
    // The cosine of 270 degrees can miss zero by rounding, and EXPECT_DOUBLE_EQ allows only a few
    // units in the last place, which is next to nothing around 0.
    EXPECT_NEAR(CosOf(192), 0.0, 1e-15);
}
