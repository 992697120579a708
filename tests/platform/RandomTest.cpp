/*
 * Pins down the numbers drawn from given seeds and the rules for reading and making seeds. The
 * global RandSeed holds the generator's state between draws, so the tests set it first and can
 * then expect exact results.
 */
#include <gtest/gtest.h>

#include "VORN_RT/platform/core/Random.h"

namespace {

TEST(Random, SequenceFromAKnownSeed) {
    struct Step {
        uint32_t seed;
        int32_t draw;
    };
    // A draw first steps the seed to seed * 134775813 + 1 modulo 2^32, then returns seed * range /
    // 2^32 rounded down: 134775814 * 1000 / 2^32 = 31.38, so 31.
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
    // The product needs 64 bits: the seed steps to 4160191484, and its product with 2^31 - 1 has
    // 2080095741 as its high half.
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

TEST(Random, SeedTexts) {
    const struct {
        const char* Text;
        bool Ok;
        uint32_t Seed;
    } cases[] = {
        {"0", true, 0},           {"1", true, 1},          {"4294967295", true, 4294967295u},
        {"-1", true, 4294967295u}, {"-2147483648", true, 2147483648u}, {"4294967296", false, 7},
        {"-2147483649", false, 7}, {"", false, 7},         {"-", false, 7},
        {"12x", false, 7},        {" 5", false, 7},        {"0x10", false, 7},
    };
    // Accepted values run from -2^31 to 2^32 - 1, negative ones wrapping to unsigned. A refused
    // text must leave the seed at 7.
    for (const auto& c : cases) {
        uint32_t seed = 7;
        EXPECT_EQ(ParseSeed(c.Text, seed), c.Ok) << c.Text;
        EXPECT_EQ(seed, c.Seed) << c.Text;
    }
    uint32_t seed = 7;
    EXPECT_FALSE(ParseSeed(nullptr, seed));
}

TEST(Random, RandomizeSeedsWithinOneDayOfMilliseconds) {
    Randomize();
    // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds.
    EXPECT_LT(RandSeed, 86400000u);
}

}  // namespace
