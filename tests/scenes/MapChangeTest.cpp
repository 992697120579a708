// What the demo keeps and what it ends when the party changes maps, in the
// program's own main loop: the grove's rain and tint stay behind on the way
// back, the meadow's tune plays on its maps, and the clock's countdown runs
// on across a visit elsewhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GameRun.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "support/ScriptedRun.h"

namespace {

class MapChangeRun : public GameMainRun {
protected:
    static constexpr int64_t kOpenAt = demo_path::kHiddenOnStartMap + 39;
    struct TSeen {
        int32_t Map = 0, Weather = -1;
        std::array<int32_t, 4> Tone{};
        std::string Music;
    };
    static TSeen Now() {
        return {VyrgParty->MapId, VyrgScreen->WeatherKind,
                {VyrgScreen->ToneRed(), VyrgScreen->ToneGreen(), VyrgScreen->ToneBlue(), VyrgScreen->ToneSaturation()},
                VyrgSystem->CurrentMusic.Name};
    }
    static constexpr std::array<int32_t, 4> kNormalTone{100, 100, 100, 100};
};

// Into the grove, where the opening brings rain, a tint and the title tune;
// then west onto the path stone, back to the meadow, which is dry, untinted
// and plays its own tune again.
TEST_F(MapChangeRun, TheGrovesWayBackLeavesItsRainAndTintBehind) {
    TSeen meadow, grove, back;
    std::vector<int32_t> maps;
    auto hook = [&](int64_t f) {
        NewGameQuietly(f);
        if (f == kOpenAt) {
            meadow = Now();
            VyrFieldScene->RequestTeleport(kDemoGroveMap, kDemoGroveX, kDemoGroveY, 2);
        }
        if (f == kOpenAt + 200) {
            grove = Now();
            h->Press(vk::Left);
        }
        if (VyrgParty && VyrgParty->MapId > 0 && (maps.empty() || maps.back() != VyrgParty->MapId))
            maps.push_back(VyrgParty->MapId);
        if (f == kOpenAt + 300) h->Release(vk::Left);
        if (f == kOpenAt + 400) {
            back = Now();
            h->RequestClose();
        }
    };
    ASSERT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
    EXPECT_EQ(maps, (std::vector<int32_t>{1, kDemoGroveMap, 1}));
    EXPECT_EQ(meadow.Music, "Field");
    ASSERT_EQ(grove.Map, kDemoGroveMap);
    EXPECT_EQ(grove.Weather, TVyrgScreen::weatherRain);
    EXPECT_NE(grove.Tone, kNormalTone);
    EXPECT_EQ(grove.Music, "Dawn");
    ASSERT_EQ(back.Map, 1);
    EXPECT_EQ(back.Weather, 0);
    EXPECT_EQ(back.Tone, kNormalTone);
    EXPECT_EQ(back.Music, "Field");
}

// The clock's timer, started on the meadow, across a visit to the highlands
// (a map below the meadow in the tree, with its tune): back on the meadow it
// counts on from where it was and is not started afresh. The party leaves
// when the timer stands well below the clock's time, so a fresh start would
// show more.
TEST_F(MapChangeRun, TheClocksCountdownRunsOnAcrossAVisitElsewhere) {
    constexpr int64_t kLeaveAt = kOpenAt + 300;
    int32_t before = -1, after = -1;
    std::string away;
    auto hook = [&](int64_t f) {
        NewGameQuietly(f);
        const TVyrgPartyInfo::TTimer& timer = VyrgPartyInfo->Timers[0];
        if (f == kLeaveAt) {
            before = timer.Running ? timer.Frames : -1;
            VyrFieldScene->RequestTeleport(kDemoHighlandsMap, kDemoHighlandsX, kDemoHighlandsY, 2);
        }
        if (f == kLeaveAt + 100) {
            away = Now().Music;
            VyrFieldScene->RequestTeleport(1, kDemoHighlandsPathX - 1, kDemoHighlandsPathY, 4);
        }
        if (f == kLeaveAt + 250) {
            after = timer.Running ? timer.Frames : -1;
            h->RequestClose();
        }
    };
    ASSERT_EQ(Run({"TestPlay", "HideTitle", "Window"}, hook), 0);
    EXPECT_EQ(away, "Field");
    ASSERT_GT(before, 0) << "the clock had not started";
    EXPECT_LT(before, (kDemoClockSeconds - 3) * 60);
    // Counting on, less the frames the two transfers held it.
    EXPECT_LT(after, before);
    EXPECT_GT(after, before - 250);
}

}  // namespace
