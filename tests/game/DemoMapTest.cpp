// The demo map's state run headless for 600 frames in the map scene's order:
// the walkers keep to where they may go, the guard turns at its rocks, the
// lamp lights when the lamplighter's route says so, and each sprite is drawn
// on its own tile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "MapWorld.h"
#include "support/CellsReached.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"

namespace {

class DemoMap : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        const std::string game = (folder_ / "Demo").string() + "/";
        const std::string package = (folder_ / "RTP").string() + "/";
        const std::string config = (folder_ / "config").string() + "/";
        WriteDemoGame(game, package);
        // A config folder of the test's own: no other test's package setting, nor the user's.
        WriteRuntimePackageSetting(config, package);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        database.LoadFromFile(game + kDataBaseFileName);
        auto chips = std::make_unique<TVyrChipSetGraphic>();
        chips->Tilesets = VyrChipSet;
        session = std::make_unique<TMapSession>(game, std::move(chips), std::make_unique<TVyrCharSetGraphic>());
        session->Save->ResetAll();
        const TVyrMapStartPosition& start = session->Tree.StartPosition;
        VyrgParty->MoveTo(start.MapOf(0), start.XOf(0), start.YOf(0));
    }
    void TearDown() override {
        session.reset();
        TempFolderTest::TearDown();
    }

    // The map scene's frame, as far as the map state goes: the walkers, the
    // screen effects and pictures, the map interpreter and the parallax.
    void Frame() {
        TMapSession::Frame();
        VyrgScreen->Update();
        VyrgPicture->UpdateAll();
        VyrgScripter->UpdateMap();
        VyrgPanorama->AutoScroll();
    }

    bool Blocked(int32_t x, int32_t y) const {
        const TVyrChipSetItem& t = *VyrgMap->Tileset;
        return t.GetLowerPassage(VyrgMap->LowerTileAt(x, y)) == 0 || t.GetUpperPassage(VyrgMap->UpperTileAt(x, y)) == 0;
    }

    TVyrDataBase database;
    std::unique_ptr<TMapSession> session;
};

// The bounding box of the pixels a walker alone puts on a cleared board.
TRect DrawnBox(TVyrgCharacter& c) {
    TNimbraBoard board;
    board.SetSize(320, 240);
    board.Clear();
    c.Draw(board);
    TRect box{320, 240, -1, -1};
    for (int32_t y = 0; y < 240; ++y) {
        const uint16_t* row = board.ScanLine(y);
        for (int32_t x = 0; x < 320; ++x)
            if (row[x] != 0) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    }
    return box;
}

