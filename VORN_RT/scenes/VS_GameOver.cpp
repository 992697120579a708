/*
 * Shows the game-over picture until a key is pressed, then fades out and resets the program's
 * state through NimbraDraw. The picture is loaded on the first Update, not at construction, and
 * Draw paints nothing before that.
 */
#include "VORN_RT/scenes/VS_GameOver.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"

TVyrGameOverScene* VyrGameOverScene = nullptr;

namespace {
// Either bit of Triggered is enough.
constexpr uint32_t kDecisionOrCancel = (1u << 4) | (1u << 5);
}

TVyrGameOverScene::TVyrGameOverScene() { TVyrGameOverScene::Reset(); }

void TVyrGameOverScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    Picture.FreePixels();
}

void TVyrGameOverScene::Start() {
    Picture.SetSize(320, 240);
    const std::string name = VyrSystem ? VyrSystem->GameOverGraphic : std::string();
    Picture.LoadFromFile(FindAssetFile(name, "GameOver", ImageExtensions), true);
    Started = true;
    // The fade ends with an input flush: presses made while it runs are gone.
    FadeIn(1);
}

void TVyrGameOverScene::Update() {
    if (!Started) Start();
    if (!MultiInput || (MultiInput->Triggered & kDecisionOrCancel) == 0) return;
    FadeOut(1);
    // Frees the picture and clears Started, so the next game over loads and fades in afresh.
    Reset();
    NimbraDraw->Reset();
}

void TVyrGameOverScene::Draw() {
    if (!Started) return;
    TNimbraBoard& screen = Screen();
    screen.FillRect(Rect(0, 0, 320, 240), 0);
    screen.DrawSheet(0, 0, Picture, Picture.GetBounds());
}
