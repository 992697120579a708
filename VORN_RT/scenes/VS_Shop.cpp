#include "VORN_RT/scenes/VS_Shop.h"

TVyrShopScene* VyrShopScene = nullptr;

void TVyrShopScene::Reset() {
    TVyrScene::Reset();
}

void TVyrShopScene::Update() {}

void TVyrShopScene::Draw() {}
