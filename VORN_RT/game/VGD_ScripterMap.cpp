// The commands that move the party, the vehicles and the map events, change
// the current map's settings, and drive the screen, the pictures, battle
// animations on the map, waits, music, sounds, movies and key input. Each
// hands its parameters to the game-state operation that does the work; the
// map scene's side (teleports, screen transitions) goes through the scene port.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Character.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"

namespace {

// An event parameter with this value stands for the event whose script is running, so it has to be
// replaced by frame.EventId before any lookup by id.
constexpr int32_t kOwnEvent = 10005;
// Ten tenths make 60 frames, so script durations assume a game that runs at 60 frames a second.
constexpr int32_t kFramesPerTenth = 6;

// Without a system object each variable reads as 0, which callers can't tell from a variable that
// really holds 0.
int32_t Var(int32_t id) { return VyrgSystem ? VyrgSystem->GetVariable(id) : 0; }
void SetVar(int32_t id, int32_t value) {
    if (VyrgSystem) VyrgSystem->SetVariable(id, value);
}
// Only the low byte decides: 1 and -1 count as set, 256 does not. The commands that compare with 0
// directly look at the whole number instead.
bool Flag(int32_t value) { return (value & 0xFF) != 0; }

// Tenths of a second as frames, in 64 bits and clamped, so a huge duration
// neither wraps negative nor overflows.
int32_t TenthsToFrames(int32_t tenths) {
    // 5 tenths give 30 frames and a negative duration gives 0. 400000000 tenths would be
    // 2400000000 frames, past the 32-bit limit, and stop at INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{tenths} * kFramesPerTenth, 0, INT32_MAX));
}

// Constants, or the values of the variables they number.
void ReadPlace(const TVyrEventScriptLine& line, int32_t kindParam, int32_t firstParam, int32_t& x, int32_t& y) {
    x = line.GetParam(firstParam);
    y = line.GetParam(firstParam + 1);
    // Any kind other than 0 means variables. Both coordinates follow the same kind; a constant x
    // with a variable y can't be expressed.
    if (line.GetParam(kindParam) != 0) {
        x = Var(x);
        y = Var(y);
    }
}

// Script facings run from 1 to 4 and are stored as 0 to 3, so 3 becomes 2. Anything else, above
// all the 0 of a line that names no facing, leaves the walker looking where it did.
void Face(TVyrgCharacter& walker, int32_t facing) {
    if (facing < 1 || facing > 4) return;
    walker.MoveDirection = static_cast<uint8_t>(facing - 1);
    // The sprite has its own direction, which must be brought in line once MoveDirection has
    // changed.
    walker.SyncSpriteDir();
}

// The boat, the ship or the airship (0, 1, 2); nullptr for other values.
TVyrgShip* VehicleOf(int32_t index) {
    switch (index) {
    case 0: return VyrgBoat;
    case 1: return VyrgShip;
    case 2: return VyrgAirship;
    default: return nullptr;
    }
}

// The picture the line names; nullptr outside the list (such a line does nothing).
TVyrgPictureItem* PictureOf(const TVyrEventScriptLine& line) {
    const int32_t id = line.GetParam(0);
    // Picture ids start at 1 and the last valid one equals Count(), hence the inclusive upper
    // bound. The check has to come before ById.
    if (!VyrgPicture || id < 1 || id > VyrgPicture->Count()) return nullptr;
    return &VyrgPicture->ById(id);
}

// Each frame of the animation is counted as two frames of waiting, so one of 20 frames holds the
// script for 40. The product is formed in 64 bits to keep a huge count from overflowing.
int32_t AnimationFrames(int32_t animationId) {
    if (!VyrAnimation) return 0;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{VyrAnimation->FindByID(animationId).FrameCount()} * 2, INT32_MAX));
}

// The line's text with fade-in, volume, tempo and balance from parameter First on.
void FillMusic(TVyrMusic& music, const TVyrEventScriptLine& line, int32_t first) {
    music.Name = line.Text;
    music.FadeIn = line.GetParam(first);
    music.Volume = line.GetParam(first + 1);
    music.Tempo = line.GetParam(first + 2);
    music.Balance = line.GetParam(first + 3);
}

