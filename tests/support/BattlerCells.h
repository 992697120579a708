#pragma once
// Whether a screen shows a pose of a battler sheet where a battler stands:
// each 48x48 cell of the pose's row is laid over the screen as the battle
// draws it (centred on the battler, colour 0 see-through, mirrored for a
// battler facing the other way) and its drawn pixels compared in the
// screen's 16-bit colour.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "VORN_RT/media/NimbraSheet.h"

// The screen's RGB565 pixel at (X, Y), or -1 off the screen.
using TScreenPixel = std::function<int32_t(int32_t x, int32_t y)>;

// The largest share (0 to 1) of a cell's drawn pixels that the screen shows
// in their own colour, over the three cells of Row; 0 for a row outside the
// sheet.
inline double PoseCellMatch(const TBitmap& sheet, int32_t row, bool mirrored, int32_t centreX, int32_t centreY,
                            const TScreenPixel& screen) {
    constexpr int32_t kCell = 48;
    if (sheet.PixelFormat() != TPixelFormat::pf8bit || row < 0 || (row + 1) * kCell > sheet.Height()) return 0;
    double best = 0;
    for (int32_t cell = 0; cell < 3 && (cell + 1) * kCell <= sheet.Width(); ++cell) {
        int32_t drawn = 0, same = 0;
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x) {
                const uint8_t index = sheet.ScanLine(row * kCell + y)[cell * kCell + x];
                if (index == 0) continue;
                ++drawn;
                const TPaletteEntry& e = sheet.Palette[index];
                const int32_t rgb565 = ((e.Red >> 3) << 11) | ((e.Green >> 2) << 5) | (e.Blue >> 3);
                const int32_t sx = centreX - kCell / 2 + (mirrored ? kCell - 1 - x : x);
                same += screen(sx, centreY - kCell / 2 + y) == rgb565 ? 1 : 0;
            }
        if (drawn > 0) best = std::max(best, static_cast<double>(same) / drawn);
    }
    return best;
}
