/*
 * Loads, saves and resets maps made of two tile layers and a list of events, fits autotiles to
 * their neighbours, and generates dungeon layouts. A load checks the magic string, reads the
 * chunks, brings both layers to the final size, and then sets the wrap flags, the tileset and the
 * character sheets. Painting goes through PenTile: the caller sets it, and UpdateAutoTileArea
 * places it and refits the eight cells around it. The generator plans the lower layer on a work
 * grid of its own and paints the result through that same routine.
 */
#include "VORN_RT/data/VD_Map.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/platform/core/Files.h"
#include "VORN_RT/platform/core/Random.h"

namespace {

// 16,777,216 cells, for example 4096 x 4096. At two bytes a cell a layer stays within 32 MiB, so
// its byte size fits the 32-bit length that DescribeLayer passes on.
constexpr int64_t kMaxMapCells = int64_t{1} << 24;

// Pattern of each variant; 47 to 49 have none.
constexpr uint8_t kVariantPattern[50] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  25,
    27,  29,  31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143, 95,  175,
    59,  63,  103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255, 0,   0,   0,
};

// A set side bit hides the two corners next to it, so those are forced on and patterns that differ
// only there become one. Left alone, 16, and left with upper-left, 17, both become 25, which is
// variant 16.
constexpr uint8_t Normalise(uint8_t p) {
    if (p & 16) p |= 1 | 8;   // left: upper-left, lower-left
    if (p & 32) p |= 1 | 2;   // up: upper-left, upper-right
    if (p & 64) p |= 2 | 4;   // right: upper-right, lower-right
    if (p & 128) p |= 8 | 4;  // down: lower-left, lower-right
    return p;
}

struct TPatternTable {
    int8_t variant[256];
};

// Builds the inverse of kVariantPattern at compile time. Each of the 256 raw patterns is
// normalised and then searched among the 47 variants; -1 would mark one without a match, and the
// assertion below stops the build if any is left.
constexpr TPatternTable MakePatternTable() {
    TPatternTable t{};
    for (int p = 0; p < 256; ++p) {
        t.variant[p] = -1;
        const uint8_t n = Normalise(static_cast<uint8_t>(p));
        for (int v = 0; v < 47; ++v)
            if (kVariantPattern[v] == n) {
                t.variant[p] = static_cast<int8_t>(v);
                break;
            }
    }
    return t;
}

constexpr TPatternTable kPatternToVariant = MakePatternTable();

constexpr bool EveryPatternHasAVariant() {
    for (int p = 0; p < 256; ++p)
        if (kPatternToVariant.variant[p] < 0) return false;
    return true;
}
static_assert(EveryPatternHasAVariant(), "the 47 variants cover every normalised pattern");

// A modulo whose result is never negative; Size is above 0.
int32_t Wrap(int32_t value, int32_t size) {
    // The remainder takes the sign of the value: -1 % 20 is -1, which becomes 19, the last column.
    int32_t r = value % size;
    return r < 0 ? r + size : r;
}

// Neighbour offsets in pattern-bit order.
constexpr int kNeighbourDx[8] = {-1, 1, 1, -1, -1, 0, 1, 0};
constexpr int kNeighbourDy[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
// Bit i belongs to entry i of the offset tables above. The corners take the low four bits and the
// sides the high four, and UpdateAutoTile counts on that split when it reads kinds[i] and kinds[4
// + i].
enum : uint8_t {
    bUpperLeft = 1,
    bUpperRight = 2,
    bLowerRight = 4,
    bLowerLeft = 8,
    bLeft = 16,
    bUp = 32,
    bRight = 64,
    bDown = 128,
};

// The links of a sheet in which no autotile links to another.
int32_t UnlinkedAutotile(int32_t kind) {
    if (kind < 0 || kind > 17) return -1;
    // Kinds 0 to 5 share the answer 0; the rest answer with themselves.
    return kind < 6 ? 0 : kind;
}

// Stands in for the tileset renderer until one is given: it finds the map's
// tileset in the process database (so a missing one fails as it will with the
// renderer) and has a sheet in which no autotile links to another.
class TNoChipSetGraphic final : public TVyrMapChipSetGraphic {
public:
    void BindChipSet(int32_t id) override {
        if (VyrChipSet) VyrChipSet->FindByID(id);
    }
    int32_t LinkedAutotile(int32_t kind) const override { return UnlinkedAutotile(kind); }
};

// Accepts the calls of PreloadCharSets and does nothing, so that method needs no test for a
// missing cache.
class TNoCharSetCache final : public TVyrMapCharSetCache {
public:
    void ClearMarks() override {}
    int32_t Acquire(const std::string&, bool) override { return -1; }
    void Trim() override {}
};

}  // namespace

// Ids below 3000 go by thousands, those up to 4999 by fifties, and from 5000 on each tile is a
// kind of its own: 2750 gives 2, 3050 gives 4, 4073 gives 7 and 5000 gives 18. A negative id,
// which GetTile returns outside the map, gives -1.
int32_t TileIdToKind(int32_t id) {
    if (id < 0) return -1;
    if (id < 3000) return id / 1000;
    if (id < 4000) return (id - 3000) / 50 + 3;
    if (id < 5000) return (id - 4000) / 50 + 6;
    return id - 4982;
}

// Gives the first id of a kind, so variant and water edge are lost on the way there and back: 4073
// has kind 7, and kind 7 gives 4050.
int32_t KindToTileId(int32_t kind) {
    if (kind < 3) return kind * 1000;
    if (kind < 6) return (kind - 3) * 50 + 3000;
    if (kind < 18) return (kind - 6) * 50 + 4000;
    return kind - 18 + 5000;
}

