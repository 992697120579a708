/*
 * Draws 8-bit indexed sheets onto a 16-bit RGB565 board. A sheet is filled from a bitmap file or a
 * resource, then its palette passes through UpdateColorTable together with two colour controls and
 * a brightness, which gives a table of 256 board colours. DrawSheet copies pixels already
 * converted through that table, kept in 16 by 16 blocks stamped with a generation, while the
 * stretched, rotated and waved draws look colours up as they go. The board hands its own
 * brightness to the sheet before it reads colours, so drawing can change the sheet. Rectangles are
 * cut to sheet and board first, which lets the inner loops write without testing board
 * coordinates.
 */
#include "VORN_RT/media/NimbraSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/media/NimbraXyz.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

// Splits a full turn into 256 steps, so that a uint8_t angle wraps round by itself. Entry 64 is a
// quarter turn, where the sine is 1.
template <typename F>
std::array<double, 256> MakeTable(F f) {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = f(i * std::numbers::pi / 128.0);
    return t;
}

// The result is narrowed to 32 bits, so both limits must themselves fit in int32_t.
int32_t ClampInt(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v)); }

// Double to integer without undefined behaviour for huge, infinite or NaN
// values: those land on the edge of the range (NaN on 0).
int64_t SafeInt64(double v) {
    if (std::isnan(v)) return 0;
    // Doubles up to this size still hold whole numbers exactly, and the distance to the 64-bit
    // limit leaves callers room to add and subtract results without overflow.
    constexpr double kLimit = 4503599627370496.0;  // 2^52
    if (v > kLimit) return static_cast<int64_t>(kLimit);
    if (v < -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}
int32_t SafeTrunc(double v) {
    return ClampInt(SafeInt64(std::trunc(v)), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
// Rounds by the current floating-point mode, which by default takes halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int32_t SafeRound(double v) {
    return ClampInt(SafeInt64(std::nearbyint(v)), std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max());
}

// One axis of the blit rule: a negative start moves the other start forward,
// and the length is cut at the limit. 64-bit so that no rectangle overflows.
inline __attribute__((always_inline)) void ClipAxis(int64_t& start, int64_t& other, int64_t& length, int64_t limit) {
    // With start -3 and length 16, the length drops to 13, the other start moves forward by 3 and
    // start becomes 0, so the remaining pixels still pair up as before.
    if (start < 0) {
        length += start;
        other -= start;
        start = 0;
    }
    // A start beyond the limit makes the length negative here, so callers must test for a length
    // of 0 or less before using the result.
    if (start + length > limit) length = limit - start;
}

// The clipped result of a blit: source corner, target corner and one common size. ClipBlit fills
// it only when it returns true.
struct TBlitArea {
    int32_t sx, sy, tx, ty, w, h;
};

// The blit rule shared by sheet-to-sheet, sheet-to-board and board-to-board
// copies; false when nothing is left to draw. Inlined so that the area stays
// in registers: a small tile blit is mostly this.
inline __attribute__((always_inline)) bool ClipBlit(int32_t x, int32_t y, const TRect& src, int32_t srcW,
                                                    int32_t srcH, int32_t dstW, int32_t dstH, TBlitArea& out) {
    // Most blits lie wholly inside the sheet and the board (tested in this
    // order, nothing overflows).
    if (src.Left >= 0 && src.Top >= 0 && src.Left < src.Right && src.Top < src.Bottom && src.Right <= srcW &&
        src.Bottom <= srcH && x >= 0 && y >= 0 && x <= dstW - (src.Right - src.Left) &&
        y <= dstH - (src.Bottom - src.Top)) {
        out = {src.Left, src.Top, x, y, src.Right - src.Left, src.Bottom - src.Top};
        return true;
    }
    // The slow path, for rectangles that stick out or are empty or reversed. The values stay
    // 64-bit until clipping is done, since Right - Left can exceed 32 bits.
    int64_t sx = src.Left, sy = src.Top, tx = x, ty = y;
    int64_t w = static_cast<int64_t>(src.Right) - src.Left, h = static_cast<int64_t>(src.Bottom) - src.Top;
    // The sheet is clipped first because that can move the target start, which the board clip then
    // has to see. The board clip moves the sheet start forward and shortens the length by the same
    // amount, so the area cannot leave the sheet again. For x = -5 and a 16-pixel source at 0,
    // this ends with sx 5, tx 0 and w 11.
    ClipAxis(sx, tx, w, srcW);
    ClipAxis(sy, ty, h, srcH);
    ClipAxis(tx, sx, w, dstW);
    ClipAxis(ty, sy, h, dstH);
    if (w <= 0 || h <= 0) return false;
    // Narrowing loses nothing here: with a positive size left, the starts and lengths lie within
    // the sheet and the board, whose sizes are 32-bit.
    out = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(tx), static_cast<int32_t>(ty),
           static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return true;
}

// A * B div C without overflow for any 64-bit A, B and a C above 0.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    // The quotient is cut towards zero, so -3 * 1 / 2 gives -1. The product is formed in 128 bits,
    // and only the final result is held to the 64-bit range.
    const __int128 r = static_cast<__int128>(a) * b / c;
    return static_cast<int64_t>(std::clamp<__int128>(r, INT64_MIN, INT64_MAX));
}

// Rectangles that do not meet give a result with Right below Left or Bottom below Top, so callers
// check for a width or height of 0 or less.
TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return r;
}

// RGB565 channels spread into 16-bit lanes of one 64-bit value, so that a
// blend of all three is two multiplications.
inline uint64_t Spread(uint16_t c) {
    // Red lands at bit 32, green at bit 16 and blue at bit 0. The gaps take the 8 or so extra bits
    // a weight adds, so no channel carries into the next.
    return (static_cast<uint64_t>(c & 0xF800) << 21) | (static_cast<uint64_t>(c & 0x07E0) << 11) | (c & 0x1F);
}
// Takes the channels back after weighting, when they stand 8 bits higher than Spread left them.
// The shifts therefore divide by 256 and move into place at once: red goes from bit 40 to bit 11.
inline uint16_t Pack(uint64_t v) {
    return static_cast<uint16_t>(((v >> 29) & 0xF800) | ((v >> 19) & 0x07E0) | ((v >> 8) & 0x1F));
}
// The weights add up to 257 and not 256, so blending a colour with itself returns it unchanged
// after the division by 256. The largest sum, 63 * 257 = 16191, still shifts down to 63. With a =
// 1, which is opacity 0, the source adds less than one step and the target stays as it was.
inline uint16_t Blend(uint16_t source, uint16_t target, uint32_t a) {
    return Pack(Spread(source) * a + Spread(target) * (257 - a));
}

// ---------------------------------------------------------------- row code
//
// The plain blit works on whole rows of colours already in board format, a
// vector of N pixels at a time: a copy, a select that keeps the target where
// the source index is 0, and a per-channel blend, each giving exactly what
// the one-pixel rule gives. The code is written once over the compiler's
// generic vectors and compiled twice, for the 128-bit baseline and for AVX2,
// which is chosen at run time. Loads and stores go through memcpy, so that no
// typed pointer is ever unaligned.

#define VORN_ROW_INLINE inline __attribute__((always_inline))

// Vector types for N pixels. Indexes has lanes half as wide as Pixels, so a test on the indexes
// must be widened to Mask before it can select between colours.
template <int N>
struct TLanes {
    typedef uint16_t Pixels __attribute__((vector_size(2 * N)));
    typedef int16_t Mask __attribute__((vector_size(2 * N)));
    typedef uint8_t Indexes __attribute__((vector_size(N)));
};

