#include <gtest/gtest.h>

#include <stdlib.h>

#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Random.h"

namespace {

TEST(Random, SequenceFromAKnownSeed) {
    struct Step {
        uint32_t seed;
        int32_t draw;
    };
    const Step steps[] = {{1u, 0}, {134775814u, 31}, {3698175007u, 861}, {870078620u, 202}, {1172187917u, 272}};
    RandSeed = 0;
    for (const auto& step : steps) {
        EXPECT_EQ(Random(1000), step.draw);
        EXPECT_EQ(RandSeed, step.seed);
    }
}

TEST(Random, ResultIsTheHighHalfOfTheFullProduct) {
    RandSeed = 0x12345678u;
    for (int32_t expected : {5, 3, 5, 6}) EXPECT_EQ(Random(7), expected);
    EXPECT_EQ(RandSeed, 0xF25CF394u);
    RandSeed = 0xFFFFFFFFu;
    EXPECT_EQ(Random(0x7FFFFFFF), 2080095741);
}

TEST(Random, EmptyRangesGiveZeroAndStillAdvance) {
    for (int32_t n : {0, -1, -2147483647 - 1}) {
        RandSeed = 1;
        EXPECT_EQ(Random(n), 0);
        EXPECT_EQ(RandSeed, 134775814u);
    }
}

TEST(Random, DrawsStayInRange) {
    RandSeed = 99;
    for (int i = 0; i < 10000; ++i) {
        int32_t n = 1 + i % 37;
        int32_t r = Random(n);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, n);
    }
}

TEST(Random, RandomizeSeedsWithinOneDayOfMilliseconds) {
    Randomize();
    EXPECT_LT(RandSeed, 86400000u);
}

// VORN_SEED fixes the seed; anything but a decimal 32-bit number is refused
// at start-up instead of silently playing with another seed.
TEST(Random, VornSeedFixesTheSeedOrIsRefused) {
    const struct {
        const char* Text;
        bool Valid;
        uint32_t Seed;
    } cases[] = {{"0", true, 0},        {"42", true, 42},     {"4294967295", true, 4294967295u}, {"4294967296", false, 0},
                 {"", false, 0},        {"-1", false, 0},     {"12a", false, 0},                 {" 7", false, 0},
                 {"00000000001", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ::setenv("VORN_SEED", c.Text, 1);
        RandSeed = 99;
        if (c.Valid) {
            Randomize();
            EXPECT_EQ(RandSeed, c.Seed);
        } else {
            EXPECT_THROW(Randomize(), EVornError);
            EXPECT_EQ(RandSeed, 99u);
        }
    }
    ::unsetenv("VORN_SEED");
}

}  // namespace
