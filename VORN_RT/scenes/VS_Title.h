#pragma once
// The title scene. Until it has its own screens it starts a new game at
// once: the party stands on the start map and the map scene takes over.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrTitleScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
};

extern TVyrTitleScene* VyrTitleScene;
