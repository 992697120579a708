/*
 * Runs a TVyrgScreen through its effects frame by frame and compares the results with values
 * worked out by hand. Screen gives each test a new object on top of GameStateTest; ScreenAnimation
 * adds two database animations, a walker found through a hook and a recording sound function.
 * Tests start an effect, call Update once per frame and read the fields, while weather and
 * animations are also drawn on a board. RandSeed is shared, so tests comparing random results set
 * it before Clear, and an extra Update would shift the expected numbers.
 */
#include "VORN_RT/game/VGD_Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/platform/core/Random.h"
#include "support/ChunkBuilder.h"
#include "support/GameState.h"
#include "support/RecordIO.h"

namespace {

class Screen : public GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        screen = std::make_unique<TVyrgScreen>();
    }
    std::unique_ptr<TVyrgScreen> screen;
};

TEST_F(Screen, ToneFadesToItsTarget) {
    screen->SetTone(50, 100, 100, 100, 0);
    EXPECT_EQ(screen->ToneRed(), 50);
    screen->SetTone(100, 100, 100, 100, 0);
    // The fade starts from the tone in force, here the 100s just set. Red has 50 to lose in ten
    // updates, so it drops by 5 and reads 95 after the first.
    screen->SetTone(50, 0, 200, 100, 10);
    screen->Update();
    EXPECT_DOUBLE_EQ(screen->Tone[0], 95);
    for (int32_t i = 2; i <= 10; ++i) screen->Update();
    EXPECT_EQ(screen->Tone[0], 50);
    EXPECT_EQ(screen->ToneGreen(), 0);
    EXPECT_EQ(screen->ToneBlue(), 200);
    screen->SetTone(20, 20, 20, 20, -4);  // a negative count is no fade
    EXPECT_EQ(screen->ToneRed(), 20);
    EXPECT_EQ(screen->ToneFrames, 0);
}

TEST_F(Screen, FlashOnceRepeatingAndStopped) {
    // The level loses its share of the frames left: 30 - 30/3 = 20, 20 - 20/2 = 10, 10 - 10/1 = 0.
    // A single flash then stays at 0, as the fourth reading shows.
    screen->Flash(31, 10, 10, 30, 3, TVyrgScreen::flashOnce);
    std::vector<int32_t> levels;
    for (int32_t i = 0; i < 4; ++i) {
        screen->Update();
        levels.push_back(screen->FlashLevel());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{20, 10, 0, 0}));

    // A repeating flash reloads strength and count in the same update that would reach 0, so the
    // third and sixth readings are 30. The sixth has just reloaded, hence the 3 frames left below.
    screen->Flash(31, 10, 10, 30, 3, TVyrgScreen::flashRepeating);
    levels.clear();
    for (int32_t i = 0; i < 6; ++i) {
        screen->Update();
        levels.push_back(screen->FlashLevel());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{20, 10, 30, 20, 10, 30}));
    EXPECT_EQ(screen->FlashFrames, 3);
    screen->StopFlash();
    screen->Update();
    EXPECT_EQ(screen->FlashLevel(), 0);
    EXPECT_EQ(screen->FlashMode, TVyrgScreen::flashStopped);
}

