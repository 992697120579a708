#include "VORN_RT/scenes/VS_SaveFile.h"

TVyrSaveFileScene* VyrSaveFileScene = nullptr;

void TVyrSaveFileScene::Reset() {
    TVyrScene::Reset();
}

void TVyrSaveFileScene::Update() {}

void TVyrSaveFileScene::Draw() {}
