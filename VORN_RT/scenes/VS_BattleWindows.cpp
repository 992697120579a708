/*
 * Runs the battle's windows and, inside the party status window, the engine that charges gauges
 * and picks who acts. When the engine runs, the status window sums the agility of both sides,
 * charges the party and then the enemies, puts full actors into the scene's ready queue and, in
 * the active-time sub-state, opens the commands of one of them. The command window turns the
 * player's choice into the actor's Action, finds that actor in the queue again and commits it
 * through the scene. Queue, sub-state and last-actor fields live in the scene, which is how these
 * windows affect one another.
 */
#include "VORN_RT/scenes/VS_BattleWindows.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/scenes/VS_Battle.h"

namespace {

// Bits of the input masks, so several keys can be tested in one call, as with kUpKey | kDownKey.
constexpr uint32_t kDownKey = 1, kUpKey = 8, kDecisionKey = 16, kCancelKey = 32;
constexpr int32_t kFull = TVyrgUnitItem::kFullGauge;

bool Triggered(uint32_t bits) { return MultiInput && (MultiInput->Triggered & bits) != 0; }
bool Repeated(uint32_t bits) { return MultiInput && (MultiInput->Repeated & bits) != 0; }

int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

// Takes a party position, not an actor id. Queue entries and cursor indexes can outlast a change
// of party size, so a position outside the party gives null instead of reaching GetMember.
TVyrgPlayerItem* Member(int32_t position) {
    return position >= 0 && position < PartySize() ? VyrgPartyInfo->GetMember(position) : nullptr;
}

int32_t TroopSize() { return VyrgMonster ? VyrgMonster->Count() : 0; }

TVyrgMonsterItem* Enemy(int32_t troopIndex) {
    return troopIndex >= 0 && troopIndex < TroopSize() ? VyrgMonster->ItemAt(troopIndex) : nullptr;
}

bool PartyAnimationPlays() { return VyrgPlayer && VyrgPlayer->AnimPlaying; }
bool AnimationPlays() { return PartyAnimationPlays() || (VyrgMonster && VyrgMonster->AnimPlaying); }

void Play(const TVyrSound& (TVyrgSystem::*which)() const) {
    if (VyrgSystem) VyrgSystem->PlaySound((VyrgSystem->*which)());
}

// The longest text the formats used here can give, "/" before an eleven-character number, still
// fits the 16 bytes with its terminator.
std::string Format(const char* format, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Term(std::string TVyrVocabulary::*term) { return VyrVocabulary ? VyrVocabulary->*term : std::string(); }

// One frame of a charging gauge; it passes full by one so that "above full" is seen.
void Charge(TVyrgUnitItem& battler, const BattleGauge::TAgilitySum& agility) {
    // Worked in 64 bits and capped at kFull + 1: a large step cannot overflow the gauge, and a
    // full gauge that is charged again passes full again.
    const int64_t step = BattleGauge::Increment(battler.HandBattleAgility(), agility.Battlers, agility.Sum);
    battler.Gauge = static_cast<int32_t>(std::min<int64_t>(int64_t{battler.Gauge} + step, int64_t{kFull} + 1));
}

}  // namespace

namespace BattleGauge {

// With agility 99, four battlers and an agility sum of 400 the step is 100 * 3000 * 4 / 400 =
// 3000. Doubling the battlers and the sum together leaves it unchanged, so the size of the battle
// does not alter the pace. The multiplication must come before the division, or the fraction would
// be lost early.
int32_t Increment(int32_t agility, int32_t battlers, int64_t agilitySum) {
    // 64 bits: a large agility times a full battle passes 32 bits.
    const int64_t step = (int64_t{agility} + 1) * 3000 * int64_t{battlers} / std::max<int64_t>(1, agilitySum);
    // The lower bound keeps a very slow battler moving, since the division can give 0; the upper
    // bound makes the narrowing to 32 bits harmless.
    return static_cast<int32_t>(std::clamp<int64_t>(step, 1, TVyrgUnitItem::kFullGauge));
}

void AppendReady(TReadyQueue& queue, int32_t position) {
    // Stops one short of the end, which is what keeps the last slot at -1. The duplicate test
    // works because the queue is packed from the front: a position already queued is met before
    // the first empty slot.
    for (size_t slot = 0; slot + 1 < queue.size(); ++slot) {
        if (queue[slot] == position) return;
        if (queue[slot] == -1) {
            queue[slot] = position;
            return;
        }
    }
}

// With a party of four and the queue 2, 0, 3, -1, -1, if position 0 cannot act the queue becomes
// 2, 3, -1, -1, -1. One call removes one entry; ChooseActor calls it again on its next run, so
// further unable members leave one at a time.
void DropOneUnable(TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t)>& canAct) {
    if (queue[0] <= -1) return;
    const size_t limit = static_cast<size_t>(std::clamp<int32_t>(partySize, 0, static_cast<int32_t>(queue.size())));
    for (size_t slot = 0; slot < limit; ++slot) {
        const int32_t p = queue[slot];
        if (p < 0 || p >= partySize || canAct(p)) continue;
        // Closes the gap by shifting the tail one slot forward, which keeps the order of the
        // others. The last slot would then hold a copy of itself, so it is emptied.
        std::move(queue.begin() + static_cast<std::ptrdiff_t>(slot) + 1, queue.end(),
                  queue.begin() + static_cast<std::ptrdiff_t>(slot));
        queue.back() = -1;
        return;
    }
}

int32_t FirstMatching(const TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t)>& forced) {
    for (size_t slot = 0; slot < queue.size(); ++slot) {
        const int32_t p = queue[slot];
        if (p >= 0 && p < partySize && forced(p)) return p;
    }
    return -1;
}

