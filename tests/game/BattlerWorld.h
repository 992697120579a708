#pragma once
// A game to test battlers in: the game-state fixture with helpers that make
// conditions, attributes, skills and items in the database, a battler whose
// parameters the test sets (an enemy as the formulas see one), and a troop
// of such battlers registered as the enemy side.
#include <initializer_list>
#include <memory>
#include <vector>

#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "support/GameState.h"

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

// Sets flag Id of a database set, growing it first.
template <class Row>
void SetFlag(Row& row, TCatalogBlock& set, int32_t& count, int32_t id) {
    if (count < id) {
        TCatalogBlock grown(static_cast<size_t>(id), 0);
        std::copy(set.begin(), set.end(), grown.begin());
        set.swap(grown);
        count = id;
    }
    set[static_cast<size_t>(id - 1)] = 1;
    (void)row;
}

class BattlerTest : public GameStateTest {
protected:
    void TearDown() override {
        VyrgTroopView = nullptr;
        VyrgBattleContext = nullptr;
        GameStateTest::TearDown();
    }
    TVyrStatusItem& Condition(int32_t id, int32_t priority = 50) {
        TVyrStatusItem& c = *db->Status->GetOrCreate(id);
        c.Priority = priority;
        return c;
    }
    TVyrAttribItem& Attribute(int32_t id, uint8_t kind, int32_t rateAtC) {
        TVyrAttribItem& a = *db->Attrib->GetOrCreate(id);
        a.Kind = kind;
        a.Rates[2] = rateAtC;
        return a;
    }
    TVyrSkillItem& Skill(int32_t id) { return *db->Skill->GetOrCreate(id); }
    TVyrItemItem& Item(int32_t id, uint8_t kind) {
        TVyrItemItem& item = *db->Item->GetOrCreate(id);
        item.Kind = kind;
        return item;
    }
    // Hero Id with flat curves: max HP, max SP, attack, defence, spirit, agility.
    TVyrPlayerItem& Fighter(int32_t id, std::initializer_list<int32_t> params) {
        TVyrPlayerItem& hero = Hero(id);
        int32_t p = 0;
        for (int32_t v : params) {
            for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) hero.SetParam(p, level, v);
            ++p;
        }
        return hero;
    }
    TVyrgPlayerItem& Actor(int32_t id) { return VyrgPlayer->ItemById(id); }
    void Scene(uint8_t id) { VyrgSystem->SceneId = id; }

    TFakeTroop troop;
    TVyrgBattleContext battle;
};
