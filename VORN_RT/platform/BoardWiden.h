#pragma once
// RGB565 board rows widened to the 32-bit pixels of a window whose channels
// have 8 bits each (XRGB, ARGB, ABGR, ...), optionally doubled side by side
// for a 2x view. For the SDL back end's texture upload; no outside library.
#include <cstdint>

struct TWideFormat {
    // Where each 8-bit channel lies, and the bits set in every pixel (alpha).
    uint32_t RShift = 16, GShift = 8, BShift = 0, AMask = 0;
};

// 5 and 6 bits to 8 by repeating the top bits, so that 31 and 63 give 255.
constexpr uint32_t WidenChannel5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t WidenChannel6(uint32_t v) { return (v << 2) | (v >> 4); }

constexpr uint32_t WidenPixel(uint16_t p, const TWideFormat& f) {
    return WidenChannel5(p >> 11u) << f.RShift | WidenChannel6((p >> 5u) & 63u) << f.GShift |
           WidenChannel5(p & 31u) << f.BShift | f.AMask;
}

// N pixels of Src into Dst (2 x N of them when Doubled, each pixel twice).
void WidenRow(const uint16_t* src, uint32_t* dst, int n, const TWideFormat& format, bool doubled);
