#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "VORN_RT/media/NimbraSheet.h"

namespace {

constexpr uint16_t kWhite = 0xFFFF, kRed = 0xF800, kBlue = 0x001F;

// A W x H sheet whose pixel (x, y) is index 1 + x + y * W (0 where Zero
// says), with colour table entry i = i, so every board pixel tells which
// source pixel it came from.
void MakeSheet(TNimbraSheet& s, int w, int h, bool zeroDiagonal = false) {
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.ScanLine(y)[x] = static_cast<uint8_t>(zeroDiagonal && x == y ? 0 : 1 + x + y * w);
    for (int i = 0; i < 256; ++i) s.ColorTable[i] = static_cast<uint16_t>(i);
}

uint16_t At(const TNimbraBoard& b, int x, int y) { return b.ScanLine(y)[x]; }

void FillBoard(TNimbraBoard& b, uint16_t c) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[x] = c;
}

// Draw on one board equals a plain DrawSheet of the whole sheet at (X, Y).
template <typename Draw>
void ExpectSameAsDrawSheet(TNimbraSheet& s, int size, int x, int y, Draw draw) {
    TNimbraBoard a, b;
    a.SetSize(size, size);
    b.SetSize(size, size);
    draw(a);
    b.DrawSheet(x, y, s, s.GetBounds());
    for (int ty = 0; ty < size; ++ty)
        for (int tx = 0; tx < size; ++tx) ASSERT_EQ(At(a, tx, ty), At(b, tx, ty)) << tx << "," << ty;
}

}  // namespace

TEST(NimbraBoard, DrawSheetClipsAndSkipsIndexZeroInAllFourLoops) {
    const struct {
        int x, y;
        TRect src;
        int tx, ty, sx, sy, w, h;  // expected drawn area and its source start
    } cases[] = {
        {2, 3, {0, 0, 4, 4}, 2, 3, 0, 0, 4, 4},
        {-1, -2, {0, 0, 4, 4}, 0, 0, 1, 2, 3, 2},
        {7, 8, {0, 0, 4, 4}, 7, 8, 0, 0, 3, 2},
        {1, 1, {-2, -1, 2, 2}, 3, 2, 0, 0, 2, 2},
        {1, 1, {2, 2, 9, 9}, 1, 1, 2, 2, 2, 2},
        {1, 1, {3, 3, 1, 1}, 0, 0, 0, 0, 0, 0},     // inverted rectangle: nothing
        {20, 1, {0, 0, 4, 4}, 0, 0, 0, 0, 0, 0},    // wholly off the board
        {1, 1, {4, 0, 8, 4}, 0, 0, 0, 0, 0, 0},     // wholly off the sheet
    };
    for (int mode = 0; mode < 4; ++mode) {
        const bool transparent = mode & 1, blended = mode & 2;
        for (const auto& c : cases) {
            TNimbraSheet s;
            MakeSheet(s, 4, 4, true);
            s.Transparent = transparent;
            s.Opacity = blended ? 127 : 255;
            TNimbraBoard b;
            b.SetSize(10, 10);
            FillBoard(b, kWhite);
            b.DrawSheet(c.x, c.y, s, c.src);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const bool inside = x >= c.tx && x < c.tx + c.w && y >= c.ty && y < c.ty + c.h;
                    uint16_t expected = kWhite;
                    if (inside) {
                        const uint8_t index = s.ScanLine(c.sy + y - c.ty)[c.sx + x - c.tx];
                        // Colours are small blue values; blended 127 over white,
                        // red and green halve and blue mixes.
                        if (!(transparent && index == 0))
                            expected = blended ? static_cast<uint16_t>((15 << 11) | (31 << 5) |
                                                                       (((index & 31) * 128 + 31 * 129) >> 8))
                                               : index;
                    }
                    ASSERT_EQ(At(b, x, y), expected) << "mode " << mode << " at " << x << "," << y;
                }
        }
    }
}

