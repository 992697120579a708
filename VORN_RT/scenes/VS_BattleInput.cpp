// The party's side of a battle: the party commands, who is commanded when
// the active time hands an actor over, the nested target, skill and item
// choices, and the committing of the chosen action to the action queue.
#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_Battle.h"

namespace {

// Each constant is a single bit of the input's key sets, so a mask may combine several and
// Triggered then answers true when at least one of them is newly pressed.
constexpr uint32_t kDecisionKey = 16, kCancelKey = 32;

// Without an input object no key counts as pressed, so the nested choices simply stay open.
bool Triggered(uint32_t bits) { return MultiInput && (MultiInput->Triggered & bits) != 0; }

int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

// Takes a position in the party, not an actor id. With three members, 0 to 2 are valid, while -1
// or 3 gives null. Callers rely on this and pass unchecked cursor positions. PartySize is 0 when
// there is no party object, so the pointer is not followed then.
TVyrgPlayerItem* Member(int32_t position) {
    return position >= 0 && position < PartySize() ? VyrgPartyInfo->GetMember(position) : nullptr;
}

// Takes the getter rather than the sound, so that the system object is tested before anything is
// read from it.
void Play(const TVyrSound& (TVyrgSystem::*which)() const) {
    if (VyrgSystem) VyrgSystem->PlaySound((VyrgSystem->*which)());
}

std::string Term(std::string TVyrVocabulary::*term) { return VyrVocabulary ? VyrVocabulary->*term : std::string(); }

// RunChoice loops for as long as its callback returns chOpen. The other two values end the choice,
// and only chChosen makes it return true.
enum TChoice { chOpen, chCancelled, chChosen };

}  // namespace

// A stored value outside 0 to 2 is pulled to the nearest bound, and a missing battle record counts
// as layout 0, so the other methods need only tell three cases apart.
int32_t TVyrBattleScene::Layout() { return VyrBattle ? std::clamp(VyrBattle->Layout, 0, 2) : 0; }

bool TVyrBattleScene::SmallWindows() { return VyrBattle && VyrBattle->SmallWindows == 1; }

int32_t TVyrBattleScene::FrontRow() const { return Condition == bcBackAttack ? 1 : 0; }

TVyrgPlayerItem* TVyrBattleScene::CommandedActor() const { return Member(CurrentActor); }

bool TVyrBattleScene::CanEscape() const { return EscapeAllowed; }

// Narrower than CanEscape: the battle condition must also lie between bcNormal and bcSurround. The
// test depends on the order of those enumerators, so a condition inserted between them would be
// accepted too.
bool TVyrBattleScene::CanActorEscape() const { return EscapeAllowed && Condition >= bcNormal && Condition <= bcSurround; }

// Layout 0 has no party menu to fill and shows the monster window instead. UpdatePartyCommand then
// moves such a battle on to the active time by itself.
void TVyrBattleScene::OpenPartyCommand() {
    EventsMayRun = 1;
    RunBattleEvents(nullptr, 3);
    BattleMessageWindow.Hide();
    CommandWindow.SetActive(false);
    StatusWindow.Setup();
    const int32_t layout = Layout();
    if (layout == 0) {
        MonsterWindow.Setup();
        MonsterWindow.SetActive(false);
    } else {
        // 76 is the width of the party command window, so the status window begins at its right
        // edge.
        if (layout == 1) StatusWindow.X = 76;
        TVyrWindow& w = PartyCommandWindow;
        if (SmallWindows()) {
            // Both sizes end at the same lower edge: 172 + 68 and 160 + 80 are each 240.
            w.Setup(0, 172, 76, 68, false);
            w.TextTop = 2;
            w.LineHeight = 15;
        } else {
            w.Setup(0, 160, 76, 80, false);
        }
        w.DrawText(8, w.TextTop, Term(&TVyrVocabulary::Fight), 0, true);
        w.DrawText(8, w.LineHeight + w.TextTop, Term(&TVyrVocabulary::AutoBattle), 0, true);
        // A forbidden escape is drawn in colour 3 but stays selectable; UpdatePartyCommand answers
        // it with the buzzer.
        w.DrawText(8, 2 * w.LineHeight + w.TextTop, Term(&TVyrVocabulary::Escape), EscapeAllowed ? 0 : 3, true);
        // Must match the three cases that UpdatePartyCommand switches on, 0 to 2 in the order
        // drawn here.
        w.ItemCount = 3;
        w.SetInputEnabled(true);
    }
    SubState = ssPartyCommand;
}

