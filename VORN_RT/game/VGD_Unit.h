#pragma once
// The battler base that actors and enemies share: HP and SP, the four battle
// modifiers, condition turn counters, attribute rank shifts, the chosen
// action, the active-time gauge, pose and position, the damage popup, flash
// and shake; and the formulas that work on two battlers (battle parameters
// with their condition effects, normal attack damage, skill effect, skill SP
// cost, whether a skill may be used).
//
// Callers: the battle scene and its actions, the menu and status windows and
// the event commands, all on the main thread. Every parameter query looks the
// database up again; nothing is cached, so a battler always answers for its
// equipment and conditions as they stand. A database id that is not in its
// table raises that table's "does not exist" error; condition and attribute
// ids outside their arrays read as inactive and unshifted, and writes to them
// are ignored.
//
// Arithmetic is signed 32-bit with truncating division; products that can
// leave that range (rates, percentages, effects) are done in 64 bits and
// saturated, so a damaged database cannot wrap a damage figure.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrSkillItem;
class TVyrStatusItem;
class TVyrgUnitItem;

// A battler's chosen action.
class TVyrgUnitActItem {
public:
    enum : uint8_t { akBasic = 0, akSkill = 1, akTransform = 2, akItem = 3, akNone = 4, akDecideLater = 5 };
    enum : uint8_t {
        baAttack = 0, baDoubleAttack, baDefend, baObserve, baChargeUp, baSelfDestruct, baEscape, baFailure,
        baRowChange
    };
    // Absolute sides, whoever acts.
    enum : uint8_t { tkNone = 0, tkOneMember = 1, tkParty = 2, tkOneEnemy = 3, tkTroop = 4 };

    uint8_t Kind = akNone;
    uint8_t Basic = 0;
    int32_t SkillId = 0;
    int32_t TransformId = 0;
    int32_t ItemId = 0;
    int32_t SkillTopRow = 0;  // the skill window's scroll row when the skill was chosen
    int32_t SwitchOn = 0;   // turned on after the action; 0 none
    int32_t SwitchOff = 0;  // turned off after the action; 0 none
    uint8_t TargetKind = tkNone;
    int32_t TargetIndex = 0;  // party position (kind 1) or troop index (kind 3)

    // Kind 4 (none), everything else 0.
    void Reset();
};

// The enemy side as the battler formulas see it: how many battlers the troop
// has and the one at a troop index. The troop implements it and registers
// itself (VyrgTroopView); while nothing is registered the troop is empty.
class TVyrgTroopView {
public:
    virtual ~TVyrgTroopView() = default;
    virtual int32_t BattlerCount() const { return 0; }
    // Nil outside 0..count-1.
    virtual TVyrgUnitItem* BattlerAt(int32_t index) const {
        (void)index;
        return nullptr;
    }
};

// The registered troop; nil while none is.
extern TVyrgTroopView* VyrgTroopView;
// The registered troop, or an empty one.
const TVyrgTroopView& TroopView();

class TVyrgUnitItem : public TCatalogItem {
public:
    static constexpr int32_t kFullGauge = 300000;
    static constexpr int32_t kTopConditions = 5;
    // Battle modifier selectors of AddBattleModifier.
    enum : int32_t { bmAttack = 2, bmDefense = 3, bmSpirit = 4, bmAgility = 5 };

