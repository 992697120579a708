/*
 * Drives the party walker on the map: input becomes steps, and steps start events, terrain
 * effects, random encounters and vehicle rides while the view follows. Update settles what a
 * finished step leaves open, and UpdateRoute decides what happens next through a chain of early
 * returns. MenuRequested and EncounterPending are set at one point and taken up by a later
 * UpdateRoute. VehicleKind selects the ridden vehicle, so code that still needs that vehicle must
 * use it before clearing the kind. PanX and PanY tie the view to the party: the map's scroll aims
 * at position times 256 minus the pan.
 */
#include "VORN_RT/game/VGD_Party.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/core/Random.h"

TVyrgParty* VyrgParty = nullptr;

namespace {

// Buttons of the input snapshot.
constexpr int32_t kDecisionButton = 4;
constexpr int32_t kCancelButton = 5;
constexpr int32_t kCtrlButton = 9;

// Tests one bit of the snapshot; without an input object no button counts as pressed.
bool NewlyPressed(int32_t button) { return MultiInput && ((MultiInput->Triggered >> button) & 1u) != 0; }
bool Held(int32_t button) { return MultiInput && ((MultiInput->Pressed >> button) & 1u) != 0; }
// Directions come as keypad digits (2, 4, 6, 8), which UpdateRoute turns into the walker's own
// 0..3; 0 means none.
int32_t InputDirection() { return MultiInput ? MultiInput->Direction : 0; }

bool InterpreterRunning() { return VyrgScripter && VyrgScripter->IsRunning(); }

// Some active map event with a page stands on (X, Y), on Layer (any layer
// for -1).
bool EventStandsOn(int32_t x, int32_t y, int32_t layer) {
    // The map is not tested here: both callers, BoardOrLeave and CanLandAirship, check VyrgMap
    // first.
    const TVyrgEvent& events = *VyrgMap->Events;
    for (int32_t i = 0; i < events.Count(); ++i) {
        const TVyrgEventItem& e = *events.ItemAt(i);
        if (e.Active && e.ActivePage && e.X == x && e.Y == y && (layer < 0 || e.Layer == layer)) return true;
    }
    return false;
}

void PlayVehicleMusic(int32_t kind) {
    if (!VyrgSystem) return;
    // The current music must be kept before the vehicle's starts, since ResumeMapMusic later plays
    // this copy.
    VyrgSystem->MapMusic.CopyFrom(VyrgSystem->CurrentMusic);
    // A kind other than boat or ship gets the airship's music.
    const TVyrMusic& music = kind == TVyrgShip::kBoat  ? VyrgSystem->Vehicle1Music()
                             : kind == TVyrgShip::kShip ? VyrgSystem->Vehicle2Music()
                                                        : VyrgSystem->AirshipMusic();
    VyrgSystem->PlayMusic(music, false);
}

// The music that played before the vehicle, without its fade-in.
void ResumeMapMusic() {
    if (!VyrgSystem) return;
    VyrgSystem->MapMusic.FadeIn = 0;
    VyrgSystem->PlayMusic(VyrgSystem->MapMusic, false);
}

// Encounter factor of accumulated steps S against rate R: 1/16 up to 16.
double EncounterFactor(int64_t s, int64_t r) {
    // Upper limits are exclusive multiples of R. With R = 25, S = 499 gives 1/16 and S = 500 gives
    // 1/8; from 4500 on no band matches and the factor is 16. There is no band of factor 1: it
    // jumps from 1/2 to 2 at 100 x R.
    static constexpr struct {
        int64_t Times;
        double Factor;
    } kBands[] = {{20, 1.0 / 16}, {40, 1.0 / 8}, {60, 1.0 / 4}, {100, 1.0 / 2}, {140, 2}, {160, 4}, {180, 8}};
    for (const auto& band : kBands)
        if (s < band.Times * r) return band.Factor;
    return 16;
}

}  // namespace

// Ties each record id to its field and default. The defaults repeat the values set in Clear, so
// the two must be changed together; other ids belong to the base character.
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
    // Set after the base Clear, so the party's own walking speed is the one that stands.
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

