#include "VORN_RT/game/VGD_Event.h"

#include <gtest/gtest.h>

#include "MapWorld.h"
#include "VORN_RT/platform/core/Random.h"
#include "support/RecordIO.h"

namespace {

using MapEvent = MapWorldTest;

// Page conditions, one flag at a time, against the game state now.
TEST_F(MapEvent, PageConditionTable) {
    NewMap(10, 10);
    Enter(0, 0);
    VyrgSystem->SetSwitch(3, 1);
    VyrgSystem->SetVariable(4, 10);
    VyrgPartyInfo->GainItem(1, 1);
    VyrgPartyInfo->SetTimer(0, 30);  // 30 s shown
    struct Case {
        uint8_t Flags;
        int32_t Value;  // switch id, variable value, item, hero, or timer seconds
        int32_t Op;
        bool Holds;
    } cases[] = {
        {0, 0, 0, true},      {0x01, 3, 0, true},   {0x01, 2, 0, false}, {0x02, 3, 0, true},  {0x02, 9, 0, false},
        {0x04, 10, 0, true},  {0x04, 11, 0, false}, {0x04, 10, 1, true}, {0x04, 11, 1, false}, {0x04, 9, 2, false},
        {0x04, 10, 2, true},  {0x04, 9, 3, true},   {0x04, 10, 3, false}, {0x04, 11, 4, true}, {0x04, 10, 4, false},
        {0x04, 10, 5, false}, {0x04, 3, 5, true},   {0x04, 77, 6, true},  {0x04, 77, -1, true},
        {0x08, 1, 0, true},   {0x08, 2, 0, false},  {0x10, 1, 0, true},  {0x10, 2, 0, false},
        {0x20, 30, 0, true},  {0x20, 29, 0, false}, {0x40, 0, 0, true},  // timer 2 stopped at 0
    };
    for (const Case& c : cases) {
        TVyrEventCondition cond;
        cond.Flags = c.Flags;
        cond.SwitchA = cond.SwitchB = cond.Item = cond.Hero = c.Value;
        cond.Variable = 4;
        cond.VariableValue = c.Value;
        cond.Comparison = c.Op;
        cond.Timer1Seconds = cond.Timer2Seconds = c.Value;
        EXPECT_EQ(TVyrgEventItem::ConditionFails(cond), !c.Holds)
            << "flags " << int(c.Flags) << " value " << c.Value << " op " << c.Op;
    }
}

class PagedEvent : public MapWorldTest {
protected:
    // Event 1 with page 1 (always), page 2 (switch 1) and page 3 (switch 2).
    void Build() {
        NewMap(10, 10);
        TVyrEventPageItem& p1 = AddMapEvent(*file, 1, 4, 4);
        p1.GraphicName = "";
        p1.GraphicIndex = 1;
        p1.Direction = 0;
        TVyrEventItem& record = *file->Events.ItemAt(0);
        TVyrEventPageItem& p2 = AddEventPage(record);
        p2.Condition.Flags = 1;
        p2.Condition.SwitchA = 1;
        p2.GraphicIndex = 2;
        p2.Direction = 1;
        p2.Frequency = 12;  // out of range in the file
        p2.Speed = 0;
        SetPageCommands(p2, {10110});
        TVyrEventPageItem& p3 = AddEventPage(record);
        p3.Condition.Flags = 1;
        p3.Condition.SwitchA = 2;
        p3.GraphicIndex = 3;
        p3.Direction = 3;
        SetPageCommands(p3, {10110});
        Enter(0, 0);
    }
};

TEST_F(PagedEvent, TheLastHoldingPageIsChosenAndReselectingItChangesNothing) {
    Build();
    TVyrgEventItem& e = Event(1);
    EXPECT_EQ(e.ActivePageId(), 1);
    VyrgSystem->SetSwitch(1, 1);
    VyrgSystem->SetSwitch(2, 1);
    VyrgMap->Events->RefreshPages();
    EXPECT_EQ(e.ActivePageId(), 3);
    VyrgSystem->SetSwitch(2, 0);
    VyrgMap->Events->RefreshPages();
    EXPECT_EQ(e.ActivePageId(), 2);
    EXPECT_EQ(e.GraphicIndex, 2);
    EXPECT_EQ(e.SpriteDirection, 1);
    EXPECT_EQ(e.Frequency, 8);  // clamped into the timing table
    EXPECT_EQ(e.Speed, 1);
    e.MoveDirection = e.SpriteDirection = 2;
    e.RequestStart();
    ASSERT_TRUE(e.StartPending);
    EXPECT_EQ(e.SpriteDirection, 0);  // turned toward the party, up the tie
    EXPECT_EQ(e.MoveDirection, 2);
    e.Process->Frames->Push().LineIndex = 1;
    VyrgMap->Events->RefreshPages();  // still page 2: nothing changes
    EXPECT_EQ(e.SpriteDirection, 0);
    EXPECT_TRUE(e.StartPending);
    EXPECT_TRUE(e.Process->IsRunning());
    VyrgSystem->SetSwitch(2, 1);
    VyrgMap->Events->RefreshPages();  // a change resets the process and clears the pending start
    EXPECT_FALSE(e.StartPending);
    EXPECT_FALSE(e.EventRunning);
    EXPECT_FALSE(e.Process->IsRunning());
}

TEST_F(PagedEvent, NoHoldingPageLeavesTheEventPhasingUndrawnAndNeverStarted) {
    Build();
    file = nullptr;
    TVyrgEventItem& e = Event(1);
    const_cast<TVyrEventPageItem*>(e.EventRecord->Pages.ItemAt(0))->Condition.Flags = 1;  // page 1 needs switch 1 too
    const_cast<TVyrEventPageItem*>(e.EventRecord->Pages.ItemAt(0))->Condition.SwitchA = 1;
    VyrgMap->Events->RefreshPages();
    EXPECT_EQ(e.ActivePageId(), 0);
    EXPECT_EQ(e.Trigger(), TVyrgEventItem::trNone);
    EXPECT_TRUE(e.Phasing);
    e.RequestStart();
    EXPECT_FALSE(e.StartPending);
    Frame();
    EXPECT_FALSE(e.UpdatedThisFrame);
}

// Fewer than two lines: nothing to run, not even an end line for an empty list.
TEST_F(MapEvent, APageWithoutCommandsNeverStarts) {
    NewMap(10, 10);
    TVyrEventPageItem& onlyEnd = AddMapEvent(*file, 1, 4, 4);
    onlyEnd.Trigger = 3;
    TVyrEventPageItem& empty = AddMapEvent(*file, 2, 5, 4);
    empty.Trigger = 4;
    empty.Commands.Clear();
    empty.EncodeScript();
    TVyrEventPageItem& some = AddMapEvent(*file, 3, 6, 4);
    some.Trigger = 3;
    SetPageCommands(some, {10110});
    Enter(0, 0);
    ASSERT_EQ(Event(2).ActivePage->Commands.Count(), 0);
    Frames(3);
    EXPECT_FALSE(Event(1).StartPending);
    EXPECT_FALSE(Event(2).StartPending);
    EXPECT_FALSE(Event(2).Process->IsRunning());
    EXPECT_TRUE(Event(3).StartPending);
    EXPECT_TRUE(Event(3).EventRunning);
}

// Which trigger starts when: event touch on another layer from the party
// standing on it, on the party's layer from walking into the party.
TEST_F(MapEvent, TriggerMatrix) {
    NewMap(10, 10);
    struct Case {
        uint8_t Trigger, Layer;
        int32_t PartyX;  // the party at (PartyX, 5); the event at (5, 5) steps right
        bool Starts;
    } cases[] = {
        {2, 0, 5, true},  {2, 2, 5, true},  {2, 1, 6, true},  {2, 1, 5, false}, {2, 0, 6, false},
        {1, 0, 5, false}, {1, 1, 6, false}, {0, 1, 6, false}, {3, 0, 0, true},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        (void)c;
        TVyrEventPageItem& page = AddMapEvent(*file, id, 5, 5);
        SetPageCommands(page, {10110});
        ++id;
    }
    Enter(0, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TVyrgEventItem& e = Event(static_cast<int32_t>(i + 1));
        const_cast<TVyrEventPageItem*>(e.ActivePage)->Trigger = c.Trigger;
        const_cast<TVyrEventPageItem*>(e.ActivePage)->MoveType = 3;  // left and right
        e.Layer = c.Layer;
        for (int32_t j = 1; j <= VyrgMap->Events->Count(); ++j) Event(j).Active = j == static_cast<int32_t>(i + 1);
        VyrgParty->SetPosition(1, c.PartyX, 5);
        e.StopCounter = e.WaitLimit;
        e.MoveDirection = 1;
        Frame();
        EXPECT_EQ(e.StartPending != 0, c.Starts) << "trigger " << int(c.Trigger) << " layer " << int(c.Layer)
                                                << " party at " << c.PartyX;
    }
}

// A random mover with scripted draws: 8 or 9 from Random(10) pauses it for a
// random part of its wait; 0..7 turn (or not) and step.
TEST_F(MapEvent, RandomMoverFollowsItsDraws) {
    NewMap(20, 20);
    TVyrEventPageItem& page = AddMapEvent(*file, 1, 10, 10);
    page.MoveType = 1;
    page.Frequency = 8;  // no wait between decisions
    page.Layer = 1;
    Enter(0, 0);
    TVyrgEventItem& e = Event(1);
    auto seedFor = [](int32_t r) {
        uint32_t seed = 1;
        for (RandSeed = seed; Random(10) != r; RandSeed = ++seed) {
        }
        return seed;
    };
    struct Case {
        int32_t Draw;
        uint8_t Before, After;
        bool Steps;
    } cases[] = {{0, 0, 3, true}, {2, 0, 1, true},  {4, 0, 2, true},
                 {6, 1, 1, true}, {8, 2, 2, false}, {9, 3, 3, false}};
    for (const Case& c : cases) {
        e.SetPosition(1, 10, 10);
        e.MoveDirection = c.Before;
        e.StopCounter = e.WaitLimit = 0;
        RandSeed = seedFor(c.Draw);
        e.UpdatedThisFrame = 0;
        e.UpdateRoute();
        EXPECT_EQ(e.Remaining == 256, c.Steps) << c.Draw;
        EXPECT_EQ(e.MoveDirection, c.After) << c.Draw;
    }
    // One draw in five pauses, over many decisions.
    int32_t pauses = 0;
    RandSeed = 12345;
    for (int32_t i = 0; i < 2000; ++i) {
        e.SetPosition(1, 10, 10);
        e.StopCounter = e.WaitLimit = 0;
        e.UpdateRoute();
        pauses += e.Remaining == 0;
    }
    EXPECT_NEAR(pauses / 2000.0, 0.2, 0.03);
}

// A guard pacing left and right turns around at a wall once it has waited
// long enough there.
TEST_F(MapEvent, LeftAndRightMoverTurnsAtWalls) {
    NewMap(10, 5);
    Tileset().UpperPassages[1] = 0;
    file->UpperLayer.SetTile(2, 2, 10001);
    file->UpperLayer.SetTile(6, 2, 10001);
    TVyrEventPageItem& page = AddMapEvent(*file, 1, 4, 2);
    page.MoveType = 3;
    page.Frequency = 6;
    page.Speed = 5;
    page.Layer = 1;
    Enter(0, 0);
    TVyrgEventItem& e = Event(1);
    int32_t minX = 99, maxX = -1;
    for (int32_t i = 0; i < 400; ++i) {
        Frame();
        minX = std::min(minX, e.X);
        maxX = std::max(maxX, e.X);
    }
    EXPECT_EQ(minX, 3);
    EXPECT_EQ(maxX, 5);
}

// Route codes 32 and 33 change switches and pages: the lamp of the demo.
TEST_F(MapEvent, ARouteSwitchCommandChangesPagesAndRestartsTheRoute) {
    NewMap(10, 10);
    TVyrEventPageItem& walker = AddMapEvent(*file, 1, 2, 2);
    walker.MoveType = 6;
    walker.Frequency = 8;
    SetRoute(walker.MoveRoute, {12}, false, false);
    AddRouteCommand(walker.MoveRoute, 32, 7);
    AddRouteCommand(walker.MoveRoute, 14);
    TVyrEventPageItem& walkerLit = AddEventPage(*file->Events.ItemAt(0));
    walkerLit.Condition.Flags = 1;
    walkerLit.Condition.SwitchA = 7;
    walkerLit.MoveType = 6;
    walkerLit.Frequency = 8;
    SetRoute(walkerLit.MoveRoute, {15, 33}, false, false);
    walkerLit.MoveRoute.Commands[1]->SwitchId = 7;
    TVyrEventPageItem& lamp = AddMapEvent(*file, 2, 5, 5);
    lamp.GraphicIndex = 4;
    TVyrEventPageItem& lampLit = AddEventPage(*file->Events.ItemAt(1));
    lampLit.Condition.Flags = 1;
    lampLit.Condition.SwitchA = 7;
    lampLit.GraphicIndex = 5;
    Enter(0, 0);
    TVyrgEventItem& w = Event(1);
    Frame();
    EXPECT_EQ(VyrgSystem->GetSwitch(7), 1);
    EXPECT_EQ(Event(2).ActivePageId(), 2);
    EXPECT_EQ(Event(2).GraphicIndex, 5);
    EXPECT_EQ(w.ActivePageId(), 2);
    EXPECT_EQ(w.CustomRouteIndex, 0);  // the new page's route starts afresh
    EXPECT_EQ(w.SpriteDirection, 0);   // the old route's third command never ran
    Frame();
    EXPECT_EQ(w.SpriteDirection, 3);
    EXPECT_EQ(VyrgSystem->GetSwitch(7), 0);
    EXPECT_EQ(Event(2).ActivePageId(), 1);
}

// The run-time events of a save belong to the map file as it was saved: a
// map saved again since keeps its freshly built events.
TEST_F(MapEvent, SaveAndLoadWithMatchingAndMismatchingMapCounts) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2).MoveType = 0;
    file->SaveCounter = 4;
    Enter(0, 0);
    TVyrgEventItem& e = Event(1);
    e.SetPosition(1, 7, 3);
    e.Transparency = 5;
    TMemoryStream party, state;
    VyrgParty->SaveToStream(party);
    VyrgMap->SaveToStream(state);
    EXPECT_EQ(VyrgParty->MapSaveCount, 4);

    e.SetPosition(1, 1, 1);
    party.SetPosition(0);
    state.SetPosition(0);
    VyrgParty->LoadFromStream(party);  // enters the map: fresh events
    EXPECT_EQ(Event(1).X, 2);
    VyrgMap->LoadFromStream(state);
    EXPECT_EQ(Event(1).X, 7);
    EXPECT_EQ(Event(1).Y, 3);
    EXPECT_EQ(Event(1).Transparency, 5);

    file->SaveCounter = 5;
    builder.WriteGame(folder_.string());
    party.SetPosition(0);
    state.SetPosition(0);
    VyrgParty->LoadFromStream(party);
    VyrgMap->LoadFromStream(state);
    EXPECT_EQ(Event(1).X, 2);
    EXPECT_EQ(Event(1).Transparency, 0);
}