// Moves the three windows left together by 8 per frame for nine frames, with battle life going on
// through CommonTick. In layout 0 nothing moves and no frame is spent.
void TVyrBattleScene::SlideWindowsOut() {
    if (NimbraDraw) NimbraDraw->ResetFrameTiming();
    if (Layout() != 0)
        for (int32_t i = 1; i <= 9; ++i) {
            // Over the nine steps the party commands go from -12 to -76, which is their full width
            // out of view, the status window from 64 to 0, and the actor commands from 308 to 244,
            // the place BeginActiveTime uses in layout 1.
            PartyCommandWindow.X = -8 * i - 4;
            StatusWindow.X = 72 - 8 * i;
            CommandWindow.X = 316 - 8 * i;
            CommonTick();
            StepFrame();
        }
    FlushInput();
}

// The reverse of SlideWindowsOut: n falls from 8 to 0, so the party commands end at 0, the status
// window at 76 and the actor commands at 320, just past the right edge they have when placed at
// 244 with a width of 76.
void TVyrBattleScene::SlideWindowsIn() {
    if (NimbraDraw) NimbraDraw->ResetFrameTiming();
    if (Layout() != 0)
        for (int32_t n = 8; n >= 0; --n) {
            PartyCommandWindow.X = -8 * n;
            StatusWindow.X = 76 - 8 * n;
            CommandWindow.X = 320 - 8 * n;
            CommonTick();
            StepFrame();
        }
    FlushInput();
}

// Rebuilds the window for one actor. The id has to be set and the rows counted before Refresh
// draws them. The small form starts 4 lower and is 4 shorter, so the lower edge is the same in
// both.
void TVyrBattleScene::PlaceCommandWindow(int32_t actorId, int32_t x, int32_t y) {
    CommandWindow.Hide();
    CommandWindow.ActorId = actorId;
    if (SmallWindows())
        CommandWindow.Setup(x, y + 4, 76, 76, false);
    else
        CommandWindow.Setup(x, y, 76, 80, false);
    // Counts the filled commands up to the first empty slot, at most six, and then adds one more
    // row. Commands 1, 2, 3, 0 give n = 3 and four rows; an unknown actor gives one row.
    int32_t n = 0;
    if (const TVyrgPlayerItem* actor = VyrgPlayer ? VyrgPlayer->Find(actorId) : nullptr)
        while (n < 6 && actor->BattleCommand(n) > 0) ++n;
    CommandWindow.ItemCount = n + 1;
    CommandWindow.Refresh();
}

void TVyrBattleScene::BeginActiveTime() {
    PartyCommandWindow.SetInputEnabled(false);
    StatusWindow.SetActive(false);
    // A negative head means that nobody is ready. The status cursor then keeps its place, and
    // layout 1 previews the first member.
    const int32_t head = BattleGauge::ReadyHead(ReadyQueue, PartySize());
    if (head >= 0) StatusWindow.SetIndex(head);
    if (Layout() == 1)
        if (const TVyrgPlayerItem* m = Member(std::max(head, 0))) {
            PlaceCommandWindow(m->Id, 244, 160);
            // The window is only a preview at this point; OpenActorCommand enables its input once
            // an actor is really commanded.
            CommandWindow.SetActive(false);
        }
    SetCommandPhase(ssActiveTime);
}

// Shows the commands of the member under the status cursor without enabling input. A cursor of -1
// is read as the first member, and an empty party leaves the window as it was.
void TVyrBattleScene::PreviewCommandWindow() {
    const TVyrgPlayerItem* m = Member(std::max(0, StatusWindow.Index));
    if (!m) return;
    const int32_t layout = Layout();
    PlaceCommandWindow(m->Id, layout == 2 ? 0 : layout == 1 ? 244 : 16, layout == 2 ? 80 : 160);
}

void TVyrBattleScene::OpenActorCommand(int32_t position) {
    // Calling this again while the command window already takes input only sets the phase, so the
    // window is not rebuilt and its cursor is not disturbed. If the position holds no member,
    // input stays off and a later call tries again.
    if (!CommandWindow.InputEnabled) {
        const int32_t layout = Layout();
        PartyCommandWindow.SetInputEnabled(false);
        StatusWindow.SetInputEnabled(false);
        if (layout == 0) {
            StatusWindow.SetIndex(position);
            StatusWindow.SetActive(true);
        }
        if (const TVyrgPlayerItem* m = Member(position)) {
            PlaceCommandWindow(m->Id, layout == 2 ? 0 : layout == 0 ? 28 : 244, layout == 2 ? 80 : 160);
            CommandWindow.SetInputEnabled(true);
        }
    }
    SetCommandPhase(ssActorCommand);
}