// Reads the record, brings values that would break later code into range, then enters the map with
// the pan kept aside.
void TVyrgParty::LoadFromStream(TStream& stream) {
    TVyrgCharacter::LoadFromStream(stream);
    // A pan speed of 0 would never reach its target (and divides the frames left).
    PanSpeed = std::max(PanSpeed, 1);
    // The kind picks the vehicle: without one nothing can be boarded.
    if (VehicleKind < 0 || VehicleKind > 3) VehicleKind = 0;
    // These flags have no meaning without a vehicle: Boarded alone would hide the walker in Draw
    // while no vehicle takes its place.
    if (VehicleKind == 0) Boarding = Boarded = Leaving = 0;
    if (!VyrgMap) return;
    // Entering the map centres the view; the saved pan is where it stood.
    const int32_t panX = PanX, panY = PanY, targetX = PanTargetX, targetY = PanTargetY;
    VyrgMap->EnterMap(true);
    // The targets come back together with the position, so a pan that was under way when saving
    // goes on from the same point.
    PanX = panX;
    PanY = panY;
    PanTargetX = targetX;
    PanTargetY = targetY;
}

void TVyrgParty::SaveToStream(TStream& stream) {
    // The counters are taken just before the record is written, so it carries those of the map and
    // database in use at saving.
    if (VyrMap) MapSaveCount = VyrMap->SaveCounter;
    if (VyrSystem) DataBaseSaveCount = VyrSystem->SaveCounter;
    TVyrgCharacter::SaveToStream(stream);
}

// X and Y are changed in place and wrapped by the map. TriggerAhead passes the result back in to
// walk on tile by tile.
void TVyrgParty::FrontOf(int32_t direction, int32_t& x, int32_t& y) const {
    Neighbour(direction, x, y);
    x = VyrgMap->WrapX(x);
    y = VyrgMap->WrapY(y);
}

// Looked up by VehicleKind, not by Boarded, so it already answers during the step onto a vehicle.
TVyrgShip* TVyrgParty::RiddenVehicle() const { return VyrgVehicle(VehicleKind); }

bool TVyrgParty::TestPlayPhasing() { return TestPlayMode && Held(kCtrlButton); }

// ---- the frame -------------------------------------------------------------------

void TVyrgParty::Update() {
    // A walker that stepped first may have updated the party already.
    if (!Active || UpdatedThisFrame) return;
    // The base update comes first, so the tests of Remaining below see a step that ended in this
    // very frame.
    TVyrgCharacter::Update();
    // The second half of boarding a ship or boat: BoardOrLeave started the step, and the ride and
    // the vehicle's speed begin when that step is over.
    if (Boarding && Remaining == 0) {
        Boarding = 0;
        Boarded = 1;
        SpriteDirection = 3;
        if (TVyrgShip* vehicle = RiddenVehicle()) Speed = vehicle->Speed;
    }
    if (Leaving && Remaining == 0) Leaving = 0;
    // Done after the party has moved, so the vehicle takes this frame's position and not the last
    // one's.
    if (Boarded)
        if (TVyrgShip* vehicle = RiddenVehicle()) vehicle->TakePartyPosition(*this);
    UpdatePan();
    // The key is just noted here; UpdateRoute opens the menu once nothing else claims the party.
    if (NewlyPressed(kCancelButton) && VyrgSystem && VyrgSystem->MenuAllowed && !ScenePort().MessageCreated() &&
        !InterpreterRunning())
        MenuRequested = 1;
}

// Counts the airship's rise or landing down by 8 a call and returns true while it is under way,
// which keeps UpdateRoute from steering.
bool TVyrgParty::UpdateAirshipLift() {
    TVyrgShip* airship = VyrgAirship;
    if (!Flying || !airship) return false;
    // Read before the counters fall, so the call in which one reaches 0 still counts as busy.
    const bool busy = airship->RiseCounter > 0 || airship->LandCounter > 0;
    if (airship->RiseCounter > 0) airship->RiseCounter = std::max(airship->RiseCounter - 8, 0);
    if (airship->LandCounter > 0) {
        // A counter that does not fall on a multiple of 8 still reaches the ground.
        airship->LandCounter = std::max(airship->LandCounter - 8, 0);
        if (airship->LandCounter == 0) {
            // The landing place is judged at the end of the descent; an unsuitable one sends the
            // airship up again with a full rise.
            if (CanLandAirship())
                LandAirship();
            else
                airship->RiseCounter = TVyrgShip::kLiftSteps;
        }
    }
    return busy;
}

// Ends the flight on the spot: the party is on foot at its old speed, and both flying flags fall
// together.
void TVyrgParty::LandAirship() {
    Boarded = 0;
    SpriteDirection = 2;
    VehicleKind = 0;
    Speed = SavedSpeed;
    Flying = 0;
    if (VyrgAirship) {
        VyrgAirship->Flying = 0;
        VyrgAirship->FaceLeft();
    }
    ResumeMapMusic();
}

