#pragma once
// Sound fixtures made by code: wave files, standard MIDI files, a recording
// MIDI device and a unique scratch folder per test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/MidiOut.h"
#include "VORN_RT/platform/Mixer.h"
#include "TestFolder.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

inline Bytes Chunk(const char* id, const Bytes& body, bool pad = false) {
    Bytes b;
    PutId(b, id);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
    return b;
}

inline Bytes PcmFormat(int channels, int rate, int bits, int tag = 1, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    Bytes f;
    Put16(f, static_cast<uint32_t>(tag));
    Put16(f, static_cast<uint32_t>(channels));
    Put32(f, static_cast<uint32_t>(rate));
    Put32(f, static_cast<uint32_t>(rate * blockAlign));
    Put16(f, static_cast<uint32_t>(blockAlign));
    Put16(f, static_cast<uint32_t>(bits));
    return f;
}

// A RIFF WAVE file of the given chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutId(body, "WAVE");
    for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes file;
    PutId(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// 16-bit PCM frames (interleaved) into a wave file.
inline Bytes Wave16(int channels, int rate, const std::vector<int16_t>& samples) {
    Bytes data;
    for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
    return Riff({Chunk("fmt ", PcmFormat(channels, rate, 16)), Chunk("data", data)});
}

// A sine of Frames frames at Hz, 16-bit, Channels channels.
inline std::vector<int16_t> Sine(int channels, int rate, int frames, double hz, double amplitude = 12000) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * M_PI * hz * i / rate))));
    return s;
}

inline void Save(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of its own for each test, removed at the end.
class TScratch : public TTestFolder {
public:
    std::string Path(const std::string& name) const { return TTestFolder::Path() + name; }
};

// A standard MIDI file, built track by track.
class TMidiBuilder {
public:
    explicit TMidiBuilder(int division = 480) : division_(division) {}
    // Adds a track from (delta, bytes) events; the end-of-track meta is added.
    TMidiBuilder& Track(const std::vector<std::pair<uint32_t, Bytes>>& events, bool endOfTrack = true) {
        Bytes t;
        for (auto& [delta, bytes] : events) {
            Vlq(t, delta);
            t.insert(t.end(), bytes.begin(), bytes.end());
        }
        if (endOfTrack) t.insert(t.end(), {0, 0xFF, 0x2F, 0});
        tracks_.push_back(t);
        return *this;
    }
    Bytes Build() const {
        Bytes b;
        PutId(b, "MThd");
        Be32(b, 6);
        Be16(b, 1);
        Be16(b, static_cast<uint32_t>(tracks_.size()));
        Be16(b, static_cast<uint32_t>(division_));
        for (auto& t : tracks_) {
            PutId(b, "MTrk");
            Be32(b, static_cast<uint32_t>(t.size()));
            b.insert(b.end(), t.begin(), t.end());
        }
        return b;
    }
    static void Vlq(Bytes& b, uint32_t v) {
        uint8_t tmp[5];
        int n = 0;
        do {
            tmp[n++] = v & 127;
            v >>= 7;
        } while (v);
        while (n--) b.push_back(static_cast<uint8_t>(tmp[n] | (n ? 128 : 0)));
    }
    static Bytes Tempo(uint32_t us) {
        return {0xFF, 0x51, 3, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)};
    }

private:
    static void Be32(Bytes& b, uint32_t v) {
        Be16(b, v >> 16);
        Be16(b, v & 0xFFFF);
    }
    static void Be16(Bytes& b, uint32_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    int division_;
    std::vector<Bytes> tracks_;
};

// What a MIDI device was sent, stamped with the audio clock.
struct TMidiLog {
    struct TEntry {
        uint32_t time;
        uint32_t message;  // 0 for SysEx
        Bytes sysEx;
    };
    std::vector<TEntry> entries;
    int resets = 0;

    // Messages with this status (on any channel when AnyChannel) and first
    // data byte (any when -1).
    std::vector<TEntry> Find(int status, int data1 = -1, bool anyChannel = false) const {
        std::vector<TEntry> out;
        int mask = anyChannel ? 0xF0 : 0xFF;
        for (auto& e : entries)
            if (e.message != 0 && static_cast<int>(e.message & mask) == status &&
                (data1 < 0 || static_cast<int>((e.message >> 8) & 0xFF) == data1))
                out.push_back(e);
        return out;
    }
};

class TRecordingMidiOut final : public TMidiOut {
public:
    explicit TRecordingMidiOut(TMidiLog* log) : log_(log) {}
    void ShortMessage(uint32_t message) override { log_->entries.push_back({AudioNow(), message, {}}); }
    void LongMessage(const std::vector<uint8_t>& bytes) override { log_->entries.push_back({AudioNow(), 0, bytes}); }
    void Reset() override { ++log_->resets; }

private:
    TMidiLog* log_;
};

// Puts a recording device in place of the synthesiser for one test.
class TRecordingMidi {
public:
    TRecordingMidi() {
        SetMidiOutFactory([this] { return std::make_unique<TRecordingMidiOut>(&log); });
    }
    ~TRecordingMidi() { SetMidiOutFactory({}); }
    TMidiLog log;
};

inline uint32_t Cc(int ch, int controller, int value) {
    return static_cast<uint32_t>(176 + ch) | static_cast<uint32_t>(controller) << 8 | static_cast<uint32_t>(value) << 16;
}

// Renders Frames of the mixer's output; the loudest sample.
inline float RenderPeak(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    MixerRenderFloat(out.data(), frames);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
}

inline bool HaveTool(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace fixtures
