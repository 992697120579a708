#include "VORN_RT/game/VGD_Character.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MapWorld.h"
#include "VORN_RT/platform/core/Random.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

using Walker = MapWorldTest;

TEST_F(Walker, StepAndJumpTakeTheTimingTablesFramesAtEachSpeed) {
    NewMap(20, 15);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    const int32_t stepFrames[] = {64, 32, 16, 8, 4, 2};
    const int32_t jumpFrames[] = {32, 22, 16, 11, 8, 4};
    for (int32_t speed = 1; speed <= 6; ++speed) {
        p.Speed = speed;
        p.Move(1);
        ASSERT_EQ(p.Remaining, 256);
        EXPECT_EQ(FramesToLand(p), stepFrames[speed - 1]) << speed;
        p.Jump(p.X - 1, p.Y + 1);
        ASSERT_TRUE(p.Jumping);
        EXPECT_EQ(p.JumpHeight(), 0);
        Frames(jumpFrames[speed - 1] / 2);
        EXPECT_GT(p.JumpHeight(), 10) << speed;
        EXPECT_EQ(FramesToLand(p) + jumpFrames[speed - 1] / 2, jumpFrames[speed - 1]) << speed;
        EXPECT_FALSE(p.Jumping);
        p.Jump(p.X, p.Y - 1);
        FramesToLand(p);
    }
    EXPECT_EQ(p.X, 5);  // each round: right, back-down, up
    EXPECT_EQ(p.Y, 5);
}

// The sprite slides toward the new tile: the position changes at the start.
TEST_F(Walker, ScreenPositionSlidesWhileTheStepRuns) {
    NewMap(20, 15);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    const int32_t x0 = p.ScreenX(), y0 = p.ScreenY();
    p.Speed = 4;
    p.Move(1);
    EXPECT_EQ(p.X, 6);
    EXPECT_EQ(p.ScreenX(), x0);
    Frame();
    EXPECT_EQ(p.ScreenX(), x0 + 2);
    FramesToLand(p);
    EXPECT_EQ(p.ScreenX(), x0 + 16);
    p.Move(0);
    Frame();
    EXPECT_EQ(p.ScreenY(), y0 - 2);
}

TEST_F(Walker, MapEdgesStopStepsAndLoopingSeamsWrapThem) {
    NewMap(10, 10, 2);
    Enter(9, 0);
    TVyrgParty& p = *VyrgParty;
    p.Move(0);
    EXPECT_EQ(p.Remaining, 0);
    EXPECT_EQ(p.MoveDirection, 0);
    EXPECT_EQ(p.SpriteDirection, 0);  // a blocked step still turns
    p.Move(1);
    EXPECT_EQ(p.Remaining, 256);
    EXPECT_EQ(p.X, 0);
    FramesToLand(p);
    p.Move(3);
    EXPECT_EQ(p.X, 9);
}

// Diagonal steps need one open L-shaped path; a free diagonal tile alone is not enough.
TEST_F(Walker, DiagonalStepsNeedAnOpenLShapedPath) {
    NewMap(10, 10);
    Tileset().UpperPassages[1] = 0;
    file->UpperLayer.SetTile(6, 5, 10001);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    p.Move(4);  // up-right: right is closed, up then right is open
    EXPECT_EQ(p.Remaining, 256);
    EXPECT_EQ(p.X, 6);
    EXPECT_EQ(p.Y, 4);
    TearDown();
    SetUp();
    NewMap(10, 10);
    Tileset().UpperPassages[1] = 0;
    file->UpperLayer.SetTile(6, 5, 10001);
    file->UpperLayer.SetTile(5, 4, 10001);
    Enter(5, 5);
    VyrgParty->Move(4);
    EXPECT_EQ(VyrgParty->Remaining, 0);
    EXPECT_EQ(VyrgParty->X, 5);
}

