#include "tools/lib/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

// ---- A shared palette --------------------------------------------------------

enum : uint8_t {
    cKey = 0, cWhite, cLightGrey, cGrey, cDarkGrey, cBlack,
    cWater0, cWater1, cWater2, cWater3, cFoam,
    cGrass0, cGrass1, cGrass2, cGrass3,
    cDirt0, cDirt1, cDirt2,
    cSand0, cSand1,
    cStone0, cStone1, cStone2,
    cWood0, cWood1,
    cLeaf0, cLeaf1, cLeaf2, cBark,
    cSkin, cHair0, cHair1, cHair2, cHair3,
    cCloth0, cCloth1, cCloth2, cCloth3, cCloth4,
    cWin0, cWin1, cWin2, cWin3, cFrame0, cFrame1,
    cFire0, cFire1, cFire2, cFire3,
    cGauge0, cGauge1, cGauge2,
    cDeep0, cDeep1,
    cText = 100,  // 20 colour cells of 4 shades each
};

struct TRgb {
    uint8_t R, G, B;
};

const TRgb BaseColours[] = {
    {0, 0, 0},       {255, 255, 255}, {200, 200, 210}, {140, 140, 150}, {70, 70, 80},   {16, 16, 24},
    {40, 90, 200},   {60, 120, 220},  {90, 150, 235},  {30, 60, 160},   {220, 240, 255},
    {60, 150, 60},   {80, 175, 70},   {40, 120, 45},   {30, 90, 35},
    {150, 110, 60},  {120, 85, 45},   {175, 135, 80},
    {225, 205, 140}, {200, 180, 115},
    {150, 150, 150}, {120, 120, 125}, {180, 180, 185},
    {160, 110, 60},  {120, 80, 40},
    {40, 140, 50},   {30, 110, 40},   {70, 170, 70},   {100, 70, 40},
    {250, 210, 170}, {60, 40, 20},    {230, 190, 60},  {200, 60, 40},   {80, 80, 200},
    {200, 40, 50},   {40, 80, 190},   {50, 150, 70},   {220, 180, 40},  {140, 60, 170},
    {20, 30, 110},   {30, 45, 140},   {40, 60, 170},   {50, 75, 200},   {230, 230, 255}, {150, 160, 220},
    {255, 250, 200}, {255, 220, 80},  {255, 140, 30},  {210, 60, 20},
    {60, 60, 60},    {230, 60, 60},   {250, 200, 60},
    {18, 40, 122},   {12, 28, 94},
};

const TRgb TextColours[20] = {
    {255, 255, 255}, {160, 200, 255}, {120, 255, 140}, {170, 170, 170}, {255, 240, 120},
    {255, 120, 120}, {255, 170, 60},  {200, 140, 255}, {120, 240, 255}, {255, 160, 220},
    {220, 220, 220}, {140, 180, 240}, {100, 220, 120}, {150, 150, 150}, {230, 210, 100},
    {230, 100, 100}, {230, 150, 50},  {180, 120, 230}, {100, 210, 230}, {230, 140, 200},
};

void SetPalette(TBitmap& bitmap)
{
    int i = 0;
    for (const TRgb& c : BaseColours) {
        bitmap.Palette[static_cast<size_t>(i)] = {c.R, c.G, c.B, 0};
        ++i;
    }
    for (int c = 0; c < 20; ++c)
        for (int s = 0; s < 4; ++s) {
            const TRgb& t = TextColours[c];
            const int k = 100 - 12 * s;  // brighter at the top of a glyph
            bitmap.Palette[static_cast<size_t>(cText + 4 * c + s)] = {static_cast<uint8_t>(t.R * k / 100),
                                                                     static_cast<uint8_t>(t.G * k / 100),
                                                                     static_cast<uint8_t>(t.B * k / 100), 0};
        }
    bitmap.PaletteCount = 256;
}

struct TCanvas8 {
    TBitmap Bitmap;

    TCanvas8(int w, int h)
    {
        Bitmap.SetPixelFormat(TPixelFormat::pf8bit);
        Bitmap.SetSize(w, h);
        SetPalette(Bitmap);
    }
    void Put(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < Bitmap.Width() && y < Bitmap.Height())
            Bitmap.ScanLine(y)[x] = c;
    }
    uint8_t Get(int x, int y) const { return Bitmap.ScanLine(y)[x]; }
    void Fill(int x, int y, int w, int h, uint8_t c)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                Put(x + i, y + j, c);
    }
    void Disc(double cx, double cy, double r, uint8_t c)
    {
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                    Put(x, y, c);
    }
    // Copies From's pixels other than index 0 with their top left at (X, Y).
    void Paste(const TCanvas8& from, int x, int y)
    {
        for (int j = 0; j < from.Bitmap.Height(); ++j)
            for (int i = 0; i < from.Bitmap.Width(); ++i)
                if (const uint8_t v = from.Get(i, j); v != cKey) Put(x + i, y + j, v);
    }
    void Write(const std::string& path) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TMemoryStream out;
        WritePng(Bitmap, out);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.Memory()), static_cast<std::streamsize>(out.GetSize()));
    }
};

// Each hero wears the same hair and clothes as his map walker (a Townsfolk
// figure) in his face (a Heroes face) and on his battler sheet; a row for
// each TDemoHero, in its order. The sample game's heroes take walkers the
// demo's townsfolk also wear, and the faces the demo leaves to nobody.
struct THeroLook {
    int Walker, Face;
    uint8_t Hair, Cloth;
};
constexpr THeroLook kHeroLooks[] = {{0, 2, cHair0, cCloth0}, {3, 3, cHair3, cCloth3}, {2, 0, cHair2, cCloth2},
                                    {1, 1, cHair1, cCloth1}, {5, 5, cHair0, cCloth2}, {6, 6, cHair3, cCloth0}};
static_assert(std::size(kHeroLooks) == static_cast<size_t>(TDemoHero::Dela) + 1);

const THeroLook& LookOf(TDemoHero hero) { return kHeroLooks[static_cast<size_t>(hero)]; }

}  // namespace

TDemoHeroFigures DemoHeroFigures(TDemoHero hero)
{
    return {LookOf(hero).Walker, LookOf(hero).Face};
}

namespace {

uint32_t Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// ---- The tileset ---------------------------------------------------------------

// An autotile block of 48x64: a lone patch in cells (0..1, 0..1), inner
// corners in (4..5, 0..1) and the 3x3 edge layout in rows 2 to 7.
void AutoTileBlock(TCanvas8& c, int bx, int by, uint8_t fill0, uint8_t fill1, uint8_t edge, int seed)
{
    auto fillAt = [&](int x, int y) -> uint8_t { return Hash(x, y, seed) % 5 == 0 ? fill1 : fill0; };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool border = x < 2 || y < 2 || x >= 46 || y >= 46;
            c.Put(bx + x, by + 16 + y, border ? edge : fillAt(x, y));
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
            c.Put(bx + x, by + y, r < 6 ? fillAt(x, y) : r < 7.8 ? edge : uint8_t{cKey});
            const bool corner = (x < 2 && y < 2) || (x >= 14 && y < 2) || (x < 2 && y >= 14) || (x >= 14 && y >= 14);
            c.Put(bx + 32 + x, by + y, corner ? edge : fillAt(x, y));
            c.Put(bx + 16 + x, by + y, fillAt(x + 3, y + 5));
        }
}

void Tree(TCanvas8& c, int x0, int y0, int kind)
{
    if (kind == 0) {
        c.Fill(x0 + 6, y0 + 10, 4, 6, cBark);
        c.Disc(x0 + 8, y0 + 7, 6.5, cLeaf1);
        c.Disc(x0 + 7, y0 + 6, 5, cLeaf0);
        c.Disc(x0 + 6, y0 + 5, 2, cLeaf2);
    } else if (kind == 1) {
        c.Disc(x0 + 8, y0 + 10, 6, cStone1);
        c.Disc(x0 + 7, y0 + 9, 4.5, cStone0);
        c.Disc(x0 + 6, y0 + 8, 1.5, cStone2);
    } else {
        c.Disc(x0 + 8, y0 + 11, 5.5, cLeaf1);
        c.Disc(x0 + 8, y0 + 10, 4, cLeaf2);
        c.Put(x0 + 6, y0 + 8, cHair2);
        c.Put(x0 + 10, y0 + 10, cHair2);
    }
}

// A crown of the woods, an ellipse of leaves lit from the upper left, put
// on the tile's pixels it covers. The leaves grow in clumps, each lit at
// its upper left and shaded at its lower right, laid out one way or
// mirrored (Kind); the speckles follow the crown, not the tile, so a crown
// looks the same from every tile it reaches into.
template <typename TPut>
void Crown(double cx, double cy, double rx, double ry, int kind, TPut put)
{
    static constexpr uint8_t ramp[] = {cGrass3, cLeaf1, cLeaf0, cLeaf2};
    static constexpr double clumps[][2] = {{-3.5, -4}, {2.5, -5}, {-5, 1}, {1.5, -0.5}, {4.5, 3}, {-1.5, 4.5}, {5, -2}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, u = dx / rx, v = dy / ry;
            const double rho = std::hypot(u, v), lit = -(0.55 * u + 0.85 * v);
            if (rho > 1) continue;
            if (rho > 0.88) {
                put(x, y, lit > 0.45 ? cLeaf1 : cGrass3);
                continue;
            }
            int level = lit > 0.55 && rho < 0.8 ? 3 : lit > 0.05 ? 2 : lit > -0.5 ? 1 : 0;
            for (const auto& [kx, ky] : clumps) {
                const double ex = dx * 8 / rx - (kind ? -kx : kx), ey = dy * 10 / ry - ky, d = std::hypot(ex, ey);
                if (d >= 2.6) continue;
                const double side = -(0.55 * ex + 0.85 * ey) / 2.6;
                if (d > 1.9 && side < -0.1)
                    --level;
                else if (side > 0.3 && d < 1.8)
                    ++level;
                break;
            }
            if (Hash(static_cast<int>(std::floor(dx + 16)), static_cast<int>(std::floor(dy + 16)), 7 + kind) % 9 == 0)
                level += lit > 0 ? 1 : -1;
            put(x, y, ramp[std::clamp(level, 0, 3)]);
        }
}

// The woods' tile N (see DemoWoodsTile). A crown with woods below it is
// tall and hangs four pixels into the cell below, which draws that part
// first (the cell above is of the other kind); a crown with open ground
// below is short, over its trunk and shadow. Where a quarter of the tile
// has woods on both of its sides, the dark under the leaves fills what the
// crowns leave.
void WoodsTile(TCanvas8& c, int x0, int y0, int n)
{
    const int sides = n % 16, kind = n / 16 % 2;
    constexpr double kTallY = 10, kTallRx = 8, kTallRy = 10;
    auto put = [&](int x, int y, uint8_t colour) { c.Put(x0 + x, y0 + y, colour); };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((sides & (x < 8 ? dwWest : dwEast)) && (sides & (y < 8 ? dwNorth : dwSouth))) put(x, y, cGrass3);
    const bool tall = (sides & dwSouth) != 0;
    if (!tall) {
        for (int y = 12; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double u = (x + 0.5 - 8) / 6.5, v = (y + 0.5 - 14.5) / 2.2;
                if (u * u + v * v <= 1) put(x, y, cGrass2);
            }
        for (int y = 9; y < 15; ++y) {
            c.Fill(x0 + 6, y0 + y, 4, 1, cBark);
            put(6, y, cWood1);
            put(9, y, cHair0);
        }
        put(5, 14, cBark);
        put(10, 14, cHair0);
    }
    if (sides & dwNorth) Crown(8, kTallY - 16, kTallRx, kTallRy, 1 - kind, put);
    if (tall)
        Crown(8, kTallY, kTallRx, kTallRy, kind, put);
    else
        Crown(8, 5.5, 7.5, 5.5, kind, put);
}

