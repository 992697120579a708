#include "VORN_RT/scenes/VS_Battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/platform/core/Streams.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "tools/lib/DemoArt.h"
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
    // Aren grows by his class's curves.
    TVyrGrowthItem& aren = db->Job->FindByID(db->Player->ItemAt(0)->Class);
    for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) aren.SetParam(5, level, 20);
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
    EXPECT_EQ(board.ScanLine(150)[316], plain.ScanLine(150)[316]);
    // The demo's layout draws no status window back, but the first hero's
    // face in its first row, over the backdrop.
    const TVyrWindow& status = scene->StatusWindow;
    const int32_t faceMiddleX = status.X + 24, faceMiddleY = status.Y + 16 + 8 + 24;
    EXPECT_NE(board.ScanLine(faceMiddleY)[faceMiddleX], plain.ScanLine(faceMiddleY)[faceMiddleX]);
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
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;  // back from the game over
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
    TVyrBattleStatusWindow& status = scene->StatusWindow;
    ASSERT_TRUE(status.IsReady());
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) VyrgPartyInfo->GetMember(i)->Gauge = 0;
    for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = 0;
    status.Update();
    EXPECT_EQ(hero.Gauge, 0) << "the party commands hold the gauges";
    // The actor command phase: the gauges charge, nobody is handed over.
    scene->SetCommandPhase(TVyrBattleScene::ssActorCommand);
    status.Update();
    const int32_t step = hero.Gauge;
    EXPECT_GT(step, 0);
    hero.Gauge = TVyrgUnitItem::kFullGauge;
    status.Update();
    status.Update();
    EXPECT_EQ(hero.Gauge, TVyrgUnitItem::kFullGauge);
    EXPECT_EQ(scene->ReadyQueue[0], 0);

    for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = TVyrgUnitItem::kFullGauge + 1;
    scene->EnemiesMayAct = 0;
    status.Update();
    EXPECT_TRUE(scene->ActionQueue.empty());
    EXPECT_EQ(VyrgMonster->ItemAt(0)->Gauge, TVyrgUnitItem::kFullGauge + 1);
    scene->EnemiesMayAct = 1;
    for (int32_t frame = 1; frame <= VyrgMonster->Count(); ++frame) {
        status.Update();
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

// ---- the party's windows and command input

// The battle played frame by frame with scripted keys: five battle commands
// (attack, skills, defend, item, escape) for every member, then the row change.
class BattleInput : public BattleScene {
protected:
    enum : int32_t { kAttack = 1, kSkills, kDefend, kItem, kEscape };
    void SetUp() override {
        BattleScene::SetUp();
        input = std::make_unique<TMultiInput>();
        VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
        const char* names[] = {"Attack", "Skill", "Defend", "Item", "Escape"};
        const int32_t kinds[] = {0, 1, 3, 4, 5};
        db->Battle->ResetCommands(5);
        for (int32_t i = 0; i < 5; ++i) {
            TVyrBattleCMDItem& c = db->Battle->Commands.GetItem(i);
            ASSERT_EQ(c.Id, i + 1);
            c.Name = names[i];
            c.Kind = kinds[i];
        }
        if (VyrgPartyInfo->MemberCount() < 2) VyrgPartyInfo->AddMember(kDemoMira);
        ASSERT_EQ(VyrgPartyInfo->MemberCount(), 2);
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) {
            TVyrgPlayerItem& m = *VyrgPartyInfo->GetMember(i);
            m.CustomCommands = 1;
            m.AutoBattle = 0;
            for (int32_t k = 0; k < 6; ++k) m.BattleCommands[k] = k < 5 ? k + 1 : -1;
        }
        scene->EscapeAllowed = true;
        h->SetFrameHook([this](int64_t frame) {
            while (!script.empty() && script.front().first <= frame) {
                const auto [at, key] = script.front();
                script.erase(script.begin());
                if (key > 0)
                    h->Press(key);
                else
                    h->Release(-key);
            }
        });
    }
    void TearDown() override {
        h->SetFrameHook({});
        input.reset();
        BattleScene::TearDown();
    }
    // A frame of the battle. With HoldActions, once opened, only the common
    // tick runs: the windows and the choices go on, the action queue waits.
    void Frame() {
        input->Update();
        if (holdActions && scene->Started)
            scene->CommonTick();
        else
            scene->Update();
        scene->StepFrame();
    }
    // Frames until Done holds, at most Limit.
    bool RunUntil(const std::function<bool()>& done, int32_t limit = 600) {
        for (int32_t i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A tap of Key After frames from now: pressed for one frame. Taps queue.
    void Tap(int key, int32_t after = 1) {
        const int64_t at = std::max(h->FrameNumber(), script.empty() ? 0 : script.back().first) + after;
        script.push_back({at, key});
        script.push_back({at + 1, -key});
    }
    // Opens the battle in Layout; past the party commands in layouts 1 and 2.
    void Open(int32_t layout) {
        VyrBattle->Layout = layout;
        Frame();
        ASSERT_TRUE(scene->Started);
        if (layout != 0) {
            ASSERT_EQ(scene->SubState, TVyrBattleScene::ssPartyCommand);
            ASSERT_TRUE(scene->PartyCommandWindow.InputEnabled);
            Tap(vk::Return);
            ASSERT_TRUE(RunUntil([&] { return scene->SubState == TVyrBattleScene::ssActiveTime; }));
        }
    }
    // Member P's gauge full and its command window open.
    void Command(int32_t p) {
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
            VyrgPartyInfo->GetMember(i)->Gauge = i == p ? TVyrgUnitItem::kFullGauge : 0;
        ASSERT_TRUE(RunUntil([&] { return scene->ReadyQueue[0] == p; }));
        if (TVyrBattleScene::Layout() != 0) {
            ASSERT_TRUE(RunUntil([&] { return scene->StatusWindow.InputEnabled; }));
            Tap(vk::Return);
        }
        ASSERT_TRUE(RunUntil([&] { return scene->SubState == TVyrBattleScene::ssActorCommand; }));
        ASSERT_TRUE(scene->CommandWindow.InputEnabled);
        ASSERT_EQ(scene->CurrentActor, p);
    }
    // The command window's cursor onto Row, then decision.
    void Choose(int32_t row) {
        scene->CommandWindow.SetIndex(row);
        Tap(vk::Return);
    }
    bool Queued(const TVyrgPlayerItem& m) const {
        for (const auto& q : scene->ActionQueue)
            if (q.Side == 1 && q.Id == m.Id) return true;
        return false;
    }
    std::unique_ptr<TMultiInput> input;
    std::vector<std::pair<int64_t, int>> script;
    bool holdActions = false;
};

// Gauges in every layout, with and without the wait mode: the faster actor
// fills first and heads the ready queue; layout 0 commands it at once,
// layouts 1 and 2 put the status cursor on it and preview its commands;
// with the wait mode on nothing charges while a command window is open.
TEST_F(BattleInput, GaugesPerLayoutAndWaitMode) {
    for (int32_t layout : {0, 1, 2})
        for (uint8_t wait : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " wait " << int{wait});
            VyrgSystem->GaugeWaitMode = wait;
            scene->Reset();
            TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
            TVyrgPlayerItem& mira = *VyrgPartyInfo->GetMember(1);
            mira.AgiBonus = hero.Agility() * 2;
            Open(layout);
            for (int32_t i = 0; i < 2; ++i) VyrgPartyInfo->GetMember(i)->Gauge = 0;
            for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Gauge = 0;
            int32_t frames = 0;
            ASSERT_TRUE(RunUntil([&] { return ++frames && scene->ReadyQueue[0] >= 0; }));
            EXPECT_EQ(scene->ReadyQueue[0], 1) << "the faster one first";
            EXPECT_EQ(mira.Gauge, TVyrgUnitItem::kFullGauge);
            EXPECT_LT(hero.Gauge, TVyrgUnitItem::kFullGauge);
            EXPECT_GT(hero.Gauge, 0);
            EXPECT_GT(frames, 10);
            EXPECT_LT(frames, 100);
            Frame();
            if (layout == 0) {
                EXPECT_EQ(scene->SubState, TVyrBattleScene::ssActorCommand);
                EXPECT_TRUE(scene->CommandWindow.InputEnabled);
                EXPECT_EQ(scene->CurrentActorIndex, 1);
            } else {
                EXPECT_EQ(scene->SubState, TVyrBattleScene::ssActiveTime) << "the player picks";
                EXPECT_TRUE(scene->StatusWindow.InputEnabled);
                EXPECT_EQ(scene->StatusWindow.Index, 1);
                EXPECT_EQ(scene->CommandWindow.ActorId, mira.Id) << "previewed";
                EXPECT_FALSE(scene->CommandWindow.InputEnabled);
                Tap(vk::Return);
                ASSERT_TRUE(RunUntil([&] { return scene->SubState == TVyrBattleScene::ssActorCommand; }));
            }
            const int32_t before = hero.Gauge;
            for (int32_t i = 0; i < 5; ++i) Frame();
            if (wait)
                EXPECT_EQ(hero.Gauge, before);
            else
                EXPECT_GT(hero.Gauge, before);
            mira.AgiBonus = 0;
        }
    VyrgSystem->GaugeWaitMode = 0;
}

// Each command kind records its action on the actor and commits it: the
// actor leaves the ready queue, its gauge restarts and it waits in the
// action queue; the last command and the target are remembered.
TEST_F(BattleInput, DecisionsPerCommandKind) {
    const struct {
        const char* Name;
        int32_t Row;  // of the command window; 5 the row change
        std::vector<int> Then;  // keys after the command
        uint8_t Kind, Basic, TargetKind;
        int32_t TargetIndex;
    } cases[] = {
        {"attack", 0, {vk::Down, vk::Return}, TVyrgUnitActItem::akBasic, TVyrgUnitActItem::baAttack,
         TVyrgUnitActItem::tkOneEnemy, 1},
        {"skill on an ally", 1, {vk::Return, vk::Down, vk::Return}, TVyrgUnitActItem::akSkill,
         TVyrgUnitActItem::baFailure, TVyrgUnitActItem::tkOneMember, 1},
        {"defend", 2, {}, TVyrgUnitActItem::akBasic, TVyrgUnitActItem::baDefend, 0, 0},
        {"potion on an ally", 3, {vk::Return, vk::Return}, TVyrgUnitActItem::akItem, TVyrgUnitActItem::baAttack,
         TVyrgUnitActItem::tkOneMember, 0},
        {"escape", 4, {}, TVyrgUnitActItem::akBasic, TVyrgUnitActItem::baEscape, 0, 0},
        {"row change", 5, {}, TVyrgUnitActItem::akBasic, TVyrgUnitActItem::baRowChange, 0, 0},
    };
    db->Skill->ItemAt(0)->SpCost = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        scene->Reset();
        script.clear();
        holdActions = false;
        TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
        hero.LearnSkill(kDemoHealSkill);
        VyrgPartyInfo->GainItem(kDemoPotion, 1);
        for (int32_t i = 0; i < 2; ++i) VyrgPartyInfo->GetMember(i)->Row = 0;
        Open(1);
        holdActions = true;
        Command(0);
        hero.Action.Reset();
        hero.Action.Kind = TVyrgUnitActItem::akNone;
        Choose(c.Row);
        for (int key : c.Then) Tap(key, 3);
        ASSERT_TRUE(RunUntil([&] { return Queued(hero); }, 200));
        EXPECT_EQ(hero.Action.Kind, c.Kind);
        EXPECT_EQ(hero.Action.Basic, c.Basic);
        EXPECT_EQ(hero.Action.TargetKind, c.TargetKind);
        if (c.TargetKind) {
            EXPECT_EQ(hero.Action.TargetIndex, c.TargetIndex);
        }
        EXPECT_EQ(hero.Gauge, 0);
        EXPECT_EQ(hero.ActionState, 1);
        EXPECT_EQ(scene->ReadyQueue[0], -1);
        EXPECT_EQ(scene->SubState, TVyrBattleScene::ssActiveTime);
        EXPECT_EQ(scene->LastActorId, hero.Id);
        EXPECT_EQ(hero.LastCommand, c.Row < 5 ? c.Row + 1 : -1);
        if (c.Basic == TVyrgUnitActItem::baEscape) {
            EXPECT_EQ(hero.Pose, TVyrgPlayerItem::poRest);
        }
    }
}

