#pragma once
// zlib inflate as the image readers use it: a stream state that is always
// ended, whatever raises in between, and the most a compressed size can
// expand to, so that a reader refuses a picture its file cannot hold before
// allocating it.
#include <zlib.h>

#include <cstdint>

// Deflate codes at most 258 bytes with one length and distance pair of two
// bits at best: no stream expands more than 1032 times its size.
constexpr int64_t kMaxInflateRatio = 1032;

// Whether Packed compressed bytes could inflate to Size bytes. Packed comes
// from a file size, so the product cannot overflow.
inline bool CouldInflateTo(int64_t packed, int64_t size) { return size <= packed * kMaxInflateRatio; }

struct TInflate {
    z_stream z{};
    // Raises the plain error "Zlib Error" when zlib cannot start.
    TInflate();
    ~TInflate();
    TInflate(const TInflate&) = delete;
    TInflate& operator=(const TInflate&) = delete;
};
