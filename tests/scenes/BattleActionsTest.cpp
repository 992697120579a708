// The battle's actions and effects on a battle made by the test: two or
// three heroes of the battler set against a troop of blobs, with the scene
// registered as the battle and a headless screen for its waits. The random
// source is fixed by searching a seed whose first draws are the ones a case
// needs (the draws a routine makes, in their order, are part of what is tested).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Motion.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "game/BattleWorld.h"

namespace {

using Act = TVyrgUnitActItem;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// One draw a case needs: Random(Range) gives a value in Lo..Hi.
struct TDraw {
    int32_t Range, Lo, Hi;
};

// Sets RandSeed so that the next draws are as listed; fails the test when
// no seed below 2^28 gives them.
void ScriptDraws(std::initializer_list<TDraw> draws) {
    for (uint32_t seed = 1; seed < (1u << 28); ++seed) {
        RandSeed = seed;
        bool all = true;
        for (const TDraw& d : draws) {
            const int32_t v = Random(d.Range);
            if (v < d.Lo || v > d.Hi) {
                all = false;
                break;
            }
        }
        if (all) {
            RandSeed = seed;
            return;
        }
    }
    FAIL() << "no seed gives these draws";
}

constexpr TDraw Pass{100, 0, 0}, Fail{100, 99, 99};

class Actions : public BattleWorld {
protected:
    void SetUp() override {
        PlatformStart(TPlatformKind::Headless);
        BattleWorld::SetUp();
        draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->SetScreenMode(smWindow);
        draw->Initialize();
        db->Vocabulary->Miss = "Miss";
        db->Vocabulary->EscapeFailed = "No way out";
        TVyrMonsterItem& other = *db->Monster->GetOrCreate(2);
        other.MaxHp = 20;
        other.Picture = "Blob";
        Condition(kSleep, 40).ActionRestriction = 1;
        Condition(kSleep).RecoveryChance = 50;
        Condition(kPoison, 40);
        Condition(kMirror, 40).ReflectSkills = 1;
        Condition(kDeath, 100);
    }
    void TearDown() override {
        VyrgBattleContext = nullptr;
        scene.reset();
        BattleWorld::TearDown();
        draw.reset();
        PlatformShutdown();
    }
    // N heroes against Enemies blobs, the scene registered as the battle.
    void Begin(int32_t heroes = 2, int32_t enemies = 2) {
        Party(heroes);
        std::vector<std::pair<int32_t, int32_t>> places = {{60, 80}, {100, 100}, {140, 80}};
        TVyrMonGroupItem& group = *db->MonGroup->ItemAt(0);
        group.Members.Clear();
        for (int32_t i = 0; i < enemies; ++i) {
            TVyrMonGroupMonsterItem& m = *group.Members.Add();
            m.X = places[static_cast<size_t>(i)].first;
            m.Y = places[static_cast<size_t>(i)].second;
        }
        MakeSave();
        save->ResetAll();
        scene = std::make_unique<TVyrBattleScene>();
        VyrgBattleContext = scene.get();
        VyrgTroopView = VyrgMonster;
        // The troop's battle pages run after an action.
        scene->TroopId = 1;
        VyrgMonster->SetupTroop(1);
        VyrgPlayer->BattleSetup();
        Scene(TVyrgSystem::sceneBattle);
    }
    TVyrgPlayerItem& Hero(int32_t position) { return *VyrgPartyInfo->GetMember(position); }
    TVyrgMonsterItem& Blob(int32_t index) { return VyrgMonster->ItemByIndex(index); }
    // A plain one-enemy skill of fixed effect E.
    TVyrSkillItem& Bolt(int32_t id, int32_t e) {
        TVyrSkillItem& s = Skill(id);
        s.Name = "Bolt";
        s.BaseEffect = e;
        s.Variance = 0;
        s.SpiritInfluence = 0;
        s.IgnoreDefence = 1;
        s.BattleAnimation = kSpark;
        return s;
    }
    void Aim(TVyrgUnitItem& user, uint8_t kind, int32_t skillId, uint8_t targetKind, int32_t index) {
        user.Action.Kind = kind;
        user.Action.SkillId = skillId;
        user.Action.TargetKind = targetKind;
        user.Action.TargetIndex = index;
    }