// A crate of planks held by a frame and a cross brace.
void CrateTile(TCanvas8& c, int x0, int y0)
{
    c.Fill(x0 + 1, y0 + 2, 14, 13, cWood0);
    for (int y = 5; y < 15; y += 3) c.Fill(x0 + 2, y0 + y, 12, 1, cWood1);
    for (int i = 0; i < 12; ++i) {
        c.Put(x0 + 2 + i, y0 + 3 + i, cBark);
        c.Put(x0 + 13 - i, y0 + 3 + i, cBark);
    }
    for (int i = 0; i < 14; ++i) {
        c.Put(x0 + 1 + i, y0 + 2, cBark);
        c.Put(x0 + 1 + i, y0 + 14, cBark);
    }
    c.Fill(x0 + 1, y0 + 2, 1, 13, cBark);
    c.Fill(x0 + 14, y0 + 2, 1, 13, cBark);
    c.Fill(x0 + 1, y0 + 15, 14, 1, cBlack);
}

// A chest with gold bands and a lock; open, its lid stands up behind a
// glint of gold.
void ChestTile(TCanvas8& c, int x0, int y0, bool open)
{
    const int lidTop = open ? 1 : 4;
    if (open) {
        c.Fill(x0 + 1, y0 + 1, 14, 5, cWood1);  // the lid, standing
        c.Fill(x0 + 1, y0 + 1, 14, 1, cBark);
        c.Fill(x0 + 2, y0 + 6, 12, 2, cBlack);  // the inside
        c.Fill(x0 + 3, y0 + 6, 4, 2, cFire1);
        c.Fill(x0 + 9, y0 + 6, 3, 1, cFire0);
    } else {
        c.Fill(x0 + 1, y0 + lidTop, 14, 4, cWood0);  // the rounded lid
        c.Fill(x0 + 2, y0 + lidTop - 1, 12, 1, cWood0);
        c.Fill(x0 + 1, y0 + lidTop + 3, 14, 1, cBark);
    }
    c.Fill(x0 + 1, y0 + 8, 14, 7, cWood0);
    c.Fill(x0 + 1, y0 + 14, 14, 1, cWood1);
    for (int x : {3, 12}) c.Fill(x0 + x, y0 + (open ? 8 : lidTop - 1), 1, open ? 7 : 15 - lidTop + 1, cFire1);
    c.Fill(x0 + 7, y0 + 8, 2, 3, cFire1);  // the lock
    c.Put(x0 + 7, y0 + 9, cBlack);
    c.Fill(x0 + 1, y0 + 15, 14, 1, cBlack);
}

}  // namespace

std::string MakeTileset(const std::string& folder)
{
    TCanvas8 c(ChipSetWidth, ChipSetHeight);
    // Water: three frames side by side (16 pixels apart). The renderer builds
    // each water tile from 8x8 quarters of the top four 16x16 cells, so foam
    // may only run along the side a quarter stands for, or the shore shows a
    // tick at every tile joint: the lone patch is shored all round, the next
    // cell left and right, the next top and bottom, the inner corners only in
    // their corners.
    //
    // Deep water ripples with the shallows' waves in darker entries, so the
    // waves run on across a seam between the two. Its fill is rows 112 to
    // 127; rows 96 to 111 hold its corner quarters, which go only where
    // shallow water lies on both sides of the corner and between them:
    // together they are a round pool, shallow outside its curve, so a deep
    // block has rounded corners and a lone deep cell is the pool. The curve
    // meets a quarter's inner sides at the tile's edge, as the fill beside
    // it does, so nothing sticks out at a tile joint.
    constexpr uint8_t shallowTones[] = {cWater2, cWater1, cWater0}, deepTones[] = {cWater3, cDeep0, cDeep1};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 96; ++x) {
            const int frame = (x / 16) % 3;
            const int wave = (x % 16 + 2 * frame + (y % 8) * 3) % 16;
            const int lx = x % 16, ly = y % 16;
            const double px = lx + 0.5 - 8, py = ly + 0.5 - 8;
            const bool deep = y >= 112 || (y >= 96 && px * px + py * py <= 64);
            uint8_t v = (deep ? deepTones : shallowTones)[wave < 2 ? 0 : wave < 9 ? 1 : 2];
            const bool side = lx < 2 || lx >= 14, end = ly < 2 || ly >= 14;
            switch (y / 16) {
            case 0: if (side || end) v = cFoam; break;
            case 1: if (side) v = cFoam; break;
            case 2: if (end) v = cFoam; break;
            case 3: if (side && end) v = cFoam; break;
            default: break;
            }
            c.Put(x, y, v);
        }
    // Animated tiles: a blinking flower in four frames, for kinds 3, 4 and 5.
    for (int kind = 0; kind < 3; ++kind)
        for (int f = 0; f < 4; ++f) {
            const int x0 = 48 + 16 * kind, y0 = 64 + 16 * f;
            c.Fill(x0, y0, 16, 16, cGrass0);
            c.Disc(x0 + 8, y0 + 8, 2.0 + f % 3, kind == 0 ? cFire1 : kind == 1 ? cHair3 : cCloth4);
            c.Put(x0 + 8, y0 + 8, cWhite);
        }
    struct {
        uint8_t Fill0, Fill1, Edge;
    } kinds[12] = {{cGrass1, cGrass0, cGrass3}, {cDirt0, cDirt2, cDirt1},  {cSand0, cSand1, cDirt1},
                   {cStone0, cStone2, cStone1}, {cGrass2, cLeaf2, cGrass3}, {cWater1, cWater2, cWater3},
                   {cDirt2, cSand1, cDirt1},   {cLeaf0, cLeaf2, cLeaf1},   {cStone2, cWhite, cStone1},
                   {cSand1, cSand0, cWood1},   {cGrass0, cGrass1, cDirt1}, {cWood0, cWood1, cBark}};
    for (int k = 0; k < 12; ++k) {
        const TChipCell base = ChipKindBase(6 + k);
        AutoTileBlock(c, ChipCellX(base) * 8, ChipCellY(base) * 8, kinds[k].Fill0, kinds[k].Fill1, kinds[k].Edge, k);
    }
    // Lower tiles: floors of a few kinds, and the last one left open, so the
    // parallax shows through it.
    for (int n = 0; n < 144; ++n) {
        const TChipCell cell = LowerTileCell(n);
        const int x0 = ChipCellX(cell) * 8, y0 = ChipCellY(cell) * 8;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t v;
                switch (n % 4) {
                case 0: v = ((x / 4 + y / 4) % 2) ? cStone0 : cStone2; break;                        // checker
                case 1: v = (y % 8 == 7 || (x + (y / 8) * 4) % 8 == 7) ? cDarkGrey : cStone1; break;  // bricks
                case 2: v = (y % 4 == 3) ? cWood1 : cWood0; break;                                    // planks
                default: v = Hash(x, y, n) % 3 ? cSand0 : cSand1; break;                              // sand
                }
                if (n == kDemoOpenLowerTile) v = cKey;
                c.Put(x0 + x, y0 + y, v);
            }
    }
    // Upper tiles: tile 0 stays empty; then trees, rocks and bushes, but for
    // the crate, the chest and the woods.
    for (int n = 1; n < 144; ++n) {
        const TChipCell cell = UpperTileCell(n);
        const int x0 = ChipCellX(cell) * 8, y0 = ChipCellY(cell) * 8;
        if (n >= kDemoWoodsFirstTile && n < kDemoWoodsFirstTile + kDemoWoodsTiles)
            WoodsTile(c, x0, y0, n - kDemoWoodsFirstTile);
        else if (n == kDemoCrateUpperTile)
            CrateTile(c, x0, y0);
        else if (n == kDemoChestUpperTile || n == kDemoChestOpenUpperTile)
            ChestTile(c, x0, y0, n == kDemoChestOpenUpperTile);
        else
            Tree(c, x0, y0, n % 3);
    }
    c.Write(folder + "ChipSet/Meadow.png");
    return "Meadow";
}

void SetMeadowPassages(TVyrChipSetItem& tiles)
{
    for (int32_t kind = 0; kind < 3; ++kind) tiles.LowerPassages[kind] = 0;
    for (int32_t n = 1; n < TVyrChipSetItem::kUpperTiles; ++n) tiles.UpperPassages[n] = 0;
    for (int32_t sides = 0; sides < 16; ++sides)
        for (int32_t kind : {0, 1})
            if (DemoWoodsCrownOnly(sides)) tiles.UpperPassages[DemoWoodsTile(sides, kind)] = 15 | 16;
}

namespace {

// ---- Characters ---------------------------------------------------------------

void Walker(TCanvas8& c, int x0, int y0, int dir, int pattern, uint8_t hair, uint8_t cloth)
{
    const int step = pattern == 0 ? -2 : pattern == 2 ? 2 : 0;
    // Legs and feet.
    c.Fill(x0 + 8, y0 + 24, 3, 6 + (step > 0 ? -1 : 0), cDarkGrey);
    c.Fill(x0 + 13, y0 + 24, 3, 6 + (step < 0 ? -1 : 0), cDarkGrey);
    // Body and arms.
    c.Fill(x0 + 7, y0 + 15, 10, 10, cloth);
    c.Fill(x0 + 5, y0 + 16 + step / 2, 2, 7, cloth);
    c.Fill(x0 + 17, y0 + 16 - step / 2, 2, 7, cloth);
    // Head with hair; eyes show the direction (0 up, 1 right, 2 down, 3 left).
    c.Disc(x0 + 12, y0 + 10, 6, cSkin);
    for (int y = 3; y < 9; ++y)
        for (int x = 5; x < 19; ++x)
            if (c.Get(x0 + x, y0 + y) == cSkin && (y < 7 || dir == 0))
                c.Put(x0 + x, y0 + y, hair);
    if (dir == 2) {
        c.Put(x0 + 10, y0 + 11, cBlack);
        c.Put(x0 + 14, y0 + 11, cBlack);
    } else if (dir == 1) {
        c.Put(x0 + 15, y0 + 11, cBlack);
    } else if (dir == 3) {
        c.Put(x0 + 9, y0 + 11, cBlack);
    }
}

}  // namespace

std::string MakeCharSet(const std::string& folder)
{
    TCanvas8 c(CharSetWidth, CharSetHeight);
    uint8_t hair[8] = {cHair0, cHair1, cHair2, cHair3, cHair1, cHair0, cHair3, cHair2};
    uint8_t cloth[8] = {cCloth0, cCloth1, cCloth2, cCloth3, cCloth4, cCloth2, cCloth0, cCloth1};
    for (const THeroLook& look : kHeroLooks) {
        hair[look.Walker] = look.Hair;
        cloth[look.Walker] = look.Cloth;
    }
    for (int ch = 0; ch < 8; ++ch)
        for (int dir = 0; dir < 4; ++dir)
            for (int p = 0; p < 3; ++p)
                Walker(c, (ch % 4) * 72 + p * 24, (ch / 4) * 128 + dir * 32, dir, p, hair[ch], cloth[ch]);
    c.Write(folder + "CharSet/Townsfolk.png");
    return "Townsfolk";
}

// ---- Letters -------------------------------------------------------------------

