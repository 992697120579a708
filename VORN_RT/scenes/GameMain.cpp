/*
 * Starts the program, owns its long-lived objects and runs the frame loop. RunGameMain finds the
 * game folder, checks for the runtime package, then calls FormCreate for the window and settings,
 * FormShow for data and scenes, and Draw's Run. NimbraDrawMain, installed as Draw's OnMain, resets
 * the game and then updates and draws whichever scene the system's SceneId names; scenes hand over
 * by changing that id. Global pointers such as VyrMap only refer to objects the form owns, and
 * FormDestroy clears them as it frees those objects.
 */
#include "VORN_RT/scenes/GameMain.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/core/Files.h"
#include "VORN_RT/platform/core/Random.h"

std::function<void(uint8_t)> GameMainSceneHook;

namespace {

// A whole decimal number that fits 32 bits, with an optional sign; anything
// else raises the battle-test message.
int32_t BattleTestInteger(const std::string& text) {
    // Without this test a missing argument would pass as 0, because strtoll reports no error for
    // empty text and the end pointer would match.
    if (text.empty()) throw EVornError(kBattleTestArgumentsMessage);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips leading blanks, so " 5" is caught only here. A lone "+" or "5-3" passes this
    // test but fails the one on the end pointer.
    const bool digitsOnly = text.find_first_not_of("+-0123456789") == std::string::npos;
    if (!digitsOnly || errno != 0 || end != text.c_str() + text.size() || value < INT32_MIN || value > INT32_MAX)
        throw EVornError(kBattleTestArgumentsMessage);
    return static_cast<int32_t>(value);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/game" becomes "/a.b/game.ini", not
    // "/a.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

}  // namespace

std::string LastFolderName(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return ExtractFileName(path);
}

std::string ExecutableFolder(const std::string& argv0) {
    // A bare name was found through the search path, so joining it to the current folder could
    // give the wrong place. If the link cannot be read, the code below uses the current folder
    // after all.
    if (argv0.find('/') == std::string::npos) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) return IncludeTrailingPathDelimiter(exe.parent_path().string());
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(argv0, ec);
    // lexically_normal works on the text alone: it removes "." and ".." but follows no symlinks,
    // so a linked executable keeps the folder it was started from.
    return IncludeTrailingPathDelimiter((ec ? std::filesystem::path(argv0) : absolute).lexically_normal().parent_path().string());
}

TFormVyrGameMain::TFormVyrGameMain(std::vector<std::string> arguments, std::string exeFileName,
                                   std::unique_ptr<TGlyphRasterizer> rasterizer)
    : arguments_(std::move(arguments)), exeFileName_(std::move(exeFileName)), rasterizer_(std::move(rasterizer)) {}

// Also cleans up after a FormCreate or FormShow that threw partway, since FormDestroy accepts
// members that are still null.
TFormVyrGameMain::~TFormVyrGameMain() { FormDestroy(); }

std::string TFormVyrGameMain::Argument(size_t n) const {
    return n >= 1 && n <= arguments_.size() ? arguments_[n - 1] : std::string();
}

void TFormVyrGameMain::FormCreate() {
    Draw = std::make_unique<TNimbraDraw>();
    Draw->OnMain = [this] { NimbraDrawMain(); };
    Draw->OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    Draw->SetFrameRate(60);
    Draw->SetMaxLag(20);
    Draw->SetScreenZoom(true);
    Draw->SetUseMovie(true);

    // Battle test counts as test play too, and either one turns the logo off. Any third argument
    // other than "Window", or none, means full screen.
    BattleTestMode = Argument(1) == "BattleTest";
    TestPlayMode = BattleTestMode || Argument(1) == "TestPlay";
    ShowLogo = !TestPlayMode;
    ShowTitleScreen = Argument(2) != "HideTitle";
    Draw->SetScreenMode(Argument(3) == "Window" ? smWindow : smFullScreen);

    // The existence test comes first so that a missing file does not count as read-only here.
    ExeReadOnly = ::access(exeFileName_.c_str(), F_OK) == 0 && ::access(exeFileName_.c_str(), W_OK) != 0;
    // An installed game may have a writable runtime in a folder the player
    // cannot write to: its saves go to the documents folder as well.
    const std::string gameFolder = ExtractFilePath(exeFileName_);
    if (!gameFolder.empty() && ::access(gameFolder.c_str(), W_OK) != 0) ExeReadOnly = true;
    Draw->Initialize();
    // The folder's own name: the trailing separator goes first, or nothing
    // would be left of it.
    GameFolderName = LastFolderName(GamePath());

    // The settings file sits beside the executable under the same base name:
    // "/games/demo/game.exe" reads "/games/demo/game.ini".
    TIniFile ini(ChangeFileExt(exeFileName_, ".ini"));
    Caption = ini.ReadString("VORN_RT", "GameTitle", "Untitled");
    Platform().SetCaption(Caption);
    Platform().SetTitle(Caption);
}

