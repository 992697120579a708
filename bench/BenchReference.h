#pragma once
// Times a measured path and its references in the same loop, so that a
// figure reads as a ratio taken on the same machine at the same moment: the
// counter x_<reference> is our time divided by the reference's (1.0 is as
// fast, below 1 faster). The benchmark must be registered with UseManualTime.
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
