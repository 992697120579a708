// Generating a 500 x 500 dungeon in each style, and loading a 500 x 500 map
// file from memory beside a plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/platform/core/Random.h"
#include "tools/lib/MapBuilder.h"

namespace {

// Both generators and the file benchmark start from PrepareBigMap, which gives a map of 250,000
// cells a layer and 40 events at fixed places. The generators write over the same layer in each
// iteration, while the load reads a file image that BigMapFile builds on first use and keeps.
// Setting RandSeed again before each generation makes the iterations repeat the same random
// sequence.
constexpr int32_t kSide = 500;

// The multipliers spread the events over the map without a random number: event 14 lands at (18,
// 274).
void PrepareBigMap(TVyrMap& map) {
    map.Clear();
    map.Id = 1;
    SetMapSize(map, kSide, kSide);
    for (int32_t e = 1; e <= 40; ++e) {
        TVyrEventItem* event = map.Events.GetOrCreate(e);
        event->X = (e * 37) % kSide;
        event->Y = (e * 91) % kSide;
    }
}

void BM_MapGenerateLower(benchmark::State& state) {
    TVyrMap map;
    PrepareBigMap(map);
    TVyrMapTree tree;
    // Autotile base and wall faces, so the autotile update does real work.
    const std::array<uint16_t, 18> tiles{4000, 4050, 4100, 5004, 5005, 5006};
    // The tile list has 18 entries; the twelve not named above are 0.
    const int32_t style = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        RandSeed = 1;
        map.LowerLayer.Generate(false, style, 250, 250, map.Events, tree, tiles);
        benchmark::DoNotOptimize(map.LowerLayer.Cells.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MapGenerateLower)->DenseRange(0, 3)->ArgName("style")->Unit(benchmark::kMillisecond);

void BM_MapGenerateUpperHall(benchmark::State& state) {
    TVyrMap map;
    PrepareBigMap(map);
    TVyrMapTree tree;
    std::array<uint16_t, 18> tiles{};
    // The upper layer's tiles take entries 6 to 17, with the values 10006 to 10017; the first six
    // stay 0.
    for (size_t i = 6; i < 18; ++i) tiles[i] = static_cast<uint16_t>(10000 + i);
    for (auto _ : state) {
        RandSeed = 1;
        map.UpperLayer.Generate(true, 3, -1, -1, map.Events, tree, tiles);
        benchmark::DoNotOptimize(map.UpperLayer.Cells.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MapGenerateUpperHall)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& BigMapFile() {
    static const std::vector<uint8_t> bytes = [] {
        TVyrMap map;
        PrepareBigMap(map);
        for (size_t i = 0; i < map.LowerLayer.Cells.size(); ++i) {
            // Tile numbers repeat every 144 cells, so cell 150 holds 5006 below and 10006 above.
            // One index serves both layers, which must have the same size.
            map.LowerLayer.Cells[i] = static_cast<uint16_t>(5000 + i % 144);
            map.UpperLayer.Cells[i] = static_cast<uint16_t>(10000 + i % 144);
        }
        TMemoryStream s;
        SaveMapFile(s, map);
        return s.Bytes();
    }();
    return bytes;
}

void BM_MapLoadFile(benchmark::State& state) {
    const auto& bytes = BigMapFile();
    TMemoryStream stream(bytes);
    TVyrMap map;
    for (auto _ : state) {
        stream.SetPosition(0);
        // The same map object is used again, so clearing out the previous load is part of the
        // time.
        map.Clear();
        // The file begins with a string ahead of the map's data; it is read and dropped so that
        // the load starts at the right position.
        ReadBerString(stream);
        map.LoadFromStream(stream);
        benchmark::DoNotOptimize(map.LowerLayer.Cells.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MapLoadFile)->Unit(benchmark::kMillisecond);

void BM_MapLoadMemcpyReference(benchmark::State& state) {
    const auto& bytes = BigMapFile();
    // Allocated before the loop, so the reference holds no allocation, unlike a load that may need
    // one.
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MapLoadMemcpyReference)->Unit(benchmark::kMillisecond);

}  // namespace
