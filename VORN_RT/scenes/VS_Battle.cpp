/*
 * Runs a battle from its opening to its end and draws it. Update opens the battle on its first
 * call, then runs one CommonTick and the handler for the current SubState. Code that has to wait
 * runs its own loop of input, CommonTick and StepFrame, so ticks nest inside handlers and even
 * inside other ticks. CommonTick moves the battlers, windows, battle interpreter and timers, while
 * TickPhases within it watches for the end. ProcessActionQueue carries out the head of
 * ActionQueue. EndBattle stores the result, resets the scene, selects the next one and throws
 * EVyrBattleEnd, so code after a wait may not run.
 */
#include "VORN_RT/scenes/VS_Battle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/VGD_BattlerGraphic.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Debug.h"
#include "VORN_RT/scenes/VS_Field.h"

TVyrBattleScene* VyrBattleScene = nullptr;

namespace {

// Ids below 1 mean no terrain and give null, as does a missing table, so callers test the pointer.
const TVyrGroundItem* Terrain(int32_t id) { return id >= 1 && VyrGround ? &VyrGround->FindByID(id) : nullptr; }

// Gives 0 without a party, which is why the loops up to PartySize use VyrgPartyInfo without a null
// check of their own.
int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

constexpr uint32_t kDecisionBit = 16, kCancelBit = 32, kShiftBit = 256;

// One matching bit is enough, so a mask of two keys asks for either of them, not both.
bool Held(uint32_t bits) { return MultiInput && (MultiInput->Pressed & bits) != 0; }

void UpdateInput() {
    if (MultiInput) MultiInput->Update();
}

// Either side's animation counts; CommonTick holds the battle interpreter back while one plays.
bool AnimationPlays() { return (VyrgPlayer && VyrgPlayer->AnimPlaying) || (VyrgMonster && VyrgMonster->AnimPlaying); }

// A wait command of the battle interpreter holds the windows and the messages.
bool InterpreterWaits() { return VyrgBattleScripter && VyrgBattleScripter->IsWaiting(); }

bool MessageOpen() { return VyrMessageWindow && VyrMessageWindow->IsCreated(); }

// The conditions that the members' armour holds only in battle end with it.
void RemoveArmourConditions() {
    for (int32_t i = 0; i < PartySize(); ++i) {
        TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i);
        if (!member) continue;
        // Starts at 1, so whatever is in slot 0 is never looked at.
        for (int32_t slot = 1; slot < TVyrgPlayerItem::kSlots; ++slot) {
            const int32_t id = member->EquipmentAt(slot);
            const TVyrItemItem* item = id > 0 && VyrItem ? VyrItem->Find(id) : nullptr;
            if (!item || !item->IsArmour() || item->ConditionMode != 1) continue;
            for (int32_t c = 1; c <= item->ConditionCount; ++c) {
                const TVyrStatusItem* condition = VyrStatus ? VyrStatus->Find(c) : nullptr;
                // Only conditions with Persistence 0 are taken off; one with another value stays
                // on the member after the battle.
                if (item->GetConditionFlag(c) && condition && condition->Persistence == 0) member->RemoveCondition(c);
            }
        }
    }
}

}  // namespace

bool TVyrBattleScene::CompareOrder(const TOrder& a, const TOrder& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    // Later means drawn on top: of two enemies with key 100, index 2 is drawn first and index 0
    // over it.
    return a.Index > b.Index;
}

TVyrBattleScene::TVyrBattleScene() {
    BackdropSheet.AutoSize = true;
    // Its cursor moves only between actors whose gauge is full.
    StatusWindow.UseCustomInput = true;
    // The qualified name shows that no override in a derived class can run from this constructor.
    TVyrBattleScene::Reset();
}

// Runs from the constructor, at the start of a battle and in EndBattle, hence the null checks on
// the globals. It leaves ending_ alone, so EndBattle's guard against a second end survives the
// reset it makes.
void TVyrBattleScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    BackdropSheet.FreePixels();
    EscapeRate = 0;
    EndState = 0;
    AutoBattle = false;
    LastTargetKind = 0;
    LastTargetIndex = -1;
    LastActorId = 0;
    EnemiesMayAct = 1;
    if (VyrgPlayer) VyrgPlayer->StopAnimation();
    if (VyrgMonster) VyrgMonster->Reset();
    if (VyrgBattleScripter) VyrgBattleScripter->Clear();
    BackLayer.Clear();
    FrontLayer.Clear();
    ResetPhases();
    StatusWindow.Hide();
    StatusWindow.CancelRequest = false;
    for (TVyrWindow* w : std::initializer_list<TVyrWindow*>{&PartyCommandWindow, &CommandWindow, &SkillWindow, &ItemWindow,
                                                             &TargetStatusWindow, &MonsterWindow})
        w->Hide();
    CurrentActor = 0;
    ItemTopRow = ItemIndex = 0;
    SelectingEnemy = false;
}

