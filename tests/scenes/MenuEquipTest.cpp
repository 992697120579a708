/*
 * Drives the equipment window through scripted key frames, then plays the equipment, status and
 * order screens on the real binary. In the window tests a database of eight items is built first,
 * Start() makes the save state from it, SetupActor() opens the screen for a member, and each
 * Frame() runs one Update. The slot window has the input at first; Decision hands it to the item
 * list, and Cancel hands it back or, from the slot choice, closes the screen. The binary test
 * instead writes one key script, takes screenshots at fixed frames and compares them with text and
 * sprites.
 */
#include "VORN_RT/scenes/VS_MenuEquip.h"

#include <gtest/gtest.h>

#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "WindowFixture.h"

namespace {

// Items by id: 1 the sword Aren holds (attack 10), 2 a stronger, 3 a weaker
// and 4 an equal sword, 5 a shield, 6 a two-handed axe, 7 a cursed helmet,
// 8 a robe.
class MenuEquip : public WindowTest {
protected:
    // Start() is left to the tests, so that they can still change the database before the save
    // state is made from it, as the tests of the locked slots and of paging do.
    void SetUp() override {
        WindowTest::SetUp();
        Hero(2);
        Hero(3);
        TVyrVocabulary& terms = *db->Vocabulary;
        terms.Attack = "Atk";
        terms.Defence = "Def";
        terms.Spirit = "Spi";
        terms.Agility = "Agi";
        terms.Weapon = "Weapon";
        terms.Shield = "Shield";
        terms.Armour = "Armor";
        terms.Helmet = "Helmet";
        terms.Accessory = "Other";
        Item(1, 1, "Sword").Attack = 10;
        Item(2, 1, "Great Sword").Attack = 20;
        Item(3, 1, "Dagger").Attack = 5;
        Item(4, 1, "Saber").Attack = 10;
        Item(5, 2, "Shield").Defence = 4;
        Item(6, 1, "Axe").TwoHanded = 1;
        Item(7, 4, "Cursed Cap").Cursed = 1;
        Item(8, 3, "Robe").Defence = 2;
        db->Player->Find(1)->SetInitialEquipment(0, 1);
    }
    // Returns the created row so that the caller can set the one figure that matters. The kind is
    // one above the slot it fits: the cap has kind 4 and is worn in slot 3.
    TVyrItemItem& Item(int32_t id, uint8_t kind, const std::string& name) {
        TVyrItemItem& item = *db->Item->GetOrCreate(id);
        item.Kind = kind;
        item.Name = name;
        item.Description = name + " help";
        return item;
    }
    TVyrgPlayerItem& Actor(int32_t id) { return VyrgPlayer->ItemById(id); }
    // One frame of the screen with these newly pressed keys (and, for the
    // cursor, the same directions repeated).
    void Frame(uint32_t triggered, uint32_t repeated = 0) {
        // Keys() takes the repeated set first, the reverse of Frame(). The keys are cleared after
        // the Update so that a press lasts one frame.
        Keys(repeated, triggered);
        w.Update();
        Keys(0);
    }
    // A flat list of id and count in turn: {1, 1} is one piece of item 1, and {} an empty
    // inventory.
    std::vector<int32_t> Inventory() const {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < VyrgPartyInfo->InventoryCount(); ++i) {
            rows.push_back(VyrgPartyInfo->ItemIdAt(i));
            rows.push_back(VyrgPartyInfo->ItemCountAt(i));
        }
        return rows;
    }
    // The figure window's texts with the preview column as given (empty: none).
    std::vector<TShownText> Figures(const TVyrgPlayerItem& a, const int32_t (&old)[4],
                                    std::vector<std::pair<int32_t, int32_t>> preview) {
        // The name stands at y 8 and the four rows 16 pixels apart below it, from 24 for attack to
        // 72 for agility. A preview that is not empty must hold four pairs of value and colour, as
        // it is indexed by row.
        std::vector<TShownText> texts = {{8, 8, a.GetName(), 0}};
        const char* labels[] = {"Atk", "Def", "Spi", "Agi"};
        for (int32_t row = 0; row < 4; ++row) {
            texts.push_back({8, 24 + 16 * row, labels[row], 1});
            texts.push_back({56, 24 + 16 * row, TVyrMenuScene::Formatted("%4d", old[row]), 0});
            texts.push_back({80, 24 + 16 * row, "->", 1});
            if (!preview.empty())
                texts.push_back({92, 24 + 16 * row, TVyrMenuScene::Formatted("%4d", preview[row].first), preview[row].second});
        }
        return texts;
    }

