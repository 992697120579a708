/*
 * Drives the list, gold, help, item and skill windows frame by frame and compares their state,
 * recorded text and pixels with fixed numbers. A test that needs database entries writes them
 * first, then calls Start, then adjusts the running game through globals such as VyrgSystem and
 * VyrgPartyInfo, and only then sets up a window. From there Keys supplies input, Update advances
 * the window by one step, and Draw puts it on the shared screen where pixels are compared. The
 * scene id is set ahead of Setup, because row sizes, translucency and the usability of items and
 * skills are checked per scene.
 */
#include "VORN_RT/scenes/GameWindows.h"

#include <gtest/gtest.h>

#include "support/SheetFixtures.h"
#include "WindowFixture.h"

namespace {

// Fills each item's cell of the contents ring with 200 + its row, so the
// composite shows which row lies where.
class TCodedWindow : public TVyrWindow {
public:
    void DrawItem(int32_t x, int32_t y, int32_t item) override {
        // One colour per row: with one column item 11 gives 211, with two columns items 2 and 3
        // both give 201. The cast to a byte holds up to row 55.
        ContentsSheet().FillRect(Bounds(x - 4, y, CursorWidth + 8, RowHeight), static_cast<uint8_t>(200 + item / Columns));
    }
};

using Windows = WindowTest;

// Height, Columns, Items and Start describe the list before the key; Index and TopRow are what
// must hold after one Update with that key.
struct TCursorCase {
    int32_t Height;
    int32_t Columns;
    int32_t Items;
    int32_t Start;
    uint32_t Key;
    int32_t Index;
    int32_t TopRow;
};

TEST_F(Windows, CursorMovesWrapClampAndStepAcrossRows) {
    Start();
    // Height 80 shows four rows, 48 two.
    const TCursorCase cases[] = {
        {80, 1, 3, 2, kDownKey, 0, 0},    // all fit: wraps to the first
        {80, 1, 3, 0, kUpKey, 2, 0},      // and to the last
        {80, 1, 10, 9, kDownKey, 9, 6},   // more than fit: stays
        {80, 1, 10, 0, kUpKey, 0, 0},
        {80, 1, 10, 3, kDownKey, 4, 1},   // the fifth item scrolls one row
        {48, 2, 5, 3, kDownKey, 4, 1},    // grid: clamped to the last
        {48, 2, 5, 4, kDownKey, 4, 1},
        {48, 2, 5, 1, kUpKey, 1, 0},      // first row: stays
        {80, 2, 5, 3, kDownKey, 3, 0},    // the last row is in view and full below: stays
        {48, 2, 5, 1, kRightKey, 2, 0},   // left and right run through the rows
        {48, 2, 5, 2, kLeftKey, 1, 0},
        {48, 2, 5, 4, kRightKey, 4, 1},
        {48, 2, 5, 0, kLeftKey, 0, 0},
        {80, 2, 12, 7, kDownKey, 9, 1},   // a grid scrolls too
        {80, 1, 0, 0, kDownKey, 0, 0},    // nothing listed: nowhere to go
        {80, 2, 0, 0, kRightKey, 0, 0},
    };
    // Each case gets a new window, so no scroll position carries over from the one before.
    for (const TCursorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Columns << " columns, " << c.Items << " items, from " << c.Start);
        TCodedWindow w;
        w.Columns = c.Columns;
        w.Setup(0, 0, 160, c.Height, false);
        w.ItemCount = c.Items;
        w.SetInputEnabled(true);
        // This already scrolls: in the case starting at item 9 of 10 with four rows, the top row
        // is 6 before the key is read, and the blocked key must leave it there.
        w.SetIndex(c.Start);
        Keys(c.Key);
        w.Update();
        EXPECT_EQ(w.Index, c.Index);
        EXPECT_EQ(w.TopRow, c.TopRow);
    }
}

