/*
 * Describes and resets a terrain row: what a step on it does, which vehicles it admits, and the
 * backdrop and opening odds of battles fought there. An id that DescribeField does not list leaves
 * the row as it was. The default in each SetInteger or SetBoolean call repeats what Clear assigns,
 * so changing one means changing the other.
 */
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/LookupMessages.h"

void TVyrGroundItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetInteger(&StepDamage, 0); break;
    case 3: vd.SetInteger(&EncounterWeight, 100); break;
    case 4: vd.SetString(&Backdrop, true); break;
    case 5: vd.SetBoolean(&BoatPassable, 0); break;
    case 6: vd.SetBoolean(&ShipPassable, 0); break;
    case 7: vd.SetBoolean(&AirshipPassable, 1); break;
    case 9: vd.SetBoolean(&AirshipLanding, 1); break;
    // Stored as one raw byte with no default passed, so its reset value 0 comes from Clear alone.
    case 11: vd.SetRaw(&BushDepth, 1); break;
    case 15: vd.SetRecord(&StepSound); break;
    case 16: vd.SetBoolean(&SoundOnDamageOnly, 0); break;
    case 17: vd.SetInteger(&BackdropMode, 0); break;
    case 21: vd.SetString(&Layer1Image, true); break;
    case 22: vd.SetBoolean(&Layer1ScrollX, 0); break;
    case 23: vd.SetBoolean(&Layer1ScrollY, 0); break;
    case 24: vd.SetInteger(&Layer1SpeedX, 0); break;
    case 25: vd.SetInteger(&Layer1SpeedY, 0); break;
    case 30: vd.SetBoolean(&Layer2Shown, 0); break;
    case 31: vd.SetString(&Layer2Image, true); break;
    case 32: vd.SetBoolean(&Layer2ScrollX, 0); break;
    case 33: vd.SetBoolean(&Layer2ScrollY, 0); break;
    case 34: vd.SetInteger(&Layer2SpeedX, 0); break;
    case 35: vd.SetInteger(&Layer2SpeedY, 0); break;
    // A bit mask for the four chances that follow: 5, for example, sets bits 0 and 2, first strike
    // and surround. The chances are stored separately, so clearing a bit does not lose its
    // percentage.
    case 40: vd.SetInteger(&SpecialBattleFlags, 0); break;
    case 41: vd.SetInteger(&FirstStrikeChance, 15); break;
    case 42: vd.SetInteger(&BackAttackChance, 10); break;
    case 43: vd.SetInteger(&SurroundChance, 10); break;
    case 44: vd.SetInteger(&PincerChance, 5); break;
    case 45: vd.SetInteger(&Option, 0); break;
    case 46: vd.SetInteger(&FormationYBase, 120); break;
    // In thousandths of a radian, 392 is 0.392, about 22.5 degrees; the 16000 below is likewise 16
    // pixels.
    case 47: vd.SetInteger(&FormationAngle, 392); break;
    case 48: vd.SetInteger(&FormationXFactor, 16000); break;
    default: break;
    }
}

void TVyrGroundItem::Clear() {
    Name.clear();
    StepDamage = 0;
    EncounterWeight = 100;
    Backdrop.clear();
    BoatPassable = 0;
    ShipPassable = 0;
    AirshipPassable = 1;
    AirshipLanding = 1;
    BushDepth = 0;
    // The sound is a nested record and resets itself, so its defaults are not repeated here.
    StepSound.Clear();
    SoundOnDamageOnly = 0;
    BackdropMode = 0;
    SpecialBattleFlags = 0;
    FirstStrikeChance = 15;
    BackAttackChance = 10;
    SurroundChance = 10;
    PincerChance = 5;
    Option = 0;
    FormationYBase = 120;
    FormationAngle = 392;
    FormationXFactor = 16000;
    Layer1Image.clear();
    Layer1ScrollX = 0;
    Layer1ScrollY = 0;
    Layer1SpeedX = 0;
    Layer1SpeedY = 0;
    Layer2Shown = 0;
    Layer2Image.clear();
    Layer2ScrollX = 0;
    Layer2ScrollY = 0;
    Layer2SpeedX = 0;
    Layer2SpeedY = 0;
}

TVyrGroundItem& TVyrGround::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kTerrain);
}