// The order is the priority: airship lift, forced route, running interpreter, messages, pending
// battle, menu, events, and walking last. A return at one stage holds back those below it.
void TVyrgParty::UpdateRoute() {
    if (UpdateAirshipLift()) return;
    RunRoute(*ForcedRoute, ForcedRouteIndex, true);
    if (InterpreterRunning()) {
        // Dropped, not kept: a cancel key pressed earlier must not open the menu once the event is
        // over.
        MenuRequested = 0;
        return;
    }
    if (EventRunning || ForcedRouteActive || ScenePort().MessageCreated()) return;
    if (EncounterPending) {
        MenuRequested = 0;
        StartRandomBattle();
        // StartRandomBattle may find no group for this place; then the scene is unchanged and the
        // party goes on as usual.
        if (VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneBattle) return;
    }
    if (MenuRequested) {
        MenuRequested = 0;
        if (VyrgSystem) {
            VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
            ResetWalkState();
            VyrgSystem->PlaySound(VyrgSystem->DecisionSound());
        }
        return;
    }
    TriggerHere(TVyrgEventItem::trTouching, false);
    if (VyrgCommonEvent && VyrgCommonEvent->FirstReadyToAutoStart()) return;
    // An event waiting to start, perhaps from the TriggerHere call above, keeps the party from
    // walking off first.
    for (int32_t i = 0; i < VyrgMap->Events->Count(); ++i)
        if (VyrgMap->Events->ItemAt(i)->StartPending) return;

    const int32_t direction = InputDirection();
    // Phasing by the test-play key covers this one Move; it is set back to the route's own value
    // right after.
    Phasing = RoutePhasing || TestPlayPhasing() ? 1 : 0;
    switch (direction) {
    case 2: Move(2); break;
    case 4: Move(3); break;
    case 6: Move(1); break;
    case 8: Move(0); break;
    default: break;
    }
    Phasing = RoutePhasing;
    // 256 is a full step still to go, so a step has just begun. It is counted for the party and
    // the encounters, and the triggers below wait.
    if (Remaining == 256) {
        if (VyrgPartyInfo) {
            VyrgPartyInfo->CountStep();
            for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
                if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) member->StepConditionEffects();
        }
        CheckEncounter();
        return;
    }
    // A direction is held but no step began: the party pushes against what is ahead, which starts
    // touch events there.
    if (direction == 2 || direction == 4 || direction == 6 || direction == 8) {
        TriggerAhead(TVyrgEventItem::trTouched, false);
        TriggerAhead(TVyrgEventItem::trTouching, false);
    }
    // Vehicles come first: when the key boards or leaves one, it starts no event as well.
    if (NewlyPressed(kDecisionButton) && !BoardOrLeave()) {
        TriggerAhead(TVyrgEventItem::trTouched, true);
        TriggerAhead(TVyrgEventItem::trTouching, true);
        TriggerHere(TVyrgEventItem::trAction, true);
        TriggerAhead(TVyrgEventItem::trAction, true);
    }
}

void TVyrgParty::Draw(TNimbraBoard& board) {
    if (!Boarded && !Hidden) TVyrgCharacter::Draw(board);
}

// ---- stepping --------------------------------------------------------------------

bool TVyrgParty::Collides(const TVyrgCharacter& other, bool tileFlag) const {
    // The airship does not block the party, which must be able to stand on its tile to board it.
    if (&other == VyrgAirship) return false;
    return TVyrgCharacter::Collides(other, tileFlag);
}

bool TVyrgParty::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // While riding, the vehicle's rules decide which tiles can be entered, not the walker's.
    if (Boarded)
        if (TVyrgShip* vehicle = RiddenVehicle()) return vehicle->CanMove(fromX, fromY, toX, toY);
    return TVyrgCharacter::CanMove(fromX, fromY, toX, toY);
}

void TVyrgParty::Move(int32_t direction) {
    if (Remaining > 0) return;
    TVyrgCharacter::Move(direction);
    // A blocked move leaves Remaining at 0, so terrain acts just on a step that really began, and
    // not on a flying party.
    if (Remaining == 256 && !Flying) TakeTerrainStep();
}

