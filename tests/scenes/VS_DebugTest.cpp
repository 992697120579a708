#include "VORN_RT/scenes/VS_Debug.h"

#include <gtest/gtest.h>

#include <climits>

#include "VORN_RT/scenes/VS_Battle.h"
#include "WindowFixture.h"

namespace {

constexpr char kN = '\x01';  // the renderer's narrow space

// The editor over a database with named switches and variables; its place
// starts at 0 as at program start.
class DebugEditor : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        saved_ = VyrDebugState;
        VyrDebugState = TVyrDebugState();
    }
    void TearDown() override {
        VyrDebugScene = nullptr;
        scene.reset();
        VyrBattleScene = nullptr;
        battle.reset();
        VyrDebugState = saved_;
        WindowTest::TearDown();
    }
    void Names(int32_t switches, int32_t variables) {
        for (int32_t id = 1; id <= switches; ++id) db->Switch->GetOrCreate(id)->Name = "S" + std::to_string(id);
        for (int32_t id = 1; id <= variables; ++id) db->Variable->GetOrCreate(id)->Name = "V" + std::to_string(id);
    }
    void Open() {
        Start();
        VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
        battle = std::make_unique<TVyrBattleScene>();
        VyrBattleScene = battle.get();
        scene = std::make_unique<TVyrDebugScene>();
        VyrDebugScene = scene.get();
        Frame();
    }
    // One frame with these keys (repeated directions, newly pressed keys).
    void Frame(uint32_t repeated = 0, uint32_t triggered = 0) {
        Keys(repeated, triggered);
        scene->Update();
        Keys(0);
    }
    static std::vector<TShownText> LeftTexts(const std::string& letter, int32_t firstId) {
        std::vector<TShownText> texts;
        for (int32_t i = 0; i < 10; ++i) {
            char range[32];
            std::snprintf(range, sizeof range, "%.4d-%.4d", firstId + 10 * i, firstId + 10 * i + 9);
            texts.push_back({8, 16 * i + 8, letter + kN + "[" + kN + range + kN + "]"});
        }
        return texts;
    }

    std::unique_ptr<TVyrBattleScene> battle;
    std::unique_ptr<TVyrDebugScene> scene;

private:
    TVyrDebugState saved_;
};

// Right and left page through one table and then into the other, keeping the
// block; the left window shows the page's blocks and the right one only the
// ids that have a name row.
TEST_F(DebugEditor, PagingRunsThroughBothTablesKeepingTheBlock) {
    Names(150, 30);
    VyrDebugState.SwitchPage = 4;  // block 4 of the first page
    Open();
    ASSERT_TRUE(scene->Started);
    EXPECT_EQ(scene->LeftWindow->Index, 4);
    struct Step {
        uint32_t Key;
        uint8_t Mode;
        int32_t Page;
        const char* Letter;
        int32_t FirstId;   // of the left window's first block
        int32_t Listed;    // rows the right window shows
    } steps[] = {
        {kRightKey, 0, 14, "S", 101, 10},  // ids 141..150
        {kRightKey, 1, 4, "V", 1, 0},      // variables 41..50: none named
        {kLeftKey, 0, 14, "S", 101, 10},   // the last switch page
        {kLeftKey, 0, 4, "S", 1, 10},
        {kLeftKey, 1, 4, "V", 1, 0},       // the last (only) variable page
        {kDownKey, 1, 5, "V", 1, 0},       // a new row selects its block
    };
    for (const Step& s : steps) {
        Frame(s.Key);
        SCOPED_TRACE(testing::Message() << "mode " << int(s.Mode) << " page " << s.Page);
        EXPECT_EQ(VyrDebugState.Mode, s.Mode);
        EXPECT_EQ(VyrDebugState.Page(), s.Page);
        EXPECT_TRUE(scene->LeftWindow->InputEnabled);
        ExpectContents(*scene->LeftWindow, LeftTexts(s.Letter, s.FirstId));
        std::vector<TShownText> right;
        for (int32_t i = 0; i < s.Listed; ++i) {
            const int32_t id = s.Page * 10 + i + 1;
            char label[32];
            std::snprintf(label, sizeof label, "%.4d:S%d", id, id);
            right.push_back({8, 16 * i + 8, label});
            right.push_back({180, 16 * i + 8, std::string("[") + kN + "OFF" + kN + "]"});
        }
        ExpectContents(*scene->RightWindow, right);
    }
}

