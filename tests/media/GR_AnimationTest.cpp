/*
 * Checks that a TVyrAnimationGraphic turns an animation's timings into flash and shake tables,
 * plays the sounds of a frame and draws its cells. A test fills a TVyrAnimationItem, hands it to
 * SetAnimation and then reads the player's tables or draws on a board. SetAnimation fills the
 * tables, but the player goes on reading the item, so later changes to cells and timings count in
 * DrawFrame and LastTimingFrame. A timing's Frame counts from 1 and the player's frames from 0, so
 * Frame 3 starts at table index 2.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/SheetFixtures.h"

namespace {

// The key is one past the count, so entries keep the order in which they are added, which decides
// between overlapping timings.
TVyrAnimationTimingItem& AddTiming(TVyrAnimationItem& anim, int32_t frame, uint8_t scope, int32_t strength)
{
    TVyrAnimationTimingItem& t = *anim.Timings.GetOrCreate(anim.Timings.Count() + 1);
    t.Frame = frame;
    t.FlashScope = scope;
    t.FlashRed = 31;
    t.FlashGreen = 10;
    t.FlashBlue = 5;
    t.FlashStrength = strength;
    return t;
}

TVyrAnimationCellItem& AddCell(TVyrAnimationItem& anim, int32_t frame, int32_t index, int32_t x, int32_t y)
{
    TVyrAnimationCell& cells = anim.Frames.GetItem(frame)->Cells;
    TVyrAnimationCellItem& c = *cells.GetOrCreate(cells.Count() + 1);
    c.CellIndex = index;
    c.X = x;
    c.Y = y;
    return c;
}

// Both ends are included and must lie inside the table, since the index is not checked.
std::vector<int32_t> Levels(const std::vector<TVyrAnimationFlash>& table, size_t from, size_t to)
{
    std::vector<int32_t> out;
    for (size_t i = from; i <= to; ++i)
        out.push_back(table[i].Level);
    return out;
}

TEST(AnimationTimingTest, FlashAndShakeTables)
{
    TVyrAnimationItem anim;
    AddTiming(anim, 3, 1, 31).FrameValue = 0x12345;
    AddTiming(anim, 1, 2, 12).FrameValue = 2;
    TVyrAnimationGraphic player;
    player.SetAnimation(&anim, 0, false);
    ASSERT_EQ(player.Flash1.size(), 30u);  // 20 frames + 10
    // A flash lasts six frames. Its levels are strength * (7 - i) / 6 for i from 0 to 5, cut to
    // whole numbers and held at 31: strength 31 gives 36, held at 31, then 31, 25, 20, 15, 10;
    // strength 12 gives 14, 12, 10, 8, 6, 4.
    EXPECT_EQ(Levels(player.Flash1, 1, 8), (std::vector<int32_t>{0, 31, 31, 25, 20, 15, 10, 0}));
    EXPECT_EQ(Levels(player.Flash2, 0, 6), (std::vector<int32_t>{14, 12, 10, 8, 6, 4, 0}));
    EXPECT_EQ(player.FlashOfScope1(2), (TVyrAnimationFlash{31, 10, 5, 31}));
    EXPECT_EQ(player.FlashOfScope2(2), (TVyrAnimationFlash{31, 10, 5, 10}));
    // The later entry overwrites the shake where the two overlap.
    EXPECT_EQ(player.FrameValue(1), 2);
    // The value 0x12345 keeps its low 16 bits. Frame 3 fills indexes 2 to 7 and Frame 1, added
    // later, takes 0 to 5, which leaves 6 and 7 to the first entry.
    EXPECT_EQ(player.FrameValue(6), 0x2345);
    EXPECT_EQ(player.FrameValue(7), 0x2345);
    EXPECT_EQ(player.FrameValue(8), 0);
    EXPECT_EQ(player.FlashOfScope1(-1), TVyrAnimationFlash{});
    EXPECT_EQ(player.FlashOfScope2(30), TVyrAnimationFlash{});
    EXPECT_EQ(player.FrameValue(1000), 0);

    // With true as the third argument the timings are not applied, and what the call before put
    // into the tables is gone.
    player.SetAnimation(&anim, 0, true);
    for (size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(player.Flash1[i], TVyrAnimationFlash{});
        EXPECT_EQ(player.Flash2[i], TVyrAnimationFlash{});
        EXPECT_EQ(player.Shake[i], 0);
    }
}

TEST(AnimationTimingTest, EntriesAtTheEdgesOfTheTables)
{
    // A timing fills indexes Frame - 1 to Frame + 4, clipped to 0..29: Frame 0 covers -1 to 4 and
    // keeps 0 to 4, Frame 28 covers 27 to 32 and keeps 27 to 29. The two extreme values must not
    // wrap round into the table.
    struct {
        int32_t Frame;
        std::vector<size_t> Filled;
    } cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {-4, {0}},
        {-5, {}},
        {28, {27, 28, 29}},
        {31, {}},  // from index 30 on: outside the table
        {INT32_MIN, {}},
        {INT32_MAX, {}},
    };
    for (const auto& c : cases) {
        TVyrAnimationItem anim;
        AddTiming(anim, c.Frame, 1, 31).FrameValue = 1;
        TVyrAnimationGraphic player;
        player.SetAnimation(&anim, 0, false);
        std::vector<size_t> filled;
        for (size_t i = 0; i < player.Shake.size(); ++i)
            if (player.Shake[i])
                filled.push_back(i);
        EXPECT_EQ(filled, c.Filled) << c.Frame;
    }
}

TEST(AnimationTimingTest, LastTimingFrame)
{
    TVyrAnimationItem anim;
    TVyrAnimationGraphic player;
    EXPECT_EQ(player.LastTimingFrame(), 0);
    player.SetAnimation(&anim, 0, false);
    EXPECT_EQ(player.LastTimingFrame(), 0);
    AddTiming(anim, 40, 0, 0);
    AddTiming(anim, 7, 0, 0);
    // The entry added last decides, not the highest Frame, so 7 wins over the earlier 40. The
    // result is capped at the 20 frames, so 35 gives 20 below.
    EXPECT_EQ(player.LastTimingFrame(), 7);
    AddTiming(anim, 35, 0, 0);
    EXPECT_EQ(player.LastTimingFrame(), 20);
}

struct TSoundCall {
    std::string Name;
    int32_t Volume, Tempo, Balance;
};
// RecordSound is a plain function with no object to write to, so its calls land in this shared
// list, which is cleared before use.
std::vector<TSoundCall> soundCalls;
int32_t RecordSound(const char* name, int32_t volume, int32_t tempo, int32_t balance)
{
    soundCalls.push_back({name, volume, tempo, balance});
    return -1;
}

TEST(AnimationSoundTest, PlaysTheSoundsOfTheFrameThroughTheAudioFunctions)
{
    TVyrAnimationItem anim;
    TVyrAnimationTimingItem& hit = AddTiming(anim, 2, 0, 0);
    hit.Sound.Name = "Hit";
    hit.Sound.Volume = 80;
    hit.Sound.Tempo = 110;
    hit.Sound.Balance = 30;
    AddTiming(anim, 2, 0, 0);  // "(OFF)"
    AddTiming(anim, 3, 0, 0).Sound.Name = "Boom";
    TVyrAnimationGraphic player;
    player.SetAnimation(&anim, 0, false);

    const TAnimationSoundPlayer saved = TVyrAnimationGraphic::PlaySound;
    TVyrAnimationGraphic::PlaySound = RecordSound;
    soundCalls.clear();
    player.PlayFrameSounds(0);
    EXPECT_TRUE(soundCalls.empty());
    // Player frame 1 is timing Frame 2. Two entries sit on it, but the one without a sound makes
    // no call.
    player.PlayFrameSounds(1);
    ASSERT_EQ(soundCalls.size(), 1u);
    EXPECT_EQ(soundCalls[0].Name, "Hit");  // the bare name: no such file in the game
    EXPECT_EQ(soundCalls[0].Volume, 80);
    EXPECT_EQ(soundCalls[0].Tempo, 110);
    EXPECT_EQ(soundCalls[0].Balance, 30);
    player.PlayFrameSounds(2);
    ASSERT_EQ(soundCalls.size(), 2u);
    EXPECT_EQ(soundCalls[1].Name, "Boom");
    TVyrAnimationGraphic::PlaySound = saved;

    // The real audio functions before SonvelInitialize fail quietly.
    player.PlayFrameSounds(1);
}

// An animation picture of 5 x 5 cells: cell k filled with index k + 1, its
// top-left pixel 100 + k.
class AnimationDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int large = 0; large < 2; ++large) {
            const int b = large ? 128 : 96;
            TNimbraSheet picture;
            picture.SetSize(5 * b, 5 * b);
            for (int k = 0; k < 25; ++k) {
                // Cell 7 is in column 2 of row 1, so with 96-pixel cells it starts at (192, 96),
                // is filled with 8 and marked with 107. The fill must come first, or it would
                // cover the mark.
                picture.FillRect(Bounds(k % 5 * b, k / 5 * b, b, b), static_cast<uint8_t>(k + 1));
                picture.ScanLine(k / 5 * b)[k % 5 * b] = static_cast<uint8_t>(100 + k);
            }
            SetTracingPalette(picture);
            game.Write(std::string(large ? "Battle2" : "Battle") + "/Spark.png", SheetPng(picture));
        }
        SetGamePath(game.Path());
        anim.SheetName = "Spark";
        board.SetSize(320, 240);
    }
    void TearDown() override { SetGamePath(""); }

    int At(int x, int y) const { return TracedIndexAt(board, x, y); }

    TTestFolder game;
    TVyrAnimationItem anim;
    TVyrAnimationGraphic player;
    TNimbraBoard board;
};

TEST_F(AnimationDrawTest, LoadsThePictureAndItsMirror)
{
    player.SetAnimation(&anim, 0, false);
    EXPECT_EQ(player.PictureName, "Spark");
    ASSERT_EQ(player.Normal.Width(), 480);
    ASSERT_EQ(player.Mirrored.Width(), 480);
    // Each cell is mirrored within its own square, so cell numbers fit both sheets and the mark
    // moves from column 0 to column 95 of its cell.
    for (int k = 0; k < 25; ++k) {
        const int x = k % 5 * 96, y = k / 5 * 96;
        EXPECT_EQ(player.Normal.ScanLine(y)[x], 100 + k);
        EXPECT_EQ(player.Mirrored.ScanLine(y)[x + 95], 100 + k) << k;
        EXPECT_EQ(player.Mirrored.ScanLine(y + 50)[x + 10], k + 1) << k;
    }
    player.Clear();
    EXPECT_EQ(player.PictureName, "");
    EXPECT_EQ(player.Mirror, 0);
    EXPECT_EQ(player.Normal.ScanLine(0)[0], 0);

    anim.LargeCells = 1;
    player.SetAnimation(&anim, 0, false);
    ASSERT_EQ(player.Normal.Width(), 640);
    EXPECT_EQ(player.Mirrored.ScanLine(128)[127], 105);

    anim.SheetName = "Missing";
    EXPECT_THROW(player.SetAnimation(&anim, 0, false), EVornError);
}

TEST_F(AnimationDrawTest, CellsArePlacedZoomedAndMirrored)
{
    TVyrAnimationCellItem& cell = AddCell(anim, 0, 7, 20, -10);
    player.SetAnimation(&anim, 0, false);
    // The cell reaches 48 pixels to each side of its centre, from (122, 62) to (217, 157); the
    // points below test the corners and the first pixels outside.
    player.DrawFrame(board, 150, 120, 0, false);
    // Cell 7 is the square at (192, 96), centred on (170, 110).
    EXPECT_EQ(At(122, 62), 107);
    EXPECT_EQ(At(123, 62), 8);
    EXPECT_EQ(At(217, 157), 8);
    EXPECT_EQ(At(218, 157), 0);
    EXPECT_EQ(At(121, 62), 0);

    board.Clear();
    player.SetAnimation(&anim, 1, false);
    player.DrawFrame(board, 150, 120, 0, false);
    // Mirrored: centred on (130, 110), the marked pixel on the right.
    EXPECT_EQ(At(82 + 95, 62), 107);
    EXPECT_EQ(At(82, 62), 8);

    board.Clear();
    cell.Zoom = 200;
    player.SetAnimation(&anim, 0, false);
    player.DrawFrame(board, 150, 120, 0, false);
    // At zoom 200 the cell is 192 pixels wide and the marked pixel becomes a 2 x 2 block, so both
    // points show 107.
    EXPECT_EQ(At(170 - 96, 110 - 96), 107);
    EXPECT_EQ(At(170 - 95, 110 - 95), 107);
    EXPECT_EQ(At(170 + 95, 110 + 95), 8);

    board.Clear();
    cell.Visible = 0;
    player.DrawFrame(board, 150, 120, 0, false);
    player.DrawFrame(board, 150, 120, 20, false);  // no such frame
    player.DrawFrame(board, 150, 120, -1, false);
    EXPECT_EQ(At(170, 110), 0);
}

TEST_F(AnimationDrawTest, ToneOpacityAndFlashes)
{
    TVyrAnimationCellItem& cell = AddCell(anim, 0, 0, 0, 0);
    cell.Red = 150;
    cell.Saturation = 40;
    AddTiming(anim, 1, 2, 12);
    AddCell(anim, 1, 0, 0, 0).Transparency = 100;
    player.SetAnimation(&anim, 0, false);

    struct {
        // Opacity is 255 * (100 - Transparency) / 100 with the fraction cut off: 50 gives 127.5
        // and so 127, 30 gives 178.5 and so 178.
        int32_t Transparency;
        int32_t Opacity;
    } opacities[] = {{0, 255}, {50, 127}, {100, 0}, {30, 178}};
    for (const auto& o : opacities) {
        cell.Transparency = o.Transparency;
        player.DrawFrame(board, 160, 120, 0, false);
        EXPECT_EQ(player.Normal.Opacity, o.Opacity) << o.Transparency;
    }
    EXPECT_EQ(player.Normal.ColorControl1.Red, 150);
    EXPECT_EQ(player.Normal.ColorControl1.Saturation, 40);
    // The scope-2 flash of strength 12 starts at 12 * 7 / 6 = 14 on frame 0.
    EXPECT_EQ(player.Normal.ColorControl2.FlashStrength, 14);
    EXPECT_EQ(player.Normal.ColorControl2.FlashRed, 31);

    struct {
        double Strength;
        // Halves go to the even neighbour: 15.5 becomes 16 but 14.5 becomes 14.
        int32_t Rounded;
    } tones[] = {{15.5, 16}, {14.5, 14}, {3.2, 3}, {0.0, 0}};
    for (const auto& t : tones) {
        player.DrawFrameToned(board, 160, 120, 0, 4, 5, 6, t.Strength, false);
        EXPECT_EQ(player.Normal.ColorControl1.FlashStrength, t.Rounded) << t.Strength;
        EXPECT_EQ(player.Normal.ColorControl1.FlashBlue, 6);
    }

    // Frame 6 lies past the scope-2 flash: the second control is neutral again.
    AddCell(anim, 6, 0, 0, 0);
    player.DrawFrame(board, 160, 120, 6, false);
    EXPECT_EQ(player.Normal.ColorControl2.FlashStrength, 0);
}

}  // namespace
