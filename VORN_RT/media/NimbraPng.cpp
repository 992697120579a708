#include "VORN_RT/media/NimbraPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "VORN_RT/media/NimbraInflate.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void Invalid() { throw EInvalidGraphic("Invalid PNG Image"); }

uint32_t BigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void PutBigEndian(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The nearest of a (left), b (above) and c (above left) to a + b - c, ties
// going to a, then b. In the decoder each byte waits for the one to its left,
// so the choice is made with two comparisons of the threshold 3c - (a + b)
// against the smaller and the larger of a and b, without branches; it equals
// the nearest-of-three rule for all 2^24 triples.
inline uint8_t Paeth(int a, int b, int c) {
    const int threshold = 3 * c - (a + b);
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    const int notHi = hi <= threshold ? lo : c;
    return static_cast<uint8_t>(threshold <= lo ? hi : notHi);
}

// One row of N bytes from Src (the bytes after its filter byte, in the file's
// RGB order) into Dst in the bitmap's order (BGR for 3-byte pixels); Prior is
// the row above as decoded into the bitmap, all zero above the first row.
// Every filter works channel by channel, so reading and writing each channel
// at its swapped place unfilters and swaps in one pass. The left pixel and the
// one above it are carried in registers. A filter type the format does not
// know leaves the bytes as stored.
// Calls F with each channel number 0 .. Bpp - 1 as a constant, so that the
// channels of one pixel are unrolled.
template <size_t Bpp, typename F>
inline void EachChannel(F f) {
    [&]<size_t... K>(std::index_sequence<K...>) { (f(K), ...); }(std::make_index_sequence<Bpp>{});
}

template <size_t Bpp>
void UnfilterRow(uint8_t filter, const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t n) {
    constexpr auto at = [](size_t k) { return Bpp - 1 - k; };  // where channel k stands in the bitmap
    uint8_t left[Bpp] = {}, upLeft[Bpp] = {};
    switch (filter) {
    case 1:
        for (size_t i = 0; i < n; i += Bpp)
            EachChannel<Bpp>([&](size_t k) { dst[i + at(k)] = left[k] = static_cast<uint8_t>(src[i + k] + left[k]); });
        break;
    case 2:
        for (size_t i = 0; i < n; i += Bpp)
            EachChannel<Bpp>([&](size_t k) { dst[i + at(k)] = static_cast<uint8_t>(src[i + k] + prior[i + at(k)]); });
        break;
    case 3:
        for (size_t i = 0; i < n; i += Bpp)
            EachChannel<Bpp>([&](size_t k) {
                dst[i + at(k)] = left[k] = static_cast<uint8_t>(src[i + k] + ((left[k] + prior[i + at(k)]) >> 1));
            });
        break;
    case 4:
        // With nothing to the left, a and c are zero and the predictor is b.
        for (size_t i = 0; i < n; i += Bpp)
            EachChannel<Bpp>([&](size_t k) {
                const uint8_t above = prior[i + at(k)];
                dst[i + at(k)] = left[k] = static_cast<uint8_t>(src[i + k] + Paeth(left[k], above, upLeft[k]));
                upLeft[k] = above;
            });
        break;
    default:
        if constexpr (Bpp == 1) {
            std::memcpy(dst, src, n);
        } else {
            for (size_t i = 0; i < n; i += Bpp) EachChannel<Bpp>([&](size_t k) { dst[i + at(k)] = src[i + k]; });
        }
        break;
    }
}

// Inflated rows wait in a strip of whole rows, each led by its filter byte,
// and are unfiltered straight into the bitmap once the strip is full: one
// inflate call fills many rows, so zlib stays in its fast loop, and the strip
// stays in the cache (a buffer of the whole image measured slower: it doubles
// the memory written and leaves the cache).
constexpr size_t kStripBytes = 64 * 1024;

struct TPngReader {
    TBitmap& bitmap;
    TStream& stream;
    TInflate inflater;
    bool haveHeader = false;
    int32_t height = 0;
    size_t bpp = 1;        // bytes a pixel
    size_t rowLength = 0;  // pixel bytes of a row
    int32_t nextRow = 0;   // the strip's first row
    std::vector<uint8_t> strip;
    size_t stripFill = 0;  // bytes of the strip inflated so far
    std::vector<uint8_t> zeroRow;  // the prior of the first row

    TPngReader(TBitmap& b, TStream& s) : bitmap(b), stream(s) {
        // The reader stops at the last row, so the checksum after it would be
        // checked only when it happens to share that chunk: like the chunk
        // CRCs it is never checked, and so not worked out either.
        inflateValidate(&inflater.z, 0);
    }

    bool Complete() const { return haveHeader && nextRow == height; }
    bool MidRow() const { return stripFill % (rowLength + 1) != 0; }

    void Header(const std::vector<uint8_t>& data) {
        if (haveHeader || data.size() > 13) Invalid();
        uint8_t h[13] = {};
        if (!data.empty()) std::memcpy(h, data.data(), data.size());
        const uint32_t w = BigEndian(h), hgt = BigEndian(h + 4);
        if (w == 0 || hgt == 0 || w > kMaxBitmapSide || hgt > kMaxBitmapSide) Invalid();
        const uint8_t depth = h[8], colorType = h[9], interlace = h[12];
        if (depth != 8 || (colorType != 2 && colorType != 3) || interlace != 0)
            throw EInvalidGraphic("Unsupported PNG Image");
        bpp = colorType == 2 ? 3 : 1;
        rowLength = static_cast<size_t>(w) * bpp;
        // A file too short to hold its picture is refused before the picture is allocated.
        if (!CouldInflateTo(stream.Remaining(), static_cast<int64_t>((rowLength + 1) * hgt))) Invalid();
        haveHeader = true;
        height = static_cast<int32_t>(hgt);
        bitmap.SetPixelFormat(colorType == 2 ? TPixelFormat::pf24bit : TPixelFormat::pf8bit);
        bitmap.SetSize(static_cast<int32_t>(w), height);
        bitmap.Palette = {};
        bitmap.PaletteCount = colorType == 3 ? 256 : 0;
        const size_t stripRows = std::clamp<size_t>(kStripBytes / (rowLength + 1), 1, hgt);
        strip.resize(stripRows * (rowLength + 1));
        zeroRow.assign(rowLength, 0);
    }

    void Palette(const std::vector<uint8_t>& data) {
        if (data.size() > 768) Invalid();
        bitmap.Palette = {};
        for (size_t i = 0; i + 2 < data.size(); i += 3) bitmap.Palette[i / 3] = {data[i], data[i + 1], data[i + 2], 0};
    }

    // The strip's rows into the bitmap.
    void FlushStrip() {
        for (size_t at = 0; at < stripFill; at += rowLength + 1) {
            uint8_t* line = bitmap.ScanLine(nextRow);
            const uint8_t* prior = nextRow > 0 ? bitmap.ScanLine(nextRow - 1) : zeroRow.data();
            if (bpp == 3) UnfilterRow<3>(strip[at], strip.data() + at + 1, line, prior, rowLength);
            else UnfilterRow<1>(strip[at], strip.data() + at + 1, line, prior, rowLength);
            ++nextRow;
        }
        stripFill = 0;
    }

    // Feeds one IDAT chunk; rows are finished a strip at a time.
    void ImageData(std::vector<uint8_t>& data) {
        if (Complete()) return;  // data after the last row is not needed
        z_stream& z = inflater.z;
        z.next_in = data.data();
        z.avail_in = static_cast<uInt>(data.size());
        for (;;) {
            const size_t want = std::min(strip.size(), static_cast<size_t>(height - nextRow) * (rowLength + 1));
            z.next_out = strip.data() + stripFill;
            z.avail_out = static_cast<uInt>(want - stripFill);
            const int ret = inflate(&z, Z_NO_FLUSH);
            stripFill = want - z.avail_out;
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) Invalid();
            if (stripFill == want) {
                FlushStrip();
                if (Complete()) return;
                continue;
            }
            // Inflate stops short of a full strip only when the input is used
            // up or the compressed data ended before the image did.
            if (ret == Z_STREAM_END) Invalid();
            return;
        }
    }

    void Run() {
        uint8_t sig[8];
        stream.ReadBuffer(sig, 8);
        if (std::memcmp(sig, kSignature, 8) != 0) Invalid();
        bool first = true;
        bool midRowNeedsIdat = false;
        std::vector<uint8_t> data;
        for (;;) {
            uint8_t head[8];
            stream.ReadBuffer(head, 8);
            const uint32_t length = BigEndian(head);
            if (length >= 0x80000000u || static_cast<int64_t>(length) + 4 > stream.Remaining()) Invalid();
            const bool isHeader = std::memcmp(head + 4, "IHDR", 4) == 0;
            const bool isData = std::memcmp(head + 4, "IDAT", 4) == 0;
            const bool isEnd = std::memcmp(head + 4, "IEND", 4) == 0;
            const bool isPalette = std::memcmp(head + 4, "PLTE", 4) == 0;
            // The header comes first and once; a row cut by a chunk continues only in IDAT.
            if (first != isHeader) Invalid();
            if (midRowNeedsIdat && !isData) Invalid();
            first = false;
            if (isHeader && length > 13) Invalid();
            if (isPalette && length > 768) Invalid();
            if (isEnd && length != 0) Invalid();
            if (isHeader || isData || isPalette) {
                data.resize(length);
                stream.ReadBuffer(data.data(), length);
            } else {
                stream.SetPosition(stream.Position() + length);
            }
            uint8_t crc[4];
            stream.ReadBuffer(crc, 4);
            if (isHeader) Header(data);
            else if (isPalette) Palette(data);
            else if (isData) {
                ImageData(data);
                midRowNeedsIdat = !Complete() && MidRow();
            } else if (isEnd) {
                if (!Complete()) Invalid();
                return;
            }
        }
    }
};

}  // namespace