uint8_t AutoTilePattern(int32_t variant) {
    return variant >= 0 && variant < 50 ? kVariantPattern[variant] : 0;
}

// No range check is needed: the table has an entry for all 256 byte values, and the build fails if
// one of them lacks a variant.
int32_t AutoTileVariant(uint8_t pattern) { return kPatternToVariant.variant[pattern]; }

// ---- TVyrMapLayer -----------------------------------------------------------

int32_t TVyrMapLayer::GetTile(int32_t x, int32_t y) const {
    // Has to come before the wrapping, which divides by the size.
    if (Width <= 0 || Height <= 0) return -1;
    if (WrapsHorizontally) x = Wrap(x, Width);
    if (WrapsVertically) y = Wrap(y, Height);
    // A wrapped coordinate passes by now, so this catches the axes that do not wrap. The -1 turns
    // into kind -1, which UpdateAutoTile treats as connected.
    if (x < 0 || x >= Width || y < 0 || y >= Height) return -1;
    return Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

// Coordinates are not wrapped here, unlike in GetTile: a write outside the layer is dropped even
// on a looping map.
void TVyrMapLayer::SetTile(int32_t x, int32_t y, uint16_t tile) {
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = tile;
}

void TVyrMapLayer::Resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The new cells are built aside, so if the allocation throws, the layer keeps its old size and
    // contents.
    std::vector<uint16_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height), FillTile);
    // The upper left part common to both sizes is kept. Going from 20 x 15 to 30 x 10 keeps 20
    // columns of 10 rows, and the 10 new columns hold FillTile.
    const int32_t w = std::min(width, Width);
    const int32_t h = std::min(height, Height);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(Cells.begin() + static_cast<ptrdiff_t>(y) * Width, w,
                    cells.begin() + static_cast<ptrdiff_t>(y) * width);
    Cells = std::move(cells);
    Width = width;
    Height = height;
}

void TVyrMapLayer::Fill() { std::fill(Cells.begin(), Cells.end(), FillTile); }

void TVyrMapLayer::Reset() {
    Resize(20, 15);
    // Resize keeps the overlapping cells, so the old tiles still have to be overwritten.
    Fill();
}

int32_t TVyrMapLayer::LinkedAutotile(int32_t kind) const {
    // The range is settled before the sheet is asked, so the renderer gets kinds 0 to 17 from here
    // and no others.
    if (kind < 0 || kind > 17) return -1;
    if (Map && Map->ChipSetGraphic) return Map->ChipSetGraphic->LinkedAutotile(kind);
    return UnlinkedAutotile(kind);
}

// Places a tile at one cell and picks the variant that suits its neighbours, which are read but
// not changed. The mask names the pattern bits to work out afresh; the others are carried over
// from the variant in the given tile. Coordinates must already be wrapped, as UpdateAutoTileAt
// does.
void TVyrMapLayer::UpdateAutoTile(int32_t x, int32_t y, uint8_t mask, int32_t tile) {
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    // A tile id is 16 bits; anything else names no tile.
    if (tile < 0 || tile > 65535) return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
    if (tile >= 5000) {
        // A plain or upper tile has no variants: it is its own result,
        // whatever its neighbours are.
        if (Cells[at] != tile) Cells[at] = static_cast<uint16_t>(tile);
        return;
    }
    if (tile % 50 == 49) tile -= 49;
    const int32_t kind = TileIdToKind(tile);
    // The variant is the id modulo 50 for water too, because its edges are added in steps of 50:
    // 1762 is variant 12.
    const uint8_t oldPattern = kVariantPattern[tile % 50];

    // Water reads every neighbour for its edges; other kinds only the ones
    // the mask re-examines.
    const uint8_t needed = kind <= 2 ? 255 : mask;
    // Entries that are not read stay 0. The edge step below uses this array for water alone, and
    // water reads all eight.
    int32_t kinds[8] = {};
    const bool inner = x > 0 && y > 0 && x < Width - 1 && y < Height - 1;
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(needed & (1u << i))) continue;
        // Away from the edges no neighbour wraps or lies outside.
        const int32_t id = inner ? Cells[static_cast<size_t>(static_cast<ptrdiff_t>(at) + kNeighbourDy[i] * Width + kNeighbourDx[i])]
                                 : GetTile(x + kNeighbourDx[i], y + kNeighbourDy[i]);
        const int32_t k = TileIdToKind(id);
        kinds[i] = k;
        // A neighbour connects when it lies outside the map, has the same kind, is one of kinds 0
        // to 5 as this one is, or is linked to this kind by the sheet. A bit is set for those that
        // do not: beside kind 7, another 7 leaves the bit clear and a plain tile of kind 18 sets
        // it.
        const bool connects = k == -1 || k == kind || (kind < 6 && k < 6) || LinkedAutotile(k) == kind;
        if (!connects) bits |= static_cast<uint8_t>(1u << i);
    }
    // With mask 4, an old pattern of 3 and a lower right neighbour that does not connect, this
    // gives 4 | 3 = 7. The extra neighbours read for water do not get past the mask.
    const uint8_t pattern = static_cast<uint8_t>((bits & mask) | (oldPattern & ~mask));

    // Ids 4600 to 4999 have kinds from 18 on, whose first id is a plain tile.
    int32_t result = KindToTileId(kind);
    if (result < 5000) result += AutoTileVariant(pattern);
    if (kind <= 2) {
        // kinds[] in pattern-bit order: 0 UL, 1 UR, 2 LR, 3 LL, 4 left, 5 up, 6 right, 7 down.
        bool corner[4];
        bool side[4];  // left, up, right, down
        // Kinds 0 and 1 look for kind 2 at their sides and need the corner bit clear in the
        // pattern. Kind 2 looks the other way and tests its corners and sides for kinds below 2.
        if (kind < 2) {
            for (int i = 0; i < 4; ++i) corner[i] = !(pattern & (1u << i));
            for (int i = 0; i < 4; ++i) side[i] = kinds[4 + i] == 2;
        } else {
            for (int i = 0; i < 4; ++i) corner[i] = kinds[i] < 2;
            for (int i = 0; i < 4; ++i) side[i] = kinds[4 + i] < 2;
        }
        // A corner counts only together with both sides that meet there. The lower left is
        // corner[3] but adds 4, and the lower right is corner[2] but adds 8, since pattern bits
        // and edge values are ordered differently. With all four the edge is 15 and adds 750, so
        // kind 1 at variant 0 becomes 1750, still inside its own thousand.
        int32_t edge = 0;
        if (corner[0] && side[1] && side[0]) edge += 1;
        if (corner[1] && side[1] && side[2]) edge += 2;
        if (corner[3] && side[3] && side[0]) edge += 4;
        if (corner[2] && side[3] && side[2]) edge += 8;
        result += edge * 50;
    }
    if (result != Cells[at]) Cells[at] = static_cast<uint16_t>(result);
}

