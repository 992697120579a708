// How a battle ends, inside the real program on the demo: the battle is
// opened from the map as the map opens one, the outcome is brought about by
// changing the battlers (every enemy down, the party fallen or gone, a
// battle timer), Return is tapped for the messages, and what the end handed
// over to is read at the first frame after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "support/BattlerCells.h"
#include "support/ScriptedRun.h"

namespace {

enum class TOutcome { Win, Fall, Leave, EmptyParty, Timer };

// Every enemy down, every member fallen (a condition that stops acting for
// good), nobody left in the battle, no member at all, or a battle timer
// about to run out.
void BringAbout(TOutcome outcome) {
    switch (outcome) {
    case TOutcome::Win:
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i) VyrgMonster->ItemAt(i)->Hp = 0;
        break;
    case TOutcome::Fall: {
        TVyrStatusItem& death = *VyrStatus->ItemAt(0);
        death.ActionRestriction = 1;
        death.RecoveryChance = 0;
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) {
            VyrgPartyInfo->GetMember(i)->Hp = 0;
            VyrgPartyInfo->GetMember(i)->AddCondition(1);
        }
        break;
    }
    case TOutcome::Leave:
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) VyrgPartyInfo->GetMember(i)->Present = false;
        break;
    case TOutcome::EmptyParty:
        while (VyrgPartyInfo->MemberCount() > 0) VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(0));
        break;
    case TOutcome::Timer:
        VyrgPartyInfo->SetTimer(0, 1);
        VyrgPartyInfo->StartTimer(0, false, true);
        VyrgPartyInfo->Timers[0].Frames = 2;
        break;
    }
}

// What the end handed over to, read at the first frame after the battle.
struct TAfter {
    uint8_t Scene = 99;
    uint8_t Result = 99;
    int32_t Battles = -1, Victories = -1, Escapes = -1, Defeats = -1;
    int32_t MapId = -1, X = -1, Y = -1;
    int32_t Gold = -1, LeaderExp = -1;
    bool CommonEvent = false;
    std::string Music;
    int32_t Brightness = -1;  // 60 frames later
    std::vector<std::string> Lines;  // the message lines shown in the battle, in order
};

class BattleEnds : public GameMainRun {
protected:
    // A new game; on the map the welcome and the sage are quieted, the title
    // tune plays, Prepare sets the battle up and the map opens it. In the
    // battle Outcome is brought about and Return tapped every 8 frames.
    // During, when given, runs at each battle frame first; the outcome waits
    // until it returns true. Watch, when given, runs at each battle frame
    // after the outcome.
    TAfter Fight(TOutcome outcome, const std::function<void()>& prepare, bool black = false,
                 const std::function<bool(int64_t)>& during = nullptr, const std::function<void()>& watch = nullptr) {
        TAfter after;
        TVyrgScriptData frame;  // the battle command's frame
        GrowBranchBytes(frame, 1);
        frame.SetBranchByte(0, 99);
        bool opened = false, forced = false, ended = false;
        int64_t endedAt = -1;
        auto hook = [&](int64_t f) {
            if (f > kOpenAt + 3000) h->RequestClose();
            NewGameQuietly(f);
            if (f == kOpenAt) {
                opened = true;
                VyrgSystem->PlayMusic(VyrgSystem->TitleMusic(), false);
                TVyrgBattleContext& battle = *VyrgBattleContext;
                battle.TroopId = kDemoTroop;
                battle.BackdropName = "Meadow";
                battle.EscapeAllowed = true;
                battle.ResultTarget = TVyrgResultHandle::Of(frame, 0);
                if (prepare) prepare();
                if (black) NimbraDraw->Screen()->Brightness = 0;
                // The map's own battle switch runs its frames from here.
                VyrFieldScene->StartBattle();
                return;
            }
            if (!opened) return;
            const uint8_t scene = VyrgSystem->SceneId;
            if (!ended && !forced && during && !during(f)) return;
            if (!ended && scene == TVyrgSystem::sceneBattle) {
                if (!forced && VyrBattleScene->Started && VyrBattleScene->EndState == 0) {
                    forced = true;
                    BringAbout(outcome);
                }
                if (VyrMessageWindow->LineCount() > 0 &&
                    (after.Lines.empty() || after.Lines.back() != VyrMessageWindow->Lines[0]))
                    after.Lines.push_back(VyrMessageWindow->Lines[0]);
                if (forced && watch) watch();
                if (f % 8 == 0) h->Press(vk::Return);
                if (f % 8 == 2) h->Release(vk::Return);
                return;
            }
            if (!ended && forced && scene != TVyrgSystem::sceneBattle) {
                ended = true;
                endedAt = f;
                h->Release(vk::Return);
                after.Scene = scene;
                after.Result = frame.BranchByte(0);
                after.Battles = VyrgPartyInfo->Battles;
                after.Victories = VyrgPartyInfo->Victories;
                after.Escapes = VyrgPartyInfo->Escapes;
                after.Defeats = VyrgPartyInfo->Defeats;
                after.Gold = VyrgPartyInfo->Gold;
                after.LeaderExp = VyrgPartyInfo->MemberCount() > 0 ? VyrgPartyInfo->GetMember(0)->Exp : -1;
                after.MapId = VyrgParty->MapId;
                after.X = VyrgParty->X;
                after.Y = VyrgParty->Y;
                after.CommonEvent = VyrgScripter->IsRunning();
                after.Music = VyrgSystem->CurrentMusic.Name;
            }
            if (ended && f == endedAt + 60) {
                after.Brightness = NimbraDraw->Screen()->Brightness;
                h->RequestClose();
            }
        };
        EXPECT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
        EXPECT_TRUE(ended) << "the battle never ended";
        return after;
    }
    static constexpr int64_t kOpenAt = demo_path::kHiddenOnStartMap + 39;
};

