#include "VORN_RT/data/VD_Map.h"

#include <algorithm>
#include <cstdio>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Files.h"

namespace {

const char kMapMagic[] = "VyrMapUnit";
const char kWrongMagic[] = "Event script referenced a \"shigunichi\" that does not exist.";
constexpr int64_t kMaxMapCells = int64_t{1} << 24;

// Pattern of each variant; 47 to 49 have none.
constexpr uint8_t kVariantPattern[50] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  25,
    27,  29,  31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143, 95,  175,
    59,  63,  103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255, 0,   0,   0,
};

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
    int32_t r = value % size;
    return r < 0 ? r + size : r;
}

// Neighbour offsets in pattern-bit order.
constexpr int kNeighbourDx[8] = {-1, 1, 1, -1, -1, 0, 1, 0};
constexpr int kNeighbourDy[8] = {-1, -1, 1, 1, 0, -1, 0, 1};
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

// Stands in for a tileset sheet in which no autotile links to another.
class TNoChipSetGraphic final : public TVyrMapChipSetGraphic {
public:
    void BindChipSet(int32_t) override {}
    int32_t LinkedAutotile(int32_t kind) const override {
        if (kind < 0 || kind > 17) return -1;
        return kind < 6 ? 0 : kind;
    }
};

class TNoCharSetCache final : public TVyrMapCharSetCache {
public:
    void ClearMarks() override {}
    int32_t Acquire(const std::string&, bool) override { return -1; }
    void Trim() override {}
};

}  // namespace

int32_t TileIdToKind(int32_t id) {
    if (id < 0) return -1;
    if (id < 3000) return id / 1000;
    if (id < 4000) return (id - 3000) / 50 + 3;
    if (id < 5000) return (id - 4000) / 50 + 6;
    return id - 4982;
}

int32_t KindToTileId(int32_t kind) {
    if (kind < 3) return kind * 1000;
    if (kind < 6) return (kind - 3) * 50 + 3000;
    if (kind < 18) return (kind - 6) * 50 + 4000;
    return kind - 18 + 5000;
}

uint8_t AutoTilePattern(int32_t variant) {
    return variant >= 0 && variant < 50 ? kVariantPattern[variant] : 0;
}

int32_t AutoTileVariant(uint8_t pattern) { return kPatternToVariant.variant[pattern]; }

// ---- TVyrMapLayer -----------------------------------------------------------

int32_t TVyrMapLayer::GetTile(int32_t x, int32_t y) const {
    if (Width <= 0 || Height <= 0) return -1;
    if (WrapsHorizontally) x = Wrap(x, Width);
    if (WrapsVertically) y = Wrap(y, Height);
    if (x < 0 || x >= Width || y < 0 || y >= Height) return -1;
    return Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

void TVyrMapLayer::SetTile(int32_t x, int32_t y, uint16_t tile) {
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = tile;
}

void TVyrMapLayer::Resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint16_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height), FillTile);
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
    Fill();
}

int32_t TVyrMapLayer::LinkedAutotile(int32_t kind) const {
    if (kind < 0 || kind > 17) return -1;
    if (Map && Map->ChipSetGraphic) return Map->ChipSetGraphic->LinkedAutotile(kind);
    return kind < 6 ? 0 : kind;
}

