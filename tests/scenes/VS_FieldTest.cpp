// The map scene inside the real program on the demo: teleports with their
// transitions, the battle switch, the inn rest, the game-over wait and the
// commands that act through the scene, each driven from the frame hook.
#include "VORN_RT/scenes/VS_Field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "support/ScriptedRun.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

class FieldScene : public GameMainRun {
protected:
    // Runs the demo until frame At, quiets the welcome (its switch on, the
    // map interpreter emptied), then runs Act there; the window closes at
    // the next frame of the main loop. Frames that pass inside Act are counted in Nested.
    void RunAt(int64_t at, const std::function<void()>& act) {
        nested = 0;
        bool busy = false, done = false;
        auto hook = [&, at](int64_t f) {
            if (busy) {
                ++nested;
                if (onNested) onNested();
                return;
            }
            if (f == demo_path::kOnStartMap + 1) {
                VyrgSystem->SetSwitch(kDemoWelcomeSwitch, true);
                VyrgMap->Events->RefreshPages();
                VyrgScripter->Clear();
                if (VyrMessageWindow) VyrMessageWindow->Hide();
            }
            if (done) {
                h->RequestClose();
            } else if (f == at) {
                busy = true;
                act();
                busy = false;
                done = true;
            }
        };
        ASSERT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
    }
    static TNimbraBoard& Board() { return *NimbraDraw->Screen(); }
    static TVyrEventScriptLine Line(std::initializer_list<int32_t> params, const std::string& text = "") {
        TVyrEventScriptLine line;
        line.SetParamCount(static_cast<int32_t>(params.size()));
        int32_t i = 0;
        for (int32_t p : params) line.SetParam(i++, p);
        line.Text = text;
        return line;
    }
    int32_t nested = 0;
    std::function<void()> onNested;
};

constexpr int64_t kAt = 60;

TEST_F(FieldScene, TeleportTransitionsAndWhatAMapChangeClears) {
    const struct {
        bool Black;
        uint8_t Erase;
        bool OtherMap;
        bool Erased, Shown;
    } cases[] = {
        {false, 1, true, true, true},    // erased, moved, shown
        {false, 20, true, false, true},  // no erase, still shown
        {true, 1, true, false, false},   // a black screen stays black
        {false, 1, false, true, true},   // the same map keeps pictures and flash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Black << " " << int(c.Erase) << " " << c.OtherMap);
        int32_t movedAfter = -1, total = 0;
        int32_t brightness = -1;
        bool pictureKept = false, flashKept = false;
        const int32_t target = c.OtherMap ? kDemoGroveMap : 1;
        RunAt(kAt, [&] {
            VyrgSystem->SetTeleportEraseTransition(c.Erase);
            VyrgPicture->ById(3).Show(kDemoEmblemName, 100, 100, false, 100, 0, 0, true, 100, 100, 100, 100, 0, 0);
            VyrgScreen->Flash(31, 31, 31, 31, 600, TVyrgScreen::flashOnce);
            if (c.Black) Board().Brightness = 0;
            onNested = [&] {
                if (movedAfter < 0 && VyrgParty->MapId == target && VyrgParty->X == 5) movedAfter = nested - 1;
            };
            VyrFieldScene->RequestTeleport(target, 5, 5, 4);
            VyrFieldScene->ExecuteTeleport();
            onNested = nullptr;
            total = nested;
            brightness = Board().Brightness;
            pictureKept = !VyrgPicture->ById(3).PictureName.empty();
            flashKept = VyrgScreen->FlashFrames > 0;
            EXPECT_FALSE(VyrFieldScene->TeleportPending);
            EXPECT_EQ(VyrgParty->MapId, target);
            EXPECT_EQ(VyrgParty->X, 5);
            EXPECT_EQ(VyrgParty->MoveDirection, 3);  // facing 4: left
        });
        const int32_t erased = movedAfter < 0 ? total : movedAfter;
        EXPECT_EQ(erased > 0, c.Erased);
        EXPECT_EQ(total - erased > 0, c.Shown);
        EXPECT_EQ(brightness > 0, !c.Black);
        EXPECT_EQ(pictureKept, !c.OtherMap);
        EXPECT_EQ(flashKept, !c.OtherMap);
    }
}

