#pragma once
// The map scene. So far it runs and draws the message window and draws the
// timers; the map world's steps join it with their own units.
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
    void DrawTimers();

    bool forceDraw_ = false;
};

extern TVyrFieldScene* VyrFieldScene;