TEST_F(Windows, SetIndexClampsAndScrollsIntoView) {
    Start();
    TCodedWindow w;
    w.Setup(0, 0, 160, 80, false);
    w.ItemCount = 10;
    w.SetIndex(25);
    EXPECT_EQ(w.Index, 9);
    // The least scroll that shows item 9 in four rows: 9 - 3 = 6.
    EXPECT_EQ(w.TopRow, 6);
    w.SetIndex(2);
    // Going up, the chosen row becomes the top one, so 2 and not a centred position.
    EXPECT_EQ(w.TopRow, 2);
    w.ItemCount = 0;
    w.SetIndex(3);
    // An empty list gives index 0, not the -1 that clamping to ItemCount - 1 would.
    EXPECT_EQ(w.Index, 0);
}

// Holding down through twelve items: after every update and draw each line
// of the grid shows the row the scroll position puts there. Scrolling to a
// top row that is a multiple of five (the ring's size) must wrap inside the
// ring rather than read above the contents sheet.
TEST_F(Windows, HoldingDownThroughTwelveItemsShowsTheRightRowOnEveryLine) {
    Start();
    TCodedWindow w;
    w.Setup(0, 0, 160, 80, false);
    w.ItemCount = 12;
    w.SetInputEnabled(true);
    w.Refresh();
    int32_t frames = 0;
    // Ends once the cursor is on the last item and the scroll has settled; the cap of 200 frames
    // keeps a stuck cursor from looping forever, and the checks after the loop then fail.
    for (; frames < 200 && !(w.Index == 11 && w.ScrollOffset == 0); ++frames) {
        Keys(kDownKey);
        w.Update();
        w.Draw();
        for (int32_t line = w.ItemTop; line < w.ItemTop + w.VisibleRows * w.RowHeight; ++line) {
            const int32_t offset = line - w.ItemTop + w.ScrollOffset;
            // Division rounding down, since C++ rounds towards zero and ScrollOffset can make
            // offset negative. With rows of 16, offset 20 gives row 1, -1 and -16 give -1, and -17
            // gives -2; plain division would put -1 in row 0.
            const int32_t row = w.TopRow + (offset >= 0 ? offset / w.RowHeight : -1 + (offset + 1) / w.RowHeight);
            ASSERT_EQ(w.CompositeSheet().ScanLine(line)[10], 200 + row)
                << "frame " << frames << " line " << line << " top row " << w.TopRow << " offset " << w.ScrollOffset;
        }
    }
    // Twelve rows less the four in view.
    EXPECT_EQ(w.TopRow, 8);
    EXPECT_EQ(w.Index, 11);
}

TEST_F(Windows, OpensAndClosesInSevenUpdates) {
    Start();
    TVyrWindow w;
    w.Setup(0, 0, 160, 80, true);
    // Six updates must not be enough; the seventh, after the loop, makes the window ready.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(w.IsReady());
        w.Update();
    }
    EXPECT_FALSE(w.IsReady());
    w.Update();
    EXPECT_TRUE(w.IsReady());

    w.Close();
    // Closing takes seven updates too. The window stays created until the last of them, but stops
    // being ready as soon as Close is called.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(w.IsCreated()) << i;
        EXPECT_FALSE(w.IsReady());
        w.Update();
    }
    EXPECT_FALSE(w.IsCreated());

    TVyrWindow at;
    // Without the opening animation the window is ready before any Update.
    at.Setup(0, 0, 160, 80, false);
    EXPECT_TRUE(at.IsReady());
}

TEST_F(Windows, SetupInTheFrameOfACloseCancelsIt) {
    Start();
    TVyrWindow w;
    w.Setup(0, 0, 160, 80, false);
    w.Close();
    w.Setup(0, 0, 160, 80, false);
    // More than the seven updates a close takes, so a close still pending would have run out by
    // now.
    for (int i = 0; i < 10; ++i) w.Update();
    EXPECT_TRUE(w.IsReady());
}

