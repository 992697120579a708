// The vehicles from the party's side: boarding from the shore, sailing by
// the vehicle's own passability, refused and accepted leaving, the airship's
// rise, refused landings and landing, dropping out at once, the graphic
// override, the walker list and what a damaged save may hold.
#include <gtest/gtest.h>

#include "PartyWorld.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "support/RecordIO.h"

namespace {

// A 12x8 map: grass, with a lake of water at columns 4..7 (deep water in
// column 6 of row 2), the boat at (4, 3), the ship far off and the airship
// on the grass at (2, 5).
class Vehicles : public PartyWorldTest {
protected:
    void Build() {
        NewMap(12, 8);
        Paint(4, 1, 4, 4, kWaterTile);
        Paint(6, 2, 1, 1, kDeepTile);
        TVyrMapStartPosition& start = builder.MapTree.StartPosition;
        start.MapId = {1, 1, 1, 1};
        start.X = {0, 4, 11, 2};
        start.Y = {0, 3, 7, 5};
        builder.DataBase.System->BoatGraphic = "Boat";
        builder.DataBase.System->BoatIndex = 2;
    }
    void Board(int32_t x, int32_t y, uint8_t facing) {
        VyrgParty->MoveTo(1, x, y);
        VyrgParty->MoveDirection = VyrgParty->SpriteDirection = facing;
        Tap('Z');
        for (int32_t i = 0; i < 40 && (VyrgParty->Boarding || VyrgParty->Leaving); ++i) Frame();
    }
};

TEST_F(Vehicles, BoardFromTheShoreSailOnWaterAndLeaveOnlyWhereTheShoreLetsIn) {
    Build();
    Paint(8, 4, 1, 1, kRockTile);  // the east shore of row 4 is barred
    AddMapEvent(*file, 1, 8, 2).Layer = 1;  // someone stands on the east shore of row 2
    Enter(3, 3);
    EXPECT_EQ(VyrgMap->CharacterCount(), 1 + 1 + 3);
    EXPECT_EQ(VyrgMap->CharacterAt(2), VyrgBoat);
    EXPECT_EQ(VyrgMap->CharacterAt(4), VyrgAirship);

    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 3);  // water is no ground for feet
    const int32_t ownSpeed = VyrgParty->Speed;
    Board(3, 3, 1);
    EXPECT_EQ(VyrgParty->X, 4);
    EXPECT_EQ(VyrgParty->Boarded, 1);
    EXPECT_EQ(VyrgParty->VehicleKind, TVyrgShip::kBoat);
    EXPECT_EQ(VyrgParty->Speed, VyrgBoat->Speed);
    EXPECT_EQ(VyrgParty->SavedSpeed, ownSpeed);

    Walk(vk::Up);
    Walk(vk::Right);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 5);  // the deep water at (6, 2) is the ship's
    Walk(vk::Down);
    Walk(vk::Right);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 7);
    EXPECT_EQ(VyrgBoat->X, 7);
    EXPECT_EQ(VyrgBoat->Y, 3);
    Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 7);  // the boat keeps to the water

    Board(7, 4, 1);  // the rock bars the way in
    EXPECT_EQ(VyrgParty->Boarded, 1);
    EXPECT_EQ(VyrgParty->X, 7);
    Walk(vk::Up);
    Walk(vk::Up);
    Board(7, 2, 1);  // the walker on the shore
    EXPECT_EQ(VyrgParty->Boarded, 1);
    Walk(vk::Down);
    Board(7, 3, 1);
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgParty->X, 8);
    EXPECT_EQ(VyrgParty->Speed, ownSpeed);
    EXPECT_EQ(VyrgBoat->X, 7);
    EXPECT_EQ(VyrgBoat->SpriteDirection, 3);  // parked facing left
}

// Passability by kind on the destination: the terrain's flag, and for the
// boat and the ship the upper tile (or a tile event) with the flag 16.
TEST_F(Vehicles, PassabilityByKindTerrainUpperFlagAndEventTile) {
    Build();
    Paint(9, 6, 1, 1, kWaterTile);
    Paint(9, 6, 1, 1, kRockTile);  // an object on the water
    Paint(10, 6, 1, 1, kWaterTile);
    TVyrEventPageItem& rock = AddMapEvent(*file, 1, 10, 6);  // the rock again, shown by a layer-0 event
    rock.GraphicIndex = 2;
    rock.Layer = 0;
    Enter(0, 0);
    struct {
        int32_t X, Y;
        bool Boat, Ship, Airship;
    } cases[] = {
        {5, 1, true, true, true},    // water
        {6, 2, false, true, true},   // deep water
        {1, 1, false, false, true},  // grass
        {9, 6, false, false, true},  // water under a rock
        {10, 6, false, false, true}, // water under a rock event
        {12, 1, false, false, false},  // outside the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(VyrgBoat->CanMove(0, 0, c.X, c.Y), c.Boat);
        EXPECT_EQ(VyrgShip->CanMove(0, 0, c.X, c.Y), c.Ship);
        EXPECT_EQ(VyrgAirship->CanMove(0, 0, c.X, c.Y), c.Airship);
    }
    VyrGround->FindByID(kGrassTerrain).AirshipPassable = 0;
    EXPECT_FALSE(VyrgAirship->CanMove(0, 0, 1, 1));
}

