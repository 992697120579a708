#pragma once
// The world the window benchmarks run in: a game folder with the demo's
// system graphic and 200 items (odd ids medicine, even ids weapons), its save
// state with every item held, a headless input reader and a screen board.
// Fill may add to the database before it is written (heroes, words).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/PlatformHeadless.h"
#include "tools/lib/DemoArt.h"
#include "tools/lib/GameBuilder.h"

class TWindowWorld {
public:
    static constexpr int32_t kItems = 200;

    explicit TWindowWorld(const char* name, const std::function<void(TVyrDataBase&)>& fill = nullptr) {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("vorn_bench_") + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        const std::string game = folder_.string() + "/Game/";
        std::filesystem::create_directories(game);
        MakeSystem(game);
        TVyrDataBase& db = builder_.DataBase;
        db.System->SystemGraphic = kDemoSystemName;
        db.System->System2Graphic = kDemoSystem2Name;
        for (int32_t id = 1; id <= kItems; ++id) {
            TVyrItemItem& item = *db.Item->GetOrCreate(id);
            item.Name = "Item " + std::to_string(id);
            item.Description = "The item numbered " + std::to_string(id);
            item.Kind = static_cast<uint8_t>(id % 2 ? 6 : 1);
        }
        if (fill) fill(db);
        builder_.WriteGame(game);
        SetGamePath(game);
        PlatformStart(TPlatformKind::Headless);
        database_ = std::make_unique<TVyrDataBase>();
        database_->LoadFromGameFolder(game);
        save_ = std::make_unique<TVyrgSaveData>();
        for (int32_t id = 1; id <= kItems; ++id) VyrgPartyInfo->GainItem(id, id % 99 + 1);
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
