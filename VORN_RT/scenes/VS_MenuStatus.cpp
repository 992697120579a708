/*
 * Shows one actor's full status in a main panel with three sub-windows, and runs the screen where
 * the party is picked again in a new order. SetupActor stores the actor id first, because each
 * sub-window reads the actor back through its owner; paging repeats that call for the next member.
 * The order screen moves actor ids from one array to another as members are picked and leaves the
 * party itself alone until the choice is confirmed. The menu scene's handlers at the end open both
 * screens, update them, and go back to the commands on cancel or once the order window sets Done.
 */
#include "VORN_RT/scenes/VS_MenuStatus.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Job.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/resources/StringTable.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"

namespace {

// The party position of an actor; -1 outside the party.
int32_t PartyPosition(int32_t actorId) {
    // Without a party object the count is 0 and the result is -1, which the panel's Draw takes as
    // having no face to draw.
    const int32_t count = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (VyrgPartyInfo->MemberId(i) == actorId) return i;
    return -1;
}

std::string MemberName(int32_t position) {
    const TVyrgPlayerItem* member = VyrgPartyInfo ? VyrgPartyInfo->GetMember(position) : nullptr;
    return member ? member->GetName() : std::string();
}

}  // namespace

// ---- the status screen's sub-windows ----------------------------------------------------

void TVyrStatusViewHpWindow::SetupFor() {
    // The three sub-windows stack to the right of the panel: heights 64, 80 and 96 start at y 0,
    // 64 and 144 and fill 240 pixels. Changing one height means moving the windows below it.
    Setup(124, 0, 196, 64, false);
    TVyrWindow::Refresh();
    const TVyrgPlayerItem& actor = Owner.Actor();
    const TVyrVocabulary& terms = *VyrVocabulary;
    DrawText(8, 8, terms.Hp, 1, true);
    DrawText(8, 24, terms.Sp, 1, true);
    DrawText(8, 40, terms.Experience, 1, true);
    DrawText(74, 8, TVyrMenuScene::Formatted("%4d", actor.Hp), actor.HpColor(), true);
    DrawText(74, 24, TVyrMenuScene::Formatted("%4d", actor.Sp), actor.SpColor(), true);
    DrawText(98, 8, TVyrMenuScene::Formatted("/%7d", actor.MaxHp()), 0, true);
    DrawText(98, 24, TVyrMenuScene::Formatted("/%7d", actor.MaxSp()), 0, true);
    // At the highest level there is no next level to count towards, so dashes stand in. Both forms
    // are 15 characters wide for figures of up to seven digits, which keeps the column in place.
    const std::string exp = actor.GetLevel() < actor.MaxLevel()
                                ? TVyrMenuScene::Formatted("%7d", actor.GetExp()) + TVyrMenuScene::Formatted("/%7d", actor.NextLevelExp())
                                : std::string("-------/-------");
    DrawText(56, 40, exp, 0, true);
}

void TVyrStatusViewAbirityWindow::SetupFor() {
    Setup(124, 64, 196, 80, false);
    TVyrWindow::Refresh();
    const TVyrgPlayerItem& actor = Owner.Actor();
    const TVyrVocabulary& terms = *VyrVocabulary;
    // Labels and figures are paired by index alone, so both arrays must keep the same order.
    const std::string* labels[] = {&terms.Attack, &terms.Defence, &terms.Spirit, &terms.Agility};
    const int32_t figures[] = {actor.BattleAttack(), actor.BattleDefense(), actor.BattleSpirit(),
                               actor.BattleAgility()};
    for (int32_t row = 0; row < 4; ++row) {
        DrawText(8, 8 + 16 * row, *labels[row], 1, true);
        DrawText(74, 8 + 16 * row, TVyrMenuScene::Formatted("%4d", figures[row]), 0, true);
    }
}

void TVyrStatusViewEquipWindow::SetupFor() {
    Setup(124, 144, 196, 96, false);
    TVyrWindow::Refresh();
    DrawEquipmentSlots(*this, Owner.Actor());
}

// ---- the status panel -------------------------------------------------------------------

TVyrStatusViewWindow::TVyrStatusViewWindow()
    : HpWindow(std::make_unique<TVyrStatusViewHpWindow>(*this)),
      AbilityWindow(std::make_unique<TVyrStatusViewAbirityWindow>(*this)),
      EquipmentWindow(std::make_unique<TVyrStatusViewEquipWindow>(*this)) {}

TVyrgPlayerItem& TVyrStatusViewWindow::Actor() const { return VyrgPlayer->ItemById(ActorId); }

// The id must be stored before the three SetupFor calls, since each of them looks the actor up
// through Owner.Actor(). Their texts are drawn only here, so a change of actor, or of its figures,
// shows in them only after another call.
void TVyrStatusViewWindow::SetupActor(int32_t actorId) {
    ActorId = actorId;
    HpWindow->SetupFor();
    AbilityWindow->SetupFor();
    EquipmentWindow->SetupFor();
    Setup(0, 0, 124, 208, false);
    Refresh();
}

