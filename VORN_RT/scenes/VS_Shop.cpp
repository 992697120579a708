/*
 * Runs a shop as a state machine: a menu, a buy and a sell list, a quantity window for either, and
 * a short notice after a trade. Setup stores the command's request, the first Update runs Start,
 * and ShopState then decides which window gets the input and which are drawn. The lists and the
 * quantity window hold the choice, while gold and items change in CompletePurchase and
 * CompleteSale. Item id 0 stands for no item throughout. The end of the file compares equipment
 * for the party figures shown beside the goods.
 */
#include "VORN_RT/scenes/VS_Shop.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"

TVyrShopScene* VyrShopScene = nullptr;

namespace {

constexpr uint32_t kDown = 1u << 0, kLeft = 1u << 1, kRight = 1u << 2, kUp = 1u << 3, kDecision = 1u << 4,
                   kCancel = 1u << 5;
constexpr int32_t kMaxHeld = TVyrgPartyInfo::kMaxItemCount;

uint32_t Triggered() { return MultiInput ? MultiInput->Triggered : 0; }
uint32_t Repeated() { return MultiInput ? MultiInput->Repeated : 0; }

void PlaySystemSound(const TVyrSound& (TVyrgSystem::*sound)() const) { VyrgSystem->PlaySound((VyrgSystem->*sound)()); }

// The value is passed as 64 bits, so a format must use PRId64; a plain %d would not match the
// argument.
std::string Format(const char* format, int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TVyrgPartyInfo& Party() { return *VyrgPartyInfo; }

// Id 0 from an empty list is answered here and does not reach the party.
int32_t Held(int32_t itemId) { return itemId > 0 ? Party().ItemCount(itemId) : 0; }

// The message set's terms; a set the vocabulary lacks reads as set 0, and
// without a vocabulary every term is empty.
const TVyrVocabularyShop& Terms(int32_t messageSet) {
    static const TVyrVocabularyShop kNone;
    if (!VyrVocabulary) return kNone;
    if (const TVyrVocabularyShop* terms = VyrVocabulary->GetShopTerms(messageSet)) return *terms;
    if (const TVyrVocabularyShop* terms = VyrVocabulary->GetShopTerms(0)) return *terms;
    return kNone;
}

std::string Currency() { return VyrVocabulary ? VyrVocabulary->Currency : std::string(); }

// Q pieces at Each, in 64 bits, at most what an amount of gold can carry.
int32_t GoldFor(int64_t each, int32_t q) {
    return static_cast<int32_t>(std::min<int64_t>(each * std::max(q, 0), INT32_MAX));
}

}  // namespace

// A negative price reads as 0, so buying can never add gold.
int32_t ShopPrice(int32_t itemId) { return std::max(VyrItem->FindByID(itemId).Price, 0); }

// ---- the goods list

void TVyrShopBuyItemWindow::Setup() { TVyrWindow::Setup(0, 32, 184, 128, false); }

// An empty list still has one cursor position; DrawItem draws nothing there and SelectedItem
// returns 0, which ListInput refuses.
void TVyrShopBuyItemWindow::Refresh() {
    SetInputEnabled(true);
    ItemCount = std::max(Goods ? static_cast<int32_t>(Goods->size()) : 0, 1);
    TVyrWindow::Refresh();
}

// Colour 3 marks goods that cannot be bought now, by the same two tests ListInput applies. They
// depend on gold and on the number held, so the list is refreshed after a purchase.
void TVyrShopBuyItemWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    if (!Goods || item < 0 || item >= static_cast<int32_t>(Goods->size())) return;
    const int32_t id = (*Goods)[static_cast<size_t>(item)];
    const TVyrItemItem& row = VyrItem->FindByID(id);
    const int32_t price = ShopPrice(id);
    const int32_t colour = Party().Gold < price || Held(id) > kMaxHeld - 1 ? 3 : 0;
    DrawText(x, y, row.Name, colour, false);
    DrawText(x + 132, y, Format("%6" PRId64, price), colour, false);
}