// Positive StepDamage hurts the members and negative heals them; 0 leaves just the sound.
void TVyrgParty::TakeTerrainStep() {
    if (!VyrGround) return;
    const TVyrGroundItem& ground = VyrGround->FindByID(TerrainId());
    const int32_t d = ground.StepDamage;
    bool damaged = false;
    if (VyrgPartyInfo && d != 0) {
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) {
            TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i);
            if (!member) continue;
            if (d < 0) {
                // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart;
                // the result is then clamped.
                member->Heal(ClampedInt(-int64_t{d}));
            } else if (!member->ArmorBlocksTerrainDamage()) {
                // The map has no game-over check of its own: a step leaves 1 HP.
                member->Damage(d, false);
                damaged = true;
                if (VyrgScreen) VyrgScreen->Flash(31, 10, 10, 20, 6, 0);
            }
        }
    }
    // The name "(OFF)" stands for no sound. A sound tied to damage stays silent when armor
    // protected the whole party or the step healed.
    if (ground.StepSound.Name != "(OFF)" && (!ground.SoundOnDamageOnly || damaged))
        SonvelPlaySound(TVyrgSystem::SoundPath(ground.StepSound.Name).c_str(), ground.StepSound.Volume,
                        ground.StepSound.Tempo, ground.StepSound.Balance);
}

void TVyrgParty::Advance(int32_t amount) {
    // Taken before the base advances, so the frame that ends a jump still scrolls the view as a
    // jump.
    const bool wasJumping = Jumping != 0;
    TVyrgCharacter::Advance(amount);
    if (ViewFollows) FollowStep(amount, wasJumping);
    // On arrival, touch events underfoot start at once; a forced route passes over them.
    if (!ForcedRouteActive && Remaining == 0) {
        TriggerHere(TVyrgEventItem::trTouched, false);
        TriggerHere(TVyrgEventItem::trTouching, false);
    }
}

void TVyrgParty::SetGraphic(const std::string& name, int32_t index) {
    // While a vehicle is ridden the change goes to it. The qualified call reaches the base setter
    // directly, past an override in the vehicle class.
    if (TVyrgShip* vehicle = RiddenVehicle())
        vehicle->TVyrgCharacter::SetGraphic(name, index);
    else
        TVyrgCharacter::SetGraphic(name, index);
}

// ---- starting events -------------------------------------------------------------

bool TVyrgParty::TriggerHere(uint8_t trigger, bool byKey) {
    // A party in the airship starts no events on the ground below.
    if (!VyrgMap || (Boarded && VehicleKind == TVyrgShip::kAirship)) return false;
    bool started = false;
    const TVyrgEvent& events = *VyrgMap->Events;
    for (int32_t i = 0; i < events.Count(); ++i) {
        TVyrgEventItem& e = *events.ItemAt(i);
        // Events of layer 1 are left to TriggerAhead, so the two methods never start the same one.
        // The loop does not stop at a match: several events on the tile can start together.
        if (!e.Active || !e.ActivePage || e.X != X || e.Y != Y || e.Layer == 1 || e.Trigger() != trigger) continue;
        // A started event cancels the battle rolled on the same step.
        EncounterPending = 0;
        e.RequestStart();
        e.ActionKeyStart = byKey ? 1 : 0;
        started = true;
    }
    return started;
}

bool TVyrgParty::TriggerAhead(uint8_t trigger, bool byKey) {
    if (!VyrgMap || (Boarded && VehicleKind == TVyrgShip::kAirship)) return false;
    int32_t x = X, y = Y;
    const TVyrgEvent& events = *VyrgMap->Events;
    // The action key reaches across counters: up to four tiles in all.
    for (int32_t tile = 0; tile < 4; ++tile) {
        // Each pass moves one tile further from the last, in the direction of movement.
        FrontOf(MoveDirection, x, y);
        bool started = false;
        for (int32_t i = 0; i < events.Count(); ++i) {
            TVyrgEventItem& e = *events.ItemAt(i);
            if (!e.Active || !e.ActivePage || e.X != x || e.Y != y || e.Layer != 1 || e.Trigger() != trigger)
                continue;
            EncounterPending = 0;
            e.RequestStart();
            e.ActionKeyStart = byKey ? 1 : 0;
            started = true;
        }
        if (started) return true;
        // Other triggers end at the first tile. The action key goes on while the upper tile's
        // passage has bit 64: with such a tile directly ahead and no event on it, the tile behind
        // is searched as well.
        if (trigger != TVyrgEventItem::trAction || !VyrgMap->Tileset ||
            (VyrgMap->Tileset->GetUpperPassage(VyrgMap->UpperTileAt(x, y)) & 64) == 0)
            return false;
    }
    return false;
}

// ---- encounters ------------------------------------------------------------------

