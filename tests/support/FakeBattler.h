#pragma once
// A battler whose parameters the caller sets (an enemy as the formulas see
// one), and a troop of them to register as the enemy side. Tests and
// benchmarks use them where the real troop is not needed.
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/game/VGD_Unit.h"

class TFakeBattler : public TVyrgUnitItem {
public:
    int32_t Params[6] = {100, 0, 10, 10, 10, 10};  // max HP, max SP, attack, defence, spirit, agility
    int32_t Ranks = 2;
    std::string GetName() const override { return "Fake"; }
    int32_t MaxHp() const override { return Params[0]; }
    int32_t MaxSp() const override { return Params[1]; }
    int32_t Attack() const override { return Params[2]; }
    int32_t Defense() const override { return Params[3]; }
    int32_t Spirit() const override { return Params[4]; }
    int32_t Agility() const override { return Params[5]; }
    int32_t HandBattleAgility() const override { return BattleAgility(); }
    int32_t AttributeRank(int32_t) const override { return Ranks; }
    int32_t ConditionRank(int32_t) const override { return 2; }
    double CriticalRate() const override { return 0; }
    int32_t HitRate() const override { return 90; }
    bool IsClass(int32_t cls) const override { return cls == ucEnemy; }
    bool IsActor() const override { return false; }
    bool IsEnemy() const override { return true; }
    void DecideAutoAction() override {}
};

class TFakeTroop : public TVyrgTroopView {
public:
    std::vector<std::unique_ptr<TFakeBattler>> Enemies;
    TFakeBattler& Add(int32_t hp, int32_t defence = 0) {
        auto enemy = std::make_unique<TFakeBattler>();
        enemy->Clear();
        enemy->Params[0] = enemy->Hp = hp;
        enemy->Params[3] = defence;
        Enemies.push_back(std::move(enemy));
        return *Enemies.back();
    }
    int32_t BattlerCount() const override { return static_cast<int32_t>(Enemies.size()); }
    TVyrgUnitItem* BattlerAt(int32_t i) const override {
        return i >= 0 && i < BattlerCount() ? Enemies[static_cast<size_t>(i)].get() : nullptr;
    }
};