// The line's text with volume, tempo and balance from parameter First on.
void FillSound(TVyrSound& sound, const TVyrEventScriptLine& line, int32_t first) {
    sound.Name = line.Text;
    sound.Volume = line.GetParam(first);
    sound.Tempo = line.GetParam(first + 1);
    sound.Balance = line.GetParam(first + 2);
}

// Updates the input state at once, for commands that begin to wait for a key and for the moment
// after a movie.
void TakeExtraSnapshot() {
    if (MultiInput) MultiInput->Update();
}

// Shared end of both transfer commands. The teleport is always requested first; a parallel process
// stops there, while other scripts also carry it out before their next command.
void TransferTo(TVyrgBaseScripter& scripter, int32_t mapId, int32_t x, int32_t y, int32_t facing) {
    TVyrgScenePort& port = ScenePort();
    port.RequestTeleport(mapId, x, y, facing);
    // A parallel process leaves it to the map scene's own update.
    if (scripter.Kind() == TVyrgBaseScripter::skParallel) return;
    // Read before the teleport runs, because afterwards the party may already be on the new map.
    // Without a party the two ids are equal and nothing is forgotten.
    const int32_t before = VyrgParty ? VyrgParty->MapId : mapId;
    port.ExecuteTeleport();
    // Events belong to one map, so the script lets go of them when the map changes. Going from map
    // 3 to map 7 forgets them; a jump within map 3 keeps them.
    if (mapId != before) scripter.ForgetEvents();
}

}  // namespace

// ---- transfers and positions -----------------------------------------------------

void TVyrgBaseScripter::Transfer(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // The facing is optional. A line with three parameters passes 0 in its place.
    const int32_t facing = line.ParamCount >= 4 ? line.GetParam(3) : 0;
    TransferTo(*this, line.GetParam(0), line.GetParam(1), line.GetParam(2), facing);
}

void TVyrgBaseScripter::MemorizePlace(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgParty) return;
    // Parameters 0 to 2 are variable numbers, in the same order in which TransferToVariables reads
    // them, so a place stored here can be returned to with the same three numbers.
    SetVar(line.GetParam(0), VyrgParty->MapId);
    SetVar(line.GetParam(1), VyrgParty->X);
    SetVar(line.GetParam(2), VyrgParty->Y);
}

void TVyrgBaseScripter::TransferToVariables(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // Only map, x and y go through variables; the facing is a constant here too.
    const int32_t facing = line.ParamCount >= 4 ? line.GetParam(3) : 0;
    TransferTo(*this, Var(line.GetParam(0)), Var(line.GetParam(1)), Var(line.GetParam(2)), facing);
}

void TVyrgBaseScripter::RideVehicle(TVyrgScriptData&, const TVyrEventScriptLine&) {
    if (VyrgParty) VyrgParty->BoardOrLeave();
}

void TVyrgBaseScripter::SetVehiclePosition(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgCharacter* walker = VehicleOf(line.GetParam(0));
    if (!walker) return;
    // While the party rides this very vehicle, the party is the one to be placed. Moving the
    // vehicle alone would part it from its rider.
    if (VyrgParty && VyrgParty->RiddenVehicle() == walker) walker = VyrgParty;
    if (line.GetParam(1) == 0) {
        walker->SetPosition(line.GetParam(2), line.GetParam(3), line.GetParam(4));
        // A facing is read only along with constant coordinates and only when the line has a sixth
        // parameter.
        if (line.ParamCount >= 6) Face(*walker, line.GetParam(5));
    } else {
        walker->SetPosition(Var(line.GetParam(2)), Var(line.GetParam(3)), Var(line.GetParam(4)));
    }
}

void TVyrgBaseScripter::SetEventPosition(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    // The id is settled before the lookup, since kOwnEvent is a marker and not the number of an
    // event.
    const int32_t id = line.GetParam(0) == kOwnEvent ? frame.EventId : line.GetParam(0);
    if (!VyrgMap || !VyrgMap->Events) return;
    TVyrgEventItem& event = VyrgMap->Events->FindById(id);
    int32_t x = 0, y = 0;
    ReadPlace(line, 1, 2, x, y);
    // Events are placed on the current map only, so the map argument is a plain 0.
    event.SetPosition(0, x, y);
    // With coordinates from variables the facing is left alone, as in SetVehiclePosition.
    if (line.GetParam(1) == 0 && line.ParamCount >= 5) Face(event, line.GetParam(4));
}

