// The demo's golem battle inside the real program: its three pages run in a
// battle fought by a player who confirms everything (both heroes attack),
// each at its moment and once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "GameRun.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "support/ScriptedRun.h"

namespace {

class GolemBattle : public GameMainRun {};

TEST_F(GolemBattle, ItsThreePagesRunEachAtItsMomentAndOnce) {
    ::setenv("VORN_SEED", "1", 1);
    std::set<std::string> lines;
    int32_t turnsAtReveal = -1, heals = 0, healed = 0, lowest = kDemoGolemHp, pagesRun = 0;
    int32_t lastHp = -1;
    auto hook = [&](int64_t f) {
        if (f % 16 == 0) h->Press(vk::Return);
        if (f % 16 == 2) h->Release(vk::Return);
        if (f > 6000) h->RequestClose();
        if (VyrgSystem->SceneId != TVyrgSystem::sceneBattle || !VyrgMonster || VyrgMonster->Count() < 2) return;
        if (VyrMessageWindow)
            for (const std::string& line : VyrMessageWindow->Lines) lines.insert(line);
        const TVyrgMonsterItem& golem = *VyrgMonster->ItemAt(0);
        if (turnsAtReveal < 0 && VyrgMonster->ItemAt(1)->Present) turnsAtReveal = VyrgPartyInfo->Turns;
        if (lastHp >= 0 && golem.Hp > lastHp) {
            ++heals;
            healed = golem.Hp - lastHp;
        }
        lastHp = golem.Hp;
        lowest = std::min(lowest, golem.Hp);
        pagesRun = 0;
        for (const int32_t v : kDemoGolemPageVariables) pagesRun += VyrgSystem->GetVariable(v) < 0;
    };
    EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", std::to_string(kDemoGolemTroop), "0", "0", "0"}, hook), 0);
    ::unsetenv("VORN_SEED");
    EXPECT_EQ(lines.count(kDemoGolemStirsText), 1u);
    EXPECT_EQ(lines.count(kDemoImpText), 1u);
    EXPECT_EQ(lines.count(kDemoGolemMendText), 1u);
    EXPECT_EQ(turnsAtReveal, kDemoImpTurn);
    EXPECT_EQ(heals, 1);
    // The page runs in the frame of the blow that took the golem below half
    // its HP: the frame shows the blow and the mending together.
    EXPECT_GT(healed, 0);
    EXPECT_LE(healed, kDemoGolemMend);
    EXPECT_EQ(lowest, 0) << "the golem was not beaten";
    EXPECT_EQ(pagesRun, 3);
}

#ifdef VORN_RT_EXECUTABLE

// The real binary, as a player who confirms every 35 frames: the turn count
// rises with every action and passes 3 between two tests of the imp's page,
// and still the imp comes out, whatever the seed.
TEST_F(GolemBattle, TheImpComesOutForEverySeedUnderADecisionEvery35Frames) {
    constexpr int64_t kFirst = 90, kStep = 60, kLast = 6000;  // the battle is over long before kLast
    std::string script = demo_path::TapReturnEvery(35, 16, kLast);
    for (int64_t f = kFirst; f <= kLast; f += kStep)
        script += demo_path::Shot(f, folder.Path() + "shots/" + std::to_string(f) + ".ppm");
    const std::string scriptFile = folder.Write("script.txt", script);
    auto changed = [](const TShot& a, const TShot& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const size_t at = (static_cast<size_t>(y) * a.Width + x) * 3;
                n += a.Rgb[at] != b.Rgb[at] || a.Rgb[at + 1] != b.Rgb[at + 1] || a.Rgb[at + 2] != b.Rgb[at + 2];
            }
        return n;
    };
    for (int32_t seed = 1; seed <= 8; ++seed) {
        std::filesystem::create_directories(folder.Path() + "shots");
        ASSERT_EQ(TScriptedRun(game, config)
                      .Run(VORN_RT_EXECUTABLE, scriptFile,
                           {"BattleTest", "HideTitle", "Window", std::to_string(kDemoGolemTroop), "0", "0", "0"},
                           {"VORN_SEED=" + std::to_string(seed)}),
                  0)
            << "seed " << seed;
        TShot hidden;
        ASSERT_TRUE(hidden.Read(folder.Path() + "shots/" + std::to_string(kFirst) + ".ppm")) << "seed " << seed;
        // The imp where the meadow was bare, in a frame that is not fading
        // (the bare grass at the bottom right as it was) and without a hero's
        // commands over the imp's place (the corner of their window at (0, 80)
        // as it was).
        int32_t shown = 0, shots = 0;
        for (int64_t f = kFirst + kStep; f <= kLast; f += kStep) {
            TShot shot;
            if (!shot.Read(folder.Path() + "shots/" + std::to_string(f) + ".ppm")) break;
            ++shots;
            const TDemoPlacement imp = kDemoGolemMembers[1];
            shown += changed(shot, hidden, 240, 200, 316, 236) == 0 && changed(shot, hidden, 0, 80, 16, 96) == 0 &&
                     changed(shot, hidden, imp.X - 24, imp.Y - 16, imp.X + 24, imp.Y + 16) > 200;
        }
        EXPECT_GT(shots, 10) << "seed " << seed;
        EXPECT_GT(shown, 0) << "no imp with seed " << seed;
        std::filesystem::remove_all(folder.Path() + "shots");
    }
}

#endif

}  // namespace
