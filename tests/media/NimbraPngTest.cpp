/*
 * Checks the PNG reader by building files in memory and comparing the decoded bitmap or the exact
 * error text. Bytes go through a memory stream into a fresh bitmap, so one decode leaves no state
 * for the next. The tests cut, reorder or damage the signature, the chunks and the zlib stream,
 * which separates errors of chunk order from errors in the compressed data. Some pictures come
 * from the fixture writer, while others have their raw rows worked out here, so that a mistake
 * shared by reader and writer still shows.
 */
#include "VORN_RT/media/NimbraPng.h"

#include <gtest/gtest.h>

#include "media/ImageFixtures.h"

namespace {

TBitmap Decode(const TBytes& bytes) {
    TMemoryStream s(bytes);
    TBitmap b;
    ReadPng(b, s);
    return b;
}

// An empty result means the bytes loaded, which is how the error table marks its good rows.
// Exceptions of other types are not caught here and fail the test.
std::string ErrorOf(const TBytes& bytes) {
    try {
        Decode(bytes);
    } catch (const EVornError& e) {
        return e.Message();
    }
    return "";
}

// Rows of a 2x2 indexed image, filter 0.
TBytes TwoByTwoRaw() { return {0, 1, 2, 0, 3, 4}; }

}  // namespace

// At width 1 no pixel has a left neighbour, so the filters that use one must count it as 0. Green
// of palette entry 200 is 255 - 200 = 55, which checks the palette along with the pixels.
TEST(NimbraPng, RoundTripsEveryFilterAndWidth) {
    for (int filter = 0; filter <= 4; ++filter) {
        for (int32_t w : {1, 2, 3, 5, 16, 33}) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << " width " << w);
            const TBitmap indexed = IndexedBitmap(w, 7, filter);
            const TBitmap back = Decode(PngBytes(indexed, filter));
            EXPECT_TRUE(SamePixels(indexed, back));
            EXPECT_EQ(back.Palette[200].Green, 55);
            const TBitmap rgb = RgbBitmap(w, 5);
            EXPECT_TRUE(SamePixels(rgb, Decode(PngBytes(rgb, filter))));
        }
    }
}

TEST(NimbraPng, IdatSplitAtEveryOffsetDecodesTheSame) {
    const TBitmap image = IndexedBitmap(9, 6, 3);
    TBytes raw;
    for (int32_t y = 0; y < 6; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.ScanLine(y), image.ScanLine(y) + 9);
    }
    const TBytes z = Deflated(raw);
    const TBytes head = Cat({PngSignature(), Ihdr(9, 6)});
    // Cuts at 0 and at z.size() make one IDAT empty, which must be accepted; the cuts between also
    // split the zlib header and the closing checksum.
    for (size_t cut = 0; cut <= z.size(); ++cut) {
        const TBytes a(z.begin(), z.begin() + static_cast<long>(cut)), b(z.begin() + static_cast<long>(cut), z.end());
        const TBitmap back = Decode(Cat({head, Chunk("IDAT", a), Chunk("IDAT", b), Chunk("IEND", {})}));
        ASSERT_TRUE(SamePixels(image, back)) << "cut at " << cut;
    }
    // Many one-byte chunks too.
    EXPECT_TRUE(SamePixels(image, Decode(PngBytes(image, 4, 1))));
}

