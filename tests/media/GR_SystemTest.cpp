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

}  // namespace