// The end by outcome, the battle's kind and the defeat handler: the next
// scene, the result, the counters, the teleport and the common event of a
// handled defeat, the music from before the battle, and the map shown again
// unless the battle began on a black screen.
TEST_F(BattleEnds, EachEndHandsOverAsItsCaseSays) {
    const struct {
        const char* Name;
        TOutcome Outcome;
        int32_t EventBattle;
        bool DefeatContinues;
        int32_t Handler;
        bool Black;
        uint8_t Scene, Result;
        int32_t Victories, Escapes, Defeats;
        bool Teleported;
    } cases[] = {
        {"victory", TOutcome::Win, 1, false, 0, false, TVyrgSystem::sceneMap, brVictory, 1, 0, 0, false},
        {"escape", TOutcome::Leave, 0, false, 0, false, TVyrgSystem::sceneMap, brEscape, 0, 1, 0, false},
        {"empty party", TOutcome::EmptyParty, 1, false, 0, false, TVyrgSystem::sceneMap, brEscape, 0, 1, 0, false},
        {"timer abort", TOutcome::Timer, 1, false, 0, false, TVyrgSystem::sceneMap, brAborted, 0, 0, 0, false},
        {"handled defeat", TOutcome::Fall, 0, false, 1, false, TVyrgSystem::sceneMap, brDefeat, 0, 0, 1, true},
        {"defeat, no handler", TOutcome::Fall, 0, false, 0, false, TVyrgSystem::sceneGameOver, brDefeat, 0, 0, 0,
         false},
        {"event defeat", TOutcome::Fall, 1, false, 1, false, TVyrgSystem::sceneGameOver, brDefeat, 0, 0, 0, false},
        {"defeat continues", TOutcome::Fall, 1, true, 1, false, TVyrgSystem::sceneMap, brDefeat, 0, 0, 1, false},
        {"black screen", TOutcome::Win, 0, false, 0, true, TVyrgSystem::sceneMap, brVictory, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAfter after = Fight(c.Outcome, [&] {
            TVyrgBattleContext& battle = *VyrgBattleContext;
            battle.EventBattle = c.EventBattle;
            battle.DefeatContinues = c.DefeatContinues;
            VyrBattle->DefeatHandled = c.Handler;
            VyrBattle->DefeatTeleport = 1;
            VyrBattle->DefeatMap = kDemoGroveMap;
            VyrBattle->DefeatX = 3;
            VyrBattle->DefeatY = 4;
            VyrBattle->DefeatFacing = 2;
            VyrBattle->DefeatCommonEvent = kDemoTimesTwelve;
        }, c.Black);
        EXPECT_EQ(after.Scene, c.Scene);
        EXPECT_EQ(after.Result, c.Result);
        const bool onMap = c.Scene == TVyrgSystem::sceneMap;
        EXPECT_EQ(after.Battles, onMap ? 1 : 0);
        EXPECT_EQ(after.Victories, c.Victories);
        EXPECT_EQ(after.Escapes, c.Escapes);
        EXPECT_EQ(after.Defeats, c.Defeats);
        EXPECT_EQ(after.MapId == kDemoGroveMap && after.X == 3 && after.Y == 4, c.Teleported);
        EXPECT_EQ(after.CommonEvent, c.Teleported) << "the defeat's common event";
        if (onMap) {
            EXPECT_EQ(after.Music, "Dawn");
            EXPECT_EQ(after.Brightness > 0, !c.Black);
        }
        const bool shown = c.Result == brVictory || c.Result == brDefeat;
        ASSERT_EQ(after.Lines.empty(), !shown) << (after.Lines.empty() ? "" : after.Lines[0]);
        if (c.Result == brDefeat) {
            EXPECT_EQ(after.Lines, std::vector<std::string>{"The party has fallen."});
        }
    }
}

// Under the defeat's line each fallen hero (Aren, and Mira brought in for
// it) lies where he stands: the screen
// there holds a cell of his set's dead pose (set pose 4) as his sheet draws
// it, and not his standing pose.
TEST_F(BattleEnds, TheFallenPartyLiesDeadUnderTheDefeatLine) {
    struct TSeen {
        std::string Name;
        double Dead = 0, Standing = 1;
    };
    std::vector<TSeen> seen;
    const TAfter after = Fight(TOutcome::Fall, [] { VyrgPartyInfo->AddMember(kDemoMira); }, false, nullptr, [&] {
        const bool fallen = VyrMessageWindow->LineCount() > 0 && VyrMessageWindow->Lines[0] == "The party has fallen.";
        if (!seen.empty() || !fallen) return;
        const TPresentedBoard& board = h->Presented().back();
        const TScreenPixel screen = [&](int32_t x, int32_t y) -> int32_t {
            return x < 0 || y < 0 || x >= board.Width || y >= board.Height ? -1 : board.At(x, y);
        };
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i) {
            const TVyrgPlayerItem& hero = *VyrgPartyInfo->GetMember(i);
            const TVyrAnimation2Item& set = VyrAnimation2->FindByID(hero.GetBattlerSet());
            auto match = [&](int32_t setPose) {
                const TVyrBattleMyCharacterItem& pose = set.Poses.GetItem(setPose);
                TBitmap sheet;
                LoadImageFile(sheet, FindAssetFile(pose.Sheet, "BattleCharSet", ImageExtensions));
                return PoseCellMatch(sheet, pose.Row, hero.Side != 0, hero.X, hero.Y, screen);
            };
            seen.push_back({"hero " + std::to_string(hero.Id), match(4), match(0)});
        }
    });
    EXPECT_EQ(after.Lines, std::vector<std::string>{"The party has fallen."});
    ASSERT_EQ(seen.size(), 2u) << "the defeat's line was not seen with the whole party";
    for (const TSeen& hero : seen) {
        EXPECT_GT(hero.Dead, 0.95) << hero.Name;
        EXPECT_LT(hero.Standing, 0.5) << hero.Name;
    }
}

