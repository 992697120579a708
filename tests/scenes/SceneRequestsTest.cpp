// What the event commands ask of the scenes, carried out by the real ones
// inside the real program on the demo: the inn through the message window
// and the map scene, the game over through the scene on the screen, a party
// change through the battle scene, and the battle's weather and timers in
// its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "VORN_RT/scenes/VS_GameOver.h"
#include "support/ScriptedRun.h"
#include "tools/lib/ScriptWriter.h"

namespace {

using W = TScriptWriter;

constexpr int32_t kCaseVariable = 50;

TVyrEventScriptLine Line(std::initializer_list<int32_t> params) {
    TVyrEventScriptLine line;
    line.SetParamCount(static_cast<int32_t>(params.size()));
    int32_t i = 0;
    for (int32_t p : params) line.SetParam(i++, p);
    return line;
}

TNimbraBoard& Board() { return *NimbraDraw->Screen(); }

std::vector<uint16_t> Pixels(const TNimbraBoard& board, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    std::vector<uint16_t> pixels;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x) pixels.push_back(board.ScanLine(y)[x]);
    return pixels;
}

// Most pixels of Now are those of Before at the given brightness (percent):
// the same picture, dimmed.
bool Dimmed(const std::vector<uint16_t>& before, const std::vector<uint16_t>& now, int32_t percent) {
    size_t alike = 0;
    for (size_t i = 0; i < before.size() && i < now.size(); ++i) {
        uint8_t a[3], b[3];
        WidenRgb565(before[i], a);
        WidenRgb565(now[i], b);
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(a[c] * percent / 100 - b[c]) <= 10;
        alike += close ? 1 : 0;
    }
    return !before.empty() && alike * 10 >= before.size() * 9;
}

// Keys for a question in the message window, one at a time once it has
// taken input for a few frames (the frame after the text is typed out
// waits): pressed, let go two frames later, the next no sooner than six
// frames after that.
class TKeyFeeder {
public:
    explicit TKeyFeeder(std::vector<int> keys) : keys_(std::move(keys)) {}
    void Feed(THeadlessPlatform& h, int64_t f, bool ready) {
        if (held_ >= 0 && f >= at_ + 2) {
            h.Release(held_);
            held_ = -1;
            at_ = f;
        }
        if (!ready) readySince_ = -1;
        else if (readySince_ < 0) readySince_ = f;
        if (held_ < 0 && ready && next_ < keys_.size() && f >= at_ + 6 && f >= readySince_ + 3) {
            held_ = keys_[next_++];
            h.Press(held_);
            at_ = f;
        }
    }
    size_t Given() const { return next_; }

private:
    std::vector<int> keys_;
    size_t next_ = 0;
    int held_ = -1;
    int64_t at_ = 0;
    int64_t readySince_ = -1;
};

class SceneRequests : public GameMainRun {
protected:
    // A new game; on the start map, with the welcome and the sage quieted,
    // Begin runs once, then Each at every frame boundary (nested ones too)
    // until it answers true; the window closes at the next one. The run is
    // seeded: where the rain falls and how a battle goes come from the
    // random numbers.
    void Play(const std::function<void()>& begin, const std::function<bool(int64_t)>& each) {
        bool begun = false, done = false;
        auto hook = [&](int64_t f) {
            NewGameQuietly(f);
            if (done || f > kAt + 4000) {
                h->RequestClose();
                return;
            }
            if (f == kAt) {
                begun = true;
                begin();
            } else if (begun) {
                done = each(f);
            }
        };
        ::setenv("VORN_SEED", "1", 1);
        const int status = Run({"TestPlay", "HideTitle", "Window"}, hook);
        ::unsetenv("VORN_SEED");
        ASSERT_EQ(status, 0);
    }
    // The map opens a battle against the demo troop, as the map opens one.
    static void OpenBattle() {
        TVyrgBattleContext& battle = *VyrgBattleContext;
        battle.TroopId = kDemoTroop;
        battle.BackdropName = "Meadow";
        battle.EscapeAllowed = true;
        VyrFieldScene->StartBattle();
    }
    static bool InBattle() {
        return VyrgSystem->SceneId == TVyrgSystem::sceneBattle && VyrBattleScene->Started &&
               VyrBattleScene->EndState == 0;
    }
    static constexpr int64_t kAt = demo_path::kHiddenOnStartMap + 39;
};

