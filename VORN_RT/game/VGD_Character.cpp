/*
 * Moves, animates and draws one character of the map and restores it from a save. Update runs once
 * a frame: a standing character first gets its turn in UpdateRoute, then Remaining counts a step
 * down or StopCounter counts the standing time up, and Animate picks the pattern from both.
 * RunRoute turns route commands into turns, Move and Jump, and those two ask CanMove, which may
 * update other characters first. X and Y hold the destination from the first frame of a step, and
 * ScreenX and ScreenY use Remaining (256 down to 0) to place the picture between the tiles.
 * UpdatedThisFrame has to be cleared before each new frame, or Update returns at once.
 */
#include "VORN_RT/game/VGD_Character.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/platform/core/Random.h"

namespace {

// Sums of positions that may come from anywhere wrap instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Integer chunks that are written whatever their value.
constexpr int32_t kAlways = INT32_MIN;

bool MapLoops(bool horizontal) {
    return VyrgMap && (horizontal ? VyrgMap->LoopsHorizontally() : VyrgMap->LoopsVertically());
}

// The screen's shake offset and its tone and flash for a sheet's second
// colour control.
int32_t ScreenShakeX() { return VyrgScreen ? VyrgScreen->ShakeX : 0; }
int32_t ScreenShakeY() { return VyrgScreen ? VyrgScreen->ShakeY : 0; }
void TintWithScreen(TNimbraSheet& sheet) {
    if (VyrgScreen) VyrgScreen->ApplyToneAndFlash(sheet);
}

// The side bit of a passage byte; side 4 tests the defer flag 16.
int32_t SideBit(int32_t side) { return side >= 0 && side < 4 ? 1 << side : 16; }

}  // namespace

int32_t ClampFrequency(int32_t frequency) { return std::clamp(frequency, 1, 8); }
int32_t ClampSpeed(int32_t speed) { return std::clamp(speed, 1, 6); }
// The timing table is a run of blocks: eight waits at 0 to 7, then six entries per speed for move
// frames (from 8), stand frames (14), spin frames (20), step size (26) and jump step size (32).
// Frequency 8 reads entry 7, and JumpStepSize(6) reads entry 37. The clamps keep a bad frequency
// or speed from indexing outside its block.
int32_t MoveWait(int32_t f) { return MoveTimingTable[static_cast<size_t>(ClampFrequency(f) - 1)]; }
int32_t MoveFrames(int32_t s) { return MoveTimingTable[static_cast<size_t>(7 + ClampSpeed(s))]; }
int32_t StandFrames(int32_t s) { return MoveTimingTable[static_cast<size_t>(13 + ClampSpeed(s))]; }
int32_t SpinFrames(int32_t s) { return MoveTimingTable[static_cast<size_t>(19 + ClampSpeed(s))]; }
int32_t StepSize(int32_t s) { return MoveTimingTable[static_cast<size_t>(25 + ClampSpeed(s))]; }
int32_t JumpStepSize(int32_t s) { return MoveTimingTable[static_cast<size_t>(31 + ClampSpeed(s))]; }

bool AutotileShapePasses(int32_t tileId) {
    // The double remainder brings negative ids into 0 to 49 as well: -4 gives -4, then 46, then
    // 46.
    switch (((tileId % 50) + 50) % 50) {
    case 20: case 21: case 22: case 23: case 33: case 34: case 35: case 36: case 37: case 42: case 43: case 45:
    case 46:
        return true;
    default:
        return false;
    }
}

// The route object has to exist before Clear runs, because Clear empties it through the pointer.
TVyrgCharacter::TVyrgCharacter() : ForcedRoute(std::make_unique<TVyrMoveRoute>()) { TVyrgCharacter::Clear(); }

TVyrgCharacter::~TVyrgCharacter() = default;

// The ids are the field numbers of the save format, so changing one makes existing saves load
// wrongly. The second argument is the field's default, and kAlways stands in where the value must
// be written regardless.
void TVyrgCharacter::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetBoolean(&Active, 1); break;
    case 11: vd.SetInteger(&MapId, kAlways); break;
    case 12: vd.SetInteger(&X, kAlways); break;
    case 13: vd.SetInteger(&Y, kAlways); break;
    case 21: vd.SetRaw(&MoveDirection, 1); break;
    case 22: vd.SetRaw(&SpriteDirection, 1); break;
    case 23: vd.SetInteger(&Pattern, 1); break;
    case 24: vd.SetInteger(&Transparency, 0); break;
    case 31: vd.SetInteger(&Remaining, 0); break;
    case 32: vd.SetInteger(&Frequency, 2); break;
    case 33: vd.SetRaw(&Layer, 1); break;
    case 34: vd.SetBoolean(&OverlapForbidden, 0); break;
    case 35: vd.SetRaw(&AnimationType, 1); break;
    case 36: vd.SetBoolean(&DirectionLocked, 0); break;
    case 37: vd.SetInteger(&Speed, kAlways); break;
    case 41: vd.SetRecord(ForcedRoute.get()); break;
    case 42: vd.SetBoolean(&ForcedRouteActive, 0); break;
    case 43: vd.SetInteger(&ForcedRouteIndex, 0); break;
    case 44: vd.SetBoolean(&ForcedRouteDone, 0); break;
    case 46: vd.SetBoolean(&Hidden, 0); break;
    case 47: vd.SetBoolean(&RoutePhasing, 0); break;
    case 48: vd.SetBoolean(&AnimationStopped, 0); break;
    case 51: vd.SetBoolean(&Phasing, 0); break;
    case 52: vd.SetInteger(&StopCounter, 0); break;
    case 53: vd.SetInteger(&AnimationCounter, 0); break;
    case 54: vd.SetInteger(&WaitLimit, 0); break;
    case 61: vd.SetBoolean(&Jumping, 0); break;
    case 62: vd.SetInteger(&JumpOriginX, 0); break;
    case 63: vd.SetInteger(&JumpOriginY, 0); break;
    case 71: vd.SetBoolean(&EventRunning, 0); break;
    case 72: vd.SetBoolean(&Flying, 0); break;
    case 73: vd.SetString(&GraphicName, true); break;
    case 74: vd.SetInteger(&GraphicIndex, 0); break;
    case 75: vd.SetBoolean(&UpdatedThisFrame, 0); break;
    case 81: vd.SetInteger(&FlashRed, 100); break;
    case 82: vd.SetInteger(&FlashGreen, 100); break;
    case 83: vd.SetInteger(&FlashBlue, 100); break;
    case 84: vd.SetDouble(&FlashLevel, 0); break;
    case 85: vd.SetInteger(&FlashFrames, 0); break;
    default: break;
    }
}

