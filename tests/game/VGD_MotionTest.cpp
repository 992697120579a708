#include "VORN_RT/game/VGD_Motion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/BattleWorld.h"

namespace {

class Motion : public BattleWorld {
protected:
    void SetUp() override {
        BattleWorld::SetUp();
        Party(1);
        Group({{100, 120}});
    }
    TVyrgPlayerItem& Hero1() { return Actor(1); }
    TVyrCBADataItem& Look(int32_t item, int32_t hero = 1) {
        return *db->Item->ItemAt(item - 1)->BattlerAnimations.ItemAt(hero - 1);
    }
    // The log lines without their frames.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const std::string& line : record.Log) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
};

TEST(MotionTables, PoseCells) {
    const struct {
        uint8_t Pose;
        int32_t Timer, FrameTime, Cell;
    } cases[] = {
        {1, 0, 20, 0},  {1, 19, 20, 0},  {1, 20, 20, 1}, {1, 45, 20, 2},  {2, 99, 30, 2}, {2, 30, 30, 1},
        {8, 0, 20, 0},  {8, 40, 20, 2},  {8, 60, 20, 2}, {8, 80, 20, 0},  {10, 20, 20, 1}, {10, 500, 20, 2},
        {0, 20, 20, 1}, {0, 40, 20, 2},  {0, 60, 20, 1}, {13, 80, 20, 0}, {0, -7, 20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PoseCell(c.Pose, c.Timer, c.FrameTime), c.Cell) << int(c.Pose) << " at " << c.Timer;
    TVyrAnimation2Item set;
    set.AttackFrameTime = 0;
    EXPECT_EQ(AttackFrameTime(set), 20);
    set.AttackFrameTime = -4;
    EXPECT_EQ(AttackFrameTime(set), 20);
    set.AttackFrameTime = 7;
    EXPECT_EQ(AttackFrameTime(set), 7);
}

// The picture each pose shows, by side; a pose from data outside the set's
// 32 shows none.
TEST_F(Motion, SetPosesBySide) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    Condition(2).BattlePose = 6;
    Skill(1).BattlerAnimations.SetCount(1);
    Skill(1).BattlerAnimations.ItemAt(0)->Pose = 3;
    a.Action.SkillId = 1;
    const struct {
        uint8_t Pose;
        int32_t Side, SetPose;
    } cases[] = {
        {0, 0, 0},  {1, 0, 1},  {1, 1, 2},  {2, 0, 2},  {2, 1, 1},  {4, 0, 8},  {5, 0, 3},   {6, 0, 11},
        {7, 0, 4},  {8, 0, 5},  {10, 0, 7}, {11, 0, 0}, {12, 1, 8}, {13, 0, 9}, {14, 0, 10}, {15, 0, 0},
        {16, 0, 9}, {17, 0, 0},
    };
    for (const auto& c : cases) {
        a.Pose = c.Pose;
        a.Side = c.Side;
        EXPECT_EQ(a.SetPose(), c.SetPose) << int(c.Pose) << " side " << c.Side;
    }
    a.Side = 0;
    a.Pose = TVyrgPlayerItem::poCondition;
    a.AddCondition(2);
    EXPECT_EQ(a.SetPose(), 6);
    Condition(2).BattlePose = 32;
    EXPECT_EQ(a.SetPose(), -1);
    a.Pose = TVyrgPlayerItem::poSkill;
    Skill(1).BattlerAnimations.ItemAt(0)->Pose = -1;
    EXPECT_EQ(a.SetPose(), -1);
}

// Each movement style walks the same action: the strike, the battle told
// when it is over, the way back and the rest pose; a jump rises by up to 16.
TEST_F(Motion, TracesByMovementStyle) {
    Start();
    for (int32_t style = 0; style <= 3; ++style) {
        TVyrgPlayerItem& a = Hero1();
        record.Log.clear();
        record.Strikes = 0;
        BeginMotion(a, style);
        int32_t lowestY = a.Y, fartherstX = a.X;
        int32_t frames = 0;
        for (; frames < 500 && a.ActionState != 0; ++frames) {
            Frames(1);
            lowestY = std::min(lowestY, a.Y);
            fartherstX = std::min(fartherstX, a.X);
        }
        ASSERT_LT(frames, 500) << style;
        EXPECT_EQ(Events(), (std::vector<std::string>{"strike enemy 1", "events actor 1 2"})) << style;
        EXPECT_EQ(record.Strikes, a.HitTotal);
        EXPECT_EQ(a.X, a.HomeX) << style;
        EXPECT_EQ(a.Y, a.HomeY);
        EXPECT_EQ(a.Pose, TVyrgPlayerItem::poStand);
        EXPECT_EQ(fartherstX, style == 0 ? a.HomeX : a.TargetX) << style;
        const int32_t rise = a.HomeY - lowestY;
        if (style == 2) {
            EXPECT_GE(rise, 15);
            EXPECT_LE(rise, 16);
        } else {
            EXPECT_EQ(rise, 0) << style;
        }
    }
}

// The strikes of one action: no weapon strikes once, a shield alone strikes
// with the second hand, chunk 7 and attacking twice multiply, a command
// factor counts only for the command last chosen.
TEST_F(Motion, StrikeCounts) {
    const struct {
        const char* What;
        int32_t Slot0, Slot1, Hits;
        uint8_t Twice;
        int32_t FactorCommand, LastCommand, Factor, Strikes;
        uint8_t FirstPose;
    } cases[] = {
        {"no weapon", 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {"no weapon, factor 3", 0, 0, 0, 0, 1, 1, 3, 3, 1},
        {"shield only", 0, kShield, 0, 0, 0, 0, 1, 1, 2},
        {"chunk 7 of 2, twice", kSword, 0, 2, 1, 0, 0, 1, 6, 1},
        {"and factor 3 on attack", kSword, 0, 2, 1, 1, 1, 3, 18, 1},
        {"factor on skills, attack chosen", kSword, 0, 2, 1, 2, 1, 3, 6, 1},
    };
    Start();
    for (const auto& c : cases) {
        TVyrgPlayerItem& a = Hero1();
        a.SetEquipmentRaw(0, c.Slot0);
        a.SetEquipmentRaw(1, c.Slot1);
        Look(kSword).RangedValue1 = c.Hits;
        db->Item->ItemAt(kSword - 1)->WeaponAttacksTwice = c.Twice;
        a.FactorCommand = c.FactorCommand;
        a.LastCommand = c.LastCommand;
        a.CommandFactor = c.Factor;
        record.Strikes = 0;
        BeginMotion(a, 0);
        Frames(1);
        EXPECT_EQ(a.Pose, c.FirstPose) << c.What;
        EXPECT_EQ(a.ActingHand, c.FirstPose - 1) << c.What;
        ASSERT_GT(RunMotion(a), 0) << c.What;
        EXPECT_EQ(record.Strikes, c.Strikes) << c.What;
    }
}

// Two weapons: the second hand's sequence follows only when its weapon has
// an animation, each hand showing its own on the target.
TEST_F(Motion, TheSecondHandFollowsWhenItsWeaponHasAnAnimation) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.TwoWeapons = 1;
    a.SetEquipmentRaw(0, kSword);
    a.SetEquipmentRaw(1, kBow);
    Look(kBow).Ranged = 0;
    std::vector<uint8_t> poses;
    BeginMotion(a, 0);
    for (int32_t i = 0; i < 600 && a.ActionState != 0; ++i) {
        Frames(1);
        if (poses.empty() || poses.back() != a.Pose) poses.push_back(a.Pose);
    }
    EXPECT_EQ(poses, (std::vector<uint8_t>{1, 2, 15, 0}));
    EXPECT_EQ(record.Strikes, 2);
    db->Item->ItemAt(kBow - 1)->WeaponAnimation = 0;
    record.Strikes = 0;
    BeginMotion(a, 0);
    RunMotion(a);
    EXPECT_EQ(record.Strikes, 1);
}

// A bow with an arc and speed 1 flies 80 units: the target's animation at
// 40, the strike once the arrow is back and the animations are over.
TEST_F(Motion, ARangedArc) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.SetEquipmentRaw(0, kBow);
    Look(kBow).RangedValue3 = 1;
    db->Item->ItemAt(kBow - 1)->WeaponMotion1 = 1;
    BeginMotion(a, 0);
    int32_t animationAt = -1;
    int32_t highest = a.Y;
    for (int32_t i = 0; i < 400 && a.ActionState != 0; ++i) {
        Frames(1);
        if (animationAt < 0 && VyrgMonster->AnimPlaying) animationAt = a.PoseTimer;
        if (a.PoseTimer < a.FrameDuration) highest = std::min(highest, a.ProjectileY[0]);
    }
    EXPECT_EQ(a.FrameDuration, 80);
    EXPECT_EQ(animationAt, 40);
    ASSERT_EQ(record.StrikeTimers.size(), 1u);
    EXPECT_GE(record.StrikeTimers[0], 80);
    EXPECT_LT(highest, a.HomeY - 10);  // the arrow flew over the upper half of its loop
}