TEST(NimbraPng, ChunkOrderAndErrorTable) {
    const TBytes sig = PngSignature();
    const TBytes idat = Chunk("IDAT", Deflated(TwoByTwoRaw()));
    const TBytes end = Chunk("IEND", {});
    const TBytes rowOnly = Chunk("IDAT", Deflated({0, 1, 2}));
    TBytes badZlib = Deflated(TwoByTwoRaw());
    // Flipping the first byte turns its method nibble from 8 (deflate) into 7, so inflate refuses
    // the header at once.
    badZlib[0] ^= 0xFF;
    TBytes hugeLength = Cat({sig, Ihdr(2, 2)});
    // 2^31 is one above the largest chunk length PNG allows, and it turns negative if held in a
    // signed 32-bit integer.
    PutBE(hugeLength, 0x80000000u);
    hugeLength.insert(hugeLength.end(), {'I', 'D', 'A', 'T', 0, 0, 0, 0});
    TBytes pastEnd = Cat({sig, Ihdr(2, 2)});
    // The chunk claims 100 data bytes, yet only three follow its type.
    PutBE(pastEnd, 100);
    pastEnd.insert(pastEnd.end(), {'I', 'D', 'A', 'T', 1, 2, 3});
    const TBytes shortStream = Deflated({0, 1, 2});  // ends after one row of two
    // Stored (level 0) data: the first 9 bytes inflate to two bytes of the first row.
    TBytes stored(64);
    // compress2 takes this as the room in the buffer and overwrites it with the length written, so
    // the resize must come after the call.
    uLongf storedSize = stored.size();
    const TBytes raw = TwoByTwoRaw();
    compress2(stored.data(), &storedSize, raw.data(), raw.size(), 0);
    stored.resize(storedSize);
    // Two bytes of zlib header, five of stored-block header and two of data make 9, so the cut
    // falls after the filter byte and first pixel of row one.
    const TBytes firstBytes(stored.begin(), stored.begin() + 9), restBytes(stored.begin() + 9, stored.end());
    // 771 palette bytes are 257 entries, one more than an 8-bit index can reach, and 14 bytes are
    // one more than IHDR holds. The two rows built from firstBytes and restBytes differ only in
    // the tEXt chunk between the halves: a picture row may run on into the next IDAT but not
    // across another chunk. Formats that PNG allows but the reader does not handle give the
    // Unsupported text, and a file that stops inside a chunk header gives the stream's own error.
    const struct {
        const char* what;
        TBytes bytes;
        const char* message;
    } cases[] = {
        {"good", Cat({sig, Ihdr(2, 2), idat, end}), ""},
        {"signature", Cat({{0x89, 'P', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A}, Ihdr(2, 2), idat, end}), "Invalid PNG Image"},
        {"idat before ihdr", Cat({sig, idat, Ihdr(2, 2), end}), "Invalid PNG Image"},
        {"text before ihdr", Cat({sig, Chunk("tEXt", {'a'}), Ihdr(2, 2), idat, end}), "Invalid PNG Image"},
        {"second ihdr", Cat({sig, Ihdr(2, 2), Ihdr(2, 2), idat, end}), "Invalid PNG Image"},
        {"ihdr over 13", Cat({sig, Chunk("IHDR", TBytes(14, 1)), idat, end}), "Invalid PNG Image"},
        {"empty ihdr", Cat({sig, Chunk("IHDR", {}), idat, end}), "Invalid PNG Image"},
        {"zero width", Cat({sig, Ihdr(0, 2), idat, end}), "Invalid PNG Image"},
        {"zero height", Cat({sig, Ihdr(2, 0), idat, end}), "Invalid PNG Image"},
        {"huge width", Cat({sig, Ihdr(16385, 1), idat, end}), "Invalid PNG Image"},
        {"huge height", Cat({sig, Ihdr(1, 0xFFFFFFFF), idat, end}), "Invalid PNG Image"},
        {"plte over 768", Cat({sig, Ihdr(2, 2), Chunk("PLTE", TBytes(771, 1)), idat, end}), "Invalid PNG Image"},
        {"iend with data", Cat({sig, Ihdr(2, 2), idat, Chunk("IEND", {1})}), "Invalid PNG Image"},
        {"iend before rows", Cat({sig, Ihdr(2, 2), rowOnly, end}), "Invalid PNG Image"},
        {"no idat", Cat({sig, Ihdr(2, 2), end}), "Invalid PNG Image"},
        {"zlib data error", Cat({sig, Ihdr(2, 2), Chunk("IDAT", badZlib), end}), "Invalid PNG Image"},
        {"zlib stream ends early", Cat({sig, Ihdr(2, 2), Chunk("IDAT", shortStream), Chunk("IDAT", {1, 2}), end}),
         "Invalid PNG Image"},
        {"length 2^31", hugeLength, "Invalid PNG Image"},
        {"length past end", pastEnd, "Invalid PNG Image"},
        {"row cut by text", Cat({sig, Ihdr(2, 2), Chunk("IDAT", firstBytes), Chunk("tEXt", {'a'}), Chunk("IDAT", restBytes), end}), "Invalid PNG Image"},
        {"row cut by idat", Cat({sig, Ihdr(2, 2), Chunk("IDAT", firstBytes), Chunk("IDAT", restBytes), end}), ""},
        {"rgb 16-bit", Cat({sig, Ihdr(2, 2, 16, 2), idat, end}), "Unsupported PNG Image"},
        {"grey", Cat({sig, Ihdr(2, 2, 8, 0), idat, end}), "Unsupported PNG Image"},
        {"indexed 4-bit", Cat({sig, Ihdr(2, 2, 4, 3), idat, end}), "Unsupported PNG Image"},
        {"interlaced", Cat({sig, Ihdr(2, 2, 8, 3, 1), idat, end}), "Unsupported PNG Image"},
        {"cut in a chunk header", Cat({sig, Ihdr(2, 2), {0, 0}}), "Stream read error"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.message) << c.what;
}

TEST(NimbraPng, ChunksBetweenIdatAtRowBoundaryAndIgnoredChunks) {
    const TBytes sig = PngSignature();
    // Two separate zlib streams cannot be used; split one stream where the
    // first row is complete: a full flush there makes the boundary exact.
    z_stream z{};
    deflateInit(&z, 9);
    TBytes raw = TwoByTwoRaw(), out(256);
    z.next_in = raw.data();
    // Only row one goes in first: its filter byte and two indices. Deflate moves next_in past
    // them, so the second call needs just a new count of 3.
    z.avail_in = 3;
    z.next_out = out.data();
    z.avail_out = 256;
    deflate(&z, Z_FULL_FLUSH);
    // avail_out is the room still left, so the difference is the length up to the flush, by which
    // point all of row one can be inflated.
    const size_t firstLen = 256 - z.avail_out;
    z.avail_in = 3;
    deflate(&z, Z_FINISH);
    const size_t total = 256 - z.avail_out;
    deflateEnd(&z);
    const TBytes a(out.begin(), out.begin() + static_cast<long>(firstLen));
    const TBytes b(out.begin() + static_cast<long>(firstLen), out.begin() + static_cast<long>(total));
    // The tEXt chunk between the IDATs is accepted because no row is half done there, unlike the
    // cut row in the error table.
    const TBitmap back = Decode(Cat({sig, Ihdr(2, 2), Chunk("gAMA", {0, 0, 0, 1}), Chunk("IDAT", a),
                                     Chunk("tEXt", {'k', 0, 'v'}), Chunk("tRNS", {0}), Chunk("IDAT", b),
                                     Chunk("IEND", {})}));
    EXPECT_EQ(back.ScanLine(0)[0], 1);
    EXPECT_EQ(back.ScanLine(1)[1], 4);
}

TEST(NimbraPng, ShortPaletteLeavesTheRestBlackAndCrcIsNotChecked) {
    TBytes plte;
    for (int i = 0; i < 16; ++i) plte.insert(plte.end(), {static_cast<uint8_t>(i + 1), 9, 9});
    TBytes header = Ihdr(2, 2);
    // A chunk ends with its CRC, so changing the last byte leaves the size and format fields
    // intact.
    header[header.size() - 1] ^= 0x55;  // broken CRC
    const TBitmap b = Decode(Cat({PngSignature(), header, Chunk("PLTE", plte),
                                  Chunk("IDAT", Deflated(TwoByTwoRaw())), Chunk("IEND", {})}));
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(b.Palette[15].Red, 16);
    EXPECT_EQ(b.Palette[16].Red, 0);
    EXPECT_EQ(b.Palette[255].Green, 0);
}

TEST(NimbraPng, RgbIsStoredBlueFirst) {
    // One filter byte, then red 10, green 20 and blue 30.
    const TBytes raw = {0, 10, 20, 30};
    const TBitmap b = Decode(Cat({PngSignature(), Ihdr(1, 1, 8, 2), Chunk("IDAT", Deflated(raw)), Chunk("IEND", {})}));
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(b.ScanLine(0)[0], 30);
    EXPECT_EQ(b.ScanLine(0)[2], 10);
}

TEST(NimbraPng, TallPicturesInOddChunksDecodeTheSame) {
    // Enough rows that the rows above a row are decoded in an earlier pass.
    for (int filter : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "filter " << filter);
        // 400 rows of 302 raw bytes make 120,800 bytes. Filters 2 (Up) and 4 (Paeth) both read the
        // row above, so that row must survive from one pass to the next.
        const TBitmap indexed = IndexedBitmap(301, 400, filter);
        EXPECT_TRUE(SamePixels(indexed, Decode(PngBytes(indexed, filter, 997))));
        const TBitmap rgb = RgbBitmap(157, 300);
        EXPECT_TRUE(SamePixels(rgb, Decode(PngBytes(rgb, filter, 997))));
    }
}

