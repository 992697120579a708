#include "VORN_RT/scenes/VS_Battle.h"

TVyrBattleScene* VyrBattleScene = nullptr;

void TVyrBattleScene::Reset() {
    TVyrScene::Reset();
    ResetSetup();
    EnemiesMayAct = 1;
}

void TVyrBattleScene::Update() {}

void TVyrBattleScene::Draw() {}
