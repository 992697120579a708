// The party walker played from the keys: which events start by stepping,
// bumping and deciding (across counters), random encounters against a
// seeded generator, the map tree's inherited settings, test-play phasing,
// re-centring on the same map, and a load that keeps the panned view.
#include <gtest/gtest.h>

#include <iterator>

#include "PartyWorld.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "support/RecordIO.h"

namespace {

class PartyByKeys : public PartyWorldTest {};

// How the party meets the event: it stands at (2, 5) facing right.
enum TApproach { apStepOnto, apBump, apDecide, apDecideHere };

struct TriggerCase {
    const char* Name;
    uint8_t Layer, Trigger;
    TApproach Approach;
    int32_t Counters;  // counter tiles between the party and the event
    bool Starts;
};

// Each case has a row of its own on one map, its event setting variable
// case + 1 when it runs.
TEST_F(PartyByKeys, TriggerMatrix) {
    const TriggerCase cases[] = {
        {"step onto a touch event below", 0, 1, apStepOnto, 0, true},
        {"step onto an event-touch event below", 0, 2, apStepOnto, 0, true},
        {"step onto an action event below", 0, 0, apStepOnto, 0, false},
        {"bump a touch event", 1, 1, apBump, 0, true},
        {"bump an event-touch event", 1, 2, apBump, 0, true},
        {"bump an action event", 1, 0, apBump, 0, false},
        {"decide at an action event", 1, 0, apDecide, 0, true},
        {"decide at a touch event", 1, 1, apDecide, 0, true},
        {"decide across one counter", 1, 0, apDecide, 1, true},
        {"decide across three counters", 1, 0, apDecide, 3, true},
        {"decide across four counters", 1, 0, apDecide, 4, false},
        {"touch is not carried across a counter", 1, 1, apDecide, 1, false},
        {"decide on an action event below", 0, 0, apDecideHere, 0, true},
        {"decide on an action event above", 2, 0, apDecideHere, 0, true},
        {"step onto a touch event above", 2, 1, apStepOnto, 0, true},
    };
    const int32_t n = static_cast<int32_t>(std::size(cases));
    NewMap(12, 2 * n + 1);
    for (int32_t i = 0; i < n; ++i) {
        const TriggerCase& c = cases[i];
        const int32_t y = 2 * i + 1;
        Paint(3, y, c.Counters, 1, kCounterTile);
        TVyrEventPageItem& page = AddMapEvent(*file, i + 1, c.Approach == apDecideHere ? 2 : 3 + c.Counters, y);
        page.Layer = c.Layer;
        page.Trigger = c.Trigger;
        TScriptWriter().Var(i + 1, TScriptWriter::opSet, 7).WriteTo(page);
    }
    Enter(2, 1);
    for (int32_t i = 0; i < n; ++i) {
        const TriggerCase& c = cases[i];
        SCOPED_TRACE(c.Name);
        VyrgParty->MoveTo(1, 2, 2 * i + 1);
        VyrgParty->MoveDirection = VyrgParty->SpriteDirection = 1;
        if (c.Approach == apStepOnto || c.Approach == apBump)
            Walk(vk::Right);
        else
            Tap('Z');
        Frames(3);
        EXPECT_EQ(VyrgSystem->GetVariable(i + 1), c.Starts ? 7 : 0);
        EXPECT_EQ(VyrgParty->X, c.Approach == apStepOnto ? 3 : 2);
    }
}

// Two events started by the same key press run one after the other in list
// order.
TEST_F(PartyByKeys, EventsStartedTogetherRunInListOrder) {
    NewMap(12, 10);
    TVyrEventPageItem& ahead = AddMapEvent(*file, 1, 3, 5);
    ahead.Layer = 1;
    Records(ahead, 1);
    TVyrEventPageItem& here = AddMapEvent(*file, 2, 2, 5);
    here.Layer = 0;
    Records(here, 2);
    Enter(2, 5);
    VyrgParty->MoveDirection = VyrgParty->SpriteDirection = 1;
    Tap('Z');
    Frames(4);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 12);
}