// An actor acting automatically, or driven by a condition that makes it
// attack, gets no choice: it decides for itself and is queued at once, in
// every layout.
TEST_F(BattleInput, AutomaticAndForcedActorsDecideThemselves) {
    // Condition 1 is death; a second one becomes a rage that attacks the enemies.
    if (db->Status->Count() < 2) TVyrDataBase::ResetTable(*db->Status, 2);
    TVyrStatusItem& rage = *db->Status->ItemAt(1);
    rage.ActionRestriction = 2;
    rage.RecoveryChance = 0;
    for (int32_t layout : {0, 1, 2})
        for (bool forced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << (forced ? " forced" : " automatic"));
            scene->Reset();
            script.clear();
            holdActions = false;
            TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
            hero.RemoveCondition(2);
            Open(layout);
            holdActions = true;
            if (forced)
                hero.AddCondition(2);
            else
                hero.AutoControlled = true;
            ASSERT_EQ(forced, hero.AttacksEnemies() || hero.AttacksAllies());
            for (int32_t i = 0; i < 2; ++i) VyrgPartyInfo->GetMember(i)->Gauge = i == 0 ? TVyrgUnitItem::kFullGauge : 0;
            ASSERT_TRUE(RunUntil([&] { return Queued(hero); }, 100))
                << int{scene->SubState} << " q " << scene->ReadyQueue[0] << " status " << scene->StatusWindow.InputEnabled
                << scene->StatusWindow.Active << " cmd " << scene->CommandWindow.InputEnabled << " can " << hero.CanAct()
                << " alive " << hero.IsAlive() << " gauge " << hero.Gauge << " cancel " << scene->StatusWindow.CancelRequest;
            EXPECT_NE(hero.Action.Kind, TVyrgUnitActItem::akDecideLater) << "decided when committed";
            EXPECT_EQ(hero.Gauge, 0);
            EXPECT_FALSE(scene->CommandWindow.InputEnabled);
        }
}

