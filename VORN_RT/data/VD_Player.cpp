/*
 * Maps a hero's starting data to chunk ids and resets it, leaving the growth part to the base
 * class. DescribeField and Clear carry the same defaults and have to be changed together. The
 * equipment accessors check the slot number, so a bad slot never reaches the array.
 */
#include "VORN_RT/data/VD_Player.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}  // namespace

void TVyrPlayerItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // A true result means the id belongs to the growth data and is already described, so an id
    // claimed there never reaches the switch below.
    if (DescribeGrowth(id, vd)) return;
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&Title, true); break;
    case 3: vd.SetString(&CharSheet, true); break;
    case 4: vd.SetInteger(&CharIndex, 0); break;
    case 5: vd.SetBoolean(&Transparent, 0); break;
    case 7: vd.SetInteger(&InitialLevel, 1); break;
    case 8: vd.SetInteger(&MaxLevel, 99); break;
    case 9: vd.SetBoolean(&CriticalHits, 1); break;
    case 10: vd.SetInteger(&CriticalRate, 30); break;
    case 15: vd.SetString(&FaceSheet, true); break;
    case 16: vd.SetInteger(&FaceIndex, 0); break;
    // Passes the whole array as one raw chunk: five 16-bit ids, 10 bytes.
    case 51: vd.SetRaw(&InitialEquipment, sizeof InitialEquipment); break;
    case 56: vd.SetInteger(&UnarmedAnimation, 1); break;
    case 57: vd.SetInteger(&Class, 0); break;
    case 58: vd.SetInteger(&Option58, 0); break;
    case 59: vd.SetInteger(&BattleX, 220); break;
    case 60: vd.SetInteger(&BattleY, 120); break;
    case 64: vd.SetInteger(&Option64, 0); break;
    case 66: vd.SetBoolean(&Option66, 0); break;
    case 67: vd.SetString(&Text, true); break;
    default: break;
    }
}

void TVyrPlayerItem::Clear() {
    Name.clear();
    Title.clear();
    CharSheet.clear();
    CharIndex = 0;
    Transparent = 0;
    InitialLevel = 1;
    MaxLevel = 99;
    CriticalHits = 1;
    CriticalRate = 30;
    FaceSheet.clear();
    FaceIndex = 0;
    for (uint16_t& slot : InitialEquipment) slot = 0;
    UnarmedAnimation = 1;
    Option66 = 0;
    Text.clear();
    Class = 0;
    Option58 = 0;
    BattleX = 220;
    BattleY = 120;
    Option64 = 0;
    // The qualified name is needed to reach the base version; a plain Clear() would call this
    // method again.
    TVyrGrowthItem::Clear();
}

int32_t TVyrPlayerItem::GetInitialEquipment(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? InitialEquipment[slot] : 0;
}

void TVyrPlayerItem::SetInitialEquipment(int32_t slot, int32_t itemId) {
    // Ids are kept in 16 bits, so callers should stay within 0 to 65535.
    if (slot >= 0 && slot < kSlots) InitialEquipment[slot] = static_cast<uint16_t>(itemId);
}

TVyrPlayerItem& TVyrPlayer::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kHero); }