// An event-touch event under the party starts on every standing frame; a
// touch event there only when a step ends on it.
TEST_F(PartyByKeys, EventTouchBelowRepeatsWhileTouchWaitsForAStep) {
    NewMap(12, 10);
    TVyrEventPageItem& touching = AddMapEvent(*file, 1, 2, 5);
    touching.Layer = 0;
    touching.Trigger = 2;
    Records(touching, 1);
    TVyrEventPageItem& touched = AddMapEvent(*file, 2, 2, 5);
    touched.Layer = 0;
    touched.Trigger = 1;
    TScriptWriter().Var(2, TScriptWriter::opAdd, 1).WriteTo(touched);
    Enter(2, 5);
    Frames(6);
    EXPECT_GE(VyrgSystem->GetVariable(1), 11);
    EXPECT_EQ(VyrgSystem->GetVariable(2), 0);
}

struct EncounterCase {
    int32_t StepsBefore, Rate, Weight, RandomValue;
    bool Encounters;
};

// The probability per step is weight/100 * 1/rate * factor: with rate 25 and
// weight 100 the first step has 1/400 (163.84 of 65536) and from 4500 steps
// on 0.64 (41943.04 of 65536).
TEST_F(PartyByKeys, EncounterTable) {
    const EncounterCase cases[] = {
        {0, 25, 100, 163, true},    {0, 25, 100, 164, false},    {4400, 25, 100, 41943, true},
        {4400, 25, 100, 41944, false}, {400, 25, 100, 327, true}, {400, 25, 100, 328, false},
        {2400, 25, 50, 655, true}, {2400, 25, 50, 656, false},
        // 20r is past 32 bits: the lowest band, 1/16, gives 682.67 of 65536.
        {0, 120000000, 2000000000, 682, true}, {0, 120000000, 2000000000, 683, false},
    };
    NewMap(10, 10);
    Enter(5, 5);
    for (const EncounterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.StepsBefore << " " << c.Rate << " " << c.RandomValue);
        VyrGround->FindByID(kGrassTerrain).EncounterWeight = c.Weight;
        VyrgMap->SetEncounterRate(c.Rate);
        VyrgParty->EncounterSteps = c.StepsBefore;
        VyrgParty->EncounterPending = 0;
        NextRandomIs(65536, c.RandomValue);
        VyrgParty->CheckEncounter();
        EXPECT_EQ(VyrgParty->EncounterPending, c.Encounters ? 1 : 0);
        EXPECT_EQ(VyrgParty->EncounterSteps, c.Encounters ? 0 : c.StepsBefore + c.Weight);
    }
    VyrgMap->SetEncounterRate(0);
    VyrgParty->EncounterSteps = 0;
    NextRandomIs(65536, 0);
    VyrgParty->CheckEncounter();
    EXPECT_EQ(VyrgParty->EncounterSteps, 0);  // rate 0: no weight counted
}