void TVyrBattleScene::Update() {
    try {
        // StartBattle runs its own waits and returns only when the party commands are open; the
        // same call then goes on to the ordinary tick.
        if (!Started) StartBattle();
        CommonTick();
        switch (SubState) {
        case ssPartyCommand: UpdatePartyCommand(); break;
        case ssActiveTime:
            // A cancel request leads back to the party commands only in layouts 1 and 2; in layout
            // 0 it is passed over and the queue goes on.
            if (StatusWindow.CancelRequest && Layout() > 0)
                BackToPartyCommand();
            else
                ProcessActionQueue();
            break;
        case ssActorCommand: ProcessActionQueue(); break;
        case ssEscaping: UpdateEscaping(); break;
        default: break;
        }
    } catch (const EVyrBattleEnd&) {
        // The battle is over; the frame loop runs the scene it handed over to.
    }
}

void TVyrBattleScene::StartBattle() {
    Reset();
    // Set after Reset, which clears it, and before the first wait, because TickPhases checks for
    // the end only while it is set.
    Started = true;
    LoadBackdrop();
    // A back attack or a pincer takes away a first strike granted by the caller.
    if (Condition == bcBackAttack || Condition == bcPincer) FirstStrike = false;
    if (VyrgMonster) VyrgMonster->SetupTroop(TroopId);
    if (VyrgPlayer) VyrgPlayer->BattleSetup();
    if (VyrgPartyInfo) VyrgPartyInfo->ResetTurns();
    if (VyrgPlayer) VyrgPlayer->ResetTurnCounters();
    if (VyrgMonster) VyrgMonster->ResetTurnCounters();
    if (VyrgScreen) VyrgScreen->Flash(0, 0, 0, 0, 0, 0);
    // Both averages are raised to at least 1, which keeps the division below from dividing by
    // zero.
    const int32_t enemies = std::max(VyrgMonster ? VyrgMonster->AverageAgility() : 1, 1);
    const int32_t party = std::max(VyrgPartyInfo ? VyrgPartyInfo->AverageAgility() : 1, 1);
    const double ratio = std::nearbyint(100.0 * enemies / party);
    // Faster enemies lower the rate: averages of 50 against 40 give a ratio of 125 and a rate of
    // 25. A ratio of 50 or less gives 100, and one of 150 or more gives 0.
    EscapeRate = static_cast<int32_t>(std::clamp(150.0 - ratio, 0.0, 100.0));
    if (VyrgSystem) ShowScreen(VyrgSystem->GetTransition(TVyrgSystem::tsBattleStartShow));
    const std::string& opening = VyrVocabulary ? VyrVocabulary->BattleStart : std::string();
    if (!opening.empty()) {
        BattleMessageWindow.Clear();
        BattleMessageWindow.SetLine(0, opening);
        // Lasts 80 frames, but decision or Shift can end it from the tenth frame on.
        WaitFrames(10, 80);
        BattleMessageWindow.Hide();
    }
    // FirstStrike counts only under the normal condition; the initiative and surround conditions
    // bring the message by themselves.
    const bool initiative =
        Condition == bcInitiative || Condition == bcSurround || (FirstStrike && Condition == bcNormal);
    if (initiative) {
        BattleMessageWindow.Clear();
        BattleMessageWindow.SetLine(0, VyrVocabulary ? VyrVocabulary->FirstStrike : std::string());
        WaitFrames(30, 70);
    }
    BattleMessageWindow.Hide();
    // The remaining special conditions get the same pause, but with no line shown.
    if (!initiative && Condition > bcNormal) WaitFrames(30, 70);
    if (VyrgPlayer) VyrgPlayer->RefreshSides();
    if (VyrgMonster) VyrgMonster->RefreshSides();
    OpenPartyCommand();
}

// May throw EVyrBattleEnd, and may re-enter itself: TickPhases can call Victory or Defeat, whose
// waits tick again. Those two change EndState first, which stops the nested tick from starting
// them a second time.
void TVyrBattleScene::CommonTick() {
    if (VyrgScreen) VyrgScreen->Update();
    if (VyrgPlayer) VyrgPlayer->UpdateBattle();
    if (VyrgMonster) VyrgMonster->UpdateBattle();
    // The countdown to the victory or the defeat lets only the battlers and
    // the screen go on.
    if (!TickPhases()) return;
    const bool waiting = InterpreterWaits();
    if (!waiting) {
        BattleMessageWindow.Update();
        if (VyrMessageWindow) VyrMessageWindow->Update();
    }
    // Not tied to the waiting flag: the interpreter still gets its update during its own wait
    // command, while the messages above stand still.
    if (EventsMayRun && !AnimationPlays() && VyrgBattleScripter) VyrgBattleScripter->Update();
    BackLayer.AutoScroll();
    FrontLayer.AutoScroll();
    TickTimers();
    if (DebugKeyHeld() && VyrDebugScene && VyrgSystem) {
        VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
        // The debug scene runs in its own loop until it changes the scene id. CommonTick is not
        // called meanwhile, so the battle stands still.
        while (VyrgSystem->SceneId == TVyrgSystem::sceneDebug) {
            UpdateInput();
            VyrDebugScene->Update();
            // Checked again so that no further debug frame is stepped once the scene has closed
            // itself.
            if (VyrgSystem->SceneId == TVyrgSystem::sceneDebug) VyrDebugScene->StepFrame();
        }
    }
}