// Accepts whatever position FirstMatching offers, so the bounds test there is the whole condition.
int32_t ReadyHead(const TReadyQueue& queue, int32_t partySize) {
    return FirstMatching(queue, partySize, [](int32_t) { return true; });
}

// Counts battlers by Present alone, so one that is present but unable to act still weighs on
// everybody's speed. With nobody present the sum stays 0, which Increment guards against in its
// divisor.
TAgilitySum PresentAgility() {
    TAgilitySum a;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i); m && m->Present) {
            ++a.Battlers;
            a.Sum += m->HandBattleAgility();
        }
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (const TVyrgMonsterItem* e = VyrgMonster->ItemAt(i); e->Present) {
            ++a.Battlers;
            a.Sum += e->HandBattleAgility();
        }
    return a;
}

}  // namespace BattleGauge

void TVyrBattleMessageWindow::Clear() {
    // Setup comes first so that the window exists at its place when Refresh draws on it.
    Setup(0, 0, 320, 32, false);
    for (std::string& line : lines_) line.clear();
    Refresh();
}

void TVyrBattleMessageWindow::SetLine(int32_t line, const std::string& text) {
    // Checked before the cast to size_t, which would turn a negative line into a huge index.
    if (line < 0 || line >= kLines) throw EVyrAssertion("VS_Battle");
    lines_[static_cast<size_t>(line)] = text;
    Refresh();
}

void TVyrBattleMessageWindow::Refresh() {
    TVyrWindow::Refresh();
    for (int32_t k = 0; k < kLines; ++k)
        if (!lines_[static_cast<size_t>(k)].empty()) DrawText(8, 8 + 16 * k, lines_[static_cast<size_t>(k)], 0, true);
}


// ---- the status window and the active-time engine ---------------------------------------

void TVyrBattleStatusWindow::Setup() {
    // Both placements end at the right and bottom edges of a 320 by 240 screen: 104 + 216 and 76 +
    // 244 give 320, 160 + 80 and 172 + 68 give 240. In layout 0 the left 104 pixels are taken by
    // the enemy list.
    const int32_t layout = TVyrBattleScene::Layout();
    const int32_t x = layout == 0 ? 104 : 76, width = layout == 0 ? 216 : 244;
    if (TVyrBattleScene::SmallWindows()) {
        Setup(x, 172, width, 68, false);
        // Must be set before DrawRows, which places its text by TextTop and LineHeight. Draw
        // repeats the figures 15 and 2 for the gauges, so change both places together.
        TextTop = 2;
        LineHeight = 15;
    } else {
        Setup(x, 160, width, 80, false);
    }
    DrawRows();
    VisibleRows = ItemCount = PartySize();
}