void TVyrgBaseScripter::SwapEvents(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    if (!VyrgMap || !VyrgMap->Events) return;
    // Either side of the swap may be the running event, so both ids pass through the same
    // replacement.
    auto idOf = [&](int32_t id) { return id == kOwnEvent ? frame.EventId : id; };
    TVyrgEventItem& first = VyrgMap->Events->FindById(idOf(line.GetParam(0)));
    TVyrgEventItem& second = VyrgMap->Events->FindById(idOf(line.GetParam(1)));
    // The first place must be saved before it is overwritten. With events at (3,4) and (8,2), the
    // first goes to (8,2) and the second gets the saved (3,4); without the copy both would end at
    // (8,2).
    const int32_t x1 = first.X, y1 = first.Y;
    first.SetPosition(0, second.X, second.Y);
    second.SetPosition(0, x1, y1);
}

void TVyrgBaseScripter::GetTerrainId(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgMap) return;
    int32_t x = 0, y = 0;
    ReadPlace(line, 0, 1, x, y);
    const int32_t tile = VyrgMap->LowerTileAt(x, y);
    const TVyrChipSetItem* tileset = VyrgMap->Tileset;
    // The variable is written in every case: a negative tile or a map without a tileset stores 0,
    // so no old value remains in it.
    SetVar(line.GetParam(3), tileset && tile >= 0 ? tileset->GetTerrain(tile) : 0);
}

void TVyrgBaseScripter::GetEventId(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgMap) return;
    int32_t x = 0, y = 0;
    // Parameter 0 chooses constants or variables, 1 and 2 give the place, and 3 is the variable
    // that receives the answer, the same layout as in GetTerrainId.
    ReadPlace(line, 0, 1, x, y);
    SetVar(line.GetParam(3), VyrgMap->EventIdAt(x, y));
}

// ---- walkers ---------------------------------------------------------------------

void TVyrgBaseScripter::HideParty(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // The parameter reads the other way round from the setter: 0 hides the party, any other value
    // shows it.
    if (VyrgParty) VyrgParty->SetHidden(line.GetParam(0) == 0);
}

void TVyrgBaseScripter::FlashCharacter(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgCharacter& walker = ResolveCharacter(line.GetParam(0), frame);
    const int32_t frames = TenthsToFrames(line.GetParam(5));
    walker.SetFlash(line.GetParam(1), line.GetParam(2), line.GetParam(3), line.GetParam(4), frames);
    // A flash of 0 tenths still waits one frame, because the wait is never set below 1 when the
    // line asks for it.
    if (Flag(line.GetParam(6))) WaitFrames = std::max(1, frames);
}

void TVyrgBaseScripter::SetMoveRoute(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgCharacter* walker = &ResolveCharacter(line.GetParam(0), frame);
    // A route for the vehicle the party is riding goes to the party instead. Kinds 1 to 3 mean
    // that it is aboard one; with any other kind the vehicle walks the route itself.
    if (VyrgParty && walker != VyrgParty && VyrgParty->VehicleKind >= 1 && VyrgParty->VehicleKind <= 3 &&
        VyrgParty->RiddenVehicle() == walker)
        walker = VyrgParty;
    std::vector<uint8_t> route;
    const int32_t count = line.ParamCount;
    // The guard keeps a count below 4 from turning into an enormous size when cast to size_t.
    if (count > 4) route.reserve(static_cast<size_t>(count - 4));
    // The first four parameters hold the target and the route's settings; the steps start at index
    // 4, one byte each. A line with nine parameters gives a route of five bytes.
    for (int32_t i = 4; i < count; ++i) route.push_back(static_cast<uint8_t>(line.GetParam(i) & 0xFF));
    walker->ForceMoveRoute(route.data(), static_cast<int32_t>(route.size()), line.GetParam(1), line.GetParam(2) != 0,
                           line.GetParam(3) != 0);
}

// Sets no frame count, since the wait depends on the routes and not on a duration.
void TVyrgBaseScripter::WaitForRoutes(TVyrgScriptData&, const TVyrEventScriptLine&) { WaitingForRoutes = 1; }

