#include "VORN_RT/game/VGD_Monster.h"

#include <gtest/gtest.h>

#include <array>

#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/platform/core/Random.h"
#include "game/BattleWorld.h"

namespace {

class Troop : public BattleWorld {
protected:
    TVyrgMonsterItem& Enemy(int32_t index) { return VyrgMonster->ItemByIndex(index); }
    TVyrMonsterActItem& Pattern(int32_t index) {
        TVyrMonsterAct& patterns = db->Monster->ItemAt(0)->Actions;
        while (patterns.Count() <= index) patterns.Add();
        return *patterns.ItemAt(index);
    }
};

// The battle condition's corrections, the back attack's mirror and the
// starting gauges, by placement and party size; a picture 100 high (h 50).
TEST_F(Troop, SetupByConditionPlacementAndPartySize) {
    const struct {
        int32_t Condition, AutoPlacement, PartySize;
        bool FirstStrike;
        int32_t Fought, X0, Gauge, Side0, Side1;
    } cases[] = {
        {0, 0, 1, false, 0, 100, 150000, 0, 0}, {0, 0, 1, true, 0, 100, 0, 0, 0},
        {1, 0, 1, false, 1, 100, 0, 1, 1},      {2, 0, 1, false, 2, 220, 300000, 1, 1},
        {3, 0, 2, false, 1, 100, 0, 1, 1},      {3, 1, 1, false, 1, 100, 0, 1, 1},
        {3, 1, 2, false, 3, -1, 0, 1, 1},       {4, 0, 2, false, 2, 220, 300000, 1, 1},
        {4, 1, 2, false, 4, -1, 300000, 1, 0},
    };
    Group({{100, 120}, {140, 150}});
    for (const auto& c : cases) {
        Party(c.PartySize);
        db->Battle->AutoPlacement = c.AutoPlacement;
        Start();
        record.Condition = c.Condition;
        record.FirstStrike = c.FirstStrike;
        VyrgMonster->SetupTroop(1);
        const std::string at = std::to_string(c.Condition) + " auto " + std::to_string(c.AutoPlacement);
        EXPECT_EQ(record.Condition, c.Fought) << at;
        const int32_t x0 = c.X0 >= 0 ? c.X0 : TVyrBattle::GetEnemyX(c.Fought, 0, 20, 0, 2, 0);
        EXPECT_EQ(Enemy(0).X, x0) << at;
        EXPECT_EQ(Enemy(0).Gauge, c.Gauge) << at;
        EXPECT_EQ(Enemy(1).Gauge, c.Gauge) << at;
        EXPECT_EQ(Enemy(0).Side, c.Side0) << at;
        EXPECT_EQ(Enemy(1).Side, c.Side1) << at;
    }
}

// The centre stays the picture's half height inside 0..230.
TEST_F(Troop, YIsKeptWithinTheScreenByThePictureHeight) {
    Party(1);
    const std::array<std::array<int32_t, 2>, 4> cases = {{{20, 50}, {220, 180}, {120, 120}, {-5000, 50}}};
    for (const auto& [y, expected] : cases) {
        Group({{100, y}});
        Start();
        EXPECT_EQ(Enemy(0).Y, expected) << y;
    }
}

// The first member that is not hidden is always there; each later one with
// random appearance 9 times in 15; hidden members never, with an empty gauge.
TEST_F(Troop, HiddenMembersAndRandomAppearance) {
    Party(1);
    TVyrMonGroupItem& group = Group({{60, 120}, {100, 120}, {140, 120}, {180, 120}});
    group.Members.ItemAt(0)->Hidden = 1;
    group.RandomAppearance = 1;
    Start();
    int32_t later = 0;
    const int32_t runs = 900;
    for (uint32_t seed = 1; seed <= static_cast<uint32_t>(runs); ++seed) {
        RandSeed = seed * 2654435761u;
        VyrgMonster->SetupTroop(1);
        EXPECT_FALSE(Enemy(0).Present);
        EXPECT_EQ(Enemy(0).Gauge, 0);
        ASSERT_TRUE(Enemy(1).Present) << seed;
        later += Enemy(2).Present + Enemy(3).Present;
    }
    EXPECT_NEAR(later / (2.0 * runs), 9.0 / 15, 0.05);
}

// Placement and projectiles cover 8 enemies: a larger group is cut there.
TEST_F(Troop, AGroupOfTenFightsItsFirstEight) {
    Party(1);
    Group({{10, 100}, {20, 100}, {30, 100}, {40, 100}, {50, 100}, {60, 100}, {70, 100}, {80, 100}, {90, 100}, {99, 100}});
    Start();
    EXPECT_EQ(VyrgMonster->Count(), 8);
    EXPECT_EQ(VyrgMonster->AliveCount(), 8);
    EXPECT_THROW(VyrgMonster->ItemByIndex(8), EVyrLookupError);
}

TEST_F(Troop, TheMonsterAnswersTheBattlerQuestions) {
    Party(1);
    Group({{100, 120}});
    TVyrMonsterItem& monster = *db->Monster->ItemAt(0);
    monster.Agility = 33;
    Start();
    const struct {
        uint8_t Critical;
        int32_t Rate;
        uint8_t Misses;
        double CriticalRate;
        int32_t HitRate;
    } cases[] = {{1, 25, 0, 4, 90}, {1, 0, 1, 0, 70}, {1, -3, 0, 0, 90}, {0, 25, 0, 0, 90}};
    for (const auto& c : cases) {
        monster.CriticalHits = c.Critical;
        monster.CriticalRate = c.Rate;
        monster.MissesOften = c.Misses;
        EXPECT_DOUBLE_EQ(Enemy(0).CriticalRate(), c.CriticalRate) << c.Rate;
        EXPECT_EQ(Enemy(0).HitRate(), c.HitRate);
    }
    EXPECT_EQ(Enemy(0).ConditionRank(7), 1);
    EXPECT_EQ(Enemy(0).AttributeRank(7), 2);
    EXPECT_EQ(VyrgMonster->AverageAgility(), 33);
    VyrgMonster->Reset();
    EXPECT_EQ(VyrgMonster->AverageAgility(), 1);
    EXPECT_EQ(VyrgMonster->TroopId, 0);
}

// The picture and its mirror, hue-rotated; no name loads nothing, a missing
// picture names itself.
TEST_F(Troop, PicturesAndTheirFailures) {
    Party(1);
    Group({{100, 120}});
    TNimbraSheet lopsided;
    Paint(lopsided, 8, 4, [](int32_t x, int32_t) { return x == 0 ? 5 : 9; });
    WriteSheet("Monster", "Lopsided", lopsided);
    db->Monster->ItemAt(0)->Picture = "Lopsided";
    db->Monster->ItemAt(0)->Hue = 180;
    Start();
    const TVyrgMonsterItem& enemy = Enemy(0);
    EXPECT_EQ(enemy.Picture.ScanLine(2)[0], 5);
    EXPECT_EQ(enemy.MirroredPicture.ScanLine(2)[7], 5);
    EXPECT_NE(enemy.Picture.Palette[9].Red, lopsided.Palette[9].Red);  // rotated away from pure red

    db->Monster->ItemAt(0)->Picture.clear();
    VyrgMonster->SetupTroop(1);
    EXPECT_EQ(Enemy(0).Picture.Height(), 0);
    EXPECT_EQ(Enemy(0).Y, 120);

    db->Monster->ItemAt(0)->Picture = "Nowhere";
    try {
        VyrgMonster->SetupTroop(1);
        ADD_FAILURE() << "a missing picture loaded";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
}

// Transforming keeps the gauge, caps HP and SP at the new maxima and flashes white.
TEST_F(Troop, TransformCapsHpAndFlashes) {
    Party(1);
    Group({{100, 120}});
    TVyrDataBase::ResetTable(*db->Monster, 2);
    db->Monster->ItemAt(1)->MaxHp = 20;
    db->Monster->ItemAt(1)->MaxSp = 3;
    db->Monster->ItemAt(0)->Picture = "Blob";
    db->Monster->ItemAt(0)->MaxHp = 50;
    Start();
    TVyrgMonsterItem& enemy = Enemy(0);
    enemy.Gauge = 1234;
    enemy.Transform(2);
    EXPECT_EQ(enemy.MonsterId, 2);
    EXPECT_EQ(enemy.Hp, 20);
    EXPECT_EQ(enemy.Sp, 3);
    EXPECT_EQ(enemy.Gauge, 1234);
    EXPECT_EQ(enemy.FlashRed, 31);
    EXPECT_EQ(enemy.FlashFrames, 20);
}

// ---- the action choice

class ActionChoice : public Troop {
protected:
    void SetUp() override {
        Troop::SetUp();
        Party(2);
        Group({{100, 120}});
    }
    // Over Runs seeds, how often each pattern (by its basic action) was chosen.
    std::array<int32_t, 8> Choices(int32_t runs) {
        std::array<int32_t, 8> n{};
        for (int32_t seed = 0; seed < runs; ++seed) {
            RandSeed = static_cast<uint32_t>(seed) * 2654435761u;
            Enemy(0).DecideAutoAction();
            if (Enemy(0).Action.Kind == TVyrgUnitActItem::akBasic) ++n[Enemy(0).Action.Basic];
        }
        return n;
    }
};

// Ratings 50, 45 and 40 weigh 10, 5 and 0.
TEST_F(ActionChoice, RatingsWeighTheBestTenAndTheRestByDistance) {
    for (auto [i, basic, rating] : {std::array<int32_t, 3>{0, 0, 50}, {1, 2, 45}, {2, 3, 40}}) {
        Pattern(i).BasicAction = static_cast<uint8_t>(basic);
        Pattern(i).Rating = rating;
    }
    Start();
    const auto n = Choices(1500);
    EXPECT_EQ(n[3], 0);
    EXPECT_NEAR(n[0] / 1500.0, 2.0 / 3, 0.05);
    EXPECT_NEAR(n[2] / 1500.0, 1.0 / 3, 0.05);
}

// Each pattern condition at its bounds: the one pattern is chosen exactly
// when its condition holds.
TEST_F(ActionChoice, ConditionKindsAtTheirBounds) {
    db->Monster->ItemAt(0)->MaxHp = 50;
    db->Monster->ItemAt(0)->MaxSp = 10;
    Start();
    VyrgSystem->SetSwitch(5, 1);
    VyrgPartyInfo->Turns = 6;
    Enemy(0).Hp = 25;
    const struct {
        uint8_t Condition;
        int32_t A, B;
        bool Holds;
    } cases[] = {
        {0, 9, 1, true},   {1, 0, 0, true},  {2, 0, 6, true},    {2, 4, 2, true},   {2, 4, 3, false},
        {3, 1, 1, true},   {3, 2, 3, false}, {4, 50, 50, true},  {4, 51, 99, false}, {5, 100, 100, true},
        {5, 0, 99, false}, {6, 1, 1, true},  {6, 2, 9, false},   {7, 0, 0, true},   {7, 1, 100, false},
        {9, 5, 1, true},
    };
    for (const auto& c : cases) {
        TVyrMonsterActItem& p = Pattern(0);
        p.Condition = c.Condition;
        p.ConditionA = c.A;
        p.ConditionB = c.B;
        p.ConditionSwitch = 5;
        Enemy(0).DecideAutoAction();
        EXPECT_EQ(Enemy(0).Action.Kind != TVyrgUnitActItem::akNone, c.Holds)
            << int(c.Condition) << " " << c.A << ".." << c.B;
    }
    // A maximum of 0 has no percentage: the condition fails, nothing divides.
    db->Monster->ItemAt(0)->MaxSp = 0;
    Pattern(0).Condition = 5;
    Pattern(0).ConditionA = 0;
    Pattern(0).ConditionB = 100;
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, TVyrgUnitActItem::akNone);
}

// A skill on itself that only cures conditions does nothing to a healthy
// enemy, so it is never chosen; with a condition to cure it is.
TEST_F(ActionChoice, ACureOnItselfNeedsSomethingToCure) {
    TVyrSkillItem& cure = Skill(1);
    cure.Scope = 2;
    cure.SpCost = 0;
    cure.SetConditionCount(2);
    cure.ConditionSet[1] = 1;
    Condition(2);
    Pattern(0).Kind = TVyrgUnitActItem::akSkill;
    Pattern(0).Skill = 1;
    Start();
    Scene(TVyrgSystem::sceneBattle);
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, TVyrgUnitActItem::akNone);
    Enemy(0).SetConditionTurns(2, 1);
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, TVyrgUnitActItem::akSkill);
    EXPECT_EQ(Enemy(0).Action.TargetKind, TVyrgUnitActItem::tkOneEnemy);
    EXPECT_EQ(Enemy(0).Action.TargetIndex, 0);
}

