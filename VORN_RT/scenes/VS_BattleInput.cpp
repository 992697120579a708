#include "VORN_RT/scenes/VS_Battle.h"

int32_t TVyrBattleScene::Layout() { return 0; }
bool TVyrBattleScene::SmallWindows() { return false; }
int32_t TVyrBattleScene::FrontRow() const { return 0; }
TVyrgPlayerItem* TVyrBattleScene::CommandedActor() const { return nullptr; }
bool TVyrBattleScene::CanEscape() const { return EscapeAllowed; }
bool TVyrBattleScene::CanActorEscape() const { return EscapeAllowed; }
void TVyrBattleScene::OpenPartyCommand() {}
void TVyrBattleScene::SlideWindowsOut() {}
void TVyrBattleScene::SlideWindowsIn() {}
void TVyrBattleScene::PlaceCommandWindow(int32_t, int32_t, int32_t) {}
void TVyrBattleScene::BeginActiveTime() {}
void TVyrBattleScene::PreviewCommandWindow() {}
void TVyrBattleScene::OpenActorCommand(int32_t) {}
bool TVyrBattleScene::SelectEnemyTarget() { return false; }
bool TVyrBattleScene::SelectAllyTarget() { return false; }
bool TVyrBattleScene::SelectSkill(int32_t) { return false; }
bool TVyrBattleScene::SelectSkillTarget(int32_t) { return false; }
bool TVyrBattleScene::SelectItem() { return false; }
bool TVyrBattleScene::SelectItemTarget(int32_t) { return false; }
void TVyrBattleScene::CommitActorAction(int32_t) {}
