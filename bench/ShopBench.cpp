// One frame of the shop (update and draw) with the cursor on a helmet and
// four members in the party: every drawn frame tries the helmet on each of
// them and puts their slots back. x_memcpy is its time over a copy of the
// whole 320 x 240 screen board measured in the same loop; x_frame its share
// of one 1/60 s frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_Shop.h"
#include "bench/BenchReference.h"
#include "bench/WindowWorld.h"
#include "tools/lib/DemoArt.h"

namespace {

// Builds a shop in a temporary game folder and times its frames beside a plain memory copy.
// FillShop puts heroes and goods into the database before TWindowWorld writes it out and loads it
// again. TShopWorld then adds the drawing device, the map graphics and the equipment, opens the
// scene and leaves the cursor on the second article. The benchmark only steps that prepared scene.
// Scene and benchmark meet through global pointers such as VyrgSystem and VyrShopScene, so only
// one world can be in use at a time.
constexpr int32_t kMembers = 4;
constexpr int32_t kSword = 1, kCap = 2, kHelm = 3, kShield = 4;

void FillShop(TVyrDataBase& db, const std::string& game) {
    const std::string charSet = MakeCharSet(game);
    db.System->PartyCount = kMembers;
    db.System->Party.clear();
    for (int32_t id = 1; id <= kMembers; ++id) {
        TVyrPlayerItem& hero = *db.Player->GetOrCreate(id);
        hero.Name = "Hero " + std::to_string(id);
        hero.CharSheet = charSet;
        hero.CharIndex = id - 1;
        hero.TwoWeapons = id == 4;
        // Each member takes two bytes in the list, the id and then a zero, so four members make
        // eight bytes.
        db.System->Party.push_back(static_cast<uint8_t>(id));
        db.System->Party.push_back(0);
    }
    const struct {
        int32_t id;
        const char* name;
        uint8_t kind;
        int32_t attack, defence;
    } items[] = {{kSword, "Sword", 1, 10, 0}, {kCap, "Cap", 4, 0, 3}, {kHelm, "Helm", 4, 0, 5}, {kShield, "Shield", 2, 0, 4}};
    for (const auto& i : items) {
        TVyrItemItem& item = *db.Item->GetOrCreate(i.id);
        item.Name = i.name;
        item.Description = std::string("A ") + i.name;
        item.Kind = i.kind;
        item.Price = 50;
        item.Attack = i.attack;
        item.Defence = i.defence;
    }
}

class TShopWorld {
public:
    TShopWorld() : world_("shop", FillShop, nullptr) {
        draw_ = std::make_unique<TNimbraDraw>();
        draw_->SetFrameRate(60);
        draw_->SetMaxLag(20);
        draw_->SetScreenMode(smWindow);
        draw_->Initialize();
        // Replaces the board that TWindowWorld had set, so the windows draw on the device's own
        // screen.
        VyrgSystem->Graphic().Screen = draw_->Screen();
        map_ = std::make_unique<TVyrMap>(0, nullptr, std::make_unique<TVyrCharSetGraphic>());
        VyrMap = map_.get();
        // The outfits differ on purpose of the comparison: the helm (defence 5) meets an empty
        // slot 3 on indexes 0 and 2, and the cap (defence 3) on 1 and 3.
        for (int32_t i = 0; i < kMembers; ++i) {
            TVyrgPlayerItem& actor = *VyrgPartyInfo->GetMember(i);
            actor.SetEquipmentRaw(0, kSword);
            if (i % 2) actor.SetEquipmentRaw(3, kCap);
            if (i == 2) actor.SetEquipmentRaw(1, kShield);
        }
        VyrgPartyInfo->Gold = 1000;
        scene_ = std::make_unique<TVyrShopScene>();
        VyrShopScene = scene_.get();
        scene_->Setup(1, 0, {}, {kCap, kHelm});
        scene_->Update();  // starts in the goods
        // The goods count from 0, so 1 is the helm in {kCap, kHelm}.
        scene_->BuyWindow->SetIndex(1);
    }
    // Each global is cleared before its object goes. The world is declared first and so destroyed
    // last, after everything built on its save state.
    ~TShopWorld() {
        VyrShopScene = nullptr;
        scene_.reset();
        VyrMap = nullptr;
        map_.reset();
        draw_.reset();
    }
    TVyrShopScene& Scene() { return *scene_; }

private:
    TWindowWorld world_;
    std::unique_ptr<TNimbraDraw> draw_;
    std::unique_ptr<TVyrMap> map_;
    std::unique_ptr<TVyrShopScene> scene_;
};

void BM_ShopFrameOnEquipment(benchmark::State& state) {
    TShopWorld world;
    TVyrShopScene& scene = world.Scene();
    std::vector<uint16_t> a(320 * 240, 0x1234), b(a.size());
    double ours = 0;
    RunWithReferences(
        state,
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            ++VyrgSystem->FrameCount;
            scene.Update();
            scene.Draw();
            benchmark::ClobberMemory();
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        },
        {{"memcpy", [&] {
              std::memcpy(b.data(), a.data(), a.size() * 2);
              benchmark::DoNotOptimize(b.data());
              benchmark::ClobberMemory();
          }}});
    // Seconds per frame times 60 is the share: 0.001 s gives 0.06.
    if (state.iterations() > 0) state.counters["x_frame"] = ours / static_cast<double>(state.iterations()) * 60;
}
BENCHMARK(BM_ShopFrameOnEquipment)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
