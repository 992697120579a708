// One frame of the map scene (update and draw) on a full 20 x 15 view: both
// tile layers, a parallax sky, 50 events of which 30 wander, rain at
// strength 2 and 10 pictures of which two turn. Reported beside memcpy of
// one screen board (x_memcpy). Beside it, the walker sort that the draw
// does and the whole draw, with 200 walkers on the view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Character.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "bench/BenchReference.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"

namespace {

// A complete game with its own graphics package is generated in a temporary folder, loaded through
// the runtime on the headless platform and warmed up, so that the benchmarks measure a scene in
// steady state. TFieldWorld owns that whole chain and publishes parts of it through global
// pointers, so one world must be gone before the next is built. The benchmarks then pass either a
// full frame, the list building or the draw to RunWithReferences, which times it in turn with a
// reference that works on comparable data.
constexpr int32_t kMapW = 30, kMapH = 25;

class TFieldWorld {
public:
    // Builds in order of dependence: files on disk, platform, drawing, database, map, save state
    // and last the scene. The name keeps the folders of the benchmarks apart; events with an id up
    // to movers wander, and effects switches on the sky, the rain and the pictures.
    TFieldWorld(const char* name, int32_t events, int32_t movers, bool effects) {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vorn_bench_field_") + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        const std::string game = folder_.string() + "/Game/", package = folder_.string() + "/RTP/";
        std::filesystem::create_directories(game);
        MakeTileset(package);
        MakeCharSet(package);
        MakeSystem(package);
        const std::string sky = MakePanorama(package);
        MakeEmblemPicture(package);
        const std::string config = folder_.string() + "/config/";
        // The setting names the generated package, and it is written before the platform starts,
        // so the run does not depend on the user's own configuration.
        WriteRuntimePackageSetting(config, package);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

        builder_.DataBase.ChipSet->ItemAt(0)->SheetName = "Meadow";
        builder_.DataBase.System->SystemGraphic = kDemoSystemName;
        TVyrMap& file = builder_.AddMap(1, "Bench", 0, kMapW, kMapH);
        file.TileSetId = 1;
        for (int32_t y = 0; y < kMapH; ++y)
            for (int32_t x = 0; x < kMapW; ++x) {
                file.LowerLayer.SetTile(x, y, 5000 + (x + y) % 4);
                // One cell in five of each row gets an upper tile, 6 of 30, which makes 150 on the
                // map.
                if ((x * 3 + y) % 5 == 0) file.UpperLayer.SetTile(x, y, 10001 + (x % 3));
            }
        file.ParallaxEnabled = effects ? 1 : 0;
        file.ParallaxName = "Sky";
        file.ParallaxHorizontalScroll = file.ParallaxHorizontalAutoScroll = 1;
        file.ParallaxHorizontalSpeed = 2;
        RandSeed = 11;
        for (int32_t id = 1; id <= events; ++id) {
            // Fills a block of 20 x 15 cells from (5, 5), row by row: id 1 stands at (6, 5) and id
            // 20 at (5, 6). The block has 300 cells, so even 200 events start on different ones.
            TVyrEventPageItem& page = AddMapEvent(file, id, 5 + id % 20, 5 + (id / 20) % 15);
            page.GraphicName = "Townsfolk";
            page.GraphicIndex = id % 8;
            page.Layer = 1;
            page.Speed = 4;
            page.Frequency = 7;
            page.MoveType = id <= movers ? 1 : 0;
        }
        builder_.WriteGame(game);
        SetGamePath(game);

        PlatformStart(TPlatformKind::Headless);
        draw_ = std::make_unique<TNimbraDraw>();
        draw_->SetFrameRate(60);
        draw_->Initialize();
        // The runtime reads its own database from the written files; the builder's copy is not
        // used from here on.
        db_ = std::make_unique<TVyrDataBase>();
        db_->LoadFromGameFolder(game);
        tree_.LoadFromGameFolder(game);
        VyrMapTree = &tree_;
        // The map starts empty with its own two graphics. Its global pointer is set before the
        // save state is made and the party moved.
        map_ = std::make_unique<TVyrMap>(0, std::make_unique<TVyrChipSetGraphic>(),
                                         std::make_unique<TVyrCharSetGraphic>());
        VyrMap = map_.get();
        save_ = std::make_unique<TVyrgSaveData>();
        save_->ResetAll();
        // The middle of the events' block, 10 columns and 7 rows in from its corner. With 200
        // events, number 150 starts on this same cell.
        VyrgParty->MoveTo(1, 15, 12);
        if (effects) {
            VyrgScreen->SetWeather(1, 2);
            for (int32_t id = 1; id <= 10; ++id) {
                const bool turns = id <= 2;
                // The pictures step down the screen from (56, 55) to (290, 190). Numbers 3, 6 and
                // 9 are given the transparency 40, and 1 and 2 turn.
                VyrgPicture->ById(id).Show("Emblem", 30 + 26 * id, 40 + 15 * id, false, 100, id % 3 == 0 ? 40 : 0, 0,
                                           true, 100, 100, 100, 100,
                                           turns ? TVyrgPictureItem::effectRotation : TVyrgPictureItem::effectNone,
                                           turns ? 3 : 0);
            }
        }
        scene_ = std::make_unique<TVyrFieldScene>();
        VyrFieldScene = scene_.get();
        scene_->Reset();
        scene_->Started = true;  // no fade-in loop inside the measured frames
        // 120 frames are two seconds at the frame rate set above.
        for (int32_t i = 0; i < 120; ++i) Frame();  // rain and walkers in their steady state
    }
    // Takes the chain down from its user to its base: the scene goes while the map and the save
    // state still exist, and the drawing goes before the platform. The scene and map pointers are
    // cleared before their objects are freed.
    ~TFieldWorld() {
        VyrFieldScene = nullptr;
        scene_.reset();
        save_.reset();
        VyrMap = nullptr;
        VyrMapTree = nullptr;
        map_.reset();
        db_.reset();
        draw_.reset();
        PlatformShutdown();
        SetGamePath("");
        std::filesystem::remove_all(folder_);
    }
    // Updates first, so the draw shows the positions of this same frame.
    void Frame() {
        scene_->Update();
        scene_->Draw();
    }
    TVyrFieldScene& Scene() { return *scene_; }
    TNimbraBoard& Board() { return *draw_->Screen(); }

private:
    std::filesystem::path folder_;
    TGameBuilder builder_;
    TVyrMapTree tree_;
    std::unique_ptr<TNimbraDraw> draw_;
    std::unique_ptr<TVyrDataBase> db_;
    std::unique_ptr<TVyrMap> map_;
    std::unique_ptr<TVyrgSaveData> save_;
    std::unique_ptr<TVyrFieldScene> scene_;
};

void BM_FieldFrame(benchmark::State& state) {
    TFieldWorld world("frame", 50, 30, true);
    // One 16-bit value a pixel, allocated outside the loop so that the reference times the copy
    // alone.
    std::vector<uint16_t> copy(static_cast<size_t>(world.Board().Width() * world.Board().Height()));
    RunWithReferences(
        state, [&] { world.Frame(); },
        {{"memcpy", [&] {
              std::memcpy(copy.data(), world.Board().Bits(), copy.size() * sizeof(uint16_t));
              benchmark::DoNotOptimize(copy.data());
          }}});
}
BENCHMARK(BM_FieldFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 200 standing walkers on the view: the draw gathers them by layer and sorts
// each layer by row, column and the party. Beside it, a plain sort of as many
// 64-bit keys in the same order (x_sort).
void BM_FieldWalkerSort(benchmark::State& state) {
    TFieldWorld world("sort", 200, 0, false);
    world.Scene().Draw();
    const std::vector<TVyrgCharacter*>& walkers = world.Scene().DrawList(1);
    std::vector<int64_t> keys, sorted;
    // The row fills the upper 32 bits and the column the lower: row 100, column 50 gives
    // 429496729650, so comparing keys compares rows first. The unsigned cast keeps a negative
    // column from overwriting the row's bits.
    for (const TVyrgCharacter* w : walkers)
        keys.push_back(int64_t{w->ScreenY()} << 32 | static_cast<uint32_t>(w->ScreenX()));
    // The list is already in draw order; reversed, it gives the reference sort real work instead
    // of sorted input.
    std::reverse(keys.begin(), keys.end());
    RunWithReferences(
        state, [&] { world.Scene().BuildDrawLists(); },
        {{"sort", [&] {
              // Each run needs the unsorted keys again, so this copy is part of the reference's
              // time.
              sorted = keys;
              std::sort(sorted.begin(), sorted.end());
              benchmark::DoNotOptimize(sorted.data());
          }}});
    // The number of characters the list really held, to check that the view was as full as
    // intended.
    state.counters["walkers"] = static_cast<double>(walkers.size());
}
BENCHMARK(BM_FieldWalkerSort)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole draw of the same view: tiles, then the 200 walkers row by row.
void BM_FieldWalkerDraw(benchmark::State& state) {
    TFieldWorld world("draw", 200, 0, false);
    std::vector<uint16_t> copy(static_cast<size_t>(world.Board().Width() * world.Board().Height()));
    // Without an update between draws, each iteration draws the same positions.
    RunWithReferences(
        state, [&] { world.Scene().Draw(); },
        {{"memcpy", [&] {
              std::memcpy(copy.data(), world.Board().Bits(), copy.size() * sizeof(uint16_t));
              benchmark::DoNotOptimize(copy.data());
          }}});
    state.counters["walkers"] = static_cast<double>(world.Scene().DrawList(1).size());
}
BENCHMARK(BM_FieldWalkerDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
