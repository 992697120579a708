/*
 * Runs the boat, ship and airship as map walkers on top of TVyrgCharacter, with kind_ choosing the
 * start position, speed, terrain test and drawing. Clear puts a vehicle at its start and
 * LoadFromStream restores it from a save; both end in RefreshGraphic, which settles between the
 * override and the database graphic. CanMove decides whether a cell can be entered, while
 * TakePartyPosition goes around it and copies the party's place directly. Animate and Draw treat
 * an airship differently once Flying is set.
 */
#include "VORN_RT/game/VGD_Ship.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_CharSet.h"

TVyrgShip* VyrgBoat = nullptr;
TVyrgShip* VyrgShip = nullptr;
TVyrgShip* VyrgAirship = nullptr;

TVyrgShip* VyrgVehicle(int32_t kind) {
    switch (kind) {
    case TVyrgShip::kBoat: return VyrgBoat;
    case TVyrgShip::kShip: return VyrgShip;
    case TVyrgShip::kAirship: return VyrgAirship;
    default: return nullptr;
    }
}

// kind_ is set before the body runs, because Clear needs it for the start position, speed and
// graphic.
TVyrgShip::TVyrgShip(int32_t kind) : kind_(kind) { TVyrgShip::Clear(); }

void TVyrgShip::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 101:
        // Written as the kind; what a save holds here is read and dropped.
        kindChunk_ = kind_;
        vd.SetInteger(&kindChunk_, 0);
        break;
    case 106: vd.SetInteger(&RiseCounter, 0); break;
    case 107: vd.SetInteger(&LandCounter, 0); break;
    case 111: vd.SetString(&GraphicOverrideName, true); break;
    case 112: vd.SetInteger(&GraphicOverrideIndex, 0); break;
    default: TVyrgCharacter::DescribeField(id, vd, reading); break;
    }
}

void TVyrgShip::Clear() {
    TVyrgCharacter::Clear();
    // Without a map tree the vehicle keeps the position that the base Clear left.
    if (VyrMapTree) {
        const TVyrMapStartPosition& start = VyrMapTree->StartPosition;
        MapId = start.MapOf(kind_);
        X = start.XOf(kind_);
        Y = start.YOf(kind_);
    }
    Speed = kind_ == kAirship ? 5 : 4;
    FaceLeft();
    RiseCounter = LandCounter = 0;
    // The override has to go before RefreshGraphic runs, or the old override would be taken as the
    // graphic in force.
    GraphicOverrideName.clear();
    GraphicOverrideIndex = 0;
    RefreshGraphic();
}

void TVyrgShip::LoadFromStream(TStream& stream) {
    TVyrgCharacter::LoadFromStream(stream);
    // Draw turns these counters into a height, so the clamp keeps a loaded airship between 0 and
    // 16 pixels up whatever the save held.
    RiseCounter = std::clamp(RiseCounter, 0, kLiftSteps);
    LandCounter = std::clamp(LandCounter, 0, kLiftSteps);
    RefreshGraphic();
}

// Map id 0 counts as no map, so a vehicle without one does not match a party whose MapId is also
// 0.
bool TVyrgShip::OnPartyMap() const { return MapId != 0 && VyrgParty && MapId == VyrgParty->MapId; }

bool TVyrgShip::IsOnScreen() const { return OnPartyMap() && TVyrgCharacter::IsOnScreen(); }

bool TVyrgShip::Collides(const TVyrgCharacter& other, bool tileFlag) const {
    // The party does not block a vehicle, so the walker test in CanMove lets a boat or ship enter
    // the cell where the party stands.
    if (&other == VyrgParty) return false;
    return TVyrgCharacter::Collides(other, tileFlag);
}

bool TVyrgShip::CanMove(int32_t, int32_t, int32_t toX, int32_t toY) {
    TVyrgMap& map = *VyrgMap;
    // The map bounds hold even for a phasing vehicle; the walker, terrain and tile tests below are
    // skipped for it.
    if (!map.IsInside(toX, toY)) return false;
    if (Phasing) return true;
    toX = map.WrapX(toX);
    toY = map.WrapY(toY);
    // An airship passes over other walkers, so only the boat and the ship look for one in the
    // target cell.
    if (kind_ != kAirship) {
        const int32_t count = map.CharacterCount();
        for (int32_t i = 0; i < count; ++i) {
            TVyrgCharacter* c = map.CharacterAt(i);
            if (!c || c == this || c->X != toX || c->Y != toY) continue;
            // A walker not yet updated this frame may still step away.
            c->Update();
            // The position is compared a second time because Update may have moved the walker;
            // only one that is still there and collides blocks the way.
            if (c->X == toX && c->Y == toY && Collides(*c, false)) return false;
        }
    }
    if (!map.Tileset || !VyrGround) return false;
    const TVyrGroundItem& ground = VyrGround->FindByID(map.Tileset->GetTerrain(map.LowerTileAt(toX, toY)));
    const uint8_t passable = kind_ == kBoat ? ground.BoatPassable
                             : kind_ == kShip ? ground.ShipPassable
                                              : ground.AirshipPassable;
    if (!passable) return false;
    // For an airship the terrain alone decides; upper tiles and event tiles do not stop it.
    if (kind_ == kAirship) return true;
    int32_t upper = map.UpperTileAt(toX, toY);
    const int32_t eventTile = map.EventTileAt(toX, toY, 0);
    // An event tile takes the upper tile's place only when it lacks bit 16, so it can close a cell
    // but not open one. If the map's upper tile lacks the bit and the event tile has it, the upper
    // tile still decides and the move fails.
    if (eventTile > 0 && (map.Tileset->GetUpperPassage(eventTile) & 16) == 0) upper = eventTile;
    return (map.Tileset->GetUpperPassage(upper) & 16) != 0;
}