// The last member standing in the front row may not leave it; escape shows
// greyed and is refused in a pincer. Both buzz and leave the choice open.
TEST_F(BattleInput, RowChangeAndEscapeRefused) {
    const struct {
        const char* Name;
        int32_t Condition, Row, MiraRow;
    } cases[] = {{"row change alone in front", bcNormal, 5, 1}, {"escape in a pincer", bcPincer, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        scene->Reset();
        script.clear();
        holdActions = false;
        TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
        Open(1);
        holdActions = true;
        // A troop placed by the database turns a pincer into a back attack at
        // the opening; the condition counts as it stands when commanding.
        scene->Condition = c.Condition;
        hero.Row = hero.BattleRow = 0;
        TVyrgPlayerItem& mira = *VyrgPartyInfo->GetMember(1);
        mira.Row = mira.BattleRow = c.MiraRow;
        Command(0);
        EXPECT_EQ(scene->CanActorEscape(), c.Condition != bcPincer);
        Choose(c.Row);
        for (int32_t i = 0; i < 10; ++i) Frame();
        EXPECT_FALSE(Queued(hero));
        EXPECT_EQ(scene->SubState, TVyrBattleScene::ssActorCommand);
        EXPECT_TRUE(scene->CommandWindow.InputEnabled);
    }
    // The greyed line: the same name in colour 3 instead of 0.
    auto escapeLine = [&] {
        scene->PlaceCommandWindow(VyrgPartyInfo->GetMember(0)->Id, 244, 160);
        scene->CommandWindow.SetIndex(4);  // scrolled into view
        TNimbraSheet& contents = scene->CommandWindow.ContentsSheet();
        std::vector<uint8_t> row;
        for (int32_t y = 4 * 16 + 8; y < 5 * 16 + 8; ++y)
            for (int32_t x = 0; x < contents.Width(); ++x) row.push_back(contents.ScanLine(y)[x]);
        return row;
    };
    const std::vector<uint8_t> greyed = escapeLine();
    scene->Condition = bcNormal;
    EXPECT_NE(escapeLine(), greyed);
}

// The status rows: the short form (name, condition, HP) in layout 0, the full
// form (labels, HP / max HP and SP) in the wider window of layouts 1 and 2;
// with small windows the rows are 15 pixels apart from 2.
TEST_F(BattleInput, StatusRowsAndSmallWindows) {
    scene->StartBattle();
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    hero.Hp = 37;
    hero.Sp = 5;
    auto expected = [&](TNimbraSheet& sheet, TVyrWindow& w,
                        const std::vector<std::tuple<int32_t, int32_t, std::string>>& texts) {
        sheet.SetSize(w.ContentsSheet().Width(), w.ContentsSheet().Height());
        sheet.FillRect(sheet.GetBounds(), 0);
        for (const auto& [x, y, text] : texts) VyrgSystem->Graphic().DrawText(sheet, x, y, text, 0);
    };
    auto same = [](TNimbraSheet& a, TNimbraSheet& b, int32_t top, int32_t height) {
        // Shapes only: the colours differ by term and HP.
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
                if ((a.ScanLine(y)[x] != 0) != (b.ScanLine(y)[x] != 0)) return false;
        return true;
    };
    const std::string name = hero.GetName(), hpLabel = VyrVocabulary->HpShort, spLabel = VyrVocabulary->SpShort,
                      noCondition = VyrVocabulary->NoCondition;
    char maxHp[16];
    std::snprintf(maxHp, sizeof maxHp, "/%4d", hero.MaxHp());
    const struct {
        int32_t Layout, Small, X, Y, Width, Height, Top;
        bool Full;
    } cases[] = {
        {0, 0, 104, 160, 216, 80, 8, false},
        {1, 0, 76, 160, 244, 80, 8, true},
        {2, 1, 76, 172, 244, 68, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        VyrBattle->Layout = c.Layout;
        VyrBattle->SmallWindows = c.Small;
        TVyrBattleStatusWindow& w = scene->StatusWindow;
        w.Setup();
        EXPECT_EQ(std::vector<int32_t>({w.X, w.Y, w.Width, w.Height, w.TextTop}),
                  std::vector<int32_t>({c.X, c.Y, c.Width, c.Height, c.Top}));
        EXPECT_EQ(w.ItemCount, VyrgPartyInfo->MemberCount());
        std::vector<std::tuple<int32_t, int32_t, std::string>> texts = {{8, c.Top, name}, {84, c.Top, noCondition}};
        if (c.Full) {
            texts.insert(texts.end(), {{140, c.Top, hpLabel}, {206, c.Top, spLabel}, {152, c.Top, "  37"},
                                       {218, c.Top, "  5"}, {176, c.Top, maxHp}});
        } else {
            texts.push_back({140, c.Top, "  37"});
        }
        TNimbraSheet want;
        expected(want, w, texts);
        EXPECT_TRUE(same(w.ContentsSheet(), want, c.Top, c.Small ? 15 : 16));
        // The command window of small windows is 4 pixels lower and shorter.
        scene->PlaceCommandWindow(hero.Id, 244, 160);
        EXPECT_EQ(scene->CommandWindow.Y, c.Small ? 164 : 160);
        EXPECT_EQ(scene->CommandWindow.Height, c.Small ? 76 : 80);
        EXPECT_EQ(scene->CommandWindow.ItemCount, 6);
    }
    VyrBattle->SmallWindows = 0;
}

// The party commands by the cursor: fight and auto slide the windows out
// into the active time, escape leaves only where allowed; cancel in the
// active time slides them back.
TEST_F(BattleInput, PartyCommandsAndTheWayBack) {
    const struct {
        int32_t Index;
        bool EscapeAllowed;
        uint8_t SubState;
        bool Auto;
    } cases[] = {
        {0, true, TVyrBattleScene::ssActiveTime, false},
        {1, true, TVyrBattleScene::ssActiveTime, true},
        {2, false, TVyrBattleScene::ssPartyCommand, false},
        {2, true, TVyrBattleScene::ssEscaping, false},
    };
    VyrBattle->Layout = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        scene->Reset();
        script.clear();
        scene->EscapeAllowed = c.EscapeAllowed;
        Frame();
        ASSERT_EQ(scene->SubState, TVyrBattleScene::ssPartyCommand);
        ASSERT_EQ(scene->PartyCommandWindow.ItemCount, 3);
        scene->PartyCommandWindow.SetIndex(c.Index);
        Tap(vk::Return);
        RunUntil([&] { return scene->SubState != TVyrBattleScene::ssPartyCommand; }, 20);
        if (c.SubState == TVyrBattleScene::ssEscaping) {
            // The escape ends the battle by itself.
            EXPECT_TRUE(RunUntil([&] { return VyrgSystem->SceneId == TVyrgSystem::sceneMap; }, 60));
            EXPECT_EQ(scene->Result, brEscape);
            continue;
        }
        EXPECT_EQ(scene->SubState, c.SubState);
        EXPECT_EQ(scene->AutoBattle, c.Auto);
        if (c.SubState != TVyrBattleScene::ssActiveTime) continue;
        EXPECT_EQ(scene->PartyCommandWindow.X, -76);
        EXPECT_EQ(scene->StatusWindow.X, 0);
        EXPECT_EQ(scene->CommandWindow.X, 244);
        EXPECT_FALSE(scene->PartyCommandWindow.InputEnabled);
        Tap(vk::Escape);
        ASSERT_TRUE(RunUntil([&] { return scene->SubState == TVyrBattleScene::ssPartyCommand; }, 30));
        EXPECT_FALSE(scene->StatusWindow.CancelRequest);
        EXPECT_EQ(scene->PartyCommandWindow.X, 0);
        EXPECT_EQ(scene->StatusWindow.X, 76);
        EXPECT_TRUE(scene->PartyCommandWindow.InputEnabled);
    }
}

// The active-time gauges on the board: beside the rows of layout 0, over the
// opaque window of layout 1; layout 1 with translucent windows and layout 2
// show none.
TEST_F(BattleInput, GaugesOnTheBoard) {
    const struct {
        int32_t Layout, Translucent, Dx;
        bool Shown;
    } cases[] = {{0, 0, 176, true}, {1, 0, 212, true}, {1, 1, 212, false}, {2, 0, 212, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.Layout << " translucent " << c.Translucent);
        VyrBattle->Layout = c.Layout;
        VyrBattle->TransparentWindows = static_cast<uint8_t>(c.Translucent);
        scene->StartBattle();
        TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
        auto cells = [&](int32_t gauge) {
            hero.Gauge = gauge;
            scene->Draw();
            const TVyrBattleStatusWindow& w = scene->StatusWindow;
            std::vector<uint16_t> shown;
            for (int32_t y = w.Y + 8; y < w.Y + 24; ++y)
                for (int32_t x = w.X + c.Dx; x < w.X + c.Dx + 32 && x < 320; ++x) shown.push_back(draw->Screen()->ScanLine(y)[x]);
            return shown;
        };
        EXPECT_EQ(cells(0) != cells(TVyrgUnitItem::kFullGauge), c.Shown);
    }
    VyrBattle->TransparentWindows = 0;
}

// Outside data in the queue and the lists: nothing indexes outside the party
// or the troop. A custom cursor over no rows stays; queue slots that are
// empty or name a position beyond the party are passed over.
TEST_F(BattleInput, EmptyListsAndStaleQueueSlots) {
    Open(1);
    TVyrBattleStatusWindow& status = scene->StatusWindow;
    status.ItemCount = 0;
    input->Repeated = 1;
    status.CustomInput();
    EXPECT_EQ(status.Index, 0);
    status.Setup();

    for (int32_t i = 0; i < 2; ++i) VyrgPartyInfo->GetMember(i)->Gauge = 0;
    scene->ReadyQueue = {7, -1, -1, -1, -1};
    VyrgPartyInfo->GetMember(0)->AutoControlled = true;
    EXPECT_EQ(status.FirstForcedReady(), -1);
    Frame();
    EXPECT_EQ(scene->SubState, TVyrBattleScene::ssActiveTime) << "nobody commanded";
    EXPECT_TRUE(scene->ActionQueue.empty());
    scene->ReadyQueue = {7, -1, 0, -1, -1};
    VyrgPartyInfo->GetMember(0)->Gauge = TVyrgUnitItem::kFullGauge;
    EXPECT_EQ(status.FirstForcedReady(), 0);
    VyrgPartyInfo->GetMember(0)->AutoControlled = false;
}

std::vector<std::string> Played;
int32_t RecordSound(const char* path, int32_t, int32_t, int32_t) {
    Played.emplace_back(path);
    return -1;
}

// The last enemy standing falls while a hero aims at it, the others of the
// troop hidden, not yet appeared: the list empties and its arrow points past
// it. A decision is taken as it stands: the decision sound, the choice and
// the list closed, the attack queued aimed at nobody. The victory follows and
// nothing touches the hidden enemies.
TEST_F(BattleInput, ADecisionOnTheEmptiedEnemyListClosesTheChoice) {
    struct TKeptPlayer {
        TVyrgSystem::TSoundPlayer Player = TVyrgSystem::SoundPlayer;
        ~TKeptPlayer() { TVyrgSystem::SoundPlayer = Player; }
    } kept;
    TVyrgSystem::SoundPlayer = RecordSound;
    for (auto [set, name] : {std::pair{&TVyrgSystem::SetDecisionSound, "Decide"}, {&TVyrgSystem::SetBuzzerSound, "Buzz"}}) {
        TVyrSound sound;
        sound.Name = name;
        (VyrgSystem->*set)(sound);
    }
    Open(2);
    holdActions = true;
    Command(0);
    TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
    const int32_t last = VyrgMonster->Count() - 1;
    ASSERT_GT(last, 0);
    for (int32_t i = 0; i < last; ++i) VyrgMonster->ItemAt(i)->Present = false;
    auto hiddenUntouched = [&] {
        for (int32_t i = 0; i < last; ++i)
            if (const TVyrgMonsterItem& e = *VyrgMonster->ItemAt(i); e.Present || e.Hp != e.MaxHp()) return false;
        return true;
    };
    Played.clear();
    bool aimed = false, listed = false, emptied = false, closed = false;
    int32_t frames = 0, decisions = 0;
    h->SetFrameHook([&](int64_t) {
        ++frames;
        h->Release(vk::Return);
        h->Release(vk::Escape);
        if (frames == 1) h->Press(vk::Return);  // the Attack command
        if (closed || decisions > 3) {
            if (frames % 10 == 0) h->Press(vk::Return);  // through the victory's messages
            return;
        }
        if (!scene->SelectingEnemy) return;
        if (!aimed) {
            aimed = true;
            listed = scene->MonsterWindow.ItemCount == 1 && scene->MonsterWindow.SelectedEnemy() == last;
            VyrgMonster->ItemAt(last)->Hp = 0;
        } else if (scene->MonsterWindow.ItemCount == 0 && frames % 4 == 0) {
            emptied = scene->MonsterWindow.SelectedEnemy() == -1 && scene->VictoryPending;
            // A choice that stays open after a few decisions is left by cancel.
            h->Press(++decisions > 3 ? vk::Escape : vk::Return);
        }
    });
    // (well before the victory's countdown of 60 frames has run out)
    ASSERT_TRUE(RunUntil([&] { return Queued(hero); }, 30)) << "still open after " << decisions << " decisions";
    closed = true;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(emptied);
    EXPECT_FALSE(scene->SelectingEnemy);
    EXPECT_FALSE(scene->MonsterWindow.IsCreated());
    const std::string decision = TVyrgSystem::SoundPath("Decide");
    EXPECT_EQ(Played, (std::vector<std::string>{decision, decision})) << "the command's, then the target's";
    EXPECT_EQ(hero.Action.TargetKind, TVyrgUnitActItem::tkOneEnemy);
    EXPECT_EQ(hero.Action.TargetIndex, -1);

    holdActions = false;
    bool struck = false;
    EXPECT_TRUE(RunUntil([&] {
        if (VyrgSystem->SceneId != TVyrgSystem::sceneBattle) return true;
        struck = struck || hero.ActionState == 2 || !hiddenUntouched();
        return false;
    }));
    EXPECT_FALSE(struck);
}

// Armour that holds a condition holds it through the battle; at the end a
// condition that lasts only in battles is taken off, one that persists stays.
TEST_F(BattleScene, TheArmoursBattleOnlyConditionsEndWithTheBattle) {
    constexpr int32_t kShielded = 2, kMail = 3;
    for (const uint8_t persistence : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(persistence));
        db->Status->GetOrCreate(kShielded)->Persistence = persistence;
        TVyrItemItem& mail = *db->Item->GetOrCreate(kMail);
        mail.Kind = 3;
        mail.ConditionMode = 1;
        mail.SetConditionCount(kShielded);
        mail.ConditionSet[kShielded - 1] = 1;
        TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
        hero.SetEquipmentRaw(2, kMail);
        VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
        scene->StartBattle();
        hero.ApplyEquipmentConditions();
        ASSERT_TRUE(hero.HasCondition(kShielded));
        EXPECT_THROW(scene->EndBattle(brVictory), EVyrBattleEnd);
        EXPECT_EQ(hero.HasCondition(kShielded), persistence == 1);
        hero.RemoveCondition(kShielded);
    }
}

