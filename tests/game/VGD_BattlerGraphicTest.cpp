#include "VORN_RT/game/VGD_BattlerGraphic.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/BattleWorld.h"

namespace {

class BattlerDrawing : public BattleWorld {
protected:
    void SetUp() override {
        BattleWorld::SetUp();
        Party(1);
        Group({{100, 120}});
        board = ScreenBoard();
    }
    TVyrgPlayerItem& Hero1() { return Actor(1); }
    TVyrgMonsterItem& Enemy() { return VyrgMonster->ItemByIndex(0); }
    TVyrCBADataItem& Look(int32_t item) { return *db->Item->ItemAt(item - 1)->BattlerAnimations.ItemAt(0); }
    int32_t At(int32_t x, int32_t y) const { return TracedIndexAt(*board, x, y); }
    int32_t Red(int32_t x, int32_t y) const { return board->ScanLine(y)[x] >> 11; }
    // Columns of row Y that were drawn on.
    int32_t DrawnWidth(int32_t y) const {
        int32_t n = 0;
        for (int32_t x = 0; x < 320; ++x) n += board->ScanLine(y)[x] != 0;
        return n;
    }
    std::unique_ptr<TNimbraBoard> board;
};

// Cell j of a Side-1 pose is cell j of the Side-0 pose, mirrored in place.
TEST_F(BattlerDrawing, MirroredPoseCells) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    for (int32_t pose : {0, 5, 31}) {
        const TNimbraSheet& own = a.PoseSheets[static_cast<size_t>(pose)];
        const TNimbraSheet& mirror = a.PoseSheets[static_cast<size_t>(pose + 32)];
        for (int32_t cell = 0; cell < 3; ++cell) {
            EXPECT_EQ(own.ScanLine(10)[48 * cell], kPoseEdge);
            EXPECT_EQ(mirror.ScanLine(10)[48 * cell + 47], kPoseEdge) << pose << " " << cell;
            EXPECT_EQ(mirror.ScanLine(10)[48 * cell + 20], PoseIndex(pose, cell));
        }
    }
    EXPECT_TRUE(a.PoseSheets[40].Transparent);
    for (int32_t side : {0, 1}) {
        board->Clear();
        a.Side = side;
        a.Pose = TVyrgPlayerItem::poStand;
        a.Cell = 2;
        a.DrawBattler(*board);
        EXPECT_EQ(At(a.X - 24 + (side ? 47 : 0), a.Y), kPoseEdge) << side;
        EXPECT_EQ(At(a.X, a.Y), PoseIndex(0, 2));
    }
}

// The weapon is drawn over the body for the slot-1 hand facing left and for
// the slot-0 hand facing right, under it otherwise; without a sprite and in
// mode 0 there is no weapon.
TEST_F(BattlerDrawing, WeaponInFrontOrBehind) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    const struct {
        uint8_t Pose;
        int32_t Side, Sprite;
        bool WeaponOnTop, WeaponShown;
    } cases[] = {
        {1, 0, 0, false, true}, {2, 0, 0, true, true}, {1, 1, 0, true, true}, {2, 1, 0, false, true},
        {1, 1, -1, false, false},
    };
    for (const auto& c : cases) {
        board->Clear();
        Look(kSword).WeaponSprite = c.Sprite;
        a.SetEquipmentRaw(0, c.Pose == 1 ? kSword : 0);
        a.SetEquipmentRaw(1, c.Pose == 2 ? kSword : 0);
        a.LoadBattleGraphics();
        a.Pose = c.Pose;
        a.Side = c.Side;
        a.ActingHand = c.Pose - 1;
        a.Cell = 1;
        a.DrawBattler(*board);
        const int32_t setPose = a.SetPose();
        EXPECT_EQ(At(a.X, a.Y), c.WeaponOnTop ? WeaponIndex(1) : PoseIndex(setPose, 1))
            << int(c.Pose) << " side " << c.Side;
        // Outside the body only the weapon can show.
        EXPECT_EQ(At(a.X - 30, a.Y) != 0, c.WeaponShown) << int(c.Pose) << " side " << c.Side;
    }
}