    static constexpr int32_t kDeath = 1, kSleep = 2, kPoison = 3, kMirror = 4;
    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrBattleScene> scene;
};

// The miss chance of an enemy's attack on a hero: 100 - hit rate, scaled by
// the agilities, raised by armour and by the rows the battle condition
// favours, nothing against a battler that cannot act. A first draw just
// below the chance x 100 misses, the draw at it hits.
TEST_F(Actions, ResolveAttackMissChance) {
    const struct {
        const char* Name;
        bool MissesOften;
        int32_t EnemyAgility, HeroAgilityBonus, Row, Condition;
        bool EvasionArmour, Asleep;
        int32_t Chance;  // percent x 100
    } cases[] = {
        {"plain", false, 10, 0, 0, bcNormal, false, false, 1000},
        {"misses often", true, 10, 0, 0, bcNormal, false, false, 3000},
        {"hero twice as fast", false, 10, 10, 0, bcNormal, false, false, 1500},
        {"enemy agility 0", false, 0, 0, 0, bcNormal, false, false, 5500},
        {"evasion armour", false, 10, 0, 0, bcNormal, true, false, 3500},
        {"back row", false, 10, 0, 1, bcNormal, false, false, 3500},
        {"back row, initiative", false, 10, 0, 1, bcInitiative, false, false, 3500},
        {"front row, back attack", false, 10, 0, 0, bcBackAttack, false, false, 3500},
        {"back row, back attack", false, 10, 0, 1, bcBackAttack, false, false, 1000},
        {"surround", false, 10, 0, 0, bcSurround, false, false, 3500},
        {"pincer", false, 10, 0, 1, bcPincer, false, false, 1000},
        {"asleep", false, 10, 0, 1, bcSurround, true, true, 0},
    };
    Item(kShield, 2).ArmorRaisesEvasion = 1;
    Begin();
    for (const auto& c : cases) {
        for (int32_t draw : {c.Chance - 1, c.Chance}) {
            if (draw < 0) continue;
            db->Monster->ItemAt(0)->MissesOften = c.MissesOften;
            db->Monster->ItemAt(0)->Agility = c.EnemyAgility;
            db->Monster->ItemAt(0)->Attack = 44;
            TVyrgPlayerItem& hero = Hero(0);
            hero.FullRecover();
            hero.AgiBonus = c.HeroAgilityBonus;
            hero.Row = c.Row;
            hero.SetEquipmentRaw(1, c.EvasionArmour ? kShield : 0);
            if (c.Asleep) hero.AddCondition(kSleep);
            scene->Condition = c.Condition;
            ScriptDraws({{10000, draw, draw}});
            scene->ResolveAttack(Blob(0), hero);
            const bool missed = draw < c.Chance;
            EXPECT_EQ(hero.Hp == hero.MaxHp(), missed) << c.Name << ", draw " << draw;
        }
    }
}

// The damage of a hit: 44 / 2 - 10 / 4 = 20 before the multipliers, the
// variance draw at its middle; a critical hit triples and ignores the
// charge, which is spent either way; defending halves, strong defence again.
TEST_F(Actions, ResolveAttackDamage) {
    const struct {
        const char* Name;
        bool Critical, Charged, Defends, Strong;
        int32_t Damage;
    } cases[] = {
        {"plain", false, false, false, false, 20},       {"critical", true, false, false, false, 60},
        {"charged", false, true, false, false, 40},      {"critical and charged", true, true, false, false, 60},
        {"defending", false, false, true, false, 10},    {"strong defence", false, false, true, true, 5},
        {"charged on strong defence", false, true, true, true, 10},
    };
    Begin();
    db->Monster->ItemAt(0)->Attack = 44;
    for (const auto& c : cases) {
        TVyrMonsterItem& monster = *db->Monster->ItemAt(0);
        monster.CriticalHits = 1;
        monster.CriticalRate = 2;  // 50 %
        TVyrgPlayerItem& hero = Hero(0);
        hero.FullRecover();
        hero.Action.Kind = c.Defends ? Act::akBasic : Act::akNone;
        hero.Action.Basic = c.Defends ? Act::baDefend : 0;
        hero.StrongGuard = c.Strong;
        Blob(0).Charged = c.Charged;
        const int32_t base = c.Critical ? 60 : c.Charged ? 40 : 20;
        const int32_t v = std::max(1, 4 * base / 10);
        ScriptDraws({{10000, 5000, 9999}, c.Critical ? TDraw{10000, 0, 4999} : TDraw{10000, 5000, 9999}, {v + 1, v / 2, v / 2}});
        scene->ResolveAttack(Blob(0), hero);
        EXPECT_EQ(hero.MaxHp() - hero.Hp, c.Damage) << c.Name;
        EXPECT_FALSE(Blob(0).Charged) << c.Name;
    }
}

// A target in an evading condition is missed without a draw.
TEST_F(Actions, EvadingConditionAlwaysMisses) {
    Condition(5, 40).EvadeAttacks = 1;
    Begin();
    Hero(0).AddCondition(5);
    RandSeed = 7;
    scene->ResolveAttack(Blob(0), Hero(0));
    EXPECT_EQ(Hero(0).Hp, Hero(0).MaxHp());
    EXPECT_EQ(RandSeed, 7u);
}

// Damage that a 32-bit product would wrap: a weapon attribute the enemy is
// weak to at 2^31-1 percent, charged: the hit is cut to 9999, not turned
// into healing.
TEST_F(Actions, HugeChargedDamageIsCutNotWrapped) {
    Attribute(1, 0, kMax);
    TVyrItemItem& sword = Item(kSword, 1);
    SetFlag(sword, sword.AttributeSet, sword.AttributeCount, 1);
    db->Monster->ItemAt(0)->MaxHp = 20000;
    Begin();
    Hero(0).SetEquipmentRaw(0, kSword);
    Hero(0).AtkBonus = 9999;
    Hero(0).Charged = true;
    ScriptDraws({{10000, 5000, 9999}, {10000, 5000, 9999}});
    scene->ResolveAttack(Hero(0), Blob(0));
    EXPECT_EQ(Blob(0).Hp, 20000 - 9999);
}

// An action whose one target lies outside the party or the troop is
// cancelled: an actor's entry waits with ActionState 0, an enemy's is dropped.
TEST_F(Actions, ExecuteActionCancelsTargetsOutsideTheSides) {
    const struct {
        bool Enemy;
        uint8_t Kind;
        int32_t Index;
        bool Result;
    } cases[] = {
        {false, Act::tkOneMember, -1, false}, {false, Act::tkOneMember, 2, false}, {false, Act::tkOneEnemy, -1, false},
        {false, Act::tkOneEnemy, 2, false},   {true, Act::tkOneMember, -1, true},  {true, Act::tkOneMember, 2, true},
        {true, Act::tkOneEnemy, -1, true},    {true, Act::tkOneEnemy, 2, true},
    };
    Begin();
    for (const auto& c : cases) {
        TVyrgUnitItem& u = c.Enemy ? static_cast<TVyrgUnitItem&>(Blob(0)) : Hero(0);
        Aim(u, Act::akBasic, 0, c.Kind, c.Index);
        u.Action.Basic = Act::baAttack;
        u.ActionState = 1;
        scene->EventsMayRun = 0;
        EXPECT_EQ(scene->ExecuteAction(u), c.Result) << c.Enemy << " " << int{c.Kind} << " " << c.Index;
        EXPECT_EQ(u.ActionState, 0);
        EXPECT_EQ(scene->EventsMayRun, 1);
        EXPECT_NE(u.Pose, TVyrgPlayerItem::poWalkUp);
    }
    // Inside the troop the actor's attack starts its motion.
    Aim(Hero(0), Act::akBasic, 0, Act::tkOneEnemy, 1);
    Hero(0).ActionState = 1;
    EXPECT_TRUE(scene->ExecuteAction(Hero(0)));
    EXPECT_EQ(Hero(0).ActionState, 2);
    EXPECT_EQ(Hero(0).Pose, TVyrgPlayerItem::poWalkUp);
}

// Self-destruction: an enemy vanishes and harms every living hero, the
// damage of an attack of 2^31-1 cut to 9999; an actor's attempt fails.
TEST_F(Actions, SelfDestruct) {
    db->Monster->ItemAt(0)->Attack = kMax;
    Begin(2, 2);
    scene->SelfDestruct(Blob(0));
    EXPECT_FALSE(Blob(0).Present);
    EXPECT_EQ(Blob(0).VanishTimer, TVyrgMonsterItem::kVanishFrames);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(Hero(i).Hp, 0) << i;

    Begin(2, 2);
    Hero(0).Action.Kind = Act::akBasic;
    Hero(0).Action.Basic = Act::baSelfDestruct;
    scene->ExecuteBasicAction(Hero(0));
    EXPECT_EQ(Hero(0).Pose, TVyrgPlayerItem::poFailed);
    EXPECT_TRUE(Hero(0).Present);
    EXPECT_TRUE(Blob(0).Present && Blob(1).Present);
    EXPECT_EQ(Hero(1).Hp, Hero(1).MaxHp());
}

// Condition ticks: recovery after the minimum turns by its chance, else a
// turn more and the HP effect with MaxHp x percent in 64 bits (never below
// 1 HP for damage).
TEST_F(Actions, TickStatesRecoversOrTakesEffect) {
    Condition(kPoison).HpEffectKind = 0;
    Condition(kPoison).BattleHpPercent = kMax;
    Condition(kPoison).RecoveryChance = 30;
    Condition(kPoison).MinimumTurns = 1;
    Begin();
    TVyrgPlayerItem& hero = Hero(0);
    hero.AddCondition(kPoison);
    // Turn 1 is not above the minimum: no recovery draw, the effect.
    RandSeed = 1;
    scene->TickStates(hero);
    EXPECT_EQ(hero.GetConditionTurns(kPoison), 2);
    EXPECT_EQ(hero.Hp, 1);
    ScriptDraws({{100, 30, 99}});
    scene->TickStates(hero);
    EXPECT_EQ(hero.GetConditionTurns(kPoison), 3);
    ScriptDraws({{100, 0, 29}});
    scene->TickStates(hero);
    EXPECT_FALSE(hero.HasCondition(kPoison));
    // A heal of the same size fills up to the maximum.
    Condition(kPoison).HpEffectKind = 1;
    Condition(kPoison).MinimumTurns = 100;
    hero.AddCondition(kPoison);
    scene->TickStates(hero);
    EXPECT_EQ(hero.Hp, hero.MaxHp());
}

// An actor's escape: Random(100) below the rate or a first strike leaves;
// otherwise the failure message, the rate up by 10 and pose 15.
TEST_F(Actions, ActorEscape) {
    Begin();
    const struct {
        int32_t Rate, Draw;
        bool FirstStrike, Escapes;
    } cases[] = {{50, 49, false, true}, {50, 50, false, false}, {0, 0, true, true}, {100, 99, false, true}};
    for (const auto& c : cases) {
        scene->SubState = TVyrBattleScene::ssActiveTime;
        scene->EscapeRate = c.Rate;
        scene->FirstStrike = c.FirstStrike;
        Hero(0).Action.Basic = Act::baEscape;
        Hero(0).Pose = 0;
        ScriptDraws({{100, c.Draw, c.Draw}});
        scene->UnitEscape(Hero(0));
        EXPECT_EQ(scene->SubState == TVyrBattleScene::ssEscaping, c.Escapes) << c.Rate << "/" << c.Draw;
        EXPECT_EQ(scene->EscapeRate, c.Escapes ? c.Rate : c.Rate + 10);
        EXPECT_EQ(Hero(0).Pose, c.Escapes ? TVyrgPlayerItem::poEscape : TVyrgPlayerItem::poRest);
        if (c.Escapes) {
            EXPECT_EQ(Hero(1).Action.Kind, Act::akNone);
            scene->SubState = TVyrBattleScene::ssActiveTime;
        } else {
            EXPECT_EQ(Hero(0).Action.Basic, Act::baFailure);
        }
        scene->SubState = TVyrBattleScene::ssActiveTime;
    }
}

// A skill on an enemy: the HP part first, and a target it kills takes
// nothing more (no attack loss, no condition); a survivor takes it all.
TEST_F(Actions, SkillKillingWithItsHpPartSkipsTheRest) {
    TVyrSkillItem& s = Bolt(1, 30);
    s.AffectsHp = 1;
    s.AffectsAttack = 1;
    SetFlag(s, s.ConditionSet, s.ConditionCount, kPoison);
    for (int32_t& chance : Condition(kPoison).InflictionChances) chance = 100;
    db->Monster->ItemAt(0)->Attack = 100;
    for (int32_t hp : {30, 50}) {
        db->Monster->ItemAt(0)->MaxHp = hp;
        Begin();
        Aim(Hero(0), Act::akSkill, 1, Act::tkOneEnemy, 0);
        RandSeed = 3;
        scene->ApplySkillToTarget(Hero(0), Blob(0));
        EXPECT_EQ(Blob(0).Hp, hp - 30);
        EXPECT_EQ(Blob(0).BattleAttack() < 100, hp > 30) << hp;
        EXPECT_EQ(Blob(0).HasCondition(kPoison), hp > 30) << hp;
        EXPECT_EQ(Blob(0).DeathFadeTimer > 0, hp == 30);
    }
}

// The absorbing pairs move HP and SP from the target to the user.
TEST_F(Actions, AbsorbMovesHpAndSp) {
    TVyrSkillItem& s = Bolt(1, 15);
    s.AffectsHp = s.AffectsSp = s.Absorb = 1;
    db->Monster->ItemAt(0)->MaxSp = 8;
    Begin();
    TVyrgPlayerItem& hero = Hero(0);
    hero.Hp = 100;
    hero.Sp = 0;
    Aim(hero, Act::akSkill, 1, Act::tkOneEnemy, 0);
    scene->ApplySkillToTarget(hero, Blob(0));
    EXPECT_EQ(Blob(0).Hp, 50 - 15);
    EXPECT_EQ(hero.Hp, 115);
    EXPECT_EQ(Blob(0).Sp, 0);
    EXPECT_EQ(hero.Sp, 8) << "no more than the target has";
}

// The effects draw their chances one after another in the order HP, SP,
// attack: each passes or fails on its own draw, and the parameter part runs
// only once the HP or SP part took effect.
TEST_F(Actions, SkillEffectsDrawTheirChancesInOrder) {
    TVyrSkillItem& s = Bolt(1, 10);
    s.AffectsHp = s.AffectsSp = s.AffectsAttack = 1;
    s.SuccessRate = 50;
    db->Monster->ItemAt(0)->Attack = 100;
    const struct {
        std::initializer_list<TDraw> Draws;
        bool Hp, Sp, Attack;
    } cases[] = {
        {{Fail, Pass, Fail}, false, true, false},
        {{Pass, {10, 9, 9}, Fail, Pass}, true, false, true},
        {{Fail, Fail}, false, false, false},
    };
    for (const auto& c : cases) {
        Begin();
        Aim(Hero(0), Act::akSkill, 1, Act::tkOneEnemy, 0);
        ScriptDraws(c.Draws);
        scene->ApplySkillToTarget(Hero(0), Blob(0));
        EXPECT_EQ(Blob(0).Hp < 50, c.Hp);
        EXPECT_EQ(Blob(0).Sp < 10, c.Sp);
        EXPECT_EQ(Blob(0).BattleAttack() < 100, c.Attack);
    }
}

// A revival (ally scope, death listed): the dead ally gets up with e HP, or
// with MaxHp x e / 100 when the skill does not affect HP, in 64 bits.
TEST_F(Actions, RevivalEndsAtTheEffect) {
    const struct {
        bool AffectsHp;
        int32_t Effect, Hp;
    } cases[] = {{true, 30, 30}, {false, 25, 50}, {false, 2000000000, 200}};
    for (const auto& c : cases) {
        TVyrSkillItem& s = Bolt(1, c.Effect);
        s.Scope = 3;
        s.AffectsHp = c.AffectsHp;
        SetFlag(s, s.ConditionSet, s.ConditionCount, kDeath);
        Begin();
        Hero(1).AddCondition(kDeath);
        ASSERT_EQ(Hero(1).Hp, 0);
        Aim(Hero(0), Act::akSkill, 1, Act::tkOneMember, 1);
        scene->ApplySkillToTarget(Hero(0), Hero(1));
        EXPECT_FALSE(Hero(1).HasCondition(kDeath));
        EXPECT_EQ(Hero(1).Hp, c.Hp) << c.Effect;
    }
}

// Hit mode 3: the success rate 80 less the target's evasion, scaled by the
// agilities; nothing against a target that cannot act. A miss pops up
// the miss text.
TEST_F(Actions, SkillEvasionByHitMode) {
    const struct {
        int32_t EnemyAgility;
        bool Asleep;
        int32_t Chance;
    } cases[] = {{10, false, 80}, {20, false, 70}, {30, false, 60}, {30, true, 100}};
    TVyrSkillItem& s = Bolt(1, 10);
    s.AffectsHp = 1;
    s.HitMode = 3;
    s.SuccessRate = 80;
    for (const auto& c : cases) {
        db->Monster->ItemAt(0)->Agility = c.EnemyAgility;
        for (int32_t draw : {c.Chance - 1, c.Chance}) {
            if (draw > 99) continue;
            Begin();
            if (c.Asleep) Blob(0).AddCondition(kSleep);
            Aim(Hero(0), Act::akSkill, 1, Act::tkOneEnemy, 0);
            ScriptDraws({{100, draw, draw}});
            scene->ApplySkillToTarget(Hero(0), Blob(0));
            const bool hit = draw < c.Chance;
            EXPECT_EQ(Blob(0).Hp < 50, hit) << c.EnemyAgility << " " << draw;
        }
    }
}

// Inflicting: the chance draw, then Random(100) against chance x the
// rank's infliction chance x (100 - the armour's resistance); a condition
// already there takes effect without the second draw; one that gives way at
// once is refused; death collapses an enemy.
TEST_F(Actions, InflictState) {
    TVyrItemItem& helmet = Item(5, 4);
    helmet.ConditionChance = 50;
    SetFlag(helmet, helmet.ConditionSet, helmet.ConditionCount, kPoison);
    Begin();
    const struct {
        const char* Name;
        bool Armour;
        int32_t Draw;
        bool Takes;
    } cases[] = {
        {"rank C: 60", false, 59, true}, {"rank C: 60", false, 60, false},
        {"resisted to 30", true, 29, true}, {"resisted to 30", true, 30, false},
    };
    for (const auto& c : cases) {
        TVyrgPlayerItem& hero = Hero(0);
        hero.SetConditionTurns(kPoison, 0);
        hero.SetEquipmentRaw(3, c.Armour ? 5 : 0);
        ScriptDraws({Pass, {100, c.Draw, c.Draw}});
        EXPECT_EQ(scene->InflictState(hero, kPoison, 100), c.Takes) << c.Name << " " << c.Draw;
        EXPECT_EQ(hero.HasCondition(kPoison), c.Takes);
    }
    // Already present: the chance draw only.
    Hero(0).AddCondition(kPoison);
    ScriptDraws({Pass});
    const uint32_t seed = RandSeed;
    (void)Random(100);
    const uint32_t afterOne = RandSeed;
    RandSeed = seed;
    EXPECT_TRUE(scene->InflictState(Hero(0), kPoison, 100));
    EXPECT_EQ(RandSeed, afterOne);
    // A condition far below the strongest gives way at once: refused.
    Condition(6, 10);
    Hero(1).AddCondition(kMirror);
    ScriptDraws({Pass, Pass});
    EXPECT_FALSE(scene->InflictState(Hero(1), 6, 100));
    // Death on an enemy: HP 0 and the fade.
    ScriptDraws({Pass, Pass});
    EXPECT_TRUE(scene->InflictState(Blob(0), kDeath, 100));
    EXPECT_EQ(Blob(0).Hp, 0);
    EXPECT_EQ(Blob(0).DeathFadeTimer, TVyrgMonsterItem::kDeathFadeFrames);
}

// An enemy's skill on a reflecting hero lands on the enemy itself; on the
// whole party with a reflecting member, on every enemy.
TEST_F(Actions, ReflectionTurnsAnEnemySkillBack) {
    TVyrSkillItem& s = Bolt(1, 12);
    s.AffectsHp = 1;
    const struct {
        uint8_t TargetKind;
        bool BothBlobsHit;
    } cases[] = {{Act::tkOneMember, false}, {Act::tkParty, true}};
    for (const auto& c : cases) {
        Begin();
        Hero(0).AddCondition(kMirror);
        Aim(Blob(0), Act::akSkill, 1, c.TargetKind, 0);
        scene->ApplySkill(Blob(0));
        EXPECT_EQ(Hero(0).Hp, Hero(0).MaxHp());
        EXPECT_EQ(Hero(1).Hp, Hero(1).MaxHp());
        EXPECT_EQ(Blob(0).Hp, 50 - 12);
        EXPECT_EQ(Blob(1).Hp, c.BothBlobsHit ? 50 - 12 : 50);
    }
    // Without the mirror the hero takes it.
    Begin();
    Aim(Blob(0), Act::akSkill, 1, Act::tkOneMember, 1);
    scene->ApplySkill(Blob(0));
    EXPECT_EQ(Hero(1).Hp, Hero(1).MaxHp() - 12);
    EXPECT_EQ(Blob(0).Hp, 50);
}

// An actor's skill through the motion callbacks: a reflecting enemy sends
// it back onto the actor.
TEST_F(Actions, ReflectionOfAnActorSkillThroughTheMotion) {
    TVyrSkillItem& s = Bolt(1, 12);
    s.AffectsHp = 1;
    Begin();
    Blob(1).AddCondition(kMirror);
    Aim(Hero(0), Act::akSkill, 1, Act::tkOneEnemy, 1);
    scene->PlaySkillAnimation(Hero(0));
    EXPECT_TRUE(scene->ReflectPending);
    EXPECT_TRUE(scene->PlayReflectAnimation(Hero(0)));
    EXPECT_FALSE(scene->PlayReflectAnimation(Hero(0))) << "once per skill use";
    scene->ApplySkillEffects(Hero(0));
    EXPECT_EQ(Blob(1).Hp, 50);
    EXPECT_EQ(Hero(0).Hp, Hero(0).MaxHp() - 12);
    // No mirror: the enemy takes it.
    scene->PlaySkillAnimation(Hero(0));
    Aim(Hero(0), Act::akSkill, 1, Act::tkOneEnemy, 0);
    EXPECT_FALSE(scene->PlayReflectAnimation(Hero(0)));
    scene->ApplySkillEffects(Hero(0));
    EXPECT_EQ(Blob(0).Hp, 50 - 12);
}

// Medicine: HP by percent and amount (MaxHp x percent in 64 bits), SP,
// cures; dead-only items pass over the living and raise the dead; the
// class-and-hero lists decide unless the class option is set.
TEST_F(Actions, MedicineOnATarget) {
    TVyrItemItem& potion = Item(7, 6);
    potion.HpPercent = 10;
    potion.HpAmount = 5;
    potion.SpAmount = 3;
    SetFlag(potion, potion.ConditionSet, potion.ConditionCount, kPoison);
    TVyrItemItem& feather = Item(8, 6);
    feather.DeadTargetsOnly = 1;
    feather.HpPercent = 50;
    SetFlag(feather, feather.ConditionSet, feather.ConditionCount, kDeath);
    TVyrItemItem& elixir = Item(9, 6);
    elixir.HpPercent = kMax;
    Begin();
    TVyrgPlayerItem& hero = Hero(1);
    hero.Hp = 100;
    hero.Sp = 0;
    hero.AddCondition(kPoison);
    Hero(0).Action.ItemId = 7;
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, 125);
    EXPECT_EQ(hero.Sp, 3);
    EXPECT_FALSE(hero.HasCondition(kPoison));
    Hero(0).Action.ItemId = 8;
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, 125) << "only on the dead";
    hero.AddCondition(kDeath);
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, 100);
    Hero(0).Action.ItemId = 9;
    hero.Hp = 1;
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, hero.MaxHp());
    // A hero the item's list leaves out gets nothing.
    potion.SetHeroCount(2);
    potion.HeroSet[1] = 0;
    Hero(0).Action.ItemId = 7;
    hero.Hp = 100;
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, 100);
    db->System->UsabilityByClass = 1;
    scene->ApplyItemToTarget(Hero(0), hero);
    EXPECT_EQ(hero.Hp, 125);
}

