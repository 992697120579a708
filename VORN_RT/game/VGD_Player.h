#pragma once
// The running state of every hero of the database: one actor per hero, keyed
// by the hero id, in the party or not (the party refers to actors by id, and
// an actor keeps its state when it leaves). An actor is a battler with what
// belongs to a hero on top: name, title, sprite and face overrides, level and
// experience on the hero's or class's curve, parameter bonuses, learned
// skills, five equipment slots, the options a class change replaces, battle
// commands, the battler animation set and the battle item list.
//
// Every value follows the hero's database record until the actor is given a
// class (ClassId above 0), then that class's. Callers: the party, the event
// commands, the menu, the shop, name entry, the save files and the battle; main
// thread only. The list is a save-state singleton (VyrgPlayer).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Job.h"
#include "VORN_RT/data/VD_Player.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgPlayerItem : public TVyrgUnitItem {
public:
    static constexpr int32_t kSlots = 5;
    static constexpr int32_t kCommands = 7;
    static constexpr int32_t kMaxExp = 9999999;
    static constexpr int32_t kMaxLevel = 99;
    static constexpr int32_t kProjectiles = 8;
    // The text made of the one byte 1: the database's name or title shows through.
    static constexpr char kFollowDataBase[] = "\x01";
    // Stat selectors of AddStatBonus.
    enum : int32_t { stMaxHp = 0, stMaxSp, stAttack, stDefense, stSpirit, stAgility };

    // ---- saved (chunk ids in the comments)
    std::string ActorName = kFollowDataBase;  // 1
    std::string Title = kFollowDataBase;      // 2
    std::string CharsetName;                  // 11; empty: the hero's
    int32_t CharsetIndex = 0;                 // 12
    int32_t CharsetTransparency = 0;          // 13; 0 or 3
    std::string FaceName;                     // 21; empty: the hero's
    int32_t FaceIndex = 0;                    // 22
    int32_t Level = 1;                        // 31
    int32_t Exp = 0;                          // 32
    int32_t HpBonus = 0;                      // 33
    int32_t SpBonus = 0;                      // 34
    int32_t AtkBonus = 0;                     // 41
    int32_t DefBonus = 0;                     // 42
    int32_t SpiBonus = 0;                     // 43
    int32_t AgiBonus = 0;                     // 44
    std::vector<uint16_t> Skills;             // 51, 52; ascending, no duplicates
    uint16_t Equipment[kSlots] = {};          // 61; weapon, shield, armour, helmet, accessory
    int32_t BattleCommands[kCommands] = {-1, -1, -1, -1, -1, -1, -1};  // 80; -1 none
    uint8_t CustomCommands = 0;               // 83
    uint8_t TwoWeapons = 0;                   // 92
    uint8_t LockEquipment = 0;                // 93
    uint8_t AutoBattle = 0;                   // 94
    uint8_t StrongGuard = 0;                  // 95
    int32_t BattlerSet = 0;                   // 96; 0: the hero's

    // ---- not saved
    std::vector<uint16_t> SkillBackup;  // the skill list during a class change
    bool ClassChanged = false;          // a change to another class is being applied
    // Battle motion (poses, strikes, projectiles); the sheets that draw them
    // come with the battler graphics.
    int32_t Cell = 0;
    int32_t HitCounter = 0;
    int32_t HitsDone = 0;
    int32_t FrameDuration = 20;
    std::array<int32_t, kProjectiles> ProjectileX{};
    std::array<int32_t, kProjectiles> ProjectileY{};
    std::array<std::array<int32_t, 2>, 3> Waypoints{};
    int32_t MovementStyle = 0;
    int32_t MotionAnimation = 0;
    int32_t Hits = 0;
    bool Ranged = false;
    int32_t ArcFlight = 0;
    int32_t ProjectileTargets = 0;
    int32_t SpeedValue = 0;
    int32_t ActingHand = 0;  // 0 slot 0, 1 slot 1
    int32_t PoseAnimId = 0;
    int32_t PoseAnimFrame = 0;
    uint8_t PoseAnimPose = 18;
    int32_t LastCommand = 0;
    int32_t FactorCommand = 0;
    int32_t CommandFactor = 1;
    int32_t BattleItemCount = 0;
    std::vector<uint16_t> BattleItemIds;  // ascending
    std::vector<uint8_t> BattleItemCounts;  // at most 99
    bool AutoControlled = false;
    int32_t HitTotal = 0;
    bool BattlePrepared = false;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // The chunks, then the counts cut to what their blocks hold, the level
    // to 1..99 and the experience to 0..9999999.
    void LoadFromStream(TStream& stream) override;
    // Battler and actor defaults from the hero: initial level and its
    // experience, full HP and SP, options, learned skills, initial equipment.
    void Clear() override;

    // The database hero of this actor; a reset one when the database lacks it.
    const TVyrPlayerItem& Hero() const;
    // The record whose curves, learning list and ranks apply: the class for
    // ClassId above 0, else the hero. The class table's error for a class
    // that does not exist.
    const TVyrGrowthItem& Growth() const;
    // The stored class, or the hero's database class while it is -1.
    int32_t ClassId() const override;

    // ---- texts and graphics
    std::string GetName() const override;
    void SetName(const std::string& name);
    std::string GetTitle() const;
    void SetTitle(const std::string& title);
    std::string GetCharsetName() const;
    int32_t GetCharsetIndex() const;
    int32_t GetCharsetTransparency() const;
    void SetCharset(const std::string& name, int32_t index, bool transparent);
    std::string GetFaceName() const;
    int32_t GetFaceIndex() const;
    void SetFace(const std::string& name, int32_t index);
    int32_t GetBattlerSet() const;
    void SetBattlerSet(int32_t id) { BattlerSet = id; }

    // ---- level and experience
    int32_t GetLevel() const { return Level; }
    int32_t GetExp() const { return Exp; }
    int32_t ExpForLevel(int32_t level) const;
    int32_t NextLevelExp() const;
    int32_t MaxLevel() const;
    // With ShowMessages the level line, the learned skills and a page break go
    // to the message pool.
    void GainExp(int32_t n, bool showMessages);
    void LoseExp(int32_t n);
    void RaiseLevel(int32_t n, bool showMessages);
    void LowerLevel(int32_t n);

    // ---- parameters (none holds a battle modifier)
    // Curve value of parameter 0..5 at the current level (class or hero).
    int32_t Curve(int32_t param) const;
    int32_t MaxHp() const override;
    int32_t MaxSp() const override;
    int32_t Attack() const override;
    int32_t Defense() const override;
    int32_t Spirit() const override;
    int32_t Agility() const override;
    int32_t HandBattleAgility() const override;
    // The attack of the hand that strikes now, with its modifier and conditions.
    int32_t HandAttack() const;
    int32_t StatTotal() const;
    void AddStatBonus(int32_t stat, int32_t n);
    void SubStatBonus(int32_t stat, int32_t n);

    // ---- ranks
    int32_t AttributeRank(int32_t attributeId) const override;
    int32_t ConditionRank(int32_t conditionId) const override;
    int32_t ConditionRankCount() const;

    // ---- skills
    int32_t SkillCount() const { return static_cast<int32_t>(Skills.size()); }
    // 0 outside 0..SkillCount()-1.
    int32_t SkillAt(int32_t index) const;
    void LearnSkill(int32_t skillId);
    void ForgetSkill(int32_t skillId);
    bool KnowsSkill(int32_t skillId) const;

    // ---- equipment (slots 0..4)
    int32_t EquipmentAt(int32_t slot) const;
    bool CanEquip(int32_t slot, int32_t itemId) const;
    // The item's own list allows this actor: by class or by hero, as the
    // database's system settings choose.
    bool UsableByActor(const TVyrItemItem& item) const;
    bool IsEquipped(int32_t itemId) const;
    // Moves items between the slot and the inventory.
    void Equip(int32_t slot, int32_t itemId);
    void Unequip(int32_t slot) { Equip(slot, 0); }
    // Stores the item without touching the inventory.
    void SetEquipmentRaw(int32_t slot, int32_t itemId);
    // Puts back all five slots exactly as a snapshot of Equipment held them,
    // without the two-handed rule between the slots: undoing a trial must not
    // drop an item that a loaded save keeps beside a two-handed weapon.
    void RestoreEquipment(const std::array<uint16_t, kSlots>& saved);
    std::array<uint16_t, kSlots> EquipmentSnapshot() const;
    int32_t CountEquippable(int32_t slot) const;
    int32_t EquippableAt(int32_t slot, int32_t n) const;
    void ApplyEquipmentConditions();

    // ---- weapon and armour questions
    bool WeaponAttribute(int32_t attributeId) const override;
    bool HandWeaponAttribute(int32_t attributeId) const;
    int32_t WeaponConditionChance(int32_t conditionId) const override;
    int32_t HandConditionChance(int32_t conditionId) const;
    int32_t ArmorConditionResistance(int32_t conditionId) const override;
    double CriticalRate() const override;
    int32_t HitRate() const override;
    bool StrongDefense() const override { return StrongGuard != 0; }
    bool WeaponGivesInitiative() const override;
    bool WeaponAttacksTwice() const override;
    bool WeaponAttacksAll() const override;
    bool WeaponIgnoresEvasion() const override;
    bool ArmorPreventsCritical() const override;
    bool ArmorRaisesEvasion() const override;
    bool ArmorHalvesSpCost() const override;
    bool ArmorBlocksTerrainDamage() const override;
    int32_t WeaponSpCost() const override;
    int32_t WeaponAnimation() const;
    int32_t SecondWeaponAnimation() const;

    // ---- battle
    int32_t HandAttackDamage(const TVyrgUnitItem& target) const;
    int32_t BattleCommand(int32_t index) const;
    void SetBattleCommand(int32_t index, int32_t commandId);
    void EditBattleCommands(int32_t commandId, bool add);
    void BuildBattleItemList();
    int32_t BattleItemIdAt(int32_t index) const;
    int32_t BattleItemCountAt(int32_t index) const;
    bool CanUseItem(int32_t itemId) const override;
    void DecideAutoAction() override;
    double ScoreSkill(int32_t skillId) const;
    double ScoreSkillOn(int32_t skillId, const TVyrgUnitItem& target) const;
    double ScoreAttack() const;
    double ScoreAttackOn(const TVyrgUnitItem& target) const;
    // Once per battle for every member (and for one that joins): resets the
    // battle state and loads the battle graphics.
    void PrepareForBattle();
    // The battle graphics: the pose, weapon and projectile sheets of the
    // battler animation set and the equipped weapons, with their mirrored
    // copies (VGD_BattlerGraphic). Never raises for a picture.
    virtual void LoadBattleGraphics();
    // The resting pose from the conditions (the field IdlePose stays the
    // pose to return to).
    void ChooseIdlePose() override;

    // ---- class
    void ChangeClass(int32_t classId, bool stayAtLevel1, int32_t skillMode, int32_t statMode, bool showMessages);

    // ---- field: after each step of the party on the map
    void StepConditionEffects();

    bool IsClass(int32_t cls) const override { return cls == ucActor; }
    bool IsActor() const override { return true; }
    bool IsEnemy() const override { return false; }

    // ---- battle poses and motion (VGD_Motion)
    // Pose 0..17; 18 stands for no pose.
    enum : uint8_t {
        poStand = 0, poHand0 = 1, poHand1 = 2, poSkillBack = 4, poSkill = 5, poItem = 6, poDead = 7, poDamage = 8,
        poCondition = 9, poDefend = 10, poRowChange = 11, poWalkUp = 12, poWalkBack = 13, poVictory = 14,
        poRest = 15, poEscape = 16, poFailed = 17, poNone = 18
    };
    // Hand 0 or 1; for hand 0, whether the strikes start with it.
    bool SetActingHand(int32_t hand);
    void SetPoseAnimation(int32_t animId, int32_t mirrored);
    // The position of Pose's picture in the battler animation set; -1 for a
    // pose from data outside the set's 32.
    int32_t SetPose() const;
    bool PoseIsAnimated() const;
    // Once per battle frame, for a present actor.
    void UpdateBattler();
    bool PoseDone();
    bool StepForward();
    bool StepBack();
    void EscapeStep();
    void MotionInPlace();
    void MotionStep();
    void MotionToTarget();
    bool AdvanceAttack();
    bool StepProjectiles();
    void MoveProjectile(int32_t index, int32_t x, int32_t y);
    void PlayTargetAnimation(int32_t animId);
    void StrikeTarget();
    void ApplySkillHit();

    // ---- battle graphics (VGD_BattlerGraphic)
    static constexpr int32_t kSetPoses = 32;
    static constexpr int32_t kWeaponSheets = 8;
    // 0..31 the set's poses (144 x 48), 32..63 the same mirrored; sized at
    // the first load, so that heroes never seen in battle cost nothing.
    std::array<TNimbraSheet, 2 * kSetPoses> PoseSheets;
    // Weapon and projectile sprites of both hands and their mirrors (192 x 64).
    std::array<TNimbraSheet, kWeaponSheets> WeaponSheets;
    TVyrAnimationGraphic PoseAnimation;
    int32_t FootY() const { return Y + 24; }
    void DrawBattler(TNimbraBoard& board);
    void DrawPoseCell(TNimbraBoard& board, int32_t x, int32_t y, int32_t setPose);
    void DrawWeaponCell(TNimbraBoard& board, int32_t x, int32_t y);
    void DrawProjectileCell(TNimbraBoard& board, int32_t x, int32_t y);
    void DrawAnimationOnActor(TNimbraBoard& board, TVyrAnimationGraphic& player, int32_t animId, int32_t frame);

