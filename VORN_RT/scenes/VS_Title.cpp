#include "VORN_RT/scenes/VS_Title.h"

#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_System.h"

TVyrTitleScene* VyrTitleScene = nullptr;

void TVyrTitleScene::Reset() {
    TVyrScene::Reset();
}

void TVyrTitleScene::Update() {
    if (!VyrgParty || !VyrgMap || !VyrgSystem || !VyrMapTree) return;
    const TVyrMapStartPosition& start = VyrMapTree->StartPosition;
    // The place first, then the map it names is entered.
    VyrgParty->TVyrgCharacter::SetPosition(start.MapOf(0), start.XOf(0), start.YOf(0));
    VyrgMap->EnterMap(true);
    VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrTitleScene::Draw() {}