// Brings a cell beyond a looping edge back to the opposite side, so the seam is fitted as well. On
// an axis that does not loop the coordinate stays as it is, and UpdateAutoTile ignores it if it is
// outside.
void TVyrMapLayer::UpdateAutoTileAt(int32_t x, int32_t y, uint8_t mask, int32_t tile) {
    if (WrapsHorizontally && Width > 0) x = Wrap(x, Width);
    if (WrapsVertically && Height > 0) y = Wrap(y, Height);
    UpdateAutoTile(x, y, mask, tile);
}

void TVyrMapLayer::UpdateAutoTileArea(int32_t x, int32_t y) {
    struct TNeighbour {
        int dx, dy;
        uint8_t mask;
    };
    // Each mask holds the bits with which that neighbour looks back at the changed cell. A side
    // neighbour also redoes the two corners on that side: a set side bit had forced them on, so
    // once the side connects again their stored bits say nothing. A stored 25 that lost only its
    // left bit would leave 9, with two corners nobody checked.
    static constexpr TNeighbour kAround[8] = {
        {-1, -1, bLowerRight},
        {0, -1, bDown | bLowerLeft | bLowerRight},
        {1, -1, bLowerLeft},
        {-1, 0, bRight | bUpperRight | bLowerRight},
        {1, 0, bLeft | bUpperLeft | bLowerLeft},
        {-1, 1, bUpperRight},
        {0, 1, bUp | bUpperLeft | bUpperRight},
        {1, 1, bUpperLeft},
    };
    // The centre goes first, because the neighbours read its new tile while they are being fitted.
    UpdateAutoTileAt(x, y, 255, PenTile);
    // The neighbours keep their own tile and change at most its variant or water edge. Beyond an
    // edge that does not loop GetTile gives -1, and the update ignores that cell.
    for (const auto& n : kAround)
        UpdateAutoTileAt(x + n.dx, y + n.dy, n.mask, GetTile(x + n.dx, y + n.dy));
}

// ---- TVyrBaseMapUnit --------------------------------------------------------

std::string TVyrBaseMapUnit::FileNameOf(int32_t id) {
    char name[32];
    // Four digits is a minimum width, not a limit: 7 gives Map0007.vmu and 12345 gives
    // Map12345.vmu.
    std::snprintf(name, sizeof name, "Map%.4d.vmu", static_cast<int>(id));
    return name;
}

void TVyrBaseMapUnit::LoadFromFile(const std::string& fileName) {
    // Fields whose chunk does not occur in the file are left at the values set here. If the load
    // fails later on, the former contents are already gone.
    Clear();
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    // Held for the time of the read, so that CheckSize can name the file in its error. Both ways
    // out empty it again.
    sourceName_ = fileName;
    try {
        if (ReadBerString(stream) != kMagic) throw EReadError(kVyrWrongMagicMessage);
        LoadFromStream(stream);
    } catch (...) {
        sourceName_.clear();
        throw;
    }
    sourceName_.clear();
}

void TVyrBaseMapUnit::SaveToFile(const std::string& fileName) {
    TMemoryStream stream;
    WriteBerString(stream, kMagic);
    SaveToStream(stream);
    stream.SaveToFile(fileName);
    // Reached once the file has been written; an exception before that leaves the flag as it was.
    Modified = false;
}

void TVyrBaseMapUnit::LoadByID(int32_t id, const std::string& gamePath) {
    LoadFromFile(IncludeTrailingPathDelimiter(gamePath) + FileNameOf(id));
    SetId(id);
}

// ---- TVyrMap ----------------------------------------------------------------

TVyrMap* VyrMap = nullptr;

TVyrMap::TVyrMap(int32_t id, std::unique_ptr<TVyrMapChipSetGraphic> chipSet,
                 std::unique_ptr<TVyrMapCharSetCache> charSets)
    : ChipSetGraphic(chipSet ? std::move(chipSet) : std::make_unique<TNoChipSetGraphic>()),
      CharSetGraphic(charSets ? std::move(charSets) : std::make_unique<TNoCharSetCache>()) {
    Id = id;
}

