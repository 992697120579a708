/*
 * Checks that constructing the save object publishes its records through global pointers, that
 * ResetAll undoes changes to them, and that destroying it sets the checked globals back to null.
 * The header is also tested alone, through a byte round trip. The fixture tests repeat the
 * lifetime check for the game records, which need database rows prepared first.
 */
#include "VORN_RT/game/SaveData.h"

#include <gtest/gtest.h>

#include "support/FakeGlyphs.h"
#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

TEST(SaveData, CreatesTheSingletonsAndResetAllGivesTheNewGameState) {
    {
        // The save lives only in this block, so its destructor has run before the null checks
        // below.
        TVyrgSaveData save(std::make_unique<TFakeRasterizer>());
        ASSERT_EQ(VyrgSaveData, &save);
        ASSERT_EQ(VyrgSystem, save.System.get());
        ASSERT_EQ(VyrgSaveHeader, save.Header.get());
        save.Header->LeaderName = "Aren";
        save.Header->FaceNames[2] = "Faces";
        save.System->SceneId = 6;
        save.System->SetSwitch(4, 1);
        save.ResetAll();
        EXPECT_TRUE(save.Header->LeaderName.empty());
        EXPECT_TRUE(save.Header->FaceName(2).empty());
        EXPECT_EQ(save.System->SceneId, 0);
        EXPECT_EQ(save.System->GetSwitch(4), 0);
    }
    EXPECT_EQ(VyrgSaveData, nullptr);
    EXPECT_EQ(VyrgSystem, nullptr);
}

TEST(SaveData, HeaderChunksAndFaceSlots) {
    TVyrgSaveHeader header;
    header.TimeSaved = 45000.5;
    header.LeaderName = "Aren";
    header.LeaderLevel = 3;
    header.FaceNames[0] = "A";
    header.FaceIndexes[3] = 2;
    // Five fields were set and five chunks come out, in ascending id order: fields left at their
    // defaults are not written.
    EXPECT_EQ(ChunkIds(SaveBytes(header)), (std::vector<int32_t>{1, 11, 12, 21, 28}));
    TVyrgSaveHeader copy;
    LoadBytes(copy, SaveBytes(header));
    EXPECT_EQ(copy.TimeSaved, 45000.5);
    EXPECT_EQ(copy.FaceName(0), "A");
    EXPECT_EQ(copy.FaceIndex(3), 2);
    EXPECT_EQ(copy.FaceName(4), "");
    // A negative slot reads as 0 instead of indexing the array.
    EXPECT_EQ(copy.FaceIndex(-1), 0);
}

}  // namespace

namespace {

class SaveState : public GameStateTest {};

// Every record exists once the save state does, in its global, and the reset
// brings each back to its new-game state.
TEST_F(SaveState, CreatesTheGameStateRecordsAndResetsThem) {
    // The hero and party must be set up before MakeSave, since the new save is expected to hold
    // them already.
    Hero(2);
    StartingParty({2});
    {
        TVyrgSaveData& s = MakeSave();
        ASSERT_EQ(VyrgScreen, s.Screen.get());
        ASSERT_EQ(VyrgPicture, s.Picture.get());
        ASSERT_EQ(VyrgPlayer, s.Player.get());
        ASSERT_EQ(VyrgPartyInfo, s.PartyInfo.get());
        ASSERT_EQ(VyrgTeleport, s.Teleport.get());
        ASSERT_EQ(VyrgPanorama, s.Panorama.get());
        EXPECT_EQ(s.Player->Count(), 2);
        EXPECT_EQ(s.PartyInfo->MemberId(0), 2);

        // Zero is a real change here: the reset brings red back to 100.
        s.Screen->SetTone(0, 0, 0, 0, 0);
        s.Picture->ById(5).PictureName = "Gone";
        s.Player->ItemById(2).Level = 50;
        s.PartyInfo->GainGold(90);
        // With the only starting member gone, the reset has to rebuild the party, not just empty
        // it.
        s.PartyInfo->RemoveMember(2);
        s.Teleport->SetEntry(3, 1, 1, 0, 0);
        s.Panorama->Width = 30;
        s.ResetAll();
        EXPECT_EQ(s.Screen->ToneRed(), 100);
        EXPECT_TRUE(s.Picture->ById(5).PictureName.empty());
        EXPECT_EQ(s.Picture->Count(), 126);
        EXPECT_EQ(s.Player->ItemById(2).Level, 1);
        EXPECT_EQ(s.PartyInfo->Gold, 0);
        EXPECT_EQ(s.PartyInfo->MemberId(0), 2);
        EXPECT_EQ(s.Teleport->Count(), 1);
        EXPECT_EQ(s.Panorama->Width, 0);
        // Destroys the save, so the reference s is dangling from here on.
        save.reset();
    }
    EXPECT_EQ(VyrgScreen, nullptr);
    EXPECT_EQ(VyrgPicture, nullptr);
    EXPECT_EQ(VyrgPlayer, nullptr);
    EXPECT_EQ(VyrgPartyInfo, nullptr);
    EXPECT_EQ(VyrgTeleport, nullptr);
    EXPECT_EQ(VyrgPanorama, nullptr);
}

}  // namespace
