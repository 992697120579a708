/*
 * Lets a party member's equipment be changed by trying candidates on in the member's real slots.
 * Input moves between the slot window and the candidate list: ChooseSlot takes a snapshot and
 * opens the list, Update puts the candidate under the cursor into the slot, and ChooseItem
 * restores the snapshot before it equips or gives up. The figure window compares the trial with
 * figures read while the real equipment was worn. The slot drawing and the paging are free
 * functions, so other member screens can use them.
 */
#include "VORN_RT/scenes/VS_MenuEquip.h"

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/scenes/VS_Menu.h"

namespace {

constexpr uint32_t kLeft = 1u << 1, kRight = 1u << 2;

uint32_t Triggered() { return MultiInput ? MultiInput->Triggered : 0; }

// Item names come from the table; an id it lacks raises the table's error.
const std::string& ItemName(int32_t id) { return VyrItem->FindByID(id).Name; }

}  // namespace

// ---- shared by the member screens ----------------------------------------------------

void DrawEquipmentSlots(TVyrWindow& window, const TVyrgPlayerItem& actor) {
    const TVyrVocabulary& terms = *VyrVocabulary;
    window.DrawText(8, 8, terms.Weapon, 1, true);
    window.DrawText(8, 24, actor.TwoWeapons ? terms.Weapon : terms.Shield, 1, true);
    window.DrawText(8, 40, terms.Armour, 1, true);
    window.DrawText(8, 56, terms.Helmet, 1, true);
    window.DrawText(8, 72, terms.Accessory, 1, true);
    // Slot order must match the label rows above: slot 4, the accessory, lands at y 72. An id of 0
    // leaves the place blank.
    for (int32_t slot = 0; slot < TVyrgPlayerItem::kSlots; ++slot) {
        const int32_t id = actor.EquipmentAt(slot);
        if (id > 0) window.DrawText(68, 16 * slot + 8, ItemName(id), 0, true);
    }
}

int32_t NeighbourMember(int32_t actorId, bool right) {
    const int32_t count = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    if (count <= 0) return actorId;
    int32_t position = 0;
    for (int32_t i = 0; i < count; ++i)
        if (VyrgPartyInfo->MemberId(i) == actorId) position = i;
    // Adding count - 1 steps back without a negative remainder: of 4 members, position 0 goes left
    // to 3, and position 3 goes right to 0.
    position = right ? (position + 1) % count : (position + count - 1) % count;
    return VyrgPartyInfo->MemberId(position);
}

// The caller's actorId is changed between the fades and before redraw, so redraw can read the new
// member from it. Right wins if both keys are pressed.
bool PageMember(int32_t& actorId, const std::function<void()>& redraw) {
    const uint32_t keys = Triggered();
    if ((keys & (kLeft | kRight)) == 0) return false;
    if (!VyrgPartyInfo || VyrgPartyInfo->MemberCount() < 2) return false;
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->CursorSound());
    if (VyrMenuScene) VyrMenuScene->FadeOut(20);
    actorId = NeighbourMember(actorId, (keys & kRight) != 0);
    redraw();
    if (VyrMenuScene) VyrMenuScene->FadeIn(20);
    return true;
}

// ---- the figure window ---------------------------------------------------------------

int32_t TVyrEquipSubWindow1::CompareColor(int32_t value, int32_t old) {
    if (value < old) return 3;
    if (value > old) return 2;
    return 0;
}

void TVyrEquipSubWindow1::SetupFor() {
    Setup(0, 32, 124, 96, false);
    Refresh();
}

// Takes the member's present figures as the old ones, so it must not run while a trial item stands
// in a slot, or the comparison would start from the trial.
void TVyrEquipSubWindow1::Refresh() {
    TVyrWindow::Refresh();
    const TVyrgPlayerItem& actor = Owner.Actor();
    OldAttack = actor.BattleAttack();
    OldDefense = actor.BattleDefense();
    OldSpirit = actor.BattleSpirit();
    OldAgility = actor.BattleAgility();
    const TVyrVocabulary& terms = *VyrVocabulary;
    DrawText(8, 8, actor.GetName(), 0, true);
    const std::string* labels[] = {&terms.Attack, &terms.Defence, &terms.Spirit, &terms.Agility};
    const int32_t old[] = {OldAttack, OldDefense, OldSpirit, OldAgility};
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t y = 24 + 16 * row;
        DrawText(8, y, *labels[row], 1, true);
        DrawText(56, y, TVyrMenuScene::Formatted("%4d", old[row]), 0, true);
        DrawText(80, y, "->", 1, true);
    }
    DrawNewValues();
}