// Resets every saved field to a standing character that faces down. SavedFrequency is left out,
// since ForceMoveRoute sets it before a forced route needs it.
void TVyrgCharacter::Clear() {
    Active = 1;
    MapId = X = Y = 0;
    MoveDirection = SpriteDirection = 2;
    Pattern = 1;
    Transparency = 0;
    Remaining = 0;
    Frequency = 2;
    Layer = 1;
    OverlapForbidden = 0;
    AnimationType = 0;
    DirectionLocked = 0;
    Speed = 3;
    ForcedRoute->Clear();
    ForcedRouteActive = 0;
    ForcedRouteIndex = 0;
    ForcedRouteDone = 0;
    Hidden = RoutePhasing = AnimationStopped = Phasing = 0;
    StopCounter = AnimationCounter = WaitLimit = 0;
    Jumping = 0;
    JumpOriginX = JumpOriginY = 0;
    EventRunning = Flying = 0;
    GraphicName.clear();
    GraphicIndex = 0;
    UpdatedThisFrame = 0;
    FlashRed = FlashGreen = FlashBlue = 100;
    FlashLevel = 0;
    FlashFrames = 0;
}

void TVyrgCharacter::LoadFromStream(TStream& stream) {
    TCatalogItem::LoadFromStream(stream);
    Frequency = ClampFrequency(Frequency);
    Speed = ClampSpeed(Speed);
    // A step is 256 units long, so a larger remainder would draw the character more than a tile
    // away from its destination.
    Remaining = std::clamp(Remaining, 0, 256);
    // Only the lower bound needs care here: an index at or past the end is what Advance and
    // RunRoute take for a finished route.
    ForcedRouteIndex = std::max(ForcedRouteIndex, 0);
    // Update divides by FlashFrames + 1, so a loaded -1 would divide by zero.
    FlashFrames = std::max(FlashFrames, 0);
    if (!std::isfinite(FlashLevel)) FlashLevel = 0;
    ClampCountersAndGraphic();
    // Nothing saved the frequency before the forced route; a restored route
    // that ends falls back to the frequency in force.
    SavedFrequency = Frequency;
}