// What one call of the row code needs. Colours and indexes share a stride because both arrays are
// laid out like the sheet, while the target steps in bytes as the bitmap rows do. The weight is
// read only by the blending versions; an opaque draw passes 256 and it is ignored.
struct TBlitRows {
    const uint16_t* colors;  // converted pixels of the first row
    const uint8_t* indexes;  // source indexes of the first row
    int64_t sourceStride;    // pixels from one source row to the next
    uint16_t* target;
    int64_t targetStride;    // bytes from one target row to the next
    int32_t w, h;
    uint32_t a;              // blend weight of the source, 1..255
};

// N pixels from Colors (with Indexes and Target) into S.
template <int N, bool Key, bool Mix>
VORN_ROW_INLINE void RowChunk(const uint16_t* colors, const uint8_t* indexes, const uint16_t* target, uint16_t a,
                              uint16_t b, typename TLanes<N>::Pixels& s) {
    using L = TLanes<N>;
    typename L::Pixels t;
    __builtin_memcpy(&s, colors, sizeof s);
    // The target is loaded only when the result depends on it. A plain opaque copy never reads the
    // board.
    if constexpr (Key || Mix) __builtin_memcpy(&t, target, sizeof t);
    // The same sum as Blend, done per channel inside 16-bit lanes. The largest value, 63 * 257 =
    // 16191, fits a lane, so nothing wraps before the shift by 8.
    if constexpr (Mix)
        s = ((((s >> 11) * a + (t >> 11) * b) >> 8) << 11) | (((((s >> 5) & 63) * a + ((t >> 5) & 63) * b) >> 8) << 5) |
            (((s & 31) * a + (t & 31) * b) >> 8);
    if constexpr (Key) {
        typename L::Indexes i;
        __builtin_memcpy(&i, indexes, sizeof i);
        // The comparison gives -1 or 0 for each byte, and the conversion extends the sign, so a
        // lane becomes all ones where the index is 0. The next line keeps the target in those
        // lanes and takes the new colour in the others.
        const typename L::Mask keep = __builtin_convertvector(i == 0, typename L::Mask);
        s = (typename L::Pixels)((keep & (typename L::Mask)t) | (~keep & (typename L::Mask)s));
    }
}

// One row of W pixels. Each pixel depends only on its own source and target,
// so a row that is not a multiple of N ends with a chunk that overlaps the one
// before; it is worked out before anything is stored and stored last.
template <int N, bool Key, bool Mix>
VORN_ROW_INLINE void Row(const uint16_t* colors, const uint8_t* indexes, uint16_t* target, int32_t w, uint32_t a) {
    // A row shorter than one vector falls back to half the width, down to 8 pixels, and below that
    // to single pixels. Twelve pixels under N = 16 are handled by the 8-pixel version as two
    // overlapping chunks.
    if (w < N) {
        if constexpr (N > 8) {
            Row<N / 2, Key, Mix>(colors, indexes, target, w, a);
        } else {
            // Must give the same result as RowChunk for each pixel, since it depends only on the
            // width which of the two draws it.
            for (int32_t j = 0; j < w; ++j)
                if (!Key || indexes[j] != 0) target[j] = Mix ? Blend(colors[j], target[j], a) : colors[j];
        }
        return;
    }
    if constexpr (!Key && !Mix) {
        // Longer plain copies go to memcpy; this starts at 32 pixels for N = 8 and 64 for N = 16.
        // It is limited to the version with neither key nor blend because the others depend on the
        // target.
        if (w >= 4 * N) {
            std::memcpy(target, colors, static_cast<size_t>(w) * 2);
            return;
        }
    }
    const uint16_t wa = static_cast<uint16_t>(a), wb = static_cast<uint16_t>(257 - a);
    typename TLanes<N>::Pixels last, v;
    // Start of the final chunk. For w = 20 and N = 8 this is 12: the loop stores chunks at 0 and
    // 8, then the last one covers 12 to 19.
    const int32_t end = w - N;
    // This has to run before the loop. Pixels 12 to 15 in that example are stored twice, and if
    // the last chunk were read after the loop, a blend would be applied to them twice.
    RowChunk<N, Key, Mix>(colors + end, indexes + end, target + end, wa, wb, last);
    for (int32_t j = 0; j < end; j += N) {
        RowChunk<N, Key, Mix>(colors + j, indexes + j, target + j, wa, wb, v);
        __builtin_memcpy(target + j, &v, sizeof v);
    }
    __builtin_memcpy(target + end, &last, sizeof last);
}

// The target is walked through a byte pointer because its stride is in bytes, while the two source
// pointers step in pixels.
template <int N, bool Key, bool Mix>
VORN_ROW_INLINE void RowsOfWidth(const TBlitRows& r, int32_t w) {
    const uint16_t* colors = r.colors;
    const uint8_t* indexes = r.indexes;
    auto* target = reinterpret_cast<uint8_t*>(r.target);
    for (int32_t i = 0; i < r.h; ++i, colors += r.sourceStride, indexes += r.sourceStride, target += r.targetStride)
        Row<N, Key, Mix>(colors, indexes, reinterpret_cast<uint16_t*>(target), w, r.a);
}

// Once a constant width is inlined, the width tests in Row are settled at compile time. A 16-pixel
// tile row under N = 16 has end = 0, so it shrinks to a single chunk with no loop.
template <int N, bool Key, bool Mix>
VORN_ROW_INLINE void Rows(const TBlitRows& rows) {
    // Held by value: the stores into the board cannot alias the fields.
    const TBlitRows r = rows;
    // Tiles and their quarters get rows of a width known to the compiler.
    if (r.w == 16)
        RowsOfWidth<N, Key, Mix>(r, 16);
    else if (r.w == 8)
        RowsOfWidth<N, Key, Mix>(r, 8);
    else
        RowsOfWidth<N, Key, Mix>(r, r.w);
}

using TRowsCode = void (*)(const TBlitRows&);

// Eight 16-bit pixels fill one 128-bit vector.
template <bool Key, bool Mix>
void BaselineRows(const TBlitRows& r) {
    Rows<8, Key, Mix>(r);
}

// Indexed by Key + 2 * Mix.
constexpr TRowsCode kBaselineRows[4] = {BaselineRows<false, false>, BaselineRows<true, false>,
                                        BaselineRows<false, true>, BaselineRows<true, true>};

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels fill one 256-bit vector. The row helpers are forced inline so that they are
// compiled with AVX2 inside this function. It may run only where HasWideRows is true, as the
// processor would otherwise meet instructions it does not know.
template <bool Key, bool Mix>
__attribute__((target("avx2"))) void WideRows(const TBlitRows& r) {
    Rows<16, Key, Mix>(r);
}
constexpr TRowsCode kWideRows[4] = {WideRows<false, false>, WideRows<true, false>, WideRows<false, true>,
                                    WideRows<true, true>};

