#pragma once
// The map scene: once per frame it advances the map world (the walkers and
// map events with their parallel processes, the timers, the map
// interpreter, the message window) and draws the map picture. So far the
// picture is the cleared screen with the message window and the visible
// timers; the tiles, walkers, other windows and teleports come with the
// scene's own screens.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrFieldScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
    // Game over when the party is not empty and every member is dead: on the
    // map the message window closes first while the map keeps running.
    void CheckGameOver();

    // The frame loop draws a lagging frame anyway while this is set.
    bool ForceDraw() const { return forceDraw_; }

    // The scene has faded in since its last reset.
    bool Started = false;

private:
    bool forceDraw_ = false;
};

extern TVyrFieldScene* VyrFieldScene;