// Each frame of a nested choice: the input, one frame of battle life, then
// React, which reads the newly pressed keys; the frame is shown unless the
// choice ended on it.
bool TVyrBattleScene::RunChoice(const std::function<int32_t()>& react) {
    if (NimbraDraw) NimbraDraw->ResetFrameTiming();
    int32_t choice = chOpen;
    while (choice == chOpen) {
        if (MultiInput) MultiInput->Update();
        CommonTick();
        // React may open a further RunChoice of its own, as the lists do for their targets. That
        // inner loop runs to its end here before this one goes on.
        choice = react();
        if (choice == chOpen) StepFrame();
    }
    FlushInput();
    return choice == chChosen;
}

// Writes the target into the commanded actor's action only on decision; a cancel leaves the
// action's target as it was.
bool TVyrBattleScene::SelectEnemyTarget() {
    MonsterWindow.Setup();
    if (Layout() == 1) {
        // Placed again, the cursor stays on the actor being commanded.
        const int32_t index = StatusWindow.Index;
        StatusWindow.Setup();
        // The party may be smaller than when the index was saved: index 3 with two rows becomes 1.
        // The inner max keeps the upper bound from falling below 0 when there are no rows.
        StatusWindow.Index = std::clamp(index, 0, std::max(0, StatusWindow.ItemCount - 1));
        StatusWindow.X = 0;
        PreviewCommandWindow();
    }
    // DrawWindows draws the target cursor while this is set, so both ways out of the choice have
    // to clear it.
    SelectingEnemy = true;
    MonsterWindow.SetActive(true);
    MonsterWindow.SetInputEnabled(true);
    return RunChoice([this]() -> int32_t {
        if (Triggered(kDecisionKey)) {
            // Taken even when the last enemy fell while the list was open and
            // the victory is counting down: the target is then -1, which names
            // no enemy, and the action is cancelled should it ever run.
            SelectingEnemy = false;
            Play(&TVyrgSystem::DecisionSound);
            if (TVyrgPlayerItem* actor = CommandedActor()) {
                actor->Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
                actor->Action.TargetIndex = MonsterWindow.SelectedEnemy();
            }
            MonsterWindow.Hide();
            return chChosen;
        }
        if (Triggered(kCancelKey)) {
            Play(&TVyrgSystem::CancelSound);
            StatusWindow.Hide();
            MonsterWindow.SetActive(false);
            SelectingEnemy = false;
            MonsterWindow.Hide();
            return chCancelled;
        }
        return chOpen;
    });
}

bool TVyrBattleScene::SelectAllyTarget() {
    TargetStatusWindow.Setup();
    const int32_t layout = Layout();
    if (layout != 0) TargetStatusWindow.X = 0;
    if (layout == 1) PreviewCommandWindow();
    TargetStatusWindow.SetInputEnabled(true);
    return RunChoice([this]() -> int32_t {
        if (Triggered(kDecisionKey)) {
            TVyrgPlayerItem* actor = CommandedActor();
            // A decision on a row without a member sounds the buzzer and leaves the choice open,
            // so the stored target is a position that held a member when it was chosen.
            if (!actor || !Member(TargetStatusWindow.Index)) {
                Play(&TVyrgSystem::BuzzerSound);
                return chOpen;
            }
            Play(&TVyrgSystem::DecisionSound);
            actor->Action.TargetKind = TVyrgUnitActItem::tkOneMember;
            actor->Action.TargetIndex = TargetStatusWindow.Index;
            TargetStatusWindow.Hide();
            return chChosen;
        }
        if (Triggered(kCancelKey)) {
            Play(&TVyrgSystem::CancelSound);
            TargetStatusWindow.Hide();
            return chCancelled;
        }
        return chOpen;
    });
}