namespace {

// One pixel alphabet for every word painted into a picture: 5x7 block
// letters, '#' inked, with real diagonals so that N, M, V and W read at any
// scale.
constexpr int kLetterWidth = 5, kLetterHeight = 7;

const char* const* LetterRows(char letter)
{
    struct TLetter {
        char Letter;
        const char* Rows[kLetterHeight];
    };
    static const TLetter kLetters[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    };
    for (const TLetter& l : kLetters)
        if (l.Letter == letter) return l.Rows;
    return nullptr;  // a blank
}

// Width in pixels of Text in that alphabet at Scale: letters one column apart.
int WordsWidth(const std::string& text, int scale)
{
    return static_cast<int>(text.size()) * (kLetterWidth + 1) * scale - scale;
}

// Paints Text with its top left at (X0, Y0), each letter pixel a Scale x
// Scale block; Shadow other than cKey is laid two pixels below and right.
void PaintWords(TCanvas8& c, const std::string& text, int x0, int y0, int scale, uint8_t colour,
                uint8_t shadow = cKey)
{
    for (size_t n = 0; n < text.size(); ++n) {
        const char* const* rows = LetterRows(text[n]);
        if (!rows) continue;
        for (int row = 0; row < kLetterHeight; ++row)
            for (int col = 0; col < kLetterWidth; ++col)
                if (rows[row][col] == '#') {
                    const int x = x0 + static_cast<int>(n) * (kLetterWidth + 1) * scale + col * scale;
                    const int y = y0 + row * scale;
                    if (shadow != cKey) c.Fill(x + 2, y + 2, scale, scale, shadow);
                    c.Fill(x, y, scale, scale, colour);
                }
    }
}

}  // namespace

namespace {

// ---- Things -------------------------------------------------------------------

// The letters of a picture drawn in text, and the colour each stands for.
uint8_t InkOf(char letter)
{
    switch (letter) {
    case 'k': return cBlack;
    case 'd': return cDarkGrey;
    case 'g': return cGrey;
    case 'l': return cLightGrey;
    case 'w': return cWhite;
    case 'W': return cWood0;
    case 'V': return cWood1;
    case 'b': return cBark;
    case 'e': return cDirt1;
    case 's': return cStone0;
    case 'S': return cStone1;
    case 't': return cStone2;
    case 'R': return cCloth0;
    case 'r': return cGauge1;
    case 'y': return cFire1;
    case 'Y': return cFire0;
    default: return cKey;
    }
}

// Paints a picture given as rows of letters into the 24x32 frame at (X0, Y0),
// its last row on the frame's bottom edge, where the walker stands. A row of
// 12 letters is the left half of a picture mirrored about the frame's middle.
void Paint(TCanvas8& c, int x0, int y0, std::initializer_list<const char*> rows)
{
    int y = y0 + 32 - static_cast<int>(rows.size());
    for (const char* row : rows) {
        const std::string text(row);
        const bool half = text.size() == 12;
        if (!half && text.size() != 24)
            throw EVornError("A row of a thing's picture is neither 12 nor 24 letters: " + text);
        for (int i = 0; i < 24; ++i) {
            const size_t at = half ? static_cast<size_t>(i < 12 ? i : 23 - i) : static_cast<size_t>(i);
            const uint8_t ink = InkOf(text[at]);
            if (ink != cKey) c.Put(x0 + i, y, ink);
        }
        ++y;
    }
}

// Rings whatever the W x H frame at (X0, Y0) holds (a walker's 24x32 unless
// told) with Ink, so that the figure stands out from grass, road and sky.
void Outline(TCanvas8& c, int x0, int y0, uint8_t ink, int w = 24, int h = 32)
{
    std::vector<bool> filled(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) filled[static_cast<size_t>(y * w + x)] = c.Get(x0 + x, y0 + y) != cKey;
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && filled[static_cast<size_t>(y * w + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                c.Put(x0 + x, y0 + y, ink);
}

// A signpost whose board points along the road.
void SignFigure(TCanvas8& c, int x0, int y0)
{
    Paint(c, x0, y0,
          {"..VVVVVVVVVVVVVVVVVVVV..", "..VWWWWWWWWWWWWWWWWWWV..", "..VWWWWWWWWWWWdWWWWWWV..",
           "..VWWWWWWWWWWWddWWWWWV..", "..VWWddddddddddddWWWWV..", "..VWWdddddddddddddWWWV..",
           "..VWWddddddddddddWWWWV..", "..VWWWWWWWWWWWddWWWWWV..", "..VWWWWWWWWWWWdWWWWWWV..",
           "..VWWWWWWWWWWWWWWWWWWV..", "..VVVVVVVVVVVVVVVVVVVV..", "...........W", "...........W",
           "...........W", "...........W", "...........W", "...........W", "...........W", "...........W",
           "...........W", "...........W", "..........VW", ".........VVW", "........eeee"});
}

// An open book with lines of writing on a low lectern, no taller than its
// tile, so that it hides nobody standing above it.
void BookFigure(TCanvas8& c, int x0, int y0)
{
    Paint(c, x0, y0,
          {"...wwwwwww..", "..Rwwwwwwwwk", "..Rwgggggwwk", "..Rwwwwwwwwk", "..Rwggggwwwk", "..RRRRRRRRRR",
           "...VVVVVVVVV", "....VWWWWWWW", "..........VW", "..........VW", "..........VW", "..........VW",
           ".......VVVVV", "......VVVVVV", "......eeeeee"});
}

// A horned statue of dark stone with glowing eyes on a pedestal.
void IdolFigure(TCanvas8& c, int x0, int y0)
{
    Paint(c, x0, y0,
          {"...d........", "...dd.......", "....dd......", ".....dd.....", "......dddddd", ".....ddddddd",
           ".....ddryddd", ".....ddrrddd", ".....ddddddd", ".....dddkwkk", "......dddddd", ".......ddddd",
           "...ddddddddd", "..dddddddddd", "..ddkddddddr", "..ddkdddddrr", "..ddkddddddr", "..ddkddddddd",
           "..dddddddddd", "....dddddddd", "....ddddkddd", "....ddddkddd", "..SSSSSSSSSS", "..Ssssssssss",
           "..SSSSSSSSSS", ".eeeeeeeeeee"});
    Outline(c, x0, y0, cBlack);
}

// A lamp on a post: its glass dark, or lit with a glow around it.
void LampFigure(TCanvas8& c, int x0, int y0, bool lit)
{
    const char* const glass[2][6] = {
        {"........kSSS", "........kSgg", "........kSgg", "........kSgg", "........kSSS", ".......kdddd"},
        {".....y..kyyy", "......y.kyYY", "....y...kyYY", "......y.kyYY", ".....y..kyyy", ".......kdddd"}};
    const char* const* g = glass[lit ? 1 : 0];
    Paint(c, x0, y0,
          {"..........kk", ".........kdd", "........kddd", ".......kdddd", g[0], g[1], g[2], g[3], g[4], g[5],
           "...........d", "...........d", "...........d", "...........d", "...........d", "...........d",
           "...........d", "...........d", "...........d", "...........d", "...........d", "...........d",
           "..........kd", ".........kdd", "........eeee"});
}

// A blob of slime sitting flat on the row above Bottom: a half ellipse RX
// wide and RY tall each side of CX over a block as tall, shaded in its lower
// part, ringed in the darkest blue, with a glint Glint pixels square at its
// upper left. The map's frames and the battle picture both draw it, so the
// slime looks the same in both. Returns the row through its widest part.
double SlimeBlob(TCanvas8& c, double cx, int bottom, double rx, double ry, int glint)
{
    const double cy = bottom - ry;
    auto inside = [&](int x, int y) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        const bool base = y >= cy && y < bottom && std::abs(x + 0.5 - cx) <= rx;  // it sits flat on the ground
        return dx * dx + dy * dy <= 1 || base;
    };
    const int left = static_cast<int>(cx - rx) - 1, right = static_cast<int>(cx + rx) + 1;
    for (int y = static_cast<int>(cy - ry) - 1; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (inside(x, y))
                c.Put(x, y, y > cy + ry * 0.4 ? cWater0 : cWater1);
            else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1))
                c.Put(x, y, cWater3);
        }
    c.Fill(static_cast<int>(cx - rx * 0.5), static_cast<int>(cy - ry * 0.6), glint, glint, cFoam);
    return cy;
}

// The slime squashes flat and stretches tall as it steps; its eyes show
// where it looks (none from behind).
void SlimeFigure(TCanvas8& c, int x0, int y0, int dir, int pattern)
{
    const double rx = pattern == 0 ? 10 : pattern == 2 ? 7.5 : 8.5, ry = pattern == 0 ? 6 : pattern == 2 ? 9 : 7.5;
    const double cx = x0 + 12;
    const int eyeY = static_cast<int>(SlimeBlob(c, cx, y0 + 31, rx, ry, 2)) - 1;
    if (dir == 2) {
        c.Fill(static_cast<int>(cx) - 4, eyeY, 2, 3, cBlack);
        c.Fill(static_cast<int>(cx) + 2, eyeY, 2, 3, cBlack);
    } else if (dir == 1 || dir == 3) {
        const int side = dir == 1 ? 1 : -1;
        c.Fill(static_cast<int>(cx) + side * 4 - (side < 0 ? 2 : 0), eyeY, 2, 3, cBlack);
        c.Fill(static_cast<int>(cx) + side * 1 - (side < 0 ? 1 : 0), eyeY, 1, 3, cBlack);
    }
}

// A deer: seen from the side walking left or right, with its legs striding;
// from the front with its face and antlers, from behind with its white tail.
void DeerFigure(TCanvas8& c, int x0, int y0, int dir, int pattern)
{
    if (dir == 1 || dir == 3) {
        // Drawn facing right; facing left is its mirror image.
        auto put = [&](int x, int y, int w, int h, uint8_t ink) {
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) c.Put(dir == 1 ? x0 + x + i : x0 + 23 - x - i, y0 + y + j, ink);
        };
        static const int legs[3][4] = {{4, 8, 13, 17}, {6, 8, 14, 16}, {7, 7, 15, 15}};
        for (int n = 0; n < 4; ++n) put(legs[pattern][n], 22, 2, 9, n % 2 ? cWood1 : cBark);
        put(4, 16, 14, 7, cWood0);    // body
        put(6, 22, 10, 1, cSand0);    // belly
        put(3, 15, 2, 3, cWhite);     // tail
        put(15, 10, 3, 7, cWood0);    // neck
        put(15, 7, 6, 4, cWood0);     // head
        put(20, 9, 2, 2, cWood1);     // muzzle
        put(21, 9, 1, 1, cBlack);     // nose
        put(17, 8, 1, 1, cBlack);     // eye
        put(15, 6, 2, 1, cWood1);     // ear
        put(16, 1, 1, 6, cBark);      // antler
        put(14, 2, 2, 1, cBark);
        put(17, 3, 2, 1, cBark);
        put(13, 1, 1, 1, cBark);
        for (const int x : {7, 10, 13}) put(x, 17, 1, 1, cSand0);  // spots
    } else {
        const int lift = pattern == 0 ? 2 : 0, lift2 = pattern == 2 ? 2 : 0;
        c.Fill(x0 + 8, y0 + 24, 2, 7 - lift, cBark);    // legs, near pair striding
        c.Fill(x0 + 14, y0 + 24, 2, 7 - lift2, cBark);
        c.Fill(x0 + 7, y0 + 23, 2, 6, cWood1);          // far pair
        c.Fill(x0 + 15, y0 + 23, 2, 6, cWood1);
        c.Fill(x0 + 7, y0 + 15, 10, 9, cWood0);         // body
        c.Fill(x0 + 9, y0 + 8, 6, 7, cWood0);           // head
        c.Fill(x0 + 6, y0 + 8, 3, 2, cWood1);           // ears
        c.Fill(x0 + 15, y0 + 8, 3, 2, cWood1);
        for (const int side : {0, 1}) {                 // antlers
            const int x = side ? x0 + 14 : x0 + 9, out = side ? 1 : -1;
            c.Fill(x, y0 + 3, 1, 5, cBark);
            c.Put(x + out, y0 + 4, cBark);
            c.Put(x + 2 * out, y0 + 3, cBark);
            c.Put(x + out, y0 + 2, cBark);
        }
        if (dir == 2) {
            c.Fill(x0 + 9, y0 + 17, 6, 5, cSand0);      // chest
            c.Fill(x0 + 10, y0 + 13, 4, 3, cWood1);     // muzzle
            c.Fill(x0 + 11, y0 + 14, 2, 1, cBlack);     // nose
            c.Put(x0 + 10, y0 + 10, cBlack);            // eyes
            c.Put(x0 + 13, y0 + 10, cBlack);
        } else {
            c.Fill(x0 + 10, y0 + 15, 4, 4, cWhite);     // tail
        }
    }
    Outline(c, x0, y0, cBlack);
}

