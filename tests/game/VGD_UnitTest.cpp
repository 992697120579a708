/*
 * Checks the arithmetic of a battler: parameters under conditions, bounded modifiers, conditions
 * that displace each other, HP changes with their popups, flashes, skill effects and the turn
 * test. Each test writes the conditions, skills or attributes it needs into the database, then
 * calls a fake battler that was cleared after the save was made. The expected numbers also fix the
 * limits, since many inputs sit at the ends of 32 bits, where plain arithmetic would overflow.
 */
#include "VORN_RT/game/VGD_Unit.h"

#include <gtest/gtest.h>

#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/platform/core/Random.h"
#include "game/BattlerWorld.h"

namespace {

class Unit : public BattlerTest {
protected:
    void SetUp() override {
        BattlerTest::SetUp();
        MakeSave();
        unit.Clear();
    }
    TFakeBattler unit;
};

TEST_F(Unit, BattleParametersByTheirConditions) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> conditions;  // (affects bits: 1 attack, 4 spirit; effect)
        int32_t base;
        int32_t attack, spirit;
    };
    // Attack weighs its conditions together: a halving and a doubling cancel out to 100. Spirit
    // follows the first condition that affects it, so the same pair gives 50, and in the last row
    // an effect of 2 leaves it at 100 while attack, touched by the second condition alone, drops
    // to 50. Half of 1 would be 0 and is raised to 1; doubling has no cap at 9999.
    const Case cases[] = {
        {"none", {}, 100, 100, 100},
        {"halving", {{1 | 4, 0}}, 100, 50, 50},
        {"doubling", {{1 | 4, 1}}, 100, 200, 200},
        {"both: attack plain, spirit by the first", {{1 | 4, 0}, {1 | 4, 1}}, 100, 100, 50},
        {"halving 1 stays 1", {{1 | 4, 0}}, 1, 1, 1},
        {"doubled 9999 is 19998", {{1 | 4, 1}}, 9999, 19998, 19998},
        {"a first spirit effect of 2 decides alone", {{4, 2}, {1 | 4, 0}}, 100, 50, 100},
    };
    for (const Case& c : cases) {
        // Conditions of the previous case would otherwise stay in the table and count again.
        db->Status->Clear();
        for (size_t i = 0; i < c.conditions.size(); ++i) {
            TVyrStatusItem& s = Condition(static_cast<int32_t>(i + 1));
            s.AffectsAttack = (c.conditions[i].first & 1) != 0;
            s.AffectsSpirit = (c.conditions[i].first & 4) != 0;
            s.ParameterEffect = c.conditions[i].second;
        }
        unit.Clear();
        unit.Params[2] = unit.Params[4] = c.base;
        for (size_t i = 0; i < c.conditions.size(); ++i) unit.SetConditionTurns(static_cast<int32_t>(i + 1), 1);
        EXPECT_EQ(unit.BattleAttack(), c.attack) << c.what;
        EXPECT_EQ(unit.BattleSpirit(), c.spirit) << c.what;
    }
}

TEST_F(Unit, ModifiersStayWithinHalfAndWholeOfTheParameter) {
    unit.Params[3] = 300;
    // The return value is the change really made, not the one asked for. With a parameter of 300
    // the modifier may run from -150 to 300, so the next call goes from 300 to -150 and reports
    // -450.
    EXPECT_EQ(unit.AddBattleModifier(TVyrgUnitItem::bmDefense, 500), 300);
    EXPECT_EQ(unit.DefModifier, 300);
    EXPECT_EQ(unit.AddBattleModifier(TVyrgUnitItem::bmDefense, -500), -450);
    EXPECT_EQ(unit.DefModifier, -150);
    // Negating this amount would overflow. The modifier climbs from -150 to its top of 300, and
    // since the call subtracts, that gain of 450 is reported as -450.
    EXPECT_EQ(unit.SubBattleModifier(TVyrgUnitItem::bmDefense, -2147483647 - 1), -450);
    // 7 names no modifier, so nothing changes and 0 comes back.
    EXPECT_EQ(unit.AddBattleModifier(7, 10), 0);
    // A negative parameter (an enemy's database value) bounds the modifier
    // by the same two values, taken in order.
    unit.Params[2] = -10;
    // For -10 the two bounds are 5 and -10, which have to be swapped to make a range of -10 to 5.
    // The next call then travels from 5 to -10, a change of -15.
    EXPECT_EQ(unit.AddBattleModifier(TVyrgUnitItem::bmAttack, 100), 5);
    EXPECT_EQ(unit.AddBattleModifier(TVyrgUnitItem::bmAttack, -100), -15);
    EXPECT_EQ(unit.AtkModifier, -10);
}