    // Built together with the fixture, before SetUp() and Start() have run, so it shows nothing of
    // the game until a test calls SetupActor().
    TVyrEquipWindow w;
};

TEST_F(MenuEquip, ThePreviewColoursTheFiguresAndCancelPutsEverythingBack) {
    Start();
    for (int32_t id : {2, 3, 4}) VyrgPartyInfo->GainItem(id, 1);
    TVyrgPlayerItem& a = Actor(1);
    // Copies taken before the screen opens. The preview changes the hero himself, so the
    // comparison after Cancel needs the state from before it.
    const auto equipment = a.EquipmentSnapshot();
    const auto inventory = Inventory();
    const int32_t def = a.BattleDefense(), spi = a.BattleSpirit(), agi = a.BattleAgility();
    // The attack without the worn sword's 10, to which each case adds its candidate's attack.
    const int32_t base = a.BattleAttack() - 10;
    const int32_t old[4] = {base + 10, def, spi, agi};
    w.SetupActor(1);
    EXPECT_EQ(w.ItemCount, 4) << "three swords and the empty entry";
    EXPECT_EQ(w.HelpWindow->HelpText, "Sword\x01help") << "the slot choice describes the item worn";
    Frame(kDecisionKey);
    ASSERT_TRUE(w.InputEnabled);
    EXPECT_FALSE(w.SlotWindow->InputEnabled);
    // The list opens on the first candidate, so the first case needs no key. Against the worn
    // sword's 10, the 20 of item 2 shows in colour 2, the 5 of item 3 in colour 3 and the equal 10
    // of item 4 in colour 0.
    struct TCase {
        uint32_t Key;
        int32_t Attack;
        int32_t Colour;
    } cases[] = {{0, 20, 2}, {kRightKey, 5, 3}, {kRightKey, 10, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Attack);
        // The candidate cursor answers to the repeated keys, so the direction goes in as the
        // second argument. The checks wait for one more frame without keys.
        Frame(0, c.Key);
        Frame(0);
        EXPECT_EQ(a.BattleAttack(), base + c.Attack) << "the candidate stands in the slot";
        ExpectContents(*w.ParamWindow, Figures(a, old, {{base + c.Attack, c.Colour}, {def, 0}, {spi, 0}, {agi, 0}}));
    }
    Frame(kCancelKey);
    EXPECT_TRUE(w.SlotWindow->InputEnabled);
    EXPECT_EQ(a.EquipmentSnapshot(), equipment);
    EXPECT_EQ(Inventory(), inventory);
    // With an empty preview the column at x 92 must be gone, and the old figures stand alone.
    ExpectContents(*w.ParamWindow, Figures(a, old, {}));
}

