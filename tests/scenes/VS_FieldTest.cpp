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
#include "VORN_RT/data/VD_Event.h"
#include "VORN_RT/data/VD_Map.h"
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
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "support/ScriptedRun.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

class FieldScene : public GameMainRun {
protected:
    // Runs the demo until frame At, quiets the welcome and the sage (their
    // switches on, the map interpreter emptied), then runs Act there; the window closes at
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
            NewGameQuietly(f);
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

constexpr int64_t kAt = demo_path::kHiddenOnStartMap + 39;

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
            TVyrgNoBattle context;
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

// Which walkers each draw list holds, in order: three demo events placed
// around the party (offsets in tiles), the boat and the airship.
TEST_F(FieldScene, DrawOrderByLayerRowPartyAndColumn) {
    struct TPlace {
        bool Shown;
        int32_t Dx, Dy;
        uint8_t Layer;
    };
    constexpr TPlace kAway{false, 0, 0, 1};
    const struct {
        const char* Name;
        TPlace Villager, Guard, Crate, Boat, Airship;
        bool Aboard;
        const char* Lists[4];
    } cases[] = {
        {"one row: left to right, the party last", {true, 1, 0, 1}, {true, -1, 0, 1}, {true, 0, 0, 1}, kAway, kAway,
         false, {"", "guard crate villager party", "", ""}},
        {"rows from the top", {true, 0, 1, 1}, {true, 0, -1, 1}, {true, 2, -1, 1}, kAway, kAway, false,
         {"", "guard crate party villager", "", ""}},
        {"below and above the party", {true, 0, 1, 0}, {true, 0, -1, 2}, {true, -1, 1, 0}, kAway, kAway, false,
         {"crate villager", "party", "guard", ""}},
        {"a tie keeps the map's order", {true, 2, 0, 1}, {true, 2, 0, 1}, kAway, kAway, kAway, false,
         {"", "villager guard party", "", ""}},
        {"off the screen", {true, 30, 0, 1}, {true, 0, -20, 2}, kAway, kAway, kAway, false, {"", "party", "", ""}},
        {"vehicles with the party", kAway, kAway, kAway, {true, 1, 0, 1}, {true, -1, 0, 1}, false,
         {"", "airship boat party", "", ""}},
        {"aboard the airship: drawn last", {true, 0, 1, 2}, kAway, kAway, {true, 1, 0, 1}, {true, 0, 0, 1}, true,
         {"", "boat party", "villager", "airship"}},
    };
    RunAt(kAt, [&] {
        const int32_t px = VyrgParty->X, py = VyrgParty->Y;
        TVyrgCharacter* villager = &VyrgMap->Events->FindById(kDemoVillager);
        TVyrgCharacter* guard = &VyrgMap->Events->FindById(kDemoGuard);
        TVyrgCharacter* crate = &VyrgMap->Events->FindById(kDemoCrate);
        auto nameOf = [&](const TVyrgCharacter* w) -> std::string {
            if (w == VyrgParty) return "party";
            if (w == villager) return "villager";
            if (w == guard) return "guard";
            if (w == crate) return "crate";
            if (w == VyrgBoat) return "boat";
            if (w == VyrgAirship) return "airship";
            return "other";
        };
        auto place = [&](TVyrgCharacter& w, const TPlace& p) {
            w.X = p.Shown ? px + p.Dx : -100;
            w.Y = p.Shown ? py + p.Dy : -100;
            w.Layer = p.Layer;
            w.Remaining = 0;
            w.Jumping = 0;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            for (int32_t i = 0; i < VyrgMap->Events->Count(); ++i)
                if (TVyrgEventItem* e = VyrgMap->Events->ItemAt(i)) place(*e, kAway);
            place(*villager, c.Villager);
            place(*guard, c.Guard);
            place(*crate, c.Crate);
            place(*VyrgBoat, c.Boat);
            place(*VyrgAirship, c.Airship);
            VyrgParty->Boarded = c.Aboard ? 1 : 0;
            VyrgParty->VehicleKind = c.Aboard ? 3 : 0;
            VyrFieldScene->Draw();
            for (int32_t l = 0; l < 4; ++l) {
                std::string names;
                for (const TVyrgCharacter* w : VyrFieldScene->DrawList(l)) names += (names.empty() ? "" : " ") + nameOf(w);
                EXPECT_EQ(names, c.Lists[l]) << "list " << l;
            }
        }
        VyrgParty->Boarded = 0;
        VyrgParty->VehicleKind = 0;
    });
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

// With inn music playing the rest waits for it: until it has looped once,
// or 600 frames for a tune that does not loop in time. Then the music that
// played before comes back.
TEST_F(FieldScene, TheInnWaitsForItsMusicToLoopOrSixHundredFrames) {
    // One note two seconds long at the default tempo, so that the tune loops
    // within the wait; the fades around it take less than 100 frames.
    fixtures::Save(game + "Music/Lullaby.mid",
                   fixtures::TMidiBuilder().Track({{0, {0x90, 60, 90}}, {1920, {0x80, 60, 0}}}).Build());
    const struct {
        const char* Tune;
        int32_t AtLeast, Below;
    } cases[] = {
        {"Lullaby", 120, 600},  // loops after two seconds
        {"Dawn", 600, 700},     // forty seconds long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tune);
        std::string after;
        RunAt(kAt, [&] {
            TVyrMusic tune;
            tune.Name = "Elsewhere";  // no such file: silent, but the current music
            VyrgSystem->PlayMusic(tune, false);
            tune.Name = c.Tune;
            VyrgSystem->SetInnMusic(tune);
            VyrFieldScene->RestAtInn();
            after = VyrgSystem->CurrentMusic.Name;
        });
        EXPECT_GE(nested, c.AtLeast);
        EXPECT_LT(nested, c.Below);
        EXPECT_EQ(after, "Elsewhere");
    }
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

// In the map scene's own frame, a map event's parallel process moves the boat
// the party rides to the grove: the party is there at once, and the rest of
// the sign's list runs no more.
TEST_F(FieldScene, AnEventsProcessTakesTheRiddenBoatToAnotherMapInTheScenesFrame) {
    RunAt(kAt, [&] {
        TVyrEventPageItem& page = *VyrMap->Events.Find(kDemoSign)->Pages.ItemAt(0);
        page.Trigger = TVyrgEventItem::trParallel;
        W().Line(10850, {0, 0, kDemoGroveMap, 4, 4}).Var(7, W::opSet, 1).WriteTo(page);
        VyrgParty->VehicleKind = 1;
        VyrgParty->Boarded = 1;
        VyrgBoat->SetPosition(1, VyrgParty->X, VyrgParty->Y);
        VyrFieldScene->Update();
        EXPECT_EQ(VyrgParty->MapId, kDemoGroveMap);
        EXPECT_EQ(VyrgBoat->MapId, kDemoGroveMap);
        VyrgParty->LeaveVehicleNow();
        VyrFieldScene->Update();
        EXPECT_EQ(VyrgSystem->GetVariable(7), 0);
        EXPECT_EQ(VyrgParty->MapId, kDemoGroveMap);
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

// The waits the commands set, in frames: tenths of a second times 6,
// clamped, at least 1 where a wait is asked for.
TEST_F(FieldScene, CommandWaits) {
    using THandler = void (TVyrgBaseScripter::*)(TVyrgScriptData&, const TVyrEventScriptLine&);
    const struct {
        const char* Name;
        THandler Handler;
        std::vector<int32_t> Params;
        int32_t Wait;
    } cases[] = {
        {"wait 0", &TVyrgBaseScripter::Wait, {0}, 1},
        {"wait 15", &TVyrgBaseScripter::Wait, {15}, 90},
        {"wait huge", &TVyrgBaseScripter::Wait, {400000000}, 2147483647},
        {"tint at once with wait", &TVyrgBaseScripter::TintScreen, {50, 50, 50, 100, 0, 1}, 1},
        {"tint without wait", &TVyrgBaseScripter::TintScreen, {50, 50, 50, 100, 10, 0}, 0},
        {"flash once", &TVyrgBaseScripter::FlashScreen, {31, 31, 31, 31, 5, 1, 0}, 30},
        {"flash repeating ignores wait", &TVyrgBaseScripter::FlashScreen, {31, 31, 31, 31, 5, 1, 1}, 0},
        {"shake once", &TVyrgBaseScripter::ShakeScreen, {5, 5, 10, 1}, 60},
        {"shake repeating ignores wait", &TVyrgBaseScripter::ShakeScreen, {5, 5, 10, 1, 1}, 0},
        {"walker flash 1.5 s", &TVyrgBaseScripter::FlashCharacter, {10001, 31, 31, 31, 31, 15, 1}, 90},
        {"walker flash, negative", &TVyrgBaseScripter::FlashCharacter, {10001, 31, 31, 31, 31, -5, 1}, 1},
        {"picture move", &TVyrgBaseScripter::MovePicture, {1, 0, 10, 10, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 20, 1}, 120},
        {"pan already there", &TVyrgBaseScripter::PanScreen, {3, 0, 0, 4, 1}, 0},
    };
    RunAt(kAt, [&] {
        TVyrEventScriptList list;
        VyrgPicture->ById(1).Show(kDemoEmblemName, 0, 0, false, 100, 0, 0, true, 100, 100, 100, 100, 0, 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            VyrgScripter->StartScript(0, list);
            TVyrEventScriptLine line;
            line.SetParamCount(static_cast<int32_t>(c.Params.size()));
            for (size_t k = 0; k < c.Params.size(); ++k) line.SetParam(static_cast<int32_t>(k), c.Params[k]);
            (VyrgScripter->*c.Handler)(VyrgScripter->TopFrame(), line);
            EXPECT_EQ(VyrgScripter->WaitFrames, c.Wait);
        }
        EXPECT_EQ(VyrgScreen->ShakeFrames, TVyrgScreen::kContinuousShake);
    });
}

TEST_F(FieldScene, KeyInputReadsItsParametersByCount) {
    const struct {
        std::vector<int32_t> Params;
        uint8_t Directions, Digits, Shift, Down, Up, Measuring;
    } cases[] = {
        {{7, 0, 1, 1, 1}, 1, 0, 0, 0, 0, 0},
        {{7, 0, 1, 1, 1, 1, 0, 0, 1}, 1, 1, 0, 0, 0, 1},                           // 6 to 9: digits, time
        {{7, 0, 1, 1, 1, 1, 0, 1, 0, 1}, 0, 0, 1, 0, 1, 0},                        // 10: shift, singles
        {{7, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1}, 1, 1, 1, 0, 0, 0},            // 14, all four: the group
        {{7, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 1, 0, 0},
    };
    RunAt(kAt, [&] {
        TVyrEventScriptList list;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Params.size() << " parameters");
            VyrgScripter->StartScript(0, list);
            VyrgSystem->SetVariable(7, 55);
            TVyrEventScriptLine line;
            line.SetParamCount(static_cast<int32_t>(c.Params.size()));
            for (size_t k = 0; k < c.Params.size(); ++k) line.SetParam(static_cast<int32_t>(k), c.Params[k]);
            VyrgScripter->KeyInput(VyrgScripter->TopFrame(), line);
            EXPECT_EQ(VyrgScripter->KeyDirections, c.Directions);
            EXPECT_EQ(VyrgScripter->KeyDigits, c.Digits);
            EXPECT_EQ(VyrgScripter->KeyShift, c.Shift);
            EXPECT_EQ(VyrgScripter->KeyDown, c.Down);
            EXPECT_EQ(VyrgScripter->KeyUp, c.Up);
            EXPECT_EQ(VyrgScripter->MeasuringKeyTime, c.Measuring);
            EXPECT_EQ(VyrgScripter->WaitingForKey, 0);
            EXPECT_EQ(VyrgSystem->GetVariable(7), 0);  // no key held
        }
    });
}

TEST_F(FieldScene, PicturesRoutesAndMusic) {
    RunAt(kAt, [&] {
        TVyrEventScriptList list;
        VyrgScripter->StartScript(0, list);
        TVyrgScriptData& frame = VyrgScripter->TopFrame();
        // 15 parameters: the upper half's transparency for both; 16: its own.
        VyrgScripter->ShowPicture(frame, Line({2, 0, 50, 60, 0, 100, 30, 1, 100, 100, 100, 100, 0, 0, 70}, kDemoEmblemName));
        EXPECT_EQ(VyrgPicture->ById(2).LowerTransparency, 30);
        VyrgScripter->ShowPicture(frame,
                                  Line({2, 0, 50, 60, 0, 100, 30, 1, 100, 100, 100, 100, 0, 0, 70, 0}, kDemoEmblemName));
        EXPECT_EQ(VyrgPicture->ById(2).LowerTransparency, 70);
        // Ids the list does not hold do nothing.
        for (int32_t id : {0, 127, -1}) {
            VyrgScripter->ShowPicture(frame, Line({id, 0, 1, 1}, kDemoEmblemName));
            VyrgScripter->ErasePicture(frame, Line({id}));
        }
        // Route bytes keep their low 8 bits: 257 is a step right.
        VyrgScripter->SetMoveRoute(frame, Line({10001, 8, 0, 1, 257}));
        ASSERT_NE(VyrgParty->ForcedRoute, nullptr);
        EXPECT_EQ(VyrgParty->ForcedRoute->GetCommand(0).Code, 1);
        // The memorised music plays without its fade-in, and keeps it at 0.
        VyrgSystem->CurrentMusic.Name = "Dawn";
        VyrgSystem->CurrentMusic.FadeIn = 2000;
        VyrgScripter->MemorizeMusic(frame, Line({}));
        EXPECT_EQ(VyrgSystem->MemorizedMusic.FadeIn, 2000);
        VyrgScripter->PlayMemorizedMusic(frame, Line({}));
        EXPECT_EQ(VyrgSystem->MemorizedMusic.FadeIn, 0);
        EXPECT_EQ(VyrgSystem->CurrentMusic.Name, "Dawn");
        // A movie that is missing fails with its name, after the wave player is back.
        EXPECT_THROW(VyrgScripter->PlayMovie(frame, Line({0, 0, 0, 320, 240}, "Nowhere")), EVornError);
        VyrgScripter->PlaySound(frame, Line({100, 100, 50}, "(OFF)"));
    });
}

}  // namespace