namespace {

// The largest entry of MoveTimingTable from First to Last.
constexpr int32_t LargestTiming(size_t first, size_t last) {
    // Both ends count, hence the + 1 that makes the exclusive end of max_element include Last.
    return *std::max_element(MoveTimingTable.begin() + static_cast<std::ptrdiff_t>(first),
                             MoveTimingTable.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// The stop counter is only ever compared with a wait limit or with 0, and
// the largest value the runtime gives it is the forced route's head start.
constexpr int32_t kStopCounterCap = 65535;
constexpr int32_t kCharactersPerSheet = 8;

}  // namespace

// Brings loaded counters and graphic numbers into the ranges that Animate, RunRoute and Draw work
// with. The bounds on the counters come from the timing table, so they follow it when it changes.
void TVyrgCharacter::ClampCountersAndGraphic() {
    Pattern = std::clamp(Pattern, 0, 3);
    Transparency = std::clamp(Transparency, 0, 7);
    StopCounter = std::clamp(StopCounter, 0, kStopCounterCap);
    // A counter at or past the frames it counts to changes the pattern or
    // turns the spinner at the next update, as it would in play.
    AnimationCounter = std::clamp(AnimationCounter, 0, LargestTiming(8, 25));
    WaitLimit = std::clamp(WaitLimit, 0, LargestTiming(0, 7));
    // The index has two meanings: without a picture name it picks an upper tile of the chipset,
    // with one it picks a character of the sheet. GraphicName must therefore be loaded before this
    // runs.
    GraphicIndex = std::clamp(GraphicIndex, 0,
                              GraphicName.empty() ? TVyrChipSetItem::kUpperTiles - 1 : kCharactersPerSheet - 1);
}

// ---- geometry -------------------------------------------------------------

void TVyrgCharacter::Neighbour(int32_t direction, int32_t& x, int32_t& y) {
    // Directions run 0 up, 1 right, 2 down, 3 left, 4 up-right, 5 down-right, 6 down-left, 7
    // up-left. Other values leave the position as it is, and the result is not wrapped to the map.
    static constexpr int32_t dx[8] = {0, 1, 0, -1, 1, 1, -1, -1}, dy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    if (direction < 0 || direction > 7) return;
    x = WrapAdd(x, dx[direction]);
    y = WrapAdd(y, dy[direction]);
}

namespace {

// A screen coordinate on one axis, in 64 bits (positions from a save or a
// command may be anywhere): Tile is x or y, Origin the jump's start, Behind
// and Ahead select the sub-tile lead of a step in either direction, Base the
// pixel offset inside the tile. A looping axis brings the result into
// Low .. High by whole map sizes (a value already there stays).
int32_t ScreenCoordinate(int32_t tile, int32_t origin, int32_t remaining, bool jumping, int32_t scroll, int32_t base,
                         int32_t behind, int32_t ahead, bool loops, int64_t size, int64_t low, int64_t high) {
    const int64_t r = remaining;
    int64_t v;
    if (r > 0 && jumping) {
        // A straight blend from the origin to the target, 16 pixels to a tile. With origin 2, tile
        // 5 and 64 left: (192 * 5 + 64 * 2) / 16 = 68, three quarters of the way from 32 to 80.
        v = ((256 - r) * tile + r * origin) / 16 - scroll / 16 + base;
    } else {
        v = static_cast<int64_t>(tile) * 16 - scroll / 16 + base;
        // The tile is already the destination, so the picture lags behind it. One side rounds down
        // and the other up, so both round towards the lower coordinate: with 40 left, a step right
        // draws 3 pixels before the tile and a step left 2 pixels after it.
        if (r > 0) v += behind * (r / 16) - ahead * ((r + 15) / 16);
    }
    // The division rounds up to whole map sizes. On a map of 320 pixels with Low -8, a value of
    // -24 is 16 short, (16 + 319) / 320 = 1, and becomes 296. The size test also avoids a division
    // by zero without a map.
    if (loops && size > 0) {
        if (v < low) v += (low - v + size - 1) / size * size;
        else if (v > high) v -= (v - high + size - 1) / size * size;
    }
    return ClampedInt(v);
}

}  // namespace

// The result is the middle of the tile, hence the base of 8. MoveDirection is used and not
// SpriteDirection, because a character with a locked direction may slide sideways. The range is 16
// pixels wider than the map, so one that is half past an edge is not thrown to the other side.
int32_t TVyrgCharacter::ScreenX() const {
    const uint8_t d = MoveDirection;
    const bool rightward = d == 1 || d == 4 || d == 5, leftward = d == 3 || d == 6 || d == 7;
    const int64_t w = VyrgMap ? int64_t{VyrgMap->Width()} * 16 : 0;
    return ScreenCoordinate(X, JumpOriginX, Remaining, Jumping, VyrgMap ? VyrgMap->ScrollX : 0, 8, leftward,
                            rightward, MapLoops(true), w, -8, w + 7);
}

// The result is the lower edge of the tile, hence the base of 16, so pictures are placed by their
// feet.
int32_t TVyrgCharacter::ScreenY() const {
    const uint8_t d = MoveDirection;
    const bool upward = d == 0 || d == 4 || d == 7, downward = d == 2 || d == 5 || d == 6;
    const int64_t h = VyrgMap ? int64_t{VyrgMap->Height()} * 16 : 0;
    return ScreenCoordinate(Y, JumpOriginY, Remaining, Jumping, VyrgMap ? VyrgMap->ScrollY : 0, 16, upward, downward,
                            MapLoops(false), h, 0, h - 1);
}

// Allows a margin of 32 pixels around a view of 320 by 240, so that a picture partly outside still
// counts.
bool TVyrgCharacter::IsOnScreen() const {
    const int32_t sx = ScreenX(), sy = ScreenY();
    return sx >= -32 && sx <= 352 && sy >= -32 && sy <= 272;
}

int32_t TVyrgCharacter::JumpHeight() const {
    if (!Jumping) return 0;
    // A parabola over the 256 units of a jump: 0 at the start and end, 16 pixels at 128 left. With
    // 64 left, 64 * 64 / 1024 = 4, which gives 12.
    const int32_t a = std::abs(Remaining - 128);
    return 16 - a * a / 1024;
}

int32_t TVyrgCharacter::TerrainId() const {
    if (!VyrgMap || !VyrgMap->Tileset) return 0;
    return VyrgMap->Tileset->GetTerrain(VyrgMap->LowerTileAt(X, Y));
}

int32_t TVyrgCharacter::BushDepth() const {
    // In the air and on the layers below or above, no part of the picture is hidden by the ground.
    if (Jumping || Flying || Layer != 1) return 0;
    return VyrGround ? VyrGround->FindByID(TerrainId()).BushDepth : 0;
}

// Both have to stand still: during a step X and Y already name the destination, so equal tiles
// alone do not mean that they have met.
bool TVyrgCharacter::SamePlaceAs(const TVyrgCharacter& other) const {
    return X == other.X && Y == other.Y && Remaining == 0 && other.Remaining == 0;
}

// Gives the side of the first tile that faces the second: 0 down, 1 left, 2 right, 3 up, 4 for the
// same tile or a diagonal. This is not the numbering of MoveDirection; SideBit and CanPass take
// this one.
int32_t TVyrgCharacter::PassageSideTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
    const int32_t w = VyrgMap ? VyrgMap->Width() : 0;
    const int32_t h = VyrgMap ? VyrgMap->Height() : 0;
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(toX) - static_cast<uint32_t>(fromX));
    int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(toY) - static_cast<uint32_t>(fromY));
    // A distance of more than one tile is taken for a step over the seam of a looping map. On a
    // map 20 wide, going from 19 to 0 gives -19, which becomes 1, a step to the right.
    if (dx < -1) dx += w;
    else if (dx > 1) dx -= w;
    if (dy < -1) dy += h;
    else if (dy > 1) dy -= h;
    if (dx != 0 && dy != 0) return 4;
    if (dx < 0) return 1;
    if (dx > 0) return 2;
    if (dy < 0) return 3;
    if (dy > 0) return 0;
    return 4;
}