TEST_F(DemoMap, WalkersKeepToTheirGroundForSixHundredFrames) {
    TVyrgEventItem& villager = VyrgMap->Events->FindById(kDemoVillager);
    TVyrgEventItem& guard = VyrgMap->Events->FindById(kDemoGuard);
    TVyrgEventItem& crate = VyrgMap->Events->FindById(kDemoCrate);
    TVyrgEventItem& lamp = VyrgMap->Events->FindById(kDemoLamp);
    TVyrgEventItem& lighter = VyrgMap->Events->FindById(kDemoLamplighter);
    ASSERT_EQ(lamp.ActivePageId(), 1);
    ASSERT_EQ(VyrgSystem->GetSwitch(kDemoLampSwitch), 0);

    std::set<std::pair<int32_t, int32_t>> villagerTiles;
    std::set<int32_t> guardTurns;
    int32_t litAt = -1, switchOnAt = -1;
    uint8_t guardDir = guard.MoveDirection;
    for (int32_t frame = 0; frame < 600; ++frame) {
        const int32_t guardX = guard.X;  // a turn steps off at once: where it stood counts
        Frame();
        for (TVyrgEventItem* e : {&villager, &guard, &lighter}) {
            ASSERT_FALSE(Blocked(e->X, e->Y)) << e->Name << " at " << e->X << "," << e->Y << " frame " << frame;
            ASSERT_FALSE(e->X == crate.X && e->Y == crate.Y) << e->Name << " in the crate, frame " << frame;
        }
        ASSERT_TRUE(villager.X >= 2 && villager.X <= 4 && villager.Y >= 11) << "left the garden, frame " << frame;
        ASSERT_EQ(guard.Y, 13);
        ASSERT_TRUE(guard.X >= 10 && guard.X <= 15) << frame;
        villagerTiles.insert({villager.X, villager.Y});
        if (guard.MoveDirection != guardDir) {
            guardTurns.insert(guardX);
            guardDir = guard.MoveDirection;
        }
        if (switchOnAt < 0 && VyrgSystem->GetSwitch(kDemoLampSwitch)) switchOnAt = frame;
        if (litAt < 0 && lamp.ActivePageId() == 2) litAt = frame;
        if (switchOnAt < 0) {
            ASSERT_EQ(lamp.ActivePageId(), 1) << frame;
        }
    }
    EXPECT_GT(villagerTiles.size(), 3u);  // it does wander
    EXPECT_EQ(guardTurns, (std::set<int32_t>{10, 15}));  // only beside its rocks
    ASSERT_GE(switchOnAt, 0);
    EXPECT_EQ(litAt, switchOnAt);  // in the frame of the route's switch command
    EXPECT_EQ(lamp.GraphicIndex, dtLampLit);

    // Each sprite on its tile: a sheet walker's 24x32 frame stands on the
    // bottom centre of its tile, the crate's 16x16 tile fills its own.
    for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i) {
        TVyrgCharacter& c = *VyrgMap->CharacterAt(i);
        if (c.Remaining > 0 || (c.GraphicName.empty() && &c != &crate)) continue;
        const int32_t tileLeft = c.X * 16 - VyrgMap->ScrollX / 16, tileBottom = c.Y * 16 - VyrgMap->ScrollY / 16 + 16;
        ASSERT_EQ(c.ScreenX(), tileLeft + 8);
        ASSERT_EQ(c.ScreenY(), tileBottom);
        const TRect box = DrawnBox(c);
        ASSERT_LT(box.Left, box.Right) << "nothing drawn for walker " << i;
        const int32_t half = c.GraphicName.empty() ? 8 : 12, height = c.GraphicName.empty() ? 16 : 32;
        EXPECT_GE(box.Left, tileLeft + 8 - half) << i;
        EXPECT_LE(box.Right, tileLeft + 8 + half) << i;
        EXPECT_GE(box.Top, tileBottom - height) << i;
        EXPECT_LE(box.Bottom, tileBottom) << i;
        EXPECT_GT(box.Bottom, tileBottom - 4) << i;  // it stands on the tile's bottom edge
    }
}

}  // namespace

namespace {

// Walkers draw displaced by the screen's shake, tinted by its tone, and
// across the seam of a small looping map.
TEST_F(DemoMap, WalkersTakeTheShakeTheToneAndTheSeam) {
    TVyrgEventItem& villager = VyrgMap->Events->FindById(kDemoVillager);
    const TRect plain = DrawnBox(villager);
    VyrgScreen->ShakeX = 3;
    const TRect shaken = DrawnBox(villager);
    EXPECT_EQ(shaken.Left, plain.Left + 3);
    EXPECT_EQ(shaken.Top, plain.Top);
    VyrgScreen->ShakeX = 0;

    auto brightness = [&] {
        TNimbraBoard board;
        board.SetSize(320, 240);
        board.Clear();
        villager.Draw(board);
        int64_t sum = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const uint16_t p = board.ScanLine(y)[x];
                sum += (p >> 11) + ((p >> 5) & 63) / 2 + (p & 31);
            }
        return sum;
    };
    const int64_t normal = brightness();
    VyrgScreen->SetTone(40, 40, 40, 100, 0);
    EXPECT_LT(brightness(), normal * 3 / 4);
    VyrgScreen->SetTone(100, 100, 100, 100, 0);
    EXPECT_EQ(brightness(), normal);

    VyrMap->SetWrap(2);  // 20 columns loop: the sprite shows again one map width on
    villager.SetPosition(villager.MapId, 0, villager.Y);
    VyrgMap->SetScrollX(128);  // its tile's centre on the left screen edge
    ASSERT_EQ(villager.ScreenX(), 0);
    TNimbraBoard board;
    board.SetSize(320, 240);
    board.Clear();
    villager.Draw(board);
    bool seamCopy = false;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 300; x < 320; ++x) seamCopy = seamCopy || board.ScanLine(y)[x] != 0;
    EXPECT_TRUE(seamCopy);
}

}  // namespace

