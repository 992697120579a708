// The highlands, the demo's map larger than the screen, as a player reaches
// them: along the meadow's road and up its upper lane, then across the
// plateau. The view follows the party, the tiles move with the view and the
// sky behind them at half its speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "support/ScriptedRun.h"

namespace {

class HighlandsRun : public GameMainRun {};

// The way down at the plateau's west edge: walked into from where the party
// arrives, it takes the party back beside the way up, facing west on the road.
TEST_F(HighlandsRun, TheWayDownLeadsBackToTheMeadowsRoad) {
    constexpr int64_t kOpenAt = demo_path::kHiddenOnStartMap + 39;
    std::vector<int32_t> maps;
    int32_t x = -1, y = -1, facing = -1;
    auto hook = [&](int64_t f) {
        NewGameQuietly(f);
        if (f == kOpenAt) VyrFieldScene->RequestTeleport(kDemoHighlandsMap, kDemoHighlandsX, kDemoHighlandsY, 2);
        if (f == kOpenAt + 100) h->Press(vk::Left);
        if (f == kOpenAt + 104) h->Release(vk::Left);
        if (VyrgParty && VyrgParty->MapId > 0 && (maps.empty() || maps.back() != VyrgParty->MapId))
            maps.push_back(VyrgParty->MapId);
        if (f == kOpenAt + 260) {
            x = VyrgParty->X;
            y = VyrgParty->Y;
            facing = VyrgParty->SpriteDirection;
            h->RequestClose();
        }
    };
    ASSERT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
    EXPECT_EQ(maps, (std::vector<int32_t>{1, kDemoHighlandsMap, 1}));
    EXPECT_EQ(x, kDemoHighlandsPathX - 1);
    EXPECT_EQ(y, kDemoHighlandsPathY);
    EXPECT_EQ(facing, 3);
}

#ifdef VORN_RT_EXECUTABLE

class Highlands : public GameFolderTest {
protected:
    static bool SamePixel(const TShot& a, int32_t ax, int32_t ay, const TShot& b, int32_t bx, int32_t by) {
        const size_t i = (static_cast<size_t>(ay) * a.Width + ax) * 3, j = (static_cast<size_t>(by) * b.Width + bx) * 3;
        return a.Rgb[i] == b.Rgb[j] && a.Rgb[i + 1] == b.Rgb[j + 1] && a.Rgb[i + 2] == b.Rgb[j + 2];
    }
    // The pixels of Later's rectangle (X0, Y0)-(X1, Y1) that differ from
    // Earlier's at the same place moved by (Dx, Dy).
    static int32_t Moved(const TShot& later, const TShot& earlier, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t dx, int32_t dy) {
        int32_t differ = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) differ += !SamePixel(later, x, y, earlier, x + dx, y + dy);
        return differ;
    }
};

// From the start the party walks right along the road into the highlands
// and on to (14, 15), where the first shot is taken; then two steps down and
// three right to (17, 17), the second. The view has moved 48 pixels right
// and 32 down: the ground shows moved by that much, the sky through the
// rift south of the road by half of it, and the party stands where it stood.
TEST_F(Highlands, TheViewFollowsThePartyAndTheSkyScrollsAtHalfItsSpeed) {
    const int64_t from = demo_path::kSageHeard;
    std::string script = demo_path::AnswerTheWelcome() + demo_path::HearTheSage();
    script += "at " + std::to_string(from + 2) + " press Right\nat " + std::to_string(from + 251) + " release Right\n";
    script += demo_path::Shot(from + 269, folder.Path() + "first.ppm");
    for (const int64_t f : {279, 295}) script += demo_path::Tap(from + f, "Down");
    for (const int64_t f : {311, 327, 343}) script += demo_path::Tap(from + f, "Right");
    script += demo_path::Shot(from + 379, folder.Path() + "second.ppm");
    script += "at " + std::to_string(from + 380) + " quit\n";
    ASSERT_EQ(TScriptedRun(game, config)
                  .Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script), {"TestPlay", "ShowTitle", "Window"},
                       {"VORN_SEED=1"}),
              0);
    TShot first, second;
    ASSERT_TRUE(first.Read(folder.Path() + "first.ppm"));
    ASSERT_TRUE(second.Read(folder.Path() + "second.ppm"));

    constexpr int32_t kDx = 48, kDy = 32;
    // Grass, road and trees right of the party, above the rift.
    EXPECT_EQ(Moved(second, first, 170, 20, 270, 140, kDx, kDy), 0) << "the ground did not move with the view";
    EXPECT_GT(Moved(second, first, 170, 20, 270, 140, 0, 0), 1000) << "the view did not move";
    // The rift's sky in both shots.
    EXPECT_EQ(Moved(second, first, 92, 162, 204, 206, kDx / 2, kDy / 2), 0) << "the sky did not move at half speed";
    EXPECT_GT(Moved(second, first, 92, 162, 204, 206, kDx, kDy), 500) << "the sky moved with the ground";
    // The party's sprite at the same place on the screen: the box of its
    // clothes' colour (taken from the middle of its body in the first shot).
    auto box = [&](const TShot& s) {
        std::array<int32_t, 4> b = {320, 240, -1, -1};
        for (int32_t y = 64; y < 160; ++y)
            for (int32_t x = 112; x < 208; ++x)
                if (SamePixel(s, x, y, first, 152, 115))
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    };
    const std::array<int32_t, 4> standing = box(first);
    EXPECT_LT(standing[0], 152);
    EXPECT_GT(standing[2], 152);
    EXPECT_EQ(box(second), standing) << "the view did not follow the party";
}

#endif

}  // namespace
