#pragma once
// The runtime's built-in string table: short fixed texts that windows show,
// found by id as an executable's string resources are. Main thread or not,
// the table never changes after start.
#include <cstdint>
#include <string>

enum TStringId : int32_t {
    sidSwitchOn = 1,   // a switch that is on, in the debug editor's list
    sidSwitchOff = 2,  // the word for a switch that is off (the editor brackets it)
};

// The text of Id; empty for an id the table does not hold.
const std::string& LoadResString(int32_t id);
