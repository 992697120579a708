// The XYZ reader on arbitrary bytes.
#include "VORN_RT/media/NimbraXyz.h"
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageReader(data, size, [](TBitmap& b, TStream& s) { ReadXyz(b, s); });
}
