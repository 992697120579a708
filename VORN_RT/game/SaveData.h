#pragma once
// The save state: the owner of every game-state singleton, which resets them
// for a new game. It creates them in their fixed order (header, system record,
// screen effects, pictures, the party walker, the boat, the ship, the
// airship, actors, party info, teleport list, map state, parallax background,
// map interpreter, common events, battle interpreter) and sets the hooks
// through which the records below the map reach the walkers.
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Map.h"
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

class TVyrgSaveData {
public:
    // Rasterizer: the system record's text renderer (nullptr: the font back end).
    explicit TVyrgSaveData(std::unique_ptr<TGlyphRasterizer> rasterizer = nullptr);
    ~TVyrgSaveData();
    TVyrgSaveData(const TVyrgSaveData&) = delete;
    TVyrgSaveData& operator=(const TVyrgSaveData&) = delete;

    // Every singleton to its new-game state, in creation order.
    void ResetAll();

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
    std::unique_ptr<TVyrgBattleScripter> BattleScripter;

private:
    void SetMapHooks();
};

// The process's save state and its singletons; nil while none exists.
extern TVyrgSaveData* VyrgSaveData;
extern TVyrgSaveHeader* VyrgSaveHeader;
