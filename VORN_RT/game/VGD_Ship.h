#pragma once
// The three vehicles: the boat (kind 1), the ship (2) and the airship (3).
// Each is a map walker that parks where the map tree starts it or where the
// party left it; it is listed among the map's walkers only while it is on
// the party's map. While the party rides one, the party walker decides the
// movement: the vehicle copies the party's position every frame and lends
// the party its speed and passability (water for the boat and the ship, any
// terrain that lets the airship pass for the airship). The airship rises and
// lands over 32 frames, drawn lifted above its shadow.
//
// Main thread only, like every walker.
#include <cstdint>
#include <string>

#include "VORN_RT/game/VGD_Character.h"

class TVyrgShip : public TVyrgCharacter {
public:
    enum : int32_t { kBoat = 1, kShip = 2, kAirship = 3 };
    // The rise and land counters start here and drop by 8 a frame.
    static constexpr int32_t kLiftSteps = 256;

    int32_t RiseCounter = 0;
    int32_t LandCounter = 0;
    std::string GraphicOverrideName;
    int32_t GraphicOverrideIndex = 0;

    // Kind 1..3; it never changes afterwards.
    explicit TVyrgShip(int32_t kind);

    int32_t Kind() const { return kind_; }

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // At the map tree's start position of this kind, facing left, with the
    // database's graphic.
    void Clear() override;
    // The record, then the counters brought into 0..256 and the graphic
    // loaded; the stored kind is not taken (the instance is the kind).
    void LoadFromStream(TStream& stream) override;

    bool IsOnScreen() const override;
    bool Collides(const TVyrgCharacter& other, bool tileFlag) const override;
    bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
    void Animate() override;
    // Only a forced route moves a vehicle.
    void UpdateRoute() override;
    void Draw(TNimbraBoard& board) override;

    // The override, or the database system record's graphic of this kind.
    std::string VehicleGraphicName() const;
    int32_t VehicleGraphicIndex() const;
    // Takes the graphic in force as the walker's, loading its sheet while
    // the vehicle is on the party's map.
    void RefreshGraphic();
    // An override equal to the database's graphic clears the override, so a
    // later change of the database shows through.
    void SetVehicleGraphic(const std::string& name, int32_t index);
    // The ridden vehicle follows the party for this frame.
    void TakePartyPosition(const TVyrgCharacter& party);
    void FaceLeft();
    // Standing on the party's map.
    bool OnPartyMap() const;

private:
    const int32_t kind_;
    int32_t kindChunk_ = 0;  // chunk 101 while it is written or read
};

// The vehicles; nil while no save state exists.
extern TVyrgShip* VyrgBoat;
extern TVyrgShip* VyrgShip;
extern TVyrgShip* VyrgAirship;
// The vehicle of kind 1..3; nullptr for any other kind or while none exists.
TVyrgShip* VyrgVehicle(int32_t kind);
