/*
 * Runs the menu scene: its life from opening to leaving, the command list, the party window and
 * the quit question. The first Update after a Reset opens the menu; from then on SubState decides
 * which handler Update runs and which windows Draw shows. In the command sub-state input belongs
 * to the command list or to the party window, and CommandWindow->InputEnabled tells which.
 * Sub-states open between two fades and come back through BackToCommands, while Leave resets the
 * scene and hands control to the map.
 */
#include "VORN_RT/scenes/VS_Menu.h"

#include <algorithm>
#include <cstdio>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"
#include "VORN_RT/scenes/VS_MenuStatus.h"
#include "VORN_RT/scenes/VS_SaveFile.h"

TVyrMenuScene* VyrMenuScene = nullptr;

namespace {

constexpr uint32_t kDecision = 1u << 4, kCancel = 1u << 5;

uint32_t Triggered() { return MultiInput ? MultiInput->Triggered : 0; }

int32_t MemberCount() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

TVyrgPlayerItem* MemberAt(int32_t position) { return VyrgPartyInfo ? VyrgPartyInfo->GetMember(position) : nullptr; }

// Empty terms stand in while there is no vocabulary, so the windows can still be laid out.
const TVyrVocabulary& Terms() {
    static const TVyrVocabulary none;
    return VyrVocabulary ? *VyrVocabulary : none;
}

// A window wide enough for Bytes bytes of text; the terms come from the
// database, and a window wider than the screen would show no more of them.
int32_t TextWindowWidth(size_t bytes) {
    // Six pixels a byte plus 16 for the margins: 10 bytes give 76, and from 51 bytes on the cap of
    // 320 holds. Capping before the cast keeps a long text from giving a negative width.
    return static_cast<int32_t>(std::min<uint64_t>(uint64_t{bytes} * 6 + 16, 320));
}

}  // namespace

// ---- the party window

void TVyrMenuStatusWindow1::SetupParty() {
    Hide();
    Setup(88, 0, 232, 240, false);
    const TVyrVocabulary& terms = Terms();
    const int32_t members = MemberCount();
    for (int32_t i = 0; i < members; ++i) {
        const TVyrgPlayerItem* m = MemberAt(i);
        if (!m) continue;
        // y0 is the top of the member's row: the third member (i = 2) has y0 = 116, so its name
        // stands at y 124 and its experience at 156.
        const int32_t y0 = TVyrMenuScene::kRowHeight * i;
        auto number = TVyrMenuScene::Formatted;
        DrawText(64, y0 + 8, m->GetName(), 0, true);
        DrawText(152, y0 + 8, m->GetTitle(), 0, true);
        DrawText(64, y0 + 24, terms.LevelShort, 1, true);
        DrawText(158, y0 + 24, terms.HpShort, 1, true);
        DrawText(158, y0 + 40, terms.SpShort, 1, true);
        DrawText(76, y0 + 24, number("%2d", m->GetLevel()), 0, true);
        DrawText(106, y0 + 24, m->TopConditionName(), m->TopConditionColor(), true);
        // At the highest level there is no next threshold, so dashes of the same width fill the
        // place.
        const std::string experience = m->GetLevel() < m->MaxLevel()
                                           ? number("%7d", m->GetExp()) + "/" + number("%7d", m->NextLevelExp())
                                           : "-------/-------";
        DrawText(64, y0 + 40, experience, 0, true);
        DrawText(170, y0 + 24, number("%4d", m->Hp), m->HpColor(), true);
        DrawText(170, y0 + 40, number("%4d", m->Sp), m->SpColor(), true);
        DrawText(194, y0 + 24, number("/%4d", m->MaxHp()), 0, true);
        DrawText(194, y0 + 40, number("/%4d", m->MaxSp()), 0, true);
    }
    ItemLeft = 64;
    CursorWidth = 160;
    CursorHeight = 48;
    RowHeight = TVyrMenuScene::kRowHeight;
    VisibleRows = ItemCount = members;
}

