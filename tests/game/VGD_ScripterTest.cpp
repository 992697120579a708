/*
 * Feeds small hand-written scripts to the map, battle and parallel interpreters and checks what
 * they leave behind in variables, switches, timers, gold, the frame stack and the message window.
 * Events, heroes and common events go into the builder or the map first, Enter then starts a
 * session on them, and StartScript puts a list on the stack to be stepped, by the frame through
 * UpdateMap or by the line through ExecuteCommand. Variable 1 usually serves as a trace, with
 * amounts chosen so that the sum tells which lines ran. The tests share runtime globals, so the
 * fixture sets up its window and message pool before each test and takes them away after it.
 */
#include "VORN_RT/game/VGD_Scripter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "game/MapWorld.h"
#include "support/ChunkBuilder.h"
#include "support/RecordIO.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

// A message window that only keeps what it is told.
class TFakeWindow : public TVyrgNoScenePort {
public:
    bool Created = false;
    // Zero means an open window is not closing. Tests raise it by hand to let the interpreter past
    // an open window, and SetupMessageForMap leaves it alone.
    int32_t Closing = 0;
    bool ShownOnMap = false;
    std::vector<std::string> Lines;
    int32_t Setups = 0;
    bool Inn = false;
    int32_t Price = 0;
    // Names the frame and the branch byte that hold the player's answer to the inn question; an
    // empty handle after ClearInnPending.
    TVyrgResultHandle Answer;
    int32_t Rests = 0;

    bool MessageCreated() const override { return Created; }
    int32_t MessageClosingCounter() const override { return Closing; }
    bool MessageShownOnMap() const override { return ShownOnMap; }
    void SetupMessageForMap() override {
        Created = ShownOnMap = true;
        Lines.clear();
        ++Setups;
    }
    // Shares the map version, so ShownOnMap becomes true here as well.
    void SetupMessageForBattle() override { SetupMessageForMap(); }
    void AddMessageLine(const std::string& text) override {
        // A fifth line is dropped without a word. A test that must show the interpreter itself
        // stops at four therefore has to look at the message pool too.
        if (Lines.size() < 4) Lines.push_back(text);
    }
    int32_t MessageLineCount() const override { return static_cast<int32_t>(Lines.size()); }
    // Closes at once, without passing through the closing counter, and keeps Lines for the test to
    // read.
    void CloseMessage() override { Created = ShownOnMap = false; }
    bool InnPending() const override { return Inn; }
    // As the real window does, the price and the answer go with the flag.
    void ClearInnPending() override {
        Inn = false;
        Price = 0;
        Answer = {};
    }
    int32_t InnPrice() const override { return Price; }
    TVyrgResultHandle InnAnswer() const override { return Answer; }
    void RestAtInn() override { ++Rests; }
};

// Fixture for tests that need a message window, a message pool and a headless platform besides the
// map. Its list member is rewritten for script after script.
class ScripterTest : public MapWorldTest {
protected:
    void SetUp() override {
        MapWorldTest::SetUp();
        PlatformStart(TPlatformKind::Headless);
        NewMap(20, 15);
        // Both globals point into the fixture itself, so they hold only until TearDown clears
        // them.
        VyrMessagePool = &pool;
        VyrgScenePort = &window;
    }
    void TearDown() override {
        // The globals are cleared while the fixture's members still exist. VyrgBattleContext is
        // among them because a test points it at a local object that is gone by now.
        VyrgScenePort = nullptr;
        VyrgBattleContext = nullptr;
        VyrMessagePool = nullptr;
        TestPlayMode = false;
        // The input object goes before the platform is shut down.
        input.reset();
        MapWorldTest::TearDown();
        PlatformShutdown();
    }
    // Hero Id with max HP Hp, max SP Sp and agility Agility at every level.
    void Hero(int32_t id, int32_t hp = 100, int32_t sp = 10, int32_t agility = 20) {
        TVyrPlayerItem& hero = *builder.DataBase.Player->GetOrCreate(id);
        hero.Name = "Hero" + std::to_string(id);
        // Levels count from 1, and kLevels itself is included. Filling them all makes the values
        // independent of the level the hero starts at.
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
            hero.SetParam(0, level, hp);
            hero.SetParam(1, level, sp);
            hero.SetParam(5, level, agility);
        }
    }
    // Common event Id with the writer's lines.
    void CommonEvent(int32_t id, const W& script) { script.WriteTo(*builder.DataBase.CommonEvent->GetOrCreate(id)); }
    // A map event at (X, 1) whose one page runs the writer's lines with Trigger.
    TVyrEventPageItem& PageEvent(int32_t id, int32_t x, const W& script, uint8_t trigger = 0) {
        // The row is fixed at 1, so events are kept apart by x alone. The page is returned so that
        // a caller can refill it or add conditions before Enter.
        TVyrEventPageItem& page = AddMapEvent(*file, id, x, 1);
        page.Trigger = trigger;
        script.WriteTo(page);
        return page;
    }
    // Runs the lines on the map interpreter until its stack is empty (at most Frames frames).
    int32_t RunOnMap(const W& script, int32_t frames = 10, int32_t eventId = 0) {
        script.WriteTo(list);
        VyrgScripter->StartScript(eventId, list);
        int32_t n = 0;
        // The result is the number of updates made. A script that ends in the last allowed frame
        // gives the same number as one cut off there, so callers that care must ask IsRunning as
        // well.
        for (; n < frames && VyrgScripter->IsRunning(); ++n) VyrgScripter->UpdateMap();
        return n;
    }
    int32_t V(int32_t id) const { return VyrgSystem->GetVariable(id); }
    TMultiInput& Input() {
        // Created on first use, so a test that reads no keys runs without it. Later calls return
        // the same object.
        if (!input) input = std::make_unique<TMultiInput>();
        return *input;
    }

    TVyrMessagePool pool;
    TFakeWindow window;
    TVyrEventScriptList list;
    std::unique_ptr<TMultiInput> input;
};

// ---- the stack ------------------------------------------------------------------

TEST_F(ScripterTest, CallsPushUpToAThousandAndOneFramesThenOverflow) {
    CommonEvent(1, W().Var(1, W::opAdd, 1));
    Enter(2, 2);
    TVyrgScripter& s = *VyrgScripter;
    // StartScript supplies frame 1, and 999 calls in the loop bring the stack to 1000.
    s.StartScript(0, VyrCommonEvent->FindByID(1).Commands);
    while (s.Frames->Count() < 1000) s.CallCommonEvent(1);
    // With 1000 frames on the stack one more call is still accepted. The next one finds 1001 and
    // raises.
    s.CallCommonEvent(1);
    EXPECT_EQ(s.Frames->Count(), 1001);
    try {
        s.CallCommonEvent(1);
        FAIL();
    } catch (const EVornError& e) {
        EXPECT_STREQ(e.what(), "Event call stack overflow.");
    }
    // The refused call must leave the stack as it was: 1001 frames, with the top one's Id equal to
    // its depth.
    EXPECT_EQ(s.Frames->Count(), 1001);
    EXPECT_EQ(s.TopFrame().Id, 1001);
}

