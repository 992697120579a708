// Battler formulas per call on a database of 100 conditions and 50
// attributes, 12 battlers each under 10 active conditions: battle agility,
// whether a battler can act and its top condition; the normal attack damage;
// a skill's effect; and an actor's auto choice among 60 skills against 8
// enemies. Each reports x_frame, its share of one 1/60 s frame, measured in
// the same run: what a battle frame can afford of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"
#include "tests/support/FakeBattler.h"
#include "tools/lib/GameBuilder.h"

namespace {

// Each benchmark builds its own TBattleWorld: a small game is composed in memory, written to a
// temporary folder and loaded back, and the battle is then set up through the runtime's global
// objects. Measure runs the call under test in the benchmark loop, adds up its own clock readings
// and hands the total to ReportFrameShare. The world works through globals such as VyrgTroopView
// and the game path, so two worlds must not be alive at once.
constexpr int32_t kConditions = 100;
constexpr int32_t kAttributes = 50;
constexpr int32_t kSkills = 60;
constexpr int32_t kHeroes = 4;
constexpr int32_t kEnemies = 8;
constexpr double kFrameSeconds = 1.0 / 60;

// Marks a 1-based id in a byte set and lengthens the set when the id lies beyond its end. Id 8 on
// a set of one byte gives eight bytes; count must stay equal to the set's length, since it alone
// decides whether to grow.
void Flag(TCatalogBlock& set, int32_t& count, int32_t id) {
    if (count < id) {
        set.resize(static_cast<size_t>(id), 0);
        count = id;
    }
    set[static_cast<size_t>(id - 1)] = 1;
}

// The database, the save state with a party of four in battle, and a troop of eight.
class TBattleWorld {
public:
    TBattleWorld() {
        TVyrDataBase& db = builder_.DataBase;
        TVyrDataBase::ResetTable(*db.Status, kConditions);
        for (int32_t i = 0; i < kConditions; ++i) {
            TVyrStatusItem& c = *db.Status->ItemAt(i);
            // Priorities run from 10 to 49 and then repeat, so conditions 40 ids apart tie.
            c.Priority = 10 + i % 40;
            c.AffectsAttack = i % 3 == 0;
            c.AffectsAgility = i % 5 == 0;
            c.ParameterEffect = i % 2;
            // Holds for ids 7, 14 and so on up to 98, fourteen of the hundred.
            c.ActionRestriction = i % 7 == 6 ? 1 : 0;
        }
        TVyrDataBase::ResetTable(*db.Attrib, kAttributes);
        for (int32_t i = 0; i < kAttributes; ++i) db.Attrib->ItemAt(i)->Kind = static_cast<uint8_t>(i % 2);
        TVyrDataBase::ResetTable(*db.Skill, kSkills);
        for (int32_t i = 0; i < kSkills; ++i) {
            TVyrSkillItem& s = *db.Skill->ItemAt(i);
            s.Scope = static_cast<uint8_t>(i % 5);
            s.AffectsHp = 1;
            s.BaseEffect = 20 + i;
            s.AttackInfluence = i % 4;
            s.SpCost = i % 6;
            // The step depends on the skill: row 0 marks 1, 8, 15 up to 50, eight attributes,
            // while row 4 steps by 11 and marks five.
            for (int32_t a = 1; a <= kAttributes; a += 7 + i % 5) Flag(s.AttributeSet, s.AttributeCount, a);
        }
        TVyrDataBase::ResetTable(*db.Item, 1);
        TVyrItemItem& sword = *db.Item->ItemAt(0);
        sword.Kind = 1;
        sword.Attack = 20;
        for (int32_t a = 1; a <= kAttributes; a += 2) Flag(sword.AttributeSet, sword.AttributeCount, a);
        TVyrDataBase::ResetTable(*db.Player, kHeroes);
        for (int32_t h = 0; h < kHeroes; ++h) {
            TVyrPlayerItem& hero = *db.Player->ItemAt(h);
            for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level)
                for (int32_t p = 0; p < TVyrGrowthItem::kParams; ++p) hero.SetParam(p, level, 30 + level * (p + 2));
            hero.SetInitialEquipment(0, 1);
        }
        db.System->PartyCount = kHeroes;
        db.System->Party.clear();
        // Two bytes a member, the id and then a 0, so four heroes take eight bytes.
        for (int32_t h = 1; h <= kHeroes; ++h) db.System->Party.insert(db.System->Party.end(), {uint8_t(h), 0});

