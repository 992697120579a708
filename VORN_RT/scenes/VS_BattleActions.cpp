#include "VORN_RT/scenes/VS_Battle.h"

#include "VORN_RT/game/VGD_Unit.h"

bool TVyrBattleScene::ExecuteAction(TVyrgUnitItem& battler) {
    (void)battler;
    return true;
}
