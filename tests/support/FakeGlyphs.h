#pragma once
// A rasteriser with fixed shapes for layout tests: every character is a filled
// rectangle whose width depends on the character, so a test can tell from the
// pixels which character was drawn where, with no font installed.
#include <vector>

#include "VORN_RT/platform/Glyph.h"

class TFakeRasterizer : public TGlyphRasterizer {
public:
    // Width of the ink block of a character: 1 + code point mod 5, so that it
    // stays inside its 6-pixel cell; the block fills rows 1 to 9. A blank
    // draws nothing.
    static int InkWidth(char32_t cp) { return 1 + static_cast<int>(cp % 5); }

    void Draw(const std::string& face, TGlyphFaceRole, char32_t cp, TGlyphMask& mask) override
    {
        Calls.push_back({face, cp});
        if (cp == U' ' || cp == U'\u3000')
            return;
        for (int y = 1; y <= 9; ++y)
            for (int x = 0; x < InkWidth(cp); ++x)
                mask.Set(x, y);
    }

    struct TCall {
        std::string Face;
        char32_t CodePoint;
    };
    std::vector<TCall> Calls;
};
