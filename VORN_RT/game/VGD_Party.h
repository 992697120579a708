#pragma once
// The party walker: the one walker that carries the party on the map. It
// moves by the direction keys of the per-frame input snapshot, starts map
// events by touch and by the decision key (also across counters), counts
// steps toward random encounters and hands their battle to the map scene,
// boards and leaves the three vehicles, keeps the view on the party and pans
// it on command, asks for the menu on the cancel key, applies the terrain's
// damage and footsteps, and records the save counts that decide whether a
// loaded save may restore the map's events and common events. Placing it on
// a new map enters that map and takes the settings the map tree hands down.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "VORN_RT/game/VGD_Character.h"

class TVyrgShip;

class TVyrgParty : public TVyrgCharacter {
public:
    // The party tile's place in the view, in 1/16 pixel: (144, 112) pixels.
    static constexpr int32_t kPanX = 2304;
    static constexpr int32_t kPanY = 1792;
    static constexpr std::array<int32_t, 6> PanSpeedTable = {4, 8, 16, 32, 64, 128};

    uint8_t Boarding = 0;
    uint8_t Boarded = 0;
    int32_t VehicleKind = 0;
    uint8_t Leaving = 0;
    int32_t SavedSpeed = 4;
    uint8_t MenuRequested = 0;
    uint8_t ViewFollows = 1;
    int32_t PanX = kPanX;
    int32_t PanY = kPanY;
    int32_t PanTargetX = kPanX;
    int32_t PanTargetY = kPanY;
    int32_t PanSpeed = 16;
    int32_t EncounterSteps = 0;
    uint8_t EncounterPending = 0;
    int32_t MapSaveCount = 0;
    int32_t DataBaseSaveCount = 0;

    TVyrgParty() { TVyrgParty::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // The record, then the party's map is entered, so the map exists before
    // the rest of a save is read.
    void LoadFromStream(TStream& stream) override;
    // Stamps the map file's and the database's save counters first.
    void SaveToStream(TStream& stream) override;

    // Not against the airship.
    bool Collides(const TVyrgCharacter& other, bool tileFlag) const override;
    // The ridden vehicle's passability while boarded.
    bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
    // The walker's step; a started step on foot or by boat takes the
    // terrain's damage or healing and its footstep.
    void Move(int32_t direction) override;
    void UpdateRoute() override;
    void Advance(int32_t amount) override;
    // The vehicle of the current kind takes it (also while boarding).
    void SetGraphic(const std::string& name, int32_t index) override;
    void SetPosition(int32_t mapId, int32_t x, int32_t y) override { MoveTo(mapId, x, y); }
    void Update() override;
    void Draw(TNimbraBoard& board) override;

    // Places the party (and the vehicle it rides); a new map is entered and
    // takes its music, permissions and battle backdrop from the map tree, the
    // same map only re-centres the view.
    void MoveTo(int32_t mapId, int32_t x, int32_t y);
    // The leader's walking graphic, on the party walker itself even while a
    // vehicle is ridden; none with an empty party.
    void RefreshGraphic();
    void ResetWalkState();
    void PanScreen(int32_t direction, int32_t tiles, int32_t speed);
    void ResetPan(int32_t speed);
    int32_t PanFramesLeft() const;
    void SetPanX(int32_t value);
    void SetPanY(int32_t value);

    // Boards the vehicle in front of (or under) the party, or leaves the one
    // it rides; true when something happened.
    bool BoardOrLeave();
    // Out of any vehicle at once, without a step.
    void LeaveVehicleNow();
    bool CanLandAirship() const;
    // Starts the map events of Trigger under the party (other layers than
    // the party's) or ahead of it (the party's layer; the action key reaches
    // across counters); true when any started.
    bool TriggerHere(uint8_t trigger, bool byKey);
    bool TriggerAhead(uint8_t trigger, bool byKey);
    // After a step: the terrain's encounter weight, and perhaps a battle due.
    void CheckEncounter();
    // The due battle: a monster group of the map and the areas the party
    // stands in, written into the battle context, and the map scene starts it.
    void StartRandomBattle();
    // The vehicle of the current kind; nullptr on foot.
    TVyrgShip* RiddenVehicle() const;

private:
    // The view follows a step or a jump of Amount.
    void FollowStep(int32_t amount, bool wasJumping);
    void UpdatePan();
    // The airship's rise and land counters; true while either ran.
    bool UpdateAirshipLift();
    void LandAirship();
    // Music, permissions and backdrop of a newly entered map.
    void TakeInheritedSettings();
    // Terrain damage or healing and the footstep of a started step.
    void TakeTerrainStep();
    // The tile one step away in Direction 0..7 (X, Y in and out), wrapped.
    void FrontOf(int32_t direction, int32_t& x, int32_t& y) const;
    // Test play with Ctrl held: through walls, no encounters.
    static bool TestPlayPhasing();
};

// The party walker; nil while no save state exists.
extern TVyrgParty* VyrgParty;
