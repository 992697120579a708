#include "VORN_RT/media/NimbraPng.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "VORN_RT/platform/core/Streams.h"

namespace {

constexpr int32_t kMaxSide = 16384;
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

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// Row = filter byte followed by the pixel bytes; Prev likewise (its filter
// byte unused).
void Unfilter(uint8_t* row, const uint8_t* prev, size_t length, size_t bpp) {
    uint8_t* x = row + 1;
    const uint8_t* b = prev + 1;
    switch (row[0]) {
    case 1:
        for (size_t i = bpp; i < length; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < length; ++i) x[i] = static_cast<uint8_t>(x[i] + b[i]);
        break;
    case 3:
        for (size_t i = 0; i < length; ++i)
            x[i] = static_cast<uint8_t>(x[i] + (((i >= bpp ? x[i - bpp] : 0) + b[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < length; ++i)
            x[i] = static_cast<uint8_t>(
                x[i] + Paeth(i >= bpp ? x[i - bpp] : 0, b[i], i >= bpp ? b[i - bpp] : 0));
        break;
    default:
        break;
    }
}

struct TInflate {
    z_stream z{};
    TInflate() {
        if (inflateInit(&z) != Z_OK) throw EVornError("Zlib Error");
    }
    ~TInflate() { inflateEnd(&z); }
};

struct TPngReader {
    TBitmap& bitmap;
    TStream& stream;
    TInflate inflater;
    bool haveHeader = false;
    int32_t width = 0, height = 0;
    size_t bpp = 1;          // bytes a pixel
    size_t rowLength = 0;    // pixel bytes of a row
    int32_t nextRow = 0;
    size_t rowFill = 0;      // bytes of the current row (filter byte included) inflated so far
    std::vector<uint8_t> current, previous;

    TPngReader(TBitmap& b, TStream& s) : bitmap(b), stream(s) {}

    void Header(const std::vector<uint8_t>& data) {
        if (haveHeader || data.size() > 13) Invalid();
        uint8_t h[13] = {};
        std::memcpy(h, data.data(), data.size());
        const uint32_t w = BigEndian(h), hgt = BigEndian(h + 4);
        if (w == 0 || hgt == 0 || w > kMaxSide || hgt > kMaxSide) Invalid();
        const uint8_t depth = h[8], colorType = h[9], interlace = h[12];
        if (depth != 8 || (colorType != 2 && colorType != 3) || interlace != 0)
            throw EInvalidGraphic("Unsupported PNG Image");
        haveHeader = true;
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(hgt);
        bpp = colorType == 2 ? 3 : 1;
        bitmap.SetPixelFormat(colorType == 2 ? TPixelFormat::pf24bit : TPixelFormat::pf8bit);
        bitmap.SetSize(width, height);
        bitmap.Palette = {};
        bitmap.PaletteCount = colorType == 3 ? 256 : 0;
        rowLength = static_cast<size_t>(width) * bpp;
        current.assign(rowLength + 1, 0);
        previous.assign(rowLength + 1, 0);
    }

    void Palette(const std::vector<uint8_t>& data) {
        if (data.size() > 768) Invalid();
        bitmap.Palette = {};
        for (size_t i = 0; i + 2 < data.size(); i += 3) bitmap.Palette[i / 3] = {data[i], data[i + 1], data[i + 2], 0};
    }

    void FinishRow() {
        Unfilter(current.data(), previous.data(), rowLength, bpp);
        uint8_t* line = bitmap.ScanLine(nextRow);
        std::memcpy(line, current.data() + 1, rowLength);
        if (bpp == 3)
            for (size_t i = 0; i < rowLength; i += 3) std::swap(line[i], line[i + 2]);
        current.swap(previous);
        rowFill = 0;
        ++nextRow;
    }

    // Feeds one IDAT chunk; rows are finished as they fill.
    void ImageData(std::vector<uint8_t>& data) {
        if (nextRow >= height) return;  // data after the last row is not needed
        z_stream& z = inflater.z;
        z.next_in = data.data();
        z.avail_in = static_cast<uInt>(data.size());
        while (nextRow < height) {
            z.next_out = current.data() + rowFill;
            z.avail_out = static_cast<uInt>(current.size() - rowFill);
            const uInt before = z.avail_out, inBefore = z.avail_in;
            const int ret = inflate(&z, Z_NO_FLUSH);
            rowFill += before - z.avail_out;
            if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) Invalid();
            if (rowFill == current.size()) {
                FinishRow();
                continue;
            }
            // The compressed data ended before the image did.
            if (ret == Z_STREAM_END) Invalid();
            if (z.avail_in == 0 || (before == z.avail_out && inBefore == z.avail_in)) break;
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
                midRowNeedsIdat = nextRow < height && rowFill > 0;
            } else if (isEnd) {
                if (nextRow < height) Invalid();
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
