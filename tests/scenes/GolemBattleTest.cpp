// The demo's golem battle inside the real program: its three pages run in a
// battle fought by a player who confirms everything (both heroes attack),
// each at its moment and once.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "GameRun.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"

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

}  // namespace