bool HasWideRows() {
    // Needed because gRows is set during static initialisation, when the compiler's processor data
    // may not have been filled in yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
// On other processors both names mean the same table, so UseWideBlitRows reports false there
// whatever it is asked.
constexpr const TRowsCode* kWideRows = kBaselineRows;
bool HasWideRows() { return false; }
#endif

// The row code DrawSheet uses, picked once at start-up. It is a plain variable, so change it
// through UseWideBlitRows only while no other thread is drawing.
const TRowsCode* gRows = HasWideRows() ? kWideRows : kBaselineRows;

#undef VORN_ROW_INLINE

// The common pixel rule, chosen once per call: Opaque writes the table colour,
// otherwise the colour is blended with weight A = opacity + 1.
struct TPixelRule {
    // Points into the sheet's own colour table, so a rule must not outlive the sheet it was made
    // from.
    const uint16_t* table;
    bool transparent;
    bool opaque;
    uint32_t a;
    inline void Put(uint16_t* target, uint8_t index) const {
        // Index 0 is skipped before the table is consulted, so the colour held in entry 0 does not
        // matter for a transparent sheet.
        if (transparent && index == 0) return;
        *target = opaque ? table[index] : Blend(table[index], *target, a);
    }
};

// Narrows [First, Last) to the steps K with Lo <= Start + K * Step < Hi,
// exactly. Start and Step come through SafeInt64 (at most 2^52 either way)
// and Lo, Hi are 16.16 coordinates of a sheet, so every difference fits.
void KeepSteps(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    // Rounds down for negative values too, where plain division would round towards zero: -7 by 4
    // gives -2. The negated calls below use this to round up.
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };  // b > 0
    int64_t from, to;  // inclusive
    // With start 10, step 4 and the range 20 to 31, from is 3 (value 22) and to is 5 (value 30),
    // so steps 3, 4 and 5 remain.
    if (step > 0) {
        from = -floorDiv(start - lo, step);
        to = floorDiv(hi - 1 - start, step);
    } else if (step < 0) {
        // A falling sequence meets the upper limit first, so the two limits trade places. With
        // start 30, step -4 and the range 20 to 25, only step 2 (value 22) remains.
        from = -floorDiv(hi - 1 - start, -step);
        to = floorDiv(start - lo, -step);
    } else {
        // With a step of 0 the value never changes, so the whole run is kept or the whole run is
        // dropped.
        if (start < lo || start >= hi) last = first;
        return;
    }
    // Clamping to the range passed in means that a call can only shrink it, so calls for two axes
    // can follow one another. It needs first <= last on entry and keeps that true, with an empty
    // result as first == last.
    first = std::clamp(from, first, last);
    last = std::clamp(to + 1, first, last);
}

// One row of a turned sheet: N steps from source point (U, V) in 16.16,
// every one inside the sheet.
template <bool Key, bool Mix>
void TurnedRow(uint16_t* target, const uint8_t* pixels, int64_t pitch, int64_t u, int64_t v, int64_t du, int64_t dv,
               int64_t n, const uint16_t* table, uint32_t a) {
    for (int64_t k = 0; k < n; ++k, u += du, v += dv) {
        // U and V carry 16 fraction bits, so 0x28000 stands for 2.5 and reads column 2. There is
        // no bounds test here because DrawSheetRotated has already cut the run with KeepSteps.
        const uint8_t index = pixels[(v >> 16) * pitch + (u >> 16)];
        if (Key && index == 0) continue;
        target[k] = Mix ? Blend(table[index], target[k], a) : table[index];
    }
}
using TTurnedRow = void (*)(uint16_t*, const uint8_t*, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                            const uint16_t*, uint32_t);
// Ordered as Key + 2 * Mix, like the tables of the plain blit.
constexpr TTurnedRow kTurnedRows[4] = {TurnedRow<false, false>, TurnedRow<true, false>, TurnedRow<false, true>,
                                       TurnedRow<true, true>};

// Opacity is clamped here because the sheet field may hold any number. 255 counts as opaque and
// skips blending; 0 gives weight 1, which leaves the target unchanged.
TPixelRule RuleOf(const TNimbraSheet& sheet) {
    const int32_t opacity = std::clamp(sheet.Opacity, 0, 255);
    return {sheet.ColorTable.data(), sheet.Transparent, opacity >= 255, static_cast<uint32_t>(opacity + 1)};
}

// Brightness is baked into the colour table, so a new value means a rebuild, and an equal one
// costs only the comparison. A sheet drawn in turn on boards of different brightness is rebuilt at
// each change.
void HandOverBrightness(TNimbraSheet& sheet, int32_t brightness) {
    if (sheet.Brightness != brightness) {
        sheet.Brightness = brightness;
        sheet.UpdateColorTable();
    }
}

}  // namespace

// Returns whether the wide code is really in use, which stays false when it was asked for but the
// processor has no AVX2.
bool UseWideBlitRows(bool on) {
    gRows = on && HasWideRows() ? kWideRows : kBaselineRows;
    return gRows != kBaselineRows;
}

// Filled during static initialisation, so static objects in other source files cannot count on
// these tables being ready.
const std::array<double, 256> SinTable = MakeTable([](double x) { return std::sin(x); });
const std::array<double, 256> CosTable = MakeTable([](double x) { return std::cos(x); });

// ---------------------------------------------------------------- colour control

TNimbraColorControl::TNimbraColorControl(TNimbraSheet* sheet) : Sheet(sheet) {}

// 100 is the neutral value for the tones and the saturation, and strength 0 switches the flash
// off, so the control then leaves colours as they are.
void TNimbraColorControl::Reset(bool update) { SetAll(100, 100, 100, 100, 0, 0, 0, 0, update); }

// Passes the current flash back in, so that only the tone half changes.
void TNimbraColorControl::SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, bool update) {
    SetAll(red, green, blue, saturation, FlashRed, FlashGreen, FlashBlue, FlashStrength, update);
}

// The counterpart of SetTone: it keeps the tones and the saturation and replaces the flash.
void TNimbraColorControl::SetFlash(int32_t flashRed, int32_t flashGreen, int32_t flashBlue, int32_t flashStrength,
                                   bool update) {
    SetAll(Red, Green, Blue, Saturation, flashRed, flashGreen, flashBlue, flashStrength, update);
}

// Compares first, so setting the same values again costs no table rebuild. After a change made
// with update false, call UpdateColorTable directly: repeating the same values with update true
// returns before the rebuild.
void TNimbraColorControl::SetAll(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t flashRed,
                                 int32_t flashGreen, int32_t flashBlue, int32_t flashStrength, bool update) {
    if (red == Red && green == Green && blue == Blue && saturation == Saturation && flashRed == FlashRed &&
        flashGreen == FlashGreen && flashBlue == FlashBlue && flashStrength == FlashStrength)
        return;
    Red = red;
    Green = green;
    Blue = blue;
    Saturation = saturation;
    FlashRed = flashRed;
    FlashGreen = flashGreen;
    FlashBlue = flashBlue;
    FlashStrength = flashStrength;
    // A control may exist without a sheet, in which case it only stores its values.
    if (update && Sheet) Sheet->UpdateColorTable();
}

// ---------------------------------------------------------------- sheet

TNimbraSheet::TNimbraSheet() : ColorControl1(this), ColorControl2(this) {}

// Negative sizes count as 0. An unchanged size returns at once and keeps the pixels, while a new
// size gives a sheet filled with index 0.
void TNimbraSheet::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    // The old pixels go before the new ones are allocated, so both are not held at once. This also
    // sets the size to 0 by 0, which is what remains if the allocation fails.
    FreePixels();
    try {
        pixels_.assign(static_cast<size_t>(static_cast<int64_t>(width) * height), 0);
        pixelsChanged_ = true;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
    // Stored only after the allocation has succeeded, so the size never promises more pixels than
    // there are.
    width_ = width;
    height_ = height;
}

// Keeps the size and blanks the pixels, the palette and the colours. The table is assigned
// directly and not through UpdateColorTable, so the colour controls and the brightness play no
// part in it.
void TNimbraSheet::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    pixelsChanged_ = true;
    Palette = {};
    ColorTable.Assign({});
}