void TVyrgBaseScripter::CancelRoutes(TVyrgScriptData&, const TVyrEventScriptLine&) {
    if (!VyrgMap) return;
    // Goes through all the characters the map lists, not just those this script has set in motion,
    // and skips empty places.
    for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i)
        if (TVyrgCharacter* walker = VyrgMap->CharacterAt(i)) walker->EndForcedRoute();
}

// ---- map settings ----------------------------------------------------------------

void TVyrgBaseScripter::ChangeTileset(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgMap) VyrgMap->SetTileset(line.GetParam(0));
}

void TVyrgBaseScripter::ChangeParallax(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgMap) return;
    VyrgMap->SetParallaxHorizontalScroll(static_cast<uint8_t>(line.GetParam(0)));
    VyrgMap->SetParallaxVerticalScroll(static_cast<uint8_t>(line.GetParam(1)));
    VyrgMap->SetParallaxHorizontalAuto(static_cast<uint8_t>(line.GetParam(2)));
    VyrgMap->SetParallaxHorizontalSpeed(line.GetParam(3));
    VyrgMap->SetParallaxVerticalAuto(static_cast<uint8_t>(line.GetParam(4)));
    VyrgMap->SetParallaxVerticalSpeed(line.GetParam(5));
    // The picture's name is handed over last, when the scroll settings that go with it are already
    // in place.
    VyrgMap->SetParallax(line.Text);
}

void TVyrgBaseScripter::ChangeEncounterRate(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgMap) VyrgMap->SetEncounterRate(line.GetParam(0));
}

void TVyrgBaseScripter::SubstituteTiles(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgMap) VyrgMap->SubstituteTile(line.GetParam(0), line.GetParam(1), line.GetParam(2));
}

// ---- system settings -------------------------------------------------------------

void TVyrgBaseScripter::ChangeVehicleGraphic(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgShip* vehicle = VehicleOf(line.GetParam(0));
    if (!vehicle) return;
    vehicle->SetVehicleGraphic(line.Text, line.GetParam(1));
    // The new name and index were only stored by the call before; the refresh makes the vehicle
    // take them up.
    vehicle->RefreshGraphic();
}

void TVyrgBaseScripter::ChangeSystemMusic(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t which = line.GetParam(0);
    // The parameter counts from msBattle, so 0 is the battle music and the largest valid value
    // lands exactly on msGameOver. This relies on the slots between the two being consecutive; a
    // new slot in that range shifts the meaning of the numbers.
    if (!VyrgSystem || which < 0 || which > TVyrgSystem::msGameOver - TVyrgSystem::msBattle) return;
    TVyrMusic music;
    FillMusic(music, line, 1);
    VyrgSystem->SetMusic(static_cast<TVyrgSystem::TMusicSlot>(TVyrgSystem::msBattle + which), music);
}

void TVyrgBaseScripter::ChangeSystemSound(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t which = line.GetParam(0);
    // Sound slots start at 0 and ssCount is one past the last, so equality is already out of
    // range, unlike the inclusive bound for music.
    if (!VyrgSystem || which < 0 || which >= TVyrgSystem::ssCount) return;
    TVyrSound sound;
    FillSound(sound, line, 1);
    VyrgSystem->SetSound(static_cast<TVyrgSystem::TSoundSlot>(which), sound);
}

void TVyrgBaseScripter::ChangeSystemGraphic(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->SetSystemGraphic(line.Text, line.GetParam(0), line.GetParam(1));
}

void TVyrgBaseScripter::ChangeTransition(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t which = line.GetParam(0);
    // The range is checked before the cast, so that no number outside the slots becomes a
    // TTransitionSlot.
    if (!VyrgSystem || which < 0 || which >= TVyrgSystem::tsCount) return;
    VyrgSystem->SetTransition(static_cast<TVyrgSystem::TTransitionSlot>(which), static_cast<uint8_t>(line.GetParam(1)));
}

// ---- the screen ------------------------------------------------------------------

void TVyrgBaseScripter::EraseScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    port.HideMessage();
    // A screen that is already black isn't erased a second time. The message has been hidden by
    // then in either case.
    if (NimbraDraw && NimbraDraw->Screen() && NimbraDraw->Screen()->Brightness <= 0) return;
    const int32_t type = line.GetParam(0);
    // A negative type asks for the transition set for teleports, which ChangeTransition can alter;
    // without a system object it falls back to 0.
    port.EraseScreen(type >= 0 ? static_cast<uint8_t>(type) : VyrgSystem ? VyrgSystem->TeleportEraseTransition() : 0);
}

