#pragma once
// Map events from code: event records with their pages, move routes and
// command lists, for the demo game, the tests and the benchmarks.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "VORN_RT/data/VD_Event.h"
#include "VORN_RT/data/VD_Map.h"

// Appends event Id at (X, Y) to the map's events (ids ascending) with one
// page, which it returns.
TVyrEventPageItem& AddMapEvent(TVyrMap& map, int32_t id, int32_t x, int32_t y, const std::string& name = "");
// Appends a page to an event; page ids follow on.
TVyrEventPageItem& AddEventPage(TVyrEventItem& event);
// A route command; SwitchId is the switch of codes 32 and 33.
void AddRouteCommand(TVyrMoveRoute& route, int32_t code, int32_t switchId = 0);
void SetRoute(TVyrMoveRoute& route, std::initializer_list<int32_t> codes, bool repeat, bool skippable);
// The page's list: one line per code (indent 0, no operands), then the end line.
void SetPageCommands(TVyrEventPageItem& page, std::initializer_list<int32_t> codes);
// The encoded form of route commands, as an event command passes a forced route.
std::string EncodedRoute(std::initializer_list<int32_t> codes);
