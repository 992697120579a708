// The PNG reader on arbitrary bytes.
#include "VORN_RT/media/NimbraPng.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageReader(data, size, [](TBitmap& b, TStream& s) { ReadPng(b, s); });
}
