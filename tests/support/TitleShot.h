#pragma once
// What a shot of the title screen must show once it has faded in: the title
// picture all around the choice window, and the window's choices written in
// it. The text is told by its light ink, never by the glyphs' pixels, so
// that any face passes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "VORN_RT/media/NimbraSheet.h"
#include "support/ScriptedRun.h"

// The choice window of a shown title, whose longest term has Longest bytes.
inline TRect TitleChoiceWindow(size_t longest) {
    const int32_t width = static_cast<int32_t>(longest) * 6 + 16;
    return Bounds(160 - width / 2, 148, width, 64);
}

// Every pixel of the shot outside Window is the picture file's there.
inline bool ShowsPictureAround(const TShot& shot, const std::string& pictureFile, const TRect& window) {
    TNimbraSheet picture;
    picture.SetSize(320, 240);
    picture.LoadFromFile(pictureFile, true);
    TNimbraBoard board;
    board.SetSize(320, 240);
    board.DrawSheet(0, 0, picture, picture.GetBounds());
    if (shot.Width != 320 || shot.Height != 240) return false;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            if (x >= window.Left && x < window.Right && y >= window.Top && y < window.Bottom) continue;
            uint8_t rgb[3];
            WidenRgb565(board.ScanLine(y)[x], rgb);
            const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
            if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
        }
    return true;
}

// Pixels of the enabled text's light ink (every channel above 150, which
// the window's blue ground and the text's shadow never reach) in the
// window's choice row Row (0 the first), inside its frame and cursor.
inline int32_t InkInChoiceRow(const TShot& shot, const TRect& window, int32_t row) {
    int32_t ink = 0;
    const int32_t top = window.Top + 8 + 16 * row;
    if (shot.Width != 320 || shot.Height != 240) return 0;
    for (int32_t y = top + 2; y < top + 14; ++y)
        for (int32_t x = window.Left + 8; x < window.Right - 8; ++x) {
            const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
            ink += std::min({shot.Rgb[at], shot.Rgb[at + 1], shot.Rgb[at + 2]}) > 150 ? 1 : 0;
        }
    return ink;
}
