// The text the player sees when the game's faces are not installed: the
// 12-dot bitmap faces' own pixels, read here straight from their files, at
// their cell positions with the one-pixel shadow.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/platform/GlyphFont.h"

namespace {

// Ink and shadow need two different non-zero values, so that a swapped, missing or stray pixel
// shows against the cleared background of 0.
constexpr uint8_t Ink = 200;
constexpr uint8_t Shadow = 7;

// One glyph of a bitmap face as its file holds it, placed in a 12x12 cell
// with the face's ascent as the baseline.
TGlyphMask ReadGlyph(TGlyphBitmapRange range, uint32_t code)
{
    // The mask stays empty when the file can't be opened. The checks here are EXPECT because
    // gtest's ASSERT can't be used in a function that returns a value.
    TGlyphMask mask;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(GlyphBitmapFolder()) + "/" + GlyphBitmapName(range) + ".pcf.gz";
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
    if (face) {
        EXPECT_EQ(FT_Select_Size(face, 0), 0);
        // FreeType selects a charmap by itself only if it finds a Unicode one. Without a selected
        // charmap each lookup gives index 0, so the face's first charmap is used and Code is in
        // that encoding.
        if (!face->charmap)
            FT_Set_Charmap(face, face->charmaps[0]);
        const FT_UInt index = FT_Get_Char_Index(face, code);
        EXPECT_NE(index, 0u) << path << " " << std::hex << code;
        EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_Bitmap& b = face->glyph->bitmap;
        // The ascender is in 26.6 fixed point, so the shift gives whole pixels: with an ascent of
        // 10 and a bitmap_top of 9, the bitmap starts at cell row 1.
        const int top = static_cast<int>(face->size->metrics.ascender >> 6) - face->glyph->bitmap_top;
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned c = 0; c < b.width; ++c) {
                const int x = face->glyph->bitmap_left + static_cast<int>(c), y = top + static_cast<int>(r);
                // Mono bitmaps hold eight pixels a byte, leftmost in the high bit: column 10 is
                // byte 1, mask 0x20.
                if ((b.buffer[r * static_cast<unsigned>(b.pitch) + c / 8] & (0x80 >> c % 8)) && x >= 0 && x < 12 &&
                    y >= 0 && y < 12)
                    mask.Set(x, y);
            }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return mask;
}

TEST(SystemGraphicTextTest, FallbackTextIsTheBitmapFacesPixels)
{
    using R = TGlyphBitmapRange;
    struct TGlyph {
        R Range;
        // Double-byte glyphs are listed by JIS code, not by the Shift_JIS bytes of the text: 82 A0
        // becomes 0x2422. Kana keep their single byte.
        uint32_t Code;
        int Width;
    };
    struct TCase {
        int Font;
        std::string Text;
        std::vector<TGlyph> Glyphs;
    } cases[] = {
        {0, "Mira mn0O", {{R::Latin, 'M', 6}, {R::Latin, 'i', 6}, {R::Latin, 'r', 6}, {R::Latin, 'a', 6},
                          {R::Latin, ' ', 6}, {R::Latin, 'm', 6}, {R::Latin, 'n', 6}, {R::Latin, '0', 6},
                          {R::Latin, 'O', 6}}},
        {0, "\xB1\xDD-\xB0", {{R::Kana, 0xB1, 6}, {R::Kana, 0xDD, 6}, {R::Latin, '-', 6}, {R::Kana, 0xB0, 6}}},
        {0, "\x82\xA0\x88\x9F\x8A\xBF\xEA\xA4", {{R::Gothic, 0x2422, 12}, {R::Gothic, 0x3021, 12},
                                                  {R::Gothic, 0x3441, 12}, {R::Gothic, 0x7426, 12}}},
        {1, "W\x82\xA0\x82\xF1", {{R::Latin, 'W', 6}, {R::Mincho, 0x2422, 12}, {R::Mincho, 0x2473, 12}}},
    };
    TVyrSystemGraphic sys;
    for (int y = 48; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            sys.System.ScanLine(y)[x] = Ink;
    sys.System.ScanLine(32)[16] = Shadow;
    TNimbraSheet target, expected;
    target.SetSize(320, 24);
    expected.SetSize(320, 24);
    constexpr int X0 = 10, Y0 = 4;
    for (const auto& c : cases) {
        sys.SetFont(c.Font);
        target.Clear();
        expected.Clear();
        sys.DrawText(target, X0, Y0, c.Text, 0);
        int x = X0;
        for (const auto& g : c.Glyphs) {
            const TGlyphMask mask = ReadGlyph(g.Range, g.Code);
            // Without this check, a glyph missing on both sides would compare as equal blanks.
            EXPECT_EQ(mask.Empty(), g.Code == ' ');
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 12; ++j)
                    if (mask.At(j, i)) {
                        // Shadow goes first: the shadow of (j, i) falls where the ink of (j + 1, i
                        // + 1) may come, and that later write must win.
                        expected.ScanLine(Y0 + 3 + i)[x + 1 + j] = Shadow;
                        expected.ScanLine(Y0 + 2 + i)[x + j] = Ink;
                    }
            // The W case puts its cells at 10, 16 and 28.
            x += g.Width;
        }
        for (int y = 0; y < 24; ++y)
            for (int px = 0; px < 320; ++px)
                ASSERT_EQ(target.ScanLine(y)[px], expected.ScanLine(y)[px]) << '"' << c.Text << "\" at " << px << "," << y;
    }
}

}  // namespace