// Using medicine in battle on the whole party counts one use and heals
// everyone; a skill item invokes its skill at once, or as the user's own
// skill with its motion when it acts as the skill's user.
TEST_F(Actions, UseItem) {
    TVyrItemItem& potion = Item(7, 6);
    potion.HpAmount = 20;
    potion.WholeParty = 1;
    TVyrSkillItem& mend = Bolt(1, 40);
    mend.Scope = 3;
    mend.AffectsHp = 1;
    TVyrItemItem& rod = Item(8, 9);
    rod.Skill = 1;
    Begin(3);
    VyrgPartyInfo->GainItem(7, 2);
    for (int32_t i = 0; i < 3; ++i) Hero(i).Hp = 100;
    Hero(0).Action.ItemId = 7;
    Hero(0).Action.TargetKind = Act::tkParty;
    scene->UseItem(Hero(0));
    EXPECT_EQ(VyrgPartyInfo->ItemCount(7), 1);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Hero(i).Hp, 120) << i;

    // The skill heals at once, or through the user's own motion, which pays its SP.
    mend.SpCost = 5;
    for (uint8_t actsAsUser : {0, 1}) {
        rod.ActAsSkillUser = actsAsUser;
        VyrgPartyInfo->GainItem(8, 1);
        Hero(2).Hp = 100;
        Hero(0).Sp = 50;
        Aim(Hero(0), Act::akItem, 0, Act::tkOneMember, 2);
        Hero(0).Action.ItemId = 8;
        Hero(0).ActionState = 2;
        scene->UseItem(Hero(0));
        EXPECT_EQ(Hero(0).Action.SkillId, 1);
        EXPECT_EQ(Hero(0).PerformingKind, actsAsUser ? 1 : 2);
        if (!actsAsUser) {
            EXPECT_EQ(Hero(2).Hp, 140);
        }
        scene->WaitFrames(1000, 400);
        EXPECT_EQ(Hero(2).Hp, 140) << int{actsAsUser};
        EXPECT_EQ(Hero(0).Sp, actsAsUser ? 45 : 50);
    }
}

