#include "VORN_RT/scenes/VS_Name.h"

TVyrNameScene* VyrNameScene = nullptr;

void TVyrNameScene::Reset() {
    TVyrScene::Reset();
}

void TVyrNameScene::Update() {}

void TVyrNameScene::Draw() {}