// The candidates are the map's groups and those of the areas the party stands
// in (right and bottom edges outside), on the party's terrain; the battle
// starts in the next standing frame with the random encounter's set-up.
TEST_F(PartyByKeys, ARandomBattleDrawsFromTheMapAndTheAreasItStandsIn) {
    TVyrDataBase::ResetTable(*builder.DataBase.MonGroup, 4);
    builder.DataBase.MonGroup->ItemAt(3)->SetTerrainCount(1);
    builder.DataBase.MonGroup->ItemAt(3)->TerrainSet[0] = 0;  // not on grass
    NewMap(12, 10);
    builder.MapTree.FindByID(1).Encounters.GetOrCreate(1)->MonsterGroup = 1;
    builder.MapTree.FindByID(1).Encounters.GetOrCreate(2)->MonsterGroup = 4;
    TVyrMapTreeItem& area = AddMapTreeRow(builder.MapTree, 2, "Glade", 1);
    area.RowType = 2;
    area.AreaRect = {2, 2, 6, 6};
    area.Encounters.GetOrCreate(1)->MonsterGroup = 2;
    area.Encounters.GetOrCreate(2)->MonsterGroup = 3;
    Enter(5, 5);

    struct {
        int32_t X, Y, Draw, Troop;
    } spots[] = {{5, 5, 1, 2}, {5, 5, 2, 3}, {5, 5, 0, 1}, {6, 5, 1, 1}, {5, 6, 1, 1}, {2, 2, 2, 3}};
    for (const auto& s : spots) {
        SCOPED_TRACE(testing::Message() << s.X << "," << s.Y << " draw " << s.Draw);
        VyrgParty->SetPosition(1, s.X, s.Y);
        battle.TroopId = 0;
        const int32_t candidates = s.X < 6 && s.Y < 6 ? 3 : 1;
        NextRandomIs(candidates, s.Draw < candidates ? s.Draw : 0);
        VyrgParty->StartRandomBattle();
        EXPECT_EQ(battle.TroopId, s.Troop);
    }
    EXPECT_EQ(port.Battles, 6);
    EXPECT_EQ(battle.BackdropName, "Field");
    EXPECT_EQ(battle.TerrainId, kGrassTerrain);
    EXPECT_TRUE(battle.EscapeAllowed);
    EXPECT_FALSE(battle.DefeatContinues);

    VyrgParty->SetPosition(1, 5, 5);
    VyrgParty->EncounterPending = 1;
    Frame();
    EXPECT_EQ(port.Battles, 7);
    EXPECT_EQ(VyrgParty->EncounterPending, 0);
    ExpectLookupMessage(
        [] {
            VyrMapTree->FindByID(1).Encounters.GetOrCreate(3)->MonsterGroup = 9;
            VyrgParty->StartRandomBattle();
        },
        "Event script referenced a monster group that does not exist.");
}

// Settings come down three levels of the tree; a parent cycle ends the walk
// and leaves the music playing, everything allowed and the terrain's backdrop.
TEST_F(PartyByKeys, MapTreeSettingsAreInheritedAndACycleEnds) {
    NewMap(10, 10);
    TVyrMapTreeItem& top = builder.MapTree.FindByID(1);
    top.TeleportPermission = 2;
    top.BackdropMode = 2;
    top.BackdropName = "Cliffs";
    top.MusicMode = 2;
    top.Music.Name = "Theme";
    for (int32_t id : {2, 3}) {
        builder.AddMap(id, "Level", id - 1, 10, 10).TileSetId = 1;
    }
    builder.MapTree.FindByID(3).EscapePermission = 2;
    for (int32_t id : {4, 5}) builder.AddMap(id, "Loop", id == 4 ? 5 : 4, 10, 10).TileSetId = 1;
    auto& lost = builder.Maps[6];  // a map file the tree does not list
    lost = std::make_unique<TVyrMap>();
    lost->Clear();
    SetMapSize(*lost, 10, 10);
    lost->TileSetId = 1;
    Enter(1, 1);
    VyrgParty->MoveTo(3, 1, 1);
    EXPECT_EQ(VyrgSystem->TeleportAllowed, 0);
    EXPECT_EQ(VyrgSystem->EscapeAllowed, 0);
    EXPECT_EQ(VyrgSystem->SaveAllowed, 1);
    EXPECT_EQ(VyrgSystem->BattleBackgroundName, "Cliffs");
    EXPECT_EQ(VyrgSystem->CurrentMusic.Name, "Theme");

    VyrgSystem->CurrentMusic.Name = "Playing";
    VyrgParty->MoveTo(4, 1, 1);
    EXPECT_EQ(VyrgSystem->CurrentMusic.Name, "Playing");
    EXPECT_EQ(VyrgSystem->TeleportAllowed, 1);
    EXPECT_EQ(VyrgSystem->EscapeAllowed, 1);
    EXPECT_EQ(VyrgSystem->BattleBackgroundName, "");
    ExpectLookupMessage([] { VyrgParty->MoveTo(6, 1, 1); }, "Event script referenced a map that does not exist.");
}

