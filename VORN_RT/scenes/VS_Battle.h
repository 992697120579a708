#pragma once
// The battle scene. It does nothing yet: its update and its picture come
// with its own screens. What the opener fills in and what the battlers and
// event commands read are the battle context it derives from.
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/scenes/VS_Base.h"

class TVyrBattleScene : public TVyrScene, public TVyrgBattleContext {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
};

extern TVyrBattleScene* VyrBattleScene;