// ---- passability and collision --------------------------------------------

bool TVyrgCharacter::Collides(const TVyrgCharacter& other, bool tileFlag) const {
    // These exemptions come first, so a phasing or flying character passes even one whose overlap
    // is forbidden.
    if (!Active || !other.Active || Flying || other.Flying || Phasing || other.Phasing) return false;
    // Between two characters with ids above 0, one forbidden overlap on either side blocks both,
    // whatever their layers.
    if (Id > 0 && other.Id > 0 && (OverlapForbidden || other.OverlapForbidden)) return true;
    if (Layer == other.Layer) return true;
    return tileFlag && other.Layer == 1;
}

// Tells whether a step or landing is possible, and needs a map. Tests run from the edge of the map
// over the tile left and the characters at the target to the tile entered. It can change other
// characters, since those in the way are updated first.
bool TVyrgCharacter::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    TVyrgMap& map = *VyrgMap;
    if (!map.IsInside(toX, toY)) return false;
    // Phasing skips tiles and characters but not the edge test above, so even a phasing character
    // stays on the map.
    if (Phasing) return true;
    bool tileFlag = false;
    // A jump passes kNoOrigin: it leaves no tile through a side, so the departure tests are
    // skipped and the landing is tested with side 4.
    if (fromX != kNoOrigin) {
        fromX = map.WrapX(fromX);
        fromY = map.WrapY(fromY);
        const int32_t side = PassageSideTo(fromX, fromY, toX, toY);
        // A character drawn as an upper tile on layer 0 takes that tile's own passage into
        // account: where the side it leaves by is closed, characters on layer 1 block it too.
        if (Layer == 0 && GraphicName.empty() && map.Tileset)
            tileFlag = (map.Tileset->GetUpperPassage(WrapAdd(10000, GraphicIndex)) & SideBit(side)) == 0;
        if (!map.CanPass(fromX, fromY, side, Id)) return false;
    }
    toX = map.WrapX(toX);
    toY = map.WrapY(toY);
    const int32_t count = map.CharacterCount();
    for (int32_t i = 0; i < count; ++i) {
        TVyrgCharacter* c = map.CharacterAt(i);
        if (!c || c->X != toX || c->Y != toY) continue;
        // A walker not yet updated this frame may still step away.
        c->Update();
        // The position is compared again because the update may have moved the character off the
        // tile.
        if (c->X == toX && c->Y == toY && Collides(*c, tileFlag)) return false;
    }
    // Seen from the target towards the origin, this is the side by which the target is entered: a
    // step right leaves through side 2 and enters through side 1.
    const int32_t side = fromX == kNoOrigin ? 4 : PassageSideTo(toX, toY, fromX, fromY);
    return map.CanPass(toX, toY, side, Id);
}

// ---- movement ----------------------------------------------------------------

void TVyrgCharacter::SetPosition(int32_t mapId, int32_t x, int32_t y) {
    MapId = mapId;
    X = x;
    Y = y;
    // Drops what is left of a step, so the character is drawn on the new tile at once.
    Remaining = 0;
}

// Starts a step if the way is free. A blocked step leaves Remaining at 0, which is how callers
// tell, but the character has still turned. Needs a map.
void TVyrgCharacter::Move(int32_t direction) {
    if (Remaining > 0) return;
    MoveDirection = static_cast<uint8_t>(direction);
    SyncSpriteDir();
    TVyrgMap& map = *VyrgMap;
    if (direction >= 0 && direction <= 3) {
        int32_t nx = X, ny = Y;
        Neighbour(direction, nx, ny);
        if (CanMove(X, Y, nx, ny)) {
            X = map.WrapX(nx);
            Y = map.WrapY(ny);
            // The tile is taken at once, so others already find it occupied while the picture is
            // still on its way.
            Remaining = 256;
        }
    } else if (direction >= 4 && direction <= 7) {
        const int32_t h = direction == 4 || direction == 5 ? 1 : -1;
        const int32_t v = direction == 5 || direction == 6 ? 1 : -1;
        const int32_t tx = WrapAdd(X, h), ty = WrapAdd(Y, v);
        // A diagonal step needs one of the two ways round the corner to be free, vertical first or
        // horizontal first, with both of its halves passable. A single blocked corner does not
        // stop it.
        const bool open = (CanMove(X, Y, X, ty) && CanMove(X, ty, tx, ty)) ||
                          (CanMove(X, Y, tx, Y) && CanMove(tx, Y, tx, ty));
        if (open) {
            X = map.WrapX(tx);
            Y = map.WrapY(ty);
            Remaining = 256;
        }
    } else {
        // A direction above 7 or below 0 spends the time of a step on the spot.
        Remaining = 256;
    }
}

