#pragma once
// The spine of the runtime: the program entry with its runtime-package check,
// the main form that creates every process-wide singleton in order, the game
// reset, the battle-test set-up and the frame loop that drives the nine
// scenes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/Glyph.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "VORN_RT/scenes/VS_Debug.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "VORN_RT/scenes/VS_GameOver.h"
#include "VORN_RT/scenes/VS_Menu.h"
#include "VORN_RT/scenes/VS_Name.h"
#include "VORN_RT/scenes/VS_SaveFile.h"
#include "VORN_RT/scenes/VS_Shop.h"
#include "VORN_RT/scenes/VS_Title.h"
#include "VORN_RT/data/LookupMessages.h"

inline constexpr char kPackageMissingText[] = "The Vorncraft Runtime Package is not present or not registered.";
inline constexpr char kPackageMissingCaption[] = "Vorncraft";
inline constexpr const char* kBattleTestArgumentsMessage = missing::kMonsterGroup;
// Exit status when the runtime package is missing.
inline constexpr int kExitNoPackage = 2;

// Test hook: runs in the frame loop right after each scene's update, with
// the id of the scene that ran (the system's SceneId names the next one).
extern std::function<void(uint8_t scene)> GameMainSceneHook;

// The last component of a folder path, with or without its trailing separator.
std::string LastFolderName(const std::string& folder);
// The folder of the executable as invoked: Argv0 made absolute, symlinks kept;
// /proc/self/exe when Argv0 names no folder. With a trailing '/'.
std::string ExecutableFolder(const std::string& argv0);

class TFormVyrGameMain {
public:
    // Arguments: the command line after the program name. ExeFileName: the
    // executable as invoked (absolute, in the game folder). Rasterizer: the
    // text renderer's glyphs (nullptr: the font back end).
    TFormVyrGameMain(std::vector<std::string> arguments, std::string exeFileName,
                     std::unique_ptr<TGlyphRasterizer> rasterizer = nullptr);
    ~TFormVyrGameMain();
    TFormVyrGameMain(const TFormVyrGameMain&) = delete;
    TFormVyrGameMain& operator=(const TFormVyrGameMain&) = delete;

    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void NimbraDrawMain();
    void GameReset();
    void BattleTestSetup();

    // Argument N (1-based) of the command line; "" when missing.
    std::string Argument(size_t n) const;

    std::string Caption = " ";
    std::unique_ptr<TNimbraDraw> Draw;
    std::unique_ptr<TMultiInput> Input;
    std::unique_ptr<TVyrMapTree> MapTree;
    std::unique_ptr<TVyrMap> Map;
    std::unique_ptr<TVyrDataBase> DataBase;
    std::unique_ptr<TVyrgSaveData> SaveData;
    std::unique_ptr<TVyrMessagePool> MessagePool;
    std::unique_ptr<TVyrMessageWindow> MessageWindow;
    std::unique_ptr<TVyrFieldScene> FieldScene;
    std::unique_ptr<TVyrMenuScene> MenuScene;
    std::unique_ptr<TVyrBattleScene> BattleScene;
    std::unique_ptr<TVyrShopScene> ShopScene;
    std::unique_ptr<TVyrNameScene> NameScene;
    std::unique_ptr<TVyrSaveFileScene> SaveFileScene;
    std::unique_ptr<TVyrTitleScene> TitleScene;
    std::unique_ptr<TVyrGameOverScene> GameOverScene;
    std::unique_ptr<TVyrDebugScene> DebugScene;

private:
    void UpdateScene(uint8_t id);
    // The scene of a scene id; nil for ids that select none.
    TVyrScene* SceneOf(uint8_t id) const;

    std::vector<std::string> arguments_;
    std::string exeFileName_;
    std::unique_ptr<TGlyphRasterizer> rasterizer_;
    bool audioStarted_ = false;
};

// The program: sets the game folder from Argv0, checks the runtime package,
// creates the main form and runs the application. Returns the exit status
// (0 closed, 1 after an error's message box, 2 without a runtime package).
// The platform keeps running afterwards (its presented boards and messages
// stay readable); the caller ends it.
int RunGameMain(int argc, char** argv);
