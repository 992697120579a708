#pragma once
// Palette sheets (8-bit images with their colour effects), the 16-bit boards
// they are drawn on, and the shared sine and cosine tables of an angle byte.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/platform/core/Bitmap.h"
#include "VORN_RT/resources/Resources.h"

class TNimbraSheet;
class TNimbraBoard;

// A sheet's 256 RGB565 colours. Writing through it (an entry or the data
// pointer) tells the sheet that the copy of its pixels in board format, which
// the board blits keep, is out of date.
class TSheetColorTable {
public:
    uint16_t& operator[](size_t i) {
        changed_ = true;
        return colors_[i];
    }
    const uint16_t& operator[](size_t i) const { return colors_[i]; }
    uint16_t* data() {
        changed_ = true;
        return colors_.data();
    }
    const uint16_t* data() const { return colors_.data(); }
    static constexpr size_t size() { return 256; }
    // Counts as a change only when some colour differs.
    void Assign(const std::array<uint16_t, 256>& colors) {
        if (colors == colors_) return;
        colors_ = colors;
        changed_ = true;
    }

private:
    friend class TNimbraSheet;
    std::array<uint16_t, 256> colors_{};
    bool changed_ = true;
};

// One tone and flash setting of a sheet. Every setter does nothing when all
// the values it is given are already held; otherwise it stores them and, with
// Update true, rebuilds the owning sheet's colour table.
class TNimbraColorControl {
public:
    explicit TNimbraColorControl(TNimbraSheet* sheet);

    void Reset(bool update);
    void SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, bool update);
    void SetFlash(int32_t flashRed, int32_t flashGreen, int32_t flashBlue, int32_t flashStrength, bool update);
    void SetAll(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t flashRed, int32_t flashGreen,
                int32_t flashBlue, int32_t flashStrength, bool update);

    TNimbraSheet* Sheet;  // not owned
    int32_t Red = 100;
    int32_t Green = 100;
    int32_t Blue = 100;
    int32_t Saturation = 100;
    int32_t FlashRed = 0;      // 0..31
    int32_t FlashGreen = 0;    // 0..31, doubled when applied
    int32_t FlashBlue = 0;     // 0..31
    int32_t FlashStrength = 0; // 0..32
};

class TNimbraSheet {
public:
    TNimbraSheet();
    TNimbraSheet(const TNimbraSheet&) = delete;
    TNimbraSheet& operator=(const TNimbraSheet&) = delete;

