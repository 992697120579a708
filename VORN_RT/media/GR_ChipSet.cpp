/*
 * Turns a tile id into blits from the tileset picture. Constant tables give the quarter cells of
 * each water and autotile shape, and Analyse stores per kind and per plain tile where it lies and
 * whether it is solid or empty. Binding a tileset leads through SetChipSet to LoadSheet, which
 * runs Analyse when the picture name changes. DrawTile and IsOpaque then split the id into the
 * same ranges and rely on those records, so Analyse has to follow every change of the sheet's
 * pixels.
 */
#include "VORN_RT/media/GR_ChipSet.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/media/NimbraFolders.h"

namespace {

// Quarter cells of every shape, as offsets from the kind's base cell.
constexpr TQuarterSet WaterATable[50] = {
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 0
    {{{0, 6}, {1, 8}, {0, 9}, {1, 9}}},  // 1
    {{{0, 8}, {1, 6}, {0, 9}, {1, 9}}},  // 2
    {{{0, 6}, {1, 6}, {0, 9}, {1, 9}}},  // 3
    {{{0, 8}, {1, 8}, {0, 9}, {1, 7}}},  // 4
    {{{0, 6}, {1, 8}, {0, 9}, {1, 7}}},  // 5
    {{{0, 8}, {1, 6}, {0, 9}, {1, 7}}},  // 6
    {{{0, 6}, {1, 6}, {0, 9}, {1, 7}}},  // 7
    {{{0, 8}, {1, 8}, {0, 7}, {1, 9}}},  // 8
    {{{0, 6}, {1, 8}, {0, 7}, {1, 9}}},  // 9
    {{{0, 8}, {1, 6}, {0, 7}, {1, 9}}},  // 10
    {{{0, 6}, {1, 6}, {0, 7}, {1, 9}}},  // 11
    {{{0, 8}, {1, 8}, {0, 7}, {1, 7}}},  // 12
    {{{0, 6}, {1, 8}, {0, 7}, {1, 7}}},  // 13
    {{{0, 8}, {1, 6}, {0, 7}, {1, 7}}},  // 14
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},  // 15
    {{{0, 2}, {1, 8}, {0, 3}, {1, 9}}},  // 16
    {{{0, 2}, {1, 6}, {0, 3}, {1, 9}}},  // 17
    {{{0, 2}, {1, 8}, {0, 3}, {1, 7}}},  // 18
    {{{0, 2}, {1, 6}, {0, 3}, {1, 7}}},  // 19
    {{{0, 4}, {1, 4}, {0, 9}, {1, 9}}},  // 20
    {{{0, 4}, {1, 4}, {0, 9}, {1, 7}}},  // 21
    {{{0, 4}, {1, 4}, {0, 7}, {1, 9}}},  // 22
    {{{0, 4}, {1, 4}, {0, 7}, {1, 7}}},  // 23
    {{{0, 8}, {1, 2}, {0, 9}, {1, 3}}},  // 24
    {{{0, 8}, {1, 2}, {0, 7}, {1, 3}}},  // 25
    {{{0, 6}, {1, 2}, {0, 9}, {1, 3}}},  // 26
    {{{0, 6}, {1, 2}, {0, 7}, {1, 3}}},  // 27
    {{{0, 8}, {1, 8}, {0, 5}, {1, 5}}},  // 28
    {{{0, 6}, {1, 8}, {0, 5}, {1, 5}}},  // 29
    {{{0, 8}, {1, 6}, {0, 5}, {1, 5}}},  // 30
    {{{0, 6}, {1, 6}, {0, 5}, {1, 5}}},  // 31
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},  // 32
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // 33
    {{{0, 0}, {1, 4}, {0, 3}, {1, 9}}},  // 34
    {{{0, 0}, {1, 4}, {0, 3}, {1, 7}}},  // 35
    {{{0, 4}, {1, 0}, {0, 9}, {1, 3}}},  // 36
    {{{0, 4}, {1, 0}, {0, 7}, {1, 3}}},  // 37
    {{{0, 8}, {1, 2}, {0, 5}, {1, 1}}},  // 38
    {{{0, 6}, {1, 2}, {0, 5}, {1, 1}}},  // 39
    {{{0, 2}, {1, 8}, {0, 1}, {1, 5}}},  // 40
    {{{0, 2}, {1, 6}, {0, 1}, {1, 5}}},  // 41
    {{{0, 0}, {1, 0}, {0, 3}, {1, 3}}},  // 42
    {{{0, 0}, {1, 4}, {0, 1}, {1, 5}}},  // 43
    {{{0, 2}, {1, 2}, {0, 1}, {1, 1}}},  // 44
    {{{0, 4}, {1, 0}, {0, 5}, {1, 1}}},  // 45
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 46
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 47
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 49
};
// Same shapes as WaterATable, with each quarter from rows 0 to 7 moved 6 cells right, past the
// three 2-cell frames of the first water kind. Quarters in rows 8 and 9 are shared by both kinds
// and keep their x.
constexpr TQuarterSet WaterBTable[50] = {
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 0
    {{{6, 6}, {1, 8}, {0, 9}, {1, 9}}},  // 1
    {{{0, 8}, {7, 6}, {0, 9}, {1, 9}}},  // 2
    {{{6, 6}, {7, 6}, {0, 9}, {1, 9}}},  // 3
    {{{0, 8}, {1, 8}, {0, 9}, {7, 7}}},  // 4
    {{{6, 6}, {1, 8}, {0, 9}, {7, 7}}},  // 5
    {{{0, 8}, {7, 6}, {0, 9}, {7, 7}}},  // 6
    {{{6, 6}, {7, 6}, {0, 9}, {7, 7}}},  // 7
    {{{0, 8}, {1, 8}, {6, 7}, {1, 9}}},  // 8
    {{{6, 6}, {1, 8}, {6, 7}, {1, 9}}},  // 9
    {{{0, 8}, {7, 6}, {6, 7}, {1, 9}}},  // 10
    {{{6, 6}, {7, 6}, {6, 7}, {1, 9}}},  // 11
    {{{0, 8}, {1, 8}, {6, 7}, {7, 7}}},  // 12
    {{{6, 6}, {1, 8}, {6, 7}, {7, 7}}},  // 13
    {{{0, 8}, {7, 6}, {6, 7}, {7, 7}}},  // 14
    {{{6, 6}, {7, 6}, {6, 7}, {7, 7}}},  // 15
    {{{6, 2}, {1, 8}, {6, 3}, {1, 9}}},  // 16
    {{{6, 2}, {7, 6}, {6, 3}, {1, 9}}},  // 17
    {{{6, 2}, {1, 8}, {6, 3}, {7, 7}}},  // 18
    {{{6, 2}, {7, 6}, {6, 3}, {7, 7}}},  // 19
    {{{6, 4}, {7, 4}, {0, 9}, {1, 9}}},  // 20
    {{{6, 4}, {7, 4}, {0, 9}, {7, 7}}},  // 21
    {{{6, 4}, {7, 4}, {6, 7}, {1, 9}}},  // 22
    {{{6, 4}, {7, 4}, {6, 7}, {7, 7}}},  // 23
    {{{0, 8}, {7, 2}, {0, 9}, {7, 3}}},  // 24
    {{{0, 8}, {7, 2}, {6, 7}, {7, 3}}},  // 25
    {{{6, 6}, {7, 2}, {0, 9}, {7, 3}}},  // 26
    {{{6, 6}, {7, 2}, {6, 7}, {7, 3}}},  // 27
    {{{0, 8}, {1, 8}, {6, 5}, {7, 5}}},  // 28
    {{{6, 6}, {1, 8}, {6, 5}, {7, 5}}},  // 29
    {{{0, 8}, {7, 6}, {6, 5}, {7, 5}}},  // 30
    {{{6, 6}, {7, 6}, {6, 5}, {7, 5}}},  // 31
    {{{6, 2}, {7, 2}, {6, 3}, {7, 3}}},  // 32
    {{{6, 4}, {7, 4}, {6, 5}, {7, 5}}},  // 33
    {{{6, 0}, {7, 4}, {6, 3}, {1, 9}}},  // 34
    {{{6, 0}, {7, 4}, {6, 3}, {7, 7}}},  // 35
    {{{6, 4}, {7, 0}, {0, 9}, {7, 3}}},  // 36
    {{{6, 4}, {7, 0}, {6, 7}, {7, 3}}},  // 37
    {{{0, 8}, {7, 2}, {6, 5}, {7, 1}}},  // 38
    {{{6, 6}, {7, 2}, {6, 5}, {7, 1}}},  // 39
    {{{6, 2}, {1, 8}, {6, 1}, {7, 5}}},  // 40
    {{{6, 2}, {7, 6}, {6, 1}, {7, 5}}},  // 41
    {{{6, 0}, {7, 0}, {6, 3}, {7, 3}}},  // 42
    {{{6, 0}, {7, 4}, {6, 1}, {7, 5}}},  // 43
    {{{6, 2}, {7, 2}, {6, 1}, {7, 1}}},  // 44
    {{{6, 4}, {7, 0}, {6, 5}, {7, 1}}},  // 45
    {{{6, 0}, {7, 0}, {6, 1}, {7, 1}}},  // 46
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 47
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},  // 48
    {{{6, 0}, {7, 0}, {6, 1}, {7, 1}}},  // 49
};
// Follows WaterATable with rows 8 and 9 replaced by 14 and 15. Shape 49 is the exception: it takes
// rows 12 and 13, the same cells as DeepWaterCorners.
constexpr TQuarterSet DeepWaterTable[50] = {
    {{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},  // 0
    {{{0, 6}, {1, 14}, {0, 15}, {1, 15}}},  // 1
    {{{0, 14}, {1, 6}, {0, 15}, {1, 15}}},  // 2
    {{{0, 6}, {1, 6}, {0, 15}, {1, 15}}},  // 3
    {{{0, 14}, {1, 14}, {0, 15}, {1, 7}}},  // 4
    {{{0, 6}, {1, 14}, {0, 15}, {1, 7}}},  // 5
    {{{0, 14}, {1, 6}, {0, 15}, {1, 7}}},  // 6
    {{{0, 6}, {1, 6}, {0, 15}, {1, 7}}},  // 7
    {{{0, 14}, {1, 14}, {0, 7}, {1, 15}}},  // 8
    {{{0, 6}, {1, 14}, {0, 7}, {1, 15}}},  // 9
    {{{0, 14}, {1, 6}, {0, 7}, {1, 15}}},  // 10
    {{{0, 6}, {1, 6}, {0, 7}, {1, 15}}},  // 11
    {{{0, 14}, {1, 14}, {0, 7}, {1, 7}}},  // 12
    {{{0, 6}, {1, 14}, {0, 7}, {1, 7}}},  // 13
    {{{0, 14}, {1, 6}, {0, 7}, {1, 7}}},  // 14
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},  // 15
    {{{0, 2}, {1, 14}, {0, 3}, {1, 15}}},  // 16
    {{{0, 2}, {1, 6}, {0, 3}, {1, 15}}},  // 17
    {{{0, 2}, {1, 14}, {0, 3}, {1, 7}}},  // 18
    {{{0, 2}, {1, 6}, {0, 3}, {1, 7}}},  // 19
    {{{0, 4}, {1, 4}, {0, 15}, {1, 15}}},  // 20
    {{{0, 4}, {1, 4}, {0, 15}, {1, 7}}},  // 21
    {{{0, 4}, {1, 4}, {0, 7}, {1, 15}}},  // 22
    {{{0, 4}, {1, 4}, {0, 7}, {1, 7}}},  // 23
    {{{0, 14}, {1, 2}, {0, 15}, {1, 3}}},  // 24
    {{{0, 14}, {1, 2}, {0, 7}, {1, 3}}},  // 25
    {{{0, 6}, {1, 2}, {0, 15}, {1, 3}}},  // 26
    {{{0, 6}, {1, 2}, {0, 7}, {1, 3}}},  // 27
    {{{0, 14}, {1, 14}, {0, 5}, {1, 5}}},  // 28
    {{{0, 6}, {1, 14}, {0, 5}, {1, 5}}},  // 29
    {{{0, 14}, {1, 6}, {0, 5}, {1, 5}}},  // 30
    {{{0, 6}, {1, 6}, {0, 5}, {1, 5}}},  // 31
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},  // 32
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // 33
    {{{0, 0}, {1, 4}, {0, 3}, {1, 15}}},  // 34
    {{{0, 0}, {1, 4}, {0, 3}, {1, 7}}},  // 35
    {{{0, 4}, {1, 0}, {0, 15}, {1, 3}}},  // 36
    {{{0, 4}, {1, 0}, {0, 7}, {1, 3}}},  // 37
    {{{0, 14}, {1, 2}, {0, 5}, {1, 1}}},  // 38
    {{{0, 6}, {1, 2}, {0, 5}, {1, 1}}},  // 39
    {{{0, 2}, {1, 14}, {0, 1}, {1, 5}}},  // 40
    {{{0, 2}, {1, 6}, {0, 1}, {1, 5}}},  // 41
    {{{0, 0}, {1, 0}, {0, 3}, {1, 3}}},  // 42
    {{{0, 0}, {1, 4}, {0, 1}, {1, 5}}},  // 43
    {{{0, 2}, {1, 2}, {0, 1}, {1, 1}}},  // 44
    {{{0, 4}, {1, 0}, {0, 5}, {1, 1}}},  // 45
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 46
    {{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},  // 47
    {{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},  // 48
    {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}},  // 49
};
// Autotiles have no frames, so their shapes spread over the full 6x8 cell block. In shapes 0 to 15
// the index is a bit set of replaced corners: 1 top-left, 2 top-right, 4 bottom-right, 8
// bottom-left. No shape uses the 16x16 cell at offset (2, 0), which leaves it free to carry the
// link that Analyse looks for.
constexpr TQuarterSet AutoTileTable[50] = {
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 0
    {{{4, 0}, {3, 4}, {2, 5}, {3, 5}}},  // 1
    {{{2, 4}, {5, 0}, {2, 5}, {3, 5}}},  // 2
    {{{4, 0}, {5, 0}, {2, 5}, {3, 5}}},  // 3
    {{{2, 4}, {3, 4}, {2, 5}, {5, 1}}},  // 4
    {{{4, 0}, {3, 4}, {2, 5}, {5, 1}}},  // 5
    {{{2, 4}, {5, 0}, {2, 5}, {5, 1}}},  // 6
    {{{4, 0}, {5, 0}, {2, 5}, {5, 1}}},  // 7
    {{{2, 4}, {3, 4}, {4, 1}, {3, 5}}},  // 8
    {{{4, 0}, {3, 4}, {4, 1}, {3, 5}}},  // 9
    {{{2, 4}, {5, 0}, {4, 1}, {3, 5}}},  // 10
    {{{4, 0}, {5, 0}, {4, 1}, {3, 5}}},  // 11
    {{{2, 4}, {3, 4}, {4, 1}, {5, 1}}},  // 12
    {{{4, 0}, {3, 4}, {4, 1}, {5, 1}}},  // 13
    {{{2, 4}, {5, 0}, {4, 1}, {5, 1}}},  // 14
    {{{4, 0}, {5, 0}, {4, 1}, {5, 1}}},  // 15
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},  // 16
    {{{0, 4}, {5, 0}, {0, 5}, {1, 5}}},  // 17
    {{{0, 4}, {1, 4}, {0, 5}, {5, 1}}},  // 18
    {{{0, 4}, {5, 0}, {0, 5}, {5, 1}}},  // 19
    {{{2, 2}, {3, 2}, {2, 3}, {3, 3}}},  // 20
    {{{2, 2}, {3, 2}, {2, 3}, {5, 1}}},  // 21
    {{{2, 2}, {3, 2}, {4, 1}, {3, 3}}},  // 22
    {{{2, 2}, {3, 2}, {4, 1}, {5, 1}}},  // 23
    {{{4, 4}, {5, 4}, {4, 5}, {5, 5}}},  // 24
    {{{4, 4}, {5, 4}, {4, 1}, {5, 5}}},  // 25
    {{{4, 0}, {5, 4}, {4, 5}, {5, 5}}},  // 26
    {{{4, 0}, {5, 4}, {4, 1}, {5, 5}}},  // 27
    {{{2, 6}, {3, 6}, {2, 7}, {3, 7}}},  // 28
    {{{4, 0}, {3, 6}, {2, 7}, {3, 7}}},  // 29
    {{{2, 6}, {5, 0}, {2, 7}, {3, 7}}},  // 30
    {{{4, 0}, {5, 0}, {2, 7}, {3, 7}}},  // 31
    {{{0, 4}, {5, 4}, {0, 5}, {5, 5}}},  // 32
    {{{2, 2}, {3, 2}, {2, 7}, {3, 7}}},  // 33
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},  // 34
    {{{0, 2}, {1, 2}, {0, 3}, {5, 1}}},  // 35
    {{{4, 2}, {5, 2}, {4, 3}, {5, 3}}},  // 36
    {{{4, 2}, {5, 2}, {4, 1}, {5, 3}}},  // 37
    {{{4, 6}, {5, 6}, {4, 7}, {5, 7}}},  // 38
    {{{4, 0}, {5, 6}, {4, 7}, {5, 7}}},  // 39
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},  // 40
    {{{0, 6}, {5, 0}, {0, 7}, {1, 7}}},  // 41
    {{{0, 2}, {5, 2}, {0, 3}, {5, 3}}},  // 42
    {{{0, 2}, {1, 2}, {0, 7}, {1, 7}}},  // 43
    {{{0, 6}, {5, 6}, {0, 7}, {5, 7}}},  // 44
    {{{4, 2}, {5, 2}, {4, 7}, {5, 7}}},  // 45
    {{{0, 2}, {5, 2}, {0, 7}, {5, 7}}},  // 46
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 47
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 49
};

