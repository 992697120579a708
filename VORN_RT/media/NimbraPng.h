#pragma once
// PNG images as the game graphics use them: 8-bit indexed or 24-bit RGB, not
// interlaced.
#include <cstdint>
#include <string>

#include "VORN_RT/platform/core/Bitmap.h"

class TStream;

// Raises EInvalidGraphic "Invalid PNG Image" for a malformed file and
// "Unsupported PNG Image" for a kind of PNG the game graphics never use.
void ReadPng(TBitmap& bitmap, TStream& stream);
void LoadPngFile(TBitmap& bitmap, const std::string& fileName);

// Writes an 8-bit or 24-bit bitmap. Every row takes Filter (0 none, 1 Sub,
// 2 Up, 3 Average, 4 Paeth); the image data is split into IDAT chunks of at
// most IdatSize bytes (0: one chunk).
void WritePng(const TBitmap& bitmap, TStream& stream, int filter = 0, int64_t idatSize = 0);

class TNimbraPng : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override { ReadPng(*this, stream); }
    void SaveToStream(TStream& stream) const { WritePng(*this, stream); }
};
