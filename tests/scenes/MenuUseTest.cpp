// Item and skill use in the menu: medicine, books, seeds, skill items, SP
// costs, teleport and escape, switch items, over a database the test makes,
// with scripted input and a log of the sounds that played.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "SceneFixture.h"
#include "WindowFixture.h"
#include "tools/lib/MapBuilder.h"

namespace {

// RecordSound is a free function with no fixture to write to, so the log lives at namespace level.
// The helpers empty it just before a decision, which leaves in it the sounds of that decision
// alone.
std::vector<std::string> Played;

int32_t RecordSound(const char* name, int32_t, int32_t, int32_t) {
    Played.emplace_back(name);
    return -1;
}

// Item ids.
enum : int32_t {
    // The ids run on from 1, so kHalfRing is 13. The stones start at 40, clear of the others, and
    // take ids 40 to 69.
    kPotion = 1, kRevive, kGroupPotion, kHugePotion, kBook, kSeed, kHealItem, kSelfItem, kSwitchItem,
    kWarpItem, kWarpWand, kEscapeWand, kHalfRing, kFiller = 40,
};
// Skill ids.
enum : int32_t { kMend = 1, kSelfMend, kWarp, kEscape, kLight, kFixed5, kPercent, kRaise, kNewSkill };
// Condition ids.
enum : int32_t { kDeath = 1, kPoison, kSleep };

// Fixture for item and skill use by a party of two, each with at most 200 HP and 50 SP. A test
// calls Open, hands out items or skills, then goes through ChooseItem and UseOn, or opens the
// skill list and steps it with Frame. Changes to item and skill rows show at once, because the
// menu looks them up in the database.
class MenuUse : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        draw = MakeSceneDraw();
        Hero(1, 200, 50).Name = "Aren";
        Hero(2, 200, 50).Name = "Mira";
        StartingParty({1, 2});
        TVyrVocabulary& v = *db->Vocabulary;
        v.Possessed = "Held";
        v.SpCost = "Cost";
        v.LevelShort = "L";
        v.HpShort = "H";
        v.SpShort = "S";
        TVyrSystem& s = *db->System;
        s.DecisionSound.Name = "Decide";
        s.CancelSound.Name = "Cancel";
        s.BuzzerSound.Name = "Buzzer";
        s.ItemUseSound.Name = "Gulp";
        // A sound named "(OFF)" stays out of the log, so cursor moves don't disturb the expected
        // lists.
        s.CursorSound.Name = "(OFF)";
        // The last argument decides who can act: a sleeping member is passed over as the user of a
        // skill item, while a poisoned one has no such restriction.
        Condition(kDeath, "Dead", 1);
        Condition(kPoison, "Poison", 0);
        Condition(kSleep, "Sleep", 1);
        // The first timing is silent and the second has the sound, so hearing "Chime" shows that
        // the search goes past a silent timing.
        db->Animation->GetOrCreate(1)->Timings.GetOrCreate(1)->Sound.Name = "(OFF)";
        db->Animation->GetOrCreate(1)->Timings.GetOrCreate(2)->Sound.Name = "Chime";
        MakeItems();
        MakeSkills();
        AddMapTreeRow(tree, 1, "Village", 0);
        AddMapTreeRow(tree, 2, "Cave", 0);
        // Row 3 is an area whose parent is map 1. A teleport there must therefore end on map 1,
        // not on a map 3.
        AddMapTreeRow(tree, 3, "Grove", 1).RowType = 2;
        VyrMapTree = &tree;
        // The sound player is static and outlives the fixture, so the previous one is kept here
        // and put back in TearDown.
        savedPlayer_ = TVyrgSystem::SoundPlayer;
        TVyrgSystem::SoundPlayer = RecordSound;
        Played.clear();
    }
    void TearDown() override {
        TVyrgSystem::SoundPlayer = savedPlayer_;
        // MenuTeleport::Open sets VyrgMap to null. The pointer kept by the base Open is put back
        // before WindowTest::TearDown runs.
        if (save) VyrgMap = map_;
        // VyrMenuScene and VyrMapTree point into this fixture, so both are cleared before what
        // they point at is gone.
        VyrMenuScene = nullptr;
        scene.reset();
        VyrMapTree = nullptr;
        WindowTest::TearDown();
        draw.reset();
    }

    void Condition(int32_t id, const char* name, uint8_t restriction) {
        TVyrStatusItem& c = *db->Status->GetOrCreate(id);
        c.Name = name;
        c.Persistence = 1;
        c.Priority = 50;
        c.ActionRestriction = restriction;
    }
    TVyrItemItem& Item(int32_t id, uint8_t kind, const char* name) {
        TVyrItemItem& item = *db->Item->GetOrCreate(id);
        item.Name = name;
        item.Kind = kind;
        return item;
    }
    // Makes room for the three conditions of this database and marks the given ones. Ids count
    // from 1 and slots from 0, so kDeath is slot 0.
    static void Cures(TVyrItemItem& item, std::initializer_list<int32_t> ids) {
        item.SetConditionCount(3);
        for (int32_t id : ids) item.ConditionSet[id - 1] = 1;
    }
    TVyrSkillItem& Skill(int32_t id, uint8_t kind, uint8_t scope, const char* name) {
        TVyrSkillItem& skill = *db->Skill->GetOrCreate(id);
        skill.Name = name;
        skill.Kind = kind;
        skill.Scope = scope;
        // Without spirit influence or variance the effect is exactly BaseEffect: a member at 100
        // HP ends at 130, one at 10 HP at 40.
        skill.SpiritInfluence = 0;
        skill.Variance = 0;
        skill.BaseEffect = 30;
        skill.BattleAnimation = 1;
        return skill;
    }
    // The kinds in use are 6 for medicine, 7 for a book, 8 for a seed, 9 for an item that invokes
    // a skill and 10 for a switch item. The wands are of kind 3 and need UsableEquipment to be
    // used from the list.
    void MakeItems() {
        Item(kPotion, 6, "Potion").HpAmount = 20;
        TVyrItemItem& revive = Item(kRevive, 6, "Revive");
        revive.DeadTargetsOnly = 1;
        revive.HpPercent = 50;
        Cures(revive, {kDeath});
        TVyrItemItem& group = Item(kGroupPotion, 6, "Group");
        group.WholeParty = 1;
        group.HpAmount = 20;
        TVyrItemItem& huge = Item(kHugePotion, 6, "Huge");
        // Percentage and flat amount both lie far above any maximum, so the result must stop at
        // the maximum and the sums on the way must not wrap.
        huge.HpPercent = huge.SpPercent = 1000000;
        huge.HpAmount = huge.SpAmount = 2000000000;
        Item(kBook, 7, "Book").Skill = kNewSkill;
        Item(kSeed, 8, "Seed");
        Item(kHealItem, 9, "Salve").Skill = kMend;
        Item(kSelfItem, 9, "Charm").Skill = kSelfMend;
        Item(kSwitchItem, 10, "Lever").Switch = 5;
        Item(kWarpItem, 9, "Wing").Skill = kWarp;
        TVyrItemItem& wand = Item(kWarpWand, 3, "Warp wand");
        wand.UsableEquipment = 1;
        wand.Skill = kWarp;
        TVyrItemItem& escape = Item(kEscapeWand, 3, "Exit wand");
        escape.UsableEquipment = 1;
        escape.Skill = kEscape;
        Item(kHalfRing, 3, "Ring").ArmorHalvesSpCost = 1;
        // Thirty plain items, enough to make the list scroll once a test holds them.
        for (int32_t id = kFiller; id < kFiller + 30; ++id) Item(id, 0, "Stone");
    }
    // Kind 0 works on members, 1 teleports, 2 escapes and 3 turns on a switch. Of the scopes, 3
    // lets the player choose a member and 2 is the user alone. kFixed5 and kPercent get their SP
    // costs in the test that uses them.
    void MakeSkills() {
        Skill(kMend, 0, 3, "Mend").AffectsHp = 1;
        Skill(kSelfMend, 0, 2, "Self mend").AffectsHp = 1;
        Skill(kWarp, 1, 4, "Warp").Sound.Name = "Whoosh";
        Skill(kEscape, 2, 4, "Escape").Sound.Name = "Whoosh";
        TVyrSkillItem& light = Skill(kLight, 3, 4, "Light");
        light.Switch = 6;
        light.Sound.Name = "Click";
        Skill(kFixed5, 0, 3, "Fixed").AffectsHp = 1;
        Skill(kPercent, 0, 3, "Percent").AffectsHp = 1;
        TVyrSkillItem& raise = Skill(kRaise, 0, 3, "Raise");
        raise.BaseEffect = 50;
        // Cures both death and poison, which lets one use remove two conditions from the same
        // target.
        raise.SetConditionCount(3);
        raise.ConditionSet[kDeath - 1] = raise.ConditionSet[kPoison - 1] = 1;
        Skill(kNewSkill, 0, 3, "New");
    }

    // The save state and the menu, started, on the item or skill list.
    void Open() {
        Start();
        // Kept before anything can replace the global; TearDown puts it back.
        map_ = VyrgMap;
        VyrgSystem->Graphic().Screen = nullptr;
        VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
        scene = std::make_unique<TVyrMenuScene>();
        VyrMenuScene = scene.get();
        // A menu that isn't started opens afresh on its next Update. Setting the flag by hand lets
        // Frame act on the list or target window a test has opened.
        scene->Started = true;
        // Half of the 200 maximum, so a heal of 30 shows in full and isn't cut off.
        for (int32_t i = 0; i < 2; ++i) Member(i).Hp = 100;
        Played.clear();
    }
    static TVyrgPlayerItem& Member(int32_t i) { return *VyrgPartyInfo->GetMember(i); }
    void Hold(int32_t item, int32_t count = 1) { VyrgPartyInfo->GainItem(item, count); }

    // One frame of the menu with these keys.
    void Frame(uint32_t triggered, uint32_t repeated = 0) {
        // Keys takes the repeated keys first, the reverse of this method's order. Clearing them
        // afterwards keeps a press to a single frame.
        Keys(repeated, triggered);
        scene->Update();
        Keys(0);
    }
    // The item list with the cursor on Item, then its decision.
    void ChooseItem(int32_t item) {
        // Opening the list builds it from what the party holds, so Hold must come first. The loop
        // looks the item up by position, since its row depends on what else is held.
        scene->OpenItemList();
        for (int32_t i = 0; i < scene->ItemWindow->ItemCount; ++i)
            if (VyrgPartyInfo->ItemIdAt(i) == item) scene->ItemWindow->SetIndex(i);
        // A failed ASSERT leaves this helper only, and the calling test carries on without the
        // decision having been made.
        ASSERT_EQ(scene->ItemWindow->SelectedItem(), item);
        Played.clear();
        Frame(kDecisionKey);
    }
    // The target window's cursor on member I, then the decision.
    void UseOn(int32_t i) {
        // The index is a row of the target window, not always a member: whole-party and self-only
        // uses have a single row, so they pass 0.
        scene->TargetWindow->SetIndex(i);
        Played.clear();
        Frame(kDecisionKey);
    }
    // Pads the figure to the width in the format, as the header does: "%3d" turns 5 into two
    // spaces and a 5.
    static std::string Digits(const char* format, int32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }

    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrMenuScene> scene;
    TVyrMapTree tree;