// The product is taken in 64 bits, so 65536 x 65536 is refused instead of overflowing. It runs
// before a layer is resized to sizes that came from a file.
void TVyrMap::CheckSize() const {
    if (Width < 1 || Height < 1 || static_cast<int64_t>(Width) * Height > kMaxMapCells) {
        std::string message = "Invalid map size " + std::to_string(Width) + " x " + std::to_string(Height);
        if (!sourceName_.empty()) message += " in \"" + sourceName_ + "\"";
        throw EReadError(message);
    }
}

void TVyrMap::DescribeLayer(TVyrMapLayer& layer, TCatalogVarData& vd, bool reading) {
    if (reading) {
        // The cells arrive at the size read so far; a later size chunk is
        // applied once the record is complete.
        CheckSize();
        layer.Resize(Width, Height);
    }
    // Two bytes a cell: a 20 x 15 layer is 600 bytes. The pointer must be taken after the resize,
    // which replaces the buffer.
    vd.SetRaw(layer.Cells.data(), static_cast<int32_t>(layer.Cells.size() * 2));
}

void TVyrMap::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 1: vd.SetInteger(&TileSetId, 1); break;
    case 2: vd.SetInteger(&Width, 20); break;
    case 3: vd.SetInteger(&Height, 15); break;
    case 11: vd.SetRaw(&WrapKind, 1); break;
    case 31: vd.SetBoolean(&ParallaxEnabled, 0); break;
    case 32: vd.SetString(&ParallaxName, true); break;
    case 33: vd.SetBoolean(&ParallaxHorizontalScroll, 0); break;
    case 34: vd.SetBoolean(&ParallaxVerticalScroll, 0); break;
    case 35: vd.SetBoolean(&ParallaxHorizontalAutoScroll, 0); break;
    case 36: vd.SetInteger(&ParallaxHorizontalSpeed, 0); break;
    case 37: vd.SetBoolean(&ParallaxVerticalAutoScroll, 0); break;
    case 38: vd.SetInteger(&ParallaxVerticalSpeed, 0); break;
    case 40: vd.SetBoolean(&GeneratorEnabled, 0); break;
    case 41: vd.SetInteger(&GeneratorStyle, 0); break;
    case 42: vd.SetBoolean(&GeneratorByte, 0); break;
    case 43: case 44: case 45: case 46: case 47:
        // Ids 43 to 47 fill entries 0 to 4.
        vd.SetInteger(&GeneratorInts[static_cast<size_t>(id - 43)], 0);
        break;
    case 48: vd.SetInteger(&WidePassages, 0); break;
    case 49: vd.SetInteger(&RoomWidth, 4); break;
    // Writer default 1, reset 2: a stored 1 reads back as 2.
    case 50: vd.SetInteger(&RoomHeight, 1); break;
    case 51: vd.SetBoolean(&ClosedBorder, 1); break;
    case 52: vd.SetBoolean(&TallWalls, 1); break;
    case 53: vd.SetBoolean(&FloorDecorationA, 1); break;
    case 54: vd.SetBoolean(&FloorDecorationB, 1); break;
    case 55: vd.SetBoolean(&UpperGroupB, 1); break;
    case 56: vd.SetBoolean(&UpperGroupC, 1); break;
    case 60: vd.SetRaw(GeneratorBlockA.data(), 36); break;
    case 61: vd.SetRaw(GeneratorBlockB.data(), 36); break;
    // 36 bytes are 18 two-byte tile ids, the same 18 that GetGeneratorTile lets through.
    case 62: vd.SetRaw(GeneratorTiles.data(), 36); break;
    case 71: DescribeLayer(LowerLayer, vd, reading); break;
    case 72: DescribeLayer(UpperLayer, vd, reading); break;
    case 81: vd.SetList(&Events); break;
    case 91: vd.SetInteger(&SaveCounter, 0); break;
    default: break;
    }
}

void TVyrMap::Clear() {
    TileSetId = 1;
    Width = 20;
    Height = 15;
    WrapKind = 0;
    ParallaxEnabled = 0;
    ParallaxName.clear();
    ParallaxHorizontalScroll = 0;
    ParallaxVerticalScroll = 0;
    ParallaxHorizontalAutoScroll = 0;
    ParallaxHorizontalSpeed = 0;
    ParallaxVerticalAutoScroll = 0;
    ParallaxVerticalSpeed = 0;
    GeneratorEnabled = 0;
    GeneratorStyle = 0;
    GeneratorByte = 0;
    GeneratorInts.fill(0);
    WidePassages = 0;
    RoomWidth = 4;
    RoomHeight = 2;
    ClosedBorder = 1;
    TallWalls = 1;
    FloorDecorationA = 1;
    FloorDecorationB = 1;
    UpperGroupB = 1;
    UpperGroupC = 1;
    // The layers reset themselves to 20 x 15, which has to match the Width and Height set above.
    LowerLayer.Reset();
    UpperLayer.Reset();
    Events.Clear();
    Modified = false;
    SaveCounter = 0;
}

void TVyrMap::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    // Size chunks may follow the layers, or the layers may be missing: the
    // layers always end at the record's own size.
    CheckSize();
    // If the size has not changed since the layer was read, the cells stay as they are; columns or
    // rows that are added hold FillTile.
    LowerLayer.Resize(Width, Height);
    UpperLayer.Resize(Width, Height);
}

void TVyrMap::LoadFromFile(const std::string& fileName) {
    TVyrBaseMapUnit::LoadFromFile(fileName);
    // Reading fills in WrapKind but not the flags that each layer keeps for itself, so they are
    // brought into line here.
    SetWrap(WrapKind);
    ChipSetGraphic->BindChipSet(TileSetId);
    PreloadCharSets();
}

