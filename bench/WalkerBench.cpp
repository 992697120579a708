// Per-frame costs of the map's walkers on a 100 x 100 map: one frame of
// updates with 300 random movers and 50 route walkers, a page refresh of 300
// events of 8 pages, drawing 300 tinted sheet walkers, the party walker's
// standing frame among 300 events with its trigger scans (under it, and
// ahead across three counters), and the parallel step of 200 common events,
// most switched off. Each reports x_frame, its share of one 1/60 s frame,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "FrameReference.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/ScriptWriter.h"

namespace {

// Writes a throwaway game to disk, enters its map and times chosen parts of a frame there. Each
// benchmark hands TWalkerWorld a callback that adds events before the map file is written;
// switches, the party's place and passage flags are changed after construction, on the live state.
// The timed lambdas reach that state through globals such as VyrgMap and VyrgParty, so the world
// has to outlive the loop. Only the seconds gathered by Timed go to ReportFrameShare, which keeps
// setup out of x_frame.
constexpr int32_t kSide = 100;
constexpr int32_t kMovers = 300;
constexpr int32_t kRouteWalkers = 50;
constexpr double kFrameSeconds = 1.0 / 60;

// A game folder with one map, entered through the save state; Fill adds the events.
class TWalkerWorld {
public:
    // The order of steps matters: the callback runs before WriteGame so that its events reach the
    // file, the game path and the map tree are set before the map is entered, and the save state
    // exists before VyrgParty is moved.
    template <class Fill>
    explicit TWalkerWorld(const char* name, Fill fill) {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vorn_bench_") + name + "_" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, so that no old files mix
        // with the new game.
        std::filesystem::remove_all(folder_);
        const std::string game = folder_.string() + "/Game/", package = folder_.string() + "/RTP/";
        std::filesystem::create_directories(game);
        // The walker sheet is made in the package folder, not in the game's, so the package
        // setting below has to be in place before a sheet is looked up.
        MakeCharSet(package);
        // The package setting goes into a config folder of the benchmark's own, not the user's.
        const std::string config = folder_.string() + "/config/";
        WriteRuntimePackageSetting(config, package);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        TVyrMap& file = builder_.AddMap(1, "Bench", 0, kSide, kSide);
        file.TileSetId = 1;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) file.LowerLayer.SetTile(x, y, 5000);
        fill(file);
        builder_.WriteGame(game);
        SetGamePath(game);
        tree_.LoadFromGameFolder(game);
        VyrMapTree = &tree_;
        map_ = std::make_unique<TVyrMap>(0, std::make_unique<TVyrChipSetGraphic>(),
                                         std::make_unique<TVyrCharSetGraphic>());
        VyrMap = map_.get();
        save_ = std::make_unique<TVyrgSaveData>();
        VyrgParty->MoveTo(1, 0, 0);
    }
    ~TWalkerWorld() {
        // The save state goes first, while the map and the tree it was set up with still exist;
        // the files are removed last.
        save_.reset();
        VyrMap = nullptr;
        VyrMapTree = nullptr;
        map_.reset();
        SetGamePath("");
        std::filesystem::remove_all(folder_);
    }

    static void Frame() {
        const int32_t n = VyrgMap->CharacterCount();
        // The marks are cleared in a pass of their own. In a single loop, a mark set on a later
        // character by an earlier one's update would be wiped before its turn came.
        for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->UpdatedThisFrame = 0;
        for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->Update();
    }

private:
    std::filesystem::path folder_;
    TGameBuilder builder_;
    TVyrMapTree tree_;
    std::unique_ptr<TVyrMap> map_;
    std::unique_ptr<TVyrgSaveData> save_;
};