void TNimbraSheet::FreePixels() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    // An empty colors_ tells UpdateColors to allocate it and blocks_ afresh. The two must be
    // dropped together with the pixels, or they would keep the layout of the old size.
    colors_.clear();
    colors_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    pixelsChanged_ = true;
    width_ = height_ = 0;
}

// An index outside 0..255 is ignored. The colour table is not rebuilt, so many entries can be set
// at the cost of a single UpdateColorTable call afterwards.
void TNimbraSheet::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index > 255) return;
    Palette[index].Red = red;
    Palette[index].Green = green;
    Palette[index].Blue = blue;
}

// Turns the palette into board colours in a fixed order: saturation, tone, the flash of each
// control, then brightness. The order shows in the result, since a flash is not toned but is
// darkened by the brightness.
void TNimbraSheet::UpdateColorTable() {
    const TNimbraColorControl& c1 = ColorControl1;
    const TNimbraColorControl& c2 = ColorControl2;
    // 64-bit sums: event values may be anything a 32-bit parameter holds.
    auto pct = [](int64_t a, int64_t b) { return static_cast<int64_t>(ClampInt(a + b - 100, 0, 200)); };
    const int64_t pr = pct(c1.Red, c2.Red), pg = pct(c1.Green, c2.Green), pb = pct(c1.Blue, c2.Blue);
    const int64_t ps = pct(c1.Saturation, c2.Saturation);
    const int64_t bright = Brightness;
    // Built aside so that a rebuild to the same colours keeps the converted pixels.
    std::array<uint16_t, 256> table;
    for (int i = 0; i < 256; ++i) {
        // The palette is cut to 5, 6 and 5 bits before the arithmetic, so the rest of the loop
        // works on 0..31 for red and blue and 0..63 for green.
        int64_t r = Palette[i].Red >> 3, g = Palette[i].Green >> 2, b = Palette[i].Blue >> 3;
        // Green already has twice the scale of the others, so the weights amount to 3, 6 and 1
        // tenths. The grey is on the 5-bit scale: white gives (93 + 189 + 31) / 10 = 31. That is
        // why green uses 2 * grey below.
        const int64_t grey = (3 * r + 3 * g + b) / 10;
        // Slides from the colour towards grey; at 0 only the grey is left.
        if (ps < 100) {
            r = ((100 - ps) * grey + ps * r) / 100;
            g = ((100 - ps) * 2 * grey + ps * g) / 100;
            b = ((100 - ps) * grey + ps * b) / 100;
        } else if (ps > 100) {
            // Pushes the channel away from grey, reaching 3 * r - 2 * grey at 200. With r = 20 and
            // grey = 10, a saturation of 150 gives 30, while 200 gives 40 and is held at 31.
            r = std::clamp<int64_t>(((200 - ps) * r + (ps - 100) * (3 * r - 2 * grey)) / 100, 0, 31);
            g = std::clamp<int64_t>(((200 - ps) * g + (ps - 100) * (3 * g - 4 * grey)) / 100, 0, 63);
            b = std::clamp<int64_t>(((200 - ps) * b + (ps - 100) * (3 * b - 2 * grey)) / 100, 0, 31);
        }
        // Below 100 the channel is scaled towards 0, above 100 it moves towards its maximum. For v
        // = 11 and max = 31, 50 gives 5 and 150 gives 21.
        auto tone = [](int64_t v, int64_t p, int64_t max) {
            if (p > 100) return v + (max - v) * (p - 100) / 100;
            if (p < 100) return v * p / 100;
            return v;
        };
        r = tone(r, pr, 31);
        g = tone(g, pg, 63);
        b = tone(b, pb, 31);
        // The flash of the second control is laid over the result of the first, so swapping them
        // changes the colour when both are active.
        for (const TNimbraColorControl* c : {&c1, &c2}) {
            // Strength counts in 32nds, and 32 replaces the colour entirely. Flash channels are on
            // the 0..31 scale, hence the doubling for green. With strength 16, FlashRed 31 and r =
            // 10, red becomes 656 >> 5 = 20.
            const int64_t s = std::clamp<int64_t>(c->FlashStrength, 0, 32);
            if (s > 0) {
                r = (s * c->FlashRed + (32 - s) * r) >> 5;
                g = (s * 2 * static_cast<int64_t>(c->FlashGreen) + (32 - s) * g) >> 5;
                b = (s * c->FlashBlue + (32 - s) * b) >> 5;
            }
        }
        // Brightness comes last, so it dims or whitens the flash as well. 0 gives black, 100
        // changes nothing and 200 gives white.
        if (bright < 100) {
            r = r * bright / 100;
            g = g * bright / 100;
            b = b * bright / 100;
        } else if (bright > 100) {
            r = r + (bright - 100) * (31 - r) / 100;
            g = g + (bright - 100) * (63 - g) / 100;
            b = b + (bright - 100) * (31 - b) / 100;
        }
        // Each channel is held to its own bits, so that no out-of-range
        // setting spills into the neighbouring channel.
        r = std::clamp<int64_t>(r, 0, 31);
        g = std::clamp<int64_t>(g, 0, 63);
        b = std::clamp<int64_t>(b, 0, 31);
        table[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
    ColorTable.Assign(table);
}

// Makes sure the given part of the sheet is converted and returns the array for the whole sheet.
// Only blocks the rectangle touches are brought up to date, so reading outside it may show old
// colours. The rectangle must not be empty and must lie inside the sheet; right and bottom are
// exclusive.
const uint16_t* TNimbraSheet::UpdateColors(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Blocks per row, rounded up so that a partial block at the edge counts: a width of 17 needs
    // 2.
    const int32_t across = (width_ + 15) >> 4;
    if (colors_.empty()) {
        try {
            colors_.assign(pixels_.size(), 0);
            blocks_.assign(static_cast<size_t>(across) * ((height_ + 15) >> 4), 0);
        } catch (const std::bad_alloc&) {
            // If blocks_ could not be allocated, colors_ is emptied again, so the next call
            // retries both and does not go on without the stamps.
            colors_.clear();
            throw EOutOfMemory();
        }
    }
    // Raising the generation makes every block out of date at once without touching blocks_.
    // Blocks are then converted one by one as draws reach them.
    if (pixelsChanged_ || ColorTable.changed_) {
        pixelsChanged_ = ColorTable.changed_ = false;
        // Stamp 0 means never converted, so the counter must not rest on 0 after it wraps. The
        // stamps are wiped as well, because an old one could match a reused number.
        if (++generation_ == 0) {
            std::fill(blocks_.begin(), blocks_.end(), 0);
            generation_ = 1;
        }
    }
    // The last pixel is right - 1 and bottom - 1. Columns 10 to 17 end at pixel 16 and so touch
    // blocks 0 and 1.
    for (int32_t by = top >> 4; by <= (bottom - 1) >> 4; ++by)
        for (int32_t bx = left >> 4; bx <= (right - 1) >> 4; ++bx) {
            uint32_t& block = blocks_[static_cast<size_t>(by) * across + bx];
            if (block != generation_) {
                ConvertBlock(bx, by);
                block = generation_;
            }
        }
    return colors_.data();
}

void TNimbraSheet::ConvertBlock(int32_t blockX, int32_t blockY) {
    const uint16_t* table = std::as_const(ColorTable).data();
    // Cut at the sheet's edge: in a sheet 40 pixels wide, block 2 covers columns 32 to 39. Without
    // this, the loop would run on into the next row.
    const int32_t x0 = blockX * 16, x1 = std::min(x0 + 16, width_);
    const int32_t y0 = blockY * 16, y1 = std::min(y0 + 16, height_);
    for (int32_t y = y0; y < y1; ++y) {
        const size_t row = static_cast<size_t>(y) * width_;
        for (int32_t x = x0; x < x1; ++x) colors_[row + x] = table[pixels_[row + x]];
    }
}

// Turns the palette itself, so repeated calls add up and the previous colours are not kept. The
// table is rebuilt even for 0 degrees.
void TNimbraSheet::RotateHue(int32_t degrees) {
    if (degrees != 0) {
        // Starts at 1, so entry 0, the index that transparent sheets skip, keeps its colour.
        for (int i = 1; i < 256; ++i) {
            TPaletteEntry& e = Palette[i];
            const int R = e.Red, G = e.Green, B = e.Blue;
            const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
            const int value = mx;
            // Black is handled apart, to avoid dividing by 0. For (200, 100, 50) the saturation is
            // 150 * 255 / 200 = 191.
            const int saturation = mx == 0 ? 0 : (mx - mn) * 255 / mx;
            double hue = 0;
            if (saturation != 0) {
                const double delta = mx - mn;
                // The largest channel picks the third of the colour circle, and the difference of
                // the other two gives the place within it. (200, 100, 50) gives 60 * 50 / 150 = 20
                // degrees.
                if (R == mx) hue = 60.0 * ((G - B) / delta);
                else if (G == mx) hue = 60.0 * (2.0 + (B - R) / delta);
                else hue = 60.0 * (4.0 + (R - G) / delta);
                // Reds that lean towards blue come out negative: (200, 50, 100) gives -20, which
                // becomes 340.
                if (hue < 0) hue += 360.0;
            }
            int64_t h = SafeInt64(std::nearbyint(hue + static_cast<double>(degrees))) % 360;
            if (h < 0) h += 360;  // negative turns count backwards
            double r, g, b;
            // A grey has no hue, so turning it returns the same value in the three channels.
            if (saturation == 0) {
                r = g = b = value;
            } else {
                const double c = saturation * value / 255.0;
                // The sector of 60 degrees, 0 to 5, as h is below 360 by now. Pure red turned by
                // 120 gives k = 2 and f = 0, so only green is full.
                const int k = static_cast<int>(h / 60);
                const double f = h / 60.0 - k;
                const double m = std::nearbyint(f * c);
                const double low = value - c;
                switch (k) {
                case 0: r = value; g = low + m; b = low; break;
                case 1: r = value - m; g = value; b = low; break;
                case 2: r = low; g = value; b = low + m; break;
                case 3: r = low; g = value - m; b = value; break;
                case 4: r = low + m; g = low; b = value; break;
                default: r = value; g = low; b = value - m; break;
                }
            }
            auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
            e = {channel(r), channel(g), channel(b), 0};
        }
    }
    UpdateColorTable();
}

// Copies indexes and palette from an 8-bit bitmap, with origin as the bitmap point that lands at
// the sheet's top left. With AutoSize, the sheet takes the size of the whole bitmap, whatever the
// origin is.
void TNimbraSheet::LoadFromBitmap(const TBitmap& bitmap, TPoint origin) {
    if (bitmap.PixelFormat() != TPixelFormat::pf8bit) throw EInvalidGraphic("Inavlid image format");
    if (AutoSize) SetSize(bitmap.Width(), bitmap.Height());
    // Origins come from game data: rows and columns outside the bitmap are
    // left as they are instead of being read.
    const int64_t rows = std::min<int64_t>(static_cast<int64_t>(bitmap.Height()) - origin.Y, height_);
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(bitmap.Width()) - origin.X, width_);
    // A negative origin leaves the first sheet rows alone: with Y at -4, bitmap row 0 goes to
    // sheet row 4.
    const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(origin.Y));
    const int64_t firstCol = std::max<int64_t>(0, -static_cast<int64_t>(origin.X));
    // Keeps the byte count of the copy below positive; a negative one would turn into a huge
    // size_t.
    if (count > firstCol) {
        for (int64_t i = firstRow; i < rows; ++i) {
            const uint8_t* src = bitmap.ScanLine(static_cast<int32_t>(origin.Y + i)) + origin.X + firstCol;
            std::memcpy(ScanLine(static_cast<int32_t>(i)) + firstCol, src, static_cast<size_t>(count - firstCol));
        }
    }
    // A bitmap with fewer than 256 colours replaces only its own entries, and the others keep what
    // the sheet had.
    for (int i = 0; i < bitmap.PaletteCount && i < 256; ++i) Palette[i] = bitmap.Palette[i];
    UpdateColorTable();
}

