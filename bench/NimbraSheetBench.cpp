// Sheet blits beside SDL's own 8-bit-to-RGB565 blit and beside memcpy of the
// same bytes, each reference run in the same loop (BenchReference.h).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "VORN_RT/media/NimbraSheet.h"
#include "bench/BenchReference.h"

namespace {

constexpr int kW = 320, kH = 240;

struct TCellSize {
    int w, h;
};
// Indexed by the benchmark's "cell" argument. The middle size does not divide the screen evenly,
// so it also exercises clipping; the last one covers the screen in a single draw.
const TCellSize kCells[] = {{16, 16}, {24, 32}, {320, 240}};

// Index 0 falls on every fifth pixel of a row, which gives a transparent draw many short gaps.
// TSdlCells repeats this pixel formula and palette, so change both together or the blits no longer
// compare.
void FillSheet(TNimbraSheet& s, int w, int h) {
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.ScanLine(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) % 5 == 0 ? 0 : x + y);
    // The green value wraps at a byte: entry 100 gets 300 - 256 = 44.
    for (int i = 0; i < 256; ++i) s.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), 99);
    s.UpdateColorTable();
}

// A whole screen covered by cells of one size (cut at the right and bottom edge).
template <typename Draw>
void CoverScreen(int cw, int ch, Draw draw) {
    // Cells at the edge are passed on uncut, so draw must clip. Cells of 24 x 32 make 14 columns
    // and 8 rows, the last column starting at x = 312 and the last row at y = 224.
    for (int y = 0; y < kH; y += ch)
        for (int x = 0; x < kW; x += cw) draw(x, y);
}

// SDL's blit of the same cells from an 8-bit surface with the same palette
// onto an RGB565 surface, colour key 0 when transparent.
struct TSdlCells {
    // Both surfaces are owned here and freed in the destructor, so an object must not be copied.
    SDL_Surface* src;
    SDL_Surface* dst;
    TSdlCells(int w, int h, bool transparent) {
        src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
        dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
        SDL_Color colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = {static_cast<Uint8>(i), static_cast<Uint8>(i * 3), 99, 255};
        SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
        // Rows are addressed through the pitch, since SDL may pad them beyond the width.
        auto* px = static_cast<uint8_t*>(src->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * src->pitch + x] = static_cast<uint8_t>((x * 7 + y * 3) % 5 == 0 ? 0 : x + y);
        if (transparent) SDL_SetColorKey(src, SDL_TRUE, 0);
    }
    ~TSdlCells() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    void Draw(int x, int y) {
        // SDL writes the clipped rectangle back into its destination argument, so a new one is
        // built for each blit.
        SDL_Rect to{x, y, src->w, src->h};
        SDL_BlitSurface(src, nullptr, dst, &to);
    }
};

// The bytes a screen of cells writes, copied row by row.
struct TMemcpyCells {
    int w, h;
    std::vector<uint16_t> src, dst;
    TMemcpyCells(int cw, int ch) : w(cw), h(ch), src(static_cast<size_t>(cw) * ch, 0x1234), dst(kW * kH) {}
    void Draw(int x, int y) {
        // memcpy does not clip, so the cell is cut here. A 24 x 32 cell at (312, 224) copies 16
        // rows of 8 pixels, 16 bytes each.
        const int cw = std::min(w, kW - x), ch = std::min(h, kH - y);
        for (int r = 0; r < ch; ++r)
            std::memcpy(&dst[static_cast<size_t>(y + r) * kW + x], &src[static_cast<size_t>(r) * w], cw * 2);
    }
};

// Sheets, board and references are built before the measured functions run, so setup stays out of
// the figures. All three cover the screen through CoverScreen and therefore draw at the same
// positions.
void BM_DrawSheet(benchmark::State& state) {
    const TCellSize cell = kCells[state.range(0)];
    const bool transparent = state.range(1) != 0;
    TNimbraSheet sheet;
    FillSheet(sheet, cell.w, cell.h);
    sheet.Transparent = transparent;
    TNimbraBoard board;
    board.SetSize(kW, kH);
    TSdlCells sdl(cell.w, cell.h, transparent);
    TMemcpyCells copy(cell.w, cell.h);
    RunWithReferences(
        state,
        [&] {
            CoverScreen(cell.w, cell.h, [&](int x, int y) { board.DrawSheet(x, y, sheet, sheet.GetBounds()); });
            benchmark::DoNotOptimize(board.Bits());
        },
        {{"sdl", [&] { CoverScreen(cell.w, cell.h, [&](int x, int y) { sdl.Draw(x, y); }); }},
         {"memcpy", [&] {
              CoverScreen(cell.w, cell.h, [&](int x, int y) { copy.Draw(x, y); });
              benchmark::DoNotOptimize(copy.dst.data());
          }}});
    // Counts the full 153600 bytes of the screen even when transparent pixels are skipped.
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_DrawSheet)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"cell", "transparent"})->UseManualTime();

// One full-screen transparent sheet is drawn with the effect chosen by the argument. The
// references do not change with it: each effect is set beside the same plain colour-keyed SDL blit
// and the same full copy.
void BM_FullScreenEffects(benchmark::State& state) {
    TNimbraSheet sheet;
    FillSheet(sheet, kW, kH);
    sheet.Transparent = true;
    TNimbraBoard board;
    board.SetSize(kW, kH);
    const int which = static_cast<int>(state.range(0));
    // Opacity is lowered for effect 0 alone; the other three draw with the sheet's default.
    if (which == 0) sheet.Opacity = 128;
    // Advances by one per frame in the rotated and waved cases, so successive frames differ, and
    // wraps from 255 to 0.
    uint8_t step = 0;
    TSdlCells sdl(kW, kH, true);
    TMemcpyCells copy(kW, kH);
    RunWithReferences(
        state,
        [&] {
            switch (which) {
            case 0: board.DrawSheet(0, 0, sheet, sheet.GetBounds()); break;
            // The point (160, 120) is the middle of both the 320 x 240 board and the sheet.
            case 1: board.DrawSheetRotated(160, 120, sheet, sheet.GetBounds(), 160, 120, step++, 1.0); break;
            case 2: board.DrawSheetWaved(160, 120, sheet, sheet.GetBounds(), 160, 120, 8, 32, step++, 1.0); break;
            default: board.DrawSheetZoomed(160, 120, sheet, sheet.GetBounds(), 160, 120, 1.5); break;
            }
            benchmark::DoNotOptimize(board.Bits());
        },
        {{"sdl", [&] { sdl.Draw(0, 0); }},
         {"memcpy", [&] {
              copy.Draw(0, 0);
              benchmark::DoNotOptimize(copy.dst.data());
          }}});
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
    // The label order must match the switch above, where 3 is handled by the default case.
    state.SetLabel(which == 0 ? "blended" : which == 1 ? "rotated" : which == 2 ? "waved" : "zoomed 1.5");
}
BENCHMARK(BM_FullScreenEffects)->DenseRange(0, 3)->ArgName("effect")->UseManualTime();

}  // namespace
