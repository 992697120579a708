// Per-frame costs of the menu's member screens: one frame (update and draw)
// of the status screen, whose panel texts are drawn again every frame, and
// one of the equipment screen while the preview moves through 12 candidate
// weapons, each move trying the weapon on and drawing the figures it gives.
// Each reports x_frame, its share of one 1/60 s frame, and x_memcpy, its time
// over a copy of the whole 320 x 240 screen board measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "FrameReference.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"
#include "VORN_RT/scenes/VS_MenuStatus.h"
#include "WindowWorld.h"

namespace {

constexpr int32_t kCandidates = 12;

// Hero 1 alone in the party with the first of 12 swords, the other 11 held,
// and the words the screens show.
void Fill(TVyrDataBase& db, const std::string&) {
    for (int32_t id = 1; id <= kCandidates; ++id) {
        TVyrItemItem& sword = *db.Item->GetOrCreate(id);
        sword.Name = "Sword " + std::to_string(id);
        sword.Description = "A sword of attack " + std::to_string(id);
        sword.Kind = 1;
        sword.Attack = id;
    }
    TVyrPlayerItem& hero = *db.Player->GetOrCreate(1);
    hero.Name = "Aren";
    hero.Title = "Wanderer";
    for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level)
        for (int32_t param = 0; param < 6; ++param) hero.SetParam(param, level, 20 + level);
    hero.SetInitialEquipment(0, 1);
    db.System->PartyCount = 1;
    db.System->Party = {1, 0};
    TVyrVocabulary& words = *db.Vocabulary;
    for (std::string* w : {&words.Attack, &words.Defence, &words.Spirit, &words.Agility, &words.Weapon, &words.Shield,
                           &words.Armour, &words.Helmet, &words.Accessory, &words.Hp, &words.Sp, &words.Experience,
                           &words.Level})
        *w = "Word";
}

void Started() {
    for (int32_t id = 2; id <= kCandidates; ++id) VyrgPartyInfo->GainItem(id, 1);
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
}

void BM_StatusScreenFrame(benchmark::State& state) {
    TWindowWorld world("status", Fill, Started);
    TVyrStatusViewWindow status;
    status.SetupActor(1);
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            status.Update();
            status.Draw();
        });
    }
    ReportFrame(state, seconds);
}
BENCHMARK(BM_StatusScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_EquipmentPreviewFrame(benchmark::State& state) {
    TWindowWorld world("equip", Fill, Started);
    TVyrEquipWindow equip;
    equip.SetupActor(1);
    world.Input().Triggered = 1u << 4;  // decision on the weapon slot
    equip.Update();
    world.Input().Triggered = 0;
    world.Input().Repeated = 1u << 2;  // right, held: the next candidate each frame
    if (!equip.InputEnabled || equip.ItemCount != kCandidates) state.SkipWithError("the list did not open");
    double seconds = 0;
    for (auto _ : state) {
        if (equip.Index >= kCandidates - 1) equip.SetIndex(0);
        seconds += Timed([&] {
            equip.Update();
            equip.Draw();
        });
    }
    ReportFrame(state, seconds);
}
BENCHMARK(BM_EquipmentPreviewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
