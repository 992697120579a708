/*
 * Writes a small game that needs no runtime package, with two databases saved from one object. The
 * pictures are made first, because the database stores the names their makers return; then come
 * the databases, the map tree, the map and the ini. The builder only lends its database here: its
 * own writer would save a single file under the usual name.
 */
#include "tools/lib/FontKit.h"

#include <filesystem>
#include <fstream>

#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/AtomicFile.h"
#include "VORN_RT/platform/core/Files.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/MapBuilder.h"

void WriteFontKit(const std::string& folder) {
    const std::string kit = IncludeTrailingPathDelimiter(folder);
    std::filesystem::create_directories(kit);
    const std::string tileset = MakeTileset(kit);
    const std::string charSet = MakeCharSet(kit);
    MakeSystem(kit);
    const std::string title = MakeTitlePicture(kit);

    TGameBuilder builder;
    TVyrDataBase& db = builder.DataBase;
    TVyrSystem& system = *db.System;
    system.TitleGraphic = title;
    system.SystemGraphic = kDemoSystemName;
    system.System2Graphic = kDemoSystem2Name;
    system.PartyCount = 1;
    system.Party = {1, 0};  // hero 1, 16 bits little-endian
    // The title's choices in Latin letters and in double-byte kana, whose
    // strokes differ most between the two kinds of face.
    db.Vocabulary->NewGame = "New Game \x82\xCD\x82\xB6\x82\xDF";
    db.Vocabulary->Continue = "Continue";
    db.Vocabulary->Quit = "Quit";
    TVyrPlayerItem& hero = *db.Player->ItemAt(0);
    hero.Name = "Kit";
    hero.CharSheet = charSet;
    db.ChipSet->ItemAt(0)->Name = "Meadow";
    db.ChipSet->ItemAt(0)->SheetName = tileset;

    for (int font : {0, 1}) {
        // The system record belongs to db, so this assignment is what makes the second pass's
        // bytes differ from the first.
        system.Font = font;
        const std::vector<uint8_t> bytes = DataBaseBytes(db);
        ReplaceFileAtomically(kit + (font == 0 ? kFontKitDataBase1 : kFontKitDataBase2),
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    TVyrMapTree tree;
    AddMapTreeRow(tree, 1, "Meadow", 0);
    // The start's map id has to match the tree row above and the number the map is written under;
    // tile (4, 4) lies inside its 20 by 15 tiles.
    tree.StartPosition.MapId[0] = 1;
    tree.StartPosition.X[0] = 4;
    tree.StartPosition.Y[0] = 4;
    WriteMapTree(kit, tree);
    TVyrMap map;
    map.Clear();
    map.TileSetId = 1;
    SetMapSize(map, 20, 15);
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) map.LowerLayer.SetTile(x, y, 5000);
    WriteMap(kit, 1, map);

    TIniFile ini(kit + "VORN_RT.ini");
    ini.WriteBool("VORN_RT", "FullPackageFlag", true);
    ini.WriteString("VORN_RT", "GameTitle", kFontKitTitle);
}
