#pragma once
// The title scene, which opens every game: once per run the built-in logo,
// then the title picture with its music and a window of three choices (new
// game, continue, quit). New game starts at the start position on the map,
// continue hands over to the load screen when some slot holds a save, quit
// closes the program. Without the title screen (the "HideTitle" word) only
// the choice window shows.
#include <memory>

#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

class TVyrTitleScene : public TVyrScene {
public:
    TVyrTitleScene();
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    bool Started = false;
    // After a reset; false once the title was left (back from the load screen).
    bool FirstEntry = true;
    bool ContinueEnabled = false;
    TNimbraSheet Picture;
    std::unique_ptr<TVyrWindow> ChoiceWindow;

private:
    void Start();
    void ShowLogoScreen();
    void Leave();
};

extern TVyrTitleScene* VyrTitleScene;
