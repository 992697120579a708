#include "VORN_RT/platform/core/Random.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "VORN_RT/platform/core/Errors.h"

uint32_t RandSeed = 0;

int32_t Random(int32_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

bool ParseSeed(const char* text, uint32_t& seed) {
    const std::string s = text ? text : "";
    if (s.empty() || s.size() > 10) return false;
    uint64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

void Randomize() {
    // A fixed seed makes every run of a game walk and fight alike (tests,
    // bug reports); it is checked here, at start-up, rather than ignored.
    if (const char* fixed = std::getenv("VORN_SEED")) {
        if (!ParseSeed(fixed, RandSeed))
            throw EVornError(std::string("VORN_SEED must be a decimal number from 0 to 4294967295, not \"") + fixed +
                             "\".");
        return;
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    RandSeed = static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}
