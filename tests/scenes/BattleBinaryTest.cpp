// The real binary fights the demo's battles as a player who confirms
// everything: the battle test through to its own end, and the slime on the
// meadow's road from a new game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "RuntimeBinary.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Player.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/game/VGD_System.h"
#include "tools/lib/GameBuilder.h"
#include "support/ScriptedRun.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

class BattleBinary : public RuntimeBinary {
protected:
    int Play(const std::string& script, std::vector<std::string> arguments) {
        TScriptedRun run(game, config);
        run.CaptureErrors(folder.Path() + "errors.txt");
        return run.Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script), std::move(arguments), {"VORN_SEED=1"});
    }
    std::string ShotAt(int64_t frame, const std::string& name) const {
        return "at " + std::to_string(frame) + " shot " + folder.Path() + name + "\n";
    }
    TShot Shot(const std::string& name) const {
        TShot shot;
        EXPECT_TRUE(shot.Read(folder.Path() + name)) << name;
        return shot;
    }
    static uint32_t Pixel(const TShot& s, int32_t x, int32_t y) {
        const size_t at = (static_cast<size_t>(y) * s.Width + x) * 3;
        return uint32_t{s.Rgb[at]} << 16 | uint32_t{s.Rgb[at + 1]} << 8 | s.Rgb[at + 2];
    }
    // Pixels that differ between two shots in the rectangle [X0, X1) x [Y0, Y1).
    static int32_t Changed(const TShot& a, const TShot& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += Pixel(a, x, y) != Pixel(b, x, y);
        return n;
    }
    // Colours in the first text line of a window at the top of the screen.
    static size_t TopLineColours(const TShot& s) {
        std::set<uint32_t> colours;
        for (int32_t y = 8; y < 24; ++y)
            for (int32_t x = 8; x < 72; ++x) colours.insert(Pixel(s, x, y));
        return colours.size();
    }
    static std::string Tile(const TShot& s, int32_t tx, int32_t ty) {
        std::string bytes;
        for (int32_t y = 16 * ty; y < 16 * ty + 16; ++y) {
            const size_t at = (static_cast<size_t>(y) * s.Width + 16 * tx) * 3;
            bytes.append(s.Rgb.begin() + static_cast<std::ptrdiff_t>(at), s.Rgb.begin() + static_cast<std::ptrdiff_t>(at + 48));
        }
        return bytes;
    }
};

// The battle test: the gauges charge in active time until a hero's commands
// open, the victory line shows, and the program ends by itself with status 0
// before the last shot.
TEST_F(BattleBinary, TheBattleTestIsFoughtToItsEnd) {
    const std::string script = demo_path::TapReturnEvery16(16, demo_path::kBattleTestOver) +
                               ShotAt(demo_path::kBattleTestGauges[0], "gauges1.ppm") +
                               ShotAt(demo_path::kBattleTestGauges[1], "gauges2.ppm") +
                               ShotAt(demo_path::kBattleTestFirstReady, "ready.ppm") +
                               ShotAt(demo_path::kBattleTestVictoryLine, "victory.ppm") +
                               ShotAt(demo_path::kBattleTestOver, "over.ppm");
    ASSERT_EQ(Play(script, {"BattleTest", "HideTitle", "Window", std::to_string(kDemoTroop), "0", "0", "0"}), 0);
    const TShot first = Shot("gauges1.ppm"), second = Shot("gauges2.ppm"), ready = Shot("ready.ppm"),
                victory = Shot("victory.ppm");
    // The demo's layout draws no active-time gauge: the commands of the first
    // hero whose gauge is full open at (0, 80), above the slime, where the
    // backdrop stood still while the gauges charged.
    EXPECT_EQ(Changed(first, second, 0, 80, 40, 112), 0);
    EXPECT_GT(Changed(second, ready, 0, 80, 40, 112), 40 * 32 / 2);
    // The one-line window at the top, with its text, where the sky was.
    EXPECT_LE(TopLineColours(first), 2u);
    EXPECT_GT(TopLineColours(victory), 2u);
    EXPECT_NE(Pixel(victory, 160, 2), Pixel(first, 160, 2));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "over.ppm")) << "the program was still running";
}