void TVyrBattleStatusWindow::DrawRows() {
    // The 216-pixel window of layout 0 leaves room for the gauge beside the HP
    // only; the wider one takes HP and SP with their labels.
    const bool full = TVyrBattleScene::Layout() != 0;
    for (int32_t i = 0; i < PartySize(); ++i) {
        const TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i);
        if (!m) continue;
        const int32_t y = i * LineHeight + TextTop;
        DrawText(8, y, m->GetName(), 0, true);
        DrawText(84, y, m->TopConditionName(), m->TopConditionColor(), true);
        if (!full) {
            // Ends early in the narrow window: the labels, SP and maximum HP below are for the
            // wide one.
            DrawText(140, y, Format("%4d", m->Hp), m->HpColor(), true);
            continue;
        }
        DrawText(140, y, Term(&TVyrVocabulary::HpShort), 1, true);
        DrawText(206, y, Term(&TVyrVocabulary::SpShort), 1, true);
        DrawText(152, y, Format("%4d", m->Hp), m->HpColor(), true);
        DrawText(218, y, Format("%3d", m->Sp), m->SpColor(), true);
        DrawText(176, y, Format("/%4d", m->MaxHp()), 0, true);
    }
}

void TVyrBattleStatusWindow::CustomInput() {
    // The search wraps by the count: with nobody listed there is nowhere to go.
    if (ItemCount <= 0) return;
    auto search = [this](int32_t step) {
        for (int32_t t = 1; t <= ItemCount; ++t) {
            // The remainder of a negative number is negative in C++, hence the second step: from
            // Index 0 going up in a party of four, -1 % 4 is -1, plus 4 gives 3. The loop ends on
            // the starting row itself, so a lone full member keeps the cursor, and with no full
            // member Index does not move.
            const int32_t p = ((Index + step * t) % ItemCount + ItemCount) % ItemCount;
            if (const TVyrgPlayerItem* m = Member(p); m && m->Gauge >= kFull) {
                Index = p;
                return;
            }
        }
    };
    if (Repeated(kDownKey)) search(1);
    if (Repeated(kUpKey)) search(-1);
}

// Reads the queue in order, so among several forced actors the one that has waited longest comes
// first. Such an actor is commanded without a key press, and Decide then fills in its action.
int32_t TVyrBattleStatusWindow::FirstForcedReady() const {
    return BattleGauge::FirstMatching(scene_.ReadyQueue, PartySize(), [](int32_t p) {
        const TVyrgPlayerItem* m = Member(p);
        return m && m->IsAlive() && (m->AttacksEnemies() || m->AttacksAllies() || m->AutoControlled);
    });
}

void TVyrBattleStatusWindow::UpdatePartyGauges(const BattleGauge::TAgilitySum& agility) {
    const uint8_t sub = scene_.SubState;
    // Actors charge outside the party command and while no animation plays. With GaugeWaitMode 0
    // they go on charging while the player chooses; with another mode they charge in the
    // active-time sub-state alone.
    const bool charging = sub != TVyrBattleScene::ssPartyCommand && !AnimationPlays() &&
                          (!VyrgSystem || VyrgSystem->GaugeWaitMode == 0 || sub == TVyrBattleScene::ssActiveTime);
    for (int32_t i = 0; i < PartySize(); ++i) {
        TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i);
        if (!m || !m->CanAct()) continue;
        if (m->ActionState == 0 && charging) Charge(*m, agility);
        // Charge lets the gauge pass full by one, and this sets it back. A waiting actor therefore
        // passes full anew on later charging frames and is offered to the queue again, where
        // AppendReady ignores a duplicate. That repeat also brings back an actor who was dropped
        // while unable to act, or whose turn to queue fell in a party animation.
        if (m->Gauge > kFull) {
            m->Gauge = kFull;
            if (!PartyAnimationPlays()) BattleGauge::AppendReady(scene_.ReadyQueue, i);
        }
    }
}

