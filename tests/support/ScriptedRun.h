#pragma once
// The path every end-to-end test of the real binary takes: the runtime,
// linked into a game folder, run headless with a VORN_SCRIPT of frame
// commands and its own config folder, so that no run reads or writes the
// user's settings. Later scene tests start from the frames named here
// instead of scripting the way there again.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/DemoGame.h"

extern char** environ;

// Frame boundaries of the demo game as the binary plays it in test play
// (no logo), with the title screen shown.
namespace demo_path {
// The title has faded in and its window is open: a key pressed now is taken.
inline constexpr int64_t kTitleReady = 62;
// Return at the title on new game, as every run that plays the map starts.
inline std::string NewGameKeys() {
    return "at " + std::to_string(kTitleReady) + " press Return\nat " + std::to_string(kTitleReady + 2) +
           " release Return\n";
}
// After NewGameKeys: the title has started a new game, the party stands on
// the start map.
inline constexpr int64_t kOnStartMap = 132;
// The map has faded in and its events have run their first frames.
inline constexpr int64_t kMapShown = kOnStartMap + 53;
// The same with HideTitle: the window is there at once, without fade-in.
inline constexpr int64_t kHiddenTitleReady = 26;
// Return pressed at kHiddenTitleReady: the party stands on the start map.
inline constexpr int64_t kHiddenOnStartMap = kHiddenTitleReady + 5 + 64 + 1;

// A player who confirms everything: Return tapped every Step frames from
// From up to To (pressed, let go two frames later).
inline std::string TapReturnEvery(int64_t step, int64_t from, int64_t to) {
    std::string lines;
    for (int64_t f = from; f <= to; f += step)
        lines += "at " + std::to_string(f) + " press Return\nat " + std::to_string(f + 2) + " release Return\n";
    return lines;
}
inline std::string TapReturnEvery16(int64_t from, int64_t to) { return TapReturnEvery(16, from, to); }
// The battle test against the demo troop (VORN_SEED=1, "BattleTest HideTitle
// Window 1 0 0 0") under those taps from frame 16: two frames of active time with the
// heroes' gauges charging, one when the first hero's gauge is full and its
// commands show, a frame showing the victory line, and one long after the
// program has ended by itself.
inline constexpr int64_t kBattleTestGauges[2] = {84, 102};
inline constexpr int64_t kBattleTestFirstReady = 120;
inline constexpr int64_t kBattleTestVictoryLine = 1600;
inline constexpr int64_t kBattleTestOver = 3000;
// The road slime from a new game (VORN_SEED=1, HideTitle): taps from frame
// 16 to kSlimeTapsEnd take the party through the welcome and the sage (one
// more would open the guest book the party faces); Left held for 30 frames
// from kSlimeWalkLeft walks one tile and touches the slime; with the taps
// again from kSlimeTapsAgain, by kSlimeBattleOver the battle is won and the
// slime erased.
inline constexpr int64_t kSlimeTapsEnd = 336;
inline constexpr int64_t kSlimeWalkLeft = 420;
inline constexpr int64_t kSlimeTapsAgain = kSlimeWalkLeft + 44;
inline constexpr int64_t kSlimeBattle = 700;
inline constexpr int64_t kSlimeBattleOver = 1300;
// The battle test against the golem's group 2 (VORN_SEED=1, "BattleTest
// HideTitle Window 2 0 0 0") under TapReturnEvery16(16, kGolemBattleOver) and
// Down tapped at each frame of kGolemSparkDowns, when Mira's commands open,
// and Right at kGolemSparkRight in her first skill list (onto Spark where
// another skill stands before it; the list keeps it chosen after that):
// Aren attacks, Mira casts Spark. The frames show the start page's line, the
// imp revealed with its line, Spark's burst over the golem, and the golem's
// mending line; by kGolemBattleOver the program has ended by itself.
inline constexpr int64_t kGolemSparkDowns[] = {182, 406, 646, 870, 1094, 1318};
inline constexpr int64_t kGolemSparkRight = 200;
inline constexpr int64_t kGolemStirs = 64, kGolemImpShown = 236, kGolemSpark = 258, kGolemMends = 524;
inline constexpr int64_t kGolemBattleOver = 3000;
inline std::string GolemBattleKeys() {
    std::string lines = TapReturnEvery16(16, kGolemBattleOver);
    for (const int64_t f : kGolemSparkDowns)
        lines += "at " + std::to_string(f) + " press Down\nat " + std::to_string(f + 2) + " release Down\n";
    return lines + "at " + std::to_string(kGolemSparkRight) + " press Right\nat " +
           std::to_string(kGolemSparkRight + 2) + " release Right\n";
}
// A key pressed at Frame and released two frames later.
inline std::string Tap(int64_t frame, const std::string& key) {
    return "at " + std::to_string(frame) + " press " + key + "\nat " + std::to_string(frame + 2) + " release " + key +
           "\n";
}
inline std::string Shot(int64_t frame, const std::string& file) {
    return "at " + std::to_string(frame) + " shot " + file + "\n";
}
// Frame F of the map as counted when the map's first frame was frame 21,
// once the new game has been chosen at the title (NewGameKeys).
inline constexpr int64_t OnMap(int64_t f) { return f + kOnStartMap - 21; }
// A new game, then the welcome answered: the second choice, then 42 typed
// in with the arrows and confirmed; its last message stands from map frame
// 210.
inline std::string AnswerTheWelcome() {
    std::string script = NewGameKeys() + Tap(OnMap(102), "Down") + Tap(OnMap(106), "Return");
    for (int64_t f : {140, 144, 148, 152}) script += Tap(OnMap(f), "Up");
    script += Tap(OnMap(156), "Right");
    for (int64_t f : {160, 164}) script += Tap(OnMap(f), "Up");
    return script + Tap(OnMap(168), "Return");
}
// After AnswerTheWelcome: the welcome's last line closed, the sage heard
// and his two level-ups confirmed.
inline std::string HearTheSage() {
    std::string script = Tap(OnMap(210), "Return");
    for (int64_t f : {252, 292, 332}) script += Tap(OnMap(f), "Return");
    return script;
}
// After HearTheSage: the party stands on the start tile, free to walk, with
// Mira, 100 gold and 3 potions.
inline constexpr int64_t kSageHeard = OnMap(380);
// From kSageHeard on the start tile (9, 7): right along the road to the
// brambles' column, then down into them, right of the sage (the last step
// bumps them and leaves the party on the road's lower lane); their message
// stands at kBramblesMessage and is closed after it.
inline constexpr int32_t kBramblesRight = kDemoBramblesX - 9, kBramblesSteps = kBramblesRight + kDemoBramblesY - 7;
inline std::string WalkIntoTheBrambles() {
    std::string script;
    for (int32_t i = 0; i < kBramblesSteps; ++i) script += Tap(kSageHeard + 2 + 16 * i, i < kBramblesRight ? "Right" : "Down");
    return script;
}
inline constexpr int64_t kBramblesMessage = kSageHeard + 16 * kBramblesSteps + 12;
inline std::string CloseTheBramblesMessage() { return Tap(kBramblesMessage + 10, "Return"); }
// After CloseTheBramblesMessage: Escape opens the menu, whose command
// window takes keys from kMenuOpen on (the cursor on Item).
inline std::string OpenTheMenu() { return Tap(kBramblesMessage + 40, "Escape"); }
inline constexpr int64_t kMenuOpen = kBramblesMessage + 100;
// From kMenuOpen: Item, the Potion, Aren; the target window shows the
// result at kPotionUsed.
inline std::string UsePotionOnAren() {
    return Tap(kMenuOpen + 5, "Return") + Tap(kMenuOpen + 20, "Return") + Tap(kMenuOpen + 40, "Return");
}
inline constexpr int64_t kPotionUsed = kMenuOpen + 50;
// Two cancels from a target window back to the command choice, which takes
// keys again 45 frames after From.
inline std::string BackToTheCommands(int64_t from) { return Tap(from + 5, "Escape") + Tap(from + 25, "Escape"); }
// From the command choice at From with the cursor on Item: Skill, Mira,
// Mend, Aren; the target window shows the result 65 frames after From.
inline std::string MendFromMiraOnAren(int64_t from) {
    return Tap(from, "Down") + Tap(from + 5, "Return") + Tap(from + 10, "Down") + Tap(from + 15, "Return") +
           Tap(from + 35, "Return") + Tap(from + 55, "Return");
}
inline constexpr int64_t kMendFrom = kPotionUsed + 45;
inline constexpr int64_t kMendUsed = kMendFrom + 65;
// From the command choice at From with the cursor Up rows below the quit row
// (the cursor wraps): the quit question, shown 30 frames after From, and
// Yes; the title stands with its window open 155 frames after From.
inline std::string QuitToTheTitle(int64_t from, int32_t up) {
    std::string script;
    for (int32_t i = 0; i < up; ++i) script += Tap(from + 5 * i, "Up");
    return script + Tap(from + 15, "Return") + Tap(from + 35, "Return");
}
inline constexpr int64_t kQuitFrom = kMendUsed + 45;
// From kSageHeard: a step up, up again against the chest above, the action
// key; the chest's message stands typed out at kChestMessage and is closed
// after it; the Iron Sword is held and the party free from kChestOpened on.
inline std::string OpenTheChest() {
    return Tap(kSageHeard + 2, "Up") + Tap(kSageHeard + 16, "Up") + Tap(kSageHeard + 24, "Return") +
           Tap(kSageHeard + 50, "Return");
}
inline constexpr int64_t kChestMessage = kSageHeard + 46;
inline constexpr int64_t kChestOpened = kSageHeard + 70;
// From kSageHeard: a step left, two down past the guest book, a turn left
// to the shopkeeper and the action key; the shop's choice takes keys from
// kShopOpen on.
inline std::string OpenTheShop() {
    return Tap(kSageHeard + 2, "Left") + Tap(kSageHeard + 18, "Down") + Tap(kSageHeard + 34, "Down") +
           Tap(kSageHeard + 50, "Left") + Tap(kSageHeard + 60, "Return");
}
inline constexpr int64_t kShopOpen = kSageHeard + 80;
// From kShopOpen: Buy; the goods stand from kShopGoods, the cursor on the
// Potion, and Down moves it onto the Leather Cap (shown 10 frames later).
inline std::string ChooseBuy() { return Tap(kShopOpen + 5, "Return"); }
inline constexpr int64_t kShopGoods = kShopOpen + 15;
// From the goods at From with the cursor on the Potion: one bought, its
// pause shows from 20 frames after From, the goods again from 55 after.
inline std::string BuyOnePotion(int64_t from) { return Tap(from, "Return") + Tap(from + 10, "Return"); }
// From the goods at From: back to the choice and out of the shop; the map
// is back and the event's next line shows from 110 frames after From.
inline std::string LeaveTheShop(int64_t from) { return Tap(from, "Escape") + Tap(from + 15, "Escape"); }
// Map frames (counted as when the map's first frame is frame 21) once the
// welcome and the sage are over and the party faces the guest book below
// the start: its question stands with its answers; after "Yes" at
// kGuestBookAsked + 2, the name-entry grid is open; and from the decision on
// done, the book's greeting stands typed out.
inline constexpr int64_t kGuestBookAsked = 470;
inline constexpr int64_t kNameEntryShown = kGuestBookAsked + 40;
inline constexpr int64_t kNameEntryToGreeting = 60;
}  // namespace demo_path

