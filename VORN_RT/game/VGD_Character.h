#pragma once
// The map walker: everything that stands and walks on the current map (the
// party walker, the map events, the vehicles). It owns the tile position and
// the sub-tile movement between tiles, facing, speed and move frequency, the
// animation pattern, jumps, transparency and its own flash, the forced move
// route of event commands and the move-route interpreter that runs both
// forced routes and map events' own routes; and the collision rules between
// walkers. Walkers are updated once per frame in the map's character order
// and drawn with the screen's tone, flash and shake.
//
// Main thread only. Positions are tiles; sub-tile movement is 1/256 tile;
// screen coordinates are pixels.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_MoveRoute.h"
#include "VORN_RT/game/VGD_Hooks.h"

class TNimbraBoard;
class TNimbraSheet;
class TVyrCharSetGraphic;

// Walker ids of event commands.
inline constexpr int32_t kPartyWalkerId = 10001;
inline constexpr int32_t kBoatWalkerId = 10002;
inline constexpr int32_t kShipWalkerId = 10003;
inline constexpr int32_t kAirshipWalkerId = 10004;
inline constexpr int32_t kThisEventWalkerId = 10005;

// FromX of CanMove when there is no origin (the landing test of a jump).
inline constexpr int32_t kNoOrigin = 2147483647;

// Waits, pattern frames, spin frames and step sizes by frequency and speed.
inline constexpr std::array<int32_t, 38> MoveTimingTable = {
    256, 128, 64, 32, 16, 8, 4, 0,  // wait after a route step, frequency 1..8
    12, 10, 8, 6, 5, 4,             // frames per pattern while moving, speed 1..6
    16, 12, 10, 8, 7, 6,            // frames per pattern while standing
    24, 16, 12, 8, 6, 4,            // frames per quarter turn of a spinner
    4, 8, 16, 32, 64, 128,          // sub-units per frame of a step
    8, 12, 16, 24, 32, 64,          // sub-units per frame of a jump
};
// The table entries; frequencies are clamped to 1..8 and speeds to 1..6, so
// no value from a file or a command reads outside the table.
int32_t MoveWait(int32_t frequency);
int32_t MoveFrames(int32_t speed);
int32_t StandFrames(int32_t speed);
int32_t SpinFrames(int32_t speed);
int32_t StepSize(int32_t speed);
int32_t JumpStepSize(int32_t speed);
int32_t ClampFrequency(int32_t frequency);
int32_t ClampSpeed(int32_t speed);

// Autotile shapes that let a shape-flagged lower tile pass (by tile id mod 50).
bool AutotileShapePasses(int32_t tileId);

class TVyrgCharacter : public TCatalogItem, public TVyrgScreenTarget {
public:
    uint8_t Active = 1;
    int32_t MapId = 0;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t MoveDirection = 2;    // 0 up, 1 right, 2 down, 3 left, 4..7 diagonals
    uint8_t SpriteDirection = 2;  // 0..3
    int32_t Pattern = 1;
    int32_t Transparency = 0;     // 0 opaque .. 7
    int32_t Remaining = 0;        // 1/256 tile of the current step or jump still to go
    int32_t Frequency = 2;
    int32_t SavedFrequency = 2;   // not saved; the frequency before the forced route
    uint8_t Layer = 1;            // 0 below, 1 with, 2 above the party
    uint8_t OverlapForbidden = 0;
    uint8_t AnimationType = 0;
    uint8_t DirectionLocked = 0;
    int32_t Speed = 3;
    std::unique_ptr<TVyrMoveRoute> ForcedRoute;
    uint8_t ForcedRouteActive = 0;
    int32_t ForcedRouteIndex = 0;
    uint8_t ForcedRouteDone = 0;
    uint8_t Hidden = 0;
    uint8_t RoutePhasing = 0;
    uint8_t AnimationStopped = 0;
    uint8_t Phasing = 0;
    int32_t StopCounter = 0;
    int32_t AnimationCounter = 0;
    int32_t WaitLimit = 0;
    uint8_t Jumping = 0;
    int32_t JumpOriginX = 0;
    int32_t JumpOriginY = 0;
    uint8_t EventRunning = 0;
    uint8_t Flying = 0;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    uint8_t UpdatedThisFrame = 0;
    int32_t FlashRed = 100;
    int32_t FlashGreen = 100;
    int32_t FlashBlue = 100;
    double FlashLevel = 0;
    int32_t FlashFrames = 0;