void TVyrBattleStatusWindow::UpdateEnemyGauges(const BattleGauge::TAgilitySum& agility) {
    const uint8_t sub = scene_.SubState;
    const bool mayCharge = sub != TVyrBattleScene::ssPartyCommand &&
                           (!VyrgSystem || VyrgSystem->GaugeWaitMode == 0 || sub == TVyrBattleScene::ssActiveTime);
    // The animation test is repeated for each enemy, so an animation that begins during the loop
    // stops the rest of it.
    for (int32_t i = 0; i < TroopSize() && !AnimationPlays(); ++i) {
        TVyrgMonsterItem* e = VyrgMonster->ItemAt(i);
        if (!e->IsAlive()) continue;
        // Tested before charging, so an enemy that passes full on this frame acts on a later one
        // at the earliest. Unlike an actor's, its gauge stays above full while EnemiesMayAct is
        // false, ready to act as soon as that changes. The sub-state does not hold back an action,
        // only the charging.
        if (e->Gauge > kFull && scene_.EnemiesMayAct) {
            e->Gauge = 0;
            // A non-zero ActionState keeps the emptied gauge from charging again. The return then
            // ends the frame's enemy pass, so enemies later in the troop miss this frame's charge.
            e->ActionState = 1;
            scene_.LastActorId = -1;
            scene_.CommitEnemyAction(i);
            return;
        }
        if (mayCharge && e->ActionState == 0) Charge(*e, agility);
    }
}

// The order of the early returns matters: the base update and the flash of the chosen actor go on
// while a battle script runs, but the gauges and the queue stand still. Gauges also stop once the
// battle is ending or when the whole party is incapacitated.
void TVyrBattleStatusWindow::Update() {
    TVyrWindow::Update();
    // The target status window shares the rows, not the engine.
    if (this != &scene_.StatusWindow) return;
    if (scene_.EndState != 0) return;
    bool anyStanding = false;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i); m && !m->IsIncapacitated()) anyStanding = true;
    if (!anyStanding) return;
    const int32_t layout = TVyrBattleScene::Layout();
    if (layout != 0) {
        if (TVyrgPlayerItem* m = Member(Index); m && Active && InputEnabled) {
            // Flashes at once when the cursor reaches another member and then at multiples of 30
            // frames. Resetting LastFlashed to -1 below makes the flash immediate again when
            // choosing resumes on the same member.
            if (Index != LastFlashed || FrameCounter % 30 == 0) {
                m->SetFlash(31, 31, 31, 24, 16);
                LastFlashed = Index;
            }
        } else {
            LastFlashed = -1;
        }
    }
    if ((VyrgBattleScripter && VyrgBattleScripter->IsRunning()) || !IsReady()) return;
    // In layouts 1 and 2 cancel asks for the party command. From the next test on, the request
    // freezes the engine until the sub-state has become the party command.
    if (layout != 0 && scene_.SubState == TVyrBattleScene::ssActiveTime && Triggered(kCancelKey)) {
        CancelRequest = true;
        SetActive(false);
    }
    if (scene_.SubState != TVyrBattleScene::ssPartyCommand && CancelRequest) return;
    // Summed once, before either side is charged, so both sides use the same divisor in a frame.
    const BattleGauge::TAgilitySum agility = BattleGauge::PresentAgility();
    UpdatePartyGauges(agility);
    UpdateEnemyGauges(agility);
    if (scene_.SubState == TVyrBattleScene::ssActiveTime) ChooseActor();
}

// Layout 0 hands the head of the queue straight to the command window. The other layouts let the
// player pick among the full members, except that a forced actor goes first.
void TVyrBattleStatusWindow::ChooseActor() {
    TReadyQueue& queue = scene_.ReadyQueue;
    const int32_t n = PartySize();
    BattleGauge::DropOneUnable(queue, n, [](int32_t p) {
        const TVyrgPlayerItem* m = Member(p);
        return m && m->CanAct();
    });
    const int32_t head = BattleGauge::ReadyHead(queue, n);
    // The scene's current actor must be set before the commands open, so that both refer to the
    // same position.
    auto command = [this](int32_t p) {
        scene_.CurrentActorIndex = p;
        scene_.CurrentActor = p;
        scene_.OpenActorCommand(p);
    };
    // If the command window already takes input, the sub-state just moves on to it; opening the
    // head again would restart the player's choice.
    if (TVyrBattleScene::Layout() == 0) {
        if (scene_.CommandWindow.InputEnabled)
            scene_.SetCommandPhase(TVyrBattleScene::ssActorCommand);
        else if (head >= 0)
            command(head);
        return;
    }
    if (InputEnabled) {
        int32_t p = FirstForcedReady();
        if (p == -1 && Triggered(kDecisionKey)) {
            // The cursor may rest on a member whose gauge is not full, since Index is kept between
            // turns, so fullness is checked again and the key is ignored otherwise.
            if (const TVyrgPlayerItem* m = Member(Index); m && m->Gauge >= kFull) {
                Play(&TVyrgSystem::DecisionSound);
                p = Index;
            }
        }
        if (p >= 0) {
            SetIndex(p);
            SetActive(false);
            command(p);
            return;
        }
    }
    // Nobody is ready, so the window gives up its focus; it takes input again once the queue has a
    // head.
    if (head == -1) {
        SetActive(false);
        return;
    }
    if (!InputEnabled) {
        // The cursor jumps to the head when choosing begins, then stays under the player's
        // control. The preview follows so that the commands shown belong to the member under the
        // cursor.
        SetIndex(head);
        SetInputEnabled(true);
        scene_.PreviewCommandWindow();
    }
    if (Index < n && Repeated(kUpKey | kDownKey)) scene_.PreviewCommandWindow();
}