// Who blocks whom on a shared tile.
TEST_F(Walker, CollisionMatrix) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2);
    AddMapEvent(*file, 2, 3, 3);
    Enter(0, 0);
    TVyrgEventItem& a = Event(1);
    TVyrgEventItem& b = Event(2);
    TVyrgParty& p = *VyrgParty;
    a.Phasing = b.Phasing = 0;  // events enter with the page's phasing
    struct Case {
        uint8_t LayerA, LayerB, OverlapA, OverlapB;
        bool Events;  // b is a map event, else the party walker
        bool TileFlag;
        bool Collides;
    } cases[] = {
        {1, 1, 0, 0, true, false, true},  {0, 2, 0, 0, true, false, false}, {0, 2, 1, 0, true, false, true},
        {2, 0, 0, 1, true, false, true},  {1, 2, 0, 0, true, true, false},  {2, 1, 0, 0, true, true, true},
        {0, 1, 1, 0, false, false, false}, {1, 1, 0, 0, false, false, true}, {2, 1, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        a.Layer = c.LayerA;
        a.OverlapForbidden = c.OverlapA;
        TVyrgCharacter& other = c.Events ? static_cast<TVyrgCharacter&>(b) : p;
        other.Layer = c.LayerB;
        b.OverlapForbidden = c.OverlapB;
        EXPECT_EQ(a.Collides(other, c.TileFlag), c.Collides)
            << int(c.LayerA) << "/" << int(c.LayerB) << " overlap " << int(c.OverlapA) << int(c.OverlapB)
            << (c.Events ? " event" : " party") << " tile " << c.TileFlag;
    }
    a.Layer = b.Layer = 1;
    for (uint8_t* flag : {&a.Phasing, &b.Flying, &b.Active}) {
        const uint8_t keep = *flag;
        *flag = static_cast<uint8_t>(!keep);
        EXPECT_FALSE(a.Collides(b, false));
        *flag = keep;
    }
}

// A layer-0 event showing a tile blocks by that tile, not by collision; it
// is blocked by the party walker only where its own tile bars the side it leaves by.
TEST_F(Walker, ATileEventPassesByItsTileAndCollisionWithThePartyFollowsItsSides) {
    NewMap(10, 10);
    Tileset().UpperPassages[7] = 1 | 2;  // crate tile: open down and left only
    TVyrEventPageItem& crate = AddMapEvent(*file, 1, 4, 4);
    crate.Layer = 0;
    crate.GraphicIndex = 7;
    Enter(4, 3);
    TVyrgParty& p = *VyrgParty;
    p.Move(2);  // down onto the crate, entering through its top side
    EXPECT_EQ(p.Remaining, 0);
    TVyrgEventItem& e = Event(1);
    p.SetPosition(1, 5, 4);
    e.Phasing = 0;
    e.Move(1);  // leaving by its right side (barred): the party there blocks it
    EXPECT_EQ(e.Remaining, 0);
    e.Move(3);  // leaving by its open left side: the party is elsewhere
    EXPECT_EQ(e.Remaining, 256);
}

TEST_F(Walker, PhasingWalksThroughEverythingInsideTheMap) {
    NewMap(5, 5);
    Tileset().UpperPassages[1] = 0;
    for (int32_t x = 0; x < 5; ++x) file->UpperLayer.SetTile(x, 2, 10001);
    AddMapEvent(*file, 1, 2, 3);
    Enter(2, 1);
    TVyrgParty& p = *VyrgParty;
    p.Move(2);
    EXPECT_EQ(p.Remaining, 0);
    p.Phasing = 1;
    p.Move(2);
    EXPECT_EQ(p.Remaining, 256);
    FramesToLand(p);
    p.Move(2);
    EXPECT_EQ(p.Y, 3);  // onto the event
    FramesToLand(p);
    p.SetPosition(1, 2, 4);
    p.Move(2);
    EXPECT_EQ(p.Remaining, 0);  // the map edge still holds
}

TEST_F(Walker, BlockedStepIsRetriedOrSkippedWithItsDirectionsRestored) {
    NewMap(10, 10);
    Tileset().UpperPassages[1] = 0;
    file->UpperLayer.SetTile(5, 4, 10001);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    p.Speed = 6;
    const std::string route = EncodedRoute({0, 1});  // up (blocked), then right
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 8, false,
                     false);
    Frames(20);
    EXPECT_TRUE(p.ForcedRouteActive);
    EXPECT_EQ(p.ForcedRouteIndex, 0);
    EXPECT_EQ(p.SpriteDirection, 0);
    EXPECT_EQ(p.X, 5);
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 8, false,
                     true);
    p.MoveDirection = p.SpriteDirection = 2;
    Frame();
    EXPECT_EQ(p.X, 6);  // the up step skipped, the right step in the same call
    EXPECT_EQ(p.SpriteDirection, 1);
    Frames(4);
    EXPECT_FALSE(p.ForcedRouteActive);  // ended in the frame the last step landed
    EXPECT_EQ(p.Frequency, 2);
}