bool TVyrBattleScene::FrameStyle() const {
    const TVyrGroundItem* terrain = Terrain(TerrainId);
    // A true result also promises that Terrain(TerrainId) is not null, and DrawBackground relies
    // on that.
    return terrain && terrain->BackdropMode == 1;
}

void TVyrBattleScene::LoadBackdrop() {
    if (const TVyrGroundItem* terrain = Terrain(TerrainId); terrain && terrain->BackdropMode == 1) {
        // An axis scrolls by itself only when its speed is not 0.
        BackLayer.SetUp(terrain->Layer1Image, true, terrain->Layer1ScrollX, terrain->Layer1ScrollY,
                        terrain->Layer1SpeedX != 0, terrain->Layer1SpeedY != 0, false, false, false, false,
                        terrain->Layer1SpeedX, terrain->Layer1SpeedY, 320, 240);
        BackLayer.LoadFrame(terrain->Layer1Image);
        if (terrain->Layer2Shown) {
            FrontLayer.SetUp(terrain->Layer2Image, true, terrain->Layer2ScrollX, terrain->Layer2ScrollY,
                             terrain->Layer2SpeedX != 0, terrain->Layer2SpeedY != 0, false, false, false, false,
                             terrain->Layer2SpeedX, terrain->Layer2SpeedY, 320, 240);
            FrontLayer.LoadFrame(terrain->Layer2Image);
        }
        return;
    }
    BackdropSheet.Transparent = true;
    // Freed before the name is checked, so an empty name leaves no picture rather than the
    // previous one.
    BackdropSheet.FreePixels();
    if (BackdropName.empty()) return;
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(BackdropName, "Backdrop", ImageExtensions));
    BackdropSheet.LoadFromBitmap(bitmap, {0, 0});
}

// Enemies enter by troop index and members by actor id, so Index can be read only together with
// Kind.
std::vector<TVyrBattleScene::TOrder> TVyrBattleScene::DrawOrder() const {
    std::vector<TOrder> order;
    if (VyrgMonster)
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i)
            if (const TVyrgMonsterItem* enemy = VyrgMonster->ItemAt(i); enemy->IsShown())
                order.push_back({0, i, enemy->DrawOrderKey()});
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) order.push_back({1, member->Id, member->FootY()});
    // CompareOrder ignores Kind; the stable sort therefore keeps an enemy before an actor when key
    // and index are both equal.
    std::stable_sort(order.begin(), order.end(), CompareOrder);
    return order;
}

void TVyrBattleScene::DrawBackground(TNimbraBoard& board) {
    const int32_t sx = ScreenShakeX(), sy = ScreenShakeY();
    if (!FrameStyle()) {
        // The source is cut to 320 pixels in width, and a narrower picture is drawn at its own
        // width.
        board.DrawSheet(sx, sy, BackdropSheet, Bounds(0, 0, std::min(320, BackdropSheet.Width()), BackdropSheet.Height()));
        return;
    }
    const bool front = Terrain(TerrainId)->Layer2Shown != 0;
    // The remainder keeps the sign of the shake, so the tile grid moves by at most 15 pixels
    // either way. The extra row and column at -1 and the ones at 15 and 20 cover the gap: a shake
    // of 20 gives an offset of 4, and column 20 then spans 316 to 332. The full shake still goes
    // to the layers.
    const int32_t ox = sx % 16, oy = sy % 16;
    for (int32_t row = -1; row <= 15; ++row)
        for (int32_t column = -1; column <= 20; ++column) {
            const int32_t x = 16 * column - ox, y = 16 * row - oy;
            BackLayer.Draw(board, x, y, sx, sy);
            if (front) FrontLayer.Draw(board, x, y, sx, sy);
        }
}