void TVyrBattleStatusWindow::Draw() {
    if (!IsCreated()) return;
    const int32_t layout = TVyrBattleScene::Layout();
    const int32_t n = PartySize();
    if (layout != 2 && FrameCounter % 8 == 0) {
        ContentsSheet().FillRect(ContentsSheet().GetBounds(), 0);
        // Grows with a party that gained members but does not shrink here; DrawRows still stops at
        // the present party size.
        if (n > ItemCount) VisibleRows = ItemCount = n;
        DrawRows();
        // The rows were copied over the old ones: each cell is put back from
        // the skin and the fresh contents.
        for (int32_t item = TopRow; item < TopRow + VisibleRows; ++item) DrawItemWithCursor(item, false);
        DrawItemWithCursor(Index, true);
    }
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (!screen) return;
    if (ScrollOffset != 0) ComposeScrolled();
    const TRect dest = ShownRect();
    if (layout != 2 && dest.Height() > 0) {
        // The back sheet has to go under the composite, otherwise it would cover the text. Layout
        // 2 shows faces and numbers instead of window sheets.
        if (Transparent == 0 && Translucent()) screen->StretchDrawSheet(dest, BackSheet(), BackSheet().GetBounds());
        screen->StretchDrawSheet(dest, CompositeSheet(), CompositeSheet().GetBounds());
    }
    const bool small = TVyrBattleScene::SmallWindows();
    const int32_t rowHeight = small ? 15 : 16, margin = small ? 2 : 8;
    TVyrSystemGraphic& graphic = Graphic();
    for (int32_t i = 0; i < n; ++i) {
        TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i);
        if (!m) continue;
        const int32_t y = i * rowHeight + margin + Y;
        if (layout == 0) {
            // Gauges are drawn straight to the screen on each call, after the sheets, so they move
            // smoothly although the text is redrawn every eighth frame.
            graphic.DrawGauge(X + 176, y, m->Gauge / 12000, 2);
        } else if (layout == 1) {
            if (!VyrBattle || VyrBattle->TransparentWindows == 0) graphic.DrawGaugeTranslucent(X + 212, y, m->Gauge / 12000, 2);
        } else {
            const int32_t x0 = X + 80 * i;
            const int32_t y1 = rowHeight + margin + Y, y2 = 2 * rowHeight + margin + Y;
            VyrgPartyInfo->DrawFace(*screen, i, x0, y1);
            const int32_t maxHp = m->MaxHp(), maxSp = m->MaxSp();
            // Scaled to 25 steps: 150 HP of 200 gives 150 * 25 / 200 = 18. The product is taken in
            // 64 bits, and a maximum of 0 gives an empty gauge instead of a division by zero.
            graphic.DrawGauge(x0 + 48, y1, maxHp > 0 ? static_cast<int32_t>(int64_t{m->Hp} * 25 / maxHp) : 0, 0);
            graphic.DrawBigNumber(x0 + BigNumberLeft(m->Hp), y1, m->Hp);
            graphic.DrawGauge(x0 + 48, y2, maxSp > 0 ? static_cast<int32_t>(int64_t{m->Sp} * 25 / maxSp) : 0, 1);
            graphic.DrawBigNumber(x0 + BigNumberLeft(m->Sp), y2, m->Sp);
        }
    }
    DrawScrollArrows();
    if (const TVyrgPlayerItem* m = Member(Index); m && Active && InputEnabled)
        graphic.DrawSystem2AnimB(m->X, m->Y - 40, FrameCounter);
}