// The corner quarters that the water corner bits 1, 2, 4 and 8 put in place of
// the top-left, top-right, bottom-left and bottom-right quarter.
constexpr TQuarterSet WaterCorners = {{{0, 10}, {1, 10}, {0, 11}, {1, 11}}};
// Sits two rows below WaterCorners. Like the shape tables, it describes frame 0; DrawTile adds the
// frame offset after choosing between corner and shape.
constexpr TQuarterSet DeepWaterCorners = {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};

// Indexed by kind: 0 to 2 are water, 3 to 5 the animated tiles, 6 to 17 the autotiles. The three
// water kinds share base (0, 0) because their tables already hold offsets into the common water
// area.
constexpr TChipCell KindBases[18] = {
    ChipCell(0, 0),   ChipCell(0, 0),   ChipCell(0, 0),  ChipCell(6, 8),   ChipCell(8, 8),   ChipCell(10, 8),
    ChipCell(0, 16),  ChipCell(6, 16),  ChipCell(0, 24), ChipCell(6, 24),  ChipCell(12, 0),  ChipCell(18, 0),
    ChipCell(12, 8),  ChipCell(18, 8),  ChipCell(12, 16), ChipCell(18, 16), ChipCell(12, 24), ChipCell(18, 24),
};

// Tile id ranges that have a drawing rule; the ids between them draw nothing.
constexpr int32_t AnimatedEnd = 3150;
// Twelve autotile kinds of 50 shapes each: id 4599 gives 599 / 50 + 6 = 17, the last entry of
// KindBases, so a higher bound would index past it.
constexpr int32_t AutoTileEnd = 4600;
// 144 lower tiles start at 5000; the last id, 5143, maps to 5143 - 4982 = 161, the final slot of
// KindRecords.
constexpr int32_t LowerEnd = 5144;