TEST_F(ScripterTest, EndingAFrameReleasesItsEventOnlyAtTheBottom) {
    CommonEvent(1, W().Var(1, W::opAdd, 1));
    PageEvent(1, 3, W().Var(1, W::opAdd, 1));
    Enter(2, 2);
    TVyrgEventItem& event = Event(1);
    // The event is released only when the frame that ends is the bottom one and belongs to an
    // event. At depth 2 the called frame ends while the event's own frame goes on; with event id 0
    // there is nothing to release.
    const struct {
        int32_t EventId, Depth;
        bool Released;
    } cases[] = {{1, 1, true}, {1, 2, false}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EventId * 10 + c.Depth);
        event.EventRunning = 1;
        // The face name is cleared along with the event's running flag, so both are set afresh for
        // every case.
        VyrgSystem->FaceName = "Face";
        // The second case leaves a frame behind, yet the third expects 0 frames after one
        // EndFrame. StartScript must therefore begin with a fresh stack.
        VyrgScripter->StartScript(c.EventId, event.ActivePage->Commands);
        if (c.Depth == 2) VyrgScripter->CallCommonEvent(1);
        VyrgScripter->EndFrame();
        EXPECT_EQ(VyrgScripter->Frames->Count(), c.Depth - 1);
        EXPECT_EQ(event.EventRunning, c.Released ? 0 : 1);
        EXPECT_EQ(VyrgSystem->FaceName.empty(), c.Released);
    }
    // A parallel process never pops its bottom frame: it rewinds.
    TVyrgRegularScripter process;
    process.StartScript(0, event.ActivePage->Commands);
    process.TopFrame().LineIndex = 1;
    process.EndFrame();
    EXPECT_EQ(process.Frames->Count(), 1);
    EXPECT_EQ(process.TopFrame().LineIndex, 0);
}

TEST_F(ScripterTest, KeyCodesLastFoundWins) {
    Enter(2, 2);
    TVyrgScripter& s = *VyrgScripter;
    TMultiInput& in = Input();
    // Candidates are checked in a fixed order and a later match replaces an earlier one: with bits
    // 0 and 3 both set, down gives 1 and up then overwrites it with 4. Bit 12 gives code 12. A
    // result of 0 means that no accepted key was found.
    const struct {
        uint8_t Directions, Decision, Digits, Down;
        uint32_t Triggered, Pressed;
        int32_t Direction;
        bool Newly;
        int32_t Code;
    } cases[] = {
        {1, 0, 0, 0, 1u << 0 | 1u << 3, 0, 0, true, 4},      // down and up: up
        {1, 0, 0, 0, 0, 1u << 2, 6, false, 3},               // held: the 4-way direction / 2
        {0, 1, 1, 0, 1u << 4 | 1u << 12, 0, 0, true, 12},    // a digit beats decision
        {0, 0, 0, 1, 1u << 0, 0, 0, true, 1},                // the single down key
        {0, 0, 0, 0, 1u << 0 | 1u << 4, 0, 0, true, 0},      // nothing accepted
    };
    for (const auto& c : cases) {
        // The accept flags and the whole input state are rewritten for each case, so nothing
        // carries over from the one before.
        s.KeyDirections = c.Directions;
        s.KeyDecision = c.Decision;
        s.KeyDigits = c.Digits;
        s.KeyDown = c.Down;
        in.Triggered = c.Triggered;
        in.Pressed = c.Pressed;
        in.Direction = c.Direction;
        EXPECT_EQ(s.ReadKeyCode(c.Newly), c.Code) << c.Code;
    }
}

// ---- the dispatcher -----------------------------------------------------------