// The inn command on the map, answered through the real window: the
// question, the price check with its refusal, the charge, the rest (the
// screen fades out and back, the wounded hero recovers) and the case that
// runs; a free inn rests at once without a question.
TEST_F(SceneRequests, TheInnAsksChargesAndRestsThePartyOnTheMap) {
    const struct {
        const char* Name;
        int32_t Price, Gold;
        std::vector<int> Keys;
        bool Asked;
        int32_t GoldAfter;
        bool Rested;
        int32_t Case;  // 1 stay, 2 cancel
    } cases[] = {
        {"stay", 100, 500, {vk::Return}, true, 400, true, 1},
        {"leave", 100, 500, {vk::Down, vk::Return}, true, 500, false, 2},
        {"cancel", 100, 500, {vk::Escape}, true, 500, false, 2},
        {"too poor: stay refused, then leave", 100, 50, {vk::Return, vk::Down, vk::Return}, true, 50, false, 2},
        {"free", 0, 5, {}, false, 5, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKeyFeeder keys(c.Keys);
        bool asked = false;
        int32_t darkest = 100, gold = -1, hp = -1, maxHp = 0, answered = 0;
        TVyrEventScriptList list;
        W().Outcomes(10730, {0, c.Price})
            .Outcome(20730)
            .Var(kCaseVariable, W::opSet, 1)
            .Outcome(20731)
            .Var(kCaseVariable, W::opSet, 2)
            .EndOutcomes(20732)
            .WriteTo(list);
        Play(
            [&] {
                VyrgPartyInfo->Gold = c.Gold;
                VyrgPartyInfo->GetMember(0)->Hp = 1;
                VyrgScripter->StartScript(0, list);
            },
            [&](int64_t f) {
                darkest = std::min(darkest, Board().Brightness);
                TVyrMessageWindow& window = *VyrMessageWindow;
                const bool choosing = window.IsCreated() && window.ItemCount > 0 && window.InputEnabled &&
                                      window.CurrentLine >= window.LineCount();
                asked = asked || choosing;
                keys.Feed(*h, f, choosing);
                answered = VyrgSystem->GetVariable(kCaseVariable);
                if (answered == 0 || VyrgScripter->IsRunning()) return false;
                gold = VyrgPartyInfo->Gold;
                hp = VyrgPartyInfo->GetMember(0)->Hp;
                maxHp = VyrgPartyInfo->GetMember(0)->MaxHp();
                return true;
            });
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(keys.Given(), c.Keys.size()) << "each key found the question still open";
        EXPECT_EQ(answered, c.Case);
        EXPECT_EQ(gold, c.GoldAfter);
        EXPECT_EQ(hp == maxHp, c.Rested) << hp << " of " << maxHp;
        EXPECT_EQ(darkest == 0, c.Rested) << "the rest fades the map out and in";
    }
}

// The game-over command fades out the scene on the screen with step 3 (34
// frames, 97 down to 0: the map's picture on the map, the battle's in a
// battle), then the game-over scene starts and shows its picture.
TEST_F(SceneRequests, GameOverFadesTheSceneOnTheScreenThenTheGameOverSceneStarts) {
    for (const bool battle : {false, true}) {
        SCOPED_TRACE(battle ? "battle" : "map");
        std::vector<int32_t> levels;
        std::vector<uint16_t> before, first;
        bool called = false, busy = false, pictureShown = false;
        uint8_t sceneAfter = 99;
        Play([&] { if (battle) OpenBattle(); },
             [&](int64_t) {
                 if (busy) {
                     levels.push_back(Board().Brightness);
                     if (levels.size() == 1) first = Pixels(Board(), 0, 0, 48, 32);
                     return false;
                 }
                 if (!called) {
                     // In a battle: once its party commands wait on a fully shown screen.
                     if (battle && !(InBattle() && VyrBattleScene->PartyCommandWindow.InputEnabled))
                         return false;
                     if (Board().Brightness < 100) return false;
                     called = busy = true;
                     before = Pixels(Board(), 0, 0, 48, 32);
                     TVyrgScriptData frame;
                     TVyrgBaseScripter& interpreter = battle ? static_cast<TVyrgBaseScripter&>(*VyrgBattleScripter) : *VyrgScripter;
                     interpreter.GameOver(frame, Line({}));
                     busy = false;
                     sceneAfter = VyrgSystem->SceneId;
                     return false;
                 }
                 pictureShown = VyrGameOverScene->Started && Board().Brightness > 0;
                 return pictureShown;
             });
        ASSERT_EQ(levels.size(), 34u);
        EXPECT_EQ(levels.front(), 97);
        EXPECT_EQ(levels.back(), 0);
        EXPECT_TRUE(Dimmed(before, first, 97)) << "the picture that fades is the one on the screen";
        EXPECT_EQ(sceneAfter, TVyrgSystem::sceneGameOver);
        EXPECT_TRUE(pictureShown);
    }
}

// A member leaving in battle: the status window is set up again for the
// smaller party; in layout 0 the command input goes back to the active time
// (status window inactive, command window gone), in layouts 1 and 2 the
// status window moves to x 0.
TEST_F(SceneRequests, APartyThatShrinksInBattleSetsTheBattleWindowsUpAgain) {
    for (const int32_t layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        int32_t rowsBefore = 0, rows = 0, x = -1;
        uint8_t phase = 99;
        bool statusActive = true, commandShown = true;
        Play(
            [&] {
                VyrBattle->Layout = layout;
                VyrgPartyInfo->AddMember(kDemoMira);
                OpenBattle();
            },
            [&](int64_t) {
                if (!InBattle()) return false;
                TVyrBattleScene& scene = *VyrBattleScene;
                const bool ready = layout == 0 ? scene.SubState == TVyrBattleScene::ssActorCommand &&
                                                     scene.CommandWindow.IsCreated()
                                               : scene.SubState == TVyrBattleScene::ssPartyCommand &&
                                                     scene.PartyCommandWindow.InputEnabled;
                if (!ready) return false;
                rowsBefore = scene.StatusWindow.ItemCount;
                TVyrgScriptData frame;
                VyrgBattleScripter->ChangeParty(frame, Line({1, 0, kDemoMira}));
                rows = scene.StatusWindow.ItemCount;
                x = scene.StatusWindow.X;
                phase = scene.SubState;
                statusActive = scene.StatusWindow.Active;
                commandShown = scene.CommandWindow.IsCreated();
                return true;
            });
        EXPECT_EQ(rowsBefore, 2);
        EXPECT_EQ(rows, 1);
        if (layout == 0) {
            EXPECT_EQ(phase, TVyrBattleScene::ssActiveTime);
            EXPECT_FALSE(statusActive);
            EXPECT_FALSE(commandShown);
        } else {
            EXPECT_EQ(x, 0);
        }
    }
}

// The battle's picture: the weather over the battlers and under the
// windows, and each timer at its place when it is both shown and counting
// in battle.
TEST_F(SceneRequests, TheBattleDrawsTheWeatherAndItsTimers) {
    const struct {
        bool Shown1, InBattle1, Shown2, InBattle2;
    } cases[] = {
        {true, true, false, false},
        {true, false, true, true},
        {false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Shown1 << c.InBattle1 << c.Shown2 << c.InBattle2);
        bool timer1 = false, timer2 = false, weatherOverEnemy = false, windowsOverWeather = false;
        int64_t set = -1;
        Play([&] { OpenBattle(); },
             [&](int64_t f) {
                 if (!InBattle()) return false;
                 if (set < 0) {
                     set = f;
                     VyrgScreen->SetWeather(TVyrgScreen::weatherRain, 2);
                     for (int32_t t = 0; t < 2; ++t) {
                         VyrgPartyInfo->SetTimer(t, 90);
                         VyrgPartyInfo->StartTimer(t, t == 0 ? c.Shown1 : c.Shown2, t == 0 ? c.InBattle1 : c.InBattle2);
                     }
                     return false;
                 }
                 if (f < set + 30 || Board().Brightness < 100) return false;
                 TVyrBattleScene& scene = *VyrBattleScene;
                 TNimbraBoard& board = Board();
                 const TVyrgMonsterItem& enemy = *VyrgMonster->ItemAt(0);
                 // Around the enemy, wherever its picture is anchored.
                 int32_t ew = enemy.Picture.Width(), eh = enemy.Picture.Height();
                 const int32_t ex = std::max(0, enemy.X - ew), ey = std::max(0, enemy.Y - eh);
                 ew = std::min(320 - ex, 2 * ew);
                 eh = std::min(240 - ey, 2 * eh);
                 const TVyrWindow& status = scene.StatusWindow;
                 scene.Draw();
                 const auto rainyEnemy = Pixels(board, ex, ey, ew, eh);
                 const auto rainyStatus = Pixels(board, status.X, status.Y, status.Width, status.Height);
                 const auto drawn = Pixels(board, 0, 0, 320, 240);
                 const uint8_t kind = VyrgScreen->WeatherKind;
                 VyrgScreen->WeatherKind = TVyrgScreen::weatherNone;
                 scene.Draw();
                 VyrgScreen->WeatherKind = kind;
                 weatherOverEnemy = rainyEnemy != Pixels(board, ex, ey, ew, eh);
                 windowsOverWeather = rainyStatus == Pixels(board, status.X, status.Y, status.Width, status.Height);
                 // Each timer as the system graphic draws it, on a board of its own.
                 TNimbraBoard timers;
                 timers.SetSize(320, 240);
                 constexpr uint16_t kUntouched = 0x0821;
                 TVyrSystemGraphic& graphic = VyrgSystem->Graphic();
                 TNimbraBoard* const screen = graphic.Screen;
                 graphic.Screen = &timers;
                 auto shows = [&](int32_t t, int32_t x) {
                     for (int32_t y = 0; y < 240; ++y) std::fill_n(timers.ScanLine(y), 320, kUntouched);
                     graphic.DrawTimer(x, 140, VyrgPartyInfo->Timers[static_cast<size_t>(t)].Frames);
                     int32_t inked = 0;
                     for (int32_t y = 0; y < 240; ++y)
                         for (int32_t px = 0; px < 320; ++px) {
                             const uint16_t p = timers.ScanLine(y)[px];
                             if (p == kUntouched) continue;
                             ++inked;
                             if (p != drawn[static_cast<size_t>(y * 320 + px)]) return false;
                         }
                     return inked > 0;
                 };
                 timer1 = shows(0, 4);
                 timer2 = shows(1, 276);
                 graphic.Screen = screen;
                 return true;
             });
        EXPECT_TRUE(weatherOverEnemy);
        EXPECT_TRUE(windowsOverWeather);
        EXPECT_EQ(timer1, c.Shown1 && c.InBattle1);
        EXPECT_EQ(timer2, c.Shown2 && c.InBattle2);
    }
}

}  // namespace