void TVyrgBaseScripter::ShowScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    port.HideMessage();
    const int32_t type = line.GetParam(0);
    // Takes the same fallback for a negative type, but with the show transition, and has no
    // brightness check: showing runs whatever the screen's state.
    port.ShowScreen(type >= 0 ? static_cast<uint8_t>(type) : VyrgSystem ? VyrgSystem->TeleportShowTransition() : 0);
}

void TVyrgBaseScripter::TintScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgScreen) return;
    const int32_t frames = TenthsToFrames(line.GetParam(4));
    VyrgScreen->SetTone(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames);
    // The tone change runs in the screen object; the script goes on at once unless this flag is
    // set.
    if (Flag(line.GetParam(5))) WaitFrames = std::max(1, frames);
}

void TVyrgBaseScripter::FlashScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgScreen) return;
    // The mode is optional, and lines with fewer than seven parameters count as mode 0, a single
    // flash.
    const int32_t mode = line.ParamCount >= 7 ? line.GetParam(6) : 0;
    const int32_t frames = TenthsToFrames(line.GetParam(4));
    switch (mode) {
    case 0:
    case 1:
        VyrgScreen->Flash(line.GetParam(0), line.GetParam(1), line.GetParam(2), line.GetParam(3), frames, mode);
        // Mode 1 ignores the wait flag. Only a single flash has an end worth waiting for; the
        // other kind lasts until mode 2 stops it.
        if (mode == 0 && Flag(line.GetParam(5))) WaitFrames = std::max(1, frames);
        break;
    case 2: VyrgScreen->StopFlash(); break;
    default: break;
    }
}

void TVyrgBaseScripter::ShakeScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgScreen) return;
    const int32_t mode = line.ParamCount >= 5 ? line.GetParam(4) : 0;
    const int32_t frames = TenthsToFrames(line.GetParam(2));
    switch (mode) {
    case 0:
        VyrgScreen->Shake(line.GetParam(0), line.GetParam(1), frames, 0);
        if (Flag(line.GetParam(3))) WaitFrames = std::max(1, frames);
        break;
    // A continuous shake takes its length from the constant, so the duration and the wait flag on
    // the line have no effect.
    case 1: VyrgScreen->Shake(line.GetParam(0), line.GetParam(1), TVyrgScreen::kContinuousShake, 1); break;
    case 2: VyrgScreen->StopShake(); break;
    default: break;
    }
}

void TVyrgBaseScripter::PanScreen(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgParty) return;
    const int32_t kind = line.GetParam(0);
    switch (kind) {
    // Kinds 0 and 1 only switch whether the view follows the party and never make the script wait;
    // 2 starts a pan and 3 returns from one.
    case 0: VyrgParty->ViewFollows = 0; break;
    case 1: VyrgParty->ViewFollows = 1; break;
    case 2: VyrgParty->PanScreen(line.GetParam(1), line.GetParam(2), line.GetParam(3)); break;
    case 3: VyrgParty->ResetPan(line.GetParam(3)); break;
    default: break;
    }
    // The length is asked of the party after the pan has begun, because it depends on distance and
    // speed and not on a duration in the line.
    if (kind >= 2 && Flag(line.GetParam(4))) WaitFrames = VyrgParty->PanFramesLeft();
}

void TVyrgBaseScripter::ChangeWeather(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgScreen) VyrgScreen->SetWeather(line.GetParam(0), line.GetParam(1));
}

// ---- pictures --------------------------------------------------------------------

void TVyrgBaseScripter::ShowPicture(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgPictureItem* picture = PictureOf(line);
    if (!picture) return;
    int32_t x = 0, y = 0;
    ReadPlace(line, 1, 2, x, y);
    // Lines with 16 parameters or more carry a separate value for the lower part. Shorter ones use
    // parameter 6 for both, so a 40 there is passed twice.
    const int32_t lower = line.ParamCount >= 16 ? line.GetParam(14) : line.GetParam(6);
    picture->Show(line.Text, x, y, Flag(line.GetParam(4)), line.GetParam(5), line.GetParam(6), lower,
                  Flag(line.GetParam(7)), line.GetParam(8), line.GetParam(9), line.GetParam(10), line.GetParam(11),
                  line.GetParam(12), line.GetParam(13));
}