private:
    TVyrgSystem::TSoundPlayer savedPlayer_ = nullptr;
    TVyrgMap* map_ = nullptr;
};

using Sounds = std::vector<std::string>;

// ---- medicine

// Each case: the item, the target's HP, SP and conditions before, the HP and
// SP after, and whether it was used.
TEST_F(MenuUse, MedicineHealsRevivesOrBuzzes) {
    const struct {
        const char* name;
        int32_t item, hp, sp;
        bool dead, poisoned;
        int32_t hpAfter, spAfter;
        bool used;
    } cases[] = {
        {"potion on a wounded member", kPotion, 150, 50, false, false, 170, 50, true},
        {"potion with full HP and SP, nothing to cure", kPotion, 200, 50, false, false, 200, 50, false},
        {"potion on the dead", kPotion, 0, 50, true, false, 0, 50, false},
        {"revive on the dead: half the maximum", kRevive, 0, 50, true, false, 100, 50, true},
        {"revive on the living", kRevive, 150, 50, false, false, 150, 50, false},
        {"percentage of a million at maximum HP", kHugePotion, 1, 0, false, false, 200, 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Two pieces, so that a use leaves 1 and a refusal leaves 2, and the item is in stock
        // either way.
        Hold(c.item, 2);
        TVyrgPlayerItem& m = Member(1);
        m.Hp = c.hp;
        m.Sp = c.sp;
        if (c.dead) m.AddCondition(kDeath);
        ChooseItem(c.item);
        ASSERT_EQ(scene->SubState, TVyrMenuScene::ssItemTarget);
        UseOn(1);
        EXPECT_EQ(m.Hp, c.hpAfter);
        EXPECT_EQ(m.Sp, c.spAfter);
        // Death must remain exactly where HP stays at 0: the potion leaves the dead dead, while
        // the revival item brings HP to 100 and lifts the condition.
        EXPECT_EQ(m.HasCondition(kDeath), c.hpAfter == 0);
        EXPECT_EQ(VyrgPartyInfo->ItemCount(c.item), c.used ? 1 : 2);
        EXPECT_EQ(Played, c.used ? Sounds{"Gulp"} : Sounds{"Buzzer"});
        EXPECT_EQ(scene->SubState, TVyrMenuScene::ssItemTarget);  // stays for another use
        // The old scene goes before the next Open starts a new state, so no window of it is left
        // over for the following case.
        scene.reset();
    }
}

// A maximum HP of 9999 times a percentage of a million leaves 32 bits; the
// sanitizer build checks nothing on the way wraps.
TEST_F(MenuUse, HugeMedicineAtTheLargestMaximumHealsToFull) {
    // The larger hero replaces the one from SetUp before Open, so the member starts with the new
    // maxima.
    Hero(1, 9999, 999);
    Open();
    Hold(kHugePotion);
    Member(0).Hp = 1;
    Member(0).Sp = 0;
    ChooseItem(kHugePotion);
    UseOn(0);
    EXPECT_EQ(Member(0).Hp, 9999);
    EXPECT_EQ(Member(0).Sp, 999);
}

TEST_F(MenuUse, AllMembersMedicineIsUsedOnceWhenAnyoneBenefits) {
    Open();
    Hold(kGroupPotion, 3);
    Member(0).Hp = 200;  // full
    Member(1).Hp = 100;
    ChooseItem(kGroupPotion);
    EXPECT_EQ(scene->TargetWindow->ItemCount, 1);
    // One row stands for the whole party: the cursor spans two member rows of 58 pixels less 10,
    // which is 106.
    EXPECT_EQ(scene->TargetWindow->CursorHeight, 2 * 58 - 10);
    UseOn(0);
    EXPECT_EQ(Member(0).Hp, 200);
    // One member at full HP doesn't stop the use; the wounded one gains 20. A single piece and a
    // single sound pay for both, so the stock goes from 3 to 2.
    EXPECT_EQ(Member(1).Hp, 120);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kGroupPotion), 2);
    EXPECT_EQ(Played, Sounds{"Gulp"});
}

