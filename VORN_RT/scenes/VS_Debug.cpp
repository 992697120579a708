#include "VORN_RT/scenes/VS_Debug.h"

TVyrDebugScene* VyrDebugScene = nullptr;

void TVyrDebugScene::Reset() {
    TVyrScene::Reset();
}

void TVyrDebugScene::Update() {}

void TVyrDebugScene::Draw() {}
