// The interpreter's per-frame costs: a list that never waits (loop, variable
// add, branch, end of loop) run for its whole budget of 10000 steps; a label
// jump and a break in a 2000-line list beside the same in a 20-line one; and
// 1000 calls of a 200-line common event in one frame. Each reports x_frame,
// its share of one 1/60 s frame; the long lists also x_short, their cost
// over the short list's, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;
constexpr double kFrameSeconds = 1.0 / 60;

// The system record alone: the variables are all these lists touch.
class TScriptWorld {
public:
    TScriptWorld() {
        system_ = std::make_unique<TVyrgSystem>();
        VyrgSystem = system_.get();
    }
    ~TScriptWorld() { VyrgSystem = nullptr; }
    TScriptWorld(const TScriptWorld&) = delete;
    TScriptWorld& operator=(const TScriptWorld&) = delete;

private:
    std::unique_ptr<TVyrgSystem> system_;
};

template <class F>
double SecondsOf(int32_t rounds, F run) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < rounds; ++i) run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_NoWaitLoopFullBudget(benchmark::State& state) {
    TScriptWorld world;
    TVyrEventScriptList list;
    W().Loop().Var(1, W::opAdd, 1).If({1, 1, 0, -1, 3}).Var(2, W::opAdd, 1).EndIf().EndLoop().WriteTo(list);
    TVyrgScripter scripter;
    scripter.StartScript(0, list);
    for (auto _ : state) scripter.UpdateMap();
    state.counters["x_frame"] = benchmark::Counter(
        kFrameSeconds * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoWaitLoopFullBudget)->Unit(benchmark::kMicrosecond);

// Lines filler lines between the jump and its label, and inside a loop
// around a break that ends it.
void JumpAndBreakList(TVyrEventScriptList& list, int32_t lines) {
    W w;
    w.Jump(1);
    for (int32_t i = 0; i < lines / 2; ++i) w.Var(3, W::opAdd, 1);
    w.Label(1).Loop().Break();
    for (int32_t i = 0; i < lines / 2; ++i) w.Var(3, W::opAdd, 1);
    w.EndLoop();
    w.WriteTo(list);
}

// One run of the list: the jump, the label, the loop, the break and the end line.
double JumpAndBreak(TVyrEventScriptList& list) {
    TVyrgScripter scripter;
    return SecondsOf(2000, [&] {
        scripter.StartScript(0, list);
        while (scripter.IsRunning()) scripter.ExecuteCommand();
    });
}

void BM_LabelJumpAndBreak(benchmark::State& state) {
    TScriptWorld world;
    TVyrEventScriptList shortList, longList;
    JumpAndBreakList(shortList, 20);
    JumpAndBreakList(longList, static_cast<int32_t>(state.range(0)));
    TVyrgScripter scripter;
    for (auto _ : state) {
        scripter.StartScript(0, longList);
        while (scripter.IsRunning()) scripter.ExecuteCommand();
    }
    const double shortSeconds = JumpAndBreak(shortList), longSeconds = JumpAndBreak(longList);
    state.counters["x_short"] = longSeconds / shortSeconds;
    state.counters["x_frame"] = longSeconds / kFrameSeconds;
}
BENCHMARK(BM_LabelJumpAndBreak)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ThousandCallsOfA200LineCommonEvent(benchmark::State& state) {
    TScriptWorld world;
    TVyrCommonEvent events;
    W w;
    for (int32_t i = 0; i < 199; ++i) w.Var(4, W::opAdd, 1);
    w.WriteTo(*events.GetOrCreate(1));
    VyrCommonEvent = &events;
    TVyrEventScriptList caller;
    W().CallCommon(1).WriteTo(caller);
    TVyrgScripter scripter;
    for (auto _ : state) {
        scripter.StartScript(0, caller);
        for (int32_t i = 0; i < 1000; ++i) scripter.CallCommonEvent(1);
        // Each frame ends once: the list is shared, not copied per call.
        while (scripter.IsRunning()) scripter.EndFrame();
    }
    VyrCommonEvent = nullptr;
    state.counters["x_frame"] = benchmark::Counter(
        kFrameSeconds * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandCallsOfA200LineCommonEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