// F9 in a battle opens the switch editor in a loop of the battle's own;
// leaving it goes back to the battle, which then plays to its end.
TEST_F(BattleEnds, TheEditorOpensInsideABattleAndHandsBack) {
    constexpr int kF9 = 0x78;
    int64_t pressedAt = -1, leftAt = -1;
    int32_t editorFrames = 0;
    const TAfter after = Fight(TOutcome::Win, nullptr, false, [&](int64_t f) {
        const uint8_t scene = VyrgSystem->SceneId;
        if (pressedAt < 0) {
            if (scene == TVyrgSystem::sceneBattle && VyrBattleScene->Started && VyrBattleScene->SubState == 0) {
                pressedAt = f;
                h->Press(kF9);
            }
            return false;
        }
        if (scene == TVyrgSystem::sceneDebug) {
            ++editorFrames;
            if (editorFrames == 1) h->Release(kF9);
            if (f > pressedAt + 20 && f % 8 == 0) h->Press(vk::Escape);
            if (f > pressedAt + 20 && f % 8 == 2) h->Release(vk::Escape);
            return false;
        }
        if (leftAt < 0 && editorFrames > 0) {
            leftAt = f;
            h->Release(vk::Escape);
        }
        return leftAt >= 0 && scene == TVyrgSystem::sceneBattle;
    });
    EXPECT_GT(editorFrames, 5);
    EXPECT_GT(leftAt, pressedAt);
    EXPECT_EQ(after.Scene, TVyrgSystem::sceneMap);
    EXPECT_EQ(after.Result, brVictory);
}

