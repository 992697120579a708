// Draws a sample screen with the renderers and writes it as a PPM image: a
// tile map (water, autotiles, lower and upper tiles), walking characters, a
// message window with Latin and double-byte text, gauges and a timer, and a
// battle animation frame. Every picture is generated here, written into a
// temporary game folder and loaded through the renderers' own load paths.
//
//   vorn_samplescreen [out.ppm]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/platform/TextCodec.h"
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
    void Write(const std::string& path) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TMemoryStream out;
        WritePng(Bitmap, out);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.Memory()), static_cast<std::streamsize>(out.GetSize()));
    }
};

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

std::string MakeTileset(const std::string& folder)
{
    TCanvas8 c(ChipSetWidth, ChipSetHeight);
    // Water: three frames side by side (16 pixels apart), shore cells lighter.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 96; ++x) {
            const int frame = (x / 16) % 3;
            const bool deep = y >= 96;
            const int wave = (x % 16 + 2 * frame + (y % 8) * 3) % 16;
            uint8_t v = deep ? cWater3 : (wave < 2 ? cWater2 : wave < 9 ? cWater1 : cWater0);
            if (!deep && y < 64 && (y % 16 < 2 || x % 16 < 2))
                v = cFoam;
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
    // Lower tiles: floors of a few kinds.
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
                c.Put(x0 + x, y0 + y, v);
            }
    }
    // Upper tiles: tile 0 stays empty; then trees, rocks and bushes.
    for (int n = 1; n < 144; ++n) {
        const TChipCell cell = UpperTileCell(n);
        Tree(c, ChipCellX(cell) * 8, ChipCellY(cell) * 8, n % 3);
    }
    c.Write(folder + "ChipSet/Meadow.png");
    return "Meadow";
}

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

std::string MakeCharSet(const std::string& folder)
{
    TCanvas8 c(CharSetWidth, CharSetHeight);
    const uint8_t hair[8] = {cHair0, cHair1, cHair2, cHair3, cHair1, cHair0, cHair3, cHair2};
    const uint8_t cloth[8] = {cCloth0, cCloth1, cCloth2, cCloth3, cCloth4, cCloth2, cCloth0, cCloth1};
    for (int ch = 0; ch < 8; ++ch)
        for (int dir = 0; dir < 4; ++dir)
            for (int p = 0; p < 3; ++p)
                Walker(c, (ch % 4) * 72 + p * 24, (ch / 4) * 128 + dir * 32, dir, p, hair[ch], cloth[ch]);
    c.Write(folder + "CharSet/Townsfolk.png");
    return "Townsfolk";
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
    // Comparison arrows: 4 kinds x 4 frames.
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 4; ++f)
            c.Disc(128 + 8 * f + 4, 8 * k + 4, 2 + f % 2, k == 0 ? cGrass2 : k == 1 ? cGauge1 : cWhite);
    c.Put(0, 32, cBlack);   // screen clear colour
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
    for (int f = 0; f < 3; ++f) {
        s.Disc(16 * f + 8, 8, 3 + f, cFire1);
        s.Disc(16 * f + 8, 24, 5 - f, cCloth4);
    }
    for (int row : {32, 48, 64}) {
        const uint8_t fill = row == 48 ? cCloth1 : cGauge1;
        s.Fill(2, row + 5, 14, 6, cGauge0);
        s.Fill(16, row + 5, 16, 6, cGauge0);
        s.Fill(32, row + 5, 14, 6, cGauge0);
        s.Fill(48, row + 6, 16, 4, fill);
        s.Fill(64, row + 6, 16, 4, cGauge2);
    }
    for (int d = 0; d < 10; ++d)
        for (int i = 0; i < 15; ++i)
            if (digits[d][i] == '1')
                s.Fill(8 * d + 1 + (i % 3) * 2, 80 + 3 + (i / 3) * 2, 2, 2, cHair2);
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

// ---- Output -------------------------------------------------------------------

void WritePpm(const TNimbraBoard& board, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << board.Width() << " " << board.Height() << "\n255\n";
    for (int y = 0; y < board.Height(); ++y)
        for (int x = 0; x < board.Width(); ++x) {
            const uint16_t p = board.ScanLine(y)[x];
            const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            const char rgb[3] = {static_cast<char>(r << 3 | r >> 2), static_cast<char>(g << 2 | g >> 4),
                                 static_cast<char>(b << 3 | b >> 2)};
            out.write(rgb, 3);
        }
    if (!out)
        throw EVornError("Cannot write " + path);
}

std::string Cp932(const char* utf8)
{
    std::string out;
    if (!Utf8ToCp932(utf8, out))
        throw EVornError("Text cannot be converted to code page 932");
    return out;
}

struct TTempGame {
    std::string Path;
    TTempGame()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorn-sample-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw EVornError("Cannot make a temporary game folder");
        Path = pattern + "/";
    }
    ~TTempGame()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

