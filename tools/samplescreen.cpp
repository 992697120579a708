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
#include "tools/lib/DemoArt.h"

namespace {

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