    // Unchanged size keeps the pixels; a new size takes a zero-filled buffer.
    void SetSize(int32_t width, int32_t height);
    // Every pixel, palette byte and colour-table entry to 0; the size stays.
    void Clear();
    void FreePixels();
    void UpdateColorTable();
    void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    void RotateHue(int32_t degrees);
    TRect GetBounds() const { return {0, 0, width_, height_}; }
    // Row Y without a range check. The writable forms count as a change of
    // the pixels: a blit after them converts the sheet anew.
    uint8_t* ScanLine(int32_t y) {
        pixelsChanged_ = true;
        return pixels_.data() + static_cast<int64_t>(y) * width_;
    }
    const uint8_t* ScanLine(int32_t y) const { return pixels_.data() + static_cast<int64_t>(y) * width_; }
    uint8_t* Pixels() {
        pixelsChanged_ = true;
        return pixels_.data();
    }
    const uint8_t* Pixels() const { return pixels_.data(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // Raises EInvalidGraphic "Inavlid image format" for anything but 8 bits per pixel.
    void LoadFromBitmap(const TBitmap& bitmap, TPoint origin);
    void LoadFromFileAt(const std::string& fileName, TPoint origin, bool raiseErrors);
    void LoadFromFile(const std::string& fileName, bool raiseErrors) { LoadFromFileAt(fileName, {0, 0}, raiseErrors); }
    // Built-in bitmap resources ("EXFONT") and XYZ resources ("LOGO1").
    void LoadFromResourceName(TResourceInstance instance, const std::string& name, bool raiseErrors);
    void LoadFromXyzResource(TResourceInstance instance, const std::string& name, bool raiseErrors);

    void FlipHorizontal();
    // No clipping: the rectangles must lie inside the sheet.
    bool RectsEqual(const TRect& a, const TRect& b) const;
    bool IsRectClear(const TRect& rect) const;
    bool IsRectSolid(const TRect& rect) const;
    void FillRect(const TRect& rect, uint8_t index);
    // Copies indexes only; index 0 of a transparent source is skipped.
    void Draw(int32_t x, int32_t y, const TNimbraSheet& source, const TRect& sourceRect);

    std::array<TPaletteEntry, 256> Palette{};
    TSheetColorTable ColorTable;
    bool Transparent = false;
    int32_t Opacity = 255;
    bool AutoSize = false;
    TNimbraColorControl ColorControl1;
    TNimbraColorControl ColorControl2;
    int32_t Brightness = 100;

    // The opacity of a transparency level (0 opaque to 7 most transparent):
    // 255 - 30 per level, in 64 bits and brought into the 32-bit range, so a
    // level far outside 0..7 draws invisible or opaque.
    static int32_t OpacityOfLevel(int32_t level);

private:
    friend class TNimbraBoard;
    // The pixels through the colour table, up to date at least inside the
    // area from (Left, Top) to (Right, Bottom), which lies inside the sheet.
    // They are converted in blocks of 16x16 as blits first read them after a
    // change, so a table that changes between every blit (animation cells,
    // each in its own tone) costs no more than reading through the table, and
    // a sheet drawn in part converts that part.
    const uint16_t* BoardColors(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // A tile or a quarter of one lies in a single block.
        if (!pixelsChanged_ && !ColorTable.changed_ && !colors_.empty() && left >> 4 == (right - 1) >> 4 &&
            top >> 4 == (bottom - 1) >> 4 &&
            blocks_[static_cast<size_t>(top >> 4) * ((width_ + 15) >> 4) + (left >> 4)] == generation_)
            return colors_.data();
        return UpdateColors(left, top, right, bottom);
    }
    const uint16_t* UpdateColors(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ConvertBlock(int32_t blockX, int32_t blockY);

    std::vector<uint8_t> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint16_t> colors_;   // pixels_ in board format where blocks_ says so
    std::vector<uint32_t> blocks_;   // per 16x16 block the generation it was converted in
    uint32_t generation_ = 1;        // counts the changes of pixels or table
    bool pixelsChanged_ = true;
};

// The board blits use the widest row code the processor runs; On false pins
// the baseline (tests compare the two). Returns whether the wide code is used.
bool UseWideBlitRows(bool on);

// A 16-bit RGB565 off-screen image. Every sheet blit hands the board's
// Brightness to the sheet before reading its colour table.
class TNimbraBoard {
public:
    TNimbraBoard();
    TNimbraBoard(const TNimbraBoard&) = delete;
    TNimbraBoard& operator=(const TNimbraBoard&) = delete;

    int32_t Width() const { return bitmap_.Width(); }
    int32_t Height() const { return bitmap_.Height(); }
    // An unchanged size only clears the board.
    void SetSize(int32_t width, int32_t height);
    void Clear();
    // Color is a platform colour value, shaded by the board's Brightness.
    void FillRect(const TRect& rect, TColor color);
    uint16_t* Bits() { return reinterpret_cast<uint16_t*>(bitmap_.ScanLine(0)); }
    const uint16_t* Bits() const { return reinterpret_cast<const uint16_t*>(bitmap_.ScanLine(0)); }
    uint16_t* ScanLine(int32_t y) {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(Bits()) + static_cast<int64_t>(y) * RowStride);
    }
    const uint16_t* ScanLine(int32_t y) const {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(Bits()) +
                                                 static_cast<int64_t>(y) * RowStride);
    }
    TCanvas& Canvas() { return canvas_; }
    TBitmap& Bitmap() { return bitmap_; }
    // Nearest-neighbour stretch of the whole board onto DestRect of a 16-bit canvas.
    void StretchToCanvas(TCanvas& canvas, const TRect& destRect) const;

    void CopyRect(int32_t x, int32_t y, const TNimbraBoard& source, const TRect& sourceRect);
    void DrawSheet(int32_t x, int32_t y, TNimbraSheet& sheet, const TRect& sourceRect);
    void StretchDrawSheet(const TRect& destRect, TNimbraSheet& sheet, const TRect& sourceRect);
    void DrawSheetZoomed(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                         int32_t halfWidth, int32_t halfHeight, double zoom);
    void DrawSheetRotated(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                          int32_t halfWidth, int32_t halfHeight, uint8_t angle, double zoom);
    void DrawSheetWaved(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                        int32_t halfWidth, int32_t halfHeight, int32_t amplitude, int32_t period, uint8_t phase,
                        double zoom);

    int32_t RowStride = 0;  // bytes from row y to row y + 1; 0 below two rows
    int32_t Brightness = 100;

private:
    TBitmap bitmap_;
    TCanvas canvas_{bitmap_};
};

extern const std::array<double, 256> SinTable;
extern const std::array<double, 256> CosTable;
inline double SinOf(uint8_t angle) { return SinTable[angle]; }
inline double CosOf(uint8_t angle) { return CosTable[angle]; }

// Fills Bitmap from a BMP, PNG or XYZ file, chosen by the first four bytes.
// Raises EInvalidGraphic "Invalid Bitmap Image." when nothing was read.
void LoadImageFile(TBitmap& bitmap, const std::string& fileName);
