/*
 * Tests a cache of character sheets and the drawing of single walking frames from it. Acquire
 * looks a name up without regard to case, loads the sheet on the first call and returns its index;
 * Draw takes that index and puts one 24 x 32 frame on a board. Each sheet has a mark at the same
 * index: ClearMarks resets the marks, Acquire sets them, and Trim drops unmarked sheets once many
 * are cached.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/SheetFixtures.h"
#include "VORN_RT/platform/core/Errors.h"

namespace {

// Names in these tests are never found, so every first acquire raises and
// leaves a cleared 288x256 sheet in the cache; a second acquire of a cached
// name does not load again and so does not raise.
void AcquireMissing(TVyrCharSetGraphic& cache, const std::string& name)
{
    EXPECT_THROW(cache.Acquire(name, false), EVornError) << name;
}

// In a fresh cache the number in the name is also the index. A failed load still sets the mark, so
// Trim keeps these sheets until a test zeroes their marks.
void Fill(TVyrCharSetGraphic& cache, int count)
{
    for (int i = 0; i < count; ++i)
        AcquireMissing(cache, "sheet" + std::to_string(i));
}

TEST(CharSetCacheTest, AcquireLoadsOnceIgnoringCase)
{
    TVyrCharSetGraphic cache;
    AcquireMissing(cache, "Hero1");
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.GetSheet(0)->Width(), CharSetWidth);
    EXPECT_EQ(cache.GetSheet(0)->Height(), CharSetHeight);
    cache.ClearMarks();
    EXPECT_EQ(cache.Acquire("HERO1", true), 0);
    EXPECT_EQ(cache.Marks[0], 1);
    EXPECT_EQ(cache.IndexOf("hero1"), 0);
    EXPECT_EQ(cache.IndexOf("hero2"), -1);
    EXPECT_EQ(cache.GetSheet(1), nullptr);
    EXPECT_EQ(cache.GetSheet(-1), nullptr);
}

TEST(CharSetCacheTest, LoadsSheetsFromTheGameFolder)
{
    TTestFolder game;
    TNimbraSheet picture;
    picture.SetSize(CharSetWidth, CharSetHeight);
    picture.FillRect(Bounds(96, 192, 24, 32), 9);
    game.Write("CharSet/Hero.png", SheetPng(picture));
    SetGamePath(game.Path());
    TVyrCharSetGraphic cache;
    EXPECT_EQ(cache.Acquire("hero", false), 0);
    // The block starts at (96, 192), so a 9 there and a 0 one row higher show that the picture
    // itself was loaded, not a blank sheet.
    EXPECT_EQ(cache.GetSheet(0)->ScanLine(192)[96], 9);
    EXPECT_EQ(cache.GetSheet(0)->ScanLine(191)[96], 0);
    SetGamePath("");
}

TEST(CharSetCacheTest, NamesFoldOnlySingleByteLetters)
{
    // After 0x82 the bytes 0x61 and 0x41 belong to a two-byte character and must match exactly,
    // although alone they would be the letters a and A. The last case ends on a lone first byte,
    // with no second one to read.
    struct {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"Hero", "hERO", true},
        {"Hero", "Hero2", false},
        {"\x82\x61x", "\x82\x61X", true},     // the letter after a pair still folds
        {"\x82\x61", "\x82\x41", false},      // a trail byte is not a letter
        {"\x82", "\x82", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameAssetName(c.A, c.B), c.Same) << c.A << " " << c.B;
}

TEST(CharSetCacheTest, TrimDropsUnusedSheetsOnlyWhenManyAreCached)
{
    struct {
        int Count;
        std::vector<int> Unmarked;
        int Left;
        std::vector<int> Dropped;
    } cases[] = {
        {25, {0, 1}, 23, {0, 1}},
        {19, {0, 1}, 19, {}},
        {21, {20, 3}, 20, {3}},         // the last entry is never examined
        {20, {19}, 20, {}},            // the last entry stays
        {21, {5, 6, 7}, 19, {5, 6}},   // stops once fewer than 20 remain
    };
    for (const auto& c : cases) {
        TVyrCharSetGraphic cache;
        Fill(cache, c.Count);
        for (int i : c.Unmarked)
            cache.Marks[static_cast<size_t>(i)] = 0;
        // With 21 sheets and 5, 6 and 7 unmarked, dropping 5 leaves 20, dropping 6 leaves 19, and
        // Trim stops there although 7 is unmarked too.
        cache.Trim();
        EXPECT_EQ(cache.Count(), c.Left) << c.Count;
        for (int i : c.Dropped)
            EXPECT_EQ(cache.IndexOf("sheet" + std::to_string(i)), -1) << c.Count << " " << i;
        // Marks and Sheets are matched by index and must shrink together.
        ASSERT_EQ(cache.Marks.size(), cache.Sheets.size());
    }
}

TEST(CharSetDrawTest, FrameRectangles)
{
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    // A sheet holds four characters across and two down, each 72 x 128. Character 5 starts at (72,
    // 128); pattern 3 shows the middle column again (+24) and direction 2 the third row (+64),
    // giving (96, 192). The directions 7 and -1 fall back to the top row.
    struct {
        int32_t Char, Dir, Pattern;
        int32_t Left, Top;
        bool Outside = false;  // any rectangle wholly outside the 288x256 sheet
    } cases[] = {
        {0, 0, 0, 0, 0}, {5, 2, 3, 96, 192}, {3, 3, 2, 264, 96}, {4, 1, 1, 24, 160}, {1, 7, 0, 72, 0}, {2, -1, 1, 168, 0},
        {kMax, 0, 0, 0, 0, true}, {kMin, 2, 1, 0, 0, true}, {0, 0, kMax, 0, 0, true}, {0, 3, kMin, 0, 0, true},
    };
    for (const auto& c : cases) {
        const TRect r = CharFrameRect(c.Char, c.Dir, c.Pattern);
        if (c.Outside) {
            EXPECT_TRUE(r.Left >= 288 || r.Right <= 0 || r.Top >= 256 || r.Bottom <= 0)
                << c.Char << " " << c.Dir << " " << c.Pattern;
        } else {
            EXPECT_EQ(r.Left, c.Left) << c.Char << " " << c.Dir << " " << c.Pattern;
            EXPECT_EQ(r.Top, c.Top) << c.Char << " " << c.Dir << " " << c.Pattern;
        }
        EXPECT_EQ(r.Width(), 24);
        EXPECT_EQ(r.Height(), 32);
    }
}

class CharSetDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        AcquireMissing(cache, "walker");
        TNimbraSheet& s = *cache.GetSheet(0);
        s.SetPaletteEntry(1, 255, 255, 255);
        // Drawing uses colours derived from the palette, so a changed entry needs this call to
        // take effect.
        s.UpdateColorTable();
        s.FillRect(Bounds(0, 0, 24, 32), 1);
        s.ScanLine(0)[0] = 0;
        board.SetSize(40, 40);
    }

    // The board row Y of the drawn frame (frame at x 0..23, rows 0..31).
    uint16_t Row(int y) const { return board.ScanLine(y)[5]; }

    TVyrCharSetGraphic cache;
    TNimbraBoard board;
};

// White at weight a of 256 in 5-6-5 form over black, where the background adds nothing: 128 gives
// 15, 31, 15.
constexpr uint16_t Blended(int a)
{
    return static_cast<uint16_t>(((31 * a) >> 8) << 11 | ((63 * a) >> 8) << 5 | ((31 * a) >> 8));
}

TEST_F(CharSetDraw, BushModesDrawTheLowerRowsAtHalfOpacity)
{
    const uint16_t full = 0xFFFF, half = Blended(128);
    struct {
        int Mode;
        int FirstHalfRow;  // 32: no half rows; 0: all
        bool Drawn;
    } cases[] = {{0, 32, true}, {1, 21, true}, {2, 16, true}, {3, 0, true}, {4, 32, false}, {-1, 32, false}};
    for (const auto& c : cases) {
        board.Clear();
        // The point (12, 32) is the middle of the frame's lower edge, which puts the frame at x
        // 0..23 and y 0..31.
        cache.Draw(board, 12, 32, 0, 0, 0, 0, c.Mode, 0);
        for (int y = 0; y < 32; ++y)
            EXPECT_EQ(Row(y), !c.Drawn ? 0 : y < c.FirstHalfRow ? full : half) << "mode " << c.Mode << " row " << y;
        EXPECT_EQ(Row(32), 0);
    }
}

TEST_F(CharSetDraw, OpacityLevelColourKeyAndGrey)
{
    cache.OpacityLevel = 1;  // 225
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Row(0), Blended(226));
    EXPECT_EQ(board.ScanLine(0)[0], 0);  // index 0 drawn black, blended over black

    board.FillRect(Bounds(0, 0, 40, 40), RGBColor(255, 255, 255));
    cache.OpacityLevel = 0;
    // On a white board the index 0 pixel shows the key at work: without it black is drawn, with it
    // the board stays white.
    cache.ColorKey = false;
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(board.ScanLine(0)[0], 0);
    board.FillRect(Bounds(0, 0, 40, 40), RGBColor(255, 255, 255));
    cache.ColorKey = true;
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(board.ScanLine(0)[0], 0xFFFF);

    cache.GetSheet(0)->SetPaletteEntry(1, 255, 0, 0);
    cache.GetSheet(0)->UpdateColorTable();
    cache.Grey = true;
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    // Pure red has 31 in its five bits, so the grey is 93 / 10 = 9; green has six bits and takes
    // twice that, 18.
    const int grey = (3 * 31) / 10;
    EXPECT_EQ(Row(4), static_cast<uint16_t>(grey << 11 | (2 * grey) << 5 | grey));
    cache.Grey = false;
    // The red must come back, so drawing in grey may not change the sheet's colours for good.
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Row(4), 0xF800);

    // A level far outside 0..7 (a damaged save) draws invisible, or opaque.
    board.Clear();
    cache.OpacityLevel = 2147483647;
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Row(4), 0);
    cache.OpacityLevel = -2147483647 - 1;
    cache.Draw(board, 12, 32, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Row(4), 0xF800);
}

TEST_F(CharSetDraw, AnIndexOutsideTheCacheDrawsNothing)
{
    // SetUp caches one sheet, so 1 is the first index past the end. The board is not cleared in
    // between, so a wrong draw would stay visible.
    for (int32_t index : {1, -1, 1000}) {
        cache.Draw(board, 12, 32, index, 0, 0, 0, 0, 0);
        EXPECT_EQ(Row(10), 0) << index;
    }
}

}  // namespace
