#pragma once
// The run-time state of the database's common events: one row per common
// event, keyed by its id, each owning the parallel process that runs it when
// its trigger is the parallel one. The map scene steps every row once a frame
// before the walkers; the map interpreter and the party walker ask whether a
// common event is ready to start by itself.
//
// Main thread only. One process-wide list, a save-state singleton.
#include <cstdint>
#include <memory>

#include "VORN_RT/data/Catalog.h"

class TVyrCommonEventItem;
class TVyrgRegularScripter;

class TVyrgCommonEventItem : public TCatalogItem {
public:
    std::unique_ptr<TVyrgRegularScripter> Process;  // chunk 1

    TVyrgCommonEventItem();
    ~TVyrgCommonEventItem() override;
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override {}

    // The database's record of this row; raises the common-event lookup
    // error when the database has none.
    const TVyrCommonEventItem& Record() const;
    // The parallel step of this frame: nothing while the switch condition
    // fails or the trigger is not the parallel one; an idle process starts
    // the list again. Frames kept while the switch was off resume.
    void RunParallel();
    // Auto-start trigger, its switch condition holds, and a list of more than
    // its closing line.
    bool ReadyToAutoStart() const;
};

class TVyrgCommonEvent : public TCatalogOf<TVyrgCommonEventItem> {
public:
    TVyrgCommonEvent() { Rebuild(); }
    // One fresh row for each database common event, ids 1..count.
    void Rebuild();
    // The list only when the save's database count (recorded by the party
    // walker) is the database's own; otherwise its bytes are left for the
    // caller to skip. Then rows the database lacks are dropped and the ones
    // it has gained are made.
    void LoadFromStream(TStream& stream) override;
    // "Event script referenced a common event that does not exist." for a
    // position outside the list.
    TVyrgCommonEventItem& ItemAtOrRaise(int32_t position) const;
    // The first row in list order that is ready to start by itself; nullptr
    // when none is.
    TVyrgCommonEventItem* FirstReadyToAutoStart() const;
    // Every row's parallel step, in list order.
    void RunParallel();
    // Every row's process forgets its map events (the map has been left).
    void ForgetEvents();

private:
    // Rows 1..count exactly: others dropped, missing ones made.
    void MatchDataBase();
};

// The game's common-event states; nil while no save state exists.
extern TVyrgCommonEvent* VyrgCommonEvent;
