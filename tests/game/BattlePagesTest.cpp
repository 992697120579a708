// The troop's battle event pages, chosen by trigger and conditions, and the
// event commands that act on the running battle.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/media/AudioSonvel.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/media/WavePlayer.h"
#include "game/BattleWorld.h"
#include "support/AudioFixtures.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

// The battle's answers to the commands, in the log of the recording battle.
class TCommandedBattle : public TRecordingBattle {
public:
    void UnitEscape(TVyrgUnitItem& battler) override { Note("escape " + Who(battler)); }
    // Notes the name as it stands at the call, so a log entry with the right name shows that the
    // command set it before asking for the load.
    void LoadBackdrop() override { Note("backdrop " + BackdropName); }
    void Abort() override { Note("abort"); }
};

// Two heroes against two enemies of 50 HP, the troop's pages made by each test.
class BattlePages : public BattleWorld {
protected:
    // The base builds the world first, since the party, the group and the condition are put into
    // it. Condition 1 gets an action restriction, which later tests use to make a hero unable to
    // move.
    void SetUp() override {
        BattleWorld::SetUp();
        Party(2);
        Group({{100, 120}, {160, 120}});
        TVyrStatusItem& death = Condition(1, 100);
        death.ActionRestriction = 1;
        death.RecoveryChance = 0;
    }
    void TearDown() override {
        // Runs after every test here, including those that never started the audio.
        SonvelFinalize();
        BattleWorld::TearDown();
    }
    // Starts the battle and makes the recording battle the one the commands talk to. The log is
    // emptied last, so notes from the start do not mix with those of a test. Changes to the
    // database that shape the units, such as a hidden member or a maximum HP, are made before this
    // call.
    void Begin() {
        Start();
        VyrgBattleContext = &battle;
        battle.Log.clear();
    }
    // Makes or reuses a page of the first troop. Its script is one line that sets variable 10 to
    // the page's id, which is how StartNext learns which page ran. The trigger is returned by
    // reference, so a test can change the conditions of the existing page between runs.
    TVyrBattleEventTrigger& Page(int32_t id, uint16_t flags) {
        TVyrBattleEventPageItem& page = *db->MonGroup->ItemAt(0)->Pages.GetOrCreate(id);
        page.Trigger.Flags = flags;
        W().Var(10, W::opSet, id).WriteTo(page);
        return page.Trigger;
    }
    // The page started for Trigger, with the interpreter idle and the flags clear first; 0 for none.
    int32_t Started(int32_t trigger, TVyrgUnitItem* battler) {
        VyrgBattleScripter->Clear();
        return StartNext(trigger, battler);
    }
    // The next page for Trigger after the one running has ended; 0 for none.
    int32_t StartNext(int32_t trigger, TVyrgUnitItem* battler) {
        // Only the frames go; the record of pages already run stays, so a further call finds the
        // next page and not the same one.
        VyrgBattleScripter->Frames->Clear();
        if (!VyrgBattleScripter->StartTriggeredPage(1, trigger, battler)) return 0;
        EXPECT_EQ(VyrgBattleScripter->Frames->Count(), 1);
        // Set to 0 first, so an id left by an earlier page cannot pass for this one. One step is
        // then enough, as the page holds a single line.
        VyrgSystem->SetVariable(10, 0);
        VyrgBattleScripter->ExecuteCommand();
        return VyrgSystem->GetVariable(10);
    }
    // The lines run on the interpreter until it ends (at most 20 steps).
    static void RunOn(TVyrgBaseScripter& interpreter, const TVyrEventScriptList& list) {
        interpreter.StartScript(0, list);
        // The limit turns a script that never ends into a failed check instead of a test that
        // hangs.
        for (int32_t i = 0; i < 20 && interpreter.IsRunning(); ++i) interpreter.ExecuteCommand();
    }
    static void RunOn(TVyrgBaseScripter& interpreter, const W& script) {
        TVyrEventScriptList list;
        script.WriteTo(list);
        RunOn(interpreter, list);
    }
    // The line's parameters exactly these, whatever their count.
    static void SetParams(TVyrEventScriptLine& line, const std::vector<int32_t>& params) {
        // Some commands behave differently when a parameter is missing than when it is present, so
        // the count has to match the list exactly.
        line.SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i) line.SetParam(static_cast<int32_t>(i), params[i]);
    }
    // One line of Code with Params, run on the battle interpreter.
    static void RunLine(int32_t code, const std::vector<int32_t>& params) {
        TVyrEventScriptList list;
        W().Line(code).WriteTo(list);
        // The line is made without parameters and gets the exact list here, before the single step
        // that runs it.
        SetParams(list.GetLine(0), params);
        VyrgBattleScripter->StartScript(0, list);
        VyrgBattleScripter->ExecuteCommand();
    }
    TVyrgMonsterItem& Enemy(int32_t index) { return VyrgMonster->ItemByIndex(index); }
    std::vector<std::string> Log() const {
        std::vector<std::string> log;
        // Cuts each entry after its first space, which removes the word in front of the note. An
        // entry without a space stays whole, because find returns npos and npos + 1 is 0.
        for (const std::string& entry : battle.Log) log.push_back(entry.substr(entry.find(' ') + 1));
        return log;
    }

    // Begin stores its address in the global battle context, so it has to live as long as commands
    // can run.
    TCommandedBattle battle;
};

