// Frame pacing of the real SDL back end (dummy video driver, so no display is
// needed; SDL_VIDEODRIVER=x11 with a display measures the window's own wait):
// 600 frames of the drawing component's frame wait at 60 frames a
// second, and how far each interval between two frame boundaries lies from
// 1000/60 ms. The reference is the machine itself: a bare loop of absolute
// sleeps to the same schedule, so x_sleep reads as our p99 over the best the
// timer can do on this machine at this moment.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/Platform.h"

namespace {

constexpr int kFrames = 600;
constexpr double kIntervalMs = 1000.0 / 60;

using TClock = std::chrono::steady_clock;

// Sorted |interval - 16.67 ms| of consecutive time points.
std::vector<double> Deviations(const std::vector<TClock::time_point>& at) {
    std::vector<double> d;
    for (size_t i = 1; i < at.size(); ++i)
        d.push_back(std::abs(std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count() - kIntervalMs));
    std::sort(d.begin(), d.end());
    return d;
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

std::vector<TClock::time_point> BareSleeps() {
    std::vector<TClock::time_point> at;
    timespec base{};
    clock_gettime(CLOCK_MONOTONIC, &base);
    const int64_t baseNs = base.tv_sec * 1000000000LL + base.tv_nsec;
    for (int i = 0; i <= kFrames; ++i) {
        const int64_t due = baseNs + static_cast<int64_t>(std::llround(i * kIntervalMs * 1e6));
        timespec t{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
        }
        at.push_back(TClock::now());
    }
    return at;
}

void BM_FrameWaitSdl(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    TPlatform* p = nullptr;
    try {
        p = &PlatformStart(TPlatformKind::Sdl);
        p->SetVideoMode({false, 320, 240});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        PlatformShutdown();
        return;
    }
    std::vector<double> ours, bare;
    for (auto _ : state) {
        std::vector<TClock::time_point> at;
        at.reserve(kFrames + 1);
        p->SetFrameHook([&](int64_t) { at.push_back(TClock::now()); });
        {
            TNimbraDraw draw;
            draw.SetFrameRate(60);
            draw.SetMaxLag(20);
            for (int i = 0; i <= kFrames; ++i) draw.WaitFrame();
        }
        p->SetFrameHook(nullptr);
        state.SetIterationTime(std::chrono::duration<double>(at.back() - at.front()).count());
        ours = Deviations(at);
        bare = Deviations(BareSleeps());
    }
    state.counters["p50_ms"] = Percentile(ours, 0.50);
    state.counters["p99_ms"] = Percentile(ours, 0.99);
    state.counters["max_ms"] = ours.empty() ? 0 : ours.back();
    const double bareP99 = Percentile(bare, 0.99);
    if (bareP99 > 0) state.counters["x_sleep"] = Percentile(ours, 0.99) / bareP99;
    PlatformShutdown();
}
BENCHMARK(BM_FrameWaitSdl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
