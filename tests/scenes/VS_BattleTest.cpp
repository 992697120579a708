#include "VORN_RT/scenes/VS_Battle.h"

#include <gtest/gtest.h>

#include <memory>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/platform/core/Streams.h"
#include "tools/lib/ScriptWriter.h"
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
        BattleTestMode = TestPlayMode = false;
        input = std::make_unique<TMultiInput>();
        scene = std::make_unique<TVyrBattleScene>();
        VyrgBattleContext = scene.get();
        scene->TroopId = kDemoTroop;
        scene->BackdropName = "Meadow";
    }
    void TearDown() override {
        VyrgBattleContext = nullptr;
        scene.reset();
        input.reset();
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
    std::unique_ptr<TMultiInput> input;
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

// ---- phases, active time and the end

// The end hands over by result, the battle's kind and the database's defeat
// handler; the result reaches the battle command's byte once.
TEST_F(BattleScene, EndBattleHandsOverByResult) {
    struct Case {
        uint8_t Result;
        int32_t EventBattle;
        bool DefeatContinues;
        int32_t Handler;
        uint8_t Scene;
        int32_t Victories, Escapes, Defeats;
    } cases[] = {
        {brVictory, 1, false, 0, TVyrgSystem::sceneMap, 1, 0, 0},
        {brEscape, 0, false, 0, TVyrgSystem::sceneMap, 0, 1, 0},
        {brAborted, 1, false, 0, TVyrgSystem::sceneMap, 0, 0, 0},
        {brDefeat, 0, false, 1, TVyrgSystem::sceneMap, 0, 0, 1},      // handled defeat of an encounter
        {brDefeat, 0, false, 0, TVyrgSystem::sceneGameOver, 0, 0, 0},  // no handler
        {brDefeat, 1, false, 1, TVyrgSystem::sceneGameOver, 0, 0, 0},  // an event battle ignores the handler
        {brDefeat, 1, true, 0, TVyrgSystem::sceneMap, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Result));
        TVyrgScriptData frame;
        GrowBranchBytes(frame, 1);
        frame.SetBranchByte(0, 9);
        scene->ResultTarget = TVyrgResultHandle::Of(frame, 0);
        scene->EventBattle = c.EventBattle;
        scene->DefeatContinues = c.DefeatContinues;
        VyrBattle->DefeatHandled = c.Handler;
        VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
        VyrgPartyInfo->Battles = VyrgPartyInfo->Victories = VyrgPartyInfo->Escapes = VyrgPartyInfo->Defeats = 0;
        scene->StartBattle();
        EXPECT_THROW(scene->EndBattle(c.Result), EVyrBattleEnd);
        EXPECT_EQ(frame.BranchByte(0), c.Result);
        EXPECT_EQ(scene->ResultTarget.Serial, 0u) << "written once";
        EXPECT_EQ(VyrgSystem->SceneId, c.Scene);
        EXPECT_EQ(scene->EndState, 3);
        EXPECT_EQ(VyrgPartyInfo->Battles, c.Scene == TVyrgSystem::sceneMap ? 1 : 0);
        EXPECT_EQ(VyrgPartyInfo->Victories, c.Victories);
        EXPECT_EQ(VyrgPartyInfo->Escapes, c.Escapes);
        EXPECT_EQ(VyrgPartyInfo->Defeats, c.Defeats);
    }
}

// A battle timer below one second aborts a running battle; once the battle
// is ending the timers still count but end nothing.
TEST_F(BattleScene, ABattleTimerAbortsOnlyARunningBattle) {
    scene->StartBattle();
    VyrgPartyInfo->SetTimer(0, 1);
    VyrgPartyInfo->StartTimer(0, true, true);
    VyrgPartyInfo->Timers[0].Frames = 61;
    EXPECT_NO_THROW(scene->CommonTick());
    EXPECT_THROW(scene->CommonTick(), EVyrBattleEnd);
    EXPECT_EQ(scene->Result, brAborted);
    scene->StartBattle();
    scene->EndState = 2;
    VyrgPartyInfo->StartTimer(0, true, true);
    VyrgPartyInfo->Timers[0].Frames = 30;
    EXPECT_NO_THROW(scene->CommonTick());
    EXPECT_EQ(VyrgPartyInfo->Timers[0].Frames, 29);
}