// Victory: the line, the experience and the gold of the three enemies, then
// every standing member gains the experience and the party the gold.
TEST_F(BattleEnds, VictoryShowsTheRewardsAndGivesThem) {
    int32_t goldBefore = 0, expBefore = 0;
    const TAfter after = Fight(TOutcome::Win, [&] {
        goldBefore = VyrgPartyInfo->Gold;
        expBefore = VyrgPartyInfo->GetMember(0)->Exp;
    });
    ASSERT_EQ(after.Lines.size(), 3u);
    EXPECT_EQ(after.Lines[0], std::string(kDemoVictoryText) + "\\|");
    EXPECT_EQ(after.Lines[1], "15\x01" "EXP gained.\\.");
    EXPECT_EQ(after.Lines[2], "Found\x01" "9G.\\.");
    EXPECT_EQ(after.Gold, goldBefore + 9);
    EXPECT_EQ(after.LeaderExp, expBefore + 15);
}

// Experience enough for a level: the level-up lines follow the rewards; an
// enemy without experience or gold leaves only the victory line.
TEST_F(BattleEnds, VictoryShowsTheLevelUpsAfterTheRewardsAndNoEmptyAmounts) {
    TAfter after = Fight(TOutcome::Win, [&] {
        for (int32_t i = 0; i < VyrMonster->Count(); ++i) VyrMonster->ItemAt(i)->Experience = 400;
    });
    ASSERT_GE(after.Lines.size(), 4u);
    EXPECT_EQ(after.Lines[1], "1200\x01" "EXP gained.\\.");
    EXPECT_EQ(after.Lines[3].rfind("Aren  Level", 0), 0u) << after.Lines[3];
    EXPECT_NE(after.Lines[3].find("reached."), std::string::npos) << after.Lines[3];
    after = Fight(TOutcome::Win, [&] {
        for (int32_t i = 0; i < VyrMonster->Count(); ++i) VyrMonster->ItemAt(i)->Experience = VyrMonster->ItemAt(i)->Gold = 0;
    });
    EXPECT_EQ(after.Lines, std::vector<std::string>{std::string(kDemoVictoryText) + "\\|"});
}

