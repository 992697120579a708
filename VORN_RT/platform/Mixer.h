#pragma once
// The software mixer behind every sound of the runtime: one per process,
// owned by the platform layer so that it outlives the players that come and
// go. Static voices play a shared decoded sound (several voices may share
// one); streaming voices pull their samples from a source (MP3, movie sound,
// the synthesiser). Levels are in hundredths of a decibel: volume -10000
// (silence) to 0, pan -10000 (left only) to 10000 (right only).
//
// MixerRender produces the output; the sound device's callback calls it, and
// so do tests, which need no device.
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kMixerRate = 44100;  // output frames per second, stereo

// Decoded PCM as the wave format describes it; samples are stored as 16-bit
// (8-bit data is widened) but positions count in the source's bytes.
struct TPcmSound {
    int channels = 1;       // 1 or 2
    int rate = 22050;       // frames per second
    int bitsPerSample = 16; // 8 or 16, for byte positions
    std::vector<int16_t> samples;  // interleaved
    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    int BlockAlign() const { return channels * bitsPerSample / 8; }
};

// Builds a sound from PCM bytes (8-bit unsigned or 16-bit little-endian).
std::shared_ptr<const TPcmSound> MakePcmSound(int channels, int rate, int bitsPerSample,
                                              const uint8_t* bytes, int64_t count);

struct TMixerVoiceBody;  // what the sound device's thread reads (Mixer.cpp)

// A voice is a handle over a body that the mixer lists. The body is listed
// only once it is whole, and ~TMixerVoice takes it off the list under the
// mixer's lock before any part of it is freed, so the sound device's thread
// never reaches a voice being built or torn down, whatever its kind.
class TMixerVoice {
public:
    virtual ~TMixerVoice();
    TMixerVoice(const TMixerVoice&) = delete;
    TMixerVoice& operator=(const TMixerVoice&) = delete;

    void SetVolume(int hundredthsDb);  // clamped to -10000..0
    void SetPan(int hundredthsDb);     // clamped to -10000..10000
    int Volume() const;
    int Pan() const;
    void Stop();
    bool IsPlaying() const;

protected:
    explicit TMixerVoice(std::unique_ptr<TMixerVoiceBody> body);
    template <class T> T& Body() const { return static_cast<T&>(*body_); }

private:
    std::unique_ptr<TMixerVoiceBody> body_;
};

class TStaticVoice final : public TMixerVoice {
public:
    explicit TStaticVoice(std::shared_ptr<const TPcmSound> sound);
    ~TStaticVoice() override;

    void Play(bool loop);
    void SetFrequency(int hz);  // clamped to 100..100000
    int Frequency() const;
    // Play cursor in the source's bytes.
    int64_t Position() const;
    void SetPosition(int64_t bytes);
    bool Looping() const;
    const TPcmSound& Sound() const;
};

// A source of stereo samples at kMixerRate for a streaming voice. Read runs
// with the mixer locked, on the sound device's thread; it returns how many
// frames it produced (fewer at the end of the stream).
class TMixerSource {
public:
    virtual ~TMixerSource() = default;
    virtual int Read(float* stereo, int frames) = 0;
};

class TStreamVoice final : public TMixerVoice {
public:
    explicit TStreamVoice(TMixerSource* source);  // not owned; must outlive the voice
    ~TStreamVoice() override;

    void Play();
    // Playback speed as a factor (1.0 normal), clamped to 0.01..100.
    void SetRate(double rate);
    // True once the source ran dry while playing; the voice then stops.
    bool Ended() const;
    void ClearEnded();
    // Output frames of the source consumed since the last ResetConsumed.
    int64_t Consumed() const;
    void ResetConsumed();
};

// Holds the mixer's lock: a source's owner takes it to change what Read reads.
class TMixerLock {
public:
    TMixerLock();
    ~TMixerLock();
    TMixerLock(const TMixerLock&) = delete;
    TMixerLock& operator=(const TMixerLock&) = delete;
};

// Renders Frames stereo frames of 16-bit output at kMixerRate.
void MixerRender(int16_t* out, int frames);
// The same in floats (full scale 1.0), before clipping.
void MixerRenderFloat(float* out, int frames);
// Number of voices that exist (for tests and diagnostics).
int MixerVoiceCount();
// Gain factor of a level in hundredths of a decibel (0 at -10000).
float MixerGain(int hundredthsDb);
