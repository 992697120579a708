#include "VORN_RT/scenes/VS_Title.h"

#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_System.h"

TVyrTitleScene* VyrTitleScene = nullptr;

void TVyrTitleScene::Reset() {
    TVyrScene::Reset();
}

void TVyrTitleScene::Update() {
    if (!VyrgSaveData || !VyrgSystem) return;
    VyrgSystem->SceneId = TVyrgSystem::sceneMap;
    VyrgSaveData->NewGame();
}

void TVyrTitleScene::Draw() {}
