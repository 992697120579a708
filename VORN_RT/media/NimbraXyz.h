#pragma once
// The compact 256-colour format: "XYZ1", width and height (16-bit
// little-endian), then one zlib stream of a 768-byte palette and the pixels.
#include <string>

#include "VORN_RT/platform/core/Bitmap.h"

class TStream;

// Raises EInvalidGraphic "Invalid XYZ Image" for a wrong magic, a size of
// zero or above 16384 a side, or a file too short to hold its size, and
// "Zlib Error" when the data does not inflate.
void ReadXyz(TBitmap& bitmap, TStream& stream);
void LoadXyzFile(TBitmap& bitmap, const std::string& fileName);
// Writes an 8-bit bitmap.
void WriteXyz(const TBitmap& bitmap, TStream& stream);

class TNimbraXyz : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override { ReadXyz(*this, stream); }
    void SaveToStream(TStream& stream) const { WriteXyz(*this, stream); }
};