// The caps: HP damage and healing 9999, SP and parameter changes 999.
TEST_F(Actions, Caps) {
    db->Monster->ItemAt(0)->MaxHp = 30000;
    db->Monster->ItemAt(0)->MaxSp = 3000;
    db->Monster->ItemAt(0)->Attack = 2000;
    Begin();
    TVyrgMonsterItem& blob = Blob(0);
    EXPECT_TRUE(scene->ApplyHpDamage(blob, 20000, 100, 0, 128));
    EXPECT_EQ(blob.Hp, 30000 - 9999);
    EXPECT_TRUE(scene->ApplyHeal(blob, 20000, 100));
    EXPECT_EQ(blob.Hp, 30000);
    EXPECT_TRUE(scene->ApplyParamDown(blob, 1, 100, 5000));
    EXPECT_EQ(blob.Sp, 3000 - 999);
    EXPECT_TRUE(scene->ApplyParamUp(blob, 1, 100, 5000));
    EXPECT_EQ(blob.Sp, 3000);
    EXPECT_TRUE(scene->ApplyParamDown(blob, 2, 100, 5000));
    EXPECT_EQ(blob.AtkModifier, -999);
    // A negative amount heals, as an attribute rate below 0 makes it.
    blob.Hp = 100;
    EXPECT_TRUE(scene->ApplyHpDamage(blob, -50, 100, 0, 128));
    EXPECT_EQ(blob.Hp, 150);
    // A failed chance does nothing.
    EXPECT_FALSE(scene->ApplyHeal(blob, 10, 0));
    EXPECT_EQ(blob.Hp, 150);
}