void ReadPng(TBitmap& bitmap, TStream& stream) {
    TPngReader reader(bitmap, stream);
    reader.Run();
}

void LoadPngFile(TBitmap& bitmap, const std::string& fileName) {
    TFileStream stream(fileName, TFileStream::Mode::Read);
    ReadPng(bitmap, stream);
}

namespace {

void WriteChunk(TStream& stream, const char* type, const uint8_t* data, size_t length) {
    uint8_t head[8];
    PutBigEndian(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    stream.WriteBuffer(head, 8);
    if (length) stream.WriteBuffer(data, static_cast<int64_t>(length));
    uLong crc = crc32(0, head + 4, 4);
    if (length) crc = crc32(crc, data, static_cast<uInt>(length));
    uint8_t tail[4];
    PutBigEndian(tail, static_cast<uint32_t>(crc));
    stream.WriteBuffer(tail, 4);
}

void Filter(int type, const uint8_t* raw, const uint8_t* prev, uint8_t* out, size_t length, size_t bpp) {
    out[0] = static_cast<uint8_t>(type);
    for (size_t i = 0; i < length; ++i) {
        const int a = i >= bpp ? raw[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        int predictor = 0;
        switch (type) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) >> 1; break;
        case 4: predictor = Paeth(a, b, c); break;
        default: break;
        }
        out[i + 1] = static_cast<uint8_t>(raw[i] - predictor);
    }
}

}  // namespace