// The last piece: the header counts 0 and the next decision buzzes.
TEST_F(MenuUse, TheLastPieceLeavesZeroAndTheNextDecisionBuzzes) {
    Open();
    Hold(kPotion);
    Member(0).Hp = 10;
    ChooseItem(kPotion);
    ExpectContents(*scene->TargetWindow->CountWindow, {{8, 8, "Held", 1}, {116, 8, " 1", 0}});
    ExpectContents(*scene->TargetWindow->NameWindow, {{8, 8, "Potion", 0}});
    UseOn(0);
    EXPECT_EQ(Member(0).Hp, 30);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kPotion), 0);
    ExpectContents(*scene->TargetWindow->CountWindow, {{8, 8, "Held", 1}, {116, 8, " 0", 0}});
    // The target window is still open on an item the party no longer holds. The stock is looked at
    // again on a decision, or HP would rise to 50.
    UseOn(0);
    EXPECT_EQ(Member(0).Hp, 30);
    EXPECT_EQ(Played, Sounds{"Buzzer"});
}

// ---- books and seeds

TEST_F(MenuUse, BooksTeachOnlyTheLivingWhoDoNotKnowTheSkill) {
    const struct {
        const char* name;
        bool knows, dead, usable;
        bool used;
    } cases[] = {
        {"learns", false, false, true, true},
        {"knows it already", true, false, true, false},
        {"dead", false, true, true, false},
        {"may not use it", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The permissions are set per hero from slot 0. Slot 1 is hero 2, the member the book is
        // used on, and varies by case.
        TVyrItemItem& book = *db->Item->GetOrCreate(kBook);
        book.SetHeroCount(2);
        book.HeroSet[0] = 1;
        book.HeroSet[1] = c.usable;
        Open();
        Hold(kBook);
        TVyrgPlayerItem& m = Member(1);
        if (c.knows) m.LearnSkill(kNewSkill);
        if (c.dead) m.AddCondition(kDeath);
        ChooseItem(kBook);
        UseOn(1);
        // The skill is known afterwards if the book taught it or it was known before. A refusal
        // must not teach it, and the book must stay.
        EXPECT_TRUE(m.KnowsSkill(kNewSkill) == (c.used || c.knows));
        EXPECT_EQ(VyrgPartyInfo->ItemCount(kBook), c.used ? 0 : 1);
        EXPECT_EQ(Played, c.used ? Sounds{"Gulp"} : Sounds{"Buzzer"});
        scene.reset();
    }
}

// The seed starts with no boosts at all, and that use still counts: one of two pieces goes and the
// use sound plays.
TEST_F(MenuUse, ASeedOfZerosSucceedsAndASeedRaisesEveryStat) {
    TVyrItemItem& seed = *db->Item->GetOrCreate(kSeed);
    Open();
    Hold(kSeed, 2);
    ChooseItem(kSeed);
    UseOn(0);
    EXPECT_EQ(Played, Sounds{"Gulp"});
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kSeed), 1);
    // Changes the database row while the target window is open, so the second use must read the
    // new figures without the list being opened again.
    seed.BoostMaxHp = 10;
    seed.BoostAgility = 3;
    const int32_t hp = Member(0).MaxHp(), agility = Member(0).Agility();
    UseOn(0);
    EXPECT_EQ(Member(0).MaxHp(), hp + 10);
    EXPECT_EQ(Member(0).Agility(), agility + 3);
}