TEST(NimbraPng, RefusesASizeItsFileCannotHoldBeforeAllocating) {
    const TBytes tiny = Chunk("IDAT", Deflated({0, 0}));
    // Zeros compress about as far as deflate goes, and such a picture still loads.
    TBitmap blank;
    blank.SetPixelFormat(TPixelFormat::pf24bit);
    blank.SetSize(2048, 2048);
    const TBytes packed = PngBytes(blank);
    EXPECT_TRUE(SamePixels(blank, Decode(packed)));
    // An indexed 16384 x 16384 picture needs 16384 x 16385 = 268,451,840 raw bytes. Deflate
    // shrinks data by at most about 1032 to 1, so some 260 KB of IDAT would be required, far more
    // than tiny holds.
    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"indexed", Cat({PngSignature(), Ihdr(16384, 16384), tiny, Chunk("IEND", {})})},
        {"rgb", Cat({PngSignature(), Ihdr(16384, 16384, 8, 2), tiny, Chunk("IEND", {})})},
        {"nothing after the header", Cat({PngSignature(), Ihdr(5000, 5000)})},
    };
    for (const auto& c : cases) {
        const TReadOutcome r = ReadOutcome(c.bytes, &ReadPng);
        EXPECT_EQ(r.Error, "Invalid PNG Image") << c.what;
        EXPECT_FALSE(r.Sized) << c.what;
    }
}

