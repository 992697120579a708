// The per-frame work of the screen-state records: the screen effects' update
// with each weather drawn at full strength, 126 pictures of which 20 turn at
// full screen size, and a screen of parallax cells. Each runs beside memcpy of
// one screen board (x_memcpy) and, for the pictures, beside drawing the same
// sheets unrotated (x_zoomed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "bench/BenchReference.h"

namespace {

// The screen, picture and parallax records are filled directly here, without a game, a database or
// a scene. Each benchmark prepares its record once, then lets RunWithReferences time one frame's
// update and drawing onto a 320 x 240 board held by TBoards. The board is not cleared between
// iterations, so each frame is drawn over the one before, and the references share that same
// board.
constexpr int kW = 320, kH = 240;

// Gives a sheet a repeatable pattern: one pixel in nine of a row has index 0, the others 1 to 200.
// At (2, 3) the test gives 23 % 9 = 5, so the index is 1 + (2 ^ 3) % 200 = 2. The colour table is
// updated last, once the palette is complete.
void Fill(TNimbraSheet& s, int w, int h) {
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.ScanLine(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) % 9 == 0 ? 0 : 1 + (x ^ y) % 200);
    for (int i = 0; i < 256; ++i) s.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 99);
    s.UpdateColorTable();
}

struct TBoards {
    TNimbraBoard board;
    std::vector<uint16_t> copy = std::vector<uint16_t>(kW * kH);
    TBoards() { board.SetSize(kW, kH); }
    void Memcpy() {
        std::memcpy(copy.data(), board.Bits(), copy.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(copy.data());
    }
};

void BM_ScreenUpdateAndWeather(benchmark::State& state) {
    TVyrgScreen screen;
    screen.SetWeather(static_cast<int32_t>(state.range(0)), 2);
    screen.SetTone(90, 100, 110, 100, 0);
    screen.Shake(3, 4, 1 << 30, 1);
    for (int i = 0; i < 200; ++i) screen.Update();  // the particles in their steady state
    TBoards b;
    RunWithReferences(
        state,
        [&] {
            screen.Update();
            screen.DrawWeather(b.board);
        },
        {{"memcpy", [&] { b.Memcpy(); }}});
}
BENCHMARK(BM_ScreenUpdateAndWeather)->DenseRange(1, 4)->ArgName("weather")->UseManualTime();

void BM_Pictures(benchmark::State& state) {
    TVyrgPicture pictures;
    for (int32_t id = 1; id <= TVyrgPicture::kCount; ++id) {
        TVyrgPictureItem& p = pictures.ById(id);
        // Ids 1 to 20 cover the whole screen from its centre; the others are 48 x 48 and
        // scattered, number 21 at (237, 133).
        const bool large = id <= 20;
        p.PictureName = "Bench";
        Fill(p.UpperSheet, large ? kW : 48, large ? kH : 48);
        Fill(p.LowerSheet, large ? kW : 48, large ? kH : 48);
        p.UpperSheet.Transparent = p.LowerSheet.Transparent = true;
        p.TransparentColour = large ? 0 : 1;
        p.X = large ? 160 : 20 + (id * 37) % 280;
        p.Y = large ? 120 : 20 + (id * 53) % 200;
        p.UpperTransparency = id % 3 == 0 ? 30 : 0;
        p.LowerTransparency = id % 2 == 0 ? 50 : 0;
        p.Effect = large ? TVyrgPictureItem::effectRotation : TVyrgPictureItem::effectNone;
        // Current and target power start equal, so the effect has no transition to run through.
        p.EffectPower = p.TargetEffectPower = large ? 3 : 0;
    }
    TBoards b;
    RunWithReferences(
        state,
        [&] {
            pictures.UpdateAll();
            pictures.DrawAll(b.board);
        },
        {{"memcpy", [&] { b.Memcpy(); }},
         {"zoomed", [&] {
              // Draws at scale 1.0 around each sheet's centre. As in the set-up above, the lower
              // sheet is drawn just for the small pictures.
              for (int32_t id = 1; id <= TVyrgPicture::kCount; ++id) {
                  TVyrgPictureItem& p = pictures.ById(id);
                  b.board.DrawSheetZoomed(static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y), p.UpperSheet,
                                          p.UpperSheet.GetBounds(), p.UpperSheet.Width() / 2,
                                          p.UpperSheet.Height() / 2, 1.0);
                  if (p.TransparentColour)
                      b.board.DrawSheetZoomed(static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y), p.LowerSheet,
                                              p.LowerSheet.GetBounds(), p.LowerSheet.Width() / 2,
                                              p.LowerSheet.Height() / 2, 1.0);
              }
          }}});
}
BENCHMARK(BM_Pictures)->UseManualTime();

void BM_ParallaxScreen(benchmark::State& state) {
    TVyrgPanorama pano;
    pano.SetUp("", true, true, true, true, true, false, false, false, true, 3, -2, 20, 15);
    // The extra 16 pixels each way let a 16 x 16 cell that starts anywhere in the 160 x 64 image
    // stay inside the sheet. Width and Height below therefore hold the size without that margin.
    Fill(pano.Sheet, 160 + 16, 64 + 16);
    pano.Width = 160;
    pano.Height = 64;
    TBoards b;
    RunWithReferences(
        state,
        [&] {
            pano.AutoScroll();
            // 20 x 15 cells, 300 draws for one scroll step.
            for (int y = 0; y < kH; y += 16)
                for (int x = 0; x < kW; x += 16) pano.Draw(b.board, x, y, 2, 0);
        },
        {{"memcpy", [&] { b.Memcpy(); }}});
}
BENCHMARK(BM_ParallaxScreen)->UseManualTime();

}  // namespace