// Every bit's condition is made to hold; what decides is the trigger's
// requirement and the battler each bit needs or names (hero 1, enemy 0).
TEST_F(BattlePages, PageChoiceByTriggerBitsAndBattler) {
    Begin();
    // Together with the page's default conditions, this makes the switch, variable and last
    // command tests hold, so a refusal comes from the trigger or the battler.
    VyrgSystem->SetSwitch(1, 1);
    VyrgSystem->SetVariable(1, 5);
    Actor(1).LastCommand = 1;
    // Turns bit numbers into a mask: bits 0 and 3 give 1 + 8 = 9.
    auto bits = [](std::initializer_list<int32_t> list) {
        uint16_t flags = 0;
        for (int32_t b : list) flags = static_cast<uint16_t>(flags | (1u << b));
        return flags;
    };
    struct Case {
        // As the rows show, trigger 1 needs one of bits 3 and 7 to 9, trigger 2 one of the other
        // bits, and trigger 3 any of the ten. With no bit set the page never starts. With all ten
        // it cannot start either: bit 7 rules out hero 1 and bit 9 rules out all but hero 1.
        uint16_t Flags;
        // For example "ne" for bit 7 means that the page starts with no battler or with enemy 0,
        // but not with hero 1.
        std::array<const char*, 3> Starts;  // by trigger 1, 2, 3: n no battler, a actor 1, e enemy 0
    } cases[] = {
        {0, {"", "", ""}},
        {bits({0}), {"", "nae", "nae"}},
        {bits({1}), {"", "nae", "nae"}},
        {bits({2}), {"", "nae", "nae"}},
        {bits({4}), {"", "nae", "nae"}},
        {bits({5}), {"", "ae", "ae"}},
        {bits({6}), {"", "ae", "ae"}},
        {bits({3}), {"nae", "", "nae"}},
        {bits({7}), {"ne", "", "ne"}},
        {bits({8}), {"na", "", "na"}},
        {bits({9}), {"a", "", "a"}},
        {bits({0, 3}), {"nae", "nae", "nae"}},
        {bits({5, 7}), {"e", "e", "e"}},
        {bits({6, 8, 9}), {"a", "a", "a"}},
        {0x3FF, {"", "", ""}},
    };
    TVyrBattleEventTrigger& t = Page(1, 0);
    for (const Case& c : cases) {
        t.Flags = c.Flags;
        for (int32_t trigger = 1; trigger <= 3; ++trigger) {
            const std::string expected = c.Starts[static_cast<size_t>(trigger - 1)];
            for (const auto& [who, battler] : {std::pair<char, TVyrgUnitItem*>{'n', nullptr}, {'a', &Actor(1)}, {'e', &Enemy(0)}}) {
                SCOPED_TRACE(testing::Message() << "flags " << c.Flags << ", trigger " << trigger << ", " << who);
                // The page has id 1, so 1 means that it started and 0 that none did.
                EXPECT_EQ(Started(trigger, battler), expected.find(who) != std::string::npos ? 1 : 0);
            }
        }
    }
    // A condition that fails holds the page back whatever else holds.
    t.Flags = bits({0, 3});
    // Switch 2 is off, so this condition fails while the turn condition still holds.
    t.SwitchA = 2;
    EXPECT_EQ(Started(3, nullptr), 0);
    // Back to the switch that is on, so that only the turn decides from here. A TurnB of 1 fails
    // in the current turn and holds after NextTurn.
    t.SwitchA = 1;
    t.TurnB = 1;
    EXPECT_EQ(Started(3, nullptr), 0);
    VyrgPartyInfo->NextTurn();
    EXPECT_EQ(Started(3, nullptr), 1);
}

