#include "VORN_RT/scenes/VS_Menu.h"

TVyrMenuScene* VyrMenuScene = nullptr;

void TVyrMenuScene::Reset() {
    TVyrScene::Reset();
}

void TVyrMenuScene::Update() {}

void TVyrMenuScene::Draw() {}
