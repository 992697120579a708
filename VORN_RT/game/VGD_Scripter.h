#pragma once
// The event interpreter: command lists run on a call stack of frames. The map
// has one foreground interpreter (a save-state singleton), every map event and
// every common-event state owns a parallel process, and the battle has its
// own. Each frame holds its own copy of the list it runs, so an edit of the
// database or the map file never reaches a running frame.
//
// Main thread only. Frames are found again by their serial after anything
// that may have pushed or popped (a nested frame loop, a page change that
// resets the interpreter): no caller keeps a frame pointer across a call.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Event.h"

class TVyrgCharacter;
class TVyrgPlayerItem;
class TVyrgUnitItem;

// A command list as frames run it: an immutable copy of the lines, shared by
// every frame that runs the same list, with the jump targets worked out once
// (labels when made, loop partners and break targets on first use), so a jump
// in a long list costs what it costs in a short one.
class TVyrgScriptCode {
public:
    TVyrgScriptCode() = default;
    explicit TVyrgScriptCode(TVyrEventScriptList&& lines);
    TVyrgScriptCode(const TVyrgScriptCode&) = delete;
    TVyrgScriptCode& operator=(const TVyrgScriptCode&) = delete;

    // The code of Source's lines, copied once and kept with Source until it
    // changes.
    static std::shared_ptr<const TVyrgScriptCode> Of(const TVyrEventScriptList& source);
    // The code of no line at all.
    static std::shared_ptr<const TVyrgScriptCode> Empty();

    const TVyrEventScriptList& Lines() const { return lines_; }
    int32_t Count() const { return lines_.Count(); }
    // An index outside the list reads as a code-0 line at indent 0 (the end
    // of the list).
    const TVyrEventScriptLine& LineAt(int32_t index) const;
    // The first label line of that number; -1 when there is none.
    int32_t LabelLine(int32_t label) const;
    // The first line after Index at its indent; Count() when none follows.
    int32_t NextAtSameIndent(int32_t index) const;
    // The nearest loop start at or before the end-of-loop line Index with
    // its indent; -1 when there is none.
    int32_t LoopStartOf(int32_t index) const;
    // The line a break at Index continues with: after the end of the
    // innermost loop that holds it, on a code-0 line, or Count().
    int32_t BreakTarget(int32_t index) const;

private:
    TVyrEventScriptList lines_;
    std::vector<int32_t> nextAtIndent_;
    std::unordered_map<int32_t, int32_t> labels_;
    mutable std::vector<int32_t> loopStarts_;    // -2: not worked out yet
    mutable std::vector<int32_t> breakTargets_;  // -2: not worked out yet
};

// One frame of the call stack; its row id is its depth (1 = bottom).
class TVyrgScriptData : public TCatalogItem {
public:
    // Indents outside 0..kMaxIndent have no branch byte: they read 0 and
    // writing them does nothing.
    static constexpr int32_t kMaxIndent = 1023;

    int32_t SavedSize = 0;          // byte count of SavedCommands (saving and loading only)
    TCatalogBlock SavedCommands;    // Commands in the script-block encoding
    std::shared_ptr<const TVyrgScriptCode> Code;  // the frame's own copy of its list
    int32_t LineIndex = 0;          // next line to run
    int32_t EventId = 0;            // the map event whose page runs here; 0 for none
    uint8_t ActionKeyStart = 0;     // the map event was started by the action key
    int32_t BranchCount = 0;        // number of branch bytes
    TCatalogBlock BranchBytes;      // one byte per indent level
    // Process-wide, never reused, not saved (loaded frames get new ones).
    const uint64_t Serial;

    TVyrgScriptData();
    ~TVyrgScriptData() override;
    TVyrgScriptData(const TVyrgScriptData&) = delete;
    TVyrgScriptData& operator=(const TVyrgScriptData&) = delete;
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    const TVyrEventScriptList& Commands() const { return Code->Lines(); }
    void EncodeCommands();
    void DecodeCommands();
    // The line at Index; an index outside the list reads as a code-0 line at
    // indent 0 (the end of the list).
    const TVyrEventScriptLine& LineAt(int32_t index) const { return Code->LineAt(index); }
    // Branch byte of an indent; 0 outside the array.
    uint8_t BranchByte(int32_t indent) const;
    void SetBranchByte(int32_t indent, uint8_t value);

    // The live frame of that serial; nullptr once it is gone.
    static TVyrgScriptData* FindBySerial(uint64_t serial);
};

// Where a command's answer goes (a choice, the inn, a battle, a shop): the
// branch byte of Indent in the frame of Serial. It is looked up when written,
// so an answer for a frame that has ended goes nowhere.
struct TVyrgResultHandle {
    uint64_t Serial = 0;  // 0: nowhere
    int32_t Indent = 0;

    static TVyrgResultHandle Of(const TVyrgScriptData& frame, int32_t indent) { return {frame.Serial, indent}; }
    void Write(uint8_t value) const;
    // The byte, or Fallback when the frame is gone.
    uint8_t Read(uint8_t fallback) const;
};