void TVyrgBaseScripter::MovePicture(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgPictureItem* picture = PictureOf(line);
    if (!picture) return;
    int32_t x = 0, y = 0;
    ReadPlace(line, 1, 2, x, y);
    // Here the separate value comes after the duration and the wait flag, at index 16 and not 14
    // as in ShowPicture, so the two commands can't share this step.
    const int32_t lower = line.ParamCount >= 17 ? line.GetParam(16) : line.GetParam(6);
    const int32_t frames = TenthsToFrames(line.GetParam(14));
    picture->Move(x, y, line.GetParam(5), line.GetParam(6), lower, line.GetParam(8), line.GetParam(9),
                  line.GetParam(10), line.GetParam(11), line.GetParam(12), line.GetParam(13), frames);
    // The picture moves on by itself; the flag only decides whether the script waits for the end
    // of the move.
    if (Flag(line.GetParam(15))) WaitFrames = std::max(1, frames);
}

void TVyrgBaseScripter::ErasePicture(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (TVyrgPictureItem* picture = PictureOf(line)) picture->Erase();
}

void TVyrgBaseScripter::ShowAnimation(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    if (!VyrgScreen) return;
    int32_t target = line.GetParam(1);
    // Only the marker for the running event needs the map's list. Other targets are passed on as
    // they stand, so the command works for them without a map.
    if (target == kOwnEvent) {
        if (!VyrgMap || !VyrgMap->Events) return;
        target = VyrgMap->Events->FindById(frame.EventId).Id;
    }
    VyrgScreen->StartAnimation(line.GetParam(0), 0, target, Flag(line.GetParam(3)));
    // The wait comes from the animation's length in the database, so it lasts as long for any
    // target. Without the database it is 0.
    if (Flag(line.GetParam(2))) WaitFrames = AnimationFrames(line.GetParam(0));
}

// ---- waits -----------------------------------------------------------------------

void TVyrgBaseScripter::Wait(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // With a second parameter other than 0 the line waits for a key, and its duration is not used
    // at all.
    if (line.ParamCount >= 2 && line.GetParam(1) != 0) {
        WaitingForKeyPress = 1;
        TakeExtraSnapshot();
        return;
    }
    // Even a wait of 0 tenths takes one frame, which lets the game move on in a script that loops
    // over it.
    WaitFrames = std::max(1, TenthsToFrames(line.GetParam(0)));
}

// ---- music, sounds and movies ----------------------------------------------------

void TVyrgBaseScripter::PlayMusic(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgSystem) return;
    TVyrMusic music;
    FillMusic(music, line, 0);
    VyrgSystem->PlayMusic(music, false);
}

void TVyrgBaseScripter::FadeOutMusic(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->FadeOutMusic(line.GetParam(0));
}

void TVyrgBaseScripter::MemorizeMusic(TVyrgScriptData&, const TVyrEventScriptLine&) {
    // There is a single slot, so memorizing again replaces what PlayMemorizedMusic would have
    // brought back.
    if (VyrgSystem) VyrgSystem->MemorizedMusic.Assign(VyrgSystem->CurrentMusic);
}

void TVyrgBaseScripter::PlayMemorizedMusic(TVyrgScriptData&, const TVyrEventScriptLine&) {
    if (!VyrgSystem) return;
    // The music returns without a fade-in, whatever it had when first played. The 0 is written
    // into the slot itself and so also holds for later calls.
    VyrgSystem->MemorizedMusic.FadeIn = 0;
    VyrgSystem->PlayMusic(VyrgSystem->MemorizedMusic, false);
}

void TVyrgBaseScripter::PlaySound(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // This text is a command and not a file name: it stops all sounds. It is tested ahead of the
    // system object, which stopping doesn't need.
    if (line.Text == "(OFF)") {
        SonvelStopAllSounds();
        return;
    }
    if (!VyrgSystem) return;
    TVyrSound sound;
    FillSound(sound, line, 0);
    VyrgSystem->PlaySound(sound);
}

