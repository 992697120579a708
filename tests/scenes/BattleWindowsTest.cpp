/*
 * Checks battle helpers in isolation: gauge arithmetic, the queue of actors whose turn is ready,
 * the names of enemy actions and the message window. The gauge and queue tests call BattleGauge
 * directly on plain values, so they need no scene or window. A queue holds party positions in
 * order of readiness, with -1 marking an empty slot. The message window test runs on the
 * WindowTest fixture and calls Start before it builds the window.
 */
#include <gtest/gtest.h>

#include <set>

#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/resources/StringTable.h"
#include "VORN_RT/scenes/VS_BattleWindows.h"
#include "scenes/WindowFixture.h"

namespace {

// Frames until a gauge charged by Increment from 0 passes full.
int32_t FramesToFill(int32_t increment) { return TVyrgUnitItem::kFullGauge / increment + 1; }

TEST(BattleGauge, IncrementByAgilityAndBattleSize) {
    struct Case {
        int32_t Agility, Battlers;
        int64_t Sum;
        int32_t Increment;
    } cases[] = {
        {50, 2, 100, 3060},            // two equal battlers: about 100 frames
        {50, 12, 600, 3060},           // the size of the battle does not matter
        {100, 2, 150, 4040},           // the faster of two
        {50, 2, 150, 2040},            // the slower
        {0, 1, 0, 3000},               // nobody with any agility: no division by 0
        {0, 12, 12 * 9999, 1},         // never stalls
        {9999, 12, 1, 300000},         // capped at a full gauge
        {2147483647, 12, 1, 300000},   // 64 bits before the cap
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleGauge::Increment(c.Agility, c.Battlers, c.Sum), c.Increment)
            << c.Agility << " of " << c.Sum << " among " << c.Battlers;
    // 300000 / 3060 is 98 in whole numbers, and 98 frames reach only 299880, so the 99th passes
    // full.
    EXPECT_EQ(FramesToFill(BattleGauge::Increment(50, 2, 100)), 99);
    // 4040 a frame fills in 75 frames, 2040 in 148.
    EXPECT_LT(FramesToFill(BattleGauge::Increment(100, 2, 150)), FramesToFill(BattleGauge::Increment(50, 2, 150)));
}

TEST(BattleGauge, ReadyQueueAppendsOncePerActorIntoFourSlots) {
    TReadyQueue q{-1, -1, -1, -1, -1};
    // The second 2 is ignored as already queued, and 4 finds the four usable slots taken, so the
    // fifth entry stays -1.
    for (int32_t p : {2, 0, 2, 3, 1, 4, 0}) BattleGauge::AppendReady(q, p);
    EXPECT_EQ(q, (TReadyQueue{2, 0, 3, 1, -1}));
}

TEST(BattleGauge, DropOneUnablePassesOverEmptyAndVanishedSlots) {
    struct Case {
        TReadyQueue Before;
        int32_t PartySize;
        std::set<int32_t> Unable;
        TReadyQueue After;
    } cases[] = {
        {{1, 3, 0, -1, -1}, 4, {3, 0}, {1, 0, -1, -1, -1}},  // one per call, the first found
        {{-1, 2, -1, -1, -1}, 4, {2}, {-1, 2, -1, -1, -1}},  // nothing while the head is empty
        {{3, 1, -1, -1, -1}, 2, {3}, {3, 1, -1, -1, -1}},    // position 3 left with a shrunk party
        {{0, 1, -1, -1, -1}, 2, {}, {0, 1, -1, -1, -1}},
        {{0, 1, 2, 3, -1}, 4, {3}, {0, 1, 2, -1, -1}},
    };
    for (Case& c : cases) {
        // The queue is edited in place, hence the non-const loop variable. The callback returns
        // true for an actor who can still act.
        BattleGauge::DropOneUnable(c.Before, c.PartySize, [&](int32_t p) { return !c.Unable.count(p); });
        EXPECT_EQ(c.Before, c.After);
    }
    const TReadyQueue q{-1, 5, 2, 1, -1};
    // The result is the party position, not the slot index: -1 is empty, 5 lies outside a party of
    // 3, 2 is refused, and 1 is found in slot 3.
    EXPECT_EQ(BattleGauge::FirstMatching(q, 3, [](int32_t p) { return p != 2; }), 1);
    EXPECT_EQ(BattleGauge::FirstMatching(q, 3, [](int32_t) { return false; }), -1);
    EXPECT_EQ(BattleGauge::ReadyHead(q, 3), 2) << "past an empty slot and a vanished member";
    EXPECT_EQ(BattleGauge::ReadyHead(q, 0), -1);
}

TEST(BattleStrings, EnemyActionNames) {
    // Types 0, 7 and 8 have no name and must give empty text.
    const char* names[] = {"", "Double Attack", "Defend", "Observe Battle", "Charge Up", "Self-Destruct", "Escape", "", ""};
    for (int32_t type = 0; type <= 8; ++type) EXPECT_EQ(EnemyActionName(type), names[type]) << type;
    EXPECT_EQ(LoadResString(65253), "Escape");
    EXPECT_EQ(LoadResString(65247), "");
    EXPECT_EQ(LoadResString(65254), "");
}

using BattleMessageWindow = WindowTest;

TEST_F(BattleMessageWindow, ClearPlacesItAtTheTopAndLinesDrawAtOnce) {
    Start();
    TVyrBattleMessageWindow w;
    w.Clear();
    EXPECT_EQ(w.X, 0);
    EXPECT_EQ(w.Y, 0);
    EXPECT_EQ(w.Width, 320);
    EXPECT_EQ(w.Height, 32);
    EXPECT_TRUE(w.IsCreated());
    w.SetLine(0, "Slime attacks!");
    // Checked straight after SetLine, with no update in between.
    ExpectContents(w, {{8, 8, "Slime attacks!"}});
    EXPECT_THROW(w.SetLine(4, "x"), EVyrAssertion);
    EXPECT_THROW(w.SetLine(-1, "x"), EVyrAssertion);
    // A repeated Clear must empty both the stored text and the drawn contents.
    w.Clear();
    EXPECT_EQ(w.Line(0), "");
    ExpectContents(w, {});
}

}  // namespace