TEST_F(Windows, TheOpeningPictureGrowsFromTheMiddleLine) {
    Start();
    TVyrWindow w;
    w.Setup(0, 0, 160, 80, true);
    // Counts the screen lines on which the window drew at least one pixel that isn't zero; the
    // break makes a line count once however many pixels it has.
    auto drawnRows = [&] {
        screen->Clear();
        w.Draw();
        int32_t rows = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 160; ++x)
                if (screen->ScanLine(y)[x] != 0) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_EQ(drawnRows(), 0);  // step 1: nothing yet
    for (int i = 0; i < 7; ++i) w.Update();
    EXPECT_EQ(drawnRows(), 80);
}

TEST_F(Windows, SmallWindowModeInBattle) {
    db->Battle->SmallWindows = 1;
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    TVyrWindow w;
    w.Setup(0, 0, 320, 80, false);
    EXPECT_EQ(w.RowHeight, 15);
    EXPECT_EQ(w.ItemTop, 3);
    EXPECT_EQ(w.CursorHeight, 14);
    EXPECT_EQ(w.VisibleRows, 4);
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    // The row height follows the scene at the time of Setup, so the window is set up again after
    // the change.
    w.Setup(0, 0, 320, 80, false);
    EXPECT_EQ(w.RowHeight, 16);
}

TEST_F(Windows, TranslucentOnlyOnTheMapAndInBattle) {
    db->Battle->TransparentWindows = 1;
    Start();
    TVyrWindow w;
    for (uint8_t scene : {TVyrgSystem::sceneMap, TVyrgSystem::sceneBattle, TVyrgSystem::sceneMenu}) {
        VyrgSystem->SceneId = scene;
        w.Setup(0, 0, 160, 80, false);
        EXPECT_EQ(w.Translucent(), scene != TVyrgSystem::sceneMenu) << int(scene);
        // The opacity of the back sheet is 160 in the menu as well; only Translucent tells the
        // scenes apart.
        EXPECT_EQ(w.BackSheet().Opacity, 160);
    }
}

TEST_F(Windows, ArrowsBlinkWithAFortyFramePeriod) {
    Start();
    TCodedWindow w;
    w.Setup(0, 40, 160, 80, false);
    w.ItemCount = 12;
    // With four rows in view of twelve, two items lie above and six below, so both arrows are due.
    w.SetTopRow(2);  // items above and below
    auto drawn = [&](int32_t frameCounter) {
        w.FrameCounter = frameCounter;
        screen->Clear();
        w.Draw();
        std::vector<uint16_t> pixels(screen->Bits(), screen->Bits() + 320 * 240);
        return pixels;
    };
    // Shown for counters 0 to 19 and hidden for 20 to 39: 19 and 20 test the middle edge, 39 and
    // 40 the wrap to the next period.
    const auto hidden = drawn(20);
    const auto shown = drawn(19);
    EXPECT_NE(shown, hidden);
    EXPECT_EQ(drawn(39), hidden);
    EXPECT_EQ(drawn(40), shown);
    // What differs is the two arrows, drawn on the full rectangle.
    w.FrameCounter = 20;
    // Rebuilds the shown picture from the hidden one by drawing the arrows by hand, which proves
    // that nothing else changes between the phases.
    screen->Clear();
    w.Draw();
    VyrgSystem->Graphic().DrawUpArrow(0 + 80 - 8, 40);
    VyrgSystem->Graphic().DrawDownArrow(0 + 80 - 8, 40 + 80 - 8);
    EXPECT_EQ(std::vector<uint16_t>(screen->Bits(), screen->Bits() + 320 * 240), shown);
}

// ---- gold, help, items, skills

