#include "VORN_RT/platform/MidiOut.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "VORN_RT/platform/AudioClock.h"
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

// A soundfont file begins "RIFF" size "sfbk"; checked at once so that a
// missing or foreign file is reported while the load itself runs later.
bool LooksLikeSoundfont(const std::string& fileName) {
    char head[12] = {};
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

// Renders the synthesiser into a streaming voice of the mixer. The soundfont
// loads on a thread of its own, so that opening the device costs the first
// frame nothing; until it is in, the voice is silent and the messages wait
// in order (headless, it loads at once). Its samples load when an instrument is first chosen, so only
// the instruments a song uses are resident.
class TSynthOut final : public TMidiOut, public TMixerSource {
public:
    explicit TSynthOut(const std::string& soundfont) {
        if (!LooksLikeSoundfont(soundfont)) throw EVornError("MIDI soundfont cannot be loaded: " + soundfont);
        settings_ = new_fluid_settings();
        if (!settings_) throw EVornError("MIDI synthesiser settings cannot be created");
        fluid_settings_setnum(settings_, "synth.sample-rate", kMixerRate);
        fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
        fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        fluid_settings_setnum(settings_, "synth.gain", 0.4);
        synth_ = new_fluid_synth(settings_);
        if (!synth_) {
            delete_fluid_settings(settings_);
            throw EVornError("MIDI synthesiser cannot be started");
        }
        voice_ = std::make_unique<TStreamVoice>(this);
        voice_->Play();
        // Headless runs must sound the same every time: the load is done
        // before the first message there.
        if (AudioHeadless()) Load(soundfont);
        else loader_ = std::thread([this, soundfont] { Load(soundfont); });
    }

    ~TSynthOut() override {
        if (loader_.joinable()) loader_.join();  // a load under way cannot be cut short
        voice_.reset();  // no more reads after this
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    void ShortMessage(uint32_t message) override { Send({TMessage::Short, message, {}}); }
    void LongMessage(const std::vector<uint8_t>& bytes) override { Send({TMessage::Long, 0, bytes}); }
    void Reset() override { Send({TMessage::Reset, 0, {}}); }

    int Read(float* stereo, int frames) override {
        if (!ready_.load(std::memory_order_acquire)) {
            std::fill(stereo, stereo + 2 * static_cast<size_t>(frames), 0.0f);
            return frames;
        }
        fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
        return frames;
    }

private:
    struct TMessage {
        enum TKind { Short, Long, Reset } kind;
        uint32_t message;
        std::vector<uint8_t> bytes;
    };
    // More than a song sends while the font loads; beyond it a message is dropped.
    static constexpr size_t kMaxWaiting = 65536;

    void Load(const std::string& soundfont) {
        // A font that fails now leaves the synthesiser silent, as a device
        // without instruments.
        fluid_synth_sfload(synth_, soundfont.c_str(), 1);
        std::lock_guard<std::mutex> guard(lock_);
        for (const TMessage& m : waiting_) Deliver(m);
        waiting_.clear();
        waiting_.shrink_to_fit();
        ready_.store(true, std::memory_order_release);
    }

    void Send(TMessage message) {
        std::lock_guard<std::mutex> guard(lock_);
        if (ready_.load(std::memory_order_relaxed)) return Deliver(message);
        if (waiting_.size() < kMaxWaiting) waiting_.push_back(std::move(message));
    }

    void Deliver(const TMessage& m) {
        switch (m.kind) {
        case TMessage::Short: return DeliverShort(m.message);
        case TMessage::Long: return DeliverLong(m.bytes);
        case TMessage::Reset: fluid_synth_system_reset(synth_); return;
        }
    }

    void DeliverShort(uint32_t message) {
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

    void DeliverLong(const std::vector<uint8_t>& bytes) {
        // The synthesiser takes the body without the framing 240 and 247.
        if (bytes.size() < 2 || bytes.front() != 0xF0) return;
        size_t len = bytes.size() - 1;
        if (bytes.back() == 0xF7) --len;
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes.data() + 1),
                          static_cast<int>(len), nullptr, nullptr, nullptr, 0);
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::unique_ptr<TStreamVoice> voice_;
    std::thread loader_;
    std::mutex lock_;  // orders the messages against the end of the load
    std::vector<TMessage> waiting_;
    std::atomic<bool> ready_{false};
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
