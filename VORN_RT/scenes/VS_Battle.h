#pragma once
// The battle scene (scene id 2). Whoever opens a battle fills the set-up of
// the battle context it derives from and switches the scene id; the scene
// opens the battle on its first update: the background, the troop and the
// party placed by the battle condition, the escape rate, the battle-start
// transition and the battlers' facing. Every frame it runs the screen effects
// and both sides' battlers and draws the background, the battlers in the
// order of their feet, both sides' battle animations and the damage popups.
//
// EVyrBattleEnd ends a battle: it unwinds every nested loop of the battle and
// only Update catches it. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/scenes/VS_Base.h"
#include "VORN_RT/scenes/VS_BattleWindows.h"

// Not an EVornError: nothing that handles errors may swallow the end of a battle.
class EVyrBattleEnd {};

class TVyrgPlayerItem;

class TVyrBattleScene : public TVyrScene, public TVyrgBattleContext {
public:
    // One battler in the draw order: Kind 0 an enemy (Index its troop index),
    // 1 an actor (Index its actor id).
    struct TOrder {
        int32_t Kind = 0;
        int32_t Index = 0;
        int32_t Key = 0;
    };
    // Ascending key; of equal keys the larger index first.
    static bool CompareOrder(const TOrder& a, const TOrder& b);

    TVyrBattleScene();

    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // The opening, run by the first update after a reset.
    void StartBattle();
    // One frame of battle life, pumped by every nested wait of the battle.
    void CommonTick();
    // The backdrop picture, or the two layers of a terrain with a frame-style
    // background. An empty backdrop name loads nothing; a named picture that
    // is missing raises the file-open error naming it.
    void LoadBackdrop() override;
    // The shown enemies and the party members in draw order.
    std::vector<TOrder> DrawOrder() const;

    // ---- phases, active time and the end
    // A battler in the action queue, by id: it is looked up at each use, so
    // one that left the battle (a member removed by an event) is dropped.
    struct TQueued {
        int32_t Side = 0;  // 0 an enemy (Id its troop index), 1 an actor (Id its actor id)
        int32_t Id = 0;
    };
    enum : uint8_t { ssPartyCommand = 0, ssActiveTime = 1, ssActorCommand = 2, ssEscaping = 4 };

    int32_t ReadyActor(int32_t slot) const override;
    void SetReadyActor(int32_t slot, int32_t position) override;
    // The status window for the smaller party; layout 0 takes the command
    // input back to the active time, the others move the status window left.
    void RefreshAfterPartyChange() override;
    bool AnyEnemyAlive() const override;
    void Abort() override;
    // SubState := Value, except that the escape is never left.
    void SetCommandPhase(uint8_t value);
    // A nested wait of Frames frames; after SkipAfter of them decision or
    // Shift ends it early, and while cancel is held it goes on with the
    // windows frozen.
    void WaitFrames(int32_t skipAfter, int32_t frames);
    // The end conditions: nobody left in the battle (escape), everyone
    // incapacitated (defeat after 60 frames), no enemy alive (victory after 60).
    void CheckEnd();
    // Writes the result where the battle command asked, hands over to the map
    // or to game over, and unwinds with EVyrBattleEnd. A call while the
    // battle is already ending (a timer running out during the erase) returns.
    void EndBattle(uint8_t result);
    // The party commands: fight (each member as its own setting has it),
    // auto (everyone automatic), escape (the party leaves, no roll is made).
    void CommandFight();
    void CommandAuto();
    void CommandEscape();
    // Sub-state 4: the escape sound, 30 frames, then the end with result escape.
    void UpdateEscaping();
    // The battler a queue entry names, or nil when it is gone.
    TVyrgUnitItem* QueuedBattler(const TQueued& entry) const;

    // ---- the flow of a battle (VS_Battle.cpp): the action queue, the battle
    // pages, victory, defeat and the message pool
    // The head of the action queue: the battle pages before it, its action,
    // the pages after an enemy's action, then the next end check. An action
    // that cannot run yet stays at the head for the next frame; an entry
    // whose battler has left the battle is dropped.
    void ProcessActionQueue();
    // Runs the troop's pages for Trigger until the battle interpreter is idle;
    // the battle goes on frame by frame meanwhile. Raises EVyrBattleEnd when a
    // page switched to game over.
    void RunBattleEvents(TVyrgUnitItem* battler, int32_t trigger) override;
    // Every line the message pool holds, one line a page, each page waited
    // for until it is confirmed.
    void ShowMessagePool();
    // The rewards of the enemies present (experience to the members standing,
    // gold, the drops), their messages and the level-ups, then the end.
    void Victory();
    void Defeat();
    // The items the enemies present drop, in troop order: each one when
    // Random(100) is at most its chance, so a chance of 0 still drops one
    // time in 100.
    std::vector<int32_t> RollDrops() const;