// Builds everything the scenes work on, then the scenes themselves, and points the globals at the
// new objects. It can run only once for a form, as it moves rasterizer_ away. A throw leaves the
// later members null.
void TFormVyrGameMain::FormShow() {
    // Audio failures are ignored: a machine without sound runs silently.
    SonvelInitialize();
    SonvelInitMidi();
    SonvelInitWave();
    // Tells FormDestroy that there is audio to shut down.
    audioStarted_ = true;
    // VORN_SEED fixes every random draw of a run, so that scripted runs of the
    // binary see the same troop and the same choices every time.
    if (const char* seedText = std::getenv("VORN_SEED")) {
        uint32_t seed = 0;
        // A bad seed stops the start instead of falling back to a random one, so a scripted run
        // cannot silently lose its repeatability.
        if (!ParseSeed(seedText, seed))
            throw EVornError(std::string("VORN_SEED must be a decimal 32-bit number, not \"") + seedText + "\".");
        RandSeed = seed;
    } else {
        Randomize();
    }

    Input = std::make_unique<TMultiInput>();
    MapTree = std::make_unique<TVyrMapTree>();
    VyrMapTree = MapTree.get();
    auto chipSets = std::make_unique<TVyrChipSetGraphic>();
    // The plain pointer is kept because ownership moves into the map on the next line, while the
    // tilesets can be attached only once the database has been loaded.
    TVyrChipSetGraphic* chips = chipSets.get();
    Map = std::make_unique<TVyrMap>(0, std::move(chipSets), std::make_unique<TVyrCharSetGraphic>());
    VyrMap = Map.get();
    MapTree->LoadFromGameFolder(GamePath());

    DataBase = std::make_unique<TVyrDataBase>();
    DataBase->LoadFromGameFolder(GamePath());
    chips->Tilesets = VyrChipSet;

    SaveData = std::make_unique<TVyrgSaveData>(std::move(rasterizer_));
    SaveData->System->Graphic().Screen = Draw->Screen();
    SaveData->ResetAll();
    MessagePool = std::make_unique<TVyrMessagePool>();
    VyrMessagePool = MessagePool.get();
    MessageWindow = std::make_unique<TVyrMessageWindow>();
    VyrMessageWindow = MessageWindow.get();
    // The window is reachable through two globals, and FormDestroy has to clear both.
    VyrgScenePort = MessageWindow.get();

    FieldScene = std::make_unique<TVyrFieldScene>();
    MenuScene = std::make_unique<TVyrMenuScene>();
    BattleScene = std::make_unique<TVyrBattleScene>();
    ShopScene = std::make_unique<TVyrShopScene>();
    NameScene = std::make_unique<TVyrNameScene>();
    SaveFileScene = std::make_unique<TVyrSaveFileScene>();
    TitleScene = std::make_unique<TVyrTitleScene>();
    GameOverScene = std::make_unique<TVyrGameOverScene>();
    DebugScene = std::make_unique<TVyrDebugScene>();
    VyrFieldScene = FieldScene.get();
    VyrMenuScene = MenuScene.get();
    VyrBattleScene = BattleScene.get();
    // A second global for the battle scene, cleared separately in FormDestroy.
    VyrgBattleContext = BattleScene.get();
    VyrShopScene = ShopScene.get();
    VyrNameScene = NameScene.get();
    VyrSaveFileScene = SaveFileScene.get();
    VyrTitleScene = TitleScene.get();
    VyrGameOverScene = GameOverScene.get();
    VyrDebugScene = DebugScene.get();
}

