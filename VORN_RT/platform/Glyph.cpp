/*
 * Finds the 12x12 mask of a code page 932 character in the selected face's map, converting the
 * code and calling the rasteriser on the first request. SetFace chooses the map that Get works on,
 * so the selection must be renewed whenever the maps are cleared.
 */
#include "VORN_RT/platform/Glyph.h"

#include <algorithm>

#include "VORN_RT/platform/TextCodec.h"

bool TGlyphMask::Empty() const
{
    return std::all_of(Bits.begin(), Bits.end(), [](uint8_t b) { return b == 0; });
}

TGlyphCache::TGlyphCache(std::unique_ptr<TGlyphRasterizer> rasterizer) : rasterizer_(std::move(rasterizer))
{
    SetFace(face_, role_);
}

void TGlyphCache::SetFace(const std::string& face, TGlyphFaceRole role)
{
    face_ = face;
    role_ = role;
    // Creates the face's map on first use. Nodes of a std::map do not move, so the pointer stays
    // valid while other faces are added.
    current_ = &faces_[{face, role}];
}

const TGlyphMask& TGlyphCache::Get(uint16_t code)
{
    auto it = current_->find(code);
    if (it != current_->end())
        return it->second;
    // The blank mask is stored before anything is drawn, so a character without a glyph is
    // remembered too and not tried again.
    TGlyphMask& mask = (*current_)[code];
    if (char32_t cp = Cp932ToCodePoint(code); cp != 0 && rasterizer_)
        rasterizer_->Draw(face_, role_, cp, mask);
    return mask;
}

size_t TGlyphCache::CachedCount() const
{
    size_t n = 0;
    for (const auto& [key, masks] : faces_)
        n += masks.size();
    return n;
}

void TGlyphCache::Flush()
{
    faces_.clear();
    // Clearing destroyed the map current_ pointed to; selecting the same face again gives it a new
    // one.
    SetFace(face_, role_);
}

char32_t Cp932ToCodePoint(uint16_t code)
{
    std::string in;
    if (code > 0xFF)
        in.push_back(static_cast<char>(code >> 8));
    in.push_back(static_cast<char>(code & 0xFF));
    if (in.size() == 1 && IsCp932LeadByte(static_cast<uint8_t>(in[0])))
        return 0;
    std::string utf8;
    if (!Cp932ToUtf8(in, utf8) || utf8.empty())
        return 0;
    // One character: decode its UTF-8 form.
    const auto* u = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t n = utf8.size();
    if (n == 1 && u[0] < 0x80)
        return u[0];
    if (n == 2 && (u[0] & 0xE0) == 0xC0)
        return static_cast<char32_t>((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
    if (n == 3 && (u[0] & 0xF0) == 0xE0)
        return static_cast<char32_t>((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
    if (n == 4 && (u[0] & 0xF8) == 0xF0)
        return static_cast<char32_t>((u[0] & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 | (u[3] & 0x3F));
    return 0;
}