// A transformation keeps the conditions and cuts HP to the new maximum.
TEST_F(Actions, TransformationKeepsConditionsAndCapsHp) {
    Begin();
    Blob(0).AddCondition(kPoison);
    Blob(0).Action.TransformId = 2;
    scene->TransformAction(Blob(0));
    EXPECT_EQ(Blob(0).MonsterId, 2);
    EXPECT_EQ(Blob(0).Hp, 20);
    EXPECT_TRUE(Blob(0).HasCondition(kPoison));
}

// Retargeting moves a one-target action to the lowest living position.
TEST_F(Actions, RetargetIfDead) {
    Begin(3, 3);
    Aim(Hero(0), Act::akBasic, 0, Act::tkOneEnemy, 1);
    Blob(1).AddCondition(kDeath);
    EXPECT_TRUE(scene->RetargetIfDead(Hero(0)));
    EXPECT_EQ(Hero(0).Action.TargetIndex, 0);
    Blob(0).AddCondition(kDeath);
    EXPECT_TRUE(scene->RetargetIfDead(Hero(0)));
    EXPECT_EQ(Hero(0).Action.TargetIndex, 2);
    Blob(2).AddCondition(kDeath);
    EXPECT_FALSE(scene->RetargetIfDead(Hero(0)));
}