// Grows the frame's branch bytes to N (new bytes 0); never shrinks.
void GrowBranchBytes(TVyrgScriptData& frame, int32_t n);

// The call stack: row ids 1..depth.
class TVyrgScriptDataList : public TCatalogOf<TVyrgScriptData> {
public:
    // The frame at position Index (the top is Count() - 1); nullptr outside.
    TVyrgScriptData* FrameAt(int32_t index) const { return ItemAt(index); }
    // The frame with that serial in this stack; nullptr when it has been popped.
    TVyrgScriptData* FindSerial(uint64_t serial) const;
    // Appends a reset frame with id depth + 1.
    TVyrgScriptData& Push();
    // The rows as stored, renumbered 1..n in their order (a save with ids
    // 3 and 7 would break pushing and popping); loaded frames have new serials.
    void LoadFromStream(TStream& stream) override;
    // Deletes the top frame; nothing on an empty stack.
    void Pop();
};

class TVyrgBaseScripter : public TCatalogBaseItem {
public:
    // A call beyond this depth raises "Event call stack overflow.".
    static constexpr int32_t kMaxCallDepth = 1000;
    // Lines run by one interpreter in one frame at most.
    static constexpr int32_t kStepBudget = 10000;
    // Which interpreters a command runs on.
    enum TKind : uint8_t { skMap = 1, skParallel = 2, skBattle = 4, skAll = 7 };

    std::unique_ptr<TVyrgScriptDataList> Frames;
    uint8_t WaitingForMessage = 0;
    uint8_t EndIfEscaped = 0;
    uint8_t WaitingForRoutes = 0;
    uint8_t WaitingForKey = 0;
    int32_t KeyVariable = 0;  // chunk 22 holds its low byte, chunk 29 the whole id
    uint8_t KeyDirections = 0;
    uint8_t KeyDecision = 0;
    uint8_t KeyCancel = 0;
    int32_t WaitFrames = 0;
    uint8_t WaitingForKeyPress = 0;
    uint8_t MeasuringKeyTime = 0;
    int32_t KeyTimeVariable = 0;
    int32_t KeyTimeFrames = 0;  // not saved
    uint8_t KeyDigits = 0;
    uint8_t KeyOperators = 0;
    uint8_t KeyShift = 0;
    uint8_t KeyDown = 0;
    uint8_t KeyLeft = 0;
    uint8_t KeyRight = 0;
    uint8_t KeyUp = 0;

