/*
 * Draws characters through FreeType, trying up to three sources in turn: the outline face that
 * fontconfig finds under the very name asked for, the bitmap face that covers the character, and
 * the outline face of the role. Code conversion from Unicode by way of code page 932 to JIS
 * supplies the index into the full-width bitmap faces. The rasteriser keeps opened faces and
 * failed lookups alike for its lifetime, so a name or file is resolved once.
 */
#include "VORN_RT/platform/GlyphFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <map>
#include <strings.h>

#include "VORN_RT/platform/TextCodec.h"
#include "VORN_RT/platform/core/Errors.h"

const char* GlyphRoleFamily(TGlyphFaceRole role)
{
    return role == TGlyphFaceRole::Mincho ? "IPAMincho" : "IPAGothic";
}

// Debian's xfonts-shinonome puts its faces here; fontconfig does not list
// bitmap faces, so they are found by path.
const char* GlyphBitmapFolder()
{
    return "/usr/share/fonts/X11/misc";
}

const char* GlyphBitmapName(TGlyphBitmapRange range)
{
    switch (range) {
    case TGlyphBitmapRange::Latin: return "shnm6x12a";
    case TGlyphBitmapRange::Kana: return "shnm6x12r";
    case TGlyphBitmapRange::Gothic: return "shnmk12";
    case TGlyphBitmapRange::Mincho: return "shnmk12min";
    }
    return "";
}

// Turns the lead byte into a pair of rows and the trail byte into a row choice and a cell. For
// 0x889F the lead gives (0x88 - 0x81) * 2 + 0x21 = 0x2F, the trail 0x9F moves on to row 0x30 at
// cell 0x21, and the result is 0x3021.
uint16_t Cp932ToJis(uint16_t code)
{
    unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    if (!IsCp932LeadByte(static_cast<uint8_t>(lead)) || trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return 0;
    // Lead bytes jump from 0x9F to 0xE0; taking off 0x40 makes 0xE0 into 0xA0, so the row count
    // runs on without a gap.
    if (lead >= 0xE0)
        lead -= 0x40;
    // Each lead byte holds two JIS rows: trail 0x40 to 0x9E the odd one,
    // 0x9F to 0xFC the even one.
    unsigned row = (lead - 0x81) * 2 + 0x21;
    unsigned cell;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9F + 0x21;
    } else {
        // 0x7F is not a trail byte, so the trails above it move down by one: 0x7E gives cell 0x5F
        // and 0x80 gives 0x60.
        cell = trail - 0x40 + 0x21 - (trail > 0x7F ? 1 : 0);
    }
    // Lead 0xEF still reaches rows 0x7D and 0x7E; from 0xF0 on the row would be 0x7F or more,
    // outside the JIS table.
    if (row > 0x7E)
        return 0;
    return static_cast<uint16_t>(row << 8 | cell);
}

namespace {

// Encodes one code point as one to four bytes, for example 0x3042 as E3 81 82. The upper limit is
// not checked here; GlyphBitmapCode rejects values above 0x10FFFF before the call.
std::string Utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        s.push_back(static_cast<char>(0xC0 | cp >> 6));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | cp >> 12));
        s.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | cp >> 18));
        s.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return s;
}

}  // namespace