// Drawing mode 1: the weapon's battle animation replaces the whole actor.
TEST_F(BattlerDrawing, DrawingModeOneDrawsTheAnimationInstead) {
    Look(kSword).DrawingMode = 1;
    Look(kSword).Animation = kSpark;
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.SetEquipmentRaw(0, kSword);
    a.Pose = TVyrgPlayerItem::poHand0;
    a.MovementStyle = 9;
    Frames(1);
    EXPECT_TRUE(a.PoseIsAnimated());
    a.DrawBattler(*board);
    EXPECT_EQ(At(a.X, a.Y), 90);
    EXPECT_EQ(At(a.X - 20, a.Y), 0);
}

// Afterimages at 64, 128 and 192 trail a move that changes both x and y; a
// move along one axis leaves none. The waypoints shift with every drawing.
TEST_F(BattlerDrawing, AfterimagesOnlyWhereXAndYBothChange) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.MovementStyle = 2;
    a.MotionAnimation = 1;
    const int32_t x = a.X, y = a.Y;
    a.Waypoints = {{{x - 50, y + 50}, {x - 100, y - 50}, {x - 150, y + 50}}};
    a.DrawBattler(*board);
    // The edge column of each image, read where no later image covers it.
    EXPECT_EQ(Red(x - 150 - 24, y + 50), 8 * 65 / 256);
    EXPECT_EQ(Red(x - 100 - 24, y - 50), 8 * 129 / 256);
    EXPECT_EQ(Red(x - 50 - 24, y + 50), 8 * 193 / 256);
    EXPECT_EQ(Red(x - 24, y), 8);
    EXPECT_EQ(a.Waypoints[0], (std::array<int32_t, 2>{x, y}));
    EXPECT_EQ(a.Waypoints[2], (std::array<int32_t, 2>{x - 100, y - 50}));

    board->Clear();
    a.MovementStyle = 1;
    a.Waypoints = {{{x - 50, y}, {x - 100, y}, {x - 150, y}}};
    a.DrawBattler(*board);
    EXPECT_EQ(board->ScanLine(y)[x - 150 - 24], 0);
    EXPECT_EQ(board->ScanLine(y)[x - 50 - 24], 0);
}

// Death fade, vanishing with its zoom and its place above all, transparency.
TEST_F(BattlerDrawing, EnemyOpacityZoomAndOrder) {
    Start();
    TVyrgMonsterItem& e = Enemy();
    const struct {
        int32_t Hp, DeathFade, Vanish;
        uint8_t Transparent;
        int32_t Opacity, Width;
    } cases[] = {
        {50, 0, 0, 0, 255, 40},  {0, 36, 0, 0, 252, 40},  {0, 36, 0, 1, 158, 40}, {50, 0, 0, 1, 160, 40},
        {50, 0, 20, 0, 240, 40}, {50, 0, 1, 0, 12, 78},
    };
    for (const auto& c : cases) {
        board->Clear();
        e.Hp = c.Hp;
        e.DeathFadeTimer = c.DeathFade;
        e.VanishTimer = c.Vanish;
        db->Monster->ItemAt(0)->Transparent = c.Transparent;
        e.DrawBattler(*board);
        EXPECT_EQ(e.Picture.Opacity, c.Opacity) << c.DeathFade << " " << c.Vanish << " " << int(c.Transparent);
        EXPECT_NEAR(DrawnWidth(e.Y), c.Width, 1) << c.Vanish;
        EXPECT_EQ(e.DrawOrderKey(), 50 + e.Y + (c.Vanish > 0 ? 1000 : 0));
    }
    // Dead without a fade, or in the hidden half of a blink: nothing.
    for (auto [hp, effect] : {std::pair{0, 0}, std::pair{50, 5}, std::pair{50, 19}}) {
        board->Clear();
        e.Hp = hp;
        e.VanishTimer = e.DeathFadeTimer = 0;
        e.EffectTimer = effect;
        e.DrawBattler(*board);
        EXPECT_EQ(DrawnWidth(e.Y), 0) << hp << " " << effect;
    }
    e.EffectTimer = 4;
    e.DrawBattler(*board);
    EXPECT_EQ(DrawnWidth(e.Y), 40);
    EXPECT_EQ(Hero1().FootY(), Hero1().Y + 24);
}