// Starts a jump to a tile that may lie outside the wrapped range. A jump on the spot keeps the
// sprite's direction and needs no passage test. A blocked one returns with Remaining unchanged,
// which RunRouteJump reads as failure.
void TVyrgCharacter::Jump(int32_t x, int32_t y) {
    FaceToward(x, y);
    if (x != X || y != Y) {
        if (!DirectionLocked) SpriteDirection = static_cast<uint8_t>(MoveDirection);
        if (!CanMove(kNoOrigin, 0, x, y)) return;
    }
    const TVyrgMap& map = *VyrgMap;
    // The origin keeps its distance from the wrapped target, so a jump over the seam does not fly
    // back across the map. On a looping map 20 wide, from 19 to 21: the target becomes 1 and the
    // origin 1 + (19 - 21) = -1. X and Y must still hold the old tile here.
    JumpOriginX = WrapAdd(map.WrapX(x), WrapSub(X, x));
    JumpOriginY = WrapAdd(map.WrapY(y), WrapSub(Y, y));
    Jumping = 1;
    Remaining = 256;
    X = map.WrapX(x);
    Y = map.WrapY(y);
}

void TVyrgCharacter::Advance(int32_t amount) {
    Remaining -= amount;
    if (Remaining <= 0) {
        Remaining = 0;
        Jumping = 0;
        // A forced route whose last command was a step ends when that step has been walked, not
        // when it began. A repeating one starts again from its first command.
        if (ForcedRouteActive && ForcedRouteIndex >= ForcedRoute->Count()) {
            ForcedRouteDone = 1;
            ForcedRouteIndex = 0;
            if (!ForcedRoute->Repeat) EndForcedRoute();
        }
    }
    // 0 marks a character in motion: Animate then uses the walking pace, and the waiting time
    // starts over after the step.
    StopCounter = 0;
}

// Types 0 and 2 animate while walking, 1 and 3 also while standing, and 5 turns on the spot.
// Update calls this last, so it sees the counters of the current frame.
void TVyrgCharacter::Animate() {
    const int32_t s = Speed;
    switch (AnimationType) {
    case 0:
    case 2:
        if (Jumping) break;
        // A walker of these types that stops on pattern 0 or 2 counts on until the pattern
        // changes. On 1 or 3 its counter waits one short of MoveFrames, so the first frame of the
        // next step can already change the pattern.
        if (Remaining > 0 || StopCounter == 0) ++AnimationCounter;
        else if (Pattern % 2 == 0 || AnimationCounter < MoveFrames(s) - 1) ++AnimationCounter;
        break;
    case 1:
    case 3:
        if (!Jumping) ++AnimationCounter;
        break;
    case 5: ++AnimationCounter; break;
    default: break;
    }
    if (AnimationType <= 3) {
        // StopCounter selects the pace: 0 for walking, above 0 for standing.
        if ((StopCounter == 0 && AnimationCounter >= MoveFrames(s)) ||
            (StopCounter > 0 && AnimationCounter >= StandFrames(s))) {
            Pattern = (Pattern + 1) % 4;
            AnimationCounter = 0;
        }
        if (Jumping || AnimationStopped) {
            Pattern = 1;
            AnimationCounter = 0;
        }
    } else if (AnimationType == 5 && AnimationCounter >= SpinFrames(s)) {
        static constexpr uint8_t kClockwise[4] = {1, 2, 3, 0};
        SpriteDirection = kClockwise[SpriteDirection & 3];
        AnimationCounter = 0;
    }
}

// Runs at most once per frame, whether the map or another character's CanMove calls it first.
void TVyrgCharacter::Update() {
    if (!Active || UpdatedThisFrame) return;
    // Set before anything else: CanMove may update a neighbour whose own CanMove leads back here,
    // and the flag ends that circle.
    UpdatedThisFrame = 1;
    // Comes before the movement below, so a step begun in this frame already advances in it.
    if (Remaining == 0) UpdateRoute();
    // A flash of 0 frames shows for one frame and is gone at the next update.
    if (FlashFrames > 0) --FlashFrames;
    // Takes an equal share each frame, so the flash fades in a straight line: level 30 with 3
    // frames goes to 20, 10 and 0.
    FlashLevel -= FlashLevel / (FlashFrames + 1);
    if (Remaining > 0) {
        Advance(Jumping ? JumpStepSize(Speed) : StepSize(Speed));
    } else {
        // While an event runs, the standing time is held so that no route goes on, unless the
        // route is forced or movement during messages is allowed. A counter at 0 still becomes 1,
        // since 0 would animate the character as walking.
        const bool interpreterIdle = !VyrgScripter || !VyrgScripter->IsRunning();
        const bool moveDuringMessage = VyrgSystem && VyrgSystem->EventsMoveDuringMessage;
        // Saturates: a walker may stand for longer than the counter holds.
        if (ForcedRouteActive || (!EventRunning && (interpreterIdle || moveDuringMessage)))
            StopCounter += StopCounter < std::numeric_limits<int32_t>::max() ? 1 : 0;
        else if (StopCounter == 0)
            StopCounter = 1;
    }
    Animate();
}

// On a diagonal the sprite keeps its direction if that is one of the two parts of the step, and is
// otherwise reversed. Going up-right, down becomes up and left becomes right, while up and right
// stay.
void TVyrgCharacter::SyncSpriteDir() {
    if (DirectionLocked) return;
    const uint8_t m = MoveDirection;
    if (m <= 3 || m > 7) {
        SpriteDirection = m;
        return;
    }
    uint8_t& s = SpriteDirection;
    switch (m) {
    case 4: if (s == 2) s = 0; else if (s == 3) s = 1; break;
    case 5: if (s == 0) s = 2; else if (s == 3) s = 1; break;
    case 6: if (s == 0) s = 2; else if (s == 1) s = 3; break;
    case 7: if (s == 1) s = 3; else if (s == 2) s = 0; break;
    default: break;
    }
}

