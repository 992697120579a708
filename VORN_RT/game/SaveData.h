#pragma once
// The save state: the owner of every game-state singleton, which resets them
// for a new game. It creates them in their fixed order (header, system record,
// screen effects, pictures, the party walker, the boat, the ship, the
// airship, actors, party info, teleport list, map state, parallax background,
// map interpreter, common events, battle interpreter) and sets the hooks
// through which the records below the map reach the walkers.
//
// The game state and a save file are the same records: a slot's file is the
// signature and chunks 100 to 114, one a record. A load checks the whole
// file's framing before anything is touched and falls back to the new-game
// state when a record fails; a save is written beside the slot's file and
// renamed over it, so a failure never costs the old save. Main thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"

// What the title and load screens show for a save slot.
class TVyrgSaveHeader : public TCatalogBaseItem {
public:
    static constexpr int32_t kFaceSlots = 4;

    double TimeSaved = 0;  // days since 30 December 1899, fraction = time of day
    std::string LeaderName;
    int32_t LeaderLevel = 0;
    int32_t LeaderHp = 0;
    std::string FaceNames[kFaceSlots];
    int32_t FaceIndexes[kFaceSlots] = {};

    TVyrgSaveHeader() { TVyrgSaveHeader::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // Face of party slot 0..3; empty and 0 for any other slot.
    std::string FaceName(int32_t slot) const;
    int32_t FaceIndex(int32_t slot) const;
};

// A save file that could not be loaded: names the file and the cause. The
// state is back in its new-game form when this is raised.
class EVyrSaveLoadError : public EVornError {
public:
    EVyrSaveLoadError(const std::string& fileName, const std::string& cause);
};

class TVyrgSaveData {
public:
    static constexpr int32_t kSlotCount = 15;
    static constexpr int32_t kFirstChunk = 100;
    static constexpr int32_t kLastChunk = 114;
    // Anything larger is not a save this runtime wrote.
    static constexpr int64_t kMaxFileSize = 64LL * 1024 * 1024;

    // Rasterizer: the system record's text renderer (nullptr: the font back end).
    explicit TVyrgSaveData(std::unique_ptr<TGlyphRasterizer> rasterizer = nullptr);
    ~TVyrgSaveData();
    TVyrgSaveData(const TVyrgSaveData&) = delete;
    TVyrgSaveData& operator=(const TVyrgSaveData&) = delete;

    // Every singleton to its new-game state, in creation order.
    void ResetAll();
    // A new game: everything reset, then the party teleported to the map
    // tree's start position at once. Raises "You must set a starting party
    // position." when the start names no map.
    void NewGame();

    // ---- save files
    // The whole state to the slot's file, replacing it in one step; on any
    // failure the old file is kept and EFCreateError names the file.
    void SaveSlot(int32_t slot);
    // False, changing nothing, when the slot's file does not exist. A damaged
    // file changes nothing either; one that fails while it is read leaves the
    // new-game state. Both raise EVyrSaveLoadError.
    bool LoadSlot(int32_t slot);
    // Only the header of the slot, which is cleared first; false (and the
    // header cleared) for a missing or damaged file. Nothing else is touched.
    bool LoadHeader(int32_t slot);
    std::string SlotFileName(int32_t slot) const;
    void WriteTo(TStream& stream);
    // Checks the framing of the whole stream before anything is reset or
    // read (EReadError on damage), then reads.
    void ReadFrom(TStream& stream);

    // Stops the reader after the header.
    bool HeaderOnly = false;

    std::unique_ptr<TVyrgSaveHeader> Header;
    std::unique_ptr<TVyrgSystem> System;
    std::unique_ptr<TVyrgScreen> Screen;
    std::unique_ptr<TVyrgPicture> Picture;
    std::unique_ptr<TVyrgParty> Party;
    std::unique_ptr<TVyrgShip> Boat;
    std::unique_ptr<TVyrgShip> Ship;
    std::unique_ptr<TVyrgShip> Airship;
    std::unique_ptr<TVyrgPlayer> Player;
    std::unique_ptr<TVyrgPartyInfo> PartyInfo;
    std::unique_ptr<TVyrgTeleport> Teleport;
    std::unique_ptr<TVyrgMap> Map;
    std::unique_ptr<TVyrgPanorama> Panorama;
    std::unique_ptr<TVyrgScripter> Scripter;
    std::unique_ptr<TVyrgCommonEvent> CommonEvent;
    std::unique_ptr<TVyrgMonster> Monster;  // the troop, never saved
    std::unique_ptr<TVyrgBattleScripter> BattleScripter;

private:
    void SetMapHooks();
    // The object saved under a top-level id; nil for ids that name none.
    TCatalogPersistent* ChunkObject(int32_t id) const;
    // The header from the party as it stands now.
    void FillHeader();
};

// The folder save files go to, with a trailing '/': the user's documents
// folder and the game folder's name for a read-only game, else the game
// folder.
std::string SaveFolder();
// Local days since 30 December 1899, the fraction the time of day.
double LocalDaysSince1899(std::time_t t);
// The clock a save is stamped from; tests set it.
extern std::function<std::time_t()> SaveClock;

// The process's save state and its singletons; nil while none exists.
extern TVyrgSaveData* VyrgSaveData;
extern TVyrgSaveHeader* VyrgSaveHeader;
