#pragma once
// Keys are named by the Windows virtual-key numbers that the input reader's
// key map stores, whatever the back end reports underneath.
#include <string>

namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13,
              Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
              Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as the characters.
constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E,
              Divide = 0x6F, F1 = 0x70, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0, RShift = 0xA1,
              LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
constexpr int Numpad(int n) { return Numpad0 + n; }
constexpr int F(int n) { return F1 + n - 1; }
constexpr int Count = 256;
}  // namespace vk

// The key of a script or test name ("Return", "F12", "Z", "Numpad0"),
// compared case-insensitively; 0 for an unknown name.
int VirtualKeyByName(const std::string& name);
// The canonical name of a virtual key, "" for one without a name.
std::string VirtualKeyName(int key);