int32_t TVyrShopBuyItemWindow::SelectedItem() const {
    if (!Goods || Index < 0 || Index >= static_cast<int32_t>(Goods->size())) return 0;
    return (*Goods)[static_cast<size_t>(Index)];
}

// ---- the inventory list

void TVyrShopSellItemWindow::Setup() {
    Columns = 2;
    TVyrWindow::Setup(0, 32, 320, 128, false);
}

void TVyrShopSellItemWindow::Refresh() {
    SetInputEnabled(true);
    ItemCount = Party().InventoryCount();
    // After a sale took the last entry; an empty inventory keeps 0.
    if (Index >= ItemCount && Index > 0) Index = std::max(ItemCount - 1, 0);
    TVyrWindow::Refresh();
}

void TVyrShopSellItemWindow::DrawItem(int32_t x, int32_t y, int32_t item) {
    TVyrgPartyInfo& party = Party();
    if (item < 0 || item >= party.InventoryCount()) return;
    const int32_t id = party.ItemIdAt(item);
    const int32_t colour = ShopPrice(id) <= 0 ? 3 : 0;
    DrawText(x, y, VyrItem->FindByID(id).Name, colour, false);
    DrawText(x + 120, y, Format(": %2" PRId64, party.ItemCountAt(item)), colour, false);
}

// The index is clamped because the inventory may have shrunk since the last Refresh.
int32_t TVyrShopSellItemWindow::SelectedItem() const {
    TVyrgPartyInfo& party = Party();
    if (party.InventoryCount() <= 0) return 0;
    return party.ItemIdAt(std::clamp(Index, 0, party.InventoryCount() - 1));
}

// ---- the quantity

void TVyrShopItemNumberWindow::Setup() {
    TVyrWindow::Setup(0, 32, 184, 128, false);
    SetInputEnabled(true);
    // The cursor stands on the quantity, which Refresh draws at the same 158, 40.
    ItemLeft = 158;
    ItemTop = 40;
    CursorWidth = 12;
    ItemCount = 1;
}

// With no item set the window stays blank, which is how it looks while the notice after a trade is
// up.
void TVyrShopItemNumberWindow::Refresh() {
    TVyrWindow::Refresh();
    if (ItemId <= 0) return;
    const int32_t price = ShopPrice(ItemId);
    // Must agree with what CompletePurchase and CompleteSale charge and pay, including the halving
    // that rounds down before the multiplication.
    const int64_t each = SellMode ? price / 2 : price;
    const std::string unit = Currency();
    const int32_t l = static_cast<int32_t>(std::min<size_t>(unit.size(), 64));
    DrawItemWithCursor(0, true);
    DrawText(8, 40, VyrItem->FindByID(ItemId).Name, 0, true);
    DrawText(140, 40, "x ", 0, true);
    DrawText(158, 40, Format("%2" PRId64, Quantity), 0, true);
    // Amount and currency are set against the right edge: eight characters of 6 pixels from 128 -
    // 6 * l end exactly at 176 - 6 * l, where the unit starts. A two-byte unit puts them at 116
    // and 164.
    DrawText(128 - 6 * l, 72, Format("%8" PRId64, each * Quantity), 0, true);
    DrawText(176 - 6 * l, 72, unit, 1, true);
}

// One direction counts per frame, with right tested first, then left, up and down. The result is
// held between 1 and MaxQuantity: with a maximum of 7, up from 1 gives 11 and then 7, and down
// from 7 gives -3 and then 1.
void TVyrShopItemNumberWindow::Update() {
    TVyrWindow::Update();
    const uint32_t keys = Repeated();
    int32_t n = Quantity;
    if (keys & kRight)
        n = Quantity + 1;
    else if (keys & kLeft)
        n = Quantity - 1;
    else if (keys & kUp)
        n = Quantity + 10;
    else if (keys & kDown)
        n = Quantity - 10;
    n = std::max(std::min(n, MaxQuantity), 1);
    // At a limit the key changes nothing, so there is neither a sound nor a redraw.
    if (n == Quantity) return;
    PlaySystemSound(&TVyrgSystem::CursorSound);
    Quantity = n;
    Refresh();
}