TEST_F(Windows, GoldStandsRightAlignedBeforeTheCurrencyTerm) {
    Start();
    VyrgPartyInfo->Gold = 1234;
    TVyrGoldWindow gold;
    gold.SetupAndRefresh(232, 0, 88, 32, true);
    ExpectContents(gold, {});  // nothing while it opens
    for (int i = 0; i < 7; ++i) gold.Update();
    // The amount is padded to six characters from x 38, and the term follows at 74 in colour 1.
    ExpectContents(gold, {{88 - 50, 8, "  1234", 0}, {88 - 14, 8, "G", 1}});
}

TEST_F(Windows, HelpBlanksAreHalfSpaces) {
    Start();
    TVyrHelpWindow help;
    help.Setup(0, 0, 320, 32, false);
    help.SetText("Heals a bit");
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, \x01
    // followed by "a" would read as \x01a.
    EXPECT_EQ(help.HelpText, "Heals\x01" "a\x01" "bit");
    ExpectContents(help, {{8, 8, "Heals\x01" "a\x01" "bit", 0}});
    help.Hide();
    EXPECT_EQ(help.HelpText, "");
    EXPECT_FALSE(help.IsCreated());
}

TEST_F(Windows, ItemListShowsUsableItemsInColourZeroOthersInThree) {
    TVyrItemItem& potion = *db->Item->GetOrCreate(1);
    potion.Name = "Potion";
    potion.Kind = 6;
    potion.Description = "Heals 50";
    TVyrItemItem& sword = *db->Item->GetOrCreate(2);
    sword.Name = "Sword";
    sword.Kind = 1;
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    VyrgPartyInfo->GainItem(1, 3);
    VyrgPartyInfo->GainItem(2, 12);
    // Premises of the colours below: were both items usable or both not, the listing couldn't show
    // the difference.
    ASSERT_TRUE(VyrgPartyInfo->CanUseItemNow(1));
    ASSERT_FALSE(VyrgPartyInfo->CanUseItemNow(2));
    TVyrItemWindow items;
    items.Setup(0);
    EXPECT_EQ(items.ListCount, 2);
    EXPECT_EQ(items.VisibleRows, 12);
    // Two columns 160 pixels apart, each with its count 120 pixels right of the name and padded to
    // two digits.
    ExpectContents(items, {{8, 8, "Potion", 0}, {128, 8, ":  3", 0}, {168, 8, "Sword", 3}, {288, 8, ": 12", 3}});
    EXPECT_EQ(items.HelpWindow->HelpText, "Heals\x01" "50");
    EXPECT_EQ(items.SelectedItem(), 1);
    Keys(kRightKey);
    items.Update();
    EXPECT_EQ(items.SelectedItem(), 2);
    // The sword has no description, so the potion's text must be cleared and not left standing.
    EXPECT_EQ(items.HelpWindow->HelpText, "");
}

TEST_F(Windows, AnEmptyInventoryListsNothingAndKeepsTheCursor) {
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrItemWindow items;
    items.Setup(0);
    EXPECT_EQ(items.ItemCount, 0);
    for (uint32_t key : {kDownKey, kUpKey, kRightKey, kLeftKey}) {
        Keys(key);
        items.Update();
        EXPECT_EQ(items.Index, 0);
    }
    // Item id 0 stands for no item, and HasSelection must refuse it.
    EXPECT_EQ(items.SelectedItem(), 0);
    EXPECT_FALSE(items.HasSelection(items.SelectedItem()));
    EXPECT_EQ(items.HelpWindow->HelpText, "");
    ExpectContents(items, {});
}

// Skills learned at level 1 by hero 1, in this order.
void Learn(TVyrDataBase& db, std::initializer_list<int32_t> skills) {
    // Entries are numbered from 1 in the order given, so calling this again for the same hero
    // overwrites the earlier entries.
    TVyrPlayerItem& hero = *db.Player->GetOrCreate(1);
    int32_t id = 1;
    for (int32_t skill : skills) {
        TVyrLearningItem& learned = *hero.Learning.GetOrCreate(id++);
        learned.Level = 1;
        learned.Skill = skill;
    }
}

