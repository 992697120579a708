#pragma once
// The game builder: writes game folders from code through the data records'
// own save path, so that tests and the demo game are made by the same records
// the runtime reads.
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"

// Writes Database in the database file's form: the magic, then one top-level
// chunk per table in ascending chunk id. While it writes, Database is the
// process database, so that records bound their sets by its own tables.
void SaveDataBase(TVyrDataBase& database, TStream& stream);
std::vector<uint8_t> DataBaseBytes(TVyrDataBase& database);

class TGameBuilder {
public:
    // Starts in the reset state: one default row in every list table.
    TVyrDataBase DataBase;

    // Writes the database file into Folder, creating the folder when missing;
    // returns the file's path.
    std::string WriteDatabase(const std::string& folder);
    // Everything the builder holds, written into Folder.
    void WriteGame(const std::string& folder);
};

// Fills a small game: a few named rows in every table, ids dense from 1, that
// refer to one another (heroes to classes, skills and items; groups to
// monsters; monsters to skills).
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