TEST_F(Screen, ShakeMovesByItsStepTowardsTheSineTarget) {
    // From no shake at all to both ends of the int range, where careless arithmetic on power and
    // speed would overflow.
    const struct {
        int32_t power, speed, frames;
    } shakes[] = {{0, 0, 40}, {3, 4, 30}, {9, 9, 50}, {2147483647, 2147483647, 20}, {-2147483647 - 1, 7, 20}};
    for (const auto& s : shakes) {
        screen->Shake(s.power, s.speed, s.frames, 0);
        int64_t previous = 0;
        // Widened to 64 bits before multiplying, as the largest power and speed don't fit in 32.
        // Power 3 and speed 4 allow 3 x 4 / 4 + 1 = 4 pixels a frame; a negative power makes the
        // step negative, so its absolute value is compared.
        const int64_t step = int64_t{s.power} * s.speed / 4 + 1;
        const double reach = std::abs(2.0 * s.power + 1);
        for (int32_t i = 0; i < s.frames; ++i) {
            screen->Update();
            EXPECT_LE(std::abs(screen->ShakeX - previous), std::abs(step)) << s.power << " frame " << i;
            EXPECT_LE(std::abs(static_cast<double>(screen->ShakeX)), reach) << s.power << " frame " << i;
            EXPECT_EQ(screen->ShakeY, 0);
            previous = screen->ShakeX;
        }
        EXPECT_EQ(screen->ShakeX, 0) << s.power;  // the last frame ends the shake
    }
    // The offset must be non-zero before StopShake, otherwise the zero checked after it would
    // prove nothing.
    screen->Shake(5, 5, 100, 0);
    screen->Update();
    screen->Update();
    EXPECT_NE(screen->ShakeX, 0);
    screen->StopShake();
    screen->Update();
    EXPECT_EQ(screen->ShakeX, 0);

    // A continuous shake ends when its 65535 frames run out.
    screen->Shake(3, 4, TVyrgScreen::kContinuousShake, 1);
    // One update short of the end leaves exactly one frame, so the continuous count runs down like
    // an ordinary one.
    for (int32_t i = 0; i < 65534; ++i) screen->Update();
    EXPECT_EQ(screen->ShakeFrames, 1);
    screen->Update();
    EXPECT_EQ(screen->ShakeFrames, 0);
    EXPECT_EQ(screen->ShakeX, 0);
}

TEST_F(Screen, ClearDrawsItsRandomNumbersAndResetsTheRepeatFlash) {
    screen->Flash(1, 2, 3, 20, 9, TVyrgScreen::flashRepeating);
    // Clear runs from a known seed, and 765 calls of Random(2) from the same seed must end on the
    // same value. A different number of draws in Clear would change the random numbers that follow
    // it.
    RandSeed = 777;
    screen->Clear();
    const uint32_t after = RandSeed;
    RandSeed = 777;
    for (int32_t i = 0; i < 765; ++i) Random(2);
    EXPECT_EQ(RandSeed, after);
    EXPECT_EQ(screen->RepeatFlashLevel, 0);
    EXPECT_EQ(screen->RepeatFlashFrames, 0);
    for (int32_t i = 1; i <= TVyrgScreen::kParticles; ++i) {
        const auto& p = screen->Particles[static_cast<size_t>(i)];
        ASSERT_TRUE(p.Life >= 0 && p.Life < 40 && p.X >= 0 && p.X < 320 && p.Y >= 0 && p.Y < 160) << i;
    }
}

// The particles of a seeded run: rain and snow reborn inside their field,
// living ones moving their own way; the same seed gives the same weather.
TEST_F(Screen, WeatherSimulationFromASeed) {
    int32_t wrong = 0;  // particles that broke their weather's rule
    // Plays 300 frames at strength 2 and returns an order-dependent checksum of the particles,
    // counting broken rules in wrong. Seeding comes before Clear because Clear draws random
    // numbers too; two runs of one kind then start alike.
    auto run = [&](int32_t kind) {
        RandSeed = 4242;
        screen->Clear();
        screen->SetWeather(kind, 2);
        uint64_t sum = 0;
        for (int32_t frame = 0; frame < 300; ++frame) {
            auto before = screen->Particles;
            screen->Update();
            for (int32_t i = 1; i <= TVyrgScreen::kParticles; ++i) {
                const auto& was = before[static_cast<size_t>(i)];
                const auto& p = screen->Particles[static_cast<size_t>(i)];
                sum = sum * 31 + static_cast<uint32_t>(p.Life * 7 + p.X * 13 + p.Y * 17 + p.Alpha);
                bool ok = true;
                if (kind == TVyrgScreen::weatherRain && i <= 100) {
                    // A living drop ages by 1 and moves one pixel left and four down. A dead one
                    // may stay as it was, but if its life changed it must be newly born with life
                    // 12 inside the 320 by 160 field.
                    if (was.Life > 0)
                        ok = p.Life == was.Life - 1 && p.X == was.X - 1 && p.Y == was.Y + 4;
                    else if (p.Life != was.Life)
                        ok = p.Life == 12 && p.X >= 0 && p.X < 320 && p.Y >= 0 && p.Y < 160;
                }
                if (kind == TVyrgScreen::weatherSnow && i <= 100 && was.Life > 0)
                    ok = p.Life == was.Life - 1 && was.X - p.X <= 1 && p.Y - was.Y >= 2 && p.Y - was.Y <= 3;
                // Looks at the frame of birth. The column may lie 192 to either side of 160, from
                // -32 to 352, so a grain can start outside the screen.
                if (kind == TVyrgScreen::weatherSandstorm && i >= 3 && was.Life <= 0 && p.Life > 0)
                    ok = p.Life == 80 && p.Alpha == 180 && p.X >= 160 - 192 && p.X <= 160 + 192 && p.Y >= 0;
                if (!ok) ++wrong;
            }
        }
        return sum;
    };
    for (int32_t kind : {1, 2, 4}) EXPECT_EQ(run(kind), run(kind)) << kind;
    EXPECT_NE(run(1), run(2));
    EXPECT_EQ(wrong, 0);
    // Fog moves nothing.
    RandSeed = 1;
    screen->Clear();
    auto before = screen->Particles;
    screen->SetWeather(TVyrgScreen::weatherFog, 1);
    screen->Update();
    // Comparing the raw bytes of the whole array covers slot 0 as well. Update leaves fog alone;
    // drawing is what advances its counters.
    EXPECT_EQ(std::memcmp(&before, &screen->Particles, sizeof(before)), 0);
}