namespace {

// The villager's saved record with Chunks appended: a later chunk of an id
// replaces the earlier one, so the rest of the record stays as it was.
std::vector<uint8_t> SavedWith(TVyrgCharacter& walker, const ChunkBuilder& chunks) {
    std::vector<uint8_t> bytes = SaveBytes(walker);
    bytes.pop_back();
    bytes.insert(bytes.end(), chunks.bytes().begin(), chunks.bytes().end());
    bytes.push_back(0);
    return bytes;
}

// Damaged counters and graphic fields load in the ranges the updates and the
// renderers use: the walker then animates, steps on a forced route without
// waiting out a huge wait or stop counter, and draws.
TEST_F(DemoMap, DamagedWalkerCountersAndGraphicFieldsLoadInRange) {
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    const struct {
        int32_t chunk, value;
        int32_t TVyrgCharacter::*field;
        int32_t loaded;
        bool tile = false;  // the walker shows a tile (no sheet name)
    } cases[] = {
        {23, kMax, &TVyrgCharacter::Pattern, 3},
        {23, kMin, &TVyrgCharacter::Pattern, 0},
        {24, kMax, &TVyrgCharacter::Transparency, 7},
        {24, kMax, &TVyrgCharacter::Transparency, 7, true},
        {24, -9, &TVyrgCharacter::Transparency, 0},
        {52, kMax, &TVyrgCharacter::StopCounter, 65535},
        {52, kMin, &TVyrgCharacter::StopCounter, 0},
        {53, kMax, &TVyrgCharacter::AnimationCounter, 24},
        {53, kMin, &TVyrgCharacter::AnimationCounter, 0},
        {54, kMax, &TVyrgCharacter::WaitLimit, 256},
        {54, -7, &TVyrgCharacter::WaitLimit, 0},
        {74, kMax, &TVyrgCharacter::GraphicIndex, 7},
        {74, kMin, &TVyrgCharacter::GraphicIndex, 0},
        {74, kMax, &TVyrgCharacter::GraphicIndex, 143, true},
    };
    TVyrgEventItem& villager = VyrgMap->Events->FindById(kDemoVillager);
    const std::vector<uint8_t> healthy = SaveBytes(villager);
    const std::string steps = EncodedRoute({1, 3, 1, 3});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " = " << c.value << (c.tile ? " (tile)" : ""));
        LoadBytes(villager, healthy);
        ChunkBuilder damage;
        if (c.tile) damage.StrChunk(73, "");
        damage.IntChunk(c.chunk, c.value);
        LoadBytes(villager, SavedWith(villager, damage));
        EXPECT_EQ(villager.*c.field, c.loaded);
        EXPECT_EQ(villager.GraphicName.empty(), c.tile);
        for (int32_t frame = 0; frame < 3; ++frame) Frame();
        DrawnBox(villager);
        villager.ForceMoveRoute(reinterpret_cast<const uint8_t*>(steps.data()), static_cast<int32_t>(steps.size()),
                                villager.Frequency, false, true);
        for (int32_t frame = 0; frame < 300 && villager.ForcedRouteActive; ++frame) {
            Frame();
            DrawnBox(villager);
        }
        EXPECT_FALSE(villager.ForcedRouteActive) << "the route's steps waited";
        const TRect box = DrawnBox(villager);
        if (!c.tile) {
            EXPECT_LT(box.Left, box.Right) << "nothing drawn";
        }
    }
}

// A battle animation shown on the map flashes its target walker for the
// frames of its flash; once it is over the walker is drawn untinted, also
// when the flash lasts into the animation's last frame.
TEST_F(DemoMap, AMapAnimationsFlashLeavesItsWalkerUntinted) {
    TVyrgEventItem& villager = VyrgMap->Events->FindById(kDemoVillager);
    TVyrAnimationItem& burst = *VyrAnimation->Find(kDemoBurst);
    ASSERT_EQ(burst.Timings.Count(), 1);
    burst.Timings.ItemAt(0)->Frame = burst.FrameCount();
    auto shot = [&] {
        TNimbraBoard board;
        board.SetSize(320, 240);
        board.Clear();
        villager.Draw(board);
        std::vector<uint16_t> pixels;
        for (int32_t y = 0; y < 240; ++y) pixels.insert(pixels.end(), board.ScanLine(y), board.ScanLine(y) + 320);
        return pixels;
    };
    // The villager as drawn now, and as drawn without its flash.
    auto tinted = [&] {
        const auto drawn = shot();
        const double level = villager.FlashLevel;
        villager.FlashLevel = 0;
        const auto plain = shot();
        villager.FlashLevel = level;
        return drawn != plain;
    };
    VyrgScreen->StartAnimation(kDemoBurst, 0, kDemoVillager, false);
    bool shown = false;
    for (int32_t frame = 0; frame < 100 && VyrgScreen->AnimationActive; ++frame) {
        Frame();
        if (villager.FlashLevel >= 16) shown = shown || tinted();
    }
    ASSERT_FALSE(VyrgScreen->AnimationActive);
    EXPECT_TRUE(shown) << "the flash was never drawn";
    Frame();
    EXPECT_EQ(villager.FlashLevel, 0);
    EXPECT_FALSE(tinted()) << "the walker keeps a tint";
}

}  // namespace

