// Reads a map record or a map tree file from arbitrary bytes; what a map
// record read is then generated over in every style and saved again.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/platform/core/Random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    TMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        if (mode & 1) {
            TVyrMapTree tree;
            tree.LoadTree(stream);
            for (int32_t i = 0; i < tree.Count(); ++i)
                tree.DecidingRow(tree.ItemAt(i)->Id, &TVyrMapTreeItem::MusicMode);
            return 0;
        }
        TVyrMap map;
        map.LoadFromStream(stream);
        map.SetWrap(map.WrapKind);
        // Keep generation to maps a fuzzer can afford many times a second.
        if (static_cast<int64_t>(map.Width) * map.Height <= 4096) {
            TVyrMapTree tree;
            tree.StartPosition.MapId.fill(map.Id);
            std::array<uint16_t, 18> tiles;
            for (int32_t i = 0; i < 18; ++i) tiles[static_cast<size_t>(i)] = map.GetGeneratorTile(i);
            RandSeed = static_cast<uint32_t>(size);
            map.UpperLayer.Generate(true, (mode >> 1) & 3, -1, -1, map.Events, tree, tiles);
            map.LowerLayer.Generate(false, map.GeneratorStyle, map.Width - 1, 0, map.Events, tree, tiles);
            for (int32_t y = -1; y <= map.Height; ++y) {
                map.LowerLayer.PenTile = static_cast<uint16_t>(map.LowerLayer.GetTile(0, y));
                map.LowerLayer.UpdateAutoTileArea(-1, y);
            }
        }
        TMemoryStream again;
        map.SaveToStream(again);
    } catch (const EVornError&) {
    }
    return 0;
}