// A thorny bush with red berries.
void BramblesFigure(TCanvas8& c, int x0, int y0)
{
    const struct {
        double X, Y, R;
    } clumps[] = {{7, 24, 5.5}, {16, 24, 5.5}, {12, 21, 6.5}, {9, 27, 4}, {15, 27, 4}};
    for (const auto& k : clumps) c.Disc(x0 + k.X, y0 + k.Y, k.R, cLeaf1);
    for (const auto& k : clumps) c.Disc(x0 + k.X - 1, y0 + k.Y - 1.5, k.R * 0.45, cLeaf0);
    // Thorns where the bush meets the air, and berries among the leaves.
    for (int y = y0 + 12; y < y0 + 31; ++y)
        for (int x = x0 + 1; x < x0 + 23; ++x)
            if (c.Get(x, y) == cKey && c.Get(x, y + 1) != cKey && Hash(x - x0, y - y0, 5) % 4 == 0)
                c.Put(x, y, cBark);
    for (const auto& [x, y] : {std::pair{7, 22}, {12, 18}, {16, 23}, {11, 26}, {19, 26}, {5, 27}})
        c.Fill(x0 + x, y0 + y, 2, 2, cCloth0);
    Outline(c, x0, y0, cBlack);
}

// A rough standing stone, pointed at the top, with a glowing ring carved in it.
void WayStoneFigure(TCanvas8& c, int x0, int y0)
{
    for (int y = 5; y < 30; ++y) {
        const int left = y < 9 ? 12 - (y - 4) : y < 14 ? 8 : 7, right = y < 7 ? 13 + (y - 5) : y < 21 ? 16 : 17;
        for (int x = left; x <= right; ++x)
            c.Put(x0 + x, y0 + y, x < left + 2 ? cStone2 : x > right - 2 ? cStone1 : cStone0);
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) {
            const double r = std::hypot(x + 0.5 - 12, y + 0.5 - 17);
            if (r >= 2.2 && r < 3.8) c.Put(x0 + x, y0 + y, cWater2);
        }
    c.Fill(x0 + 11, y0 + 16, 2, 2, cFoam);
    for (int x = 4; x < 20; ++x)  // grass at its foot
        c.Fill(x0 + x, y0 + (x % 3 ? 30 : 29), 1, x % 3 ? 2 : 3, cLeaf1);
    Outline(c, x0, y0, cDarkGrey);
}

// A sailing boat: its hull from the side with the sail beside the mast, or
// end on with the sail edgewise; it bobs as it steps.
void BoatFigure(TCanvas8& c, int x0, int y0, int dir, int pattern)
{
    const int yb = y0 + (pattern == 2 ? 1 : 0);
    if (dir == 1 || dir == 3) {
        auto put = [&](int x, int y, int w, int h, uint8_t ink) {
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) c.Put(dir == 1 ? x0 + x + i : x0 + 23 - x - i, yb + y + j, ink);
        };
        for (int r = 0; r < 6; ++r) put(2 + r / 2, 22 + r, 20 - r - r / 2, 1, r == 0 ? cBark : r == 3 ? cWood1 : cWood0);
        put(20, 20, 3, 2, cWood0);  // the bow rises
        put(10, 4, 1, 18, cBark);   // mast
        for (int y = 5; y < 20; ++y) put(11, y, (y - 4) * 8 / 15, 1, y % 5 == 0 ? cLightGrey : cWhite);
        put(10, 2, 3, 2, cCloth0);  // pennant
    } else {
        for (int r = 0; r < 7; ++r) c.Fill(x0 + 5 + r / 2, yb + 22 + r, 14 - r / 2 * 2, 1, r == 0 ? cBark : cWood0);
        c.Fill(x0 + 11, yb + 4, 1, 18, cBark);
        c.Fill(x0 + 12, yb + 5, 2, 15, cWhite);
        c.Fill(x0 + 11, yb + 2, 3, 2, cCloth0);
    }
    Outline(c, x0, y0, cBlack);
}

// An airship: a striped balloon over a gondola, long from the side with its
// tail fin and a turning propeller, round seen end on.
void AirshipFigure(TCanvas8& c, int x0, int y0, int dir, int pattern)
{
    const bool side = dir == 1 || dir == 3;
    const int y1 = y0 + 6;  // landed, its gondola stands on the tile
    const double rx = side ? 11 : 8, ry = side ? 6.5 : 8;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x) {
            const double dx = (x + 0.5 - 12) / rx, dy = (y + 0.5 - 9) / ry;
            if (dx * dx + dy * dy <= 1) {
                const bool stripe = side ? (y == 8 || y == 9) : (x == 11 || x == 12 || x == 7 || x == 16);
                c.Put(x0 + x, y1 + y, stripe ? cCloth3 : cCloth0);
            }
        }
    c.Fill(x0 + 8, y1 + 4, 3, 2, cWhite);  // the light on the balloon
    auto put = [&](int x, int y, int w, int h, uint8_t ink) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) c.Put(dir == 3 ? x0 + 23 - x - i : x0 + x + i, y1 + y + j, ink);
    };
    if (side) {
        put(0, 4, 2, 10, cCloth3);  // the tail fin
        put(0, 8, 3, 2, cCloth3);
    }
    put(8, 16, 1, 5, cBark);  // ropes
    put(15, 16, 1, 5, cBark);
    put(7, 21, 10, 4, cWood0);
    put(7, 21, 10, 1, cWood1);
    for (const int x : {9, 12, 15}) put(x - 1, 22, 1, 2, cWater2);  // windows
    if (side)
        put(5, pattern == 1 ? 20 : 22, 1, pattern == 1 ? 6 : 2, cLightGrey);  // the propeller, turning
    Outline(c, x0, y0, cBlack);
}

// The 24x32 frame of figure Index, direction Dir and step Pattern on a
// sheet of the Townsfolk layout.
int FrameX(int index, int pattern) { return (index % 4) * 72 + pattern * 24; }
int FrameY(int index, int dir) { return (index / 4) * 128 + dir * 32; }

}  // namespace

std::string MakeThingsCharSet(const std::string& folder)
{
    TCanvas8 c(CharSetWidth, CharSetHeight);
    for (int dir = 0; dir < 4; ++dir)
        for (int p = 0; p < 3; ++p) {
            SignFigure(c, FrameX(dtSign, p), FrameY(dtSign, dir));
            BookFigure(c, FrameX(dtBook, p), FrameY(dtBook, dir));
            IdolFigure(c, FrameX(dtIdol, p), FrameY(dtIdol, dir));
            SlimeFigure(c, FrameX(dtSlime, p), FrameY(dtSlime, dir), dir, p);
            DeerFigure(c, FrameX(dtDeer, p), FrameY(dtDeer, dir), dir, p);
            BramblesFigure(c, FrameX(dtBrambles, p), FrameY(dtBrambles, dir));
            LampFigure(c, FrameX(dtLampDark, p), FrameY(dtLampDark, dir), false);
            LampFigure(c, FrameX(dtLampLit, p), FrameY(dtLampLit, dir), true);
        }
    c.Write(folder + "CharSet/" + kDemoThingsName + ".png");
    return kDemoThingsName;
}

std::string MakeTravelCharSet(const std::string& folder)
{
    TCanvas8 c(CharSetWidth, CharSetHeight);
    for (int dir = 0; dir < 4; ++dir)
        for (int p = 0; p < 3; ++p) {
            WayStoneFigure(c, FrameX(dvWayStone, p), FrameY(dvWayStone, dir));
            BoatFigure(c, FrameX(dvBoat, p), FrameY(dvBoat, dir), dir, p);
            AirshipFigure(c, FrameX(dvAirship, p), FrameY(dvAirship, dir), dir, p);
        }
    c.Write(folder + "CharSet/" + kDemoTravelName + ".png");
    return kDemoTravelName;
}

// ---- System graphics --------------------------------------------------------------