// A name table with a gap: ids run to the row count, the gap shows an empty
// name, ids above the count are neither listed nor changed.
TEST_F(DebugEditor, ToggleFlipsAListedSwitchAndKeepsTheInput) {
    db->Switch->GetOrCreate(1)->Name = "Lamp lit";
    db->Switch->GetOrCreate(2)->Name = "Welcome done";
    db->Switch->GetOrCreate(5)->Name = "Far";
    Open();
    VyrgSystem->SetSwitch(2, 1);
    Frame(0, kDecisionKey);  // into the right window
    ASSERT_TRUE(scene->RightWindow->InputEnabled);
    EXPECT_FALSE(scene->LeftWindow->InputEnabled);
    Frame(0, kDecisionKey);
    EXPECT_EQ(VyrgSystem->GetSwitch(1), 1);
    EXPECT_TRUE(scene->RightWindow->InputEnabled);
    const std::string off = std::string("[") + kN + "OFF" + kN + "]";
    ExpectContents(*scene->RightWindow, {{8, 8, "0001:Lamp lit"}, {180, 8, "[ ON ]"},
                                         {8, 24, "0002:Welcome done"}, {180, 24, "[ ON ]"},
                                         {8, 40, "0003:"}, {180, 40, off}});
    for (int i = 0; i < 4; ++i) Frame(kDownKey);
    ASSERT_EQ(scene->RightWindow->Index, 4);
    Frame(0, kDecisionKey);  // id 5: above the count of 3
    EXPECT_EQ(VyrgSystem->GetSwitch(5), 0);
    Frame(0, kCancelKey);
    EXPECT_TRUE(scene->LeftWindow->InputEnabled);
    EXPECT_FALSE(scene->RightWindow->Active);
}

struct TValueCase {
    const char* What;
    int32_t Start;
    std::vector<uint32_t> Keys;  // repeated directions, one a frame
    const char* Text;
};

// Value editing on the eight cells: the cursor starts on the last digit.
TEST_F(DebugEditor, ValueWindowEditsDigitsAndSign) {
    Names(0, 3);
    VyrDebugState.Mode = 1;
    const TValueCase cases[] = {
        {"up", 0, {kUpKey}, "+0000001"},
        {"down wraps", 0, {kDownKey}, "+0000009"},
        {"up wraps", 9, {kUpKey}, "+0000000"},
        {"no negative zero", 0, {kLeftKey, kLeftKey, kLeftKey, kLeftKey, kLeftKey, kLeftKey, kLeftKey, kUpKey},
         "+0000000"},
        {"digit 5 then sign", 0, {kLeftKey, kLeftKey, kUpKey, kLeftKey, kLeftKey, kLeftKey, kLeftKey, kLeftKey, kDownKey},
         "-0000100"},
        {"negative digit", -5, {kUpKey}, "-0000006"},
        {"lowest clamped", INT_MIN, {}, "-9999999"},
        {"eight digits clamped", 12345678, {}, "+9999999"},
        {"clamped then up wraps", 12345678, {kUpKey}, "+9999990"},
    };
    Open();
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.What);
        VyrgSystem->SetVariable(2, c.Start);
        Frame(0, kDecisionKey);  // into the right window
        Frame(kDownKey);
        Frame(0, kDecisionKey);  // the value window on variable 2
        ASSERT_TRUE(scene->ValueWindow->IsCreated());
        for (uint32_t k : c.Keys) Frame(k);
        EXPECT_EQ(scene->ValueWindow->Text(), c.Text);
        std::vector<TShownText> cells;
        for (int32_t i = 0; i < 8; ++i) cells.push_back({12 * i + 8, 8, std::string(1, c.Text[i])});
        ExpectContents(*scene->ValueWindow, cells);
        const int32_t edited = scene->ValueWindow->Value;
        Frame(0, kCancelKey);  // cancel writes nothing
        EXPECT_FALSE(scene->ValueWindow->IsCreated());
        EXPECT_TRUE(scene->RightWindow->InputEnabled);
        EXPECT_EQ(VyrgSystem->GetVariable(2), c.Start);
        Frame(0, kDecisionKey);
        for (uint32_t k : c.Keys) Frame(k);
        Frame(0, kDecisionKey);  // decision writes the value
        EXPECT_EQ(VyrgSystem->GetVariable(2), edited);
        EXPECT_TRUE(scene->RightWindow->InputEnabled);
        Frame(kUpKey);
        Frame(0, kCancelKey);  // back to the left window
        ASSERT_TRUE(scene->LeftWindow->InputEnabled);
    }
}