// An empty name leaves the sheet cleared and is not an error. With raiseErrors false, an
// EVornError shows only as a blank sheet.
void TNimbraSheet::LoadFromFileAt(const std::string& fileName, TPoint origin, bool raiseErrors) {
    Clear();
    if (fileName.empty()) return;
    try {
        TBitmap bitmap;
        LoadImageFile(bitmap, fileName);
        LoadFromBitmap(bitmap, origin);
    } catch (const EVornError&) {
        // The second Clear drops whatever the interrupted load had already written.
        Clear();
        if (raiseErrors) throw;
    }
}

namespace {

// Turns a resource that is not found into an EVornError, so that a missing resource and a
// malformed one end in the same catch of the callers.
const std::vector<uint8_t>& ResourceOrRaise(TResourceInstance instance, const std::string& name,
                                            const std::string& type) {
    const std::vector<uint8_t>* bytes = FindResource(instance, name, type);
    if (!bytes) throw EVornError("Resource " + name + " not found");
    return *bytes;
}

}  // namespace

// Follows LoadFromFileAt: clear first, load, and clear again on an EVornError before it is passed
// on or swallowed.
void TNimbraSheet::LoadFromResourceName(TResourceInstance instance, const std::string& name, bool raiseErrors) {
    Clear();
    try {
        const std::vector<uint8_t>& bytes = ResourceOrRaise(instance, name, RT_BITMAP);
        TMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        LoadFromBitmap(bitmap, {0, 0});
    } catch (const EVornError&) {
        Clear();
        if (raiseErrors) throw;
    }
}

// Like LoadFromResourceName, but looks under the type "XYZ" and reads the bytes with ReadXyz.
void TNimbraSheet::LoadFromXyzResource(TResourceInstance instance, const std::string& name, bool raiseErrors) {
    Clear();
    try {
        const std::vector<uint8_t>& bytes = ResourceOrRaise(instance, name, "XYZ");
        TMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        TBitmap bitmap;
        ReadXyz(bitmap, stream);
        LoadFromBitmap(bitmap, {0, 0});
    } catch (const EVornError&) {
        Clear();
        if (raiseErrors) throw;
    }
}

// Mirrors the whole sheet and not each picture in it. In a sheet 64 pixels wide, a tile at columns
// 0 to 15 ends up at 48 to 63.
void TNimbraSheet::FlipHorizontal() {
    for (int32_t y = 0; y < height_; ++y) std::reverse(ScanLine(y), ScanLine(y) + width_);
}