TEST_F(ScripterTest, MessageGateByCodeAndWindowState) {
    Enter(2, 2);
    // Code 10110 waits while a window is open, unless that window is closing and shown on the map.
    // Code 10710 waits even then, until the window is gone, and 10210 runs beside an open one.
    const struct {
        int32_t Code;
        bool Created;
        int32_t Closing;
        bool Shown;
        bool Runs;
    } cases[] = {
        {10110, false, 0, false, true}, {10110, true, 0, true, false}, {10110, true, 1, true, true},
        {10110, true, 1, false, false}, {10730, true, 0, true, false}, {10730, true, 2, true, true},
        {10710, true, 1, true, false},  {10710, false, 0, false, true}, {10210, true, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        window.Created = c.Created;
        window.Closing = c.Closing;
        window.ShownOnMap = c.Shown;
        W().Line(c.Code).WriteTo(list);
        VyrgScripter->StartScript(0, list);
        // A false result means the line has to wait. LineIndex then stays at 0, so the same line
        // is tried again on the next call; a line that ran moves it to 1.
        EXPECT_EQ(VyrgScripter->ExecuteCommand(), c.Runs);
        EXPECT_EQ(VyrgScripter->TopFrame().LineIndex, c.Runs ? 1 : 0);
    }
}

TEST_F(ScripterTest, InnAnswerStayRestsAndPaysOnlyForALiveFrame) {
    Enter(2, 2);
    VyrgPartyInfo->Gold = 100;
    window.Price = 30;
    W().Var(1, W::opAdd, 1).WriteTo(list);
    VyrgScripter->StartScript(0, list);
    TVyrgScriptData& frame = VyrgScripter->TopFrame();
    // Byte 0 at indent 0 is the answer that means staying, and the handle made from this frame
    // points to it.
    frame.SetBranchByte(0, 0);
    const TVyrgResultHandle answer = TVyrgResultHandle::Of(frame, 0);
    window.Answer = answer;
    window.Inn = true;
    window.Created = true;
    EXPECT_FALSE(VyrgScripter->ExecuteCommand());  // the window still asks
    window.Created = false;
    // With the window gone the answer is read through the handle: 100 gold less the price of 30
    // leaves 70, and the party rests once.
    EXPECT_TRUE(VyrgScripter->ExecuteCommand());
    EXPECT_EQ(VyrgPartyInfo->Gold, 70);
    EXPECT_EQ(window.Rests, 1);
    // The frame that asked has ended: its answer goes nowhere and nobody rests.
    VyrgScripter->Clear();
    // Settling the first answer cleared the price and the handle, so both are set again for the
    // second half.
    window.Answer = answer;
    window.Price = 30;
    // Writing through a handle whose frame has ended must reach no frame at all.
    window.Answer.Write(0);
    window.Inn = true;
    // The new frame takes the same place at the bottom of the stack as the old one. The handle
    // must tell them apart by more than position, or the party would rest a second time.
    VyrgScripter->StartScript(0, list);
    EXPECT_TRUE(VyrgScripter->ExecuteCommand());
    EXPECT_EQ(window.Rests, 1);
}

// ---- flow -----------------------------------------------------------------------

TEST_F(ScripterTest, BranchKinds) {
    Hero(1);
    Enter(2, 2);
    VyrgSystem->SetSwitch(3, 1);
    VyrgSystem->SetVariable(1, 10);
    VyrgSystem->SetVariable(2, 10);
    VyrgPartyInfo->Gold = 50;
    VyrgPartyInfo->SetTimer(0, 30);
    VyrgParty->SpriteDirection = 1;
    // The first parameter is the kind of condition. The numbers sit on the borders: gold is 50, so
    // "at least 50" holds and "at most 49" fails, and the timer is tried the same way around 30.
    // Variables 1 and 2 both hold 10, so comparing them for equality holds.
    const struct {
        std::vector<int32_t> Params;
        std::string Text;
        bool Holds;
    } cases[] = {
        {{0, 3, 0}, "", true},       {{0, 5, 0}, "", false},      {{0, 5, 1}, "", true},
        {{1, 1, 1, 2, 0}, "", true}, {{1, 1, 0, 11, 4}, "", true}, {{1, 1, 0, 10, 6}, "", false},
        {{2, 30, 0}, "", true},      {{2, 29, 1}, "", false},     {{3, 50, 0}, "", true},
        {{3, 49, 1}, "", false},     {{4, 1, 1}, "", true},       {{5, 1, 0}, "", true},
        {{5, 1, 1}, "Hero1", true},  {{5, 1, 2, 2}, "", false},   {{6, 10001, 1}, "", true},
        {{6, 10001, 4}, "", false},  {{7, 0}, "", false},          {{8}, "", false},
        {{10, 0, 0}, "", true},      {{11}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Params));
        // The branch gets a single placeholder parameter here, which the case's own one to five
        // replace below. Variable 9 ends as 1 when the branch holds and 2 when the else part runs.
        W().If({0}).Var(9, W::opSet, 1).Else().Var(9, W::opSet, 2).EndIf().WriteTo(list);
        TVyrEventScriptLine& branch = list.GetLine(0);
        branch.SetParamCount(static_cast<int32_t>(c.Params.size()));
        for (size_t i = 0; i < c.Params.size(); ++i) branch.SetParam(static_cast<int32_t>(i), c.Params[i]);
        branch.Text = c.Text;
        VyrgScripter->StartScript(0, list);
        for (int32_t i = 0; i < 3 && VyrgScripter->IsRunning(); ++i) VyrgScripter->UpdateMap();
        EXPECT_EQ(V(9), c.Holds ? 1 : 2);
    }
    // Hero 7 is not in the database, and asking about him raises an error instead of counting as a
    // condition that fails.
    W().If({5, 7, 0}).EndIf().WriteTo(list);
    VyrgScripter->StartScript(0, list);
    EXPECT_THROW(VyrgScripter->UpdateMap(), EVyrLookupError);
}

TEST_F(ScripterTest, NestedBranchesKeepOneBytePerIndent) {
    Enter(2, 2);
    // Outer holds, inner fails: the inner else runs, then the outer else is skipped.
    RunOnMap(W().If({0, 1, 1})
                 .If({0, 1, 0})
                 .Var(1, W::opAdd, 1)
                 .Else()
                 .Var(1, W::opAdd, 10)
                 .EndIf()
                 .Else()
                 .Var(1, W::opAdd, 100)
                 .EndIf());
    // Switch 1 is off, so the outer branch (wants off) holds and the inner one (wants on) fails,
    // and its else adds 10. If both indents shared one byte, the outer else would read the inner
    // failure and add 100 more, giving 110.
    EXPECT_EQ(V(1), 10);
}