// The demo's face layout before the first blow and at the victory: beside
// each face the HP and SP gauges are filled as far as the figures over them
// tell (all 25 columns at full), and the face shows in its own colours where
// the gauges' left ends lie over it.
TEST_F(BattleBinary, TheFacesGaugesAreFilledAsTheirFiguresTellAndLeaveTheFacesWhole) {
    const int64_t hurtAt = demo_path::kBattleTestVictoryLine;
    const std::string script = demo_path::TapReturnEvery16(16, hurtAt) +
                               ShotAt(demo_path::kBattleTestGauges[0], "full.ppm") + ShotAt(hurtAt, "hurt.ppm") +
                               "at " + std::to_string(hurtAt + 1) + " quit\n";
    ASSERT_EQ(Play(script, {"BattleTest", "HideTitle", "Window", std::to_string(kDemoTroop), "0", "0", "0"}), 0);
    const TShot full = Shot("full.ppm"), hurt = Shot("hurt.ppm");
    ASSERT_FALSE(full.Rgb.empty() || hurt.Rgb.empty());
    TVyrSystemGraphic& system = Graphic();
    // Hero I's face at (80 I, 184), the status window's first row; the HP
    // gauge at its right, the SP gauge a row lower, each with its figure
    // right-aligned at 72 over it.
    auto left = [](int32_t i) { return 80 * i; };
    auto top = [](int32_t kind) { return 184 + 16 * kind; };
    // The longest figure whose digits the shot shows: its last digits alone
    // show as well.
    auto figure = [&](const TShot& shot, int32_t i, int32_t kind) {
        int32_t shown = -1;
        for (int32_t v = 0; v < 10000; ++v) {
            const int32_t x = left(i) + 72 - 8 * static_cast<int32_t>(std::to_string(v).size());
            if (ShowsDrawing(shot, left(i) + 40, top(kind), 32, 16, [&] { system.DrawBigNumber(x, top(kind), v); }))
                shown = v;
        }
        return shown;
    };
    // The columns of the gauge that show a fill piece's colour in every row
    // the full piece paints.
    auto filled = [&](const TShot& shot, int32_t i, int32_t kind) {
        auto shows = [&](int32_t x, int32_t y, uint8_t index) {
            uint8_t rgb[3];
            WidenRgb565(system.System2.ColorTable[index], rgb);
            const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
            return index != 0 && std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at));
        };
        int32_t columns = 0;
        for (int32_t x = left(i) + 48; x < left(i) + 48 + 25; ++x) {
            bool fill = true;
            for (int32_t r = 0; r < 16; ++r) {
                const uint8_t* pieces = system.System2.ScanLine(32 + 16 * kind + r);
                const int32_t y = top(kind) + r;
                if (pieces[64] != 0) fill = fill && (shows(x, y, pieces[48]) || shows(x, y, pieces[64]));
            }
            columns += fill ? 1 : 0;
        }
        return columns;
    };
    TVyrDataBase db;
    db.LoadFromFile(game + kDataBaseFileName);
    ASSERT_EQ(db.System->BattleTestParty.Count(), 2);
    bool someoneHurt = false;
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "hero " << i);
        for (int32_t kind : {0, 1}) {
            const char* const name = kind == 0 ? "HP" : "SP";
            const int32_t most = figure(full, i, kind), now = figure(hurt, i, kind);
            ASSERT_GT(most, 0) << name;
            EXPECT_EQ(filled(full, i, kind), 25) << name;
            EXPECT_EQ(filled(hurt, i, kind), now * 25 / most) << name << " " << now << " of " << most;
            someoneHurt = someoneHurt || (kind == 0 && now < most);
        }
        const TVyrPlayerItem& hero = db.Player->FindByID(db.System->BattleTestParty.ItemAt(i)->Hero);
        TNimbraSheet face;
        face.Transparent = true;
        LoadFaceCell(face, hero.FaceSheet, hero.FaceIndex);
        for (const TShot* shot : {&full, &hurt})
            EXPECT_TRUE(ShowsDrawing(*shot, left(i) + 32, top(0), 16, 32,
                                     [&] { board.DrawSheet(left(i), top(0), face, face.GetBounds()); }));
    }
    EXPECT_TRUE(someoneHurt) << "nobody lost HP";
}

