#include <gtest/gtest.h>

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

// The one test on real fonts: the faces the runtime names are not installed,
// so fontconfig's answer is replaced by the installed Japanese face of the role.
TEST(GlyphFontTest, UnknownNamesFallBackToTheRoleFace)
{
    EXPECT_EQ(FindGlyphFace("Zandel", TGlyphFaceRole::Gothic).Family, "IPAGothic");
    EXPECT_EQ(FindGlyphFace("Zandelg", TGlyphFaceRole::Mincho).Family, "IPAMincho");
    EXPECT_EQ(FindGlyphFace("ipamincho", TGlyphFaceRole::Gothic).Family, "IPAMincho");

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

    const TGlyphMask gothic = cache.Double(0x88, 0x9F);
    cache.SetFace("Zandelg", TGlyphFaceRole::Mincho);
    const TGlyphMask mincho = cache.Double(0x88, 0x9F);
    EXPECT_FALSE(mincho.Empty());
    EXPECT_NE(gothic.Bits, mincho.Bits);
}