// ---- skill items

// The user is the highest-level member who may use the item and can act, ties
// to the earlier; a self-only skill heals that member, and the one-row cursor
// stands on that member's row.
TEST_F(MenuUse, SkillItemsAreUsedByTheHighestLevelMemberWhoMayAndCanAct) {
    const struct {
        const char* name;
        int32_t level0, level1;
        bool usable1, asleep1;
        int32_t user;  // -1: nobody
    } cases[] = {
        {"higher level", 3, 5, true, false, 1},
        {"equal levels: the earlier", 5, 5, true, false, 0},
        {"the higher may not use it", 3, 5, false, false, 0},
        {"the higher cannot act", 3, 5, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVyrItemItem& charm = *db->Item->GetOrCreate(kSelfItem);
        charm.SetHeroCount(2);
        charm.HeroSet[0] = 1;
        charm.HeroSet[1] = c.usable1;
        Open();
        Hold(kSelfItem, 2);
        // Levels are set on the running members, after Open, as Start would build them anew.
        Member(0).Level = c.level0;
        Member(1).Level = c.level1;
        if (c.asleep1) Member(1).AddCondition(kSleep);
        ChooseItem(kSelfItem);
        ASSERT_EQ(scene->SubState, TVyrMenuScene::ssItemTarget);
        EXPECT_EQ(scene->TargetWindow->ItemCount, 1);
        // Member rows are 58 pixels apart from a first top of 8, so the cursor stands at 8 for the
        // first member and 66 for the second.
        EXPECT_EQ(scene->TargetWindow->ItemTop, c.user * 58 + 8);
        // Row 0 is the only row, whoever the user is. The heal goes to the user found by level,
        // not to the member with index 0.
        UseOn(0);
        EXPECT_EQ(Member(c.user).Hp, 130);
        EXPECT_EQ(Member(1 - c.user).Hp, 100);
        EXPECT_EQ(VyrgPartyInfo->ItemCount(kSelfItem), 1);
        EXPECT_EQ(Played, Sounds{"Chime"});  // the first timing with a sound
        scene.reset();
    }
}

TEST_F(MenuUse, ASkillItemNobodyMayUseBuzzesAndStays) {
    TVyrItemItem& salve = *db->Item->GetOrCreate(kHealItem);
    // A hero count with no slot set forbids the item to both heroes.
    salve.SetHeroCount(2);  // nobody
    Open();
    Hold(kHealItem);
    // The target step is put together by hand, without the list, so that the decision there must
    // itself find that no user exists. HP is lowered to 50 so that a heal would show.
    scene->CurrentItem = kHealItem;
    scene->CurrentSkill = kMend;
    scene->SubState = TVyrMenuScene::ssItemTarget;
    scene->TargetWindow->SetupTargets();
    Member(1).Hp = 50;
    UseOn(1);
    EXPECT_EQ(Member(1).Hp, 50);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kHealItem), 1);
    EXPECT_EQ(Played, Sounds{"Buzzer"});
}

