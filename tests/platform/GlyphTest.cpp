#include <gtest/gtest.h>

#include <vector>

#include "TestFolder.h"
#include "VORN_RT/platform/Glyph.h"
#include "VORN_RT/platform/GlyphFont.h"
#include "support/FakeGlyphs.h"

namespace {

int InkCount(const TGlyphMask& mask)
{
    int n = 0;
    for (uint8_t b : mask.Bits)
        n += b;
    return n;
}

}  // namespace

TEST(Cp932Test, ConvertsSingleAndDoubleBytes)
{
    struct TCase {
        uint16_t Code;
        char32_t Expected;
    } cases[] = {
        {0x41, U'A'},       {0x7E, U'~'},          {0xB1, U'\uFF71'},  // half-width katakana
        {0x8140, U'\u3000'}, {0x82A0, U'\u3042'},  {0x889F, U'\u4E9C'},
        {0x8141, U'\u3001'}, {0x8540, 0},          // unassigned pair
        {0x81, 0},           // a lead byte alone
        {0xA0, 0},           {0x0000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932ToCodePoint(c.Code), c.Expected) << std::hex << c.Code;
}

TEST(GlyphCacheTest, RasterisesEachCharacterOncePerFace)
{
    auto fake = std::make_unique<TFakeRasterizer>();
    TFakeRasterizer* raw = fake.get();
    TGlyphCache cache(std::move(fake));
    cache.SetFace("Zandel", TGlyphFaceRole::Gothic);

    const TGlyphMask& a = cache.Single('A');
    EXPECT_EQ(InkCount(a), 9 * TFakeRasterizer::InkWidth(U'A'));
    cache.Single('A');
    cache.Double(0x82, 0xA0);
    cache.Double(0x82, 0xA0);
    ASSERT_EQ(raw->Calls.size(), 2u);
    EXPECT_EQ(raw->Calls[1].CodePoint, U'\u3042');

    cache.SetFace("Zandelg", TGlyphFaceRole::Mincho);
    cache.Single('A');
    ASSERT_EQ(raw->Calls.size(), 3u);
    EXPECT_EQ(raw->Calls[2].Face, "Zandelg");

    // Back to the first face: its masks are still there.
    cache.SetFace("Zandel", TGlyphFaceRole::Gothic);
    cache.Single('A');
    EXPECT_EQ(raw->Calls.size(), 3u);
    EXPECT_EQ(cache.CachedCount(), 3u);
}

TEST(GlyphCacheTest, UnconvertiblePairDrawsNothing)
{
    auto fake = std::make_unique<TFakeRasterizer>();
    TFakeRasterizer* raw = fake.get();
    TGlyphCache cache(std::move(fake));
    EXPECT_TRUE(cache.Double(0x85, 0x40).Empty());
    EXPECT_TRUE(cache.Single(0xFD).Empty());
    EXPECT_TRUE(raw->Calls.empty());
}

TEST(Cp932Test, DoubleBytesToJisRowAndCell)
{
    struct TCase {
        uint16_t Code;
        uint16_t Jis;
    } cases[] = {
        {0x8140, 0x2121}, {0x817E, 0x215F}, {0x8180, 0x2160}, {0x819E, 0x217E}, {0x819F, 0x2221},
        {0x82A0, 0x2422}, {0x889F, 0x3021}, {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426},
        {0xEFFC, 0x7E7E},
        {0xF040, 0},  // user-defined rows
        {0xFA40, 0},  // vendor rows
        {0x817F, 0}, {0x813F, 0}, {0x81FD, 0}, {0x4141, 0}, {0xA0A0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932ToJis(c.Code), c.Jis) << std::hex << c.Code;
}

TEST(GlyphFontTest, CharactersFindTheirBitmapFaceAndCode)
{
    using R = TGlyphBitmapRange;
    struct TCase {
        char32_t CodePoint;
        TGlyphFaceRole Role;
        bool Found;
        R Range;
        uint32_t Code;
    } cases[] = {
        {U'M', TGlyphFaceRole::Gothic, true, R::Latin, 0x4D},
        {U'~', TGlyphFaceRole::Mincho, true, R::Latin, 0x7E},
        {U'\uFF71', TGlyphFaceRole::Gothic, true, R::Kana, 0xB1},   // half-width a
        {U'\uFF70', TGlyphFaceRole::Gothic, true, R::Kana, 0xB0},   // half-width long vowel
        {U'\u3042', TGlyphFaceRole::Gothic, true, R::Gothic, 0x2422},
        {U'\u3042', TGlyphFaceRole::Mincho, true, R::Mincho, 0x2422},
        {U'\u4E9C', TGlyphFaceRole::Gothic, true, R::Gothic, 0x3021},
        {U'\u2252', TGlyphFaceRole::Gothic, true, R::Gothic, 0x2262},  // also in a vendor row
        {U'\u2460', TGlyphFaceRole::Gothic, true, R::Gothic, 0x2D21},  // circled 1: a row the face leaves empty
        {U'\u00E9', TGlyphFaceRole::Gothic, false, R::Latin, 0},     // not in code page 932
    };
    for (const auto& c : cases) {
        TGlyphBitmapRange range = R::Latin;
        uint32_t code = 0;
        ASSERT_EQ(GlyphBitmapCode(c.CodePoint, c.Role, range, code), c.Found) << std::hex << static_cast<uint32_t>(c.CodePoint);
        if (c.Found) {
            EXPECT_EQ(range, c.Range) << std::hex << static_cast<uint32_t>(c.CodePoint);
            EXPECT_EQ(code, c.Code) << std::hex << static_cast<uint32_t>(c.CodePoint);
        }
    }
}

// Every printable half-width character the fallback draws is a shape of its
// own within its range, so no two letters can be mistaken for each other,
// and it stays in the left half of the cell.
TEST(GlyphFontTest, FallbackHalfWidthCharactersAreDistinct)
{
    TGlyphCache cache(CreateFontRasterizer());
    cache.SetFace("Zandel", TGlyphFaceRole::Gothic);
    struct TRange {
        uint8_t First, Last;
    } ranges[] = {{0x20, 0x7E}, {0xA1, 0xDF}};
    for (const auto& r : ranges) {
        std::vector<TGlyphMask> masks;
        for (int c = r.First; c <= r.Last; ++c) {
            masks.push_back(cache.Single(static_cast<uint8_t>(c)));
            EXPECT_EQ(masks.back().Empty(), c == 0x20) << std::hex << c;
            for (int y = 0; y < GlyphCellSize; ++y)
                for (int x = 6; x < GlyphCellSize; ++x)
                    EXPECT_EQ(masks.back().At(x, y), 0) << std::hex << c << " at " << x << "," << y;
        }
        for (size_t a = 0; a < masks.size(); ++a)
            for (size_t b = a + 1; b < masks.size(); ++b)
                EXPECT_NE(masks[a].Bits, masks[b].Bits) << std::hex << r.First + a << " and " << r.First + b;
    }
    // The pairs that outline faces at this size blur together.
    for (auto [a, b] : {std::pair{'M', 'W'}, {'m', 'n'}, {'0', 'O'}, {'l', '1'}, {'I', 'l'}})
        EXPECT_NE(cache.Single(static_cast<uint8_t>(a)).Bits, cache.Single(static_cast<uint8_t>(b)).Bits) << a << b;
}

// Without the bitmap faces, and for characters they lack, the role's outline
// face draws.
TEST(GlyphFontTest, OutlineFaceDrawsWhatTheBitmapFacesLack)
{
    TGlyphCache outline(CreateFontRasterizer());
    outline.SetFace("IPAGothic", TGlyphFaceRole::Gothic);
    TGlyphCache fallback(CreateFontRasterizer());
    fallback.SetFace("Zandel", TGlyphFaceRole::Gothic);
    TTestFolder empty;
    TGlyphCache missing(CreateFontRasterizer(empty.Path()));
    missing.SetFace("Zandel", TGlyphFaceRole::Gothic);

    // Circled 1 lives in a vendor row outside JIS X 0208.
    EXPECT_FALSE(fallback.Double(0x87, 0x40).Empty());
    EXPECT_EQ(fallback.Double(0x87, 0x40).Bits, outline.Double(0x87, 0x40).Bits);
    for (uint16_t code : {0x4D, 0xB1, 0x82A0}) {
        const TGlyphMask& m = code > 0xFF ? missing.Double(static_cast<uint8_t>(code >> 8), code & 0xFF)
                                          : missing.Single(static_cast<uint8_t>(code));
        const TGlyphMask& o = code > 0xFF ? outline.Double(static_cast<uint8_t>(code >> 8), code & 0xFF)
                                          : outline.Single(static_cast<uint8_t>(code));
        EXPECT_FALSE(m.Empty()) << std::hex << code;
        EXPECT_EQ(m.Bits, o.Bits) << std::hex << code;
    }
}

// The one test of fontconfig's answers: the faces the runtime names are not
// installed, so the outline face is the installed Japanese face of the role.
TEST(GlyphFontTest, UnknownNamesFallBackToTheRoleFace)
{
    EXPECT_EQ(FindGlyphFace("Zandel", TGlyphFaceRole::Gothic).Family, "IPAGothic");
    EXPECT_EQ(FindGlyphFace("Zandelg", TGlyphFaceRole::Mincho).Family, "IPAMincho");
    EXPECT_EQ(FindGlyphFace("ipamincho", TGlyphFaceRole::Gothic).Family, "IPAMincho");
    EXPECT_FALSE(FindGlyphFace("Zandel", TGlyphFaceRole::Gothic).Exact);
    EXPECT_TRUE(FindGlyphFace("ipamincho", TGlyphFaceRole::Gothic).Exact);

    TGlyphCache cache(CreateFontRasterizer());
    cache.SetFace("Zandel", TGlyphFaceRole::Gothic);
    const TGlyphMask a = cache.Single('A');
    const TGlyphMask kana = cache.Double(0x82, 0xA0);
    EXPECT_GT(InkCount(a), 8);
    EXPECT_GT(InkCount(kana), 12);
    EXPECT_TRUE(cache.Single(' ').Empty());
    // A half-width letter stays in the left half of the cell.
    for (int y = 0; y < GlyphCellSize; ++y)
        for (int x = 7; x < GlyphCellSize; ++x)
            EXPECT_EQ(a.At(x, y), 0) << x << "," << y;
    // A descender reaches below the baseline but stays inside the cell.
    const TGlyphMask& g = cache.Single('g');
    int lowest = -1;
    for (int y = 0; y < GlyphCellSize; ++y)
        for (int x = 0; x < GlyphCellSize; ++x)
            if (g.At(x, y))
                lowest = y;
    EXPECT_GE(lowest, 10);

    // An installed Latin face draws Latin letters itself and leaves the
    // double-byte ones to the role's face.
    cache.SetFace("DejaVu Sans", TGlyphFaceRole::Gothic);
    EXPECT_NE(cache.Single('A').Bits, a.Bits);
    EXPECT_EQ(cache.Double(0x82, 0xA0).Bits, kana.Bits);

    // The two roles' faces share their kanji but not their kana.
    cache.SetFace("Zandel", TGlyphFaceRole::Gothic);
    const TGlyphMask gothic = cache.Double(0x82, 0xA0);
    cache.SetFace("Zandelg", TGlyphFaceRole::Mincho);
    const TGlyphMask mincho = cache.Double(0x82, 0xA0);
    EXPECT_FALSE(mincho.Empty());
    EXPECT_NE(gothic.Bits, mincho.Bits);
}