// Takes its position and side in 8-pixel cells: cells is 1 for a quarter and 2 for a whole tile.
TRect CellRect(int cellX, int cellY, int cells)
{
    return Bounds(cellX * 8, cellY * 8, cells * 8, cells * 8);
}

}  // namespace

// Returns 0, the cell at the sheet's origin, for a kind outside the table. That is also the base
// of the water kinds, so the result cannot tell the two apart.
TChipCell ChipKindBase(int kind)
{
    return kind >= 0 && kind < 18 ? KindBases[kind] : 0;
}

// Tiles run six to a row and sixteen rows to a column block, 12 cells wide, starting at cell x 24.
// Tile 110 is in the second block: x = 24 + 12 + 2 * 2 = 40 and y = 2 * (14 / 6) = 4, which is
// pixel (320, 32).
TChipCell LowerTileCell(int n)
{
    return ChipCell(24 + 12 * (n / 96) + 2 * (n % 6), 2 * ((n % 96) / 6));
}

// The 48 added here skips the eight rows that lower tiles 96 to 143 fill in the block at x 36, so
// upper tile 0 lands at (36, 16) directly beneath them. Tile 143 gives (58, 30), the last 16x16
// cell of the 480x256 sheet. Using n % 6 instead of m % 6 makes no difference, as 48 is a multiple
// of 6.
TChipCell UpperTileCell(int n)
{
    const int m = n + 48;
    return ChipCell(36 + 12 * (m / 96) + 2 * (n % 6), 2 * ((m % 96) / 6));
}

