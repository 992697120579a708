// The shop scene over a real save state: quantities and their limits,
// buying and selling through the party's gold and inventory, the outcome
// byte through the interpreter's handle, the three kinds, the text layout
// beside a face, the party preview's arrows and trial equips, and damaged
// goods, prices, kinds, message sets and walking graphics.
#include "VORN_RT/scenes/VS_Shop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/core/Errors.h"
#include "SceneFixture.h"
#include "WindowFixture.h"

namespace {

std::string Format(const char* format, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

constexpr int32_t kPotion = 1, kCap = 2, kSword = 3, kDagger = 4, kShield = 5, kAxe = 6, kHelm = 7, kHat = 8;

class ShopScene : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        const std::string charSet = MakeCharSet(folder_.string() + "/");
        Hero(1).CharSheet = charSet;
        Hero(2).CharSheet = charSet;
        StartingParty({1, 2});
        Item(kPotion, "Potion", 6, 20);
        Item(kCap, "Cap", 4, 40).Defence = 3;
        Item(kSword, "Sword", 1, 100).Attack = 10;
        Item(kDagger, "Dagger", 1, 30).Attack = 5;
        Item(kShield, "Shield", 2, 50).Defence = 4;
        TVyrItemItem& axe = Item(kAxe, "Axe", 1, 200);
        axe.Attack = 20;
        axe.TwoHanded = 1;
        Item(kHelm, "Helm", 4, 80).Defence = 5;
        Item(kHat, "Hat", 4, 10).Defence = 3;
        TVyrVocabulary& words = *db->Vocabulary;
        words.Possessed = "Held";
        words.Equipped = "Worn";
        for (int32_t set = 0; set < 3; ++set) {
            TVyrVocabularyShop& terms = *words.GetShopTerms(set);
            const std::string n = std::to_string(set);
            terms.Greeting = "Hello" + n;
            terms.GreetingAgain = "Again" + n;
            terms.Buy = "Buy";
            terms.Sell = "Sell";
            terms.Leave = "Leave";
            terms.BuyWhat = "What" + n;
            terms.BuyHowMany = "HowMany" + n;
            terms.Bought = "Bought" + n;
            terms.SellWhat = "SellWhat" + n;
            terms.SellHowMany = "SellHowMany" + n;
            terms.Sold = "Sold" + n;
        }
    }
    void TearDown() override {
        VyrShopScene = nullptr;
        scene.reset();
        frames.reset();
        VyrMap = nullptr;
        map.reset();
        draw.reset();
        WindowTest::TearDown();
    }
    TVyrItemItem& Item(int32_t id, const std::string& name, uint8_t kind, int32_t price) {
        TVyrItemItem& item = *db->Item->GetOrCreate(id);
        item.Name = name;
        item.Description = name + " text";
        item.Kind = kind;
        item.Price = price;
        return item;
    }
    // The save state, the screen of a drawing component and a map with its
    // character-sheet cache; the party holds Gold and Held of the first goods.
    void Begin(int32_t gold = 0) {
        Start();
        draw = MakeSceneDraw();
        VyrgSystem->Graphic().Screen = draw->Screen();
        map = std::make_unique<TVyrMap>(0, nullptr, std::make_unique<TVyrCharSetGraphic>());
        VyrMap = map.get();
        VyrgPartyInfo->Gold = gold;
        scene = std::make_unique<TVyrShopScene>();
        VyrShopScene = scene.get();
    }
    // The shop as the event command hands it over, and its first update.
    void Open(int32_t kind, std::vector<int32_t> goods, int32_t messageSet = 0, TVyrgResultHandle result = {}) {
        ScenePort().SetupShop(kind, messageSet, result, std::move(goods));
        VyrgSystem->SceneId = TVyrgSystem::sceneShop;
        Frame();
    }
    void Frame(uint32_t repeated = 0, uint32_t triggered = 0) {
        Keys(repeated, triggered);
        scene->Update();
        Keys(0);
    }
    void Decide() { Frame(0, kDecisionKey); }
    void Cancel() { Frame(0, kCancelKey); }
    // Through the pause after a trade back into the list.
    void Pause() {
        for (int32_t i = 0; i < 30; ++i) Frame();
    }
    TVyrgPartyInfo& Party() { return *VyrgPartyInfo; }
    TVyrgPlayerItem& Actor(int32_t position) { return *Party().GetMember(position); }
    // A frame of the interpreter whose branch byte 0 takes the outcome.
    TVyrgResultHandle Frame0() {
        frames = std::make_unique<TVyrgScriptDataList>();
        TVyrgScriptData& frame = frames->Push();
        GrowBranchBytes(frame, 1);
        frame.SetBranchByte(0, 7);
        return TVyrgResultHandle::Of(frame, 0);
    }
    uint8_t Outcome() const { return frames->FrameAt(0)->BranchByte(0); }

    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrMap> map;
    std::unique_ptr<TVyrShopScene> scene;
    std::unique_ptr<TVyrgScriptDataList> frames;
};

