#pragma once
// The platform bitmap: plain memory in one of a few pixel formats, rows stored
// top row first without gaps, plus a 256-entry palette for the 8-bit format.
// Image readers fill one; sheets and boards are built on it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/platform/core/Errors.h"

class TStream;

// A graphic that is not what it claims to be; the message says what was wrong.
class EInvalidGraphic : public EVornError {
public:
    explicit EInvalidGraphic(const std::string& message) : EVornError(message) {}
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// Left and top inclusive, right and bottom exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return static_cast<int32_t>(static_cast<uint32_t>(Right) - static_cast<uint32_t>(Left)); }
    int32_t Height() const { return static_cast<int32_t>(static_cast<uint32_t>(Bottom) - static_cast<uint32_t>(Top)); }
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(width)),
            static_cast<int32_t>(static_cast<uint32_t>(top) + static_cast<uint32_t>(height))};
}

// A colour value as the platform's drawing calls take it: red in the low byte,
// then green, then blue.
using TColor = uint32_t;
inline constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// Larger images than this are refused by every reader before anything is
// allocated: no game graphic comes near it, and a corrupt header must not ask
// for gigabytes.
constexpr int32_t kMaxBitmapSide = 16384;

enum class TPixelFormat { pfNone, pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

int BitsPerPixel(TPixelFormat format);

struct TPaletteEntry {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Flags = 0;  // read by nothing; kept for the layout of a palette entry
};

class TBitmap {
public:
    TBitmap() = default;
    virtual ~TBitmap() = default;

    // A new format or size drops the pixels and takes a zero-filled buffer.
    void SetPixelFormat(TPixelFormat format);
    // Raises EOutOfMemory for a size whose buffer cannot be held.
    void SetSize(int32_t width, int32_t height);
    void SetWidth(int32_t width) { SetSize(width, height_); }
    void SetHeight(int32_t height) { SetSize(width_, height); }

    TPixelFormat PixelFormat() const { return format_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    // Bytes from one row to the next: (Width x bits per pixel + 7) div 8.
    int64_t RowBytes() const { return rowBytes_; }
    uint8_t* ScanLine(int32_t y) { return pixels_.data() + y * rowBytes_; }
    const uint8_t* ScanLine(int32_t y) const { return pixels_.data() + y * rowBytes_; }

    // Entries the image did not give stay black; PaletteCount tells how many it gave.
    std::array<TPaletteEntry, 256> Palette{};
    int PaletteCount = 0;

    // The BMP reader: a file (starting "BM") or a device-independent bitmap
    // that starts with its info header, as bitmap resources are stored.
    virtual void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);

private:
    void Allocate();

    TPixelFormat format_ = TPixelFormat::pfNone;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t rowBytes_ = 0;
    std::vector<uint8_t> pixels_;
};

// The drawing surface of a bitmap: solid fills, converting the colour to the
// bitmap's format.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TBitmap& Bitmap() const { return bitmap_; }
    // Clipped to the bitmap; 16-bit bitmaps take the colour as RGB565.
    void FillRect(const TRect& rect, TColor color);

private:
    TBitmap& bitmap_;
};


// Picture file formats by extension (compared ignoring case), as the image
// units register their bitmap classes; "bmp" is the bitmap's own.
using TBitmapMaker = std::unique_ptr<TBitmap> (*)();
struct TPictureFormat {
    std::string Extension;
    std::string Description;
    TBitmapMaker Make;
};
void RegisterFileFormat(const std::string& extension, const std::string& description, TBitmapMaker make);
void UnregisterFileFormat(TBitmapMaker make);
// A copy of the format, or one with no Make when none is registered.
TPictureFormat FindFileFormat(const std::string& extension);
