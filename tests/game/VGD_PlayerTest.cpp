/*
 * Covers the actors of TVyrgPlayer in two groups: their link to the database records, and their
 * behaviour in a running game. The second group describes fighters, items and skills in the
 * database first, then calls MakeSave, which sets up the actors and the party the tests work on.
 * Values taken over when an actor is created, such as initial equipment, must therefore be set
 * before MakeSave, while curves and rates are read from the record at each call and may change
 * later. Battle tests also point global variables at the fixture's fake battle or troop.
 */
#include "VORN_RT/game/VGD_Player.h"

#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/platform/core/Random.h"
#include "game/BattlerWorld.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"

namespace {

class Actors : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        TVyrPlayerItem& hero = Hero(2, 50, 8, 30);
        hero.Title = "Scout";
        hero.CharSheet = "Walkers";
        hero.CharIndex = 3;
        hero.Transparent = 1;
        hero.FaceSheet = "Faces";
        hero.FaceIndex = 5;
        hero.InitialLevel = 4;
        hero.SetInitialEquipment(2, 9);
        TVyrItemItem& armour = *db->Item->GetOrCreate(9);
        armour.Kind = 3;
        armour.Agility = 5;
        armour.ArmorBlocksTerrainDamage = 1;
        // The constructor copies the starting values out of the records, so it has to run after
        // they are complete.
        actors = std::make_unique<TVyrgPlayer>();
    }
    std::unique_ptr<TVyrgPlayer> actors;
};

TEST_F(Actors, OneActorPerHeroFollowingItsDatabaseRecord) {
    ASSERT_EQ(actors->Count(), 2);
    const TVyrgPlayerItem& a = actors->ItemById(2);
    EXPECT_EQ(a.GetName(), "Hero2");
    EXPECT_EQ(a.GetTitle(), "Scout");
    EXPECT_EQ(a.GetCharsetName(), "Walkers");
    EXPECT_EQ(a.GetCharsetIndex(), 3);
    EXPECT_EQ(a.GetCharsetTransparency(), 3);
    EXPECT_EQ(a.GetFaceName(), "Faces");
    EXPECT_EQ(a.GetFaceIndex(), 5);
    EXPECT_EQ(a.GetLevel(), 4);
    EXPECT_EQ(a.Hp, 50);
    EXPECT_EQ(a.Sp, 8);
    EXPECT_EQ(a.EquipmentAt(2), 9);
    // EquipmentAt answers 0 for slot 5, an index that CanEquip refuses with an assertion.
    EXPECT_EQ(a.EquipmentAt(5), 0);
    EXPECT_EQ(a.BattleAgility(), 35);
    EXPECT_TRUE(a.ArmorBlocksTerrainDamage());
    EXPECT_FALSE(actors->ItemById(1).ArmorBlocksTerrainDamage());
    ExpectLookupMessage([&] { actors->ItemById(3); }, "Event script referenced a hero that does not exist.");
    ExpectLookupMessage([&] { actors->ItemByIndex(2); }, "Event script referenced a hero that does not exist.");
}

TEST_F(Actors, OverridesAndTheirRoundTrip) {
    TVyrgPlayerItem& a = actors->ItemById(2);
    a.SetName("Hero2");  // the database's name: it keeps following it
    // Storing a marker instead of the equal name means a later change to the record still shows
    // through.
    EXPECT_EQ(a.ActorName, TVyrgPlayerItem::kFollowDataBase);
    a.SetName("Vel");
    a.SetCharset("Walkers", 3, true);  // the database's graphic
    EXPECT_TRUE(a.CharsetName.empty());
    a.SetCharset("Other", 1, false);
    a.SetFace("Portraits", 2);
    db->Player->Find(2)->Name = "Renamed";
    EXPECT_EQ(a.GetName(), "Vel");
    EXPECT_EQ(a.GetCharsetTransparency(), 0);

    TVyrgPlayer copy;
    LoadBytes(copy, SaveBytes(*actors));
    const TVyrgPlayerItem& b = copy.ItemById(2);
    EXPECT_EQ(b.GetName(), "Vel");
    EXPECT_EQ(b.GetCharsetName(), "Other");
    EXPECT_EQ(b.GetFaceName(), "Portraits");
    EXPECT_EQ(b.GetFaceIndex(), 2);
    EXPECT_EQ(b.GetLevel(), 4);

    // A save with fewer actors than heroes still gets one for each.
    LoadBytes(copy, ChunkBuilder().Int(0));
    // Loading adds the actors that the empty list left out, so lookups by hero id keep working.
    EXPECT_EQ(copy.Count(), 2);
}