TEST_F(BattleScene, CheckEndFindsEscapeDefeatAndVictory) {
    scene->StartBattle();
    scene->CheckEnd();
    EXPECT_FALSE(scene->DefeatPending || scene->VictoryPending);
    for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Hp = 0;
    scene->CheckEnd();
    EXPECT_TRUE(scene->VictoryPending);
    EXPECT_EQ(scene->EndCountdown, 60);
    scene->StartBattle();
    TVyrStatusItem& death = *db->Status->ItemAt(0);
    death.ActionRestriction = 1;
    death.RecoveryChance = 0;
    VyrgPartyInfo->GetMember(0)->AddCondition(1);
    scene->CheckEnd();
    EXPECT_TRUE(scene->DefeatPending);
    // The countdown runs out into the defeat.
    scene->EndCountdown = 1;
    EXPECT_THROW(scene->CommonTick(), EVyrBattleEnd);
    EXPECT_EQ(scene->Result, brDefeat);
    scene->StartBattle();
    VyrgPartyInfo->GetMember(0)->Present = false;
    EXPECT_THROW(scene->CheckEnd(), EVyrBattleEnd);
    EXPECT_EQ(scene->Result, brEscape);
}

// Gauges fill only outside the party commands; a full actor joins the ready
// queue once; at most one enemy commits per frame, none while enemies may
// not act.
TEST_F(BattleScene, GaugesFillTheReadyQueueAndCommitOneEnemyPerFrame) {
    scene->StartBattle();
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    hero.Gauge = 0;
    for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = 0;
    scene->UpdateGauges();
    EXPECT_EQ(hero.Gauge, 0) << "the party commands hold the gauges";
    scene->SetCommandPhase(TVyrBattleScene::ssActiveTime);
    scene->UpdateGauges();
    const int32_t step = hero.Gauge;
    EXPECT_GT(step, 0);
    hero.Gauge = TVyrgUnitItem::kFullGauge;
    scene->UpdateGauges();
    scene->UpdateGauges();
    EXPECT_EQ(hero.Gauge, TVyrgUnitItem::kFullGauge);
    EXPECT_EQ(scene->ReadyQueue, (TReadyQueue{0, -1, -1, -1, -1}));

    for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = TVyrgUnitItem::kFullGauge + 1;
    scene->EnemiesMayAct = 0;
    scene->UpdateGauges();
    EXPECT_TRUE(scene->ActionQueue.empty());
    EXPECT_EQ(VyrgMonster->ItemAt(0)->Gauge, TVyrgUnitItem::kFullGauge + 1);
    scene->EnemiesMayAct = 1;
    for (int32_t frame = 1; frame <= VyrgMonster->Count(); ++frame) {
        scene->UpdateGauges();
        ASSERT_EQ(static_cast<int32_t>(scene->ActionQueue.size()), frame);
        EXPECT_EQ(scene->ActionQueue.back().Id, frame - 1);
        EXPECT_EQ(VyrgMonster->ItemAt(frame - 1)->ActionState, 1);
    }
    EXPECT_EQ(scene->LastActorId, -1);
    // A queued battler that left the battle is found no more.
    EXPECT_EQ(scene->QueuedBattler({0, VyrgMonster->Count()}), nullptr);
    EXPECT_EQ(scene->QueuedBattler({1, 77}), nullptr);
    EXPECT_EQ(scene->QueuedBattler({1, hero.Id}), &hero);
}

TEST_F(BattleScene, TheEscapeCommandEndsTheBattleWithEscape) {
    scene->StartBattle();
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    hero.AutoBattle = 1;
    scene->CommandAuto();
    EXPECT_TRUE(scene->AutoBattle);
    scene->CommandFight();
    EXPECT_FALSE(scene->AutoBattle);
    EXPECT_TRUE(hero.AutoControlled) << "its own setting";
    scene->CommandEscape();
    EXPECT_EQ(scene->SubState, TVyrBattleScene::ssEscaping);
    scene->SetCommandPhase(TVyrBattleScene::ssActiveTime);
    EXPECT_EQ(scene->SubState, TVyrBattleScene::ssEscaping) << "the escape is never left";
    EXPECT_EQ(hero.Pose, TVyrgPlayerItem::poEscape);
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    scene->Update();
    EXPECT_EQ(scene->Result, brEscape);
    EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneMap);
}

// ---- the flow of a battle