// A dead target that loses two conditions to one skill is healed after each.
TEST_F(MenuUse, TheRevivalHealFollowsEveryConditionRemoved) {
    Open();
    TVyrgPlayerItem& m = Member(1);
    m.AddCondition(kDeath);
    m.AddCondition(kPoison);
    // ApplySkill is given just the user and the target and takes the skill from CurrentSkill, so
    // this has to be set first.
    scene->CurrentSkill = kRaise;
    EXPECT_TRUE(scene->ApplySkill(Member(0), m));
    EXPECT_FALSE(m.HasCondition(kDeath));
    EXPECT_FALSE(m.HasCondition(kPoison));
    EXPECT_EQ(m.Hp, 1 + 99 + 99);  // 50 % of 200, less the 1 HP the cure leaves, twice
}

// ---- skills and SP

// The header shows the cost div 2 under the half-SP property while the
// amount paid is (cost + 1) div 2; a percentage cost is the share of the
// maximum SP, in a field that ends six pixels earlier.
TEST_F(MenuUse, TheSkillHeaderShowsItsFigureAndTheCostPaidIsTheSkillsOwn) {
    // With half SP, a cost of 5 shows 5 / 2 = 2 but takes (5 + 1) / 2 = 3, leaving 47. At 100
    // percent of 50 SP, both ways of halving give 25. Two characters from x 110 and three from x
    // 104 end at the same pixel, since a character is 6 wide.
    const struct {
        const char* name;
        int32_t skill, byPercent, value;
        bool half;
        int32_t x;
        const char* shown;
        int32_t paid;
    } cases[] = {
        {"fixed 5", kFixed5, 0, 5, false, 110, "%3d", 5},
        {"fixed 5, half SP", kFixed5, 0, 5, true, 110, "%3d", 3},
        {"10 percent", kPercent, 1, 10, false, 110, "%2d", 5},
        {"100 percent, half SP", kPercent, 1, 100, true, 104, "%3d", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVyrSkillItem& skill = *db->Skill->GetOrCreate(c.skill);
        skill.SpByPercent = c.byPercent;
        (c.byPercent ? skill.SpPercent : skill.SpCost) = c.value;
        Open();
        TVyrgPlayerItem& user = Member(0);
        user.LearnSkill(c.skill);
        if (c.half) user.Equipment[2] = kHalfRing;
        // OpenSkillList takes the user from the party window's cursor, so index 0 makes the first
        // member pay.
        scene->PartyWindow->Index = 0;
        scene->OpenSkillList();
        scene->SkillWindow->SelectSkill(c.skill);
        Frame(kDecisionKey);
        ASSERT_EQ(scene->SubState, TVyrMenuScene::ssSkillTarget);
        // Halving a percentage is done in one division, by 200 instead of 100, so rounding happens
        // once.
        const int32_t shown = c.half ? (c.byPercent ? 50 * c.value / 200 : c.value / 2)
                                     : (c.byPercent ? 50 * c.value / 100 : c.value);
        ExpectContents(*scene->TargetWindow->CountWindow, {{8, 8, "Cost", 1}, {c.x, 8, Digits(c.shown, shown), 0}});
        // The target is the other member, so the heal to 40 and the SP paid by the user are seen
        // apart.
        Member(1).Hp = 10;
        UseOn(1);
        EXPECT_EQ(Member(1).Hp, 40);
        EXPECT_EQ(user.Sp, 50 - c.paid);
        EXPECT_EQ(Played, Sounds{"Chime"});
        scene.reset();
    }
}

// ---- teleport and escape

class MenuTeleport : public MenuUse {
protected:
    // Hides the base Open, which still runs first because it keeps VyrgMap for TearDown. Entries
    // are map row, X, Y, then whether a switch goes on at arrival and which one.
    void Open() {
        MenuUse::Open();
        VyrgMap = nullptr;  // the party's place is all these steps change
        VyrgTeleport->SetEntry(2, 4, 5, 0, 0);
        VyrgTeleport->SetEntry(3, 7, 8, 1, 9);
    }
};

// Two destinations, the second an area of map 1: the party lands on map 1 at
// the stored place, the wing is paid once, no decision sound plays.
TEST_F(MenuTeleport, AnAreaDestinationLandsOnItsParentMapAndThePriceIsPaidOnce) {
    Open();
    Hold(kWarpItem, 2);
    ChooseItem(kWarpItem);
    ASSERT_EQ(scene->SubState, TVyrMenuScene::ssTeleport);
    TVyrTeleportWindow& w = *scene->TeleportWindow;
    EXPECT_EQ(w.ItemCount, 2);
    // The rectangles are asked of the window, so the test checks the names and their order without
    // fixing the column layout.
    const TRect r0 = w.ItemDrawRect(0), r1 = w.ItemDrawRect(1);
    ExpectContents(w, {{r0.Left + 4, r0.Top, "Cave"}, {r1.Left + 4, r1.Top, "Grove"}});
    Played.clear();
    Frame(0, kRightKey);
    ASSERT_EQ(w.Index, 1);
    // Emptied again after the cursor move, so that the list compared below belongs to the
    // decision.
    Played.clear();
    Frame(kDecisionKey);
    // The entry is stored under row 3, but that row is an area, so the party's map is its parent,
    // 1. The position and switch 9 come from the entry.
    EXPECT_EQ(VyrgParty->MapId, 1);
    EXPECT_EQ(VyrgParty->X, 7);
    EXPECT_EQ(VyrgParty->Y, 8);
    EXPECT_EQ(VyrgSystem->GetSwitch(9), 1);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kWarpItem), 1);
    EXPECT_EQ(Played, Sounds{"Whoosh"});
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
}