void TVyrStatusViewWindow::Update() {
    TVyrWindow::Update();
    if (!IsCreated()) return;
    // The callback captures this rather than a copy of the id, so SetupActor gets the value
    // ActorId holds when the callback runs.
    PageMember(ActorId, [this] {
        HpWindow->Refresh();
        AbilityWindow->Refresh();
        EquipmentWindow->Refresh();
        Refresh();
        SetupActor(ActorId);
    });
}

void TVyrStatusViewWindow::Draw() {
    TVyrWindow::Draw();
    HpWindow->Draw();
    AbilityWindow->Draw();
    EquipmentWindow->Draw();
    // The actor is looked up only for a created window; before the first SetupActor, ActorId is
    // still 0.
    if (!IsCreated()) return;
    const TVyrgPlayerItem& actor = Actor();
    DrawText(92, 8, LoadResString(actor.Row != 0 ? kBackRowText : kFrontRowText), 0, true);
    DrawText(8, 56, LoadResString(kNameCaptionText), 1, true);
    DrawText(44, 72, actor.GetName(), 0, true);
    DrawText(8, 88, LoadResString(kClassCaptionText), 1, true);
    // A class row the table lacks raises the table's error.
    if (actor.ClassId() > 0) DrawText(44, 104, VyrJob->FindByID(actor.ClassId()).Name, 0, true);
    DrawText(8, 120, LoadResString(kTitleCaptionText), 1, true);
    DrawText(44, 136, actor.GetTitle(), 0, true);
    DrawText(8, 152, LoadResString(kConditionCaptionText), 1, true);
    DrawText(44, 168, actor.TopConditionName(), actor.TopConditionColor(), true);
    DrawText(8, 184, VyrVocabulary->Level, 1, true);
    DrawText(74, 184, TVyrMenuScene::Formatted("%2d", actor.GetLevel()), 0, true);
    // The face goes straight onto the screen board and not into the window, hence the window's own
    // X and Y in the coordinates. An actor outside the party has position -1 and gets no face.
    const int32_t position = PartyPosition(ActorId);
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (position >= 0 && screen) VyrgPartyInfo->DrawFace(*screen, position, X + 8, Y + 8);
}

void TVyrStatusViewWindow::Hide() {
    HpWindow->Hide();
    AbilityWindow->Hide();
    EquipmentWindow->Hide();
    TVyrWindow::Hide();
}

// ---- the party order screen -------------------------------------------------------------

TVyrSortWindow::TVyrSortWindow()
    : ResultWindow(std::make_unique<TVyrWindow>()), ConfirmWindow(std::make_unique<TVyrWindow>()) {}

// The clamp to kPositions keeps every index below Members() inside the three fixed arrays,
// whatever the party reports.
int32_t TVyrSortWindow::Members() const {
    return VyrgPartyInfo ? std::clamp(VyrgPartyInfo->MemberCount(), 0, kPositions) : 0;
}

void TVyrSortWindow::SetupOrder() {
    // Done must be cleared on each opening; left over from the last visit, it would make
    // UpdateOrder close the screen after its first update.
    Done = false;
    ResultWindow->Setup(164, 48, 88, 80, false);
    Setup(68, 48, 88, 80, false);
    Restart();
}

// Slot i of Remaining belongs to party position i, and 0 marks a slot as empty or already chosen.
// ChosenFrom needs no clearing, because its entries are read only below ChosenCount.
void TVyrSortWindow::Restart() {
    ChosenCount = 0;
    const int32_t members = Members();
    for (int32_t i = 0; i < kPositions; ++i) {
        Remaining[static_cast<size_t>(i)] = i < members ? VyrgPartyInfo->MemberId(i) : 0;
        Chosen[static_cast<size_t>(i)] = 0;
    }
    ItemCount = members;
    SetIndex(0);
    SetInputEnabled(true);
}

void TVyrSortWindow::Confirm() {
    TVyrMenuScene::PlayDecision();
    // The party is emptied from the last position down, so a removal never shifts a member still
    // to be removed. The chosen ids are then added in picking order, which becomes the party
    // order.
    for (int32_t n = VyrgPartyInfo->MemberCount(); n > 0; --n) VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(n - 1));
    for (int32_t i = 0; i < ChosenCount; ++i) VyrgPartyInfo->AddMember(Chosen[static_cast<size_t>(i)]);
    if (VyrgParty) VyrgParty->RefreshGraphic();
    Done = true;
}