// The list's own ids, lowest first, each once until the flags are cleared.
TEST_F(BattlePages, PagesRunOnceInIdOrderWhateverTheirIds) {
    db->MonGroup->ItemAt(0)->Pages.Clear();
    // Made out of order on purpose: running them as 1, 3, 150 shows that the id decides and not
    // the order of creation. The flags value 1 is bit 0, the switch condition.
    for (int32_t id : {150, 3, 1}) Page(id, 1);
    Begin();
    VyrgSystem->SetSwitch(1, 1);
    // StartNext and not Started, which would clear the run flags and give page 1 each time.
    EXPECT_EQ(StartNext(2, nullptr), 1);
    EXPECT_EQ(StartNext(2, nullptr), 3);
    EXPECT_EQ(StartNext(2, nullptr), 150);
    EXPECT_EQ(StartNext(2, nullptr), 0);
    EXPECT_EQ(VyrgBattleScripter->PageRun, (std::set<int32_t>{1, 3, 150}));
    VyrgBattleScripter->ResetPageFlags();
    EXPECT_EQ(StartNext(2, nullptr), 1);
}

TEST_F(BattlePages, AMaximumHpOfZeroIsAtZeroPercent) {
    db->Monster->ItemAt(0)->MaxHp = 0;
    Begin();
    ASSERT_EQ(Enemy(0).MaxHp(), 0);
    // Bit 5 is the enemy HP range in percent. With a maximum of 0 there is nothing to divide by,
    // and the result has to count as 0: the range 0 to 0 matches and 1 to 100 does not.
    TVyrBattleEventTrigger& t = Page(1, 1u << 5);
    for (const auto& [low, high, starts] : {std::tuple{0, 0, 1}, {1, 100, 0}}) {
        t.MonsterHpMinimum = low;
        t.MonsterHpMaximum = high;
        EXPECT_EQ(Started(2, &Actor(1)), starts) << low;
    }
}

