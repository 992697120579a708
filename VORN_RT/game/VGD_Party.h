#pragma once
// The party walker: the one walker that carries the party on the map. So far
// it holds its record (the walker's chunks and its own), places the party and
// enters maps, takes the leader's graphic, pans the view and records the
// save counts that decide whether a loaded save may restore the map's events.
// The direction keys, triggers, encounters and vehicles join it later behind
// this header.
//
// Main thread only.
#include <array>
#include <cstdint>

#include "VORN_RT/game/VGD_Character.h"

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

    void UpdateRoute() override;
    void Advance(int32_t amount) override;
    void SetPosition(int32_t mapId, int32_t x, int32_t y) override { MoveTo(mapId, x, y); }
    void Update() override;
    void Draw(TNimbraBoard& board) override;

    // Places the party; a new map is entered.
    void MoveTo(int32_t mapId, int32_t x, int32_t y);
    // The leader's walking graphic; none with an empty party.
    void RefreshGraphic();
    void ResetWalkState();
    void PanScreen(int32_t direction, int32_t tiles, int32_t speed);
    void ResetPan(int32_t speed);
    int32_t PanFramesLeft() const;
    void SetPanX(int32_t value);
    void SetPanY(int32_t value);

private:
    // The view follows a step or a jump of Amount.
    void FollowStep(int32_t amount, bool wasJumping);
    void UpdatePan();
};

// The party walker; nil while no save state exists.
extern TVyrgParty* VyrgParty;