// For each side a target of 0 or more names one battler and -1 the whole side; anything lower
// draws nothing. The party's single target is a party position, whereas the entries in the draw
// order carry actor ids.
void TVyrBattleScene::DrawAnimations(TNimbraBoard& board, const std::vector<TOrder>& order) {
    auto wholeScreen = [](int32_t animId) {
        const TVyrAnimationItem* row = animId > 0 && VyrAnimation ? VyrAnimation->Find(animId) : nullptr;
        return row && row->Scope == 1;
    };
    if (TVyrgMonster* troop = VyrgMonster; troop && troop->AnimPlaying && troop->AnimId > 0 && troop->AnimTarget >= -1) {
        // Each cell stays for two counts: counters 6 and 7 both show cell 3.
        const int32_t cell = troop->AnimCounter / 2;
        // A whole-screen animation is drawn once at a fixed place, however many battlers it is
        // aimed at.
        if (wholeScreen(troop->AnimId)) {
            troop->AnimGraphic.DrawFrame(board, 160, 80, cell, AnimationIsLarge(troop->AnimId));
        } else if (troop->AnimTarget >= 0) {
            if (TVyrgMonsterItem* enemy = troop->ItemAt(troop->AnimTarget))
                enemy->DrawAnimationOnEnemy(board, troop->AnimGraphic, troop->AnimId, cell);
        } else {
            // Going through the draw order limits this to enemies that are shown.
            for (const TOrder& o : order)
                if (o.Kind == 0) troop->ItemAt(o.Index)->DrawAnimationOnEnemy(board, troop->AnimGraphic, troop->AnimId, cell);
        }
    }
    if (TVyrgPlayer* party = VyrgPlayer; party && party->AnimPlaying && party->AnimId > 0 && party->AnimTarget >= -1) {
        const int32_t cell = party->AnimCounter / 2;
        if (wholeScreen(party->AnimId)) {
            party->AnimGraphic.DrawFrame(board, 160, 80, cell, AnimationIsLarge(party->AnimId));
        } else if (party->AnimTarget >= 0) {
            if (TVyrgPlayerItem* member = VyrgPartyInfo ? VyrgPartyInfo->GetMember(party->AnimTarget) : nullptr)
                member->DrawAnimationOnActor(board, party->AnimGraphic, party->AnimId, cell);
        } else {
            for (const TOrder& o : order)
                if (o.Kind == 1) party->ItemById(o.Index).DrawAnimationOnActor(board, party->AnimGraphic, party->AnimId, cell);
        }
    }
}

void TVyrBattleScene::Draw() {
    TNimbraBoard& board = Screen();
    board.Clear();
    // The tone and flash go onto the background sheets here, before DrawBackground copies from
    // them.
    if (VyrgScreen)
        for (TNimbraSheet* sheet : {&BackdropSheet, &BackLayer.Sheet, &FrontLayer.Sheet})
            VyrgScreen->ApplyToneAndFlash(*sheet);
    DrawBackground(board);
    // Built once and shared by the battlers, animations and popups, so all three passes see the
    // same battlers.
    const std::vector<TOrder> order = DrawOrder();
    for (const TOrder& o : order) {
        if (o.Kind == 0)
            VyrgMonster->ItemAt(o.Index)->DrawBattler(board);
        else
            VyrgPlayer->ItemById(o.Index).DrawBattler(board);
    }
    DrawAnimations(board, order);
    // A separate pass, so that a popup is not covered by a battler or an animation drawn later.
    for (const TOrder& o : order) {
        // The cast gives both branches a common base type; an enemy and an actor reference would
        // otherwise not fit in one conditional.
        TVyrgUnitItem& battler =
            o.Kind == 0 ? static_cast<TVyrgUnitItem&>(*VyrgMonster->ItemAt(o.Index)) : VyrgPlayer->ItemById(o.Index);
        battler.DrawPopup(board, 0, ScreenShakeY());
    }
    // Rain on the map goes on falling over the battle, under its windows.
    if (VyrgScreen) VyrgScreen->DrawWeather(board);
    DrawWindows();
    DrawTimers();
}

void TVyrBattleScene::DrawTimers() {
    if (!VyrgPartyInfo || !VyrgSystem) return;
    // The first timer stands at the left and the second at the right, whether or not the other is
    // shown.
    constexpr int32_t kTimerXs[2] = {4, 276}, kTimerY = 140;
    for (size_t t = 0; t < 2; ++t) {
        const TVyrgPartyInfo::TTimer& timer = VyrgPartyInfo->Timers[t];
        if (timer.InBattle && timer.Visible) VyrgSystem->Graphic().DrawTimer(kTimerXs[t], kTimerY, timer.Frames);
    }
}

// ---- phases, active time and the end ----------------------------------------------------

void TVyrBattleScene::ResetPhases() {
    // -1 marks an empty slot; ReadyActor gives the same value for a slot outside the queue.
    ReadyQueue.fill(-1);
    // Written directly, since SetCommandPhase would refuse to leave the escape.
    SubState = ssPartyCommand;
    ActionQueue.clear();
    CurrentActorIndex = 0;
    EndCountdown = 0;
    DefeatPending = VictoryPending = InputFrozen = false;
    BattleMessageWindow.Hide();
}

