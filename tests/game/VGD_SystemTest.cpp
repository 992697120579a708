/*
 * Drives one system record through its public calls: writes that grow the switch and variable
 * lists, chunks saved and read into a second record, overrides that fall back to the database, the
 * face cut from its sheet, and the reset for a new game. The fixture points the game path at a
 * temporary folder before it builds the record, so LoadFace finds the image a test has put there.
 * Several tests feed in values a healthy save would not hold and expect zeros, a clear face or a
 * small save in return.
 */
#include "VORN_RT/game/VGD_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/ChunkBuilder.h"
#include "support/FakeGlyphs.h"
#include "support/RecordIO.h"
#include "support/SheetFixtures.h"
#include "support/TempFolder.h"

namespace {

class SystemRecord : public TempFolderTest {
protected:
    // The path is set before the record is made, and TearDown undoes the steps in reverse: the
    // record goes first, then the path is emptied, then the base cleans up.
    void SetUp() override {
        TempFolderTest::SetUp();
        SetGamePath(folder_.string());
        system = std::make_unique<TVyrgSystem>(std::make_unique<TFakeRasterizer>());
    }
    void TearDown() override {
        system.reset();
        SetGamePath("");
        TempFolderTest::TearDown();
    }
    std::unique_ptr<TVyrgSystem> system;
};

TEST_F(SystemRecord, SwitchesAndVariablesGrowOnWriteAndReadZeroOutside) {
    // Ids count from 1, so one write to 500 on an empty list makes 500 entries. Those below it
    // read 0, and 0 and 501 lie just outside on either side.
    system->SetVariable(500, -7);
    EXPECT_EQ(system->VariableCount(), 500);
    EXPECT_EQ(system->GetVariable(500), -7);
    EXPECT_EQ(system->GetVariable(499), 0);
    EXPECT_EQ(system->GetVariable(0), 0);
    EXPECT_EQ(system->GetVariable(501), 0);
    // A write to id 0 is ignored and must not grow the list, hence the count of 0 after it.
    system->SetSwitch(0, 1);
    EXPECT_EQ(system->SwitchCount(), 0);
    system->SetSwitch(3, 1);
    EXPECT_EQ(system->SwitchCount(), 3);
    EXPECT_EQ(system->GetSwitch(3), 1);
    EXPECT_EQ(system->GetSwitch(2), 0);
    EXPECT_EQ(system->GetSwitch(-1), 0);
}

// A damaged save claims more switches and variables than its blocks hold:
// reads past the blocks give 0, writes there grow the blocks instead of
// writing past them, and saving again writes only what there is.
TEST_F(SystemRecord, CountsLargerThanTheirBlocksNeverReachPastThem) {
    // Chunks 31 and 33 each claim 1000000 entries, while 32 brings three switch bytes and 34 five
    // variable bytes. The first four of those, low byte first, make variable 1 equal 5; the 9 is
    // the start of an unfinished variable 2.
    LoadBytes(*system, ChunkBuilder()
                           .IntChunk(31, 1000000)
                           .Chunk(32, {1, 0, 1})
                           .IntChunk(33, 1000000)
                           .Chunk(34, {5, 0, 0, 0, 9})
                           .End());
    EXPECT_EQ(system->GetSwitch(1), 1);
    EXPECT_EQ(system->GetSwitch(3), 1);
    // Id 4 is inside the claimed count but past the three bytes, so the bound has to be the
    // block's real size.
    EXPECT_EQ(system->GetSwitch(4), 0);
    EXPECT_EQ(system->GetSwitch(999999), 0);
    EXPECT_EQ(system->GetVariable(1), 5);
    EXPECT_EQ(system->GetVariable(2), 0);  // only one byte of it in the block
    system->SetSwitch(10, 1);
    EXPECT_EQ(system->GetSwitch(10), 1);
    // This write has to lengthen the five-byte block to eight before it stores, or three of its
    // bytes would land past the end.
    system->SetVariable(2, 77);
    EXPECT_EQ(system->GetVariable(2), 77);
    const auto saved = SaveBytes(*system);
    // Writing out the claimed counts would take a million bytes for the switches alone; staying
    // under 200 shows that the sizes come from the blocks.
    EXPECT_LT(saved.size(), 200u);
}

TEST_F(SystemRecord, ChunksRoundTripAndTheSceneIdAndTransitionsAreAlwaysWritten) {
    const auto ids = ChunkIds(SaveBytes(*system));
    auto has = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // These ids must appear even in a record where nothing was changed; the next list holds ids
    // that are left out until their value differs from the default.
    for (int32_t id : {1, 111, 112, 113, 114, 115, 116}) EXPECT_TRUE(has(id)) << id;
    for (int32_t id : {11, 21, 31, 33, 42, 51, 121, 132}) EXPECT_FALSE(has(id)) << id;  // at their defaults
    system->SceneId = 6;
    system->FrameCount = 1234;
    system->SetSwitch(2, 1);
    // A value below -32768 would come back changed if it were cut to 16 bits on the way.
    system->SetVariable(3, -40000);
    // Clear sets this to 2, so 0 is a changed value and has to be written; leaving it out as a
    // mere zero would load as 2.
    system->MessagePosition = 0;
    system->FaceIndex = 3;
    system->MapMusic.Name = "Town";
    system->MusicOverride[TVyrgSystem::msInn].Name = "Rest";
    system->SoundOverride[TVyrgSystem::ssItemUse].Name = "Chime";
    system->TransitionOverride[2] = 7;
    system->LastSaveSlot = 4;
    system->BattleBackgroundNumber = 9;  // not saved
    const auto bytes = SaveBytes(*system);

    TVyrgSystem copy(std::make_unique<TFakeRasterizer>());
    LoadBytes(copy, bytes);
    EXPECT_EQ(copy.SceneId, 6);
    EXPECT_EQ(copy.FrameCount, 1234);
    EXPECT_EQ(copy.GetSwitch(2), 1);
    EXPECT_EQ(copy.GetVariable(3), -40000);
    EXPECT_EQ(copy.MessagePosition, 0);
    EXPECT_EQ(copy.FaceIndex, 3);
    EXPECT_EQ(copy.MapMusic.Name, "Town");
    EXPECT_EQ(copy.MusicOverride[TVyrgSystem::msInn].Name, "Rest");
    EXPECT_EQ(copy.SoundOverride[TVyrgSystem::ssItemUse].Name, "Chime");
    EXPECT_EQ(copy.TransitionOverride[2], 7);
    EXPECT_EQ(copy.LastSaveSlot, 4);
    EXPECT_EQ(copy.BattleBackgroundNumber, 0);
}

TEST_F(SystemRecord, OverridesEqualToTheDataBaseAreCleared) {
    // The record is never handed this database, yet BattleMusic reads "Clash" from it below:
    // constructing it is enough to make it the one consulted.
    TVyrDataBase db;
    db.System->BattleMusic.Name = "Clash";
    db.System->BattleMusic.Volume = 80;
    db.System->BattleStartEraseTransition = 4;
    db.System->CursorSound.Name = "Tick";
    EXPECT_EQ(system->BattleMusic().Name, "Clash");

    TVyrMusic same;
    same.Name = "Clash";
    same.Volume = 80;
    system->SetBattleMusic(same);
    // An empty name is what marks a music slot as having no override, so the getter goes back to
    // the database.
    EXPECT_TRUE(system->MusicOverride[TVyrgSystem::msBattle].Name.empty());
    same.Volume = 90;  // a volume alone keeps an override
    system->SetBattleMusic(same);
    EXPECT_EQ(system->MusicOverride[TVyrgSystem::msBattle].Name, "Clash");
    EXPECT_EQ(system->BattleMusic().Volume, 90);

    system->SetBattleStartEraseTransition(4);
    // 255 stands for no override here. Setting 4, the database's own value, stores 255, while 9
    // differs and is kept.
    EXPECT_EQ(system->TransitionOverride[TVyrgSystem::tsBattleStartErase], 255);
    system->SetBattleStartEraseTransition(9);
    EXPECT_EQ(system->BattleStartEraseTransition(), 9);

    TVyrSound beep;
    beep.Name = "Beep";
    system->SetCursorSound(beep);
    EXPECT_EQ(system->CursorSound().Name, "Beep");
    // A setter that emptied the override before reading its argument could lose the name it was
    // about to store.
    system->SetCursorSound(system->CursorSound());  // the override itself as the new value
    EXPECT_EQ(system->CursorSound().Name, "Beep");
}

TEST_F(SystemRecord, FaceComesFromItsCellAndANegativeIndexClearsIt) {
    TNimbraSheet faces;
    // A sheet of 192x96 holds four columns and two rows of 48-pixel faces, indices 0 to 7. Index 5
    // is column 1, row 1, so its origin is (48, 48) and both marks read 7.
    faces.SetSize(192, 96);
    MarkCells(faces);
    SetTracingPalette(faces);
    std::filesystem::create_directories(folder_ / "FaceSet");
    const auto png = SheetPng(faces);
    std::ofstream(folder_ / "FaceSet" / "Heroes.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    system->FaceName = "Heroes";
    system->FaceIndex = 5;
    system->LoadFace();
    EXPECT_EQ(system->FaceSheet.ScanLine(0)[0], 48 / 8 + 1);  // cell x 48
    EXPECT_EQ(system->FaceSheet.ScanLine(0)[1], 48 / 8 + 1);  // cell y 48
    system->FaceMirrored = 1;
    system->LoadFace();
    // Mirroring moves the cell's leftmost pixel to column 47, so the x mark is looked for there.
    EXPECT_EQ(system->FaceSheet.ScanLine(0)[47], 48 / 8 + 1);

    system->FaceName = "Missing";
    EXPECT_THROW(system->LoadFace(), EVornError);
    // The face loaded before must not survive a failed load: the sheet is cleared although the
    // call throws.
    EXPECT_TRUE(system->FaceSheet.IsRectClear(system->FaceSheet.GetBounds()));

    system->FaceName = "Heroes";
    system->FaceIndex = -3;
    system->LoadFace();
    EXPECT_TRUE(system->FaceSheet.IsRectClear(system->FaceSheet.GetBounds()));
    EXPECT_EQ(system->FaceSheet.Width(), 48);

    // A damaged save's index: the cell's origin is past 32 bits, or past the
    // image, and the face stays clear.
    for (const int32_t index : {2147483647, 8, 1000000}) {
        // A good face is loaded first in each round, so a clear sheet afterwards shows that the
        // bad index cleared it. Index 8 would start at y 96, just below the image; 2147483647
        // gives row 536870911, whose y no longer fits 32 bits.
        system->FaceIndex = 5;
        system->LoadFace();
        system->FaceIndex = index;
        system->LoadFace();
        EXPECT_TRUE(system->FaceSheet.IsRectClear(system->FaceSheet.GetBounds())) << index;
    }
}

TEST_F(SystemRecord, ClearGivesTheNewGameState) {
    system->SceneId = 3;
    system->SetVariable(2, 2);
    system->TeleportAllowed = 0;
    system->MusicOverride[0].Name = "X";
    system->Clear();
    EXPECT_EQ(system->SceneId, 0);
    // The list is emptied, not filled with zeros, so the count returns to 0.
    EXPECT_EQ(system->VariableCount(), 0);
    EXPECT_EQ(system->TeleportAllowed, 1);
    EXPECT_EQ(system->MessagePosition, 2);
    EXPECT_EQ(system->MessageAvoidsParty, 1);
    EXPECT_EQ(system->CurrentMusic.Name, "(OFF)");
    EXPECT_TRUE(system->MusicOverride[0].Name.empty());
    EXPECT_EQ(system->TransitionOverride[5], 255);
    EXPECT_EQ(system->LastSaveSlot, 1);
}

}  // namespace
