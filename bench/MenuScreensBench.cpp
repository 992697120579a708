// Per-frame costs of the menu's member screens: one frame (update and draw)
// of the status screen, whose panel texts are drawn again every frame, and
// one of the equipment screen while the preview moves through 12 candidate
// weapons, each move trying the weapon on and drawing the figures it gives.
// Each reports x_memcpy, its time over a copy of the whole 320 x 240 screen
// board timed in the same loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchReference.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"
#include "VORN_RT/scenes/VS_MenuStatus.h"
#include "WindowWorld.h"

namespace {

constexpr int32_t kCandidates = 12;

// Hero 1 alone in the party, with the words the screens show.
void AddHero(TVyrDataBase& db) {
    TVyrPlayerItem& hero = *db.Player->GetOrCreate(1);
    hero.Name = "Aren";
    hero.Title = "Wanderer";
    for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level)
        for (int32_t param = 0; param < 6; ++param) hero.SetParam(param, level, 20 + level);
    hero.SetInitialEquipment(0, 2);
    db.System->PartyCount = 1;
    db.System->Party = {1, 0};
    TVyrVocabulary& words = *db.Vocabulary;
    for (std::string* w : {&words.Attack, &words.Defence, &words.Spirit, &words.Agility, &words.Weapon, &words.Shield,
                           &words.Armour, &words.Helmet, &words.Accessory, &words.Hp, &words.Sp, &words.Experience,
                           &words.Level})
        *w = "Word";
}

std::function<void()> ScreenCopy() {
    auto from = std::make_shared<std::vector<uint16_t>>(320 * 240, 0x1234);
    auto to = std::make_shared<std::vector<uint16_t>>(from->size());
    return [from, to] {
        std::memcpy(to->data(), from->data(), from->size() * 2);
        benchmark::DoNotOptimize(to->data());
        benchmark::ClobberMemory();
    };
}

void BM_StatusScreenFrame(benchmark::State& state) {
    TWindowWorld world("status", AddHero);
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrStatusViewWindow status;
    status.SetupActor(1);
    RunWithReferences(state, [&] {
        status.Update();
        status.Draw();
    }, {{"memcpy", ScreenCopy()}});
}
BENCHMARK(BM_StatusScreenFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EquipmentPreviewFrame(benchmark::State& state) {
    TWindowWorld world("equip", AddHero);
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrEquipWindow equip;
    equip.SetupActor(1);
    world.Input().Triggered = 1u << 4;  // decision on the weapon slot
    equip.Update();
    world.Input().Triggered = 0;
    RunWithReferences(state, [&] {
        if (equip.Index >= kCandidates - 1) equip.SetIndex(0);
        world.Input().Repeated = 1u << 2;  // right, held: the next candidate
        equip.Update();
        equip.Draw();
    }, {{"memcpy", ScreenCopy()}});
    if (!equip.InputEnabled) state.SkipWithError("the list never took input");
}
BENCHMARK(BM_EquipmentPreviewFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
