// The real binary on the demo game: the party buys a Potion from the
// shopkeeper beside the start as a player would, and the shots show the
// goods with their prices, the Leather Cap's better arrow over both
// figures, the gold and count after the purchase and the shopkeeper's
// thanks on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RuntimeBinary.h"
#include "tools/lib/DemoGame.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

class ShopBinary : public RuntimeBinary {
protected:
    // The shot as a board of the screen's pixels (the widening is undone).
    static void ToBoard(const TShot& shot, TNimbraBoard& board) {
        board.SetSize(shot.Width, shot.Height);
        for (int32_t y = 0; y < shot.Height; ++y)
            for (int32_t x = 0; x < shot.Width; ++x) {
                const uint8_t* p = &shot.Rgb[(static_cast<size_t>(y) * shot.Width + x) * 3];
                board.ScanLine(y)[x] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
            }
    }
    // The comparison arrow of that row (in any of its four phases) stands
    // at the party position: drawing it again over the shot changes nothing.
    bool ShowsArrow(const TShot& shot, int32_t position, int32_t row) {
        TNimbraBoard shown, drawn;
        ToBoard(shot, shown);
        const int32_t x0 = 208 + 32 * position, y0 = 60;
        for (int32_t phase = 0; phase < 4; ++phase) {
            ToBoard(shot, drawn);
            graphic->Screen = &drawn;
            graphic->DrawEquipArrow(x0, y0, row, phase);
            graphic->Screen = &board;
            bool same = true;
            for (int32_t y = y0; y < y0 + 8; ++y)
                same = same && std::equal(shown.ScanLine(y) + x0, shown.ScanLine(y) + x0 + 8, drawn.ScanLine(y) + x0);
            if (same) return true;
        }
        return false;
    }
};

TEST_F(ShopBinary, ThePartyBuysAPotionAndIsThanked) {
    using namespace demo_path;
    const int64_t goods = kShopGoods, bought = goods + 50, leave = goods + 90, thanked = leave + 110;
    const std::string at = folder.Path();
    const std::string script = AnswerTheWelcome() + HearTheSage() + OpenTheShop() + ChooseBuy() +
                               Shot(goods, at + "goods.ppm") + Tap(goods + 5, "Down") + Shot(goods + 15, at + "cap.ppm") +
                               Tap(goods + 20, "Up") + BuyOnePotion(goods + 30) + Shot(bought, at + "bought.ppm") +
                               LeaveTheShop(leave) + Shot(thanked, at + "thanked.ppm") + "at " +
                               std::to_string(thanked + 1) + " quit\n";
    ASSERT_EQ(Play(script), 0);
    Graphic();

    const TShot list = Read("goods.ppm");
    EXPECT_TRUE(ShowsText(list, 0, 32,
                          {{8, 8, "Potion", 0}, {140, 8, "    20", 0}, {8, 24, "Leather Cap", 0}, {140, 24, "    40", 0}}));
    EXPECT_TRUE(ShowsText(list, 184, 80, {{8, 8, "Held", 1}, {116, 8, " 3", 0}}));
    EXPECT_TRUE(ShowsText(list, 184, 128, {{86, 8, "   100", 0}, {122, 8, "G", 1}}));
    // The Potion is no equipment: no arrows.
    EXPECT_FALSE(ShowsArrow(list, 0, 0));

    const TShot cap = Read("cap.ppm");
    for (int32_t position : {0, 1}) {
        SCOPED_TRACE(position);
        EXPECT_TRUE(ShowsArrow(cap, position, 0));
        for (int32_t row : {1, 2, 3}) EXPECT_FALSE(ShowsArrow(cap, position, row)) << row;
    }

    const TShot after = Read("bought.ppm");
    EXPECT_TRUE(ShowsText(after, 184, 80, {{8, 8, "Held", 1}, {116, 8, " 4", 0}}));
    EXPECT_TRUE(ShowsText(after, 184, 128, {{86, 8, "    80", 0}, {122, 8, "G", 1}}));
    EXPECT_FALSE(ShowsText(after, 184, 128, {{86, 8, "   100", 0}}));

    EXPECT_TRUE(ShowsMessageText(Read("thanked.ppm"), {{8, 8, kDemoShopThanks, 0}}));
}

}  // namespace

#endif