int32_t TVyrBattleScene::ReadyActor(int32_t slot) const {
    return slot >= 0 && slot < kReadyQueueSize ? ReadyQueue[static_cast<size_t>(slot)] : -1;
}

void TVyrBattleScene::SetReadyActor(int32_t slot, int32_t position) {
    // A slot outside the queue is ignored without an error.
    if (slot >= 0 && slot < kReadyQueueSize) ReadyQueue[static_cast<size_t>(slot)] = position;
}

bool TVyrBattleScene::AnyEnemyAlive() const {
    if (VyrgMonster)
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i)
            if (VyrgMonster->ItemAt(i)->IsAlive()) return true;
    return false;
}

void TVyrBattleScene::Abort() { EndBattle(brAborted); }

void TVyrBattleScene::SetCommandPhase(uint8_t value) {
    if (SubState != ssEscaping) SubState = value;
}

TVyrgUnitItem* TVyrBattleScene::QueuedBattler(const TQueued& entry) const {
    // An enemy is found as long as its index is in the troop, even when it is down; an actor is
    // found only while it is still in the party.
    if (entry.Side == 0) return VyrgMonster && entry.Id >= 0 && entry.Id < VyrgMonster->Count() ? VyrgMonster->ItemAt(entry.Id) : nullptr;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i); member && member->Id == entry.Id) return member;
    return nullptr;
}

// CommonTick does not read the input, so each pass does it first. The call may end in
// EVyrBattleEnd instead of returning.
void TVyrBattleScene::WaitFrames(int32_t skipAfter, int32_t frames) {
    InputFrozen = false;
    if (NimbraDraw) NimbraDraw->ResetFrameTiming();
    for (int32_t i = 0; i < frames; ++i) {
        UpdateInput();
        CommonTick();
        StepFrame();
        // With 10 and 80 the earliest end is after the tenth frame. With 30 and 30 the test first
        // holds on the last frame, so such a wait cannot be shortened.
        if (i + 1 >= skipAfter && Held(kDecisionBit | kShiftBit)) break;
    }
    while (Held(kCancelBit)) {
        // TickPhases sees this flag and skips the windows, so the held cancel key does not act on
        // them.
        InputFrozen = true;
        UpdateInput();
        CommonTick();
        StepFrame();
    }
    InputFrozen = false;
    FlushInput();
}

// Needs the party and troop in place: an empty party counts as nobody present and ends the battle
// at once as an escape.
void TVyrBattleScene::CheckEnd() {
    bool anyPresent = false, anyStanding = false;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) {
            anyPresent = anyPresent || member->Present;
            anyStanding = anyStanding || !member->IsIncapacitated();
        }
    if (!anyPresent) EndBattle(brEscape);
    // A countdown that has begun is neither restarted nor changed into the other outcome.
    if (DefeatPending || VictoryPending) return;
    // Tested before the enemies, so when both sides fall in the same check the result is a defeat.
    if (!anyStanding) {
        DefeatPending = true;
        EndCountdown = 60;
        return;
    }
    if (!AnyEnemyAlive()) {
        VictoryPending = true;
        EndCountdown = 60;
        // The list empties: the defeated leave it as they fade.
        MonsterWindow.Setup();
    }
}

bool TVyrBattleScene::TickPhases() {
    // While the victory messages run, only the status window is kept up to date.
    if (EndState == 2) {
        StatusWindow.Update();
        return true;
    }
    if (EndState != 0) return true;
    if (DefeatPending) {
        // Set to 60, the countdown reaches 0 on the sixtieth tick. Defeat ends through EndBattle,
        // which throws, so the lines below normally run only on the earlier ticks.
        if (--EndCountdown < 1) Defeat();
        ++StatusWindow.FrameCounter;
        return false;
    }
    if (VictoryPending) {
        if (--EndCountdown < 1) Victory();
        return false;
    }
    // May throw for an escape. A countdown that it starts is first counted on the next tick.
    if (Started) CheckEnd();
    const bool held = InterpreterWaits() || (VyrgBattleScripter && VyrgBattleScripter->WaitingForKeyPress);
    // The windows stop but the tick goes on, because the interpreter and messages must still run
    // to end the hold.
    if (held || MessageOpen() || InputFrozen) return true;
    MonsterWindow.RefreshTargets();
    for (TVyrWindow* window : std::initializer_list<TVyrWindow*>{&MonsterWindow, &CommandWindow, &StatusWindow,
                                                                 &PartyCommandWindow, &SkillWindow, &ItemWindow,
                                                                 &TargetStatusWindow})
        window->Update();
    return true;
}