void TVyrgShip::Animate() {
    // A grounded airship holds pattern 1, whereas a parked boat or ship goes on cycling.
    if (kind_ == kAirship && !Flying) {
        Pattern = 1;
        AnimationCounter = 0;
        return;
    }
    ++AnimationCounter;
    // The pattern steps after 12 calls while StopCounter is 0 and after 16 while it is above, so a
    // full cycle of four takes 48 or 64 calls.
    if ((StopCounter == 0 && AnimationCounter >= 12) || (StopCounter > 0 && AnimationCounter >= 16)) {
        Pattern = (Pattern + 1) % 4;
        AnimationCounter = 0;
    }
    if (Jumping) {
        Pattern = 1;
        AnimationCounter = 0;
    }
}

void TVyrgShip::UpdateRoute() { RunRoute(*ForcedRoute, ForcedRouteIndex, true); }

void TVyrgShip::Draw(TNimbraBoard& board) {
    if (!(kind_ == kAirship && Flying)) {
        TVyrgCharacter::Draw(board);
        return;
    }
    if (!Active || !VyrgMap || GraphicName.empty()) return;
    TVyrCharSetGraphic* cache = VyrgMap->CharSetGraphics();
    if (!cache) return;
    const int32_t shakeX = VyrgScreen ? VyrgScreen->ShakeX : 0;
    const int32_t shakeY = VyrgScreen ? VyrgScreen->ShakeY : 0;
    const int32_t x = ScreenX() + shakeX;
    int32_t y = ScreenY() - JumpHeight() + shakeY;
    // A risen airship floats 16 pixels above its shadow.
    const int32_t lift = LandCounter > 0 ? LandCounter : kLiftSteps - RiseCounter;
    // The shadow takes y before the lift is subtracted, so it stays at ground level while the
    // airship rises.
    if (VyrgSystem) VyrgSystem->Graphic().DrawVehicleShadow(x - 8, y - 16, lift);
    // With RiseCounter at 256 the lift is 0 and the airship is on the ground; at 128 it is 128 /
    // 16 = 8 pixels up, at 0 the full 16. While landing, LandCounter is the lift itself, so 64
    // gives 4 pixels.
    y -= lift / 16;
    int32_t sheet = 0;
    TNimbraSheet* s = GraphicSheet(*cache, sheet);
    if (!s) return;
    if (VyrgScreen) VyrgScreen->ApplyToneAndFlash(*s);
    cache->OpacityLevel = Transparency;
    cache->Draw(board, x, y, sheet, GraphicIndex, SpriteDirection, Pattern, 0, 0);
}

std::string TVyrgShip::VehicleGraphicName() const {
    if (!GraphicOverrideName.empty()) return GraphicOverrideName;
    if (!VyrSystem) return {};
    return kind_ == kBoat ? VyrSystem->BoatGraphic : kind_ == kShip ? VyrSystem->ShipGraphic : VyrSystem->AirshipGraphic;
}

int32_t TVyrgShip::VehicleGraphicIndex() const {
    // Tests the override's name, not its index, so that name and index come from the same source.
    if (!GraphicOverrideName.empty()) return GraphicOverrideIndex;
    if (!VyrSystem) return 0;
    return kind_ == kBoat ? VyrSystem->BoatIndex : kind_ == kShip ? VyrSystem->ShipIndex : VyrSystem->AirshipIndex;
}

void TVyrgShip::RefreshGraphic() {
    // The sheet goes into the cache of the map being shown: a vehicle parked
    // elsewhere (or a reset before any map) has it loaded when it is drawn.
    if (OnPartyMap()) {
        TVyrgCharacter::SetGraphic(VehicleGraphicName(), VehicleGraphicIndex());
        return;
    }
    GraphicName = VehicleGraphicName();
    GraphicIndex = VehicleGraphicIndex();
}

void TVyrgShip::SetVehicleGraphic(const std::string& name, int32_t index) {
    // With the override cleared first, the two getters below return the database's values, which
    // is what the comparison needs. An empty name leaves the database graphic in force whatever
    // the index. GraphicName itself is not touched here; RefreshGraphic applies the result.
    GraphicOverrideName.clear();
    GraphicOverrideIndex = 0;
    if (name == VehicleGraphicName() && index == VehicleGraphicIndex()) return;
    GraphicOverrideName = name;
    GraphicOverrideIndex = index;
}

void TVyrgShip::TakePartyPosition(const TVyrgCharacter& party) {
    UpdatedThisFrame = 1;
    MapId = party.MapId;
    X = party.X;
    Y = party.Y;
    MoveDirection = party.MoveDirection;
    SpriteDirection = party.SpriteDirection;
    Remaining = party.Remaining;
    Animate();
    // A forced route is ended so that it does not compete with the party for the vehicle's
    // movement.
    EndForcedRoute();
}

void TVyrgShip::FaceLeft() { MoveDirection = SpriteDirection = 3; }