TEST_F(MapEvent, ASavedEventTheMapLacksFailsTheLoad) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2);
    AddMapEvent(*file, 2, 3, 2);
    Enter(0, 0);
    TMemoryStream party, state;
    VyrgParty->SaveToStream(party);
    VyrgMap->SaveToStream(state);
    file->Events.Delete(2);
    builder.WriteGame(folder_.string());
    party.SetPosition(0);
    state.SetPosition(0);
    VyrgParty->LoadFromStream(party);
    ExpectLookupMessage([&] { VyrgMap->LoadFromStream(state); },
                        "Event script referenced an event that does not exist.");
}

// The move-route wait asks for walkers whose forced route has not come round:
// events that are never updated do not count, or the wait would never end.
TEST_F(MapEvent, TheRouteWaitSkipsEventsThatAreNeverUpdated) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2);
    AddMapEvent(*file, 2, 4, 2);
    Enter(0, 0);
    const std::string route = EncodedRoute({12});
    for (int32_t id : {1, 2})
        Event(id).ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), 1, 8, true, false);
    EXPECT_TRUE(VyrgMap->RoutesPending());
    Event(1).Active = 0;  // erased
    const_cast<TVyrEventPageItem*>(Event(2).ActivePage)->Condition.Flags = 1;
    const_cast<TVyrEventPageItem*>(Event(2).ActivePage)->Condition.SwitchA = 9;
    VyrgMap->Events->RefreshPages();  // no page holds
    EXPECT_FALSE(VyrgMap->RoutesPending());
    VyrgParty->ForceMoveRoute(reinterpret_cast<const uint8_t*>(route.data()), 1, 8, false, false);
    EXPECT_TRUE(VyrgMap->RoutesPending());
    Frame();
    EXPECT_FALSE(VyrgMap->RoutesPending());
}

}  // namespace

namespace {

// Each walker asks the one ahead to update first, so a queue nests as deep
// as it is long: a thousand walkers stepping together all move, and the
// nesting fits the stack.
TEST_F(MapEvent, AQueueOfAThousandWalkersStepsTogether) {
    NewMap(1002, 1);
    for (int32_t id = 1; id <= 1000; ++id) {
        TVyrEventPageItem& page = AddMapEvent(*file, id, id - 1, 0);
        page.MoveType = 3;
        page.Frequency = 8;
        page.Speed = 6;
        page.Layer = 1;
    }
    Enter(1001, 0);
    VyrgParty->Layer = 0;
    for (int32_t id = 1; id <= 1000; ++id) Event(id).MoveDirection = 1;
    Frame();
    for (int32_t id = 1; id <= 1000; ++id) ASSERT_EQ(Event(id).X, id) << id;
}

}  // namespace
