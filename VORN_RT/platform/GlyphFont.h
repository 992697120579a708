#pragma once
// The font back end of the glyph layer: faces found by name through
// fontconfig, characters rasterised monochrome by FreeType so that the 12-pixel
// cell holds only full ink pixels.
#include <memory>
#include <string>

#include "VORN_RT/platform/Glyph.h"

// The file fontconfig gives for a face name with the fallback rule applied:
// a name whose match is another family takes the installed face of the role.
// Empty when no font is installed at all.
struct TGlyphFaceFile {
    std::string Path;
    int Index = 0;
    std::string Family;
};
TGlyphFaceFile FindGlyphFace(const std::string& face, TGlyphFaceRole role);

// The installed face that stands in for names of a role.
const char* GlyphRoleFamily(TGlyphFaceRole role);