// ---- the scene

TVyrShopScene::TVyrShopScene()
    : MenuBackWindow(std::make_unique<TVyrWindow>()),
      TextWindow(std::make_unique<TVyrWindow>()),
      HelpWindow(std::make_unique<TVyrHelpWindow>()),
      BuyWindow(std::make_unique<TVyrShopBuyItemWindow>()),
      SellWindow(std::make_unique<TVyrShopSellItemWindow>()),
      NumberWindow(std::make_unique<TVyrShopItemNumberWindow>()),
      PartyWindow(std::make_unique<TVyrWindow>()),
      CountWindow(std::make_unique<TVyrWindow>()),
      GoldWindow(std::make_unique<TVyrGoldWindow>()) {}

TVyrShopScene::~TVyrShopScene() = default;

// The event command's shop: handed over by the interpreter through the port.
void TVyrMessageWindow::SetupShop(int32_t kind, int32_t messageSet, TVyrgResultHandle result,
                                  std::vector<int32_t> goods) {
    if (VyrShopScene) VyrShopScene->Setup(kind, messageSet, result, std::move(goods));
}

// Takes the request as it comes; Start brings the kind and the message set into range. It has to
// run before the scene's first Update, which reads all of it.
void TVyrShopScene::Setup(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods) {
    ShopKind = kind;
    MessageSet = messageSet;
    ResultTarget = result;
    Goods = std::move(goods);
}

void TVyrShopScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    // The handle belongs to the command that opened this shop.
    ResultTarget = {};
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (TVyrWindow* w : {MenuBackWindow.get(), TextWindow.get(), static_cast<TVyrWindow*>(HelpWindow.get()),
                          static_cast<TVyrWindow*>(BuyWindow.get()), static_cast<TVyrWindow*>(SellWindow.get()),
                          static_cast<TVyrWindow*>(NumberWindow.get()), PartyWindow.get(), CountWindow.get(),
                          static_cast<TVyrWindow*>(GoldWindow.get())})
        w->Hide();
}

// The result is 1 once the shop has opened and turns 0 when a purchase or sale completes, so the
// command can tell whether a trade took place. Reset drops the handle, so a write has to come
// before Finish.
void TVyrShopScene::WriteResult(uint8_t value) const { ResultTarget.Write(value); }

void TVyrShopScene::Start() {
    Screen().Clear();
    // The vocabulary has no terms and the scene no states beyond these.
    if (ShopKind < 0 || ShopKind > 2) ShopKind = 0;
    if (MessageSet < 0 || MessageSet > 2) MessageSet = 0;
    MenuBackWindow->Setup(0, 32, 320, 128, false);
    TextWindow->Setup(0, 160, 320, 80, false);
    HelpWindow->Setup(0, 0, 320, 32, false);
    // The window keeps a pointer to the scene's own vector; a later Setup changes the contents but
    // not the address.
    BuyWindow->Goods = &Goods;
    BuyWindow->Setup();
    SellWindow->Setup();
    NumberWindow->Setup();
    PartyWindow->Setup(184, 32, 136, 48, false);
    CountWindow->Setup(184, 80, 136, 48, false);
    GoldWindow->SetupAndRefresh(184, 128, 136, 32, false);
    const TVyrgSystem& system = *VyrgSystem;
    // A face on the left moves the text from 8 to 80. Those 72 pixels are twelve characters of 6,
    // and the line length drops by the same twelve, from 50 to 38; a face on the right shortens
    // the lines without moving them.
    TextX = system.FaceShown() && system.FaceRight == 0 ? 80 : 8;
    TextLength = system.FaceShown() ? 38 : 50;
    Started = true;
    // The windows are set up by now, which the state being entered needs because it draws into
    // them at once.
    switch (ShopKind) {
    case 1: EnterBuy(); break;
    case 2: EnterSell(); break;
    default: ShowMenu(true); break;
    }
    WriteResult(1);
    // A member without a walking graphic has no sheet to load: acquiring the
    // empty name would fail on every shop.
    if (TVyrCharSetGraphic* cache = VyrgMap ? VyrgMap->CharSetGraphics() : nullptr)
        for (int32_t i = 0; i < Party().MemberCount(); ++i)
            if (TVyrgPlayerItem* actor = Party().GetMember(i)) {
                const std::string name = actor->GetCharsetName();
                if (!name.empty()) cache->Acquire(name, false);
            }
    FadeIn(20);
}