void TVyrEquipSubWindow1::DrawNewValues() {
    if (!IsCreated()) return;
    // The column covers the four rows, 4 x 16 = 64 pixels, and is wiped first because each trial
    // draws over the last. Text starts at 92, so at six pixels a character a three-digit figure
    // fills 98 to 116.
    const TRect column = Bounds(98, 24, 18, 64);
    CopyToComposite(column.Left, column.Top, SkinSheet(), column);
    ContentsSheet().FillRect(column, 0);
    if (!Owner.InputEnabled) return;
    const TVyrgPlayerItem& actor = Owner.Actor();
    const int32_t now[] = {actor.BattleAttack(), actor.BattleDefense(), actor.BattleSpirit(), actor.BattleAgility()};
    const int32_t old[] = {OldAttack, OldDefense, OldSpirit, OldAgility};
    for (int32_t row = 0; row < 4; ++row)
        DrawText(92, 24 + 16 * row, TVyrMenuScene::Formatted("%4d", now[row]), CompareColor(now[row], old[row]), true);
}

// ---- the slot window -----------------------------------------------------------------

void TVyrEquipSubWindow2::SetupFor() {
    Setup(124, 32, 196, 96, false);
    Refresh();
}

void TVyrEquipSubWindow2::Refresh() {
    TVyrWindow::Refresh();
    DrawEquipmentSlots(*this, Owner.Actor());
}

// ---- the candidate list --------------------------------------------------------------

TVyrEquipWindow::TVyrEquipWindow()
    : HelpWindow(std::make_unique<TVyrHelpWindow>()),
      ParamWindow(std::make_unique<TVyrEquipSubWindow1>(*this)),
      SlotWindow(std::make_unique<TVyrEquipSubWindow2>(*this)) {}

TVyrgPlayerItem& TVyrEquipWindow::Actor() const { return VyrgPlayer->ItemById(ActorId); }

// ActorId comes first because the figure and slot windows read the member through it. The slot
// window gets input before the final Refresh, so the help line describes the worn item.
void TVyrEquipWindow::SetupActor(int32_t actorId) {
    ActorId = actorId;
    Columns = 2;
    Slot = 0;
    HelpWindow->Setup(0, 0, 320, 32, false);
    ParamWindow->SetupFor();
    SlotWindow->SetupFor();
    SlotWindow->SetInputEnabled(true);
    ParamWindow->Refresh();
    SlotWindow->Refresh();
    Setup(0, 128, 320, 112, false);
    Refresh();
}

void TVyrEquipWindow::Refresh() {
    TopRow = 0;
    Index = 0;
    const TVyrgPlayerItem& actor = Actor();
    ItemCount = actor.LockEquipment ? 0 : actor.CountEquippable(Slot);
    TVyrWindow::Refresh();
    UpdateHelp();
}

void TVyrEquipWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    const int32_t id = Actor().EquippableAt(Slot, item);
    if (id == 0) return;
    DrawText(x, y, ItemName(id), 0, false);
    DrawText(x + 120, y, TVyrMenuScene::Formatted(": %2d", VyrgPartyInfo ? VyrgPartyInfo->ItemCount(id) : 0), 0, false);
}

void TVyrEquipWindow::UpdateHelp() {
    const TVyrgPlayerItem& actor = Actor();
    int32_t id = 0;
    // Describes the worn item while the slots have input and the candidate under the cursor
    // otherwise; an empty slot or list clears the line.
    if (SlotWindow->InputEnabled)
        id = actor.EquipmentAt(Slot);
    else if (Index < ItemCount)
        id = actor.EquippableAt(Slot, Index);
    HelpWindow->SetText(id > 0 ? VyrItem->FindByID(id).Description : std::string());
}

void TVyrEquipWindow::RefreshAll() {
    ParamWindow->Refresh();
    SlotWindow->Refresh();
    Refresh();
}