TEST_F(MenuTeleport, ASkillTeleportPaysTheSpOnce) {
    Open();
    db->Skill->GetOrCreate(kWarp)->SpCost = 7;
    Member(0).LearnSkill(kWarp);
    scene->PartyWindow->Index = 0;
    scene->OpenSkillList();
    scene->SkillWindow->SelectSkill(kWarp);
    Frame(kDecisionKey);
    ASSERT_EQ(scene->SubState, TVyrMenuScene::ssTeleport);
    // The second decision takes the destination under the cursor, the first one, on map 2. The 7
    // SP are taken once over the two decisions: 50 becomes 43.
    Frame(kDecisionKey);
    EXPECT_EQ(VyrgParty->MapId, 2);
    EXPECT_EQ(Member(0).Sp, 43);
}

// Cancel goes back to the list the teleport came from, at its scroll and
// cursor.
TEST_F(MenuTeleport, CancelReturnsToTheListAtItsScrollAndCursor) {
    Open();
    const int32_t wing = kFiller + 30;  // listed after thirty stones
    Item(wing, 9, "Far wing").Skill = kWarp;
    // Ids 40 to 70 are held, 31 items in all, which puts the wing at index 30 and out of view
    // until the list scrolls.
    for (int32_t id = kFiller; id <= wing; ++id) Hold(id);
    ChooseItem(wing);
    ASSERT_EQ(scene->SubState, TVyrMenuScene::ssTeleport);
    EXPECT_EQ(scene->SavedItemIndex, 30);
    EXPECT_GT(scene->SavedItemTop, 0);
    // Noted before the cancel and required to be above 0, since an unscrolled list would pass the
    // comparison without proving anything.
    const int32_t itemTop = scene->SavedItemTop;
    Frame(kCancelKey);
    EXPECT_EQ(scene->SubState, TVyrMenuScene::ssItemList);
    EXPECT_FALSE(scene->TeleportWindow->IsCreated());
    EXPECT_EQ(scene->ItemWindow->TopRow, itemTop);
    EXPECT_EQ(scene->ItemWindow->Index, 30);

    // The same for the skill list: skills 100 to 129 come before the teleport skill 130, so
    // selecting it scrolls the list.
    for (int32_t id = 100; id < 130; ++id) {
        Skill(id, 0, 3, "Spare");
        Member(0).LearnSkill(id);
    }
    const int32_t warp = 130;  // after the thirty spare skills
    Skill(warp, 1, 4, "Far warp");
    Member(0).LearnSkill(warp);
    scene->PartyWindow->Index = 0;
    scene->OpenSkillList();
    scene->SkillWindow->SelectSkill(warp);
    const int32_t top = scene->SkillWindow->TopRow, index = scene->SkillWindow->Index;
    EXPECT_GT(top, 0);
    Frame(kDecisionKey);
    ASSERT_EQ(scene->SubState, TVyrMenuScene::ssTeleport);
    Frame(kCancelKey);
    EXPECT_EQ(scene->SubState, TVyrMenuScene::ssSkillList);
    EXPECT_EQ(scene->SkillWindow->TopRow, top);
    EXPECT_EQ(scene->SkillWindow->Index, index);
}