// The faces go onto the screen after the window has drawn itself, so they lie on top of it. Row is
// read anew each frame, so ChangeRow shows its effect without another SetupParty.
void TVyrMenuStatusWindow1::Draw() {
    TVyrWindow::Draw();
    if (!IsCreated() || !VyrgPartyInfo) return;
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (!screen) return;
    const int32_t members = std::min(MemberCount(), TVyrgPartyInfo::kMaxMembers);
    for (int32_t i = 0; i < members; ++i) {
        const TVyrgPlayerItem* m = MemberAt(i);
        if (!m) continue;
        VyrgPartyInfo->DrawFace(*screen, i, X + (m->Row == 0 ? 4 : 12), Y + TVyrMenuScene::kRowHeight * i + 8);
    }
}

// ---- the quit question

TVyrEndWindow::TVyrEndWindow() : QuestionWindow(std::make_unique<TVyrWindow>()) {}

TVyrEndWindow::~TVyrEndWindow() = default;

// Both windows are centred on x = 160: a question of 20 bytes is 136 pixels wide and starts at 92.
// The answer window fits the longer answer. Yes must stay in row 0, because UpdateQuit takes any
// other index as no.
void TVyrEndWindow::SetupChoices() {
    const TVyrVocabulary& terms = Terms();
    const int32_t question = TextWindowWidth(terms.EndQuestion.size());
    QuestionWindow->Setup(160 - question / 2, 72, question, 32, false);
    QuestionWindow->DrawText(8, 8, terms.EndQuestion, 0, true);
    const int32_t answers = TextWindowWidth(std::max(terms.EndYes.size(), terms.EndNo.size()));
    Setup(160 - answers / 2, 120, answers, 48, false);
    DrawText(8, 8, terms.EndYes, 0, true);
    DrawText(8, 24, terms.EndNo, 0, true);
    SetInputEnabled(true);
}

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

// Defined here because unique_ptr needs the complete window types to delete them, and the header
// only forward-declares some of them.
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

bool TVyrMenuScene::DecisionPressed() { return (Triggered() & kDecision) != 0; }

bool TVyrMenuScene::CancelPressed() { return (Triggered() & kCancel) != 0; }

void TVyrMenuScene::PlayDecision() {
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->DecisionSound());
}

void TVyrMenuScene::PlayCancel() {
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->CancelSound());
}

void TVyrMenuScene::PlayBuzzer() {
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->BuzzerSound());
}

std::string TVyrMenuScene::Formatted(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Clearing Started makes Draw show nothing and the next Update open the menu again. SubState and
// the saved list positions are left as they are.
void TVyrMenuScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    for (TVyrWindow* w : std::initializer_list<TVyrWindow*>{
             CommandWindow.get(), GoldWindow.get(), PartyWindow.get(), TargetWindow.get(), ItemWindow.get(),
             SkillWindow.get(), TeleportWindow.get(), EquipWindow.get(), EndWindow.get(), StatusWindow.get(),
             OrderWindow.get()})
        w->Hide();
}

void TVyrMenuScene::Update() {
    // Open leaves SubState at ssCommands, so the command handler already runs within this same
    // call.
    if (!Started) Open();
    switch (SubState) {
    case ssCommands: UpdateCommands(); break;
    case ssItemList: UpdateItemList(); break;
    case ssItemTarget: UpdateItemTarget(); break;
    case ssSkillList: UpdateSkillList(); break;
    case ssSkillTarget: UpdateSkillTarget(); break;
    case ssTeleport: UpdateTeleport(); break;
    case ssEquipment: UpdateEquipment(); break;
    case ssQuit: UpdateQuit(); break;
    case ssStatus: UpdateStatus(); break;
    case ssOrder: UpdateOrder(); break;
    default: break;
    }
}

void TVyrMenuScene::Draw() {
    if (!Started) return;
    Screen().FillRect(Rect(0, 0, 320, 240), VyrgSystem->Graphic().BackgroundColor());
    switch (SubState) {
    case ssItemList: ItemWindow->Draw(); break;
    case ssItemTarget:
    case ssSkillTarget: TargetWindow->Draw(); break;
    case ssSkillList: SkillWindow->Draw(); break;
    case ssTeleport: TeleportWindow->Draw(); break;
    case ssEquipment: EquipWindow->Draw(); break;
    case ssQuit: EndWindow->Draw(); break;
    case ssStatus:
        StatusWindow->Draw();
        GoldWindow->Draw();
        break;
    case ssOrder: OrderWindow->Draw(); break;
    default:
        CommandWindow->Draw();
        GoldWindow->Draw();
        PartyWindow->Draw();
        break;
    }
}