void TVyrgParty::CheckEncounter() {
    if (TestPlayPhasing() || Flying || !VyrgMap) return;
    const int32_t rate = VyrgMap->EncounterRate();
    // A rate of 0 means no encounters, and must leave here because the rate divides below.
    if (rate == 0 || !VyrGround) return;
    const int32_t w = VyrGround->FindByID(TerrainId()).EncounterWeight;
    EncounterSteps = ClampedInt(int64_t{EncounterSteps} + w);
    // With weight 100 and rate 25 the first step gives S = 100, factor 1/16 and p = 0.0025, so a
    // roll below 163.84 of 65536 hits. On the fifth step S = 500 and the chance doubles.
    const double p = w * (1.0 / rate * EncounterFactor(EncounterSteps, rate)) / 100;
    if (p * 65536 > Random(65536)) {
        // A hit starts the count again, which brings the factor back to its low bands.
        EncounterSteps = 0;
        EncounterPending = 1;
    }
}

// Gathers the groups of the map and of its areas around the party that fit the terrain, picks one
// and hands it to the battle.
void TVyrgParty::StartRandomBattle() {
    EncounterPending = 0;
    if (!VyrMapTree || !VyrMonGroup) return;
    const int32_t terrain = TerrainId();
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < VyrMapTree->Count(); ++i) {
        const TVyrMapTreeItem& row = *VyrMapTree->ItemAt(i);
        const auto& r = row.AreaRect;
        // An area is a row of type 2 below this map. Its right and bottom edges are exclusive: 5
        // to 10 covers tiles 5..9.
        const bool area = row.RowType == 2 && row.ParentId == MapId && X >= r[0] && X < r[2] && Y >= r[1] && Y < r[3];
        if (row.Id != MapId && !area) continue;
        for (int32_t k = 0; k < row.Encounters.Count(); ++k) {
            const int32_t group = row.Encounters.GetItem(k)->MonsterGroup;
            // Duplicates are kept, so a group listed by both the map and an area is twice as
            // likely.
            if (VyrMonGroup->FindByID(group).AllowedOnTerrain(terrain)) candidates.push_back(group);
        }
    }
    if (candidates.empty()) return;
    const int32_t troop = candidates[static_cast<size_t>(Random(static_cast<int32_t>(candidates.size())))];
    // One battle in 32 gives the first strike.
    const bool firstStrike = Random(32) == 0;
    if (TVyrgBattleContext* battle = VyrgBattleContext) {
        battle->TroopId = troop;
        battle->FormationMode = 0;
        battle->Condition = 0;
        // A backdrop set by TakeInheritedSettings wins over that of the terrain.
        if (VyrgSystem && !VyrgSystem->BattleBackgroundName.empty()) {
            battle->BackdropName = VyrgSystem->BattleBackgroundName;
            battle->TerrainId = VyrgSystem->BattleBackgroundNumber;
        } else {
            battle->BackdropName = VyrGround ? VyrGround->FindByID(terrain).Backdrop : std::string();
            battle->TerrainId = terrain;
        }
        battle->EscapeAllowed = true;
        battle->DefeatContinues = false;
        battle->EventBattle = 0;
        battle->FirstStrike = firstStrike;
        battle->ResultTarget = {};
    }
    ScenePort().StartBattle();
}

// ---- vehicles --------------------------------------------------------------------