// An item that invokes a teleport or escape skill skips the menu's test of
// the destinations; with none it buzzes and nothing is used or moved. A
// decision in an empty destination list, or on an entry past the list, buzzes.
TEST_F(MenuTeleport, EmptyListsAndAMissingEscapeTargetBuzz) {
    // Open stores two destinations, which are removed first. The loop asks for entry 1 again after
    // each removal, as the entries behind it move up.
    Open();
    while (VyrgTeleport->DestinationCount() > 0) VyrgTeleport->RemoveEntry(VyrgTeleport->EntryAt(1).Id);
    // A known place to start from: a map id of 1 at the end of a pass shows that the party hasn't
    // moved. No escape target is set in this test.
    VyrgParty->MoveTo(1, 1, 1);
    for (int32_t item : {kWarpWand, kEscapeWand}) {
        SCOPED_TRACE(item);
        Hold(item);
        ChooseItem(item);
        EXPECT_EQ(Played, (Sounds{"Decide", "Buzzer"}));
        EXPECT_EQ(scene->SubState, TVyrMenuScene::ssItemList);
        EXPECT_EQ(VyrgPartyInfo->ItemCount(item), 1);
        EXPECT_EQ(VyrgParty->MapId, 1);
    }
    // Choosing the wing with no destinations wouldn't open the window, so the item and skill are
    // set by hand to reach the empty list.
    scene->CurrentItem = kWarpItem;
    scene->CurrentSkill = kWarp;
    scene->OpenTeleport();
    EXPECT_EQ(scene->TeleportWindow->ItemCount, 0);
    Played.clear();
    Frame(kDecisionKey);
    EXPECT_EQ(Played, Sounds{"Buzzer"});
    VyrgTeleport->SetEntry(2, 4, 5, 0, 0);
    scene->OpenTeleport();
    // Written straight to the field to put the cursor past the end: the reopened list has one
    // entry, at index 0.
    scene->TeleportWindow->Index = 3;
    Played.clear();
    Frame(kDecisionKey);
    EXPECT_EQ(Played, Sounds{"Buzzer"});
    EXPECT_EQ(VyrgParty->MapId, 1);
}