TEST_F(Actors, DamageAndHealing) {
    TVyrgPlayerItem& a = actors->ItemById(2);
    const struct {
        int32_t hp, amount;
        bool heal, mayDie;
        int32_t result, after;
    } cases[] = {
        {5, 9, false, false, 4, 1},   {5, 9, false, true, 5, 0},      {50, -20, false, false, 0, 50},
        {0, 10, false, true, 0, 0},   {0, 10, true, false, 0, 0},     {10, 100, true, false, 40, 50},
        {10, -2147483647 - 1, true, false, -9, 1}, {10, -2147483647 - 1, false, false, -40, 50},
    };
    for (const auto& c : cases) {
        a.Hp = c.hp;
        // A negative amount reverses the call but keeps its limits: the lowest 32-bit value as
        // damage lifts 10 HP to the maximum of 50 and returns -40, and as healing it stops at 1 HP
        // and returns -9. An actor at 0 HP is changed by neither call.
        const int32_t result = c.heal ? a.Heal(c.amount) : a.Damage(c.amount, c.mayDie);
        EXPECT_EQ(result, c.result) << c.hp << " " << c.amount;
        EXPECT_EQ(a.Hp, c.after) << c.hp << " " << c.amount;
    }
}


// Gives two party members with 100 HP and 20 SP each; fighter 1 has attack 200, fighter 2 only 10,
// and both have defence 0. The game's global message pool points at the fixture's own pool, so
// tests can read the lines a call produces.
class Player : public BattlerTest {
protected:
    void SetUp() override {
        BattlerTest::SetUp();
        Fighter(1, {100, 20, 200, 0, 10, 10});
        Fighter(2, {100, 20, 10, 0, 10, 10});
        StartingParty({1, 2});
        VyrMessagePool = &pool;
    }
    void TearDown() override {
        // The global must be cleared before the fixture and its pool are destroyed, or it would be
        // left dangling.
        VyrMessagePool = nullptr;
        BattlerTest::TearDown();
    }
    // Empties the pool in the order the lines were added, so a second call returns only what came
    // after the first.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        while (pool.Count() > 0) lines.push_back(pool.PopFirst());
        return lines;
    }
    TVyrMessagePool pool;
};

TEST_F(Player, ExperienceCurveAndMaximumLevel) {
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    // Reaching level L costs 300 x L on top of the level before: 600, then 900, then 1200. Level
    // 99 adds up to 300 x 4949 = 1484700.
    const std::pair<int32_t, int32_t> table[] = {{1, 0}, {2, 600}, {3, 1500}, {4, 2700}, {5, 4200}, {99, 1484700}};
    for (auto [level, exp] : table) EXPECT_EQ(a.ExpForLevel(level), exp) << level;
    EXPECT_EQ(a.MaxLevel(), 99);
    db->Player->Find(1)->ExpB = 5000;
    // With the steeper slope level 63 costs 9783600, but level 64 would cost 10098900, more than
    // the 9999999 an actor can hold.
    EXPECT_EQ(a.MaxLevel(), 63);
    EXPECT_EQ(a.ExpForLevel(2147483647), 10000000);
    // The cap counts from the first step: a curve above it there is capped even
    // when a steep negative slope brings the last step back below.
    db->Player->Find(1)->ExpA = 6000000;
    db->Player->Find(1)->ExpB = -1000000;
    EXPECT_EQ(a.ExpForLevel(3), 10000000);
    db->Player->Find(1)->MaxLevel = 500;
    // A curve this flat never reaches the experience limit, so only the level cap of 99 can decide
    // the result.
    db->Player->Find(1)->ExpA = 1;
    db->Player->Find(1)->ExpB = 0;
    EXPECT_EQ(a.MaxLevel(), 99) << "a maximum above 99 counts as 99";
}