TEST_F(Unit, AConditionFarBelowTheStrongestGivesWay) {
    Condition(1, 100);  // death, never added here
    Condition(2, 31);
    Condition(3, 20);
    Condition(4, 40);
    Condition(5, 30);
    // The margin is 10: a condition goes when its priority is at most the strongest one's less 10.
    // Under 31 the limit is 21, so 20 goes and 30 stays; once 40 arrives the limit is 30, so 30
    // goes and 31 stays.
    unit.AddCondition(2);
    unit.AddCondition(3);
    EXPECT_FALSE(unit.HasCondition(3)) << "priority 20 under 31 is removed at once";
    unit.AddCondition(5);
    EXPECT_TRUE(unit.HasCondition(5));
    unit.AddCondition(4);
    EXPECT_TRUE(unit.HasCondition(4));
    EXPECT_FALSE(unit.HasCondition(5)) << "30 is at most 40 - 10";
    EXPECT_TRUE(unit.HasCondition(2));
    EXPECT_EQ(unit.TopCondition(), 4);
    unit.RankConditions();
    // The ranking runs from the highest priority down, with 0 in the unused places.
    EXPECT_EQ(unit.TopConditions, (std::array<int32_t, 5>{4, 2, 0, 0, 0}));
}

TEST_F(Unit, HpChangesAndTheirPopups) {
    unit.Hp = 5;
    // With false the blow may not kill: 5 HP stop at 1, and the 4 really lost are returned, not
    // the 9 asked for.
    EXPECT_EQ(unit.Damage(9, false), 4);
    EXPECT_EQ(unit.Hp, 1);
    EXPECT_EQ(unit.PopupTimer, 127);
    EXPECT_EQ(unit.Heal(20), 20);
    EXPECT_EQ(unit.Hp, 21);
    EXPECT_EQ(unit.PopupTimer, 131);
    Condition(1);
    // With true the blow may kill. The 21 HP left are returned, and reaching 0 brings condition 1,
    // which is death.
    EXPECT_EQ(unit.Damage(50, true), 21);
    EXPECT_TRUE(unit.HasCondition(1));
    unit.PopupTimer = 0;
    EXPECT_EQ(unit.Heal(10), 0);
    EXPECT_EQ(unit.PopupTimer, 0) << "a dead battler shows no popup";
    // Taking death away also gives 1 HP back, so a living battler never stands at 0 here.
    unit.RemoveCondition(1);
    EXPECT_EQ(unit.Hp, 1);
    // Amounts of any size stay within 0..MaxHp.
    EXPECT_EQ(unit.Heal(2147483647), 99);
    // A negative damage does nothing; negating it into a healing would overflow at this value.
    EXPECT_EQ(unit.Damage(-2147483647 - 1, false), 0);
    EXPECT_EQ(unit.Hp, 100);
}

TEST_F(Unit, PopupsTakeTheSystemColoursWhenDrawn) {
    unit.Hp = 50;
    unit.Damage(3, false);
    TVyrSystemGraphic& graphic = VyrgSystem->Graphic();
    // The colour changes after Damage has set up the popup, so a palette copied at that moment
    // would still show the old one.
    graphic.System.Palette[9] = TPaletteEntry{1, 2, 3, 0};
    TNimbraBoard board;
    board.SetSize(320, 240);
    unit.PopupTimer = 64;
    unit.DrawPopup(board, 0, 0);
    EXPECT_EQ(unit.PopupSheet.Palette[9].Red, 1);
    EXPECT_EQ(unit.PopupSheet.Palette[9].Blue, 3);
}

