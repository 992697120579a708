#include "VORN_RT/game/SaveData.h"

#include <gtest/gtest.h>

#include "support/FakeGlyphs.h"
#include "support/RecordIO.h"

namespace {

TEST(SaveData, CreatesTheSingletonsAndResetAllGivesTheNewGameState) {
    {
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
    EXPECT_EQ(ChunkIds(SaveBytes(header)), (std::vector<int32_t>{1, 11, 12, 21, 28}));
    TVyrgSaveHeader copy;
    LoadBytes(copy, SaveBytes(header));
    EXPECT_EQ(copy.TimeSaved, 45000.5);
    EXPECT_EQ(copy.FaceName(0), "A");
    EXPECT_EQ(copy.FaceIndex(3), 2);
    EXPECT_EQ(copy.FaceName(4), "");
    EXPECT_EQ(copy.FaceIndex(-1), 0);
}

}  // namespace
