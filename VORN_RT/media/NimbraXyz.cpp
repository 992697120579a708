/*
 * Reads and writes the compressed 256-colour picture format and registers it with the picture
 * formats. Reading checks the 8-byte header first, then inflates the whole rest of the stream into
 * one buffer and deals that out to the bitmap's palette and rows. Writing builds the same buffer,
 * palette first, and compresses it in one call. Both directions throw on failure instead of
 * returning a status.
 */
#include "VORN_RT/media/NimbraXyz.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "VORN_RT/media/NimbraInflate.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

const char* const kInvalid = "Invalid XYZ Image";

}  // namespace

void ReadXyz(TBitmap& bitmap, TStream& stream) {
    uint8_t head[8];
    stream.ReadBuffer(head, 4);
    if (std::memcmp(head, "XYZ1", 4) != 0) throw EInvalidGraphic(kInvalid);
    // The size is read only after the magic matched, so a foreign file fails on its first four
    // bytes.
    stream.ReadBuffer(head + 4, 4);
    // Low byte first: the bytes 0x40 0x01 give 64 + 256 = 320.
    const int32_t width = head[4] | (head[5] << 8);
    const int32_t height = head[6] | (head[7] << 8);
    if (width == 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        throw EInvalidGraphic(kInvalid);
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // A file too short to hold its picture is refused before the picture is allocated.
    if (!CouldInflateTo(stream.Remaining(), 768 + pixels)) throw EInvalidGraphic(kInvalid);
    // From here on the bitmap is altered, so a later zlib error leaves it resized but without the
    // new picture.
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    bitmap.SetSize(width, height);

    TInflate inflater;
    std::vector<uint8_t> input(static_cast<size_t>(stream.Remaining()));
    stream.ReadBuffer(input.data(), static_cast<int64_t>(input.size()));
    // Zero-filled, so a stream that ends properly but early leaves the remaining pixels at index
    // 0.
    std::vector<uint8_t> output(static_cast<size_t>(768 + pixels), 0);
    inflater.z.next_in = input.data();
    inflater.z.avail_in = static_cast<uInt>(input.size());
    inflater.z.next_out = output.data();
    inflater.z.avail_out = static_cast<uInt>(output.size());
    // With Z_FINISH, zlib reports a stream that is cut off, or that holds more than the buffer
    // takes, as Z_BUF_ERROR, which is negative and so raises here.
    if (inflate(&inflater.z, Z_FINISH) < 0) throw EVornError("Zlib Error");

    // Three bytes per colour without a flags byte: entry 2 comes from bytes 6, 7 and 8.
    for (int i = 0; i < 256; ++i) bitmap.Palette[i] = {output[3 * i], output[3 * i + 1], output[3 * i + 2], 0};
    bitmap.PaletteCount = 256;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap.ScanLine(y), output.data() + 768 + static_cast<int64_t>(y) * width, width);
}

void LoadXyzFile(TBitmap& bitmap, const std::string& fileName) {
    TFileStream stream(fileName, TFileStream::Mode::Read);
    ReadXyz(bitmap, stream);
}

void WriteXyz(const TBitmap& bitmap, TStream& stream) {
    // The header has 16 bits for each side, so a longer side could not be stored.
    if (bitmap.PixelFormat() != TPixelFormat::pf8bit || bitmap.Width() > 65535 || bitmap.Height() > 65535)
        throw EInvalidGraphic("Inavlid image format");
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t> raw;
    raw.reserve(768 + static_cast<size_t>(w) * h);
    for (const TPaletteEntry& e : bitmap.Palette) raw.insert(raw.end(), {e.Red, e.Green, e.Blue});
    for (int32_t y = 0; y < h; ++y) raw.insert(raw.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + w);
    // packedSize goes in as the capacity and comes back as the length really used; only that many
    // bytes are written below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EVornError("Zlib Error");
    const uint8_t head[8] = {'X', 'Y', 'Z', '1', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                             static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
    stream.WriteBuffer(head, 8);
    stream.WriteBuffer(packed.data(), static_cast<int64_t>(packedSize));
}

namespace {

std::unique_ptr<TBitmap> MakeNimbraXyz() { return std::make_unique<TNimbraXyz>(); }

// The format is known to the picture formats for as long as the program runs.
struct TRegistration {
    // Runs during static initialisation, through the object declared with the struct, so no
    // explicit call is needed.
    TRegistration() { RegisterFileFormat("xyz", "Original Graphics Format", &MakeNimbraXyz); }
    ~TRegistration() { UnregisterFileFormat(&MakeNimbraXyz); }
} registration;

}  // namespace
