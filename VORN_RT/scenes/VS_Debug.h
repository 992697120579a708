#pragma once
// The debug scene. Until it has its own screens it hands straight back to
// the map on its first update, so opening it never ends in a black screen.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrDebugScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
};

extern TVyrDebugScene* VyrDebugScene;
