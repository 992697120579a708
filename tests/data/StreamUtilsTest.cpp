/*
 * Checks the integer and string forms from which the catalog data is built. An integer is a row of
 * base-128 digits, highest first, with the top bit set on each byte but the last; a string is its
 * length in that form followed by its bytes. Encode and Decode each pass one value through a
 * memory stream.
 */
#include <gtest/gtest.h>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Errors.h"

namespace {

std::vector<uint8_t> Encode(int32_t v) {
    TMemoryStream s;
    WriteBerInt(s, v);
    return s.Bytes();
}

int32_t Decode(std::vector<uint8_t> bytes) {
    TMemoryStream s(std::move(bytes));
    return ReadBerInt(s);
}

struct BerCase {
    int32_t value;
    std::vector<uint8_t> bytes;
};

class BerIntTable : public ::testing::TestWithParam<BerCase> {};

TEST_P(BerIntTable, WritesFewestBytesAndReadsBack) {
    EXPECT_EQ(Encode(GetParam().value), GetParam().bytes);
    EXPECT_EQ(Decode(GetParam().bytes), GetParam().value);
    EXPECT_EQ(BerIntSize(GetParam().value), static_cast<int>(GetParam().bytes.size()));
}

// A negative number is written as its unsigned 32-bit pattern, so -1 takes five bytes: four bits
// in the first and seven in each of the other four.
INSTANTIATE_TEST_SUITE_P(Values, BerIntTable,
                         ::testing::Values(BerCase{0, {0x00}}, BerCase{127, {0x7F}}, BerCase{128, {0x81, 0x00}},
                                           BerCase{300, {0x82, 0x2C}}, BerCase{16383, {0xFF, 0x7F}},
                                           BerCase{16384, {0x81, 0x80, 0x00}},
                                           BerCase{2147483647, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
                                           BerCase{-1, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
                                           BerCase{INT32_MIN, {0x88, 0x80, 0x80, 0x80, 0x00}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(BerInt, AcceptsOverlongForms) {
    // Five more groups follow the leading 1 and move it up by 35 bits, out of the 32-bit result.
    EXPECT_EQ(Decode({0x81, 0x80, 0x80, 0x80, 0x80, 0x00}), 0);  // bits above 32 are lost
    EXPECT_EQ(Decode({0x80, 0x01}), 1);
}

TEST(BerInt, TruncatedFormRaisesReadError) {
    try {
        Decode({0x81, 0x80});
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(BerInt, WithLengthPrefixesTheByteCount) {
    TMemoryStream s;
    WriteBerInt(s, 2000, true);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x02, 0x8F, 0x50}));
}

TEST(BerString, RoundTripsAndRefusesLengthsBeyondTheData) {
    TMemoryStream s;
    // The explicit length is needed because of the zero byte inside; without it the string would
    // end after "Vyr".
    WriteBerString(s, std::string("Vyr\0x", 5));
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x05, 'V', 'y', 'r', 0x00, 'x'}));
    s.SetPosition(0);
    EXPECT_EQ(ReadBerString(s), std::string("Vyr\0x", 5));

    // Claims 2147483647 characters where a single one follows.
    TMemoryStream huge(std::vector<uint8_t>{0x87, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    EXPECT_THROW(ReadBerString(huge), EReadError);
    TMemoryStream negative(std::vector<uint8_t>{0x8F, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_THROW(ReadBerString(negative), EReadError);
}

}  // namespace