// Decision or Shift ends a wait once its first frames have passed; cancel
// held at its end keeps the battle going with the windows frozen until it
// is let go.
TEST_F(BattleScene, WaitFramesSkipsOnDecisionAndFreezesOnCancel) {
    scene->StartBattle();
    const struct {
        int Key;           // held from the start; 0 none
        int64_t ReleaseAt; // the frame of the wait that lets it go
        int32_t SkipAfter, Frames;
        int64_t Ran;
        bool Frozen;
    } cases[] = {
        {0, 0, 10, 40, 40, false},
        {vk::Return, 100, 10, 40, 10, false},
        {vk::Shift, 100, 5, 40, 5, false},
        {vk::Escape, 60, 10, 40, 60, true},
        {vk::Escape, 20, 10, 40, 40, false},  // let go before the wait ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " " << c.SkipAfter);
        int64_t ran = 0;
        bool frozen = false;
        h->SetFrameHook([&](int64_t) {
            ++ran;
            frozen = frozen || scene->InputFrozen;
            if (c.Key && ran == c.ReleaseAt) h->Release(c.Key);
        });
        if (c.Key) h->Press(c.Key);
        scene->WaitFrames(c.SkipAfter, c.Frames);
        h->SetFrameHook(nullptr);
        if (c.Key) h->Release(c.Key);
        // A key let go is seen by the input one frame after it.
        EXPECT_NEAR(static_cast<double>(ran), static_cast<double>(c.Ran), 1.0);
        EXPECT_EQ(frozen, c.Frozen);
        EXPECT_FALSE(scene->InputFrozen);
    }
}

// A battle page that waits for a key goes on being run while the battle
// waits for it: the page ends on the key instead of freezing the battle.
TEST_F(BattleScene, ABattlePageWaitingForAKeyDoesNotFreezeTheBattle) {
    scene->StartBattle();
    TVyrEventScriptList list;
    TScriptWriter().Line(11610, {kDemoChoiceVariable, 1, 0, 1, 0}).WriteTo(list);
    VyrgBattleScripter->StartScript(0, list);
    int64_t frames = 0;
    h->SetFrameHook([&](int64_t) {
        ++frames;
        if (frames == 30) h->Press(vk::Return);
        if (frames == 32) h->Release(vk::Return);
        // Were the page stuck, the test would end it here.
        if (frames == 400) VyrgBattleScripter->Clear();
    });
    scene->RunBattleEvents(nullptr, 3);
    h->SetFrameHook(nullptr);
    EXPECT_LT(frames, 400);
    EXPECT_EQ(VyrgSystem->GetVariable(kDemoChoiceVariable), 5) << "the decision key's code";
    EXPECT_FALSE(VyrgBattleScripter->IsRunning());
}

// The head of the queue: a battler that left the battle is dropped; an
// enemy's action is cleared after it ran, except a defence, which lasts
// until the enemy acts again; the enemy is idle and the pages may run.
TEST_F(BattleScene, TheActionQueueRunsItsHeadAndDropsTheGone) {
    scene->StartBattle();
    TVyrgMonsterItem& enemy = *VyrgMonster->ItemAt(0);
    const struct {
        uint8_t Kind, Basic, KindAfter;
    } cases[] = {
        {TVyrgUnitActItem::akBasic, TVyrgUnitActItem::baDefend, TVyrgUnitActItem::akBasic},
        {TVyrgUnitActItem::akNone, 0, TVyrgUnitActItem::akNone},
    };
    for (const auto& c : cases) {
        scene->ActionQueue = {{1, 77}, {0, 0}};
        enemy.Action.Kind = c.Kind;
        enemy.Action.Basic = c.Basic;
        enemy.ActionState = 1;
        scene->EventsMayRun = 0;
        scene->ProcessActionQueue();
        ASSERT_EQ(scene->ActionQueue.size(), 1u) << "the gone member dropped, nothing else";
        scene->ProcessActionQueue();
        EXPECT_TRUE(scene->ActionQueue.empty());
        EXPECT_EQ(enemy.Action.Kind, c.KindAfter);
        EXPECT_EQ(enemy.ActionState, 0);
        EXPECT_EQ(scene->EventsMayRun, 1);
    }
    // Nothing runs while the end is pending.
    scene->ActionQueue = {{0, 0}};
    scene->VictoryPending = true;
    scene->ProcessActionQueue();
    EXPECT_EQ(scene->ActionQueue.size(), 1u);
}

// The scene's reset leaves the database's battle settings as they are,
// whatever the layout.
TEST_F(BattleScene, ResetWritesNothingIntoTheDatabase) {
    auto bytes = [] {
        TMemoryStream stream;
        VyrBattle->SaveToStream(stream);
        return stream.Bytes();
    };
    for (int32_t layout : {0, 1, 2}) {
        VyrBattle->Layout = layout;
        const auto before = bytes();
        scene->StartBattle();
        scene->Reset();
        EXPECT_EQ(bytes(), before) << layout;
    }
}

}  // namespace
