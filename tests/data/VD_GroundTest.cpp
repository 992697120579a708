/*
 * Checks terrain rows when they are loaded, reset, saved and looked up. One table lists the plain
 * fields with their chunk ids and reset values and serves both the load test and the reset checks.
 * The step sound is a nested record in chunk 15 and is checked apart from the table.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/VD_Ground.h"
#include "support/FieldTable.h"
#include "support/RecordIO.h"

namespace {

using G = TVyrGroundItem;

// Chunk ids and reset values as the terrain record stores them.
std::vector<FieldSpec<G>> GroundFields() {
    // Chunk 15 is absent because it holds a sound record and not a single value. FormationYBase
    // resets to 120 here, while the battle placement without a terrain starts from 112, so one
    // cannot stand in for the other.
    return {
        StrSpec<G>(1, &G::Name),
        IntSpec<G>(2, &G::StepDamage, 0),
        IntSpec<G>(3, &G::EncounterWeight, 100),
        StrSpec<G>(4, &G::Backdrop),
        ByteSpec<G>(5, &G::BoatPassable, 0),
        ByteSpec<G>(6, &G::ShipPassable, 0),
        ByteSpec<G>(7, &G::AirshipPassable, 1),
        ByteSpec<G>(9, &G::AirshipLanding, 1),
        ByteSpec<G>(11, &G::BushDepth, 0),
        ByteSpec<G>(16, &G::SoundOnDamageOnly, 0),
        IntSpec<G>(17, &G::BackdropMode, 0),
        StrSpec<G>(21, &G::Layer1Image),
        ByteSpec<G>(22, &G::Layer1ScrollX, 0),
        ByteSpec<G>(23, &G::Layer1ScrollY, 0),
        IntSpec<G>(24, &G::Layer1SpeedX, 0),
        IntSpec<G>(25, &G::Layer1SpeedY, 0),
        ByteSpec<G>(30, &G::Layer2Shown, 0),
        StrSpec<G>(31, &G::Layer2Image),
        ByteSpec<G>(32, &G::Layer2ScrollX, 0),
        ByteSpec<G>(33, &G::Layer2ScrollY, 0),
        IntSpec<G>(34, &G::Layer2SpeedX, 0),
        IntSpec<G>(35, &G::Layer2SpeedY, 0),
        IntSpec<G>(40, &G::SpecialBattleFlags, 0),
        IntSpec<G>(41, &G::FirstStrikeChance, 15),
        IntSpec<G>(42, &G::BackAttackChance, 10),
        IntSpec<G>(43, &G::SurroundChance, 10),
        IntSpec<G>(44, &G::PincerChance, 5),
        IntSpec<G>(45, &G::Option, 0),
        IntSpec<G>(46, &G::FormationYBase, 120),
        IntSpec<G>(47, &G::FormationAngle, 392),
        IntSpec<G>(48, &G::FormationXFactor, 16000),
    };
}

TEST(Ground, EveryChunkLandsInItsField) {
    auto specs = GroundFields();
    ChunkBuilder b;
    b.Int(1).Int(3);
    DistinctChunks(b, specs);
    // The sound has its own chunk numbering and end marker, so its ids 1, 3, 4 and 5 do not clash
    // with the terrain ids. The outer record stays open until b.End() in the load call.
    b.Chunk(15, ChunkBuilder().StrChunk(1, "Step").IntChunk(3, 70).IntChunk(4, 110).IntChunk(5, 20).End());
    TVyrGround table;
    LoadBytes(table, b.End());
    const G& g = table.FindByID(3);
    ExpectDistinct(g, specs);
    EXPECT_EQ(g.StepSound.Name, "Step");
    EXPECT_EQ(g.StepSound.Volume, 70);
    EXPECT_EQ(g.StepSound.Tempo, 110);
    EXPECT_EQ(g.StepSound.Balance, 20);
}

TEST(Ground, RowWithoutChunksHasTheResetValuesAndSavesOnlyItsSound) {
    TVyrGround table;
    LoadBytes(table, ChunkBuilder().Int(1).Int(1).End());
    const G& g = table.FindByID(1);
    ExpectReset(g, GroundFields());
    EXPECT_TRUE(g.StepSound.SameAs(TVyrSound()));
    // Every writer default equals its reset value: only the raw bush depth
    // and the sound record are written.
    EXPECT_EQ(ChunkIds(SaveBytes(table.FindByID(1))), std::vector<int32_t>({11, 15}));

    // A row made by the factory has not been through loading, so this checks separately that a new
    // row starts with the same values.
    auto row = CatalogItemFactory<G>(2);
    ExpectReset(static_cast<G&>(*row), GroundFields());
}

TEST(Ground, MissingIdsRaiseTheTerrainMessage) {
    TVyrGround table;
    table.SetCount(2);
    for (int32_t id : {0, 3, -5})
        ExpectLookupMessage([&] { table.FindByID(id); }, "Event script referenced terrain that does not exist.");
    // Id 2 is the last valid one and must still resolve, which together with the failing id 3
    // fixes the upper bound.
    EXPECT_EQ(table.FindByID(2).Id, 2);
}

}  // namespace
