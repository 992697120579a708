// Parses arbitrary bytes as a standard MIDI file and walks the merged events.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/media/MidiPlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMidiSong song;
    try {
        ReadMidiFile(data, size, song);
    } catch (const EVornError&) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = 0; i < song.events.Count(); ++i) sum += song.events.Get(i)->time;
    if (song.loopIndex < 0 || song.loopIndex > song.events.Count() || sum < 0) __builtin_trap();
    return 0;
}
