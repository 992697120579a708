// The real binary on the builder's sample game: its own title picture, and
// on its map Escape opens a menu whose commands, party labels and quit
// question are written in the shots; the map shows a place, and the items
// the party starts with are listed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "RuntimeBinary.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "support/TitleShot.h"
#include "tools/lib/GameBuilder.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

class SampleGameBinary : public RuntimeBinary {
protected:
    void SetUp() override {
        RuntimeBinary::SetUp();
        game = folder.Path() + "Sample/";
        WritePlayableSampleGame(game);
    }
};

TEST_F(SampleGameBinary, ShowsItsOwnTitleAndAMenuWithItsWords) {
    using namespace demo_path;
    const int64_t menu = 260, quit = menu + 75;
    const std::string at = folder.Path();
    ASSERT_EQ(Play(Shot(kTitleReady, at + "title.ppm") + NewGameKeys() + Tap(200, "Escape") +
                   Shot(menu, at + "menu.ppm") + Tap(menu + 5, "Up") + Tap(menu + 15, "Return") +
                   Shot(quit, at + "quit.ppm") + "at " + std::to_string(quit + 1) + " quit\n"),
              0);
    Graphic();

    EXPECT_TRUE(ShowsPictureAround(Read("title.ppm"), game + "Title/Sample.png",
                                   TitleChoiceWindow(std::string("New Game").size())));

    // Item, Skill, Equip and Save, then Quit; the party window's first
    // member with the short labels of level, HP and SP.
    const TShot commands = Read("menu.ppm");
    EXPECT_TRUE(ShowsText(commands, 0, 0,
                          {{8, 8, "Item", 0}, {8, 24, "Skill", 0}, {8, 40, "Equip", 0}, {8, 56, "Save", 0},
                           {8, 72, "Quit", 0}}));
    EXPECT_TRUE(ShowsText(commands, 88, 0, {{64, 8, "Aldo", 0}, {64, 24, "L", 1}, {158, 24, "H", 1}, {158, 40, "S", 1}}));

    // The question centred at the top, the answers below it.
    const TShot question = Read("quit.ppm");
    EXPECT_TRUE(ShowsText(question, 110, 72, {{8, 8, "Quit the game?", 0}}));
    EXPECT_TRUE(ShowsText(question, 143, 120, {{8, 8, "Yes", 0}, {8, 24, "No", 0}}));
}

// The channel (0 red, 1 green, 2 blue) with the most light over a 16x16
// tile of the shot.
int32_t LeadingChannel(const TShot& shot, int32_t tileX, int32_t tileY) {
    std::array<int64_t, 3> sum{};
    for (int32_t y = tileY * 16; y < tileY * 16 + 16; ++y)
        for (int32_t x = tileX * 16; x < tileX * 16 + 16; ++x)
            for (size_t c = 0; c < 3; ++c) sum[c] += shot.Rgb[(static_cast<size_t>(y) * shot.Width + x) * 3 + c];
    return static_cast<int32_t>(std::max_element(sum.begin(), sum.end()) - sum.begin());
}

// Whether tiles (AX, AY) and (BX, BY) of the shot show the same pixels.
bool SameTile(const TShot& shot, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    auto row = [&](int32_t tx, int32_t ty, int32_t y) {
        const size_t at = (static_cast<size_t>(ty * 16 + y) * shot.Width + tx * 16) * 3;
        return shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at);
    };
    for (int32_t y = 0; y < 16; ++y)
        if (!std::equal(row(ax, ay, y), row(ax, ay, y) + 48, row(bx, by, y))) return false;
    return true;
}