// A page naming an enemy or hero that is not there raises when that test is
// reached: the troop holds the group's first 8 members only.
TEST_F(BattlePages, MissingEnemiesAndHeroesRaiseWhenTheirTestIsReached) {
    // Nine members, one more than the troop keeps.
    Group({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}, {60, 10}, {70, 10}, {80, 10}, {90, 10}});
    Begin();
    ASSERT_EQ(VyrgMonster->Count(), 8);
    const char* enemy = "Event script referenced a monster that does not exist.";
    const char* hero = "Event script referenced a hero that does not exist.";
    struct Case {
        uint16_t Flags;
        int32_t Trigger;
        const char* Error;  // nullptr: no page, no error
    } cases[] = {
        {1u << 7, 1, enemy}, {1u << 5, 2, enemy}, {1u << 6, 2, hero}, {1u << 8, 3, hero}, {1u << 9, 1, hero},
        // Switch A is off: it fails first after an action, last before one.
        {(1u << 0) | (1u << 7), 2, nullptr}, {(1u << 0) | (1u << 7), 1, enemy},
    };
    TVyrBattleEventTrigger& t = Page(1, 0);
    // The positions kept are 0 to 7, so 8 is the first one missing; hero 9 does not exist either.
    t.Monster = t.MonsterTurnMonster = 8;
    t.Hero = t.HeroTurnHero = t.CommandHero = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.Flags << ", trigger " << c.Trigger);
        t.Flags = c.Flags;
        try {
            EXPECT_EQ(Started(c.Trigger, &Actor(1)), 0);
            // Reached only if nothing was thrown, so a case that expects an error fails here.
            EXPECT_EQ(c.Error, nullptr);
        } catch (const EVyrLookupError& e) {
            // If no error was expected, the message is compared with "no error" and the check
            // fails, showing what was raised.
            EXPECT_STREQ(e.what(), c.Error ? c.Error : "no error");
        }
    }
    db->MonGroup->ItemAt(0)->Pages.Clear();
    // With the pages of troop 1 gone no page test can raise, so the error comes from looking up
    // troop 7 itself.
    EXPECT_THROW(VyrgBattleScripter->StartTriggeredPage(7, 3, nullptr), EVyrLookupError);
}

TEST_F(BattlePages, ForceFlight) {
    Begin();
    struct Case {
        bool Allowed;
        int32_t Condition;
        // The first value says who flees: 0 the party, 1 all enemies, 2 the enemy at the position
        // in the second value; 3 does nothing. A third value of 1 makes the battle condition
        // count: a pincer then holds the party and a surround holds the enemies. If it is missing
        // the condition is ignored, and 0x100 counts as 0 because its low byte is 0.
        std::vector<int32_t> Params;
        std::vector<std::string> Escapes;  // empty: nothing happens
    } cases[] = {
        {true, bcNormal, {0}, {"escape actor 1", "escape actor 2"}},
        {false, bcNormal, {0}, {}},
        {true, bcPincer, {0, 0, 1}, {}},
        {true, bcPincer, {0, 0}, {"escape actor 1", "escape actor 2"}},
        {true, bcPincer, {0, 0, 0x100}, {"escape actor 1", "escape actor 2"}},
        {true, bcSurround, {0, 0, 1}, {"escape actor 1", "escape actor 2"}},
        {true, bcNormal, {1}, {"escape enemy 1", "escape enemy 2"}},
        {false, bcNormal, {1}, {}},  // the enemies too need the party's permission
        {true, bcSurround, {1, 0, 1}, {}},
        {true, bcSurround, {1, 0, 0}, {"escape enemy 1", "escape enemy 2"}},
        {true, bcPincer, {1, 0, 1}, {"escape enemy 1", "escape enemy 2"}},
        {true, bcNormal, {2, 1}, {"escape enemy 2"}},
        {true, bcSurround, {2, 1, 0}, {}},
        {true, bcNormal, {3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "who " << c.Params[0] << ", condition " << c.Condition << ", "
                                        << c.Params.size() << " parameters");
        battle.Log.clear();
        battle.EscapeAllowed = c.Allowed;
        battle.Condition = c.Condition;
        // Known values that differ from what a flight sets, so both a change and its absence can
        // be seen.
        battle.EscapeRate = 5;
        battle.EnemiesMayAct = 1;
        RunLine(1006, c.Params);
        EXPECT_EQ(Log(), c.Escapes);
        EXPECT_EQ(battle.EscapeRate, c.Escapes.empty() ? 5 : 100);
        // Reads as (someone escaped and the party was named) ? 0 : 1. Only a flight of the party
        // takes the enemies' action away; the rate goes to 100 for either side.
        EXPECT_EQ(battle.EnemiesMayAct, !c.Escapes.empty() && c.Params[0] == 0 ? 0 : 1);
    }
    // Only those who can move flee; a dead enemy has left already.
    battle.Condition = bcNormal;
    // Condition 1 restricts action, so hero 2 cannot flee. EscapeAllowed is still true from the
    // last case.
    Actor(2).AddCondition(1);
    Enemy(0).Hp = 0;
    battle.Log.clear();
    // The third line names the dead enemy 0 and adds nothing, so three commands leave two entries.
    RunOn(*VyrgBattleScripter, W().Line(1006, {0}).Line(1006, {1}).Line(1006, {2, 0}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"escape actor 1", "escape enemy 2"}));
    EXPECT_THROW(RunOn(*VyrgBattleScripter, W().Line(1006, {2, 8})), EVyrLookupError);
}