// Reset clears Started, so Draw shows nothing more of the shop, and the next visit goes through
// Start again.
void TVyrShopScene::Finish() {
    FadeOut(20);
    Screen().Clear();
    Present();
    Reset();
    VyrgSystem->SceneId = TVyrgSystem::sceneMap;
}

// Cuts the text to TextLength bytes. The max keeps a negative length from turning into a huge
// unsigned one.
void TVyrShopScene::TextLine(int32_t y, const std::string& text) {
    TextWindow->DrawText(TextX, y, text.substr(0, static_cast<size_t>(std::max(TextLength, 0))), 0, true);
}

// Changes the state and its text together, so the line in the text window always belongs to the
// state just entered.
void TVyrShopScene::Prompt(uint8_t state, const std::string& text) {
    ShopState = state;
    TextWindow->Refresh();
    TextLine(8, text);
}

// The greeting differs between opening the shop and coming back from a list.
void TVyrShopScene::ShowMenu(bool first) {
    const TVyrVocabularyShop& terms = Terms(MessageSet);
    ShopState = ssMenu;
    HelpWindow->SetText(std::string());
    TextWindow->Refresh();
    TextLine(8, first ? terms.Greeting : terms.GreetingAgain);
    TextLine(24, "  " + terms.Buy);
    TextLine(40, "  " + terms.Sell);
    TextLine(56, "  " + terms.Leave);
    TVyrWindow& w = *TextWindow;
    // The two leading spaces of each choice leave room for the cursor's edge. A cursor 16 pixels
    // high gives an ItemTop of 24, the line of the first choice.
    w.ItemLeft = TextX + 6;
    w.CursorWidth = VyrgSystem->FaceShown() ? 220 : 292;
    w.ItemTop = w.CursorHeight + 8;
    // The order on screen is the order of the cases in Update: 0 buys, 1 sells and 2 leaves.
    w.ItemCount = 3;
    w.SetInputEnabled(true);
}

// Also the way back from the quantity window and from the notice after a purchase, so the list is
// refreshed on each entry.
void TVyrShopScene::EnterBuy() {
    Prompt(ssBuy, Terms(MessageSet).BuyWhat);
    BuyWindow->Refresh();
    ShowItemInfo(BuyWindow->SelectedItem());
}

void TVyrShopScene::EnterBuyQuantity() {
    Prompt(ssBuyQuantity, Terms(MessageSet).BuyHowMany);
    TVyrShopItemNumberWindow& w = *NumberWindow;
    w.SellMode = false;
    w.ItemId = BuyWindow->SelectedItem();
    w.Quantity = 1;
    const int32_t price = w.ItemId > 0 ? ShopPrice(w.ItemId) : 0;
    // A free item has no limit from gold, and testing the price first avoids a division by zero.
    const int32_t affordable = price >= 1 ? Party().Gold / price : kMaxHeld;
    // With 250 gold, a price of 40 and 96 of 99 pieces held, gold would allow 6 but there is room
    // for 3, so the maximum is 3. ListInput has already made sure that at least one piece fits and
    // can be paid for.
    w.MaxQuantity = std::min(affordable, kMaxHeld - Held(w.ItemId));
    w.Refresh();
}

// The item and quantity are copied first because the number window is blanked further down. Gold
// and inventory change before the refreshes, which read the new amounts.
void TVyrShopScene::CompletePurchase() {
    const int32_t q = NumberWindow->Quantity;
    const int32_t item = NumberWindow->ItemId;
    if (item > 0) {
        Party().LoseGold(GoldFor(ShopPrice(item), q));
        Party().GainItem(item, q);
    }
    Prompt(ssBought, Terms(MessageSet).Bought);
    GoldWindow->Refresh();
    ShowItemInfo(item);
    BuyWindow->Refresh();
    WriteResult(0);
    NumberWindow->ItemId = 0;
    NumberWindow->Refresh();
    // Update counts this down by one per call and returns to the goods list on the 30th.
    DoneCountdown = 30;
}