TEST(NimbraBoard, BlendValues) {
    const struct {
        uint16_t source, target;
        int opacity;
        uint16_t expected;
    } cases[] = {
        {kRed, kBlue, 127, static_cast<uint16_t>((15 << 11) | 15)},
        {kWhite, 0, 0, 0},
        {kWhite, 0, 254, static_cast<uint16_t>((30 << 11) | (62 << 5) | 30)},
        {0, kWhite, -50, kWhite},    // below 0 counts as 0
        {kRed, kBlue, 300, kRed},    // 255 and above is opaque
        {kRed, kBlue, 255, kRed},
    };
    for (const auto& c : cases) {
        TNimbraSheet s;
        s.SetSize(1, 1);
        s.ScanLine(0)[0] = 1;
        s.ColorTable[1] = c.source;
        s.Opacity = c.opacity;
        TNimbraBoard b;
        b.SetSize(2, 2);
        FillBoard(b, c.target);
        b.DrawSheet(0, 0, s, s.GetBounds());
        EXPECT_EQ(At(b, 0, 0), c.expected) << "opacity " << c.opacity;
    }
}

TEST(NimbraBoard, NegativeStartDrawsTheLowerRightPart) {
    TNimbraSheet s;
    MakeSheet(s, 16, 16);
    TNimbraBoard b;
    b.SetSize(20, 20);
    b.DrawSheet(-5, -5, s, s.GetBounds());
    EXPECT_EQ(At(b, 0, 0), 1 + 5 + 5 * 16);
    EXPECT_EQ(At(b, 9, 9), 1 + 14 + 14 * 16);
    EXPECT_EQ(At(b, 11, 0), 0);
    EXPECT_EQ(At(b, 0, 11), 0);
}

TEST(NimbraBoard, BrightnessIsHandedOverOnce) {
    TNimbraSheet s;
    s.SetSize(1, 1);
    s.ScanLine(0)[0] = 1;
    s.SetPaletteEntry(1, 255, 255, 255);
    s.UpdateColorTable();
    TNimbraBoard b;
    b.SetSize(2, 2);
    b.Brightness = 50;
    b.DrawSheet(0, 0, s, s.GetBounds());
    EXPECT_EQ(s.Brightness, 50);
    EXPECT_EQ(At(b, 0, 0), (15 << 11) | (31 << 5) | 15);
    s.ColorTable[1] = 1234;  // a second draw on the same board does not rebuild
    b.DrawSheet(0, 0, s, s.GetBounds());
    EXPECT_EQ(At(b, 0, 0), 1234);
    b.DrawSheet(5, 5, s, s.GetBounds());  // nothing to draw: no hand-over either
    b.Brightness = 100;
    b.DrawSheet(9, 9, s, s.GetBounds());
    EXPECT_EQ(s.Brightness, 50);
}

TEST(NimbraBoard, FillRectShadesByBrightness) {
    TNimbraBoard b;
    b.SetSize(4, 4);
    b.Brightness = 50;
    b.FillRect({1, 1, 10, 2}, RGBColor(200, 100, 50));
    EXPECT_EQ(At(b, 0, 1), 0);
    EXPECT_EQ(At(b, 3, 1), (12 << 11) | (12 << 5) | 3);
    b.Brightness = 150;
    b.FillRect({0, 0, 1, 1}, RGBColor(0, 255, 100));
    EXPECT_EQ(At(b, 0, 0), (15 << 11) | (63 << 5) | (177 >> 3));
    EXPECT_EQ(b.RowStride, 8);
    b.SetSize(4, 1);
    EXPECT_EQ(b.RowStride, 0);
}

TEST(NimbraBoard, StretchPixelsAreExact) {
    TNimbraSheet s;
    MakeSheet(s, 3, 2);
    TNimbraBoard b;
    b.SetSize(8, 8);
    b.StretchDrawSheet({1, 1, 7, 5}, s, s.GetBounds());  // 3x2 to 6x4
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(At(b, 1 + x, 1 + y), 1 + x / 2 + (y / 2) * 3) << x << "," << y;
    EXPECT_EQ(At(b, 7, 1), 0);

    // Shrinking 3 columns into 2 takes columns 0 and 1 (x * 3 div 2).
    TNimbraBoard c;
    c.SetSize(4, 4);
    c.StretchDrawSheet({0, 0, 2, 2}, s, s.GetBounds());
    EXPECT_EQ(At(c, 0, 0), 1);
    EXPECT_EQ(At(c, 1, 0), 2);
    EXPECT_EQ(At(c, 1, 1), 5);

    // Off the board to the left: the visible pixels are those of the full draw.
    TNimbraBoard d;
    d.SetSize(4, 4);
    d.StretchDrawSheet({-3, 0, 3, 4}, s, s.GetBounds());
    EXPECT_EQ(At(d, 0, 0), 2);
    EXPECT_EQ(At(d, 1, 0), 3);
    EXPECT_EQ(At(d, 2, 3), 6);
    EXPECT_EQ(At(d, 3, 0), 0);

    // A source rectangle reaching outside the sheet reads nothing outside it.
    TNimbraBoard e;
    e.SetSize(8, 8);
    e.StretchDrawSheet({0, 0, 8, 8}, s, {-1, -1, 3, 3});  // 4x4 source, 2 pixels a step
    EXPECT_EQ(At(e, 0, 0), 0);
    EXPECT_EQ(At(e, 2, 2), 1);
    EXPECT_EQ(At(e, 7, 5), 6);
    EXPECT_EQ(At(e, 7, 6), 0);
}

