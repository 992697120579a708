// Per-frame costs of the renderers: a full view of tiles, a message of
// double-byte text, and a battle animation frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/GR_System.h"

namespace {

void FillPattern(TNimbraSheet& sheet, int holesEvery)
{
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.ScanLine(y)[x] = static_cast<uint8_t>(holesEvery && (x + y) % holesEvery == 0 ? 0 : 1 + (x ^ y) % 200);
    for (int i = 0; i < 256; ++i)
        sheet.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3));
    sheet.UpdateColorTable();
}

// One 320x240 view: 20 x 15 lower tiles, then 20 x 15 upper tiles on a
// transparent sheet. Lower tile Lower, upper tile Upper (0: none). With
// Toning the tileset's tone changes every frame, as during a screen tint, so
// every frame draws from a colour table the sheet has not seen before.
void DrawView(benchmark::State& state, int32_t lower, int32_t upper, bool toning = false)
{
    TVyrChipSetGraphic chips;
    FillPattern(chips.Sheet, 7);
    chips.Analyse();
    TNimbraBoard board;
    board.SetSize(320, 240);
    int32_t counter = 0;
    for (auto _ : state) {
        if (toning)
            chips.Sheet.ColorControl2.SetTone(100 - counter % 2, 100, 100, 100, true);
        chips.SetColorKey(false);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                chips.DrawTile(board, x * 16, y * 16, 16, false, lower + (x + y) % 46, counter);
        if (upper) {
            chips.SetColorKey(true);
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 20; ++x)
                    chips.DrawTile(board, x * 16, y * 16, 16, false, upper + (x * 7 + y) % 143, counter);
        }
        ++counter;
        benchmark::DoNotOptimize(board.Bits());
    }
}

// Autotile shapes 1 to 46 are composed from four quarters each.
void BM_ViewUnalignedAutotilesAndUpperTiles(benchmark::State& state) { DrawView(state, 4001, 10001); }
BENCHMARK(BM_ViewUnalignedAutotilesAndUpperTiles);

void BM_ViewWhileTheToneChanges(benchmark::State& state) { DrawView(state, 4001, 10001, true); }
BENCHMARK(BM_ViewWhileTheToneChanges);

// Reference: the same view of whole 16x16 lower tiles, one blit each.
void BM_ViewWholeLowerTilesOnly(benchmark::State& state) { DrawView(state, 5000, 0); }
BENCHMARK(BM_ViewWholeLowerTilesOnly);

// Reference: copying the view's bytes.
void BM_ViewMemcpy(benchmark::State& state)
{
    std::vector<uint16_t> a(320 * 240, 1), b(320 * 240);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_ViewMemcpy);

// Four lines of 25 different double-byte characters, from the first kanji on.
std::string MessageLine(int line)
{
    std::string text;
    for (int i = 0; i < 25; ++i) {
        const int n = line * 25 + i;
        text.push_back(static_cast<char>(0x88 + (n + 0x9F - 0x40) / 0xBD));
        int trail = 0x9F + n;
        while (trail > 0xFC)
            trail -= 0xBD;
        text.push_back(static_cast<char>(trail == 0x7F ? 0x80 : trail));
    }
    return text;
}

void DrawMessage(benchmark::State& state, bool cold)
{
    TVyrSystemGraphic sys;
    FillPattern(sys.System, 0);
    sys.SetFont(0);
    TNimbraSheet window;
    window.SetSize(320, 80);
    const std::string lines[4] = {MessageLine(0), MessageLine(1), MessageLine(2), MessageLine(3)};
    for (const std::string& line : lines)
        sys.DrawText(window, 8, 0, line, 0);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            sys.GlyphBoard.Flush();
            state.ResumeTiming();
        }
        for (int i = 0; i < 4; ++i)
            sys.DrawText(window, 8, 4 + 16 * i, lines[i], i);
        benchmark::DoNotOptimize(window.Pixels());
    }
    state.counters["glyphs"] = static_cast<double>(sys.GlyphBoard.CachedCount());
}

void BM_MessageWarmGlyphs(benchmark::State& state) { DrawMessage(state, false); }
BENCHMARK(BM_MessageWarmGlyphs);

// The first use of each character rasterises it with the font back end.
void BM_MessageFirstUse(benchmark::State& state) { DrawMessage(state, true); }
BENCHMARK(BM_MessageFirstUse);

void BM_Animation16CellsZoom200(benchmark::State& state)
{
    TVyrAnimationItem anim;
    TVyrAnimationCell& cells = anim.Frames.GetItem(0)->Cells;
    for (int i = 0; i < 16; ++i) {
        TVyrAnimationCellItem& c = *cells.Add();
        c.CellIndex = i % 25;
        c.X = (i % 4) * 40 - 60;
        c.Y = (i / 4) * 30 - 45;
        c.Zoom = 200;
        c.Transparency = i % 3 == 0 ? 40 : 0;
        c.Red = 100 + i;
    }
    TVyrAnimationGraphic player;
    player.SetAnimation(&anim, 0, false);
    player.Normal.SetSize(480, 480);
    FillPattern(player.Normal, 5);
    TNimbraBoard board;
    board.SetSize(320, 240);
    for (auto _ : state) {
        player.DrawFrame(board, 160, 120, 0, false);
        benchmark::DoNotOptimize(board.Bits());
    }
}
BENCHMARK(BM_Animation16CellsZoom200);

}  // namespace