// A wand skips the escape permission, and it is not worn down.
TEST_F(MenuTeleport, AnEscapeItemGoesToTheEscapeTarget) {
    Open();
    VyrgSystem->EscapeAllowed = 0;
    VyrgTeleport->SetEscape(2, 9, 9, 0, 0);
    // The wand acts straight from the list, without a target or destination window, so ChooseItem
    // is the whole use.
    Hold(kEscapeWand);
    ChooseItem(kEscapeWand);
    EXPECT_EQ(VyrgParty->MapId, 2);
    EXPECT_EQ(VyrgParty->X, 9);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kEscapeWand), 1);
    EXPECT_EQ(Played, (Sounds{"Decide", "Whoosh"}));
}

// ---- switch items and skills

TEST_F(MenuUse, SwitchItemsAndSkillsTurnTheSwitchOnRefreshThePagesAndClose) {
    Open();
    int32_t refreshed = 0;
    // Event pages can depend on switches, so they have to be refreshed when one changes. The
    // counter shows one refresh per use.
    TVyrgHooks::RefreshEventPages = [&] { ++refreshed; };
    Hold(kSwitchItem, 2);
    ChooseItem(kSwitchItem);
    EXPECT_EQ(VyrgSystem->GetSwitch(5), 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(VyrgPartyInfo->ItemCount(kSwitchItem), 1);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);

    // The item closed the menu, so the skill half needs a fresh scene, with the scene id and the
    // started flag set again as Open does.
    VyrgSystem->SceneId = TVyrgSystem::sceneMenu;
    scene = std::make_unique<TVyrMenuScene>();
    VyrMenuScene = scene.get();
    scene->Started = true;
    db->Skill->GetOrCreate(kLight)->SpCost = 4;
    Member(1).LearnSkill(kLight);
    scene->PartyWindow->Index = 1;
    scene->OpenSkillList();
    scene->SkillWindow->SelectSkill(kLight);
    Played.clear();
    // The decision in the skill list is the whole use: switch 6 goes on, the cost of 4 leaves 46
    // SP and the menu closes to the map. The skill's own sound follows the decision sound.
    Frame(kDecisionKey);
    EXPECT_EQ(VyrgSystem->GetSwitch(6), 1);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(Member(1).Sp, 46);
    EXPECT_EQ(Played, (Sounds{"Decide", "Click"}));
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
}

}  // namespace