// Particles 1..100 all alive at their own places, each drawn or not by strength.
TEST_F(Screen, StrengthDecidesWhichParticlesAreDrawn) {
    // Lays the particles out on a grid, draws one frame and tells whether the chosen particle left
    // a pixel. Particle 21, for example, goes to x 10 + 1 x 15 = 25 and y 10 + 1 x 10 = 20.
    auto drawn = [&](int32_t kind, int32_t strength, int32_t particle) {
        for (int32_t i = 1; i <= TVyrgScreen::kParticles; ++i) {
            auto& p = screen->Particles[static_cast<size_t>(i)];
            p.Life = 5;
            p.Alpha = 255;
            p.X = 10 + (i % 20) * 15;
            p.Y = 10 + (i / 20) * 10;
        }
        screen->SetWeather(kind, strength);
        // Must follow SetWeather, which can assign opacities of its own, as the fog checks below
        // show. A visible layer could colour the tested pixel without the particle.
        screen->FogOpacity = {0, 0};  // the sandstorm's noise layers out of sight
        auto board = ScreenBoard();
        screen->DrawWeather(*board);
        const auto& p = screen->Particles[static_cast<size_t>(particle)];
        // The streak's top pixel is at column 5; flakes and grains at column 0.
        const int32_t x = p.X + (kind == TVyrgScreen::weatherRain ? 5 : 0);
        return board->ScanLine(p.Y)[x] != 0;
    };
    // lastDrawn is the highest particle still drawn at that strength. The one after it must be
    // missing, except for rain and snow at 100, where nothing further is probed.
    const struct {
        int32_t kind, strength, lastDrawn;
    } cases[] = {{1, 0, 20}, {1, 1, 60}, {1, 2, 100}, {2, 0, 20}, {2, 2, 100}, {4, 0, 127}, {4, 1, 191}};
    for (const auto& c : cases) {
        EXPECT_TRUE(drawn(c.kind, c.strength, c.lastDrawn)) << c.kind << "/" << c.strength;
        if (c.lastDrawn < 100 || c.kind == 4) {
            EXPECT_FALSE(drawn(c.kind, c.strength, c.lastDrawn + 1)) << c.kind << "/" << c.strength;
        }
    }
    for (int32_t s = 0; s <= 2; ++s) {
        screen->SetWeather(TVyrgScreen::weatherFog, s);
        EXPECT_EQ(screen->FogOpacity, (std::array<int32_t, 2>{std::array{32, 64, 96}[static_cast<size_t>(s)],
                                                               std::array{64, 80, 160}[static_cast<size_t>(s)]}));
    }
    // Strength is limited to 0..2, so 7 becomes 2 and -3 becomes 0.
    screen->SetWeather(TVyrgScreen::weatherSandstorm, 7);
    EXPECT_EQ(screen->WeatherStrength, 2);
    screen->SetWeather(TVyrgScreen::weatherRain, -3);
    EXPECT_EQ(screen->WeatherStrength, 0);
}

