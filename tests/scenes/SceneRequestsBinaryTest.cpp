// The real binary on the demo game: the innkeeper above the start charges,
// rests the party and greets it, or greys Stay for a party too poor; the
// storm wisp's battle shows its timer counting down under the rain and ends
// when the timer runs out; the idol's curse fades the map out into the
// game-over picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "RuntimeBinary.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "tools/lib/DemoGame.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

using namespace demo_path;

class SceneRequestsBinary : public RuntimeBinary {
protected:
    int PlayWith(const std::string& script, const std::vector<std::string>& arguments) {
        return TScriptedRun(game, config).Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script), arguments,
                                              {"VORN_SEED=1"});
    }
    std::string At(const std::string& name) { return folder.Path() + name; }
    // The rows Y0 to Y1 and columns X0 to X1 of both shots are the same.
    static bool SameArea(const TShot& a, const TShot& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const size_t from = (static_cast<size_t>(y) * a.Width + x0) * 3, to = from + (x1 - x0) * 3;
            if (!std::equal(a.Rgb.begin() + from, a.Rgb.begin() + to, b.Rgb.begin() + from)) return false;
        }
        return true;
    }
    static int64_t Sum(const TShot& shot) {
        int64_t sum = 0;
        for (uint8_t v : shot.Rgb) sum += v;
        return sum;
    }
};

// From the start tile: up, left of the chest and up the path to the tile
// right of the innkeeper, a turn to him and Return at From + 64.
std::string WalkToTheInnkeeper(int64_t from) {
    return Tap(from, "Up") + Tap(from + 16, "Left") + Tap(from + 32, "Up") + Tap(from + 48, "Left") +
           Tap(from + 64, "Return");
}
// Taps Count steps of Key every 16 frames from From; returns the frame after them.
int64_t Steps(std::string& script, int64_t from, int32_t count, const char* key) {
    for (int32_t i = 0; i < count; ++i, from += 16) script += Tap(from, key);
    return from;
}
// The brambles' scratch closed; from there the party goes back up onto the
// start's row and along it to the start tile.
inline constexpr int64_t kBramblesClosed = kBramblesMessage + 10;
std::string BackToTheStart(int64_t from) {
    std::string script;
    Steps(script, Steps(script, from, kDemoBramblesY - 8, "Up"), kBramblesRight, "Left");
    return script;
}
inline constexpr int64_t kBackAtTheStart = 16 * (kDemoBramblesY - 8 + kBramblesRight);

// Staying with the sage's gold: the question offers Stay in the normal
// colour, Return takes it, the party is rested and greeted, and the menu
// afterwards shows Aren as he stood before the brambles scratched him.
TEST_F(SceneRequestsBinary, TheInnkeeperChargesRestsAndGreetsTheParty) {
    const int64_t walk = kBramblesClosed + 30 + kBackAtTheStart, asked = walk + 154, greeted = asked + 160,
                  menu = greeted + 100;
    const std::string script = AnswerTheWelcome() + HearTheSage() + WalkIntoTheBrambles() + CloseTheBramblesMessage() +
                               BackToTheStart(kBramblesClosed + 30) + WalkToTheInnkeeper(walk) +
                               Shot(asked, At("asked.ppm")) + Tap(asked + 5, "Return") +
                               Shot(greeted, At("greeted.ppm")) + Tap(greeted + 5, "Return") +
                               Tap(greeted + 40, "Escape") + Shot(menu, At("menu.ppm")) + "at " +
                               std::to_string(menu + 1) + " quit\n";
    ASSERT_EQ(PlayWith(script, {"TestPlay", "ShowTitle", "Window"}), 0);
    // The same menu before the brambles.
    ASSERT_EQ(PlayWith(AnswerTheWelcome() + HearTheSage() + Tap(kSageHeard + 2, "Escape") +
                           Shot(kSageHeard + 62, At("before.ppm")) + "at " + std::to_string(kSageHeard + 63) +
                           " quit\n",
                       {"TestPlay", "ShowTitle", "Window"}),
              0);
    Graphic();
    const TShot question = Read("asked.ppm"), greeting = Read("greeted.ppm");
    // The offer's words, a blank, the half-width gap and the price.
    const std::string offer = "A night is \x01" + std::to_string(kDemoInnPrice) + "G.";
    EXPECT_TRUE(ShowsMessageText(question, {{8, 8, offer, 0},
                                            {8, 24, kDemoInnQuestion, 0},
                                            {20, 40, kDemoInnStay, 0},
                                            {20, 56, kDemoInnLeave, 0}}));
    EXPECT_TRUE(ShowsMessageText(greeting, {{8, 8, kDemoInnGreeting, 0}}));
    EXPECT_FALSE(ShowsMessageText(question, {{8, 8, kDemoInnGreeting, 0}}));
    const TShot after = Read("menu.ppm"), before = Read("before.ppm");
    // The party window's first row: Aren's face, name and figures; the gold
    // window below the commands shows the price paid.
    EXPECT_TRUE(SameArea(after, before, 88, 8, 320, 64));
    EXPECT_FALSE(SameArea(after, before, 0, 208, 88, 240));
}