TEST_F(Player, GainExpRaisesStepByStepWithItsLines) {
    TVyrPlayerItem& hero = *db->Player->Find(1);
    // Level 2 teaches skill 1 and level 3 teaches skill 2, so a gain that skips over level 2 must
    // still teach both.
    for (auto [level, skill] : {std::pair{2, 1}, std::pair{3, 2}}) {
        TVyrLearningItem& row = *hero.Learning.GetOrCreate(level);
        row.Level = level;
        row.Skill = skill;
        Skill(skill).Name = "Skill" + std::to_string(skill);
    }
    db->Vocabulary->Level = "Lv";
    db->Vocabulary->LevelUp = " up!";
    db->Vocabulary->SkillLearned = " learned";
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    // 1500 is exactly the threshold of level 3, so meeting a threshold is enough and two levels
    // are gained in one call.
    a.GainExp(1500, true);
    EXPECT_EQ(a.Level, 3);
    EXPECT_EQ(a.Skills, (std::vector<uint16_t>{1, 2}));
    // Two levels give a single level line, naming the last one, then one line per skill and an
    // empty line. The literal is split after \x01 because the digit 3 would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Hero1  Lv\x01" "3\x01 up!", "Skill1 learned", "Skill2 learned", ""}));
    // Adding the largest 32-bit value to 1500 must stop at the limit rather than overflow.
    a.GainExp(2147483647, false);
    EXPECT_EQ(a.Exp, 9999999);
    EXPECT_EQ(a.Level, 99);
    a.LowerLevel(98);
    EXPECT_EQ(a.Level, 1);
    // Falling to level 1 takes the experience back to that level's threshold, which is 0.
    EXPECT_EQ(a.Exp, 0);
    EXPECT_EQ(a.Skills.size(), 2u) << "losing levels forgets nothing";
    a.RaiseLevel(2147483647, false);
    EXPECT_EQ(a.Level, 99);
}

TEST_F(Player, ChangeClassMatrixWithClassZero) {
    TVyrJobItem& job = *db->Job->GetOrCreate(1);
    // The class gives 300 HP at each level where the hero's own curve gives 100, so MaxHp shows
    // which curve is in use.
    for (int32_t level = 1; level <= 99; ++level) {
        job.SetParam(0, level, 300);
        job.SetParam(2, level, 50 + level);
    }
    // The class teaches skill 3 and the hero's own list skill 4, both at level 1, so the resulting
    // list shows which source was used.
    TVyrLearningItem& row = *job.Learning.GetOrCreate(1);
    row.Level = 1;
    row.Skill = 3;
    Skill(3);
    TVyrLearningItem& own = *db->Player->Find(1)->Learning.GetOrCreate(1);
    own.Level = 1;
    own.Skill = 4;
    Skill(4);
    MakeSave();
    struct Case {
        int32_t cls;
        bool stay;
        // Skill mode 0 keeps the list, 1 replaces it and 2 joins both. Stat mode 0 keeps the
        // values, so the first case stays at 100 HP although the new class has 300.
        int32_t skillMode, statMode;
        std::vector<uint16_t> skills;
        int32_t maxHp;
    };
    const Case cases[] = {
        {1, false, 0, 0, {4}, 100},     // skills and values as before
        {1, false, 1, 3, {3}, 300},     // the class's skills and curves
        {1, true, 2, 3, {3, 4}, 300},   // union, level 1
        {0, false, 1, 3, {4}, 100},     // no class: the hero's list and curves
        {0, true, 1, 2, {4}, 100},      // no class at level 1: no lookup of class 0
    };
    for (const Case& c : cases) {
        TVyrgPlayerItem& a = Actor(1);
        a.Clear();
        a.StoredClassId = c.cls == 0 ? 1 : 0;  // so the change is to another class
        // Clear puts the actor at level 1, and four more make 5, the level expected wherever the
        // change does not reset it to 1.
        a.RaiseLevel(4, false);
        a.ChangeClass(c.cls, c.stay, c.skillMode, c.statMode, false);
        EXPECT_EQ(a.Skills, c.skills) << c.cls << " " << c.stay << " " << c.skillMode;
        EXPECT_EQ(a.MaxHp(), c.maxHp) << c.cls << " " << c.statMode;
        EXPECT_EQ(a.Level, c.stay ? 1 : 5);
        // The maximum may drop with the change, yet a living actor must not end up at 0 HP.
        EXPECT_GE(a.Hp, 1);
    }
    // A class the table lacks raises and leaves the actor as it was.
    TVyrgPlayerItem& a = Actor(1);
    // Kept to show that the class lookup fails before anything is written to the actor.
    const int32_t stored = a.StoredClassId;
    ExpectLookupMessage([&] { a.ChangeClass(7, false, 0, 0, false); },
                        "Event script referenced a job class that does not exist.");
    EXPECT_EQ(a.StoredClassId, stored);
}