TEST_F(ScripterTest, LabelsLoopsBreaksAndComments) {
    Enter(2, 2);
    // In the nested loop case the break has to skip the inner loop's end and leave through the
    // outer one: 1 + 100 = 101. Stopping at the nearest loop end would keep the outer loop going
    // round. In the loop to 5, variable 1 leaves at 5 and is then multiplied by 10.
    const struct {
        const char* Name;
        W Script;
        int32_t Result;
    } cases[] = {
        {"jump over a line to the first label of its number",
         W().Jump(2).Var(1, W::opAdd, 100).Label(2).Var(1, W::opAdd, 1).Label(2), 1},
        {"jump to a missing label", W().Jump(9).Var(1, W::opAdd, 1), 1},
        {"loop to 5, break inside a branch",
         W().Loop().Var(1, W::opAdd, 1).If({1, 1, 0, 5, 1}).Break().EndIf().EndLoop().Var(1, W::opMul, 10), 50},
        {"a break before a nested loop leaves the outer loop",
         W().Loop().Var(1, W::opAdd, 1).Break().Loop().Break().EndLoop().EndLoop().Var(1, W::opAdd, 100), 101},
        {"end of loop without its start", W().Var(1, W::opAdd, 1).Line(W::kLoopEnd), 1},
        {"a three-line comment", W().Comment({"a", "b", "c"}).Var(1, W::opAdd, 1), 1},
        {"end event processing", W().Var(1, W::opAdd, 1).EndEvent().Var(1, W::opAdd, 1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        VyrgSystem->SetVariable(1, 0);
        RunOnMap(c.Script);
        // RunOnMap gives up after ten frames, so this check tells a finished script from one
        // caught in a loop.
        EXPECT_FALSE(VyrgScripter->IsRunning());
        EXPECT_EQ(V(1), c.Result);
    }
    // The comment and its continuation lines are one step.
    W().Comment({"a", "b", "c"}).WriteTo(list);
    VyrgScripter->StartScript(0, list);
    EXPECT_TRUE(VyrgScripter->ExecuteCommand());
    EXPECT_EQ(VyrgScripter->TopFrame().LineIndex, 3);
}

TEST_F(ScripterTest, CallsRunOnTopOfTheirCallerAndMissingTargetsRaise) {
    CommonEvent(1, W().Var(1, W::opMul, 10));
    PageEvent(1, 3, W().Var(1, W::opAdd, 2));
    Enter(2, 2);
    // The first parameter of a call chooses a common event (0) or a map event's page (1). Each
    // call finishes before its caller goes on: 1, times 10 is 10, plus 2 is 12, times 10 is 120.
    // Any other order would change the result.
    RunOnMap(W().Var(1, W::opSet, 1).CallCommon(1).Line(W::kCallEvent, {1, 1, 1}).Line(W::kCallEvent, {0, 1}));
    EXPECT_EQ(V(1), 120);
    // Id 10005 means the event that runs the script. RunOnMap starts these with event id 0, so it
    // names nobody and the event lookup fails before the page is considered.
    const struct {
        W Script;
        const char* Message;
    } missing[] = {
        {W().CallCommon(7), "Event script referenced a common event that does not exist."},
        {W().Line(W::kCallEvent, {1, 10005, 2}), "Event script referenced an event that does not exist."},
        {W().Line(W::kCallEvent, {1, 1, 2}), "Event script referenced an event page that does not exist."},
    };
    for (const auto& m : missing) {
        // Each case starts from an empty stack, whatever the error before it left there.
        VyrgScripter->Clear();
        try {
            RunOnMap(m.Script);
            ADD_FAILURE() << m.Message;
        } catch (const EVyrLookupError& e) {
            EXPECT_STREQ(e.what(), m.Message);
        }
    }
}

// ---- switches, variables, timers ------------------------------------------------

TEST_F(ScripterTest, VariableOperationsClampAndNeverDivideByZero) {
    Enter(2, 2);
    // Results stay within -9999999 to 9999999. 100000 times 100000 is 10000000000, too large for
    // 32 bits, and must still come out as the upper limit and not as a wrapped number. Dividing by
    // 0 keeps the value, the remainder by 0 is 0, and -7 / 2 is cut toward zero to -3. The unknown
    // operation 6 changes nothing.
    const struct {
        int32_t Start, Op, Operand, Result;
    } cases[] = {
        {9999999, W::opAdd, 1, 9999999},      {-9999999, W::opSub, 5, -9999999},
        {9999999, W::opMul, 9999999, 9999999}, {100000, W::opMul, 100000, 9999999},
        {7, W::opDiv, 0, 7},                   {-7, W::opMod, 3, -1},
        {-7, W::opDiv, 2, -3},                 {5, W::opMod, 0, 0},
        {3, 6, 4, 3},                          {3, W::opSet, -20000000, -9999999},
    };
    for (const auto& c : cases) {
        VyrgSystem->SetVariable(1, c.Start);
        RunOnMap(W().Var(1, c.Op, c.Operand));
        EXPECT_EQ(V(1), c.Result) << c.Start << " op " << c.Op << " " << c.Operand;
    }
}

TEST_F(ScripterTest, VariableOperandsAndTargets) {
    Hero(1, 120, 15, 33);
    Enter(4, 6);
    VyrgPartyInfo->Gold = 77;
    VyrgSystem->SetVariable(20, 21);
    VyrgSystem->SetVariable(21, 5);
    // The monster with id 1 is the one the enemy operand reaches as index 0.
    VyrgMonster->GetOrCreate(1)->Hp = 42;
    // The indirect operand goes through two variables: 20 holds 21, and 21 holds 5. Walker 10001
    // is the party, entered at x 4. The unknown kind 12 reads as 0, which also overwrites the
    // value left by the case before.
    const struct {
        std::vector<int32_t> Operand;  // kind and its two parameters
        int32_t Result;
    } cases[] = {
        {{W::vkVariable, 21}, 5},  {{W::vkIndirect, 20}, 5},     {{W::vkRandom, 4, 4}, 4},
        {{W::vkActor, 1, 4}, 120}, {{W::vkActor, 1, 9}, 33},     {{W::vkWalker, 10001, 1}, 4},
        {{W::vkWalker, 10001, 3}, 2}, {{W::vkOther, 0}, 77},     {{W::vkOther, 2}, 1},
        {{W::vkEnemy, 0, 0}, 42},  {{12}, 0},
    };
    for (const auto& c : cases) {
        // The parameters are the target kind, the first and last id, the operation, and then the
        // operand. Target kind 0 writes the single variable 1.
        std::vector<int32_t> p = {0, 1, 0, W::opSet};
        p.insert(p.end(), c.Operand.begin(), c.Operand.end());
        auto line = std::make_unique<TVyrEventScriptLine>();
        line->Code = W::kVariables;
        line->SetParamCount(static_cast<int32_t>(p.size()));
        for (size_t i = 0; i < p.size(); ++i) line->SetParam(static_cast<int32_t>(i), p[i]);
        TVyrEventScriptList one;
        one.Add(std::move(line));
        // A list ends with a blank line, which has to be added by hand when the script writer is
        // not used.
        one.Add(std::make_unique<TVyrEventScriptLine>());
        VyrgScripter->StartScript(0, one);
        VyrgScripter->UpdateMap();
        EXPECT_EQ(V(1), c.Result) << testing::PrintToString(c.Operand);
    }
    // A range draws its random operand afresh for every variable.
    RunOnMap(W().Line(W::kVariables, {1, 31, 40, W::opSet, W::vkRandom, 1, 1000000}));
    // One draw shared by the whole range would leave a single distinct value. Asking for more than
    // 5 out of 10 leaves room for a chance repeat.
    std::set<int32_t> draws;
    for (int32_t id = 31; id <= 40; ++id) draws.insert(V(id));
    EXPECT_GT(draws.size(), 5u);
    // A range backwards changes nothing; a variable's value as the target.
    VyrgSystem->SetVariable(50, 52);
    RunOnMap(W().Line(W::kVariables, {1, 45, 44, W::opSet, 0, 9}).Line(W::kVariables, {2, 50, 0, W::opSet, 0, 9}));
    // The range runs from 45 down to 44, so neither variable is set and the sum stays 0.
    EXPECT_EQ(V(44) + V(45), 0);
    // Target kind 2 takes the id from a variable: 50 holds 52, so variable 52 receives the 9.
    EXPECT_EQ(V(52), 9);
}

TEST_F(ScripterTest, SwitchesTimersAndThePageRefresh) {
    Enter(2, 2);
    int32_t refreshes = 0;
    TVyrgHooks::RefreshEventPages = [&] { ++refreshes; };
    RunOnMap(W().Switch(5, 2)
                 .Line(W::kSwitches, {1, 6, 8, 0})
                 .Line(W::kSwitches, {1, 7, 7, 2})
                 .Line(W::kSwitches, {1, 9, 8, 0})
                 .Line(W::kTimer, {0, 0, 0})
                 .Line(W::kTimer, {0, 0, 6000, 0, 0, 1})
                 .StartTimer(0, true, false));
    EXPECT_EQ(VyrgSystem->GetSwitch(5), 1);
    // Switches 6 to 8 are turned on and 7 is then toggled off, which leaves two on.
    EXPECT_EQ(VyrgSystem->GetSwitch(6) + VyrgSystem->GetSwitch(7) + VyrgSystem->GetSwitch(8), 2);
    EXPECT_EQ(VyrgSystem->GetSwitch(9), 0);
    // A timer set to 0 seconds still starts at 59 frames. The other is set to 6000 seconds and
    // stops at 359999, which is 5999 * 60 + 59.
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Frames, 59);
    EXPECT_EQ(VyrgPartyInfo->Timers[1].Frames, 359999);
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Running, 1);
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Visible, 1);
    // Seven commands give seven refreshes. The range of three switches counts once, and the
    // backward range that sets nothing still counts.
    EXPECT_EQ(refreshes, 7);
    RunOnMap(W().Line(W::kTimer, {2}));
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Running + VyrgPartyInfo->Timers[0].Visible, 0);
}

