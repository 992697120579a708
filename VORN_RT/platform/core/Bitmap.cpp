/*
 * Loads BMP data into tightly packed rows, fills rectangles in them, and keeps a table of picture
 * formats by file extension. Loading reads the headers and palette, checks the dimensions and
 * compression, resets the pixel buffer, then copies plain rows or decodes 8-bit runs.
 * SetPixelFormat and SetSize both end in Allocate, which clears the image, so pixels are written
 * after both are settled. The format table is shared by the whole process and guarded by its own
 * mutex.
 */
#include "VORN_RT/platform/core/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "VORN_RT/platform/core/Streams.h"

namespace {

const char* const kInvalidBitmap = "Bitmap image is not valid";

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift, since a top byte of 0x80 or more would not fit a signed
// int shifted by 24.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

TPixelFormat FormatOfBits(uint32_t bits) {
    switch (bits) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return TPixelFormat::pf16bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: throw EInvalidGraphic(kInvalidBitmap);
    }
}

// Run-length encoded 8-bit rows, stored bottom row first. A run or a delta
// that would leave its row makes the file invalid: a crafted file can hold
// millions of runs, and the position must never outgrow the image.
void DecodeRle8(TStream& stream, TBitmap& bitmap) {
    // x stays between 0 and w and row below h whenever a pixel is written. With w = 4, a run of 3
    // leaves x = 3, and a following run of 2 is refused because only 1 pixel is left.
    const int64_t w = bitmap.Width(), h = bitmap.Height();
    int64_t x = 0, row = 0;  // row counted from the bottom
    auto room = [&](int64_t count) {
        if (count > w - x) throw EInvalidGraphic(kInvalidBitmap);
    };
    while (row < h) {
        const uint8_t count = stream.ReadByte();
        const uint8_t value = stream.ReadByte();
        if (count > 0) {
            room(count);
            std::memset(bitmap.ScanLine(static_cast<int32_t>(h - 1 - row)) + x, value, count);
            x += count;
        } else if (value == 0) {
            // Count 0 makes the second byte a command: 0 ends the row, 1 ends the image, 2 moves
            // the position, and 3 or more is that many literal pixels. Pixels skipped here keep
            // the zero from Allocate.
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const uint8_t dx = stream.ReadByte();
            const uint8_t dy = stream.ReadByte();
            room(dx);
            x += dx;
            row += dy;  // past the top row the rest of the image stays empty
        } else {
            room(value);
            uint8_t* line = bitmap.ScanLine(static_cast<int32_t>(h - 1 - row));
            stream.ReadBuffer(line + x, value);
            x += value;
            // Literal runs are padded to an even length: 3 pixels are followed by one filler byte
            // that must be consumed to stay in step.
            if (value & 1) stream.ReadByte();
        }
    }
}

}  // namespace

int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    case TPixelFormat::pfNone: break;
    }
    // Zero bits give zero bytes per row, so a bitmap without a format holds no pixels whatever its
    // size.
    return 0;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    format_ = format;
    Allocate();
}

void TBitmap::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Allocate();
}

void TBitmap::Allocate() {
    // Rows are rounded up to whole bytes, without the four-byte padding of the file: 10 pixels
    // take 2 bytes at 1 bit and 30 at 24 bits.
    rowBytes_ = (static_cast<int64_t>(width_) * BitsPerPixel(format_) + 7) / 8;
    pixels_.clear();
    try {
        pixels_.assign(static_cast<size_t>(rowBytes_ * height_), 0);
    } catch (const std::bad_alloc&) {
        // The size goes back to zero before the error leaves, so that the dimensions never promise
        // rows the buffer lacks.
        width_ = height_ = 0;
        rowBytes_ = 0;
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        width_ = height_ = 0;
        rowBytes_ = 0;
        throw EOutOfMemory();
    }
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileStream::Mode::Read);
    LoadFromStream(stream);
}

