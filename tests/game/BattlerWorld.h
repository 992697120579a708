#pragma once
// A game to test battlers in: the game-state fixture with helpers that make
// conditions, attributes, skills and items in the database, with the fake
// battler and troop of support/FakeBattler.h.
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
#include "support/FakeBattler.h"
#include "support/GameState.h"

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
    TVyrgNoBattle battle;
};