// How many pieces the quantity allows, from the gold, the price and what is
// held; a free item costs nothing for 99 pieces.
TEST_F(ShopScene, QuantityIsBoundByGoldPriceAndWhatIsHeld) {
    const struct {
        const char* name;
        int32_t gold, price, held, max;
    } cases[] = {{"gold for 3, room for 2", 1000, 300, 97, 2},
                 {"free", 1000, 0, 0, 99},
                 {"gold equal to the price", 300, 300, 0, 1},
                 {"98 held", 1000, 10, 98, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->Item->Find(kPotion)->Price = c.price;
        Begin(c.gold);
        Party().GainItem(kPotion, c.held);
        Open(1, {kPotion});
        ExpectContents(*scene->BuyWindow, {{8, 8, "Potion", 0}, {140, 8, Format("%6d", c.price), 0}});
        Decide();
        ASSERT_EQ(scene->ShopState, TVyrShopScene::ssBuyQuantity);
        EXPECT_EQ(scene->NumberWindow->MaxQuantity, c.max);
        for (int32_t i = 0; i < 10; ++i) Frame(kUpKey);
        EXPECT_EQ(scene->NumberWindow->Quantity, c.max);
        Decide();
        EXPECT_EQ(scene->ShopState, TVyrShopScene::ssBought);
        EXPECT_EQ(Party().Gold, c.gold - c.max * c.price);
        EXPECT_EQ(Party().ItemCount(kPotion), c.held + c.max);
        TearDown();
        SetUp();
    }
}

// At 99 held the row is greyed and the decision refused, with any gold.
TEST_F(ShopScene, NinetyNineHeldIsGreyedAndRefused) {
    Begin(1000);
    Party().GainItem(kPotion, 99);
    Open(1, {kPotion});
    ExpectContents(*scene->BuyWindow, {{8, 8, "Potion", 3}, {140, 8, "    20", 3}});
    Decide();
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssBuy);
    EXPECT_EQ(Party().Gold, 1000);
}

// Right and left step by one, up and down by ten; the result stays in
// 1..the maximum.
TEST_F(ShopScene, QuantityKeysClampToTheMaximum) {
    Begin(100);  // 5 potions' worth
    Open(1, {kPotion});
    Decide();
    ASSERT_EQ(scene->NumberWindow->MaxQuantity, 5);
    const struct {
        uint32_t key;
        int32_t quantity;
    } steps[] = {{kUpKey, 5}, {kDownKey, 1}, {kLeftKey, 1}, {kRightKey, 2}, {kRightKey, 3}, {kUpKey, 5}, {kRightKey, 5}};
    for (const auto& s : steps) {
        Frame(s.key);
        EXPECT_EQ(scene->NumberWindow->Quantity, s.quantity) << s.key;
    }
    // The window shows the quantity and the total before the currency unit.
    ExpectContents(*scene->NumberWindow,
                   {{8, 40, "Potion", 0}, {140, 40, "x ", 0}, {158, 40, " 5", 0}, {122, 72, "     100", 0}, {170, 72, "G", 1}});
}

// Half the price a piece, truncated; the last piece of the last entry moves
// the cursor onto the new last entry.
TEST_F(ShopScene, SellingPaysHalfThePriceAndKeepsTheCursorInTheList) {
    db->Item->Find(kHat)->Price = 7;
    Begin(0);
    Party().GainItem(kCap, 1);
    Party().GainItem(kHat, 5);
    Open(2, {});
    ASSERT_EQ(scene->ShopState, TVyrShopScene::ssSell);
    Frame(kRightKey);  // the hat, second of two
    ASSERT_EQ(scene->SellWindow->SelectedItem(), kHat);
    Decide();
    ASSERT_EQ(scene->ShopState, TVyrShopScene::ssSellQuantity);
    EXPECT_EQ(scene->NumberWindow->MaxQuantity, 5);
    Frame(kUpKey);
    Decide();
    EXPECT_EQ(Party().Gold, 15);
    EXPECT_EQ(Party().ItemCount(kHat), 0);
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssSold);
    EXPECT_EQ(scene->SellWindow->Index, 0);
    Pause();
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssSell);
    EXPECT_EQ(scene->SellWindow->SelectedItem(), kCap);
}