void TBitmap::LoadFromStream(TStream& stream) {
    // The image may begin in the middle of a stream, so the pixel offset in its header is counted
    // from here.
    const int64_t start = stream.Position();
    uint8_t head[14];
    int64_t dataOffset = -1;  // from the start; -1 when the pixels follow the palette
    stream.ReadBuffer(head, 2);
    if (head[0] == 'B' && head[1] == 'M') {
        stream.ReadBuffer(head + 2, 12);
        dataOffset = U32(head + 10);
    } else {
        // Without the "BM" mark the data begins directly with the info header, so the two bytes
        // are given back.
        stream.SetPosition(start);
    }
    uint8_t info[124] = {};
    stream.ReadBuffer(info, 4);
    const uint32_t infoSize = U32(info);
    // The upper bound also keeps the next read inside info; shorter headers leave the remaining
    // bytes zero.
    if (infoSize != 12 && (infoSize < 40 || infoSize > sizeof info)) throw EInvalidGraphic(kInvalidBitmap);
    stream.ReadBuffer(info + 4, infoSize - 4);

    int64_t width, height;
    uint32_t bits, compression = 0, colorsUsed = 0;
    bool core = infoSize == 12;
    if (core) {
        width = U16(info + 4);
        height = U16(info + 6);
        bits = U16(info + 10);
    } else {
        width = static_cast<int32_t>(U32(info + 4));
        height = static_cast<int32_t>(U32(info + 8));
        bits = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
        // Bit-field masks stand after a 40-byte header; they are not needed.
        if (infoSize == 40 && compression == 3) stream.SetPosition(stream.Position() + 12);
    }
    // A negative height marks rows stored top first. The 64-bit type lets even the lowest 32-bit
    // value be negated.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const TPixelFormat format = FormatOfBits(bits);
    if (width < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) throw EInvalidGraphic(kInvalidBitmap);
    if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression != 0 && topDown))
        throw EInvalidGraphic(kInvalidBitmap);

    Palette = {};
    PaletteCount = 0;
    if (bits <= 8) {
        // Zero means a full palette, and larger counts are capped: at 8 bits both 0 and 1000 give
        // 256 entries.
        uint32_t count = colorsUsed == 0 ? (1u << bits) : std::min(colorsUsed, 1u << bits);
        const int entrySize = core ? 3 : 4;
        uint8_t entry[4];
        for (uint32_t i = 0; i < count; ++i) {
            stream.ReadBuffer(entry, entrySize);
            // Entries are stored blue, green, red; the 12-byte header's palette has no fourth
            // byte.
            Palette[i] = {entry[2], entry[1], entry[0], 0};
        }
        PaletteCount = static_cast<int>(count);
    }

    if (dataOffset >= 0) stream.SetPosition(start + dataOffset);
    // File rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, stored in 32 bytes,
    // of which 30 are kept.
    const int64_t stored = (width * bits + 31) / 32 * 4;
    // Rows that are not there would fail to read anyway: fail before a
    // corrupt header makes the buffer for them.
    if (compression == 0 && stored * height > stream.Remaining()) throw EReadError();
    // Dropping the format and size first avoids allocating the new format at the old size, and
    // forces a cleared buffer even when the new image matches the old one. The run decoder relies
    // on that for pixels it skips.
    SetPixelFormat(TPixelFormat::pfNone);
    SetSize(0, 0);
    SetPixelFormat(format);
    SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (Empty()) return;

    if (compression == 1) {
        DecodeRle8(stream, *this);
        return;
    }
    if (compression == 2) return;  // 4-bit images are refused by every user; their runs are not decoded
    std::vector<uint8_t> row(static_cast<size_t>(stored));
    for (int64_t i = 0; i < height; ++i) {
        stream.ReadBuffer(row.data(), stored);
        // In a bottom-up image of height 4, the first stored row becomes row 3.
        const int32_t y = static_cast<int32_t>(topDown ? i : height - 1 - i);
        std::copy_n(row.data(), rowBytes_, ScanLine(y));
    }
}

// Right and Bottom are exclusive. The rectangle is clipped to the bitmap first, so one partly or
// wholly outside is allowed.
void TCanvas::FillRect(const TRect& rect, TColor color) {
    TBitmap& b = bitmap_;
    const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
    const int32_t right = std::min(rect.Right, b.Width()), bottom = std::min(rect.Bottom, b.Height());
    if (left >= right || top >= bottom) return;
    const uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, bl = (color >> 16) & 0xFF;
    size_t bytes = 0;
    uint8_t pixel[4] = {};
    switch (b.PixelFormat()) {
    case TPixelFormat::pf16bit: {
        // Packs 5 bits of red, 6 of green and 5 of blue: 255, 128, 0 becomes 31, 32, 0, which is
        // 0xFC00.
        const uint16_t c = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3));
        std::memcpy(pixel, &c, 2);
        bytes = 2;
        break;
    }
    case TPixelFormat::pf24bit:
    case TPixelFormat::pf32bit:
        pixel[0] = bl;
        pixel[1] = g;
        pixel[2] = r;
        // At 32 bits the fourth byte is overwritten with zero.
        bytes = b.PixelFormat() == TPixelFormat::pf24bit ? 3 : 4;
        break;
    default:
        // Palette formats and a bitmap without a format are left unchanged.
        return;
    }
    // The whole screen is filled every frame: the first row pixel by pixel,
    // every other one copied from it.
    const size_t offset = static_cast<size_t>(left) * bytes, length = static_cast<size_t>(right - left) * bytes;
    uint8_t* first = b.ScanLine(top) + offset;
    for (size_t at = 0; at < length; at += bytes) std::memcpy(first + at, pixel, bytes);
    for (int32_t y = top + 1; y < bottom; ++y) std::memcpy(b.ScanLine(y) + offset, first, length);
}

namespace {

struct TFormats {
    std::mutex lock;
    std::vector<TPictureFormat> list{
        {"bmp", "Bitmaps", [] { return std::make_unique<TBitmap>(); }}};
};

TFormats& Formats() {
    // Built on first use, so registering from another file's static initialiser finds the table
    // ready.
    static TFormats formats;
    return formats;
}

bool SameExtension(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folds ASCII letters only, independent of the locale. "BMP" matches "bmp", but ".bmp"
        // does not, as the lengths differ.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

void RegisterFileFormat(const std::string& extension, const std::string& description, TBitmapMaker make) {
    TFormats& f = Formats();
    std::lock_guard<std::mutex> guard(f.lock);
    // Inserted at the front, so a later registration wins over an earlier one for the same
    // extension, including the built-in "bmp".
    f.list.insert(f.list.begin(), {extension, description, make});
}

void UnregisterFileFormat(TBitmapMaker make) {
    TFormats& f = Formats();
    std::lock_guard<std::mutex> guard(f.lock);
    // Matches by maker, so one call removes every extension registered with it.
    std::erase_if(f.list, [make](const TPictureFormat& p) { return p.Make == make; });
}

TPictureFormat FindFileFormat(const std::string& extension) {
    TFormats& f = Formats();
    std::lock_guard<std::mutex> guard(f.lock);
    for (const TPictureFormat& p : f.list)
        if (SameExtension(p.Extension, extension)) return p;
    // An unknown extension yields an entry with a null Make, which callers must test before
    // calling it. Results are copies, so they stay valid after the lock is released.
    return {extension, "", nullptr};
}