// The sheet is requested from the cache when the graphic is set, ahead of the first drawing. An
// empty name makes the index an upper tile and needs no sheet.
void TVyrgCharacter::SetGraphic(const std::string& name, int32_t index) {
    if (VyrgMap) {
        if (TVyrCharSetGraphic* cache = VyrgMap->CharSetGraphics(); cache && !name.empty()) cache->Acquire(name, false);
    }
    GraphicName = name;
    GraphicIndex = index;
}

void TVyrgCharacter::SetFlash(int32_t red, int32_t green, int32_t blue, int32_t level, int32_t frames) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashLevel = level;
    FlashFrames = std::max(frames, 0);
}

void TVyrgCharacter::SetHidden(bool hidden) {
    Hidden = hidden ? 1 : 0;
    // Phasing returns to what the route last asked for, both when hiding and when showing.
    Phasing = RoutePhasing;
}

// ---- turning -------------------------------------------------------------------

void TVyrgCharacter::FaceToward(int32_t x, int32_t y) {
    int64_t tx = x, ty = y;
    const int64_t ox = X, oy = Y;
    // Uses the copy of the target nearest over the seam. On a map 20 wide, from 1 to 18: the
    // distance is 17, but to 18 - 20 = -2 it is 3, so the character faces left.
    if (VyrgMap && VyrgMap->LoopsHorizontally()) {
        const int64_t w = VyrgMap->Width();
        if (std::llabs(ox - (tx + w)) < std::llabs(ox - tx)) tx += w;
        if (std::llabs(ox - (tx - w)) < std::llabs(ox - tx)) tx -= w;
    }
    if (VyrgMap && VyrgMap->LoopsVertically()) {
        const int64_t h = VyrgMap->Height();
        if (std::llabs(oy - (ty + h)) < std::llabs(oy - ty)) ty += h;
        if (std::llabs(oy - (ty - h)) < std::llabs(oy - ty)) ty -= h;
    }
    // Equal distances go to the vertical, and the character's own tile gives down. The sprite is
    // left to the caller.
    if (std::llabs(ox - tx) > std::llabs(oy - ty))
        MoveDirection = tx >= ox ? 1 : 3;
    else
        MoveDirection = ty >= oy ? 2 : 0;
}

void TVyrgCharacter::FaceHero() {
    if (VyrgParty) FaceToward(VyrgParty->X, VyrgParty->Y);
}

void TVyrgCharacter::FaceAwayFromHero() {
    FaceHero();
    // Without a party FaceHero changes nothing, so this just reverses the current direction.
    Turn180();
}

// A quarter turn from the character's own view: up becomes left. In all three turns a diagonal has
// no entry in the table and becomes down.
void TVyrgCharacter::TurnLeft() {
    static constexpr uint8_t t[4] = {3, 0, 1, 2};
    MoveDirection = MoveDirection <= 3 ? t[MoveDirection] : 2;
}

void TVyrgCharacter::TurnRight() {
    static constexpr uint8_t t[4] = {1, 2, 3, 0};
    MoveDirection = MoveDirection <= 3 ? t[MoveDirection] : 2;
}

void TVyrgCharacter::Turn180() {
    static constexpr uint8_t t[4] = {2, 3, 0, 1};
    MoveDirection = MoveDirection <= 3 ? t[MoveDirection] : 2;
}

void TVyrgCharacter::TurnRandomly() {
    if (Random(2) == 0) TurnLeft();
    else TurnRight();
}

void TVyrgCharacter::RandomDirection() {
    // 2 gives left and 3 down, as the direction table of this draw has it.
    static constexpr uint8_t t[4] = {0, 1, 3, 2};
    MoveDirection = t[Random(4)];
}

// ---- forced routes and the route interpreter ----------------------------------

void TVyrgCharacter::ForceMoveRoute(const uint8_t* data, int32_t size, int32_t frequency, bool repeat,
                                    bool skippable) {
    frequency = ClampFrequency(frequency);
    // A route forced while another is running must not save that route's frequency, or the
    // character's own would be lost.
    if (!ForcedRouteActive) SavedFrequency = Frequency;
    EventRunning = 0;
    ForcedRouteIndex = 0;
    ForcedRouteActive = 1;
    ForcedRouteDone = 0;
    // A head start that lets the first command run without waiting.
    StopCounter = 65535;
    Frequency = frequency;
    if (frequency != SavedFrequency) WaitLimit = MoveWait(frequency);
    ForcedRoute->Repeat = repeat ? 1 : 0;
    ForcedRoute->Skippable = skippable ? 1 : 0;
    ForcedRoute->SetData(data, size);
    // Without commands no step would ever finish the route, so it ends here and gives the
    // frequency back.
    if (ForcedRoute->Count() == 0) EndForcedRoute();
}

// Also undoes changes that the route itself made to the frequency, since the saved value replaces
// them. Speed and the other settings changed by commands stay.
void TVyrgCharacter::EndForcedRoute() {
    if (ForcedRouteActive) {
        Frequency = ClampFrequency(SavedFrequency);
        WaitLimit = MoveWait(Frequency);
    }
    ForcedRouteActive = 0;
    ForcedRouteDone = 0;
}