// ---- the run loops --------------------------------------------------------------

TEST_F(ScripterTest, MapInterpreterRunsTenThousandStepsAFrame) {
    Enter(2, 2);
    // Entering the loop is step 1. The additions then fall on steps 2, 4 and so on up to 10000,
    // which makes 5000 in one frame.
    RunOnMap(W().Loop().Var(1, W::opAdd, 1).EndLoop(), 1);
    // The start frame, then two lines a round.
    EXPECT_EQ(V(1), 5000);
    // Reaching the step limit only pauses the script; it stays on the stack for the next frame.
    EXPECT_TRUE(VyrgScripter->IsRunning());
}

TEST_F(ScripterTest, MapInterpreterStopsOnASceneChangeAndWhileEnemiesMayNotAct) {
    Enter(2, 2);
    // The first addition refreshes the pages, and that refresh changes the scene. The interpreter
    // has to notice this before the second line, so variable 1 stays at 1.
    TVyrgHooks::RefreshEventPages = [] { VyrgSystem->SceneId = TVyrgSystem::sceneMenu; };
    RunOnMap(W().Var(1, W::opAdd, 1).Var(1, W::opAdd, 1), 1);
    EXPECT_EQ(V(1), 1);
    TVyrgNoBattle battle;
    // While a battle context keeps the enemies from acting, an update leaves the waiting second
    // line alone.
    battle.EnemiesMayAct = 0;
    VyrgBattleContext = &battle;
    VyrgScripter->UpdateMap();
    EXPECT_EQ(V(1), 1);
}

TEST_F(ScripterTest, F10InTestPlayEndsOneFrameAFrame) {
    CommonEvent(1, W().Var(1, W::opAdd, 1));
    Enter(2, 2);
    TestPlayMode = true;
    W().CallCommon(1).WriteTo(list);
    VyrgScripter->StartScript(0, list);
    VyrgScripter->CallCommonEvent(1);
    PlatformHeadless()->Press(vk::F(10));
    // Takes every queued event, so that the key press has been processed before the interpreter
    // looks for it.
    for (TPlatformEvent event; Platform().PollEvent(event);) {
    }
    window.Created = true;
    VyrgScripter->UpdateMap();
    // The stack held the started list and the called common event. The first update removes the
    // top frame and closes the window, the second removes the other, and variable 1 stays 0
    // because no line ran.
    EXPECT_EQ(VyrgScripter->Frames->Count(), 1);
    EXPECT_FALSE(window.Created);
    VyrgScripter->UpdateMap();
    EXPECT_FALSE(VyrgScripter->IsRunning());
    EXPECT_EQ(V(1), 0);
}

TEST_F(ScripterTest, PendingStartRunsTheActivePageAndDropsInactiveRequests) {
    PageEvent(1, 3, W().Var(1, W::opAdd, 1));
    PageEvent(2, 5, W().Var(1, W::opAdd, 10));
    Enter(2, 2);
    // Event 1 asks to start but is inactive, so its request is cleared without running; if it ran,
    // variable 1 would be 11 and not 10.
    Event(1).StartPending = 1;
    Event(1).Active = 0;
    Event(2).StartPending = 1;
    Event(2).ActionKeyStart = 1;
    // Set by hand to show that the running flag is cleared once the event's only frame has ended,
    // which happens within the same update.
    Event(2).EventRunning = 1;
    VyrgScripter->UpdateMap();
    EXPECT_EQ(V(1), 10);
    EXPECT_EQ(Event(1).StartPending + Event(2).StartPending + Event(2).EventRunning, 0);
}

