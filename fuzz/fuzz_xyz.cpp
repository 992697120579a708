// The XYZ reader on arbitrary bytes, then the sheet copy of what it read.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/media/NimbraXyz.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(data, static_cast<int64_t>(size));
    TBitmap bitmap;
    try {
        ReadXyz(bitmap, stream);
        TNimbraSheet sheet;
        sheet.AutoSize = true;
        sheet.LoadFromBitmap(bitmap, {0, 0});
    } catch (const EVornError&) {
    }
    return 0;
}