// Continue: the save's party has no gold. The question greys Stay, Return on
// it is refused (the question stays), Leave ends with the farewell.
TEST_F(SceneRequestsBinary, APartyWithoutGoldCannotStay) {
    // The load screen from the title, then slot 1: the party on the meadow's
    // east side, from where the road leads west to the start tile.
    const int64_t loaded = kTitleReady + 120, asked = loaded + 360, refused = asked + 30, farewell = refused + 90;
    std::string script = Tap(kTitleReady, "Down") + Tap(kTitleReady + 4, "Return") + Tap(kTitleReady + 30, "Return");
    // The map takes keys 16 frames after Loaded.
    const int64_t f = Steps(script, Steps(script, loaded + 16, kDemoSaveY - 7, "Up"), kDemoSaveX - 9, "Left");
    script += WalkToTheInnkeeper(f) + Shot(asked, At("asked.ppm")) + Tap(asked + 5, "Return") +
              Shot(refused, At("refused.ppm")) + Tap(refused + 5, "Down") + Tap(refused + 15, "Return") +
              Shot(farewell, At("farewell.ppm")) + "at " + std::to_string(farewell + 1) + " quit\n";
    ASSERT_EQ(PlayWith(script, {"TestPlay", "ShowTitle", "Window"}), 0);
    Graphic();
    const TShot question = Read("asked.ppm"), still = Read("refused.ppm"), last = Read("farewell.ppm");
    EXPECT_TRUE(ShowsMessageText(question, {{8, 8, kDemoInnOffer, 0}, {20, 40, kDemoInnStay, 3}}));
    EXPECT_FALSE(ShowsMessageText(question, {{20, 40, kDemoInnStay, 0}}));
    EXPECT_TRUE(ShowsMessageText(still, {{8, 8, kDemoInnOffer, 0}, {20, 40, kDemoInnStay, 3}}));
    EXPECT_TRUE(ShowsMessageText(last, {{8, 8, kDemoInnFarewell, 0}}));
}

// The storm wisp's battle test: its start page starts timer 1 and rain. The
// timer stands at (4, 140) and a second later shows a second less; the rain
// changes the sky above the battlers from frame to frame; when the timer
// runs out the battle ends, and with it the program.
TEST_F(SceneRequestsBinary, TheStormBattleShowsItsTimerUnderTheRainAndEndsWithIt) {
    constexpr int64_t kFirst = 150, kOver = 1200;
    std::string script = Shot(kFirst, At("first.ppm")) + Shot(kFirst + 1, At("next.ppm")) +
                         Shot(kFirst + 60, At("second.ppm")) + Shot(kOver, At("over.ppm")) + "at " +
                         std::to_string(kOver + 1) + " quit\n";
    ASSERT_EQ(PlayWith(script, {"BattleTest", "HideTitle", "Window", std::to_string(kDemoStormTroop), "0", "0", "0"}),
              0);
    Graphic();
    const TShot first = Read("first.ppm"), next = Read("next.ppm"), second = Read("second.ppm");
    int32_t shown = -1;
    for (int32_t s = kDemoStormSeconds; s >= 0 && shown < 0; --s)
        if (ShowsTimerAt(first, 4, 140, s)) shown = s;
    ASSERT_GT(shown, 0) << "no timer at (4, 140)";
    EXPECT_TRUE(ShowsTimerAt(second, 4, 140, shown - 1));
    EXPECT_FALSE(SameArea(first, next, 0, 0, 320, 48)) << "no rain over the backdrop";
    EXPECT_FALSE(std::filesystem::exists(At("over.ppm"))) << "the battle went on after the timer ran out";
}

// The idol above the innkeeper, reached up the path past him and faced from
// below: yes, its curse, and the map fades out over 34 frames, darker each
// frame down to black; the game-over picture then fades in and stands.
TEST_F(SceneRequestsBinary, TheIdolsCurseFadesTheMapIntoTheGameOverPicture) {
    constexpr int32_t kShots = 80;
    const int64_t walk = kSageHeard + 2, cursed = walk + 232, from = cursed, shown = from + 300;
    std::string script = AnswerTheWelcome() + HearTheSage();
    int64_t f = walk;
    for (const char* key : {"Up", "Left", "Up", "Up", "Left", "Up"}) f = Steps(script, f, 1, key);
    script += Tap(f, "Return") + Tap(f + 66, "Return") + Shot(cursed - 2, At("curse.ppm")) + Tap(cursed, "Return");
    for (int64_t f = from; f < from + kShots; ++f) script += Shot(f, At("fade" + std::to_string(f - from) + ".ppm"));
    script += Shot(shown, At("picture.ppm")) + "at " + std::to_string(shown + 1) + " quit\n";
    ASSERT_EQ(PlayWith(script, {"TestPlay", "ShowTitle", "Window"}), 0);
    Graphic();
    EXPECT_TRUE(ShowsMessageText(Read("curse.ppm"), {{8, 8, kDemoIdolCurse, 0}}));
    std::vector<int64_t> sums;
    for (int32_t i = 0; i < kShots; ++i) sums.push_back(Sum(Read("fade" + std::to_string(i) + ".ppm")));
    // The first black shot and the 33 before it, at brightness 97, 94 ... 1:
    // each darker than the last, the middle one about half as bright as the
    // first.
    size_t black = 0;
    while (black < sums.size() && sums[black] != 0) ++black;
    ASSERT_LT(black, sums.size()) << "the screen never went black";
    ASSERT_GE(black, 34u);
    for (size_t i = black - 32; i < black; ++i) EXPECT_LT(sums[i], sums[i - 1]) << i;
    const double half = static_cast<double>(sums[black - 17]) / static_cast<double>(sums[black - 33]);
    EXPECT_NEAR(half, 49.0 / 97.0, 0.08);
    SetGamePath(game);
    TNimbraSheet picture;
    picture.SetSize(320, 240);
    picture.LoadFromFile(game + "GameOver/Fallen.png", true);
    TNimbraBoard expected;
    expected.SetSize(320, 240);
    expected.DrawSheet(0, 0, picture, picture.GetBounds());
    EXPECT_TRUE(SameAsShot(expected, Read("picture.ppm"), 0, 0, 320, 240));
}

}  // namespace

#endif