    bool Present = true;  // takes part; enemies use it for hidden and revealed
    TVyrgUnitActItem Action;
    int32_t Hp = 0;
    int32_t Sp = 0;
    int32_t AtkModifier = 0;
    int32_t DefModifier = 0;
    int32_t SpiModifier = 0;
    int32_t AgiModifier = 0;
    // Per attribute id - 1: rank shift + 1 (0, 1 or 2); its size is the count.
    std::vector<uint16_t> AttributeShifts;
    // Per condition id - 1: turns the condition has lasted, 0 inactive; its
    // size is the count.
    std::vector<uint16_t> ConditionTurns;
    bool Charged = false;
    int32_t Gauge = 0;  // 0..kFullGauge
    int32_t Side = 0;   // 0 or 1: which way the battler faces
    int32_t PoseTimer = 0;
    uint8_t Pose = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t HomeX = 0;
    int32_t HomeY = 0;
    int32_t TargetX = 0;
    int32_t TargetY = 0;
    int32_t BattleRow = 0;
    int32_t Row = 0;  // 0 front, 1 back
    int32_t PopupTimer = 0;  // the popup shows while 1..127
    TNimbraSheet PopupSheet;  // 64 x 16, index 0 transparent
    int32_t FlashRed = 0;
    int32_t FlashGreen = 0;
    int32_t FlashBlue = 0;
    double FlashStrength = 0;
    int32_t FlashFrames = 0;
    int32_t ShakeStrength = 0;
    int32_t ShakeSpeed = 0;
    int32_t ShakeX = 0;
    int32_t ShakeY = 0;
    int32_t ShakeFrames = 0;
    int32_t Turns = 0;
    uint8_t PerformingKind = 0;  // 0 basic action, 1 skill, 2 item
    int32_t ActionState = 0;     // 0 idle, 1 queued, 2 in progress
    // The stored class: -1 follows the hero's database class. Only the save
    // chunk, Clear and the first steps of a class change touch it; everything
    // else asks ClassId().
    int32_t StoredClassId = -1;
    uint8_t IdlePose = 0;
    std::array<int32_t, kTopConditions> TopConditions{};

    TVyrgUnitItem();
    TVyrgUnitItem(const TVyrgUnitItem&) = delete;
    TVyrgUnitItem& operator=(const TVyrgUnitItem&) = delete;

    // ---- slots 0 and 1
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;

    // ---- slots 9 to 39
    virtual std::string GetName() const = 0;
    virtual int32_t MaxHp() const = 0;
    virtual int32_t MaxSp() const = 0;
    virtual int32_t Attack() const = 0;
    virtual int32_t Defense() const = 0;
    virtual int32_t Spirit() const = 0;
    virtual int32_t Agility() const = 0;
    // The agility that orders actions: actors add the acting hand's weapon.
    virtual int32_t HandBattleAgility() const = 0;
    virtual int32_t AttributeRank(int32_t attributeId) const = 0;
    virtual int32_t ConditionRank(int32_t conditionId) const = 0;
    virtual bool WeaponAttribute(int32_t attributeId) const;
    virtual int32_t WeaponConditionChance(int32_t conditionId) const;
    virtual int32_t ArmorConditionResistance(int32_t conditionId) const;
    virtual double CriticalRate() const = 0;  // percent
    virtual int32_t HitRate() const = 0;      // percent
    virtual bool StrongDefense() const { return false; }
    virtual bool WeaponGivesInitiative() const { return false; }
    virtual bool WeaponAttacksTwice() const { return false; }
    virtual bool WeaponAttacksAll() const { return false; }
    virtual bool WeaponIgnoresEvasion() const { return false; }
    virtual bool ArmorPreventsCritical() const { return false; }
    virtual bool ArmorRaisesEvasion() const { return false; }
    virtual bool ArmorHalvesSpCost() const { return false; }
    virtual bool ArmorBlocksTerrainDamage() const { return false; }
    virtual int32_t WeaponSpCost() const { return 0; }
    // Cls 0 asks for an actor, 1 for an enemy.
    enum : int32_t { ucActor = 0, ucEnemy = 1 };
    virtual bool IsClass(int32_t cls) const = 0;
    virtual bool IsActor() const = 0;
    virtual bool IsEnemy() const = 0;
    virtual bool CanUseItem(int32_t itemId) const;
    virtual bool CanUseSkill(int32_t skillId) const;
    virtual void DecideAutoAction() = 0;

    // The stored class, or the hero's database class when it is -1.
    virtual int32_t ClassId() const;

    // ---- HP and SP; each returns the change that happened
    int32_t Heal(int32_t n);
    int32_t Damage(int32_t n, bool mayDie);
    void DamageQuiet(int32_t n, bool mayDie);
    int32_t DamageNoKill(int32_t n);
    int32_t GainSp(int32_t n);
    int32_t LoseSp(int32_t n);
    bool IsAlive() const { return Present && Hp > 0; }
    int32_t HpColor() const;
    int32_t SpColor() const;

    // ---- popups
    void ShowPopupNumber(int32_t n, int32_t color);
    void ShowPopupText(const std::string& text);
    // X and Y are the battle scene's screen offset.
    void DrawPopup(TNimbraBoard& board, int32_t x, int32_t y);