// Runs commands until one starts a step or a wait, fails, or the route is over. Commands that take
// no time are therefore carried out together in one call. The caller owns the index, which carries
// the position over to the next frame.
void TVyrgCharacter::RunRoute(const TVyrMoveRoute& route, int32_t& index, bool forced) {
    if ((forced && !ForcedRouteActive) || route.Count() == 0) return;
    const int32_t start = index;
    for (;;) {
        if (Remaining > 0 || StopCounter < WaitLimit) return;
        if (index >= route.Count() || index < 0) {
            if (forced) ForcedRouteDone = 1;
            if (!route.Repeat) {
                if (forced) EndForcedRoute();
                return;
            }
            index = 0;
            // With a start at 0, the wrap means the whole route has run in this call.
            if (start == 0) return;
        }
        const uint8_t savedMove = MoveDirection, savedSprite = SpriteDirection;
        const int32_t commandStart = index;
        if (!RunRouteCommand(route, index, commandStart, savedMove, savedSprite)) return;
        // An unchanged index is a blocked command to be tried again. Being back at the start means
        // one full round, and stopping there keeps a repeating route of instant commands from
        // looping forever.
        if (index == commandStart || index == start) return;
        if (forced && !ForcedRouteActive) return;
    }
}

// Codes 0 to 11 are steps, 12 to 22 turns, 24 opens a jump, and the rest are settings and effects.
// False tells RunRoute to stop for this frame.
bool TVyrgCharacter::RunRouteCommand(const TVyrMoveRoute& route, int32_t& index, int32_t commandStart,
                                     uint8_t savedMove, uint8_t savedSprite) {
    const TVyrMoveRouteItem& command = route.GetCommand(index);
    const int32_t code = command.Code;
    if (code >= 0 && code <= 11) {
        switch (code) {
        case 8: RandomDirection(); break;
        case 9: FaceHero(); break;
        case 10: FaceAwayFromHero(); break;
        case 11: break;
        default: MoveDirection = static_cast<uint8_t>(code); break;
        }
        Move(MoveDirection);
        // RunRoute lets no command begin during a step, so 256 can only come from the Move above.
        const bool started = Remaining == 256;
        // A blocked step leaves the index in place and is tried again in a later update. On a
        // skippable route it is passed over, and the turn made for it is taken back.
        if (started || route.Skippable) ++index;
        if (!started && route.Skippable) {
            MoveDirection = savedMove;
            SpriteDirection = savedSprite;
        }
        // A step forward may run in another direction than the sprite faces, and Move would have
        // turned the sprite.
        if (code == 11) SpriteDirection = savedSprite;
        WaitLimit = MoveWait(Frequency);
        return true;
    }
    if (code >= 12 && code <= 22) {
        // Turns start from the direction that is seen, which can differ from the last direction of
        // movement.
        MoveDirection = SpriteDirection;
        switch (code) {
        case 12: case 13: case 14: case 15: MoveDirection = static_cast<uint8_t>(code - 12); break;
        case 16: TurnRight(); break;
        case 17: TurnLeft(); break;
        case 18: Turn180(); break;
        case 19: TurnRandomly(); break;
        case 20: RandomDirection(); break;
        case 21: FaceHero(); break;
        case 22: FaceAwayFromHero(); break;
        default: break;
        }
        // Written directly and not through SyncSpriteDir, so a turn command works on a locked
        // direction too.
        SpriteDirection = MoveDirection & 3;
        ++index;
        WaitLimit = MoveWait(Frequency) / 2;
        StopCounter = 0;
        return true;
    }
    if (code == 24) return RunRouteJump(route, index, commandStart, savedMove, savedSprite);
    // Advanced before the command runs, so an index of 0 after the page refresh below can only
    // come from a restart.
    ++index;
    switch (code) {
    case 23:
        WaitLimit = MoveWait(Frequency) / 2 + 20;
        StopCounter = 0;
        break;
    case 26: DirectionLocked = 1; break;
    case 27:
        // Types 2, 3 and 4 hold their direction by nature, so the unlock command does not apply to
        // them.
        if (AnimationType != 2 && AnimationType != 3 && AnimationType != 4) DirectionLocked = 0;
        break;
    case 28: Speed = std::min(Speed + 1, 6); break;
    case 29: Speed = std::max(Speed - 1, 1); break;
    // The wait in force keeps its length; the new frequency counts from the next step or turn.
    case 30: Frequency = std::min(Frequency + 1, 8); break;
    case 31: Frequency = std::max(Frequency - 1, 1); break;
    case 32:
    case 33:
        if (VyrgSystem) VyrgSystem->SetSwitch(command.SwitchId, code == 32 ? 1 : 0);
        if (VyrgMap && VyrgMap->Events) VyrgMap->Events->RefreshPages();
        // A page change restarted this route: the new page's route begins next time.
        if (index == 0) return false;
        break;
    case 34: SetGraphic(command.GraphicName, command.GraphicIndex); break;
    case 35:
        if (VyrgSystem) {
            TVyrSound sound;
            sound.Name = command.SoundName;
            sound.Volume = command.SoundVolume;
            sound.Tempo = command.SoundTempo;
            sound.Balance = command.SoundBalance;
            VyrgSystem->PlaySound(sound);
        }
        break;
    // RoutePhasing remembers the route's wish, so that SetHidden can restore it.
    case 36: RoutePhasing = Phasing = 1; break;
    case 37: RoutePhasing = Phasing = 0; break;
    case 38: AnimationStopped = 1; break;
    case 39: AnimationStopped = 0; break;
    case 40: Transparency = std::min(Transparency + 1, 7); break;
    case 41: Transparency = std::max(Transparency - 1, 0); break;
    default: break;
    }
    return true;
}