// Leaving returns to the map, or to a battle in progress even when its troop
// is empty; reopening shows the same mode, block and row.
TEST_F(DebugEditor, LeavingReturnsToTheOpenerAndReopensInPlace) {
    Names(30, 30);
    Open();
    for (const bool inBattle : {false, true}) {
        SCOPED_TRACE(inBattle ? "battle" : "map");
        VyrDebugState = TVyrDebugState();
        scene->Reset();
        VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
        battle->Started = inBattle;
        Frame();
        Frame(kRightKey);  // past the only switch page: variables
        Frame(kDownKey);
        Frame(kDownKey);
        Frame(0, kDecisionKey);
        for (int i = 0; i < 3; ++i) Frame(kDownKey);
        Frame(0, kCancelKey);
        Frame(0, kCancelKey);
        EXPECT_EQ(VyrgSystem->SceneId, inBattle ? TVyrgSystem::sceneBattle : TVyrgSystem::sceneMap);
        EXPECT_FALSE(scene->Started);
        EXPECT_FALSE(scene->LeftWindow->IsCreated());
        VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
        Frame();
        EXPECT_EQ(VyrDebugState.Mode, 1);
        EXPECT_EQ(VyrDebugState.VariablePage, 2);
        EXPECT_EQ(scene->LeftWindow->Index, 2);
        EXPECT_EQ(scene->RightWindow->Index, 3);
        EXPECT_TRUE(scene->LeftWindow->InputEnabled);
    }
}

// A game reset inside the editor (F12) drops the open windows; the next
// opening starts afresh with the new game's values, and an open value
// window cannot write its stale number into the new game.
TEST_F(DebugEditor, GameResetInsideStartsAfreshWithTheNewValues) {
    Names(0, 3);
    VyrDebugState.Mode = 1;
    Open();
    VyrgSystem->SetVariable(1, 42);
    Frame(0, kDecisionKey);
    Frame(0, kDecisionKey);
    ASSERT_TRUE(scene->ValueWindow->IsCreated());
    scene->Abandon();
    EXPECT_FALSE(scene->Started);
    EXPECT_FALSE(scene->ValueWindow->IsCreated());
    EXPECT_FALSE(scene->RightWindow->IsCreated());
    VyrgSystem->SetVariable(1, 7);  // the new game's value
    Frame(0, kDecisionKey);         // starts, and this decision opens the right window only
    EXPECT_TRUE(scene->Started);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 7);
    EXPECT_FALSE(scene->ValueWindow->IsCreated());
    ExpectContents(*scene->RightWindow, {{8, 8, "0001:V1"}, {168, 8, "       7"}, {8, 24, "0002:V2"},
                                         {168, 24, "       0"}, {8, 40, "0003:V3"}, {168, 40, "       0"}});
}

}  // namespace
