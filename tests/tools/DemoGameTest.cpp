#include "tools/lib/DemoGame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/data/VD_Monster.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/MidiPlay.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/Ini.h"
#include "support/TempFolder.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/MapBuilder.h"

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

// Every enemy has a picture of its own, not another's recoloured, and the
// storm's troop meets the storm wisp.
TEST_F(DemoGame, EachEnemyHasAPictureOfItsOwn) {
    const std::string game = (folder_ / "Demo").string() + "/";
    const std::string package = (folder_ / "RTP").string() + "/";
    WriteDemoGame(game, package);
    TVyrDataBase db;
    db.LoadFromFile(game + kDataBaseFileName);
    std::set<std::string> pictures;
    for (int32_t i = 0; i < db.Monster->Count(); ++i) {
        const TVyrMonsterItem& monster = *db.Monster->ItemAt(i);
        EXPECT_TRUE(pictures.insert(monster.Picture).second) << monster.Name << " shares " << monster.Picture;
        TBitmap bitmap;
        LoadImageFile(bitmap, package + "Monster/" + monster.Picture + ".png");
        EXPECT_GT(bitmap.Width(), 0) << monster.Name;
    }
    EXPECT_EQ(pictures.size(), 6u);
    const TVyrMonGroupItem& storm = *db.MonGroup->Find(kDemoStormTroop);
    ASSERT_EQ(storm.Members.Count(), 1);
    EXPECT_EQ(db.Monster->Find(storm.Members.ItemAt(0)->Monster)->Name, "Storm Wisp");
}

TEST_F(DemoGame, RuntimePackageSettingIsAbsoluteWhenGivenARelativeFolder) {
    // Written from one folder, read by a runtime started from another.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    WriteRuntimePackageSetting("config", "demo/RTP");
    ASSERT_EQ(chdir(old), 0);
    const std::string setting =
        TIniFile(RegistryFileIn((folder_ / "config").string())).ReadString(RegistryKey, "RuntimePackagePath", "");
    EXPECT_EQ(setting, (std::filesystem::canonical(folder_) / "demo/RTP").string() + "/");
}

// The demo's maps read back from the written game, each with its id.
class DemoMaps : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        game = (folder_ / "Demo").string() + "/";
        WriteDemoGame(game, (folder_ / "RTP").string() + "/");
        tree.LoadFromGameFolder(game);
        for (int32_t i = 0; i < tree.Count(); ++i) {
            const int32_t id = tree.ItemAt(i)->Id;
            if (id <= 0) continue;
            maps.emplace_back(id, std::make_unique<TVyrMap>());
            maps.back().second->LoadByID(id, game);
        }
        ASSERT_EQ(maps.size(), 4u);
    }
    std::string game;
    TVyrMapTree tree;
    std::vector<std::pair<int32_t, std::unique_ptr<TVyrMap>>> maps;
};

