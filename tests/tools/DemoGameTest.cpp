#include "tools/lib/DemoGame.h"

#include <gtest/gtest.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/media/MidiPlay.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/Ini.h"
#include "support/TempFolder.h"
#include "tools/lib/DemoArt.h"

namespace {

using DemoGame = TempFolderTest;

TEST_F(DemoGame, LoadsThroughTheRuntimeLoadersWithItsPicturesInGameAndPackage) {
    const std::string game = (folder_ / "Demo").string() + "/";
    const std::string package = (folder_ / "RTP").string() + "/";
    const std::string config = (folder_ / "config").string() + "/";
    WriteDemoGame(game, package);
    WriteRuntimePackageSetting(config, package);

    TVyrDataBase db;
    db.LoadFromFile(game + kDataBaseFileName);
    EXPECT_EQ(db.System->TitleGraphic, "Dawn");
    EXPECT_EQ(db.System->TitleMusic.Name, "Dawn");
    EXPECT_EQ(db.System->GetPartyMember(0), 1);
    EXPECT_EQ(db.Player->ItemAt(0)->Name, "Aren");
    EXPECT_EQ(db.Vocabulary->NewGame, "New Game");
    EXPECT_EQ(db.ChipSet->ItemAt(0)->SheetName, "Meadow");

    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    EXPECT_EQ(tree.StartPosition.MapOf(0), 1);
    TVyrMap map;
    map.LoadByID(1, game);
    EXPECT_EQ(map.Width, 20);
    EXPECT_EQ(map.Height, 15);
    EXPECT_EQ(map.TileSetId, 1);
    EXPECT_EQ(map.ParallaxName, "Sky");
    EXPECT_EQ(db.Player->ItemAt(0)->FaceSheet, "Heroes");

    EXPECT_EQ(TIniFile(game + "VORN_RT.ini").ReadString("VORN_RT", "GameTitle", ""), kDemoGameTitle);
    EXPECT_EQ(TIniFile(RegistryFileIn(config)).ReadString(RegistryKey, "RuntimePackagePath", ""), package);

    const struct {
        std::string Base, Folder, Name;
        int Width, Height;
    } pictures[] = {{game, "Title", "Dawn", 320, 240},          {package, "ChipSet", "Meadow", 480, 256},
                    {package, "CharSet", "Townsfolk", 288, 256}, {package, "System", kDemoSystemName, 160, 80},
                    {package, "System2", kDemoSystem2Name, 80, 96},
                    {game, "FaceSet", "Heroes", 192, 96},     {package, "Panorama", "Sky", 160, 64},
                    {package, "Picture", "Emblem", 64, 64}};
    for (const auto& p : pictures) {
        TBitmap bitmap;
        LoadImageFile(bitmap, p.Base + p.Folder + "/" + p.Name + ".png");
        EXPECT_EQ(bitmap.Width(), p.Width) << p.Name;
        EXPECT_EQ(bitmap.Height(), p.Height) << p.Name;
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit) << p.Name;
    }
}

TEST(DemoTune, IsAStandardMidiFileThatLoopsFromItsStart) {
    const std::vector<uint8_t> tune = TitleTuneBytes();
    TMidiSong song;
    ReadMidiFile(tune.data(), tune.size(), song);
    EXPECT_EQ(song.division, 480);
    EXPECT_GT(song.events.Count(), 300);
    EXPECT_EQ(song.loopTime, 0);
    EXPECT_EQ(song.endTime, 16 * 4 * 480);  // sixteen bars of four beats
}

}  // namespace