// Moves the id under the cursor to the end of Chosen. With ids 5, 7 and 9, picking row 2 first
// gives Chosen[0] = 9, ChosenFrom[0] = 2 and Remaining 5, 7, 0. A row already emptied sounds the
// buzzer.
void TVyrSortWindow::Pick() {
    if (Index < 0 || Index >= Members() || ChosenCount >= kPositions || Remaining[static_cast<size_t>(Index)] == 0) {
        TVyrMenuScene::PlayBuzzer();
        return;
    }
    TVyrMenuScene::PlayDecision();
    Refresh();
    ResultWindow->Refresh();
    const size_t c = static_cast<size_t>(ChosenCount);
    Chosen[c] = Remaining[static_cast<size_t>(Index)];
    ChosenFrom[c] = Index;
    Remaining[static_cast<size_t>(Index)] = 0;
    ChosenCount += 1;
    if (ChosenCount < Members()) return;
    // The last pick hands control to the confirmation window; until then the method has returned
    // above.
    SetActive(false);
    ConfirmWindow->Setup(120, 144, 80, 48, false);
    ConfirmWindow->DrawText(8, 8, LoadResString(kConfirmText), 0, true);
    ConfirmWindow->DrawText(8, 24, LoadResString(kRedoText), 0, true);
    ConfirmWindow->SetInputEnabled(true);
}

void TVyrSortWindow::TakeBack() {
    // With nothing left to take back, cancel leaves the screen and the party keeps its order.
    if (ChosenCount == 0) {
        Done = true;
        return;
    }
    TVyrMenuScene::PlayCancel();
    Refresh();
    ResultWindow->Refresh();
    ChosenCount -= 1;
    const size_t c = static_cast<size_t>(ChosenCount);
    // ChosenFrom gives back the row the member came from, so the list regains its earlier
    // arrangement, not just its earlier contents.
    Remaining[static_cast<size_t>(ChosenFrom[c])] = Chosen[c];
    Chosen[c] = 0;
    ResultWindow->Refresh();
}

// Unchosen names stay in their own rows and leave gaps, while chosen ones close up from the top.
// Both are looked up by party position, which holds because the party does not change before
// Confirm.
void TVyrSortWindow::DrawNames() {
    for (int32_t i = 0; i < Members(); ++i) {
        const size_t at = static_cast<size_t>(i);
        if (Remaining[at] > 0) DrawText(8, 16 * i + 8, MemberName(i), 0, true);
        if (i < ChosenCount && Chosen[at] > 0)
            ResultWindow->DrawText(8, 16 * i + 8, MemberName(ChosenFrom[at]), 0, true);
    }
}

void TVyrSortWindow::Update() {
    TVyrWindow::Update();
    const bool decision = TVyrMenuScene::DecisionPressed(), cancel = TVyrMenuScene::CancelPressed();
    // The two branches exclude each other, so the press that picks the last member cannot also
    // answer the confirmation in the same update.
    if (ConfirmWindow->InputEnabled) {
        ConfirmWindow->Update();
        if (decision && ConfirmWindow->Index == 0) {
            Confirm();
        } else if (decision || cancel) {
            // Cancel and the second choice do the same: both drop the whole selection and start
            // again, not just the last pick.
            TVyrMenuScene::PlayCancel();
            Refresh();
            ResultWindow->Refresh();
            ConfirmWindow->Hide();
            Restart();
        }
    } else if (InputEnabled) {
        if (decision)
            Pick();
        else if (cancel)
            TakeBack();
        DrawNames();
    }
}

void TVyrSortWindow::Draw() {
    TVyrWindow::Draw();
    ResultWindow->Draw();
    ConfirmWindow->Draw();
}

void TVyrSortWindow::Hide() {
    ResultWindow->Hide();
    ConfirmWindow->Hide();
    TVyrWindow::Hide();
}

// ---- the menu's sub-states 8 and 9 -----------------------------------------------------

void TVyrMenuScene::OpenStatus() {
    const TVyrgPlayerItem* member = Member();
    if (!member) return;
    OpenSubState(ssStatus, [&] {
        StatusWindow->SetupActor(member->Id);
        // The gold window is widened to 124 to match the panel above it; UpdateStatus sets it back
        // to 88 on leaving.
        GoldWindow->SetupAndRefresh(0, 208, 124, 32, false);
    });
}

void TVyrMenuScene::UpdateStatus() {
    StatusWindow->Update();
    if (!CancelPressed()) return;
    PlayCancel();
    StatusWindow->Hide();
    GoldWindow->SetupAndRefresh(0, 208, 88, 32, false);
    BackToCommands();
}

void TVyrMenuScene::OpenOrder() {
    OpenSubState(ssOrder, [&] { OrderWindow->SetupOrder(); });
}

void TVyrMenuScene::UpdateOrder() {
    OrderWindow->Update();
    if (!OrderWindow->Done) return;
    PartyWindow->Hide();
    OrderWindow->Hide();
    BackToCommands();
}
