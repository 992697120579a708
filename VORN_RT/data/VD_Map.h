#pragma once
// Map files: the one map record of the runtime, its two 16-bit tile layers with
// wrapping and the autotile rules, and the random dungeon generator that fills
// the layers of maps that ask for it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Event.h"

class TVyrMap;
class TVyrMapTree;

// Kind of a tile id, the index into a tileset's per-kind data: water 0..2,
// animated tiles 3..5, autotiles 6..17 (ids up to 4999 give up to 25),
// id - 4982 from 5000 on; -1 below 0. Not the tileset table's own TileKind,
// which clamps upper tiles and splits the ranges differently.
int32_t TileIdToKind(int32_t id);
// First tile id of a kind (the inverse of TileIdToKind on each range's start).
int32_t KindToTileId(int32_t kind);

// Neighbour pattern of an autotile variant (0..49): a set bit is a neighbour
// that does not connect; bit 0 upper-left, 1 upper-right, 2 lower-right,
// 3 lower-left, 4 left, 5 up, 6 right, 7 down. 0 outside 0..49.
uint8_t AutoTilePattern(int32_t variant);
// Variant (0..46) whose pattern is Pattern after normalisation: every set side
// bit also sets the two corners beside it.
int32_t AutoTileVariant(uint8_t pattern);

// What the map needs of the tileset renderer. The renderer's map-side adapter
// looks the tileset id up in the tileset table (whose "does not exist" error
// passes through unchanged) and loads its sheet.
class TVyrMapChipSetGraphic {
public:
    virtual ~TVyrMapChipSetGraphic() = default;
    virtual void BindChipSet(int32_t tilesetId) = 0;
    // The autotile kind that Kind's sheet block links to; -1 outside 0..17.
    virtual int32_t LinkedAutotile(int32_t kind) const = 0;
};

// What the map needs of the character-sheet cache.
class TVyrMapCharSetCache {
public:
    virtual ~TVyrMapCharSetCache() = default;
    virtual void ClearMarks() = 0;
    virtual int32_t Acquire(const std::string& name, bool flag) = 0;
    virtual void Trim() = 0;
};

class TVyrMapLayer {
public:
    int32_t Width = 0;
    int32_t Height = 0;
    bool WrapsHorizontally = false;
    bool WrapsVertically = false;
    std::vector<uint16_t> Cells;  // Width x Height, row-major from the top-left
    uint16_t FillTile = 0;
    uint16_t PenTile = 0;
    TVyrMap* Map = nullptr;  // the owner, not owned

    TVyrMapLayer(uint16_t fillTile, TVyrMap* map) : FillTile(fillTile), Map(map) {}

    // The cell's tile id; wraps on wrapping axes (a true modulo); -1 outside.
    int32_t GetTile(int32_t x, int32_t y) const;
    // Stores Tile inside the layer; outside it does nothing, never wrapping.
    void SetTile(int32_t x, int32_t y, uint16_t tile);
    // Keeps the cells inside both sizes, fills the rest; sizes below 0 count as 0.
    void Resize(int32_t width, int32_t height);
    void Fill();
    void Reset();

    // Gives the cell Tile in the variant its neighbours call for, re-examining
    // only the neighbours named in Mask.
    void UpdateAutoTile(int32_t x, int32_t y, uint8_t mask, int32_t tile);
    // The same after bringing X and Y into range on the wrapping axes.
    void UpdateAutoTileAt(int32_t x, int32_t y, uint8_t mask, int32_t tile);
    // Places the pen tile at (X, Y) and updates its eight neighbours towards it.
    void UpdateAutoTileArea(int32_t x, int32_t y);

    // Fills the layer with a generated dungeon (styles 0 corridors, 1 rooms,
    // 2 maze, 3 hall). Tiles are T0..T17 as the map state passes them.
    void Generate(bool upper, int32_t style, int32_t partyX, int32_t partyY, const TVyrEvent& events,
                  const TVyrMapTree& tree, std::array<uint16_t, 18> tiles);

private:
    int32_t LinkedAutotile(int32_t kind) const;
};

