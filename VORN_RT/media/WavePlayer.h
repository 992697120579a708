#pragma once
// Wave music and sounds: each TWaveBuffer keeps one decoded file in four
// mixer voices, so a sound may overlap itself four times.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/media/MediaErrors.h"
#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/core/Errors.h"

class EInvalidWaveFile : public EVornError {
public:
    EInvalidWaveFile() : EVornError("Invalid wave file") {}
};

// The PCM format of a loaded wave file as its buffers hold it.
struct TWaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Parses a RIFF WAVE file (PCM or MS ADPCM, the latter decoded to 16-bit
// PCM); raises EInvalidWaveFile for anything else or anything malformed.
std::shared_ptr<const TPcmSound> ReadWaveFile(const uint8_t* bytes, size_t count, TWaveFormat& format);

class TWavePlayer;

class TWaveBuffer {
public:
    explicit TWaveBuffer(TWavePlayer* owner);
    ~TWaveBuffer();

    void LoadFromFile(const std::string& fileName);
    void Play(int volume, int tempo, int balance, bool loop);
    void Stop();
    void Release();
    // Index -1 means all four buffers.
    void SetVolume(int index, int volume);
    void SetTempo(int index, int tempo);
    void SetBalance(int index, int balance);
    void FadeIn(int milliseconds);
    void FadeOut(int milliseconds);
    bool IsPlaying() const;
    double Position() const;
    void Update();

    const std::string& FileName() const { return fileName_; }
    bool Loaded() const { return buffers_[0] != nullptr; }
    int NextBuffer() const { return nextBuffer_; }
    const TWaveFormat& Format() const { return format_; }
    // The mixer voice of buffer I (0..3), null while nothing is loaded.
    TStaticVoice* Voice(int i) const { return buffers_[static_cast<size_t>(i & 3)].get(); }
    int FadeLevel(int i) const { return fade_[static_cast<size_t>(i & 3)].level; }
    TWavePlayer* Owner() const { return owner_; }

private:
    template <class F> void ForEach(int index, F f);
    TWavePlayer* owner_;
    std::shared_ptr<const TPcmSound> sound_;
    std::array<std::unique_ptr<TStaticVoice>, 4> buffers_;
    std::string fileName_;
    int nextBuffer_ = 0;
    TWaveFormat format_;
    int samplesPerSec_ = 0;
    int avgBytesPerSec_ = 0;
    std::array<int, 4> balance_{50, 50, 50, 50};
    std::array<int, 4> volume_{100, 100, 100, 100};
    std::array<int, 4> tempo_{100, 100, 100, 100};
    std::array<TAudioFade, 4> fade_{};
};

class TWavePlayer {
public:
    // Raises EDirectSoundError("Unable to use DirectSound") without a device.
    TWavePlayer();
    ~TWavePlayer();
    TWavePlayer(const TWavePlayer&) = delete;
    TWavePlayer& operator=(const TWavePlayer&) = delete;

    void SetSlotCount(int count);
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    // Raises EListError outside 0..SlotCount-1.
    TWaveBuffer& GetSlot(int index);
    TWaveBuffer& Music() { return *music_; }
    // The 50 ms poll: the music buffer, then every slot.
    void Poll();

private:
    std::unique_ptr<TWaveBuffer> music_;
    std::vector<std::unique_ptr<TWaveBuffer>> slots_;
    int timer_ = 0;
};

// Volume in hundredths of a decibel for a volume and fade level (0..100).
int WaveAttenuation(int volume, int level);