namespace {

// Rectangle tests read only pixels inside the sheet; a pixel outside counts
// as index 0.
uint8_t PixelOrZero(const TNimbraSheet& s, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return 0;
    return s.ScanLine(static_cast<int32_t>(y))[x];
}

template <typename F>
bool AllPixels(const TNimbraSheet& s, const TRect& r, F test) {
    // An empty rectangle never enters the loops and passes any test, so it counts as both clear
    // and solid.
    for (int64_t y = r.Top; y < r.Bottom; ++y)
        for (int64_t x = r.Left; x < r.Right; ++x)
            if (!test(PixelOrZero(s, x, y))) return false;
    return true;
}

// Says nothing about empty or reversed rectangles; RectsEqual has dealt with those before it asks.
bool Inside(const TNimbraSheet& s, const TRect& r) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= s.Width() && r.Bottom <= s.Height();
}

}  // namespace

bool TNimbraSheet::RectsEqual(const TRect& a, const TRect& b) const {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    // Two empty rectangles of the same size are equal, wherever they lie.
    if (a.Height() <= 0 || a.Width() <= 0) return true;
    // With both rectangles inside the sheet, whole rows can be compared in memory. Otherwise the
    // loop below goes pixel by pixel, and a part outside equals index 0 inside.
    if (Inside(*this, a) && Inside(*this, b)) {
        for (int32_t i = 0; i < a.Height(); ++i)
            if (std::memcmp(ScanLine(a.Top + i) + a.Left, ScanLine(b.Top + i) + b.Left, a.Width()) != 0) return false;
        return true;
    }
    for (int64_t i = 0; i < a.Height(); ++i)
        for (int64_t j = 0; j < a.Width(); ++j)
            if (PixelOrZero(*this, a.Left + j, a.Top + i) != PixelOrZero(*this, b.Left + j, b.Top + i)) return false;
    return true;
}

// Parts of the rectangle outside the sheet count as clear.
bool TNimbraSheet::IsRectClear(const TRect& rect) const {
    return AllPixels(*this, rect, [](uint8_t p) { return p == 0; });
}

// A rectangle that reaches outside the sheet is never solid, because pixels there count as 0.
bool TNimbraSheet::IsRectSolid(const TRect& rect) const {
    return AllPixels(*this, rect, [](uint8_t p) { return p != 0; });
}

void TNimbraSheet::FillRect(const TRect& rect, uint8_t index) {
    int64_t x = rect.Left, y = rect.Top;
    int64_t w = static_cast<int64_t>(rect.Right) - rect.Left, h = static_cast<int64_t>(rect.Bottom) - rect.Top;
    // ClipAxis moves a second start along with the first; a fill has no source, so this one is
    // thrown away.
    int64_t unused = 0;
    ClipAxis(x, unused, w, width_);
    ClipAxis(y, unused, h, height_);
    if (w <= 0 || h <= 0) return;
    for (int64_t i = 0; i < h; ++i) std::memset(ScanLine(static_cast<int32_t>(y + i)) + x, index, static_cast<size_t>(w));
}

// Copies indexes and not colours, so the pixels take on this sheet's palette. The source decides
// through its Transparent flag whether index 0 is skipped; opacity and brightness play no part.
void TNimbraSheet::Draw(int32_t x, int32_t y, const TNimbraSheet& source, const TRect& sourceRect) {
    TBlitArea a;
    if (!ClipBlit(x, y, sourceRect, source.Width(), source.Height(), width_, height_, a)) return;
    // Within one sheet the rows may overlap: copy through a row buffer.
    std::vector<uint8_t> row(static_cast<size_t>(a.w));
    for (int32_t i = 0; i < a.h; ++i) {
        const uint8_t* src = source.ScanLine(a.sy + i) + a.sx;
        uint8_t* dst = ScanLine(a.ty + i) + a.tx;
        std::memcpy(row.data(), src, row.size());
        if (source.Transparent) {
            for (int32_t j = 0; j < a.w; ++j)
                if (row[j] != 0) dst[j] = row[j];
        } else {
            std::memcpy(dst, row.data(), row.size());
        }
    }
}

// ---------------------------------------------------------------- loading

void LoadImageFile(TBitmap& bitmap, const std::string& fileName) {
    uint8_t magic[4];
    OpenAssetFile(fileName)->ReadBuffer(magic, 4);
    // The format is told by the first four bytes and not by the file name. The loaders get the
    // name and read from the start themselves, so these bytes need not be handed on.
    if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        LoadPngFile(bitmap, fileName);
    else if (magic[0] == 'X' && magic[1] == 'Y' && magic[2] == 'Z' && magic[3] == '1')
        LoadXyzFile(bitmap, fileName);
    else
        bitmap.LoadFromFile(fileName);
    // Gives an empty picture the same kind of exception whichever loader produced it.
    if (bitmap.Empty()) throw EInvalidGraphic("Invalid Bitmap Image.");
}

// ---------------------------------------------------------------- board

TNimbraBoard::TNimbraBoard() { bitmap_.SetPixelFormat(TPixelFormat::pf16bit); }

// An unchanged size keeps the bitmap, but the picture is cleared either way.
void TNimbraBoard::SetSize(int32_t width, int32_t height) {
    if (width != Width() || height != Height()) {
        // Shrinking to nothing first means that SetWidth does not have to work on a bitmap of the
        // old height.
        bitmap_.SetSize(0, 0);
        bitmap_.SetWidth(width);
        bitmap_.SetHeight(height);
        // Kept for DrawSheet, which steps down the board by this many bytes. With fewer than two
        // rows there is no second row to reach, so 0 will do. Code that resizes bitmap_ must set
        // this again.
        RowStride = bitmap_.Height() >= 2 ? static_cast<int32_t>(bitmap_.RowBytes()) : 0;
    }
    Clear();
}

void TNimbraBoard::Clear() {
    for (int32_t y = 0; y < Height(); ++y) std::memset(bitmap_.ScanLine(y), 0, static_cast<size_t>(bitmap_.RowBytes()));
}

// The colour goes straight to the canvas and never through a sheet's table, so brightness is
// applied here, on 8-bit channels. For a channel of 200, brightness 50 gives 100 and 150 gives
// 227.
void TNimbraBoard::FillRect(const TRect& rect, TColor color) {
    const int64_t b = Brightness;
    auto shade = [b](int64_t v) -> uint8_t {
        if (b < 100) v = v * b / 100;
        else if (b > 100) v = v + (b - 100) * (255 - v) / 100;
        return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    };
    canvas_.FillRect(rect, RGBColor(shade(color & 0xFF), shade((color >> 8) & 0xFF), shade((color >> 16) & 0xFF)));
}

// Scales the whole board by taking the nearest source pixel, without smoothing. A canvas that is
// not 16-bit is left untouched, since the pixels are copied as they are.
void TNimbraBoard::StretchToCanvas(TCanvas& canvas, const TRect& destRect) const {
    TBitmap& target = canvas.Bitmap();
    const int64_t dw = destRect.Width(), dh = destRect.Height();
    if (dw <= 0 || dh <= 0 || Width() <= 0 || Height() <= 0 || target.PixelFormat() != TPixelFormat::pf16bit) return;
    const int64_t x0 = std::max<int64_t>(destRect.Left, 0), x1 = std::min<int64_t>(destRect.Right, target.Width());
    const int64_t y0 = std::max<int64_t>(destRect.Top, 0), y1 = std::min<int64_t>(destRect.Bottom, target.Height());
    for (int64_t y = y0; y < y1; ++y) {
        // The row is mapped from the full target height, not the visible part, so a clipped
        // stretch shows the same pixels. At double size, target row 101 reads source row 50.
        const uint16_t* src = ScanLine(static_cast<int32_t>((y - destRect.Top) * Height() / dh));
        uint16_t* dst = reinterpret_cast<uint16_t*>(target.ScanLine(static_cast<int32_t>(y)));
        for (int64_t x = x0; x < x1; ++x) dst[x] = src[(x - destRect.Left) * Width() / dw];
    }
}

