#include "VORN_RT/scenes/VS_Title.h"

TVyrTitleScene* VyrTitleScene = nullptr;

void TVyrTitleScene::Reset() {
    TVyrScene::Reset();
}

void TVyrTitleScene::Update() {}

void TVyrTitleScene::Draw() {}
