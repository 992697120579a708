#pragma once
// Runs a measured path beside its references in the same loop: the path's
// time is the benchmark's own figure (manual time), and the counter
// x_<reference> gives it divided by the reference's (1.0 is as fast, below 1
// faster), so a result reads as a ratio measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

inline void RunWithReferences(benchmark::State& state, const std::function<void()>& ours,
                              const std::map<std::string, std::function<void()>>& references) {
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    std::map<std::string, double> refTotal;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        oursTotal += t;
        state.SetIterationTime(t);
        for (const auto& [name, run] : references) {
            const auto r0 = Clock::now();
            run();
            refTotal[name] += std::chrono::duration<double>(Clock::now() - r0).count();
        }
    }
    for (const auto& [name, total] : refTotal)
        if (total > 0) state.counters["x_" + name] = oursTotal / total;
}
