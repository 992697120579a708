#include "VORN_RT/game/VGD_Map.h"

#include <gtest/gtest.h>

#include "MapWorld.h"
#include "support/RecordIO.h"

namespace {

using MapState = MapWorldTest;

TEST_F(MapState, ScrollClampsOrWrapsByMapSize) {
    struct Case {
        int32_t Width, Height;
        uint8_t Wrap;
        int32_t Set;
        int32_t WantX;
    } cases[] = {
        {20, 15, 0, 1000, 0},     {20, 15, 0, -300, 0},   {30, 15, 0, 9999, 2560}, {30, 15, 0, -1, 0},
        {30, 15, 0, 1200, 1200},  {10, 15, 0, 500, -2560}, {10, 15, 0, -5, 0},      // a narrow map is pinned
        {25, 15, 2, -256, 6144},  {25, 15, 2, 6400, 0},    {25, 15, 2, -100000, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " wrap " << int(c.Wrap) << " set " << c.Set);
        NewMap(c.Width, c.Height, c.Wrap);
        Enter(0, 0);
        VyrgMap->SetScrollX(c.Set);
        EXPECT_EQ(VyrgMap->ScrollX, c.WantX);
        VyrgMap->SetScrollY(c.Set);
        EXPECT_EQ(VyrgMap->ScrollY, 0);  // 15 rows fill the screen exactly
        TearDown();
        SetUp();
    }
}

TEST_F(MapState, ScrollingMovesOnlyWhenTheViewMovedAndLoopsStayInRange) {
    NewMap(30, 15);
    Enter(0, 0);
    EXPECT_EQ(VyrgMap->ScrollX, 0);
    EXPECT_FALSE(VyrgMap->ScrollLeft(16));
    EXPECT_TRUE(VyrgMap->ScrollRight(16));
    EXPECT_EQ(VyrgMap->ScrollX, 16);
    EXPECT_FALSE(VyrgMap->ScrollDown(16));  // no rows to scroll
    VyrgMap->SetScrollX(2560);
    EXPECT_FALSE(VyrgMap->ScrollRight(1));

    TearDown();
    SetUp();
    NewMap(21, 17, 3);
    Enter(20, 16);
    for (int32_t i = 0; i < 400; ++i) {
        VyrgMap->ScrollLeft(37);
        VyrgMap->ScrollUp(53);
        ASSERT_GE(VyrgMap->ScrollX, 0);
        ASSERT_LT(VyrgMap->ScrollX, 21 * 256);
        ASSERT_GE(VyrgMap->ScrollY, 0);
        ASSERT_LT(VyrgMap->ScrollY, 17 * 256);
    }
}

TEST_F(MapState, EnteringCentresTheViewOnTheParty) {
    NewMap(40, 30);
    Enter(20, 20);
    EXPECT_EQ(VyrgMap->ScrollX, 20 * 256 - 2304);
    EXPECT_EQ(VyrgMap->ScrollY, 20 * 256 - 1792);
    EXPECT_EQ(VyrgParty->ScreenX(), 144 + 8);
    EXPECT_EQ(VyrgParty->ScreenY(), 112 + 16);
}

// Walkers can be placed far outside a looping map by commands: the wrap is
// a true modulo, not one added or subtracted width.
TEST_F(MapState, WrapIsATrueModulo) {
    NewMap(10, 8, 3);
    Enter(0, 0);
    EXPECT_EQ(VyrgMap->WrapX(-1), 9);
    EXPECT_EQ(VyrgMap->WrapX(-31), 9);
    EXPECT_EQ(VyrgMap->WrapX(25), 5);
    EXPECT_EQ(VyrgMap->WrapY(-17), 7);
    EXPECT_EQ(VyrgMap->WrapY(1000001), 1);
    EXPECT_TRUE(VyrgMap->IsInside(-50, 90));
}

TEST_F(MapState, SubstitutionChainsAndIgnoresTilesOutsideItsRange) {
    NewMap(4, 4);
    file->LowerLayer.SetTile(0, 0, 5005);
    file->LowerLayer.SetTile(1, 0, 5009);
    file->LowerLayer.SetTile(2, 0, 5200);   // past the 144 plain tiles
    file->UpperLayer.SetTile(0, 1, 10005);
    file->UpperLayer.SetTile(1, 1, 10300);
    Enter(3, 3);
    VyrgMap->SubstituteTile(0, 5, 9);
    EXPECT_EQ(VyrgMap->LowerTileAt(0, 0), 5009);
    EXPECT_EQ(VyrgMap->LowerTileAt(1, 0), 5009);
    VyrgMap->SubstituteTile(0, 9, 2);
    EXPECT_EQ(VyrgMap->LowerTileAt(0, 0), 5002);
    EXPECT_EQ(VyrgMap->LowerTileAt(1, 0), 5002);
    EXPECT_EQ(VyrgMap->LowerTileAt(2, 0), 5200);
    VyrgMap->SubstituteTile(1, 5, 143);
    EXPECT_EQ(VyrgMap->UpperTileAt(0, 1), 10143);
    EXPECT_EQ(VyrgMap->UpperTileAt(1, 1), 10300);
    // From or To outside the table, or another layer, change nothing.
    for (auto [layer, from, to] : {std::tuple{0, 2, 144}, {0, -1, 3}, {0, 2, -7}, {2, 2, 3}})
        VyrgMap->SubstituteTile(layer, from, to);
    EXPECT_EQ(VyrgMap->LowerTileAt(0, 0), 5002);
    EXPECT_EQ(VyrgMap->LowerTileAt(-1, 0), -1);
}

// A damaged save with substitution entries past the table: those entries
// are the identity again, so no lookup leaves the 144 tiles.
TEST_F(MapState, LoadedSubstitutionEntriesPastTheTableRevertToIdentity) {
    NewMap(4, 4);
    file->LowerLayer.SetTile(0, 0, 5007);
    Enter(3, 3);
    VyrgMap->LowerSubstitution[7] = 250;
    VyrgMap->LowerSubstitution[8] = 3;
    const auto bytes = SaveBytes(*VyrgMap);
    LoadBytes(*VyrgMap, bytes);
    EXPECT_EQ(VyrgMap->LowerSubstitution[7], 7);
    EXPECT_EQ(VyrgMap->LowerSubstitution[8], 3);
    EXPECT_EQ(VyrgMap->LowerTileAt(0, 0), 5007);
}

TEST_F(MapState, EnteringResetsOverridesAndRebuildsTheEvents) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2);
    AddMapEvent(*file, 2, 2, 2);
    AddMapEvent(*file, 5, 7, 1);
    builder.DataBase.ChipSet->GetOrCreate(2)->Name = "Other";
    Enter(0, 0);
    ASSERT_EQ(VyrgMap->Events->Count(), 3);
    EXPECT_EQ(VyrgMap->EventIdAt(2, 2), 2);
    EXPECT_EQ(VyrgMap->EventIdAt(7, 1), 5);
    EXPECT_EQ(VyrgMap->EventIdAt(7, 2), 0);
    EXPECT_EQ(VyrgMap->CharacterCount(), 4);
    EXPECT_EQ(VyrgMap->CharacterAt(3), VyrgParty);
    EXPECT_EQ(VyrgMap->CharacterAt(4), nullptr);
    VyrgMap->SetTileset(2);
    // A missing picture names itself; the override stands until the next entry.
    EXPECT_THROW(VyrgMap->SetParallax("Sky"), EVornError);
    EXPECT_TRUE(VyrgMap->HasParallax());
    VyrgMap->SubstituteTile(0, 0, 1);
    EXPECT_EQ(VyrgMap->TilesetId(), 2);
    VyrgMap->EnterMap(true);
    EXPECT_EQ(VyrgMap->TilesetId(), 1);
    EXPECT_EQ(VyrgMap->Tileset, builder.DataBase.ChipSet->ItemAt(0));
    EXPECT_FALSE(VyrgMap->HasParallax());
    EXPECT_EQ(VyrgMap->LowerTileAt(0, 0), 5000);
    EXPECT_EQ(VyrgMap->Events->Count(), 3);
}