TEST_F(Player, TwoHandedWeaponsAndTheShield) {
    TVyrItemItem& axe = Item(1, 1);
    axe.TwoHanded = 1;
    Item(2, 2);  // shield
    TVyrItemItem& cursed = Item(3, 1);
    cursed.TwoHanded = 1;
    cursed.Cursed = 1;
    MakeSave();
    TVyrgPartyInfo& party = *VyrgPartyInfo;
    // Equipping takes items out of the party's bag and removing puts them back, so the bag needs
    // them first.
    party.GainItem(1, 1);
    party.GainItem(2, 2);
    party.GainItem(3, 1);
    TVyrgPlayerItem& a = Actor(1);
    a.Equip(0, 1);
    a.Equip(1, 2);
    EXPECT_EQ(a.EquipmentAt(1), 2);
    EXPECT_EQ(a.EquipmentAt(0), 0) << "the two-handed weapon comes off";
    // The axe left the bag when it was equipped and has returned, so taking it off for the shield
    // loses nothing.
    EXPECT_EQ(party.ItemCount(1), 1);
    a.Equip(0, 3);
    EXPECT_EQ(a.EquipmentAt(0), 3);
    a.Unequip(1);
    a.Equip(1, 2);
    // The curse keeps the weapon in hand, so the newcomer gives way here, the reverse of the axe
    // above.
    EXPECT_EQ(a.EquipmentAt(1), 0) << "a cursed two-handed weapon refuses the shield";
    EXPECT_EQ(a.EquipmentAt(0), 3);
    a.TwoWeapons = 1;
    EXPECT_FALSE(a.CanEquip(1, 2)) << "two weapons: no shield in the second hand";
    // With two weapons slot 1 takes a weapon, even the two-handed axe, in place of a shield.
    EXPECT_TRUE(a.CanEquip(1, 1));
    EXPECT_THROW(a.CanEquip(5, 1), EVyrAssertion);
}

TEST_F(Player, RestoredEquipmentKeepsAPairTheTwoHandedRuleWouldSplit) {
    TVyrItemItem& axe = Item(1, 1);
    axe.TwoHanded = 1;
    Item(2, 2);  // shield
    Item(3, 3);  // armour
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    // What a loaded save's raw slots can hold.
    a.Equipment[0] = 1;
    // Writing the array directly passes by the rule that Equip applies, which would never leave a
    // two-handed weapon and a shield together.
    a.Equipment[1] = 2;
    const auto saved = a.EquipmentSnapshot();
    a.SetEquipmentRaw(2, 3);
    a.SetEquipmentRaw(1, 0);
    // Slots 0 to 2 go from 1, 2, 0 to 1, 0, 3 and must come back as 1, 2, 0. Restoring through the
    // normal equip rules would drop the shield or the axe.
    a.RestoreEquipment(saved);
    EXPECT_EQ(a.EquipmentAt(0), 1);
    EXPECT_EQ(a.EquipmentAt(1), 2);
    EXPECT_EQ(a.EquipmentAt(2), 0);
}

TEST_F(Player, ClearLeavesTheDatabaseAsLoaded) {
    TVyrItemItem& axe = Item(1, 1);
    axe.TwoHanded = 1;
    Item(2, 2);
    db->Player->Find(1)->SetInitialEquipment(0, 1);
    // The record asks for a two-handed weapon and a shield together. The new actor keeps only the
    // weapon, and that correction must not be written back to the shared record.
    db->Player->Find(1)->SetInitialEquipment(1, 2);
    MakeSave();
    EXPECT_EQ(Actor(1).EquipmentAt(0), 1);
    EXPECT_EQ(Actor(1).EquipmentAt(1), 0);
    EXPECT_EQ(db->Player->Find(1)->GetInitialEquipment(1), 2);
}