void TVyrShopScene::EnterSell() {
    Prompt(ssSell, Terms(MessageSet).SellWhat);
    SellWindow->Refresh();
    ShowItemInfo(SellWindow->SelectedItem());
}

void TVyrShopScene::EnterSellQuantity() {
    Prompt(ssSellQuantity, Terms(MessageSet).SellHowMany);
    TVyrShopItemNumberWindow& w = *NumberWindow;
    w.SellMode = true;
    w.ItemId = SellWindow->SelectedItem();
    w.Quantity = 1;
    w.MaxQuantity = Held(w.ItemId);
    w.Refresh();
    // Kept apart from the number window, whose ItemId is cleared after the sale. If the last piece
    // goes, the sell list's selection moves to another item, while the party preview must still
    // show the one sold.
    ItemBeingSold = w.ItemId;
}

// The price is halved before it is multiplied: 3 pieces at 25 bring 12 * 3 = 36, the total the
// number window showed. LoseItem comes before the refreshes, so the counts and the list show what
// is left.
void TVyrShopScene::CompleteSale() {
    const int32_t q = NumberWindow->Quantity;
    const int32_t item = NumberWindow->ItemId;
    if (item > 0) {
        // 99 pieces at a large price do not fit 32 bits; gold stops at its limit.
        Party().GainGold(GoldFor(ShopPrice(item) / 2, q));
        Party().LoseItem(item, q);
    }
    Prompt(ssSold, Terms(MessageSet).Sold);
    GoldWindow->Refresh();
    WriteResult(0);
    ShowItemInfo(item);
    SellWindow->Refresh();
    NumberWindow->ItemId = 0;
    NumberWindow->Refresh();
    DoneCountdown = 30;
}

// Id 0 blanks the description and shows both counts as 0. Missing vocabulary leaves the labels
// empty but still draws the numbers.
void TVyrShopScene::ShowItemInfo(int32_t itemId) {
    HelpWindow->SetText(itemId > 0 ? VyrItem->FindByID(itemId).Description : std::string());
    TVyrWindow& w = *CountWindow;
    w.Refresh();
    const TVyrVocabulary* terms = VyrVocabulary;
    w.DrawText(8, 8, terms ? terms->Possessed : std::string(), 1, true);
    w.DrawText(8, 24, terms ? terms->Equipped : std::string(), 1, true);
    w.DrawText(116, 8, Format("%2" PRId64, Held(itemId)), 0, true);
    w.DrawText(116, 24, Format("%2" PRId64, itemId > 0 ? Party().EquippedCount(itemId) : 0), 0, true);
}

// Serves both lists. The selected item is compared before and after the list's own Update, so the
// description and counts are redrawn just when a different item comes under the cursor.
void TVyrShopScene::ListInput(uint8_t listState) {
    const bool buying = listState == ssBuy;
    TVyrWindow& list = buying ? static_cast<TVyrWindow&>(*BuyWindow) : *SellWindow;
    auto selected = [&] { return buying ? BuyWindow->SelectedItem() : SellWindow->SelectedItem(); };
    const int32_t before = selected();
    list.Update();
    const int32_t item = selected();
    if (item != before) ShowItemInfo(item);
    if (Triggered() & kDecision) {
        bool accepted = false;
        // An empty list has nothing to trade, so the decision key falls through to the buzzer.
        if (item != 0) {
            const int32_t price = ShopPrice(item);
            // A price of 0 or less sells for nothing: refused.
            accepted = buying ? price <= Party().Gold && Held(item) < kMaxHeld : price > 0;
        }
        if (!accepted) {
            PlaySystemSound(&TVyrgSystem::BuzzerSound);
            return;
        }
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        buying ? EnterBuyQuantity() : EnterSellQuantity();
    } else if (Triggered() & kCancel) {
        PlaySystemSound(&TVyrgSystem::CancelSound);
        // A shop that only buys or only sells has no menu to return to, so cancel leaves it.
        if (ShopKind == 0)
            ShowMenu(false);
        else
            Finish();
    }
}