// The slime on the road: touched, fought and beaten, it is erased, the map
// is back and the slime's tile shows the road as it looked before the fight.
TEST_F(BattleBinary, TheRoadSlimeFoughtFromTheMapLeavesItsTileEmpty) {
    const std::string script = demo_path::TapReturnEvery16(16, demo_path::kSlimeTapsEnd) +
                               demo_path::TapReturnEvery16(demo_path::kSlimeTapsAgain, demo_path::kSlimeBattleOver) + "at " +
                               std::to_string(demo_path::kSlimeWalkLeft) + " press Left\nat " +
                               std::to_string(demo_path::kSlimeWalkLeft + 30) + " release Left\n" +
                               ShotAt(demo_path::kSlimeWalkLeft, "before.ppm") +
                               ShotAt(demo_path::kSlimeBattle, "battle.ppm") +
                               ShotAt(demo_path::kSlimeBattleOver, "after.ppm") + "at " +
                               std::to_string(demo_path::kSlimeBattleOver + 1) + " quit\n";
    ASSERT_EQ(Play(script, {"TestPlay", "HideTitle", "Window"}), 0);
    const TShot before = Shot("before.ppm"), battle = Shot("battle.ppm"), after = Shot("after.ppm");
    // The road west of the slime and its tile.
    EXPECT_NE(Tile(before, kDemoSlimeX, kDemoSlimeY), Tile(before, kDemoSlimeX - 2, kDemoSlimeY));
    EXPECT_NE(Tile(battle, kDemoSlimeX, kDemoSlimeY), Tile(before, kDemoSlimeX, kDemoSlimeY)) << "no battle";
    EXPECT_TRUE(Tile(after, kDemoSlimeX, kDemoSlimeY) == Tile(before, kDemoSlimeX - 2, kDemoSlimeY))
        << "the slime's tile does not show the road";
    // The map, not the battle or a black screen: apart from the walkers and
    // the timer, the screen's tiles are those of the shot before the fight.
    int32_t unchanged = 0;
    for (int32_t ty = 0; ty < 15; ++ty)
        for (int32_t tx = 0; tx < 20; ++tx) unchanged += Tile(after, tx, ty) == Tile(before, tx, ty) ? 1 : 0;
    EXPECT_GT(unchanged, 200) << "of 300 tiles";
}

