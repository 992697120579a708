#pragma once
// "EXFONT": the built-in sheet of 52 pictogram glyphs that text reaches with
// "$A" to "$z". A 156x48 8-bit bitmap, 13 glyphs of 12x12 a row in 4 rows,
// white ink (index 1) on black (index 0), drawn by our own code.
#include <cstdint>
#include <vector>

constexpr int ExFontWidth = 156;
constexpr int ExFontHeight = 48;

// Whether pixel (X, Y) of glyph Index (0..51, row by row) is ink.
bool ExFontInk(int index, int x, int y);

// The resource bytes: a device-independent bitmap starting with its info
// header, as bitmap resources are stored.
std::vector<uint8_t> MakeExFontBitmap();

// Registers "EXFONT" with the built-in resources (once; later calls do nothing).
void RegisterExFont();
