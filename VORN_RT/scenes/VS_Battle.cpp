#include "VORN_RT/scenes/VS_Battle.h"

TVyrBattleScene* VyrBattleScene = nullptr;

void TVyrBattleScene::Reset() {
    TVyrScene::Reset();
    MonsterGroupId = 0;
    BackgroundMode = 0;
    Condition = 0;
    TerrainId = 0;
    BackdropName.clear();
    EscapeAllowed = false;
}

void TVyrBattleScene::Update() {}

void TVyrBattleScene::Draw() {}
