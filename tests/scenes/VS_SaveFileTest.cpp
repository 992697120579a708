// A slot window filled from a save's header: its texts, and its faces through
// the party's face-cell loader.
#include "VORN_RT/scenes/VS_SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "VORN_RT/data/VD_Vocabulary.h"
#include "WindowFixture.h"
#include "tools/lib/DemoArt.h"

namespace {

class SaveFileWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        MakeFaceSet(folder_.string() + "/");
        db->Vocabulary->SaveSlot = "File";
        db->Vocabulary->LevelShort = "L";
        db->Vocabulary->HpShort = "H";
        Hero(1).Name = "Aren";
        Start();
    }
    static int32_t Inked(const TNimbraSheet& s) {
        int32_t n = 0;
        for (int32_t y = 0; y < s.Height(); ++y)
            for (int32_t x = 0; x < s.Width(); ++x) n += s.ScanLine(y)[x] != 0;
        return n;
    }
};

// A used slot shows its label, the leader and the face; a face cell outside
// the image, a missing face set and an empty slot leave the sheets cleared.
TEST_F(SaveFileWindow, FacesComeFromTheFaceCellLoader) {
    const struct {
        const char* name;
        const char* faceSet;
        int32_t index;
        bool shows;
    } cases[] = {{"cell 2", "Heroes", 2, true}, {"outside the image", "Heroes", 40, false}, {"gone", "Gone", 0, false}};
    const std::string faces = folder_.string() + "/FaceSet/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(faces + "Heroes.png", faces + "Gone.png",
                                   std::filesystem::copy_options::overwrite_existing);
        VyrgPartyInfo->GetMember(0)->SetFace(c.faceSet, c.index);
        save->SaveSlot(1);
        std::filesystem::remove(faces + "Gone.png");  // since the save
        TVyrSaveFileWindow w;
        w.SetupSlot(1, false);
        EXPECT_GT(w.TimeSaved, 0);
        EXPECT_EQ(Inked(w.Faces[0]) > 0, c.shows);
        for (int32_t i = 1; i < TVyrSaveFileWindow::kFaces; ++i) EXPECT_EQ(Inked(w.Faces[static_cast<size_t>(i)]), 0);
        ExpectContents(w, {{8, 8, "File\x01 1", 0}, {8, 24, "Aren", 0}, {8, 40, "L", 1}, {20, 40, " 1", 0},
                           {50, 40, "H", 1}, {62, 40, "100", 0}});
    }
    TVyrSaveFileWindow empty;
    empty.SetupSlot(2, false);
    EXPECT_LE(empty.TimeSaved, 0);
    EXPECT_EQ(Inked(empty.Faces[0]), 0);
    ExpectContents(empty, {{8, 8, "File\x01 2", 3}});
    // In save mode an empty slot's label takes the normal colour.
    empty.SetupSlot(2, true);
    ExpectContents(empty, {{8, 8, "File\x01 2", 0}});
}

}  // namespace