TEST_F(Screen, FogCoversTheScreenInTwoDriftingLayers) {
    screen->SetWeather(TVyrgScreen::weatherFog, 2);
    auto board = ScreenBoard();
    // Read before drawing, because fog keeps drift counters in these particle fields and
    // DrawWeather changes them.
    const int32_t a = screen->Particles[1].X, b = screen->Particles[2].Life;
    screen->DrawWeather(*board);
    for (int32_t y = 0; y < 240; y += 7)
        for (int32_t x = 0; x < 320; x += 7) ASSERT_NE(board->ScanLine(y)[x], 0) << x << "," << y;
    EXPECT_EQ(screen->Particles[1].X, a + 1);  // its counters advance with each drawn frame
    EXPECT_EQ(screen->Particles[2].Life, b + 1);
}

TEST_F(Screen, PatternScrollsStayInRange) {
    // Offsets wrap at 5120 across and 2560 down: 0 - 16 gives 5104, 2550 + 16 = 2566 gives 6, and
    // 6 - 7 = -1 gives 2559.
    screen->ScrollLeft(16);
    EXPECT_EQ(screen->PatternX, 5104);
    screen->PatternY = 2550;
    screen->ScrollDown(16);
    EXPECT_EQ(screen->PatternY, 6);
    screen->ScrollUp(7);
    EXPECT_EQ(screen->PatternY, 2559);
    // PatternX is 5104 here, and adding the largest int to it doesn't fit in 32 bits. The test
    // asks just for a result in range.
    screen->ScrollRight(2147483647);
    EXPECT_GE(screen->PatternX, 0);
    EXPECT_LT(screen->PatternX, 5120);
}

class FakeWalker : public TVyrgScreenTarget {
public:
    void SetFlash(int32_t red, int32_t, int32_t, int32_t level, int32_t) override {
        // Packs two values into one number, readable while level is below 100: red 7 at level 14
        // becomes 714.
        Flashes.push_back(red * 100 + level);
    }
    int32_t ScreenX() const override { return 100; }
    int32_t ScreenY() const override { return 120; }
    std::vector<int32_t> Flashes;
};

std::vector<std::string> soundsPlayed;
int32_t RecordSound(const char* name, int32_t, int32_t, int32_t) {
    soundsPlayed.emplace_back(name);
    return -1;
}

// Animation 1: ten frames on the walker, a sound on its first and last frame,
// a walker flash on frame 3 and a screen flash on frame 5; animation 2: one
// frame in the middle of the screen.
class ScreenAnimation : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        TVyrAnimationItem& anim = *db->Animation->Find(1);
        anim.Frames.SetCount(10);
        // Appends a timing row. Scope 0 is used for a sound without a flash, 1 flashes the walker
        // and 2 the screen; rows named "(OFF)" must not reach the sound function.
        auto timing = [&](int32_t frame, uint8_t scope, const char* sound) {
            TVyrAnimationTimingItem& t = *anim.Timings.GetOrCreate(anim.Timings.Count() + 1);
            t.Frame = frame;
            t.FlashScope = scope;
            t.FlashRed = 7;
            t.FlashStrength = 12;
            t.Sound.Name = sound;
        };
        timing(1, 0, "Start");
        timing(3, 1, "(OFF)");
        timing(5, 2, "(OFF)");
        timing(10, 0, "End");
        db->Animation->GetOrCreate(2)->Scope = 1;
        db->Animation->Find(2)->Frames.SetCount(1);
        walker = std::make_unique<FakeWalker>();
        // The lambda reads walker when it is called, so a test that resets the pointer makes id 7
        // unknown from then on.
        TVyrgHooks::WalkerById = [this](int32_t id) -> TVyrgScreenTarget* { return id == 7 ? walker.get() : nullptr; };
        saved = TVyrAnimationGraphic::PlaySound;
        TVyrAnimationGraphic::PlaySound = RecordSound;
        soundsPlayed.clear();
    }
    void TearDown() override {
        TVyrAnimationGraphic::PlaySound = saved;
        Screen::TearDown();
    }
    std::unique_ptr<FakeWalker> walker;
    TAnimationSoundPlayer saved = nullptr;
};