// Nothing to sell: the cursor stays at 0 and the decision is refused.
TEST_F(ShopScene, AnEmptyInventoryIsSafe) {
    Begin(0);
    Open(2, {});
    EXPECT_EQ(scene->SellWindow->Index, 0);
    EXPECT_EQ(scene->SellWindow->SelectedItem(), 0);
    Frame(kDownKey);
    Decide();
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssSell);
    EXPECT_EQ(scene->SellWindow->Index, 0);
    EXPECT_EQ(Party().Gold, 0);
}

// 99 pieces at the largest price sell for more than 32 bits hold; gold
// stops at its limit, and the total shows in full.
TEST_F(ShopScene, LargeSaleTotalsStopAtTheGoldLimit) {
    db->Item->Find(kPotion)->Price = INT32_MAX;
    Begin(10);
    Party().GainItem(kPotion, 99);
    Open(2, {});
    Decide();
    for (int32_t i = 0; i < 10; ++i) Frame(kUpKey);
    ASSERT_EQ(scene->NumberWindow->Quantity, 99);
    ExpectContents(*scene->NumberWindow, {{8, 40, "Potion", 0},
                                          {140, 40, "x ", 0},
                                          {158, 40, "99", 0},
                                          {122, 72, "106300440477", 0},
                                          {170, 72, "G", 1}});
    Decide();
    EXPECT_EQ(Party().Gold, TVyrgPartyInfo::kMaxGold);
    EXPECT_EQ(Party().ItemCount(kPotion), 0);
}

// 1 when the shop starts and stays so without a trade; 0 after a trade and
// after a cancelled second one. A frame that ended meanwhile takes nothing.
TEST_F(ShopScene, TheOutcomeGoesThroughTheInterpretersHandle) {
    Begin(100);
    Open(0, {kPotion}, 0, Frame0());
    EXPECT_EQ(Outcome(), 1);
    Cancel();  // leaves
    EXPECT_EQ(Outcome(), 1);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
    EXPECT_FALSE(scene->Started);
    EXPECT_EQ(scene->ResultTarget.Serial, 0u);

    Open(0, {kPotion}, 0, Frame0());
    Decide();  // buy
    Decide();  // the potion
    Decide();  // one
    EXPECT_EQ(Outcome(), 0);
    Pause();
    Decide();
    Cancel();  // the second purchase
    EXPECT_EQ(Outcome(), 0);

    // The frame ends while the shop is open: the next trade writes nowhere,
    // not even into a frame pushed where it stood.
    frames->Pop();
    TVyrgScriptData& next = frames->Push();
    GrowBranchBytes(next, 1);
    next.SetBranchByte(0, 7);
    Decide();
    Decide();
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssBought);
    EXPECT_EQ(next.BranchByte(0), 7);
    EXPECT_EQ(Party().Gold, 60);
    // A game reset drops the handle with the shop.
    scene->Reset();
    EXPECT_EQ(scene->ResultTarget.Serial, 0u);
}