bool TVyrgParty::BoardOrLeave() {
    int32_t direction = MoveDirection;
    // Diagonal directions have no single tile in front for boarding; the side the sprite faces is
    // used instead.
    if (direction >= 4 && direction <= 7) direction = SpriteDirection;
    if (direction < 0 || direction > 3 || !VyrgMap) return false;
    int32_t fx = X, fy = Y;
    FrontOf(direction, fx, fy);
    // Sides of a passage byte: 0 down, 1 left, 2 right, 3 up.
    static constexpr int32_t kLeaveSide[4] = {3, 2, 0, 1};
    // The side of the tile ahead that is crossed, opposite to the side left. Going right (1)
    // leaves through side 2 and enters through side 1.
    static constexpr int32_t kEnterSide[4] = {0, 1, 3, 2};
    if (!Boarded) {
        TVyrgShip* airship = VyrgAirship;
        // No step is needed here, so the ride starts at once without the Boarding stage.
        if (airship && airship->OnPartyMap() && SamePlaceAs(*airship)) {
            VehicleKind = TVyrgShip::kAirship;
            Boarded = 1;
            SpriteDirection = 3;
            airship->RiseCounter = TVyrgShip::kLiftSteps;
            Flying = airship->Flying = 1;
            // Saved before the next line replaces it; leaving the vehicle restores this walking
            // speed.
            SavedSpeed = Speed;
            Speed = airship->Speed;
            PlayVehicleMusic(TVyrgShip::kAirship);
            return true;
        }
        // The party must be able to leave its own tile; the tile ahead is not tested for passage,
        // as the vehicle stands there.
        if (!VyrgMap->CanPass(X, Y, kLeaveSide[direction], Id)) return false;
        auto standsInFront = [fx, fy](const TVyrgShip* v) { return v && v->OnPartyMap() && v->X == fx && v->Y == fy; };
        // If both stand on the tile in front, the ship is taken.
        const int32_t kind = standsInFront(VyrgShip)   ? TVyrgShip::kShip
                             : standsInFront(VyrgBoat) ? TVyrgShip::kBoat
                                                       : 0;
        if (kind == 0) return false;
        VehicleKind = kind;
        // Phasing lets the step go onto the vehicle's tile, which may be closed to a walker.
        Phasing = 1;
        Move(direction);
        Phasing = Hidden || RoutePhasing ? 1 : 0;
        // Boarded follows in Update when the step ends; until then the walker is still drawn and
        // keeps its walking speed.
        Boarding = 1;
        SavedSpeed = Speed;
        PlayVehicleMusic(kind);
        return true;
    }
    TVyrgShip* vehicle = RiddenVehicle();
    if (VehicleKind == TVyrgShip::kAirship) {
        // During a rise or a descent the key is not taken, so a landing cannot be started twice.
        if (!vehicle || vehicle->RiseCounter != 0 || vehicle->LandCounter != 0) return false;
        SpriteDirection = 3;
        // Starts the descent; UpdateAirshipLift decides at its end whether the party gets off.
        vehicle->LandCounter = TVyrgShip::kLiftSteps;
        return true;
    }
    // Going ashore needs an open side on the tile ahead and no active event of layer 1 there.
    if (!VyrgMap->CanPass(fx, fy, kEnterSide[direction], Id) || EventStandsOn(fx, fy, 1)) return false;
    if (vehicle) vehicle->FaceLeft();
    // Cleared before Move, so the step ashore is the walker's and the vehicle no longer takes the
    // party's position.
    Boarded = 0;
    Leaving = 1;
    Speed = SavedSpeed;
    Phasing = 1;
    Move(direction);
    Phasing = RoutePhasing;
    // Last, as the vehicle had to be found by its kind above.
    VehicleKind = 0;
    ResumeMapMusic();
    return true;
}

// The terrain must permit landing, and the tile must be free of active events, boat and ship. Both
// tile layers also need at least one open side, the low four bits of the passage byte.
bool TVyrgParty::CanLandAirship() const {
    if (!VyrgMap || !VyrgMap->Tileset || !VyrGround) return false;
    if (!VyrGround->FindByID(TerrainId()).AirshipLanding) return false;
    if (EventStandsOn(X, Y, -1)) return false;
    for (const TVyrgShip* v : {VyrgBoat, VyrgShip})
        if (v && v->OnPartyMap() && v->X == X && v->Y == Y) return false;
    const TVyrChipSetItem& tiles = *VyrgMap->Tileset;
    return (tiles.GetUpperPassage(VyrgMap->UpperTileAt(X, Y)) & 15) != 0 &&
           (tiles.GetLowerPassage(VyrgMap->LowerTileAt(X, Y)) & 15) != 0;
}

// Ends a ride of whatever kind at once, without a step ashore or a landing test.
void TVyrgParty::LeaveVehicleNow() {
    if (!Boarded) return;
    if (VyrgAirship) VyrgAirship->LandCounter = 0;
    Boarded = 0;
    // The vehicle is turned before VehicleKind is cleared, since the lookup needs the kind.
    if (TVyrgShip* vehicle = RiddenVehicle()) vehicle->FaceLeft();
    VehicleKind = 0;
    Speed = SavedSpeed;
    Flying = 0;
    if (VyrgAirship) VyrgAirship->Flying = 0;
    ResumeMapMusic();
}