// A presented board as a shot wrote it: 8-bit RGB rows.
struct TShot {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    bool Read(const std::string& fileName) {
        std::ifstream in(fileName, std::ios::binary);
        std::string magic;
        int32_t maxValue = 0;
        in >> magic >> Width >> Height >> maxValue;
        in.get();
        if (!in || magic != "P6" || maxValue != 255 || Width <= 0 || Height <= 0) return false;
        Rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return Rgb.size() == static_cast<size_t>(Width) * Height * 3;
    }
};

// RGB565 widened as the shots widen it (each channel's top bits repeated).
inline void WidenRgb565(uint16_t p, uint8_t rgb[3]) {
    const unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

class TScriptedRun {
public:
    // Game: the game folder (with its trailing '/'); Config: the folder
    // that stands for the user's config folder.
    TScriptedRun(std::string game, std::string config) : game_(std::move(game)), config_(std::move(config)) {}

    // Runs Executable (linked into the game folder as VORN_RT) with the
    // script's lines and the arguments; the exit status, or -1 when it did
    // not exit by itself. Extra: more VAR=value entries of the environment.
    int Run(const std::string& executable, const std::string& scriptFile,
            std::vector<std::string> arguments = {"TestPlay", "ShowTitle", "Window"},
            const std::vector<std::string>& extra = {}) const {
        const std::string exe = game_ + "VORN_RT";
        std::error_code ec;
        if (!std::filesystem::exists(exe, ec)) std::filesystem::create_symlink(executable, exe);
        std::vector<std::string> env = {"VORN_PLATFORM=headless", "VORN_SCRIPT=" + scriptFile,
                                        "XDG_CONFIG_HOME=" + config_};
        env.insert(env.end(), extra.begin(), extra.end());
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("VORN_", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {exe};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!errorFile_.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program starts with the file-size signal's default action, as
        // from a shell, whatever the test process does with it.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv.data(), envp.data());
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // The runs that follow write their standard error (where headless
    // message boxes go) into FileName.
    void CaptureErrors(std::string fileName) { errorFile_ = std::move(fileName); }

private:
    std::string game_, config_, errorFile_;
};