// Every page that shows a figure shows the figure of its own kind: objects
// and creatures from the things' sheets or as a tile of their own, people
// from the townsfolk (none of them Aren's figure 0, the lamplighter not
// Mira's 3).
TEST_F(DemoMaps, EveryEventShowsAFigureOfItsOwnKind) {
    const struct {
        int32_t Map, Event, Page;  // page 0: every page
        std::string Sheet;
        int32_t Index;
        const char* What;
    } figures[] = {
        {1, kDemoVillager, 0, kDemoCharSetName, 1, "villager"},
        {1, kDemoGuard, 0, kDemoCharSetName, 2, "guard"},
        {1, kDemoLamp, 1, kDemoThingsName, dtLampDark, "dark lamp"},
        {1, kDemoLamp, 2, kDemoThingsName, dtLampLit, "lit lamp"},
        {1, kDemoLamplighter, 0, kDemoCharSetName, 7, "lamplighter"},
        {1, kDemoSage, 0, kDemoCharSetName, 4, "sage"},
        {1, kDemoSign, 0, kDemoThingsName, dtSign, "signpost"},
        {1, kDemoBrambles, 0, kDemoThingsName, dtBrambles, "bramble bush"},
        {1, kDemoSlimeEvent, 0, kDemoThingsName, dtSlime, "slime"},
        {1, kDemoShopkeeper, 0, kDemoCharSetName, 5, "shopkeeper"},
        {1, kDemoGuestBook, 0, kDemoThingsName, dtBook, "book on its lectern"},
        {1, kDemoInnkeeper, 0, kDemoCharSetName, 6, "innkeeper"},
        {1, kDemoIdol, 0, kDemoThingsName, dtIdol, "stone idol"},
        {kDemoGroveMap, kDemoGroveDeer, 0, kDemoThingsName, dtDeer, "deer"},
        {kDemoGroveMap, kDemoGrovePath, 0, kDemoTravelName, dvWayStone, "way-back stone"},
        // Things shown as an upper tile: no sheet, the tile's index.
        {1, kDemoCrate, 0, "", kDemoCrateTile, "crate"},
        {1, kDemoChest, 1, "", kDemoChestTile, "shut chest"},
        {1, kDemoChest, 2, "", kDemoChestOpenTile, "open chest"},
    };
    std::vector<bool> seen(std::size(figures), false);
    for (const auto& [id, map] : maps)
        for (int32_t e = 0; e < map->Events.Count(); ++e) {
            const TVyrEventItem& event = *map->Events.ItemAt(e);
            for (int32_t p = 0; p < event.Pages.Count(); ++p) {
                const TVyrEventPageItem& page = *event.Pages.ItemAt(p);
                if (page.GraphicName.empty() && page.GraphicIndex == 0) continue;  // nothing shown
                SCOPED_TRACE(testing::Message() << "map " << id << " event " << event.Id << " (" << event.Name
                                                << ") page " << p + 1);
                bool listed = false;
                for (size_t f = 0; f < std::size(figures); ++f) {
                    const auto& want = figures[f];
                    if (want.Map != id || want.Event != event.Id || (want.Page != 0 && want.Page != p + 1)) continue;
                    listed = seen[f] = true;
                    EXPECT_EQ(page.GraphicName, want.Sheet) << want.What;
                    EXPECT_EQ(page.GraphicIndex, want.Index) << want.What;
                }
                EXPECT_TRUE(listed) << "a figure nobody chose: " << page.GraphicName << " " << page.GraphicIndex;
            }
        }
    for (size_t f = 0; f < std::size(figures); ++f) EXPECT_TRUE(seen[f]) << "no " << figures[f].What << " on its map";
}

// At the start of each map (every switch off, so each event on its last
// page without conditions) no two walkers overlap on the screen: a sheet
// figure's 24x32 frame stands on the bottom centre of its tile, anything
// else covers its tile. The vehicles that start on a map count too.
TEST_F(DemoMaps, NoTwoWalkersOverlapAtTheStartOfAMap) {
    struct TBox {
        std::string Name;
        int32_t Left, Top, Right, Bottom;
    };
    auto walker = [](const std::string& name, int32_t x, int32_t y) {
        return TBox{name, x * 16 + 8 - 12, y * 16 + 16 - 32, x * 16 + 8 + 12, y * 16 + 16};
    };
    size_t pairs = 0;
    for (const auto& [id, map] : maps) {
        std::vector<TBox> boxes;
        for (int32_t e = 0; e < map->Events.Count(); ++e) {
            const TVyrEventItem& event = *map->Events.ItemAt(e);
            const TVyrEventPageItem* shown = nullptr;
            for (int32_t p = 0; p < event.Pages.Count(); ++p)
                if (event.Pages.ItemAt(p)->Condition.Flags == 0) shown = event.Pages.ItemAt(p);
            if (!shown) continue;
            if (shown->GraphicName.empty())
                boxes.push_back({event.Name, event.X * 16, event.Y * 16, event.X * 16 + 16, event.Y * 16 + 16});
            else
                boxes.push_back(walker(event.Name, event.X, event.Y));
        }
        for (int32_t v = 1; v <= 3; ++v)
            if (tree.StartPosition.MapOf(v) == id)
                boxes.push_back(walker("vehicle " + std::to_string(v), tree.StartPosition.XOf(v), tree.StartPosition.YOf(v)));
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j, ++pairs) {
                const TBox &a = boxes[i], &b = boxes[j];
                EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                    << "map " << id << ": " << a.Name << " and " << b.Name;
            }
    }
    EXPECT_GT(pairs, 100u);  // the meadow's crowd among them
}

// The demo's tileset as the runtime loads it, and layers of it (painted as
// the editor's pen paints them) drawn as the map does.
class MeadowTiles : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        const std::string package = (folder_ / "RTP").string() + "/";
        const std::string name = MakeTileset(package);
        SetGamePath(package);
        chips.LoadSheet(name);
        SetGamePath("");
    }
    // Board, sized to Layer, shows every cell of it at AnimCounter.
    void Draw(TNimbraBoard& board, const TVyrMapLayer& layer, int32_t counter) {
        board.SetSize(layer.Width * 16, layer.Height * 16);
        for (int32_t y = 0; y < layer.Height; ++y)
            for (int32_t x = 0; x < layer.Width; ++x)
                chips.DrawTile(board, x * 16, y * 16, 16, false, layer.GetTile(x, y), counter);
    }
    // The colours of Tile drawn alone at AnimCounter.
    std::set<uint16_t> Colours(uint16_t tile, int32_t counter) {
        TVyrMapLayer layer(tile, nullptr);
        layer.Resize(1, 1);
        TNimbraBoard board;
        Draw(board, layer, counter);
        std::set<uint16_t> colours;
        for (int32_t y = 0; y < 16; ++y) colours.insert(board.ScanLine(y), board.ScanLine(y) + 16);
        return colours;
    }
    TVyrChipSetGraphic chips;
};

