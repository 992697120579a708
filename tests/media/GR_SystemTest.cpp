#include <gtest/gtest.h>

#include <cstring>

#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/resources/ExFont.h"
#include "support/FakeGlyphs.h"
#include "support/SheetFixtures.h"

namespace {

constexpr uint8_t Shadow = 7;

// The colour area of the System graphic gets a pattern that differs from
// pixel to pixel (all 128 or more), so a painted glyph pixel tells which
// pattern pixel it took.
uint8_t Pattern(int x, int y)
{
    return static_cast<uint8_t>(128 + (x + 3 * y) % 120);
}

class SystemGraphicTest : public ::testing::Test {
protected:
    SystemGraphicTest() : sys(std::make_unique<TFakeRasterizer>())
    {
        for (int y = 48; y < 80; ++y)
            for (int x = 0; x < 160; ++x)
                sys.System.ScanLine(y)[x] = Pattern(x, y);
        sys.System.ScanLine(32)[16] = Shadow;
        target.SetSize(320, 40);
    }

    // Width of the glyph run whose top ink row (glyph row 1 of the fake
    // shapes) starts at X of a line drawn at Y, in colour Color.
    int RunAt(int x, int y = 4, int color = 0)
    {
        const int cx = color % 10 * 16 + 2, cy = 52 + color / 10 % 2 * 16;
        int w = 0;
        while (x + w < target.Width() && target.ScanLine(y + 3)[x + w] == Pattern(cx + w, cy + 1))
            ++w;
        return w;
    }