void TVyrMap::SaveToFile(const std::string& fileName) {
    // Raised before writing, so the file holds the new count. The addition is unsigned because a
    // signed one would overflow at 2147483647. If writing fails, the count stays raised.
    SaveCounter = static_cast<int32_t>(static_cast<uint32_t>(SaveCounter) + 1u);
    TVyrBaseMapUnit::SaveToFile(fileName);
}

// GetTile and UpdateAutoTileAt look at the flags of the layer, not at the map, so a wrap kind
// assigned directly would have no effect on them.
void TVyrMap::SetWrap(uint8_t kind) {
    WrapKind = kind;
    for (TVyrMapLayer* layer : {&LowerLayer, &UpperLayer}) {
        layer->WrapsHorizontally = WrapsHorizontally();
        layer->WrapsVertically = WrapsVertically();
    }
}

uint16_t TVyrMap::GetGeneratorTile(int32_t index) const {
    return index >= 0 && index < 18 ? GeneratorTiles[static_cast<size_t>(index)] : 0;
}

// Requests the sheet of every event page that names one. Once the marks are cleared, Trim follows
// whether or not a request throws. A sheet used by several pages is requested again for each of
// them.
void TVyrMap::PreloadCharSets() {
    CharSetGraphic->ClearMarks();
    try {
        for (int32_t e = 0; e < Events.Count(); ++e) {
            const TVyrEventItem* event = Events.ItemAt(e);
            for (int32_t p = 0; p < event->Pages.Count(); ++p) {
                const TVyrEventPageItem* page = event->Pages.ItemAt(p);
                if (!page->GraphicName.empty()) CharSetGraphic->Acquire(page->GraphicName, false);
            }
        }
    } catch (...) {
        CharSetGraphic->Trim();
        throw;
    }
    CharSetGraphic->Trim();
}

// ---- TVyrMapLayer.Generate --------------------------------------------------

namespace {

struct TPoint {
    int32_t x, y;
};

// A work grid of one generator call. Every access is checked: a cell outside
// the map reads as Outside and ignores writes, so no anchor or walk can reach
// past the grid.
template <class T>
class TWorkGrid {
public:
    TWorkGrid(int32_t width, int32_t height, T initial, T outside)
        : width_(width), height_(height), outside_(outside),
          cells_(static_cast<size_t>(width) * static_cast<size_t>(height), initial) {}

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    T Get(int32_t x, int32_t y) const { return Inside(x, y) ? cells_[Index(x, y)] : outside_; }
    void Set(int32_t x, int32_t y, T value) {
        if (Inside(x, y)) cells_[Index(x, y)] = value;
    }

protected:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    int32_t width_, height_;
    T outside_;
    std::vector<T> cells_;
};

// G: 0 is solid, anything else the tile the cell will get; outside is not empty.
class TDungeonGrid : public TWorkGrid<uint16_t> {
public:
    // Cells outside read as 1 and so count as taken, which is what stops a wander at the edge of
    // the map.
    TDungeonGrid(int32_t width, int32_t height) : TWorkGrid(width, height, 0, 1) {}
    bool Empty(int32_t x, int32_t y) const { return Get(x, y) == 0; }
    void Row(int32_t y, int32_t x0, int32_t x1, uint16_t value) {
        for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(x, y, value);
    }
    void Column(int32_t x, int32_t y0, int32_t y1, uint16_t value) {
        for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) Set(x, y, value);
    }
    void Ring(uint16_t value) {
        Row(0, 0, width_ - 1, value);
        Row(height_ - 1, 0, width_ - 1, value);
        Column(0, 0, height_ - 1, value);
        Column(width_ - 1, 0, height_ - 1, value);
    }
};

// Room marks of the rooms style: 30000 + walk number. Marks are 32-bit and the
// unmarked value lies outside every mark, however many anchors there are.
constexpr uint32_t kUnmarked = 0xFFFFFFFFu;
using TMarkGrid = TWorkGrid<uint32_t>;

// Does the work of one Generate call. PlacePoints has to run first, since both layers build on the
// points. The upper layer is written to grid and layer together, while the lower one is planned in
// the grid and painted at the end.
class TDungeonGenerator {
public:
    TDungeonGenerator(TVyrMapLayer& layer, const TVyrMap& map, std::array<uint16_t, 18> tiles)
        : layer_(layer), map_(map), t_(tiles), w_(layer.Width), h_(layer.Height), g_(w_, h_) {
        // A decoration that is switched off becomes plain floor. The later draws still take place,
        // so the random sequence does not depend on these options.
        if (!map.FloorDecorationA) t_[4] = t_[3];
        if (!map.FloorDecorationB) t_[5] = t_[3];
        // The first row that style 3 fills with floor or groups; the rows above it leave room for
        // a wall one or two rows high.
        top_ = map.TallWalls ? 2 : 1;
    }

    void PlacePoints(int32_t partyX, int32_t partyY, const TVyrEvent& events, const TVyrMapTree& tree);
    void GenerateUpper(int32_t style);
    void GenerateLower(int32_t style);

private:
    uint16_t F() const { return t_[3]; }
    TPoint ClampIntoMap(int32_t x, int32_t y) const {
        return {std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1)};
    }
    void PlaceGroup(bool& flag, int32_t x, int32_t y, int first, int32_t chance, bool enabled, bool testOwnCell);
    void Corridor(TPoint s, TPoint p, TPoint& next);
    void Corridors();
    void Rooms();
    void StampRoom(TMarkGrid& m, int32_t x, int32_t y, uint32_t mark);
    void Maze();
    void Wander(int32_t x, int32_t y, int32_t heading, int32_t rowStep);
    void Paint(int32_t x, int32_t y, uint16_t pen) {
        layer_.PenTile = pen;
        layer_.UpdateAutoTileArea(x, y);
    }

    TVyrMapLayer& layer_;
    const TVyrMap& map_;
    std::array<uint16_t, 18> t_;
    // These must stay declared before g_, whose constructor arguments read them: members are
    // initialised in order of declaration.
    int32_t w_, h_;
    int32_t top_ = 1;
    TDungeonGrid g_;
    std::vector<TPoint> points_;
};

