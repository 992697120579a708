#pragma once
// A game folder for the window benchmarks: the demo's system graphics, what
// the benchmark adds to the database, its save state, a headless input
// reader and a screen board that the system graphic draws on.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/DemoGame.h"
#include "tools/lib/GameBuilder.h"

class TWindowWorld {
public:
    // Fill adds to the database before the game is written into Game (its
    // folder); Started runs once the save state exists.
    TWindowWorld(const char* name, const std::function<void(TVyrDataBase&, const std::string& game)>& fill,
                 const std::function<void()>& started) {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vorn_bench_") + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        const std::string game = folder_.string() + "/Game/";
        std::filesystem::create_directories(game);
        MakeSystem(game);
        TVyrDataBase& db = builder_.DataBase;
        db.System->SystemGraphic = kDemoSystemName;
        db.System->System2Graphic = kDemoSystem2Name;
        fill(db, game);
        builder_.WriteGame(game);
        SetGamePath(game);
        PlatformStart(TPlatformKind::Headless);
        database_ = std::make_unique<TVyrDataBase>();
        database_->LoadFromGameFolder(game);
        save_ = std::make_unique<TVyrgSaveData>();
        if (started) started();
        input_ = std::make_unique<TMultiInput>();
        screen_.SetSize(320, 240);
        VyrgSystem->Graphic().Screen = &screen_;
    }
    ~TWindowWorld() {
        input_.reset();
        save_.reset();
        database_.reset();
        PlatformShutdown();
        SetGamePath("");
        std::filesystem::remove_all(folder_);
    }
    TWindowWorld(const TWindowWorld&) = delete;
    TWindowWorld& operator=(const TWindowWorld&) = delete;
    TMultiInput& Input() { return *input_; }

private:
    std::filesystem::path folder_;
    TGameBuilder builder_;
    std::unique_ptr<TVyrDataBase> database_;
    std::unique_ptr<TVyrgSaveData> save_;
    std::unique_ptr<TMultiInput> input_;
    TNimbraBoard screen_;
};