    // ---- actions and their effects (VS_BattleActions.cpp)
    // Carries out or drops the action of a queued battler; false when it
    // cannot run yet (an animation or another battler's motion is playing) and
    // is tried again next frame.
    bool ExecuteAction(TVyrgUnitItem& battler);
    // One turn of condition counting: recoveries, then the HP and SP effects.
    void TickStates(TVyrgUnitItem& battler);
    // Moves a one-member or one-enemy target to the lowest living position
    // when its own is down; whether the target is alive.
    bool RetargetIfDead(TVyrgUnitItem& battler) override;
    void ExecuteBasicAction(TVyrgUnitItem& battler);
    void AttackAction(TVyrgUnitItem& battler);
    // An enemy's normal attack on one battler, twice for a double attack.
    void AttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target);
    // An actor's weapon strike, called back by its motion.
    void WeaponAttackTarget(TVyrgUnitItem& attacker, TVyrgUnitItem& target) override;
    // Hit, evasion, critical hit, damage with its variance, and the
    // weapon's conditions.
    void ResolveAttack(TVyrgUnitItem& attacker, TVyrgUnitItem& target);
    void ResolveWeaponAttack(TVyrgUnitItem& attacker, TVyrgUnitItem& target);
    // An enemy vanishes and harms the party; an actor's fails (pose 17).
    void SelfDestruct(TVyrgUnitItem& battler);
    void UnitEscape(TVyrgUnitItem& battler) override;
    bool TryEscape();
    void EscapeFailed();
    // Actors only: pose 12 and the movement style, animation and target
    // position of the attack or skill motion.
    void PrepareActorMotion(TVyrgPlayerItem& actor);

    void SkillAction(TVyrgUnitItem& battler);
    // The whole skill at once: enemies, and skills that items invoke.
    void ApplySkill(TVyrgUnitItem& battler);
    // The actors' motion calls these three at the frames of a skill.
    void PlaySkillAnimation(TVyrgUnitItem& actor) override;
    bool PlayReflectAnimation(TVyrgUnitItem& actor) override;
    void ApplySkillEffects(TVyrgUnitItem& actor) override;
    void ApplySkillToTarget(TVyrgUnitItem& user, TVyrgUnitItem& target);
    void TransformAction(TVyrgUnitItem& battler);
    void UseItem(TVyrgUnitItem& battler);
    void ApplyItemToTarget(TVyrgUnitItem& user, TVyrgUnitItem& target);

    // The effects: each draws Random(100) against Chance first and returns
    // whether it took effect. Parameters: 1 SP, 2 attack, 3 defence, 4
    // spirit, 5 agility.
    bool ApplyHpDamage(TVyrgUnitItem& target, int32_t amount, int32_t chance, int32_t releaseChance, int32_t popup);
    bool ApplyHeal(TVyrgUnitItem& target, int32_t amount, int32_t chance);
    bool ApplyParamDown(TVyrgUnitItem& target, int32_t parameter, int32_t chance, int32_t amount);
    bool ApplyParamUp(TVyrgUnitItem& target, int32_t parameter, int32_t chance, int32_t amount);
    bool AbsorbHp(TVyrgUnitItem& user, TVyrgUnitItem& target, int32_t chance, int32_t amount);
    bool AbsorbSp(TVyrgUnitItem& user, TVyrgUnitItem& target, int32_t chance, int32_t amount);
    bool InflictState(TVyrgUnitItem& target, int32_t condition, int32_t chance);
    bool CureState(TVyrgUnitItem& target, int32_t condition, int32_t chance);
    bool LowerAttribute(TVyrgUnitItem& target, int32_t attribute, int32_t chance);
    bool RaiseAttribute(TVyrgUnitItem& target, int32_t attribute, int32_t chance);
    void Evade(TVyrgUnitItem& target);
    bool Collapse(TVyrgUnitItem& target);
    void ReleaseOnDamage(TVyrgUnitItem& target);
    // Empties the message lines from MessageLine to 3.
    void ClearMessageLines();

    // A battler by id (side and troop index or actor id), never by address.
    static TQueued BattlerId(const TVyrgUnitItem& battler);
    // The first message line that effects clear.
    int32_t MessageLine = 0;
    // The user of the skill being reflected, for one skill use; Side -1 none.
    TQueued ReflectSource{-1, 0};
    // Where the reflection lands: 1 the acting actor, 2 the party, 3 the
    // acting enemy, 4 the troop.
    int32_t ReflectKind = 0;
    bool ReflectPending = false;

