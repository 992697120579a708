#include "VORN_RT/platform/Glyph.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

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
    current_ = &faces_[{face, role}];
}

const TGlyphMask& TGlyphCache::Get(uint16_t code)
{
    auto it = current_->find(code);
    if (it != current_->end())
        return it->second;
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
    SetFace(face_, role_);
}

char32_t Cp932ToCodePoint(uint16_t code)
{
    char in[2];
    size_t inLen = 0;
    if (code > 0xFF)
        in[inLen++] = static_cast<char>(code >> 8);
    in[inLen++] = static_cast<char>(code & 0xFF);
    if (inLen == 1 && IsCp932LeadByte(static_cast<uint8_t>(in[0])))
        return 0;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    uint8_t out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    size_t rc = iconv(cd, &inPtr, &inLen, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLen != 0 || sizeof out - outLeft != 4)
        return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}