    TVyrSystemGraphic sys;
    TNimbraSheet target;
};

int FakeWidth(char32_t c)
{
    return TFakeRasterizer::InkWidth(c);
}

TEST(FontFieldsTest, LayoutAndNames)
{
    const uint8_t head[] = {0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0};
    const uint8_t head2[] = {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    uint8_t copy[FontFieldsSize];
    for (size_t i = 0; i < FontFieldsSize; ++i)
        copy[i] = VornFontFields[i];
    EXPECT_EQ(std::memcmp(copy + FontField1Offset - 8, head, 8), 0);
    EXPECT_EQ(std::memcmp(copy + FontField2Offset - 8, head2, 8), 0);
    EXPECT_EQ(std::memcmp(copy + FontField1Offset, "Zandel       \0", 14), 0);
    EXPECT_EQ(std::memcmp(copy + FontField2Offset, "Zandelg  \0", 10), 0);
    EXPECT_EQ(FontField2Offset - FontField1Offset, 24u);
    EXPECT_EQ(FontFieldName(0), "Zandel");
    EXPECT_EQ(FontFieldName(1), "Zandelg");
}

// The font changer writes names into the rooms and leaves the lengths alone:
// the name is the room up to its first zero byte.
TEST(FontFieldsTest, PatchedRoomsTakeEffect)
{
    uint8_t saved[FontFieldsSize];
    for (size_t i = 0; i < FontFieldsSize; ++i)
        saved[i] = VornFontFields[i];
    auto patch = [](size_t offset, const char* room, size_t size) {
        for (size_t i = 0; i < size; ++i)
            VornFontFields[offset + i] = static_cast<uint8_t>(room[i]);
    };
    struct {
        const char* Room1;
        const char* Room2;
        const char* Name1;
        const char* Name2;
    } cases[] = {
        {"Arial\0\0\0\0\0\0\0\0\0", "Arial   \0\0", "Arial", "Arial"},
        {"DejaVu Sans Mo", "IPAMincho\0", "DejaVu Sans Mo", "IPAMincho"},  // rooms without a zero byte
        {"A B   \0xyz\0\0\0\0", "\0\0\0\0\0\0\0\0\0\0", "A B", ""},
    };
    for (const auto& c : cases) {
        patch(FontField1Offset, c.Room1, FontField1Room);
        patch(FontField2Offset, c.Room2, FontField2Room);
        EXPECT_EQ(FontFieldName(0), c.Name1);
        EXPECT_EQ(FontFieldName(1), c.Name2);
    }
    for (size_t i = 0; i < FontFieldsSize; ++i)
        VornFontFields[i] = saved[i];
    EXPECT_EQ(FontFieldName(0), "Zandel");
}

TEST_F(SystemGraphicTest, SetFontSelectsTheFieldFaces)
{
    EXPECT_EQ(sys.GlyphBoard.Face(), "MS Gothic");
    sys.SetFont(0);
    EXPECT_EQ(sys.GlyphBoard.Face(), "Zandel");
    EXPECT_EQ(sys.GlyphBoard.Role(), TGlyphFaceRole::Gothic);
    sys.SetFont(1);
    EXPECT_EQ(sys.FontChoice, 1);
    EXPECT_EQ(sys.GlyphBoard.Face(), "Zandelg");
    EXPECT_EQ(sys.GlyphBoard.Role(), TGlyphFaceRole::Mincho);
}

TEST_F(SystemGraphicTest, PictogramSheetIsTheBuiltInResource)
{
    ASSERT_EQ(sys.Glyphs.Width(), 156);
    ASSERT_EQ(sys.Glyphs.Height(), 48);
    int ink = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 156; ++x) {
            const bool expected = ExFontInk(y / 12 * 13 + x / 12, x % 12, y % 12);
            ASSERT_EQ(sys.Glyphs.ColorTable[sys.Glyphs.ScanLine(y)[x]] != 0, expected) << x << "," << y;
            ink += expected;
        }
    EXPECT_GT(ink, 52 * 12);
    EXPECT_EQ(sys.Glyphs.ColorTable[0], 0);
}

struct TLayoutCase {
    const char* Text;
    int X;
    std::vector<std::pair<int, int>> Runs;  // x and ink width of each glyph expected
    std::vector<std::pair<int, int>> Blank;  // x and width of cells where nothing is painted
};

TEST_F(SystemGraphicTest, TextLayout)
{
    const int dollar = FakeWidth(U'$');
    const TLayoutCase cases[] = {
        {"ab", 0, {{0, FakeWidth(U'a')}, {6, FakeWidth(U'b')}}, {}},
        {"\x01\x01" "a", 10, {{16, FakeWidth(U'a')}}, {{10, 6}}},
        {"$$x", 0, {{0, dollar}, {6, FakeWidth(U'x')}}, {}},
        {"$9", 0, {{0, dollar}, {6, FakeWidth(U'9')}}, {}},
        {"a$", 0, {{0, FakeWidth(U'a')}, {6, dollar}}, {}},
        {"\x82\xA0" "a", 0, {{0, FakeWidth(U'\u3042')}, {12, FakeWidth(U'a')}}, {}},
        {"\x85\x40" "a", 0, {{12, FakeWidth(U'a')}}, {{0, 12}}},  // no such character: blank, still advances
        {"a\x82", 0, {{0, FakeWidth(U'a')}}, {{6, 6}}},          // a lead byte at the end: one blank cell
        // Right edge of the 320-pixel target: a character is painted when
        // X + 6 L + 6 is below the width.
        {"a", 307, {{307, FakeWidth(U'a')}}, {}},
        {"a", 308, {}, {{308, 6}}},
        {"\x82\xA0", 301, {{301, FakeWidth(U'\u3042')}}, {}},
        {"\x82\xA0", 302, {}, {{302, 12}}},
        {"\x81\x41", 302, {{302, FakeWidth(U'\u3001')}}, {}},
        {"\x81\x42", 302, {{302, FakeWidth(U'\u3002')}}, {}},
        {"\x81\x43", 302, {{302, FakeWidth(U'\uFF0C')}}, {}},
        {"\x81\x44", 302, {{302, FakeWidth(U'\uFF0E')}}, {}},
        {"\x81\x44", 303, {}, {{303, 12}}},
        {"\x81\x45", 302, {}, {{302, 12}}},
    };
    for (const auto& c : cases) {
        target.Clear();
        sys.DrawText(target, c.X, 4, c.Text, 0);
        for (const auto& [x, w] : c.Runs)
            EXPECT_EQ(RunAt(x), w) << '"' << c.Text << "\" at " << c.X << ": glyph at " << x;
        for (const auto& [x, width] : c.Blank)
            for (int j = 0; j < width && x + j < 320; ++j)
                for (int y = 0; y < 40; ++y)
                    ASSERT_EQ(target.ScanLine(y)[x + j], 0) << '"' << c.Text << "\" x " << x + j << " y " << y;
    }
}

TEST_F(SystemGraphicTest, PictogramsAndDollarSigns)
{
    // "$A", "$", "$", "x": the pictogram in cell (0, 0), one "$", then x.
    sys.DrawText(target, 0, 4, "$A$$x", 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (ExFontInk(0, j, i)) {
                EXPECT_EQ(target.ScanLine(6 + i)[j], Pattern(2 + j, 52 + i)) << j << "," << i;
            }
    EXPECT_EQ(RunAt(12), FakeWidth(U'$'));
    EXPECT_EQ(RunAt(18), FakeWidth(U'x'));

    // Every letter picks its cell: N is the first of the second row, z the last.
    for (auto [letter, index] : {std::pair{'N', 13}, {'m', 38}, {'z', 51}}) {
        target.Clear();
        sys.DrawText(target, 0, 4, std::string("$") + letter, 0);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                EXPECT_EQ(target.ScanLine(6 + i)[j] != 0 && target.ScanLine(6 + i)[j] != Shadow,
                          ExFontInk(index, j, i))
                    << letter << " " << j << "," << i;
    }
}

TEST_F(SystemGraphicTest, ColoursAndShadow)
{
    for (int color : {0, 5, 13, 19, 20, -3, -13}) {
        target.Clear();
        sys.DrawText(target, 20, 4, "a", color);
        const int m = ((color % 10) + 10) % 10, row = (((color / 10) % 2) + 2) % 2;
        EXPECT_EQ(target.ScanLine(7)[20], Pattern(m * 16 + 2, 52 + row * 16 + 1)) << color;
    }
    // Colour 13: column 50, rows 68 to 79.
    target.Clear();
    sys.DrawText(target, 0, 4, "a", 13);
    EXPECT_EQ(RunAt(0, 4, 13), FakeWidth(U'a'));

    // The fake shapes fill glyph rows 1 to 9: the shadow shows one pixel
    // right of the run and below its last row.
    const int w = FakeWidth(U'a');
    target.Clear();
    sys.DrawText(target, 0, 4, "a", 0);
    for (int y = 4 + 4; y <= 4 + 12; ++y)
        EXPECT_EQ(target.ScanLine(y)[w], Shadow) << y;
    EXPECT_EQ(target.ScanLine(4 + 12)[1], Shadow);
    EXPECT_EQ(target.ScanLine(4 + 12)[0], 0);
    EXPECT_EQ(target.ScanLine(4 + 3)[w], 0);

    sys.System.ScanLine(32)[16] = 0;
    target.Clear();
    sys.DrawText(target, 0, 4, "a", 0);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(target.ScanLine(y)[w], 0) << y;
}

TEST_F(SystemGraphicTest, TextIsClippedToTheTarget)
{
    TNimbraSheet small;
    small.SetSize(20, 10);
    sys.DrawText(small, -5, -6, "abcdef", 0);
    sys.DrawText(small, 10, 3, "\x82\xA0\x82\xA0", 0);
    sys.DrawText(small, 0, 8, "ab", 0);
    // Glyph pixel (0, 4) of the "b" drawn at X 1 lands on (1, 0).
    EXPECT_EQ(small.ScanLine(0)[1], Pattern(2, 52 + 4));
}

// Every 8x8 piece of the window skin and of cursor block Block gets its own
// index: 10 + piece column + 4 piece row within the 32x32 block.
void MarkSkin(TNimbraSheet& system, int blockX)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            system.ScanLine(y)[blockX + x] = static_cast<uint8_t>(10 + x / 8 + 4 * (y / 8));
}
uint8_t Piece(int col, int row)
{
    return static_cast<uint8_t>(10 + col + 4 * row);
}

TEST_F(SystemGraphicTest, WindowBackgroundStretchedOrTiled)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sys.System.ScanLine(y)[x] = static_cast<uint8_t>(1 + x + 32 * (y % 4));
    TNimbraSheet win;
    win.SetSize(80, 48);
    sys.DrawWindowBack(win, 0, 0, 64, 48);
    for (int i = 0; i < 48; i += 5)
        for (int j = 0; j < 64; j += 3)
            EXPECT_EQ(win.ScanLine(i)[j], sys.System.ScanLine(32 * i / 48)[32 * j / 64]) << j << "," << i;
    EXPECT_EQ(win.ScanLine(0)[64], 0);

