#pragma once
// The game builder's map side: writes the map tree "VORN_RT.vmt" and map files
// "Map%.4d.vmu" into a game folder through the records' own save path.
//
// Both are written with the expressive writer, so every value a map, its
// events or a tree row is given loads back unchanged (a room height of 1, the
// writer default, would otherwise be left out and read back as 2).
#include <cstdint>
#include <string>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"

// Sets the map's width and height and brings both layers to that size.
void SetMapSize(TVyrMap& map, int32_t width, int32_t height);
// The map at Width x Height with Tile on every lower cell as it stands (an
// autotile without edges anywhere): the ground the rest is painted on.
void LayGround(TVyrMap& map, int32_t width, int32_t height, uint16_t tile);
// A rectangle of Layer in Tile, its autotile edges worked out, as the
// editor's pen paints it.
void PaintLayer(TVyrMapLayer& layer, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile);
// The same on the map's lower layer.
void PaintLower(TVyrMap& map, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t tile);

// Appends a row to the tree (and to its tree order) and returns it.
TVyrMapTreeItem& AddMapTreeRow(TVyrMapTree& tree, int32_t id, const std::string& name, int32_t parentId);

// The file forms, and writing them into Folder; each returns the file written.
void SaveMapTree(TStream& stream, TVyrMapTree& tree);
void SaveMapFile(TStream& stream, TVyrMap& map);
std::string WriteMapTree(const std::string& folder, TVyrMapTree& tree);
// Writes Map%.4d.vmu for Id with the map's fields as they stand (the save
// counter is written as set, not raised).
std::string WriteMap(const std::string& folder, int32_t id, TVyrMap& map);
