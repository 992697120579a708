#include <gtest/gtest.h>

#include "VORN_RT/media/GR_ChipSet.h"
#include "TestFolder.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/SheetFixtures.h"

namespace {

class ChipSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarkCells(chips.Sheet);
        SetTracingPalette(chips.Sheet);
        chips.Analyse();
        board.SetSize(32, 32);
    }

    // The four quarter cells a 16x16 tile put on the board.
    std::array<TCellPos, 4> Quarters(int32_t tileId, int32_t anim)
    {
        board.Clear();
        chips.DrawTile(board, 0, 0, 16, false, tileId, anim);
        return {CellAt(board, 0, 0), CellAt(board, 8, 0), CellAt(board, 0, 8), CellAt(board, 8, 8)};
    }

    bool BoardBlank() const
    {
        for (int y = 0; y < board.Height(); ++y)
            for (int x = 0; x < board.Width(); ++x)
                if (board.ScanLine(y)[x] != 0)
                    return false;
        return true;
    }

    TVyrChipSetGraphic chips;
    TNimbraBoard board;
};

struct TTileCase {
    int32_t Id;
    int32_t Anim;
    TCellPos Q[4];  // top-left, top-right, bottom-left, bottom-right cell
};

// A whole 16x16 cell at (x, y): the four quarters of an aligned block.
constexpr TTileCase Whole(int32_t id, int32_t anim, int x, int y)
{
    return {id, anim, {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}};
}

const TTileCase TileCases[] = {
    Whole(4049, 0, 0, 16),   // autotile kind 6, shape 49: the block's top-left cell
    Whole(4000, 0, 2, 20),   // shape 0: the centre quarters, pixel (16, 160)
    Whole(4550, 0, 20, 28),  // kind 17 (base 18, 24), shape 0
    {4001, 0, {{4, 16}, {3, 20}, {2, 21}, {3, 21}}},  // top-left quarter from the inner corner
    Whole(0, 0, 0, 8),       // water A shape 0, frames 0, 1, 2, 1
    Whole(0, 24, 2, 8),
    Whole(0, 48, 4, 8),
    Whole(0, 72, 2, 8),
    Whole(0, 96, 0, 8),
    {50, 0, {{0, 10}, {1, 8}, {0, 9}, {1, 9}}},  // corner bit 1: only the top-left quarter
    {400, 0, {{0, 8}, {1, 8}, {0, 9}, {1, 11}}},  // corner bit 8: only the bottom-right
    {1001, 0, {{6, 6}, {1, 8}, {0, 9}, {1, 9}}},  // water B shape 1
    Whole(2000, 0, 0, 14),   // deep water
    {2050, 0, {{0, 12}, {1, 14}, {0, 15}, {1, 15}}},  // deep-water corner quarter
    Whole(2049, 24, 2, 12),  // deep water shape 49, frame 1
    Whole(3000, 0, 6, 8),    // animated tile kind 3
    Whole(3000, 6, 6, 10),   // second frame, 16 pixels lower
    Whole(3000, 18, 6, 14),  // fourth frame
    Whole(3000, 24, 6, 8),   // and round again
    Whole(3100, 0, 10, 8),   // kind 5
    Whole(5000, 0, 24, 0),   // lower tile 0 at pixel (192, 0)
    Whole(5006, 0, 24, 2),   // (192, 16)
    Whole(5096, 0, 36, 0),   // (288, 0)
    Whole(5143, 0, 46, 14),  // the last lower tile
    Whole(10000, 0, 36, 16),  // upper tile 0 at pixel (288, 128)
    Whole(10048, 0, 48, 0),   // upper tile 48 at (384, 0)
    Whole(10143, 0, 58, 30),
    Whole(10200, 0, 58, 30),  // clamped to upper tile 143
    Whole(19999, 0, 58, 30),
};

TEST_F(ChipSetTest, TileIdsDrawTheirCells)
{
    for (const TTileCase& c : TileCases) {
        const auto q = Quarters(c.Id, c.Anim);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q[i], c.Q[i]) << "tile " << c.Id << " anim " << c.Anim << " quarter " << i << " got " << q[i].X
                                    << "," << q[i].Y;
    }
}

TEST_F(ChipSetTest, WaterOptionsOfTheTileset)
{
    TVyrChipSetItem tileset;  // no picture: the marked sheet stays
    tileset.WaterPattern = 1;  // frames 0, 1, 2
    tileset.WaterSpeed = 1;    // of 12 game frames each
    chips.SetChipSet(&tileset);
    const int32_t anims[] = {0, 12, 24, 36, 47};
    const int expectedX[] = {0, 2, 4, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Quarters(0, anims[i])[0].X, expectedX[i]) << anims[i];
}

TEST_F(ChipSetTest, IdsWithoutADrawingRuleDrawNothing)
{
    for (int32_t id : {3150, 3999, 4600, 4999, 5144, 9999, 20000, 65535, -1}) {
        board.Clear();
        chips.DrawTile(board, 0, 0, 16, false, id, 0);
        EXPECT_TRUE(BoardBlank()) << id;
        EXPECT_FALSE(chips.IsOpaque(id)) << id;
    }
}