    sys.WindowBackMode = 1;
    sys.DrawWindowBack(win, 4, 2, 76, 46);
    for (int i = 0; i < 46; i += 5)
        for (int j = 0; j < 76; j += 3)
            EXPECT_EQ(win.ScanLine(2 + i)[4 + j], sys.System.ScanLine(i % 32)[j % 32]) << j << "," << i;

    // Partly outside the target, and empty sizes: no write outside, no fault.
    sys.DrawWindow(win, -30, -20, 200, 100);
    sys.DrawWindow(win, 70, 40, 0, 0);
    sys.DrawWindow(win, 10, 10, -5, 20);
    EXPECT_EQ(win.ScanLine(47)[79], sys.System.ScanLine(67 % 32)[109 % 32]);
}

TEST_F(SystemGraphicTest, WindowFrame)
{
    MarkSkin(sys.System, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sys.System.ScanLine(y)[x] = 5;
    sys.System.ScanLine(0)[32] = 0;  // index 0 in the corner is not drawn

    TNimbraSheet win;
    win.SetSize(20, 20);
    sys.DrawWindow(win, 0, 0, 20, 20);
    // One edge piece at 8 (odd: the piece at 16 of the block), corners at 0 and 12.
    const struct {
        int X, Y;
        uint8_t Index;
    } pixels[] = {
        {1, 0, Piece(0, 0)},  {0, 0, 5},            {12, 0, Piece(3, 0)}, {19, 7, Piece(3, 0)},
        {8, 0, Piece(2, 0)},  {11, 7, Piece(2, 0)}, {0, 8, Piece(0, 2)},  {19, 8, Piece(3, 2)},
        {8, 19, Piece(2, 3)}, {0, 12, Piece(0, 3)}, {19, 19, Piece(3, 3)}, {8, 8, 5}, {11, 11, 5},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(win.ScanLine(p.Y)[p.X], p.Index) << p.X << "," << p.Y;

    // 40 wide: pieces at 8 (odd), 16 (even), 24 (odd), corners at 0 and 32.
    win.SetSize(40, 8);
    sys.DrawWindow(win, 0, 0, 40, 8);
    // At height 8 the bottom pieces cover the top ones.
    EXPECT_EQ(win.ScanLine(0)[8], Piece(2, 3));
    EXPECT_EQ(win.ScanLine(0)[16], Piece(1, 3));
    EXPECT_EQ(win.ScanLine(0)[24], Piece(2, 3));
    EXPECT_EQ(win.ScanLine(0)[33], Piece(3, 3));

    // A height of 7 draws only the background.
    win.SetSize(20, 7);
    sys.DrawWindow(win, 0, 0, 20, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(win.ScanLine(y)[x], 5) << x << "," << y;
}

TEST_F(SystemGraphicTest, Cursor)
{
    MarkSkin(sys.System, 96);
    TNimbraSheet win;
    win.SetSize(48, 40);
    sys.DrawCursor(win, Bounds(4, 4, 32, 24), 1);
    const struct {
        int X, Y;
        uint8_t Index;
    } pixels[] = {
        {4, 4, Piece(0, 0)},    {12, 4, Piece(2, 0)},   {20, 4, Piece(1, 0)},   {28, 4, Piece(3, 0)},
        {12, 12, Piece(2, 2)},  {20, 12, Piece(1, 2)},  {4, 12, Piece(0, 2)},   {28, 12, Piece(3, 2)},
        {4, 20, Piece(0, 3)},   {12, 20, Piece(2, 3)},  {35, 27, Piece(3, 3)},  {36, 4, 0}, {4, 28, 0},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(win.ScanLine(p.Y)[p.X], p.Index) << p.X << "," << p.Y;

    win.Clear();
    sys.DrawCursor(win, Bounds(0, 0, 7, 30), 0);
    sys.DrawCursor(win, Bounds(0, 0, 30, 7), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(win.ScanLine(y)[x], 0);
}

class SystemScreenTest : public SystemGraphicTest {
protected:
    void SetUp() override
    {
        SetTracingPalette(sys.System);
        SetTracingPalette(sys.System2);
        SetTracingPalette(sys.TranslucentGauge);
        screen.SetSize(120, 40);
        sys.Screen = &screen;
    }
    int At(int x, int y) const { return TracedIndexAt(screen, x, y); }

    TNimbraBoard screen;
};

TEST_F(SystemScreenTest, TimerDigitsAndBlinkingColon)
{
    for (int d = 0; d < 10; ++d)
        sys.System.FillRect(Bounds(32 + 8 * d, 32, 8, 16), static_cast<uint8_t>(60 + d));
    sys.System.FillRect(Bounds(112, 32, 8, 16), 70);
    sys.DrawTimer(0, 0, 3725);  // 62 seconds: 01:02, colon off
    EXPECT_EQ(At(0, 0), 60);
    EXPECT_EQ(At(8, 15), 61);
    EXPECT_EQ(At(16, 0), 0);
    EXPECT_EQ(At(24, 0), 60);
    EXPECT_EQ(At(32, 0), 62);
    sys.DrawTimer(0, 20, 3750);
    EXPECT_EQ(At(16, 20), 70);
    EXPECT_EQ(At(39, 35), 62);
}

TEST_F(SystemScreenTest, GaugesAndBigNumbers)
{
    for (int kind = 0; kind < 2; ++kind)
        for (int p = 0; p < 5; ++p)
            sys.System2.FillRect(Bounds(16 * p, 32 + 16 * kind, 16, 16), static_cast<uint8_t>(20 + 10 * kind + p));
    struct {
        int Value, Kind;
        int FillIndex;  // 0: no fill
    } cases[] = {{25, 0, 24}, {24, 0, 23}, {1, 1, 33}, {0, 0, 0}, {30, 1, 34}};
    for (const auto& c : cases) {
        screen.Clear();
        sys.DrawGauge(20, 0, c.Value, c.Kind);
        const int base = 20 + 10 * c.Kind;
        EXPECT_EQ(At(4, 0), base) << c.Value;        // left cap at X - 16
        EXPECT_EQ(At(60, 15), base + 2) << c.Value;  // right cap at X + 25 (a longer fill covers its left)
        for (int x = 20; x < 45; ++x)
            ASSERT_EQ(At(x, 8), x - 20 < c.Value && c.FillIndex ? c.FillIndex : base + 1) << c.Value << " x " << x;
    }

    sys.TranslucentGauge.FillRect(Bounds(0, 0, 80, 16), 9);
    screen.Clear();
    sys.DrawGaugeTranslucent(20, 20, 10, 1);
    EXPECT_NE(screen.ScanLine(20)[4], 0);
    EXPECT_NE(At(4, 20), 9);  // blended at opacity 96

    for (int d = 0; d < 10; ++d)
        sys.System2.FillRect(Bounds(8 * d, 80, 8, 16), static_cast<uint8_t>(40 + d));
    screen.Clear();
    sys.DrawBigNumber(0, 0, 405);
    EXPECT_EQ(At(0, 0), 44);
    EXPECT_EQ(At(8, 0), 40);
    EXPECT_EQ(At(16, 15), 45);
    EXPECT_EQ(At(24, 0), 0);
    sys.DrawBigNumber(0, 20, 0);
    EXPECT_EQ(At(0, 20), 40);
}

TEST_F(SystemScreenTest, StatusIconFramesArrowsAndShadow)
{
    for (int f = 0; f < 3; ++f) {
        sys.System2.FillRect(Bounds(16 * f, 0, 16, 16), static_cast<uint8_t>(50 + f));
        sys.System2.FillRect(Bounds(16 * f, 16, 16, 16), static_cast<uint8_t>(55 + f));
    }
    const struct {
        int Time, Frame;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {40, 2}, {60, 1}, {80, 0}};
    for (const auto& c : cases) {
        sys.DrawSystem2AnimA(0, 0, c.Time);
        sys.DrawSystem2AnimB(20, 0, c.Time);
        EXPECT_EQ(At(0, 0), 50 + c.Frame) << c.Time;
        EXPECT_EQ(At(20, 0), 55 + c.Frame) << c.Time;
    }

    sys.System.FillRect(Bounds(40, 8, 16, 8), 3);
    sys.System.FillRect(Bounds(40, 16, 16, 8), 4);
    sys.System.FillRect(Bounds(128 + 8 * 2, 8 * 1, 8, 8), 6);
    screen.Clear();
    sys.DrawUpArrow(0, 0);
    sys.DrawDownArrow(0, 10);
    sys.DrawEquipArrow(20, 0, 1, 2);
    EXPECT_EQ(At(15, 7), 3);
    EXPECT_EQ(At(0, 10), 4);
    EXPECT_EQ(At(27, 7), 6);

    sys.System.FillRect(Bounds(128, 32, 16, 16), 8);
    sys.DrawVehicleShadow(0, 20, 400);
    EXPECT_EQ(sys.System.Opacity, 255);
    EXPECT_NE(screen.ScanLine(20)[0], 0);

    sys.Screen = nullptr;
    sys.DrawUpArrow(0, 0);  // nothing to draw on
}

// The one text test on real fonts: Latin and double-byte text in the faces of
// both font fields paints within the 12-pixel cells the layout gives them.
TEST(SystemGraphicFontTest, RealGlyphsFillTheirCells)
{
    TVyrSystemGraphic sys;
    for (int y = 48; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            sys.System.ScanLine(y)[x] = 200;
    TNimbraSheet target;
    target.SetSize(100, 20);
    for (int choice : {0, 1}) {
        sys.SetFont(choice);
        target.Clear();
        sys.DrawText(target, 0, 0, "A\x82\xA0\x88\x9F", 0);
        int cells[3] = {};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
                if (target.ScanLine(y)[x] == 200) {
                    EXPECT_GE(y, 2);
                    EXPECT_LE(y, 13);
                    ASSERT_LT(x, 30);
                    ++cells[x < 6 ? 0 : x < 18 ? 1 : 2];
                }
        EXPECT_GT(cells[0], 8) << choice;
        EXPECT_GT(cells[1], 12) << choice;
        EXPECT_GT(cells[2], 20) << choice;
    }
}

}  // namespace