// Scrolls the map by the party's movement, but just while the party is off its place in the view
// on that side. Near a map edge the view thus waits until the party is back at the pan position.
void TVyrgParty::FollowStep(int32_t amount, bool wasJumping) {
    if (!VyrgMap) return;
    TVyrgMap& map = *VyrgMap;
    // On a looping map the shorter way round counts. With 100 tiles (25600 units), a difference of
    // 25344 becomes -256.
    auto fold = [](int64_t d, int64_t size) {
        if (size <= 0) return d;
        while (d < -size / 2) d += size;
        while (d >= size / 2) d -= size;
        return d;
    };
    // How far the view lags behind the party, in 1/256 tile; positive means it must go right, or
    // down for dy.
    int64_t dx = static_cast<int64_t>(X) * 256 - map.ScrollX - PanX;
    int64_t dy = static_cast<int64_t>(Y) * 256 - map.ScrollY - PanY;
    if (map.LoopsHorizontally()) dx = fold(dx, static_cast<int64_t>(map.Width()) * 256);
    if (map.LoopsVertically()) dy = fold(dy, static_cast<int64_t>(map.Height()) * 256);
    if (wasJumping) {
        // A jump covers its whole distance in the time of one step, so the scroll is multiplied: 3
        // columns at an amount of 32 scroll 96.
        const int64_t cols = std::llabs(int64_t{X} - JumpOriginX), rows = std::llabs(int64_t{Y} - JumpOriginY);
        const int32_t across = ClampedInt(amount * cols), down = ClampedInt(amount * rows);
        if (dy > 0 && JumpOriginY < Y) map.ScrollDown(down);
        if (dx < 0 && JumpOriginX > X) map.ScrollLeft(across);
        if (dx > 0 && JumpOriginX < X) map.ScrollRight(across);
        if (dy < 0 && JumpOriginY > Y) map.ScrollUp(down);
        if (Remaining == 0) {
            auto nearestTile = [](int32_t v) {
                const int32_t q = v >> 8, r = v & 255;
                // Rounds to the nearest whole tile, a tie to the even one: 384 (1.5 tiles) and 640
                // (2.5 tiles) both give 512. This removes what the multiplied scrolling left over.
                const int32_t t = r > 128 || (r == 128 && (q & 1)) ? q + 1 : q;
                return static_cast<int32_t>(static_cast<uint32_t>(t) << 8);
            };
            map.SetScrollX(nearestTile(map.ScrollX));
            map.SetScrollY(nearestTile(map.ScrollY));
        }
        return;
    }
    // Diagonals count on both axes: 4 is up and right, 5 right and down, 6 down and left, 7 left
    // and up.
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
    // A smaller PanX moves the view right, a larger one left. The limit stops at the target: from
    // 100 to 90 at speed 16 the pan moves 10.
    if (PanTargetX < PanX) {
        const int32_t old = PanX;
        PanX = ClampedInt(std::max<int64_t>(int64_t{PanX} - speed, PanTargetX));
        // When the map does not scroll, the pan is put back, or it would no longer match the view.
        if (!map.ScrollRight(ClampedInt(int64_t{old} - PanX))) PanX = old;
    } else if (PanTargetX > PanX) {
        const int32_t old = PanX;
        PanX = ClampedInt(std::min<int64_t>(int64_t{PanX} + speed, PanTargetX));
        if (!map.ScrollLeft(ClampedInt(int64_t{PanX} - old))) PanX = old;
    }
    // The same for the vertical axis: a smaller PanY moves the view down.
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
    // Compared first, because SetPosition replaces MapId.
    const bool mapChanged = mapId != MapId;
    TVyrgCharacter::SetPosition(mapId, x, y);
    EncounterSteps = 0;
    MenuRequested = 0;
    // A ridden vehicle is moved along, also to another map.
    if (TVyrgShip* vehicle = RiddenVehicle()) vehicle->SetPosition(mapId, x, y);
    if (!VyrgMap) return;
    if (!mapChanged) {
        // Places the view directly, without scrolling there: x = 20 with a pan of 2304 gives 2816.
        // Unsigned arithmetic lets extreme values wrap without undefined behavior.
        VyrgMap->SetScrollX(static_cast<int32_t>(static_cast<uint32_t>(x) * 256u - static_cast<uint32_t>(PanX)));
        VyrgMap->SetScrollY(static_cast<int32_t>(static_cast<uint32_t>(y) * 256u - static_cast<uint32_t>(PanY)));
        if (VyrgPanorama) {
            // The same number means 1/16 pixel for the map and 1/32 for the panorama, hence half
            // the speed. FollowView then replaces it on axes that neither scroll nor loop.
            VyrgPanorama->SetScrollX(VyrgMap->ScrollX);
            VyrgPanorama->SetScrollY(VyrgMap->ScrollY);
            VyrgPanorama->FollowView();
        }
    } else {
        ResetWalkState();
        VyrgMap->EnterMap(true);
        TakeInheritedSettings();
    }
    RefreshGraphic();
}