// A player's way: in the thicket the party walks to and fro with a fixed
// seed until the troop in its grass attacks; Auto fights the battle for the
// party and wins it.
TEST_F(BattleEnds, TheThicketsEncounterIsWonByAuto) {
    ::setenv("VORN_SEED", "7", 1);
    bool walking = false, fought = false;
    int64_t battleAt = -1, commandedAt = -1, backAt = -1;
    int32_t victories = -1;
    int key = vk::Right;
    auto hook = [&](int64_t f) {
        if (f > kOpenAt + 6000) h->RequestClose();
        NewGameQuietly(f);
        const uint8_t scene = VyrgSystem->SceneId;
        if (f == kOpenAt) {
            VyrFieldScene->RequestTeleport(kDemoThicketMap, 5, kDemoThicketY, 2);
            walking = true;
        }
        if (walking && scene == TVyrgSystem::sceneMap && battleAt < 0) {
            // Five tiles each way, on the grass between the road and the trees.
            if (VyrgParty->MapId == kDemoThicketMap && (VyrgParty->X >= 12 || VyrgParty->X <= 4)) {
                h->Release(key);
                key = VyrgParty->X >= 12 ? vk::Left : vk::Right;
            }
            h->Press(key);
            return;
        }
        if (scene == TVyrgSystem::sceneBattle && battleAt < 0) {
            h->Release(key);
            battleAt = f;
        }
        if (battleAt < 0) return;
        // The party commands: down to Auto, then the decision.
        if (scene == TVyrgSystem::sceneBattle && commandedAt < 0 && VyrBattleScene->Started &&
            VyrBattleScene->SubState == TVyrBattleScene::ssPartyCommand && VyrBattleScene->PartyCommandWindow.InputEnabled) {
            commandedAt = f;
            h->Press(vk::Down);
        }
        if (commandedAt >= 0 && f == commandedAt + 2) h->Release(vk::Down);
        if (commandedAt >= 0 && f == commandedAt + 4) h->Press(vk::Return);
        if (commandedAt >= 0 && f == commandedAt + 6) h->Release(vk::Return);
        if (scene == TVyrgSystem::sceneBattle && VyrBattleScene->AutoBattle) fought = true;
        // The messages of the victory.
        if (fought && VyrBattleScene->EndState == 2) {
            if (f % 8 == 0) h->Press(vk::Return);
            if (f % 8 == 2) h->Release(vk::Return);
        }
        if (fought && backAt < 0 && scene == TVyrgSystem::sceneMap) {
            backAt = f;
            h->Release(vk::Return);
            victories = VyrgPartyInfo->Victories;
        }
        if (backAt >= 0 && f == backAt + 5) h->RequestClose();
    };
    EXPECT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
    ::unsetenv("VORN_SEED");
    EXPECT_GT(battleAt, kOpenAt) << "no encounter";
    EXPECT_TRUE(fought) << "Auto was never chosen";
    EXPECT_GT(backAt, battleAt) << "the battle never ended";
    EXPECT_EQ(victories, 1);
}

// The battle test ends in game over after 30 more frames, whatever the
// result, without counting the battle; the program then ends by itself.
TEST_F(BattleEnds, TheBattleTestEndsInGameOverAfterThirtyFrames) {
    for (const TOutcome outcome : {TOutcome::Leave, TOutcome::Timer}) {
        bool forced = false;
        int64_t endedAt = -1, last = -1;
        uint8_t next = 99;
        int32_t battles = -1;
        auto hook = [&](int64_t f) {
            last = f;
            if (!forced && VyrBattleScene->Started && VyrBattleScene->EndState == 0) {
                forced = true;
                BringAbout(outcome);
            }
            if (endedAt < 0 && VyrBattleScene->EndState == 3) endedAt = f;
            if (f > 3000) h->RequestClose();
        };
        // The scene the battle handed over to, seen after the battle's update.
        GameMainSceneHook = [&](uint8_t) {
            next = VyrgSystem->SceneId;
            battles = VyrgPartyInfo->Battles;
        };
        EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", std::to_string(kDemoTroop), "0", "0", "0"}, hook), 0);
        GameMainSceneHook = nullptr;
        EXPECT_TRUE(forced);
        EXPECT_EQ(next, TVyrgSystem::sceneGameOver);
        EXPECT_EQ(battles, 0);
        // The wait's 30 frames: the last boundary is its 30th.
        EXPECT_EQ(last - endedAt, 29);
        EXPECT_LT(last, 3000);
    }
}

}  // namespace