// Every enemy at once (2), or every target in turn with the defeated ones
// skipped (3).
TEST_F(Motion, ProjectilesAtEveryEnemy) {
    Group({{40, 60}, {80, 100}, {120, 140}, {160, 180}});
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.SetEquipmentRaw(0, kBow);
    TVyrItemItem& bow = *db->Item->ItemAt(kBow - 1);
    bow.WeaponAttacksAll = 1;
    bow.WeaponMotion2 = 2;
    BeginMotion(a, 0);
    Frames(12);  // pose 1 began on the first frame: 22 of 40 units flown
    for (int32_t i = 0; i < 4; ++i) {
        const TVyrgMonsterItem& e = VyrgMonster->ItemByIndex(i);
        EXPECT_EQ(a.ProjectileX[static_cast<size_t>(i)], a.X + (e.X - a.X) * 22 / 40) << i;
        EXPECT_EQ(a.ProjectileY[static_cast<size_t>(i)], a.Y + (e.Y - a.Y) * 22 / 40) << i;
    }
    RunMotion(a);
    EXPECT_EQ(Events(), (std::vector<std::string>{"strike enemy 1", "strike enemy 2", "strike enemy 3", "strike enemy 4",
                                                  "events actor 1 2"}));

    bow.WeaponMotion2 = 3;
    bow.WeaponAttacksAll = 0;  // one target at a time
    VyrgMonster->ItemByIndex(1).Hp = 0;
    VyrgMonster->ItemByIndex(3).Hp = 0;
    record.Log.clear();
    BeginMotion(a, 0);
    RunMotion(a);
    EXPECT_EQ(Events(), (std::vector<std::string>{"strike enemy 1", "strike enemy 3", "events actor 1 2"}));
}

