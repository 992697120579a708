// Save files of a large game state (5,000 switches, 2,000 variables, 500 map
// events each with a 10-deep call stack in its process, 126 pictures shown):
// the save to a slot (built in memory, then replaced on disk and flushed;
// measured beside the walk over every chunk id that the field tables spare),
// the same save in memory only, the load of
// that slot and the 15 header reads of the title and the save screen. Each
// reports x_frame, its share of one 1/60 s frame, and x_memcpy, its time
// over a copy of the file's bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "bench/BenchReference.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/GameSession.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int32_t kEvents = 500;

// A game folder with one 40x40 map of 500 events, the state filled and
// saved to slot 1; all removed with the object.
class TLargeSave {
public:
    TLargeSave() {
        folder_ = std::filesystem::temp_directory_path() / ("vorn_save_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        TVyrMap& map = builder_.AddMap(1, "Bench", 0, 40, 40);
        map.TileSetId = 1;
        for (int32_t id = 1; id <= kEvents; ++id) AddMapEvent(map, id, id % 40, id / 40);
        builder_.WriteGame(folder_.string());
        session_ = std::make_unique<TGameSession>(folder_.string());
        save_ = session_->Save.get();
        VyrgParty->MoveTo(1, 5, 5);
        VyrgSystem->SetSwitchCount(5000);
        VyrgSystem->SetVariableCount(2000);
        for (int32_t i = 1; i <= 5000; i += 3) VyrgSystem->SetSwitch(i, 1);
        for (int32_t i = 1; i <= 2000; ++i) VyrgSystem->SetVariable(i, i * 7919);
        for (int32_t id = 1; id <= kEvents; ++id) {
            TVyrgEventItem& event = VyrgMap->Events->FindById(id);
            for (int32_t depth = 0; depth < 10; ++depth) event.Process->Frames->Push();
        }
        for (int32_t id = 1; id <= TVyrgPicture::kCount; ++id) {
            TVyrgPictureItem& p = VyrgPicture->ById(id);
            p.X = id;
            p.Y = 240 - id;
            p.Magnification = 100 + id;
        }
        save_->SaveSlot(1);
        TMemoryStream bytes;
        save_->WriteTo(bytes);
        bytes_ = bytes.Bytes();
        copy_.resize(bytes_.size());
    }
    ~TLargeSave() {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TLargeSave(const TLargeSave&) = delete;
    TLargeSave& operator=(const TLargeSave&) = delete;

    TVyrgSaveData& Save() { return *save_; }
    int64_t Bytes() const { return static_cast<int64_t>(bytes_.size()); }
    void Memcpy() {
        std::memcpy(copy_.data(), bytes_.data(), bytes_.size());
        benchmark::DoNotOptimize(copy_.data());
    }

private:
    std::filesystem::path folder_;
    TGameBuilder builder_;
    std::unique_ptr<TGameSession> session_;
    TVyrgSaveData* save_ = nullptr;
    std::vector<uint8_t> bytes_, copy_;
};

// Others: references timed beside memcpy.
void Run(benchmark::State& state, TLargeSave& game, const std::function<void()>& ours,
         std::map<std::string, std::function<void()>> others = {}) {
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    others.emplace("memcpy", [&] { game.Memcpy(); });
    RunWithReferences(
        state,
        [&] {
            const auto t0 = Clock::now();
            ours();
            seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        },
        others);
    if (state.iterations() > 0)
        state.counters["x_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.SetBytesProcessed(state.iterations() * game.Bytes());
}

// Beside memcpy, the same save asking every chunk id from 1 to 999 of each
// record: x_every_id is the time over that walk's, every_id_ms its time.
void BM_SaveSlot(benchmark::State& state) {
    TLargeSave game;
    double everyIdSeconds = 0;
    Run(state, game, [&] { game.Save().SaveSlot(1); },
        {{"every_id", [&] {
              CatalogSaveVisitsEveryId(true);
              const auto t0 = std::chrono::steady_clock::now();
              game.Save().SaveSlot(1);
              everyIdSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
              CatalogSaveVisitsEveryId(false);
          }}});
    if (state.iterations() > 0)
        state.counters["every_id_ms"] = everyIdSeconds / static_cast<double>(state.iterations()) * 1000;
}

// The same save built in memory only: what of BM_SaveSlot is the disk's.
void BM_SaveInMemory(benchmark::State& state) {
    TLargeSave game;
    Run(state, game, [&] {
        TMemoryStream bytes;
        game.Save().WriteTo(bytes);
        benchmark::DoNotOptimize(bytes.Memory());
    });
}

void BM_LoadSlot(benchmark::State& state) {
    TLargeSave game;
    Run(state, game, [&] { benchmark::DoNotOptimize(game.Save().LoadSlot(1)); });
}

void BM_FifteenHeaders(benchmark::State& state) {
    TLargeSave game;
    Run(state, game, [&] {
        for (int32_t slot = 1; slot <= TVyrgSaveData::kSlotCount; ++slot)
            benchmark::DoNotOptimize(game.Save().LoadHeader(slot));
    });
}

BENCHMARK(BM_SaveSlot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlot)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FifteenHeaders)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
