#include "VORN_RT/scenes/VS_Debug.h"

#include "VORN_RT/game/VGD_System.h"

TVyrDebugScene* VyrDebugScene = nullptr;

void TVyrDebugScene::Reset() {
    TVyrScene::Reset();
}

void TVyrDebugScene::Update() {
    if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrDebugScene::Draw() {}
