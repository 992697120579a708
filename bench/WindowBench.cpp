// Per-frame costs of the windows: one frame (update and draw) of the message
// window typing four lines of double-byte text, and one of a two-column item
// window of 200 entries scrolling down with the key held. Each reports
// x_frame, its share of one 1/60 s frame, and x_memcpy, its time over a copy
// of the whole 320 x 240 screen board measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "FrameReference.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "WindowWorld.h"

namespace {

constexpr int32_t kItems = 200;

// The world with 200 items, held in the party's inventory.
class TItemsWorld : public TWindowWorld {
public:
    explicit TItemsWorld(const char* name)
        : TWindowWorld(
              name,
              [](TVyrDataBase& db, const std::string&) {
                  for (int32_t id = 1; id <= kItems; ++id) {
                      TVyrItemItem& item = *db.Item->GetOrCreate(id);
                      item.Name = "Item " + std::to_string(id);
                      item.Description = "The item numbered " + std::to_string(id);
                      item.Kind = static_cast<uint8_t>(id % 2 ? 6 : 1);
                  }
              },
              [] {
                  for (int32_t id = 1; id <= kItems; ++id) VyrgPartyInfo->GainItem(id, id % 99 + 1);
              }) {}
};

void BM_MessageWindowTypingFrame(benchmark::State& state) {
    TItemsWorld world("message");
    TVyrMessageWindow message;
    // Twenty-four double-byte characters a line.
    std::string line;
    for (int i = 0; i < 24; ++i) line += "\x82\xa0";
    auto start = [&] {
        message.StaysOpen = true;
        message.Setup();
        for (int i = 0; i < 4; ++i) message.AddLine(line);
    };
    start();
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            if (message.CurrentLine >= message.LineCount()) start();
            message.Update();
            message.Draw();
        });
    }
    ReportFrame(state, seconds);
}
BENCHMARK(BM_MessageWindowTypingFrame)->Unit(benchmark::kMicrosecond);

void BM_ItemWindowScrollingFrame(benchmark::State& state) {
    TItemsWorld world("items");
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrItemWindow items;
    items.Setup(0);
    world.Input().Repeated = 1;  // down, held
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            if (items.Index >= items.ItemCount - 1 && items.ScrollOffset == 0) items.SetIndex(0);
            items.Update();
            items.Draw();
        });
    }
    ReportFrame(state, seconds);
}
BENCHMARK(BM_ItemWindowScrollingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