// Applies the music, permissions and backdrop that the map's row or one of its parents decides.
void TVyrgParty::TakeInheritedSettings() {
    if (!VyrMapTree || !VyrgSystem) return;
    const TVyrMapTree& tree = *VyrMapTree;
    // The map's own row must exist; its parents are walked with a bound, and
    // where no row decides the music plays on, everything is allowed and the
    // terrain chooses the backdrop.
    tree.FindByID(MapId);
    if (const TVyrMapTreeItem* row = tree.DecidingRow(MapId, &TVyrMapTreeItem::MusicMode); row && row->MusicMode == 2) {
        // During a ride the vehicle's music plays on; the map's is stored for ResumeMapMusic.
        if (Boarded)
            VyrgSystem->MapMusic.CopyFrom(row->Music);
        else
            VyrgSystem->PlayMusic(row->Music, false);
    }
    // One lookup for three settings, chosen by member pointer: 1 permits, another value forbids,
    // and no deciding row permits.
    auto allowed = [&](uint8_t TVyrMapTreeItem::*setting) -> uint8_t {
        const TVyrMapTreeItem* row = tree.DecidingRow(MapId, setting);
        return !row || row->*setting == 1 ? 1 : 0;
    };
    VyrgSystem->TeleportAllowed = allowed(&TVyrMapTreeItem::TeleportPermission);
    VyrgSystem->EscapeAllowed = allowed(&TVyrMapTreeItem::EscapePermission);
    VyrgSystem->SaveAllowed = allowed(&TVyrMapTreeItem::SavePermission);
    // Emptied first, so the last map's backdrop does not stay; an empty name makes
    // StartRandomBattle use the terrain's.
    VyrgSystem->BattleBackgroundName.clear();
    VyrgSystem->BattleBackgroundNumber = 0;
    if (const TVyrMapTreeItem* row = tree.DecidingRow(MapId, &TVyrMapTreeItem::BackdropMode);
        row && row->BackdropMode == 2) {
        VyrgSystem->BattleBackgroundName = row->BackdropName;
        VyrgSystem->BattleBackgroundNumber = row->BackdropTerrain;
    }
}

void TVyrgParty::RefreshGraphic() {
    // The party walker's own graphic: a party change while riding must not
    // repaint the vehicle.
    const TVyrgPlayerItem* leader = VyrgPartyInfo ? VyrgPartyInfo->GetMember(0) : nullptr;
    // An empty party has no leader to show, so the walker gets an empty graphic.
    if (!leader) {
        TVyrgCharacter::SetGraphic("", 0);
        Transparency = 0;
        return;
    }
    TVyrgCharacter::SetGraphic(leader->GetCharsetName(), leader->GetCharsetIndex());
    Transparency = leader->GetCharsetTransparency();
}

void TVyrgParty::ResetWalkState() {
    Pattern = 1;
    AnimationCounter = 0;
}

// Shifts the target, not the pan itself; UpdatePan glides there. Calls add up, even while an
// earlier pan is still moving.
void TVyrgParty::PanScreen(int32_t direction, int32_t tiles, int32_t speed) {
    const int64_t d = int64_t{tiles} * 256;
    switch (direction) {
    // The pan is subtracted from the position, so looking up or left raises it and looking down or
    // right lowers it.
    case 0: PanTargetY = ClampedInt(PanTargetY + d); break;
    case 1: PanTargetX = ClampedInt(PanTargetX - d); break;
    case 2: PanTargetY = ClampedInt(PanTargetY - d); break;
    case 3: PanTargetX = ClampedInt(PanTargetX + d); break;
    default: break;
    }
    // Speeds 1..6 select entries 0..5; values outside are clamped to the nearest.
    PanSpeed = PanSpeedTable[static_cast<size_t>(std::clamp(speed, 1, 6) - 1)];
}

// Sends the view back to its standard place at the given speed, whatever shifts had added up.
void TVyrgParty::ResetPan(int32_t speed) {
    PanTargetX = kPanX;
    PanTargetY = kPanY;
    PanSpeed = PanSpeedTable[static_cast<size_t>(std::clamp(speed, 1, 6) - 1)];
}

// The slower axis decides, rounded up: a distance of 100 at speed 16 takes 7 frames.
int32_t TVyrgParty::PanFramesLeft() const {
    const int64_t s = std::max(PanSpeed, 1);
    const int64_t fx = (std::llabs(static_cast<int64_t>(PanTargetX) - PanX) + s - 1) / s;
    const int64_t fy = (std::llabs(static_cast<int64_t>(PanTargetY) - PanY) + s - 1) / s;
    return static_cast<int32_t>(std::min<int64_t>(std::max(fx, fy), INT32_MAX));
}

// Position and target are set together, so no glide starts; the map's scroll is left to the
// caller.
void TVyrgParty::SetPanX(int32_t value) { PanX = PanTargetX = value; }
void TVyrgParty::SetPanY(int32_t value) { PanY = PanTargetY = value; }