TEST_F(Player, CriticalRateWithoutADivisionByZero) {
    MakeSave();
    // The rate means one hit in so many: 30 gives 100 / 30, about 3.33 percent. Zero and negative
    // rates give 0 instead of a division.
    const std::pair<int32_t, double> table[] = {{30, 100.0 / 30}, {0, 0}, {-4, 0}};
    for (auto [rate, percent] : table) {
        db->Player->Find(1)->CriticalRate = rate;
        EXPECT_DOUBLE_EQ(Actor(1).CriticalRate(), percent) << rate;
    }
}

TEST_F(Player, AttackDamageByBattleConditionAndRow) {
    MakeSave();
    VyrgBattleContext = &battle;
    struct Case {
        int32_t condition, attackerRow, targetRow, damage;
    };
    // Attack 200 against defence 0: 100 before the rows.
    const Case cases[] = {{0, 0, 0, 125}, {0, 0, 1, 93}, {0, 1, 1, 75}, {1, 0, 0, 125}, {2, 1, 0, 93},
                          {2, 0, 1, 100}, {3, 1, 1, 93}, {4, 0, 1, 100}};
    // An attacker counted in front adds a quarter and a target counted at the back takes a quarter
    // off, with the fraction cut: 100 becomes 125, then 93. Condition 2 counts the rows the other
    // way round, so a front attacker against a back target deals 100 there but 93 under condition
    // 0.
    for (const Case& c : cases) {
        battle.Condition = c.condition;
        Actor(1).Row = c.attackerRow;
        Actor(2).Row = c.targetRow;
        EXPECT_EQ(Actor(1).AttackDamage(Actor(2)), c.damage) << c.condition << c.attackerRow << c.targetRow;
        EXPECT_EQ(Actor(1).HandAttackDamage(Actor(2)), c.damage);
    }
    Actor(2).Row = 0;
    battle.Condition = 4;
    // The defence now outweighs the attack, and the result must stop at 0, since negative damage
    // would heal the target.
    db->Player->Find(2)->SetParam(3, 1, 999);
    EXPECT_EQ(Actor(1).AttackDamage(Actor(2)), 0) << "defence above the attack";
}

TEST_F(Player, BattleSetupGaugesAndRows) {
    Item(1, 1).WeaponGivesInitiative = 1;
    // The battle graphics read the weapon's look for the hero who holds it.
    TVyrItemItem::ResetBattlerAnimations(Item(1, 1).BattlerAnimations, 2);
    MakeSave();
    VyrgBattleContext = &battle;
    // Only actor 2 holds the initiative weapon, so the two gauges differ exactly where that weapon
    // matters.
    Actor(2).SetEquipmentRaw(0, 1);
    struct Case {
        int32_t condition;
        bool firstStrike;
        int32_t gauge1, gauge2;
    };
    // A full gauge is 300000. In condition 0 an actor starts at half unless it holds the weapon or
    // the party strikes first; conditions 1 and 3 fill both gauges, and 2 and 4 empty both, weapon
    // or not.
    const Case cases[] = {{0, false, 150000, 300000}, {0, true, 300000, 300000}, {1, false, 300000, 300000},
                          {2, false, 0, 0},           {3, false, 300000, 300000}, {4, false, 0, 0}};
    for (const Case& c : cases) {
        battle.Condition = c.condition;
        battle.FirstStrike = c.firstStrike;
        VyrgPlayer->BattleSetup();
        EXPECT_EQ(Actor(1).Gauge, c.gauge1) << c.condition;
        EXPECT_EQ(Actor(2).Gauge, c.gauge2) << c.condition;
        // Only condition 3 splits the party, putting the second actor on the other side.
        EXPECT_EQ(Actor(2).Side, c.condition == 3 ? 1 : 0);
        EXPECT_TRUE(Actor(1).BattlePrepared);
    }
    // Only incapacitated members in the front row: everybody to the front.
    TVyrStatusItem& sleep = Condition(1);
    sleep.ActionRestriction = 1;
    Actor(1).SetConditionTurns(1, 1);
    Actor(2).Row = 1;
    VyrgPlayer->BattleSetup();
    // With actor 1 unable to act, actor 2 was the only one left to fight and stood at the back, so
    // the setup moves it forward.
    EXPECT_EQ(Actor(2).Row, 0);
    EXPECT_EQ(Actor(1).HomeX, 220 - 24);
}