// A charged enemy attacks a living member; with nobody alive it does nothing
// instead of drawing for ever.
TEST_F(ActionChoice, AChargedEnemyAttacksALivingMember) {
    Pattern(0).BasicAction = 2;
    Start();
    Enemy(0).Charged = true;
    VyrgPlayer->ItemById(1).Hp = 0;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        RandSeed = seed;
        Enemy(0).DecideAutoAction();
        EXPECT_EQ(Enemy(0).Action.Basic, TVyrgUnitActItem::baAttack);
        EXPECT_EQ(Enemy(0).Action.TargetKind, TVyrgUnitActItem::tkOneMember);
        EXPECT_EQ(Enemy(0).Action.TargetIndex, 1);
    }
    VyrgPlayer->ItemById(2).Hp = 0;
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, TVyrgUnitActItem::akNone);
    Enemy(0).Charged = false;
    Pattern(0).BasicAction = 0;
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, TVyrgUnitActItem::akNone);
}

// The switches of a pattern go with its action; a pattern kind past the
// known ones is kept for the action step to drop.
TEST_F(ActionChoice, SwitchesAndUnknownKindsGoWithTheAction) {
    Pattern(0).Kind = 7;
    Pattern(0).SwitchOnAfter = 1;
    Pattern(0).SwitchToTurnOn = 4;
    Pattern(0).SwitchOffAfter = 1;
    Pattern(0).SwitchToTurnOff = 6;
    Start();
    Enemy(0).DecideAutoAction();
    EXPECT_EQ(Enemy(0).Action.Kind, 7);
    EXPECT_EQ(Enemy(0).Action.SwitchOn, 4);
    EXPECT_EQ(Enemy(0).Action.SwitchOff, 6);
}

