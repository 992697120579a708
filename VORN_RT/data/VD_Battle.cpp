/*
 * Describes the battle records and computes where battlers stand on screen. A placement call goes
 * through BattleFormation, which picks terrain values or built-in ones, and then X0 or Depth
 * scales them by a fraction looked up by battler count and index. The X methods add offsets for
 * the condition or mirror the result across the 320-wide screen; the Y methods choose which
 * fraction table applies. Placement keeps no state of its own, but a terrain id of 1 or more needs
 * the global VyrGround table to exist first.
 */
#include "VORN_RT/data/VD_Battle.h"

#include <cmath>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// Signed 32-bit sums and differences that wrap instead of overflowing: the
// terms include values read from the terrain table.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Rows by count 1..8, columns by index 0..7; unlisted columns are 0.
const double kF1[8][8] = {
    {0.5},
    {0, 1},
    {0, 0.5, 1},
    {0, 0.33, 0.66, 1},
    {0, 0.25, 0.5, 0.75, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};
// With 2 or 4 battlers, neighbours share a fraction and stand level: for 4 the fractions are 0, 0,
// 1, 1.
const double kF2[8][8] = {
    {0.5},
    {0.5, 0.5},
    {0, 0.5, 1},
    {0, 0, 1, 1},
    {0, 0.33, 0.5, 0.66, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};
// From count 3 up the fractions do not rise steadily with the index: for 3 battlers they are 0, 1,
// 0.5, so the last one stands between the first two.
const double kF3[8][8] = {
    {0.5},
    {0, 1},
    {0, 1, 0.5},
    {0, 0.75, 0.25, 1},
    {0, 0.5, 1, 0.25, 0.75},
    {0, 0.4, 0.8, 0.2, 0.6, 1},
    {0, 0.33, 0.66, 1, 0.25, 0.5, 1},
    {0, 0.28, 0.56, 0.84, 0.14, 0.42, 0.7, 0.98},
};
// Whole pixels added to an enemy's X in the conditions that use it, pushing low indexes further
// from the screen edge that X is measured from.
const int32_t kE[8][8] = {
    {0},
    {24, 0},
    {48, 48, 0},
    {48, 48, 0, 0},
    {56, 56, 56, 8, 8},
    {56, 56, 56, 8, 8, 0},
    {64, 64, 64, 64, 16, 16, 16},
    {64, 64, 64, 64, 16, 16, 16, 16},
};

// The tables hold 8 battlers: a larger count reads the row for 8, and an index
// outside the row reads the empty column.
template <class T>
T Cell(const T (&table)[8][8], int32_t count, int32_t index) {
    if (count < 1 || index < 0 || index > 7) return T{};
    return table[count > 8 ? 7 : count - 1][index];
}

// Side 1, -1, 1, ... and Centre -1, 1, -1, ... by index parity.
int32_t Side(int32_t index) { return index % 2 == 0 ? 1 : -1; }
int32_t Centre(int32_t index) { return -Side(index); }

int32_t X0(int32_t mode, int32_t index, int32_t count, int32_t terrainId) {
    TVyrFormation f = BattleFormation(mode, terrainId);
    // XFactor is in thousandths of a pixel. With 16000 and the second of three battlers the
    // fraction is 0.5, giving 16 * 0.5 = 8.
    return static_cast<int32_t>(std::trunc(f.XFactor / 1000.0 * (1.0 - Cell(kF1, count, index))));
}

int32_t Depth(const double (&table)[8][8], int32_t mode, int32_t index, int32_t count, int32_t terrainId) {
    TVyrFormation f = BattleFormation(mode, terrainId);
    // Angle is in thousandths of a radian. With 392 the full drop is about 45.8 pixels, so
    // fractions 0, 0.5 and 1 give 112, 134 and 157 from a base of 112 after truncation.
    double drop = std::sin(f.Angle / 1000.0) * 120.0 * Cell(table, count, index);
    return Add(f.YBase, static_cast<int32_t>(std::trunc(drop)));
}
}  // namespace

void TVyrBattleCMDItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, false); break;
    case 2: vd.SetInteger(&Kind, 0); break;
    default: break;
    }
}

void TVyrBattleCMDItem::Clear() {
    Name.clear();
    Kind = 0;
}

TVyrBattleCMDItem& TVyrBattleCMD::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kBattleCommand); }

TVyrBattleCMDItem& TVyrBattleCMD::GetItem(int32_t index) const {
    return ItemAtOrRaise(*this, index, missing::kBattleCommand);
}

void TVyrCBADataItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 2: vd.SetInteger(&Value, 0); break;
    case 3: vd.SetInteger(&DrawingMode, 0); break;
    case 4: vd.SetInteger(&WeaponSprite, 0); break;
    case 5: vd.SetInteger(&MovementStyle, 0); break;
    case 6: vd.SetInteger(&MotionAnimation, 0); break;
    case 7: vd.SetInteger(&RangedValue1, 0); break;
    case 8: vd.SetBoolean(&Ranged, 0); break;
    case 9: vd.SetInteger(&RangedValue2, 0); break;
    case 12: vd.SetInteger(&RangedValue3, 0); break;
    case 13: vd.SetInteger(&Animation, 1); break;
    case 14: vd.SetInteger(&Pose, 3); break;
    default: break;
    }
}

void TVyrCBADataItem::Clear() {
    Pose = 3;
    Value = 0;
    DrawingMode = 0;
    WeaponSprite = 0;
    Animation = 1;
    MovementStyle = 0;
    MotionAnimation = 0;
    RangedValue1 = 0;
    Ranged = 0;
    RangedValue2 = 0;
    RangedValue3 = 0;
}