TEST_F(BattlePages, EnemyHpByOperandKind) {
    std::filesystem::create_directories(folder_ / "Sound");
    // A real file is needed, because the test asks the wave player whether the sound is playing.
    fixtures::Save((folder_ / "Sound" / "Fall.wav").string(),
                   fixtures::Wave16(1, 22050, fixtures::Sine(1, 22050, 22050, 440)));
    db->System->EnemyDefeatedSound.Name = "Fall";
    Begin();
    ASSERT_EQ(SonvelInitialize(), -1);
    ASSERT_EQ(SonvelInitWave(), -1);
    const std::string fall = VyrgSystem->SoundPath("Fall");
    // Both the file name and the playing state are asked for, so a slot that only holds the file
    // does not count.
    auto sounding = [&] {
        for (int i = 0; i < AudioSonvel->Wave()->SlotCount(); ++i)
            if (AudioSonvel->Wave()->GetSlot(i).FileName() == fall && AudioSonvel->Wave()->GetSlot(i).IsPlaying())
                return true;
        return false;
    };
    VyrgSystem->SetVariable(7, 12);
    struct Case {
        int32_t Hp;
        // Operation 0 adds and 1 subtracts. The operand is a constant for kind 0, a variable for
        // kind 1 and a percentage of the maximum HP for kind 2; an unknown operation or kind
        // changes nothing. Subtracting variable 7 takes 12, so 50 becomes 38; subtracting 50
        // percent takes 25. Without a last value of 1 the HP stop at 1, and 0x100 again counts as
        // 0. An enemy at 0 stays there, even when HP are added.
        std::vector<int32_t> Params;  // after the enemy position
        int32_t After;
    } cases[] = {
        {50, {1, 0, 10}, 40},  {40, {0, 0, 5}, 45},   {45, {0, 0, 100}, 50}, {50, {1, 1, 7}, 38},
        {50, {1, 2, 50}, 25},  {50, {0, 2, 50}, 50},  {1, {1, 2, 50}, 1},     {1, {1, 2, 50, 1}, 0},
        {50, {1, 0, 999}, 1},  {50, {1, 0, 999, 0x100}, 1}, {50, {1, 0, 999, 1}, 0},
        {0, {0, 0, 10}, 0},    {0, {1, 0, 10, 1}, 0}, {50, {1, 9, 10}, 50},  {50, {2, 0, 10}, 50},
        // The percentage in 64 bits: half of the largest percent is more than any HP.
        {50, {1, 2, INT_MAX, 1}, 0}, {50, {1, 2, INT_MIN}, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HP " << c.Hp << ", operation " << c.Params[0] << ", kind " << c.Params[1]
                                        << ", operand " << c.Params[2]);
        // Stops the sound of the previous case, which would otherwise still be heard as this
        // one's.
        SonvelStopAllSounds();
        TVyrgMonsterItem& enemy = Enemy(1);
        enemy.Hp = c.Hp;
        // Timer and condition are cleared as well, so that what is found after the command was set
        // by it.
        enemy.DeathFadeTimer = 0;
        enemy.SetConditionTurns(1, 0);
        // Position 1 goes in front of each case's values; it names the same unit as Enemy(1)
        // above.
        std::vector<int32_t> params{1};
        params.insert(params.end(), c.Params.begin(), c.Params.end());
        RunLine(13110, params);
        EXPECT_EQ(enemy.Hp, c.After);
        // Falling is the step from above 0 to 0. An enemy already at 0 must not start the fade,
        // the sound or the condition a second time.
        const bool fell = c.Hp > 0 && c.After == 0;
        EXPECT_EQ(enemy.DeathFadeTimer, fell ? TVyrgMonsterItem::kDeathFadeFrames : 0);
        EXPECT_EQ(sounding(), fell);
        EXPECT_EQ(enemy.HasCondition(1), fell);
    }
}