// Copies finished board colours as they are, with no transparency and no brightness applied.
void TNimbraBoard::CopyRect(int32_t x, int32_t y, const TNimbraBoard& source, const TRect& sourceRect) {
    TBlitArea a;
    if (!ClipBlit(x, y, sourceRect, source.Width(), source.Height(), Width(), Height(), a)) return;
    for (int32_t i = 0; i < a.h; ++i) {
        const uint16_t* src = source.ScanLine(a.sy + i) + a.sx;
        uint16_t* dst = ScanLine(a.ty + i) + a.tx;
        // Different boards do not share pixels, so memcpy may be used; it does not allow
        // overlapping memory.
        if (&source != this) {
            std::memcpy(dst, src, static_cast<size_t>(a.w) * 2);
        } else {
            // A board copied onto itself goes row by row from the top, left to
            // right, as callers that scroll the picture expect.
            for (int32_t j = 0; j < a.w; ++j) dst[j] = src[j];
        }
    }
}

void TNimbraBoard::DrawSheet(int32_t x, int32_t y, TNimbraSheet& sheet, const TRect& sourceRect) {
    TBlitArea a;
    if (!ClipBlit(x, y, sourceRect, sheet.Width(), sheet.Height(), Width(), Height(), a)) return;
    // Must come before BoardColors: a new brightness changes the table, and the converted pixels
    // have to follow it.
    HandOverBrightness(sheet, Brightness);
    const TNimbraSheet& source = sheet;
    const int32_t opacity = std::clamp(source.Opacity, 0, 255);
    // Offset of the first pixel, used for both colours and indexes because the two arrays have the
    // same layout.
    const int64_t first = static_cast<int64_t>(a.sy) * source.Width() + a.sx;
    const uint16_t* colors = sheet.BoardColors(a.sx, a.sy, a.sx + a.w, a.sy + a.h);
    const TBlitRows rows{colors + first,
                         source.Pixels() + first,
                         source.Width(),
                         ScanLine(a.ty) + a.tx,
                         RowStride,
                         a.w,
                         a.h,
                         static_cast<uint32_t>(opacity + 1)};
    // Bit 0 selects the transparent version and bit 1 the blending one, in the order of the
    // tables. A transparent sheet at opacity 128 uses entry 3.
    gRows[(source.Transparent ? 1 : 0) + (opacity < 255 ? 2 : 0)](rows);
}

void TNimbraBoard::StretchDrawSheet(const TRect& destRect, TNimbraSheet& sheet, const TRect& sourceRect) {
    const int64_t dw = static_cast<int64_t>(destRect.Right) - destRect.Left;
    const int64_t dh = static_cast<int64_t>(destRect.Bottom) - destRect.Top;
    const int64_t sw = static_cast<int64_t>(sourceRect.Right) - sourceRect.Left;
    const int64_t sh = static_cast<int64_t>(sourceRect.Bottom) - sourceRect.Top;
    // Equal sizes need no scaling, so the much faster row code of DrawSheet takes over.
    if (dw == sw && dh == sh) {
        DrawSheet(destRect.Left, destRect.Top, sheet, sourceRect);
        return;
    }
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // A target pixel is drawn only when the source pixel it maps to lies in
    // both the source rectangle and the sheet; the mapping itself uses the
    // unclipped sizes, so a clipped draw shows the same pixels.
    const TRect src = Intersect(sourceRect, sheet.GetBounds());
    if (src.Width() <= 0 || src.Height() <= 0) return;
    auto range = [](int64_t destStart, int64_t destLen, int64_t limit, int64_t srcStart, int64_t srcLen,
                    int64_t validLo, int64_t validHi, int64_t& lo, int64_t& hi) {
        // The mapping never runs backwards, so trimming the two ends is enough to leave only valid
        // pixels. With 16 source pixels from -4 stretched to 32, lo moves up to 8, the first step
        // that maps to column 0.
        lo = std::max<int64_t>(destStart, 0);
        hi = std::min<int64_t>(destStart + destLen, limit);
        while (lo < hi && srcStart + MulDiv(lo - destStart, srcLen, destLen) < validLo) ++lo;
        while (hi > lo && srcStart + MulDiv(hi - 1 - destStart, srcLen, destLen) >= validHi) --hi;
    };
    int64_t x0, x1, y0, y1;
    range(destRect.Left, dw, Width(), sourceRect.Left, sw, src.Left, src.Right, x0, x1);
    range(destRect.Top, dh, Height(), sourceRect.Top, sh, src.Top, src.Bottom, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;
    HandOverBrightness(sheet, Brightness);
    // The source columns are the same for each row, so they are worked out once and the pixel loop
    // needs no division.
    std::vector<int32_t> cols(static_cast<size_t>(x1 - x0));
    for (int64_t x = x0; x < x1; ++x)
        cols[x - x0] = static_cast<int32_t>(sourceRect.Left + MulDiv(x - destRect.Left, sw, dw));
    const TPixelRule rule = RuleOf(sheet);
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* srow =
            std::as_const(sheet).ScanLine(static_cast<int32_t>(sourceRect.Top + MulDiv(y - destRect.Top, sh, dh)));
        uint16_t* dst = ScanLine(static_cast<int32_t>(y)) + x0;
        for (size_t i = 0; i < cols.size(); ++i) rule.Put(dst + i, srow[cols[i]]);
    }
}

void TNimbraBoard::DrawSheetZoomed(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                                   int32_t halfWidth, int32_t halfHeight, double zoom) {
    // Each edge is rounded on its own. For centre 100, half width 16 and zoom 1.5, the picture
    // runs from 76 to 124.
    const int32_t left = SafeRound(centerX - halfWidth * zoom);
    const int32_t top = SafeRound(centerY - halfHeight * zoom);
    // At this zoom the size comes from sourceRect alone; otherwise it comes from the half sizes.
    // These should therefore be half of sourceRect, or the picture changes size as zoom leaves 1.
    if (zoom == 1.0) {
        DrawSheet(left, top, sheet, sourceRect);
        return;
    }
    StretchDrawSheet({left, top, SafeRound(centerX + halfWidth * zoom), SafeRound(centerY + halfHeight * zoom)}, sheet,
                     sourceRect);
}