// How bright a 16-bit board colour is, its five-bit channels counted on the
// green's six-bit scale.
int Brightness(uint16_t c) { return 2 * (c >> 11) + ((c >> 5) & 63) + 2 * (c & 31); }

constexpr int32_t kWaterFrames[] = {0, 24, 48};  // the counters of the three water frames

TEST_F(MeadowTiles, PondShoresJoinAtEveryTileWithNoTicks) {
    // A pond with a bay, a grass island (inner corners all round) and a
    // spit of grass (an inner corner on one side only).
    TVyrMapLayer layer(4000, nullptr);
    layer.Resize(12, 10);
    PaintLayer(layer, 1, 1, 10, 8, 0);
    PaintLayer(layer, 7, 1, 4, 2, 4000);
    PaintLayer(layer, 4, 4, 1, 1, 4000);
    PaintLayer(layer, 3, 7, 1, 2, 4000);
    auto land = [&](int32_t x, int32_t y) { return layer.GetTile(x, y) >= 4000; };

    TNimbraBoard board;
    board.SetSize(16, 16);
    chips.DrawTile(board, 0, 0, 16, false, 46, 0);  // a lone pool, shored all round
    const uint16_t foam = board.ScanLine(0)[0];
    for (int32_t counter : kWaterFrames) {
        Draw(board, layer, counter);
        int wrong = 0;
        for (int32_t ty = 0; ty < 10; ++ty)
            for (int32_t tx = 0; tx < 12; ++tx) {
                if (land(tx, ty)) continue;
                for (int32_t py = 0; py < 16; ++py)
                    for (int32_t px = 0; px < 16; ++px) {
                        const int dx = px < 2 ? -1 : px >= 14 ? 1 : 0, dy = py < 2 ? -1 : py >= 14 ? 1 : 0;
                        const bool shore = (dx && land(tx + dx, ty)) || (dy && land(tx, ty + dy)) ||
                                           (dx && dy && land(tx + dx, ty + dy));
                        const bool isFoam = board.ScanLine(ty * 16 + py)[tx * 16 + px] == foam;
                        if (isFoam != shore && wrong++ < 5)
                            ADD_FAILURE() << "tile " << tx << "," << ty << " (id " << layer.GetTile(tx, ty) << ") pixel "
                                          << px << "," << py << (shore ? " lacks foam" : " has foam") << ", frame "
                                          << counter / 24;
                    }
            }
        EXPECT_EQ(wrong, 0) << "frame " << counter / 24;
    }
}

// Deep water ripples from frame to frame as the shallows do, in tones of
// its own all darker than theirs.
TEST_F(MeadowTiles, DeepWaterRipplesInTonesDarkerThanTheShallows) {
    std::set<uint16_t> shallow, deep;
    for (int32_t counter : kWaterFrames) {
        const std::set<uint16_t> s = Colours(0, counter), d = Colours(2000, counter);
        shallow.insert(s.begin(), s.end());
        deep.insert(d.begin(), d.end());
        EXPECT_GT(d.size(), 1u) << "frame " << counter / 24;
    }
    ASSERT_FALSE(shallow.empty());
    int darkestShallow = Brightness(*shallow.begin());
    for (uint16_t c : shallow) darkestShallow = std::min(darkestShallow, Brightness(c));
    for (uint16_t c : deep) EXPECT_LT(Brightness(c), darkestShallow) << "deep colour " << c;

    TVyrMapLayer layer(2000, nullptr);
    layer.Resize(1, 1);
    TNimbraBoard first, second;
    Draw(first, layer, kWaterFrames[0]);
    Draw(second, layer, kWaterFrames[1]);
    int moved = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) moved += first.ScanLine(y)[x] != second.ScanLine(y)[x];
    EXPECT_GT(moved, 0) << "the next frame shows the same deep water";
}

