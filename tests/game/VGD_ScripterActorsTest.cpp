/*
 * Calls the scripter's hero and party commands directly, with hand-made parameter lists, and
 * checks the actors, party and variables they change. ActorCommands sets up three equal heroes and
 * a scene port that counts game-over checks; Run packs the parameters into a script line and
 * invokes the handler through a member pointer. Parameters are positional, so their order and
 * number matter. Lookups of missing rows must raise, while amounts at the ends of the int range
 * must be limited.
 */
#include <gtest/gtest.h>

#include <array>

#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "game/BattlerWorld.h"
#include "VORN_RT/platform/core/Random.h"
#include "support/RecordIO.h"

namespace {

using THandler = void (TVyrgBaseScripter::*)(TVyrgScriptData&, const TVyrEventScriptLine&);

class TGameOverCounter : public TVyrgNoScenePort {
public:
    int32_t Checks = 0;
    void CheckGameOver() override { ++Checks; }
};

// A battle that keeps its ready queue.
class TQueueBattle : public TVyrgNoBattle {
public:
    // Holds party positions, not hero ids, with -1 for an empty slot.
    std::array<int32_t, kReadyQueueSize> Queue{-1, -1, -1, -1, -1};
    int32_t Refreshes = 0;
    int32_t ReadyActor(int32_t slot) const override { return Queue[static_cast<size_t>(slot)]; }
    void SetReadyActor(int32_t slot, int32_t position) override { Queue[static_cast<size_t>(slot)] = position; }
    void RefreshAfterPartyChange() override { ++Refreshes; }
};

class ActorCommands : public BattlerTest {
protected:
    void SetUp() override {
        BattlerTest::SetUp();
        for (int32_t id = 1; id <= 3; ++id) Fighter(id, {100, 20, 10, 200, 0, 10});
        StartingParty({1, 2, 3});
        MakeSave();
        VyrgScenePort = &port;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the fixture goes
        // away.
        VyrgScenePort = nullptr;
        BattlerTest::TearDown();
    }
    void Run(THandler handler, std::initializer_list<int32_t> params, const std::string& text = "") {
        TVyrEventScriptLine line;
        line.SetParamCount(static_cast<int32_t>(params.size()));
        int32_t i = 0;
        for (int32_t p : params) line.SetParam(i++, p);
        line.Text = text;
        // A new frame for each call, so no branch state passes from one command to the next.
        TVyrgScriptData frame;
        (VyrgScripter->*handler)(frame, line);
    }
    TGameOverCounter port;
};

TEST_F(ActorCommands, ThePartyScopeOfAnEmptyPartyDoesNothingAtAll) {
    while (VyrgPartyInfo->MemberCount() > 0) VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(0));
    // Scope 0 is the party. The last parameter permits a fatal result, so a game-over check would
    // be due if the command went on with nobody to hurt.
    Run(&TVyrgBaseScripter::ChangeHp, {0, 0, 1, 0, 50, 1});
    EXPECT_EQ(port.Checks, 0);
    EXPECT_EQ(Actor(1).Hp, 100);
    // An actor scope still runs, and the map checks for game over after it.
    Run(&TVyrgBaseScripter::ChangeHp, {1, 2, 1, 0, 50, 0});
    EXPECT_EQ(Actor(2).Hp, 50);
    EXPECT_EQ(port.Checks, 1);
}

TEST_F(ActorCommands, ScopesAndAmounts) {
    VyrgSystem->SetVariable(5, 3);   // actor id
    VyrgSystem->SetVariable(6, 30);  // amount
    // Scope 2 takes the actor id from variable 5, which holds 3, and the fourth parameter takes
    // the amount from variable 6: 100 - 30 = 70.
    Run(&TVyrgBaseScripter::ChangeHp, {2, 5, 1, 1, 6, 0});
    EXPECT_EQ(Actor(3).Hp, 70);
    Run(&TVyrgBaseScripter::ChangeHp, {0, 0, 1, 0, 500, 0});
    for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(Actor(id).Hp, 1) << "damage that may not kill leaves 1";
    ExpectLookupMessage([&] { Run(&TVyrgBaseScripter::ChangeSp, {1, 9, 0, 0, 1}); },
                        "Event script referenced a hero that does not exist.");
}

TEST_F(ActorCommands, SimulatedAttack) {
    // low and high bound the damage over fifty seeds. Variance 10 spreads the base of 50 by half
    // either way, 25 to 75; extreme factors must stop at 0 or the largest int and not wrap.
    struct Case {
        int32_t power, defenceFactor, spiritFactor, variance;
        int32_t low, high;
    };
    // Defence 200: 100 - 100 x 200 / 400 = 50.
    const Case cases[] = {{100, 100, 0, 0, 50, 50},
                          {100, 100, 0, 10, 25, 75},
                          {-2147483647 - 1, 2147483647, 2147483647, 0, 0, 0},
                          {2147483647, -2147483647 - 1, 0, 0, 2147483647, 2147483647}};
    for (const Case& c : cases) {
        for (uint32_t seed = 0; seed < 50; ++seed) {
            // The multiplier spreads the small seeds over 32 bits, wrapping as unsigned numbers
            // do. Hp is refilled for each seed, or damage would add up.
            RandSeed = seed * 2654435761u;
            Actor(1).Hp = 100;
            Run(&TVyrgBaseScripter::SimulatedAttack, {1, 1, c.power, c.defenceFactor, c.spiritFactor, c.variance, 1, 9});
            const int32_t d = VyrgSystem->GetVariable(9);
            EXPECT_GE(d, c.low) << c.power;
            EXPECT_LE(d, c.high) << c.power;
            EXPECT_EQ(Actor(1).Hp, std::max(0, 100 - d));
        }
    }
}