void TFormVyrGameMain::FormCloseQuery(bool& canClose) {
    for (int i = 0; i < 2; ++i) {
        Draw->Screen()->Clear();
        Draw->Present();
    }
    // audioStarted_ stays set, so FormDestroy calls SonvelFinalize again after a normal close.
    SonvelFinalize();
    canClose = true;
}

void TFormVyrGameMain::FormDestroy() {
    if (audioStarted_) SonvelFinalize();
    audioStarted_ = false;
    Input.reset();
    VyrMap = nullptr;
    Map.reset();
    VyrMapTree = nullptr;
    MapTree.reset();
    DataBase.reset();
    // Each comparison must come before the reset, because afterwards get() is null and the global
    // would be left dangling. A global that points to some other object is left alone.
    if (VyrgScenePort == MessageWindow.get()) VyrgScenePort = nullptr;
    if (VyrMessageWindow == MessageWindow.get()) VyrMessageWindow = nullptr;
    MessageWindow.reset();
    if (VyrMessagePool == MessagePool.get()) VyrMessagePool = nullptr;
    MessagePool.reset();
    SaveData.reset();
    // Both parameters are references, so the form's member and the global itself are changed. The
    // global is cleared before the scene is destroyed.
    auto free = [](auto& scene, auto*& global) {
        if (global == scene.get()) global = nullptr;
        scene.reset();
    };
    free(FieldScene, VyrFieldScene);
    free(MenuScene, VyrMenuScene);
    // This has to precede the free of BattleScene, which makes the pointer it compares with null.
    if (VyrgBattleContext == BattleScene.get()) VyrgBattleContext = nullptr;
    free(BattleScene, VyrBattleScene);
    free(ShopScene, VyrShopScene);
    free(NameScene, VyrNameScene);
    free(SaveFileScene, VyrSaveFileScene);
    free(TitleScene, VyrTitleScene);
    free(GameOverScene, VyrGameOverScene);
    free(DebugScene, VyrDebugScene);
    // Draw goes last because the save data's graphic was given a pointer to its screen.
    Draw.reset();
}

// Brings every scene and the save data back to their starting state behind a black screen, then
// picks the first scene. It needs all the objects FormShow creates.
void TFormVyrGameMain::GameReset() {
    SonvelStopMusic();
    SonvelStopAllSounds();
    TNimbraBoard& screen = *Draw->Screen();
    screen.Clear();
    screen.Brightness = 0;
    Draw->Present();
    SaveData->ResetAll();
    MessagePool->Clear();
    MessageWindow->Hide();
    MessageWindow->ClearInnPending();
    FieldScene->Reset();
    MenuScene->Reset();
    BattleScene->Reset();
    // The battle's own reset keeps what its opener set up; a game reset does not.
    BattleScene->ResetSetup();
    ShopScene->Reset();
    NameScene->Reset();
    SaveFileScene->Reset();
    TitleScene->Reset();
    GameOverScene->Reset();
    // The editor keeps its place and its transition boards, but a new game
    // must not show the old one's values or take a stale edit.
    DebugScene->Abandon();
    while (Platform().KeyDown(vk::F(12))) Draw->WaitFrame();
    // At the 60 frames a second set in FormCreate this is a pause of a third of a second.
    for (int i = 0; i < 20; ++i) Draw->WaitFrame();
    // The first scene is chosen only after the resets, as BattleTestSetup fills in the battle and
    // party data they clear.
    if (BattleTestMode)
        BattleTestSetup();
    else
        SaveData->System->SceneId = TVyrgSystem::sceneTitle;
}