TEST(NimbraPng, RowsFilteredByTheTextbookPredictorsDecode) {
    // Each row takes the next filter type; few distinct values make many ties
    // in the Paeth choice, and the filters are worked here from their
    // definitions, not by the writer.
    const auto paeth = [](int a, int b, int c) {
        // Ties go to a, then b, then c. With a = 0, b = 255 and c = 170, p is 85 and the distances
        // are 85, 170 and 85, so a wins; picking c would give 170 instead of 0.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    // bpp is the distance in bytes back to the same channel of the pixel on the left: 1 for
    // indices, 3 for RGB.
    for (const int bpp : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "bpp " << bpp);
        const int32_t w = 23, h = 15;
        const size_t n = static_cast<size_t>(w) * bpp;
        uint32_t seed = 12345;
        std::vector<TBytes> rows(h, TBytes(n));
        for (TBytes& row : rows)
            for (uint8_t& v : row) {
                seed = seed * 1103515245u + 12345u;
                // Yields only 0, 85, 170 or 255.
                v = static_cast<uint8_t>((seed >> 16) % 4 * 85);
            }
        TBytes raw;
        for (int32_t y = 0; y < h; ++y) {
            const int type = y % 5;
            raw.push_back(static_cast<uint8_t>(type));
            for (size_t i = 0; i < n; ++i) {
                // Neighbours outside the picture count as 0, both left of the first pixel and
                // above row 0.
                const int a = i >= static_cast<size_t>(bpp) ? rows[y][i - bpp] : 0;
                const int b = y > 0 ? rows[y - 1][i] : 0;
                const int c = y > 0 && i >= static_cast<size_t>(bpp) ? rows[y - 1][i - bpp] : 0;
                const int predictor[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
                // The difference is kept modulo 256: 0 - 85 is stored as 171, and the reader gets
                // 0 back from 171 + 85.
                raw.push_back(static_cast<uint8_t>(rows[y][i] - predictor[type]));
            }
        }
        const TBitmap b = Decode(Cat({PngSignature(), Ihdr(w, h, 8, bpp == 3 ? 2 : 3), Chunk("IDAT", Deflated(raw)),
                                      Chunk("IEND", {})}));
        for (int32_t y = 0; y < h; ++y)
            for (size_t i = 0; i < n; ++i) {
                // the bitmap holds each pixel blue first
                const size_t stored = bpp == 3 ? i / 3 * 3 + (2 - i % 3) : i;
                ASSERT_EQ(b.ScanLine(y)[stored], rows[y][i]) << "row " << y << " byte " << i;
            }
    }
}
