#pragma once
// One image reader on arbitrary bytes, then the sheet copy of what it read:
// the reader may refuse the bytes with an error, never crash or hang.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Streams.h"

template <typename Reader>
int FuzzImageReader(const uint8_t* data, size_t size, Reader read) {
    TMemoryStream stream(data, static_cast<int64_t>(size));
    TBitmap bitmap;
    try {
        read(bitmap, stream);
        TNimbraSheet sheet;
        sheet.AutoSize = true;
        sheet.LoadFromBitmap(bitmap, {0, 0});
    } catch (const EVornError&) {
    }
    return 0;
}
