#pragma once
// The shop: the party buys from a fixed list of goods and sells from its
// inventory at half price. The event command hands over the kind (0 buy and
// sell, 1 buy only, 2 sell only), the message set, where the outcome goes
// and the goods through the scene port; the scene starts on its first
// update, runs seven states over nine windows and goes back to the map.
//
// What the caller may rely on: gold stays in 0..999999 and counts in 0..99
// whatever the prices; a negative price counts as 0 (free to buy, refused
// for sale); a kind or message set outside 0..2 counts as 0; the outcome
// byte is written through the interpreter's handle, so a frame that ended
// meanwhile takes nothing; trial equips of the party preview leave every
// slot exactly as it was. Goods ids without an item row raise the item
// table's message when drawn. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

class TVyrItemItem;

class TVyrShopBuyItemWindow : public TVyrWindow {
public:
    using TVyrWindow::Setup;
    void Setup();
    void Refresh() override;
    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    // The goods entry under the cursor; 0 past the list.
    int32_t SelectedItem() const;

    const std::vector<int32_t>* Goods = nullptr;  // the scene's, not owned
};

class TVyrShopSellItemWindow : public TVyrWindow {
public:
    using TVyrWindow::Setup;
    void Setup();
    void Refresh() override;
    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    // 0 for an empty inventory.
    int32_t SelectedItem() const;
};

class TVyrShopItemNumberWindow : public TVyrWindow {
public:
    using TVyrWindow::Setup;
    void Setup();
    void Refresh() override;
    void Update() override;

    int32_t ItemId = 0;  // 0 or less: an empty window
    int32_t Quantity = 1;
    int32_t MaxQuantity = 1;
    bool SellMode = false;
};

class TVyrShopScene : public TVyrScene {
public:
    enum : uint8_t { ssMenu, ssBuy, ssBuyQuantity, ssBought, ssSell, ssSellQuantity, ssSold };

    TVyrShopScene();
    ~TVyrShopScene() override;
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // The event command's set-up; a kind or message set outside 0..2 counts as 0.
    void Setup(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods);

    uint8_t ShopState = ssMenu;
    bool Started = false;
    std::unique_ptr<TVyrWindow> MenuBackWindow;
    std::unique_ptr<TVyrWindow> TextWindow;
    std::unique_ptr<TVyrHelpWindow> HelpWindow;
    std::unique_ptr<TVyrShopBuyItemWindow> BuyWindow;
    std::unique_ptr<TVyrShopSellItemWindow> SellWindow;
    std::unique_ptr<TVyrShopItemNumberWindow> NumberWindow;
    std::unique_ptr<TVyrWindow> PartyWindow;
    std::unique_ptr<TVyrWindow> CountWindow;
    std::unique_ptr<TVyrGoldWindow> GoldWindow;
    int32_t ShopKind = 0;
    int32_t MessageSet = 0;
    // Receives 1 when the shop starts and 0 after every trade.
    TVyrgResultHandle ResultTarget;
    std::vector<int32_t> Goods;
    int32_t DoneCountdown = 0;
    int32_t ItemBeingSold = 0;
    int32_t TextX = 8;
    int32_t TextLength = 50;

    // The steps, public for the tests that drive them one by one.
    void Start();
    void Finish();
    void ShowMenu(bool first);
    void ShowItemInfo(int32_t itemId);
    void DrawPartyPreview(int32_t itemId);
    void EnterBuy();
    void EnterBuyQuantity();
    void CompletePurchase();
    void EnterSell();
    void EnterSellQuantity();
    void CompleteSale();

private:
    // One line of TextWindow at height Y, cut to TextLength bytes.
    void TextLine(int32_t y, const std::string& text);
    // TextWindow emptied with its prompt at y 8.
    void Prompt(uint8_t state, const std::string& text);
    void WriteResult(uint8_t value) const;
    void ListInput(uint8_t listState);
};

// The price one piece sells or buys for: a negative price counts as 0.
int32_t ShopPrice(int32_t itemId);
// The item is usable by the actor (by class when the database says so) and
// is not a shield for an actor who carries two weapons.
bool ShopItemFits(const TVyrgPlayerItem& actor, const TVyrItemItem& item);
// The preview arrow of equipment for the actor: 0 better, 1 no change,
// 2 worse, 3 already worn. The slots are tried and put back exactly.
int32_t ShopCompareEquipment(TVyrgPlayerItem& actor, const TVyrItemItem& item);

extern TVyrShopScene* VyrShopScene;