// Face commands set half the frequency's wait: at frequencies 1 to 7 one
// command a call; at 8 (no wait) the whole repeating route each call.
TEST_F(Walker, FaceCommandsWaitHalfTheFrequencyWaitAtEachFrequency) {
    NewMap(10, 10);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    const std::string route = EncodedRoute({13, 14, 15, 12});
    for (int32_t f = 1; f <= 8; ++f) {
        SCOPED_TRACE(f);
        p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), f, true,
                         false);
        Frame();
        if (f == 8) {
            EXPECT_EQ(p.SpriteDirection, 0);
            EXPECT_TRUE(p.ForcedRouteDone);
        } else {
            const int32_t wait = MoveWait(f) / 2;
            EXPECT_EQ(p.SpriteDirection, 1);
            Frames(wait - 1);
            EXPECT_EQ(p.SpriteDirection, 1);
            Frame();
            EXPECT_EQ(p.SpriteDirection, 2);
        }
        p.EndForcedRoute();
    }
}

// Codes 26 to 41 change no wait: a repeating route of them runs through once
// per call and stops where the call began.
TEST_F(Walker, ARepeatingRouteOfSettingCommandsRunsOncePerCall) {
    NewMap(10, 10);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    const std::string route = EncodedRoute({28, 30, 40, 26, 27, 36, 37, 38, 39, 29, 31, 41, 40});
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 3, true,
                     false);
    Frame();
    EXPECT_EQ(p.ForcedRouteIndex, 0);
    EXPECT_TRUE(p.ForcedRouteDone);
    EXPECT_EQ(p.Transparency, 1);
    EXPECT_EQ(p.Speed, 4);  // the party walker's own speed, up and down again
    EXPECT_EQ(p.Frequency, 3);
    Frame();
    EXPECT_EQ(p.Transparency, 2);
    EXPECT_FALSE(p.AnimationStopped);
    EXPECT_FALSE(p.Phasing);
}

TEST_F(Walker, ABlockedJumpIsRetriedOrSkippedAndAJumpInPlaceAlwaysHappens) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 7, 5).Layer = 1;  // on the landing tile, the party's layer
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    Event(1).Phasing = 0;
    const std::string jump = EncodedRoute({24, 1, 1, 25, 2});
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(jump.data()), static_cast<int32_t>(jump.size()), 8, false,
                     false);
    Frames(3);
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.ForcedRouteIndex, 0);  // the whole block again
    EXPECT_EQ(p.MoveDirection, 1);
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(jump.data()), static_cast<int32_t>(jump.size()), 8, false,
                     true);
    Frame();
    EXPECT_EQ(p.ForcedRouteIndex, 5);  // past the block and the down step
    EXPECT_EQ(p.Y, 6);
    FramesToLand(p);
    p.Speed = 3;  // 16 sub-units a frame: mid-jump after 8 frames
    const std::string hop = EncodedRoute({24, 25});
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(hop.data()), static_cast<int32_t>(hop.size()), 8, false, false);
    Frame();
    EXPECT_TRUE(p.Jumping);
    Frames(7);
    EXPECT_EQ(p.JumpHeight(), 16);
    FramesToLand(p);
    EXPECT_FALSE(p.ForcedRouteActive);
}