// Returns true once the action has a target and false when the player cancelled or none could be
// set; the list then opens again. Items that work through a skill come through here as well.
bool TVyrBattleScene::SelectSkillTarget(int32_t skillId) {
    TVyrgPlayerItem* actor = CommandedActor();
    if (!actor || !VyrSkill) return false;
    TVyrgUnitActItem& action = actor->Action;
    const TVyrSkillItem& skill = VyrSkill->FindByID(skillId);
    // These kinds need no target, so they return before any window is hidden. RunListChoice hides
    // the list afterwards.
    if (skill.Kind >= 1 && skill.Kind <= 3) {
        action.TargetKind = TVyrgUnitActItem::tkNone;
        return true;
    }
    // Layouts 1 and 2 take the list away before a target is asked for, while layout 0 keeps it
    // until the target choice has ended.
    const bool hideFirst = Layout() != 0;
    if (hideFirst) SkillWindow.Hide();
    bool chosen = true;
    // Only scopes 0 and 3 ask the player; 1, 2 and 4 settle the target at once. An unknown scope
    // counts as a cancel.
    switch (skill.Scope) {
    case 0: chosen = SelectEnemyTarget(); break;
    case 1: action.TargetKind = TVyrgUnitActItem::tkTroop; break;
    case 2:
        action.TargetKind = TVyrgUnitActItem::tkOneMember;
        action.TargetIndex = CurrentActorIndex;
        break;
    case 3: chosen = SelectAllyTarget(); break;
    case 4: action.TargetKind = TVyrgUnitActItem::tkParty; break;
    default: chosen = false; break;
    }
    if (!hideFirst) SkillWindow.Hide();
    return chosen;
}

// The shared course of the skill and item lists. Open fills and restores the list, pick returns
// the chosen id or 0 when it may not be used, and target runs the nested choice. The callbacks are
// held by reference, which works because RunChoice finishes before this method returns.
bool TVyrBattleScene::RunListChoice(TVyrWindow& list, const std::function<void()>& open,
                                    const std::function<int32_t()>& pick, const std::function<bool(int32_t)>& target) {
    open();
    return RunChoice([&]() -> int32_t {
        if (Triggered(kDecisionKey)) {
            const int32_t id = pick();
            if (id <= 0) {
                Play(&TVyrgSystem::BuzzerSound);
                return chOpen;
            }
            Play(&TVyrgSystem::DecisionSound);
            // The nested target choice reads the same keys, so the list must stop taking input
            // first.
            list.SetInputEnabled(false);
            if (target(id)) {
                list.Hide();
                return chChosen;
            }
            // The target was cancelled: back to the list.
            CommandWindow.Hide();
            // The target step may have hidden the list and its input is off, so it is set up again
            // from the remembered position.
            open();
            return chOpen;
        }
        if (Triggered(kCancelKey)) {
            Play(&TVyrgSystem::CancelSound);
            list.Hide();
            return chCancelled;
        }
        return chOpen;
    });
}

// The cursor is remembered in the actor's own action, so each member comes back to their own last
// skill.
bool TVyrBattleScene::SelectSkill(int32_t commandId) {
    TVyrgPlayerItem* actor = CommandedActor();
    if (!actor) return false;
    BattleMessageWindow.Hide();
    StatusWindow.Hide();
    MonsterWindow.Hide();
    TVyrgUnitActItem& action = actor->Action;
    const int32_t actorId = actor->Id;
    auto open = [this, &action, actorId, commandId] {
        SkillWindow.Setup(actorId, commandId);
        if (action.SkillId > 0) {
            // The list may have become shorter since the row was saved: top row 7 with five skills
            // becomes 4.
            SkillWindow.SetTopRow(std::clamp(action.SkillTopRow, 0, std::max(0, SkillWindow.ItemCount - 1)));
            SkillWindow.SelectSkill(action.SkillId);
        }
    };
    auto pick = [this, actor, &action] {
        const int32_t skill = SkillWindow.SelectedSkill();
        // Stored before the usability test, so even a refused skill is where the cursor returns.
        action.SkillTopRow = SkillWindow.TopRow;
        action.SkillId = skill;
        return skill > 0 && actor->CanUseSkill(skill) ? skill : 0;
    };
    return RunListChoice(SkillWindow, open, pick, [this](int32_t skill) { return SelectSkillTarget(skill); });
}

