#pragma once
// What the game state needs of the battle scene, without including it: the
// set-up that whoever opens a battle fills in (troop, backdrop, permissions,
// condition, terrain, formation, result target), the state the battlers and
// the event commands read and write (auto battle, end state, escape rate,
// whether enemies may act and events may run, the last commanded target and
// actor), and the operations the battlers and the commands call back into.
// The battle scene derives from it and registers itself (VyrgBattleContext);
// while none is registered there is no battle: enemies may act, no event
// runs, no enemy lives and every call back does nothing.
//
// Later battle code adds its operations here. Main thread only.
#include <cstdint>
#include <string>

#include "VORN_RT/game/VGD_Scripter.h"

class TVyrgUnitItem;

enum TVyrBattleResult : uint8_t { brVictory = 0, brEscape = 1, brDefeat = 2, brAborted = 3 };
enum TVyrBattleCondition : int32_t { bcNormal = 0, bcInitiative = 1, bcBackAttack = 2, bcSurround = 3, bcPincer = 4 };

class TVyrgBattleContext {
public:
    static constexpr int32_t kReadyQueueSize = 5;

    virtual ~TVyrgBattleContext() = default;

    // ---- set up by the opener before it switches the scene id
    int32_t TroopId = 0;
    std::string BackdropName;  // used when the terrain has no frame-style background
    bool EscapeAllowed = false;
    bool DefeatContinues = false;  // a defeat does not end the game
    bool FirstStrike = false;
    int32_t FormationMode = 0;  // placement when no terrain is given; 0 lets the terrain choose
    int32_t Condition = bcNormal;
    int32_t TerrainId = 0;
    int32_t EventBattle = 0;  // 1: opened by the battle event command
    bool ScreenWasBlack = false;
    // The branch byte of the battle command that opened the battle.
    TVyrgResultHandle ResultTarget;

    // ---- battle state
    bool AutoBattle = false;  // the party chose auto battle
    int32_t EndState = 0;     // 0 running, 1 defeat shown, 2 victory shown, 3 ended
    int32_t EscapeRate = 0;   // percent
    uint8_t EnemiesMayAct = 1;  // 1 after every reset of the battle scene
    uint8_t EventsMayRun = 0;
    uint8_t Result = brVictory;
    uint8_t LastTargetKind = 0;
    int32_t LastTargetIndex = 0;
    int32_t LastActorId = 0;

    // Clears the opener's set-up (the scene's reset).
    void ResetSetup() {
        TroopId = 0;
        BackdropName.clear();
        EscapeAllowed = false;
        DefeatContinues = false;
        FirstStrike = false;
        FormationMode = 0;
        Condition = bcNormal;
        TerrainId = 0;
        EventBattle = 0;
        ScreenWasBlack = false;
        ResultTarget = {};
    }
    // Keeps the result and writes it where the battle command asked, if
    // that frame still exists.
    void SetResult(uint8_t result) {
        Result = result;
        ResultTarget.Write(result);
    }
    // Some enemy of the troop is present with HP above 0.
    virtual bool AnyEnemyAlive() const { return false; }

    // ---- the ready queue: party positions of actors whose gauge is full, -1 empty
    virtual int32_t ReadyActor(int32_t slot) const {
        (void)slot;
        return -1;
    }
    virtual void SetReadyActor(int32_t slot, int32_t position) {
        (void)slot;
        (void)position;
    }
    // After the party shrank in battle: the status window set up again and the
    // command input brought back to the party's turn.
    virtual void RefreshAfterPartyChange() {}

    // ---- the actors' motion calls these at the frames of their strikes
    virtual void PlaySkillAnimation(TVyrgUnitItem& actor) { (void)actor; }
    // True when the skill is reflected (the motion then waits for it).
    virtual bool PlayReflectAnimation(TVyrgUnitItem& actor) {
        (void)actor;
        return false;
    }
    virtual void ApplySkillEffects(TVyrgUnitItem& actor) { (void)actor; }
    virtual void WeaponAttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target) {
        (void)attacker;
        (void)target;
    }
    // Moves the action to a living target; whether the target is alive.
    virtual bool RetargetIfDead(TVyrgUnitItem& battler) {
        (void)battler;
        return true;
    }
    // Runs the troop's battle pages for Trigger (1 before an action, 2 after,
    // 3 battle start); Battler may be nil.
    virtual void RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) {
        (void)battler;
        (void)trigger;
    }

    // ---- the event commands call these
    // The battler leaves the battle by escaping.
    virtual void UnitEscape(TVyrgUnitItem& battler) { (void)battler; }
    // (Re)loads the background after BackdropName or TerrainId changed.
    virtual void LoadBackdrop() {}
    // Ends the battle with the result aborted.
    virtual void Abort() {}
};

// The registered battle; nil while none is.
extern TVyrgBattleContext* VyrgBattleContext;
