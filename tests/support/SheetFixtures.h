#pragma once
// Sheets whose drawn pixels can be traced back: a palette that gives every
// index its own RGB565 value, and the reverse of it for reading boards.
#include <cstdint>

#include <vector>

#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Streams.h"

// Index i shows as red = i mod 32, green = i div 32 (at most 7), blue = 0.
inline void SetTracingPalette(TNimbraSheet& sheet)
{
    for (int i = 0; i < 256; ++i)
        sheet.SetPaletteEntry(i, static_cast<uint8_t>((i & 31) << 3), static_cast<uint8_t>((i >> 5) << 2), 0);
    sheet.UpdateColorTable();
}

// The sheet index a board pixel came from under the tracing palette.
inline int TracedIndex(uint16_t pixel)
{
    return (pixel >> 11) | (((pixel >> 5) & 63) << 5);
}

inline int TracedIndexAt(const TNimbraBoard& board, int x, int y)
{
    return TracedIndex(board.ScanLine(y)[x]);
}

// Marks every 8x8 cell of a sheet: pixel (0, 0) of cell (cx, cy) holds cx + 1,
// pixel (1, 0) holds cy + 1, every other pixel Fill (not 0, so the sheet is solid).
inline void MarkCells(TNimbraSheet& sheet, uint8_t fill = 200)
{
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) {
            uint8_t v = fill;
            if (y % 8 == 0 && x % 8 == 0)
                v = static_cast<uint8_t>(x / 8 + 1);
            else if (y % 8 == 0 && x % 8 == 1)
                v = static_cast<uint8_t>(y / 8 + 1);
            sheet.ScanLine(y)[x] = v;
        }
}

struct TCellPos {
    int X;
    int Y;
    bool operator==(const TCellPos&) const = default;
};

// The marked cell drawn with its top-left corner at (X, Y) of the board.
inline TCellPos CellAt(const TNimbraBoard& board, int x, int y)
{
    return {TracedIndexAt(board, x, y) - 1, TracedIndexAt(board, x + 1, y) - 1};
}

// The sheet's indexes and palette as an 8-bit PNG file.
inline std::vector<uint8_t> SheetPng(const TNimbraSheet& sheet)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    bitmap.SetSize(sheet.Width(), sheet.Height());
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            bitmap.ScanLine(y)[x] = sheet.ScanLine(y)[x];
    bitmap.Palette = sheet.Palette;
    bitmap.PaletteCount = 256;
    TMemoryStream out;
    WritePng(bitmap, out);
    return out.Bytes();
}