// Kind 6 aims at the party or one ally, kinds 1 to 5 and 9 take the target rule of the item's
// skill, and all others need no target.
bool TVyrBattleScene::SelectItemTarget(int32_t itemId) {
    TVyrgPlayerItem* actor = CommandedActor();
    if (!actor || !VyrItem) return false;
    const TVyrItemItem& item = VyrItem->FindByID(itemId);
    const bool hideFirst = Layout() != 0;
    if (hideFirst) ItemWindow.Hide();
    bool chosen = true;
    if (item.Kind == 6) {
        if (item.WholeParty)
            actor->Action.TargetKind = TVyrgUnitActItem::tkParty;
        else
            chosen = SelectAllyTarget();
    } else if ((item.Kind >= 1 && item.Kind <= 5) || item.Kind == 9) {
        chosen = SelectSkillTarget(item.Skill);
    } else {
        actor->Action.TargetKind = TVyrgUnitActItem::tkNone;
    }
    if (!hideFirst) ItemWindow.Hide();
    return chosen;
}

bool TVyrBattleScene::SelectItem() {
    TVyrgPlayerItem* actor = CommandedActor();
    if (!actor) return false;
    BattleMessageWindow.Hide();
    // The list is built before the item window is set up for this actor.
    actor->BuildBattleItemList();
    if (Layout() != 2) StatusWindow.Hide();
    MonsterWindow.Hide();
    const int32_t actorId = actor->Id;
    auto open = [this, actorId] {
        ItemWindow.Setup(actorId);
        // Unlike the skill cursor, this position belongs to the scene, so one member's list opens
        // where another member left it. Index 0 needs no restoring.
        if (ItemIndex > 0) {
            ItemWindow.SetTopRow(std::clamp(ItemTopRow, 0, std::max(0, ItemWindow.ItemCount - 1)));
            ItemWindow.SetIndex(ItemIndex);
        }
    };
    auto pick = [this, actor] {
        ItemTopRow = ItemWindow.TopRow;
        ItemIndex = ItemWindow.Index;
        const int32_t item = ItemWindow.SelectedItem();
        actor->Action.ItemId = item;
        // Returning 0 makes RunListChoice sound the buzzer and keep the list open.
        return ItemWindow.HasSelection(item) && actor->CanUseItem(item) ? item : 0;
    };
    return RunListChoice(ItemWindow, open, pick, [this](int32_t item) { return SelectItemTarget(item); });
}

void TVyrBattleScene::CommitActorAction(int32_t position) {
    TVyrgPlayerItem* m = Member(position);
    if (!m) return;
    // Both turn counts advance before the action is examined, so they move on even when nothing is
    // queued.
    if (VyrgPartyInfo) VyrgPartyInfo->NextTurn();
    m->NextTurn();
    const TVyrgUnitActItem& a = m->Action;
    // An action without a target still counts when it is one of the listed basic actions or is
    // left to be decided later.
    const bool acts = a.TargetKind != TVyrgUnitActItem::tkNone || a.Kind == TVyrgUnitActItem::akDecideLater ||
                      a.Basic == TVyrgUnitActItem::baAttack || a.Basic == TVyrgUnitActItem::baDefend ||
                      a.Basic == TVyrgUnitActItem::baEscape || a.Basic == TVyrgUnitActItem::baFailure ||
                      a.Basic == TVyrgUnitActItem::baRowChange;
    if (acts) {
        // The queue holds only the actor's id, not a copy of the action, so DecideAutoAction can
        // still fill the action in after this.
        ActionQueue.push_back({1, m->Id});
        if (a.Kind == TVyrgUnitActItem::akDecideLater) m->DecideAutoAction();
        CommandWindow.SetActive(false);
        // The last slot of the ready queue is left out of both the search and the shift.
        constexpr size_t kFilled = kReadyQueueSize - 1;
        for (size_t slot = 0; slot < kFilled; ++slot) {
            if (ReadyQueue[slot] != position) continue;
            // Closes the gap so that the others keep their order: 2, 0, 1, -1 with position 0
            // committed becomes 2, 1, -1, -1. The gauge is emptied only when the actor was found
            // in the queue.
            std::move(ReadyQueue.begin() + static_cast<std::ptrdiff_t>(slot) + 1,
                      ReadyQueue.begin() + static_cast<std::ptrdiff_t>(kFilled),
                      ReadyQueue.begin() + static_cast<std::ptrdiff_t>(slot));
            ReadyQueue[kFilled - 1] = -1;
            m->Gauge = 0;
            m->ActionState = 1;
            break;
        }
    }
    if (VyrgBattleScripter) VyrgBattleScripter->ResetPageFlags();
}

// ---- the scene's frame: the party commands, the windows and their drawing ----------------

