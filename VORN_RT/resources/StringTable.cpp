#include "VORN_RT/resources/StringTable.h"

#include <map>

const std::string& LoadResString(int32_t id) {
    static const std::map<int32_t, std::string> table = {
        {sidSwitchOn, "[ ON ]"},
        {sidSwitchOff, "OFF"},
    };
    static const std::string none;
    const auto it = table.find(id);
    return it == table.end() ? none : it->second;
}
