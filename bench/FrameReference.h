#pragma once
// The reference of the per-frame benchmarks: the time of one frame as its
// share of a 1/60 s frame (x_frame) and over one copy of the whole 320 x 240
// screen board measured in the same run (x_memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

template <class Body>
double Timed(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of one copy of the screen board's bytes, over many copies.
inline double ScreenCopySeconds() {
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

// Seconds: the total of the state's iterations, one frame each.
inline void ReportFrame(benchmark::State& state, double seconds) {
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["x_frame"] = perFrame / (1.0 / 60);
    state.counters["x_memcpy"] = perFrame / ScreenCopySeconds();
}