// Deep water in a pond, painted as the editor paints it, is a block with
// rounded corners: shallow water all round it and in the rounding, deep
// water along its straight sides and everywhere else in it, and no notch or
// tick where its tiles join. A lone deep cell is a round pool.
TEST_F(MeadowTiles, DeepWaterMeetsTheShallowsWithRoundedCornersAndStraightSides) {
    struct TBlock {
        int32_t X, Y, W, H;  // in cells
    };
    constexpr TBlock blocks[] = {{2, 1, 4, 3}, {8, 4, 1, 1}};
    TVyrMapLayer layer(0, nullptr);
    layer.Resize(10, 7);
    PaintLayer(layer, 0, 0, 10, 7, 0);
    for (const TBlock& b : blocks) PaintLayer(layer, b.X, b.Y, b.W, b.H, 2000);

    TNimbraBoard board;
    for (int32_t counter : kWaterFrames) {
        const std::set<uint16_t> shallow = Colours(0, counter), deep = Colours(2000, counter);
        Draw(board, layer, counter);
        auto isDeep = [&](int32_t x, int32_t y) { return deep.count(board.ScanLine(y)[x]) != 0; };
        int wrong = 0;
        auto expect = [&](bool ok, int32_t x, int32_t y, const char* what) {
            if (!ok && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << what << ", frame " << counter / 24;
        };
        for (int32_t y = 0; y < board.Height(); ++y)
            for (int32_t x = 0; x < board.Width(); ++x) {
                expect(isDeep(x, y) || shallow.count(board.ScanLine(y)[x]), x, y, "neither deep nor shallow");
                const TBlock* in = nullptr;
                for (const TBlock& b : blocks)
                    if (x >= b.X * 16 && x < (b.X + b.W) * 16 && y >= b.Y * 16 && y < (b.Y + b.H) * 16) in = &b;
                if (!in) {
                    expect(!isDeep(x, y), x, y, "deep around the deep water");
                    continue;
                }
                // How far the pixel lies from its block's nearest corner, and
                // the way into the block from there.
                const int32_t left = x - in->X * 16, top = y - in->Y * 16;
                const int32_t dx = std::min(left, in->W * 16 - 1 - left), dy = std::min(top, in->H * 16 - 1 - top);
                const int32_t sx = left < in->W * 8 ? 1 : -1, sy = top < in->H * 8 ? 1 : -1;
                if (dx == 0 && dy == 0)
                    expect(!isDeep(x, y), x, y, "a corner that is not rounded");
                else if (dx >= 7 || dy >= 7)
                    expect(isDeep(x, y), x, y, "shallow along a side or inside");
                else if (isDeep(x, y))
                    expect(isDeep(x + sx, y) && isDeep(x, y + sy), x, y, "a rounding that is not convex");
            }
        EXPECT_EQ(wrong, 0) << "frame " << counter / 24;
    }
}

// The demo shows each weapon and skill with its own look for every hero who
// can hold or cast it, not with the reset record.
TEST_F(DemoGame, EveryWeaponAndSkillHasARowForEachHero) {
    const std::string game = (folder_ / "Demo").string() + "/";
    WriteDemoGame(game, (folder_ / "RTP").string() + "/");
    TVyrDataBase db;
    db.LoadFromFile(game + kDataBaseFileName);
    int32_t weapons = 0;
    for (int32_t h = 0; h < db.Player->Count(); ++h) {
        const int32_t hero = db.Player->ItemAt(h)->Id;
        for (int32_t i = 0; i < db.Item->Count(); ++i) {
            const TVyrItemItem& item = *db.Item->ItemAt(i);
            if (!item.IsWeapon() || !item.UsableByHero(hero)) continue;
            ++weapons;
            EXPECT_NE(item.BattlerAnimations.Find(hero), nullptr) << item.Name << " for hero " << hero;
        }
        for (int32_t i = 0; i < db.Skill->Count(); ++i)
            EXPECT_NE(db.Skill->ItemAt(i)->BattlerAnimations.Find(hero), nullptr)
                << db.Skill->ItemAt(i)->Name << " for hero " << hero;
    }
    EXPECT_GE(weapons, 2 * db.Player->Count()) << "the Sword and the Iron Sword, for every hero";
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

// The meadow's tune, as the runtime reads it from the file written: eight
// bars of four beats that loop from the start.
TEST_F(DemoGame, FieldTuneIsAStandardMidiFileThatLoopsFromItsStart) {
    const std::string folder = folder_.string() + "/";
    ASSERT_EQ(MakeFieldTune(folder), "Field");
    std::ifstream in(folder + "Music/Field.mid", std::ios::binary);
    const std::vector<uint8_t> tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TMidiSong song;
    ReadMidiFile(tune.data(), tune.size(), song);
    EXPECT_EQ(song.division, 480);
    EXPECT_GT(song.events.Count(), 100);
    EXPECT_EQ(song.loopTime, 0);
    EXPECT_EQ(song.endTime, 8 * 4 * 480);
}

}  // namespace
