#pragma once
// Images made by code for the reader and sheet tests.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/media/NimbraXyz.h"
#include "VORN_RT/platform/core/Bitmap.h"
#include "VORN_RT/platform/core/Streams.h"

using TBytes = std::vector<uint8_t>;

// An 8-bit bitmap whose index at (x, y) is (x * 7 + y * 13 + seed) mod 256,
// with palette entry i = (i, 255 - i, i * 3).
inline TBitmap IndexedBitmap(int32_t w, int32_t h, int seed = 0) {
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf8bit);
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13 + seed);
    for (int i = 0; i < 256; ++i)
        b.Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0};
    b.PaletteCount = 256;
    return b;
}

inline TBitmap RgbBitmap(int32_t w, int32_t h) {
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t i = 0; i < w * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(i * 31 + y * 5);
    return b;
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.PixelFormat() != b.PixelFormat() || a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.RowBytes())) != 0) return false;
    return true;
}

// What a reader made of Bytes: the message of the error it raised ("" for
// none) and whether it had sized the bitmap by then.
struct TReadOutcome {
    std::string Error;
    bool Sized = false;
};
inline TReadOutcome ReadOutcome(const TBytes& bytes, void (*read)(TBitmap&, TStream&)) {
    TMemoryStream s(bytes);
    TBitmap b;
    TReadOutcome out;
    try {
        read(b, s);
    } catch (const EVornError& e) {
        out.Error = e.Message();
    }
    out.Sized = !b.Empty();
    return out;
}

inline TBytes PngBytes(const TBitmap& b, int filter = 0, int64_t idatSize = 0) {
    TMemoryStream s;
    WritePng(b, s, filter, idatSize);
    return s.Bytes();
}

inline TBytes XyzBytes(const TBitmap& b) {
    TMemoryStream s;
    WriteXyz(b, s);
    return s.Bytes();
}

inline void PutBE(TBytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PNG chunk with its length, type, data and (correct) CRC.
inline TBytes Chunk(const std::string& type, const TBytes& data) {
    TBytes out;
    PutBE(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    PutBE(out, static_cast<uint32_t>(crc));
    return out;
}

inline TBytes PngSignature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

inline TBytes Ihdr(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colorType = 3, uint8_t interlace = 0) {
    TBytes d;
    PutBE(d, w);
    PutBE(d, h);
    d.insert(d.end(), {depth, colorType, 0, 0, interlace});
    return Chunk("IHDR", d);
}

// Zlib data of Rows (each row with its filter byte) for an IDAT.
inline TBytes Deflated(const TBytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    TBytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

inline TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A Windows bitmap file: 8-bit (bottom-up or top-down, optionally RLE8) or
// another bit count with raw rows.
struct TBmpLayout {
    int32_t width = 4;
    int32_t height = 3;
    uint16_t bits = 8;
    bool topDown = false;
    uint32_t compression = 0;
    TBytes data;          // pixel data as stored; made from Rows when empty
    uint32_t colors = 0;  // palette entries stored (0: 2^bits for 8 bits or fewer)
};

inline TBytes BmpBytes(const TBmpLayout& layout, const std::vector<TBytes>& rows) {
    TBytes pixels = layout.data;
    if (pixels.empty()) {
        const size_t stride = (static_cast<size_t>(layout.width) * layout.bits + 31) / 32 * 4;
        for (int32_t i = 0; i < layout.height; ++i) {
            const TBytes& row = rows[layout.topDown ? i : layout.height - 1 - i];
            TBytes r(stride, 0);
            std::memcpy(r.data(), row.data(), std::min(row.size(), stride));
            pixels.insert(pixels.end(), r.begin(), r.end());
        }
    }
    const uint32_t colors = layout.colors ? layout.colors : (layout.bits <= 8 ? 1u << layout.bits : 0);
    const uint32_t offset = 14 + 40 + colors * 4;
    TBytes out = {'B', 'M'};
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto le16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
    le32(offset + static_cast<uint32_t>(pixels.size()));
    le32(0);
    le32(offset);
    le32(40);
    le32(static_cast<uint32_t>(layout.width));
    le32(static_cast<uint32_t>(layout.topDown ? -layout.height : layout.height));
    le16(1);
    le16(layout.bits);
    le32(layout.compression);
    le32(static_cast<uint32_t>(pixels.size()));
    le32(2835);
    le32(2835);
    le32(layout.colors);
    le32(0);
    for (uint32_t i = 0; i < colors; ++i) out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i), 0});
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
