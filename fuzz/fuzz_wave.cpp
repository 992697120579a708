// Parses arbitrary bytes as a RIFF WAVE file (PCM or MS ADPCM).
#include <cstddef>
#include <cstdint>

#include "VORN_RT/media/WavePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TWaveFormat format;
    try {
        auto sound = ReadWaveFile(data, size, format);
        if (sound->Frames() <= 0 || format.blockAlign != sound->BlockAlign()) __builtin_trap();
    } catch (const EVornError&) {
    }
    return 0;
}