TEST_F(Player, SaveChunksRoundTrip) {
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    // The conditions and the skill need database records, since the saved actor refers to them by
    // id.
    Condition(1);
    Condition(2);
    Skill(7);
    a.SetName("Ada");
    a.Level = 7;
    a.Exp = 1234;
    a.AgiBonus = -3;
    a.LearnSkill(7);
    a.SetConditionTurns(2, 4);
    a.StoredClassId = 0;
    a.Row = 1;
    a.EditBattleCommands(0, false);
    const std::vector<uint8_t> bytes = SaveBytes(a);
    TVyrgPlayerItem& b = Actor(2);
    // The target is a different actor given the saved one's id, so values that match afterwards
    // must come from the bytes.
    b.Id = 1;
    LoadBytes(b, bytes);
    EXPECT_EQ(b.ActorName, "Ada");
    EXPECT_EQ(b.Level, 7);
    EXPECT_EQ(b.Exp, 1234);
    EXPECT_EQ(b.AgiBonus, -3);
    EXPECT_EQ(b.Skills, (std::vector<uint16_t>{7}));
    EXPECT_EQ(b.GetConditionTurns(2), 4);
    EXPECT_EQ(b.StoredClassId, 0);
    EXPECT_EQ(b.Row, 1);
    // Clearing the commands leaves 0 in the first place and -1 behind it, and this edited list
    // must come back instead of the database's default.
    EXPECT_EQ(b.BattleCommand(0), 0);
    EXPECT_EQ(b.BattleCommand(1), -1);
    for (int32_t id : ChunkIds(bytes)) EXPECT_TRUE(id >= 1 && id <= 96) << id;
    // A damaged save: the level back to 1..99, counts cut to their blocks.
    a.Level = 5000;
    std::vector<uint8_t> damaged = SaveBytes(a);
    LoadBytes(b, damaged);
    EXPECT_EQ(b.Level, 99);
}

// HP and SP from a damaged save, or one written before the database lowered
// the curve, load within 0..maximum; damage, healing and the party's
// exhaustion then work on them as on any other.
TEST_F(Player, DamagedHpAndSpLoadWithinTheirMaxima) {
    MakeSave();
    const struct {
        int32_t hp, sp;
        int32_t loadedHp, loadedSp;
    } cases[] = {
        {-2147483647 - 1, -2147483647 - 1, 0, 0},
        {2147483647, 2147483647, 100, 20},
        {101, 21, 100, 20},
        {-1, -5, 0, 0},
        {40, 7, 40, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " " << c.sp);
        TVyrgPlayerItem& a = Actor(1);
        // Chunks 71 and 72 hold HP and SP. The maxima are the fighter's 100 and 20, so 101 and 21
        // are the first values to be cut, and negative ones become 0.
        LoadBytes(a, ChunkBuilder().IntChunk(71, c.hp).IntChunk(72, c.sp).End());
        EXPECT_EQ(a.Hp, c.loadedHp);
        EXPECT_EQ(a.Sp, c.loadedSp);
        // The percentage is worked out from HP and SP, so values outside their range would push it
        // outside 0 to 100.
        const int32_t exhaustion = VyrgPartyInfo->Exhaustion();
        EXPECT_GE(exhaustion, 0);
        EXPECT_LE(exhaustion, 100);
        a.Damage(10, false);
        a.Heal(10);
        a.LoseSp(3);
        a.GainSp(3);
        EXPECT_GE(a.Hp, 0);
        EXPECT_LE(a.Hp, a.MaxHp());
    }
}