// The airship boards where it stands, rises in 32 frames, flies over water,
// refuses to land there (and rises again), and lands on grass; leaving at
// once restores speed and the music that played before.
TEST_F(Vehicles, AirshipRisesFliesRefusesWaterAndLands) {
    Build();
    Enter(2, 4);
    VyrgSystem->CurrentMusic.Name = "Meadow";
    Walk(vk::Down);
    ASSERT_TRUE(VyrgParty->SamePlaceAs(*VyrgAirship));
    const int32_t ownSpeed = VyrgParty->Speed;
    Tap('Z');
    EXPECT_EQ(VyrgParty->VehicleKind, TVyrgShip::kAirship);
    EXPECT_EQ(VyrgParty->Flying, 1);
    EXPECT_EQ(VyrgSystem->MapMusic.Name, "Meadow");
    int32_t frames = 1;
    while (VyrgAirship->RiseCounter > 0 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 33);  // the boarding frame, then 256 / 8 frames
    EXPECT_EQ(VyrgParty->Speed, VyrgAirship->Speed);
    Walk(vk::Up);
    Walk(vk::Up);
    for (int k = 0; k < 3; ++k) Walk(vk::Right);
    EXPECT_EQ(VyrgParty->X, 5);  // over the lake
    EXPECT_EQ(VyrgAirship->X, 5);
    EXPECT_EQ(VyrgAirship->Y, 3);

    Tap('Z');
    EXPECT_EQ(VyrgAirship->LandCounter, TVyrgShip::kLiftSteps);
    Frames(32);
    EXPECT_EQ(VyrgParty->Boarded, 1);  // water: up again
    EXPECT_EQ(VyrgAirship->RiseCounter, TVyrgShip::kLiftSteps);
    Frames(32);
    EXPECT_EQ(VyrgAirship->RiseCounter, 0);
    for (int k = 0; k < 4; ++k) Walk(vk::Right);
    ASSERT_EQ(VyrgParty->X, 9);
    Tap('Z');
    Frames(32);
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgParty->Flying, 0);
    EXPECT_EQ(VyrgAirship->Flying, 0);
    EXPECT_EQ(VyrgParty->Speed, ownSpeed);
    EXPECT_EQ(VyrgParty->SpriteDirection, 2);
    EXPECT_EQ(VyrgSystem->CurrentMusic.Name, "Meadow");

    Walk(vk::Up);
    Walk(vk::Down);
    Tap('Z');
    ASSERT_EQ(VyrgParty->Flying, 1);
    VyrgSystem->MapMusic.FadeIn = 900;
    VyrgParty->LeaveVehicleNow();
    EXPECT_EQ(VyrgParty->Boarded, 0);
    EXPECT_EQ(VyrgParty->Flying, 0);
    EXPECT_EQ(VyrgParty->Speed, ownSpeed);
    EXPECT_EQ(VyrgSystem->CurrentMusic.Name, "Meadow");
    EXPECT_EQ(VyrgSystem->CurrentMusic.FadeIn, 0);
}

TEST_F(Vehicles, AnOverrideEqualToTheDataBaseClears) {
    Build();
    Enter(0, 0);
    EXPECT_EQ(VyrgBoat->GraphicName, "Boat");
    VyrgBoat->SetVehicleGraphic("Raft", 1);
    VyrgBoat->RefreshGraphic();
    EXPECT_EQ(VyrgBoat->GraphicName, "Raft");
    VyrgBoat->SetVehicleGraphic("Boat", 2);
    EXPECT_EQ(VyrgBoat->GraphicOverrideName, "");
    VyrSystem->BoatGraphic = "Barge";
    VyrgBoat->RefreshGraphic();
    EXPECT_EQ(VyrgBoat->GraphicName, "Barge");
}

// Counters and kinds from a damaged save: the kind is the instance's, the
// counters 0..256; a party kind outside 0..3 rides nothing.
TEST_F(Vehicles, ALoadedRecordCannotChangeAKindOrStrandTheAirship) {
    Build();
    Enter(2, 4);
    VyrgAirship->RiseCounter = 5000;
    VyrgAirship->LandCounter = 5;
    std::vector<uint8_t> bytes = SaveBytes(*VyrgAirship);
    VyrgAirship->Clear();
    LoadBytes(*VyrgAirship, bytes);
    EXPECT_EQ(VyrgAirship->Kind(), TVyrgShip::kAirship);
    EXPECT_EQ(VyrgAirship->RiseCounter, 256);
    EXPECT_EQ(VyrgAirship->LandCounter, 5);
    LoadBytes(*VyrgBoat, bytes);  // an airship's record read into the boat
    EXPECT_EQ(VyrgBoat->Kind(), TVyrgShip::kBoat);
    VyrgBoat->Clear();

    // A land counter of 5 still comes down.
    VyrgParty->MoveTo(1, VyrgAirship->X, VyrgAirship->Y);
    VyrgParty->Flying = VyrgAirship->Flying = 1;
    VyrgParty->Boarded = 1;
    VyrgParty->VehicleKind = TVyrgShip::kAirship;
    VyrgAirship->RiseCounter = 0;
    Frame();
    EXPECT_EQ(VyrgAirship->LandCounter, 0);
    EXPECT_EQ(VyrgParty->Boarded, 0);

    VyrgParty->VehicleKind = 7;
    VyrgParty->Boarded = VyrgParty->Boarding = VyrgParty->Leaving = 1;
    bytes = SaveBytes(*VyrgParty);
    LoadBytes(*VyrgParty, bytes);
    EXPECT_EQ(VyrgParty->VehicleKind, 0);
    EXPECT_EQ(VyrgParty->Boarded + VyrgParty->Boarding + VyrgParty->Leaving, 0);
}

}  // namespace
