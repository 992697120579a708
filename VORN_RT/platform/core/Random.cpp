/*
 * Draws from one global seed: Random steps it, Randomize sets it from the clock, and ParseSeed
 * only hands a value to its caller.
 */
#include "VORN_RT/platform/core/Random.h"

#include <chrono>
#include <ctime>

uint32_t RandSeed = 0;

int32_t Random(int32_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    if (n <= 0) return 0;
    // Scales the seed from 32 bits down to the range: seed 2147483648 with n 10 gives 5.
    return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

void Randomize() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Local time 01:00:00.250 gives 3600250.
    RandSeed = static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

bool ParseSeed(const char* text, uint32_t& seed) {
    if (!text) return false;
    const bool negative = *text == '-';
    const char* p = negative ? text + 1 : text;
    if (*p == 0) return false;
    uint64_t value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "-1" gives 4294967295.
        if (value > (negative ? 2147483648ull : 4294967295ull)) return false;
    }
    seed = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
    return true;
}
