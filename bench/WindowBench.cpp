// Per-frame costs of the windows: one frame (update and draw) of the message
// window typing four lines of double-byte text, and one of a two-column item
// window of 200 entries scrolling down with the key held. Each reports
// x_frame, its share of one 1/60 s frame, and x_memcpy, its time over a copy
// of the whole 320 x 240 screen board measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/GameBuilder.h"
#include "WindowWorld.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

template <class Body>
double Timed(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of one copy of the screen board's bytes, over many copies.
double ScreenCopySeconds() {
    std::vector<uint16_t> a(320 * 240, 0x1234), b(a.size());
    constexpr int kCopies = 2000;
    const double seconds = Timed([&] {
        for (int i = 0; i < kCopies; ++i) {
            std::memcpy(b.data(), a.data(), a.size() * 2);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
    });
    return seconds / kCopies;
}

void Report(benchmark::State& state, double seconds) {
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["x_frame"] = perFrame / kFrameSeconds;
    state.counters["x_memcpy"] = perFrame / ScreenCopySeconds();
}

void BM_MessageWindowTypingFrame(benchmark::State& state) {
    TWindowWorld world("message");
    TVyrMessageWindow message;
    // Twenty-four double-byte characters a line.
    std::string line;
    for (int i = 0; i < 24; ++i) line += "\x82\xa0";
    auto start = [&] {
        message.StaysOpen = true;
        message.Setup();
        for (int i = 0; i < 4; ++i) message.AddLine(line);
    };
    start();
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            if (message.CurrentLine >= message.LineCount()) start();
            message.Update();
            message.Draw();
        });
    }
    Report(state, seconds);
}
BENCHMARK(BM_MessageWindowTypingFrame)->Unit(benchmark::kMicrosecond);

void BM_ItemWindowScrollingFrame(benchmark::State& state) {
    TWindowWorld world("items");
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrItemWindow items;
    items.Setup(0);
    world.Input().Repeated = 1;  // down, held
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            if (items.Index >= items.ItemCount - 1 && items.ScrollOffset == 0) items.SetIndex(0);
            items.Update();
            items.Draw();
        });
    }
    Report(state, seconds);
}
BENCHMARK(BM_ItemWindowScrollingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