TEST_F(ActorCommands, TheSecondWeaponGoesToTheSecondHand) {
    Item(1, 1);
    Item(2, 1);
    TVyrItemItem& axe = Item(3, 1);
    axe.TwoHanded = 1;
    VyrgPartyInfo->GainItem(1, 1);
    VyrgPartyInfo->GainItem(2, 1);
    VyrgPartyInfo->GainItem(3, 1);
    TVyrgPlayerItem& a = Actor(1);
    a.TwoWeapons = 1;
    Run(&TVyrgBaseScripter::ChangeEquipment, {1, 1, 0, 0, 1});
    // The first hand is taken by now, so with TwoWeapons set this weapon goes to slot 1. The
    // removal with 5 further down empties both hands and puts item 2 back in the inventory.
    Run(&TVyrgBaseScripter::ChangeEquipment, {1, 1, 0, 0, 2});
    EXPECT_EQ(a.EquipmentAt(0), 1);
    EXPECT_EQ(a.EquipmentAt(1), 2);
    Run(&TVyrgBaseScripter::ChangeEquipment, {1, 1, 1, 5});
    EXPECT_EQ(a.EquipmentAt(0), 0);
    EXPECT_EQ(a.EquipmentAt(1), 0);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(2), 1);
    ExpectLookupMessage([&] { Run(&TVyrgBaseScripter::ChangeEquipment, {1, 1, 0, 0, 0}); },
                        "Event script referenced an item that does not exist.");
}

TEST_F(ActorCommands, PartyChangeInBattleRebuildsTheReadyQueue) {
    TQueueBattle queue;
    VyrgBattleContext = &queue;
    Scene(TVyrgSystem::sceneBattle);
    // Hero 2 stands at position 1. Once he leaves, hero 3 moves from position 2 to 1, so the old
    // entries no longer fit and the queue becomes 0, 1 and empty slots.
    queue.Queue = {0, 1, 2, -1, -1};
    Run(&TVyrgBaseScripter::ChangeParty, {1, 0, 2});
    EXPECT_EQ(queue.Queue, (std::array<int32_t, 5>{0, 1, -1, -1, -1}));
    EXPECT_EQ(queue.Refreshes, 1);
    Run(&TVyrgBaseScripter::ChangeParty, {0, 0, 2});
    EXPECT_EQ(VyrgPartyInfo->MemberCount(), 3);
    EXPECT_EQ(queue.Refreshes, 1) << "a party that grew keeps its queue";
}

TEST_F(ActorCommands, MendedFaults) {
    // The battle-command factor only for actors 1..count.
    for (int32_t id : {0, -1, 4}) Run(&TVyrgBaseScripter::SetCommandFactor, {id, 2, 3});
    // With three actors, the ids 0, -1 and 4 tried before this fall outside the range and are
    // ignored.
    Run(&TVyrgBaseScripter::SetCommandFactor, {2, 2, 3});
    EXPECT_EQ(Actor(2).FactorCommand, 2);
    EXPECT_EQ(Actor(2).CommandFactor, 3);
    EXPECT_EQ(Actor(1).CommandFactor, 1);
    // Unknown items and skills raise instead of being stored cut to 16 bits.
    ExpectLookupMessage([&] { Run(&TVyrgBaseScripter::ChangeItems, {0, 0, 65537, 0, 1}); },
                        "Event script referenced an item that does not exist.");
    ExpectLookupMessage([&] { Run(&TVyrgBaseScripter::ChangeSkills, {1, 1, 0, 0, 65537}); },
                        "Event script referenced a skill that does not exist.");
    EXPECT_EQ(VyrgPartyInfo->InventoryCount(), 0);
    EXPECT_TRUE(Actor(1).Skills.empty());
    // Gold within 0..999999 for amounts of either sign.
    Run(&TVyrgBaseScripter::ChangeGold, {0, 0, 2147483647});
    EXPECT_EQ(VyrgPartyInfo->Gold, 999999);
    // Taking away the most negative int amounts to adding, and negating it in 32 bits would
    // overflow. Gold therefore stays at its upper limit.
    Run(&TVyrgBaseScripter::ChangeGold, {1, 0, -2147483647 - 1});
    EXPECT_EQ(VyrgPartyInfo->Gold, 999999);
    Run(&TVyrgBaseScripter::ChangeGold, {0, 0, -2147483647 - 1});
    EXPECT_EQ(VyrgPartyInfo->Gold, 0);
    // Levels, experience and bonuses saturate.
    Run(&TVyrgBaseScripter::ChangeLevel, {0, 0, 0, 0, 2147483647, 0});
    EXPECT_EQ(Actor(1).Level, 99);
    Run(&TVyrgBaseScripter::ChangeLevel, {0, 0, 1, 0, 2147483647});
    EXPECT_EQ(Actor(1).Level, 1);
    // Subtracting the most negative int raises the bonus, which stops at 9999.
    Run(&TVyrgBaseScripter::ChangeStats, {1, 1, 1, 0, 0, -2147483647 - 1});
    EXPECT_EQ(Actor(1).HpBonus, 9999);
    // A class change to class 0 follows the hero.
    Run(&TVyrgBaseScripter::ChangeClass, {1, 1, 0, 1, 1, 2, 0});
    EXPECT_EQ(Actor(1).ClassId(), 0);
}

}  // namespace
