#pragma once
// The places teleport skills can take the party to, keyed by map id, and in
// the row with id 0 the one destination of escape skills. Event commands set
// and remove rows; the menu lists positions 1 and up.
#include <cstdint>

#include "VORN_RT/data/Catalog.h"

class TVyrgTeleportItem : public TCatalogItem {
public:
    int32_t MapId = 0;  // chunk 1; in the escape row 0 means no escape destination
    int32_t X = 0;      // chunk 2
    int32_t Y = 0;      // chunk 3
    uint8_t SwitchOnArrival = 0;  // chunk 4
    int32_t SwitchId = 0;         // chunk 5

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void Store(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId);
    // Takes the party there on foot, facing down: an area's destination lies
    // on its parent map. The switch is turned on and the events choose their
    // pages again.
    void GoTo() const;
};

class TVyrgTeleport : public TCatalogOf<TVyrgTeleportItem> {
public:
    static constexpr int32_t kEscapeId = 0;

    TVyrgTeleport() { Reset(); }
    // Empty but for the escape row (all 0).
    void Reset();
    // The keyed list; rows of negative id are dropped (the escape row must stay
    // first), then the escape row is made when missing.
    void LoadFromStream(TStream& stream) override;
    // The row at a list position; a missing one is a consistency failure.
    TVyrgTeleportItem& EntryAt(int32_t position) const;
    TVyrgTeleportItem& EscapeTarget() const { return EntryAt(0); }
    // A teleport destination for map MapId (above 0), created when absent.
    // Ids 0 and below are ignored: the escape row has its own setter.
    void SetEntry(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId);
    // The escape destination, storing the map id given.
    void SetEscape(int32_t mapId, int32_t x, int32_t y, uint8_t switchOnArrival, int32_t switchId);
    // Deletes the destination of that map; later rows keep their ids. The
    // escape row is never deleted.
    void RemoveEntry(int32_t mapId);
    // Teleport destinations besides the escape row.
    int32_t DestinationCount() const { return Count() - 1; }
};

// The game's teleport list; nil while no save state exists.
extern TVyrgTeleport* VyrgTeleport;