void DrawSample(const std::string& outPath)
{
    TTempGame game;
    SetGamePath(game.Path);
    const std::string tilesetName = MakeTileset(game.Path);
    const std::string charSetName = MakeCharSet(game.Path);
    MakeSystem(game.Path);
    const std::string burstName = MakeAnimationPicture(game.Path);

    TNimbraBoard screen;
    screen.SetSize(320, 240);

    // The map with its tileset graphic and character cache.
    TVyrChipSet tilesets;
    tilesets.GetOrCreate(1)->SheetName = tilesetName;
    auto chipOwned = std::make_unique<TVyrChipSetGraphic>();
    auto charOwned = std::make_unique<TVyrCharSetGraphic>();
    TVyrChipSetGraphic& chips = *chipOwned;
    TVyrCharSetGraphic& chars = *charOwned;
    chips.Tilesets = &tilesets;
    TVyrMap map(1, std::move(chipOwned), std::move(charOwned));
    map.Width = 20;
    map.Height = 15;
    map.LowerLayer.Resize(20, 15);
    map.UpperLayer.Resize(20, 15);
    chips.BindChipSet(1);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            map.LowerLayer.SetTile(x, y, 4000);  // meadow
    auto paint = [&](int x0, int y0, int w, int h, uint16_t tile) {
        map.LowerLayer.PenTile = tile;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                map.LowerLayer.UpdateAutoTileArea(x, y);
    };
    paint(12, 1, 6, 4, 0);      // a pond
    paint(14, 2, 2, 1, 2000);   // with deep water
    paint(0, 7, 20, 2, 4050);   // a dirt road
    paint(3, 2, 4, 3, 4100);    // a sand patch
    for (int x = 7; x < 11; ++x)
        map.LowerLayer.SetTile(x, 3, static_cast<uint16_t>(5002));  // a plank bridge of lower tiles
    map.LowerLayer.SetTile(9, 12, 3000);
    map.LowerLayer.SetTile(10, 12, 3050);
    const struct {
        int X, Y, Upper;
    } props[] = {{1, 1, 3}, {2, 1, 6}, {1, 4, 9}, {9, 10, 2}, {18, 6, 3}, {18, 10, 4}, {0, 12, 3}, {6, 11, 5}, {15, 11, 12}};
    for (const auto& p : props)
        map.UpperLayer.SetTile(p.X, p.Y, static_cast<uint16_t>(10000 + p.Upper));

    chips.SetColorKey(false);
    const int anim = 30;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            chips.DrawTile(screen, x * 16, y * 16, 16, false, map.LowerLayer.GetTile(x, y), anim);
    chips.SetColorKey(true);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            chips.DrawTile(screen, x * 16, y * 16, 16, false, map.UpperLayer.GetTile(x, y), anim);

    // Walkers on the road, one half hidden in a bush, one greyed.
    const int32_t sheet = map.CharSetGraphic->Acquire(charSetName, false);
    chars.ColorKey = true;
    const struct {
        int X, Bottom, Char, Dir, Pattern, Bush;
        bool Grey;
    } walkers[] = {{40, 136, 0, 1, 0, 0, false}, {72, 138, 1, 2, 1, 0, false}, {104, 132, 2, 3, 2, 0, false},
                   {152, 128, 4, 2, 1, 2, false}, {232, 140, 5, 0, 1, 0, false}, {280, 136, 7, 2, 3, 0, true}};
    for (const auto& w : walkers) {
        chars.Grey = w.Grey;
        chars.Draw(screen, w.X, w.Bottom, sheet, w.Char, w.Dir, w.Pattern, w.Bush, 0);
    }
    chars.Grey = false;

    // A battle animation frame over the pond.
    TVyrAnimationItem burst;
    burst.SheetName = burstName;
    auto addCell = [&](int index, int x, int y, int zoom, int transparency) {
        TVyrAnimationCellItem& c = *burst.Frames.GetItem(0)->Cells.Add();
        c.CellIndex = index;
        c.X = x;
        c.Y = y;
        c.Zoom = zoom;
        c.Transparency = transparency;
    };
    addCell(4, 0, 0, 100, 40);
    addCell(2, -28, 10, 60, 0);
    addCell(1, 30, -12, 50, 0);
    TVyrAnimationGraphic player;
    player.SetAnimation(&burst, 0, false);
    player.DrawFrame(screen, 240, 48, 0, false);

    // The message window with Latin and double-byte text.
    TVyrSystemGraphic sys;
    sys.Load("Skin", "Gauges", "");
    sys.SetFont(0);
    sys.Screen = &screen;
    TNimbraSheet window;
    window.SetSize(320, 80);
    window.Palette = sys.System.Palette;
    window.UpdateColorTable();
    sys.DrawWindow(window, 0, 0, 320, 80);
    sys.DrawText(window, 12, 6, "Welcome to the meadow, traveller! $A$B", 0);
    sys.DrawText(window, 12, 22, Cp932("ようこそ、旅の方。草原の村へ！"), 1);
    sys.DrawText(window, 12, 38, Cp932("ＨＰ") + " 120/150  " + Cp932("魔力") + " 45  $c$d$e", 2);
    sys.DrawText(window, 12, 54, "Gold 1234 $$  Item: Herb x3", 4);
    sys.DrawCursor(window, Bounds(6, 52, 140, 18), 0);
    window.Transparent = true;
    screen.DrawSheet(0, 160, window, window.GetBounds());

    sys.DrawTimer(262, 4, 3750);
    sys.DrawGauge(24, 4, 30, 0);
    sys.DrawGauge(24, 20, 12, 1);
    sys.DrawBigNumber(80, 4, 9876);
    sys.DrawSystem2AnimA(120, 4, 20);
    sys.DrawDownArrow(152, 228);

    WritePpm(screen, outPath);
    SetGamePath("");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string out = argc > 1 ? argv[1] : "sample.ppm";
    try {
        DrawSample(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorn_samplescreen: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
