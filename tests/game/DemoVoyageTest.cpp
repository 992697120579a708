// The demo played from the keys through the real input reader on the
// headless platform, in the map scene's frame order: from the start down to
// the crate (which holds), up to the pond's shore, across the pond by boat,
// off on the far shore, up in the airship (32 frames), over the pond and down
// on the grass. Halfway every record is saved in the save file's order, the
// state reset and read back, and the voyage goes on as if nothing happened.
#include <gtest/gtest.h>

#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "PartyWorld.h"
#include "support/RecordIO.h"
#include "tools/lib/DemoGame.h"

namespace {

class DemoVoyage : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        PlatformStart(TPlatformKind::Headless);
        headless = PlatformHeadless();
        input = std::make_unique<TMultiInput>();
        const std::string game = (folder_ / "Demo").string() + "/";
        const std::string package = (folder_ / "RTP").string() + "/";
        WriteDemoGame(game, package);
        SetRuntimePackagePath(package);
        database.LoadFromFile(game + kDataBaseFileName);
        session = std::make_unique<TMapSession>(game);
        session->Save->ResetAll();
        const TVyrMapStartPosition& start = session->Tree.StartPosition;
        VyrgParty->MoveTo(start.MapOf(0), start.XOf(0), start.YOf(0));
    }
    void TearDown() override {
        session.reset();
        input.reset();
        PlatformShutdown();
        SetRuntimePackagePath("");
        TempFolderTest::TearDown();
    }

    void Frame() { RunMapFrame(*input); }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // Holds a direction key for Steps steps (or until the party stands still
    // 20 frames), then lets the last step land.
    void Walk(int key, int32_t steps) {
        headless->Press(key);
        for (int32_t s = 0; s < steps; ++s) {
            int32_t wait = 0;
            while (VyrgParty->Remaining == 0 && wait++ < 20) Frame();
            while (VyrgParty->Remaining > 0) Frame();
        }
        headless->Release(key);
        Frame();
    }
    void Decide() {
        headless->Press('Z');
        Frame();
        headless->Release('Z');
        Frames(20);
    }
    void ExpectAt(int32_t x, int32_t y) {
        EXPECT_EQ(VyrgParty->X, x);
        EXPECT_EQ(VyrgParty->Y, y);
    }

    // The records of the save file, in its chunk order.
    std::vector<TCatalogPersistent*> Records() const {
        TVyrgSaveData& s = *session->Save;
        return {s.Header.get(),   s.System.get(),    s.Screen.get(),    s.Picture.get(),  s.Party.get(),
                s.Boat.get(),     s.Ship.get(),      s.Airship.get(),   s.Player.get(),   s.PartyInfo.get(),
                s.Teleport.get(), s.Map.get(),       s.Panorama.get(),  s.Scripter.get(), s.CommonEvent.get()};
    }

    THeadlessPlatform* headless = nullptr;
    std::unique_ptr<TMultiInput> input;
    TVyrDataBase database;
    std::unique_ptr<TMapSession> session;
};

TEST_F(DemoVoyage, WalkSailFlyAndLandWithASaveAndLoadHalfway) {
    ExpectAt(9, 7);
    ASSERT_EQ(VyrgBoat->MapId, 1);
    ASSERT_EQ(VyrgAirship->MapId, 1);
    TVyrgEventItem& crate = VyrgMap->Events->FindById(kDemoCrate);

    // Down past the shopkeeper, round to the crate's top, and back up
    // beside the chest and the sign to the pond's west shore.
    Walk(vk::Left, 1);
    Walk(vk::Down, 4);
    Walk(vk::Left, 1);
    Walk(vk::Down, 1);  // bumps the crate
    ExpectAt(7, crate.Y - 1);
    EXPECT_EQ(VyrgParty->SpriteDirection, 2);
    Walk(vk::Right, 1);
    Walk(vk::Up, 4);
    Walk(vk::Right, 2);
    Walk(vk::Up, 3);
    Walk(vk::Right, 1);
    Walk(vk::Up, 1);
    ExpectAt(kDemoBoatX - 1, kDemoBoatY);

    Walk(vk::Right, 1);  // water: no step on foot
    ExpectAt(kDemoBoatX - 1, kDemoBoatY);
    Decide();
    ExpectAt(kDemoBoatX, kDemoBoatY);
    EXPECT_EQ(VyrgParty->Boarded, 1);
    EXPECT_EQ(VyrgParty->VehicleKind, TVyrgShip::kBoat);
    Walk(vk::Right, 5);
    ExpectAt(17, 3);
    EXPECT_EQ(VyrgBoat->X, 17);
    Decide();
    ExpectAt(18, 3);
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgBoat->X, 17);

    // Halfway: save every record, reset, read them back.
    std::vector<std::vector<uint8_t>> saved;
    for (TCatalogPersistent* r : Records()) saved.push_back(SaveBytes(*r));
    const int32_t scrollX = VyrgMap->ScrollX, scrollY = VyrgMap->ScrollY;
    session->Save->ResetAll();
    const std::vector<TCatalogPersistent*> records = Records();
    for (size_t i = 0; i < records.size(); ++i) LoadBytes(*records[i], saved[i]);
    ExpectAt(18, 3);
    EXPECT_EQ(VyrgBoat->X, 17);
    EXPECT_EQ(VyrgBoat->Y, 3);
    EXPECT_EQ(VyrgAirship->X, kDemoAirshipX);
    EXPECT_EQ(VyrgMap->ScrollX, scrollX);
    EXPECT_EQ(VyrgMap->ScrollY, scrollY);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(SaveBytes(*records[i]), saved[i]) << "record " << i;

    Walk(vk::Down, 1);
    ExpectAt(kDemoAirshipX, kDemoAirshipY);
    Decide();  // boards, and the 20 frames after it are the first of the rise
    EXPECT_EQ(VyrgParty->Flying, 1);
    Frames(12);
    EXPECT_EQ(VyrgAirship->RiseCounter, 0);
    Walk(vk::Up, 2);
    Walk(vk::Left, 7);  // over the pond and its deep middle
    ExpectAt(11, 2);
    EXPECT_EQ(VyrgAirship->X, 11);
    Decide();
    Frames(12);
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgParty->Flying, 0);
    EXPECT_EQ(VyrgAirship->Flying, 0);
    ExpectAt(11, 2);
    EXPECT_EQ(VyrgAirship->X, 11);
    EXPECT_EQ(VyrgAirship->Y, 2);
    Walk(vk::Down, 1);
    ExpectAt(11, 3);  // on foot again
}

}  // namespace
