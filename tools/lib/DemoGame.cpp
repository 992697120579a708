#include "tools/lib/DemoGame.h"

#include <filesystem>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Files.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/MapBuilder.h"

namespace {

constexpr int32_t kMapWidth = 20;
constexpr int32_t kMapHeight = 15;

void FillDemoDataBase(TVyrDataBase& db, const std::string& tileset, const std::string& charSet,
                      const std::string& faceSet, const std::string& title, const std::string& tune) {
    TVyrSystem& system = *db.System;
    system.TitleGraphic = title;
    system.SystemGraphic = kDemoSystemName;
    system.System2Graphic = kDemoSystem2Name;
    system.TitleMusic.Name = tune;
    system.PartyCount = 1;
    system.Party = {1, 0};  // hero 1, 16 bits little-endian
    system.BattleTestParty.GetOrCreate(1)->Hero = 1;

    TVyrVocabulary& words = *db.Vocabulary;
    words.NewGame = "New Game";
    words.Continue = "Continue";
    words.Quit = "Quit";
    words.Level = "Level";
    words.Hp = "HP";
    words.Sp = "SP";
    words.Currency = "G";
    words.MenuItem = "Item";
    words.MenuSkill = "Skill";
    words.MenuEquipment = "Equip";
    words.MenuSave = "Save";
    words.MenuQuit = "Quit";
    words.Victory = "Victory!";
    words.Defeat = "The party has fallen.";

    TVyrPlayerItem& hero = *db.Player->ItemAt(0);
    hero.Name = "Aren";
    hero.Title = "Wanderer";
    hero.CharSheet = charSet;
    hero.CharIndex = 0;
    hero.FaceSheet = faceSet;
    hero.FaceIndex = 2;
    hero.MaxLevel = 50;

    TVyrChipSetItem& meadow = *db.ChipSet->ItemAt(0);
    meadow.Name = "Meadow";
    meadow.SheetName = tileset;
}

// The meadow of the sample screen: a pond with deep water, a dirt road, a
// sand patch, a plank bridge, flowers, trees, rocks and bushes.
void FillDemoMap(TVyrMap& map, const std::string& sky) {
    map.Clear();
    map.TileSetId = 1;
    map.ParallaxEnabled = 1;  // a drifting sky wherever the map leaves it open
    map.ParallaxName = sky;
    map.ParallaxHorizontalScroll = 1;
    map.ParallaxHorizontalAutoScroll = 1;
    map.ParallaxHorizontalSpeed = 3;
    SetMapSize(map, kMapWidth, kMapHeight);
    for (int32_t y = 0; y < kMapHeight; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x) map.LowerLayer.SetTile(x, y, 4000);
    auto paint = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) {
        map.LowerLayer.PenTile = tile;
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) map.LowerLayer.UpdateAutoTileArea(x, y);
    };
    paint(12, 1, 6, 4, 0);
    paint(14, 2, 2, 1, 2000);
    paint(0, 7, 20, 2, 4050);
    paint(3, 2, 4, 3, 4100);
    for (int32_t x = 7; x < 11; ++x) map.LowerLayer.SetTile(x, 3, 5002);
    map.LowerLayer.SetTile(9, 12, 3000);
    map.LowerLayer.SetTile(10, 12, 3050);
    const struct {
        int32_t X, Y, Upper;
    } props[] = {{1, 1, 3}, {2, 1, 6}, {1, 4, 9}, {9, 10, 2}, {18, 6, 3}, {18, 10, 4}, {0, 12, 3}, {6, 11, 5}, {15, 11, 12}};
    for (const auto& p : props) map.UpperLayer.SetTile(p.X, p.Y, static_cast<uint16_t>(10000 + p.Upper));
}

}  // namespace

void WriteDemoGame(const std::string& gameFolder, const std::string& packageFolder) {
    const std::string game = IncludeTrailingPathDelimiter(gameFolder);
    const std::string package = IncludeTrailingPathDelimiter(packageFolder);
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(package);

    const std::string tileset = MakeTileset(package);
    const std::string charSet = MakeCharSet(package);
    MakeSystem(package);
    MakeAnimationPicture(package);
    const std::string sky = MakePanorama(package);
    MakeEmblemPicture(package);
    // The heroes' faces are loaded with the party at every reset: the game
    // carries them itself, so it also plays without the runtime package.
    const std::string faceSet = MakeFaceSet(game);
    const std::string title = MakeTitlePicture(game);
    const std::string tune = MakeTitleTune(game);

    TGameBuilder builder;
    FillDemoDataBase(builder.DataBase, tileset, charSet, faceSet, title, tune);
    builder.WriteGame(game);

    TVyrMapTree tree;
    AddMapTreeRow(tree, 1, "Meadow", 0);
    tree.StartPosition.MapId[0] = 1;
    tree.StartPosition.X[0] = 9;
    tree.StartPosition.Y[0] = 7;
    WriteMapTree(game, tree);

    TVyrMap map;
    FillDemoMap(map, sky);
    WriteMap(game, 1, map);

    TIniFile ini(game + "VORN_RT.ini");
    ini.WriteString("VORN_RT", "GameTitle", kDemoGameTitle);
}

void WriteRuntimePackageSetting(const std::string& configFolder, const std::string& packageFolder) {
    // The runtime is started from anywhere: a folder relative to where the
    // demo was written would be looked for in the wrong place.
    const std::string absolute = std::filesystem::absolute(packageFolder).lexically_normal().string();
    TIniFile registry(RegistryFileIn(configFolder));
    registry.WriteString(RegistryKey, "RuntimePackagePath", IncludeTrailingPathDelimiter(absolute));
}
