#pragma once
// Conditions: states such as poison or death, with their durations, effects
// and restrictions. Row 1 is the death condition and resets differently.
#include "VORN_RT/data/Catalog.h"

class TVyrStatusItem : public TCatalogItem {
public:
    explicit TVyrStatusItem(int32_t id = 0) : TCatalogItem(id) { TVyrStatusItem::Clear(); }
    static constexpr int32_t kRankCount = 5;
    static constexpr int32_t kMessageCount = 5;

    uint8_t Persistence = 0;  // 0: removed when a battle ends
    int32_t Colour = 6;
    int32_t Priority = 50;
    // 0 none, 1 cannot act, 2 attacks enemies at random, 3 attacks allies at random.
    uint8_t ActionRestriction = 0;
    int32_t InflictionChances[kRankCount] = {100, 80, 60, 30, 0};  // percent for ranks A..E
    int32_t MinimumTurns = 0;
    int32_t RecoveryChance = 0;
    int32_t ReleaseByDamage = 0;
    uint8_t AffectsAttack = 0;
    uint8_t AffectsDefence = 0;
    uint8_t AffectsSpirit = 0;
    uint8_t AffectsAgility = 0;
    int32_t ParameterEffect = 0;  // 0 halves, 1 doubles
    int32_t HitRateLimit = 100;
    uint8_t EvadeAttacks = 0;
    uint8_t ReflectSkills = 0;
    uint8_t EquipmentLocked = 0;
    int32_t BattlePose = 6;
    uint8_t LimitPhysicalSkills = 0;
    int32_t PhysicalLimit = 0;
    uint8_t LimitMagicalSkills = 0;
    int32_t MagicalLimit = 0;
    int32_t HpEffectKind = 0;  // 0 decreases, 1 increases, otherwise none
    int32_t SpEffectKind = 0;
    std::string Messages[kMessageCount];  // chunks 51..55
    int32_t BattleHpPercent = 0;
    int32_t BattleHpAmount = 0;
    int32_t MapHpInterval = 0;
    int32_t MapHpAmount = 0;
    int32_t BattleSpPercent = 0;
    int32_t BattleSpAmount = 0;
    int32_t MapSpInterval = 0;
    int32_t MapSpAmount = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // Reads Id, so the row's id must be set first.
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
};

class TVyrStatus : public TCatalogOf<TVyrStatusItem> {
public:
    TVyrStatusItem& FindByID(int32_t id) const;
};