TEST_F(Unit, FlashWithNegativeFramesFadesAtOnce) {
    unit.SetFlash(31, 0, 0, 20, -5);
    // A negative length is stored as 0, and the first update then drops the strength straight to 0
    // without dividing by it.
    EXPECT_EQ(unit.FlashFrames, 0);
    unit.UpdateFlashShake();
    EXPECT_EQ(unit.FlashStrength, 0);
    unit.SetFlash(31, 0, 0, 20, 3);
    unit.UpdateFlashShake();
    // Each update takes off the strength divided by the frames left: 20 over 3 frames leaves about
    // 13.33 after the first.
    EXPECT_DOUBLE_EQ(unit.FlashStrength, 20 - 20.0 / 3);
}

TEST_F(Unit, AttributeFactorOfPhysicalAndMagicalRates) {
    struct Case {
        int32_t physical, magical;  // rates at rank C; 0 leaves the kind out
        int32_t damage;             // of a skill with base effect Base
        int32_t base = 100;
    };
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1, kHuge = 1000000000;
    // Two positive rates multiply: 200 and 50 percent make 100. With a negative one they do not,
    // as 200 and -100 give -100, not -200. In the largest rows the product of both rates and the
    // base passes even 64 bits, so it has to be bounded along the way, not just at the end.
    const Case cases[] = {
        {200, 0, 200}, {0, 50, 50}, {200, 50, 100}, {200, -100, -100}, {0, 0, 100},
        // Rates of any size: the result saturates to 32 bits.
        {kHuge, kHuge, kMax, kMax}, {kHuge, 0, kMax, kMax}, {0, kHuge, kMax, kMax},
        {kHuge, -kHuge, kMin, kMax}, {kMax, kMax, kMax, kMax}, {kHuge, 1, kMax, 2000000000},
    };
    for (const Case& c : cases) {
        db->Attrib->Clear();
        TVyrSkillItem& s = Skill(1);
        s.BaseEffect = c.base;
        // Without influence or variance the result is the base times the attribute factor, so the
        // expected numbers are exact.
        s.SpiritInfluence = 0;
        s.Variance = 0;
        s.Scope = 2;
        s.AttributeCount = 0;
        // The skill's set is emptied for each case, or a flag set earlier would bring back a kind
        // this case leaves out.
        s.AttributeSet.clear();
        Attribute(1, 0, c.physical);
        Attribute(2, 1, c.magical);
        if (c.physical) SetFlag(s, s.AttributeSet, s.AttributeCount, 1);
        if (c.magical) SetFlag(s, s.AttributeSet, s.AttributeCount, 2);
        // A negative factor can take the result below 0 after the floor.
        EXPECT_EQ(unit.SkillEffect(1, unit), c.damage) << c.physical << " " << c.magical;
    }
}

TEST_F(Unit, SkillEffectBoundsAndVariance) {
    TVyrSkillItem& s = Skill(1);
    s.BaseEffect = 100;
    s.SpiritInfluence = 0;
    s.Variance = 4;
    int32_t low = 1000, high = 0;
    // A variance of 4 spreads the effect by 20 percent either way, 80 to 120 on a base of 100. The
    // many seeds are there so that both ends are really reached, which proves the range is neither
    // narrower nor wider.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        RandSeed = seed * 2654435761u;
        const int32_t e = unit.SkillEffect(1, unit);
        low = std::min(low, e);
        high = std::max(high, e);
    }
    EXPECT_EQ(low, 80);
    EXPECT_EQ(high, 120);
    // Defence never takes an effect below 0; huge rates saturate instead of wrapping.
    s.Variance = 0;
    s.BaseEffect = 0;
    s.AttackInfluence = 10;
    TFakeBattler wall;
    wall.Clear();
    wall.Params[3] = 999;
    EXPECT_EQ(unit.SkillEffect(1, wall), 0);
    s.BaseEffect = 2147483647;
    s.SpiritInfluence = 2147483647;
    unit.Params[4] = 9999;
    EXPECT_EQ(unit.SkillEffect(1, unit), 2147483647);
}

