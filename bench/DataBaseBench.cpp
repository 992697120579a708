// Loading a whole database of a few MB from memory, written by the game
// builder, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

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

void BM_DataBaseLoad(benchmark::State& state) {
    const auto& bytes = SyntheticDataBase();
    TVyrDataBase db;
    TMemoryStream stream(bytes);
    for (auto _ : state) {
        stream.SetPosition(0);
        db.LoadFromStream(stream);
        benchmark::DoNotOptimize(db.Item->Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DataBaseLoad)->Unit(benchmark::kMillisecond);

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