// Drops: Random(100) at most the chance, in troop order, only from enemies
// present; a chance of 0 still drops when the draw is 0.
TEST_F(BattleScene, EnemiesDropAtMostTheirChance) {
    scene->StartBattle();
    ASSERT_EQ(VyrgMonster->Count(), 3);
    // A seed whose three draws are 0, above 0 and 0.
    uint32_t seed = 0;
    for (;; ++seed) {
        RandSeed = seed;
        const int32_t a = Random(100), b = Random(100), c = Random(100);
        if (a == 0 && b > 0 && c == 0) break;
    }
    const struct {
        int32_t Chance;
        bool SecondHidden;
        std::vector<int32_t> Drops;
    } cases[] = {
        {0, false, {kDemoPotion, kDemoPotion}},
        {100, false, {kDemoPotion, kDemoPotion, kDemoPotion}},
        {0, true, {kDemoPotion}},  // no draw for the hidden one: the third draws its above 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Chance << " " << c.SecondHidden);
        for (int32_t i = 0; i < db->Monster->Count(); ++i) {
            db->Monster->ItemAt(i)->DropItem = kDemoPotion;
            db->Monster->ItemAt(i)->DropChance = c.Chance;
        }
        VyrgMonster->ItemAt(1)->Present = !c.SecondHidden;
        RandSeed = seed;
        EXPECT_EQ(scene->RollDrops(), c.Drops);
    }
}

