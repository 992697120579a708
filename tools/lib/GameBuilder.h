#pragma once
// The game builder: writes game folders from code through the data records'
// own save path, so that tests and the demo game are made by the same records
// the runtime reads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"

// Writes Database in the database file's form: the magic, then one top-level
// chunk per table in ascending chunk id. While it writes, Database is the
// process database, so that records bound their sets by its own tables.
void SaveDataBase(TVyrDataBase& database, TStream& stream);
std::vector<uint8_t> DataBaseBytes(TVyrDataBase& database);

class TGameBuilder {
public:
    // Starts in the reset state: one default row in every list table.
    TVyrDataBase DataBase;
    // Empty at the start; the map tree file is written only when it has rows.
    TVyrMapTree MapTree;
    // The map files by map id.
    std::map<int32_t, std::unique_ptr<TVyrMap>> Maps;

    // A map tree row for Id with a map of Width x Height (all tiles 0).
    TVyrMap& AddMap(int32_t id, const std::string& name, int32_t parentId, int32_t width, int32_t height);

    // Writes the database file into Folder, creating the folder when missing;
    // returns the file's path.
    std::string WriteDatabase(const std::string& folder);
    // Everything the builder holds, written into Folder: the database, the
    // map tree when it has rows, and every map.
    void WriteGame(const std::string& folder);
};

// The sample game: FillSampleDataBase, and a world map on the demo's
// tileset (a meadow with a road, a pond and trees, where water and the
// upper tiles stand in the way) with the party's start on the road, a sign
// beside it, an event that hands the party three potions and a tome once
// as the game starts, and a cave below it in the tree.
void FillSampleGame(TGameBuilder& builder);

// The sample game as a game folder that plays on its own: the sample game
// with its own generated title picture and the demo's other pictures in
// Folder (window skin, tiles, walkers, faces, the sign, and a battler sheet
// for each hero in his look), the words of its title, menu, save and quit screens, a
// menu of Item, Skill, Equip and Save, and an ini that says the game needs
// no runtime package.
void WritePlayableSampleGame(const std::string& folder);

// Fills a small game: a few named rows in every table, ids dense from 1, that
// refer to one another (heroes to classes, skills, items and battler sets;
// groups to monsters; monsters to skills). Each hero's walker, face and
// battler set show the look of his own in the demo's art.
void FillSampleDataBase(TVyrDataBase& database);

// Sizes of a large synthetic database (for load benchmarks).
struct TSyntheticSize {
    int32_t Items = 3000;
    int32_t Skills = 3000;
    int32_t Heroes = 200;
    int32_t Monsters = 1000;
    int32_t Groups = 500;
    int32_t Animations = 300;
    int32_t CommonEvents = 200;
    int32_t LinesPerEvent = 400;
};
void FillSyntheticDataBase(TVyrDataBase& database, const TSyntheticSize& size);