void TVyrMapLayer::UpdateAutoTile(int32_t x, int32_t y, uint8_t mask, int32_t tile) {
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    // A tile id is 16 bits; anything else names no tile.
    if (tile < 0 || tile > 65535) return;
    if (tile < 5000 && tile % 50 == 49) tile -= 49;
    const int32_t kind = TileIdToKind(tile);
    const uint8_t oldPattern = tile < 5000 ? kVariantPattern[tile % 50] : 0;

    int32_t kinds[8];
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        const int32_t k = TileIdToKind(GetTile(x + kNeighbourDx[i], y + kNeighbourDy[i]));
        kinds[i] = k;
        const bool connects = k == -1 || k == kind || LinkedAutotile(k) == kind || (kind < 6 && k < 6);
        if (!connects) bits |= static_cast<uint8_t>(1u << i);
    }
    const uint8_t pattern = static_cast<uint8_t>((bits & mask) | (oldPattern & ~mask));

    int32_t result = KindToTileId(kind);
    if (result < 5000) result += AutoTileVariant(pattern);
    if (kind <= 2) {
        // kinds[] in pattern-bit order: 0 UL, 1 UR, 2 LR, 3 LL, 4 left, 5 up, 6 right, 7 down.
        bool corner[4];
        bool side[4];  // left, up, right, down
        if (kind < 2) {
            for (int i = 0; i < 4; ++i) corner[i] = !(pattern & (1u << i));
            for (int i = 0; i < 4; ++i) side[i] = kinds[4 + i] == 2;
        } else {
            for (int i = 0; i < 4; ++i) corner[i] = kinds[i] < 2;
            for (int i = 0; i < 4; ++i) side[i] = kinds[4 + i] < 2;
        }
        int32_t edge = 0;
        if (corner[0] && side[1] && side[0]) edge += 1;
        if (corner[1] && side[1] && side[2]) edge += 2;
        if (corner[3] && side[3] && side[0]) edge += 4;
        if (corner[2] && side[3] && side[2]) edge += 8;
        result += edge * 50;
    }
    if (result != GetTile(x, y)) SetTile(x, y, static_cast<uint16_t>(result));
}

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
    UpdateAutoTileAt(x, y, 255, PenTile);
    for (const auto& n : kAround)
        UpdateAutoTileAt(x + n.dx, y + n.dy, n.mask, GetTile(x + n.dx, y + n.dy));
}

// ---- TVyrBaseMapUnit --------------------------------------------------------

std::string TVyrBaseMapUnit::FileNameOf(int32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "Map%.4d.vmu", static_cast<int>(id));
    return name;
}

void TVyrBaseMapUnit::LoadFromFile(const std::string& fileName) {
    Clear();
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    sourceName_ = fileName;
    struct TForget {
        std::string& name;
        ~TForget() { name.clear(); }
    } forget{sourceName_};
    if (ReadBerString(stream) != kMapMagic) throw EReadError(kWrongMagic);
    LoadFromStream(stream);
}

void TVyrBaseMapUnit::SaveToFile(const std::string& fileName) {
    TMemoryStream stream;
    WriteBerString(stream, kMapMagic);
    SaveToStream(stream);
    stream.SaveToFile(fileName);
    Modified = false;
}

void TVyrBaseMapUnit::LoadByID(int32_t id, const std::string& gamePath) {
    LoadFromFile(IncludeTrailingPathDelimiter(gamePath) + FileNameOf(id));
    SetId(id);
}

// ---- TVyrMap ----------------------------------------------------------------

TVyrMap::TVyrMap(int32_t id, std::unique_ptr<TVyrMapChipSetGraphic> chipSet,
                 std::unique_ptr<TVyrMapCharSetCache> charSets)
    : ChipSetGraphic(chipSet ? std::move(chipSet) : std::make_unique<TNoChipSetGraphic>()),
      CharSetGraphic(charSets ? std::move(charSets) : std::make_unique<TNoCharSetCache>()) {
    Id = id;
}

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
    LowerLayer.Resize(Width, Height);
    UpperLayer.Resize(Width, Height);
}

void TVyrMap::LoadFromFile(const std::string& fileName) {
    TVyrBaseMapUnit::LoadFromFile(fileName);
    SetWrap(WrapKind);
    ChipSetGraphic->BindChipSet(TileSetId);
    PreloadCharSets();
}

void TVyrMap::SaveToFile(const std::string& fileName) {
    SaveCounter = static_cast<int32_t>(static_cast<uint32_t>(SaveCounter) + 1u);
    TVyrBaseMapUnit::SaveToFile(fileName);
}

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