protected:
    bool ArmorKeepsCondition(int32_t id) const override;
    void ReapplyArmorConditions() override { ApplyEquipmentConditions(); }

private:
    const TVyrItemItem* ItemIn(int32_t slot) const;
    const TVyrItemItem* HandWeapon() const;
    int32_t EquipmentSum(int32_t TVyrItemItem::*field) const;
    int32_t EquipmentSumOutsideHands(int32_t TVyrItemItem::*field) const;
    bool AnyWeapon(uint8_t TVyrItemItem::*flag) const;
    bool AnyArmor(uint8_t TVyrItemItem::*flag) const;
    void LearnRows(const TVyrGrowthItem& growth, int32_t above, int32_t upTo, bool levelOne, bool showMessages);
    // Exact experience curve value at any level, capped at 10000000.
    int32_t ExpAt(int64_t level) const;
    void CapHpSp();
    void CopyHeroCommands();
    int32_t PartyPosition() const;

    // The save form of the two 16-bit lists (chunks 51/52, 81/82).
    int32_t savedSkillCount_ = 0;
    TCatalogBlock savedSkills_;
    int32_t savedConditionCount_ = 0;
    TCatalogBlock savedConditions_;
};

class TVyrgPlayer : public TCatalogOf<TVyrgPlayerItem> {
public:
    bool AnimPlaying = false;
    int32_t AnimId = 0;
    int32_t AnimTarget = 0;  // party position, -1 the whole party, -2 the party once on the screen
    int32_t AnimCounter = 0;

    TVyrgPlayer() { InitAll(); }
    // One cleared actor per database hero.
    void InitAll();
    // The list load, then a fresh actor for every hero the save lacks.
    void LoadFromStream(TStream& stream) override;
    // "Event script referenced a hero that does not exist." for a missing row.
    TVyrgPlayerItem& ItemById(int32_t id) const;
    TVyrgPlayerItem& ItemByIndex(int32_t index) const;

    // ---- battle placement of the party members
    void BattleSetup();
    void BattleReposition();
    void RefreshSides();
    void ResetTurnCounters();
    // The party-side battle animation (VGD_BattlerGraphic).
    TVyrAnimationGraphic AnimGraphic;
    void StartAnimation(int32_t animId, bool mirrored, int32_t target);
    void StopAnimation();
    // Every actor's battle frame, then the party-side animation's.
    void UpdateBattle();

private:
    int32_t HomeXOf(const TVyrgPlayerItem& actor, int32_t index, int32_t count, bool rowOffset, bool atLeast24) const;
    int32_t HomeYOf(const TVyrgPlayerItem& actor, int32_t index, int32_t count) const;
};

// The game's actors; nil while no save state exists.
extern TVyrgPlayer* VyrgPlayer;