// Each digit moves the start left by 8: 250 has three digits, so 72 - 24 = 48. Zero counts as one
// digit and starts at 64.
int32_t TVyrBattleStatusWindow::BigNumberLeft(int32_t value) {
    // Right-aligned at 72 in 8-pixel digits.
    if (value >= 1000) return 40;
    if (value >= 100) return 48;
    if (value >= 10) return 56;
    return 64;
}

// ---- the actor command window -------------------------------------------------------------

namespace {

// Looks up by actor id, unlike Member, which takes a party position.
TVyrgPlayerItem* ActorById(int32_t actorId) { return VyrgPlayer ? VyrgPlayer->Find(actorId) : nullptr; }

}  // namespace

void TVyrCommandWindow2::DrawItem(int32_t x, int32_t y, int32_t item) {
    // The last row has no battle command behind it; it is the row change, which Decide handles
    // when BattleCommand gives a number below 1.
    if (item == ItemCount - 1) {
        DrawText(x, y, Term(&TVyrVocabulary::MenuRow), 0, false);
        return;
    }
    const TVyrgPlayerItem* actor = ActorById(ActorId);
    const int32_t c = actor ? actor->BattleCommand(item) : -1;
    if (c < 1 || !VyrBattle) return;
    const TVyrBattleCMDItem& command = VyrBattle->Commands.FindByID(c);
    // Uses the same test as Decide, so a greyed escape is exactly the one answered with the
    // buzzer.
    const bool greyed = command.Kind == 5 && !scene_.CanActorEscape();
    DrawText(x, y, command.Name, greyed ? 3 : 0, false);
}

void TVyrCommandWindow2::HideForChoice() {
    if (TVyrBattleScene::Layout() == 1)
        SetInputEnabled(false);
    else
        Hide();
}

// Returns true once the actor's Action is ready to commit. False with stop clear makes Update
// reopen the commands; false with stop set ends the update without touching the queue. The caller
// must have checked that there is a commanded actor.
bool TVyrCommandWindow2::Decide(int32_t& c, bool& stop) {
    TVyrgPlayerItem* actor = scene_.CommandedActor();
    const int32_t layout = TVyrBattleScene::Layout();
    TVyrgUnitActItem& action = actor->Action;
    // Needs no key. The choice of action is left for later, and c stays -1, which Update stores as
    // the actor's last command.
    if (actor->AutoControlled || actor->AttacksEnemies() || actor->AttacksAllies()) {
        HideForChoice();
        action.Kind = TVyrgUnitActItem::akDecideLater;
        return true;
    }
    if (Triggered(kDecisionKey)) {
        bool done = false;
        c = actor->BattleCommand(Index);
        if (c < 1) {
            const int32_t front = scene_.FrontRow();
            int32_t inFront = 0;
            for (int32_t i = 0; i < PartySize(); ++i)
                if (const TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i); m && m->Row == front) ++inFront;
            // Refuses to empty the front row: the last member in front may not step back. A member
            // in the back row may come forward whatever the count.
            if (inFront < 2 && actor->Row == front) {
                Play(&TVyrgSystem::BuzzerSound);
            } else {
                Play(&TVyrgSystem::DecisionSound);
                HideForChoice();
                action.Kind = TVyrgUnitActItem::akBasic;
                action.Basic = TVyrgUnitActItem::baRowChange;
                SetActive(false);
                done = true;
            }
        } else {
            const int32_t kind = VyrBattle ? VyrBattle->Commands.FindByID(c).Kind : -1;
            if (kind == 5 && !scene_.CanActorEscape()) {
                Play(&TVyrgSystem::BuzzerSound);
                // Leaves before the windows below are rebuilt, so the command window stays open as
                // it was.
                stop = true;
                return false;
            }
            Play(&TVyrgSystem::DecisionSound);
            HideForChoice();
            SetInputEnabled(false);
            switch (kind) {
            case 0:
                action.Kind = TVyrgUnitActItem::akBasic;
                action.Basic = TVyrgUnitActItem::baAttack;
                // This choice and those of skill and item run whole frames inside the call. They
                // return false when nothing was chosen, which sends the player back to the
                // commands.
                done = scene_.SelectEnemyTarget();
                break;
            case 1:
            case 2:
                action.Kind = TVyrgUnitActItem::akSkill;
                action.Basic = TVyrgUnitActItem::baFailure;
                done = scene_.SelectSkill(c);
                break;
            case 3:
                action.Kind = TVyrgUnitActItem::akBasic;
                action.Basic = TVyrgUnitActItem::baDefend;
                SetActive(false);
                done = true;
                break;
            case 4:
                action.Kind = TVyrgUnitActItem::akItem;
                done = scene_.SelectItem();
                if (done) action.Basic = TVyrgUnitActItem::baAttack;
                break;
            case 5:
                action.Kind = TVyrgUnitActItem::akBasic;
                action.Basic = TVyrgUnitActItem::baEscape;
                actor->Pose = TVyrgPlayerItem::poRest;
                SetActive(false);
                done = true;
                break;
            // Covers an unlisted kind and the -1 of an absent battle table: the turn counts as
            // decided with Action as it stands.
            default:
                done = true;
                break;
            }
        }
        if (layout == 1) scene_.StatusWindow.Hide();
        // Setup puts the window at its layout position, so the shift to X = 0 for layouts 1 and 2
        // has to come after it.
        scene_.StatusWindow.Setup();
        if (layout != 0) scene_.StatusWindow.X = 0;
        if (layout == 0) {
            scene_.MonsterWindow.Setup();
            // Setup of the enemy list turns its input on, so it must be made inactive afterwards
            // or it would compete with the other windows.
            scene_.MonsterWindow.SetActive(false);
        }
        return done;
    }
    // Layout 0 has no way back from here. In the others the player returns to picking a member,
    // and the actor keeps its place in the queue.
    if (Triggered(kCancelKey) && layout != 0) {
        Play(&TVyrgSystem::CancelSound);
        if (layout == 2)
            Hide();
        else
            SetActive(false);
        scene_.SetCommandPhase(TVyrBattleScene::ssActiveTime);
        stop = true;
    }
    return false;
}

