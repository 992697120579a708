/*
 * Composes one 320 x 240 picture out of the runtime's own drawing classes, with no game running.
 * The art is first generated into the game folder, then loaded back and painted from back to
 * front: sky, lower tiles, upper tiles, walkers, battle animation, pictures, fog, and at last the
 * message window, face and gauges. One screen record supplies the tone, shake and weather, and is
 * the process's screen record during the drawing. Sheets that take the tone are changed before
 * they are drawn.
 */
#include "tools/lib/SampleScreen.h"

#include <memory>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/TextCodec.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/MapBuilder.h"

namespace {

std::string Cp932(const char* utf8)
{
    std::string out;
    // Text that does not convert raises an error, so a sample with missing words is never drawn.
    if (!Utf8ToCp932(utf8, out))
        throw EVornError("Text cannot be converted to code page 932");
    return out;
}

// The pictures read the screen's flash and shake through the process's
// screen record: this one while the sample is drawn.
class TScreenRecordScope {
public:
    // The earlier pointer is kept and put back by the destructor, also when drawing throws.
    // Copying is deleted because two copies would restore it twice.
    explicit TScreenRecordScope(TVyrgScreen& screen) : saved_(VyrgScreen) { VyrgScreen = &screen; }
    ~TScreenRecordScope() { VyrgScreen = saved_; }
    TScreenRecordScope(const TScreenRecordScope&) = delete;
    TScreenRecordScope& operator=(const TScreenRecordScope&) = delete;

private:
    TVyrgScreen* saved_;
};

}  // namespace