// The frequency in force before a forced route is not saved: after a load a
// map event ends the restored route at its page's frequency.
TEST_F(Walker, AForcedRouteRestoresItsFrequencyAcrossASaveAndLoad) {
    NewMap(10, 10);
    TVyrEventPageItem& page = AddMapEvent(*file, 1, 2, 2);
    page.Frequency = 5;
    Enter(8, 8);
    TVyrgEventItem& e = Event(1);
    const std::string route = EncodedRoute({12, 13, 14});
    e.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 1, false,
                     false);
    EXPECT_EQ(e.Frequency, 1);
    const auto bytes = SaveBytes(e);
    e.EndForcedRoute();
    EXPECT_EQ(e.Frequency, 5);
    LoadBytes(e, bytes);
    EXPECT_EQ(e.Frequency, 1);
    EXPECT_TRUE(e.ForcedRouteActive);
    e.EndForcedRoute();
    EXPECT_EQ(e.Frequency, 5);
    EXPECT_EQ(e.WaitLimit, MoveWait(5));
}

// Values that index the timing table or count a step come back in range from
// a damaged record, so nothing reads outside the table or walks forever.
TEST_F(Walker, ADamagedRecordLoadsClamped) {
    NewMap(10, 10);
    Enter(3, 3);
    TVyrgParty& p = *VyrgParty;
    LoadBytes(p, ChunkBuilder()
                     .IntChunk(11, 1).IntChunk(12, 3).IntChunk(13, 3)
                     .IntChunk(31, 100000).IntChunk(32, 99).IntChunk(37, -4).IntChunk(43, -12).IntChunk(85, -3)
                     .End());
    EXPECT_EQ(p.Remaining, 256);
    EXPECT_EQ(p.Frequency, 8);
    EXPECT_EQ(p.Speed, 1);
    EXPECT_EQ(p.ForcedRouteIndex, 0);
    EXPECT_EQ(p.FlashFrames, 0);
    Frames(70);
    EXPECT_EQ(p.Remaining, 0);
    p.ForceMoveRoute(nullptr, 0, 400, false, false);  // empty: ended at once, frequency kept
    EXPECT_EQ(p.Frequency, 8);
    const std::string route = EncodedRoute({23});
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), 1, -5, false, false);
    EXPECT_EQ(p.Frequency, 1);
}

TEST_F(Walker, FlashFadesLinearlyAndNegativeFramesEndIt) {
    NewMap(10, 10);
    Enter(3, 3);
    TVyrgParty& p = *VyrgParty;
    p.SetFlash(31, 0, 0, 31, 6);
    std::vector<double> levels;
    for (int i = 0; i < 6; ++i) {
        Frame();
        levels.push_back(p.FlashLevel);
    }
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(levels[static_cast<size_t>(i)], 31.0 * (5 - i) / 6, 1e-9) << i;
    // A flash of 0 frames, or fewer, shows until the next update and is gone
    // after it (no division by a negative count).
    for (int32_t frames : {0, -4}) {
        p.SetFlash(31, 0, 0, 31, frames);
        EXPECT_EQ(p.FlashFrames, 0);
        EXPECT_EQ(p.FlashLevel, 31);
        Frame();
        EXPECT_EQ(p.FlashLevel, 0) << frames;
    }
}

// A walker standing for longer than the counter holds keeps the largest count.
TEST_F(Walker, TheStopCounterSaturates) {
    NewMap(10, 10);
    Enter(3, 3);
    TVyrgParty& p = *VyrgParty;
    p.StopCounter = 2147483647;
    Frame();
    EXPECT_EQ(p.StopCounter, 2147483647);
}

