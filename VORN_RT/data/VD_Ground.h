#pragma once
// Terrain kinds: what the ground under the party does.
#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_System.h"

class TVyrGroundItem : public TCatalogItem {
public:
    explicit TVyrGroundItem(int32_t id = 0) : TCatalogItem(id) { TVyrGroundItem::Clear(); }
    int32_t StepDamage = 0;  // positive damages, negative heals
    int32_t EncounterWeight = 100;
    std::string Backdrop;
    uint8_t BoatPassable = 0;
    uint8_t ShipPassable = 0;
    uint8_t AirshipPassable = 1;
    uint8_t AirshipLanding = 1;
    uint8_t BushDepth = 0;
    TVyrSound StepSound;
    uint8_t SoundOnDamageOnly = 0;
    int32_t BackdropMode = 0;  // 1: the scrolling layers below, otherwise a backdrop image
    // Bit 0 first strike, 1 back attack, 2 surround, 3 pincer.
    int32_t SpecialBattleFlags = 0;
    int32_t FirstStrikeChance = 15;
    int32_t BackAttackChance = 10;
    int32_t SurroundChance = 10;
    int32_t PincerChance = 5;
    int32_t Option = 0;
    int32_t FormationYBase = 120;
    int32_t FormationAngle = 392;     // thousandths of a radian
    int32_t FormationXFactor = 16000;  // thousandths of a pixel
    std::string Layer1Image;
    uint8_t Layer1ScrollX = 0;
    uint8_t Layer1ScrollY = 0;
    int32_t Layer1SpeedX = 0;
    int32_t Layer1SpeedY = 0;
    uint8_t Layer2Shown = 0;
    std::string Layer2Image;
    uint8_t Layer2ScrollX = 0;
    uint8_t Layer2ScrollY = 0;
    int32_t Layer2SpeedX = 0;
    int32_t Layer2SpeedY = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrGround : public TCatalogOf<TVyrGroundItem> {
public:
    TVyrGroundItem& FindByID(int32_t id) const;
};