void TDungeonGenerator::PlacePoints(int32_t partyX, int32_t partyY, const TVyrEvent& events, const TVyrMapTree& tree) {
    const int32_t e = events.Count();
    // The 5 guarantees the slots e to e + 3 that are filled below, even on a small map without
    // events. A 100 x 100 map with 3 events gets 3 + 2 + 5 = 10 points.
    const int64_t n = static_cast<int64_t>(e) + (static_cast<int64_t>(w_) + h_) / 100 + 5;
    points_.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < e; ++i) {
        const TVyrEventItem* event = events.ItemAt(i);
        // An event outside the map is first brought onto it.
        TPoint p = ClampIntoMap(event->X, event->Y);
        // Events on the outer ring move one cell inwards: on a map 20 wide, column 0 becomes 1 and
        // column 19 becomes 18.
        if (p.x == 0) p.x = 1;
        else if (p.x == w_ - 1) p.x -= 1;
        if (p.y == 0) p.y = 1;
        else if (p.y == h_ - 1) p.y -= 1;
        points_[static_cast<size_t>(i)] = p;
    }
    for (size_t i = static_cast<size_t>(e); i < points_.size(); ++i) {
        // On a 20 x 15 map this gives columns 1 to 18 and rows 2 to 13.
        points_[i].x = Random(w_ - 2) + 1;
        points_[i].y = Random(h_ - 3) + 2;
    }
    // Start positions on this map replace the random points in slots e + 1 to e + 3. Unlike events
    // they may stay on the outer ring.
    for (int32_t j = 1; j <= 3; ++j)
        if (tree.StartPosition.MapOf(j) == map_.Id)
            points_[static_cast<size_t>(e + j)] = ClampIntoMap(tree.StartPosition.XOf(j), tree.StartPosition.YOf(j));
    // A negative partyX means there is no party position to keep, and slot e remains random.
    if (partyX >= 0) points_[static_cast<size_t>(e)] = ClampIntoMap(partyX, partyY);
    const int32_t count = static_cast<int32_t>(points_.size());
    // The corridor, room and maze styles link consecutive points, so the shuffle decides what is
    // joined to what. Swapping loses none of them.
    for (int32_t j = 0; j < count; ++j) std::swap(points_[static_cast<size_t>(j)], points_[static_cast<size_t>(Random(count))]);
}

// One 2x2 group: tiles T[first] .. T[first+3] at (x, y), (x+1, y), (x, y+1),
// (x+1, y+1). Groups A and C test each later cell against the tile placed in
// the cell before it, group B against its own tile.
void TDungeonGenerator::PlaceGroup(bool& flag, int32_t x, int32_t y, int first, int32_t chance, bool enabled,
                                   bool testOwnCell) {
    // The caller passes the same flag for all groups and cells, so it can still be set from an
    // earlier placement; the tests below then decide whether it survives. A disabled group makes
    // no draw.
    if (enabled && Random(chance) == 0) flag = true;
    const uint16_t fill = layer_.FillTile;
    const int32_t dx[4] = {0, 1, 0, 1};
    const int32_t dy[4] = {0, 0, 1, 1};
    if (!g_.Empty(x, y)) flag = false;
    for (int c = 1; c < 4; ++c) {
        const uint16_t tested = t_[static_cast<size_t>(first + (testOwnCell ? c : c - 1))];
        // Where the tested tile is the blank fill, the cell does not have to be free.
        if (tested != fill && !g_.Empty(x + dx[c], y + dy[c])) flag = false;
    }
    if (!flag) return;
    // Both the layer and the grid get the tile, so that later groups find the cell taken.
    for (int c = 0; c < 4; ++c) {
        const uint16_t tile = t_[static_cast<size_t>(first + c)];
        layer_.SetTile(x + dx[c], y + dy[c], tile);
        g_.Set(x + dx[c], y + dy[c], tile);
    }
}

void TDungeonGenerator::GenerateUpper(int32_t style) {
    layer_.Fill();
    if (style != 3) return;
    // The points are marked as taken before any group is tried, which makes the tests in
    // PlaceGroup see them.
    for (const TPoint& p : points_) g_.Set(p.x, p.y, 1);
    bool flag = false;
    // A group is 2 x 2 and starts no later than column w - 3 and row h - 3, so the last column and
    // row stay free. On a map 20 wide the last start is 17, which covers 17 and 18.
    for (int32_t y = top_; y <= h_ - 3; ++y)
        for (int32_t x = 1; x <= w_ - 3; ++x) {
            PlaceGroup(flag, x, y, 6, 32, true, false);
            PlaceGroup(flag, x, y, 10, 64, map_.UpperGroupB != 0, true);
            PlaceGroup(flag, x, y, 14, 128, map_.UpperGroupC != 0, false);
        }
}

