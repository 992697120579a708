#pragma once
// Battler animation sets: how a hero looks in battle, as 32 poses and 32
// weapon sprites.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrBattleMyCharacterItem : public TCatalogItem {
public:
    explicit TVyrBattleMyCharacterItem(int32_t id = 0) : TCatalogItem(id) { TVyrBattleMyCharacterItem::Clear(); }
    std::string Sheet;  // "BattleCharSet" folder
    int32_t Row = 0;    // frames start at y = row x 48
    int32_t Animated = 0;
    int32_t Animation = 1;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

// The poses of a set; the battle's pose numbers are the 0-based positions.
class TVyrBattleMyCharacter : public TCatalogOf<TVyrBattleMyCharacterItem> {
public:
    TVyrBattleMyCharacterItem& GetItem(int32_t index) const;
};

class TVyrCBAWeaponItem : public TCatalogItem {
public:
    explicit TVyrCBAWeaponItem(int32_t id = 0) : TCatalogItem(id) { TVyrCBAWeaponItem::Clear(); }
    std::string Sheet;  // "BattleWeapon" folder
    int32_t Row = 0;    // frames start at y = row x 64

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrCBAWeapon : public TCatalogOf<TVyrCBAWeaponItem> {
public:
    TVyrCBAWeaponItem& GetItem(int32_t index) const;
};

class TVyrAnimation2Item : public TCatalogItem {
public:
    explicit TVyrAnimation2Item(int32_t id = 0) : TCatalogItem(id) { TVyrAnimation2Item::Clear(); }
    static constexpr int32_t kPoses = 32;
    static constexpr int32_t kWeapons = 32;

    TVyrBattleMyCharacter Poses;
    TVyrCBAWeapon Weapons;
    int32_t AttackFrameTime = 20;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrAnimation2 : public TCatalogOf<TVyrAnimation2Item> {
public:
    TVyrAnimation2Item& FindByID(int32_t id) const;
    TVyrAnimation2Item& GetItem(int32_t index) const;
};