TEST(NimbraBoard, ZoomedDraws) {
    TNimbraSheet s;
    MakeSheet(s, 10, 10);
    ExpectSameAsDrawSheet(s, 40, 15, 15,
                          [&](TNimbraBoard& a) { a.DrawSheetZoomed(20, 20, s, s.GetBounds(), 5, 5, 1.0); });
    TNimbraBoard z;
    z.SetSize(40, 40);
    z.DrawSheetZoomed(20, 20, s, s.GetBounds(), 5, 5, 2.0);
    EXPECT_EQ(At(z, 10, 10), 1);
    EXPECT_EQ(At(z, 29, 29), 100);
    EXPECT_EQ(At(z, 9, 10), 0);
    EXPECT_EQ(At(z, 30, 29), 0);
}

TEST(NimbraBoard, RotatedDraws) {
    TNimbraSheet s;
    MakeSheet(s, 4, 4);
    ExpectSameAsDrawSheet(s, 20, 8, 8,
                          [&](TNimbraBoard& a) { a.DrawSheetRotated(10, 10, s, s.GetBounds(), 2, 2, 0, 1.0); });

    // A quarter turn is clockwise on the screen (y points down): along each
    // drawn row the source row index falls, so the picture's left column
    // comes from the source's bottom row. The box comes from truncated
    // corners, so an exact quarter turn may lose an edge row or column.
    TNimbraBoard q;
    q.SetSize(20, 20);
    q.DrawSheetRotated(10, 10, s, s.GetBounds(), 2, 2, 64, 1.0);
    int minX = 20, minY = 20, pairs = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (!At(q, x, y)) continue;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            if (x + 1 < 20 && At(q, x + 1, y)) {
                EXPECT_EQ(At(q, x, y) - At(q, x + 1, y), 4) << x << "," << y;
                ++pairs;
            }
        }
    EXPECT_GE(pairs, 6);
    EXPECT_EQ(At(q, minX, minY), 13);

    // Only pixels inside the sheet are read, whatever the source rectangle says.
    TNimbraBoard o;
    o.SetSize(20, 20);
    o.DrawSheetRotated(10, 10, s, {-8, -8, 12, 12}, 10, 10, 32, 1.0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_LE(At(o, x, y), 16);
}

// The rotated blit by its definition: every pixel of the turned corners' box
// maps back through the inverse turn, stepped in 16.16 fixed point along the
// row, and is drawn when it lands inside both the source rectangle and the
// sheet. The blit itself walks only the part of each row that lands inside.
void RotatedByDefinition(TNimbraBoard& b, int cx, int cy, const TNimbraSheet& s, const TRect& r, int hw, int hh,
                         uint8_t angle, double zoom) {
    const double sn = SinOf(angle), cs = CosOf(angle), w = r.Width(), h = r.Height();
    const int x0 = static_cast<int>(cx - (hw * cs - hh * sn) * zoom), y0 = static_cast<int>(cy - (hw * sn + hh * cs) * zoom);
    const int xs[] = {x0, static_cast<int>(w * cs * zoom + x0), static_cast<int>(x0 - h * sn * zoom),
                      static_cast<int>(w * cs * zoom + static_cast<int>(x0 - h * sn * zoom))};
    const int ys[] = {y0, static_cast<int>(w * sn * zoom + y0), static_cast<int>(h * cs * zoom + y0),
                      static_cast<int>(w * sn * zoom + static_cast<int>(h * cs * zoom + y0))};
    const int left = std::max({r.Left, 0}), top = std::max({r.Top, 0});
    const int right = std::min(r.Right, s.Width()), bottom = std::min(r.Bottom, s.Height());
    const int64_t du = static_cast<int64_t>(65536.0 * cs / zoom), dv = static_cast<int64_t>(-65536.0 * sn / zoom);
    for (int y = std::max(0, *std::min_element(ys, ys + 4)); y < std::min(b.Height(), *std::max_element(ys, ys + 4)); ++y) {
        const int bx0 = std::max(0, *std::min_element(xs, xs + 4));
        const double dx = bx0 - cx, dy = y - cy;
        const int64_t u0 = static_cast<int64_t>(((dx * cs + dy * sn) / zoom + r.Left + hw) * 65536.0);
        const int64_t v0 = static_cast<int64_t>(((-dx * sn + dy * cs) / zoom + r.Top + hh) * 65536.0);
        for (int x = bx0; x < std::min(b.Width(), *std::max_element(xs, xs + 4)); ++x) {
            const int64_t sx = (u0 + (x - bx0) * du) >> 16, sy = (v0 + (x - bx0) * dv) >> 16;
            if (sx < left || sx >= right || sy < top || sy >= bottom) continue;
            const uint8_t index = s.ScanLine(static_cast<int32_t>(sy))[sx];
            if (!s.Transparent || index) b.ScanLine(y)[x] = s.ColorTable[index];
        }
    }
}

