/*
 * Translates between key names and virtual-key numbers in both directions. Each direction searches
 * the table of named keys first and works out letters, digits, function keys and numpad digits by
 * arithmetic. Names are matched without regard to case. Since aliases share a number, a round trip
 * may change the spelling: "esc" gives vk::Escape, which gives back "Escape". An unknown name
 * yields 0 and an unknown key an empty string.
 */
#include "VORN_RT/platform/PlatformKeys.h"

#include <strings.h>

#include <array>
#include <utility>

namespace {

struct TKeyName {
    const char* Name;
    int Key;
};

// Several names may stand for one key; the first one is the canonical name.
constexpr std::array kNamedKeys{
    TKeyName{"Return", vk::Return},     TKeyName{"Enter", vk::Return},       TKeyName{"Escape", vk::Escape},
    TKeyName{"Esc", vk::Escape},        TKeyName{"Space", vk::Space},        TKeyName{"Tab", vk::Tab},
    TKeyName{"Backspace", vk::Back},    TKeyName{"Up", vk::Up},              TKeyName{"Down", vk::Down},
    TKeyName{"Left", vk::Left},         TKeyName{"Right", vk::Right},        TKeyName{"Shift", vk::Shift},
    TKeyName{"LShift", vk::LShift},     TKeyName{"RShift", vk::RShift},      TKeyName{"Ctrl", vk::Control},
    TKeyName{"Control", vk::Control},   TKeyName{"LCtrl", vk::LControl},     TKeyName{"RCtrl", vk::RControl},
    TKeyName{"Alt", vk::Menu},          TKeyName{"LAlt", vk::LMenu},         TKeyName{"RAlt", vk::RMenu},
    TKeyName{"Insert", vk::Insert},     TKeyName{"Delete", vk::Delete},      TKeyName{"Home", vk::Home},
    TKeyName{"End", vk::End},           TKeyName{"PageUp", vk::Prior},       TKeyName{"PageDown", vk::Next},
    TKeyName{"Pause", vk::Pause},       TKeyName{"Add", vk::Add},            TKeyName{"Subtract", vk::Subtract},
    TKeyName{"Multiply", vk::Multiply}, TKeyName{"Divide", vk::Divide},      TKeyName{"Decimal", vk::Decimal},
};

}  // namespace

int VirtualKeyByName(const std::string& name) {
    for (const TKeyName& k : kNamedKeys)
        if (strcasecmp(name.c_str(), k.Name) == 0) return k.Key;
    // The virtual-key number of a letter or digit is its ASCII code, capitals for letters. A lone
    // "f" is therefore the letter key, settled before the function keys are tried.
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return 0;
    }
    // Reads the one or two digits after the prefix; -1 means no match, because 0 is a valid result
    // for "Numpad0". "F12" gives 12, while "F25" and "F0" fall outside 1 to 24.
    auto numberAfter = [&](const char* prefix, int lo, int hi) -> int {
        size_t n = std::char_traits<char>::length(prefix);
        // The length test limits the number to two digits, so v stays below 100.
        if (name.size() <= n || name.size() > n + 2 || strncasecmp(name.c_str(), prefix, n) != 0) return -1;
        int v = 0;
        for (size_t i = n; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            v = v * 10 + (name[i] - '0');
        }
        if (name.size() == n + 2 && name[n] == '0') return -1;  // "F01" is no key name
        return v >= lo && v <= hi ? v : -1;
    };
    if (int f = numberAfter("F", 1, 24); f >= 0) return vk::F(f);
    if (int d = numberAfter("Numpad", 0, 9); d >= 0 && name.size() == 7) return vk::Numpad(d);
    return 0;
}

// Where several names share a key, the earliest table entry wins, so the order of the table
// decides the result: vk::Return gives "Return", not "Enter".
std::string VirtualKeyName(int key) {
    for (const TKeyName& k : kNamedKeys)
        if (k.Key == key) return k.Name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    // Function keys are numbered from 1, hence the + 1: vk::F1 + 11 gives "F12".
    if (key >= vk::F1 && key < vk::F1 + 24) return "F" + std::to_string(key - vk::F1 + 1);
    if (key >= vk::Numpad0 && key <= vk::Numpad(9)) return "Numpad" + std::to_string(key - vk::Numpad0);
    return "";
}
