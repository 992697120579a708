#include "VORN_RT/platform/MidiOut.h"

#include <fluidsynth.h>

#include <mutex>

#include "VORN_RT/platform/AudioDevice.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"

namespace {

std::mutex factoryLock;
TMidiOutFactory& Factory() {
    static TMidiOutFactory factory;
    return factory;
}

// Renders the synthesiser into a streaming voice of the mixer.
class TSynthOut final : public TMidiOut, public TMixerSource {
public:
    explicit TSynthOut(const std::string& soundfont) {
        settings_ = new_fluid_settings();
        if (!settings_) throw EVornError("MIDI synthesiser settings cannot be created");
        fluid_settings_setnum(settings_, "synth.sample-rate", kMixerRate);
        fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
        fluid_settings_setnum(settings_, "synth.gain", 0.4);
        synth_ = new_fluid_synth(settings_);
        if (!synth_) {
            delete_fluid_settings(settings_);
            throw EVornError("MIDI synthesiser cannot be started");
        }
        if (fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
            delete_fluid_synth(synth_);
            delete_fluid_settings(settings_);
            throw EVornError("MIDI soundfont cannot be loaded: " + soundfont);
        }
        voice_ = std::make_unique<TStreamVoice>(this);
        voice_->Play();
    }

    ~TSynthOut() override {
        voice_.reset();  // no more reads after this
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    void ShortMessage(uint32_t message) override {
        int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        int ch = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
        case 0x90:
            if (d2 == 0) fluid_synth_noteoff(synth_, ch, d1);
            else fluid_synth_noteon(synth_, ch, d1, d2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
        case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | d2 << 7); break;
        default: break;
        }
    }

    void LongMessage(const std::vector<uint8_t>& bytes) override {
        // The synthesiser takes the body without the framing 240 and 247.
        if (bytes.size() < 2 || bytes.front() != 0xF0) return;
        size_t len = bytes.size() - 1;
        if (bytes.back() == 0xF7) --len;
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes.data() + 1),
                          static_cast<int>(len), nullptr, nullptr, nullptr, 0);
    }

    void Reset() override { fluid_synth_system_reset(synth_); }

    int Read(float* stereo, int frames) override {
        fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
        return frames;
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::unique_ptr<TStreamVoice> voice_;
};

void QuietLog(int, const char*, void*) {}

}  // namespace

std::string FindGeneralMidiSoundfont() {
    static const char* const paths[] = {
        "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/FluidR3Mono_GM.sf2",
        "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/local/share/soundfonts/default.sf2",
    };
    for (const char* p : paths)
        if (FileExists(p)) return p;
    return {};
}

std::unique_ptr<TMidiOut> OpenMidiOut() {
    {
        std::lock_guard<std::mutex> guard(factoryLock);
        if (Factory()) return Factory()();
    }
    std::string soundfont = FindGeneralMidiSoundfont();
    if (soundfont.empty()) throw EVornError("No General MIDI soundfont found");
    std::string error;
    if (!AudioDeviceOpen(&error)) throw EVornError("No sound device: " + error);
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            if (level != FLUID_PANIC) fluid_set_log_function(level, QuietLog, nullptr);
    });
    return std::make_unique<TSynthOut>(soundfont);
}

void SetMidiOutFactory(TMidiOutFactory factory) {
    std::lock_guard<std::mutex> guard(factoryLock);
    Factory() = std::move(factory);
}
