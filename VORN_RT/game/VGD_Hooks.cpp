/*
 * Holds the five static hooks and one guarded call for each: a call tests its std::function first,
 * because invoking an empty one throws std::bad_function_call, and gives a neutral answer instead.
 */
#include "VORN_RT/game/VGD_Hooks.h"

std::function<void()> TVyrgHooks::RefreshEventPages;
std::function<void()> TVyrgHooks::RefreshPartyGraphic;
std::function<TPoint()> TVyrgHooks::MapScroll;
std::function<TVyrgScreenTarget*(int32_t)> TVyrgHooks::WalkerById;
std::function<bool()> TVyrgHooks::PartyFlying;

void TVyrgHooks::CallRefreshEventPages() {
    if (RefreshEventPages) RefreshEventPages();
}

void TVyrgHooks::CallRefreshPartyGraphic() {
    if (RefreshPartyGraphic) RefreshPartyGraphic();
}

TPoint TVyrgHooks::CallMapScroll() { return MapScroll ? MapScroll() : TPoint{}; }

TVyrgScreenTarget* TVyrgHooks::CallWalkerById(int32_t id) { return WalkerById ? WalkerById(id) : nullptr; }

bool TVyrgHooks::CallPartyFlying() { return PartyFlying ? PartyFlying() : false; }

// Assigning nullptr empties a std::function and destroys whatever its callable had captured.
void TVyrgHooks::ResetAll() {
    RefreshEventPages = nullptr;
    RefreshPartyGraphic = nullptr;
    MapScroll = nullptr;
    WalkerById = nullptr;
    PartyFlying = nullptr;
}