class TVyrBaseMapUnit : public TCatalogItem {
public:
    static constexpr char kMagic[] = "VyrMapUnit";
    bool Modified = false;

    // Clears, then reads the magic and the record from FileName (found
    // case-insensitively; a missing file raises the file-open error naming it).
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    // GamePath + "Map%.4d.vmu", then the record's id := Id.
    void LoadByID(int32_t id, const std::string& gamePath);

    static std::string FileNameOf(int32_t id);

protected:
    // The file being loaded, for error messages.
    std::string sourceName_;
};

class TVyrMap : public TVyrBaseMapUnit {
public:
    int32_t TileSetId = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t WrapKind = 0;  // 0 none, 1 vertical, 2 horizontal, 3 both
    uint8_t ParallaxEnabled = 0;
    std::string ParallaxName;
    uint8_t ParallaxHorizontalScroll = 0;
    uint8_t ParallaxVerticalScroll = 0;
    uint8_t ParallaxHorizontalAutoScroll = 0;
    int32_t ParallaxHorizontalSpeed = 0;
    uint8_t ParallaxVerticalAutoScroll = 0;
    int32_t ParallaxVerticalSpeed = 0;
    uint8_t GeneratorEnabled = 0;
    int32_t GeneratorStyle = 0;
    uint8_t GeneratorByte = 0;                  // kept, no meaning here
    std::array<int32_t, 5> GeneratorInts{};     // chunks 43..47, kept
    int32_t WidePassages = 0;
    int32_t RoomWidth = 0;
    int32_t RoomHeight = 0;
    uint8_t ClosedBorder = 0;
    uint8_t TallWalls = 0;
    uint8_t FloorDecorationA = 0;
    uint8_t FloorDecorationB = 0;
    uint8_t UpperGroupB = 0;
    uint8_t UpperGroupC = 0;
    std::array<uint16_t, 18> GeneratorTiles{};  // chunk 62
    std::array<uint16_t, 18> GeneratorBlockA{}; // chunk 60, kept
    std::array<uint16_t, 18> GeneratorBlockB{}; // chunk 61, kept
    int32_t SaveCounter = 0;

    TVyrMapLayer LowerLayer{0, this};
    TVyrMapLayer UpperLayer{10000, this};
    TVyrEvent Events;
    // Owned; each stands in for its renderer until one is given.
    std::unique_ptr<TVyrMapChipSetGraphic> ChipSetGraphic;
    std::unique_ptr<TVyrMapCharSetCache> CharSetGraphic;

    // No Clear here: until the first load every field is 0 and both layers 0 x 0.
    explicit TVyrMap(int32_t id = 0, std::unique_ptr<TVyrMapChipSetGraphic> chipSet = nullptr,
                     std::unique_ptr<TVyrMapCharSetCache> charSets = nullptr);
    TVyrMap(const TVyrMap&) = delete;
    TVyrMap& operator=(const TVyrMap&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // The record, then both layers brought to the final width x height.
    void LoadFromStream(TStream& stream) override;
    // The record, then the wrap kind, the tileset and the map's character sheets.
    void LoadFromFile(const std::string& fileName) override;
    // Raises the save counter, then writes the file.
    void SaveToFile(const std::string& fileName) override;

    void SetWrap(uint8_t kind);
    bool WrapsHorizontally() const { return WrapKind == 2 || WrapKind == 3; }
    bool WrapsVertically() const { return WrapKind == 1 || WrapKind == 3; }
    // Generator tile 0..17 of chunk 62; 0 for any other index.
    uint16_t GetGeneratorTile(int32_t index) const;
    void PreloadCharSets();

private:
    // Raises the read error naming the file when Width x Height cannot be a map.
    void CheckSize() const;
    void DescribeLayer(TVyrMapLayer& layer, TCatalogVarData& varData, bool reading);
};

// The one map object of the process, owned by the main form; nil while it
// has not created it.
extern TVyrMap* VyrMap;
