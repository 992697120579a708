#pragma once
// Monster groups (troops): the monsters of a battle with their positions, the
// terrains where the group is met, and its battle event pages.
#include <cstdint>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Event.h"

class TVyrMonGroupMonsterItem : public TCatalogItem {
public:
    explicit TVyrMonGroupMonsterItem(int32_t id = 0) : TCatalogItem(id) { TVyrMonGroupMonsterItem::Clear(); }
    int32_t Monster = 1;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Hidden = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrMonGroupMonster : public TCatalogOf<TVyrMonGroupMonsterItem> {
public:
    // Nil outside the list.
    TVyrMonGroupMonsterItem* GetItem(int32_t index) const { return ItemAt(index); }
};

class TVyrBattleEventTrigger : public TCatalogBaseItem {
public:
    // Bit 0 switch A, 1 switch B, 2 variable, 3 turn, 4 party exhaustion,
    // 5 monster HP, 6 hero HP, 7 monster turn, 8 hero turn, 9 hero command.
    uint16_t Flags = 0;
    int32_t SwitchA = 1;
    int32_t SwitchB = 1;
    int32_t Variable = 1;
    int32_t VariableMinimum = 0;
    int32_t TurnA = 0;
    int32_t TurnB = 0;
    int32_t ExhaustionMinimum = 0;
    int32_t ExhaustionMaximum = 100;
    int32_t Monster = 0;  // troop position, 0-based
    int32_t MonsterHpMinimum = 0;
    int32_t MonsterHpMaximum = 100;
    int32_t Hero = 1;
    int32_t HeroHpMinimum = 0;
    int32_t HeroHpMaximum = 100;
    int32_t MonsterTurnMonster = 0;
    int32_t MonsterTurnA = 0;
    int32_t MonsterTurnB = 0;
    int32_t HeroTurnHero = 1;
    int32_t HeroTurnA = 0;
    int32_t HeroTurnB = 0;
    int32_t CommandHero = 1;
    int32_t Command = 1;

    TVyrBattleEventTrigger() { TVyrBattleEventTrigger::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // Whether flag Bit (0..15) is set; false for any other bit.
    bool HasFlag(int32_t bit) const { return bit >= 0 && bit < 16 && ((Flags >> bit) & 1u) != 0; }
};

class TVyrBattleEventPageItem : public TVyrBaseEventPageItem {
public:
    explicit TVyrBattleEventPageItem(int32_t id = 0) : TVyrBaseEventPageItem(id) { TVyrBattleEventPageItem::Clear(); }
    TVyrBattleEventTrigger Trigger;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrBattleEventPage : public TCatalogOf<TVyrBattleEventPageItem> {
public:
    // Nil when there is no such page (no error).
    TVyrBattleEventPageItem* FindByID(int32_t id) const { return Find(id); }
};

// A group may hold any number of members and all of them are read and kept,
// but the battle's placement tables cover 8 battlers: consumers place and
// fight only the first 8 members.
class TVyrMonGroupItem : public TCatalogItem {
public:
    explicit TVyrMonGroupItem(int32_t id = 0) : TCatalogItem(id) { TVyrMonGroupItem::Clear(); }
    TVyrMonGroupMonster Members;
    int32_t TerrainCount = 0;
    TCatalogBlock TerrainSet;
    uint8_t RandomAppearance = 0;
    TVyrBattleEventPage Pages;
    int32_t AutoArrange = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;

    // The terrain-set entry for TerrainId inside the set; 1 (allowed) outside.
    uint8_t AllowedOnTerrain(int32_t terrainId) const;
    // Entries that were present keep their values; new ones are 0.
    void SetTerrainCount(int32_t n);
};

class TVyrMonGroup : public TCatalogOf<TVyrMonGroupItem> {
public:
    TVyrMonGroupItem& FindByID(int32_t id) const;
};