// Kind 1 starts in the goods, kind 2 in the inventory, and cancel there
// ends the shop; a kind or message set outside 0..2 counts as 0.
TEST_F(ShopScene, KindsStartInTheirListAndDamagedOnesCountAsZero) {
    const struct {
        int32_t kind, set;
        uint8_t state;
        const char* line;
    } cases[] = {{0, 1, TVyrShopScene::ssMenu, "Hello1"}, {1, 2, TVyrShopScene::ssBuy, "What2"},
                 {2, 0, TVyrShopScene::ssSell, "SellWhat0"}, {9, 7, TVyrShopScene::ssMenu, "Hello0"},
                 {-1, -3, TVyrShopScene::ssMenu, "Hello0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Begin(0);
        Party().GainItem(kPotion, 1);
        Open(c.kind, {kPotion}, c.set);
        EXPECT_EQ(scene->ShopState, c.state);
        TVyrWindow& text = *scene->TextWindow;
        if (c.state == TVyrShopScene::ssMenu)
            ExpectContents(text, {{8, 8, c.line, 0}, {8, 24, "  Buy", 0}, {8, 40, "  Sell", 0}, {8, 56, "  Leave", 0}});
        else
            ExpectContents(text, {{8, 8, c.line, 0}});
        Cancel();
        EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
        EXPECT_FALSE(scene->Started);
        TearDown();
        SetUp();
    }
}

// A face on the left moves the texts to x 80 and narrows the menu cursor;
// with any face the lines are cut to 38 bytes.
TEST_F(ShopScene, TextsMakeRoomForTheFace) {
    const std::string greeting(60, 'a');
    const struct {
        const char* face;
        int32_t right, x, length, cursor;
    } cases[] = {{"Face", 0, 80, 38, 220}, {"Face", 1, 8, 38, 220}, {"", 0, 8, 50, 292}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        db->Vocabulary->GetShopTerms(0)->Greeting = greeting;
        Begin(0);
        VyrgSystem->FaceName = c.face;
        VyrgSystem->FaceRight = c.right;
        VyrgSystem->FaceEnabled = 1;
        Open(0, {kPotion});
        EXPECT_EQ(scene->TextX, c.x);
        EXPECT_EQ(scene->TextLength, c.length);
        EXPECT_EQ(scene->TextWindow->CursorWidth, c.cursor);
        EXPECT_EQ(scene->TextWindow->ItemLeft, c.x + 6);
        ExpectContents(*scene->TextWindow, {{c.x, 8, greeting.substr(0, static_cast<size_t>(c.length)), 0},
                                            {c.x, 24, "  Buy", 0},
                                            {c.x, 40, "  Sell", 0},
                                            {c.x, 56, "  Leave", 0}});
        TearDown();
        SetUp();
    }
}

// The arrow for each member: better, worse, the same, already worn; for a
// member with two weapons a weaker weapon that adds its attack in the
// second hand is better.
TEST_F(ShopScene, PreviewArrowsCompareTheStatTotals) {
    Begin(0);
    TVyrgPlayerItem& aren = Actor(0);
    TVyrgPlayerItem& mira = Actor(1);
    aren.SetEquipmentRaw(0, kSword);
    aren.SetEquipmentRaw(3, kCap);
    const struct {
        const char* name;
        TVyrgPlayerItem& actor;
        int32_t item, two, arrow;
    } cases[] = {{"a stronger helmet", aren, kHelm, 0, 0}, {"a weaker weapon", aren, kDagger, 0, 2},
                 {"an equal helmet", aren, kHat, 0, 1},   {"worn", aren, kCap, 0, 3},
                 {"worn by another", mira, kCap, 0, 0},   {"weaker, second hand", aren, kDagger, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.actor.TwoWeapons = static_cast<uint8_t>(c.two);
        const auto before = c.actor.EquipmentSnapshot();
        EXPECT_EQ(ShopCompareEquipment(c.actor, *db->Item->Find(c.item)), c.arrow);
        EXPECT_EQ(c.actor.EquipmentSnapshot(), before);
    }
    // A shield is no use to a member who carries two weapons.
    aren.TwoWeapons = 0;
    EXPECT_TRUE(ShopItemFits(aren, *db->Item->Find(kShield)));
    aren.TwoWeapons = 1;
    EXPECT_FALSE(ShopItemFits(aren, *db->Item->Find(kShield)));
    EXPECT_TRUE(ShopItemFits(aren, *db->Item->Find(kDagger)));
    db->Item->Find(kCap)->SetHeroCount(2);  // usable by nobody
    EXPECT_FALSE(ShopItemFits(mira, *db->Item->Find(kCap)));
}

// Drawing the preview every frame puts every slot back exactly, also the
// shield a loaded save keeps beside a two-handed axe; the arrow drawn is
// the cell of its row.
TEST_F(ShopScene, DrawingThePreviewLeavesTheEquipmentAsItWas) {
    Begin(1000);
    TVyrgPlayerItem& aren = Actor(0);
    aren.RestoreEquipment({kAxe, kShield, 0, kCap, 0});
    const auto before = aren.EquipmentSnapshot();
    Open(1, {kSword, kHelm, kShield});
    VyrgSystem->FrameCount = 0;
    for (int32_t row = 0; row < 3; ++row) {
        scene->Draw();
        EXPECT_EQ(aren.EquipmentSnapshot(), before) << row;
        Frame(kDownKey);
    }
    scene->BuyWindow->SetIndex(1);  // the helmet: better than Aren's cap, and Mira wears none
    VyrgSystem->FrameCount = 0;
    scene->Draw();
    TNimbraBoard& screen = *draw->Screen();
    auto arrowShows = [&](int32_t position, int32_t row) {
        TNimbraBoard copy;
        copy.SetSize(320, 240);
        for (int32_t y = 0; y < 240; ++y) std::copy_n(screen.ScanLine(y), 320, copy.ScanLine(y));
        TNimbraBoard* shown = VyrgSystem->Graphic().Screen;
        VyrgSystem->Graphic().Screen = &copy;
        VyrgSystem->Graphic().DrawEquipArrow(208 + 32 * position, 60, row, 0);
        VyrgSystem->Graphic().Screen = shown;
        for (int32_t y = 60; y < 68; ++y)
            for (int32_t x = 208 + 32 * position; x < 216 + 32 * position; ++x)
                if (copy.ScanLine(y)[x] != screen.ScanLine(y)[x]) return false;
        return true;
    };
    EXPECT_TRUE(arrowShows(0, 0));
    EXPECT_TRUE(arrowShows(1, 0));
    EXPECT_FALSE(arrowShows(0, 2));
}

// A negative price counts as 0: shown and bought as 0, refused for sale.
TEST_F(ShopScene, ANegativePriceCountsAsZero) {
    db->Item->Find(kPotion)->Price = -5;
    Begin(50);
    Open(0, {kPotion});
    Decide();  // buy
    ExpectContents(*scene->BuyWindow, {{8, 8, "Potion", 0}, {140, 8, "     0", 0}});
    Decide();
    Frame(kUpKey);
    EXPECT_EQ(scene->NumberWindow->MaxQuantity, 99);
    Decide();
    EXPECT_EQ(Party().Gold, 50);
    EXPECT_EQ(Party().ItemCount(kPotion), 11);
    Pause();
    Cancel();  // back to the choice
    Frame(kDownKey);
    Decide();  // sell
    ASSERT_EQ(scene->ShopState, TVyrShopScene::ssSell);
    ExpectContents(*scene->SellWindow, {{8, 8, "Potion", 3}, {128, 8, ": 11", 3}});
    Decide();
    EXPECT_EQ(scene->ShopState, TVyrShopScene::ssSell);
    EXPECT_EQ(Party().Gold, 50);
    EXPECT_EQ(Party().ItemCount(kPotion), 11);
}

// A member without a walking graphic is left out of the preview: the shop
// shows what it shows for the party without her, while her graphic would
// show; a named sheet that is missing stays the loader's error naming it;
// goods without an item row raise the item table's message.
TEST_F(ShopScene, DamagedGraphicsAndGoods) {
    enum { kBoth, kArenAlone, kMiraWithoutGraphic };
    // The screen of the goods with their preview, from a fresh start.
    bool fresh = true;
    auto shown = [&](int32_t party) {
        if (!fresh) {
            TearDown();
            SetUp();
        }
        fresh = false;
        if (party == kArenAlone) StartingParty({1});
        if (party == kMiraWithoutGraphic) db->Player->Find(2)->CharSheet = "";
        Begin(0);
        Open(1, {kCap});
        EXPECT_TRUE(scene->Started);
        VyrgSystem->FrameCount = 0;
        EXPECT_NO_THROW(scene->Draw());
        const TNimbraBoard& board = *draw->Screen();
        std::vector<uint16_t> pixels;
        for (int32_t y = 0; y < board.Height(); ++y)
            pixels.insert(pixels.end(), board.ScanLine(y), board.ScanLine(y) + board.Width());
        return pixels;
    };
    const std::vector<uint16_t> both = shown(kBoth), alone = shown(kArenAlone);
    const std::vector<uint16_t> withoutGraphic = shown(kMiraWithoutGraphic);
    EXPECT_FALSE(both == alone) << "Mira's figure does not show";
    EXPECT_TRUE(withoutGraphic == alone) << "something shows for Mira";
    Cancel();

    Actor(1).SetCharset("Nowhere", 0, false);
    try {
        Open(1, {kCap});
        ADD_FAILURE() << "no error";
    } catch (const EVornError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
    scene->Reset();
    EXPECT_THROW(Open(1, {77}), EVornError);
}

}  // namespace
