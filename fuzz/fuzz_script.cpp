// Reads a driving script from arbitrary text: every line is either a command
// or a clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VORN_RT/platform/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        TPlatformScript script = TPlatformScript::Parse(text, "fuzz");
        for (const auto& c : script.Commands())
            if (c.Line < 1 || c.Frame < 0) __builtin_trap();
    } catch (const EScriptError&) {
    }
    return 0;
}