TEST_F(ScreenAnimation, TwoUpdatesAFrameWithItsSoundsAndFlashes) {
    screen->StartAnimation(1, 0, 7, false);
    std::vector<int32_t> soundAt;
    int32_t screenFlashAt = -1;
    // Ten frames last twenty updates. Sounds fit frame index (update - 1) / 2, so index 9 sounds
    // at update 19; flashes fit update / 2, so index 4 shows at update 8.
    for (int32_t update = 1; update <= 20; ++update) {
        const size_t before = soundsPlayed.size();
        screen->Update();
        if (soundsPlayed.size() > before) soundAt.push_back(update);
        if (screenFlashAt < 0 && screen->FlashRed == 7) screenFlashAt = update;
        if (update < 20) {
            ASSERT_TRUE(screen->AnimationActive) << update;
        }
    }
    EXPECT_FALSE(screen->AnimationActive);
    EXPECT_EQ(soundAt, (std::vector<int32_t>{1, 19}));
    EXPECT_EQ(soundsPlayed, (std::vector<std::string>{"Start", "End"}));
    EXPECT_EQ(screenFlashAt, 8);  // frame 5 is index 4, reached at update 8
    // The walker is flashed at every update; its colour from frame index 2
    // (update 4) on, at 7/6 of the timing's strength.
    ASSERT_EQ(walker->Flashes.size(), 19u);
    EXPECT_EQ(walker->Flashes[2], 0);
    EXPECT_EQ(walker->Flashes[3], 7 * 100 + 12 * 7 / 6);
}

TEST_F(ScreenAnimation, ATargetThatVanishesGetsNoFlashAndItsAnimationEnds) {
    screen->StartAnimation(1, 0, 7, false);
    screen->Update();
    auto board = ScreenBoard();
    screen->DrawAnimation(*board);
    EXPECT_TRUE(screen->AnimationActive);
    walker.reset();  // a teleport freed the map events
    screen->Update();
    screen->DrawAnimation(*board);
    EXPECT_FALSE(screen->AnimationActive);

    // Tiled and screen-centred animations do not need their walker.
    screen->StartAnimation(1, 0, 10001, true);
    screen->Update();
    screen->DrawAnimation(*board);
    EXPECT_TRUE(screen->AnimationActive);
    screen->StartAnimation(2, 0, 10002, false);
    screen->Update();
    screen->DrawAnimation(*board);
    EXPECT_TRUE(screen->AnimationActive);
}

TEST_F(ScreenAnimation, StartRaisesForAMissingRowOrEventAndRebindEndsInstead) {
    ExpectLookupMessage([&] { screen->StartAnimation(1, 0, 8, false); },
                        "Event script referenced an event that does not exist.");
    ExpectLookupMessage([&] { screen->StartAnimation(9, 0, 7, false); },
                        "Event script referenced a battle animation that does not exist.");

    screen->StartAnimation(1, 0, 7, false);
    for (int32_t i = 0; i < 5; ++i) screen->Update();
    TVyrgScreen loaded;
    // After loading, RebindAnimation looks up the database row again from the saved id. It keeps
    // the counter at 5, so playback goes on where it was saved.
    LoadBytes(loaded, SaveBytes(*screen));
    loaded.RebindAnimation();
    EXPECT_TRUE(loaded.AnimationActive);
    EXPECT_EQ(loaded.AnimationCounter, 5);
    EXPECT_EQ(loaded.AnimationGraphic.Animation, db->Animation->Find(1));

    for (const auto& [animation, target] : {std::pair{9, 7}, std::pair{1, 8}}) {
        loaded.AnimationId = animation;
        loaded.AnimationTargetId = target;
        // Set anew in both rounds, since a failed rebind clears it. Here a missing row or event
        // ends the animation without raising, unlike StartAnimation.
        loaded.AnimationActive = 1;
        loaded.RebindAnimation();
        EXPECT_FALSE(loaded.AnimationActive) << animation << "/" << target;
    }
}

