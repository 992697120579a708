// The BMP reader on arbitrary bytes: files and bare bitmap resources.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageReader(data, size, [](TBitmap& b, TStream& s) { b.LoadFromStream(s); });
}