// Each state updates its own window before the keys are tested, so a direction and the decision
// key in one frame act on the new position.
void TVyrShopScene::Update() {
    if (!Started) Start();
    switch (ShopState) {
    case ssMenu:
        TextWindow->Update();
        if (Triggered() & kDecision) {
            PlaySystemSound(&TVyrgSystem::DecisionSound);
            switch (TextWindow->Index) {
            case 0: EnterBuy(); break;
            case 1: EnterSell(); break;
            default: Finish(); break;
            }
        } else if (Triggered() & kCancel) {
            PlaySystemSound(&TVyrgSystem::CancelSound);
            Finish();
        }
        break;
    case ssBuy:
    case ssSell: ListInput(ShopState); break;
    case ssBuyQuantity:
    case ssSellQuantity:
        NumberWindow->Update();
        if (Triggered() & kDecision) {
            PlaySystemSound(&TVyrgSystem::DecisionSound);
            ShopState == ssBuyQuantity ? CompletePurchase() : CompleteSale();
        } else if (Triggered() & kCancel) {
            PlaySystemSound(&TVyrgSystem::CancelSound);
            // Cancelling the quantity trades nothing; entering the list again sets its prompt and
            // redraws it.
            ShopState == ssBuyQuantity ? EnterBuy() : EnterSell();
        }
        break;
    case ssBought:
    case ssSold:
        if (DoneCountdown > 0) --DoneCountdown;
        // Tested after the decrement, so the list returns in the same frame in which the count
        // reaches 0.
        if (DoneCountdown <= 0) ShopState == ssBought ? EnterBuy() : EnterSell();
        break;
    default: break;
    }
}

void TVyrShopScene::Draw() {
    if (!Started) return;
    HelpWindow->Draw();
    if (ShopState == ssMenu) {
        MenuBackWindow->Draw();
        TextWindow->Draw();
    } else {
        TextWindow->Draw();
        if (ShopState == ssBuy)
            BuyWindow->Draw();
        else if (ShopState == ssSell)
            SellWindow->Draw();
        else
            NumberWindow->Draw();
        // The sell list is 320 pixels wide and takes the space of the three windows at x 184, so
        // they are left out while it is shown.
        if (ShopState != ssSell) {
            PartyWindow->Draw();
            CountWindow->Draw();
            GoldWindow->Draw();
            const bool selling = ShopState == ssSellQuantity || ShopState == ssSold;
            // While buying, the list keeps its selection through the quantity and notice states,
            // so it still names the item in question.
            DrawPartyPreview(selling ? ItemBeingSold : BuyWindow->SelectedItem());
        }
    }
    const TVyrgSystem& system = *VyrgSystem;
    if (system.FaceShown()) {
        TNimbraSheet& face = VyrgSystem->FaceSheet;
        // At most 48 by 48 pixels are taken; a smaller sheet is drawn at its own size.
        const TRect whole = Bounds(0, 0, std::min(face.Width(), 48), std::min(face.Height(), 48));
        Screen().DrawSheet(system.FaceRight != 0 ? 256 : 16, 176, face, whole);
    }
}

namespace {

// Puts the actor's five slots back when a trial ends, also by an exception.
class TTrialEquip {
public:
    // Copies the slots before a trial can change them. The guard itself cannot be copied, so one
    // snapshot is put back by one guard.
    explicit TTrialEquip(TVyrgPlayerItem& actor) : actor_(actor), saved_(actor.EquipmentSnapshot()) {}
    ~TTrialEquip() { actor_.RestoreEquipment(saved_); }
    TTrialEquip(const TTrialEquip&) = delete;
    TTrialEquip& operator=(const TTrialEquip&) = delete;
    // The total with the item in the slot; the slots are then put back.
    int32_t TotalWith(int32_t slot, int32_t itemId) {
        actor_.SetEquipmentRaw(slot, itemId);
        const int32_t total = actor_.StatTotal();
        actor_.RestoreEquipment(saved_);
        return total;
    }

private:
    TVyrgPlayerItem& actor_;
    const std::array<uint16_t, TVyrgPlayerItem::kSlots> saved_;
};

}  // namespace

