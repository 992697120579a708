/*
 * Checks the status panel and the party order screen against the texts they draw and the state
 * they leave, with scripted keys and a database built in SetUp. A test starts a state from that
 * database, sets up a window for a member or for the order, then drives it one Update at a time.
 * The windows work on shared globals such as VyrgPlayer and VyrgPartyInfo, so database changes
 * come before Start and changes to a running member after it. The last test runs a full menu
 * scene, which also needs a screen to exist.
 */
#include "VORN_RT/scenes/VS_MenuStatus.h"

#include <gtest/gtest.h>

#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "VORN_RT/scenes/VS_MenuEquip.h"
#include "WindowFixture.h"

namespace {

// The status and order windows are plain members, so a test that runs several cases hides them
// before the next Start. SetUp makes a party of heroes 1, 2 and 3.
class MenuStatus : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Hero(2).CharSheet = "Mira";
        Hero(3).CharSheet = "Tomas";
        db->Player->Find(1)->CharSheet = "Aren";
        db->Player->Find(1)->Title = "Swordsman";
        TVyrJobItem& knight = *db->Job->GetOrCreate(1);
        knight.Name = "Knight";
        // Levels count from 1. The panel test expects 100 HP and 10 SP both with this class and
        // without one, so its expected figures hold for either case.
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
            knight.SetParam(0, level, 100);
            knight.SetParam(1, level, 10);
        }
        TVyrVocabulary& terms = *db->Vocabulary;
        terms.Level = "Level";
        terms.Hp = "HP";
        terms.Sp = "SP";
        terms.Experience = "Exp";
        StartingParty({1, 2, 3});
    }
    TVyrgPlayerItem& Actor(int32_t id) { return VyrgPlayer->ItemById(id); }
    // Takes the triggered keys first, while Keys takes them second. The keys are cleared after the
    // Update so that one press isn't seen again by the next frame.
    void Frame(uint32_t triggered, uint32_t repeated = 0) {
        Keys(repeated, triggered);
        order.Update();
        Keys(0);
    }
    std::vector<int32_t> Members() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) ids.push_back(VyrgPartyInfo->MemberId(i));
        return ids;
    }
    // The names the two lists show: the list's positions left, the new order
    // right.
    void ExpectNames(const std::vector<std::string>& left, const std::vector<std::string>& right) {
        std::vector<TShownText> l, r;
        // A blank name is skipped but still uses up its row: with "", "Hero2", "Hero3" on the
        // left, Hero2 is expected at y 24 and Hero3 at y 40.
        for (size_t i = 0; i < left.size(); ++i)
            if (!left[i].empty()) l.push_back({8, 16 * static_cast<int32_t>(i) + 8, left[i], 0});
        for (size_t i = 0; i < right.size(); ++i) r.push_back({8, 16 * static_cast<int32_t>(i) + 8, right[i], 0});
        ExpectContents(order, l);
        ExpectContents(*order.ResultWindow, r);
    }

    TVyrStatusViewWindow status;
    TVyrSortWindow order;
};

// The first case has a class and can still gain levels. The second has class id 0 and a maximum
// level of 1, so there is no next level and dashes stand for both experience figures.
TEST_F(MenuStatus, ThePanelShowsRowClassAndTheExperienceLine) {
    struct TCase {
        int32_t Row;
        int32_t ClassId;
        int32_t MaxLevel;
        const char* RowText;
        const char* ExpLine;
    } cases[] = {{1, 1, 99, "Back", "      0/     "},
                 {0, 0, 1, "Frnt", "-------/-------"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.RowText);
        // The maximum level belongs to the database and goes in before Start. Row and class are
        // then set on the member that Start has put in place.
        db->Player->Find(1)->MaxLevel = c.MaxLevel;
        Start();
        TVyrgPlayerItem& a = Actor(1);
        a.Row = c.Row;
        a.StoredClassId = c.ClassId;
        status.SetupActor(1);
        status.Draw();
        std::vector<TShownText> texts = {
            {92, 8, c.RowText, 0},  {8, 56, "Name", 1},     {44, 72, "Hero1", 0},
            {8, 88, "Class", 1},    {8, 120, "Title", 1},   {44, 136, "Swordsman", 0},
            {8, 152, "Condition", 1}, {44, 168, a.TopConditionName(), a.TopConditionColor()},
            {8, 184, "Level", 1},   {74, 184, " 1", 0}};
        // The "Class" label is expected in both cases, but with class id 0 there is no name under
        // it.
        if (c.ClassId > 0) texts.push_back({44, 104, "Knight", 0});
        ExpectContents(status, texts);
        // Two fields of seven characters around the slash, filled from the member's own figures,
        // so the expectation follows the growth curve instead of repeating its numbers.
        const std::string exp = c.MaxLevel > 1 ? TVyrMenuScene::Formatted("%7d", a.GetExp()) + TVyrMenuScene::Formatted("/%7d", a.NextLevelExp())
                                               : std::string(c.ExpLine);
        ExpectContents(*status.HpWindow, {{8, 8, "HP", 1},
                                          {8, 24, "SP", 1},
                                          {8, 40, "Exp", 1},
                                          {74, 8, " 100", a.HpColor()},
                                          {74, 24, "  10", a.SpColor()},
                                          {98, 8, "/    100", 0},
                                          {98, 24, "/     10", 0},
                                          {56, 40, exp, 0}});
        status.Hide();
    }
}

