/*
 * Describes a tileset for loading and saving, and answers terrain and passage queries about map
 * tiles. TileKind first folds a tile id into a table position, which the OfKind methods then look
 * up with a range check. Clear and the Changed methods share the reset constants, so an untouched
 * table is recognised and left out when writing.
 */
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/LookupMessages.h"

#include <algorithm>

namespace {
const uint16_t kTerrainReset = 1;
const uint8_t kPassageReset = 15;
const uint8_t kEmptyUpperTileReset = 31;
}  // namespace

void TVyrChipSetItem::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&SheetName, true); break;
    // The tables are written only when they differ from their reset state.
    case 3:
        // Reading must accept the table even while this one is still in its reset state.
        if (reading || TerrainsChanged()) vd.SetRaw(Terrains, sizeof Terrains);
        break;
    case 4:
        if (reading || LowerPassagesChanged()) vd.SetRaw(LowerPassages, sizeof LowerPassages);
        break;
    case 5:
        if (reading || UpperPassagesChanged()) vd.SetRaw(UpperPassages, sizeof UpperPassages);
        break;
    case 11: vd.SetInteger(&WaterPattern, 0); break;
    case 12: vd.SetInteger(&WaterSpeed, 0); break;
    default: break;
    }
}

void TVyrChipSetItem::Clear() {
    Name.clear();
    SheetName.clear();
    std::fill(std::begin(Terrains), std::end(Terrains), kTerrainReset);
    std::fill(std::begin(LowerPassages), std::end(LowerPassages), kPassageReset);
    std::fill(std::begin(UpperPassages), std::end(UpperPassages), kPassageReset);
    // Has to follow the fill, which would put 15 here. UpperPassagesChanged starts at entry 1,
    // since this 31 would make a cleared table look changed.
    UpperPassages[0] = kEmptyUpperTileReset;
    WaterPattern = 0;
    WaterSpeed = 0;
}

// Lower ids fold into kinds 0 to 161: 3149 gives 149 / 50 + 3 = 5, 4599 gives 599 / 50 + 6 = 17,
// and 5143 gives 143 + 18 = 161.
int32_t TVyrChipSetItem::TileKind(int32_t tileId) {
    if (tileId < 3000) return tileId / 1000;
    if (tileId < 4000) return (tileId - 3000) / 50 + 3;
    if (tileId < 5000) return (tileId - 4000) / 50 + 6;
    if (tileId < 10000) return tileId - 5000 + 18;
    // Upper tiles count from 0 again, so 10005 gives 5, a number lower kinds use too; the caller
    // must pick the matching table. Ids above 10143 are held at 143.
    return std::min(tileId - 10000, kUpperTiles - 1);
}

int32_t TVyrChipSetItem::TerrainOfKind(int32_t kind) const {
    return kind >= 0 && kind < kLowerKinds ? Terrains[kind] : 0;
}

int32_t TVyrChipSetItem::LowerPassageOfKind(int32_t kind) const {
    return kind >= 0 && kind < kLowerKinds ? LowerPassages[kind] : 0;
}

int32_t TVyrChipSetItem::UpperPassageOfKind(int32_t kind) const {
    return kind >= 0 && kind < kUpperTiles ? UpperPassages[kind] : 0;
}

bool TVyrChipSetItem::TerrainsChanged() const {
    return std::any_of(std::begin(Terrains), std::end(Terrains), [](uint16_t t) { return t != kTerrainReset; });
}

bool TVyrChipSetItem::LowerPassagesChanged() const {
    return std::any_of(std::begin(LowerPassages), std::end(LowerPassages),
                       [](uint8_t p) { return p != kPassageReset; });
}

bool TVyrChipSetItem::UpperPassagesChanged() const {
    return std::any_of(std::begin(UpperPassages) + 1, std::end(UpperPassages),
                       [](uint8_t p) { return p != kPassageReset; });
}

TVyrChipSetItem& TVyrChipSet::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kTileset);
}