TEST_F(ScripterTest, PooledLinesMakePagesOfUpToFourLines) {
    Enter(2, 2);
    // An empty text ends a page early. The first page takes "a" and "b" along with the empty
    // entry, the second takes four lines because that is the most a page holds, and "g" stays in
    // the pool.
    for (const char* text : {"a", "b", "", "c", "d", "e", "f", "g"}) pool.Add(text);
    VyrgScripter->UpdateMap();
    EXPECT_EQ(window.Lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(VyrgScripter->WaitingForMessage, 1);
    VyrgScripter->UpdateMap();  // the window is open and not closing
    EXPECT_EQ(window.Setups, 1);
    window.Closing = 1;
    VyrgScripter->UpdateMap();
    EXPECT_EQ(window.Lines, (std::vector<std::string>{"c", "d", "e", "f"}));
    // The fake window would drop a fifth line by itself, so this count is what shows that the
    // interpreter took only four.
    EXPECT_EQ(pool.Count(), 1);
}

TEST_F(ScripterTest, ParallelProcessRunsItsListOnceAFrameAndStopsWhenErased) {
    PageEvent(1, 3, W().Var(1, W::opAdd, 1), TVyrgEventItem::trParallel);
    PageEvent(2, 5, W().Var(2, W::opAdd, 1).Erase().Var(2, W::opAdd, 1), TVyrgEventItem::trParallel);
    Enter(2, 2);
    Frames(3);
    EXPECT_EQ(V(1), 3);
    // The list adds 1, erases its own event and stops there. The second addition does not run, nor
    // does the list start again in the following frames.
    EXPECT_EQ(V(2), 1);
    EXPECT_EQ(Event(2).Active, 0);
}

// ---- saving ---------------------------------------------------------------------

TEST_F(ScripterTest, FramesSaveAndLoadWithTheirOwnList) {
    CommonEvent(1, W().Var(1, W::opAdd, 5));
    Enter(2, 2);
    W().Var(1, W::opAdd, 1).Var(1, W::opAdd, 2).WriteTo(list);
    TVyrgScripter& s = *VyrgScripter;
    s.StartScript(0, list);
    s.CallCommonEvent(1);
    // FrameAt counts from 0 at the bottom, while frame Ids count from 1.
    TVyrgScriptData& bottom = *s.Frames->FrameAt(0);
    bottom.LineIndex = 1;
    bottom.ActionKeyStart = 1;
    bottom.SetBranchByte(2, 255);
    // Ids a save may hold: the stack is numbered 1..n again on loading.
    s.Frames->FrameAt(1)->SetId(7);
    s.Frames->FrameAt(0)->SetId(3);
    // 300 does not fit into one byte (its low byte is 44), so a save that kept only a byte would
    // load 44.
    s.KeyVariable = 300;
    s.WaitFrames = 4;
    TMemoryStream out;
    s.SaveToStream(out);
    // Parameter 5 is the amount to add, 2 when saved. The loaded frame must still read 2, which
    // shows that the save carries the lines themselves.
    list.GetLine(1).SetParam(5, 1000);  // the source changes after saving

    TVyrgScripter loaded;
    TMemoryStream in(out.Bytes().data(), static_cast<int64_t>(out.Bytes().size()));
    loaded.LoadFromStream(in);
    ASSERT_EQ(loaded.Frames->Count(), 2);
    EXPECT_EQ(loaded.Frames->FrameAt(0)->Id, 1);
    EXPECT_EQ(loaded.Frames->FrameAt(1)->Id, 2);
    EXPECT_EQ(loaded.KeyVariable, 300);
    EXPECT_EQ(loaded.WaitFrames, 4);
    const TVyrgScriptData& back = *loaded.Frames->FrameAt(0);
    EXPECT_EQ(back.LineIndex, 1);
    EXPECT_EQ(back.ActionKeyStart, 1);
    EXPECT_EQ(back.BranchByte(2), 255);
    EXPECT_EQ(back.BranchByte(1), 0);
    EXPECT_EQ(back.Commands().GetLine(1).GetParam(5), 2);
    // Push and pop work on the renumbered stack.
    loaded.CallCommonEvent(1);
    // The loaded frames were renumbered 1 and 2, so the next push gets 3. Had the saved Ids 3 and
    // 7 been kept, it would not follow on from the depth.
    EXPECT_EQ(loaded.TopFrame().Id, 3);
    loaded.EndFrame();
    loaded.EndFrame();
    EXPECT_EQ(loaded.Frames->Count(), 1);
    // A small variable id keeps to its byte.
    s.Clear();
    s.KeyVariable = 44;
    TMemoryStream small;
    s.SaveToStream(small);
    TMemoryStream smallIn(small.Bytes().data(), static_cast<int64_t>(small.Bytes().size()));
    // The target still holds 300 from the load before, and the low byte of 300 is 44 as well. A
    // load that replaced only the low byte would leave 300 here.
    loaded.LoadFromStream(smallIn);
    EXPECT_EQ(loaded.KeyVariable, 44);
}

// ---- the faults mended ----------------------------------------------------------

TEST_F(ScripterTest, APageChangeInsideTheProcessStepResetsItAfterTheStep) {
    TVyrEventPageItem& first = PageEvent(1, 3, W().Switch(5, 0).Var(1, W::opAdd, 1), TVyrgEventItem::trParallel);
    TVyrEventPageItem& second = AddEventPage(*file->Events.Find(1));
    second.Trigger = TVyrgEventItem::trParallel;
    // Flags 1 switches on the SwitchA condition, so page 2 takes over as soon as switch 5 is on,
    // which page 1's first command brings about.
    second.Condition.Flags = 1;
    second.Condition.SwitchA = 5;
    W().Var(2, W::opAdd, 1).WriteTo(second);
    (void)first;
    Enter(2, 2);
    Frame();
    EXPECT_EQ(V(1), 0);
    EXPECT_EQ(Event(1).ActivePageId(), 2);
    // The process is still inside its own step when the page changes, so it is emptied only after
    // the step returns. The rest of page 1 is dropped, and page 2's list starts in the next frame.
    EXPECT_FALSE(Event(1).Process->IsRunning());
    Frame();
    EXPECT_EQ(V(2), 1);
}

TEST_F(ScripterTest, ANestedLoopDoesNotStepAnInterpreterInsideItsStep) {
    Enter(2, 2);
    // Each page refresh calls back into the interpreter that is in the middle of a command. The
    // inner call must do nothing, or the following line could run twice.
    TVyrgHooks::RefreshEventPages = [] { VyrgScripter->UpdateMap(); };
    RunOnMap(W().Switch(1, 0).Var(1, W::opAdd, 1), 1);
    EXPECT_EQ(V(1), 1);
    EXPECT_FALSE(VyrgScripter->IsRunning());
}

TEST_F(ScripterTest, WalksAndIndexesStopAtTheListEnd) {
    Enter(2, 2);
    // A failed branch with no line of its indent after it.
    RunOnMap(W().If({0, 1, 0}).Var(1, W::opAdd, 1), 2);
    // The failed branch looks for the next line of its own indent and there is none. The search
    // ends with the list, and so does the script.
    EXPECT_FALSE(VyrgScripter->IsRunning());
    // An index before or after the list counts as its end, so the frame closes without running a
    // line.
    for (int32_t index : {-5, 1000}) {
        W().Var(1, W::opAdd, 1).WriteTo(list);
        VyrgScripter->StartScript(0, list);
        VyrgScripter->TopFrame().LineIndex = index;
        VyrgScripter->UpdateMap();
        EXPECT_FALSE(VyrgScripter->IsRunning());
    }
    EXPECT_EQ(V(1), 0);
}

TEST_F(ScripterTest, BranchBytesOutsideTheirIndentsAndPageFlagsByAnyId) {
    Enter(2, 2);
    TVyrgScriptData frame;
    frame.SetBranchByte(5000, 1);
    frame.SetBranchByte(-1, 1);
    EXPECT_EQ(frame.BranchCount, 0);
    EXPECT_EQ(frame.BranchByte(-1), 0);
    // Writing indent 3 grows the block to four bytes, and the skipped indents 0 to 2 read as 0.
    frame.SetBranchByte(3, 7);
    EXPECT_EQ(frame.BranchCount, 4);
    EXPECT_EQ(frame.BranchByte(2), 0);
    VyrgBattleScripter->PageRun.insert(500);
    VyrgBattleScripter->Clear();
    EXPECT_TRUE(VyrgBattleScripter->PageRun.empty());
}

TEST_F(ScripterTest, EnteringAMapMakesTheFramesForgetTheirEvents) {
    PageEvent(1, 3, W().Var(1, W::opAdd, 1));
    Enter(2, 2);
    W().Var(1, W::opAdd, 1).WriteTo(list);
    // The frame belongs to event 1. Entering a map sets that owner to 0, since the id could now
    // mean a different event, but the script itself goes on to its end.
    VyrgScripter->StartScript(1, list);
    VyrgMap->EnterMap(false);
    EXPECT_EQ(VyrgScripter->TopFrame().EventId, 0);
    VyrgScripter->UpdateMap();
    EXPECT_FALSE(VyrgScripter->IsRunning());
    EXPECT_EQ(V(1), 1);
}

// ---- leaving the map while one of its events runs ------------------------------

// Map 2, as large as map 1, with an event 1 of its own at (3, 1): a parallel
// counter in variable 2.
void AddOtherMap(TGameBuilder& builder) {
    TVyrMap& other = builder.AddMap(2, "Other", 0, 20, 15);
    other.TileSetId = 1;
    // The loops cover the same 20 by 15 cells that AddMap was given.
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) other.LowerLayer.SetTile(x, y, 5000);
    TVyrEventPageItem& page = AddMapEvent(other, 1, 3, 1);
    page.Trigger = TVyrgEventItem::trParallel;
    W().Var(2, W::opAdd, 1).WriteTo(page);
}