// Takes the summed seconds of all iterations: 0.5 s over 1000 iterations is 0.0005 s a frame, a
// share of 0.03.
void ReportFrameShare(benchmark::State& state, double seconds) {
    state.counters["x_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

void BM_WalkerFrame(benchmark::State& state) {
    TWalkerWorld world("frame", [](TVyrMap& file) {
        // A fixed seed, set just before the positions are drawn, gives each run of the same build
        // the same starting crowd.
        RandSeed = 7;
        for (int32_t id = 1; id <= kMovers + kRouteWalkers; ++id) {
            TVyrEventPageItem& page = AddMapEvent(file, id, Random(kSide), Random(kSide));
            page.GraphicName = "Townsfolk";
            page.Layer = 1;
            page.Speed = 4;
            page.Frequency = 7;
            // Ids 1 to 300 become random movers, 301 to 350 route walkers; speed and frequency are
            // the same for both.
            if (id <= kMovers) {
                page.MoveType = 1;
            } else {
                page.MoveType = 6;
                SetRoute(page.MoveRoute, {1, 1, 2, 2, 3, 3, 0, 0, 16, 12}, true, true);
            }
        }
    });
    double seconds = 0;
    for (auto _ : state) seconds += Timed([] { TWalkerWorld::Frame(); });
    ReportFrameShare(state, seconds);
}
BENCHMARK(BM_WalkerFrame)->Unit(benchmark::kMicrosecond);

void BM_RefreshPages(benchmark::State& state) {
    TWalkerWorld world("pages", [](TVyrMap& file) {
        for (int32_t id = 1; id <= 300; ++id) {
            TVyrEventPageItem& first = AddMapEvent(file, id, id % kSide, id / kSide);
            first.Condition.Flags = 1;
            first.Condition.SwitchA = 1;
            TVyrEventItem& event = *file.Events.Find(id);
            // Seven pages on top of the first make eight, each testing a variable of its own, 2 to
            // 8.
            for (int32_t p = 2; p <= 8; ++p) {
                TVyrEventPageItem& page = AddEventPage(event);
                page.Condition.Flags = 4;
                page.Condition.Variable = p;
                page.Condition.VariableValue = id % 7;
                page.Condition.Comparison = 4;  // variable below the value: false while 0
            }
        }
    });
    // Each refresh flips the page of every event between the first and none.
    uint8_t on = 0;
    double seconds = 0;
    // The switch goes 1, 0, 1 and so on outside Timed, so x_frame leaves its cost out, while the
    // library's own time includes it.
    for (auto _ : state) {
        on ^= 1;
        VyrgSystem->SetSwitch(1, on);
        seconds += Timed([] { VyrgMap->Events->RefreshPages(); });
    }
    ReportFrameShare(state, seconds);
}
BENCHMARK(BM_RefreshPages)->Unit(benchmark::kMicrosecond);

void BM_DrawTintedWalkers(benchmark::State& state) {
    TWalkerWorld world("draw", [](TVyrMap& file) {
        for (int32_t id = 1; id <= 300; ++id) {
            // One event for each cell of a 20 x 15 screen: id 1 stands at (1, 0), id 20 at (0, 1),
            // and id 300 wraps round to (0, 0), which no other id takes.
            TVyrEventPageItem& page = AddMapEvent(file, id, id % 20, (id / 20) % 15);
            page.GraphicName = "Townsfolk";
            page.GraphicIndex = id % 8;
            page.Transparent = id % 2;
        }
    });
    // Set once: the loop only draws and never steps the screen or the walkers.
    VyrgScreen->SetTone(130, 90, 70, 60, 0);
    VyrgScreen->Flash(31, 20, 0, 12, 0, 0);
    TNimbraBoard board;
    board.SetSize(320, 240);
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            for (int32_t i = 0; i < VyrgMap->Events->Count(); ++i) VyrgMap->Events->ItemAt(i)->Draw(board);
        });
        benchmark::DoNotOptimize(board.Bits());
    }
    ReportFrameShare(state, seconds);
}
BENCHMARK(BM_DrawTintedWalkers)->Unit(benchmark::kMicrosecond);

void BM_PartyStandingFrame(benchmark::State& state) {
    TWalkerWorld world("party", [](TVyrMap& file) {
        for (int32_t id = 1; id <= 300; ++id) {
            // Positions repeat every 100 ids, so three events share each used tile; as 100 leaves
            // 1 when divided by 3, their layers and triggers are 0, 1 and 2. Ids 50, 150 and 250
            // land on (50, 50), under the party, and no other event is placed in row 50.
            TVyrEventPageItem& page = AddMapEvent(file, id, (id * 7) % kSide, (id * 13) % kSide);
            page.Layer = static_cast<uint8_t>(id % 3);
            page.Trigger = static_cast<uint8_t>(id % 3);
        }
        for (int32_t x = 51; x <= 53; ++x) file.UpperLayer.SetTile(x, 50, 10001);
    });
    // Entry 1 belongs to the upper tile 10001 placed above. It is changed in the loaded chip set,
    // so it has to follow the world's construction.
    VyrChipSet->ItemAt(0)->UpperPassages[1] = 15 | 64;  // the counters
    VyrgParty->MoveTo(1, 50, 50);
    // Direction 1 faces the counters, which lie at x 51 to 53 beside the party at 50.
    VyrgParty->MoveDirection = VyrgParty->SpriteDirection = 1;
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([] {
            TWalkerWorld::Frame();
            // What a press of the decision key scans besides the standing frame.
            VyrgParty->TriggerAhead(1, true);
            VyrgParty->TriggerAhead(2, true);
            VyrgParty->TriggerHere(0, true);
            VyrgParty->TriggerAhead(0, true);
        });
    }
    ReportFrameShare(state, seconds);
}
BENCHMARK(BM_PartyStandingFrame)->Unit(benchmark::kMicrosecond);

void BM_CommonEventsParallel(benchmark::State& state) {
    TWalkerWorld world("common", [](TVyrMap&) {});
    // The map needs no events here; the table is sized to 200 first so that FindByID below has an
    // entry for each id.
    TVyrDataBase::ResetTable(*VyrCommonEvent, 200);
    for (int32_t id = 1; id <= 200; ++id) {
        TVyrCommonEventItem& common = VyrCommonEvent->FindByID(id);
        common.Trigger = 4;
        common.SwitchCondition = 1;
        // Ids 20, 40 and so on to 200 wait for switch 1, ten in all; the other 190 wait for switch
        // 2, which is not turned on here.
        common.Switch = id % 20 == 0 ? 1 : 2;  // one in twenty runs
        TScriptWriter().Var(1, TScriptWriter::opAdd, 1).Var(2, TScriptWriter::opAdd, id).WriteTo(common);
    }
    // Comes after the table is filled, so that the running state is built from the finished
    // entries.
    VyrgCommonEvent->Rebuild();
    VyrgSystem->SetSwitch(1, 1);
    double seconds = 0;
    for (auto _ : state) seconds += Timed([] { VyrgCommonEvent->RunParallel(); });
    ReportFrameShare(state, seconds);
}
BENCHMARK(BM_CommonEventsParallel)->Unit(benchmark::kMicrosecond);

}  // namespace