// The basic actions by side: poses, the charge, row change, an enemy's
// escape (refused in a surround battle) and failure.
TEST_F(Actions, BasicActionsBySide) {
    const struct {
        bool Enemy;
        uint8_t Basic;
        int32_t Condition;
        int32_t Pose;  // -1 unchanged
        bool Charged, Present;
        uint8_t BasicAfter;
        int32_t BattleRow;
    } cases[] = {
        {false, Act::baDefend, bcNormal, TVyrgPlayerItem::poDefend, false, true, Act::baDefend, 0},
        {true, Act::baDefend, bcNormal, -1, false, true, Act::baDefend, 0},
        {false, Act::baObserve, bcNormal, -1, false, true, Act::baObserve, 0},
        {false, Act::baChargeUp, bcNormal, -1, true, true, Act::baChargeUp, 0},
        {true, Act::baChargeUp, bcNormal, -1, true, true, Act::baChargeUp, 0},
        {false, Act::baFailure, bcNormal, TVyrgPlayerItem::poFailed, false, true, Act::baFailure, 0},
        {true, Act::baFailure, bcNormal, TVyrgPlayerItem::poFailed, false, true, Act::baFailure, 0},
        {false, Act::baRowChange, bcNormal, TVyrgPlayerItem::poRowChange, false, true, Act::baRowChange, 1},
        {true, Act::baRowChange, bcNormal, -1, false, true, Act::baRowChange, 0},
        {true, Act::baEscape, bcNormal, -1, false, false, Act::baEscape, 0},
        {true, Act::baEscape, bcSurround, -1, false, true, Act::baFailure, 0},
    };
    for (const auto& c : cases) {
        Begin();
        scene->Condition = c.Condition;
        TVyrgUnitItem& u = c.Enemy ? static_cast<TVyrgUnitItem&>(Blob(0)) : Hero(0);
        u.Action.Kind = Act::akBasic;
        u.Action.Basic = c.Basic;
        u.Pose = 3;
        u.BattleRow = 0;
        scene->ExecuteBasicAction(u);
        const auto where = std::string(c.Enemy ? "enemy " : "actor ") + std::to_string(c.Basic);
        EXPECT_EQ(u.Pose, c.Pose < 0 ? 3 : c.Pose) << where;
        EXPECT_EQ(u.Charged, c.Charged) << where;
        EXPECT_EQ(u.Present, c.Present) << where;
        EXPECT_EQ(u.Action.Basic, c.BasicAfter) << where;
        EXPECT_EQ(u.BattleRow, c.BattleRow) << where;
        EXPECT_EQ(Blob(0).DeathFadeTimer, c.Present ? 0 : TVyrgMonsterItem::kDeathFadeFrames) << where;
    }
}

