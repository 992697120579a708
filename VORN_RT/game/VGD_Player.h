#pragma once
// The running state of every hero of the database: one actor per hero, keyed
// by the hero id, in the party or not. The party info reaches its members
// through this list, the party walker takes the leader's graphic from it.
//
// This is the part of the actors that the party records need: names, graphics,
// level, HP and SP with their maxima, agility, whether an actor can act, its
// equipment and class, damage and healing and the per-step effects. Every
// value follows the database hero until the actor is given its own. The
// battler base with conditions, the level curve, skills and the equipment
// rules come on top of it behind this same interface.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Player.h"

class TVyrgPlayerItem : public TCatalogItem {
public:
    static constexpr int32_t kSlots = 5;
    // The text made of the one byte 1: the database's name or title shows through.
    static constexpr char kFollowDataBase[] = "\x01";

    std::string ActorName = kFollowDataBase;  // chunk 1
    std::string Title = kFollowDataBase;      // chunk 2
    std::string CharsetName;                  // chunk 11; empty: the hero's
    int32_t CharsetIndex = 0;                 // chunk 12
    int32_t CharsetTransparency = 0;          // chunk 13; 0 or 3
    std::string FaceName;                     // chunk 21; empty: the hero's
    int32_t FaceIndex = 0;                    // chunk 22
    int32_t Level = 1;                        // chunk 31
    int32_t Hp = 0;                           // chunk 71
    int32_t Sp = 0;                           // chunk 72
    uint16_t Equipment[kSlots] = {};          // chunk 61
    int32_t ClassId = 0;                      // chunk 90; above 0: the class's curves

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // The hero's initial level, full HP and SP and its initial equipment.
    void Clear() override;

    // The database hero of this actor; a reset one when the database lacks it.
    const TVyrPlayerItem& Hero() const;

    std::string GetName() const;
    void SetName(const std::string& name);
    std::string GetTitle() const;
    std::string GetCharsetName() const;
    int32_t GetCharsetIndex() const;
    int32_t GetCharsetTransparency() const;
    void SetCharset(const std::string& name, int32_t index, bool transparent);
    std::string GetFaceName() const;
    int32_t GetFaceIndex() const;
    void SetFace(const std::string& name, int32_t index);
    int32_t GetLevel() const { return Level; }

    // Curve value of parameter 0..5 at the current level (class or hero).
    int32_t Curve(int32_t param) const;
    int32_t MaxHp() const;
    int32_t MaxSp() const;
    // The four battle values: the curve at the level plus the equipment's
    // bonuses, 1..999.
    int32_t BattleAttack() const;
    int32_t BattleDefense() const;
    int32_t BattleSpirit() const;
    int32_t BattleAgility() const;
    bool CanAct() const { return true; }
    // What the event conditions and operands read. Until actors learn,
    // gain experience and take conditions of their own: the skills the hero
    // or its class learns up to the current level, no experience, no
    // condition.
    bool KnowsSkill(int32_t skillId) const;
    int32_t Experience() const { return 0; }
    int32_t ConditionTurns(int32_t) const { return 0; }
    // Some equipment slot holds the item.
    bool IsEquipped(int32_t itemId) const;
    // Item id in slot 0..4; 0 for other slots.
    int32_t EquipmentAt(int32_t slot) const;
    // Some equipped armour piece spares its wearer the terrain damage.
    bool ArmorBlocksTerrainDamage() const;

    // The change that happened; see the battler base for the popups.
    int32_t Heal(int32_t amount);
    int32_t Damage(int32_t amount, bool mayDie);
    // After each step of the party on the map: the conditions' step effects.
    void StepConditionEffects();

private:
    int32_t BattleValue(int32_t param, int32_t TVyrItemItem::*bonus) const;
};

class TVyrgPlayer : public TCatalogOf<TVyrgPlayerItem> {
public:
    TVyrgPlayer() { InitAll(); }
    // One cleared actor per database hero.
    void InitAll();
    // The list load, then a fresh actor for every hero the save lacks.
    void LoadFromStream(TStream& stream) override;
    // "Event script referenced a hero that does not exist." for a missing row.
    TVyrgPlayerItem& ItemById(int32_t id) const;
    TVyrgPlayerItem& ItemByIndex(int32_t index) const;
};

// The game's actors; nil while no save state exists.
extern TVyrgPlayer* VyrgPlayer;
