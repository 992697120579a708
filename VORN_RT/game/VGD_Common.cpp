/*
 * Turns doubles and 64-bit results into 32-bit integers without overflow, sizes block writes and
 * evaluates event comparison operators. Both double conversions first make the value whole and
 * then share ToInt for the range check.
 */
#include "VORN_RT/game/VGD_Common.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t ToInt(double whole, int32_t fallback) {
    if (!std::isfinite(whole)) return fallback;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The limits are tested before the cast, so the cast sees only values that fit: 1e300 gives
    // 2147483647.
    if (whole <= lo) return std::numeric_limits<int32_t>::min();
    if (whole >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

}  // namespace

// The default floating-point rounding mode rounds halves to even.
int32_t RoundedInt(double value, int32_t fallback) { return ToInt(std::nearbyint(value), fallback); }

int32_t TruncatedInt(double value, int32_t fallback) { return ToInt(std::trunc(value), fallback); }

int32_t BlockWriteSize(const TCatalogBlock& block, int32_t count, int32_t size) {
    // The product is taken in 64 bits, since 2000000000 elements of 4 bytes would overflow 32. Ten
    // elements of 4 bytes in a 24-byte block give 24.
    const int64_t wanted = static_cast<int64_t>(std::max(count, 0)) * size;
    return static_cast<int32_t>(std::min<int64_t>(wanted, static_cast<int64_t>(block.size())));
}

int32_t ClampedInt(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool CompareByOperator(int32_t left, int32_t op, int32_t right, bool otherwise) {
    switch (op) {
    case 0: return left == right;
    case 1: return left >= right;
    case 2: return left <= right;
    case 3: return left > right;
    case 4: return left < right;
    case 5: return left != right;
    default: return otherwise;
    }
}