TEST_F(BattlePages, EnemySpConditionsPresenceAndBackdrop) {
    // Hidden has to be set before the battle starts, since it decides whether the enemy is present
    // then.
    db->MonGroup->ItemAt(0)->Members.ItemAt(1)->Hidden = 1;
    db->Monster->ItemAt(0)->MaxSp = 30;
    Condition(2);
    Begin();
    ASSERT_FALSE(Enemy(1).Present);
    VyrgSystem->SetVariable(7, 12);
    Enemy(0).Sp = 10;
    // Enemy 0 gains 15 SP, 10 to 25, enemy 1 appears, condition 2 is put on enemy 0, and the
    // backdrop name comes from the line's text and not from a number.
    RunOn(*VyrgBattleScripter,
          W().Line(13120, {0, 0, 0, 15}).Line(13150, {1}).Line(13130, {0, 0, 2}).Line(13210, {}, "Ruins"));
    EXPECT_EQ(Enemy(0).Sp, 25);
    EXPECT_TRUE(Enemy(1).Present);
    EXPECT_TRUE(Enemy(0).HasCondition(2));
    EXPECT_EQ(battle.TerrainId, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"backdrop Ruins"}));
    // Variable 7 takes 12 SP, 25 to 13, condition 2 is removed, and adding 99 stops at the maximum
    // of 30.
    RunOn(*VyrgBattleScripter, W().Line(13120, {0, 1, 1, 7}).Line(13130, {0, 1, 2}).Line(13120, {0, 0, 0, 99}));
    EXPECT_EQ(Enemy(0).Sp, 30);
    EXPECT_FALSE(Enemy(0).HasCondition(2));
}

TEST_F(BattlePages, BattleAnimationTargetsAndWait) {
    Begin();
    struct Case {
        // The values are the animation, the target, whether to wait and the side, where 0 is the
        // troop and 1 or 2 the party. Any negative target means the whole side and is passed on as
        // -1. The troop counts from 0, while the party case names hero 2 and reaches position 1.
        std::vector<int32_t> Params;
        int32_t EnemyTarget, PartyTarget;  // -9: not started
        int32_t Wait;
    } cases[] = {
        {{kSpark, 1, 1}, 1, -9, 8},
        {{kSpark, 1, 0, 1}, 1, -9, 0},  // the side is read from five parameters on
        {{kSpark, -3, 0, 0, 0}, -1, -9, 0},
        // A troop position at or beyond the troop's end plays nothing, waits for nothing.
        {{kSpark, 2, 1, 0, 0}, -9, -9, 0},
        {{kSpark, 2, 1, 1, 0}, -9, 1, 8},
        {{kSpark, -1, 0, 2, 0}, -9, -1, 0},
        // A hero who is not in the party plays nothing, waits for nothing.
        {{kSpark, 3, 1, 1, 0}, -9, -9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.Params[1] << ", " << c.Params.size() << " parameters");
        // -9 is a target no command sets, as even the whole side is -1, so it shows that nothing
        // was started.
        VyrgMonster->AnimPlaying = VyrgPlayer->AnimPlaying = false;
        VyrgMonster->AnimTarget = VyrgPlayer->AnimTarget = -9;
        RunLine(13260, c.Params);
        EXPECT_EQ(VyrgMonster->AnimTarget, c.EnemyTarget);
        EXPECT_EQ(VyrgMonster->AnimPlaying, c.EnemyTarget != -9);
        EXPECT_EQ(VyrgPlayer->AnimTarget, c.PartyTarget);
        EXPECT_EQ(VyrgBattleScripter->WaitFrames, c.Wait);
    }
    // The animation itself is looked up too, and one that does not exist raises.
    EXPECT_THROW(RunOn(*VyrgBattleScripter, W().Line(13260, {9, 0, 0})), EVyrLookupError);
}