int32_t TVyrMenuScene::CommandCount() { return VyrSystem ? std::clamp(VyrSystem->MenuCommandCount, 0, kMaxCommands) : 0; }

int32_t TVyrMenuScene::CommandCode(int32_t row) {
    return row >= 0 && row < CommandCount() ? VyrSystem->GetMenuCommand(row) : 0;
}

TVyrgPlayerItem* TVyrMenuScene::Member() const { return MemberAt(PartyWindow->Index); }

// Reset hides windows left from an earlier visit before they are set up again. Started must be
// true before FadeIn, since Draw returns at once without it.
void TVyrMenuScene::Open() {
    Reset();
    Screen().Clear();
    Present();
    SubState = ssCommands;
    Started = true;
    // One 16-pixel row for each command, one for quitting and 16 for the borders: 5 commands give
    // 112, the cap of 13 gives 240.
    CommandWindow->Setup(0, 0, 88, CommandCount() * 16 + 32, false);
    GoldWindow->SetupAndRefresh(0, 208, 88, 32, false);
    PartyWindow->SetupParty();
    BuildCommandList();
    // The flag is cleared as it is used, so a visit to the save screen affects one opening of the
    // menu.
    if (VyrSaveFileScene && VyrSaveFileScene->FromMenu) {
        CommandWindow->SetIndex(0);
        VyrSaveFileScene->FromMenu = false;
    }
    FadeIn(20);
}

// The grey colour follows the party size and SaveAllowed checks in UpdateCommands, so a change to
// either place needs the same change in the other. Saving, ordering and the gauge mode replace the
// empty-party rule with their own.
void TVyrMenuScene::BuildCommandList() {
    const TVyrVocabulary& terms = Terms();
    const bool empty = MemberCount() == 0;
    const int32_t n = CommandCount();
    for (int32_t i = 0; i < n; ++i) {
        const std::string* label = nullptr;
        bool grey = empty;
        switch (CommandCode(i)) {
        case mcItem: label = &terms.MenuItem; break;
        case mcSkill: label = &terms.MenuSkill; break;
        case mcEquipment: label = &terms.MenuEquipment; break;
        case mcSave:
            label = &terms.MenuSave;
            grey = VyrgSystem->SaveAllowed == 0;
            break;
        case mcStatus: label = &terms.MenuStatus; break;
        case mcRow: label = &terms.MenuRow; break;
        case mcOrder:
            label = &terms.MenuOrder;
            grey = MemberCount() < 2;
            break;
        case mcGaugeWait:
            label = VyrgSystem->GaugeWaitMode ? &terms.WaitOn : &terms.WaitOff;
            grey = false;
            break;
        default: break;
        }
        // An unknown code draws nothing but keeps its row, so row numbers still match CommandCode.
        if (label) CommandWindow->DrawText(8, i * 16 + 8, *label, grey ? 3 : 0, true);
    }
    CommandWindow->DrawText(8, n * 16 + 8, terms.MenuQuit, 0, true);
    CommandWindow->SetInputEnabled(true);
}

void TVyrMenuScene::Close() { Leave(20); }

void TVyrMenuScene::CloseFast() { Leave(4); }

