#include "VORN_RT/scenes/VS_Menu.h"

#include "VORN_RT/game/VGD_System.h"

TVyrMenuScene* VyrMenuScene = nullptr;

void TVyrMenuScene::Reset() {
    TVyrScene::Reset();
}

void TVyrMenuScene::Update() {
    if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrMenuScene::Draw() {}