void DrawSampleScreen(TNimbraBoard& screen, const std::string& gameFolder)
{
    // The game path stays set after the return. The folder is read back from GamePath, so the art
    // is written to the same place the loaders search.
    SetGamePath(gameFolder);
    const std::string folder = GamePath();
    const std::string tilesetName = MakeTileset(folder);
    const std::string charSetName = MakeCharSet(folder);
    MakeSystem(folder);
    const std::string burstName = MakeAnimationPicture(folder);
    const std::string faceSetName = MakeFaceSet(folder);
    const std::string skyName = MakePanorama(folder);
    const std::string emblemName = MakeEmblemPicture(folder);
    // This is 20 x 15 tiles of 16 pixels, the size of the map below.
    screen.SetSize(320, 240);

    // The screen effects: a warm evening tone and a light fog.
    TVyrgScreen effects;
    // Declared before the scope, so the record outlives the time in which the process pointer
    // refers to it.
    TScreenRecordScope scope(effects);
    effects.SetTone(110, 100, 90, 100, 0);
    effects.SetWeather(TVyrgScreen::weatherFog, 0);

    // The map with its tileset graphic and character cache.
    TVyrChipSet tilesets;
    tilesets.GetOrCreate(1)->SheetName = tilesetName;
    auto chipOwned = std::make_unique<TVyrChipSetGraphic>();
    auto charOwned = std::make_unique<TVyrCharSetGraphic>();
    // These references are taken before ownership moves into the map, and stay good as long as the
    // map lives.
    TVyrChipSetGraphic& chips = *chipOwned;
    TVyrCharSetGraphic& chars = *charOwned;
    chips.Tilesets = &tilesets;
    TVyrMap map(1, std::move(chipOwned), std::move(charOwned));
    // The id matches the tileset row made above, and the table has to be attached before the bind
    // can look it up.
    chips.BindChipSet(1);
    LayGround(map, 20, 15, 4000);  // meadow
    auto paint = [&](int x0, int y0, int w, int h, uint16_t tile) { PaintLower(map, x0, y0, w, h, tile); };
    paint(12, 2, 6, 3, 0);      // a pond
    // The deep water lies inside the pond's columns 12 to 17 and rows 2 to 4, so it is painted
    // after the pond, which would otherwise cover it.
    paint(14, 3, 2, 1, 2000);   // with deep water
    paint(0, 7, 20, 2, 4050);   // a dirt road
    paint(3, 2, 4, 3, 4100);    // a sand patch
    for (int x = 7; x < 11; ++x)
        map.LowerLayer.SetTile(x, 3, static_cast<uint16_t>(5002));  // a plank bridge of lower tiles
    map.LowerLayer.SetTile(9, 12, 3000);
    map.LowerLayer.SetTile(10, 12, 3050);
    const struct {
        int X, Y, Upper;
    } props[] = {{1, 2, 3}, {2, 2, 6}, {1, 4, 9}, {9, 10, 2}, {18, 6, 3}, {18, 10, 4}, {0, 12, 3}, {6, 11, 5}, {15, 11, 12}};
    for (const auto& p : props)
        map.UpperLayer.SetTile(p.X, p.Y, static_cast<uint16_t>(10000 + p.Upper));

    // The parallax sky, scrolled a little by its own drift, behind the open
    // rows at the top of the map.
    TVyrgPanorama sky;
    sky.SetUp(skyName, true, true, true, true, false, false, false, false, true, 3, 0, 20, 15);
    sky.LoadImage();
    sky.SetScrollX(40 * 32);
    // Twelve steps of drift, so the picture shows the sky in motion rather than at its starting
    // offset.
    for (int frame = 0; frame < 12; ++frame)
        sky.AutoScroll();
    effects.ApplyToneAndFlash(sky.Sheet);
    for (int y = 0; y < TSampleLayout::SkyRows; ++y)
        for (int x = 0; x < 20; ++x)
            sky.Draw(screen, x * 16, y * 16, effects.ShakeX, effects.ShakeY);

    // The lower layer is drawn without the color key and the upper one with it, so that the ground
    // shows through around the upper tiles.
    chips.SetColorKey(false);
    effects.ApplyToneAndFlash(chips.Sheet);
    const int anim = 30;
    // Lower tiles begin beneath the sky rows, as they would hide the panorama. The upper layer
    // covers all 15 rows and may stand in front of the sky.
    for (int y = TSampleLayout::SkyRows; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            chips.DrawTile(screen, x * 16, y * 16, 16, false, map.LowerLayer.GetTile(x, y), anim);
    chips.SetColorKey(true);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            chips.DrawTile(screen, x * 16, y * 16, 16, false, map.UpperLayer.GetTile(x, y), anim);

    // Walkers on the road, one half hidden in a bush, one greyed.
    const int32_t sheet = map.CharSetGraphic->Acquire(charSetName, false);
    chars.ColorKey = true;
    effects.ApplyToneAndFlash(*chars.GetSheet(sheet));
    const struct {
        int X, Bottom, Char, Dir, Pattern, Bush;
        bool Grey;
    } walkers[] = {{40, 136, 0, 1, 0, 0, false}, {72, 138, 1, 2, 1, 0, false}, {104, 132, 2, 3, 2, 0, false},
                   {152, 128, 4, 2, 1, 2, false}, {232, 140, 5, 0, 1, 0, false}, {280, 136, 7, 2, 3, 0, true}};
    for (const auto& w : walkers) {
        // Grey is a state of the shared graphic, not an argument of Draw, so it is set anew for
        // each walker and cleared after the loop.
        chars.Grey = w.Grey;
        chars.Draw(screen, w.X, w.Bottom, sheet, w.Char, w.Dir, w.Pattern, w.Bush, 0);
    }
    chars.Grey = false;

    // A battle animation frame over the pond.
    TVyrAnimationItem burst;
    burst.SheetName = burstName;
    // Cells are added to frame 0, the one drawn below.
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
    // The pond covers pixels 192 to 288 across and 32 to 80 down, so (240, 56) is its center.
    player.DrawFrame(screen, 240, 56, 0, false);

    // Two pictures: one turning, one whose lower half is more transparent;
    // then the fog over the whole map.
    TVyrgPicture pictures;
    TVyrgPictureItem& turning = pictures.ById(1);
    turning.Show(emblemName, TSampleLayout::RotatingPicture.X, TSampleLayout::RotatingPicture.Y, false, 100, 0, 0,
                 true, 100, 100, 100, 100, TVyrgPictureItem::effectRotation, 3);
    pictures.ById(2).Show(emblemName, TSampleLayout::FadingPicture.X, TSampleLayout::FadingPicture.Y, false, 100, 0,
                          65, true, 100, 100, 100, 100, TVyrgPictureItem::effectNone, 0);
    // Five updates carry the rotation forward, so the first picture is caught partway through its
    // turn.
    for (int frame = 0; frame < 5; ++frame)
        pictures.UpdateAll();
    pictures.DrawAll(screen);
    // The fog comes before the window and gauges, which therefore stay clear of it.
    effects.DrawWeather(screen);

    // The message window with Latin and double-byte text.
    TVyrSystemGraphic sys;
    sys.Load("Skin", "Gauges", "");
    sys.SetFont(0);
    // The timer, gauge and number calls at the end take no target, so the screen is given here.
    // The window and text calls name their sheet themselves.
    sys.Screen = &screen;
    TNimbraSheet window;
    window.SetSize(320, 80);
    // The window sheet takes the skin's palette before anything is drawn on it, and its color
    // table is rebuilt to match.
    window.Palette = sys.System.Palette;
    window.UpdateColorTable();
    sys.DrawWindow(window, 0, 0, 320, 80);
    sys.DrawText(window, 12, 6, "Welcome to the meadow, traveller! $A$B", 0);
    sys.DrawText(window, 12, 22, Cp932("ようこそ、旅の方。草原の村へ！"), 1);
    sys.DrawText(window, 12, 38, Cp932("ＨＰ") + " 120/150  " + Cp932("魔力") + " 45  $c$d$e", 2);
    sys.DrawText(window, 12, 54, "Gold 1234 $$  Item: Herb x3", 4);
    // The text lines are 16 pixels apart, and this cursor, from 52 to 70, frames the last one at
    // 54.
    sys.DrawCursor(window, Bounds(6, 52, 140, 18), 0);
    window.Transparent = true;
    // At 80 pixels high, the window placed at 160 ends exactly at the screen's bottom edge.
    screen.DrawSheet(0, 160, window, window.GetBounds());
    TNimbraSheet face;
    face.Transparent = true;
    LoadFaceCell(face, faceSetName, 2);
    // The face goes straight onto the screen after the window, so it lies on top where the two
    // overlap.
    screen.DrawSheet(TSampleLayout::Face.X, TSampleLayout::Face.Y, face, face.GetBounds());

    sys.DrawTimer(262, 4, 3750);
    sys.DrawGauge(24, 4, 30, 0);
    sys.DrawGauge(24, 20, 12, 1);
    sys.DrawBigNumber(80, 4, 9876);
    sys.DrawSystem2AnimA(120, 4, 20);
    sys.DrawDownArrow(152, 228);
}