// A path from S to P; Next becomes the point the following path starts from.
// Every range includes both of its ends, in whichever order they come.
void TDungeonGenerator::Corridor(TPoint s, TPoint p, TPoint& next) {
    const uint16_t f = F();
    // Points in one row or column take the first shape without a draw; otherwise a coin decides.
    // Only the first shape can move the next start away from P.
    const bool shapeA = s.x == p.x || s.y == p.y || Random(2) == 0;
    next = p;
    if (shapeA) {
        if (s.x < p.x) {
            for (int32_t x = s.x; x <= p.x; ++x) {
                g_.Set(x, s.y, f);
                // Each cell of the row has a chance of 1 in 16 to become the next start, and the
                // last hit counts. The new start is a carved cell, so the next path joins this
                // one.
                if (Random(16) == 15) next = {x, s.y};
            }
            // From (2, 3) to (6, 8) this shape carves row 3 from column 2 to 6, then column 6 from
            // row 3 to 8. The second shape would take row 8 and column 2.
            g_.Column(p.x, s.y, p.y, f);
        } else {
            for (int32_t x = p.x; x <= s.x; ++x) {
                g_.Set(x, p.y, f);
                if (Random(16) == 15) next = {x, p.y};
            }
            g_.Column(s.x, s.y, p.y, f);
        }
    } else if (s.x < p.x) {
        g_.Row(p.y, s.x, p.x, f);
        g_.Column(s.x, s.y, p.y, f);
    } else {
        g_.Row(s.y, p.x, s.x, f);
        g_.Column(p.x, s.y, p.y, f);
    }
}

void TDungeonGenerator::Corridors() {
    TPoint next = points_[0];
    // Each path begins on the one before it and ends at the next point, so all points end up
    // connected. The start is passed by value, because Corridor overwrites Next while still using
    // it.
    for (size_t i = 0; i + 1 < points_.size(); ++i) Corridor(i == 0 ? points_[0] : next, points_[i + 1], next);
}

void TDungeonGenerator::StampRoom(TMarkGrid& m, int32_t x, int32_t y, uint32_t mark) {
    // Each side reaches half the size plus 0 or 1 from the centre, so a width of 4 gives 5 to 7
    // cells before clipping. The sums are 64-bit, so a huge stored size is clipped to the map
    // instead of overflowing.
    const int64_t halfW = map_.RoomWidth / 2;
    const int64_t halfH = map_.RoomHeight / 2;
    const int64_t left = std::max<int64_t>(0, x - (Random(2) + halfW));
    const int64_t top = std::max<int64_t>(0, y - (Random(2) + halfH));
    const int64_t right = std::min<int64_t>(x + Random(2) + halfW, w_ - 1);
    const int64_t bottom = std::min<int64_t>(y + Random(2) + halfH, h_ - 1);
    for (int64_t yy = top; yy <= bottom; ++yy)
        for (int64_t xx = left; xx <= right; ++xx) m.Set(static_cast<int32_t>(xx), static_cast<int32_t>(yy), mark);
}

void TDungeonGenerator::Rooms() {
    TMarkGrid m(w_, h_, kUnmarked, kUnmarked);
    auto visit = [&](int32_t x, int32_t y, uint32_t mark) {
        const uint32_t old = m.Get(x, y);
        // A walk that meets the mark of another puts a room at the crossing. The room takes the
        // current mark, so the walk does not stamp again while it crosses that room.
        if (old != kUnmarked && old != mark) StampRoom(m, x, y, mark);
        m.Set(x, y, mark);
    };
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const uint32_t mark = 30000u + static_cast<uint32_t>(i);
        const TPoint a = points_[i];
        const TPoint b = points_[i + 1];
        const int32_t sx = a.x < b.x ? 1 : -1;
        // Along the row of A first, then along the column of B. Both loops stop short of their end
        // cell; B itself is covered by the room stamped on it afterwards.
        for (int32_t x = a.x; x != b.x; x += sx) visit(x, a.y, mark);
        const int32_t sy = a.y < b.y ? 1 : -1;
        for (int32_t y = a.y; y != b.y; y += sy) visit(b.x, y, mark);
    }
    for (size_t i = 0; i < points_.size(); ++i) StampRoom(m, points_[i].x, points_[i].y, 30000u + static_cast<uint32_t>(i));
    for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x) g_.Set(x, y, m.Get(x, y) != kUnmarked ? F() : 0);
}

// Runs of RowStep rows or 4 columns from (X, Y) until a run meets a cell that
// is not solid; the first draw must keep the heading or nothing is carved.
void TDungeonGenerator::Wander(int32_t x, int32_t y, int32_t heading, int32_t rowStep) {
    static constexpr int32_t kDx[4] = {0, 1, 0, -1};
    static constexpr int32_t kDy[4] = {-1, 0, 1, 0};
    int32_t previous = heading;
    for (bool first = true;; first = false) {
        int32_t d = Random(8);
        // Draws 4 to 7 keep the heading, so the wander leans that way: 5 of 8 draws name it.
        if (d > 3) d = heading;
        // Going straight back would run into cells just carved, so the direction turns one step
        // further. With previous 1 (right), a draw of 3 (left) becomes 0 (up).
        if (d == (previous + 2) % 4) d = (d + 1) % 4;
        if (first && d != heading) return;
        const int32_t length = kDy[d] != 0 ? rowStep : 4;
        for (int32_t i = 0; i < length; ++i) {
            const int32_t cx = x + kDx[d] * i;
            const int32_t cy = y + kDy[d] * i;
            if (!g_.Empty(cx, cy)) return;
            g_.Set(cx, cy, F());
        }
        // The run carved cells 0 to length - 1; the next one starts on the cell after them, which
        // is still untouched.
        x += kDx[d] * length;
        y += kDy[d] * length;
        previous = d;
    }
}