// The golem's battle: the start page's line, the imp revealed after turn 3
// with its own line, Spark's yellow burst over the golem, the golem mending
// itself once, and the program's own end with status 0.
TEST_F(BattleBinary, TheGolemBattlePlaysItsPagesAndSpark) {
    const std::string script = demo_path::GolemBattleKeys() + ShotAt(demo_path::kGolemStirs, "stirs.ppm") +
                               ShotAt(demo_path::kGolemImpShown, "imp.ppm") +
                               ShotAt(demo_path::kGolemSpark, "spark.ppm") +
                               ShotAt(demo_path::kGolemMends, "mends.ppm") +
                               ShotAt(demo_path::kGolemBattleOver, "over.ppm");
    ASSERT_EQ(Play(script, {"BattleTest", "HideTitle", "Window", std::to_string(kDemoGolemTroop), "0", "0", "0"}), 0);
    const TShot stirs = Shot("stirs.ppm"), imp = Shot("imp.ppm"), spark = Shot("spark.ppm"), mends = Shot("mends.ppm");
    // Three different lines in the window at the top.
    auto topLine = [](const TShot& s) {
        std::string bytes;
        for (int32_t y = 8; y < 24; ++y) {
            const size_t at = (static_cast<size_t>(y) * s.Width + 8) * 3;
            bytes.append(s.Rgb.begin() + static_cast<std::ptrdiff_t>(at), s.Rgb.begin() + static_cast<std::ptrdiff_t>(at + 3 * 200));
        }
        return bytes;
    };
    for (const TShot* s : {&stirs, &imp, &mends}) EXPECT_GT(TopLineColours(*s), 2u);
    EXPECT_NE(topLine(stirs), topLine(imp));
    EXPECT_NE(topLine(imp), topLine(mends));
    EXPECT_NE(topLine(stirs), topLine(mends));
    auto count = [](const TShot& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, auto test) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += test(Pixel(s, x, y)) ? 1 : 0;
        return n;
    };
    // Where the hidden imp had left the meadow bare, it now floats.
    int32_t changed = 0;
    const TDemoPlacement impPlace = kDemoGolemMembers[1];
    for (int32_t y = impPlace.Y - 16; y < impPlace.Y + 16; ++y)
        for (int32_t x = impPlace.X - 24; x < impPlace.X + 24; ++x) changed += Pixel(imp, x, y) != Pixel(stirs, x, y);
    EXPECT_GT(changed, 200);
    // Spark's burst, tinted yellow and larger than the golem, around its target.
    auto yellow = [](uint32_t rgb) { return (rgb >> 16) > 200 && ((rgb >> 8) & 255) > 150 && (rgb & 255) < 80; };
    EXPECT_GT(count(spark, 60, 90, 140, 170, yellow), 2 * count(stirs, 60, 90, 140, 170, yellow));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "over.ppm")) << "the program was still running";
}

// Mira leads the battle test holding the Iron Sword, whose presentation list
// has only the row for hero 1: the battle starts, she strikes with the reset
// look, and the run goes on to its quit line. Around the battlers the shot
// after her first strike is still the battle of the earlier shot, with its
// battlers moved.
TEST_F(BattleBinary, AHeroWithoutARowForHerWeaponFightsOn) {
    int32_t top = 240, bottom = 0;
    {
        TVyrDataBase db;
        db.LoadFromFile(game + kDataBaseFileName);
        TVyrItemItem::ResetBattlerAnimations(db.Item->FindByID(kDemoIronSword).BattlerAnimations, 1);
        TVyrTestPlayer& party = db.System->BattleTestParty;
        ASSERT_EQ(party.Count(), 2);
        party.ItemAt(0)->Hero = kDemoMira;
        party.ItemAt(0)->Equipment[0] = kDemoIronSword;
        party.ItemAt(1)->Hero = 1;
        party.ItemAt(1)->Equipment[0] = kDemoSword;
        for (int32_t hero : {1, kDemoMira}) {
            top = std::min(top, db.Player->FindByID(hero).BattleY - 40);
            bottom = std::max(bottom, db.Player->FindByID(hero).BattleY + 24);
        }
        TMemoryStream bytes;
        SaveDataBase(db, bytes);
        bytes.SaveToFile(game + kDataBaseFileName);
    }
    constexpr int64_t kBefore = 100, kStruck = 240, kQuit = 600;
    const std::string script = demo_path::TapReturnEvery16(16, kQuit) + ShotAt(kBefore, "before.ppm") +
                               ShotAt(kStruck, "struck.ppm") + "at " + std::to_string(kQuit) + " quit\n";
    ASSERT_EQ(Play(script, {"BattleTest", "HideTitle", "Window", std::to_string(kDemoTroop), "0", "0", "0"}), 0);
    const TShot before = Shot("before.ppm"), struck = Shot("struck.ppm");
    ASSERT_FALSE(struck.Rgb.empty());
    top = std::max(top, 0);
    bottom = std::min(bottom, 240);
    int32_t same = 0, all = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < 320; ++x, ++all) same += Pixel(struck, x, y) == Pixel(before, x, y);
    EXPECT_GT(same, all / 2) << "not the battle of the earlier shot";
    EXPECT_LT(same, all - all / 100) << "nothing moved";
}

}  // namespace

#endif