TVyrCBADataItem& TVyrCBAData::FindByID(int32_t heroId) const {
    return FindOrRaise(*this, heroId, missing::kAnimation);
}

const TVyrCBADataItem& TVyrCBAData::ForHero(int32_t heroId) const {
    if (const TVyrCBADataItem* row = Find(heroId)) return *row;
    // Built once on first use and shared by later misses, so the returned reference stays valid
    // after the call.
    static const TVyrCBADataItem reset;
    return reset;
}

void TVyrBattle::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 2: vd.SetInteger(&AutoPlacement, 0); break;
    case 4: vd.SetInteger(&DefeatHandled, 0); break;
    case 6: vd.SetInteger(&Option6, 0); break;
    case 7: vd.SetInteger(&Layout, 0); break;
    case 9: vd.SetBoolean(&Option9, 1); break;
    case 10: vd.SetList(&Commands); break;
    case 15: vd.SetInteger(&DefeatHandled, 0); break;
    case 16: vd.SetInteger(&DefeatCommonEvent, 1); break;
    case 20: vd.SetInteger(&SmallWindows, 0); break;
    case 24: vd.SetBoolean(&TransparentWindows, 0); break;
    case 25: vd.SetBoolean(&DefeatTeleport, 0); break;
    case 26: vd.SetInteger(&DefeatMap, 1); break;
    case 27: vd.SetInteger(&DefeatX, 0); break;
    case 28: vd.SetInteger(&DefeatY, 0); break;
    case 29: vd.SetInteger(&DefeatFacing, 0); break;
    default: break;
    }
}

void TVyrBattle::Clear() {
    AutoPlacement = 0;
    Layout = 0;
    Option9 = 1;
    SmallWindows = 0;
    TransparentWindows = 0;
    ResetCommands(1);
    Option6 = 0;
    DefeatHandled = 0;
    DefeatCommonEvent = 1;
    DefeatTeleport = 0;
    DefeatMap = 1;
    DefeatX = 0;
    DefeatY = 0;
    DefeatFacing = 0;
}

void TVyrBattle::ResetCommands(int32_t n) { Commands.SetCount(n); }

int32_t TVyrBattle::GetPartyMemberX(int32_t condition, int32_t mode, int32_t offset, int32_t index, int32_t count,
                                    int32_t terrainId) {
    // Computed ahead of the switch, so an unknown terrain id raises even under condition 4, which
    // does not use x0.
    int32_t x0 = X0(mode, index, count, terrainId);
    switch (condition) {
    case 2: return Sub(Add(x0, 48), offset);
    case 3: {
        int32_t x = Add(Add(x0, 24), offset);
        // Odd indexes stay on the left and even ones are mirrored to the right: an x of 32 becomes
        // 288 for index 0.
        return Side(index) < 0 ? x : Sub(320, x);
    }
    case 4: return Sub(172, offset);
    default: return Sub(320, Add(Add(x0, 24), offset));
    }
}

int32_t TVyrBattle::GetPartyMemberY(int32_t condition, int32_t mode, int32_t index, int32_t count,
                                    int32_t terrainId) {
    return Depth(condition == 3 ? kF2 : kF1, mode, index, count, terrainId);
}

int32_t TVyrBattle::GetEnemyX(int32_t condition, int32_t mode, int32_t offset, int32_t index, int32_t count,
                              int32_t terrainId) {
    int32_t x0 = X0(mode, index, count, terrainId);
    int32_t e = Cell(kE, count, index);
    switch (condition) {
    case 2: return Sub(320, Add(Add(x0, e), offset));
    // Enemies stand either side of the middle: even indexes at 144, odd ones at 176, whatever the
    // count and offset.
    case 3: return Centre(index) * 16 + 160;
    case 4: {
        int32_t x = Add(Add(x0, 16), offset);
        return Side(index) < 0 ? x : Sub(320, x);
    }
    // For the first of three enemies with XFactor 16000, x0 is 16 and e is 48, so offset 0 gives
    // 64; condition 2 mirrors that to 256.
    default: return Add(Add(x0, e), offset);
    }
}

int32_t TVyrBattle::GetEnemyY(int32_t condition, int32_t mode, int32_t index, int32_t count, int32_t terrainId) {
    // Condition 4 uses kF2 only when terrain values apply; without a terrain id it keeps the kF3
    // order of the other conditions.
    bool pincerOnTerrain = terrainId >= 1 && condition == 4;
    return Depth(pincerOnTerrain ? kF2 : kF3, mode, index, count, terrainId);
}

int32_t TVyrBattle::GetFormationCode(int32_t condition, int32_t index) {
    switch (condition) {
    case 1:
    case 2:
    case 3: return 1;
    // Alternates by index, 1 for index 0 and 0 for index 1; widening to 64 bits keeps the addition
    // from overflowing at the largest index.
    case 4: return static_cast<int32_t>((static_cast<int64_t>(index) + 1) % 2);
    default: return 0;
    }
}

TVyrFormation BattleFormation(int32_t mode, int32_t terrainId) {
    TVyrFormation f;
    // A terrain id takes precedence over mode, so mode 2 matters only when terrainId is 0 or less.
    if (terrainId >= 1) {
        if (!VyrGround) throw EVyrLookupError(missing::kTerrain);
        const TVyrGroundItem& terrain = VyrGround->FindByID(terrainId);
        f.YBase = terrain.FormationYBase;
        f.Angle = terrain.FormationAngle;
        f.XFactor = terrain.FormationXFactor;
        return f;
    }
    if (mode == 2) {
        f.YBase = 132;
        f.Angle = 196;
        f.XFactor = 24000;
    }
    return f;
}
