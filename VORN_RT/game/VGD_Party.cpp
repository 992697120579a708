#include "VORN_RT/game/VGD_Party.h"

#include <algorithm>
#include <cstdlib>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"

TVyrgParty* VyrgParty = nullptr;

void TVyrgParty::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 101: vd.SetBoolean(&Boarding, 0); break;
    case 102: vd.SetBoolean(&Boarded, 0); break;
    case 103: vd.SetInteger(&VehicleKind, 0); break;
    case 104: vd.SetBoolean(&Leaving, 0); break;
    case 105: vd.SetInteger(&SavedSpeed, 4); break;
    case 108: vd.SetBoolean(&MenuRequested, 0); break;
    case 111: vd.SetBoolean(&ViewFollows, 1); break;
    case 112: vd.SetInteger(&PanX, kPanX); break;
    case 113: vd.SetInteger(&PanY, kPanY); break;
    case 114: vd.SetInteger(&PanTargetX, kPanX); break;
    case 115: vd.SetInteger(&PanTargetY, kPanY); break;
    case 121: vd.SetInteger(&PanSpeed, 16); break;
    case 124: vd.SetInteger(&EncounterSteps, 0); break;
    case 125: vd.SetBoolean(&EncounterPending, 0); break;
    case 131: vd.SetInteger(&MapSaveCount, 0); break;
    case 132: vd.SetInteger(&DataBaseSaveCount, 0); break;
    default: TVyrgCharacter::DescribeField(id, vd, reading); break;
    }
}

void TVyrgParty::Clear() {
    TVyrgCharacter::Clear();
    Speed = 4;
    Boarding = Boarded = Leaving = 0;
    VehicleKind = 0;
    SavedSpeed = 4;
    MenuRequested = 0;
    ViewFollows = 1;
    PanX = PanTargetX = kPanX;
    PanY = PanTargetY = kPanY;
    PanSpeed = 16;
    EncounterSteps = 0;
    EncounterPending = 0;
    MapSaveCount = DataBaseSaveCount = 0;
}

void TVyrgParty::LoadFromStream(TStream& stream) {
    TVyrgCharacter::LoadFromStream(stream);
    // A pan speed of 0 would never reach its target (and divides the frames left).
    PanSpeed = std::max(PanSpeed, 1);
    if (VyrgMap) VyrgMap->EnterMap(true);
}

void TVyrgParty::SaveToStream(TStream& stream) {
    if (VyrMap) MapSaveCount = VyrMap->SaveCounter;
    if (VyrSystem) DataBaseSaveCount = VyrSystem->SaveCounter;
    TVyrgCharacter::SaveToStream(stream);
}

void TVyrgParty::UpdateRoute() { RunRoute(*ForcedRoute, ForcedRouteIndex, true); }

void TVyrgParty::Update() {
    TVyrgCharacter::Update();
    UpdatePan();
}

void TVyrgParty::Draw(TNimbraBoard& board) {
    if (!Boarded && !Hidden) TVyrgCharacter::Draw(board);
}

void TVyrgParty::Advance(int32_t amount) {
    const bool wasJumping = Jumping != 0;
    TVyrgCharacter::Advance(amount);
    if (ViewFollows) FollowStep(amount, wasJumping);
}

void TVyrgParty::FollowStep(int32_t amount, bool wasJumping) {
    if (!VyrgMap) return;
    TVyrgMap& map = *VyrgMap;
    auto fold = [](int64_t d, int64_t size) {
        if (size <= 0) return d;
        while (d < -size / 2) d += size;
        while (d >= size / 2) d -= size;
        return d;
    };
    int64_t dx = static_cast<int64_t>(X) * 256 - map.ScrollX - PanX;
    int64_t dy = static_cast<int64_t>(Y) * 256 - map.ScrollY - PanY;
    if (map.LoopsHorizontally()) dx = fold(dx, static_cast<int64_t>(map.Width()) * 256);
    if (map.LoopsVertically()) dy = fold(dy, static_cast<int64_t>(map.Height()) * 256);
    if (wasJumping) {
        const int64_t cols = std::llabs(int64_t{X} - JumpOriginX), rows = std::llabs(int64_t{Y} - JumpOriginY);
        const int32_t across = ClampedInt(amount * cols), down = ClampedInt(amount * rows);
        if (dy > 0 && JumpOriginY < Y) map.ScrollDown(down);
        if (dx < 0 && JumpOriginX > X) map.ScrollLeft(across);
        if (dx > 0 && JumpOriginX < X) map.ScrollRight(across);
        if (dy < 0 && JumpOriginY > Y) map.ScrollUp(down);
        if (Remaining == 0) {
            auto nearestTile = [](int32_t v) {
                const int32_t q = v >> 8, r = v & 255;
                const int32_t t = r > 128 || (r == 128 && (q & 1)) ? q + 1 : q;
                return static_cast<int32_t>(static_cast<uint32_t>(t) << 8);
            };
            map.SetScrollX(nearestTile(map.ScrollX));
            map.SetScrollY(nearestTile(map.ScrollY));
        }
        return;
    }
    const uint8_t d = MoveDirection;
    if ((d == 0 || d == 4 || d == 7) && dy < 0) map.ScrollUp(amount);
    if ((d == 1 || d == 4 || d == 5) && dx > 0) map.ScrollRight(amount);
    if ((d == 2 || d == 5 || d == 6) && dy > 0) map.ScrollDown(amount);
    if ((d == 3 || d == 6 || d == 7) && dx < 0) map.ScrollLeft(amount);
}

