#pragma once
// The enemies of the current battle. TVyrgMonster is the troop: one enemy per
// member of the monster group being fought (ids 1..n in group order, troop
// index = id - 1). It sets the troop up at the battle start (presence,
// positions, facing, starting gauges and the corrections of the battle
// condition), chooses each enemy's action by its action patterns, and plays
// the enemy-side battle animation. TVyrgMonsterItem is one enemy: a battler
// that answers from its database monster and carries its picture, its
// mirrored copy and its fade timers.
//
// The troop is a save-state singleton (VyrgMonster) but is never saved; it is
// the troop view of the battler formulas while it exists. Main thread only.
// Monster, group and skill lookups raise their tables' "does not exist"
// errors; a named monster picture that is missing raises the file-open error
// naming it, an empty name loads nothing.
#include <cstdint>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Monster.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgMonsterItem : public TVyrgUnitItem {
public:
    static constexpr int32_t kDeathFadeFrames = 36;
    static constexpr int32_t kVanishFrames = 20;

    int32_t MonsterId = 0;
    TNimbraSheet Picture;          // "Monster" folder, hue-rotated
    TNimbraSheet MirroredPicture;  // the same, flipped horizontally
    int32_t EffectTimer = 0;       // blinking after a hit
    int32_t DeathFadeTimer = 0;
    int32_t VanishTimer = 0;

    TVyrgMonsterItem();

    // Present, no action, no conditions, no monster, no pictures, no flash;
    // the pose timer at a random phase below 64.
    void Clear() override;

    // The database monster; its table's error when it is gone.
    const TVyrMonsterItem& Monster() const;
    void SetMonster(int32_t monsterId);
    // Keeps conditions, modifiers and gauge; HP and SP capped at the new maxima.
    void Transform(int32_t monsterId);

    std::string GetName() const override;
    int32_t MaxHp() const override;
    int32_t MaxSp() const override;
    int32_t Attack() const override;
    int32_t Defense() const override;
    int32_t Spirit() const override;
    int32_t Agility() const override;
    int32_t HandBattleAgility() const override { return BattleAgility(); }
    int32_t AttributeRank(int32_t attributeId) const override;
    int32_t ConditionRank(int32_t conditionId) const override;
    double CriticalRate() const override;
    int32_t HitRate() const override;
    bool IsClass(int32_t cls) const override { return cls == ucEnemy; }
    bool IsActor() const override { return false; }
    bool IsEnemy() const override { return true; }
    void DecideAutoAction() override;

    int32_t ExpReward() const { return Monster().Experience; }
    int32_t GoldReward() const { return Monster().Gold; }
    int32_t DropItem() const { return Monster().DropItem; }
    int32_t DropChance() const { return Monster().DropChance; }

    // Once per battle frame: flash and shake, the three effect timers, the
    // popup and the pose timer.
    void UpdateBattler();
    void SetEffectTimer(int32_t n) { EffectTimer = n; }
    void StartDeathFade() { DeathFadeTimer = kDeathFadeFrames; }
    void StartVanish() { VanishTimer = kVanishFrames; }
    bool IsShown() const { return IsAlive() || DeathFadeTimer > 0 || VanishTimer > 0; }

    // ---- drawing
    // Half the picture height below the centre; a vanishing enemy 1000 more,
    // so that it is drawn over the others.
    int32_t DrawOrderKey() const;
    void DrawBattler(TNimbraBoard& board);
    void DrawAnimationOnEnemy(TNimbraBoard& board, TVyrAnimationGraphic& player, int32_t animId, int32_t frame);

private:
    void LoadPictures(const TVyrMonsterItem& monster);
    // A random party position whose member is alive; -1 when nobody is.
    static int32_t RandomLivingMember();
    bool PatternHolds(const TVyrMonsterActItem& pattern) const;
};

class TVyrgMonster : public TCatalogOf<TVyrgMonsterItem>, public TVyrgTroopView {
public:
    // The placement tables and the projectiles cover this many enemies.
    static constexpr int32_t kMaxEnemies = 8;

    bool AnimPlaying = false;
    TVyrAnimationGraphic AnimGraphic;
    int32_t AnimId = 0;
    int32_t AnimTarget = 0;  // troop index, -1 every enemy, -2 once on the whole screen
    int32_t AnimCounter = 0;
    int32_t TroopId = 0;

    // Registers itself as the troop view while none is registered.
    TVyrgMonster();
    ~TVyrgMonster() override;

    void Reset();
    // "Event script referenced a monster that does not exist." outside the troop.
    TVyrgMonsterItem& ItemByIndex(int32_t index) const;

    void SetupTroop(int32_t groupId);
    void RefreshSides();
    void ResetTurnCounters();
    int32_t AverageAgility() const;
    int32_t AliveCount() const;

    void StartAnimation(int32_t animId, bool mirrored, int32_t target);
    // Every enemy's frame, then the enemy-side animation's.
    void UpdateBattle();

    // ---- the troop view
    int32_t BattlerCount() const override { return Count(); }
    TVyrgUnitItem* BattlerAt(int32_t index) const override { return index >= 0 ? ItemAt(index) : nullptr; }
};

// The battle's troop; nil while no save state exists.
extern TVyrgMonster* VyrgMonster;