// Arguments 4 to 7 give the troop, formation, condition and terrain. Each must be a whole number,
// and a missing or malformed one throws before the party is touched.
void TFormVyrGameMain::BattleTestSetup() {
    TVyrgSystem& system = *SaveData->System;
    system.SceneId = TVyrgSystem::sceneBattle;
    TVyrBattleScene& battle = *BattleScene;
    battle.EscapeAllowed = true;
    battle.TroopId = BattleTestInteger(Argument(4));
    battle.FormationMode = BattleTestInteger(Argument(5));
    battle.Condition = BattleTestInteger(Argument(6));
    battle.TerrainId = BattleTestInteger(Argument(7));
    // The terrain supplies the backdrop only for formation 0 with automatic placement and a
    // terrain id of at least 1. Terrain 0, for example, takes the database's test backdrop, while
    // an id of 1 or more that is not in the table is an error.
    if (battle.FormationMode == 0 && VyrBattle && VyrBattle->AutoPlacement == 1 && battle.TerrainId >= 1) {
        const TVyrGroundItem* terrain = VyrGround ? VyrGround->Find(battle.TerrainId) : nullptr;
        if (!terrain) throw EVornError(kBattleTestArgumentsMessage);
        battle.BackdropName = terrain->Backdrop;
    } else {
        battle.BackdropName = VyrSystem ? VyrSystem->BattleTestBackdrop : std::string();
    }
    TVyrgPartyInfo& party = *SaveData->PartyInfo;
    while (party.MemberCount() > 0) party.RemoveMember(party.MemberId(0));
    if (VyrSystem)
        for (int32_t i = 0; i < VyrSystem->BattleTestParty.Count(); ++i) {
            const TVyrTestPlayerItem& listed = *VyrSystem->BattleTestParty.GetItem(i);
            party.AddMember(listed.Hero);
            TVyrgPlayerItem& actor = SaveData->Player->ItemById(listed.Hero);
            actor.LowerLevel(100);
            // The raise counts from level 1, so a listed level of 5 adds 4 to the level left by
            // the drop above.
            actor.RaiseLevel(listed.Level - 1, false);
            // All slots are emptied before any is filled. Otherwise starting equipment would
            // remain in a slot whose listed item CanEquip refuses.
            for (int32_t slot = 0; slot < TVyrgPlayerItem::kSlots; ++slot) actor.SetEquipmentRaw(slot, 0);
            for (int32_t slot = 0; slot < TVyrgPlayerItem::kSlots; ++slot)
                if (actor.CanEquip(slot, listed.GetEquipment(slot))) actor.Equip(slot, listed.GetEquipment(slot));
            // Recovery follows the level and equipment changes so that it works from the final
            // values.
            actor.FullRecover();
        }
    // The item table's rows, not the ids 1..count: a table with a gap in its
    // ids would otherwise stop at the first missing one.
    if (VyrItem)
        for (int32_t i = 0; i < VyrItem->Count(); ++i) {
            const int32_t id = VyrItem->ItemAt(i)->Id;
            // The test asks about the current party, so the items must come after the members have
            // been added.
            if (party.CanUseItemNow(id)) party.GainItem(id, TVyrgPartyInfo::kMaxItemCount);
        }
    system.PlayMusic(system.BattleMusic(), false);
    system.PlaySound(system.BattleStartSound());
}

void TFormVyrGameMain::UpdateScene(uint8_t id) {
    switch (id) {
    case TVyrgSystem::sceneMap: FieldScene->Update(); break;
    case TVyrgSystem::sceneMenu: MenuScene->Update(); break;
    case TVyrgSystem::sceneBattle: BattleScene->Update(); break;
    case TVyrgSystem::sceneShop: ShopScene->Update(); break;
    case TVyrgSystem::sceneName: NameScene->Update(); break;
    case TVyrgSystem::sceneSaveFile: SaveFileScene->Update(); break;
    case TVyrgSystem::sceneTitle: TitleScene->Update(); break;
    case TVyrgSystem::sceneGameOver: GameOverScene->Update(); break;
    case TVyrgSystem::sceneDebug: DebugScene->Update(); break;
    default: break;
    }
}

