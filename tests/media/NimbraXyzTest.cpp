/*
 * Checks the XYZ reader against files built in memory: an eight-byte header, then one zlib stream
 * holding 768 palette bytes and one byte per pixel. The bytes are read through a memory stream
 * into a new bitmap, and the tests compare pixels or the exact error text. The lookup of picture
 * formats by extension and the refusal of sizes too big for the file are covered as well.
 */
#include "VORN_RT/media/NimbraXyz.h"

#include <gtest/gtest.h>

#include "media/ImageFixtures.h"

namespace {

// An empty string means the image loaded.
std::string ErrorOf(const TBytes& bytes) {
    TMemoryStream s(bytes);
    TBitmap b;
    try {
        ReadXyz(b, s);
    } catch (const EVornError& e) {
        return e.Message();
    }
    return "";
}

// Width and height go low byte first: 16384 is 0x4000 and is written as 0, 0x40.
TBytes Header(uint16_t w, uint16_t h) {
    return {'X', 'Y', 'Z', '1', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
            static_cast<uint8_t>(h >> 8)};
}

}  // namespace

TEST(NimbraXyz, RoundTripsAndOnePixelInflatesTo769Bytes) {
    const TBitmap image = IndexedBitmap(37, 11, 5);
    TMemoryStream s(XyzBytes(image));
    TBitmap back;
    ReadXyz(back, s);
    EXPECT_TRUE(SamePixels(image, back));
    EXPECT_EQ(back.Palette[10].Blue, 30);

    TBytes raw(769, 0);
    raw[0] = 200;   // palette entry 0 red
    raw[768] = 42;  // the pixel
    TMemoryStream one(Cat({Header(1, 1), Deflated(raw)}));
    TBitmap px;
    ReadXyz(px, one);
    EXPECT_EQ(px.Width(), 1);
    EXPECT_EQ(px.ScanLine(0)[0], 42);
    EXPECT_EQ(px.Palette[0].Red, 200);
}

TEST(NimbraXyz, ErrorTable) {
    const TBytes good = Deflated(TBytes(768 + 4, 7));
    const TBytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    TBytes broken = good;
    broken[0] = 0;
    const TBytes shortOutput = Deflated(TBytes(768 + 2, 7));  // complete stream, fewer bytes than the image
    // How the stream ends decides the outcome. A finished stream of 770 bytes loads and leaves two
    // pixels 0, but one cut off midway fails, and so does one giving 772 bytes where a 1x1 image
    // has room for 769.
    const struct {
        const char* what;
        TBytes bytes;
        const char* message;
    } cases[] = {
        {"good", Cat({Header(2, 2), good}), ""},
        {"ends early inside the stream", Cat({Header(2, 2), cut}), "Zlib Error"},
        {"data too long for the image", Cat({Header(1, 1), good}), "Zlib Error"},
        {"short output leaves zeros", Cat({Header(2, 2), shortOutput}), ""},
        {"broken zlib header", Cat({Header(2, 2), broken}), "Zlib Error"},
        {"magic", Cat({{'X', 'Y', 'Z', '2', 2, 0, 2, 0}, good}), "Invalid XYZ Image"},
        {"zero width", Cat({Header(0, 2), good}), "Invalid XYZ Image"},
        {"zero height", Cat({Header(2, 0), good}), "Invalid XYZ Image"},
        {"huge", Cat({Header(65535, 65535), good}), "Invalid XYZ Image"},
        {"truncated header", {'X', 'Y', 'Z', '1', 2}, "Stream read error"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.message) << c.what;
}

TEST(NimbraXyz, BothImageClassesAreRegisteredPictureFormats) {
    const struct {
        const char* ext;
        const char* description;
    } cases[] = {{"XYZ", "Original Graphics Format"}, {"png", "Portable Network Graphics"}, {"Bmp", "Bitmaps"}};
    // The mixed case of the extensions shows that the lookup ignores case.
    for (const auto& c : cases) {
        const TPictureFormat f = FindFileFormat(c.ext);
        ASSERT_NE(f.Make, nullptr) << c.ext;
        EXPECT_EQ(f.Description, c.description);
    }
    const TBitmap image = IndexedBitmap(3, 2);
    TMemoryStream s(XyzBytes(image));
    std::unique_ptr<TBitmap> xyz = FindFileFormat("xyz").Make();
    // The call goes through a TBitmap pointer, so the object from Make must bring its own XYZ
    // reading.
    xyz->LoadFromStream(s);
    EXPECT_TRUE(SamePixels(image, *xyz));
    EXPECT_EQ(FindFileFormat("gif").Make, nullptr);
}

TEST(NimbraXyz, RefusesASizeItsFileCannotHoldBeforeAllocating) {
    // Zeros compress about as far as deflate goes, and such a picture still loads.
    TBytes zeros(768 + 4096 * 4096, 0);
    TMemoryStream big(Cat({Header(4096, 4096), Deflated(zeros)}));
    TBitmap loaded;
    ReadXyz(loaded, big);
    EXPECT_EQ(loaded.Width(), 4096);

    // 16384 x 16384 pixels need over 268 million inflated bytes, or about 260 KB even at deflate's
    // best of roughly 1032 to 1. Unlike the short 2x2 stream in the error table, a finished stream
    // of only 768 bytes is therefore refused here.
    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"16 bytes for 16384 x 16384", Cat({Header(16384, 16384), TBytes(8, 0)})},
        {"a whole stream that is too short", Cat({Header(16384, 16384), Deflated(TBytes(768, 1))})},
        {"nothing after the header", Header(100, 100)},
    };
    for (const auto& c : cases) {
        const TReadOutcome r = ReadOutcome(c.bytes, &ReadXyz);
        EXPECT_EQ(r.Error, "Invalid XYZ Image") << c.what;
        EXPECT_FALSE(r.Sized) << c.what;
    }
}