TEST_F(FieldScene, BattleStartRollsTheTerrainsConditions) {
    const struct {
        int32_t Flags, Chance;
        uint8_t CallerCondition;
        bool Black;
        uint8_t Condition;
    } cases[] = {
        {1, 100, 0, false, 1}, {2, 100, 0, false, 2}, {4, 100, 0, false, 3}, {8, 100, 0, true, 4},
        {15, 0, 0, false, 0},  {1, 100, 2, false, 2},  // the caller's condition stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Flags << " " << c.Chance << " " << int(c.CallerCondition));
        uint8_t condition = 99, wasBlack = 99, scene = 99;
        RunAt(kAt, [&] {
            // The battle scene registers itself once it is built; until then a
            // context of the test's own takes the set-up.
            TVyrgBattleContext context;
            TVyrgBattleContext* const registered = VyrgBattleContext;
            if (!registered) VyrgBattleContext = &context;
            TVyrGroundItem& grass = VyrGround->FindByID(kDemoGrassTerrain);
            grass.SpecialBattleFlags = c.Flags;
            grass.FirstStrikeChance = grass.BackAttackChance = grass.SurroundChance = grass.PincerChance = c.Chance;
            VyrgBattleContext->TerrainId = kDemoGrassTerrain;
            VyrgBattleContext->Condition = c.CallerCondition;
            if (c.Black) Board().Brightness = 0;
            VyrFieldScene->StartBattle();
            condition = VyrgBattleContext->Condition;
            wasBlack = VyrgBattleContext->ScreenWasBlack;
            scene = VyrgSystem->SceneId;
            VyrgSystem->SceneId = TVyrgSystem::sceneMap;
            VyrgBattleContext = registered;
        });
        EXPECT_EQ(condition, c.Condition);
        EXPECT_EQ(wasBlack, c.Black ? 1 : 0);
        EXPECT_EQ(scene, TVyrgSystem::sceneBattle);
    }
}

TEST_F(FieldScene, TheInnRecoversThePartyAndEndsAtOnceWithoutMusic) {
    RunAt(kAt, [&] {
        VyrgSystem->FadeOutMusic(0);
        TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(0);
        hero.Hp = 1;
        VyrFieldScene->RestAtInn();
        EXPECT_EQ(hero.Hp, hero.MaxHp());
        // Only the two fades with step 3 ran: no wait for a tune.
        EXPECT_LT(nested, 100);
    });
}

// The game-over check waits for the message window with the map running,
// but no interpreter steps: the calling event's next lines do not run and
// no teleport frees it meanwhile.
TEST_F(FieldScene, TheGameOverWaitRunsNoInterpreter) {
    RunAt(kAt, [&] {
        TVyrEventScriptList list;
        W().Var(5, W::opSet, 1).Line(10810, {kDemoGroveMap, 2, 2}).WriteTo(list);
        VyrgScripter->StartScript(0, list);
        VyrMessageWindow->Setup();
        VyrMessageWindow->AddLine("Farewell");
        VyrFieldScene->RequestTeleport(kDemoGroveMap, 3, 3, 0);
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) VyrgPartyInfo->GetMember(i)->Hp = 0;
        VyrFieldScene->CheckGameOver();
        EXPECT_GT(nested, 0);
        EXPECT_FALSE(VyrMessageWindow->IsCreated());
        EXPECT_EQ(VyrgSystem->GetVariable(5), 0);
        EXPECT_EQ(VyrgParty->MapId, 1);
        EXPECT_EQ(VyrgSystem->SceneId, TVyrgSystem::sceneGameOver);
        VyrgSystem->SceneId = TVyrgSystem::sceneMap;
    });
}

TEST_F(FieldScene, ATransferFromAParallelProcessWaitsForTheScenesUpdate) {
    RunAt(kAt, [&] {
        TVyrgRegularScripter process;
        TVyrEventScriptList list;
        W().Line(10810, {kDemoGroveMap, 4, 4}).WriteTo(list);
        process.StartScript(0, list);
        process.Update();
        EXPECT_TRUE(VyrFieldScene->TeleportPending);
        EXPECT_EQ(VyrgParty->MapId, 1);
        VyrFieldScene->Update();
        EXPECT_EQ(VyrgParty->MapId, kDemoGroveMap);
        // The map interpreter teleports at once, and its frames forget the old map's event.
        W().Line(10810, {1, 6, 6}).Var(6, W::opSet, 1).WriteTo(list);
        VyrgScripter->StartScript(kDemoSign, list);
        VyrgScripter->ExecuteCommand();
        EXPECT_EQ(VyrgParty->MapId, 1);
        EXPECT_EQ(VyrgScripter->TopFrame().EventId, 0);
        // In battle a transfer does nothing.
        TVyrgBattleScripter battle;
        battle.StartScript(0, list);
        battle.ExecuteCommand();
        EXPECT_FALSE(VyrFieldScene->TeleportPending);
        EXPECT_EQ(VyrgParty->X, 6);
    });
}

TEST_F(FieldScene, EraseOnABlackScreenRunsNothingAndShowAlwaysRuns) {
    RunAt(kAt, [&] {
        TVyrEventScriptList list;
        VyrgScripter->StartScript(0, list);
        TVyrgScriptData& frame = VyrgScripter->TopFrame();
        VyrgScripter->EraseScreen(frame, Line({-1}));
        const int32_t erase = nested;
        EXPECT_GT(erase, 0);
        EXPECT_LE(Board().Brightness, 0);
        VyrgScripter->EraseScreen(frame, Line({1}));
        EXPECT_EQ(nested, erase);
        VyrgScripter->ShowScreen(frame, Line({-1}));
        EXPECT_GT(nested, erase);
        EXPECT_GT(Board().Brightness, 0);
    });
}

}  // namespace
