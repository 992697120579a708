/*
 * Binds a condition's members to chunk ids and resets them, with special treatment for row 1, the
 * death condition. Infliction chances and messages occupy runs of consecutive ids and are handled
 * by arithmetic before the switch takes the single ones. Clear chooses some values by Id, and
 * LoadFromStream corrects the messages of row 1 after the base class has read the row.
 */
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// Shared by DescribeField and Clear, so the default given for a chance chunk always equals the
// value a reset row holds.
const int32_t kChanceDefaults[TVyrStatusItem::kRankCount] = {100, 80, 60, 30, 0};
}

void TVyrStatusItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // Covers ids 11 to 15, one for each rank. Id 13 gives index 2, the third rank, whose default
    // is 60.
    if (id >= 11 && id < 11 + kRankCount) {
        vd.SetInteger(&InflictionChances[id - 11], kChanceDefaults[id - 11]);
        return;
    }
    // Covers ids 51 to 55, so id 53 is Messages[2].
    if (id >= 51 && id < 51 + kMessageCount) {
        vd.SetString(&Messages[id - 51], true);
        return;
    }
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetRaw(&Persistence, 1); break;
    // The writer's defaults are those of every row but the first.
    case 3: vd.SetInteger(&Colour, 6); break;
    case 4: vd.SetInteger(&Priority, 50); break;
    case 5: vd.SetRaw(&ActionRestriction, 1); break;
    case 21: vd.SetInteger(&MinimumTurns, 0); break;
    case 22: vd.SetInteger(&RecoveryChance, 0); break;
    case 23: vd.SetInteger(&ReleaseByDamage, 0); break;
    case 30: vd.SetInteger(&ParameterEffect, 0); break;
    case 31: vd.SetBoolean(&AffectsAttack, 0); break;
    case 32: vd.SetBoolean(&AffectsDefence, 0); break;
    case 33: vd.SetBoolean(&AffectsSpirit, 0); break;
    case 34: vd.SetBoolean(&AffectsAgility, 0); break;
    case 35: vd.SetInteger(&HitRateLimit, 100); break;
    case 36: vd.SetBoolean(&EvadeAttacks, 0); break;
    case 37: vd.SetBoolean(&ReflectSkills, 0); break;
    case 38: vd.SetBoolean(&EquipmentLocked, 0); break;
    case 39: vd.SetInteger(&BattlePose, 6); break;
    case 41: vd.SetBoolean(&LimitPhysicalSkills, 0); break;
    case 42: vd.SetInteger(&PhysicalLimit, 0); break;
    case 43: vd.SetBoolean(&LimitMagicalSkills, 0); break;
    case 44: vd.SetInteger(&MagicalLimit, 0); break;
    case 45: vd.SetInteger(&HpEffectKind, 0); break;
    case 46: vd.SetInteger(&SpEffectKind, 0); break;
    case 61: vd.SetInteger(&BattleHpPercent, 0); break;
    case 62: vd.SetInteger(&BattleHpAmount, 0); break;
    case 63: vd.SetInteger(&MapHpInterval, 0); break;
    case 64: vd.SetInteger(&MapHpAmount, 0); break;
    case 65: vd.SetInteger(&BattleSpPercent, 0); break;
    case 66: vd.SetInteger(&BattleSpAmount, 0); break;
    case 67: vd.SetInteger(&MapSpInterval, 0); break;
    case 68: vd.SetInteger(&MapSpAmount, 0); break;
    default: break;
    }
}

void TVyrStatusItem::Clear() {
    // The base constructor has stored Id by the time the constructor calls Clear. Row 1 then gets
    // persistence 1, colour 5, priority 100 and restriction 1, where other rows get 0, 6, 50 and
    // 0; the remaining members do not depend on Id.
    const bool death = Id == 1;
    Name.clear();
    Persistence = death ? 1 : 0;
    Colour = death ? 5 : 6;
    Priority = death ? 100 : 50;
    ActionRestriction = death ? 1 : 0;
    for (int32_t rank = 0; rank < kRankCount; ++rank) InflictionChances[rank] = kChanceDefaults[rank];
    MinimumTurns = 0;
    RecoveryChance = 0;
    ReleaseByDamage = 0;
    AffectsAttack = 0;
    AffectsDefence = 0;
    AffectsSpirit = 0;
    AffectsAgility = 0;
    ParameterEffect = 0;
    HitRateLimit = 100;
    EvadeAttacks = 0;
    ReflectSkills = 0;
    EquipmentLocked = 0;
    BattlePose = 6;
    LimitPhysicalSkills = 0;
    PhysicalLimit = 0;
    LimitMagicalSkills = 0;
    MagicalLimit = 0;
    HpEffectKind = 0;
    SpEffectKind = 0;
    for (auto& message : Messages) message.clear();
    BattleHpPercent = 0;
    BattleHpAmount = 0;
    MapHpInterval = 0;
    MapHpAmount = 0;
    BattleSpPercent = 0;
    BattleSpAmount = 0;
    MapSpInterval = 0;
    MapSpAmount = 0;
}

void TVyrStatusItem::LoadFromStream(TStream& stream) {
    // Has to run before the check below, otherwise texts read from chunks 53 and 54 would fill the
    // two messages again after they were emptied.
    TCatalogBaseItem::LoadFromStream(stream);
    // The death condition shows no third or fourth message.
    if (Id == 1) {
        Messages[2].clear();
        Messages[3].clear();
    }
}

TVyrStatusItem& TVyrStatus::FindByID(int32_t id) const {
    return FindOrRaise(*this, id, missing::kCondition);
}
