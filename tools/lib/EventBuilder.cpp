/*
 * Builds events, pages, command lists and move routes for maps made in code. A page's list is
 * encoded as soon as it is set, while a route stays a list of commands until something encodes it.
 * The pages returned for further filling still belong to their event.
 */
#include "tools/lib/EventBuilder.h"

#include <memory>

TVyrEventPageItem& AddMapEvent(TVyrMap& map, int32_t id, int32_t x, int32_t y, const std::string& name) {
    TVyrEventItem& event = *map.Events.GetOrCreate(id);
    event.Name = name;
    event.X = x;
    event.Y = y;
    // A new event record comes with its first page.
    return event.Pages.Count() > 0 ? *event.Pages.ItemAt(0) : AddEventPage(event);
}

TVyrEventPageItem& AddEventPage(TVyrEventItem& event) { return *event.Pages.Add(); }

void AddRouteCommand(TVyrMoveRoute& route, int32_t code, int32_t switchId) {
    auto command = std::make_unique<TVyrMoveRouteItem>();
    command->Code = code;
    command->SwitchId = switchId;
    route.Add(std::move(command));
}

void SetRoute(TVyrMoveRoute& route, std::initializer_list<int32_t> codes, bool repeat, bool skippable) {
    // Both flags are assigned below, so a route that is set a second time keeps no command or flag
    // of the first.
    route.Commands.clear();
    for (int32_t code : codes) AddRouteCommand(route, code);
    route.Repeat = repeat ? 1 : 0;
    route.Skippable = skippable ? 1 : 0;
}

void SetPageCommands(TVyrEventPageItem& page, std::initializer_list<int32_t> codes) {
    page.Commands.Clear();
    for (int32_t code : codes) {
        auto line = std::make_unique<TVyrEventScriptLine>();
        line->Code = code;
        page.Commands.Add(std::move(line));
    }
    // The default line goes in before EncodeScript, so that the encoded script has its end too.
    page.Commands.Add(std::make_unique<TVyrEventScriptLine>());
    page.EncodeScript();
}

std::string EncodedRoute(std::initializer_list<int32_t> codes) {
    TVyrMoveRoute route;
    SetRoute(route, codes, false, false);
    route.EncodeCommands();
    return std::string(route.CommandBlock.begin(), route.CommandBlock.end());
}