TEST(NimbraBoard, RotatedDrawsExactlyTheTurnedPixels) {
    const struct {
        int sw, sh, cx, cy, hw, hh;
        TRect src;
        double zoom;
        bool transparent;
    } cases[] = {
        {7, 5, 20, 17, 3, 2, {0, 0, 7, 5}, 1.0, false},
        {7, 5, 20, 17, 3, 2, {0, 0, 7, 5}, 2.5, true},
        {9, 11, 3, 30, 4, 5, {0, 0, 9, 11}, 1.7, false},       // cut by the left edge
        {9, 11, 38, 2, 4, 5, {0, 0, 9, 11}, 3.0, true},        // cut by the top and right edges
        {8, 8, 20, 18, 4, 4, {2, 1, 7, 6}, 1.3, false},        // a part of the sheet
        {6, 5, 21, 19, 8, 8, {-3, -2, 9, 8}, 1.0, true},       // a rectangle reaching past the sheet
        {15, 13, 20, 18, 7, 6, {0, 0, 15, 13}, 0.45, false},   // shrunk
        {16, 16, 20, 18, 0, 0, {0, 0, 16, 16}, 1.1, false},    // turned about its corner
        {5, 3, 19, 17, 2, 1, {0, 0, 5, 3}, 4.2, true},         // odd sizes, strongly zoomed
    };
    for (const auto& c : cases) {
        TNimbraSheet s;
        MakeSheet(s, c.sw, c.sh, true);
        s.Transparent = c.transparent;
        for (int angle = 0; angle < 256; angle += 7) {
            TNimbraBoard drawn, expected;
            drawn.SetSize(41, 37);
            expected.SetSize(41, 37);
            FillBoard(drawn, kWhite);
            FillBoard(expected, kWhite);
            drawn.DrawSheetRotated(c.cx, c.cy, s, c.src, c.hw, c.hh, static_cast<uint8_t>(angle), c.zoom);
            RotatedByDefinition(expected, c.cx, c.cy, s, c.src, c.hw, c.hh, static_cast<uint8_t>(angle), c.zoom);
            for (int y = 0; y < 37; ++y)
                for (int x = 0; x < 41; ++x)
                    ASSERT_EQ(At(drawn, x, y), At(expected, x, y))
                        << c.sw << "x" << c.sh << " zoom " << c.zoom << " angle " << angle << " at " << x << "," << y;
        }
    }
}