        // The process id keeps benchmark processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("vorn_bench_battler_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        builder_.WriteGame(folder_.string() + "/");
        SetGamePath(folder_.string() + "/");
        database_.LoadFromGameFolder(folder_.string() + "/");
        save_ = std::make_unique<TVyrgSaveData>();
        VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
        for (int32_t e = 0; e < kEnemies; ++e) troop_.Add(200 + 50 * e, 20 + e);
        VyrgTroopView = &troop_;
        for (int32_t h = 0; h < kHeroes; ++h) {
            TVyrgPlayerItem& a = *VyrgPartyInfo->GetMember(h);
            for (int32_t s = 1; s <= kSkills; ++s) a.LearnSkill(s);
            a.Sp = a.MaxSp();
            Battlers.push_back(&a);
        }
        for (auto& enemy : troop_.Enemies) Battlers.push_back(enemy.get());
        // Ten active conditions each, none restricting the action.
        RandSeed = 11;
        // Each k draws from its own block of nine ids (k = 0 from 1 to 9, k = 9 from 82 to 90), so
        // one battler's ids never collide. The fixed seed gives each run the same conditions.
        for (TVyrgUnitItem* b : Battlers)
            for (int32_t k = 0; k < 10; ++k) b->SetConditionTurns(1 + (k * 9 + Random(9)) % 96, 1 + k);
        for (TVyrgUnitItem* b : Battlers)
            for (int32_t id = 1; id <= kConditions; ++id)
                if (db.Status->ItemAt(id - 1)->ActionRestriction) b->SetConditionTurns(id, 0);
    }
    // The save state goes while the database and the troop, which are members, still exist. The
    // global view is cleared first because it points into this object.
    ~TBattleWorld() {
        VyrgTroopView = nullptr;
        save_.reset();
        SetGamePath("");
        std::filesystem::remove_all(folder_);
    }
    TVyrgPlayerItem& Actor() const { return *VyrgPartyInfo->GetMember(0); }
    TVyrgUnitItem& Enemy(int32_t i) const { return *troop_.BattlerAt(i); }

    // Pointers without ownership, the party first and then the troop; they are valid as long as
    // the world is.
    std::vector<TVyrgUnitItem*> Battlers;

private:
    TGameBuilder builder_;
    TVyrDataBase database_;
    std::filesystem::path folder_;
    std::unique_ptr<TVyrgSaveData> save_;
    TFakeTroop troop_;
};

// Takes the total of all iterations: 0.5 s over 1000 iterations is 0.0005 s a call, an x_frame of
// 0.03.
void ReportFrameShare(benchmark::State& state, double seconds) {
    state.counters["x_frame"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}

template <class Body>
void Measure(benchmark::State& state, Body body) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFrameShare(state, seconds);
}

// The three questions the gauges and the status ask of every battler, per battler.
void BM_BattlerQuestions(benchmark::State& state) {
    TBattleWorld world;
    Measure(state, [&] {
        for (TVyrgUnitItem* b : world.Battlers) {
            benchmark::DoNotOptimize(b->BattleAgility());
            benchmark::DoNotOptimize(b->CanAct());
            benchmark::DoNotOptimize(b->TopCondition());
        }
    });
    // One iteration asks all twelve battlers, so the item rate is per battler while x_frame covers
    // the whole round.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.Battlers.size()));
}
BENCHMARK(BM_BattlerQuestions);

void BM_AttackDamage(benchmark::State& state) {
    TBattleWorld world;
    TVyrgPlayerItem& actor = world.Actor();
    Measure(state, [&] { benchmark::DoNotOptimize(actor.AttackDamage(world.Enemy(3))); });
}
BENCHMARK(BM_AttackDamage);

void BM_SkillEffect(benchmark::State& state) {
    TBattleWorld world;
    TVyrgPlayerItem& actor = world.Actor();
    Measure(state, [&] { benchmark::DoNotOptimize(actor.SkillEffect(1, world.Enemy(3))); });
}
BENCHMARK(BM_SkillEffect);

void BM_DecideAutoAction(benchmark::State& state) {
    TBattleWorld world;
    TVyrgPlayerItem& actor = world.Actor();
    Measure(state, [&] {
        // The choice is left in the actor's Action, so its Kind is what keeps the result in use.
        actor.DecideAutoAction();
        benchmark::DoNotOptimize(actor.Action.Kind);
    });
}
BENCHMARK(BM_DecideAutoAction);

}  // namespace