// A save taken with a tileset override: the loaded state passes and draws by
// the override, as the command had bound it.
TEST_F(MapState, ALoadedTilesetOverrideIsBound) {
    NewMap(10, 10);
    TVyrChipSetItem& other = *builder.DataBase.ChipSet->GetOrCreate(2);
    other.LowerPassages[18] = 0;
    Enter(0, 0);
    EXPECT_TRUE(VyrgMap->CanPass(3, 3, 0, 0));
    VyrgMap->SetTileset(2);
    const auto bytes = SaveBytes(*VyrgMap);
    VyrgMap->EnterMap(true);
    EXPECT_TRUE(VyrgMap->CanPass(3, 3, 0, 0));
    LoadBytes(*VyrgMap, bytes);
    EXPECT_EQ(VyrgMap->Tileset, &other);
    EXPECT_FALSE(VyrgMap->CanPass(3, 3, 0, 0));
}

TEST_F(MapState, AMissingPartyMapRaisesTheMapError) {
    NewMap(5, 5);
    Enter(0, 0);
    VyrgParty->MapId = 0;
    ExpectLookupMessage([] { VyrgMap->EnterMap(true); }, "Event script referenced a map that does not exist.");
}

// Passability on a 10x10 map of crafted passages. Lower tiles: 5000 open,
// 5001 open only down and up, 5002 shape-flagged without sides, autotile
// 4020 and 4000 of a shape-flagged kind. Upper tiles: 10001 closed, 10002
// open left and right, 10003 deferring (16) with all sides.
TEST_F(MapState, PassabilityFollowsBothLayersTheEventTileAndTheShapeTable) {
    NewMap(10, 10);
    TVyrChipSetItem& t = Tileset();
    t.LowerPassages[18 + 1] = 1 | 8;
    t.LowerPassages[18 + 2] = 32;
    t.LowerPassages[6] = 32;  // autotile kind of 4000..4049
    t.UpperPassages[1] = 0;
    t.UpperPassages[2] = 2 | 4;
    t.UpperPassages[3] = 16 | 15;
    t.UpperPassages[4] = 16;  // defers, but has no side of its own
    file->LowerLayer.SetTile(1, 0, 5001);
    file->UpperLayer.SetTile(1, 0, 10003);
    file->LowerLayer.SetTile(2, 0, 5002);
    file->UpperLayer.SetTile(2, 0, 10003);
    file->LowerLayer.SetTile(3, 0, 4020);
    file->UpperLayer.SetTile(3, 0, 10003);
    file->LowerLayer.SetTile(4, 0, 4000);
    file->UpperLayer.SetTile(4, 0, 10003);
    file->UpperLayer.SetTile(5, 0, 10001);
    file->UpperLayer.SetTile(6, 0, 10002);
    file->UpperLayer.SetTile(7, 0, 10004);
    TVyrEventPageItem& crate = AddMapEvent(*file, 1, 8, 0);
    crate.Layer = 0;
    crate.GraphicIndex = 1;  // shows upper tile 10001, which is closed
    Enter(9, 9);
    struct Case {
        int32_t X, Side;
        bool Pass;
    } cases[] = {
        {0, 0, true},  {0, 4, true},                                  // plain open
        {1, 0, true},  {1, 3, true},  {1, 1, false}, {1, 4, true},  // upper defers to lower sides
        {2, 0, false}, {2, 4, false},                                 // shape flag, tile not in the table
        {3, 2, true},  {3, 4, true},                                  // 4020: index 20 of the shape table
        {4, 2, false},                                                // 4000: index 0
        {5, 0, false}, {5, 4, false},                                 // closed upper tile
        {6, 1, true},  {6, 2, true},  {6, 0, false}, {6, 4, true},  // upper sides only
        {7, 0, false}, {7, 4, false},                                 // deferring without a side
        {8, 0, false}, {8, 4, false},                                 // the crate's tile stands in
    };
    for (const Case& c : cases) EXPECT_EQ(VyrgMap->CanPass(c.X, 0, c.Side, 0), c.Pass) << c.X << " side " << c.Side;
    EXPECT_EQ(VyrgMap->EventTileAt(8, 0, 0), 10001);
    EXPECT_EQ(VyrgMap->EventTileAt(8, 0, 1), 0);  // not to itself
    EXPECT_TRUE(VyrgMap->CanPass(8, 0, 0, 1));
}

}  // namespace