void TNimbraBoard::DrawSheetRotated(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                                    int32_t halfWidth, int32_t halfHeight, uint8_t angle, double zoom) {
    // Written as a negation so that NaN is turned away too. The code below divides by zoom.
    if (!(zoom > 0)) return;
    // Only pixels inside both the source rectangle and the sheet are read.
    const TRect src = Intersect(sourceRect, sheet.GetBounds());
    if (src.Width() <= 0 || src.Height() <= 0) return;
    HandOverBrightness(sheet, Brightness);
    const double s = SinOf(angle), c = CosOf(angle);
    const double w = sourceRect.Width(), h = sourceRect.Height();
    // The four turned corners: the source's top left, then one width along, one height down, and
    // both. They serve only to find the box of board pixels to visit.
    const int32_t x0 = SafeTrunc(centerX - (halfWidth * c - halfHeight * s) * zoom);
    const int32_t y0 = SafeTrunc(centerY - (halfWidth * s + halfHeight * c) * zoom);
    const int32_t x1 = SafeTrunc(w * c * zoom + x0), y1 = SafeTrunc(w * s * zoom + y0);
    const int32_t x2 = SafeTrunc(x0 - h * s * zoom), y2 = SafeTrunc(h * c * zoom + y0);
    const int32_t x3 = SafeTrunc(w * c * zoom + x2), y3 = SafeTrunc(w * s * zoom + y2);
    // The box is cut to the board, with bx1 and by1 exclusive, so rows and columns visited below
    // are on the board.
    const int32_t bx0 = std::max(0, std::min({x0, x1, x2, x3}));
    const int32_t bx1 = std::min(Width(), std::max({x0, x1, x2, x3}));
    const int32_t by0 = std::max(0, std::min({y0, y1, y2, y3}));
    const int32_t by1 = std::min(Height(), std::max({y0, y1, y2, y3}));
    if (bx0 >= bx1 || by0 >= by1) return;
    // How far the source point moves for one board pixel to the right, in 16.16; this is the turn
    // run backwards. Unturned at zoom 2, du is 32768, so a source pixel covers two board pixels.
    const int64_t du = SafeInt64(std::trunc(65536.0 * c / zoom));
    const int64_t dv = SafeInt64(std::trunc(-65536.0 * s / zoom));
    // The source point that falls on centerX, centerY, and about which the sheet turns.
    const double cx = static_cast<double>(sourceRect.Left) + halfWidth;
    const double cy = static_cast<double>(sourceRect.Top) + halfHeight;
    const TPixelRule rule = RuleOf(sheet);
    const TTurnedRow row = kTurnedRows[(rule.transparent ? 1 : 0) + (rule.opaque ? 0 : 2)];
    const uint8_t* pixels = std::as_const(sheet).Pixels();
    const int64_t pitch = sheet.Width();
    const int64_t uLo = int64_t{src.Left} << 16, uHi = int64_t{src.Right} << 16;
    const int64_t vLo = int64_t{src.Top} << 16, vHi = int64_t{src.Bottom} << 16;
    for (int32_t y = by0; y < by1; ++y) {
        const double dx = static_cast<double>(bx0) - centerX, dy = static_cast<double>(y) - centerY;
        // Worked out afresh for each row, so the rounding of du and dv cannot build up down the
        // picture.
        const int64_t u0 = SafeInt64(std::trunc(((dx * c + dy * s) / zoom + cx) * 65536.0));
        const int64_t v0 = SafeInt64(std::trunc(((-dx * s + dy * c) / zoom + cy) * 65536.0));
        // Step K of the row reads source (U0 + K DU) >> 16, (V0 + K DV) >> 16;
        // only the steps whose point lies in the source rectangle are walked.
        int64_t first = 0, last = int64_t{bx1} - bx0;
        // The two calls narrow the same range, first by column and then by row, leaving the steps
        // where both are inside. A row may end up with none.
        KeepSteps(u0, du, uLo, uHi, first, last);
        KeepSteps(v0, dv, vLo, vHi, first, last);
        if (first >= last) continue;
        // Target and source point both skip ahead by first steps, so they stay matched.
        row(ScanLine(y) + bx0 + first, pixels, pitch, u0 + first * du, v0 + first * dv, du, dv, last - first, rule.table,
            rule.a);
    }
}

void TNimbraBoard::DrawSheetWaved(int32_t centerX, int32_t centerY, TNimbraSheet& sheet, const TRect& sourceRect,
                                  int32_t halfWidth, int32_t halfHeight, int32_t amplitude, int32_t period,
                                  uint8_t phase, double zoom) {
    // Only the part of the source rectangle inside the sheet is drawn.
    const TRect src = Intersect(sourceRect, sheet.GetBounds());
    const int64_t sw = src.Width(), sh = src.Height();
    // Period is a divisor further down, so 0 and below draw nothing.
    if (sw <= 0 || sh <= 0 || period <= 0) return;
    const int64_t hw = SafeTrunc(halfWidth * zoom), hh = SafeTrunc(halfHeight * zoom);
    const int64_t left = centerX - hw, top = centerY - hh, right = centerX + hw, bottom = centerY + hh;
    const int64_t dw = SafeTrunc(static_cast<double>(sw) * zoom);
    const int64_t dh = SafeTrunc(static_cast<double>(sh) * zoom);
    if (right <= left || bottom <= top || dw <= 0 || dh <= 0) return;
    // Target rows against the board by the scaled rule.
    int64_t t = top, dh2 = dh, st = src.Top, sh2 = sh;
    // Rows above the board are dropped, along with their share of the source. With t = -10, 40
    // target rows and 20 source rows, this leaves 30 and 15, starting 5 source rows down.
    if (t < 0) {
        const int64_t old = dh2;
        dh2 += t;
        if (dh2 > 0) {
            sh2 = MulDiv(sh2, dh2, old);
            st = st - MulDiv(t, sh2, dh2);
            t = 0;
        }
    }
    if (t + dh2 > Height()) {
        const int64_t old = dh2;
        dh2 = Height() - t;
        // At least one source row is kept, since a greatly enlarged picture may show less than
        // one.
        sh2 = std::max<int64_t>(1, MulDiv(sh2, dh2, old));
    }
    if (sh2 <= 0 || dh2 <= 0) return;
    HandOverBrightness(sheet, Brightness);
    // Column i reads min(SW - 1, SW * i div (R - L)), stepped exactly from the
    // first visible column of each row (both factors stay below 2^31).
    const int64_t span = right - left, whole = sw / span, part = sw % span;
    const TPixelRule rule = RuleOf(sheet);
    const double swing = static_cast<double>(amplitude) * zoom;
    for (int64_t j = 0; j < dh2; ++j) {
        // Maps the row by the full, unclipped height and then takes off the source rows cut at the
        // top, because st already includes them.
        const int64_t rowIndex = std::min(sh2 - 1, MulDiv(sh, j + t - top, bottom - top) - (st - src.Top));
        const int64_t sy = std::clamp<int64_t>(st + rowIndex, src.Top, src.Bottom - 1);
        // One wave spans period source rows, so it grows with the zoom. At zoom 1 with period 16,
        // row 4 gives 64, a quarter of the wave, with phase added.
        const int64_t k = (phase + ((j * 256 * sh2) / dh2) / period) % 256;
        const int64_t offset = SafeTrunc(SinOf(static_cast<uint8_t>(k)) * swing);
        const int64_t start = left + offset;
        // The row is shifted first and clipped afterwards, as its offset differs from row to row.
        // A start of -6 skips the first 6 columns.
        const int64_t i0 = std::max<int64_t>(0, -start), i1 = std::min<int64_t>(dw, Width() - start);
        if (i0 >= i1) continue;
        const uint8_t* srow = std::as_const(sheet).ScanLine(static_cast<int32_t>(sy)) + src.Left;
        uint16_t* dst = ScanLine(static_cast<int32_t>(t + j));
        int64_t q = sw * i0 / span, r = sw * i0 % span;
        for (int64_t i = i0; i < i1; ++i) {
            // The cap is needed because dw can exceed span: a source width of 5 with half width 2
            // at zoom 1 gives 5 columns over a span of 4, and the last would read column 5.
            rule.Put(dst + start + i, srow[std::min(sw - 1, q)]);
            q += whole;
            r += part;
            if (r >= span) {
                ++q;
                r -= span;
            }
        }
    }
}

// Each level takes 30 off full opacity: level 3 gives 165. The result is not held to 0..255, so
// level 9 gives -15, which the drawing code clamps to 0.
int32_t TNimbraSheet::OpacityOfLevel(int32_t level) {
    const int64_t opacity = 255 - int64_t{30} * level;
    return static_cast<int32_t>(std::clamp<int64_t>(opacity, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