// Aimed at the centre of no enemy at all, the projectile flies at the target
// index, or stays with the actor when there is none.
TEST_F(Motion, ProjectileAimWithoutPresentEnemies) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.Ranged = true;
    a.ProjectileTargets = 1;
    a.FrameDuration = 40;
    a.PoseTimer = 20;
    VyrgMonster->ItemByIndex(0).Present = false;
    EXPECT_FALSE(a.StepProjectiles());
    EXPECT_EQ(a.ProjectileX[0], a.X + (100 - a.X) / 2);
    a.Action.TargetIndex = 5;
    EXPECT_FALSE(a.StepProjectiles());
    EXPECT_EQ(a.ProjectileX[0], a.X);
    EXPECT_EQ(a.ProjectileY[0], a.Y);
    a.MoveProjectile(8, 0, 0);  // past the eight: ignored
}

// A skill: its animation two units in, one effect, the battle told, back to rest.
TEST_F(Motion, ASkillCastsOnceInPlace) {
    Skill(1).BattlerAnimations.SetCount(1);
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.Action.SkillId = 1;
    BeginMotion(a, 0, 1);
    a.Hits = 1;
    ASSERT_GT(RunMotion(a), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"skill animation", "skill effects", "events actor 1 2"}));
    EXPECT_EQ(a.IdlePose, TVyrgPlayerItem::poRest);
}

TEST_F(Motion, RowChangesEscapeAndVictory) {
    Start();
    TVyrgPlayerItem& a = Hero1();
    const struct {
        int32_t Condition, Side, From, To, Move;
    } rows[] = {{0, 0, 0, 1, 24}, {0, 0, 1, 0, -24}, {0, 1, 1, 0, 24}, {4, 1, 1, 0, -24}, {2, 1, 1, 0, -24}};
    for (const auto& r : rows) {
        record.Condition = r.Condition;
        a.Side = r.Side;
        a.Row = r.From;
        a.BattleRow = r.To;
        const int32_t x = a.X;
        Frames(2);
        EXPECT_EQ(a.X, x + r.Move) << r.Condition << " side " << r.Side << " to " << r.To;
        EXPECT_EQ(a.HomeX, a.X);
    }
    for (bool allowed : {true, false}) {
        record.EscapeAllowed = allowed;
        a.Side = 0;
        a.Pose = TVyrgPlayerItem::poEscape;
        const int32_t x = a.X;
        Frames(5);
        EXPECT_EQ(a.X, x + (allowed ? 30 : 0));
        EXPECT_EQ(a.Pose, TVyrgPlayerItem::poEscape);
    }
    Party(2);
    Start();
    Condition(1);
    VyrgPlayer->ItemById(2).SetConditionTurns(1, 1);
    VyrgPlayer->ItemById(2).Pose = TVyrgPlayerItem::poDead;
    record.EndState = 2;
    Frames(1);
    EXPECT_EQ(VyrgPlayer->ItemById(1).Pose, TVyrgPlayerItem::poVictory);
    EXPECT_EQ(VyrgPlayer->ItemById(2).Pose, TVyrgPlayerItem::poDead);
}

// Taking damage during a skill goes back to casting; item use and damage end
// by their pose time.
TEST_F(Motion, DamageAndItemPosesReturn) {
    Skill(1).BattlerAnimations.SetCount(1);
    Start();
    TVyrgPlayerItem& a = Hero1();
    a.Action.SkillId = 1;
    const struct {
        uint8_t IdlePose, After;
    } cases[] = {{TVyrgPlayerItem::poSkill, TVyrgPlayerItem::poSkill}, {0, TVyrgPlayerItem::poStand}};
    for (const auto& c : cases) {
        a.MovementStyle = 9;  // no machine runs
        a.Pose = TVyrgPlayerItem::poDamage;
        a.PoseTimer = 0;
        a.IdlePose = c.IdlePose;
        Frames(29);
        EXPECT_EQ(a.Pose, TVyrgPlayerItem::poDamage);
        Frames(2);
        EXPECT_EQ(a.Pose, c.After) << int(c.IdlePose);
    }
}

}  // namespace
