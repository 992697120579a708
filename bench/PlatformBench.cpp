// The per-frame cost of the screen: the texture upload and copy of one
// Present, one WaitFrame cycle's own overhead, beside a plain copy of the
// board's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/PlatformHeadless.h"

namespace {

constexpr int kW = 320, kH = 240;

std::vector<uint16_t> Pattern() {
    std::vector<uint16_t> board(kW * kH);
    for (int i = 0; i < kW * kH; ++i) board[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    return board;
}

void BM_BoardMemcpy(benchmark::State& state) {
    std::vector<uint16_t> src = Pattern(), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_BoardMemcpy);

// SDL back end on the dummy video driver (software renderer): a board that
// changed is widened (and doubled when zoomed) into the streaming texture and
// copied onto the canvas; an unchanged one costs only the compare with the
// board shown before.
void BM_PresentSdl(benchmark::State& state) {
    const bool zoom = state.range(0) != 0, changing = state.range(1) != 0;
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    TPlatform* p = nullptr;
    try {
        p = &PlatformStart(TPlatformKind::Sdl);
        p->SetVideoMode({false, zoom ? 640 : 320, zoom ? 480 : 240});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        PlatformShutdown();
        return;
    }
    std::vector<uint16_t> board = Pattern();
    TRect dest = zoom ? Rect(0, 0, 640, 480) : Rect(0, 0, 320, 240);
    uint16_t n = 0;
    for (auto _ : state) {
        if (changing) board[kW * kH - 1] = ++n;  // the last pixel: the compare runs to the end
        p->Present(board.data(), kW, kH, kW * 2, dest);
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
    PlatformShutdown();
}
BENCHMARK(BM_PresentSdl)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"zoom", "changed"});

// The drawing component's Present on the headless back end: the board copy
// the platform keeps for shots and tests, plus the history entry.
void BM_PresentHeadless(benchmark::State& state) {
    PlatformStart(TPlatformKind::Headless);
    {
        TNimbraDraw draw;
        draw.Initialize();
        for (auto _ : state) draw.Present();
    }
    PlatformShutdown();
}
BENCHMARK(BM_PresentHeadless);

// One WaitFrame on the virtual clock: the pacing arithmetic, the event pump,
// a 50 ms timer and the input reader's listener, without any real waiting.
void BM_WaitFrameCycle(benchmark::State& state) {
    PlatformStart(TPlatformKind::Headless);
    THeadlessPlatform& h = *PlatformHeadless();
    {
        TNimbraDraw draw;
        draw.SetFrameRate(60);
        draw.SetMaxLag(20);
        draw.Initialize();
        TMultiInput input;
        int ticks = 0;
        h.AddTimer(50, [&] { ++ticks; });
        for (auto _ : state) {
            draw.WaitFrame();
            input.Update();
        }
        benchmark::DoNotOptimize(ticks);
    }
    PlatformShutdown();
}
BENCHMARK(BM_WaitFrameCycle);

}  // namespace
