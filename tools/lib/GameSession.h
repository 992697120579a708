#pragma once
// The runtime's game state over a written game folder, for the programs that
// play a game without the main form (benchmarks, fuzz targets): the game
// path, the map tree, the map object and the save state, each published where
// the game reaches it and all undone in reverse when the session ends.
#include <memory>
#include <string>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"

class TGameSession {
public:
    explicit TGameSession(const std::string& gameFolder);
    ~TGameSession();
    TGameSession(const TGameSession&) = delete;
    TGameSession& operator=(const TGameSession&) = delete;

    TVyrMapTree Tree;
    std::unique_ptr<TVyrMap> Map;
    std::unique_ptr<TVyrgSaveData> Save;
};