TEST_F(Player, AutoChoiceAgainstAFakeTroop) {
    TVyrSkillItem& heal = Skill(1);
    heal.Scope = 3;
    heal.AffectsHp = 1;
    heal.BaseEffect = 50;
    // Without variance or spirit influence the skill heals a fixed 50, which keeps the later
    // choice from depending on chance.
    heal.Variance = 0;
    heal.SpiritInfluence = 0;
    MakeSave();
    Scene(TVyrgSystem::sceneBattle);
    VyrgTroopView = &troop;
    troop.Add(500);
    troop.Add(40);
    TVyrgPlayerItem& a = Actor(1);
    a.Sp = 20;
    // Confused: attacks an enemy at random.
    Condition(1, 10);
    TVyrStatusItem& confusion = Condition(2, 10);
    confusion.ActionRestriction = 2;
    a.SetConditionTurns(2, 1);
    // A fixed seed makes the random target repeatable; the check asks only for one of the two
    // enemies, not for a particular one.
    RandSeed = 7;
    a.DecideAutoAction();
    EXPECT_EQ(a.Action.Kind, TVyrgUnitActItem::akBasic);
    EXPECT_EQ(a.Action.TargetKind, TVyrgUnitActItem::tkOneEnemy);
    EXPECT_LT(a.Action.TargetIndex, 2);
    // The confusion has to end first, as it would otherwise force another random attack.
    a.SetConditionTurns(2, 0);
    // No skill: the attack on the enemy it nearly finishes.
    a.DecideAutoAction();
    EXPECT_EQ(a.Action.Kind, TVyrgUnitActItem::akBasic);
    // Enemy 1 has 40 HP left against the 500 of enemy 0.
    EXPECT_EQ(a.Action.TargetIndex, 1);
    // With no enemy standing, healing the most hurt member is the choice.
    a.LearnSkill(1);
    troop.Enemies[0]->Hp = troop.Enemies[1]->Hp = 0;
    // Actor 2 lacks 90 of its 100 HP and actor 1 lacks none, so the heal goes to index 1, the
    // second place in the party.
    Actor(2).Hp = 10;
    RandSeed = 7;
    a.DecideAutoAction();
    EXPECT_EQ(a.Action.Kind, TVyrgUnitActItem::akSkill);
    EXPECT_EQ(a.Action.SkillId, 1);
    EXPECT_EQ(a.Action.TargetKind, TVyrgUnitActItem::tkOneMember);
    EXPECT_EQ(a.Action.TargetIndex, 1);
}

TEST_F(Player, ArmourConditionsSurviveTheBattleReset) {
    TVyrStatusItem& shield = Condition(1);
    shield.Persistence = 0;  // lasts only in battles
    TVyrStatusItem& daze = Condition(2);
    daze.Persistence = 0;
    TVyrItemItem& ring = Item(1, 5);
    ring.ConditionMode = 1;
    // Marks condition 1 in the ring's set, so the ring is the source of that condition while it is
    // worn.
    SetFlag(ring, ring.ConditionSet, ring.ConditionCount, 1);
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    a.SetEquipmentRaw(4, 1);
    Scene(TVyrgSystem::sceneBattle);
    a.ApplyEquipmentConditions();
    a.AddCondition(2);
    // Both conditions last only for a battle, so the reset would drop both; condition 1 stays
    // because the worn ring still imposes it.
    a.BattleReset();
    EXPECT_TRUE(a.HasCondition(1));
    EXPECT_FALSE(a.HasCondition(2));
}

TEST_F(Player, StepEffectsNeverKillOnTheMap) {
    TVyrStatusItem& poison = Condition(1);
    poison.HpEffectKind = 0;
    poison.MapHpInterval = 5;
    poison.MapHpAmount = 30;
    MakeSave();
    TVyrgPlayerItem& a = Actor(1);
    a.SetConditionTurns(1, 1);
    for (int32_t step = 1; step <= 30; ++step) {
        // The effect reads the party's step counter, so it must be advanced before the call.
        VyrgPartyInfo->Steps = step;
        a.StepConditionEffects();
    }
    // The poison takes 30 every fifth step: 100, 70, 40, 10, and at step 20 it stops at 1 instead
    // of going below zero. Steps 25 and 30 change nothing more.
    EXPECT_EQ(a.Hp, 1);
    poison.HpEffectKind = 1;
    // Five is a multiple of the interval, so one call applies the reversed effect once: 1 + 30 =
    // 31.
    VyrgPartyInfo->Steps = 5;
    a.StepConditionEffects();
    EXPECT_EQ(a.Hp, 31);
}

}  // namespace
