#pragma once
// The map scene. It does nothing yet: its update and its picture come
// with its own screens.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrFieldScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // The frame loop draws a lagging frame anyway while this is set.
    bool ForceDraw() const { return forceDraw_; }

private:
    bool forceDraw_ = false;
};

extern TVyrFieldScene* VyrFieldScene;