TEST_F(Walker, TurningTablesAndTheDrawnDirections) {
    NewMap(10, 10);
    Enter(3, 3);
    TVyrgParty& p = *VyrgParty;
    const uint8_t left[] = {3, 0, 1, 2, 2, 2, 2, 2};
    const uint8_t right[] = {1, 2, 3, 0, 2, 2, 2, 2};
    const uint8_t back[] = {2, 3, 0, 1, 2, 2, 2, 2};
    for (uint8_t d = 0; d < 8; ++d) {
        p.MoveDirection = d;
        p.TurnLeft();
        EXPECT_EQ(p.MoveDirection, left[d]);
        p.MoveDirection = d;
        p.TurnRight();
        EXPECT_EQ(p.MoveDirection, right[d]);
        p.MoveDirection = d;
        p.Turn180();
        EXPECT_EQ(p.MoveDirection, back[d]);
    }
    // Random(4): 0 up, 1 right, 2 left, 3 down.
    const uint8_t byDraw[] = {0, 1, 3, 2};
    for (int32_t r = 0; r < 4; ++r) {
        uint32_t seed = 1;
        for (RandSeed = seed; Random(4) != r; RandSeed = ++seed) {
        }
        RandSeed = seed;
        p.RandomDirection();
        EXPECT_EQ(p.MoveDirection, byDraw[r]) << r;
    }
    // Sprite follows diagonals by keeping a component.
    struct {
        uint8_t Move, Before, After;
    } sync[] = {{4, 2, 0}, {4, 3, 1}, {4, 1, 1}, {5, 0, 2}, {6, 1, 3}, {7, 2, 0}, {7, 3, 3}, {9, 1, 9}};
    for (auto s : sync) {
        p.MoveDirection = s.Move;
        p.SpriteDirection = s.Before;
        p.SyncSpriteDir();
        EXPECT_EQ(p.SpriteDirection, s.After) << int(s.Move) << " " << int(s.Before);
    }
    p.FaceToward(3, 3);
    EXPECT_EQ(p.MoveDirection, 2);
    p.FaceToward(6, 1);
    EXPECT_EQ(p.MoveDirection, 1);
    p.FaceToward(5, 1);
    EXPECT_EQ(p.MoveDirection, 0);  // ties go vertical
}

TEST_F(Walker, StandingAnimationComesToRestOnAnOddPatternAndSpinnersTurn) {
    NewMap(10, 10);
    Enter(3, 3);
    TVyrgParty& p = *VyrgParty;
    p.Speed = 3;
    p.Pattern = 2;
    p.StopCounter = 5;
    p.AnimationCounter = 0;
    Frames(StandFrames(3));
    EXPECT_EQ(p.Pattern, 3);
    Frames(50);
    EXPECT_EQ(p.Pattern, 3);
    p.AnimationType = 5;
    p.SpriteDirection = 0;
    p.AnimationCounter = 0;
    Frames(SpinFrames(3));
    EXPECT_EQ(p.SpriteDirection, 1);
    Frames(SpinFrames(3) * 3);
    EXPECT_EQ(p.SpriteDirection, 0);
}

}  // namespace

namespace {

// Commands and saves can put a walker anywhere: on a looping map its steps
// wrap into the map and its sprite into the screen band, with no overflow.
TEST_F(Walker, PositionsFarOutsideALoopingMapStepAndDrawInRange) {
    NewMap(10, 8, 3);
    Enter(0, 0);
    TVyrgParty& p = *VyrgParty;
    p.SetPosition(1, INT32_MAX, INT32_MIN);
    p.Move(1);
    ASSERT_EQ(p.Remaining, 256);
    EXPECT_EQ(p.X, VyrgMap->WrapX(static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) + 1u)));
    EXPECT_GE(p.X, 0);
    EXPECT_LT(p.X, 10);
    Frame();
    EXPECT_GE(p.ScreenX(), -8);
    EXPECT_LE(p.ScreenX(), 10 * 16 + 7);
    p.SetPosition(1, -1000003, 2000001);
    EXPECT_GE(p.ScreenY(), 0);
    EXPECT_LT(p.ScreenY(), 8 * 16);
    p.FaceToward(INT32_MIN, INT32_MAX);
    EXPECT_LE(p.MoveDirection, 3);
    p.Jump(INT32_MIN, 3);
    EXPECT_TRUE(p.Jumping);
    EXPECT_GE(p.X, 0);
    EXPECT_LT(p.X, 10);
}

}  // namespace

namespace {

// A route that ends inside a jump block: no jump, the index at the end, and
// the call stops there; the next call finds the end of the route.
TEST_F(Walker, ARouteEndingInsideAJumpBlockJumpsNowhere) {
    NewMap(10, 10);
    Enter(5, 5);
    TVyrgParty& p = *VyrgParty;
    const std::string route = EncodedRoute({24, 1, 1});
    p.ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 8, false,
                     false);
    Frame();
    EXPECT_FALSE(p.Jumping);
    EXPECT_EQ(p.X, 5);
    EXPECT_EQ(p.ForcedRouteIndex, 3);
    EXPECT_TRUE(p.ForcedRouteActive);
    Frame();
    EXPECT_FALSE(p.ForcedRouteActive);
}

}  // namespace
