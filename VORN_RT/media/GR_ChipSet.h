#pragma once
// The tileset renderer: the current tileset's 480x256 picture, analysed once
// per load, and the drawing of any tile id of a map layer (water and autotiles
// composed from 8x8 quarter cells, animated tiles by frame, plain lower and
// upper tiles as 16x16 cells).
#include <array>
#include <cstdint>
#include <string>

#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/media/NimbraSheet.h"

// A cell of the sheet in units of 8 pixels: x in the low byte, y in the high.
using TChipCell = uint16_t;
inline constexpr TChipCell ChipCell(int x, int y) { return static_cast<TChipCell>((y << 8) | x); }
inline constexpr int ChipCellX(TChipCell cell) { return cell & 0xFF; }
inline constexpr int ChipCellY(TChipCell cell) { return cell >> 8; }

struct TVyrChipKindRecord {
    TChipCell Cell = 0;
    int32_t LinkedKind = 0;
    uint8_t IsEmpty = 0;
    uint8_t IsOpaque = 0;
};

struct TVyrChipUpperRecord {
    TChipCell Cell = 0;
    uint8_t IsEmpty = 0;
};

// Four quarter cells (top-left, top-right, bottom-left, bottom-right) as
// offsets in cells from a kind's base cell.
struct TChipQuarter {
    int8_t X;
    int8_t Y;
};
struct TQuarterSet {
    TChipQuarter Q[4];
};

constexpr int ChipSetWidth = 480;
constexpr int ChipSetHeight = 256;
constexpr int ChipKindRecordCount = 162;
constexpr int ChipUpperRecordCount = 144;

class TVyrChipSetGraphic : public TVyrMapChipSetGraphic {
public:
    TVyrChipSetGraphic();

    // Binds the record (not owned) and loads its picture; nullptr loads none.
    void SetChipSet(const TVyrChipSetItem* tileset);
    void LoadSheet(const std::string& fileName);
    // EditorFlag has no effect; AnimCounter is the map's running frame counter.
    void DrawTile(TNimbraBoard& board, int32_t x, int32_t y, int32_t size, bool editorFlag, int32_t tileId,
                  int32_t animCounter);
    // False for ids that have no lower-layer drawing rule (upper tiles and the
    // unused ranges included): map data may hold any 16-bit id.
    bool IsOpaque(int32_t tileId) const;
    int32_t LinkedAutotile(int32_t kind) const override;
    void SetColorKey(bool on) { Sheet.Transparent = on; }
    void SetOpacityLevel(int32_t level) { Sheet.Opacity = TNimbraSheet::OpacityOfLevel(level); }

    // The map's binding by tileset id, looked up in Tilesets, or in the
    // process database's tileset table while Tilesets is not set (the "does
    // not exist" error passes through); without a table nothing is bound.
    void BindChipSet(int32_t tilesetId) override;

    // Re-runs the analysis after the sheet's pixels were set by hand (tests,
    // the sample tools).
    void Analyse();


    const TVyrChipSetItem* Tileset = nullptr;  // not owned
    const TVyrChipSet* Tilesets = nullptr;     // not owned
    std::string FileName;
    TNimbraSheet Sheet;
    std::array<TVyrChipKindRecord, ChipKindRecordCount> KindRecords{};
    std::array<TVyrChipUpperRecord, ChipUpperRecordCount> UpperRecords{};

private:
    void DrawQuarters(TNimbraBoard& board, int32_t x, int32_t y, int32_t half, TChipCell base,
                      const TChipQuarter (&quarters)[4]);
    void DrawCell(TNimbraBoard& board, int32_t x, int32_t y, int32_t size, int cellX, int cellY);
};

// Base cell of each kind 0 to 17.
TChipCell ChipKindBase(int kind);
// Cells of lower-layer tile N and upper-layer tile N (0 to 143).
TChipCell LowerTileCell(int n);
TChipCell UpperTileCell(int n);