TEST_F(MenuStatus, AClassWithoutARowRaisesTheClassTablesError) {
    Start();
    Actor(1).StoredClassId = 9;
    // Both calls stand inside the try, so the error may come from either of them. The failure line
    // is reached only if neither throws.
    try {
        status.SetupActor(1);
        status.Draw();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a job class that does not exist.");
    }
}

// Hero 3 is last in the party, so right wraps to hero 1 and left from there wraps back to 3. The
// two inner windows must still exist after the redraws.
TEST_F(MenuStatus, PagingWrapsAndDrawsTheNewMember) {
    Start();
    status.SetupActor(3);
    Keys(kRightKey, kRightKey);
    status.Update();
    EXPECT_EQ(status.ActorId, 1);
    Keys(kLeftKey, kLeftKey);
    status.Update();
    EXPECT_EQ(status.ActorId, 3);
    EXPECT_TRUE(status.HpWindow->IsCreated());
    EXPECT_TRUE(status.EquipmentWindow->IsCreated());
}

// In the first case the cursor goes down to row 2, up to row 0 and down to row 1, picking heroes
// 3, 1 and 2; the ninth key confirms. In the second, down moves to the other answer, which drops
// the three picks. A second decision on a picked row adds nothing, so that count stays 1.
TEST_F(MenuStatus, ThePartyOrderScreenPicksTakesBackAndConfirms) {
    struct TCase {
        const char* Name;
        std::vector<uint32_t> Keys;  // per frame: decision, cancel or a cursor key
        std::vector<int32_t> Members;
        bool Done;
        int32_t ChosenCount;
    } cases[] = {
        {"2, 0, 1 and confirm", {kDownKey, kDownKey, kDecisionKey, kUpKey, kUpKey, kDecisionKey, kDownKey, kDecisionKey,
                                 kDecisionKey}, {3, 1, 2}, true, 3},
        {"all, then redo", {kDecisionKey, kDownKey, kDecisionKey, kDownKey, kDecisionKey, kDownKey, kDecisionKey},
         {1, 2, 3}, false, 0},
        {"cancel after one pick", {kDecisionKey, kCancelKey}, {1, 2, 3}, false, 0},
        {"cancel at the start", {kCancelKey}, {1, 2, 3}, true, 0},
        {"a member twice", {kDecisionKey, kDecisionKey}, {1, 2, 3}, false, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        order.SetupOrder();
        // Decision and cancel go in as triggered keys, the cursor keys as repeated ones. The mask
        // leaves the other argument 0.
        for (uint32_t key : c.Keys) Frame(key & (kDecisionKey | kCancelKey), key & (kDownKey | kUpKey));
        Frame(0);
        EXPECT_EQ(Members(), c.Members);
        EXPECT_EQ(order.Done, c.Done);
        EXPECT_EQ(order.ChosenCount, c.ChosenCount);
        // Done alone doesn't mean a new order, since cancelling at the start also sets it. With
        // three picks it does, and the leader's graphic must have changed too.
        if (c.Done && c.ChosenCount == 3) {
            EXPECT_EQ(VyrgParty->GraphicName, "Tomas") << "the new leader walks";
        }
        // Reached after the redo and after taking back a single pick: both must look like a screen
        // just opened.
        if (!c.Done && c.ChosenCount == 0) {
            EXPECT_TRUE(order.InputEnabled);
            EXPECT_FALSE(order.ConfirmWindow->IsCreated());
            ExpectNames({"Hero1", "Hero2", "Hero3"}, {});
        }
        if (c.ChosenCount == 1) ExpectNames({"", "Hero2", "Hero3"}, {"Hero1"});
        order.Hide();
    }
}

// The menu's glue: the status screen widens the gold window and puts it back
// on leaving.
class MenuStatusScene : public MenuStatus {
protected:
    void SetUp() override {
        MenuStatus::SetUp();
        draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->SetScreenMode(smWindow);
        draw->Initialize();
    }
    // VyrMenuScene points at the object scene owns, so it is cleared before that object goes. The
    // scene goes before draw, which owns the screen handed over in StartScene.
    void TearDown() override {
        VyrMenuScene = nullptr;
        scene.reset();
        draw.reset();
        MenuStatus::TearDown();
    }
    void StartScene() {
        Start();
        VyrgSystem->Graphic().Screen = draw->Screen();
        scene = std::make_unique<TVyrMenuScene>();
        VyrMenuScene = scene.get();
    }
    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrMenuScene> scene;
};

// The party window is set up by hand because OpenStatus takes the member from its cursor: index 1
// is hero 2. The gold window is 124 wide meanwhile and must return to 88 by 32 at y 208, its lower
// edge at 240.
TEST_F(MenuStatusScene, TheGoldWindowIsBackAfterTheStatusScreen) {
    StartScene();
    scene->PartyWindow->Setup(88, 0, 232, 240, false);
    scene->PartyWindow->ItemCount = 3;
    scene->PartyWindow->SetIndex(1);
    scene->OpenStatus();
    EXPECT_EQ(scene->SubState, TVyrMenuScene::ssStatus);
    EXPECT_EQ(scene->StatusWindow->ActorId, 2);
    EXPECT_EQ(scene->GoldWindow->Width, 124);
    Keys(0, kCancelKey);
    scene->UpdateStatus();
    EXPECT_FALSE(scene->StatusWindow->IsCreated());
    const TVyrGoldWindow& gold = *scene->GoldWindow;
    EXPECT_EQ((std::vector<int32_t>{gold.X, gold.Y, gold.Width, gold.Height}), (std::vector<int32_t>{0, 208, 88, 32}));
}

}  // namespace