    TVyrgBaseScripter();
    ~TVyrgBaseScripter() override;
    TVyrgBaseScripter(const TVyrgBaseScripter&) = delete;
    TVyrgBaseScripter& operator=(const TVyrgBaseScripter&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // Empties the stack; every field 0. A reset asked for while this
    // interpreter is inside its own step is carried out when the step returns.
    void Clear() override;
    // Resets, then reads the record only when the map save count the party
    // walker recorded equals the loaded map file's save counter; otherwise the
    // record's bytes are left for the caller to skip.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // Ends the top frame.
    virtual void EndFrame();
    virtual TKind Kind() const { return skMap; }

    bool IsRunning() const;
    bool IsWaiting() const { return WaitFrames > 0; }
    // Raises "Event script referenced an event that does not exist." on an
    // empty stack.
    TVyrgScriptData& TopFrame() const;
    // Reset, then one frame with a copy of List and EventId.
    void StartScript(int32_t eventId, const TVyrEventScriptList& list);
    // Pushes a copy of common event N's list (stack limit checked first).
    void CallCommonEvent(int32_t commonEventId);
    // The walker an event command addresses: 10001 party, 10002..10004 the
    // vehicles, 10005 the frame's own event, others the map event of that id.
    TVyrgCharacter& ResolveCharacter(int32_t targetId, const TVyrgScriptData& frame) const;
    // Key code 0..24 of the accepted keys, from the newly pressed or the held set.
    int32_t ReadKeyCode(bool newlyPressed) const;
    // Moves the frame to the next line at the indent of Line (stops at the end).
    void SkipToSameIndent(TVyrgScriptData& frame, const TVyrEventScriptLine& line) const;
    // Every frame forgets its map event (the map it belonged to is gone).
    void ForgetEvents();

    // One line: true when it was consumed, false when the interpreter waits.
    bool ExecuteCommand();
    // One frame of the map's foreground interpreter.
    void UpdateMap();

    // True while one of this interpreter's steps is on the call stack of the
    // program (a nested loop must not step it again).
    bool InStep() const { return stepDepth_ > 0; }

    // ---- commands; Frame is the top frame, Line its line being run
    void ConditionalBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ElseCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void Label(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void JumpToLabel(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void Loop(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void BreakLoop(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void EndOfLoop(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void EndEventProcessing(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void EraseEvent(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void CallEventCommand(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void CallCommonEventCommand(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void Comment(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSwitches(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeVariables(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeTimer(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowMessage(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void MessageOptions(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SelectFace(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowChoices(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChoiceCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void InputNumber(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // Transfers, positions, walkers and map settings (VGD_ScripterMap).
    void Transfer(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void MemorizePlace(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void TransferToVariables(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void RideVehicle(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SetVehiclePosition(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SetEventPosition(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SwapEvents(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void GetTerrainId(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void GetEventId(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void HideParty(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void FlashCharacter(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SetMoveRoute(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void WaitForRoutes(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void CancelRoutes(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeTileset(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeParallax(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeEncounterRate(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SubstituteTiles(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // Screen, pictures, animation, waits, audio, movies, key input and
    // system settings (VGD_ScripterMap).
    void ChangeVehicleGraphic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSystemMusic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSystemSound(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSystemGraphic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeTransition(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void EraseScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void TintScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void FlashScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShakeScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void PanScreen(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeWeather(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowPicture(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void MovePicture(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ErasePicture(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowAnimation(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void Wait(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void PlayMusic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void FadeOutMusic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void MemorizeMusic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void PlayMemorizedMusic(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void PlaySound(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void PlayMovie(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void KeyInput(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // Party, inventory and actors.
    void ChangeGold(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeItems(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeParty(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeExp(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeLevel(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeStats(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSkills(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeEquipment(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeHp(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeSp(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeCondition(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void FullHeal(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SimulatedAttack(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeClass(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeBattleCommands(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeActorName(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeActorTitle(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeActorCharset(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeActorFace(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SetCommandFactor(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // Battle, shop, inn and scene calls, permissions and teleport places.
    void StartEventBattle(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void BattleVictoryCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void BattleEscapeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void BattleDefeatCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void OpenShop(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShopTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShopNoTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void OpenInn(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void InnStayCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void InnCancelCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void OpenNameEntry(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeTeleportPlaces(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void AllowTeleport(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void SetEscapeTarget(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void AllowEscape(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void OpenSaveScene(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void AllowSave(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void OpenMenu(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void AllowMenu(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void GameOver(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ReturnToTitle(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // The commands on the running battle (VGD_ScripterBattle): all but the
    // battle branch and its else case run on the battle interpreter only.
    void ForceFlee(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeEnemyHp(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeEnemySp(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeEnemyCondition(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void RevealEnemy(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ChangeBackdrop(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void ShowBattleAnimation(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // Kinds 3 to 5 read the battle: on any other interpreter they are false.
    void BattleBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void BattleBranchElse(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    void EndBattle(TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // A case line of a command's outcome: runs its block when the branch byte
    // of its indent holds Value.
    void OutcomeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line, uint8_t value);
    // Runs Op on the actors of the line's scope (parameters 0 and 1: the
    // party, an actor id, or the actor id in a variable), then the map's
    // game-over check; nothing at all for the party scope of an empty party.
    void ForEachActor(const TVyrEventScriptLine& line, const std::function<void(TVyrgPlayerItem&)>& op);

protected:
    // Raises "Event call stack overflow." when a call may not push.
    void CheckCallDepth() const;
    // Pushes a frame that runs a copy of List for EventId.
    TVyrgScriptData& PushList(const TVyrEventScriptList& list, int32_t eventId);
    // Moves queued pool lines into the message window: a page of up to four
    // on the map, one line in battle.
    void ShowPooledMessages(bool battle);

    int32_t stepDepth_ = 0;
    bool resetPending_ = false;
    // Cleared when the interpreter is destroyed: a step that destroyed its
    // own interpreter sees it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    bool Step();
    bool ConditionHolds(const TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    // The branch byte of the line's indent by Holds: the block runs, or the
    // frame walks to the next line of that indent.
    void TakeBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line, bool holds);
    int32_t VariableOperand(const TVyrgScriptData& frame, const TVyrEventScriptLine& line);
    uint8_t keyVariableLow_ = 0;    // chunk 22
    int32_t keyVariableWide_ = 0;   // chunk 29: the id when it does not fit a byte
};

// The map's foreground interpreter.
class TVyrgScripter : public TVyrgBaseScripter {};

// A parallel process of a map event or a common-event state.
class TVyrgRegularScripter : public TVyrgBaseScripter {
public:
    // At depth 1 the bottom frame rewinds to its first line instead of ending.
    void EndFrame() override;
    TKind Kind() const override { return skParallel; }
    // One frame of the process; the owner starts it when it has no frame.
    void Update();
};

// The battle interpreter (not saved).
class TVyrgBattleScripter : public TVyrgBaseScripter {
public:
    // Battle event pages that have run once in this troop's battle, by page id.
    std::set<int32_t> PageRun;

    void Clear() override;
    void EndFrame() override;
    TKind Kind() const override { return skBattle; }
    void ResetPageFlags();
    // Starts at most one page of troop TroopId for Trigger (1 before an
    // action, 2 after an enemy's action or a switch skill or item, 3 battle
    // start); Battler is the acting battler or nullptr. Whether a page started.
    bool StartTriggeredPage(int32_t troopId, int32_t trigger, TVyrgUnitItem* battler);
    // One battle tick.
    void Update();
};

// The map interpreter and the battle interpreter; nil while no save state exists.
extern TVyrgScripter* VyrgScripter;
extern TVyrgBattleScripter* VyrgBattleScripter;