// The windows are hidden only once the screen is faded and cleared. The scene id becomes the map
// at the very end, so a caller that wants another scene must set it afterwards.
void TVyrMenuScene::Leave(double fadeStep) {
    FadeOut(fadeStep);
    Screen().Clear();
    Present();
    Reset();
    VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

void TVyrMenuScene::ClearToBackground() {
    Screen().FillRect(Rect(0, 0, 320, 240), VyrgSystem->Graphic().BackgroundColor());
    Present();
}

// The old windows give way to the new ones while the screen is dark. Setup runs before this
// returns, so a lambda may capture the caller's locals by reference.
void TVyrMenuScene::OpenSubState(uint8_t state, const std::function<void()>& setup) {
    FadeOut(20);
    ClearToBackground();
    SubState = state;
    setup();
    FadeIn(20);
}

// The party window's texts are drawn once at set-up, so they are drawn anew here in case HP, SP,
// conditions or the order of members changed in the sub-state.
void TVyrMenuScene::BackToCommands() {
    FadeOut(20);
    SubState = ssCommands;
    TargetWindow->Hide();
    PartyWindow->SetupParty();
    FadeIn(20);
}

void TVyrMenuScene::OpenQuit() {
    OpenSubState(ssQuit, [this] { EndWindow->SetupChoices(); });
}

// Works in two stages. While the command window has input, a decision runs a command at once or,
// for skill, equipment, status and row, passes input to the party window. Later frames then take
// the member from the party cursor and the command from the command cursor.
void TVyrMenuScene::UpdateCommands() {
    CommandWindow->Update();
    PartyWindow->Update();
    if (CommandWindow->InputEnabled) {
        if (DecisionPressed()) {
            const int32_t i = CommandWindow->Index;
            // The last row is the quit row: of six rows, index 5 quits.
            if (i >= CommandWindow->ItemCount - 1) {
                PlayDecision();
                OpenQuit();
                return;
            }
            const int32_t code = CommandCode(i);
            const bool empty = MemberCount() == 0;
            switch (code) {
            case mcItem:
                if (empty) return PlayBuzzer();
                PlayDecision();
                OpenItemList();
                return;
            case mcSkill:
            case mcEquipment:
            case mcStatus:
            case mcRow:
                if (empty) return PlayBuzzer();
                PlayDecision();
                CommandWindow->SetInputEnabled(false);
                PartyWindow->SetInputEnabled(true);
                PartyWindow->SetIndex(0);
                return;
            case mcOrder:
                if (MemberCount() < 2) return PlayBuzzer();
                PlayDecision();
                OpenOrder();
                return;
            case mcSave:
                if (VyrgSystem->SaveAllowed == 0 || !VyrSaveFileScene) return PlayBuzzer();
                PlayDecision();
                Close();
                // Close has just set the scene id to the map, so the save scene must be chosen
                // after it.
                VyrgSystem->SceneId = TVyrgSystem::sceneSaveFile;
                VyrSaveFileScene->SaveMode = VyrSaveFileScene->FromMenu = true;
                return;
            case mcGaugeWait:
                PlayDecision();
                // The mode must hold 0 or 1 for this to flip it; the list is then redrawn with the
                // other label.
                VyrgSystem->GaugeWaitMode = static_cast<uint8_t>(1 - VyrgSystem->GaugeWaitMode);
                CommandWindow->Refresh();
                BuildCommandList();
                return;
            default: return;
            }
        }
        if (CancelPressed()) {
            PlayCancel();
            Close();
        }
        return;
    }
    const int32_t code = CommandCode(CommandWindow->Index);
    if (DecisionPressed()) {
        TVyrgPlayerItem* member = Member();
        // The early return leaves input with the party window, so another member can be chosen.
        if (code == mcSkill && (!member || !member->CanAct())) return PlayBuzzer();
        PlayDecision();
        switch (code) {
        case mcSkill: OpenSkillList(); break;
        case mcEquipment: OpenEquipment(); break;
        case mcStatus: OpenStatus(); break;
        case mcRow: ChangeRow(); break;
        default: break;
        }
    } else if (CancelPressed()) {
        PlayCancel();
    } else {
        return;
    }
    // Reached after an action as well as after a cancel. BackToCommands does not touch input, so
    // the command list must get it back here, before a sub-state returns.
    CommandWindow->SetInputEnabled(true);
    PartyWindow->SetActive(false);
}

// Once a member stands in front, at least one always does after this. With two in front, a front
// member goes to 1 and a back member to 0; with one in front, that member stays at 0 and a back
// member joins it. Row and BattleRow are set together so they agree.
void TVyrMenuScene::ChangeRow() {
    TVyrgPlayerItem* member = Member();
    if (!member) return;
    int32_t front = 0;
    for (int32_t i = 0; i < MemberCount(); ++i)
        if (const TVyrgPlayerItem* m = MemberAt(i); m && m->Row == 0) ++front;
    const int32_t row = front < 2 ? 0 : (member->Row == 0 ? 1 : 0);
    member->Row = member->BattleRow = row;
}

void TVyrMenuScene::UpdateQuit() {
    EndWindow->Update();
    if (DecisionPressed()) {
        PlayDecision();
        if (EndWindow->Index != 0) return BackToCommands();
        // The menu leaves first, hiding its windows and clearing Started; the drawing component's
        // reset comes last and takes the program to the title.
        VyrgSystem->FadeOutMusic(400);
        CloseFast();
        NimbraDraw->Reset();
    } else if (CancelPressed()) {
        PlayCancel();
        BackToCommands();
    }
}

