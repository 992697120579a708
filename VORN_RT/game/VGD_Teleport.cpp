/*
 * Holds the teleport destinations as rows keyed by map id, with the escape destination in row 0,
 * and moves the party to a row's place. SetEntry, SetEscape and RemoveEntry edit the list, while
 * GoTo acts on one row. Reset and LoadFromStream both end with the escape row in place, which
 * EscapeTarget and DestinationCount rely on.
 */
#include "VORN_RT/game/VGD_Teleport.h"

#include <algorithm>

#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_System.h"

TVyrgTeleport* VyrgTeleport = nullptr;

namespace {
constexpr char kUnit[] = "VGD_Teleport";
}

void TVyrgTeleportItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&MapId, 0); break;
    case 2: vd.SetInteger(&X, 0); break;
    case 3: vd.SetInteger(&Y, 0); break;
    case 4: vd.SetBoolean(&SwitchOnArrival, 0); break;
    case 5: vd.SetInteger(&SwitchId, 0); break;
    default: break;
    }
}

void TVyrgTeleportItem::Clear() { Store(0, 0, 0, 0, 0); }

void TVyrgTeleportItem::Store(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId) {
    MapId = mapId;
    X = x;
    Y = y;
    SwitchOnArrival = switchOnArrival;
    SwitchId = switchId;
}

// Without a party nothing happens, not even the switch. A row of type 2 is swapped for its parent
// id, while X and Y are used unchanged; with no map tree the stored id is used as it is.
void TVyrgTeleportItem::GoTo() const {
    if (!VyrgParty) return;
    VyrgParty->LeaveVehicleNow();
    int32_t mapId = MapId;
    if (VyrMapTree) {
        const TVyrMapTreeItem& row = VyrMapTree->FindByID(MapId);
        if (row.RowType == 2) mapId = row.ParentId;
    }
    VyrgParty->MoveTo(mapId, X, Y);
    VyrgParty->MoveDirection = VyrgParty->SpriteDirection = 2;
    if (SwitchOnArrival && VyrgSystem) VyrgSystem->SetSwitch(SwitchId, 1);
    // Comes after the switch is set, so that page conditions see its new value.
    TVyrgHooks::CallRefreshEventPages();
}

void TVyrgTeleport::Reset() {
    Clear();
    GetOrCreate(kEscapeId)->Clear();
}

void TVyrgTeleport::LoadFromStream(TStream& stream) {
    TCatalogOf::LoadFromStream(stream);
    std::erase_if(items_, [](const auto& row) { return row->Id < kEscapeId; });
    GetOrCreate(kEscapeId);
}

TVyrgTeleportItem& TVyrgTeleport::EntryAt(int32_t position) const {
    TVyrgTeleportItem* row = ItemAt(position);
    if (!row) throw EVyrAssertion(kUnit);
    return *row;
}

void TVyrgTeleport::SetEntry(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId) {
    if (mapId <= kEscapeId) return;
    GetOrCreate(mapId);
    TVyrgTeleportItem* row = Find(mapId);
    if (!row) throw EVyrAssertion(kUnit);
    row->Store(mapId, x, y, switchOnArrival, switchId);
}

void TVyrgTeleport::SetEscape(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId) {
    // The row keeps id 0 and the real map goes into MapId, so MapId above 0 is the test for a
    // usable escape destination.
    GetOrCreate(kEscapeId)->Store(mapId, x, y, switchOnArrival, switchId);
}

void TVyrgTeleport::RemoveEntry(int32_t mapId) {
    if (mapId == kEscapeId) return;
    // The list's own Delete renumbers the rows after the one it removes; here
    // ids are map ids and must stay.
    std::erase_if(items_, [mapId](const auto& row) { return row->Id == mapId; });
}