// Analysing the blank sheet fills the records before any picture is loaded. LoadSheet would not do
// it for an empty name, since that equals the initial FileName and returns early.
TVyrChipSetGraphic::TVyrChipSetGraphic()
{
    Sheet.SetSize(ChipSetWidth, ChipSetHeight);
    Analyse();
}

// Loads a picture only when its name differs from the current one, compared byte for byte. An
// empty name leaves the sheet cleared, and the analysis still runs so that the records do not
// describe the previous picture.
void TVyrChipSetGraphic::LoadSheet(const std::string& fileName)
{
    if (fileName == FileName)
        return;
    FileName = fileName;
    Sheet.Clear();
    if (!fileName.empty())
        Sheet.LoadFromFile(FindAssetFile(fileName, "ChipSet", ImageExtensions), true);
    Analyse();
}

// Fills KindRecords in the order DrawTile and IsOpaque index it: kinds 0 to 17 first, then lower
// tile n at 18 + n. Upper tiles go to their own array, which holds no opacity.
void TVyrChipSetGraphic::Analyse()
{
    // The two rectangles cover the cells that the water tables reach in all three frames: 12 cells
    // across in rows 0 to 7 and 6 across in rows 8 to 15. Water kinds mix quarters from both, so
    // they share one answer, and a single pixel that is not solid makes all three kinds
    // non-opaque.
    const bool waterOpaque = Sheet.IsRectSolid(Bounds(0, 0, 96, 64)) && Sheet.IsRectSolid(Bounds(0, 64, 48, 64));
    for (int kind = 0; kind < 3; ++kind)
        KindRecords[kind] = {KindBases[kind], 0, 0, waterOpaque};
    // Tests the four stacked 16x16 frames together, so the answer holds whichever frame is
    // showing. Kind 4 checks x 64 to 79, y 64 to 127, which matches its base cell (8, 8).
    for (int kind = 3; kind < 6; ++kind)
        KindRecords[kind] = {KindBases[kind], 0, 0, Sheet.IsRectSolid(Bounds(48 + 16 * (kind - 3), 64, 16, 64))};
    for (int kind = 6; kind < 18; ++kind) {
        const TChipCell base = KindBases[kind];
        const int bx = ChipCellX(base) * 8, by = ChipCellY(base) * 8;
        // The block's inner-corner cell names the kind it blends with.
        int32_t linked = -1;
        // Compares this block's second 16x16 cell with the first cell of each autotile block. The
        // lowest matching kind wins, the block itself is among the candidates, and -1 remains when
        // nothing matches.
        for (int j = 6; j < 18 && linked < 0; ++j) {
            const TChipCell other = KindBases[j];
            if (Sheet.RectsEqual(Bounds(ChipCellX(other) * 8, ChipCellY(other) * 8, 16, 16), Bounds(bx + 16, by, 16, 16)))
                linked = j;
        }
        // The whole 48x64 block must be solid, whatever quarters a given shape uses, so one flag
        // serves all 50 shapes of the kind.
        KindRecords[kind] = {base, linked, 0, Sheet.IsRectSolid(Bounds(bx, by, 48, 64))};
    }
    for (int n = 0; n < ChipUpperRecordCount; ++n) {
        const TChipCell lower = LowerTileCell(n);
        const TRect lowerRect = CellRect(ChipCellX(lower), ChipCellY(lower), 2);
        KindRecords[18 + n] = {lower, 0, Sheet.IsRectClear(lowerRect), Sheet.IsRectSolid(lowerRect)};
        const TChipCell upper = UpperTileCell(n);
        UpperRecords[n] = {upper, Sheet.IsRectClear(CellRect(ChipCellX(upper), ChipCellY(upper), 2))};
    }
}

