#pragma once
// Where the records of this folder reach game state that is built on top of
// them: the map events' page selection, the party walker, the map view and the
// walkers of the current map. Each hook is set by the unit that owns the
// answer (the map state, the map events, the party walker) and by tests with
// fakes; unset, it gives the neutral answer written beside it, so the records
// work on their own (a title screen, a battle test, a unit test).
//
// Main thread only, like every game-state record.
#include <cstdint>
#include <functional>

#include "VORN_RT/platform/core/Bitmap.h"

// A walker as the screen animation sees it: what it flashes and where it
// stands on the screen (the bottom centre of its tile). The map walker base
// derives from it.
class TVyrgScreenTarget {
public:
    virtual ~TVyrgScreenTarget() = default;
    virtual void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames) = 0;
    virtual int32_t ScreenX() const = 0;
    virtual int32_t ScreenY() const = 0;
};

struct TVyrgHooks {
    // The map events re-select their pages. Unset: nothing.
    static std::function<void()> RefreshEventPages;
    // The party walker takes the leader's graphic again. Unset: nothing.
    static std::function<void()> RefreshPartyGraphic;
    // The map view's scroll x and y in 1/16 pixel. Unset: (0, 0).
    static std::function<TPoint()> MapScroll;
    // The walker of a walker id (10001 party, 10002..10004 the vehicles,
    // others the current map's events), or nullptr when there is none.
    // Unset: nullptr for every id.
    static std::function<TVyrgScreenTarget*(int32_t id)> WalkerById;
    // The party travels by airship. Unset: false.
    static std::function<bool()> PartyFlying;

    // The calls, each giving the neutral answer while its hook is unset.
    static void CallRefreshEventPages();
    static void CallRefreshPartyGraphic();
    static TPoint CallMapScroll();
    static TVyrgScreenTarget* CallWalkerById(int32_t id);
    static bool CallPartyFlying();
    // Every hook unset again (tests, and the save state's destruction).
    static void ResetAll();
};