void TVyrCommandWindow2::Update() {
    TVyrWindow::Update();
    if (!IsReady() || scene_.SubState != TVyrBattleScene::ssActorCommand) return;
    const TVyrgPlayerItem* actor = scene_.CommandedActor();
    // An actor can lose the ability to act while its commands are open; the choice is then dropped
    // and the active time resumes.
    if (!actor || !actor->CanAct()) {
        SetActive(false);
        scene_.SetCommandPhase(TVyrBattleScene::ssActiveTime);
        return;
    }
    if (!InputEnabled) return;
    // Kept by value before Decide, because the party may have changed by the time it returns. The
    // id still identifies the actor when its position no longer does.
    const int32_t actorId = actor->Id;
    int32_t c = -1;
    bool stop = false;
    const bool done = Decide(c, stop);
    if (stop) return;
    // The nested choices ran whole frames: the actor is looked for again.
    TReadyQueue& queue = scene_.ReadyQueue;
    const int32_t n = PartySize();
    int32_t slot = -1;
    for (int32_t b = 0; b < std::min<int32_t>(n, TVyrgBattleContext::kReadyQueueSize); ++b) {
        if (queue[static_cast<size_t>(b)] == -1) break;
        if (const TVyrgPlayerItem* m = Member(queue[static_cast<size_t>(b)]); m && m->Id == actorId) {
            slot = b;
            break;
        }
    }
    if (slot < 0) {
        // The actor left the queue meanwhile (an event, a shrunk party).
        TReadyQueue kept;
        // Keeps the order and closes gaps: with three members, 3, 1, -1, 0, -1 becomes 1, 0, -1,
        // -1, -1. The chosen action is not committed on this path.
        kept.fill(-1);
        size_t k = 0;
        for (const int32_t p : queue)
            if (p >= 0 && p < n) kept[k++] = p;
        queue = kept;
        if (queue[0] >= 0) scene_.CurrentActor = queue[0];
        scene_.BeginActiveTime();
        return;
    }
    const int32_t position = queue[static_cast<size_t>(slot)];
    if (!done) {
        scene_.OpenActorCommand(position);
        if (!InputEnabled) SetInputEnabled(true);
        return;
    }
    // Fetched anew through the position just found; pointers taken before Decide are not used past
    // it. The target and command are remembered before the action is committed.
    TVyrgPlayerItem* member = Member(position);
    scene_.LastTargetKind = member->Action.TargetKind;
    scene_.LastTargetIndex = member->Action.TargetIndex;
    scene_.LastActorId = member->Id;
    member->LastCommand = c;
    scene_.CommitActorAction(position);
    scene_.BeginActiveTime();
}

