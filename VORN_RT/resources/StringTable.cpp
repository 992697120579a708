#include "VORN_RT/resources/StringTable.h"

std::string LoadResString(int32_t id) {
    if (id == kSwitchOnText) return "[ ON ]";
    if (id == kSwitchOffText) return "OFF";
    return {};
}
