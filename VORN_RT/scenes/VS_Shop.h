#pragma once
// The shop scene. It does nothing yet: its update and its picture come
// with its own screens.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrShopScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
};

extern TVyrShopScene* VyrShopScene;