// The party rides vehicle Kind (1 boat, 2 ship), which stands on map 1 under it.
void Ride(int32_t kind) {
    VyrgParty->VehicleKind = kind;
    VyrgParty->Boarded = 1;
    // Comes last because RiddenVehicle takes no argument and goes by the party's state set above.
    VyrgParty->RiddenVehicle()->SetPosition(1, VyrgParty->X, VyrgParty->Y);
}

// A map event's own process moves the vehicle the party rides, and with it
// the party, to map 2: the map changes at once, the event is kept until its
// update has returned, and the rest of its list runs neither there nor on
// map 2's event of the same id.
TEST_F(ScripterTest, AProcessThatTakesThePartyToAnotherMapEndsWithItsMap) {
    // Ride counts the vehicles from 1, while the command's first parameter counts from 0: boat 0,
    // ship 1. The second parameter chooses between plain numbers and the ids of variables holding
    // them, so the last case first stores map 2 and the cell (6, 7) in variables 11 to 13.
    const struct {
        int32_t Vehicle;
        W Moves;
    } cases[] = {
        {1, W().Line(10850, {0, 0, 2, 6, 7})},
        {1, W().Line(10850, {0, 0, 2, 6, 7, 3})},  // and faces down
        {2, W().Var(11, W::opSet, 2).Var(12, W::opSet, 6).Var(13, W::opSet, 7).Line(10850, {1, 1, 11, 12, 13})},
    };
    TVyrEventPageItem& page = PageEvent(1, 3, W(), TVyrgEventItem::trParallel);
    AddOtherMap(builder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Vehicle);
        W script = c.Moves;
        // The addition after the move is the trace: variable 1 must stay 0, since the list ends
        // with its map.
        script.Var(1, W::opAdd, 1).WriteTo(page);
        // Drops the running session so that Enter starts again on map 1 with the rewritten page
        // and fresh variables.
        session.reset();
        Enter(2, 2);
        Ride(c.Vehicle);
        Frame();
        EXPECT_EQ(VyrgParty->MapId, 2);
        EXPECT_EQ(VyrgParty->X, 6);
        EXPECT_EQ(VyrgParty->Y, 7);
        EXPECT_EQ(VyrgParty->RiddenVehicle()->MapId, 2);
        ASSERT_EQ(VyrgMap->Events->Count(), 1);
        Frames(2);
        EXPECT_EQ(V(1), 0);
        // Two more frames give exactly 2, so map 2's event did not run in the frame of the change
        // itself.
        EXPECT_EQ(V(2), 2);  // map 2's own event runs its own list
        EXPECT_EQ(Event(1).X, 3);
    }
}

// A common event's process or the battle interpreter that called a map
// event's page keeps no claim on that event once the party has left its map:
// "this event" then names no event, and map 2's event of the same id stays
// where it is.
TEST_F(ScripterTest, EveryInterpretersFramesForgetTheOldMapsEvent) {
    PageEvent(1, 3, W().Line(10850, {0, 0, 2, 6, 7}).Line(10860, {10005, 0, 9, 9}));
    AddOtherMap(builder);
    CommonEvent(1, W().Line(W::kCallEvent, {1, 1, 1}));
    builder.DataBase.CommonEvent->Find(1)->Trigger = TVyrgEventItem::trParallel;
    // The interpreters are given as plain function pointers, which only lambdas without captures
    // convert to. That is why the list is passed in as a parameter.
    const struct {
        const char* Interpreter;
        void (*Run)(TVyrEventScriptList& list);
    } cases[] = {
        {"common event", [](TVyrEventScriptList&) { VyrgCommonEvent->RunParallel(); }},
        {"battle",
         [](TVyrEventScriptList& list) {
             W().Line(W::kCallEvent, {1, 1, 1}).WriteTo(list);
             VyrgBattleScripter->StartScript(0, list);
             // The call, the vehicle's move and the event's move take one step each, so the error
             // comes on the third and the fourth is only a margin.
             for (int32_t i = 0; i < 4; ++i) VyrgBattleScripter->ExecuteCommand();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Interpreter);
        session.reset();
        Enter(2, 2);
        Ride(1);
        ExpectLookupMessage([&] { c.Run(list); }, "Event script referenced an event that does not exist.");
        EXPECT_EQ(VyrgParty->MapId, 2);
        // Event 1 of map 2 would stand at (9, 9) if the old frame's id had been used on the new
        // map.
        EXPECT_EQ(Event(1).X, 3);
        EXPECT_EQ(Event(1).Y, 1);
    }
}

TEST_F(ScripterTest, TheRouteWaitPassesEventsThatAreNeverUpdated) {
    PageEvent(1, 3, W());
    Enter(2, 2);
    const std::string route = EncodedRoute({1});
    Event(1).ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), static_cast<int32_t>(route.size()), 3, true,
                            false);
    // An inactive event gets no updates, so its forced route can never finish. Waiting for it
    // would hold the script for good, so the wait has to pass over it.
    Event(1).Active = 0;
    W().Var(1, W::opAdd, 1).WriteTo(list);
    VyrgScripter->StartScript(0, list);
    VyrgScripter->WaitingForRoutes = 1;
    EXPECT_TRUE(VyrgScripter->ExecuteCommand());
    EXPECT_EQ(V(1), 1);
}

TEST_F(ScripterTest, HugeIdsRangesAndSpansStayInBounds) {
    Enter(2, 2);
    const int32_t switches = VyrgSystem->SwitchCount();
    // Switch ids end at 1000000: the range from 999999 sets two switches and stops, and 2000000 is
    // ignored. The lowest 32-bit number is written as -2147483647 - 1 because 2147483648 by itself
    // does not fit an int.
    RunOnMap(W().Switch(2000000, 0)
                 .Line(W::kSwitches, {1, 999999, 2147483647, 0})
                 .Line(W::kVariables, {0, 1, 0, W::opSet, W::vkRandom, -2147483647 - 1, 2147483647})
                 .Line(W::kTimer, {0, 0, 2147483647})
                 .Line(W::kTimer, {0, 0, -2147483647 - 1, 0, 0, 1}));
    EXPECT_EQ(VyrgSystem->GetSwitch(2000000), 0);
    EXPECT_EQ(VyrgSystem->GetSwitch(1000000), 1);
    // The table grows to the highest id allowed, or keeps its size if it was larger, whatever id
    // was asked for.
    EXPECT_EQ(VyrgSystem->SwitchCount(), std::max(switches, 1000000));
    EXPECT_GE(V(1), -9999999);
    EXPECT_LE(V(1), 9999999);
    // Out-of-range seconds are limited at both ends: the largest number gives 359999 frames and
    // the lowest gives 0.
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Frames, 359999);
    EXPECT_EQ(VyrgPartyInfo->Timers[1].Frames, 0);
}

