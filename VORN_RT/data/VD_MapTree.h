#pragma once
// The map tree: every map and area of the game with the settings they inherit
// from their parents, the random-encounter lists, and the start positions of
// the party and the three vehicles.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_System.h"

class TVyrEncountItem : public TCatalogItem {
public:
    explicit TVyrEncountItem(int32_t id = 0) : TCatalogItem(id) { TVyrEncountItem::Clear(); }
    int32_t MonsterGroup = 1;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // An absent chunk names monster group 1 (the writer's default is 0).
    void Clear() override { MonsterGroup = 1; }
};

class TVyrEncount : public TCatalogOf<TVyrEncountItem> {
public:
    // The row at list position Index, or nothing past the end.
    TVyrEncountItem* GetItem(int32_t index) const { return ItemAt(index); }
};

class TVyrMapTreeItem : public TCatalogItem {
public:
    explicit TVyrMapTreeItem(int32_t id = 0) : TCatalogItem(id) { TVyrMapTreeItem::Clear(); }
    bool ExtractedCopy = false;  // not stored
    int32_t ParentId = 0;        // 0 at the top of the tree
    int32_t Depth = 0;
    uint8_t RowType = 0;         // 2 marks an area of its parent map
    int32_t Setting5 = 0;
    int32_t Setting6 = 0;
    uint8_t Setting7 = 0;
    // The inherited settings: 0 takes the parent's.
    uint8_t MusicMode = 0;       // 1 keep the playing music, 2 play Music
    TVyrMusic Music;
    uint8_t BackdropMode = 0;    // 1 by terrain, 2 BackdropName
    std::string BackdropName;
    uint8_t TeleportPermission = 0;  // 1 allowed, anything else forbidden
    uint8_t EscapePermission = 0;
    uint8_t SavePermission = 0;
    TVyrEncount Encounters;
    int32_t EncounterSteps = 25;
    std::array<int32_t, 4> AreaRect{};  // left, top, right, bottom in tiles of the parent map
    int32_t BackdropTerrain = 0;        // not stored

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // Resets the inherited settings, the encounters and their rate; the rest
    // keeps its values.
    void Clear() override;
};

class TVyrMapStartPosition : public TCatalogBaseItem {
public:
    TVyrMapStartPosition() { TVyrMapStartPosition::Clear(); }
    // Index 0 the party, 1 to 3 the vehicles; a map id of 0 sets no position.
    std::array<int32_t, 4> MapId{};
    std::array<int32_t, 4> X{};
    std::array<int32_t, 4> Y{};

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // 0 for an index outside 0..3.
    int32_t MapOf(int32_t index) const;
    int32_t XOf(int32_t index) const;
    int32_t YOf(int32_t index) const;
};

class TVyrMapTree : public TCatalogOf<TVyrMapTreeItem> {
public:
    static constexpr char kFileName[] = "VORN_RT.vmt";
    static constexpr char kMagic[] = "VyrMapTree";

    std::vector<TVyrMapTreeItem*> TreeOrder;   // rows in the file's tree order, not owned
    std::vector<TVyrMapTreeItem*> SecondList;  // nothing fills it
    int32_t TreeValue = 0;                     // read and kept, no meaning here
    TVyrMapStartPosition StartPosition;

    // Reads GamePath + "VORN_RT.vmt" (found case-insensitively).
    void LoadFromGameFolder(const std::string& gamePath);
    // The file form: magic, rows, tree order, the kept integer, start positions.
    void LoadTree(TStream& stream);

    // Both raise "Event script referenced a map that does not exist.".
    TVyrMapTreeItem& GetItem(int32_t index) const;
    TVyrMapTreeItem& FindByID(int32_t id) const;

    // The row that decides an inherited setting for map Id: the first row on
    // the way from Id up through its parents whose Setting is not 0. Nothing
    // when the walk reaches the top, a missing row or a cycle (it takes at
    // most as many steps as there are rows).
    const TVyrMapTreeItem* DecidingRow(int32_t mapId, uint8_t TVyrMapTreeItem::*setting) const;
};

// The process's map tree, owned by the main form; nil while it has not
// created it.
extern TVyrMapTree* VyrMapTree;