// Returns 0 if the item would raise the actor's stat total, 2 if it would lower it, and otherwise
// 1, or 3 if it is already worn. From a total of 120, a trial of 130 gives 0 and one of 110 gives
// 2. The actor is not const because the trial really changes its slots for a moment.
int32_t ShopCompareEquipment(TVyrgPlayerItem& actor, const TVyrItemItem& item) {
    int32_t result = actor.IsEquipped(item.Id) ? 3 : 1;
    // An item without a slot cannot be tried on and keeps the 1 or 3.
    if (item.EquipSlot() < 0) return result;
    TTrialEquip trial(actor);
    const int32_t before = actor.StatTotal();
    const int32_t total = trial.TotalWith(item.EquipSlot(), item.Id);
    if (total > before) result = 0;
    if (total < before) result = 2;
    // An actor with TwoWeapons may also hold a Kind 1 item in slot 1. A gain there wins even if
    // the first slot gave a loss, and since TotalWith has put the slots back, the two trials do
    // not mix.
    if (item.Kind == 1 && actor.TwoWeapons && trial.TotalWith(1, item.Id) > before) result = 0;
    return result;
}

bool ShopItemFits(const TVyrgPlayerItem& actor, const TVyrItemItem& item) {
    return actor.UsableByActor(item) && !(item.Kind == 2 && actor.TwoWeapons);
}

// Draws up to four party members at x 200, 232, 264 and 296. Members who can use the item walk,
// the others stand still in grey; without an item nobody is greyed and no arrow is drawn.
void TVyrShopScene::DrawPartyPreview(int32_t itemId) {
    TVyrCharSetGraphic* cache = VyrgMap ? VyrgMap->CharSetGraphics() : nullptr;
    if (!cache) return;
    TNimbraBoard& screen = Screen();
    TVyrSystemGraphic& graphic = VyrgSystem->Graphic();
    // Unsigned, so the remainders below cannot be negative. Frame 30 gives walk 30 / 12 % 4 = 2
    // and phase 30 / 8 % 4 = 3.
    const uint32_t frame = static_cast<uint32_t>(VyrgSystem->FrameCount);
    const int32_t walk = static_cast<int32_t>(frame / 12 % 4);
    const int32_t phase = static_cast<int32_t>(frame / 8 % 4);
    const TVyrItemItem* item = itemId > 0 ? &VyrItem->FindByID(itemId) : nullptr;
    const int32_t members = std::min(Party().MemberCount(), 4);
    for (int32_t i = 0; i < members; ++i) {
        TVyrgPlayerItem* actor = Party().GetMember(i);
        if (!actor) continue;
        const std::string name = actor->GetCharsetName();
        // Start acquired no sheet for it: the figure is left out.
        if (name.empty()) continue;
        const bool fits = !item || ShopItemFits(*actor, *item);
        // Looks up the sheet that Start acquired under the same name.
        const int32_t sheet = cache->IndexOf(name);
        if (TNimbraSheet* s = cache->GetSheet(sheet)) s->ColorControl1.Reset(true);
        cache->OpacityLevel = actor->GetCharsetTransparency();
        cache->Grey = !fits;
        cache->Draw(screen, 200 + 32 * i, 68, sheet, actor->GetCharsetIndex(), 2, fits ? walk : 1, 0, 0);
        if (item && fits && item->Kind >= 1 && item->Kind <= 5)
            graphic.DrawEquipArrow(208 + 32 * i, 60, ShopCompareEquipment(*actor, *item), phase);
    }
    // The cache belongs to the map, so grey must not stay on for whatever is drawn from it next.
    cache->Grey = false;
}
