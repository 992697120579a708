#include "VORN_RT/game/VGD_Party.h"

#include <gtest/gtest.h>

#include "MapWorld.h"
#include "support/RecordIO.h"

namespace {

using PartyWalkerView = MapWorldTest;

TEST_F(PartyWalkerView, PanHeadsForItsTargetAndStopsAtTheMapEdge) {
    NewMap(40, 30);
    Enter(20, 15);
    TVyrgParty& p = *VyrgParty;
    p.PanScreen(1, 5, 5);  // right, 5 tiles, table value 64
    EXPECT_EQ(p.PanTargetX, TVyrgParty::kPanX - 1280);
    EXPECT_EQ(p.PanFramesLeft(), 20);
    const int32_t scroll = VyrgMap->ScrollX;
    Frames(20);
    EXPECT_EQ(p.PanX, p.PanTargetX);
    EXPECT_EQ(VyrgMap->ScrollX, scroll + 1280);
    EXPECT_EQ(p.PanFramesLeft(), 0);
    p.ResetPan(6);
    Frames(10);
    EXPECT_EQ(p.PanX, TVyrgParty::kPanX);
    EXPECT_EQ(VyrgMap->ScrollX, scroll);
    // Up from the top rows: the view cannot move, the pan stays put.
    p.MoveTo(1, 20, 7);
    ASSERT_EQ(VyrgMap->ScrollY, 0);
    p.PanScreen(0, 3, 4);
    Frames(30);
    EXPECT_EQ(p.PanY, TVyrgParty::kPanY);
    EXPECT_GT(p.PanFramesLeft(), 0);
}

TEST_F(PartyWalkerView, MovingOnTheSameMapRecentresWithoutReentering) {
    NewMap(40, 30);
    AddMapEvent(*file, 1, 2, 2);
    Enter(20, 15);
    Event(1).Transparency = 6;
    VyrgParty->MoveTo(1, 25, 20);
    EXPECT_EQ(Event(1).Transparency, 6);  // the events were not rebuilt
    EXPECT_EQ(VyrgMap->ScrollX, 25 * 256 - TVyrgParty::kPanX);
    EXPECT_EQ(VyrgMap->ScrollY, 20 * 256 - TVyrgParty::kPanY);
    EXPECT_EQ(VyrgParty->Remaining, 0);
}

// The view follows the party's steps while the party stands at its pan place.
TEST_F(PartyWalkerView, TheViewFollowsStepsAndJumps) {
    NewMap(40, 30);
    Enter(20, 15);
    TVyrgParty& p = *VyrgParty;
    const int32_t sx = VyrgMap->ScrollX, sy = VyrgMap->ScrollY;
    p.Move(1);
    FramesToLand(p);
    EXPECT_EQ(VyrgMap->ScrollX, sx + 256);
    p.Jump(p.X - 2, p.Y + 1);
    FramesToLand(p);
    EXPECT_EQ(VyrgMap->ScrollX, sx - 256);
    EXPECT_EQ(VyrgMap->ScrollY, sy + 256);
    EXPECT_EQ(p.ScreenX(), 144 + 8);
    EXPECT_EQ(p.ScreenY(), 112 + 16);
    p.ViewFollows = 0;
    p.Move(2);
    FramesToLand(p);
    EXPECT_EQ(VyrgMap->ScrollY, sy + 256);
}

// Saving stamps the save counters that decide whether the map's events and
// interpreter may be restored; loading enters the saved map.
TEST_F(PartyWalkerView, SavingStampsTheCountersAndLoadingEntersTheMap) {
    NewMap(10, 10);
    file->SaveCounter = 9;
    Enter(3, 4);
    builder.DataBase.System->SaveCounter = 4;
    const auto bytes = SaveBytes(*VyrgParty);
    EXPECT_EQ(VyrgParty->MapSaveCount, 9);
    EXPECT_EQ(VyrgParty->DataBaseSaveCount, 4);
    VyrgParty->Clear();
    VyrgMap->ScrollX = 777;
    LoadBytes(*VyrgParty, bytes);
    EXPECT_EQ(VyrgParty->MapId, 1);
    EXPECT_EQ(VyrgParty->X, 3);
    EXPECT_EQ(VyrgParty->Speed, 4);
    EXPECT_EQ(VyrgMap->ScrollX, 0);  // entered afresh
    EXPECT_TRUE(VyrgMap->SaveCountsMatch());
    // The pan read stays (entering the map does not centre it again); a pan
    // speed of 0 would never arrive.
    VyrgParty->PanSpeed = 0;
    VyrgParty->PanX = 100;
    LoadBytes(*VyrgParty, SaveBytes(*VyrgParty));
    EXPECT_EQ(VyrgParty->PanX, 100);
    EXPECT_EQ(VyrgParty->PanSpeed, 1);
}

TEST_F(PartyWalkerView, TheGraphicIsTheLeadersOrNone) {
    NewMap(10, 10);
    builder.DataBase.Player->ItemAt(0)->CharSheet = "Heroes";
    builder.DataBase.Player->ItemAt(0)->CharIndex = 5;
    Enter(3, 4);
    session->Save->ResetAll();
    VyrgParty->RefreshGraphic();
    EXPECT_EQ(VyrgParty->GraphicName, "Heroes");
    EXPECT_EQ(VyrgParty->GraphicIndex, 5);
    VyrgPartyInfo->RemoveMember(VyrgPartyInfo->MemberId(0));
    VyrgParty->RefreshGraphic();
    EXPECT_EQ(VyrgParty->GraphicName, "");
    EXPECT_EQ(VyrgParty->GraphicIndex, 0);
    EXPECT_EQ(VyrgParty->Transparency, 0);
}

}  // namespace
