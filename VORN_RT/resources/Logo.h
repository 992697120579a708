#pragma once
// "LOGO1": the runtime's own start-up logo, shown once before the title. A
// 320x240 256-colour picture in the compact XYZ form, drawn by our own code:
// a night-blue field brightening toward the middle, a golden ring with a
// four-pointed star in it and the name "VORN RT" in block letters below.
#include <cstdint>
#include <vector>

constexpr int LogoWidth = 320;
constexpr int LogoHeight = 240;

// Palette index of pixel (X, Y) of the logo.
uint8_t LogoPixel(int x, int y);
// Red, green and blue of palette entry Index.
void LogoColour(int index, uint8_t& red, uint8_t& green, uint8_t& blue);

// The resource bytes: "XYZ1", the size and the zlib stream of palette and pixels.
std::vector<uint8_t> MakeLogoXyz();

// Registers "LOGO1" of type "XYZ" with the built-in resources (once).
void RegisterLogo();
