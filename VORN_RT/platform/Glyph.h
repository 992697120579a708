#pragma once
// The glyph layer: one character of game text (a single byte, or a lead and a
// trail byte of code page 932) drawn in white into a 12x12 monochrome mask in
// the face currently selected. The text renderer lays text out itself, one
// character at a time, so this layer only ever answers "which pixels of the
// 12x12 cell are ink" and keeps those answers.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

constexpr int GlyphCellSize = 12;

// 1 for ink, 0 for the background, row after row from the top.
struct TGlyphMask {
    std::array<uint8_t, GlyphCellSize * GlyphCellSize> Bits{};

    uint8_t At(int x, int y) const { return Bits[static_cast<size_t>(y * GlyphCellSize + x)]; }
    void Set(int x, int y) { Bits[static_cast<size_t>(y * GlyphCellSize + x)] = 1; }
    bool Empty() const;
};

// Which kind of Japanese face a name stands for: a name that is not installed
// is replaced by the faces of the same kind (GlyphFont.h), so double-byte
// text always has glyphs.
enum class TGlyphFaceRole { Gothic, Mincho };

// Draws one Unicode character of a face into a cleared mask. The font back end
// implements it over FreeType and fontconfig; layout tests give fixed shapes.
class TGlyphRasterizer {
public:
    virtual ~TGlyphRasterizer() = default;
    virtual void Draw(const std::string& face, TGlyphFaceRole role, char32_t codePoint, TGlyphMask& mask) = 0;
};

// The FreeType and fontconfig back end (GlyphFont.h). Raises EVornError when
// FreeType cannot start; a face or character that cannot be found draws
// nothing.
std::unique_ptr<TGlyphRasterizer> CreateFontRasterizer();

// The face selection of the text renderer and its masks, kept per face and
// character: a message drawn every frame rasterises each character once.
class TGlyphCache {
public:
    explicit TGlyphCache(std::unique_ptr<TGlyphRasterizer> rasterizer);

    void SetFace(const std::string& face, TGlyphFaceRole role);
    const std::string& Face() const { return face_; }
    TGlyphFaceRole Role() const { return role_; }

    // A single-byte character (trail unused when double is false) or a
    // double-byte pair. A pair or byte that code page 932 cannot convert
    // gives an empty mask.
    const TGlyphMask& Single(uint8_t byte) { return Get(byte); }
    const TGlyphMask& Double(uint8_t lead, uint8_t trail) { return Get(static_cast<uint16_t>(lead << 8 | trail)); }

    // Masks rasterised so far over all faces (for tests and benchmarks).
    size_t CachedCount() const;
    void Flush();

private:
    const TGlyphMask& Get(uint16_t code);

    std::unique_ptr<TGlyphRasterizer> rasterizer_;
    std::string face_;
    TGlyphFaceRole role_ = TGlyphFaceRole::Gothic;
    std::map<std::pair<std::string, TGlyphFaceRole>, std::unordered_map<uint16_t, TGlyphMask>> faces_;
    std::unordered_map<uint16_t, TGlyphMask>* current_ = nullptr;
};

// Code page 932 byte classes as the text walk uses them.
inline bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The Unicode character of one code page 932 character, 0 when it has none.
// Code is a single byte (below 0x100) or lead << 8 | trail.
char32_t Cp932ToCodePoint(uint16_t code);