TEST(NimbraBoard, WavedDraws) {
    TNimbraSheet s;
    MakeSheet(s, 8, 8);
    ExpectSameAsDrawSheet(s, 30, 11, 11,
                          [&](TNimbraBoard& a) { a.DrawSheetWaved(15, 15, s, s.GetBounds(), 4, 4, 0, 32, 17, 1.0); });

    TNimbraBoard waved, zoomed;
    waved.SetSize(30, 30);
    zoomed.SetSize(30, 30);
    waved.DrawSheetWaved(15, 15, s, s.GetBounds(), 4, 4, 0, 32, 5, 2.0);
    zoomed.DrawSheetZoomed(15, 15, s, s.GetBounds(), 4, 4, 2.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(At(waved, x, y), At(zoomed, x, y)) << x << "," << y;

    TNimbraBoard none;
    none.SetSize(30, 30);
    none.DrawSheetWaved(15, 15, s, s.GetBounds(), 4, 4, 3, 0, 0, 1.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(At(none, x, y), 0);

    // Phase 64 is the crest of the sine: the first row moves 3 to the right.
    // Row j is at angle 64 + (j * 256 div 32): row 4 at 96, sin 0.707, 2 pixels.
    TNimbraBoard w;
    w.SetSize(30, 30);
    w.DrawSheetWaved(15, 15, s, s.GetBounds(), 4, 4, 3, 32, 64, 1.0);
    EXPECT_EQ(At(w, 14, 11), 1);
    EXPECT_EQ(At(w, 13, 15), 1 + 4 * 8);
}

TEST(NimbraBoard, CopyRectOntoItselfGoesFromTheTopLeft) {
    TNimbraBoard b;
    b.SetSize(6, 3);
    for (int x = 0; x < 6; ++x) b.ScanLine(0)[x] = static_cast<uint16_t>(x + 1);
    b.CopyRect(1, 0, b, {0, 0, 4, 1});
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(b, x, 0), 1) << x;
    EXPECT_EQ(At(b, 5, 0), 6);
    TNimbraBoard other;
    other.SetSize(3, 3);
    other.CopyRect(-1, 1, b, {0, 0, 6, 3});
    EXPECT_EQ(At(other, 0, 1), 1);
    EXPECT_EQ(At(other, 2, 0), 0);
}

TEST(NimbraBoard, DegenerateArgumentsNeverReachOutside) {
    TNimbraSheet s;
    MakeSheet(s, 6, 5);
    s.Transparent = true;
    TNimbraBoard b;
    b.SetSize(16, 12);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const int big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
    const TRect rects[] = {s.GetBounds(), {-100, -100, 100, 100}, {small, small, big, big}, {5, 4, 6, 5},
                           {3, 3, 3, 3}, {4, 4, 2, 2}};
    for (const TRect& r : rects) {
        for (double zoom : {1e-9, 0.3, 1.0, 7.5, 1e9, inf, nan, -2.0}) {
            b.DrawSheetZoomed(8, 6, s, r, 3, 2, zoom);
            b.DrawSheetRotated(8, 6, s, r, 3, 2, 77, zoom);
            b.DrawSheetWaved(8, 6, s, r, 3, 2, big, 1, 200, zoom);
            b.DrawSheetWaved(small, big, s, r, big, small, small, 32, 0, zoom);
        }
        b.StretchDrawSheet({small, small, big, big}, s, r);
        b.StretchDrawSheet({-5, -5, 30, 3}, s, r);
        b.DrawSheet(small, big, s, r);
        b.CopyRect(small, 3, b, r);
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_LE(At(b, x, y), 30);
}

TEST(NimbraBoard, StretchToCanvas) {
    TNimbraBoard b;
    b.SetSize(2, 2);
    b.ScanLine(0)[0] = 1;
    b.ScanLine(0)[1] = 2;
    b.ScanLine(1)[0] = 3;
    b.ScanLine(1)[1] = 4;
    TNimbraBoard screen;
    screen.SetSize(6, 6);
    b.StretchToCanvas(screen.Canvas(), {1, 1, 5, 5});
    EXPECT_EQ(At(screen, 1, 1), 1);
    EXPECT_EQ(At(screen, 4, 2), 2);
    EXPECT_EQ(At(screen, 2, 4), 3);
    EXPECT_EQ(At(screen, 4, 4), 4);
    EXPECT_EQ(At(screen, 5, 5), 0);
}

namespace {

// A sheet of noise: about one index in four is 0, colours anywhere in RGB565.
void FillNoise(TNimbraSheet& s, int w, int h, uint32_t seed) {
    s.SetSize(w, h);
    uint32_t v = seed;
    auto next = [&v] {
        v = v * 1103515245u + 12345u;
        return v >> 8;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.ScanLine(y)[x] = next() % 4 == 0 ? 0 : static_cast<uint8_t>(next());
    for (int i = 0; i < 256; ++i)
        s.SetPaletteEntry(i, static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next()));
    s.UpdateColorTable();
}

void FillNoise(TNimbraBoard& b, uint32_t seed) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.ScanLine(y)[x] = static_cast<uint16_t>((seed += 2654435761u) >> 16);
}

// The blit worked out pixel by pixel from the sheet as it is after the blit
// (its table then holds the board's brightness) and the board before it.
std::vector<uint16_t> ReferenceBlit(const TNimbraBoard& before, int x, int y, const TNimbraSheet& s,
                                    const TRect& src) {
    std::vector<uint16_t> out;
    for (int ty = 0; ty < before.Height(); ++ty)
        for (int tx = 0; tx < before.Width(); ++tx) {
            const uint16_t t = before.ScanLine(ty)[tx];
            const int sx = src.Left + tx - x, sy = src.Top + ty - y;
            const bool inside = sx >= std::max(0, src.Left) && sx < std::min(s.Width(), src.Right) &&
                                sy >= std::max(0, src.Top) && sy < std::min(s.Height(), src.Bottom);
            const uint8_t index = inside ? s.ScanLine(sy)[sx] : 0;
            if (!inside || (s.Transparent && index == 0)) {
                out.push_back(t);
                continue;
            }
            const uint16_t c = s.ColorTable[index];
            const int a = std::clamp(s.Opacity, 0, 255) + 1;
            if (a == 256) {
                out.push_back(c);
                continue;
            }
            auto mix = [&](int shift, int mask) {
                return (((c >> shift) & mask) * a + ((t >> shift) & mask) * (257 - a)) >> 8;
            };
            out.push_back(static_cast<uint16_t>((mix(11, 31) << 11) | (mix(5, 63) << 5) | mix(0, 31)));
        }
    return out;
}

std::vector<uint16_t> BoardPixels(const TNimbraBoard& b) {
    std::vector<uint16_t> out;
    for (int y = 0; y < b.Height(); ++y) out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + b.Width());
    return out;
}

// Draws on a board of noise and compares with the reference.
void ExpectReferenceBlit(TNimbraBoard& b, int x, int y, TNimbraSheet& s, const TRect& src, uint32_t seed) {
    FillNoise(b, seed);
    TNimbraBoard before;
    before.SetSize(b.Width(), b.Height());
    before.CopyRect(0, 0, b, {0, 0, b.Width(), b.Height()});
    b.DrawSheet(x, y, s, src);
    const std::vector<uint16_t> expected = ReferenceBlit(before, x, y, std::as_const(s), src);
    const std::vector<uint16_t> got = BoardPixels(b);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "pixel " << i % b.Width() << "," << i / b.Width();
}

// The index of the first pixel a transparent blit draws.
uint8_t FirstDrawn(const TNimbraSheet& s) {
    return *std::find_if(s.Pixels(), s.Pixels() + s.Width() * s.Height(), [](uint8_t i) { return i != 0; });
}

struct TWideRowsReset {
    ~TWideRowsReset() { UseWideBlitRows(true); }
};

}  // namespace