void TVyrBattleScene::TickTimers() {
    if (!VyrgPartyInfo) return;
    // The flags as they stood before the count: a timer that runs out clears its own.
    const bool first = VyrgPartyInfo->Timers[0].InBattle != 0, second = VyrgPartyInfo->Timers[1].InBattle != 0;
    if (!first && !second) return;
    // The timers always count; only a running battle ends on one, so a timer
    // at 0 during the victory messages or the erase does not start the end again.
    VyrgPartyInfo->UpdateTimers();
    if (EndState != 0) return;
    // The flags guard against a timer that is not counting in battle: its seconds may stand at 0
    // without ending anything.
    if ((first && VyrgPartyInfo->Timer1Seconds() == 0) || (second && VyrgPartyInfo->Timer2Seconds() == 0))
        EndBattle(brAborted);
}

void TVyrBattleScene::CommitEnemyAction(int32_t troopIndex) {
    if (!VyrgMonster || troopIndex < 0 || troopIndex >= VyrgMonster->Count()) return;
    // The battle's turn count rises as an enemy's action is queued, not when it is carried out.
    if (VyrgPartyInfo) VyrgPartyInfo->NextTurn();
    TVyrgMonsterItem* enemy = VyrgMonster->ItemAt(troopIndex);
    ++enemy->Turns;
    ActionQueue.push_back({0, troopIndex});
    enemy->DecideAutoAction();
    if (VyrgBattleScripter) VyrgBattleScripter->ResetPageFlags();
}

// The outermost call leaves by an exception, so nothing after it in the caller runs. Only a call
// made while the end is already under way returns.
void TVyrBattleScene::EndBattle(uint8_t result) {
    if (ending_) return;
    ending_ = true;
    // Written once: a later battle or a reset must not find the old frame's byte.
    SetResult(result);
    ResultTarget = {};
    // Goes through VyrgPlayer rather than the current party, so an actor taken out of the party
    // during the battle is reset too.
    if (VyrgPlayer)
        for (int32_t i = 0; i < VyrgPlayer->Count(); ++i) VyrgPlayer->ItemAt(i)->BattleReset();
    try {
        // Comes before Reset, while the battle's pictures are still loaded for the transition.
        if (VyrgSystem) EraseScreen(VyrgSystem->GetTransition(TVyrgSystem::tsBattleEndErase));
        Reset();
        // Reset has put this back to 0; 3 keeps the ticks of the wait below from updating the
        // windows or letting a timer end the battle.
        EndState = 3;
        if (VyrgScreen) VyrgScreen->Flash(0, 0, 0, 0, 0, 0);
        if (BattleTestMode) {
            WaitFrames(30, 30);
            if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneGameOver;
        } else if (result == brDefeat && !DefeatContinues && (EventBattle || !VyrBattle || VyrBattle->DefeatHandled == 0)) {
            if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneGameOver;
        } else {
            if (VyrgPartyInfo) {
                // An aborted battle is counted here but as neither a victory, an escape nor a
                // defeat.
                VyrgPartyInfo->CountBattle();
                if (result == brVictory) VyrgPartyInfo->CountVictory();
                if (result == brEscape) VyrgPartyInfo->CountEscape();
                if (result == brDefeat) VyrgPartyInfo->CountDefeat();
            }
            TVyrgHooks::CallRefreshEventPages();
            if (VyrgSystem) VyrgSystem->SceneId = TVyrgSystem::sceneMap;
            RemoveArmourConditions();
            if (result == brDefeat && !EventBattle && VyrBattle) {
                if (VyrBattle->DefeatTeleport && VyrFieldScene) {
                    VyrFieldScene->RequestTeleport(VyrBattle->DefeatMap, VyrBattle->DefeatX, VyrBattle->DefeatY,
                                                   VyrBattle->DefeatFacing);
                    VyrFieldScene->ExecuteTeleport();
                }
                if (VyrgScripter) VyrgScripter->CallCommonEvent(VyrBattle->DefeatCommonEvent);
            }
            if (VyrgSystem) {
                // The music from before the battle comes back without a fade-in.
                VyrgSystem->MusicBeforeBattle.FadeIn = 0;
                VyrgSystem->PlayMusic(VyrgSystem->MusicBeforeBattle, false);
            }
            if (VyrFieldScene) {
                // The map's transition is left out when ScreenWasBlack is set.
                if (!ScreenWasBlack && VyrgSystem)
                    VyrFieldScene->ShowScreen(VyrgSystem->GetTransition(TVyrgSystem::tsBattleEndShow));
                VyrFieldScene->Started = true;
            }
        }
    } catch (...) {
        // Cleared on failure as well, or every later call would return at the guard and no battle
        // could end again.
        ending_ = false;
        throw;
    }
    ending_ = false;
    // Thrown outside the try block, so the catch above does not take it.
    throw EVyrBattleEnd();
}

