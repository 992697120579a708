#include "VORN_RT/platform/GlyphFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <strings.h>

#include "VORN_RT/platform/core/Errors.h"

const char* GlyphRoleFamily(TGlyphFaceRole role)
{
    return role == TGlyphFaceRole::Mincho ? "IPAMincho" : "IPAGothic";
}

namespace {

// One fontconfig query; Family is the family of the match, which for an
// unknown name is some default family rather than the name asked for.
TGlyphFaceFile MatchFamily(FcConfig* config, const std::string& family, bool& exact)
{
    TGlyphFaceFile result;
    exact = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result.Path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            result.Index = index;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (i == 0)
                result.Family = reinterpret_cast<const char*>(name);
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
                exact = true;
                result.Family = reinterpret_cast<const char*>(name);
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

TGlyphFaceFile FindFace(FcConfig* config, const std::string& face, TGlyphFaceRole role)
{
    bool exact = false;
    TGlyphFaceFile file;
    if (!face.empty())
        file = MatchFamily(config, face, exact);
    if (exact)
        return file;
    TGlyphFaceFile fallback = MatchFamily(config, GlyphRoleFamily(role), exact);
    return fallback.Path.empty() ? file : fallback;
}

struct TFcConfig {
    FcConfig* Config = FcInitLoadConfigAndFonts();
    ~TFcConfig() { if (Config) FcConfigDestroy(Config); }
};

class TFontRasterizer final : public TGlyphRasterizer {
public:
    TFontRasterizer()
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw EVornError("The font library could not be started.");
    }
    ~TFontRasterizer() override
    {
        for (auto& [key, face] : faces_)
            if (face)
                FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }

    void Draw(const std::string& face, TGlyphFaceRole role, char32_t codePoint, TGlyphMask& mask) override
    {
        FT_Face ft = FaceFor(face, role);
        FT_UInt index = ft ? FT_Get_Char_Index(ft, codePoint) : 0;
        if (index == 0) {
            // An installed face without the character (a Latin face given
            // double-byte text): the role's face draws it instead.
            ft = FaceFor(GlyphRoleFamily(role), role);
            index = ft ? FT_Get_Char_Index(ft, codePoint) : 0;
        }
        if (index == 0)
            return;
        if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            return;
        const FT_GlyphSlot slot = ft->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        const int baseline = static_cast<int>((ft->size->metrics.ascender + 32) >> 6);
        const int left = slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bmp.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= GlyphCellSize)
                continue;
            const unsigned char* line = bmp.buffer + static_cast<long>(row) * bmp.pitch;
            for (unsigned col = 0; col < bmp.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= GlyphCellSize)
                    continue;
                bool ink = bmp.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col >> 3] & (0x80 >> (col & 7))) != 0
                                                                : line[col] != 0;
                if (ink)
                    mask.Set(x, y);
            }
        }
    }

    FT_Face FaceFor(const std::string& name, TGlyphFaceRole role)
    {
        auto named = names_.find({name, role});
        if (named == names_.end()) {
            TGlyphFaceFile file = fc_.Config ? FindFace(fc_.Config, name, role) : TGlyphFaceFile{};
            named = names_.emplace(std::make_pair(name, role), std::make_pair(file.Path, file.Index)).first;
        }
        const auto& key = named->second;
        auto it = faces_.find(key);
        if (it != faces_.end())
            return it->second;
        FT_Face ft = nullptr;
        if (!key.first.empty() && FT_New_Face(library_, key.first.c_str(), key.second, &ft) == 0) {
            // Height 12 means the whole character cell (ascent and descent),
            // not the em square.
            FT_Size_RequestRec request{};
            request.type = FT_SIZE_REQUEST_TYPE_CELL;
            request.height = GlyphCellSize << 6;
            if (FT_Request_Size(ft, &request) != 0) {
                FT_Done_Face(ft);
                ft = nullptr;
            }
        } else {
            ft = nullptr;
        }
        faces_.emplace(key, ft);
        return ft;
    }

private:
    FT_Library library_ = nullptr;
    TFcConfig fc_;
    std::map<std::pair<std::string, TGlyphFaceRole>, std::pair<std::string, int>> names_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

}  // namespace

TGlyphFaceFile FindGlyphFace(const std::string& face, TGlyphFaceRole role)
{
    TFcConfig fc;
    return fc.Config ? FindFace(fc.Config, face, role) : TGlyphFaceFile{};
}

std::unique_ptr<TGlyphRasterizer> CreateFontRasterizer()
{
    return std::make_unique<TFontRasterizer>();
}
