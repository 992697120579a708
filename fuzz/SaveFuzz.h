#pragma once
// The small game the save fuzz target loads saves into, written to a
// temporary folder once per process: a database with two heroes in the
// party, one 12x10 map with two events, the runtime's map state and its
// save state over it. The seed writer makes its round-trip saves here too.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "VORN_RT/game/VGD_Event.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/GameSession.h"

class TSaveFuzzGame {
public:
    TSaveFuzzGame() {
        folder_ = std::filesystem::temp_directory_path() / ("vorn_fuzz_save_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        TGameBuilder builder;
        builder.DataBase.Player->GetOrCreate(2)->Name = "Second";
        builder.DataBase.System->PartyCount = 2;
        builder.DataBase.System->Party = {1, 0, 2, 0};
        TVyrMap& map = builder.AddMap(1, "Field", 0, 12, 10);
        map.TileSetId = 1;
        AddMapEvent(map, 1, 2, 2, "One");
        AddMapEvent(map, 2, 8, 6, "Two");
        builder.WriteGame(folder_.string());
        session_ = std::make_unique<TGameSession>(folder_.string());
        Save = session_->Save.get();
        Save->ResetAll();
        VyrgParty->MoveTo(1, 3, 4);
    }
    ~TSaveFuzzGame() {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TSaveFuzzGame(const TSaveFuzzGame&) = delete;
    TSaveFuzzGame& operator=(const TSaveFuzzGame&) = delete;

    TVyrgSaveData* Save = nullptr;

private:
    std::filesystem::path folder_;
    std::unique_ptr<TGameSession> session_;
};
