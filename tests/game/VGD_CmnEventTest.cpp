// Common-event state: the parallel step that keeps its place while its switch
// is off, the auto-start test, the map interpreter starting them and the
// party waiting, loads against a changed database, and the teleport list's
// GoTo, which runs the party through a map change.
#include <gtest/gtest.h>

#include "PartyWorld.h"
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "support/RecordIO.h"

namespace {

class CommonEvents : public PartyWorldTest {
protected:
    TVyrCommonEventItem& Common(int32_t id) {
        for (int32_t row = 1; row <= id; ++row) builder.DataBase.CommonEvent->GetOrCreate(row);
        return *builder.DataBase.CommonEvent->Find(id);
    }
    // Variable 1 + 1, then a loop that spends the frame's budget until
    // switch 5 is on, then variable 2 + 1.
    void Counter(TVyrCommonEventItem& common, uint8_t trigger, int32_t switchId) {
        common.Trigger = trigger;
        common.SwitchCondition = switchId > 0;
        common.Switch = switchId;
        TScriptWriter()
            .Var(1, TScriptWriter::opAdd, 1)
            .Loop()
            .If({0, 5, 0})
            .Break()
            .EndIf()
            .EndLoop()
            .Var(2, TScriptWriter::opAdd, 1)
            .WriteTo(common);
    }
};

TEST_F(CommonEvents, AParallelEventSwitchedOffMidListResumesAtTheSameLine) {
    Counter(Common(1), 4, 3);
    NewMap(10, 10);
    Enter(5, 5);
    Frames(3);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 0);  // switch 3 is off
    VyrgSystem->SetSwitch(3, 1);
    Frame();
    EXPECT_EQ(VyrgSystem->GetVariable(1), 1);  // now in the loop
    VyrgSystem->SetSwitch(3, 0);
    VyrgSystem->SetSwitch(5, 1);
    Frames(5);
    EXPECT_EQ(VyrgSystem->GetVariable(2), 0);
    VyrgSystem->SetSwitch(3, 1);
    Frame();
    // On from the loop, not from the top.
    EXPECT_EQ(VyrgSystem->GetVariable(2), 1);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 1);
}

struct ReadyCase {
    const char* Name;
    uint8_t Trigger;
    int32_t SwitchId;  // 0: no condition
    bool SwitchOn;
    int32_t Lines;     // besides the closing line
    bool Ready;
};

TEST_F(CommonEvents, ReadyToAutoStartTable) {
    const ReadyCase cases[] = {
        {"auto-start without a condition", 3, 0, false, 1, true},
        {"auto-start with its switch on", 3, 2, true, 1, true},
        {"auto-start with its switch off", 3, 2, false, 1, false},
        {"auto-start with only the closing line", 3, 0, false, 0, false},
        {"parallel", 4, 0, false, 1, false},
        {"called only", 5, 0, false, 1, false},
    };
    NewMap(10, 10);
    Enter(5, 5);
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVyrCommonEventItem& record = Common(1);
        record.Trigger = c.Trigger;
        record.SwitchCondition = c.SwitchId > 0;
        record.Switch = c.SwitchId;
        VyrgSystem->SetSwitch(2, c.SwitchOn ? 1 : 0);
        TScriptWriter writer;
        for (int32_t i = 0; i < c.Lines; ++i) writer.Var(1, TScriptWriter::opAdd, 1);
        writer.WriteTo(record);
        EXPECT_EQ(VyrgCommonEvent->ItemAtOrRaise(0).ReadyToAutoStart(), c.Ready);
    }
    ExpectLookupMessage([] { VyrgCommonEvent->ItemAtOrRaise(1); },
                        "Event script referenced a common event that does not exist.");
}