TEST_F(MenuEquip, AnEmptyInventoryListsOnlyTheEmptyEntryWhichTakesTheItemOff) {
    Start();
    TVyrgPlayerItem& a = Actor(1);
    w.SetupActor(1);
    EXPECT_EQ(w.ItemCount, 1);
    Frame(kDecisionKey);
    Frame(0);
    // The sword is already off here, before anything is confirmed; the second Decision below makes
    // that lasting and puts the sword into the inventory.
    EXPECT_EQ(a.EquipmentAt(0), 0) << "the preview of the empty entry";
    Frame(kDecisionKey);
    EXPECT_EQ(a.EquipmentAt(0), 0);
    EXPECT_EQ(Inventory(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(w.ItemCount, 2) << "the sword is a candidate again";
    EXPECT_EQ(w.ParamWindow->OldAttack, a.BattleAttack()) << "the new figures are the old ones now";
}

TEST_F(MenuEquip, LockedSlotsBuzzAndTheOthersStillChange) {
    db->Status->GetOrCreate(1)->EquipmentLocked = 1;
    db->Player->Find(1)->SetInitialEquipment(3, 7);
    Start();
    VyrgPartyInfo->GainItem(2, 1);
    // The cursed cap is worn in every case but locks its own slot alone, so slot 0 still opens
    // beside it. The other two locks are set for a single case each and close the weapon slot.
    struct TCase {
        const char* Lock;
        int32_t Slot;
        bool Opens;
    } cases[] = {{"none", 0, true},          {"cursed item", 3, false}, {"cursed item", 0, true},
                 {"fixed equipment", 0, false}, {"condition", 0, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Lock << ", slot " << c.Slot);
        TVyrgPlayerItem& a = Actor(1);
        a.LockEquipment = std::string(c.Lock) == "fixed equipment";
        if (std::string(c.Lock) == "condition") a.AddCondition(1);
        w.SetupActor(1);
        // Not even the empty entry is listed, unlike with an empty inventory, where it remains.
        if (a.LockEquipment) {
            EXPECT_EQ(w.ItemCount, 0) << "fixed equipment lists nothing";
        }
        // SetIndex() moves the slot cursor without a key; the frame without keys lets the screen
        // take up the new slot before Decision is pressed.
        w.SlotWindow->SetIndex(c.Slot);
        Frame(0);
        Frame(kDecisionKey);
        EXPECT_EQ(w.InputEnabled, c.Opens);
        EXPECT_EQ(w.SlotWindow->InputEnabled, !c.Opens);
        if (c.Opens) {
            // The first candidate is the great sword, which the second Decision puts on. Equip(0,
            // 1) then returns to the sword, so that the next case that opens finds the great sword
            // in the list again.
            Frame(0);
            Frame(kDecisionKey);
            EXPECT_EQ(a.EquipmentAt(0), 2);
            a.Equip(0, 1);
        }
        // Runs after each case, so the condition cannot lock a later one.
        a.RemoveCondition(1);
    }
}

TEST_F(MenuEquip, ATwoWeaponMemberHoldsAWeaponInTheSecondSlot) {
    Start();
    VyrgPartyInfo->GainItem(3, 1);
    VyrgPartyInfo->GainItem(5, 1);
    Actor(1).TwoWeapons = 1;
    w.SetupActor(1);
    // The second row is labelled as a weapon instead of a shield. Slots without an item show their
    // label alone, so the sword is the one item name.
    ExpectContents(*w.SlotWindow, {{8, 8, "Weapon", 1},
                                   {8, 24, "Weapon", 1},
                                   {8, 40, "Armor", 1},
                                   {8, 56, "Helmet", 1},
                                   {8, 72, "Other", 1},
                                   {68, 8, "Sword", 0}});
    w.SlotWindow->SetIndex(1);
    Frame(0);
    EXPECT_EQ(w.Slot, 1);
    EXPECT_EQ(w.ItemCount, 2) << "the dagger and the empty entry, not the shield";
    EXPECT_EQ(Actor(1).EquippableAt(1, 0), 3);
}

TEST_F(MenuEquip, LeftAndRightPageThroughThePartyAndWrap) {
    // The party has to be set before Start(), which takes it into the save state.
    StartingParty({1, 2, 3});
    Start();
    struct TCase {
        int32_t From;
        uint32_t Key;
        int32_t To;
    } cases[] = {{1, kLeftKey, 3}, {3, kRightKey, 1}, {2, kRightKey, 3}, {2, kLeftKey, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        w.SetupActor(c.From);
        // A slot other than 0, so that a cursor reset by the change of member would show.
        w.SlotWindow->SetIndex(2);
        Frame(0);
        // In the slot choice left and right change the member, and here they count as newly
        // pressed keys; in the item list they move the cursor.
        Frame(c.Key);
        EXPECT_EQ(w.ActorId, c.To);
        EXPECT_EQ(w.Slot, 2) << "the slot stays";
    }
    VyrgPartyInfo->RemoveMember(2);
    VyrgPartyInfo->RemoveMember(3);
    w.SetupActor(1);
    Frame(kLeftKey);
    Frame(kRightKey);
    EXPECT_EQ(w.ActorId, 1) << "one member: nothing happens";
}

// A save may hold a two-handed weapon beside a shield: browsing another slot
// and cancelling, or equipping there, keeps both.
TEST_F(MenuEquip, BrowsingKeepsATwoHandedWeaponBesideAShield) {
    Start();
    VyrgPartyInfo->GainItem(8, 1);
    TVyrgPlayerItem& a = Actor(1);
    // Written straight into the array, past Equip(), so the axe and the shield can stand together.
    // The sword is overwritten and does not reach the inventory.
    a.Equipment[0] = 6;
    a.Equipment[1] = 5;
    w.SetupActor(1);
    w.SlotWindow->SetIndex(2);
    Frame(0);
    Frame(kDecisionKey);
    Frame(0);
    // The list holds the robe and the empty entry; moving right previews the second as well before
    // Cancel.
    Frame(0, kRightKey);
    Frame(0);
    Frame(kCancelKey);
    EXPECT_EQ(a.EquipmentAt(0), 6);
    EXPECT_EQ(a.EquipmentAt(1), 5);
    Frame(kDecisionKey);
    Frame(0);
    Frame(kDecisionKey);
    EXPECT_EQ(a.EquipmentAt(2), 8);
    EXPECT_EQ(a.EquipmentAt(0), 6);
    EXPECT_EQ(a.EquipmentAt(1), 5);
    // The robe has left the inventory for a slot that was empty, so nothing came back in exchange.
    EXPECT_EQ(Inventory(), std::vector<int32_t>{}) << "nothing lost, nothing made";
}

TEST_F(MenuEquip, CancelInTheSlotChoiceHidesTheScreen) {
    Start();
    w.SetupActor(1);
    // The item list has no input yet, so Cancel closes the screen and its three windows instead of
    // returning to the slot choice.
    Frame(kCancelKey);
    EXPECT_FALSE(w.IsCreated());
    EXPECT_FALSE(w.SlotWindow->IsCreated());
    EXPECT_FALSE(w.ParamWindow->IsCreated());
    EXPECT_FALSE(w.HelpWindow->IsCreated());
}

}  // namespace

// ---- the screens on the real binary ------------------------------------------------------

#include "RuntimeBinary.h"
#include "VORN_RT/media/GR_CharSet.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

// The chest gives the Iron Sword and says so; the equipment screen previews it with the
// attack in the rising colour and equips it; the status screen shows the new
// attack and the sword; the order screen puts Mira first, and the party
// walker on the map takes her sprite.
TEST_F(RuntimeBinary, EquipTheChestsSwordReadTheStatusAndPutMiraFirst) {
    // All later frames count from the opened chest. The gaps leave time for the screens to change,
    // so a tap moved or added here shifts what the following ones hit.
    const int64_t escape = demo_path::kChestOpened + 7, ready = escape + 42;
    std::string script = demo_path::AnswerTheWelcome() + demo_path::HearTheSage() + demo_path::OpenTheChest();
    auto tap = [&](int64_t frame, const char* key) { script += demo_path::Tap(frame, key); };
    auto shot = [&](int64_t frame, const char* name) { script += demo_path::Shot(frame, folder.Path() + name); };
    shot(demo_path::kChestMessage, "found.ppm");
    tap(escape, "Escape");
    for (int64_t f = ready; f <= ready + 16; f += 4) tap(f, "Down");  // Equip, below the menu's five
    tap(ready + 22, "Return");
    tap(ready + 28, "Return");  // Aren
    tap(ready + 70, "Return");  // the weapon slot
    shot(ready + 78, "preview.ppm");
    tap(ready + 80, "Return");  // the Iron Sword
    shot(ready + 88, "equipped.ppm");
    tap(ready + 90, "Escape");
    // One step down is enough because the menu's cursor still stands on Equip; the later tap for
    // Order relies on Status in the same way.
    tap(ready + 138, "Down");  // Status
    tap(ready + 144, "Return");
    tap(ready + 150, "Return");  // Aren
    shot(ready + 188, "status.ppm");
    tap(ready + 190, "Escape");
    tap(ready + 238, "Down");  // Order
    tap(ready + 244, "Return");
    tap(ready + 280, "Down");
    tap(ready + 284, "Return");  // Mira
    tap(ready + 288, "Up");
    tap(ready + 292, "Return");  // Aren
    tap(ready + 300, "Return");  // Confirm
    tap(ready + 350, "Escape");
    shot(ready + 408, "map.ppm");
    script += "at " + std::to_string(ready + 409) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    TShot found, preview, equipped, status, map;
    ASSERT_TRUE(found.Read(folder.Path() + "found.ppm"));
    ASSERT_TRUE(preview.Read(folder.Path() + "preview.ppm"));
    ASSERT_TRUE(equipped.Read(folder.Path() + "equipped.ppm"));
    ASSERT_TRUE(status.Read(folder.Path() + "status.ppm"));
    ASSERT_TRUE(map.Read(folder.Path() + "map.ppm"));
    Graphic();

    EXPECT_TRUE(ShowsMessageText(found, {{8, 8, kDemoChestText, 0}})) << "the chest says what it held";

    // The old attack: the number of 1..999 whose glyphs all show there.
    int32_t before = -1;
    // Counts down so that the longest number wins. The figures are right-aligned: where 25 is
    // shown, the single glyph of 5 is in place too, and counting up could stop there.
    for (int32_t n = 999; n > 0 && before < 0; --n)
        if (ShowsText(preview, 0, 32, {{56, 24, TVyrMenuScene::Formatted("%4d", n), 0}})) before = n;
    ASSERT_GT(before, 0);
    const int32_t after = before - 8 + kDemoIronSwordAttack;  // the Sword's 8 for the Iron Sword's attack
    EXPECT_TRUE(ShowsText(preview, 0, 128, {{8, 8, "Iron Sword", 0}}));
    EXPECT_TRUE(ShowsText(preview, 0, 32, {{92, 24, TVyrMenuScene::Formatted("%4d", after), 2}}));
    EXPECT_TRUE(ShowsText(preview, 124, 32, {{68, 8, "Sword", 0}})) << "the slot stays during the preview";

    EXPECT_TRUE(ShowsText(equipped, 124, 32, {{68, 8, "Iron Sword", 0}}));
    // Once equipped, the new attack moves from the preview column at x 92 to the column of old
    // figures at x 56 and loses its colour.
    EXPECT_TRUE(ShowsText(equipped, 0, 32, {{56, 24, TVyrMenuScene::Formatted("%4d", after), 0}}));

    EXPECT_TRUE(ShowsText(status, 124, 64, {{74, 8, TVyrMenuScene::Formatted("%4d", after), 0}}));
    EXPECT_TRUE(ShowsText(status, 124, 144, {{68, 8, "Iron Sword", 0}}));
    // Name, class, title and the condition of a hero without one.
    EXPECT_TRUE(ShowsText(status, 0, 0, {{44, 72, "Aren", 0}, {44, 104, kDemoClassNames[0], 0}, {44, 136, "Wanderer", 0},
                                         {44, 168, "Normal", 0}}));

    // The leader on the tile above the start, facing the chest above it.
    TVyrCharSetGraphic sprites;
    sprites.ColorKey = true;  // as the map draws its walkers
    const int32_t sheet = sprites.Acquire(kDemoCharSetName, true);
    // Draws the walker alone on a board filled with a marker colour; every pixel that no longer
    // has that colour belongs to the sprite and must match the map's shot. The background around
    // it is left out of the comparison.
    auto showsWalker = [&](int32_t charIndex) {
        constexpr uint16_t kMarker = 0x0821;
        for (int32_t y = 0; y < 240; ++y) std::fill_n(board.ScanLine(y), 320, kMarker);
        // The tile is (9, 6) at 16 pixels each, and the point given is the middle of its lower
        // edge: x 152, y 112.
        sprites.Draw(board, 9 * 16 + 8, 6 * 16 + 16, sheet, charIndex, 0, 1, 0, 0);
        int32_t inked = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                if (board.ScanLine(y)[x] != kMarker) {
                    ++inked;
                    if (!SameAsShot(board, map, x, y, 1, 1)) return false;
                }
        // A sprite that drew nothing would have no pixel to differ, so at least one is required.
        return inked > 0;
    };
    EXPECT_TRUE(showsWalker(3)) << "Mira leads";
    // The counter-check: the comparison must tell the two walkers apart, or the match above would
    // prove nothing.
    EXPECT_FALSE(showsWalker(0)) << "Aren no longer does";
}

}  // namespace

#endif