// Draws the 16x16 pixel cell whose corner is given in 8-pixel units, taking the unscaled blit when
// the target size is 16 and stretching otherwise.
void TVyrChipSetGraphic::DrawCell(TNimbraBoard& board, int32_t x, int32_t y, int32_t size, int cellX, int cellY)
{
    if (size == 16)
        board.DrawSheet(x, y, Sheet, CellRect(cellX, cellY, 2));
    else
        board.StretchDrawSheet(Bounds(x, y, size, size), Sheet, CellRect(cellX, cellY, 2));
}

// Builds one tile from four quarters, each drawn half pixels wide and high. The offsets in q are
// added to base, so any animation shift must already be in them. Water shape 32 uses (0, 2), (1,
// 2), (0, 3), (1, 3), which are neighbours in the sheet and go out as one cell; shape 20 jumps
// from row 4 to row 9 and needs four blits.
void TVyrChipSetGraphic::DrawQuarters(TNimbraBoard& board, int32_t x, int32_t y, int32_t half, TChipCell base,
                                      const TChipQuarter (&q)[4])
{
    const int bx = ChipCellX(base), by = ChipCellY(base);
    // A quarter set that forms one aligned 16x16 cell costs one blit.
    if (q[1].X == q[0].X + 1 && q[1].Y == q[0].Y && q[2].X == q[0].X && q[2].Y == q[0].Y + 1 &&
        q[3].X == q[0].X + 1 && q[3].Y == q[0].Y + 1) {
        DrawCell(board, x, y, 2 * half, bx + q[0].X, by + q[0].Y);
        return;
    }
    // Destination offsets in the order of the quarter set: top-left, top-right, bottom-left,
    // bottom-right.
    const int32_t dx[4] = {0, half, 0, half};
    const int32_t dy[4] = {0, 0, half, half};
    // At the map's own size a quarter is drawn unscaled: the plain blit.
    for (int i = 0; i < 4; ++i) {
        const TRect cell = CellRect(bx + q[i].X, by + q[i].Y, 1);
        if (half == 8)
            board.DrawSheet(x + dx[i], y + dy[i], Sheet, cell);
        else
            board.StretchDrawSheet(Bounds(x + dx[i], y + dy[i], half, half), Sheet, cell);
    }
}