void TVyrgBaseScripter::PlayMovie(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgSystem) return;
    const std::string musicFile = TVyrgSystem::MusicPath(VyrgSystem->CurrentMusic.Name);
    // RIFF is the container of wave files, so such music has to end before the wave player is
    // released below. Other music is not faded here.
    if (!musicFile.empty() && IsRiffFile(musicFile)) VyrgSystem->FadeOutMusic(0);
    int32_t x = 0, y = 0;
    ReadPlace(line, 0, 1, x, y);
    // The wave player makes way for the movie's sound and comes back
    // whatever the movie did; its error passes on after that.
    SonvelFreeWave();
    try {
        // The search for the file is inside the try block as well, so an error from it also brings
        // the wave player back.
        const std::string file = FindAssetFile(line.Text, "Movie", MovieExtensions);
        if (NimbraDraw) NimbraDraw->PlayMovie(file, x, y, line.GetParam(3), line.GetParam(4));
        TakeExtraSnapshot();
    } catch (...) {
        // The player must be running before the system sounds are loaded into it again. The bare
        // throw then passes on the original exception unchanged.
        SonvelInitWave();
        VyrgSystem->PreloadSystemSounds();
        throw;
    }
    SonvelInitWave();
    VyrgSystem->PreloadSystemSounds();
    // Music interrupted by the movie comes back at once instead of fading in a second time.
    VyrgSystem->CurrentMusic.FadeIn = 0;
    TVyrMusic current;
    current.Assign(VyrgSystem->CurrentMusic);
    VyrgSystem->PlayMusic(current, false);
}

// ---- key input -------------------------------------------------------------------

void TVyrgBaseScripter::KeyInput(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    auto byte = [&](int32_t i) { return static_cast<uint8_t>(line.GetParam(i)); };
    // The number is kept in a member, because with a wait the key arrives after this command has
    // returned.
    KeyVariable = line.GetParam(0);
    const bool wait = Flag(line.GetParam(1));
    KeyDirections = byte(2);
    KeyDecision = byte(3);
    KeyCancel = byte(4);
    // These fields outlast the command, and a short line sets only some of them. Without the
    // reset, keys allowed by an earlier KeyInput would still count.
    KeyDigits = KeyOperators = KeyShift = KeyDown = KeyLeft = KeyRight = KeyUp = MeasuringKeyTime = 0;
    KeyTimeVariable = 0;
    const int32_t count = line.ParamCount;
    auto readTimeAndDigits = [&] {
        KeyDigits = byte(5);
        KeyOperators = byte(6);
        KeyTimeVariable = line.GetParam(7);
        MeasuringKeyTime = byte(8);
    };
    auto readSingles = [&](int32_t first) {
        // In this layout the arrows are chosen one by one, so the common switch for all four is
        // dropped first.
        KeyDirections = 0;
        KeyShift = byte(first);
        KeyDown = byte(first + 1);
        KeyLeft = byte(first + 2);
        KeyRight = byte(first + 3);
        KeyUp = byte(first + 4);
    };
    // The number of parameters tells the layout. Up to 5 hold only the basics; 6 to 9 add digits,
    // operators and timing; 10 adds the single keys from index 5; from 11 on both groups are
    // there, with the single keys starting at index 9.
    if (count >= 6 && count <= 9) {
        readTimeAndDigits();
    } else if (count == 10) {
        readSingles(5);
    } else if (count >= 11) {
        readTimeAndDigits();
        readSingles(9);
    }
    // Four single arrows mean the same as the common switch and are folded into it. A line of ten
    // parameters with 6 to 9 all set ends with KeyDirections at 1 and the four at 0; with only
    // three set they stay single. KeyShift is not touched.
    if (count > 5 && KeyDown && KeyLeft && KeyRight && KeyUp) {
        KeyDown = KeyLeft = KeyRight = KeyUp = 0;
        KeyDirections = 1;
    }
    // Timing starts from zero with each command that measures it.
    if (MeasuringKeyTime) KeyTimeFrames = 0;
    // With a wait nothing is stored yet: the flag marks the input as pending and the variable
    // keeps its old value for now.
    if (wait) {
        WaitingForKey = 1;
        TakeExtraSnapshot();
        return;
    }
    // Without a wait the keys are read once and the result is stored at once. The event pages are
    // refreshed after that, since their conditions may depend on the variable just written.
    SetVar(KeyVariable, ReadKeyCode(false));
    TVyrgHooks::CallRefreshEventPages();
}
