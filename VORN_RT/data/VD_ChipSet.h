#pragma once
// Tilesets: a tile sheet and the terrain and passage rules of its tiles.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrChipSetItem : public TCatalogItem {
public:
    static constexpr int32_t kLowerKinds = 162;
    static constexpr int32_t kUpperTiles = 144;

    std::string SheetName;  // "ChipSet" folder
    uint16_t Terrains[kLowerKinds] = {};
    // Passage bytes: bits 0..3 the four directions, bits 4 and 5 further flags.
    uint8_t LowerPassages[kLowerKinds] = {};
    uint8_t UpperPassages[kUpperTiles] = {};
    int32_t WaterPattern = 0;  // 0: frames 1, 2, 3, 2; otherwise 1, 2, 3
    int32_t WaterSpeed = 0;    // 0: 24 frames a step; otherwise 12

    explicit TVyrChipSetItem(int32_t id = 0) : TCatalogItem(id) { TVyrChipSetItem::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;

    static int32_t TileKind(int32_t tileId);
    // The entry of a lower kind 0..161 or an upper tile 0..143; 0 outside.
    int32_t TerrainOfKind(int32_t kind) const;
    int32_t LowerPassageOfKind(int32_t kind) const;
    int32_t UpperPassageOfKind(int32_t kind) const;
    int32_t GetTerrain(int32_t tileId) const { return TerrainOfKind(TileKind(tileId)); }
    int32_t GetLowerPassage(int32_t tileId) const { return LowerPassageOfKind(TileKind(tileId)); }
    int32_t GetUpperPassage(int32_t tileId) const { return UpperPassageOfKind(TileKind(tileId)); }

    // Whether a table differs from its reset state (upper tile 0 not compared).
    bool TerrainsChanged() const;
    bool LowerPassagesChanged() const;
    bool UpperPassagesChanged() const;
};

class TVyrChipSet : public TCatalogOf<TVyrChipSetItem> {
public:
    TVyrChipSetItem& FindByID(int32_t id) const;
};
