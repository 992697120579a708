#pragma once
// The round trips of the fuzz targets: what our own writer wrote, our reader
// must take back. A reader that rejects those bytes is a fault the target
// must report, so it stops the run the way a sanitizer report does instead
// of passing as one more refused input.
#include <cstdio>

#include "VORN_RT/platform/core/Errors.h"

template <class Load>
void ReloadOwnBytes(const char* what, Load load) {
    try {
        load();
    } catch (const EVornError& e) {
        std::fprintf(stderr, "%s: the reader refused its own writer's bytes: %s\n", what, e.what());
        __builtin_trap();
    }
}
