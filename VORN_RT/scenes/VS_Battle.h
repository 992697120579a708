#pragma once
// The battle scene. It does nothing yet: its update and its picture come
// with its own screens.
#include <cstdint>
#include <string>

#include "VORN_RT/scenes/VS_Base.h"

class TVyrBattleScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // What the opener of a battle fills in before it switches the scene id.
    int32_t MonsterGroupId = 0;
    int32_t BackgroundMode = 0;  // 0 lets the terrain choose the backdrop
    int32_t Condition = 0;       // 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer
    int32_t TerrainId = 0;
    std::string BackdropName;
    bool EscapeAllowed = false;
    // A battle is in progress (it has started since its last reset).
    bool Started = false;
};

extern TVyrBattleScene* VyrBattleScene;