void TVyrBattleScene::CommandFight() {
    AutoBattle = false;
    // Gives each member its own setting again, which undoes an earlier CommandAuto.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i)) m->AutoControlled = m->AutoBattle != 0;
}

void TVyrBattleScene::CommandAuto() {
    AutoBattle = true;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i)) m->AutoControlled = true;
}

void TVyrBattleScene::CommandEscape() {
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->EscapeSound());
    // Only the phase and poses change here; UpdateEscaping ends the battle when Update next runs
    // its sub-state.
    SetCommandPhase(ssEscaping);
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i); m && !m->IsIncapacitated()) m->Pose = TVyrgPlayerItem::poEscape;
}

void TVyrBattleScene::UpdateEscaping() {
    // The members' chosen actions lapse. Entries left in ActionQueue are not run either, since
    // this sub-state never calls ProcessActionQueue.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i)) m->Action.Kind = TVyrgUnitActItem::akNone;
    if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->EscapeSound());
    WaitFrames(10, 30);
    EndBattle(brEscape);
}

// ---- the flow of a battle -------------------------------------------------------------------

namespace {

// The page of the message window shown for the battle: it waits, with the
// battle going on, until the player has confirmed the line.
void WaitForMessage(TVyrBattleScene& scene) {
    while (VyrMessageWindow && VyrMessageWindow->IsCreated() && VyrMessageWindow->CloseStep == 0) {
        UpdateInput();
        scene.CommonTick();
        // Asked again after the tick, so no extra frame is stepped once the page has closed.
        if (VyrMessageWindow->IsCreated() && VyrMessageWindow->CloseStep == 0) scene.StepFrame();
    }
}

// A reward sum as one amount: a troop whose rows add up beyond the 32-bit
// range gives the most there is rather than a negative reward.
int32_t Capped(int64_t sum) {
    // Two rewards of 2,000,000,000 add up to 4,000,000,000 and give 2,147,483,647.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

void TVyrBattleScene::ProcessActionQueue() {
    if (DefeatPending || VictoryPending || ActionQueue.empty()) return;
    // A copy, since the queue may change while the events and the action run.
    const TQueued head = ActionQueue.front();
    // The battler is looked up again after every step that runs frames: an
    // event may have taken it out of the battle meanwhile.
    auto dropHead = [this, head] {
        // Removes the front only if it is still this entry; events may have changed the queue, and
        // another battler's turn must not be lost.
        if (!ActionQueue.empty() && ActionQueue.front().Side == head.Side && ActionQueue.front().Id == head.Id)
            ActionQueue.erase(ActionQueue.begin());
    };
    TVyrgUnitItem* battler = QueuedBattler(head);
    if (!battler) return dropHead();
    RunBattleEvents(battler, 1);
    if (!(battler = QueuedBattler(head))) return dropHead();
    // The entry stays at the front, so the next frame begins again with the lookup and the pages
    // before the action.
    if (!ExecuteAction(*battler)) return;
    const bool enemy = head.Side == 0;
    if (enemy && (battler = QueuedBattler(head))) RunBattleEvents(battler, 2);
    if ((battler = QueuedBattler(head))) {
        // A defence lasts until the battler's next action.
        const TVyrgUnitActItem& action = battler->Action;
        // Other actions are cleared once done, so that they are not still on the battler when its
        // turn is over.
        if (!(action.Kind == TVyrgUnitActItem::akBasic && action.Basic == TVyrgUnitActItem::baDefend))
            battler->Action.Kind = TVyrgUnitActItem::akNone;
        if (enemy) {
            battler->ActionState = 0;
            EventsMayRun = 1;
        }
    }
    dropHead();
    CheckEnd();
}

void TVyrBattleScene::RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) {
    TVyrgBattleScripter* events = VyrgBattleScripter;
    if (!events) return;
    // The pages after an enemy's action are skipped, not put off, while a message or a wait is
    // still open.
    if (trigger == 2 && (BattleMessageWindow.IsCreated() || events->IsWaiting() || events->WaitingForMessage ||
                         MessageOpen()))
        return;
    CheckEnd();
    for (;;) {
        // A page already running is finished first, since a new one is started only when the
        // interpreter is idle.
        while (events->IsRunning()) {
            UpdateInput();
            // A page that waits (a key, a route, a scene command) clears the
            // permission; set again each frame, the page can go on instead
            // of freezing the battle.
            EventsMayRun = 1;
            CommonTick();
            if (events->IsRunning()) StepFrame();
        }
        if (VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneGameOver) throw EVyrBattleEnd();
        CheckEnd();
        // Starts one page at a time and loops to run it, ending when no page starts. The end is
        // checked before each, so a page that brings down the last enemy starts the victory
        // countdown before the next page is tried.
        if (!events->StartTriggeredPage(TroopId, trigger, battler)) break;
    }
}

void TVyrBattleScene::ShowMessagePool() {
    MessageLine = 0;
    while (VyrMessagePool && VyrMessagePool->Count() > 0) {
        if (VyrgSystem) VyrgSystem->FaceEnabled = 0;
        if (!VyrMessageWindow) {
            // Without a window nothing would take lines out, and the loop would never finish.
            VyrMessagePool->Clear();
            break;
        }
        VyrMessageWindow->SetupBattle();
        // Empty lines are dropped, so a pool holding nothing else opens no page to confirm.
        while (VyrMessagePool->Count() > 0 && VyrMessageWindow->LineCount() == 0) {
            const std::string line = VyrMessagePool->PopFirst();
            if (!line.empty()) VyrMessageWindow->AddLine(line);
        }
        if (VyrMessageWindow->LineCount() > 0) WaitForMessage(*this);
    }
    if (VyrMessageWindow) VyrMessageWindow->Hide();
}

void TVyrBattleScene::Victory() {
    // Set before the first wait, so the ticks inside it do not call Victory again.
    EndState = 2;
    if (VyrgSystem) VyrgSystem->PlayMusic(VyrgSystem->VictoryMusic(), false);
    WaitFrames(30, 30);
    BattleMessageWindow.Hide();
    // Summed in 64 bits so that the total cannot overflow before Capped brings it into range.
    int64_t exp = 0, gold = 0;
    if (VyrgMonster)
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i)
            if (const TVyrgMonsterItem& enemy = *VyrgMonster->ItemAt(i); enemy.Present) {
                exp += enemy.ExpReward();
                gold += enemy.GoldReward();
            }
    // Rolled once and kept, so the items named in the messages are the ones handed over below.
    const std::vector<int32_t> drops = RollDrops();
    const int32_t expSum = Capped(exp), goldSum = Capped(gold);
    const TVyrVocabulary* words = VyrVocabulary;
    auto term = [words](std::string TVyrVocabulary::*field) { return words ? words->*field : std::string(); };
    if (VyrMessagePool) {
        VyrMessagePool->Clear();
        VyrMessagePool->Add(term(&TVyrVocabulary::Victory) + "\\|");
        // A sum of 0 or less gets no line.
        if (expSum > 0)
            VyrMessagePool->Add(std::to_string(expSum) + '\x01' + term(&TVyrVocabulary::ExperienceGained) + "\\.");
        if (goldSum > 0)
            VyrMessagePool->Add(term(&TVyrVocabulary::GoldBefore) + '\x01' + std::to_string(goldSum) +
                                term(&TVyrVocabulary::Currency) + term(&TVyrVocabulary::GoldAfter) + "\\.");
        for (const int32_t item : drops)
            VyrMessagePool->Add((VyrItem ? VyrItem->FindByID(item).Name : std::string()) +
                                term(&TVyrVocabulary::ItemFound) + "\\.");
    }
    ShowMessagePool();
    // Each member standing gets the full sum, not a share of it. This comes after the reward
    // messages so that the second ShowMessagePool can show what the gain adds to the pool.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i); member && member->Hp > 0) member->GainExp(expSum, true);
    if (VyrgPartyInfo) {
        VyrgPartyInfo->GainGold(goldSum);
        for (const int32_t item : drops) VyrgPartyInfo->GainItem(item, 1);
    }
    ShowMessagePool();
    EndBattle(brVictory);
}

std::vector<int32_t> TVyrBattleScene::RollDrops() const {
    std::vector<int32_t> drops;
    if (VyrgMonster)
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i) {
            const TVyrgMonsterItem& enemy = *VyrgMonster->ItemAt(i);
            // The chance is drawn only for an enemy that is present and has an item, and each
            // enemy gives at most one.
            if (enemy.Present && enemy.DropItem() > 0 && Random(100) <= enemy.DropChance())
                drops.push_back(enemy.DropItem());
        }
    return drops;
}

void TVyrBattleScene::Defeat() {
    // Set before the wait, so its ticks pass the countdown branch and do not call Defeat again.
    EndState = 1;
    if (VyrgSystem) VyrgSystem->PlayMusic(VyrgSystem->GameOverMusic(), false);
    WaitFrames(60, 60);
    BattleMessageWindow.Hide();
    if (VyrMessageWindow) {
        VyrMessageWindow->SetupBattle();
        VyrMessageWindow->AddLine(VyrVocabulary ? VyrVocabulary->Defeat : std::string());
        WaitForMessage(*this);
        VyrMessageWindow->Hide();
    }
    // Whether this leads to game over or back to the map is decided in EndBattle.
    EndBattle(brDefeat);
}