// Adds up the moves between codes 24 and 25 and makes one jump of them: from (5, 5), the codes 1,
// 1, 0 lead to (7, 4). The tiles in between are not tested, only the landing.
bool TVyrgCharacter::RunRouteJump(const TVyrMoveRoute& route, int32_t& index, int32_t commandStart, uint8_t savedMove,
                                  uint8_t savedSprite) {
    ++index;
    int32_t tx = X, ty = Y;
    for (;;) {
        // A route that ends inside the block jumps nowhere and stops this call.
        if (index >= route.Count()) return false;
        const int32_t code = route.GetCommand(index).Code;
        if (code == 25) break;
        if (code >= 0 && code <= 22) {
            // Turns inside the block decide where a later step forward (code 11) leads. Facing the
            // hero is measured from the tile the jump starts on, not from the sum so far.
            if (code >= 12) MoveDirection = SpriteDirection;
            switch (code) {
            case 8: case 20: RandomDirection(); break;
            case 9: case 21: FaceHero(); break;
            case 10: case 22: FaceAwayFromHero(); break;
            case 11: break;
            case 12: case 13: case 14: case 15: MoveDirection = static_cast<uint8_t>(code - 12); break;
            case 16: TurnRight(); break;
            case 17: TurnLeft(); break;
            case 18: Turn180(); break;
            case 19: TurnRandomly(); break;
            default: MoveDirection = static_cast<uint8_t>(code); break;
            }
            if (code <= 11) Neighbour(MoveDirection, tx, ty);
        }
        ++index;
    }
    // Steps over the closing 25, so that the route goes on behind the block.
    ++index;
    WaitLimit = MoveWait(Frequency);
    Jump(tx, ty);
    // Remaining was 0 when the command began, so it still is if Jump was refused. The block is
    // then dropped on a skippable route and tried again from its code 24 on others.
    if (Remaining == 0) {
        if (route.Skippable) {
            MoveDirection = savedMove;
            SpriteDirection = savedSprite;
        } else {
            index = commandStart;
        }
    }
    return true;
}

// ---- drawing -------------------------------------------------------------------

void TVyrgCharacter::DrawSheetAt(TNimbraBoard& board, int32_t sheet, int32_t x, int32_t y, int32_t bush) {
    // Uses the map and its cache without a test; Draw checks both before it calls this.
    VyrgMap->CharSetGraphics()->Draw(board, x, y, sheet, GraphicIndex, SpriteDirection, Pattern, bush, 0);
}

// Looks the name up again after loading it, as the first index was not valid. Draw handles a null
// result by drawing nothing.
TNimbraSheet* TVyrgCharacter::GraphicSheet(TVyrCharSetGraphic& cache, int32_t& index) const {
    index = cache.IndexOf(GraphicName);
    if (index < 0) {
        cache.Acquire(GraphicName, true);
        index = cache.IndexOf(GraphicName);
    }
    return cache.GetSheet(index);
}

void TVyrgCharacter::Draw(TNimbraBoard& board) {
    if (!Active || !VyrgMap) return;
    const int32_t x = ClampedInt(int64_t{ScreenX()} + ScreenShakeX());
    const int32_t y = ClampedInt(int64_t{ScreenY()} - JumpHeight() + ScreenShakeY());
    if (GraphicName.empty()) {
        TVyrChipSetGraphic* chips = VyrgMap->ChipSetGraphics();
        if (!chips) return;
        chips->SetOpacityLevel(Transparency);
        // The position is the lower middle of the tile, while DrawTile gets the upper left corner:
        // 8 pixels left and 16 up.
        chips->DrawTile(board, ClampedInt(int64_t{x} - 8), ClampedInt(int64_t{y} - 16), 16, false,
                        WrapAdd(10000, GraphicIndex), VyrgSystem ? VyrgSystem->FrameCount : 0);
        // The chipset graphic belongs to the map and is shared, so the level is set back for
        // whatever is drawn next.
        chips->SetOpacityLevel(0);
        return;
    }
    TVyrCharSetGraphic* cache = VyrgMap->CharSetGraphics();
    if (!cache) return;
    int32_t sheet = 0;
    TNimbraSheet* s = GraphicSheet(*cache, sheet);
    if (!s) return;
    // With update: the screen's control below rebuilds the colour table only
    // when its own values change, and the sheet is shared by every walker.
    s->ColorControl1.SetFlash(FlashRed, FlashGreen, FlashBlue, RoundedInt(FlashLevel), true);
    TintWithScreen(*s);
    // The sheet cache is shared as well, but each drawing here sets its own level first, so
    // nothing is set back.
    cache->OpacityLevel = Transparency;
    const int32_t bush = BushDepth();
    DrawSheetAt(board, sheet, x, y, bush);
    const int32_t w = VyrgMap->Width(), h = VyrgMap->Height();
    // A view of 20 by 15 tiles can show both ends of a looping map this small, so the character
    // may have to appear twice. On a map 20 wide, one at -8 appears again at -8 + 320 = 312.
    const bool seamX = VyrgMap->LoopsHorizontally() && w <= 21;
    const bool seamY = VyrgMap->LoopsVertically() && h <= 16;
    const int32_t xs = ClampedInt(int64_t{x} + w * 16), ys = ClampedInt(int64_t{y} + h * 16);
    // Copies to the right and below are enough, since ScreenX and ScreenY have already moved the
    // position to the first map size.
    if (seamX) DrawSheetAt(board, sheet, xs, y, bush);
    if (seamX && seamY) DrawSheetAt(board, sheet, xs, ys, bush);
    if (seamY) DrawSheetAt(board, sheet, x, ys, bush);
}
