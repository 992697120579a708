// Loading a whole database of a few MB from memory, written by the game
// builder, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

#include "tools/lib/GameBuilder.h"

namespace {

// Thousands of items and skills, hundreds of animations, long common events.
const std::vector<uint8_t>& SyntheticDataBase() {
    static const std::vector<uint8_t> bytes = [] {
        TVyrDataBase db;
        FillSyntheticDataBase(db, TSyntheticSize{});
        return DataBaseBytes(db);
    }();
    return bytes;
}

// The thread's own processor time: on a machine shared with other builds a
// wall clock counts the time the thread waits for a core.
struct TThreadClock {
    using time_point = std::chrono::duration<double>;
    static time_point now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9);
    }
};

// Times Load, and beside it a memcpy of the file's bytes; x_memcpy is the
// load's time over the copy's.
template <class Load>
void LoadBesideMemcpy(benchmark::State& state, Load load) {
    using Clock = TThreadClock;
    const auto& bytes = SyntheticDataBase();
    std::vector<uint8_t> target(bytes.size());
    double loads = 0, copies = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        load(bytes);
        const auto t1 = Clock::now();
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        loads += (t1 - t0).count();
        copies += (Clock::now() - t1).count();
        state.SetIterationTime((t1 - t0).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    if (copies > 0) state.counters["x_memcpy"] = loads / copies;
}

// The start-up load: a database just reset (one row a table) reads the file.
// Making and freeing the database stay outside the time.
void BM_DataBaseLoad(benchmark::State& state) {
    std::unique_ptr<TVyrDataBase> db;
    LoadBesideMemcpy(state, [&](const std::vector<uint8_t>& bytes) {
        state.PauseTiming();
        db.reset();
        db = std::make_unique<TVyrDataBase>();
        TMemoryStream stream(bytes);
        state.ResumeTiming();
        db->LoadFromStream(stream);
        benchmark::DoNotOptimize(db->Item->Count());
    });
}
BENCHMARK(BM_DataBaseLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// A second load into the same database: every table first frees the rows
// of the load before.
void BM_DataBaseReload(benchmark::State& state) {
    TVyrDataBase db;
    LoadBesideMemcpy(state, [&](const std::vector<uint8_t>& bytes) {
        TMemoryStream stream(bytes);
        db.LoadFromStream(stream);
        benchmark::DoNotOptimize(db.Item->Count());
    });
}
BENCHMARK(BM_DataBaseReload)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DataBaseMemcpyReference(benchmark::State& state) {
    const auto& bytes = SyntheticDataBase();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DataBaseMemcpyReference)->Unit(benchmark::kMillisecond);

}  // namespace