// A new game starts on a meadow: the world fills the screen, and every open
// tile of it shows its ground in its own light (water blue, grass green,
// the road and the sand earthen), each kind somewhere; a tree or rock shows
// over plain grass.
TEST_F(SampleGameBinary, StartsOnAMeadow) {
    using namespace demo_path;
    const std::string at = folder.Path();
    ASSERT_EQ(Play(NewGameKeys() + Shot(kMapShown, at + "map.ppm") + "at " + std::to_string(kMapShown + 1) + " quit\n"),
              0);

    TVyrMapTree tree;
    tree.LoadFromGameFolder(game);
    TVyrMap world;
    world.LoadByID(tree.StartPosition.MapOf(0), game);
    const TShot map = Read("map.ppm");
    ASSERT_EQ(world.Width * 16, map.Width);
    ASSERT_EQ(world.Height * 16, map.Height);
    // Figures stand over their own tile and the one above it.
    auto underAFigure = [&](int32_t x, int32_t y) {
        if (x == tree.StartPosition.XOf(0) && (y == tree.StartPosition.YOf(0) || y + 1 == tree.StartPosition.YOf(0)))
            return true;
        for (int32_t i = 0; i < world.Events.Count(); ++i) {
            const TVyrEventItem& event = *world.Events.ItemAt(i);
            if (!event.Pages.GetItem(0).GraphicName.empty() && event.X == x && (event.Y == y || event.Y == y + 1))
                return true;
        }
        return false;
    };
    constexpr int32_t kPlainGrass = 4000;
    const int32_t open = world.UpperLayer.FillTile;
    int32_t grassX = -1, grassY = -1;
    std::array<int32_t, 3> grounds{};
    for (int32_t y = 0; y < world.Height; ++y)
        for (int32_t x = 0; x < world.Width; ++x) {
            const int32_t lower = world.LowerLayer.GetTile(x, y);
            if (underAFigure(x, y) || world.UpperLayer.GetTile(x, y) != open) continue;
            // The water kinds below 3000; from 4000 the grass, then the road and the sand.
            const bool water = lower < 3000, grass = lower >= 4000 && lower < 4050;
            const bool earth = lower >= 4050 && lower < 4150;
            if (!water && !grass && !earth) continue;
            const int32_t light = water ? 2 : grass ? 1 : 0;
            EXPECT_EQ(LeadingChannel(map, x, y), light) << x << "," << y;
            ++grounds[static_cast<size_t>(light)];
            if (lower == kPlainGrass) grassX = x, grassY = y;
        }
    EXPECT_GT(grounds[0], 0);
    EXPECT_GT(grounds[1], 0);
    EXPECT_GT(grounds[2], 0);
    ASSERT_GE(grassX, 0);
    int32_t overGrass = 0;
    for (int32_t y = 0; y < world.Height; ++y)
        for (int32_t x = 0; x < world.Width; ++x)
            if (world.UpperLayer.GetTile(x, y) != open && world.LowerLayer.GetTile(x, y) == kPlainGrass) {
                EXPECT_FALSE(SameTile(map, x, y, grassX, grassY)) << x << "," << y;
                ++overGrass;
            }
    EXPECT_GT(overGrass, 0);
}

// The Item screen lists the potions and the tome the party is given as the
// game starts, and its help begins to tell what the potion does.
TEST_F(SampleGameBinary, ItemListsTheSuppliesThePartyStartsWith) {
    using namespace demo_path;
    const int64_t item = 300;
    const std::string at = folder.Path();
    ASSERT_EQ(Play(NewGameKeys() + Tap(200, "Escape") + Tap(265, "Return") + Shot(item, at + "item.ppm") + "at " +
                   std::to_string(item + 1) + " quit\n"),
              0);
    Graphic();
    const TShot items = Read("item.ppm");
    EXPECT_TRUE(ShowsText(items, 0, 32, {{8, 8, "Potion", 0}, {128, 8, ":", 0}, {140, 8, " 3", 0},
                                        {168, 8, "Tome", 0}}));
    EXPECT_TRUE(ShowsText(items, 0, 0, {{8, 8, "Restores", 0}}));
}

}  // namespace

#endif
