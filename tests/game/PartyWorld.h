#pragma once
// A one-map game for the party walker, driven as a player drives it: the
// real input reader over the headless platform, keys pressed and released
// between frames, and each frame run in the map scene's order (common
// events, walkers, map interpreter). Terrain 1 is grass, 3 water for the
// boat and the ship, 4 deep water for the ship alone; water kind 0 tiles are
// water and kind 2 deep water.
#include <gtest/gtest.h>

#include <memory>

#include "MapWorld.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/platform/core/Random.h"
#include "tools/lib/ScriptWriter.h"

inline constexpr int32_t kGrassTerrain = 1;
inline constexpr int32_t kWaterTerrain = 3;
inline constexpr int32_t kDeepTerrain = 4;
inline constexpr int32_t kWaterTile = 0;     // water kind 0
inline constexpr int32_t kDeepTile = 2000;   // water kind 2
inline constexpr int32_t kCounterTile = 10001;
inline constexpr int32_t kRockTile = 10002;  // upper tile that bars every side

// Seeds the generator so that the next Random(N) gives Value (below N).
inline void NextRandomIs(int32_t n, int32_t value) {
    // Value lies at the start of its band of seeds: seed * N >> 32 = Value.
    const uint32_t next = static_cast<uint32_t>((static_cast<uint64_t>(value) << 32) / static_cast<uint32_t>(n) + 1);
    // Invert the step seed * 134775813 + 1 (the multiplier is odd).
    uint32_t inverse = 134775813u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
    RandSeed = (next - 1u) * inverse;
}

// One frame of the map world in the map scene's order: the input snapshot,
// the per-frame marks, the common events, every walker, the map interpreter.
inline void RunMapFrame(TMultiInput& input) {
    input.Update();
    const int32_t n = VyrgMap->CharacterCount();
    for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->UpdatedThisFrame = 0;
    VyrgCommonEvent->RunParallel();
    for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i) VyrgMap->CharacterAt(i)->Update();
    VyrgScripter->UpdateMap();
    ++VyrgSystem->FrameCount;
}

// The map scene's battle switch, counted.
class TFakeScenePort : public TVyrgNoScenePort {
public:
    void StartBattle() override { ++Battles; }
    int32_t Battles = 0;
};

class PartyWorldTest : public MapWorldTest {
protected:
    void SetUp() override {
        MapWorldTest::SetUp();
        PlatformStart(TPlatformKind::Headless);
        headless = PlatformHeadless();
        input = std::make_unique<TMultiInput>();
        VyrgScenePort = &port;
        VyrgBattleContext = &battle;
        TVyrDataBase::ResetTable(*builder.DataBase.Ground, 4);
        TVyrGround& ground = *builder.DataBase.Ground;
        ground.ItemAt(0)->Name = "Grass";
        ground.ItemAt(0)->Backdrop = "Field";
        for (int32_t id : {kWaterTerrain, kDeepTerrain}) {
            TVyrGroundItem& water = *ground.ItemAt(id - 1);
            water.AirshipLanding = 0;
            water.ShipPassable = 1;
            water.BoatPassable = id == kWaterTerrain;
        }
        TVyrChipSetItem& tiles = Tileset();
        tiles.Terrains[0] = tiles.Terrains[1] = kWaterTerrain;
        tiles.Terrains[2] = kDeepTerrain;
        for (int32_t kind = 0; kind < 3; ++kind) tiles.LowerPassages[kind] = 0;
        tiles.UpperPassages[1] = 15 | 64;  // a counter
        tiles.UpperPassages[2] = 0;
    }
    void TearDown() override {
        VyrgScenePort = nullptr;
        VyrgBattleContext = nullptr;
        TestPlayMode = false;
        MapWorldTest::TearDown();
        input.reset();
        PlatformShutdown();
    }

    // One frame in the map scene's order.
    void Frame() { RunMapFrame(*input); }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // A key pressed for one frame.
    void Tap(int key) {
        headless->Press(key);
        Frame();
        headless->Release(key);
    }
    // Holds Key until the party has taken a step and landed (or 40 frames).
    void Walk(int key) {
        headless->Press(key);
        for (int32_t i = 0; i < 40 && VyrgParty->Remaining == 0; ++i) Frame();
        headless->Release(key);
        for (int32_t i = 0; i < 40 && VyrgParty->Remaining > 0; ++i) Frame();
        Frame();
    }
    void Paint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile) {
        for (int32_t yy = y; yy < y + h; ++yy)
            for (int32_t xx = x; xx < x + w; ++xx)
                (tile >= 10000 ? file->UpperLayer : file->LowerLayer).SetTile(xx, yy, static_cast<uint16_t>(tile));
    }
    // A page whose script makes variable 1 := variable 1 * 10 + Digit.
    static void Records(TVyrEventPageItem& page, int32_t digit) {
        TScriptWriter().Var(1, TScriptWriter::opMul, 10).Var(1, TScriptWriter::opAdd, digit).WriteTo(page);
    }

    THeadlessPlatform* headless = nullptr;
    std::unique_ptr<TMultiInput> input;
    TFakeScenePort port;
    TVyrgNoBattle battle;
};