    TVyrgCharacter();
    ~TVyrgCharacter() override;
    TVyrgCharacter(const TVyrgCharacter&) = delete;
    TVyrgCharacter& operator=(const TVyrgCharacter&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // The chunk load, then every value that indexes a table or counts a
    // step is brought back into range (a damaged save cannot make a walker
    // read outside the timing table or walk forever).
    void LoadFromStream(TStream& stream) override;

    virtual bool IsOnScreen() const;
    // Whether Other blocks this walker on a shared tile.
    virtual bool Collides(const TVyrgCharacter& other, bool tileFlag) const;
    virtual bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    // Starts a one-tile step; it started when Remaining is 256 afterwards.
    virtual void Move(int32_t direction);
    virtual void Advance(int32_t amount);
    virtual void Animate();
    virtual void UpdateRoute() = 0;
    virtual void SyncSpriteDir();
    virtual void SetGraphic(const std::string& name, int32_t index);
    virtual void SetPosition(int32_t mapId, int32_t x, int32_t y);
    virtual void Update();
    virtual void Draw(TNimbraBoard& board);

    void Jump(int32_t x, int32_t y);
    // The move-route interpreter; Index is the caller's position in Route,
    // advanced in place.
    void RunRoute(const TVyrMoveRoute& route, int32_t& index, bool forced);
    // Data: encoded route commands. Frequency is clamped to 1..8.
    void ForceMoveRoute(const uint8_t* data, int32_t size, int32_t frequency, bool repeat, bool skippable);
    void EndForcedRoute();
    // Negative Frames count as 0: the flash shows for this frame and is gone
    // at the next update.
    void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames) override;
    void SetHidden(bool hidden);

    // Turning, all on the move direction only.
    void FaceToward(int32_t x, int32_t y);
    void FaceHero();
    void FaceAwayFromHero();
    void TurnLeft();
    void TurnRight();
    void Turn180();
    void TurnRandomly();
    void RandomDirection();

    int32_t ScreenX() const override;
    int32_t ScreenY() const override;
    int32_t JumpHeight() const;
    int32_t BushDepth() const;
    int32_t TerrainId() const;
    bool SamePlaceAs(const TVyrgCharacter& other) const;
    int32_t PassageSideTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const;
    // A forced route is running and has not yet come to its end once (what
    // the interpreter's wait for move routes waits on).
    bool RouteWaitPending() const { return ForcedRouteActive && !ForcedRouteDone; }

protected:
    // Runs the route command at Index; false when the route must stop for
    // this call (a page change sent it back to its start).
    bool RunRouteCommand(const TVyrMoveRoute& route, int32_t& index, int32_t commandStart, uint8_t savedMove,
                         uint8_t savedSprite);
    bool RunRouteJump(const TVyrMoveRoute& route, int32_t& index, int32_t commandStart, uint8_t savedMove,
                      uint8_t savedSprite);
    // The tile one step away in a direction (diagonals change both), unwrapped.
    static void Neighbour(int32_t direction, int32_t& x, int32_t& y);
    // The sheet of GraphicName in the cache, loaded on first use, and its
    // Index there; nullptr when it cannot be had.
    TNimbraSheet* GraphicSheet(TVyrCharSetGraphic& cache, int32_t& index) const;
    // Draws the sheet frame at one screen position.
    void DrawSheetAt(TNimbraBoard& board, int32_t sheet, int32_t x, int32_t y, int32_t bush);

private:
    // Pattern, transparency, the three counters and the graphic index of a
    // loaded record brought into the ranges the updates and the renderers use.
    void ClampCountersAndGraphic();
};
