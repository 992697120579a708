#include "VORN_RT/scenes/VS_Battle.h"

#include <gtest/gtest.h>

#include <memory>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "TestFolder.h"
#include "support/FakeGlyphs.h"
#include "support/HeadlessTest.h"
#include "tools/lib/DemoGame.h"

namespace {

// The demo game's database and save state with the battle scene on a
// headless screen.
class BattleScene : public THeadlessTest {
protected:
    void SetUp() override {
        THeadlessTest::SetUp();
        game = folder.Path() + "Demo/";
        WriteDemoGame(game, game);
        SetGamePath(game);
        draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->SetMaxLag(20);
        draw->SetScreenMode(smWindow);
        draw->Initialize();
        db = std::make_unique<TVyrDataBase>();
        db->LoadFromGameFolder(game);
        save = std::make_unique<TVyrgSaveData>(std::make_unique<TFakeRasterizer>());
        save->ResetAll();
        scene = std::make_unique<TVyrBattleScene>();
        VyrgBattleContext = scene.get();
        scene->TroopId = kDemoTroop;
        scene->BackdropName = "Meadow";
    }
    void TearDown() override {
        VyrgBattleContext = nullptr;
        scene.reset();
        save.reset();
        db.reset();
        draw.reset();
        SetGamePath("");
        THeadlessTest::TearDown();
    }
    TTestFolder folder;
    std::string game;
    std::unique_ptr<TNimbraDraw> draw;
    std::unique_ptr<TVyrDataBase> db;
    std::unique_ptr<TVyrgSaveData> save;
    std::unique_ptr<TVyrBattleScene> scene;
};

TEST(BattleDrawOrder, AscendingKeysAndTheLargerIndexFirst) {
    using O = TVyrBattleScene::TOrder;
    const struct {
        O A, B;
        bool Before;
    } cases[] = {
        {{0, 1, 100}, {1, 1, 101}, true}, {{0, 1, 101}, {1, 1, 100}, false},
        {{0, 2, 100}, {1, 1, 100}, true}, {{1, 1, 100}, {0, 2, 100}, false}, {{0, 1, 100}, {0, 1, 100}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVyrBattleScene::CompareOrder(c.A, c.B), c.Before) << c.A.Key << "/" << c.A.Index;
}

// The opening: the troop, the party at home, and the escape rate from the
// two sides' average agility (150 - 100 a / p, within 0..100).
TEST_F(BattleScene, StartBattleSetsUpBothSidesAndTheEscapeRate) {
    for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) db->Player->ItemAt(0)->SetParam(5, level, 20);
    const int32_t party = VyrgPartyInfo->AverageAgility();
    ASSERT_EQ(party, 20);
    const struct {
        int32_t Agility, Rate;
    } cases[] = {{party, 50}, {2 * party, 0}, {party / 2, 100}};
    for (const auto& c : cases) {
        for (int32_t i = 0; i < db->Monster->Count(); ++i) db->Monster->ItemAt(i)->Agility = c.Agility;
        scene->StartBattle();
        EXPECT_TRUE(scene->Started);
        EXPECT_EQ(scene->EscapeRate, c.Rate) << c.Agility << " against " << party;
    }
    ASSERT_EQ(VyrgMonster->Count(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(VyrgMonster->ItemByIndex(i).X, kDemoTroopMembers[i].X);
    const TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    EXPECT_EQ(hero.X, kDemoHeroPlaces[0].X - 24);
    EXPECT_EQ(hero.Side, 0);
    // Feet and picture bottoms in ascending order, the hero among them.
    const auto order = scene->DrawOrder();
    ASSERT_EQ(order.size(), 3u + static_cast<size_t>(VyrgPartyInfo->MemberCount()));
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1].Key, order[i].Key);
    // The scene's own reset keeps what the opener set up.
    EXPECT_EQ(scene->TroopId, kDemoTroop);
}

// The picture: the backdrop where no battler stands, the battlers over it.
TEST_F(BattleScene, DrawShowsTheBackdropAndTheBattlers) {
    scene->StartBattle();
    scene->Draw();
    TNimbraBoard& board = *draw->Screen();
    TNimbraBoard plain;
    plain.SetSize(320, 240);
    plain.DrawSheet(0, 0, scene->BackdropSheet, scene->BackdropSheet.GetBounds());
    EXPECT_EQ(board.ScanLine(2)[2], plain.ScanLine(2)[2]);
    EXPECT_EQ(board.ScanLine(230)[300], plain.ScanLine(230)[300]);
    for (const TDemoPlacement& p : kDemoTroopMembers) EXPECT_NE(board.ScanLine(p.Y)[p.X], plain.ScanLine(p.Y)[p.X]);
    const TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    EXPECT_NE(board.ScanLine(hero.Y)[hero.X], plain.ScanLine(hero.Y)[hero.X]);
}

// No backdrop name loads nothing; a named one that is missing names itself.
TEST_F(BattleScene, BackdropNames) {
    scene->BackdropName.clear();
    scene->LoadBackdrop();
    EXPECT_EQ(scene->BackdropSheet.Width(), 0);
    scene->BackdropName = "Nowhere";
    try {
        scene->LoadBackdrop();
        ADD_FAILURE() << "a missing backdrop loaded";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Nowhere"), std::string::npos) << e.what();
    }
}

// Each update after the opening runs both sides' frame.
TEST_F(BattleScene, UpdateRunsTheBattlersEveryFrame) {
    scene->Update();
    const int32_t timer = VyrgMonster->ItemByIndex(0).PoseTimer;
    const int32_t actorTimer = VyrgPartyInfo->GetMember(0)->PoseTimer;
    scene->Update();
    scene->Update();
    EXPECT_EQ(VyrgMonster->ItemByIndex(0).PoseTimer, timer + 2);
    EXPECT_EQ(VyrgPartyInfo->GetMember(0)->PoseTimer, actorTimer + 4);
}

}  // namespace