// Kinds 3 to 5 read the battle: on the map they are false; the rest answer there too.
TEST_F(BattlePages, BattleBranchKindsInBattleAndOnTheMap) {
    Begin();
    VyrgSystem->SetSwitch(2, 1);
    VyrgSystem->SetVariable(3, 8);
    VyrgSystem->SetVariable(4, 8);
    // What kinds 4 and 5 ask about: the last target was enemy 1, and the last to act was hero 2
    // with command 4.
    battle.LastTargetKind = 3;
    battle.LastTargetIndex = 1;
    battle.LastActorId = 2;
    Actor(2).LastCommand = 4;
    // Hero 1 can no longer act, which makes kind 2 false for hero 1 and true for hero 2.
    Actor(1).AddCondition(1);
    struct Case {
        // Kind 0 compares a switch, with 0 for on and 1 for off. Kind 1 compares a variable with a
        // constant or with another variable, so {1, 3, 1, 4, 0} asks whether variables 3 and 4 are
        // equal, 8 and 8. The unknown comparison 6 and the unknown kind 6 are both false and do
        // not raise.
        std::vector<int32_t> Params;
        bool InBattle, OnMap;
    } cases[] = {
        {{0, 2, 0}, true, true},          {{0, 2, 1}, false, false},       {{0, 3, 1}, true, true},
        {{1, 3, 0, 8, 0}, true, true},    {{1, 3, 1, 4, 0}, true, true},   {{1, 3, 0, 9, 4}, true, true},
        {{1, 3, 0, 8, 6}, false, false},  {{2, 2}, true, true},            {{2, 1}, false, false},
        {{3, 1}, true, false},            {{4, 1}, true, false},           {{4, 0}, false, false},
        {{5, 2, 4}, true, false},         {{5, 2, 3}, false, false},       {{5, 1, 4}, false, false},
        {{6, 1}, false, false},
    };
    for (const Case& c : cases) {
        for (TVyrgBaseScripter* interpreter : {static_cast<TVyrgBaseScripter*>(VyrgBattleScripter),
                                               static_cast<TVyrgBaseScripter*>(VyrgScripter)}) {
            const bool inBattle = interpreter == VyrgBattleScripter;
            SCOPED_TRACE(testing::Message() << "kind " << c.Params[0] << ", parameter 1 " << c.Params[1]
                                            << (inBattle ? " in battle" : " on the map"));
            W script;
            // Variable 20 tells which side ran: 1 for the branch, 2 for the else.
            script.If({}).Var(20, W::opSet, 1).Else().Var(20, W::opSet, 2).EndIf();
            TVyrEventScriptList list;
            script.WriteTo(list);
            // The writer makes the ordinary branch, so its line and its else are changed to the
            // battle's codes 13310 and 23310. Both have to change, or the else would no longer
            // belong to the branch.
            list.GetLine(0).Code = 13310;
            SetParams(list.GetLine(0), c.Params);
            for (int32_t i = 0; i < list.Count(); ++i)
                if (list.GetLine(i).Code == W::kElse) list.GetLine(i).Code = 23310;
            // Set to 0 first, so a script that runs neither side fails the check below.
            VyrgSystem->SetVariable(20, 0);
            RunOn(*interpreter, list);
            EXPECT_EQ(VyrgSystem->GetVariable(20), (inBattle ? c.InBattle : c.OnMap) ? 1 : 2);
        }
    }
}