private:
    // The shared body of the two attacks; the action message; the skill's
    // animation where its target kind puts it.
    void ResolveStrike(TVyrgUnitItem& attacker, TVyrgUnitItem& target, bool weapon);
    void ShowActionMessage(const std::string& text);
    void StartSkillAnimation(TVyrgUnitItem& user, bool mirrored);
    // The reflected animation and the target of the reflection.
    void PlayReflected(TVyrgUnitItem& user, bool mirrored);
    void ApplyReflected(TVyrgUnitItem& user);
    void ApplyToSkillTargets(TVyrgUnitItem& user);
    void WaitWhileAnimation(bool partySide);

public:
    // ---- the party's windows and command input (VS_BattleInput.cpp)
    // The battle layout (0, 1 or 2) and the small-window option.
    static int32_t Layout();
    static bool SmallWindows();
    // The row that faces the enemies under the battle condition.
    int32_t FrontRow() const;
    // The commanded actor (CurrentActor, a party position), or nil when that
    // position is outside the party.
    TVyrgPlayerItem* CommandedActor() const;
    bool CanEscape() const;
    // Escape is allowed and the battle is no pincer.
    bool CanActorEscape() const;
    // The party commands (layouts 1 and 2), after the battle-start pages.
    void OpenPartyCommand();
    // The party commands slide out to the left and the status and command
    // windows follow; In is the way back. Layout 0 only resets the timing.
    void SlideWindowsOut();
    void SlideWindowsIn();
    void PlaceCommandWindow(int32_t actorId, int32_t x, int32_t y);
    // Sub-state 1 with the status cursor on the head of the ready queue.
    void BeginActiveTime();
    // The command window of the actor under the status cursor.
    void PreviewCommandWindow();
    // The command window of the member at Position takes the input (sub-state 2).
    void OpenActorCommand(int32_t position);
    // Nested choices; true when a choice was made, false on cancel. The
    // choice is written into the commanded actor's action record.
    bool SelectEnemyTarget();
    bool SelectAllyTarget();
    bool SelectSkill(int32_t commandId);
    bool SelectSkillTarget(int32_t skillId);
    bool SelectItem();
    bool SelectItemTarget(int32_t itemId);
    // Update's sub-state 0: the party command under the cursor is taken
    // (in layout 0 the fight begins at once).
    void UpdatePartyCommand();
    // Sub-state 1's cancel request: the windows slide back to the party commands.
    void BackToPartyCommand();
    // The windows, and the target cursor while an enemy is being chosen.
    void DrawWindows();
    // The loop of a nested choice: React sees each frame's keys and answers
    // 0 (still open), 1 (cancelled) or 2 (chosen).
    bool RunChoice(const std::function<int32_t()>& react);
    // A skill or item list: Pick stores the entry under the cursor and gives
    // its id when the actor can use it (else 0, the buzzer); Target chooses
    // whom it acts on, and when that is cancelled the list opens again.
    bool RunListChoice(TVyrWindow& list, const std::function<void()>& open, const std::function<int32_t()>& pick,
                       const std::function<bool(int32_t)>& target);
    // The member at Position, or enemy TroopIndex, joins the action queue.
    void CommitActorAction(int32_t position);
    void CommitEnemyAction(int32_t troopIndex);

    TVyrBattleStatusWindow StatusWindow{*this};
    TVyrWindow PartyCommandWindow;
    TVyrCommandWindow2 CommandWindow{*this};
    TVyrSkillWindow SkillWindow;
    TVyrItemWindow ItemWindow;
    TVyrBattleStatusWindow TargetStatusWindow{*this};
    TVyrBattleMonsterWindow MonsterWindow;
    int32_t CurrentActor = -1;  // party position of the actor being commanded
    int32_t ItemTopRow = 0;
    int32_t ItemIndex = 0;
    bool SelectingEnemy = false;
    int32_t TargetCursorX = 0;
    int32_t TargetCursorY = 0;

    uint8_t SubState = ssPartyCommand;
    TReadyQueue ReadyQueue{-1, -1, -1, -1, -1};
    std::vector<TQueued> ActionQueue;
    int32_t CurrentActorIndex = -1;
    int32_t EndCountdown = 0;
    bool DefeatPending = false;
    bool VictoryPending = false;
    bool InputFrozen = false;
    TVyrBattleMessageWindow BattleMessageWindow;

    TNimbraSheet BackdropSheet;
    TVyrgPanorama BackLayer;
    TVyrgPanorama FrontLayer;
    bool Started = false;

private:
    // The terrain's frame-style background is shown instead of the backdrop.
    bool FrameStyle() const;
    void DrawBackground(TNimbraBoard& board);
    void DrawAnimations(TNimbraBoard& board, const std::vector<TOrder>& order);
    // The timers that count in battle and are shown, over the windows.
    void DrawTimers();
    // Step 2 of the common tick, by the end state: the end countdowns, the end
    // check and the windows. False while a countdown runs: the rest of the
    // tick waits for the end.
    bool TickPhases();
    void TickTimers();
    void ResetPhases();
    bool ending_ = false;
};

extern TVyrBattleScene* VyrBattleScene;