// Ctrl in a test play walks through walls and events and suppresses
// encounters; without test play it does nothing.
TEST_F(PartyByKeys, TestPlayCtrlPhasesOnlyWhileTheStepIsTaken) {
    NewMap(10, 10);
    Paint(6, 5, 1, 1, kRockTile);
    Enter(5, 5);
    VyrgMap->SetEncounterRate(1);
    headless->Press(vk::Control);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 5);  // not a test play
    TestPlayMode = true;
    NextRandomIs(65536, 0);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 6);
    EXPECT_EQ(VyrgParty->Phasing, 0);
    EXPECT_EQ(VyrgParty->EncounterSteps, 0);
    EXPECT_EQ(VyrgParty->EncounterPending, 0);
    headless->Release(vk::Control);
    Walk(vk::Left);
    EXPECT_EQ(VyrgParty->X, 6);  // the rock holds it again
    TestPlayMode = false;
}

// The same map re-centres the view without entering it again; a load keeps
// the pan it read and a stored pan speed of 0 becomes 1.
TEST_F(PartyByKeys, SameMapRecentresAndALoadKeepsThePannedView) {
    NewMap(40, 30);
    Enter(20, 15);
    VyrgParty->PanScreen(1, 5, 5);
    EXPECT_EQ(VyrgParty->PanFramesLeft(), 20);
    Frames(20);
    EXPECT_EQ(VyrgParty->PanX, TVyrgParty::kPanX - 1280);
    const int32_t scrollX = VyrgMap->ScrollX;
    EXPECT_EQ(scrollX, 20 * 256 - TVyrgParty::kPanX + 1280);

    std::vector<uint8_t> party = SaveBytes(*VyrgParty);
    std::vector<uint8_t> map = SaveBytes(*VyrgMap);
    VyrgParty->Clear();
    VyrgMap->Clear();
    LoadBytes(*VyrgParty, party);
    LoadBytes(*VyrgMap, map);
    EXPECT_EQ(VyrgParty->PanX, TVyrgParty::kPanX - 1280);
    EXPECT_EQ(VyrgParty->PanTargetX, TVyrgParty::kPanX - 1280);
    EXPECT_EQ(VyrgMap->ScrollX, scrollX);
    Walk(vk::Right);
    EXPECT_EQ(VyrgMap->ScrollX, scrollX + 256);  // still following, off-centre as panned

    VyrgParty->MoveTo(1, 10, 10);
    EXPECT_EQ(VyrgMap->ScrollX, 10 * 256 - VyrgParty->PanX);

    VyrgParty->PanSpeed = 0;
    party = SaveBytes(*VyrgParty);
    LoadBytes(*VyrgParty, party);
    EXPECT_EQ(VyrgParty->PanSpeed, 1);
}

// A damaging terrain flashes the screen red as the step starts; a healing
// one flashes nothing.
TEST_F(PartyByKeys, TerrainDamageFlashesOncePerMemberHurt) {
    builder.DataBase.System->PartyCount = 1;
    builder.DataBase.System->Party = {1, 0};
    NewMap(10, 10);
    Paint(6, 5, 1, 1, 5001);  // lower tile kind 19
    Paint(4, 5, 1, 1, 5002);  // kind 20
    Tileset().Terrains[19] = 2;
    Tileset().Terrains[20] = 3;
    VyrGround->FindByID(2).StepDamage = 5;
    VyrGround->FindByID(3).StepDamage = -5;
    VyrGround->FindByID(3).BoatPassable = 0;
    Tileset().LowerPassages[20] = 15;
    Enter(5, 5);
    ASSERT_EQ(VyrgPartyInfo->MemberCount(), 1);
    headless->Press(vk::Right);
    Frame();
    headless->Release(vk::Right);
    EXPECT_EQ(VyrgParty->X, 6);
    EXPECT_EQ(VyrgScreen->FlashRed, 31);
    EXPECT_EQ(VyrgScreen->FlashGreen, 10);
    EXPECT_EQ(VyrgScreen->FlashFrames, 6);
    EXPECT_EQ(VyrgScreen->FlashLevelValue, 20);
    Frames(30);
    VyrgScreen->FlashRed = 0;
    Walk(vk::Left);
    Walk(vk::Left);
    EXPECT_EQ(VyrgParty->X, 4);
    EXPECT_EQ(VyrgScreen->FlashRed, 0);
}

}  // namespace

