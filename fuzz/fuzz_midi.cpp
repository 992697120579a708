// Parses arbitrary bytes as a standard MIDI file, then plays what loaded for
// a few hundred milliseconds of the headless clock into a silent device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "VORN_RT/media/MidiPlay.h"
#include "VORN_RT/platform/AudioClock.h"

namespace {

class TSilentOut final : public TMidiOut {
public:
    void ShortMessage(uint32_t) override {}
    void LongMessage(const std::vector<uint8_t>&) override {}
    void Reset() override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VORN_PLATFORM", "headless", 1);
    SetMidiOutFactory([] { return std::make_unique<TSilentOut>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMidiSong song;
    try {
        ReadMidiFile(data, size, song);
    } catch (const EVornError&) {
        return 0;
    }
    if (song.loopIndex < 0 || song.loopIndex > song.events.Count()) __builtin_trap();
    // The player reads the same bytes from a file.
    static const std::string path = "/tmp/vorn-fuzz-midi-" + std::to_string(getpid()) + ".mid";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        TMidiPlayer player;
        player.LoadFromFile(path);
        player.Play();
        player.SetTempo(static_cast<int>(size % 10001));
        AudioAdvanceClock(300);
        player.Stop();
        std::remove(path.c_str());
    }
    return 0;
}