// Every width a row can have against the vector size (tails, exact chunks,
// the copy of long rows), clipped on each side, opaque, keyed and blended,
// on a new sheet (only the blocks under the blit converted) and on one
// converted whole, for both the baseline and the wide row code.
TEST(NimbraBoard, PlainBlitMatchesThePixelRule) {
    const struct {
        int x, y;
        TRect src;
    } cases[] = {
        {3, 1, {0, 0, 1, 3}},     {3, 1, {5, 2, 12, 5}},  {0, 0, {0, 0, 8, 8}},    {2, 2, {9, 0, 18, 4}},
        {1, 0, {0, 1, 15, 6}},    {4, 3, {0, 0, 16, 9}},  {0, 1, {3, 0, 20, 9}},   {5, 0, {1, 1, 32, 3}},
        {0, 0, {0, 0, 33, 9}},    {6, 2, {2, 3, 65, 9}},  {0, 0, {0, 0, 70, 9}},   {-7, -2, {0, 0, 70, 9}},
        {60, 5, {0, 0, 70, 9}},   {-3, 4, {-4, -1, 20, 9}}, {9, 1, {62, 0, 80, 9}}, {0, 0, {40, 2, 41, 3}},
    };
    const int opacities[] = {255, 300, 254, 127, 0, -4};
    TWideRowsReset reset;
    for (bool wide : {false, true}) {
        if (UseWideBlitRows(wide) != wide) continue;  // the processor has no wide rows
        for (bool transparent : {false, true})
            for (int opacity : opacities)
                for (size_t i = 0; i < std::size(cases); ++i) {
                    const auto& c = cases[i];
                    SCOPED_TRACE(testing::Message() << "wide " << wide << " transparent " << transparent
                                                    << " opacity " << opacity << " case " << i);
                    TNimbraSheet s;
                    FillNoise(s, 70, 9, static_cast<uint32_t>(i));
                    s.Transparent = transparent;
                    s.Opacity = opacity;
                    TNimbraBoard b;
                    b.SetSize(72, 12);
                    ExpectReferenceBlit(b, c.x, c.y, s, c.src, 7);
                    b.DrawSheet(0, 0, s, s.GetBounds());  // converts the whole sheet
                    ExpectReferenceBlit(b, c.x, c.y, s, c.src, 8);
                }
    }
}

