/*
 * Computes the logo pixel by pixel and packs it as a resource. RegisterLogo only hands over
 * MakeLogoXyz. When that maker runs, it writes 256 colours from LogoColour and then one index a
 * pixel from LogoPixel, and compresses both together. LogoPixel and LogoColour share the index
 * ranges set by kGold and kWhite, so a change to a range must be made in both.
 */
#include "VORN_RT/resources/Logo.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "VORN_RT/resources/Resources.h"

namespace {

// Indexes: 0..63 the blue field from dark to light, 64..95 gold from dim to
// bright, 96 the letters' white.
constexpr int kGold = 64;
constexpr int kWhite = 96;

// 5x7 block letters of the name, one bit a pixel, top row first.
constexpr uint8_t kGlyphV[7] = {0x11, 0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04};
constexpr uint8_t kGlyphO[7] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
constexpr uint8_t kGlyphR[7] = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
constexpr uint8_t kGlyphN[7] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
constexpr uint8_t kGlyphT[7] = {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
constexpr const uint8_t* kName[] = {kGlyphV, kGlyphO, kGlyphR, kGlyphN, nullptr, kGlyphR, kGlyphT};
constexpr int kScale = 4;                      // a glyph pixel is 4x4 screen pixels
constexpr int kAdvance = 6 * kScale;           // 5 columns and a gap
// The last letter's gap is left off: 7 * 24 - 4 = 164, which puts kNameX at (320 - 164) / 2 = 78.
constexpr int kNameWidth = 7 * kAdvance - kScale;
constexpr int kNameX = (LogoWidth - kNameWidth) / 2;
constexpr int kNameY = 172;

constexpr int kCentreX = 160;
constexpr int kCentreY = 96;

bool NameInk(int x, int y) {
    const int gx = x - kNameX, gy = y - kNameY;
    if (gx < 0 || gy < 0 || gx >= kNameWidth || gy >= 7 * kScale) return false;
    const int letter = gx / kAdvance;
    const int column = gx % kAdvance / kScale;
    // Column 5 is the gap between letters, and the null entry in kName is the space between the
    // words.
    if (column > 4 || !kName[letter]) return false;
    // Bit 4 is the leftmost column, hence the reversed shift.
    return (kName[letter][gy / kScale] >> (4 - column)) & 1;
}

}  // namespace

uint8_t LogoPixel(int x, int y) {
    // The name is tested first, so it covers the field.
    if (NameInk(x, y)) return kWhite;
    const double dx = x - kCentreX, dy = y - kCentreY;
    const double r = std::sqrt(dx * dx + dy * dy);
    // The ring, brightest at its middle line.
    if (r >= 52 && r <= 60) return static_cast<uint8_t>(kGold + 31 - static_cast<int>(std::abs(r - 56) * 7));
    // The star: four points on the axes, |dx|^(1/2) + |dy|^(1/2) below a bound.
    const double star = std::sqrt(std::abs(dx)) + std::sqrt(std::abs(dy));
    // On an axis the points reach 7.2 * 7.2 = 51.84 pixels, just short of the ring at 52.
    if (r < 52 && star < 7.2) return static_cast<uint8_t>(kGold + 31 - static_cast<int>(star * 2));
    // The field, lit from the ring's centre.
    const double light = std::max(0.0, 1.0 - r / 220.0);
    // At r = 110 the light is 0.5, which gives index 31.
    return static_cast<uint8_t>(std::min(63, static_cast<int>(light * 63)));
}

void LogoColour(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (index < kGold) {
        red = static_cast<uint8_t>(index / 4);
        green = static_cast<uint8_t>(index * 3 / 4);
        blue = static_cast<uint8_t>(24 + index * 2);
    } else if (index < kWhite) {
        const int t = index - kGold;
        red = static_cast<uint8_t>(128 + t * 4);
        green = static_cast<uint8_t>(92 + t * 4);
        blue = static_cast<uint8_t>(24 + t * 2);
    } else if (index == kWhite) {
        red = green = blue = 244;
    } else {
        red = green = blue = 0;
    }
}

std::vector<uint8_t> MakeLogoXyz() {
    std::vector<uint8_t> raw;
    raw.reserve(768 + LogoWidth * LogoHeight);
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        LogoColour(i, r, g, b);
        raw.insert(raw.end(), {r, g, b});
    }
    for (int y = 0; y < LogoHeight; ++y)
        for (int x = 0; x < LogoWidth; ++x) raw.push_back(LogoPixel(x, y));
    // compress2 needs room for the worst case. It then overwrites packedSize with the real length,
    // and the second resize cuts the buffer to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    // The size is stored low byte first: 320 becomes 64, 1 and 240 becomes 240, 0.
    std::vector<uint8_t> out = {'X', 'Y', 'Z', '1', LogoWidth & 0xFF, LogoWidth >> 8, LogoHeight & 0xFF,
                                LogoHeight >> 8};
    const size_t head = out.size();
    out.resize(head + packedSize);
    if (compress2(out.data() + head, &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("the logo cannot be packed");
    out.resize(head + packedSize);
    return out;
}

void RegisterLogo() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterResource("XYZ", "LOGO1", MakeLogoXyz); });
}