void WritePng(const TBitmap& bitmap, TStream& stream, int filter, int64_t idatSize) {
    const bool rgb = bitmap.PixelFormat() == TPixelFormat::pf24bit;
    if (!rgb && bitmap.PixelFormat() != TPixelFormat::pf8bit) throw EInvalidGraphic("Inavlid image format");
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    const size_t bpp = rgb ? 3 : 1, length = static_cast<size_t>(w) * bpp;
    stream.WriteBuffer(kSignature, 8);
    uint8_t header[13] = {};
    PutBigEndian(header, static_cast<uint32_t>(w));
    PutBigEndian(header + 4, static_cast<uint32_t>(h));
    header[8] = 8;
    header[9] = rgb ? 2 : 3;
    WriteChunk(stream, "IHDR", header, 13);
    if (!rgb) {
        uint8_t palette[768];
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = bitmap.Palette[i].Red;
            palette[3 * i + 1] = bitmap.Palette[i].Green;
            palette[3 * i + 2] = bitmap.Palette[i].Blue;
        }
        WriteChunk(stream, "PLTE", palette, 768);
    }
    std::vector<uint8_t> raw(length), prev(length, 0), filtered;
    filtered.reserve((length + 1) * static_cast<size_t>(h));
    std::vector<uint8_t> out(length + 1);
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(raw.data(), bitmap.ScanLine(y), length);
        if (rgb)
            for (size_t i = 0; i < length; i += 3) std::swap(raw[i], raw[i + 2]);
        Filter(filter, raw.data(), prev.data(), out.data(), length, bpp);
        filtered.insert(filtered.end(), out.begin(), out.end());
        raw.swap(prev);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK)
        throw EVornError("Zlib Error");
    const size_t step = idatSize > 0 ? static_cast<size_t>(idatSize) : static_cast<size_t>(packedSize);
    for (size_t at = 0; at < packedSize; at += step)
        WriteChunk(stream, "IDAT", packed.data() + at, std::min(step, static_cast<size_t>(packedSize) - at));
    WriteChunk(stream, "IEND", nullptr, 0);
}

namespace {

std::unique_ptr<TBitmap> MakeNimbraPng() { return std::make_unique<TNimbraPng>(); }

// The format is known to the picture formats for as long as the program runs.
struct TRegistration {
    TRegistration() { RegisterFileFormat("png", "Portable Network Graphics", &MakeNimbraPng); }
    ~TRegistration() { UnregisterFileFormat(&MakeNimbraPng); }
} registration;

}  // namespace
