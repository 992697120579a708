#include "VORN_RT/resources/ExFont.h"

#include <cmath>
#include <mutex>

#include "VORN_RT/resources/Resources.h"

namespace {

// The thirteen shapes of a row, each a test on coordinates u, v running from
// -1 to 1 over the cell (v grows downwards).
bool Shape(int shape, double u, double v)
{
    const double au = std::fabs(u), av = std::fabs(v);
    switch (shape) {
    case 0:  // ball
        return u * u + v * v <= 0.9;
    case 1: {  // heart
        const double x = u * 1.25, y = -v * 1.25 + 0.25;
        const double a = x * x + y * y - 1.0;
        return a * a * a - x * x * y * y * y <= 0.0;
    }
    case 2: {  // star
        const double r = std::sqrt(u * u + v * v);
        const double t = std::atan2(v, u) + M_PI / 2.0;
        return r <= 0.38 + 0.6 * std::pow(std::fabs(std::cos(2.5 * t)), 3.0);
    }
    case 3:  // diamond
        return au + av <= 0.95;
    case 4:  // square
        return std::fmax(au, av) <= 0.78;
    case 5:  // triangle pointing up
        return v >= -0.85 && v <= 0.8 && au <= 0.95 * (v + 0.85) / 1.65;
    case 6:  // triangle pointing down
        return v <= 0.85 && v >= -0.8 && au <= 0.95 * (0.85 - v) / 1.65;
    case 7:  // arrow to the right
        return (av <= 0.25 && u >= -0.9 && u <= 0.1) || (u >= 0.0 && u <= 0.9 && av <= (0.9 - u) * 0.95);
    case 8:  // arrow to the left
        return (av <= 0.25 && u <= 0.9 && u >= -0.1) || (u <= 0.0 && u >= -0.9 && av <= (0.9 + u) * 0.95);
    case 9: {  // note
        const double hx = (u + 0.3) / 0.4, hy = (v - 0.55) / 0.32;
        return hx * hx + hy * hy <= 1.0 || (u >= -0.02 && u <= 0.16 && v >= -0.85 && v <= 0.55) ||
               (u >= 0.0 && u <= 0.62 && v >= -0.85 && v <= -0.55);
    }
    case 10: {  // drop
        const double dy = v - 0.3;
        return u * u + dy * dy <= 0.36 || (v >= -0.9 && v <= 0.3 && au <= 0.6 * (v + 0.9) / 1.2);
    }
    case 11:  // cross
        return std::fabs(au - av) <= 0.25 && std::fmax(au, av) <= 0.85;
    default:  // plus
        return (au <= 0.22 || av <= 0.22) && std::fmax(au, av) <= 0.85;
    }
}

bool Inside(int shape, double scale, int x, int y)
{
    if (x < 0 || y < 0 || x >= 12 || y >= 12)
        return false;
    const double u = (x + 0.5 - 6.0) / 5.5 / scale, v = (y + 0.5 - 6.0) / 5.5 / scale;
    return Shape(shape, u, v);
}

bool Outline(int shape, double scale, int x, int y)
{
    return Inside(shape, scale, x, y) &&
           !(Inside(shape, scale, x - 1, y) && Inside(shape, scale, x + 1, y) && Inside(shape, scale, x, y - 1) &&
             Inside(shape, scale, x, y + 1));
}

}  // namespace

bool ExFontInk(int index, int x, int y)
{
    if (index < 0 || index >= 52 || x < 0 || y < 0 || x >= 12 || y >= 12)
        return false;
    const int shape = index % 13;
    switch (index / 13) {
    case 0:  // A to M: filled
        return Inside(shape, 1.0, x, y);
    case 1:  // N to Z: outlined
        return Outline(shape, 1.0, x, y);
    case 2:  // a to m: small and filled
        return Inside(shape, 0.6, x, y);
    default: {  // n to z: outlined with a dot in the middle
        const double u = x + 0.5 - 6.0, v = y + 0.5 - 6.0;
        return Outline(shape, 1.0, x, y) || u * u + v * v <= 2.0;
    }
    }
}

std::vector<uint8_t> MakeExFontBitmap()
{
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const uint32_t imageSize = ExFontWidth * ExFontHeight;  // rows of 156 bytes need no padding
    put32(40);
    put32(ExFontWidth);
    put32(ExFontHeight);  // positive: rows stored bottom-up
    put16(1);
    put16(8);
    put32(0);
    put32(imageSize);
    put32(0);
    put32(0);
    put32(2);  // two palette entries: black and white
    put32(0);
    for (uint8_t c : {0x00, 0xFF}) {
        out.push_back(c);
        out.push_back(c);
        out.push_back(c);
        out.push_back(0);
    }
    for (int row = ExFontHeight - 1; row >= 0; --row)
        for (int col = 0; col < ExFontWidth; ++col)
            out.push_back(ExFontInk(row / 12 * 13 + col / 12, col % 12, row % 12) ? 1 : 0);
    return out;
}

void RegisterExFont()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterResource(RT_BITMAP, "EXFONT", MakeExFontBitmap); });
}
