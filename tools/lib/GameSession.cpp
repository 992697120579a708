/*
 * Brings up the process-wide game state in dependency order, so the save state is both made and
 * destroyed while the map and tree pointers are set.
 */
#include "tools/lib/GameSession.h"

#include "VORN_RT/media/NimbraFolders.h"

TGameSession::TGameSession(const std::string& gameFolder) {
    SetGamePath(gameFolder);
    Tree.LoadFromGameFolder(GamePath());
    VyrMapTree = &Tree;
    Map = std::make_unique<TVyrMap>();
    VyrMap = Map.get();
    Save = std::make_unique<TVyrgSaveData>();
}

TGameSession::~TGameSession() {
    Save.reset();
    VyrMap = nullptr;
    VyrMapTree = nullptr;
    Map.reset();
    SetGamePath("");
}