    // ---- flash and shake; UpdateFlashShake once per battle frame
    void SetFlash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames);
    void SetShake(int32_t strength, int32_t speed, int32_t frames);
    void UpdateFlashShake();

    // ---- battle modifiers (Which: bmAttack .. bmAgility); both return the change
    int32_t AddBattleModifier(int32_t which, int32_t n);
    int32_t SubBattleModifier(int32_t which, int32_t n);

    // ---- battle parameters: the parameter with its modifier and conditions
    int32_t BattleAttack() const;
    int32_t BattleDefense() const;
    int32_t BattleSpirit() const;
    int32_t BattleAgility() const;

    // ---- conditions (1-based condition table ids)
    int32_t GetConditionTurns(int32_t id) const;
    void SetConditionTurns(int32_t id, int32_t n);
    bool HasCondition(int32_t id) const { return GetConditionTurns(id) > 0; }
    void AddCondition(int32_t id);
    void RemoveCondition(int32_t id);
    int32_t TopCondition() const;
    std::string TopConditionName() const;
    int32_t TopConditionColor() const;
    void RankConditions();
    int32_t HitRateLimit() const;
    bool EvadesAttacks() const;
    bool ReflectsSkills() const;
    bool LocksEquipment() const;
    bool CanAct() const;
    bool AttacksEnemies() const;
    bool AttacksAllies() const;
    bool CanBeCommanded() const;
    bool IsIncapacitated() const;
    virtual void FullRecover();

    // ---- attribute ranks (1-based attribute table ids)
    int32_t EffectiveAttributeRank(int32_t id) const;
    bool ShiftAttributeDown(int32_t id);
    bool ShiftAttributeUp(int32_t id);

    // ---- formulas
    int32_t AttackDamage(const TVyrgUnitItem& target) const;
    int32_t SkillEffect(int32_t skillId, const TVyrgUnitItem& target) const;
    bool SkillAffects(int32_t skillId) const;
    int32_t SkillSpCost(int32_t skillId) const;

    // ---- turns
    void NextTurn() { ++Turns; }
    bool TurnMatches(int32_t interval, int32_t start) const;

    // The side that mirrors battle animations.
    int32_t Facing(bool mirrored) const;

    // The clean-up for every party member when a battle ends.
    void BattleReset();

protected:
    // The conditions lasting in this battler's armour, which RemoveCondition
    // must keep; actors override.
    virtual bool ArmorKeepsCondition(int32_t id) const {
        (void)id;
        return false;
    }
    // Actors choose their resting pose after a condition ends.
    virtual void ChooseIdlePose() {}
    // Actors give their armour's conditions back after a full recovery.
    virtual void ReapplyArmorConditions() {}

    // The parameter with its modifier and the halving and doubling of the
    // conditions that pick it (every one for attack and defence, the first
    // for spirit and agility).
    int32_t ConditionedParameter(int32_t base, int32_t modifier, int32_t which) const;
    // What the conditions do to parameter Which: 0 nothing, 1 halve, 2 double.
    int32_t ParameterEffect(int32_t which) const;
    // A normal attack of Attack on Target: defence, the rows by the battle
    // condition, the attributes of both weapons or (an actor's HandWeapon)
    // of the acting hand's.
    int32_t DamageFrom(int32_t attack, const TVyrgUnitItem& target, bool handWeapon) const;
    // D scaled by the target's rates of the attributes that Applies picks.
    template <class Applies>
    static int32_t AttributeFactor(int64_t d, const TVyrgUnitItem& target, Applies applies);
    // The condition of id when its turn counter is above 0; nil otherwise.
    const TVyrStatusItem* ActiveCondition(int32_t id) const;
    int32_t ConditionTableSize() const;
    // Writes first grow the arrays to the table sizes (conditions 0, shifts 1).
    void GrowConditions();
    void GrowAttributes();
    // The row effect of the battle condition on damage to or from an actor.
    static bool RowBonus(int32_t row, bool attacker);
};

// The battle's condition (0 normal .. 4 pincer), 0 while no battle is registered.
int32_t BattleConditionNow();
// The scene id of the system record is the battle's.
bool InBattleNow();
// The scene id of the system record is the menu's.
bool InMenuNow();
