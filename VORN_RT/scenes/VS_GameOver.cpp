#include "VORN_RT/scenes/VS_GameOver.h"

TVyrGameOverScene* VyrGameOverScene = nullptr;

void TVyrGameOverScene::Reset() {
    TVyrScene::Reset();
}

void TVyrGameOverScene::Update() {}

void TVyrGameOverScene::Draw() {}