void TVyrgParty::UpdatePan() {
    if (!VyrgMap) return;
    TVyrgMap& map = *VyrgMap;
    // Pan values come from saves as well: stepped in 64 bits.
    const int64_t speed = PanSpeed;
    if (PanTargetX < PanX) {
        const int32_t old = PanX;
        PanX = ClampedInt(std::max<int64_t>(int64_t{PanX} - speed, PanTargetX));
        if (!map.ScrollRight(ClampedInt(int64_t{old} - PanX))) PanX = old;
    } else if (PanTargetX > PanX) {
        const int32_t old = PanX;
        PanX = ClampedInt(std::min<int64_t>(int64_t{PanX} + speed, PanTargetX));
        if (!map.ScrollLeft(ClampedInt(int64_t{PanX} - old))) PanX = old;
    }
    if (PanTargetY < PanY) {
        const int32_t old = PanY;
        PanY = ClampedInt(std::max<int64_t>(int64_t{PanY} - speed, PanTargetY));
        if (!map.ScrollDown(ClampedInt(int64_t{old} - PanY))) PanY = old;
    } else if (PanTargetY > PanY) {
        const int32_t old = PanY;
        PanY = ClampedInt(std::min<int64_t>(int64_t{PanY} + speed, PanTargetY));
        if (!map.ScrollUp(ClampedInt(int64_t{PanY} - old))) PanY = old;
    }
}

void TVyrgParty::MoveTo(int32_t mapId, int32_t x, int32_t y) {
    const bool mapChanged = mapId != MapId;
    TVyrgCharacter::SetPosition(mapId, x, y);
    EncounterSteps = 0;
    MenuRequested = 0;
    if (!VyrgMap) return;
    if (!mapChanged) {
        VyrgMap->SetScrollX(static_cast<int32_t>(static_cast<uint32_t>(x) * 256u - static_cast<uint32_t>(PanX)));
        VyrgMap->SetScrollY(static_cast<int32_t>(static_cast<uint32_t>(y) * 256u - static_cast<uint32_t>(PanY)));
    } else {
        ResetWalkState();
        VyrgMap->EnterMap(true);
    }
    RefreshGraphic();
}

void TVyrgParty::RefreshGraphic() {
    const TVyrgPlayerItem* leader = VyrgPartyInfo ? VyrgPartyInfo->GetMember(0) : nullptr;
    if (!leader) {
        SetGraphic("", 0);
        Transparency = 0;
        return;
    }
    SetGraphic(leader->GetCharsetName(), leader->GetCharsetIndex());
    Transparency = leader->GetCharsetTransparency();
}

void TVyrgParty::ResetWalkState() {
    Pattern = 1;
    AnimationCounter = 0;
}

void TVyrgParty::PanScreen(int32_t direction, int32_t tiles, int32_t speed) {
    const int64_t d = int64_t{tiles} * 256;
    switch (direction) {
    case 0: PanTargetY = ClampedInt(PanTargetY + d); break;
    case 1: PanTargetX = ClampedInt(PanTargetX - d); break;
    case 2: PanTargetY = ClampedInt(PanTargetY - d); break;
    case 3: PanTargetX = ClampedInt(PanTargetX + d); break;
    default: break;
    }
    PanSpeed = PanSpeedTable[static_cast<size_t>(std::clamp(speed, 1, 6) - 1)];
}

void TVyrgParty::ResetPan(int32_t speed) {
    PanTargetX = kPanX;
    PanTargetY = kPanY;
    PanSpeed = PanSpeedTable[static_cast<size_t>(std::clamp(speed, 1, 6) - 1)];
}

int32_t TVyrgParty::PanFramesLeft() const {
    const int64_t s = std::max(PanSpeed, 1);
    const int64_t fx = (std::llabs(static_cast<int64_t>(PanTargetX) - PanX) + s - 1) / s;
    const int64_t fy = (std::llabs(static_cast<int64_t>(PanTargetY) - PanY) + s - 1) / s;
    return static_cast<int32_t>(std::min<int64_t>(std::max(fx, fy), INT32_MAX));
}

void TVyrgParty::SetPanX(int32_t value) { PanX = PanTargetX = value; }
void TVyrgParty::SetPanY(int32_t value) { PanY = PanTargetY = value; }