// The battle's commands do nothing off the battle interpreter; the end of the
// battle ends it on the battle's.
TEST_F(BattlePages, BattleCommandsRunOnTheBattleInterpreterOnly) {
    Begin();
    battle.EscapeAllowed = true;
    const W script = W().Line(1006, {1}).Line(13110, {0, 1, 0, 10}).Line(13150, {1}).Line(13210, {}, "Ruins")
                         .Line(13260, {kSpark, 0, 1}).Line(13410);
    // The same script runs on both interpreters, so the difference in the results comes from the
    // interpreter alone.
    RunOn(*VyrgScripter, script);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Enemy(0).Hp, 50);
    EXPECT_FALSE(VyrgMonster->AnimPlaying);
    // The line after 13410 still runs here, so on this interpreter the command does not end the
    // script.
    RunOn(*VyrgScripter, W().Line(13410).Var(20, W::opSet, 3));
    EXPECT_EQ(VyrgSystem->GetVariable(20), 3);
    RunOn(*VyrgBattleScripter, script);
    // The recording battle only notes an escape, so enemy 0 is still there and loses 10 of its 50
    // HP in the next command. The abort comes last, as in the script.
    EXPECT_EQ(Log(), (std::vector<std::string>{"escape enemy 1", "escape enemy 2", "backdrop Ruins", "abort"}));
    EXPECT_EQ(Enemy(0).Hp, 40);
}

// The demo's group 2: the golem stirs at the start, the imp comes out at turn
// 3, and the golem mends itself once when below half its HP.
TEST_F(GameStateTest, DemoGolemPages) {
    const std::string game = (folder_ / "Demo").string() + "/";
    // The runtime package's pictures in the game folder itself.
    WriteDemoGame(game, game);
    SetGamePath(game);
    // The database and the save have to be in place before the troop is set up from them.
    db->LoadFromFile(game + kDataBaseFileName);
    MakeSave();
    save->ResetAll();
    VyrgMonster->SetupTroop(kDemoGolemTroop);
    TVyrgMonsterItem& golem = VyrgMonster->ItemByIndex(0);
    TVyrgMonsterItem& imp = VyrgMonster->ItemByIndex(1);
    ASSERT_FALSE(imp.Present);
    TVyrgBattleScripter& events = *VyrgBattleScripter;
    // Starts a page and returns the last message it shows, or an empty text if no page starts. The
    // line is read before it is executed, because the step moves the frame on.
    auto run = [&](int32_t trigger, TVyrgUnitItem* battler) -> std::string {
        if (!events.StartTriggeredPage(kDemoGolemTroop, trigger, battler)) return "";
        std::string text;
        for (int32_t i = 0; i < 20 && events.IsRunning(); ++i) {
            const TVyrgScriptData& top = events.TopFrame();
            if (top.LineAt(top.LineIndex).Code == W::kMessage) text = top.LineAt(top.LineIndex).Text;
            events.ExecuteCommand();
        }
        return text;
    };
    EXPECT_EQ(run(3, nullptr), kDemoGolemStirsText);
    // The page has run and its flag is still set, so it does not start again.
    EXPECT_EQ(run(3, nullptr), "");
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    for (int32_t turn = 0; turn <= kDemoImpTurn; ++turn) {
        // The flags are cleared each turn, so it is the page's turn condition that keeps it back
        // until kDemoImpTurn.
        events.ResetPageFlags();
        VyrgPartyInfo->Turns = turn;
        EXPECT_EQ(run(1, &hero), turn == kDemoImpTurn ? kDemoImpText : "") << turn;
    }
    EXPECT_TRUE(imp.Present);
    // Exactly half is not enough; one HP less is. The mend is then added to that lower value.
    golem.Hp = kDemoGolemHp / 2;
    EXPECT_EQ(run(2, &golem), "");
    golem.Hp = kDemoGolemHp / 2 - 1;
    EXPECT_EQ(run(2, &golem), kDemoGolemMendText);
    EXPECT_EQ(golem.Hp, kDemoGolemHp / 2 - 1 + kDemoGolemMend);
    // The flags are clear and 1 HP is far below half, yet nothing starts, so the limit to one mend
    // does not rest on the run flags.
    events.ResetPageFlags();
    golem.Hp = 1;
    EXPECT_EQ(run(2, &golem), "") << "once";
}

}  // namespace