TEST_F(Unit, SkillUseByScene) {
    TVyrSkillItem& s = Skill(1);
    s.SpCost = 5;
    // Kind 0 is a normal skill and 3 a switch skill; scope 0 aims at an enemy and 3 at an ally.
    // The rows differ from a neighbour in few fields, so a wrong answer points to the condition
    // that failed.
    struct Case {
        uint8_t scene, kind, scope, affectsHp, usableInBattle;
        int32_t sp;
        bool usable;
    };
    const Case cases[] = {
        {TVyrgSystem::sceneBattle, 0, 0, 0, 0, 5, true},
        {TVyrgSystem::sceneBattle, 0, 0, 0, 0, 4, false},  // too little SP
        {TVyrgSystem::sceneBattle, 3, 0, 0, 0, 5, false},  // switch not usable in battle
        {TVyrgSystem::sceneBattle, 3, 0, 0, 1, 5, true},
        {TVyrgSystem::sceneMenu, 0, 0, 1, 0, 5, false},    // at an enemy
        {TVyrgSystem::sceneMenu, 0, 3, 1, 0, 5, true},     // healing an ally
        {TVyrgSystem::sceneMenu, 0, 3, 0, 0, 5, false},    // changing nothing
        {TVyrgSystem::sceneMap, 0, 3, 1, 0, 5, false},
    };
    for (const Case& c : cases) {
        Scene(c.scene);
        s.Kind = c.kind;
        s.Scope = c.scope;
        s.AffectsHp = c.affectsHp;
        s.UsableInBattle = c.usableInBattle;
        unit.Params[1] = unit.Sp = c.sp;
        EXPECT_EQ(unit.CanUseSkill(1), c.usable) << int(c.scene) << " kind " << int(c.kind) << " scope " << int(c.scope);
    }
    EXPECT_FALSE(unit.CanUseSkill(0));
    // A physical limit of 0 forbids every skill.
    Scene(TVyrgSystem::sceneBattle);
    // The last row left 5 SP, which covers the cost, so the refusal comes from the condition and
    // not from the SP.
    s.Kind = 0;
    Condition(2).LimitPhysicalSkills = 1;
    unit.AddCondition(2);
    EXPECT_FALSE(unit.CanUseSkill(1));
}

TEST_F(Unit, TurnsAndAttributeShifts) {
    // An interval of 0 matches the start turn alone, here 3. Otherwise the match repeats from the
    // start on: 2 and 1 give turns 1, 3 and 5, and turn 0 is too early.
    const std::pair<int32_t, int32_t> checks[] = {{0, 3}, {2, 1}};
    for (auto [interval, start] : checks) {
        std::vector<int32_t> hits;
        for (int32_t t = 0; t <= 6; ++t) {
            unit.Turns = t;
            if (unit.TurnMatches(interval, start)) hits.push_back(t);
        }
        const std::vector<int32_t> expected = interval == 0 ? std::vector<int32_t>{3} : std::vector<int32_t>{1, 3, 5};
        EXPECT_EQ(hits, expected);
    }
    unit.Turns = 0;
    // The distance from this start to turn 0 is 2147483648, one more than 32 signed bits hold, and
    // dividing the lowest integer by -1 traps on common processors.
    EXPECT_TRUE(unit.TurnMatches(-1, -2147483647 - 1)) << "every turn, without a trap";
    Attribute(1, 0, 100);
    // An attribute can be shifted down one step and no further: the second call returns false and
    // the rank stays at 1.
    EXPECT_TRUE(unit.ShiftAttributeDown(1));
    EXPECT_FALSE(unit.ShiftAttributeDown(1));
    EXPECT_EQ(unit.EffectiveAttributeRank(1), 1);
    EXPECT_FALSE(unit.ShiftAttributeDown(9)) << "outside the table";
}

}  // namespace
