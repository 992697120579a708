#pragma once
// The game-over scene: the game-over picture faded in slowly, kept until
// decision or cancel is newly pressed, then faded out, and the whole program
// goes back to the title through the drawing component's reset. The music
// the caller started plays on until that reset stops it.
#include "VORN_RT/scenes/VS_Base.h"

class TVyrGameOverScene : public TVyrScene {
public:
    TVyrGameOverScene();
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    bool Started = false;
    TNimbraSheet Picture;

private:
    void Start();
};

extern TVyrGameOverScene* VyrGameOverScene;