// An enemy's double attack strikes twice (a sleeping hero is never missed:
// 20 +- 4 a hit).
TEST_F(Actions, EnemyDoubleAttackStrikesTwice) {
    db->Monster->ItemAt(0)->Attack = 44;
    for (uint8_t basic : {Act::baAttack, Act::baDoubleAttack}) {
        Begin();
        TVyrgPlayerItem& hero = Hero(0);
        hero.AddCondition(kSleep);
        Aim(Blob(0), Act::akBasic, 0, Act::tkOneMember, 0);
        Blob(0).Action.Basic = basic;
        scene->ExecuteBasicAction(Blob(0));
        const int32_t lost = hero.MaxHp() - hero.Hp;
        const int32_t hits = basic == Act::baAttack ? 1 : 2;
        EXPECT_GE(lost, 16 * hits) << int{basic};
        EXPECT_LE(lost, 24 * hits) << int{basic};
    }
}

// The weapon's conditions after a hit: inflicted in mode 0 when missing,
// cured otherwise by the item's chance.
TEST_F(Actions, WeaponConditionsAfterAHit) {
    TVyrItemItem& sword = Item(kSword, 1);
    sword.ConditionChance = 100;
    SetFlag(sword, sword.ConditionSet, sword.ConditionCount, kPoison);
    for (int32_t& chance : Condition(kPoison).InflictionChances) chance = 100;
    db->Monster->ItemAt(0)->MaxHp = 500;
    for (int32_t mode : {0, 1}) {
        sword.ConditionMode = mode;
        Begin();
        Hero(0).SetEquipmentRaw(0, kSword);
        Blob(0).AddCondition(kSleep);
        if (mode == 1) Blob(0).AddCondition(kPoison);
        Aim(Hero(0), Act::akBasic, 0, Act::tkOneEnemy, 0);
        scene->WeaponAttackTarget(Hero(0), Blob(0));
        EXPECT_LT(Blob(0).Hp, 500);
        EXPECT_EQ(Blob(0).HasCondition(kPoison), mode == 0) << mode;
    }
}

// The motion's set-up: against one enemy the actor turns to face it and
// aims at its near edge (the picture is 40 wide); styles 1 and 2 stop 24
// pixels out from home; style 3 walks to the enemy's height, and only
// against one enemy.
TEST_F(Actions, PrepareActorMotionAimsAtTheEnemy) {
    const struct {
        int32_t Style, HomeX, Side;
        uint8_t TargetKind;
        int32_t StyleAfter, SideAfter, TargetX, TargetY;
    } cases[] = {
        {0, 250, 1, Act::tkOneEnemy, 0, 0, 60 + 20, 7},  {0, 250, 0, Act::tkOneEnemy, 0, 0, 60 + 20, 7},
        {0, 10, 0, Act::tkOneEnemy, 0, 1, 60 - 20, 7},   {0, 10, 1, Act::tkOneEnemy, 0, 1, 60 - 20, 7},
        {1, 250, 1, Act::tkOneEnemy, 1, 0, 250 - 24, 90}, {2, 10, 0, Act::tkOneEnemy, 2, 1, 10 + 24, 90},
        {3, 250, 1, Act::tkOneEnemy, 3, 0, 60 + 20, 80},  {3, 250, 1, Act::tkTroop, 0, 1, 7, 7},
    };
    TVyrItemItem& sword = Item(kSword, 1);
    for (const auto& c : cases) {
        Begin();
        TVyrgPlayerItem& hero = Hero(0);
        hero.SetEquipmentRaw(0, kSword);
        sword.BattlerAnimations.FindByID(hero.Id).MovementStyle = c.Style;
        sword.BattlerAnimations.FindByID(hero.Id).MotionAnimation = 1;
        hero.HomeX = c.HomeX;
        hero.HomeY = 90;
        hero.Side = c.Side;
        hero.TargetX = hero.TargetY = 7;
        Aim(hero, Act::akBasic, 0, c.TargetKind, 0);
        scene->PrepareActorMotion(hero);
        const auto where = std::to_string(c.Style) + " from " + std::to_string(c.HomeX);
        EXPECT_EQ(hero.Pose, TVyrgPlayerItem::poWalkUp) << where;
        EXPECT_EQ(hero.MovementStyle, c.StyleAfter) << where;
        EXPECT_EQ(hero.MotionAnimation, 1) << where;
        EXPECT_EQ(hero.Side, c.SideAfter) << where;
        EXPECT_EQ(hero.TargetX, c.TargetX) << where;
        EXPECT_EQ(hero.TargetY, c.TargetY) << where;
        for (const auto& w : hero.Waypoints) EXPECT_EQ(w[0], c.HomeX) << where;
    }
}

// The flow around an action: an enemy's action is dropped during a first
// strike; an actor waits while another member's motion runs and frees a
// member that fell during it; an executed action ends the first strike and
// sets its switches.
TEST_F(Actions, ExecuteActionWaitsDropsAndSetsSwitches) {
    Begin();
    scene->FirstStrike = true;
    Aim(Blob(0), Act::akBasic, 0, Act::tkOneMember, 0);
    EXPECT_TRUE(scene->ExecuteAction(Blob(0)));
    EXPECT_EQ(Hero(0).Hp, Hero(0).MaxHp());

    Hero(1).ActionState = 2;
    Aim(Hero(0), Act::akBasic, 0, Act::tkOneEnemy, 0);
    Hero(0).Action.Basic = Act::baDefend;
    EXPECT_FALSE(scene->ExecuteAction(Hero(0)));
    EXPECT_EQ(Hero(1).ActionState, 2);
    Hero(1).AddCondition(kDeath);
    scene->EventsMayRun = 0;
    EXPECT_FALSE(scene->ExecuteAction(Hero(0)));
    EXPECT_EQ(Hero(1).ActionState, 0);
    EXPECT_EQ(scene->EventsMayRun, 1);

    Hero(0).Action.SwitchOn = 3;
    Hero(0).Action.SwitchOff = 4;
    VyrgSystem->SetSwitch(4, 1);
    EXPECT_TRUE(scene->ExecuteAction(Hero(0)));
    EXPECT_EQ(Hero(0).Pose, TVyrgPlayerItem::poDefend);
    EXPECT_EQ(Hero(0).ActionState, 2);
    EXPECT_FALSE(scene->FirstStrike);
    EXPECT_EQ(VyrgSystem->GetSwitch(3), 1);
    EXPECT_EQ(VyrgSystem->GetSwitch(4), 0);
    // While the actor's motion runs, enemies wait.
    Aim(Blob(0), Act::akBasic, 0, Act::tkOneMember, 0);
    EXPECT_FALSE(scene->ExecuteAction(Blob(0)));
}