namespace {

// The view moving carries the parallax background with it and the weather
// pattern against it; a scroll that does not move the view moves nothing.
TEST_F(MapState, FollowersMoveOnlyWhenTheViewMoved) {
    NewMap(30, 20);
    Enter(0, 0);
    VyrgPanorama->HorizontalScroll = VyrgPanorama->VerticalScroll = true;
    VyrgPanorama->Width = VyrgPanorama->Height = 64;
    const int32_t px = VyrgScreen->PatternX, py = VyrgScreen->PatternY;
    const int32_t bx = VyrgPanorama->ScrollX;
    EXPECT_FALSE(VyrgMap->ScrollLeft(32));
    EXPECT_FALSE(VyrgMap->ScrollUp(32));
    EXPECT_EQ(VyrgScreen->PatternX, px);
    EXPECT_EQ(VyrgScreen->PatternY, py);
    EXPECT_EQ(VyrgPanorama->ScrollX, bx);
    EXPECT_TRUE(VyrgMap->ScrollRight(32));
    EXPECT_NE(VyrgScreen->PatternX, px);
    EXPECT_NE(VyrgPanorama->ScrollX, bx);
    EXPECT_TRUE(VyrgMap->ScrollDown(32));
    EXPECT_NE(VyrgScreen->PatternY, py);
}

// A map that fails to load leaves no event built on the records it replaced.
TEST_F(MapState, EnteringEmptiesTheEventsBeforeLoading) {
    NewMap(10, 10);
    AddMapEvent(*file, 1, 2, 2);
    Enter(0, 0);
    ASSERT_EQ(VyrgMap->Events->Count(), 1);
    VyrgParty->MapId = 2;  // no such map file
    EXPECT_THROW(VyrgMap->EnterMap(true), EVornError);
    EXPECT_EQ(VyrgMap->Events->Count(), 0);
    EXPECT_EQ(VyrgMap->CharacterCount(), 1);
}

}  // namespace