// A floating enemy bobs within 4 pixels above and below its place.
TEST_F(BattlerDrawing, AFloatingEnemyBobs) {
    db->Monster->ItemAt(0)->Floating = 1;
    Start();
    TVyrgMonsterItem& e = Enemy();
    const int32_t top = e.Y - 50;
    for (auto [timer, shift] : {std::pair{0, 0}, std::pair{64, 4}, std::pair{128, 0}, std::pair{192, -4}}) {
        board->Clear();
        e.PoseTimer = timer;
        e.DrawBattler(*board);
        EXPECT_EQ(DrawnWidth(top + shift - 1), 0) << timer;
        EXPECT_EQ(DrawnWidth(top + shift), 40) << timer;
    }
}

// The vertical anchor of an animation: top, middle or bottom of the battler.
TEST_F(BattlerDrawing, AnimationAnchors) {
    Start();
    TVyrAnimationGraphic player;
    const TVyrAnimationItem& spark = BattleAnimationRow(kSpark);
    player.SetAnimation(&spark, 0, false);
    for (auto [anchor, actorDy, enemyDy] : {std::array<int32_t, 3>{0, -24, -50}, {1, 0, 0}, {2, 24, 50}}) {
        db->Animation->ItemAt(kSpark - 1)->VerticalAnchor = static_cast<uint8_t>(anchor);
        board->Clear();
        Hero1().DrawAnimationOnActor(*board, player, kSpark, 0);
        EXPECT_EQ(At(Hero1().X, Hero1().Y + actorDy), 90) << anchor;
        Enemy().DrawAnimationOnEnemy(*board, player, kSpark, 0);
        EXPECT_EQ(At(Enemy().X, Enemy().Y + enemyDy), 90) << anchor;
    }
}

// A picture that cannot be loaded leaves the sheet as it was, without an error.
TEST_F(BattlerDrawing, AFailedLoadKeepsThePicture) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    ASSERT_EQ(a.PoseSheets[3].ScanLine(0)[60], PoseIndex(3, 1));
    db->Animation2->ItemAt(0)->Poses.GetItem(3).Sheet = "Missing";
    std::filesystem::remove(folder_ / "BattleCharSet" / "Hero.png");
    db->Animation2->ItemAt(0)->Poses.GetItem(4).Sheet.clear();
    a.LoadBattleGraphics();
    EXPECT_EQ(a.PoseSheets[3].ScanLine(0)[60], PoseIndex(3, 1));
    EXPECT_EQ(a.PoseSheets[4].ScanLine(0)[60], PoseIndex(4, 1));
    TNimbraSheet sheet;
    EXPECT_FALSE(LoadBattlerSheet(sheet, "Missing", "BattleCharSet", {0, 0}));
    EXPECT_FALSE(LoadBattlerSheet(sheet, "", "BattleCharSet", {0, 0}));
}

// A set with fewer than 32 poses cannot be fought with.
TEST_F(BattlerDrawing, ASetOfFewerThan32PosesRaises) {
    db->Animation2->ItemAt(0)->Poses.SetCount(12);
    MakeSave();
    save->ResetAll();
    VyrgBattleContext = &record;
    EXPECT_THROW(VyrgPlayer->BattleSetup(), EVyrLookupError);
}

}  // namespace
