#include "VORN_RT/scenes/VS_Menu.h"

#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"
#include "VORN_RT/scenes/VS_MenuStatus.h"

TVyrMenuScene* VyrMenuScene = nullptr;

// ---- the party window

void TVyrMenuStatusWindow1::SetupParty() {}

void TVyrMenuStatusWindow1::Draw() { TVyrWindow::Draw(); }

// ---- the quit question

TVyrEndWindow::TVyrEndWindow() : QuestionWindow(std::make_unique<TVyrWindow>()) {}

TVyrEndWindow::~TVyrEndWindow() = default;

void TVyrEndWindow::SetupChoices() {}

void TVyrEndWindow::Hide() {
    QuestionWindow->Hide();
    TVyrWindow::Hide();
}

void TVyrEndWindow::Update() {
    QuestionWindow->Update();
    TVyrWindow::Update();
}

void TVyrEndWindow::Draw() {
    QuestionWindow->Draw();
    TVyrWindow::Draw();
}

// ---- the scene

TVyrMenuScene::TVyrMenuScene()
    : CommandWindow(std::make_unique<TVyrWindow>()),
      GoldWindow(std::make_unique<TVyrGoldWindow>()),
      PartyWindow(std::make_unique<TVyrMenuStatusWindow1>()),
      TargetWindow(std::make_unique<TVyrMenuStatusWindow2>()),
      ItemWindow(std::make_unique<TVyrItemWindow>()),
      SkillWindow(std::make_unique<TVyrSkillWindow>()),
      TeleportWindow(std::make_unique<TVyrTeleportWindow>()),
      EquipWindow(std::make_unique<TVyrEquipWindow>()),
      EndWindow(std::make_unique<TVyrEndWindow>()),
      StatusWindow(std::make_unique<TVyrStatusViewWindow>()),
      OrderWindow(std::make_unique<TVyrSortWindow>()) {}

TVyrMenuScene::~TVyrMenuScene() {
    CommandWindow.reset();
    GoldWindow.reset();
    PartyWindow.reset();
    TargetWindow.reset();
    ItemWindow.reset();
    SkillWindow.reset();
    TeleportWindow.reset();
    EquipWindow.reset();
    EndWindow.reset();
    StatusWindow.reset();
    OrderWindow.reset();
}

void TVyrMenuScene::Reset() { TVyrScene::Reset(); }

void TVyrMenuScene::Update() {
    if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrMenuScene::Draw() {}

void TVyrMenuScene::Open() {}
void TVyrMenuScene::Close() {}
void TVyrMenuScene::CloseFast() {}
void TVyrMenuScene::BackToCommands() {}
void TVyrMenuScene::ClearToBackground() {}
void TVyrMenuScene::BuildCommandList() {}
void TVyrMenuScene::UpdateCommands() {}
void TVyrMenuScene::UpdateQuit() {}
int32_t TVyrMenuScene::CommandCount() { return 0; }
int32_t TVyrMenuScene::CommandCode(int32_t) { return 0; }
TVyrgPlayerItem* TVyrMenuScene::Member() const { return nullptr; }
void TVyrMenuScene::ChangeRow() {}

// ---- sub-states 1-5: VS_MenuUse.cpp

TVyrMenuStatusWindow2::TVyrMenuStatusWindow2()
    : NameWindow(std::make_unique<TVyrWindow>()), CountWindow(std::make_unique<TVyrWindow>()) {}
TVyrMenuStatusWindow2::~TVyrMenuStatusWindow2() = default;
void TVyrMenuStatusWindow2::SetupTargets() {}
void TVyrMenuStatusWindow2::Refresh() { TVyrWindow::Refresh(); }
void TVyrMenuStatusWindow2::Hide() {
    NameWindow->Hide();
    CountWindow->Hide();
    TVyrWindow::Hide();
}
void TVyrMenuStatusWindow2::Draw() { TVyrWindow::Draw(); }
void TVyrTeleportWindow::SetupList() {}
void TVyrTeleportWindow::DrawItem(int32_t, int32_t, int32_t) {}
void TVyrMenuScene::UpdateItemList() {}
void TVyrMenuScene::UpdateItemTarget() {}
void TVyrMenuScene::UpdateSkillList() {}
void TVyrMenuScene::UpdateSkillTarget() {}
void TVyrMenuScene::UpdateTeleport() {}
void TVyrMenuScene::OpenItemList() {}
void TVyrMenuScene::OpenItemTarget() {}
void TVyrMenuScene::ReturnToItemList() {}
void TVyrMenuScene::OpenSkillList() {}
void TVyrMenuScene::OpenSkillTarget() {}
void TVyrMenuScene::ReturnToSkillList() {}
void TVyrMenuScene::OpenTeleport() {}
void TVyrMenuScene::UseItemOnTarget() {}
bool TVyrMenuScene::ApplyMedicine(TVyrgPlayerItem&) { return false; }
void TVyrMenuScene::UseSkill() {}
bool TVyrMenuScene::ApplySkill(TVyrgPlayerItem&, TVyrgPlayerItem&) { return false; }
void TVyrMenuScene::UseSpecialSkill() {}
void TVyrMenuScene::RefreshItemHeader() {}
void TVyrMenuScene::RefreshSkillHeader() {}