// Picks the drawing rule from the id range, testing the bounds in ascending order so that each
// branch can rely on the earlier ones having failed. Ids in the gaps and from 20000 up draw
// nothing. IsOpaque repeats the lower-layer ranges, so change both together.
void TVyrChipSetGraphic::DrawTile(TNimbraBoard& board, int32_t x, int32_t y, int32_t size, bool /*editorFlag*/,
                                  int32_t tileId, int32_t animCounter)
{
    const int32_t half = size / 2;
    // The map's frame counter never runs backwards; a negative one still
    // picks a frame in range.
    const uint32_t counter = static_cast<uint32_t>(animCounter);
    // Must come before the divisions below, which would turn a negative id into negative table
    // indices.
    if (tileId < 0)
        return;
    if (tileId < 3000) {
        // Water ids are kind * 1000 + corners * 50 + shape. Id 1234 is kind 1, shape 34, corners
        // 4, so its bottom-left quarter is replaced. Corners can reach 19, but only the low four
        // bits are tested, so 16 to 19 draw like 0 to 3.
        const int kind = tileId / 1000;
        const int shape = tileId % 50;
        const int corners = (tileId % 1000) / 50;
        const TQuarterSet& table = kind == 0 ? WaterATable[shape] : kind == 1 ? WaterBTable[shape] : DeepWaterTable[shape];
        const TQuarterSet& cornerSet = kind == 2 ? DeepWaterCorners : WaterCorners;
        // Without a bound tileset both settings count as zero: 24 counter steps per frame and the
        // back-and-forth cycle.
        const bool fast = Tileset && Tileset->WaterSpeed != 0;
        const uint32_t step = fast ? counter / 12 : counter / 24;
        int frame;
        // A non-zero pattern loops 0, 1, 2; otherwise the cycle is 0, 1, 2, 1. At counter 80 and
        // the slow speed, step is 3, which shows frame 0 in the loop and frame 1 in the other
        // cycle.
        if (Tileset && Tileset->WaterPattern != 0) {
            frame = static_cast<int>(step % 3);
        } else {
            frame = static_cast<int>(step % 4);
            if (frame == 3)
                frame = 1;
        }
        TChipQuarter q[4];
        for (int i = 0; i < 4; ++i) {
            // Corner bits follow quarter order, so 4 is bottom-left and 8 bottom-right, the
            // reverse of the index bits in shapes 0 to 15. A set bit overrides whatever the shape
            // chose for that quarter.
            q[i] = (corners & (1 << i)) ? cornerSet.Q[i] : table.Q[i];
            // Frames lie side by side, 2 cells apart. In id 1234 at frame 1, the top-left quarter
            // (6, 0) becomes (8, 0) and the replaced bottom-left (0, 11) becomes (2, 11).
            q[i].X = static_cast<int8_t>(q[i].X + 2 * frame);
        }
        DrawQuarters(board, x, y, half, KindBases[kind], q);
    } else if (tileId < AnimatedEnd) {
        // The 50 ids of an animated kind draw alike; the remainder is not used.
        const TChipCell base = KindBases[(tileId - 3000) / 50 + 3];
        // Four frames are stacked downwards, each held for 6 counter steps. For kind 3 at counter
        // 20, 20 / 6 = 3 gives cell y 8 + 6 = 14.
        DrawCell(board, x, y, size, ChipCellX(base), ChipCellY(base) + 2 * static_cast<int>((counter / 6) % 4));
    } else if (tileId < 4000) {
        return;
    } else if (tileId < AutoTileEnd) {
        // Id 4123 gives kind 123 / 50 + 6 = 8 and shape 23. Taking the remainder from the full id
        // works because 4000 is a multiple of 50.
        DrawQuarters(board, x, y, half, KindBases[(tileId - 4000) / 50 + 6], AutoTileTable[tileId % 50].Q);
    } else if (tileId < 5000) {
        return;
    } else if (tileId < LowerEnd) {
        const TVyrChipKindRecord& r = KindRecords[static_cast<size_t>(tileId - 4982)];
        // An empty tile is skipped only while the colour key is on; with it off, its pixels are
        // drawn like those of any other cell.
        if (r.IsEmpty && Sheet.Transparent)
            return;
        DrawCell(board, x, y, size, ChipCellX(r.Cell), ChipCellY(r.Cell));
    } else if (tileId < 10000) {
        return;
    } else if (tileId < 20000) {
        // Ids past the last upper tile are clamped to it: 10144 to 19999 draw tile 143.
        const TVyrChipUpperRecord& r = UpperRecords[static_cast<size_t>(std::min(tileId - 10000, 143))];
        if (r.IsEmpty && Sheet.Transparent)
            return;
        DrawCell(board, x, y, size, ChipCellX(r.Cell), ChipCellY(r.Cell));
    }
}

