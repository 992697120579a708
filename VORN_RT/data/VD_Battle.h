#pragma once
// Battle settings, the battle command table, the per-hero battle presentation
// of items and skills, and the geometry that places battlers on the screen.
#include <cstdint>

#include "VORN_RT/data/Catalog.h"

class TVyrBattleCMDItem : public TCatalogItem {
public:
    explicit TVyrBattleCMDItem(int32_t id = 0) : TCatalogItem(id) { TVyrBattleCMDItem::Clear(); }
    // 0 attack, 1 skills, 2 skill subset, 3 defend, 4 item, 5 escape, 6 special.
    int32_t Kind = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrBattleCMD : public TCatalogOf<TVyrBattleCMDItem> {
public:
    TVyrBattleCMDItem& FindByID(int32_t id) const;
    TVyrBattleCMDItem& GetItem(int32_t index) const;
};

// How an item or skill is shown when one hero (the row's id) uses it.
class TVyrCBADataItem : public TCatalogItem {
public:
    explicit TVyrCBADataItem(int32_t id = 0) : TCatalogItem(id) { TVyrCBADataItem::Clear(); }
    int32_t Pose = 3;
    int32_t Value = 0;
    int32_t DrawingMode = 0;
    int32_t WeaponSprite = 0;  // negative: no weapon sprite
    int32_t Animation = 1;
    int32_t MovementStyle = 0;
    int32_t MotionAnimation = 0;
    int32_t RangedValue1 = 0;  // chunk 7
    uint8_t Ranged = 0;
    int32_t RangedValue2 = 0;  // chunk 9
    int32_t RangedValue3 = 0;  // chunk 12

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrCBAData : public TCatalogOf<TVyrCBADataItem> {
public:
    TVyrCBADataItem& FindByID(int32_t heroId) const;
    // What battle shows for heroId: the row, or one shared record at the reset
    // values when the list has none (an item usable by every hero may still
    // carry rows for only some of them).
    const TVyrCBADataItem& ForHero(int32_t heroId) const;
};

class TVyrBattle : public TCatalogBaseItem {
public:
    int32_t AutoPlacement = 0;
    int32_t Layout = 0;
    uint8_t Option9 = 1;
    int32_t SmallWindows = 0;
    uint8_t TransparentWindows = 0;
    TVyrBattleCMD Commands;
    int32_t Option6 = 0;
    // Chunks 4 and 15 both hold it: a reader keeps the later one, a writer writes both.
    int32_t DefeatHandled = 0;
    int32_t DefeatCommonEvent = 1;
    uint8_t DefeatTeleport = 0;
    int32_t DefeatMap = 1;
    int32_t DefeatX = 0;
    int32_t DefeatY = 0;
    int32_t DefeatFacing = 0;

    TVyrBattle() { TVyrBattle::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void ResetCommands(int32_t n);

    // Placement on the 320 x 240 battle screen. Condition: 0 normal, 1
    // initiative, 2 back attack, 3 surround, 4 pincer; only Mode 2 differs from
    // the others; Index is the 0-based position among Count placed battlers.
    // The tables cover 8 battlers: a Count above 8 is placed as 8, and an Index
    // outside 0..7 takes the tables' empty columns (fractions and offsets 0).
    // A TerrainId of 1 or more that names no terrain raises the terrain
    // table's error.
    static int32_t GetPartyMemberX(int32_t condition, int32_t mode, int32_t offset, int32_t index, int32_t count,
                                   int32_t terrainId);
    static int32_t GetPartyMemberY(int32_t condition, int32_t mode, int32_t index, int32_t count, int32_t terrainId);
    static int32_t GetEnemyX(int32_t condition, int32_t mode, int32_t offset, int32_t index, int32_t count,
                             int32_t terrainId);
    static int32_t GetEnemyY(int32_t condition, int32_t mode, int32_t index, int32_t count, int32_t terrainId);
    static int32_t GetFormationCode(int32_t condition, int32_t index);
};

// A terrain's placement values (its chunks 46, 47 and 48).
struct TVyrFormation {
    int32_t YBase = 112;
    int32_t Angle = 392;
    int32_t XFactor = 16000;
};

// The placement values for TerrainId, or the built-in ones for Mode when
// TerrainId is 0 or below.
TVyrFormation BattleFormation(int32_t mode, int32_t terrainId);