// Values a damaged save can hold.
TEST_F(Screen, DamagedRecordsLoadWithinRange) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto doubleChunk = [](double v) {
        std::vector<uint8_t> b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    // The negative frame counts must read as 0 and strength 7 as 2. NaN and infinity give way to
    // the default tone of 100, while 1e300 is finite and is cut to the largest int when read.
    LoadBytes(*screen, ChunkBuilder()
                           .Chunk(11, doubleChunk(nan))
                           .Chunk(12, doubleChunk(std::numeric_limits<double>::infinity()))
                           .Chunk(13, doubleChunk(1e300))
                           .IntChunk(15, -9)
                           .Chunk(24, doubleChunk(nan))
                           .IntChunk(25, -2147483647 - 1)
                           .IntChunk(20, 1)
                           .IntChunk(27, -3)
                           .IntChunk(31, 2147483647)
                           .IntChunk(32, -2147483647 - 1)
                           .IntChunk(33, 2147483647)
                           .IntChunk(35, -1)
                           .IntChunk(41, 2147483647)
                           .IntChunk(48, 4)
                           .IntChunk(49, 7)
                           .End());
    EXPECT_EQ(screen->WeatherStrength, 2);
    EXPECT_EQ(screen->ToneFrames, 0);
    EXPECT_EQ(screen->FlashFrames, 0);
    EXPECT_EQ(screen->RepeatFlashFrames, 0);
    EXPECT_EQ(screen->ShakeFrames, 0);
    EXPECT_EQ(screen->ToneRed(), 100);  // non-finite: the field's default
    EXPECT_EQ(screen->ToneGreen(), 100);
    EXPECT_EQ(screen->ToneBlue(), 2147483647);
    auto board = ScreenBoard();
    // From here on no values are compared: the calls just have to complete, first with the loaded
    // state, then with extreme shake arguments, and last with a weather kind written past
    // SetWeather.
    screen->SetWeatherPalette();
    for (int32_t i = 0; i < 3; ++i) {
        screen->Update();
        screen->DrawWeather(*board);
    }
    screen->Shake(2147483647, -2147483647 - 1, 5, 0);
    screen->Update();
    screen->DrawWeather(*board);
    screen->WeatherKind = 9;
    screen->DrawWeather(*board);
    screen->Update();
}

TEST_F(Screen, ChunksRoundTripWithTheRepeatFlash) {
    screen->SetTone(10, 20, 30, 40, 5);
    screen->Update();
    screen->Flash(4, 5, 6, 25.5, 7, TVyrgScreen::flashRepeating);
    screen->Shake(2, 3, 9, 1);
    screen->SetWeather(TVyrgScreen::weatherSnow, 1);
    screen->PatternX = 100;
    const auto bytes = SaveBytes(*screen);
    EXPECT_EQ(ChunkIds(bytes), (std::vector<int32_t>{1, 2, 3, 4, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27,
                                                     30, 31, 32, 35, 41, 48, 49}));
    TVyrgScreen copy;
    LoadBytes(copy, bytes);
    // Saving the copy again and comparing bytes also covers the saved fields that have no check of
    // their own.
    EXPECT_EQ(SaveBytes(copy), bytes);
    EXPECT_EQ(copy.RepeatFlashLevel, 25.5);
    EXPECT_EQ(copy.RepeatFlashFrames, 7);

    // A record written before the repeat flash was saved restarts at 0.
    TVyrgScreen old;
    // One frame is left and the repeat chunks are absent, so the update uses up that frame and
    // reloads level 0 and 0 frames.
    LoadBytes(old, ChunkBuilder().IntChunk(20, 1).IntChunk(25, 1).End());
    old.Update();
    EXPECT_EQ(old.FlashLevel(), 0);
    EXPECT_EQ(old.FlashFrames, 0);
}

}  // namespace
