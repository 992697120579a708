// Loads arbitrary bytes as a save file into a small game, as the load screen
// does (the whole framing checked first, the new-game state back after a
// failed read), then runs the walkers for a few frames and saves again.
#include <cstddef>
#include <cstdint>

#include "fuzz/SaveFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TSaveFuzzGame game;
    TVyrgSaveData& save = *game.Save;
    TMemoryStream stream(data, static_cast<int64_t>(size));
    try {
        save.HeaderOnly = size % 2 == 0;  // both readers
        save.ReadFrom(stream);
        save.HeaderOnly = false;
    } catch (const EVornError&) {
        save.HeaderOnly = false;
        save.ResetAll();
        return 0;
    }
    try {
        for (int32_t frame = 0; frame < 8; ++frame) {
            const int32_t n = VyrgMap->CharacterCount();
            for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->UpdatedThisFrame = 0;
            for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->Update();
            VyrgScreen->Update();
            VyrgPicture->UpdateAll();
        }
        TMemoryStream again;
        save.WriteTo(again);
    } catch (const EVornError&) {
        // A state the game can refuse while it plays (a missing picture file).
    }
    save.ResetAll();
    return 0;
}
