// The real binary on the builder's sample game: its own title picture, and
// on its map Escape opens a menu whose commands, party labels and quit
// question are written in the shots.
#include <gtest/gtest.h>

#include <string>

#include "RuntimeBinary.h"
#include "support/TitleShot.h"
#include "tools/lib/GameBuilder.h"

#ifdef VORN_RT_EXECUTABLE

namespace {

class SampleGameBinary : public RuntimeBinary {
protected:
    void SetUp() override {
        RuntimeBinary::SetUp();
        game = folder.Path() + "Sample/";
        WritePlayableSampleGame(game);
    }
};

TEST_F(SampleGameBinary, ShowsItsOwnTitleAndAMenuWithItsWords) {
    using namespace demo_path;
    const int64_t menu = 260, quit = menu + 75;
    const std::string at = folder.Path();
    ASSERT_EQ(Play(Shot(kTitleReady, at + "title.ppm") + NewGameKeys() + Tap(200, "Escape") +
                   Shot(menu, at + "menu.ppm") + Tap(menu + 5, "Up") + Tap(menu + 15, "Return") +
                   Shot(quit, at + "quit.ppm") + "at " + std::to_string(quit + 1) + " quit\n"),
              0);
    Graphic();

    EXPECT_TRUE(ShowsPictureAround(Read("title.ppm"), game + "Title/Sample.png",
                                   TitleChoiceWindow(std::string("New Game").size())));

    // Item, Skill, Equip and Save, then Quit; the party window's first
    // member with the short labels of level, HP and SP.
    const TShot commands = Read("menu.ppm");
    EXPECT_TRUE(ShowsText(commands, 0, 0,
                          {{8, 8, "Item", 0}, {8, 24, "Skill", 0}, {8, 40, "Equip", 0}, {8, 56, "Save", 0},
                           {8, 72, "Quit", 0}}));
    EXPECT_TRUE(ShowsText(commands, 88, 0, {{64, 8, "Aldo", 0}, {64, 24, "L", 1}, {158, 24, "H", 1}, {158, 40, "S", 1}}));

    // The question centred at the top, the answers below it.
    const TShot question = Read("quit.ppm");
    EXPECT_TRUE(ShowsText(question, 110, 72, {{8, 8, "Quit the game?", 0}}));
    EXPECT_TRUE(ShowsText(question, 143, 120, {{8, 8, "Yes", 0}, {8, 24, "No", 0}}));
}

}  // namespace

#endif