namespace {

// The grove and the thicket are woods the party crosses: at least a third of
// each map's cells carry the woods' tiles, and from where the party arrives
// it reaches every cell that may be walked on (no stand shuts off a glade)
// and every event that it meets by touch or the action key, or a cell beside
// one that stands in the way.
TEST_F(DemoMap, TheGroveAndTheThicketAreWoodsWithEveryGladeOpen) {
    const struct {
        int32_t Map, X, Y;
    } arrivals[] = {{kDemoGroveMap, kDemoGroveX, kDemoGroveY}, {kDemoThicketMap, kDemoThicketX, kDemoThicketY}};
    for (const auto& a : arrivals) {
        SCOPED_TRACE(testing::Message() << "map " << a.Map);
        VyrgParty->MoveTo(a.Map, a.X, a.Y);
        ASSERT_EQ(VyrMap->Id, a.Map);
        const int32_t w = VyrMap->Width, h = VyrMap->Height;
        const std::set<TCell> reached = CellsReached(
            a.X, a.Y, [](int32_t x, int32_t y, int32_t nx, int32_t ny) { return VyrgParty->CanMove(x, y, nx, ny); });
        auto near = [&](int32_t x, int32_t y) {
            if (reached.count({x, y})) return true;
            for (const auto& [dx, dy] : kFourSteps)
                if (reached.count({x + dx, y + dy})) return true;
            return false;
        };
        int32_t woods = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t upper = VyrgMap->UpperTileAt(x, y) - 10000;
                woods += upper >= kDemoWoodsFirstTile && upper < kDemoWoodsFirstTile + kDemoWoodsTiles;
                if (VyrgMap->CanPass(x, y, 4, 0)) {
                    EXPECT_TRUE(reached.count({x, y})) << "shut off: " << x << "," << y;
                }
            }
        EXPECT_GE(woods * 3, w * h);
        for (int32_t i = 0; i < VyrgMap->Events->Count(); ++i) {
            const TVyrgEventItem& e = *VyrgMap->Events->ItemAt(i);
            if (e.Trigger() <= TVyrgEventItem::trTouching) {
                EXPECT_TRUE(near(e.X, e.Y)) << e.Name << " out of reach";
            }
        }
    }
}

// The grove's opening sends the deer on a route of steps, none of which
// bumps into a tree: once the opening has run, the deer stands as many
// steps from where it started as its route has.
TEST_F(DemoMap, TheGrovesDeerWalksEveryStepOfItsRoute) {
    VyrgParty->MoveTo(kDemoGroveMap, kDemoGroveX, kDemoGroveY);
    ASSERT_EQ(VyrMap->Id, kDemoGroveMap);
    int32_t steps = -1;
    const TVyrEventScriptList& opening = VyrMap->Events.Find(kDemoGroveIntro)->Pages.ItemAt(0)->Commands;
    for (int32_t i = 0; i < opening.Count(); ++i)
        if (opening.GetLine(i).Code == 11330 && opening.GetLine(i).GetParam(0) == kDemoGroveDeer)
            steps = opening.GetLine(i).ParamCount - 4;
    ASSERT_GT(steps, 0);
    TVyrgEventItem& deer = VyrgMap->Events->FindById(kDemoGroveDeer);
    const int32_t x = deer.X, y = deer.Y;
    for (int32_t frame = 0; frame < 600 && !(VyrgSystem->GetSwitch(kDemoGroveSwitch) && !deer.RouteWaitPending()); ++frame)
        Frame();
    ASSERT_TRUE(VyrgSystem->GetSwitch(kDemoGroveSwitch)) << "the opening did not run";
    EXPECT_FALSE(deer.RouteWaitPending());
    EXPECT_EQ(std::abs(deer.X - x) + std::abs(deer.Y - y), steps);
}

}  // namespace
