#pragma once
// What the game state needs of the battle scene, without including it: the
// set-up that whoever opens a battle fills in (troop, backdrop, permissions,
// condition, terrain, formation, result target), the state the battlers and
// the event commands read and write (auto battle, end state, escape rate,
// whether enemies may act and events may run, the last commanded target and
// actor), and the operations the battlers and the commands call back into.
// The battle scene derives from it and registers itself (VyrgBattleContext);
// while none is registered there is no battle: enemies may act, no event
// runs, no enemy lives and every call back does nothing (the battle without
// a scene below).
//
// Every operation is pure: a battle scene that leaves one out does not
// build, so a command can never do nothing in the program while a test fake
// answers it. Later battle code adds its operations here. Main thread only.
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
    virtual bool AnyEnemyAlive() const = 0;

    // ---- the ready queue: party positions of actors whose gauge is full, -1 empty
    virtual int32_t ReadyActor(int32_t slot) const = 0;
    virtual void SetReadyActor(int32_t slot, int32_t position) = 0;
    // After the party shrank in battle: the status window set up again and the
    // command input brought back to the party's turn.
    virtual void RefreshAfterPartyChange() = 0;

    // ---- the actors' motion calls these at the frames of their strikes
    virtual void PlaySkillAnimation(TVyrgUnitItem& actor) = 0;
    // True when the skill is reflected (the motion then waits for it).
    virtual bool PlayReflectAnimation(TVyrgUnitItem& actor) = 0;
    virtual void ApplySkillEffects(TVyrgUnitItem& actor) = 0;
    virtual void WeaponAttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target) = 0;
    // Moves the action to a living target; whether the target is alive.
    virtual bool RetargetIfDead(TVyrgUnitItem& battler) = 0;
    // Runs the troop's battle pages for Trigger (1 before an action, 2 after,
    // 3 battle start); Battler may be nil.
    virtual void RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) = 0;

    // ---- the event commands call these
    // The battler leaves the battle by escaping.
    virtual void UnitEscape(TVyrgUnitItem& battler) = 0;
    // (Re)loads the background after BackdropName or TerrainId changed.
    virtual void LoadBackdrop() = 0;
    // Ends the battle with the result aborted.
    virtual void Abort() = 0;
};

// The battle without a scene: the set-up and the state only, no enemy
// alive, an empty ready queue, every call back doing nothing. Openers and
// tests that need a context with nobody fighting use it, and test fakes
// derive from it, answering only what they watch.
class TVyrgNoBattle : public TVyrgBattleContext {
public:
    bool AnyEnemyAlive() const override { return false; }
    int32_t ReadyActor(int32_t slot) const override {
        (void)slot;
        return -1;
    }
    void SetReadyActor(int32_t slot, int32_t position) override { (void)slot, (void)position; }
    void RefreshAfterPartyChange() override {}
    void PlaySkillAnimation(TVyrgUnitItem& actor) override { (void)actor; }
    bool PlayReflectAnimation(TVyrgUnitItem& actor) override {
        (void)actor;
        return false;
    }
    void ApplySkillEffects(TVyrgUnitItem& actor) override { (void)actor; }
    void WeaponAttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target) override { (void)attacker, (void)target; }
    bool RetargetIfDead(TVyrgUnitItem& battler) override {
        (void)battler;
        return true;
    }
    void RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) override { (void)battler, (void)trigger; }
    void UnitEscape(TVyrgUnitItem& battler) override { (void)battler; }
    void LoadBackdrop() override {}
    void Abort() override {}
};

// The registered battle; nil while none is.
extern TVyrgBattleContext* VyrgBattleContext;