// A ready auto-start event runs before the party takes its next step; once
// its switch goes off the party walks again.
TEST_F(CommonEvents, AnAutoStartEventHoldsThePartyUntilItsSwitchGoesOff) {
    TVyrCommonEventItem& common = Common(1);
    common.Trigger = 3;
    common.SwitchCondition = 1;
    common.Switch = 2;
    TScriptWriter().Var(1, TScriptWriter::opAdd, 1).Switch(2, 1).WriteTo(common);
    NewMap(10, 10);
    Enter(5, 5);
    VyrgSystem->SetSwitch(2, 1);
    headless->Press(vk::Right);
    Frame();
    EXPECT_EQ(VyrgParty->X, 5);
    Frames(3);
    headless->Release(vk::Right);
    EXPECT_EQ(VyrgSystem->GetVariable(1), 1);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 6);
}

// Rows follow the database: a save of another database loads idle, a larger
// database adds rows, rows it lacks are dropped.
TEST_F(CommonEvents, LoadsFollowTheDataBase) {
    Counter(Common(1), 4, 0);
    Counter(Common(2), 4, 0);
    NewMap(10, 10);
    Enter(5, 5);
    Frame();
    ASSERT_TRUE(VyrgCommonEvent->ItemAt(0)->Process->IsRunning());
    SaveBytes(*VyrgParty);  // stamps the save counters
    const std::vector<uint8_t> saved = SaveBytes(*VyrgCommonEvent);
    // A load starts from the reset state, as the save state's read does.
    auto load = [&] {
        VyrgCommonEvent->Rebuild();
        LoadBytes(*VyrgCommonEvent, saved);
    };

    load();
    EXPECT_TRUE(VyrgCommonEvent->ItemAt(0)->Process->IsRunning());

    Common(3).Trigger = 5;  // the database grows
    load();
    EXPECT_EQ(VyrgCommonEvent->Count(), 3);
    EXPECT_TRUE(VyrgCommonEvent->ItemAt(0)->Process->IsRunning());

    TVyrDataBase::ResetTable(*builder.DataBase.CommonEvent, 1);  // and shrinks
    load();
    EXPECT_EQ(VyrgCommonEvent->Count(), 1);

    VyrSystem->SaveCounter += 1;  // saved again in the editor
    load();
    EXPECT_EQ(VyrgCommonEvent->Count(), 1);
    EXPECT_FALSE(VyrgCommonEvent->ItemAt(0)->Process->IsRunning());
}

// GoTo to an area lands on its parent map facing down with the switch on,
// out of the boat first; a screen animation on a map event of the old map
// ends cleanly.
TEST_F(CommonEvents, GoToAnAreaLandsOnItsParentOnFoot) {
    NewMap(10, 10);
    Paint(4, 4, 2, 2, kWaterTile);
    AddMapEvent(*file, 1, 1, 1);
    builder.MapTree.StartPosition.MapId[1] = 1;
    builder.MapTree.StartPosition.X[1] = 4;
    builder.MapTree.StartPosition.Y[1] = 4;
    TVyrMap& other = builder.AddMap(2, "Town", 0, 12, 12);
    other.TileSetId = 1;
    TVyrMapTreeItem& area = AddMapTreeRow(builder.MapTree, 3, "Square", 2);
    area.RowType = 2;
    Enter(3, 4);
    VyrgParty->MoveDirection = VyrgParty->SpriteDirection = 1;
    Tap('Z');
    Frames(20);
    ASSERT_EQ(VyrgParty->Boarded, 1);
    VyrgScreen->StartAnimation(1, 0, 1, false);

    VyrgTeleport->SetEntry(3, 6, 7, 1, 2);
    VyrgTeleport->EntryAt(1).GoTo();
    EXPECT_EQ(VyrgParty->MapId, 2);
    EXPECT_EQ(VyrgParty->X, 6);
    EXPECT_EQ(VyrgParty->Y, 7);
    EXPECT_EQ(VyrgParty->MoveDirection, 2);
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgParty->VehicleKind, 0);
    EXPECT_EQ(VyrgSystem->GetSwitch(2), 1);
    EXPECT_EQ(VyrgBoat->MapId, 1);  // left behind where it was
    EXPECT_EQ(VyrgMap->CharacterCount(), 1);
    Frames(3);
    VyrgScreen->Update();
}

}  // namespace