// Every enemy of every demo troop shows all of its picture, through the whole
// of a floater's bob, where no window hides it: below the tallest message
// window, right of the heroes' commands, above the status window, on the
// screen. It stands clear of the other enemies of its troop and of the
// heroes, each a 48-pixel cell centred on his place, in either row; the
// heroes too stand above the status window.
TEST_F(BattleScene, TheDemoBattlersStandClearOfTheWindowsAndOfOneAnother) {
    struct TBox {
        int32_t Left, Top, Right, Bottom;  // right and bottom outside
    };
    auto overlap = [](const TBox& a, const TBox& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    auto text = [](const TBox& b) {
        return std::to_string(b.Left) + "," + std::to_string(b.Top) + " to " + std::to_string(b.Right) + "," +
               std::to_string(b.Bottom);
    };
    VyrgPartyInfo->AddMember(kDemoMira);
    ASSERT_EQ(VyrgPartyInfo->MemberCount(), 2);
    std::vector<TBox> heroes;
    for (const auto& rows : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        VyrgPartyInfo->GetMember(0)->Row = rows.first;
        VyrgPartyInfo->GetMember(1)->Row = rows.second;
        scene->StartBattle();
        for (int32_t i = 0; i < 2; ++i) {
            const TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(i);
            heroes.push_back({hero.X - 24, hero.Y - 24, hero.X + 24, hero.Y + 24});
            EXPECT_LE(heroes.back().Bottom, scene->StatusWindow.Y) << "hero " << i << " in row " << hero.Row;
        }
    }
    ASSERT_NE(heroes[0].Left, heroes[2].Left) << "the rows stand apart";
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    TVyrMessageWindow message;
    message.Setup();
    scene->PreviewCommandWindow();
    const TVyrWindow& commands = scene->CommandWindow;
    const TBox open{commands.X + commands.Width, message.Y + message.Height, 320, scene->StatusWindow.Y};
    ASSERT_GE(open.Top, 80) << text(open);
    ASSERT_GE(open.Left, 76) << text(open);
    // An enemy's box: the pixels it draws over a black board at every step
    // of its bob; the board reaches past the screen to show what would not fit.
    TNimbraBoard board;
    board.SetSize(2 * 320, 2 * 240);
    auto drawn = [&](TVyrgMonsterItem& enemy) {
        board.Clear();
        for (int32_t t = 0; t < 256; ++t) {
            enemy.PoseTimer = t;
            enemy.DrawBattler(board);
        }
        TBox box{board.Width(), board.Height(), 0, 0};
        for (int32_t y = 0; y < board.Height(); ++y)
            for (int32_t x = 0; x < board.Width(); ++x)
                if (board.ScanLine(y)[x] != 0)
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        return box;
    };
    int32_t enemies = 0;
    for (int32_t t = 0; t < db->MonGroup->Count(); ++t) {
        scene->TroopId = db->MonGroup->ItemAt(t)->Id;
        scene->StartBattle();
        std::vector<TBox> troop;
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i, ++enemies) {
            TVyrgMonsterItem& enemy = VyrgMonster->ItemByIndex(i);
            SCOPED_TRACE(testing::Message() << "troop " << scene->TroopId << " enemy " << i << " ("
                                            << enemy.GetName() << ")");
            const TBox box = drawn(enemy);
            ASSERT_LT(box.Left, box.Right) << "nothing drawn";
            EXPECT_TRUE(box.Left >= open.Left && box.Top >= open.Top && box.Right <= open.Right &&
                        box.Bottom <= open.Bottom)
                << text(box) << " leaves the open field " << text(open);
            for (const TBox& hero : heroes) EXPECT_FALSE(overlap(box, hero)) << text(box) << " on a hero at " << text(hero);
            for (const TBox& other : troop) EXPECT_FALSE(overlap(box, other)) << text(box) << " on " << text(other);
            troop.push_back(box);
        }
    }
    EXPECT_EQ(enemies, 7) << "the meadow's three, the golem and the imp, the road's slime, the wisp";
}