// ---- the enemy list and its condition strip -----------------------------------------------

TVyrBattleMonsterWindow::TVyrBattleMonsterWindow() : ConditionStrip(std::make_unique<TVyrWindow>()) {}

void TVyrBattleMonsterWindow::Setup() {
    ConditionStrip->Setup(0, 0, 320, 32, false);
    if (TVyrBattleScene::Layout() == 0) {
        // The small list starts at 172 with a height of 68, level with the small status window
        // beside it.
        const int32_t d = TVyrBattleScene::SmallWindows() ? 12 : 0;
        Setup(0, 160 + d, 104, 80 - d, false);
    } else {
        // Below the screen: only its cursor and the scene's target sprite show.
        Setup(0, 256, 32, 80, false);
    }
    ListTargets();
    SetInputEnabled(true);
    Refresh();
}

// Builds the map from list row to troop index, which differ as soon as an enemy is absent or has 0
// HP: with enemy 1 of three down, Targets begins 0, 2. Conditions are ranked here, so
// DrawConditions and HasConditions see the ranking of the last listing.
void TVyrBattleMonsterWindow::ListTargets() {
    int32_t count = 0;
    for (int32_t i = 0; i < TroopSize() && count < kMaxTargets; ++i) {
        TVyrgMonsterItem* e = VyrgMonster->ItemAt(i);
        if (!e->Present || e->Hp == 0) continue;
        e->RankConditions();
        Targets[static_cast<size_t>(count++)] = i;
    }
    ItemCount = count;
    // Keeps the cursor on the list after it shrinks: Index 3 with three enemies left becomes 2. An
    // empty list gives 0, which SelectedEnemy still rejects because ItemCount is 0.
    if (Index >= count) Index = std::max(0, count - 1);
}

void TVyrBattleMonsterWindow::RefreshTargets() {
    // Rebuilding while the player chooses could put another enemy under an unmoved cursor.
    if (InputEnabled) return;
    ListTargets();
    Refresh();
}

int32_t TVyrBattleMonsterWindow::SelectedEnemy() const {
    // Entries of Targets past ItemCount are leftovers of a longer list, so the index is held
    // against the count as well as the array size.
    return Index >= 0 && Index < ItemCount && Index < kMaxTargets ? Targets[static_cast<size_t>(Index)] : -1;
}

bool TVyrBattleMonsterWindow::HasConditions() const {
    const TVyrgMonsterItem* e = Enemy(SelectedEnemy());
    return e && std::any_of(e->TopConditions.begin(), e->TopConditions.end(), [](int32_t id) { return id > 0; });
}

void TVyrBattleMonsterWindow::DrawConditions() {
    const TVyrgMonsterItem* e = Enemy(SelectedEnemy());
    if (!e || !ConditionStrip->IsCreated()) return;
    ConditionStrip->Refresh();
    bool drawn = false;
    for (int32_t k = 0; k < TVyrgUnitItem::kTopConditions; ++k) {
        const int32_t id = e->TopConditions[static_cast<size_t>(k)];
        // An id of 0 or less, or one without a row in the table, leaves its 54-pixel cell blank;
        // the names after it keep their places. With nothing drawn the strip is not shown at all.
        const TVyrStatusItem* condition = id > 0 && VyrStatus ? VyrStatus->Find(id) : nullptr;
        if (!condition) continue;
        ConditionStrip->DrawText(54 * k + 8, 8, condition->Name, condition->Colour, true);
        drawn = true;
    }
    if (drawn) ConditionStrip->Draw();
}

void TVyrBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    if (item < 0 || item >= kMaxTargets) return;
    if (const TVyrgMonsterItem* e = Enemy(Targets[static_cast<size_t>(item)])) DrawText(x, y, e->GetName(), 0, false);
}

void TVyrBattleMonsterWindow::Hide() {
    // The strip is a separate window and would stay on screen if only the list were hidden.
    ConditionStrip->Hide();
    TVyrWindow::Hide();
}