void TVyrBattleScene::UpdatePartyCommand() {
    // Fight and auto battle share this ending. The windows slide out first, because
    // BeginActiveTime then places the command window where the slide left it in layout 1.
    auto fight = [this] {
        CurrentActorIndex = -1;
        SlideWindowsOut();
        BeginActiveTime();
    };
    // Decision is read from the held set, not the newly pressed one: a
    // decision still held when the party commands come back picks the
    // highlighted command again, so holding it fights on turn after turn.
    if (MultiInput && (MultiInput->Pressed & kDecisionKey) != 0) {
        switch (PartyCommandWindow.Index) {
        case 0:
            Play(&TVyrgSystem::DecisionSound);
            CommandFight();
            fight();
            break;
        case 1:
            Play(&TVyrgSystem::DecisionSound);
            CommandAuto();
            fight();
            break;
        case 2:
            if (EscapeAllowed) {
                Play(&TVyrgSystem::DecisionSound);
                CommandEscape();
            } else {
                Play(&TVyrgSystem::BuzzerSound);
            }
            break;
        default: break;
        }
        return;
    }
    // Layout 0 has no party menu to wait for, so the active time starts without a key.
    if (Layout() == 0) fight();
}

void TVyrBattleScene::BackToPartyCommand() {
    Play(&TVyrgSystem::CancelSound);
    TVyrWindow& w = PartyCommandWindow;
    // Drawn again because escape may have been allowed or forbidden since the menu was first
    // filled.
    w.DrawText(8, 2 * w.LineHeight + w.TextTop, Term(&TVyrVocabulary::Escape), EscapeAllowed ? 0 : 3, true);
    StatusWindow.SetActive(false);
    if (Layout() == 2) CommandWindow.Hide();
    SlideWindowsIn();
    // Input comes back only after the slide, so the menu cannot be used while it is still moving.
    PartyCommandWindow.SetInputEnabled(true);
    SubState = ssPartyCommand;
    StatusWindow.CancelRequest = false;
}

// Layout 0 drops back to the active time and hides the commands of an actor who may have left. The
// other layouts keep their phase and only put the status window back at 0, where SlideWindowsOut
// leaves it.
void TVyrBattleScene::RefreshAfterPartyChange() {
    StatusWindow.Hide();
    StatusWindow.Setup();
    if (Layout() == 0) {
        SetCommandPhase(ssActiveTime);
        StatusWindow.SetActive(false);
        CommandWindow.Hide();
    } else {
        StatusWindow.X = 0;
    }
}

void TVyrBattleScene::DrawWindows() {
    StatusWindow.Draw();
    PartyCommandWindow.Draw();
    SkillWindow.Draw();
    ItemWindow.Draw();
    TargetStatusWindow.Draw();
    MonsterWindow.Draw();
    const TVyrgPlayerItem* underCursor = Member(std::max(0, StatusWindow.Index));
    // In layout 2 the command window is left out while the status cursor is on a member who acts
    // automatically.
    if (!(Layout() == 2 && underCursor && underCursor->AutoControlled)) CommandWindow.Draw();
    // The message window gives way while the conditions of the selected enemy are shown.
    if (!(SelectingEnemy && MonsterWindow.HasConditions())) BattleMessageWindow.Draw();
    if (VyrMessageWindow) VyrMessageWindow->Draw();
    if (!SelectingEnemy) return;
    MonsterWindow.DrawConditions();
    const int32_t index = MonsterWindow.Index, enemies = MonsterWindow.ItemCount;
    // Rows past the enemies stand for party members: with three enemies, index 4 is member 1.
    const int32_t enemy = index < enemies ? MonsterWindow.SelectedEnemy() : -1;
    if (const TVyrgMonsterItem* e = VyrgMonster && enemy >= 0 && enemy < VyrgMonster->Count() ? VyrgMonster->ItemAt(enemy) : nullptr) {
        // The cursor is centred on the enemy's picture, but stands 24 to the left of a party
        // member.
        TargetCursorX = e->X + e->Picture.Width() / 2;
        TargetCursorY = e->Y;
    } else if (const TVyrgPlayerItem* actor = Member(index - enemies)) {
        TargetCursorX = actor->X - 24;
        TargetCursorY = actor->Y;
    }
    // When the row names neither an enemy nor a member, the cursor is drawn at its last position.
    if (VyrgSystem) VyrgSystem->Graphic().DrawSystem2AnimA(TargetCursorX, TargetCursorY, MonsterWindow.FrameCounter);
}
