// Reads the system record of a save file from arbitrary bytes, then reads and
// writes switches and variables around its counts and saves it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/platform/Glyph.h"

namespace {

class TNoGlyphs : public TGlyphRasterizer {
public:
    void Draw(const std::string&, TGlyphFaceRole, char32_t, TGlyphMask&) override {}
};

TVyrgSystem& System() {
    static std::unique_ptr<TVyrgSystem> system = [] {
        // A config folder of its own: no runtime-package setting to find.
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "vorn_fuzz_system_config";
        std::filesystem::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        return std::make_unique<TVyrgSystem>(std::make_unique<TNoGlyphs>());
    }();
    return *system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVyrgSystem& system = System();
    system.Clear();
    TMemoryStream stream(data, static_cast<int64_t>(size));
    try {
        system.LoadFromStream(stream);
    } catch (const EVornError&) {
        // a damaged record or a face that is not there
    }
    // One past a stored count of 2^31 - 1 wraps to the lowest id, which is as
    // much outside the list as any.
    const auto past = [](int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) + 1); };
    for (int32_t id : {-1, 0, 1, 2, 100, system.SwitchCount(), past(system.SwitchCount())})
        system.GetSwitch(id);
    for (int32_t id : {-1, 0, 1, 2, 100, system.VariableCount(), past(system.VariableCount())})
        system.GetVariable(id);
    system.SetSwitch(3, 1);
    system.SetVariable(7, -1);
    TMemoryStream again;
    system.SaveToStream(again);
    return 0;
}