// Maps the id to its KindRecords slot by the ranges DrawTile uses and returns the flag Analyse
// stored there. Water corners, shape and animation frame do not matter, because the flag covers
// the full area of the kind.
bool TVyrChipSetGraphic::IsOpaque(int32_t tileId) const
{
    int index;
    if (tileId < 0)
        return false;
    if (tileId < 3000)
        index = tileId / 1000;
    else if (tileId < AnimatedEnd)
        index = (tileId - 3000) / 50 + 3;
    else if (tileId >= 4000 && tileId < AutoTileEnd)
        index = (tileId - 4000) / 50 + 6;
    else if (tileId >= 5000 && tileId < LowerEnd)
        index = tileId - 4982;
    else
        return false;
    return KindRecords[static_cast<size_t>(index)].IsOpaque != 0;
}

// Returns -1 for a kind out of range and for an autotile without a match. Kinds 0 to 5 are not
// compared in Analyse and return their stored 0.
int32_t TVyrChipSetGraphic::LinkedAutotile(int32_t kind) const
{
    if (kind < 0 || kind > 17)
        return -1;
    return KindRecords[static_cast<size_t>(kind)].LinkedKind;
}

// DrawTile reads the water settings through the kept pointer, so the record has to outlive the
// binding. Two tilesets with the same picture name switch those settings without a reload.
void TVyrChipSetGraphic::SetChipSet(const TVyrChipSetItem* tileset)
{
    Tileset = tileset;
    LoadSheet(tileset ? tileset->SheetName : std::string());
}

// Keeps the address of the record that FindByID refers to, so the table must stay in place while
// it is bound. If the lookup throws, SetChipSet is not reached and the previous tileset stays
// bound.
void TVyrChipSetGraphic::BindChipSet(int32_t tilesetId)
{
    const TVyrChipSet* table = Tilesets ? Tilesets : VyrChipSet;
    SetChipSet(table ? &table->FindByID(tilesetId) : nullptr);
}
