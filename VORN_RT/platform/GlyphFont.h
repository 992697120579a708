#pragma once
// The font back end of the glyph layer. A face the game names that fontconfig
// finds exactly is drawn as an outline face; otherwise (the usual case: the
// game names faces that are not installed) the 12-dot bitmap faces draw the
// text, read from their files by path, and the installed outline face of the
// role draws what they lack. Everything is monochrome, so the 12-pixel cell
// holds only full ink pixels.
#include <memory>
#include <string>

#include "VORN_RT/platform/Glyph.h"

// The outline file fontconfig gives for a face name with the fallback rule
// applied: a name whose match is another family takes the installed outline
// face of the role. Empty when no font is installed at all.
struct TGlyphFaceFile {
    std::string Path;
    int Index = 0;
    std::string Family;
    bool Exact = false;  // the name itself was found
};
TGlyphFaceFile FindGlyphFace(const std::string& face, TGlyphFaceRole role);

// The installed outline face that stands in for names of a role.
const char* GlyphRoleFamily(TGlyphFaceRole role);

// The bitmap faces by character range: half-width Latin, half-width kana,
// and the full-width JIS X 0208 set of each role.
enum class TGlyphBitmapRange { Latin, Kana, Gothic, Mincho };

// The folder the bitmap faces are read from, and each face's file name there
// without its ".pcf.gz" or ".pcf" ending.
const char* GlyphBitmapFolder();
const char* GlyphBitmapName(TGlyphBitmapRange range);

// The bitmap face and its own code for a Unicode character: Latin by code
// point, half-width kana by their single-byte code, the rest by JIS X 0208
// row and cell. False for a character none of the faces could hold.
bool GlyphBitmapCode(char32_t codePoint, TGlyphFaceRole role, TGlyphBitmapRange& range, uint32_t& code);

// The JIS X 0208 code (row + 0x20 << 8 | cell + 0x20) of a double-byte code
// page 932 character (lead << 8 | trail); 0 when the pair lies outside the
// 94 x 94 rows (user-defined and vendor rows) or is not a valid pair.
uint16_t Cp932ToJis(uint16_t code);

// The back end with the bitmap faces read from Folder (tests give a folder
// without them to see the outline fallback).
std::unique_ptr<TGlyphRasterizer> CreateFontRasterizer(const std::string& bitmapFolder);
