#pragma once
// Map events at run time: a walker built from one event record of the map
// file. It selects the last page whose condition holds, takes its graphic and
// movement from that page, moves by the page's move type, detects its own
// start triggers and owns the parallel process that runs a parallel page.
// The list of them belongs to the map state and is rebuilt on each map entry.
// An event whose own update is running when its map is left (a command in
// its parallel process moves the party away) is kept until that update has
// returned, then freed: the map change itself is never put off.
//
// Main thread only.
#include <cstdint>
#include <memory>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/game/VGD_Character.h"

class TVyrEventItem;
class TVyrEventPageItem;
class TVyrEventCondition;
class TVyrgRegularScripter;

class TVyrgEventItem : public TVyrgCharacter {
public:
    // Triggers of a page (5: no page).
    enum : uint8_t { trAction = 0, trTouched, trTouching, trAuto, trParallel, trNone };

    const TVyrEventItem* EventRecord = nullptr;        // the map file's record; not owned
    const TVyrEventPageItem* ActivePage = nullptr;     // not owned
    uint8_t StartPending = 0;
    int32_t CustomRouteIndex = 0;
    uint8_t ActionKeyStart = 0;
    std::unique_ptr<TVyrgRegularScripter> Process;

    TVyrgEventItem();
    ~TVyrgEventItem() override;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // The walker reset, then the record of this id (a missing one raises
    // "Event script referenced an event that does not exist."), its place,
    // and the page selection.
    void Clear() override;
    // The chunk load, then the record again and the page selection, which
    // keeps the loaded state while the page is the saved one.
    void LoadFromStream(TStream& stream) override;

    void Move(int32_t direction) override;
    void UpdateRoute() override;
    void SyncSpriteDir() override;
    void Update() override;
    void Draw(TNimbraBoard& board) override;

    void SelectPage();
    int32_t ActivePageId() const;
    uint8_t Trigger() const;
    void RequestStart();
    // Whether a page condition fails for the game state now.
    static bool ConditionFails(const TVyrEventCondition& condition);

private:
    friend class TVyrgEvent;

    // Its map has been left: the process ends (after the step it is in),
    // and nothing of the map file is referred to any more.
    void LeaveMap();

    int32_t updating_ = 0;   // calls of Update on the program's stack
    bool mapLeft_ = false;   // held by the list's Clear until Update returns
    void CheckTouchHere();
    void CheckTouchAhead();
    void ApplyPage(const TVyrEventPageItem& page);
    // Move types 1 to 5: one movement decision; false when it ends the
    // update (the random mover's pause).
    bool MoveByType(uint8_t moveType);
};

class TVyrgEvent : public TCatalogOf<TVyrgEventItem> {
public:
    // Both raise "Event script referenced an event that does not exist.".
    TVyrgEventItem& ItemAtOrRaise(int32_t index) const;
    TVyrgEventItem& FindById(int32_t id) const;
    void RefreshPages();
    // Frees every event, except those whose update is running: they leave
    // the list at once and are freed when that update returns. Every way of
    // emptying the list, the list's own included, comes here.
    void Clear() override;
    // Reads the list only when the save counts match (the map file was not
    // saved again since); otherwise the events built for the map stay.
    void LoadFromStream(TStream& stream) override;
};