TEST_F(ChipSetTest, SizeScalesTheQuarters)
{
    board.SetSize(64, 64);
    chips.DrawTile(board, 4, 4, 32, false, 4001, 0);  // unaligned: four quarters of 16x16
    // Each mark pixel doubles: cell x at (0..1, 0..1), cell y at (2..3, 0..1).
    const struct {
        int X, Y, Index;
    } marks[] = {{4, 4, 5}, {5, 5, 5}, {6, 4, 17}, {20, 4, 4}, {22, 5, 21}, {4, 20, 3}, {6, 20, 22}, {20, 20, 4}};
    for (const auto& m : marks)
        EXPECT_EQ(TracedIndexAt(board, m.X, m.Y), m.Index) << m.X << "," << m.Y;
}

TEST_F(ChipSetTest, AnalysisFindsOpaqueEmptyAndLinkedCells)
{
    for (int32_t id : {0, 1000, 2999, 3000, 3100, 4000, 4599, 5000, 5143})
        EXPECT_TRUE(chips.IsOpaque(id)) << id;
    for (int kind = 6; kind < 18; ++kind)
        EXPECT_EQ(chips.LinkedAutotile(kind), -1) << kind;
    EXPECT_EQ(chips.LinkedAutotile(0), 0);
    EXPECT_EQ(chips.LinkedAutotile(18), -1);
    EXPECT_EQ(chips.LinkedAutotile(-1), -1);

    TNimbraSheet& s = chips.Sheet;
    s.ScanLine(63)[95] = 0;                       // one hole in the water block
    s.ScanLine(100)[70] = 0;                      // one in animated kind 4 (x 64)
    s.FillRect(Bounds(192, 16, 16, 16), 0);       // lower tile 6 cleared
    s.FillRect(Bounds(288, 128, 16, 16), 0);      // upper tile 0 cleared
    s.Draw(64, 128, s, Bounds(48, 192, 16, 16));  // kind 7's inner corner = kind 9's base cell
    s.Draw(16, 128, s, Bounds(0, 128, 16, 16));   // kind 6 links to itself
    chips.Analyse();
    EXPECT_FALSE(chips.IsOpaque(0));
    EXPECT_FALSE(chips.IsOpaque(2000));
    EXPECT_TRUE(chips.IsOpaque(3000));
    EXPECT_FALSE(chips.IsOpaque(3050));
    EXPECT_FALSE(chips.IsOpaque(5006));
    EXPECT_TRUE(chips.KindRecords[18 + 6].IsEmpty);
    EXPECT_FALSE(chips.KindRecords[18 + 7].IsEmpty);
    EXPECT_TRUE(chips.UpperRecords[0].IsEmpty);
    EXPECT_EQ(chips.LinkedAutotile(7), 9);
    EXPECT_EQ(chips.LinkedAutotile(6), 6);
}

TEST_F(ChipSetTest, EmptyTilesOnATransparentSheetDrawNothing)
{
    chips.Sheet.FillRect(Bounds(192, 0, 16, 16), 0);
    chips.Sheet.FillRect(Bounds(288, 128, 16, 16), 0);
    chips.Analyse();
    for (int32_t id : {5000, 10000}) {
        board.FillRect(Bounds(0, 0, 32, 32), RGBColor(255, 255, 255));
        chips.SetColorKey(true);
        chips.DrawTile(board, 0, 0, 16, false, id, 0);
        EXPECT_EQ(board.ScanLine(0)[0], 0xFFFF) << id;
        chips.SetColorKey(false);
        chips.DrawTile(board, 0, 0, 16, false, id, 0);
        EXPECT_EQ(board.ScanLine(0)[0], chips.Sheet.ColorTable[0]) << id;
    }
}

TEST_F(ChipSetTest, OpacityLevel)
{
    chips.SetOpacityLevel(2);
    EXPECT_EQ(chips.Sheet.Opacity, 195);
    // Levels far outside 0..7 (a damaged save) draw invisible, or opaque.
    chips.SetOpacityLevel(2147483647);
    EXPECT_LE(chips.Sheet.Opacity, 0);
    chips.SetOpacityLevel(-2147483647 - 1);
    EXPECT_GE(chips.Sheet.Opacity, 255);
}

TEST(ChipSetLoadTest, LoadsTheTilesetPictureOnceByName)
{
    TTestFolder game;
    TNimbraSheet picture;
    picture.SetSize(ChipSetWidth, ChipSetHeight);
    MarkCells(picture);
    picture.FillRect(Bounds(192, 0, 16, 16), 0);
    SetTracingPalette(picture);
    game.Write("ChipSet/World.png", SheetPng(picture));
    SetGamePath(game.Path());

    TVyrChipSet table;
    TVyrChipSetItem& row = *table.GetOrCreate(3);
    row.SheetName = "world";
    TVyrChipSetGraphic chips;
    chips.Tilesets = &table;
    chips.BindChipSet(3);
    EXPECT_EQ(chips.Tileset, &row);
    EXPECT_EQ(chips.FileName, "world");
    EXPECT_EQ(chips.Sheet.ScanLine(0)[8], 2);
    EXPECT_TRUE(chips.KindRecords[18].IsEmpty);
    EXPECT_TRUE(chips.IsOpaque(5001));

    // The same picture again is not reloaded.
    chips.Sheet.ScanLine(0)[8] = 99;
    chips.BindChipSet(3);
    EXPECT_EQ(chips.Sheet.ScanLine(0)[8], 99);

    EXPECT_THROW(chips.BindChipSet(4), EVornError);
    row.SheetName = "Missing";
    EXPECT_THROW(chips.SetChipSet(&row), EVornError);
    SetGamePath("");
}

}  // namespace