TEST_F(Windows, SkillCostsShownHalvedForHalfSp) {
    // Healing skills on an ally: the menu lets an actor with the SP use them.
    TVyrSkillItem& fixed = *db->Skill->GetOrCreate(1);
    fixed.Name = "Fire";
    fixed.SpCost = 5;
    TVyrSkillItem& share = *db->Skill->GetOrCreate(2);
    share.Name = "Drain";
    share.SpByPercent = 1;
    share.SpPercent = 10;
    for (TVyrSkillItem* skill : {&fixed, &share}) {
        skill->Scope = 3;
        skill->AffectsHp = 1;
    }
    TVyrItemItem& charm = *db->Item->GetOrCreate(1);
    charm.Kind = 3;
    charm.ArmorHalvesSpCost = 1;
    Hero(1, 100, 55);
    Learn(*db, {1, 2});
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    TVyrgPlayerItem& actor = VyrgPlayer->ItemById(1);
    TVyrSkillWindow skills;
    skills.Setup(1, 0);
    ExpectContents(skills, {{8, 8, "Fire", 0}, {128, 8, "-  5", 0}, {168, 8, "Drain", 0}, {288, 8, "-  5", 0}});
    // Set directly in the slot, without going through the inventory. The second Setup below then
    // lists the skills with the new costs.
    actor.Equipment[2] = 1;  // armour that halves SP costs
    actor.Sp = 2;
    skills.Setup(1, 0);
    // 5 halved rounds up to 3 (more than the 2 SP left); 10 % of 55 is 5, halved 2.
    ExpectContents(skills, {{8, 8, "Fire", 3}, {128, 8, "-  3", 3}, {168, 8, "Drain", 0}, {288, 8, "-  2", 0}});
    // The header sits below the 32 lines of help, and the list 32 lines below the header.
    EXPECT_EQ(skills.HeaderWindow->Y, 32);
    EXPECT_EQ(skills.Y, 64);
}

TEST_F(Windows, TheSecondSubsetCommandShowsSkillsOfTypeFiveAndSelectsAmongThem) {
    for (int32_t id = 1; id <= 4; ++id) {
        TVyrSkillItem& skill = *db->Skill->GetOrCreate(id);
        skill.Name = "S" + std::to_string(id);
        // Skills 1 and 2 are of type 4, skills 3 and 4 of type 5.
        skill.Kind = static_cast<uint8_t>(id <= 2 ? 4 : 5);
    }
    db->Battle->ResetCommands(3);
    db->Battle->Commands.GetItem(0).Kind = 2;
    // A command of another kind between the two subset commands: the third command must count as
    // the second subset, giving type 5 and not 6.
    db->Battle->Commands.GetItem(1).Kind = 0;
    db->Battle->Commands.GetItem(2).Kind = 2;
    // Learned with the types interleaved, so the list has to be filtered and not cut from one run
    // of neighbours.
    Learn(*db, {1, 3, 2, 4});
    Start();
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    TVyrSkillWindow skills;
    skills.Setup(1, db->Battle->Commands.GetItem(2).Id);
    EXPECT_TRUE(skills.UseSubset);
    EXPECT_EQ(skills.SubsetSkills, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(skills.ItemCount, 2);
    skills.SelectSkill(4);
    // The index is the place in the filtered list {3, 4}, not among all the learned skills.
    EXPECT_EQ(skills.Index, 1);
    EXPECT_EQ(skills.SelectedSkill(), 4);
    skills.SelectSkill(2);  // not in the list shown
    EXPECT_EQ(skills.Index, 1);
    // Setting up the same window for the first subset command must replace the list, not add to
    // it.
    skills.Setup(1, db->Battle->Commands.GetItem(0).Id);
    EXPECT_EQ(skills.SubsetSkills, (std::vector<int32_t>{1, 2}));
}

}  // namespace