// After the sheet is converted (in part: a blit converts the blocks it
// reads), every way its colours or indexes change shows in the next blit,
// both where it had been converted and where not.
TEST(NimbraBoard, ConvertedPixelsFollowEveryChange) {
    TNimbraSheet other;
    FillNoise(other, 8, 4, 99);
    other.Transparent = true;
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    bitmap.SetSize(20, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) bitmap.ScanLine(y)[x] = static_cast<uint8_t>(x * 11 + y);
    const struct {
        const char* what;
        std::function<void(TNimbraSheet&, TNimbraBoard&)> change;
    } cases[] = {
        {"tone", [](TNimbraSheet& s, TNimbraBoard&) { s.ColorControl1.SetTone(150, 80, 100, 100, true); }},
        {"saturation", [](TNimbraSheet& s, TNimbraBoard&) { s.ColorControl2.SetTone(100, 100, 100, 20, true); }},
        {"flash", [](TNimbraSheet& s, TNimbraBoard&) { s.ColorControl2.SetFlash(31, 0, 9, 16, true); }},
        {"board brightness", [](TNimbraSheet&, TNimbraBoard& b) { b.Brightness = 60; }},
        {"palette", [](TNimbraSheet& s, TNimbraBoard&) {
             s.SetPaletteEntry(FirstDrawn(s), 1, 2, 3);
             s.UpdateColorTable();
         }},
        {"hue", [](TNimbraSheet& s, TNimbraBoard&) { s.RotateHue(90); }},
        {"table entry", [](TNimbraSheet& s, TNimbraBoard&) { s.ColorTable[FirstDrawn(s)] ^= 0x5555; }},
        {"table pointer", [](TNimbraSheet& s, TNimbraBoard&) { s.ColorTable.data()[FirstDrawn(s)] ^= 0x0842; }},
        {"row", [](TNimbraSheet& s, TNimbraBoard&) { s.ScanLine(2)[4] ^= 0x81; }},
        {"pixels", [](TNimbraSheet& s, TNimbraBoard&) { s.Pixels()[5] ^= 0x81; }},
        {"fill", [](TNimbraSheet& s, TNimbraBoard&) { s.FillRect({2, 1, 9, 3}, 5); }},
        {"sheet draw", [&other](TNimbraSheet& s, TNimbraBoard&) { s.Draw(3, 2, other, other.GetBounds()); }},
        {"flip", [](TNimbraSheet& s, TNimbraBoard&) { s.FlipHorizontal(); }},
        {"clear", [](TNimbraSheet& s, TNimbraBoard&) { s.Clear(); }},
        {"load", [&bitmap](TNimbraSheet& s, TNimbraBoard&) { s.LoadFromBitmap(bitmap, {3, 1}); }},
        {"new size", [](TNimbraSheet& s, TNimbraBoard&) { FillNoise(s, 12, 5, 5); }},
        {"resized only", [](TNimbraSheet& s, TNimbraBoard&) { s.SetSize(20, 7); }},
        {"freed and resized", [](TNimbraSheet& s, TNimbraBoard&) {
             s.FreePixels();
             s.SetSize(40, 20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNimbraSheet s;
        FillNoise(s, 40, 20, 3);
        s.Transparent = true;
        TNimbraBoard b;
        b.SetSize(44, 24);
        b.DrawSheet(0, 0, s, {0, 0, 20, 10});
        c.change(s, b);
        ExpectReferenceBlit(b, 2, 1, s, s.GetBounds(), 11);
        ExpectReferenceBlit(b, 1, 0, s, {1, 1, 35, 17}, 12);  // and once more from the new conversion
    }
}