// ---- per frame

TEST_F(Troop, TimersRunDownEachFrame) {
    Party(1);
    Group({{100, 120}});
    Start();
    TVyrgMonsterItem& enemy = Enemy(0);
    enemy.SetEffectTimer(3);
    enemy.StartDeathFade();
    enemy.Hp = 0;
    enemy.PopupTimer = 6;
    const int32_t pose = enemy.PoseTimer;
    Frames(4);
    EXPECT_EQ(enemy.EffectTimer, 0);
    EXPECT_EQ(enemy.DeathFadeTimer, 32);
    EXPECT_EQ(enemy.PopupTimer, -2);
    EXPECT_EQ(enemy.PoseTimer, pose + 4);
    EXPECT_TRUE(enemy.IsShown());
    Frames(32);
    EXPECT_FALSE(enemy.IsShown());
}

// An attack without an animation sounds once and pauses 20 frames; an
// animation flashes its target by its cells and ends after twice its frames.
TEST_F(Troop, TheEnemySideAnimation) {
    Party(1);
    Group({{100, 120}, {160, 120}});
    TVyrAnimationItem& spark = *db->Animation->ItemAt(kSpark - 1);
    TVyrAnimationTimingItem& hit = *spark.Timings.Add();
    hit.Frame = 1;
    hit.FlashScope = 1;
    hit.FlashRed = 9;
    Start();
    VyrgMonster->StartAnimation(0, false, 0);
    Frames(19);
    EXPECT_TRUE(VyrgMonster->AnimPlaying);
    Frames(1);
    EXPECT_FALSE(VyrgMonster->AnimPlaying);

    VyrgMonster->StartAnimation(kSpark, false, 1);
    Frames(1);
    EXPECT_EQ(Enemy(1).FlashRed, 9);
    EXPECT_NE(Enemy(0).FlashRed, 9);
    Frames(6);
    EXPECT_TRUE(VyrgMonster->AnimPlaying);
    Frames(1);
    EXPECT_FALSE(VyrgMonster->AnimPlaying);
}

}  // namespace
