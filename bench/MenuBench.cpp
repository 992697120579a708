// Per-frame costs of the menu with four members: one frame (update and
// draw) of the command screen and one of the item target screen. Each
// reports x_frame, its share of one 1/60 s frame, and x_memcpy, its time
// over a copy of the whole 320 x 240 screen board measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FrameReference.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "WindowWorld.h"

namespace {

constexpr int32_t kMembers = 4;
constexpr int32_t kPotion = 1;

// Four heroes with faces in the party, potions, the demo's commands, a
// headless drawing component and the menu opened on its commands.
class TMenuWorld {
public:
    explicit TMenuWorld(const char* name)
        : world_(name, Fill, [] { VyrgPartyInfo->GainItem(kPotion, 9); }), draw_(std::make_unique<TNimbraDraw>()) {
        draw_->SetFrameRate(60);
        draw_->SetScreenMode(smWindow);
        draw_->Initialize();
        VyrgSystem->Graphic().Screen = draw_->Screen();
        VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
        menu_ = std::make_unique<TVyrMenuScene>();
        menu_->Update();
    }
    ~TMenuWorld() {
        menu_.reset();
        draw_.reset();
    }
    TVyrMenuScene& Menu() { return *menu_; }

private:
    static void Fill(TVyrDataBase& db, const std::string& game) {
        const std::string faces = MakeFaceSet(game);
        TVyrSystem& system = *db.System;
        system.MenuCommandCount = static_cast<int32_t>(std::size(kDemoMenuCommands));
        system.MenuCommands.clear();
        for (int32_t code : kDemoMenuCommands) system.MenuCommands.insert(system.MenuCommands.end(), {static_cast<uint8_t>(code), 0});
        system.PartyCount = kMembers;
        system.Party.clear();
        for (int32_t id = 1; id <= kMembers; ++id) {
            TVyrPlayerItem& hero = *db.Player->GetOrCreate(id);
            hero.Name = "Hero " + std::to_string(id);
            hero.Title = "Title";
            hero.FaceSheet = faces;
            hero.FaceIndex = id - 1;
            hero.MaxLevel = 50;
            for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
                hero.SetParam(0, level, 100 + level);
                hero.SetParam(1, level, 20 + level);
            }
            system.Party.insert(system.Party.end(), {static_cast<uint8_t>(id), 0});
        }
        TVyrItemItem& potion = *db.Item->GetOrCreate(kPotion);
        potion.Name = "Potion";
        potion.Kind = 6;
        potion.HpAmount = 20;
    }

    TWindowWorld world_;
    std::unique_ptr<TNimbraDraw> draw_;
    std::unique_ptr<TVyrMenuScene> menu_;
};

void MenuFrames(benchmark::State& state, TVyrMenuScene& menu) {
    double seconds = 0;
    for (auto _ : state) {
        seconds += Timed([&] {
            menu.Update();
            menu.Draw();
        });
    }
    ReportFrame(state, seconds);
}

void BM_MenuCommandFrame(benchmark::State& state) {
    TMenuWorld world("commands");
    MenuFrames(state, world.Menu());
}
BENCHMARK(BM_MenuCommandFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuItemTargetFrame(benchmark::State& state) {
    TMenuWorld world("target");
    TVyrMenuScene& menu = world.Menu();
    menu.OpenItemList();
    menu.CurrentItem = kPotion;
    menu.OpenItemTarget();
    if (menu.SubState != TVyrMenuScene::ssItemTarget) state.SkipWithError("the item target screen did not open");
    MenuFrames(state, menu);
}
BENCHMARK(BM_MenuItemTargetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