bool GlyphBitmapCode(char32_t codePoint, TGlyphFaceRole role, TGlyphBitmapRange& range, uint32_t& code)
{
    if (codePoint >= 0x20 && codePoint <= 0x7E) {
        range = TGlyphBitmapRange::Latin;
        code = codePoint;
        return true;
    }
    if (codePoint >= 0xFF61 && codePoint <= 0xFF9F) {
        range = TGlyphBitmapRange::Kana;
        // Half-width kana keep their order in both codes, so a shift is enough: 0xFF71 becomes
        // 0xB1.
        code = codePoint - 0xFF61 + 0xA1;
        return true;
    }
    // The glyph layer hands over Unicode; the full-width faces are indexed by
    // the JIS code the game's own double-byte code stands for. Going back
    // through code page 932 also folds the vendor rows' duplicates of JIS
    // characters onto the JIS ones.
    std::string cp932;
    if (codePoint > 0x10FFFF || !Utf8ToCp932(Utf8Of(codePoint), cp932) || cp932.size() != 2)
        return false;
    const uint16_t jis = Cp932ToJis(static_cast<uint16_t>(static_cast<uint8_t>(cp932[0]) << 8 | static_cast<uint8_t>(cp932[1])));
    if (jis == 0)
        return false;
    range = role == TGlyphFaceRole::Mincho ? TGlyphBitmapRange::Mincho : TGlyphBitmapRange::Gothic;
    code = jis;
    return true;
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
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // rules, the second fills in what the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        // The strings belong to the match pattern, so they are copied into the result before that
        // pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            result.Path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            result.Index = index;
        FcChar8* name = nullptr;
        // A font may carry several family names, so each is compared, ignoring ASCII case. The
        // first name is reported unless another one equals the name asked for.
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

// Exact is set in the result just for a hit on the name itself; a face found through the role's
// family comes back with Exact false, which makes Draw prefer the bitmap faces. If the second
// query gives no path, the inexact match of the first is returned.
TGlyphFaceFile FindFace(FcConfig* config, const std::string& face, TGlyphFaceRole role)
{
    bool exact = false;
    TGlyphFaceFile file;
    if (!face.empty())
        file = MatchFamily(config, face, exact);
    if (exact) {
        file.Exact = true;
        return file;
    }
    TGlyphFaceFile fallback = MatchFamily(config, GlyphRoleFamily(role), exact);
    return fallback.Path.empty() ? file : fallback;
}

// Owns one fontconfig configuration. Config is null when loading fails, and both users then go on
// with an empty TGlyphFaceFile.
struct TFcConfig {
    FcConfig* Config = FcInitLoadConfigAndFonts();
    ~TFcConfig() { if (Config) FcConfigDestroy(Config); }
};

// Holds the FreeType library and the faces opened from it. A null entry in faces_ records a file
// that could not be used. The callers of FaceFor and Bitmap borrow the pointers and must not
// release them.
class TFontRasterizer final : public TGlyphRasterizer {
public:
    explicit TFontRasterizer(std::string bitmapFolder) : bitmapFolder_(std::move(bitmapFolder))
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw EVornError("The font library could not be started.");
    }
    ~TFontRasterizer() override
    {
        // The faces go before the library: FT_Done_FreeType releases the faces still open, so a
        // later FT_Done_Face would touch freed memory.
        for (auto& [key, face] : faces_)
            if (face)
                FT_Done_Face(face);
        for (auto& [face, tried] : bitmaps_)
            if (face)
                FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }

    void Draw(const std::string& face, TGlyphFaceRole role, char32_t codePoint, TGlyphMask& mask) override
    {
        // A face the game names and that is installed draws what it has.
        bool exact = false;
        FT_Face ft = FaceFor(face, role, &exact);
        // Render returns false before it sets a pixel, so the next source starts with the mask as
        // it was. A blank glyph such as a space counts as drawn and ends the search.
        if (exact && ft && Render(ft, FT_Get_Char_Index(ft, codePoint), mask))
            return;
        TGlyphBitmapRange range{};
        uint32_t code = 0;
        if (GlyphBitmapCode(codePoint, role, range, code)) {
            FT_Face bitmap = Bitmap(range);
            if (bitmap && Render(bitmap, FT_Get_Char_Index(bitmap, code), mask))
                return;
        }
        // What neither has (vendor and user rows, or no bitmap faces
        // installed): the role's outline face.
        ft = FaceFor(GlyphRoleFamily(role), role, nullptr);
        if (ft)
            Render(ft, FT_Get_Char_Index(ft, codePoint), mask);
    }

private:
    // Draws glyph Index of Face into Mask with the face's ascender on the
    // cell's baseline; false when the face has no such glyph.
    static bool Render(FT_Face ft, FT_UInt index, TGlyphMask& mask)
    {
        // Index 0 is FreeType's answer for a character the face lacks; loading it would draw the
        // missing-glyph shape and keep Draw from trying the next source.
        if (index == 0)
            return false;
        if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            return false;
        const FT_GlyphSlot slot = ft->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        // Metrics come in 1/64 pixel, and adding 32 rounds to the nearest pixel: an ascender of
        // 678 gives (678 + 32) >> 6 = 11. With a baseline of 11 and a bitmap_top of 9, the first
        // bitmap row lands on y = 2.
        const int baseline = static_cast<int>((ft->size->metrics.ascender + 32) >> 6);
        const int left = slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bmp.rows; ++row) {
            const int y = top + static_cast<int>(row);
            // Ink outside the cell is cut off. Set does not check its arguments, and x = 12 on row
            // 0 would mark the first pixel of row 1.
            if (y < 0 || y >= GlyphCellSize)
                continue;
            // Pitch is the distance between rows in bytes and can include padding, so it cannot be
            // replaced by the width.
            const unsigned char* line = bmp.buffer + static_cast<long>(row) * bmp.pitch;
            for (unsigned col = 0; col < bmp.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= GlyphCellSize)
                    continue;
                // Monochrome rows pack eight pixels to a byte, leftmost in the high bit: column 10
                // is byte 1, bit 0x20. In other modes the code reads one byte per pixel and takes
                // a nonzero value as ink.
                bool ink = bmp.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col >> 3] & (0x80 >> (col & 7))) != 0
                                                                : line[col] != 0;
                if (ink)
                    mask.Set(x, y);
            }
        }
        return true;
    }

    // The bitmap face of a range, opened on first use at its one fixed size;
    // nullptr (said once) when its file is missing or unreadable.
    FT_Face Bitmap(TGlyphBitmapRange range)
    {
        // Both names refer to the array entry itself, so what is assigned below is kept for later
        // calls. The enum's four values serve as indexes, so a new range needs a larger array.
        auto& [ft, tried] = bitmaps_[static_cast<size_t>(range)];
        if (tried)
            return ft;
        // Set before the files are tried, so that a failure is remembered as well and the message
        // below is not repeated for every character.
        tried = true;
        const std::string base = bitmapFolder_ + "/" + GlyphBitmapName(range);
        for (const char* ending : {".pcf.gz", ".pcf"}) {
            const std::string path = base + ending;
            if (FT_New_Face(library_, path.c_str(), 0, &ft) != 0) {
                ft = nullptr;
                continue;
            }
            // FreeType selects a charmap by itself only when it finds a Unicode one; a face with
            // another encoding has none active and takes its first here, as character lookup needs
            // one.
            if (ft->num_fixed_sizes > 0 && FT_Select_Size(ft, 0) == 0 &&
                (ft->charmap || (ft->num_charmaps > 0 && FT_Set_Charmap(ft, ft->charmaps[0]) == 0)))
                return ft;
            FT_Done_Face(ft);
            ft = nullptr;
        }
        std::fprintf(stderr, "VORN_RT: the bitmap face %s.pcf.gz cannot be read; the outline face draws its text "
                             "(Debian package xfonts-shinonome).\n", base.c_str());
        return nullptr;
    }

    // Two caches work in a row: name and role lead to a file, file and index lead to an opened
    // face. Different names that fall back to the same file thus share one FT_Face. The result is
    // null when no file was found or it could not be opened and sized.
    FT_Face FaceFor(const std::string& name, TGlyphFaceRole role, bool* exact)
    {
        auto named = names_.find({name, role});
        if (named == names_.end()) {
            TGlyphFaceFile file = fc_.Config ? FindFace(fc_.Config, name, role) : TGlyphFaceFile{};
            named = names_.emplace(std::make_pair(name, role), file).first;
        }
        if (exact)
            *exact = named->second.Exact;
        const auto key = std::make_pair(named->second.Path, named->second.Index);
        auto it = faces_.find(key);
        if (it != faces_.end())
            return it->second;
        FT_Face ft = nullptr;
        if (!key.first.empty() && FT_New_Face(library_, key.first.c_str(), key.second, &ft) == 0) {
            // Height 12 means the whole character cell (ascent and descent),
            // not the em square.
            FT_Size_RequestRec request{};
            request.type = FT_SIZE_REQUEST_TYPE_CELL;
            // The request is in 1/64 pixel too, so 12 pixels are 768.
            request.height = GlyphCellSize << 6;
            if (FT_Request_Size(ft, &request) != 0) {
                FT_Done_Face(ft);
                ft = nullptr;
            }
        } else {
            ft = nullptr;
        }
        // A failed open is stored as null, so the file is not tried again for the next character.
        faces_.emplace(key, ft);
        return ft;
    }

    FT_Library library_ = nullptr;
    TFcConfig fc_;
    std::string bitmapFolder_;
    std::map<std::pair<std::string, TGlyphFaceRole>, TGlyphFaceFile> names_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
    std::array<std::pair<FT_Face, bool>, 4> bitmaps_{};
};

}  // namespace

TGlyphFaceFile FindGlyphFace(const std::string& face, TGlyphFaceRole role)
{
    // Loads a configuration for this one call, apart from the one a rasteriser holds, so repeated
    // calls pay for the loading each time.
    TFcConfig fc;
    return fc.Config ? FindFace(fc.Config, face, role) : TGlyphFaceFile{};
}

std::unique_ptr<TGlyphRasterizer> CreateFontRasterizer(const std::string& bitmapFolder)
{
    return std::make_unique<TFontRasterizer>(bitmapFolder);
}

std::unique_ptr<TGlyphRasterizer> CreateFontRasterizer()
{
    return CreateFontRasterizer(GlyphBitmapFolder());
}
