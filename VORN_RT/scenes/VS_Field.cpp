#include "VORN_RT/scenes/VS_Field.h"

TVyrFieldScene* VyrFieldScene = nullptr;

void TVyrFieldScene::Reset() {
    TVyrScene::Reset();
    forceDraw_ = false;
}

void TVyrFieldScene::Update() {}

void TVyrFieldScene::Draw() {}