void MakeSystem(const std::string& folder)
{
    TCanvas8 c(160, 80);
    // Window background: a vertical gradient.
    for (int y = 0; y < 32; ++y)
        c.Fill(0, y, 32, 1, static_cast<uint8_t>(cWin0 + y / 8));
    // Frame: a light border with round corners, transparent outside.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int e = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
            const bool corner = (x < 2 || x > 29) && (y < 2 || y > 29);
            c.Put(32 + x, y, corner ? cKey : e == 0 ? cFrame1 : e == 1 ? cFrame0 : cKey);
        }
    // Arrows.
    for (int i = 0; i < 4; ++i) {
        c.Fill(44 + i, 12 - i, 8 - 2 * i, 1, cWhite);
        c.Fill(44 + i, 19 + i, 8 - 2 * i, 1, cWhite);
    }
    // Cursor frames: a bright outline, filled translucent-looking inside.
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int e = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
                c.Put(64 + 32 * f + x, y, e == 0 ? cKey : e == 1 ? (f ? cFrame1 : cFrame0) : cKey);
            }
    // Comparison marks, one row per result and four frames a row: better a
    // green arrow up and worse a red one down, each bobbing the way it points;
    // no change an equals sign and already worn the letter E, both pulsing.
    // Each is outlined in black inside its cell, so that it reads on any window.
    static const char* const kArrowUp[5] = {"..#..", ".###.", "#####", ".###.", ".###."};
    static const char* const kEquals[3] = {"#####", ".....", "#####"};
    // Shape: Rows rows of equal length, '#' in Fill and '+' in Shade, its top
    // left at (CellX + Dx, CellY + Dy), upside down when Flip; the black
    // outline around it is clipped to the square cell of Size.
    auto mark = [](TCanvas8& on, int cellX, int cellY, int size, int dx, int dy, const char* const* shape, int rows,
                   bool flip, uint8_t fill, uint8_t shade = cKey) {
        const int width = static_cast<int>(std::strlen(shape[0]));
        auto ink = [&](int u, int v) {
            return u >= 0 && v >= 0 && u < width && v < rows ? shape[flip ? rows - 1 - v : v][u] : '.';
        };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int u = x - dx, v = y - dy;
                bool edge = false;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) edge = edge || ink(u + i, v + j) != '.';
                if (const char k = ink(u, v); k != '.') on.Put(cellX + x, cellY + y, k == '+' ? shade : fill);
                else if (edge) on.Put(cellX + x, cellY + y, cBlack);
            }
    };
    for (int f = 0; f < 4; ++f) {
        const int x0 = 128 + 8 * f, bob = f == 1 || f == 2 ? 1 : 0;
        mark(c, x0, 0, 8, 1, 2 - bob, kArrowUp, 5, false, cGrass1);
        mark(c, x0, 8, 8, 1, 2, kEquals, 3, false, f % 2 ? cLightGrey : cWhite);
        mark(c, x0, 16, 8, 1, 1 + bob, kArrowUp, 5, true, cGauge1);
        mark(c, x0, 24, 8, 1, 1, LetterRows('E'), kLetterHeight, false, f % 2 ? cFire1 : cGauge2);
    }
    c.Put(0, 32, cWin0);    // screen clear colour: the windows' own blue
    c.Put(16, 32, cBlack);  // text shadow
    // Timer digits and colon: a 3x5 font scaled by 2.
    static const char* const digits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                           "111001111001111", "101101111001001", "111100111001111",
                                           "111100111101111", "111001001001001", "111101111101111",
                                           "111101111001111"};
    for (int d = 0; d < 10; ++d)
        for (int i = 0; i < 15; ++i)
            if (digits[d][i] == '1')
                c.Fill(32 + 8 * d + 1 + (i % 3) * 2, 32 + 3 + (i / 3) * 2, 2, 2, cWhite);
    c.Fill(115, 38, 2, 2, cWhite);
    c.Fill(115, 43, 2, 2, cWhite);
    c.Disc(136, 40, 6, cDarkGrey);
    c.Disc(152, 40, 4, cBlack);
    // Text colours: four shades from the top of the cell down.
    for (int col = 0; col < 20; ++col)
        for (int y = 0; y < 16; ++y)
            c.Fill((col % 10) * 16, 48 + (col / 10) * 16 + y, 16, 1, static_cast<uint8_t>(cText + 4 * col + y / 4));
    c.Write(folder + "System/Skin.png");

    TCanvas8 s(80, 96);
    // The status cells, three frames each, bobbing a pixel a frame. A, the
    // target cursor, has its top left at the enemy's right edge and middle
    // height: a white arrow in the cell's top rows points left at the enemy.
    // B marks the acting hero from above the head, the cell's left edge on
    // the hero's centre line: a yellow arrow near that edge points down.
    static const char* const kPointLeft[9] = {"....#.......", "...##.......", "..###.......",
                                              ".###########", "############", ".+++++++++++",
                                              "..+++.......", "...++.......", "....+......."};
    static const char* const kPointDown[8] = {"...##+...", "...##+...", "...##+...", "#####++++",
                                              ".####+++.", "..###++..", "...##+...", "....+...."};
    for (int f = 0; f < 3; ++f) {
        mark(s, 16 * f, 0, 16, 1 + f, 1, kPointLeft, 9, false, cWhite, cLightGrey);
        mark(s, 16 * f, 16, 16, 1, 5 + f, kPointDown, 8, false, cFire1, cFire2);
    }
    // The gauges: an outlined bar in the cell's lower rows, under the large
    // digits. In the battle's face layout the caps lie over the faces, so
    // they keep nothing but the bar's rounded ends next to the middle. A
    // partial fill shows for any value short of full, so it keeps the full
    // fill's colours: a warning colour would show after the first scratch.
    constexpr int kBarTop = 11;  // the outline's top row; the fill's three rows and the bottom outline below
    const struct {
        int Row;
        uint8_t PartShine, PartFill, FullShine, FullFill;
    } kBars[] = {{32, cFire0, cFire1, cFire0, cFire1},  // HP
                 {48, cFoam, cWater2, cFoam, cWater2},  // SP
                 {64, cWhite, cLightGrey, cFire0, cFire1}};  // active time, yellow when ready
    for (const auto& bar : kBars) {
        const int top = bar.Row + kBarTop;
        s.Fill(15, top + 1, 1, 3, cBlack);
        s.Fill(16, top, 16, 5, cBlack);
        s.Fill(16, top + 1, 16, 3, cGauge0);
        s.Fill(32, top + 1, 1, 3, cBlack);
        s.Fill(48, top + 1, 16, 1, bar.PartShine);
        s.Fill(48, top + 2, 16, 2, bar.PartFill);
        s.Fill(64, top + 1, 16, 1, bar.FullShine);
        s.Fill(64, top + 2, 16, 2, bar.FullFill);
    }
    // The large digits stand over the gauges in the battle's face layout,
    // high in their cells so that they end where the bar begins: white
    // inside a dark outline reads on any backdrop.
    for (uint8_t colour : {cBlack, cWhite})
        for (int d = 0; d < 10; ++d)
            for (int i = 0; i < 15; ++i)
                if (digits[d][i] == '1') {
                    const int grow = colour == cBlack ? 1 : 0;
                    s.Fill(8 * d + 1 + (i % 3) * 2 - grow, 80 + 1 + (i / 3) * 2 - grow, 2 + 2 * grow, 2 + 2 * grow, colour);
                }
    s.Write(folder + "System2/Gauges.png");
}

// ---- A battle animation -------------------------------------------------------

std::string MakeAnimationPicture(const std::string& folder)
{
    TCanvas8 c(480, 96);
    for (int k = 0; k < 5; ++k) {
        const double r0 = 10 + 8 * k;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const double dx = x - 47.5, dy = y - 47.5, r = std::sqrt(dx * dx + dy * dy);
                const double a = std::atan2(dy, dx);
                const double ray = r0 * (0.75 + 0.25 * std::cos(8 * a + k));
                if (r < ray * 0.4)
                    c.Put(96 * k + x, y, cFire0);
                else if (r < ray * 0.7)
                    c.Put(96 * k + x, y, cFire1);
                else if (r < ray)
                    c.Put(96 * k + x, y, r < ray * 0.85 ? cFire2 : cFire3);
            }
    }
    c.Write(folder + "Battle/Burst.png");
    return "Burst";
}


// ---- The title picture ---------------------------------------------------------

namespace {

// The dawn landscape with a game's name in two lines, big and small.
std::string PaintTitle(const std::string& folder, const std::string& name, const std::string& top,
                       const std::string& bottom)
{
    TCanvas8 c(320, 240);
    // Sky: 40 shades from deep blue to the orange of the horizon in entries 200..239.
    for (int k = 0; k < 40; ++k) {
        const double t = k / 39.0;
        c.Bitmap.Palette[static_cast<size_t>(200 + k)] = {static_cast<uint8_t>(30 + 220 * t * t),
                                                         static_cast<uint8_t>(30 + 120 * t),
                                                         static_cast<uint8_t>(90 + 40 * (1 - t)), 0};
    }
    for (int y = 0; y < 240; ++y)
        c.Fill(0, y, 320, 1, static_cast<uint8_t>(200 + std::min(39, y * 40 / 170)));
    for (int i = 0; i < 40; ++i) {  // stars in the upper sky
        const uint32_t h = Hash(i, 7, 3);
        c.Put(static_cast<int>(h % 320), static_cast<int>((h >> 9) % 70), cWhite);
    }
    c.Disc(230, 150, 22, cFire0);
    c.Disc(230, 150, 18, cFire1);
    // Two ranges of hills, the far one grey-blue, the near one green.
    for (int x = 0; x < 320; ++x) {
        const int far = 150 + static_cast<int>(18 * std::sin(x / 37.0) + 9 * std::sin(x / 13.0 + 1));
        const int nearTop = 185 + static_cast<int>(12 * std::sin(x / 51.0 + 2) + 5 * std::sin(x / 17.0));
        c.Fill(x, far, 1, 240 - far, cStone1);
        c.Fill(x, nearTop, 1, 240 - nearTop, cGrass3);
        c.Fill(x, nearTop, 1, 2, cGrass1);
    }
    PaintWords(c, top, (320 - WordsWidth(top, 8)) / 2, 30, 8, cGauge2, cBlack);
    PaintWords(c, bottom, (320 - WordsWidth(bottom, 5)) / 2, 98, 5, cWhite, cBlack);
    c.Write(folder + "Title/" + name + ".png");
    return name;
}

}  // namespace

std::string MakeTitlePicture(const std::string& folder) { return PaintTitle(folder, "Dawn", "VORN", "DEMO"); }

std::string MakeSampleTitlePicture(const std::string& folder)
{
    return PaintTitle(folder, "Sample", "SAMPLE", "GAME");
}

// ---- The title tune ------------------------------------------------------------

namespace {

struct TMidiEvent {
    uint32_t Tick;
    int Order;  // note-offs before note-ons at the same tick
    std::vector<uint8_t> Bytes;
};

void PutVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n-- > 0)
        out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

void PutBig(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint32_t kBeat = 480;  // ticks per quarter note

// A one-track tune being composed: its events in any order, written out
// sorted by time with note-offs first.
struct TTune {
    std::vector<TMidiEvent> Events;

    explicit TTune(int perMinute)
    {
        const uint32_t tempo = 60000000u / static_cast<uint32_t>(perMinute);
        Events.push_back({0, 0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                                 static_cast<uint8_t>(tempo)}});
    }
    void Note(int channel, uint32_t start, uint32_t length, int key, int velocity)
    {
        Events.push_back({start, 1, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                                     static_cast<uint8_t>(velocity)}});
        Events.push_back({start + length, 0, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}});
    }
    std::vector<uint8_t> File(uint32_t end);
};

std::string WriteAsset(const std::string& folder, const std::string& file, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw EVornError("Cannot write " + path);
    return std::filesystem::path(file).stem().string();
}

}  // namespace

std::vector<uint8_t> TitleTuneBytes()
{
    // Tempo 96 per minute, instruments: 0 harp melody, 1 string pad, 2 bass.
    TTune tune(96);
    std::vector<TMidiEvent>& events = tune.Events;
    auto note = [&](int channel, uint32_t start, uint32_t length, int key, int velocity) {
        tune.Note(channel, start, length, key, velocity);
    };
    events.push_back({0, 0, {0xC0, 46}});
    events.push_back({0, 0, {0xC1, 48}});
    events.push_back({0, 0, {0xC2, 32}});
    events.push_back({0, 0, {0xB1, 7, 70}});
    events.push_back({0, 0, {0xB0, 111, 0}});  // the loop returns here
    // C, A minor, F, G: two bars each, the melody walking the chord's notes
    // in a pattern that changes with the bar.
    const int roots[4] = {48, 45, 41, 43};
    const int thirds[4] = {4, 3, 4, 4};
    const int steps[8] = {0, 2, 1, 2, 3, 2, 1, 0};
    uint32_t bar = 0;
    for (int round = 0; round < 2; ++round)
        for (int chord = 0; chord < 4; ++chord)
            for (int half = 0; half < 2; ++half, ++bar) {
                const uint32_t start = bar * 4 * kBeat;
                const int root = roots[chord];
                const int tones[4] = {root + 24, root + 24 + thirds[chord], root + 31, root + 36};
                note(2, start, 2 * kBeat - 20, root - 12, 90);
                note(2, start + 2 * kBeat, 2 * kBeat - 20, root - 5, 80);
                if (half == 0) {
                    note(1, start, 8 * kBeat - 40, root + 12, 55);
                    note(1, start, 8 * kBeat - 40, root + 12 + thirds[chord], 55);
                    note(1, start, 8 * kBeat - 40, root + 19, 55);
                }
                for (int s = 0; s < 8; ++s) {
                    const int pick = steps[(s + static_cast<int>(bar) * 3) % 8];
                    const int key = tones[pick] + (round == 1 && s % 4 == 3 ? 12 : 0);
                    note(0, start + static_cast<uint32_t>(s) * kBeat / 2, kBeat / 2 - 10, key, s % 2 ? 70 : 96);
                }
            }
    return tune.File(bar * 4 * kBeat);
}