// An actor's attack and skill run through its motion, which calls the
// strikes and the skill's effects back at their frames and ends the action.
// The skill's SP are paid by the motion.
TEST_F(Actions, ActorActionsRunThroughTheMotion) {
    TVyrSkillItem& s = Bolt(1, 12);
    s.AffectsHp = 1;
    s.SpCost = 4;
    for (uint8_t kind : {Act::akBasic, Act::akSkill}) {
        Begin();
        Hero(0).SetEquipmentRaw(0, kSword);
        Hero(0).LearnSkill(1);
        Blob(0).AddCondition(kSleep);
        Aim(Hero(0), kind, 1, Act::tkOneEnemy, 0);
        Hero(0).ActionState = 1;
        ASSERT_TRUE(scene->ExecuteAction(Hero(0)));
        // (a skill's name shows for 90 frames, while the motion goes on)
        if (kind == Act::akBasic) {
            EXPECT_EQ(Hero(0).ActionState, 2);
        }
        int32_t frames = 0;
        for (; frames < 1000 && Hero(0).ActionState != 0; ++frames) scene->CommonTick();
        EXPECT_LT(frames, 1000) << int{kind};
        EXPECT_LT(Blob(0).Hp, 50) << int{kind};
        if (kind == Act::akSkill) {
            EXPECT_EQ(Blob(0).Hp, 50 - 12);
            EXPECT_EQ(Hero(0).Sp, Hero(0).MaxSp() - 4);
        }
    }
}

// A weapon in either hand or a skill whose presentation list has no row for
// the hero who uses it: the battle starts, the hero acts through the whole
// motion, and the reset record is shown (pose 3, animation 1, drawing mode 0);
// with a row, the row's pose and animation are used.
TEST_F(Actions, AHeroWithoutARowActsWithTheResetPresentation) {
    enum Use { kHand0, kHand1, kCast };
    const struct {
        Use What;
        bool Row;
        int32_t Pose, Animation;
    } cases[] = {
        {kHand0, true, 6, kSpark}, {kHand0, false, 3, 1}, {kHand1, true, 6, kSpark},
        {kHand1, false, 3, 1},     {kCast, true, 6, 0},   {kCast, false, 3, 0},
    };
    constexpr int32_t kAxe = 4;
    TVyrSkillItem& bolt = Bolt(1, 12);
    bolt.AffectsHp = 1;
    Item(kAxe, 1).WeaponAnimation = kSpark;
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.What) + (c.Row ? " with a row" : " without");
        // Hero 2 acts; the reset list holds a row for hero 1 only.
        TVyrCBAData& shown = c.What == kCast   ? bolt.BattlerAnimations
                             : c.What == kHand0 ? db->Item->FindByID(kSword).BattlerAnimations
                                                : db->Item->FindByID(kAxe).BattlerAnimations;
        for (TVyrCBAData* list : {&bolt.BattlerAnimations, &db->Item->FindByID(kSword).BattlerAnimations,
                                  &db->Item->FindByID(kAxe).BattlerAnimations})
            TVyrItemItem::ResetBattlerAnimations(*list, 2);
        if (c.Row) {
            TVyrCBADataItem& row = shown.FindByID(2);
            row.Pose = 6;
            row.DrawingMode = 1;
            row.Animation = kSpark;
        } else {
            TVyrItemItem::ResetBattlerAnimations(shown, 1);
        }
        Begin();
        TVyrgPlayerItem& hero = Hero(1);
        ASSERT_EQ(hero.Id, 2);
        hero.TwoWeapons = 1;
        hero.SetEquipmentRaw(0, kSword);
        hero.SetEquipmentRaw(1, c.What == kHand1 ? kAxe : 0);
        hero.LearnSkill(1);
        VyrgPlayer->BattleSetup();
        Blob(0).AddCondition(kSleep);
        Aim(hero, c.What == kCast ? Act::akSkill : Act::akBasic, 1, Act::tkOneEnemy, 0);
        if (c.What == kCast) {
            // The action's name would show for the whole cast: the motion is
            // started as the skill action starts it, and watched.
            hero.PerformingKind = 1;
            hero.Hits = 1;
            hero.ActionState = 2;
            scene->PrepareActorMotion(hero);
        } else {
            hero.ActionState = 1;
            ASSERT_TRUE(scene->ExecuteAction(hero)) << where;
        }
        const uint8_t pose = c.What == kCast    ? TVyrgPlayerItem::poSkill
                             : c.What == kHand0 ? TVyrgPlayerItem::poHand0
                                                : TVyrgPlayerItem::poHand1;
        int32_t frames = 0, seen = 0;
        for (; frames < 1000 && hero.ActionState != 0; ++frames) {
            scene->CommonTick();
            if (hero.Pose != pose) continue;
            ++seen;
            if (c.What == kCast) {
                EXPECT_EQ(hero.SetPose(), c.Pose) << where;
                continue;
            }
            const TVyrCBADataItem* entry = ShownWeaponEntry(hero);
            ASSERT_NE(entry, nullptr) << where;
            EXPECT_EQ(entry->Pose, c.Pose) << where;
            EXPECT_EQ(entry->Animation, c.Animation) << where;
            // Drawing mode 0 plays the battler set's pose animation.
            EXPECT_EQ(hero.PoseAnimId, c.Row ? kSpark : kHeroAnimation) << where;
        }
        EXPECT_LT(frames, 1000) << where;
        EXPECT_GT(seen, 0) << where;
        EXPECT_LT(Blob(0).Hp, 50) << where;
    }
}

}  // namespace
