/*
 * Ties a zlib inflate state's start and end to object lifetime.
 */
#include "VORN_RT/media/NimbraInflate.h"

#include "VORN_RT/platform/core/Errors.h"

TInflate::TInflate() {
    if (inflateInit(&z) != Z_OK) throw EVornError("Zlib Error");
}

TInflate::~TInflate() { inflateEnd(&z); }