// ---- frames on their own ------------------------------------------------------

using Interpreter = MapWorldTest;

// A frame keeps its own copy of the list, its place, its event and its
// branch bytes through a save; the stack comes back numbered 1..n.
TEST_F(Interpreter, FramesRoundTripWithTheirOwnListCopy) {
    NewMap(5, 5);
    Enter(0, 0);
    TVyrgScripter& s = *VyrgScripter;
    TVyrgScriptData& bottom = s.Frames->Push();
    TVyrEventPageItem page;
    SetPageCommands(page, {10110, 12010, 10220});
    bottom.Code = TVyrgScriptCode::Of(page.Commands);
    bottom.LineIndex = 2;
    bottom.EventId = 4;
    bottom.ActionKeyStart = 1;
    bottom.SetBranchByte(3, 1);
    TVyrgScriptData& top = s.Frames->Push();
    // The top frame has no list of its own, and its place in the stack must survive the save all
    // the same.
    top.LineIndex = 7;
    s.KeyVariable = 300;
    s.WaitFrames = 12;
    const auto bytes = SaveBytes(s);
    page.Commands.Clear();  // the source changing does not reach the saved frame

    TVyrgScripter back;
    LoadBytes(back, bytes);
    ASSERT_EQ(back.Frames->Count(), 2);
    const TVyrgScriptData& b = *back.Frames->FrameAt(0);
    EXPECT_EQ(b.Id, 1);
    EXPECT_EQ(back.Frames->FrameAt(1)->Id, 2);
    EXPECT_NE(b.Serial, back.Frames->FrameAt(1)->Serial);
    // Three codes plus the blank closing line make four.
    EXPECT_EQ(b.Commands().Count(), 4);
    EXPECT_EQ(b.LineAt(1).Code, 12010);
    EXPECT_EQ(b.LineIndex, 2);
    EXPECT_EQ(b.EventId, 4);
    EXPECT_EQ(b.ActionKeyStart, 1);
    EXPECT_EQ(b.BranchByte(3), 1);
    EXPECT_EQ(b.BranchByte(2), 0);
    EXPECT_EQ(back.KeyVariable, 300);  // the whole id, not its low byte 44
    EXPECT_EQ(back.WaitFrames, 12);
    EXPECT_EQ(&back.TopFrame(), back.Frames->FrameAt(1));
}

// Older saves hold only the low byte of the key variable.
TEST_F(Interpreter, AKeyVariableFromTheLowByteChunkAlone) {
    NewMap(5, 5);
    Enter(0, 0);
    TVyrgScripter s;
    // Chunk 22 is the only one in this data, so its single byte is the whole id.
    LoadBytes(s, ChunkBuilder().Chunk(22, {44}).End());
    EXPECT_EQ(s.KeyVariable, 44);
}

// Lines past the end, negative indexes and indents outside 0..1023 read as
// the end of the list or 0, and write nothing.
TEST_F(Interpreter, OutsideIndexesReadTheEndAndBranchBytesStayBounded) {
    TVyrgScriptData frame;
    EXPECT_EQ(frame.LineAt(0).Code, 0);
    EXPECT_EQ(frame.LineAt(-5).Indent, 0);
    frame.SetBranchByte(-1, 9);
    frame.SetBranchByte(1024, 9);
    // An unchecked write here would grow the block to a gigabyte.
    frame.SetBranchByte(1 << 30, 9);
    EXPECT_EQ(frame.BranchCount, 0);
    // 1023 is the highest indent accepted, and writing it brings the block to its full 1024 bytes.
    frame.SetBranchByte(1023, 5);
    EXPECT_EQ(frame.BranchCount, 1024);
    EXPECT_EQ(frame.BranchByte(1023), 5);
    EXPECT_EQ(frame.BranchByte(1024), 0);
    // A count above its block uses the block.
    TVyrgScriptData loaded;
    // The count claims 5000 but the block holds two bytes. Trusting the count would let later
    // reads run past the block.
    LoadBytes(loaded, ChunkBuilder().IntChunk(21, 5000).Chunk(22, {1, 2}).End());
    EXPECT_EQ(loaded.BranchCount, 2);
    EXPECT_EQ(loaded.BranchByte(1), 2);
}

TEST_F(Interpreter, RestoredOnlyWhenTheMapSaveCountsMatch) {
    NewMap(5, 5);
    // Set before Enter. The frames are restored only while this counter equals the save count the
    // party carries.
    file->SaveCounter = 3;
    Enter(0, 0);
    TVyrgScripter& s = *VyrgScripter;
    s.Frames->Push().LineIndex = 1;
    VyrgParty->MapSaveCount = 3;
    const auto bytes = SaveBytes(s);
    LoadBytes(s, bytes);
    EXPECT_TRUE(s.IsRunning());
    // The bytes are the same as before, so the comparison is made on loading. A mismatch leaves
    // the stack empty and does not keep the frames that were there.
    VyrgParty->MapSaveCount = 2;
    LoadBytes(s, bytes);
    EXPECT_FALSE(s.IsRunning());
    // Asking for the top of an empty stack raises an error, so callers check IsRunning first.
    ExpectLookupMessage([&] { s.TopFrame(); }, "Event script referenced an event that does not exist.");
}

// A parallel process never pops its bottom frame: it rewinds to line 0.
// Ending a map event's only frame clears the event's running flag.
TEST_F(Interpreter, EndingFrames) {
    NewMap(5, 5);
    AddMapEvent(*file, 1, 2, 2);
    Enter(0, 0);
    TVyrgRegularScripter process;
    process.Frames->Push().LineIndex = 5;
    process.EndFrame();
    ASSERT_EQ(process.Frames->Count(), 1);
    EXPECT_EQ(process.Frames->FrameAt(0)->LineIndex, 0);
    // Only the bottom frame is kept. A frame pushed on top of it is popped in the usual way.
    process.Frames->Push();
    process.EndFrame();
    EXPECT_EQ(process.Frames->Count(), 1);

    TVyrgScripter& s = *VyrgScripter;
    Event(1).EventRunning = 1;
    s.Frames->Push().EventId = 1;
    // A wait left over from the ended script must not delay the next one, so ending the last frame
    // sets it to 0.
    s.WaitFrames = 3;
    s.EndFrame();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_FALSE(Event(1).EventRunning);
    EXPECT_EQ(s.WaitFrames, 0);
}

}  // namespace