// The road's slime shows in battle, its picture turned by the monster's hue
// as the runtime turns it, the colours of its walker on the map: each colour
// of the one within a rounding step of a colour of the other.
TEST_F(BattleScene, TheRoadSlimeShowsInBattleTheColoursOfItsWalker) {
    using TColours = std::vector<TPaletteEntry>;
    auto add = [](TColours& colours, const TPaletteEntry& c) {
        auto same = [&](const TPaletteEntry& d) { return d.Red == c.Red && d.Green == c.Green && d.Blue == c.Blue; };
        if (std::none_of(colours.begin(), colours.end(), same)) colours.push_back(c);
    };
    scene->TroopId = kDemoSlimeTroop;
    scene->StartBattle();
    ASSERT_EQ(VyrgMonster->Count(), 1);
    const TNimbraSheet& picture = VyrgMonster->ItemByIndex(0).Picture;
    TColours battle, map;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            if (const uint8_t i = picture.ScanLine(y)[x]; i != 0) add(battle, picture.Palette[i]);
    // The walker's twelve frames: the figure's 72x128 block of the sheet.
    TBitmap things;
    LoadImageFile(things, FindAssetFile(kDemoThingsName, "CharSet", ImageExtensions));
    for (int32_t y = dtSlime / 4 * 128; y < (dtSlime / 4 + 1) * 128; ++y)
        for (int32_t x = dtSlime % 4 * 72; x < (dtSlime % 4 + 1) * 72; ++x)
            if (const uint8_t i = things.ScanLine(y)[x]; i != 0) add(map, things.Palette[i]);
    ASSERT_GE(map.size(), 4u);
    auto near = [](const TPaletteEntry& a, const TPaletteEntry& b) {
        return std::abs(a.Red - b.Red) <= 2 && std::abs(a.Green - b.Green) <= 2 && std::abs(a.Blue - b.Blue) <= 2;
    };
    auto text = [](const TPaletteEntry& c) {
        return std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue);
    };
    for (const auto& [from, to, what] : {std::tuple{&battle, &map, "in battle"}, std::tuple{&map, &battle, "on the map"}})
        for (const TPaletteEntry& c : *from)
            EXPECT_TRUE(std::any_of(to->begin(), to->end(), [&](const TPaletteEntry& d) { return near(c, d); }))
                << text(c) << " shows only " << what;
}

}  // namespace