void TDungeonGenerator::Maze() {
    // The ring is floor while the maze grows, so wanders end there. It is made solid again once
    // the corridors are in.
    g_.Ring(F());
    const bool tall = map_.TallWalls != 0;
    // The rows between passages leave room for the walls above them: tall walls need more, and
    // widening later takes a row away from neither choice of columns, which stay 4 apart.
    const int32_t rowStep = map_.WidePassages >= 1 ? (tall ? 6 : 5) : (tall ? 8 : 6);
    for (int64_t y = 1; y < h_ - 1; y += rowStep) {
        Wander(1, static_cast<int32_t>(y), 1, rowStep);
        // The last start column on the same grid of 4 as the first: a map 20 wide gives 18 / 4 * 4
        // + 1 = 17.
        Wander((w_ - 2) / 4 * 4 + 1, static_cast<int32_t>(y), 3, rowStep);
    }
    for (int64_t x = 1; x < w_ - 1; x += 4) {
        Wander(static_cast<int32_t>(x), 1, 2, rowStep);
        Wander(static_cast<int32_t>(x), (h_ - 2) / 4 * 4 + 1, 0, rowStep);
    }
    // Wanders may fail to start or to meet, so the corridors are what guarantees a way between the
    // points.
    Corridors();
    g_.Ring(0);
}

void TDungeonGenerator::GenerateLower(int32_t style) {
    const uint16_t f = F();
    std::fill(layer_.Cells.begin(), layer_.Cells.end(), t_[0]);
    switch (style) {
    case 0: Corridors(); break;
    case 1: Rooms(); break;
    case 2: Maze(); break;
    case 3:
        // An open field: column 0 and the rows above top_ stay solid.
        for (int32_t y = top_; y <= h_ - 1; ++y) g_.Row(y, 1, w_ - 1, f);
        break;
    default: break;
    }
    // Goes over the whole layer with the base tile so that its variants fit before any floor is
    // painted.
    layer_.PenTile = t_[0];
    for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x) layer_.UpdateAutoTileArea(x, y);
    // Widens passages by one column to the left, then by one row upwards. The scan runs towards
    // the cell it copies from, so a floor spreads by one cell and no further: columns 5 to 6
    // become 4 to 6.
    if (map_.WidePassages > 0) {
        for (int32_t y = 1; y <= h_ - 1; ++y)
            for (int32_t x = 1; x <= w_ - 2; ++x)
                if (!g_.Empty(x + 1, y)) g_.Set(x, y, g_.Get(x + 1, y));
        for (int32_t y = 1; y <= h_ - 2; ++y)
            for (int32_t x = 1; x <= w_ - 1; ++x)
                if (!g_.Empty(x, y + 1)) g_.Set(x, y, g_.Get(x, y + 1));
    }
    static constexpr int32_t kAroundDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int32_t kAroundDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (const TPoint& p : points_)
        for (int i = 0; i < 8; ++i) g_.Set(p.x + kAroundDx[i], p.y + kAroundDy[i], f);
    // The ring is closed after the 3 x 3 clearings, which may reach it, and before the points are
    // set again, since a start position may lie on it.
    if (map_.ClosedBorder) g_.Ring(0);
    for (const TPoint& p : points_) g_.Set(p.x, p.y, f);
    for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x) {
            if (g_.Get(x, y) != f) continue;
            // 1 to 3 give the first decoration, 3 in 16, and 4 gives the second, 1 in 16; the
            // other twelve leave plain floor.
            const int32_t r = Random(16);
            if (r >= 1 && r <= 3) g_.Set(x, y, t_[4]);
            else if (r == 4) g_.Set(x, y, t_[5]);
        }
    // All floors are painted before the walls, which go on solid cells above them.
    for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x)
            if (!g_.Empty(x, y)) Paint(x, y, g_.Get(x, y));
    const bool tall = map_.TallWalls != 0;
    for (int32_t y = 1; y <= h_ - 1; ++y)
        for (int32_t x = 0; x < w_; ++x) {
            if (g_.Empty(x, y)) continue;
            uint16_t first = 0;
            uint16_t second = 0;
            if (g_.Empty(x, y - 1)) {
                first = t_[1];
                // A one-row gap between two floors becomes floor.
                if (y >= 2 && !g_.Empty(x, y - 2)) first = f;
            }
            if (tall && y >= 2 && g_.Empty(x, y - 1) && g_.Empty(x, y - 2)) {
                second = t_[2];
                // A gap of two rows is turned into floor as well: with floor in rows 5 and 2, rows
                // 4 and 3 both become floor. Were row 2 solid too, row 4 would get T[1] and row 3
                // T[2].
                if (y >= 3 && !g_.Empty(x, y - 3)) {
                    second = f;
                    first = f;
                }
            }
            // Paint changes the layer but not the grid, so the rows still to come are judged by
            // the plan and not by walls already painted.
            if (first != 0) Paint(x, y - 1, first);
            if (second != 0) Paint(x, y - 2, second);
        }
}

}  // namespace

void TVyrMapLayer::Generate(bool upper, int32_t style, int32_t partyX, int32_t partyY, const TVyrEvent& events,
                            const TVyrMapTree& tree, std::array<uint16_t, 18> tiles) {
    // Anchors are drawn with Random(width - 2) and Random(height - 3).
    if (!Map || Width < 3 || Height < 4) return;
    // A maze wander ends only at a cell it has carved; with a floor of 0 it
    // carves nothing and would run for ever. In every other style 0 is a tile
    // like any other.
    if (!upper && style == 2 && tiles[3] == 0) return;
    try {
        // The tiles are copied into the generator, so its replacements for switched-off
        // decorations do not reach the caller.
        TDungeonGenerator generator(*this, *Map, tiles);
        generator.PlacePoints(partyX, partyY, events, tree);
        if (upper) generator.GenerateUpper(style);
        else generator.GenerateLower(style);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