// A locked member or a cursed item in the slot is refused before anything changes. Otherwise the
// snapshot is taken while the slots are still as worn, and PreviewIndex = -1 makes the next Update
// try on the first candidate.
void TVyrEquipWindow::ChooseSlot() {
    TVyrgPlayerItem& actor = Actor();
    const TVyrItemItem* held = VyrItem ? VyrItem->Find(actor.EquipmentAt(Slot)) : nullptr;
    if (actor.LockEquipment || (held && held->Cursed) || actor.LocksEquipment()) {
        TVyrMenuScene::PlayBuzzer();
        return;
    }
    TVyrMenuScene::PlayDecision();
    SavedEquipment = actor.EquipmentSnapshot();
    SlotWindow->SetInputEnabled(false);
    SetInputEnabled(true);
    PreviewIndex = -1;
}

void TVyrEquipWindow::ChooseItem(bool decided) {
    TVyrgPlayerItem& actor = Actor();
    if (decided)
        TVyrMenuScene::PlayDecision();
    else
        TVyrMenuScene::PlayCancel();
    SetActive(false);
    SlotWindow->SetInputEnabled(true);
    // The trial set stands in the slots: the real change starts from the
    // five ids as they were, exactly.
    actor.RestoreEquipment(SavedEquipment);
    if (decided) {
        // Index is read before RefreshAll sets it back to 0. RefreshAll also takes the new figures
        // as the old ones; after a cancel those still hold, so only the preview column is wiped.
        actor.Equip(Slot, actor.EquippableAt(Slot, Index));
        RefreshAll();
    } else {
        Refresh();
        ParamWindow->DrawNewValues();
    }
}

void TVyrEquipWindow::Update() {
    TVyrWindow::Update();
    if (!IsCreated()) return;
    UpdateHelp();
    SlotWindow->Update();
    TVyrgPlayerItem& actor = Actor();
    // Runs only when the cursor has moved. Restoring first undoes the previous trial, so moving
    // from candidate 2 to 5 compares 5 with the worn set and not with 2.
    if (InputEnabled && Index != PreviewIndex) {
        PreviewIndex = Index;
        actor.RestoreEquipment(SavedEquipment);
        actor.SetEquipmentRaw(Slot, actor.EquippableAt(Slot, Index));
        ParamWindow->DrawNewValues();
    }
    // Paging is possible only in this branch, when no trial is running, because SavedEquipment
    // belongs to the member it was taken from. The else below keeps the press that opened the list
    // from also choosing an item.
    if (SlotWindow->InputEnabled) {
        if (SlotWindow->Index != Slot && SlotWindow->Index >= 0 && SlotWindow->Index < TVyrgPlayerItem::kSlots) {
            Slot = SlotWindow->Index;
            Refresh();
        }
        if (TVyrMenuScene::DecisionPressed()) {
            ChooseSlot();
        } else if (TVyrMenuScene::CancelPressed()) {
            TVyrMenuScene::PlayCancel();
            Hide();
        } else {
            PageMember(ActorId, [this] { RefreshAll(); });
        }
    } else if (InputEnabled) {
        if (TVyrMenuScene::DecisionPressed())
            ChooseItem(true);
        else if (TVyrMenuScene::CancelPressed())
            ChooseItem(false);
    }
}

void TVyrEquipWindow::Draw() {
    TVyrWindow::Draw();
    HelpWindow->Draw();
    ParamWindow->Draw();
    SlotWindow->Draw();
}

void TVyrEquipWindow::Hide() {
    HelpWindow->Hide();
    ParamWindow->Hide();
    SlotWindow->Hide();
    TVyrWindow::Hide();
}

// ---- the menu's sub-state 6 -----------------------------------------------------------

void TVyrMenuScene::OpenEquipment() {
    const TVyrgPlayerItem* member = Member();
    if (!member) return;
    OpenSubState(ssEquipment, [&] { EquipWindow->SetupActor(member->Id); });
}

// Cancelling in the slot window hides the equipment window, and that alone is the signal to go
// back to the commands.
void TVyrMenuScene::UpdateEquipment() {
    EquipWindow->Update();
    if (!EquipWindow->IsCreated()) BackToCommands();
}
