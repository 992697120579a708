/*
 * Shapes map records in memory and turns them, and the map tree, into files. A map is sized or
 * laid with ground first, painted next and written last, since laying the ground covers what was
 * there. The two Write functions build the whole file in a memory stream through the matching Save
 * function, then store it under the folder. Both file forms begin with a magic string.
 */
#include "tools/lib/MapBuilder.h"

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Files.h"
#include "tools/lib/ExpressiveWriter.h"

void SetMapSize(TVyrMap& map, int32_t width, int32_t height) {
    map.Width = width;
    map.Height = height;
    map.LowerLayer.Resize(width, height);
    map.UpperLayer.Resize(width, height);
}

void LayGround(TVyrMap& map, int32_t width, int32_t height, uint16_t tile) {
    SetMapSize(map, width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) map.LowerLayer.SetTile(x, y, tile);
}

void PaintLayer(TVyrMapLayer& layer, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) {
    // The tile reaches the per-cell call through the layer's pen, because that call takes only a
    // position.
    layer.PenTile = tile;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x) layer.UpdateAutoTileArea(x, y);
}

void PaintLower(TVyrMap& map, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile) {
    PaintLayer(map.LowerLayer, x0, y0, w, h, tile);
}

TVyrMapTreeItem& AddMapTreeRow(TVyrMapTree& tree, int32_t id, const std::string& name, int32_t parentId) {
    TVyrMapTreeItem* row = tree.GetOrCreate(id);
    row->Name = name;
    row->ParentId = parentId;
    // A parent must be added before its children: under a parent of depth 1 the row gets depth 2,
    // but with parent id 0 or an id not found the depth is left alone.
    if (const TVyrMapTreeItem* parent = parentId ? tree.Find(parentId) : nullptr) row->Depth = parent->Depth + 1;
    tree.TreeOrder.push_back(row);
    return *row;
}

void SaveMapTree(TStream& stream, TVyrMapTree& tree) {
    WriteBerString(stream, TVyrMapTree::kMagic);
    SaveExpressive(tree, nullptr, stream);
    // The display order follows the rows as a count and then the ids: rows 1 and 4 give 2, 1, 4.
    WriteBerInt(stream, static_cast<int32_t>(tree.TreeOrder.size()));
    for (const TVyrMapTreeItem* row : tree.TreeOrder) WriteBerInt(stream, row->Id);
    WriteBerInt(stream, tree.TreeValue);
    tree.StartPosition.SaveToStream(stream);
}

void SaveMapFile(TStream& stream, TVyrMap& map) {
    // The loader brings the layers to the record's size; written layers of
    // another size would be skipped.
    map.LowerLayer.Resize(map.Width, map.Height);
    map.UpperLayer.Resize(map.Width, map.Height);
    WriteBerString(stream, TVyrBaseMapUnit::kMagic);
    // A map is not reset when made: the fresh one is cleared by hand.
    TVyrMap fresh;
    fresh.Clear();
    SaveExpressive(map, &fresh, stream);
}

std::string WriteMapTree(const std::string& folder, TVyrMapTree& tree) {
    TMemoryStream stream;
    SaveMapTree(stream, tree);
    const std::string path = IncludeTrailingPathDelimiter(folder) + TVyrMapTree::kFileName;
    stream.SaveToFile(path);
    return path;
}

std::string WriteMap(const std::string& folder, int32_t id, TVyrMap& map) {
    TMemoryStream stream;
    SaveMapFile(stream, map);
    const std::string path = IncludeTrailingPathDelimiter(folder) + TVyrBaseMapUnit::FileNameOf(id);
    stream.SaveToFile(path);
    return path;
}