std::vector<uint8_t> TTune::File(uint32_t end)
{
    std::vector<TMidiEvent> events = Events;
    events.push_back({end, 2, {0xFF, 0x2F, 0x00}});
    std::stable_sort(events.begin(), events.end(), [](const TMidiEvent& a, const TMidiEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });

    std::vector<uint8_t> track;
    uint32_t last = 0;
    for (const TMidiEvent& e : events) {
        PutVarLen(track, e.Tick - last);
        last = e.Tick;
        track.insert(track.end(), e.Bytes.begin(), e.Bytes.end());
    }
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBig(file, 6, 4);
    PutBig(file, 0, 2);
    PutBig(file, 1, 2);
    PutBig(file, kBeat, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBig(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

std::string MakeTitleTune(const std::string& folder) { return WriteAsset(folder, "Music/Dawn.mid", TitleTuneBytes()); }

std::string MakeBattleTune(const std::string& folder)
{
    // Tempo 152, instruments: 0 overdriven lead, 1 brass stabs, 2 picked bass,
    // 9 drums; D minor, four bars that loop.
    TTune tune(152);
    tune.Events.push_back({0, 0, {0xC0, 29}});
    tune.Events.push_back({0, 0, {0xC1, 61}});
    tune.Events.push_back({0, 0, {0xC2, 34}});
    tune.Events.push_back({0, 0, {0xB0, 111, 0}});
    const int roots[4] = {38, 38, 34, 36};
    const int riff[8] = {0, 12, 10, 12, 7, 12, 5, 3};
    for (uint32_t bar = 0; bar < 4; ++bar) {
        const uint32_t start = bar * 4 * kBeat;
        const int root = roots[bar];
        for (uint32_t s = 0; s < 8; ++s) {
            tune.Note(2, start + s * kBeat / 2, kBeat / 2 - 30, root, 100);
            tune.Note(0, start + s * kBeat / 2, kBeat / 2 - 20, root + 24 + riff[(s + bar) % 8], s % 2 ? 72 : 100);
            tune.Note(9, start + s * kBeat / 2, 60, s % 4 == 2 ? 38 : 36, 110);
            tune.Note(9, start + s * kBeat / 2 + kBeat / 4, 40, 42, 70);
        }
        tune.Note(1, start, kBeat, root + 12, 90);
        tune.Note(1, start, kBeat, root + 15, 90);
        tune.Note(1, start + 3 * kBeat, kBeat / 2, root + 19, 90);
    }
    return WriteAsset(folder, "Music/Clash.mid", tune.File(16 * kBeat));
}

std::string MakeFieldTune(const std::string& folder)
{
    // The meadow's tune, unhurried: a flute over a picked guitar and a soft
    // bass in G, G, C, D, E minor, C, D, G; eight bars that loop.
    TTune tune(100);
    tune.Events.push_back({0, 0, {0xC0, 73}});
    tune.Events.push_back({0, 0, {0xC1, 25}});
    tune.Events.push_back({0, 0, {0xC2, 32}});
    tune.Events.push_back({0, 0, {0xB0, 111, 0}});  // the loop returns here
    const int roots[8] = {43, 43, 48, 50, 52, 48, 50, 43};
    const int thirds[8] = {4, 4, 4, 4, 3, 4, 4, 4};
    // The flute's notes, four a bar around G above middle C; the last bar
    // holds its first.
    const int melody[8][4] = {{67, 71, 74, 71}, {72, 71, 69, 67}, {64, 67, 72, 71}, {69, 66, 62, 66},
                              {67, 71, 76, 74}, {72, 76, 74, 72}, {71, 69, 66, 69}, {67, 67, 67, 67}};
    for (uint32_t bar = 0; bar < 8; ++bar) {
        const uint32_t start = bar * 4 * kBeat;
        const int root = roots[bar];
        tune.Note(2, start, 2 * kBeat - 30, root - 12, 80);
        tune.Note(2, start + 2 * kBeat, 2 * kBeat - 30, root - 5, 70);
        const int chord[4] = {root, root + thirds[bar], root + 7, root + 12};
        for (uint32_t s = 0; s < 8; ++s)
            tune.Note(1, start + s * kBeat / 2, kBeat / 2 - 10, chord[s % 4 == 3 ? 1 : s % 4] + 12, s % 2 ? 50 : 64);
        if (bar == 7) {
            tune.Note(0, start, 4 * kBeat - 40, melody[bar][0], 84);
            continue;
        }
        for (uint32_t n = 0; n < 4; ++n)
            tune.Note(0, start + n * kBeat, kBeat - 30, melody[bar][n], n == 0 ? 90 : 76);
    }
    return WriteAsset(folder, "Music/Field.mid", tune.File(32 * kBeat));
}

std::string MakeVictoryTune(const std::string& folder)
{
    // A trumpet fanfare over a held chord in C, played once.
    TTune tune(120);
    tune.Events.push_back({0, 0, {0xC0, 56}});
    tune.Events.push_back({0, 0, {0xC1, 48}});
    const struct {
        uint32_t Start, Length;
        int Key;
    } fanfare[] = {{0, 160, 67}, {240, 160, 67}, {480, 160, 67}, {720, 700, 72},
                   {1440, 400, 70}, {1920, 400, 74}, {2400, 1400, 72}};
    for (const auto& n : fanfare) tune.Note(0, n.Start, n.Length, n.Key, 110);
    for (int key : {48, 55, 60, 64}) tune.Note(1, 720, 3100, key, 70);
    return WriteAsset(folder, "Music/Fanfare.mid", tune.File(4000));
}

std::string MakeBattleSound(const std::string& folder, TDemoBattleSound kind)
{
    // 16-bit mono at 22050 Hz: a tone that slides from one pitch to another
    // and fades, with some noise for the blows.
    constexpr int kRate = 22050;
    struct TShape {
        const char* Name;
        double Seconds, From, To, Noise;
    };
    static constexpr TShape shapes[] = {{"Clash", 0.5, 220, 880, 0.2}, {"Hit", 0.15, 180, 60, 0.6},
                                        {"Miss", 0.2, 1200, 600, 0.0}, {"Flee", 0.35, 400, 1600, 0.1},
                                        {"Fall", 0.45, 300, 40, 0.3}};
    const TShape& shape = shapes[static_cast<int>(kind)];
    const int n = static_cast<int>(shape.Seconds * kRate);
    std::vector<uint8_t> data;
    uint32_t noise = 12345;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        phase += 2 * 3.14159265358979 * (shape.From + (shape.To - shape.From) * t) / kRate;
        noise = noise * 1103515245u + 12345u;
        const double hiss = (static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0) * shape.Noise;
        const double v = (std::sin(phase) * (1 - shape.Noise) + hiss) * (1 - t) * 0.6;
        const auto sample = static_cast<int16_t>(std::lround(v * 32767));
        data.push_back(static_cast<uint8_t>(sample & 0xFF));
        data.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    auto le = [](std::vector<uint8_t>& out, uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    le(file, static_cast<uint32_t>(36 + data.size()), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(file, 16, 4);
    le(file, 1, 2);  // PCM
    le(file, 1, 2);  // mono
    le(file, kRate, 4);
    le(file, kRate * 2, 4);
    le(file, 2, 2);
    le(file, 16, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    le(file, static_cast<uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    return WriteAsset(folder, std::string("Sound/") + shape.Name + ".wav", file);
}

// ---- Battle art ------------------------------------------------------------------

namespace {

// A battler's figure in a 48x48 cell, facing left toward the enemies: where
// its parts stand in one cell of a pose. Angles are in degrees from straight
// down, rising toward the front (90 points left, 180 straight up).
struct TFigure {
    int Dx = 0, Dy = 0;      // the whole figure's offset (steps, recoil)
    int Lean = 0;            // the shoulders' offset from above the hips
    int Crouch = 0;          // how far the hips sink (the legs splay)
    int HeadDrop = 0;        // a slumped head sinks toward the chest
    double FrontArm = 8, BackArm = -8, FrontLeg = 0, BackLeg = 0;
    bool EyesShut = false;
    bool Sparks = false;     // a caster's sparks at both hands
    bool Potion = false;     // a bottle held in the front hand
    bool Shield = false;     // a round shield held before the body
};

struct TPoint2 {
    double X, Y;
};

TPoint2 Along(TPoint2 from, double angle, double length)
{
    const double a = angle * 3.14159265358979 / 180;
    return {from.X - std::sin(a) * length, from.Y + std::cos(a) * length};
}

// A thick stroke from From along Angle, with a dark outline so that a limb
// in front of the body stays apart from it.
void Stroke(TCanvas8& c, TPoint2 from, double angle, double length, double width, uint8_t colour)
{
    for (int pass = 0; pass < 2; ++pass)
        for (double t = 0; t <= length; t += 0.5) {
            const TPoint2 p = Along(from, angle, t);
            c.Disc(p.X, p.Y, width / 2 + (pass == 0 ? 1 : 0), pass == 0 ? uint8_t{cBlack} : colour);
        }
}

// An arm raised above the shoulder reaches higher than one that hangs, as
// the shoulder rises with it: so a raised hand clears the head.
double ArmLength(double angle) { return 10 + 8 * std::max(0.0, -std::cos(angle * 3.14159265358979 / 180)); }

TPoint2 Hand(TPoint2 shoulder, double angle) { return Along(shoulder, angle, ArmLength(angle)); }

void Arm(TCanvas8& c, TPoint2 shoulder, double angle, uint8_t cloth)
{
    const double sleeve = ArmLength(angle) - 3;
    Stroke(c, shoulder, angle, sleeve, 3.5, cloth);
    const TPoint2 hand = Hand(shoulder, angle);
    Stroke(c, Along(shoulder, angle, sleeve), angle, 3, 3, cSkin);
    c.Disc(hand.X, hand.Y, 1.6, cSkin);
}

void Leg(TCanvas8& c, TPoint2 hip, double angle, double groundY)
{
    const double length = (groundY - hip.Y) / std::max(0.3, std::cos(angle * 3.14159265358979 / 180));
    Stroke(c, hip, angle, length - 2, 4, cDarkGrey);
    const TPoint2 foot = Along(hip, angle, length - 1.5);
    c.Fill(static_cast<int>(foot.X) - 3, static_cast<int>(foot.Y) - 1, 5, 3, cWood1);  // the boot, toe forward
}

void Sparkle(TCanvas8& c, TPoint2 at, int size)
{
    for (int d = -size; d <= size; ++d) {
        c.Put(static_cast<int>(at.X) + d, static_cast<int>(at.Y), std::abs(d) < 2 ? cWhite : cFire1);
        c.Put(static_cast<int>(at.X), static_cast<int>(at.Y) + d, std::abs(d) < 2 ? cWhite : cFire1);
    }
}

// Draws the figure into a cell of its own at (0, 0).
void DrawFigure(TCanvas8& c, const TFigure& f, uint8_t hair, uint8_t cloth)
{
    constexpr double kGround = 46;
    const double hipY = 34 + f.Crouch + f.Dy, hipX = 24 + f.Dx;
    const double shoulderY = 21 + f.Crouch + f.Dy, shoulderX = hipX + f.Lean;
    const TPoint2 frontShoulder{shoulderX - 2, shoulderY + 2}, backShoulder{shoulderX + 4, shoulderY + 2};
    Arm(c, backShoulder, f.BackArm, cloth);
    Leg(c, {hipX + 2.5, hipY}, f.BackLeg, kGround);
    // The body: each row shifted toward the shoulders' lean.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = static_cast<int>(shoulderY) - pass; y <= static_cast<int>(hipY) + 1 - pass; ++y) {
            const double k = (hipY - y) / (hipY - shoulderY);
            const int x = static_cast<int>(std::lround(hipX - 6 + f.Lean * k));
            if (pass == 0)
                c.Fill(x - 1, y, 14, 1, cBlack);
            else
                c.Fill(x, y, 12, 1, y >= static_cast<int>(hipY) - 2 ? uint8_t{cWood1} : cloth);  // the belt
        }
    Leg(c, {hipX - 2.5, hipY}, f.FrontLeg, kGround);
    // Head: hair over the top and the back of it, the eye toward the front.
    const double headX = shoulderX - 1, headY = shoulderY - 8 + f.HeadDrop;
    c.Disc(headX, headY, 8, cBlack);
    c.Disc(headX, headY, 7, cSkin);
    for (int y = static_cast<int>(headY) - 8; y <= headY + 8; ++y)
        for (int x = static_cast<int>(headX) - 8; x <= headX + 8; ++x)
            if (x >= 0 && y >= 0 && x < 48 && y < 48 && c.Get(x, y) == cSkin &&
                (y < headY - 2 || (x > headX + 1 && y < headY + 4)))
                c.Put(x, y, hair);
    const int eyeX = static_cast<int>(headX) - 4, eyeY = static_cast<int>(headY) + 1;
    if (f.EyesShut)
        c.Fill(eyeX - 1, eyeY, 3, 1, cBlack);
    else
        c.Fill(eyeX, eyeY - 1, 2, 2, cBlack);
    Arm(c, frontShoulder, f.FrontArm, cloth);
    const TPoint2 frontHand = Hand(frontShoulder, f.FrontArm);
    if (f.Potion) {
        c.Fill(static_cast<int>(frontHand.X) - 2, static_cast<int>(frontHand.Y) - 7, 5, 6, cGauge1);
        c.Fill(static_cast<int>(frontHand.X) - 1, static_cast<int>(frontHand.Y) - 9, 3, 2, cLightGrey);
        c.Put(static_cast<int>(frontHand.X) - 1, static_cast<int>(frontHand.Y) - 6, cWhite);
    }
    if (f.Shield) {
        c.Disc(frontHand.X, frontHand.Y, 7, cBlack);
        c.Disc(frontHand.X, frontHand.Y, 6, cStone1);
        c.Disc(frontHand.X, frontHand.Y, 4.5, cWood0);
        c.Disc(frontHand.X, frontHand.Y, 1.5, cLightGrey);
    }
    if (f.Sparks) {
        Sparkle(c, Along(Hand(frontShoulder, f.FrontArm), f.FrontArm, 4), 3);
        Sparkle(c, Along(Hand(backShoulder, f.BackArm), f.BackArm, 4), 2);
    }
}

// The figure of each pose's three cells; rows past the named twelve stand.
TFigure PoseFigure(int pose, int cell)
{
    TFigure f;
    const int k = std::clamp(cell, 0, 2);
    switch (pose) {
    case 1:  // a swing of the sword hand from high behind to low in front
    case 2: {
        const double swing[3] = {170, 105, 50};
        (pose == 1 ? f.FrontArm : f.BackArm) = swing[k];
        if (pose == 2) f.FrontArm = 20;
        f.Lean = -2 * k;
        f.Dx = -k;
        f.FrontLeg = k > 0 ? 18 : 0;
        f.BackLeg = k > 0 ? -12 : 0;
        break;
    }
    case 3:  // arms raised, casting
        f.FrontArm = 115 + 15 * k;
        f.BackArm = 135 + 15 * k;
        f.Sparks = k > 0;
        f.Dy = -k / 2;
        break;
    case 5:  // recoiling from a blow
        f.Dx = 2 + 2 * k;
        f.Lean = 3 + k;
        f.FrontArm = 110 - 10 * k;
        f.BackArm = 80;
        f.FrontLeg = -10;
        f.BackLeg = -18;
        f.EyesShut = true;
        break;
    case 6:  // slumped under a bad condition
        f.Crouch = 3;
        f.Lean = -3;
        f.HeadDrop = 2 + (k == 1 ? 1 : 0);
        f.FrontArm = 15;
        f.BackArm = 10;
        f.FrontLeg = 12;
        f.BackLeg = -8;
        f.EyesShut = true;
        break;
    case 7: {  // raising a guard before the face
        const double guard[3] = {45, 65, 85};
        f.FrontArm = guard[k];
        f.Shield = true;
        f.BackArm = 40;
        f.Crouch = k;
        f.Lean = -1;
        f.FrontLeg = 15;
        f.BackLeg = -15;
        break;
    }
    case 8:  // steps toward the enemies, and (9) away from them, facing away
    case 9: {
        const double legs[3] = {22, 0, -22};
        f.FrontLeg = legs[k];
        f.BackLeg = -legs[k];
        f.FrontArm = -legs[k];
        f.BackArm = legs[k];
        f.Dy = k == 1 ? -1 : 0;
        f.Lean = -1;
        break;
    }
    case 10: {  // victory: a fist raised high
        const double raise[3] = {130, 160, 178};
        f.FrontArm = raise[k];
        f.BackArm = -25;
        f.Dy = k == 2 ? -1 : 0;
        break;
    }
    case 11: {  // holding an item up
        const double lift[3] = {70, 100, 125};
        f.FrontArm = lift[k];
        f.Potion = true;
        break;
    }
    default:  // standing, breathing
        f.Dy = k == 0 ? 0 : -1;
        f.FrontArm = 8 + 3 * k;
        f.BackArm = -8 - 3 * k;
        break;
    }
    return f;
}

}  // namespace

std::string MakeBattlerSheet(const std::string& folder, const std::string& name, TDemoHero hero)
{
    const THeroLook& look = LookOf(hero);
    TCanvas8 c(144, 48 * 32);
    for (int pose = 0; pose < 32; ++pose)
        for (int cell = 0; cell < 3; ++cell) {
            TCanvas8 figure(48, 48);
            TFigure f = PoseFigure(pose, cell);
            const bool dead = pose == 4;
            if (dead) {
                f = PoseFigure(0, 0);
                f.FrontArm = 0;
                f.BackArm = 0;
                f.EyesShut = true;
            }
            DrawFigure(figure, f, look.Hair, look.Cloth);
            // The dead lie on their backs, head toward the enemies; a step
            // away from them faces away.
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const uint8_t v = figure.Get(x, y);
                    if (v == cKey) continue;
                    if (dead)
                        c.Put(48 * cell + y, 48 * pose + std::min(47, x + 12), v);
                    else
                        c.Put(48 * cell + (pose == 9 ? 47 - x : x), 48 * pose + y, v);
                }
        }
    c.Write(folder + "BattleCharSet/" + name + ".png");
    return name;
}

std::string MakeSwordSprite(const std::string& folder)
{
    TCanvas8 c(192, 64);
    for (int cell = 0; cell < 3; ++cell) {
        // The blade sweeps down from high left to level left over the three cells.
        const double angle = (135 + 22.5 * cell) * 3.14159265358979 / 180;
        const double dx = std::cos(angle), dy = -std::sin(angle);
        for (int t = 0; t < 26; ++t)
            for (int w = -1; w <= 1; ++w)
                c.Put(64 * cell + 32 + static_cast<int>(std::lround(dx * t - dy * w)),
                      32 + static_cast<int>(std::lround(dy * t + dx * w)), t < 5 ? cWood1 : w == 0 ? cWhite : cLightGrey);
    }
    c.Write(folder + "BattleWeapon/Sword.png");
    return "Sword";
}

namespace {

// Writes Monster/Name.png. The runtime turns a monster's picture by the
// monster's hue: the colours are written turned back by as much, so that in
// battle the picture shows the colours it was painted in.
std::string WriteMonster(TCanvas8& c, const std::string& folder, const std::string& name, int32_t hue)
{
    if (hue != 0) {
        TNimbraSheet sheet;
        sheet.AutoSize = true;
        sheet.LoadFromBitmap(c.Bitmap, {0, 0});
        sheet.RotateHue(-hue);
        for (size_t i = 1; i < sheet.Palette.size(); ++i) c.Bitmap.Palette[i] = sheet.Palette[i];
    }
    c.Write(folder + "Monster/" + name + ".png");
    return name;
}

}  // namespace

std::string MakeMonsterPicture(const std::string& folder, TDemoMonsterArt kind, int32_t hue)
{
    switch (kind) {
    case TDemoMonsterArt::Slime: {
        // The road's slime as it sits on the map, larger, looking at the heroes.
        TCanvas8 c(48, 40);
        const int eyeY = static_cast<int>(SlimeBlob(c, 24, 39, 22, 17, 4)) - 4;
        c.Fill(21, eyeY, 4, 7, cBlack);
        c.Fill(31, eyeY, 4, 7, cBlack);
        c.Put(22, eyeY + 1, cFoam);
        c.Put(32, eyeY + 1, cFoam);
        return WriteMonster(c, folder, "Slime", hue);
    }
    case TDemoMonsterArt::Bat: {
        // A bat with its wings spread: arms that rise to the wrists and fall
        // to the tips, a membrane scalloped between the fingers, a furry body
        // with pointed ears, red eyes and fangs; ringed in black to stand
        // out from sky and grass.
        TCanvas8 c(64, 40);
        constexpr double kPi = 3.14159265358979;
        // Distances from the middle: the shoulder, the wrist, the finger tips.
        const double tips[] = {6, 13, 21, 29};
        const double tipY[] = {26, 31, 30, 21};
        auto wingTop = [](double d) { return d < 17 ? 15 - (d - 6) * 8 / 11 : 7 + (d - 17) * 7 / 12; };
        auto wingBottom = [&](double d) {
            for (int i = 0; i < 3; ++i)
                if (d <= tips[i + 1]) {
                    const double t = (d - tips[i]) / (tips[i + 1] - tips[i]);
                    return tipY[i] + (tipY[i + 1] - tipY[i]) * t - 5 * std::sin(kPi * t);
                }
            return 0.0;
        };
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                const double d = std::abs(x + 0.5 - 32);
                if (d < tips[0] || d > tips[3]) continue;
                if (y + 0.5 > wingTop(d) && y + 0.5 < wingBottom(d))
                    c.Put(x, y, y + 0.5 < wingTop(d) + 2 ? cDarkGrey : cCloth4);
            }
        // The finger bones, from the wrist to each tip.
        for (int side : {-1, 1})
            for (int i = 1; i < 4; ++i)
                for (int k = 0; k <= 16; ++k) {
                    const double t = k / 16.0, d = 17 + (tips[i] - 17) * t;
                    c.Put(static_cast<int>(32 + side * d - (side < 0 ? 1 : 0)), static_cast<int>(8 + (tipY[i] - 9) * t), cDarkGrey);
                }
        c.Disc(32, 21, 6.5, cDarkGrey);  // body
        c.Disc(32, 13, 5.5, cDarkGrey);  // head
        for (int t = 0; t < 6; ++t) {    // pointed ears
            c.Fill(28 - t / 2, 4 + t, 1 + t * 2 / 3, 1, cDarkGrey);
            c.Fill(36 - t * 2 / 3, 4 + t, 1 + t * 2 / 3, 1, cDarkGrey);
        }
        c.Disc(32, 23, 4, cGrey);  // a paler belly
        c.Fill(29, 12, 2, 2, cGauge1);  // eyes
        c.Fill(33, 12, 2, 2, cGauge1);
        c.Put(30, 17, cWhite);  // fangs
        c.Put(33, 17, cWhite);
        c.Fill(29, 28, 2, 3, cBlack);  // feet
        c.Fill(33, 28, 2, 3, cBlack);
        Outline(c, 0, 0, cBlack, 64, 40);
        return WriteMonster(c, folder, "Bat", hue);
    }
    case TDemoMonsterArt::Golem: {
        // A hulk of stacked stone: a small head with glowing eyes on broad
        // shoulders, heavy arms to the ground, cracks and moss.
        TCanvas8 c(56, 58);
        auto block = [&](int x, int y, int w, int h) {
            c.Fill(x - 1, y - 1, w + 2, h + 2, cBlack);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    c.Put(x + i, y + j, j < 2 || i < 2 ? cStone2 : Hash(x + i, y + j, 3) % 7 == 0 ? cStone0 : cStone1);
        };
        block(15, 46, 10, 11);  // legs
        block(31, 46, 10, 11);
        block(11, 18, 34, 29);  // body
        block(2, 20, 9, 30);    // arms
        block(45, 20, 9, 30);
        block(20, 4, 16, 14);   // head
        c.Fill(23, 9, 4, 3, cFoam);
        c.Fill(30, 9, 4, 3, cFoam);
        c.Fill(24, 10, 2, 1, cWater2);
        c.Fill(31, 10, 2, 1, cWater2);
        for (int t = 0; t < 9; ++t) c.Put(22 + t / 2 + (t % 3 == 0 ? 1 : 0), 24 + t, cDarkGrey);  // a crack
        for (int t = 0; t < 7; ++t) c.Put(37 - t / 3, 33 + t, cDarkGrey);
        for (int i = 0; i < 8; ++i) c.Put(12 + i, 18 + (i % 3 == 0 ? 1 : 0), cLeaf1);  // moss on a shoulder
        c.Fill(45, 20, 5, 2, cLeaf0);
        return WriteMonster(c, folder, "Golem", hue);
    }
    case TDemoMonsterArt::Imp: {
        // A small red devil: bat wings, horns, pointed ears and a tail.
        TCanvas8 c(60, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 60; ++x) {
                const int ax = std::abs(x * 2 - 59) / 2;  // distance from the middle
                if (ax > 9 && ax < 29 && y > 6 + (ax - 9) / 3 && y < 30 - ((ax + 2) % 7) / 2 - (ax - 9) / 4)
                    c.Put(x, y, ax - 9 < 2 || y < 9 + (ax - 9) / 3 ? cDarkGrey : cCloth4);
            }
        c.Disc(30, 31, 9, cBlack);  // body
        c.Disc(30, 31, 8, cFire3);
        c.Disc(30, 17, 8, cBlack);  // head
        c.Disc(30, 17, 7, cFire3);
        for (int t = 0; t < 6; ++t) {  // horns
            c.Fill(24 - t / 2, 11 - t, 2, 1, cLightGrey);
            c.Fill(35 + t / 2, 11 - t, 2, 1, cLightGrey);
        }
        c.Fill(26, 16, 3, 2, cFire1);  // eyes and a grin
        c.Fill(32, 16, 3, 2, cFire1);
        c.Fill(27, 21, 7, 1, cBlack);
        c.Put(28, 22, cWhite);
        c.Put(32, 22, cWhite);
        c.Fill(26, 38, 3, 6, cFire3);  // legs
        c.Fill(32, 38, 3, 6, cFire3);
        for (int t = 0; t < 10; ++t) c.Put(38 + t, 36 + (t < 5 ? t / 2 : 4 - (t - 5)), cBlack);  // tail
        c.Fill(47, 30, 3, 3, cBlack);
        return WriteMonster(c, folder, "Imp", hue);
    }
    case TDemoMonsterArt::Wisp: {
        // A floating spark: a ball of storm cloud around a bright core, with
        // a bolt of lightning falling from it.
        TCanvas8 c(48, 52);
        const struct {
            double X, Y, R;
        } puffs[] = {{16, 18, 9}, {30, 15, 10}, {24, 24, 10}, {36, 24, 7}, {11, 26, 6}};
        for (const auto& p : puffs) c.Disc(p.X, p.Y + 1, p.R + 1, cDarkGrey);
        for (const auto& p : puffs) c.Disc(p.X, p.Y, p.R, cGrey);
        for (const auto& p : puffs) c.Disc(p.X - 2, p.Y - 2, p.R / 2, cLightGrey);
        c.Disc(24, 21, 5, cWater2);
        c.Disc(24, 21, 3, cFoam);
        c.Fill(19, 20, 3, 2, cWhite);  // eyes in the glow
        c.Fill(26, 20, 3, 2, cWhite);
        const int bolt[][2] = {{24, 32}, {21, 38}, {26, 39}, {22, 50}};
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t <= 12; ++t) {
                const double k = t / 12.0;
                const int x = static_cast<int>(std::lround(bolt[s][0] + (bolt[s + 1][0] - bolt[s][0]) * k));
                const int y = static_cast<int>(std::lround(bolt[s][1] + (bolt[s + 1][1] - bolt[s][1]) * k));
                c.Fill(x - 1, y, 3, 1, cFire1);
                c.Put(x, y, cWhite);
            }
        return WriteMonster(c, folder, "Wisp", hue);
    }
    case TDemoMonsterArt::Ghost:
    default: {
        TCanvas8 c(40, 56);
        c.Disc(20, 18, 16, cLightGrey);
        c.Fill(4, 18, 33, 30, cLightGrey);
        for (int x = 4; x < 37; ++x)
            if ((x / 5) % 2 == 0) c.Fill(x, 48, 1, 6, cLightGrey);
        c.Disc(14, 18, 3, cBlack);
        c.Disc(26, 18, 3, cBlack);
        return WriteMonster(c, folder, "Ghost", hue);
    }
    }
}

std::string MakeBackdrop(const std::string& folder)
{
    TCanvas8 c(320, 240);
    const uint8_t sky[] = {cWater3, cWater0, cWater1, cWater2, cFoam};
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const int hill = 96 + static_cast<int>(10 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0 + 1));
            uint8_t colour;
            if (y < hill)
                colour = sky[std::min(4, y * 5 / 100)];
            else if (y < hill + 6)
                colour = cGrass3;
            else
                colour = Hash(x, y, 7) % 9 == 0 ? cGrass2 : Hash(x, y, 8) % 13 == 0 ? cGrass1 : cGrass0;
            c.Put(x, y, colour);
        }
    c.Write(folder + "Backdrop/Meadow.png");
    return "Meadow";
}

// ---- Faces, the parallax sky and the emblem picture -------------------------------

std::string MakeFaceSet(const std::string& folder)
{
    TCanvas8 c(192, 96);
    // Index 4 is the sage, in the hair and robe of his walker (Townsfolk 4).
    constexpr int kSage = 4;
    uint8_t hair[8] = {cHair2, cHair1, cHair2, cHair3, cHair1, cLightGrey, cCloth4, cWood0};
    uint8_t cloth[8] = {cCloth2, cCloth1, cCloth2, cCloth3, cCloth4, cStone1, cLeaf1, cFire2};
    for (const THeroLook& look : kHeroLooks) {
        hair[look.Face] = look.Hair;
        cloth[look.Face] = look.Cloth;
    }
    for (int k = 0; k < 8; ++k) {
        // Each face is drawn in a cell of its own, so that the shoulders stop
        // at its edge; index 0 around the head stays transparent.
        TCanvas8 f(48, 48);
        f.Disc(24, 60, 22, cloth[k]);         // shoulders
        f.Fill(19, 30, 10, 10, cSkin);        // neck
        f.Disc(24, 22, 13, cSkin);            // face
        f.Disc(24, 14, 13, hair[k]);          // hair over the top of the head
        f.Fill(11, 20, 26, 2, cSkin);         // the brow below the fringe
        f.Fill(11, 22, 26, 12, cSkin);
        f.Disc(24, 26, 11, cSkin);
        f.Fill(18, 23, 3, 3, cBlack);         // eyes
        f.Fill(27, 23, 3, 3, cBlack);
        f.Fill(21, 31, 6 + k % 3, 1, cFire3); // a mouth of its own width
        if (k == kSage) {
            // An old man: bushy grey brows, lines under the eyes and a long
            // grey beard over the chin and the robe.
            f.Fill(16, 21, 6, 2, cLightGrey);
            f.Fill(26, 21, 6, 2, cLightGrey);
            f.Fill(17, 27, 4, 1, cStone1);
            f.Fill(27, 27, 4, 1, cStone1);
            for (int y = 29; y < 48; ++y) {
                const int half = y < 34 ? 11 - (34 - y) / 2 : 11 - (y - 34) * 2 / 3;
                for (int x = 24 - half; x < 24 + half; ++x)
                    f.Put(x, y, Hash(x, y, 4) % 6 == 0 ? cWhite : cLightGrey);
            }
            f.Fill(21, 32, 6, 1, cStone1);  // the mouth within the beard
        }
        c.Paste(f, (k % 4) * 48, (k / 4) * 48);
    }
    c.Write(folder + "FaceSet/Heroes.png");
    return "Heroes";
}

std::string MakePanorama(const std::string& folder)
{
    TCanvas8 c(160, 64);
    const uint8_t bands[] = {cWin3, cWater0, cWater1, cWater2, cWater2, cFoam};
    for (int y = 0; y < 64; ++y) {
        const int band = std::min(5, y * 6 / 64);
        for (int x = 0; x < 160; ++x) {
            // Dither the band edges so the gradient reads as one sky.
            const bool next = band < 5 && (y * 6) % 64 > 48 && Hash(x, y, 9) % 2 == 0;
            c.Put(x, y, bands[next ? band + 1 : band]);
        }
    }
    const struct {
        double X, Y, R;
    } puffs[] = {{24, 20, 7}, {33, 17, 9}, {43, 21, 6}, {98, 34, 6}, {107, 30, 8}, {116, 35, 5}, {140, 12, 4}};
    for (const auto& p : puffs) {
        c.Disc(p.X, p.Y + 1.5, p.R, cLightGrey);
        c.Disc(p.X, p.Y, p.R, cWhite);
    }
    c.Write(folder + "Panorama/Sky.png");
    return "Sky";
}

std::string MakeEmblemPicture(const std::string& folder)
{
    TCanvas8 c(64, 64);
    // A round shield with a star; index 0 outside the rim and in the star's
    // centre, so both the corners and a hole show what lies beneath.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            const double star = 12 - 9 * std::sin(5 * a);  // a point straight up
            if (r < 5)
                continue;
            if (r < star)
                c.Put(x, y, r < star - 3 ? cFire1 : cFire3);
            else if (r < 26)
                c.Put(x, y, cCloth1);
            else if (r < 31)
                c.Put(x, y, r < 28.5 ? cFrame0 : cFrame1);
        }
    c.Write(folder + "Picture/Emblem.png");
    return "Emblem";
}

std::string MakeGameOverPicture(const std::string& folder)
{
    TCanvas8 c(320, 240);
    // A night sky darkening upward in entries 200..231, a dim moon, the sword
    // stuck in the ground and the words below it.
    for (int k = 0; k < 32; ++k)
        c.Bitmap.Palette[static_cast<size_t>(200 + k)] = {static_cast<uint8_t>(4 + k), static_cast<uint8_t>(4 + k),
                                                         static_cast<uint8_t>(16 + 2 * k), 0};
    for (int y = 0; y < 240; ++y) c.Fill(0, y, 320, 1, static_cast<uint8_t>(200 + std::min(31, y * 32 / 240)));
    c.Disc(250, 50, 16, cLightGrey);
    c.Fill(0, 170, 320, 70, cStone1);
    c.Fill(157, 90, 6, 82, cLightGrey);   // blade
    c.Fill(145, 100, 30, 5, cWood0);      // guard
    c.Fill(157, 80, 6, 20, cWood0);       // grip
    c.Disc(160, 78, 5, cFire2);           // pommel
    PaintWords(c, "THE END", (320 - WordsWidth("THE END", 4)) / 2, 188, 4, cWhite);
    c.Write(folder + "GameOver/Fallen.png");
    return "Fallen";
}