TVyrScene* TFormVyrGameMain::SceneOf(uint8_t id) const {
    // The position in this array is the scene id, so the order must match the scene constants that
    // UpdateScene uses. A new scene has to be added in both places.
    TVyrScene* const scenes[] = {FieldScene.get(),    MenuScene.get(),  BattleScene.get(),
                                 ShopScene.get(),     NameScene.get(),  SaveFileScene.get(),
                                 TitleScene.get(),    GameOverScene.get(), DebugScene.get()};
    return id < std::size(scenes) ? scenes[id] : nullptr;
}

// Each pass updates one scene, then either moves on to the next scene at once or draws and waits.
// Outside a battle test the loop condition never becomes false; in a battle test it does as soon
// as the scene is no longer the battle.
void TFormVyrGameMain::NimbraDrawMain() {
    GameReset();
    TVyrgSystem& system = *SaveData->System;
    while (!BattleTestMode || system.SceneId == TVyrgSystem::sceneBattle) {
        // The copy is needed because the update may change SceneId. The hook and the drawing below
        // go by the scene that actually ran.
        const uint8_t id = system.SceneId;
        // Adding as unsigned lets the counter wrap past its highest value, where a signed addition
        // would be undefined.
        system.FrameCount = static_cast<int32_t>(static_cast<uint32_t>(system.FrameCount) + 1u);
        Input->Update();
        UpdateScene(id);
        if (GameMainSceneHook) GameMainSceneHook(id);
        if (system.SceneId != id) {
            // The next scene starts in this same frame slot; the events are
            // still pumped, so scenes that hand over to each other without a
            // frame step cannot freeze the window.
            Draw->DoEvents();
            continue;
        }
        // When the game runs late, drawing is skipped but updates go on. With the maximum lag of
        // 20 a frame is drawn while the lag is below 10, unless the map scene insists on it.
        if (Draw->FrameLag() < Draw->MaxLag() / 2 || (id == TVyrgSystem::sceneMap && FieldScene->ForceDraw())) {
            if (TVyrScene* scene = SceneOf(id)) scene->Draw();
            Draw->Present();
        }
        Draw->WaitFrame();
    }
    // The battle test is over: the main form closes, which ends the program.
    Platform().InjectClose();
    // Pumps the events once more so that the close just injected is handled before returning.
    Draw->DoEvents();
}

int RunGameMain(int argc, char** argv) {
    const std::string argv0 = argc > 0 && argv[0] ? argv[0] : "";
    const std::string folder = ExecutableFolder(argv0);
    SetExeFolder(folder);
    SetGamePath(folder);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // Joined to the game folder so that the write checks and the .ini path in FormCreate do not
    // depend on how the program was invoked.
    const std::string exeName = GamePath() + ExtractFileName(argv0);
    try {
        // Either the full-package flag or a known package path is enough. Without both, the
        // program ends before any form exists.
        if (!ReadFullPackageFlag() && GetRuntimePackagePath().empty()) {
            Platform().MessageBox(kPackageMissingCaption, kPackageMissingText);
            return kExitNoPackage;
        }
        int code = 0;
        {
            // The inner block destroys the form before the status is returned, which is why the
            // code is kept outside it.
            TFormVyrGameMain form(std::move(arguments), exeName);
            form.FormCreate();
            try {
                form.FormShow();
            } catch (const std::exception& e) {
                // A failure in FormShow goes to Draw's own handler, and Run is still entered, so
                // the exit status comes from Draw. A failure in FormCreate goes to the outer
                // handlers, since Draw may not be usable yet.
                form.Draw->HandleException(e);
            }
            form.Draw->Run();
            code = form.Draw->ExitCode();
        }
        return code;
    } catch (const EPlatformError& e) {
        // This handler stands before the general one so that a display problem gets its own hint.
        // Both end in status 1.
        std::fprintf(stderr, "VORN_RT: the game window cannot be opened (%s). A display is needed, or run with "
                             "VORN_PLATFORM=headless.\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VORN_RT: %s\n", e.what());
    }
    return 1;
}
