/*
 * Sums the registered voices into a stereo float buffer and turns the sum into 16-bit output. A
 * voice handle owns a body and lists it with the core; the handle's setters and the renderer then
 * share that body's fields under one recursive lock. Rendering clears the buffer, derives left and
 * right gains from volume and pan, and has each playing body add its frames. A static body steps a
 * fractional cursor through a shared sound, while a stream body pulls blocks from its source; both
 * interpolate linearly between neighbouring frames.
 */
#include "VORN_RT/platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// The state the sound device's thread mixes from; every field is read and
// written with the mixer locked.
struct TMixerVoiceBody {
    virtual ~TMixerVoiceBody() = default;
    // Mixes Frames output frames into Out (stereo floats, full scale 1.0) at
    // the given gains.
    virtual void MixInto(float* out, int frames, float left, float right) = 0;
    bool playing = false;
    int volume = 0;
    int pan = 0;
};

struct TMixerCore {
    // Recursive because MixerRender holds it while calling MixerRenderFloat, which takes it again
    // on the same thread.
    std::recursive_mutex lock;
    // Not owned: the TMixerVoice handles own the bodies and unlist them before freeing them.
    std::vector<TMixerVoiceBody*> voices;
    // Scratch for MixerRender, kept between calls so that its storage is reused.
    std::vector<float> mix;

    // A stopped voice is left untouched, so its position holds until it is played again.
    static void Mix(TMixerVoiceBody* voice, float* out, int frames) {
        if (!voice->playing || voice->volume <= -10000) {
            // A silent voice still moves on, as a muted buffer keeps playing.
            if (voice->playing) voice->MixInto(out, frames, 0.0f, 0.0f);
            return;
        }
        float gain = MixerGain(voice->volume);
        // Pan only lowers the far side and never raises the near one: pan 600 gives left
        // MixerGain(-600), about 0.5, and right MixerGain(0), which is 1.
        float left = gain * MixerGain(std::min(0, -voice->pan));
        float right = gain * MixerGain(std::min(0, voice->pan));
        voice->MixInto(out, frames, left, right);
    }
};

namespace {

// Never freed, so a voice destroyed by a static destructor at exit still finds the lock and the
// list.
TMixerCore& Core() {
    static TMixerCore* core = new TMixerCore;  // lives to the end of the process
    return *core;
}

}  // namespace

float MixerGain(int hundredthsDb) {
    if (hundredthsDb <= -10000) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    // 2000 is 20 dB per factor of ten in amplitude, in hundredths: -2000 gives 0.1 and -600 about
    // 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

std::shared_ptr<const TPcmSound> MakePcmSound(int channels, int rate, int bitsPerSample,
                                              const uint8_t* bytes, int64_t count) {
    auto sound = std::make_shared<TPcmSound>();
    sound->channels = channels;
    sound->rate = rate;
    sound->bitsPerSample = bitsPerSample;
    // Bytes that do not fill a whole frame are dropped: 10 bytes of 16-bit stereo, align 4, make 2
    // frames and 4 samples. An align of 0 gives an empty sound instead of a division by zero.
    int align = channels * bitsPerSample / 8;
    int64_t frames = align > 0 ? count / align : 0;
    sound->samples.resize(static_cast<size_t>(frames * channels));
    int64_t n = frames * channels;
    if (bitsPerSample == 8) {
        // Unsigned 8-bit data has its middle at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (int64_t i = 0; i < n; ++i)
            sound->samples[static_cast<size_t>(i)] = static_cast<int16_t>((bytes[i] - 128) * 256);
    } else {
        // Built byte by byte, so the host's byte order does not matter; the step through uint16_t
        // turns FF FF into -1.
        for (int64_t i = 0; i < n; ++i)
            sound->samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
    return sound;
}

TMixerLock::TMixerLock() { Core().lock.lock(); }
TMixerLock::~TMixerLock() { Core().lock.unlock(); }

namespace {

struct TStaticBody final : TMixerVoiceBody {
    // The frequency is read from the member, since the parameter has been moved from by then;
    // sound must therefore stay declared before frequency, and it must not be null.
    explicit TStaticBody(std::shared_ptr<const TPcmSound> s) : sound(std::move(s)), frequency(sound->rate) {}
    void MixInto(float* out, int frames, float left, float right) override;
    const std::shared_ptr<const TPcmSound> sound;
    int frequency;
    bool loop = false;
    // The fraction is kept between calls, so resampling runs on smoothly from one buffer to the
    // next.
    double cursor = 0;  // in source frames
};

struct TStreamBody final : TMixerVoiceBody {
    explicit TStreamBody(TMixerSource* s) : source(s) {}
    void MixInto(float* out, int frames, float left, float right) override;
    bool Fetch(float* frame);
    TMixerSource* source;
    double rate = 1.0;
    bool ended = false;
    // Counts frames handed out by Fetch, not those still waiting in the block read ahead.
    int64_t consumed = 0;
    std::vector<float> pending;
    int pendingFrames = 0;
    int pendingPos = 0;
    double frac = 0;
    float last[2] = {0, 0}, next[2] = {0, 0};
    bool primed = false;
};

void TStaticBody::MixInto(float* out, int frames, float left, float right) {
    const int64_t total = sound->Frames();
    const int ch = sound->channels;
    const int16_t* s = sound->samples.data();
    // Source frames per output frame: a 22050 Hz sound moves 0.5 at a time, so each source frame
    // spans two output frames.
    const double step = static_cast<double>(frequency) / kMixerRate;
    constexpr float scale = 1.0f / 32768.0f;
    // A cursor at or past the end stops the voice, or wraps it when looping.
    auto atEnd = [&] {
        if (cursor < static_cast<double>(total)) return false;
        // Testing for an empty sound here also keeps fmod from dividing by zero.
        if (!loop || total == 0) {
            playing = false;
            cursor = 0;
            return true;
        }
        // Keeps the overshoot so the loop stays in step: cursor 100.5 in a sound of 100 frames
        // goes on at 0.5.
        cursor = std::fmod(cursor, static_cast<double>(total));
        return false;
    };
    // SetPosition may have left the cursor exactly at the end, where the first read would run past
    // the samples.
    if (atEnd()) return;
    for (int i = 0; i < frames; ++i) {
        int64_t a = static_cast<int64_t>(cursor);
        float t = static_cast<float>(cursor - static_cast<double>(a));
        int64_t b = a + 1;
        // The last frame blends into the first when looping; otherwise it blends with itself and
        // holds its level.
        if (b >= total) b = loop ? 0 : a;
        float l0 = s[a * ch], l1 = s[b * ch];
        float r0 = ch == 2 ? s[a * ch + 1] : l0, r1 = ch == 2 ? s[b * ch + 1] : l1;
        out[2 * i] += (l0 + (l1 - l0) * t) * scale * left;
        out[2 * i + 1] += (r0 + (r1 - r0) * t) * scale * right;
        cursor += step;
        if (atEnd()) return;
    }
}

// Hands out one frame and asks the source for 512 more when the block is used up. False means the
// source gave nothing; a later call asks it again.
bool TStreamBody::Fetch(float* frame) {
    if (pendingPos >= pendingFrames) {
        pending.resize(2 * 512);
        pendingFrames = std::max(0, source->Read(pending.data(), 512));
        pendingPos = 0;
        if (pendingFrames == 0) return false;
    }
    frame[0] = pending[2 * pendingPos];
    frame[1] = pending[2 * pendingPos + 1];
    ++pendingPos;
    ++consumed;
    return true;
}

void TStreamBody::MixInto(float* out, int frames, float left, float right) {
    auto end = [this] {
        playing = false;
        ended = true;
    };
    if (!primed) {
        if (!Fetch(last)) return end();
        // A source of a single frame uses it for both ends of the interpolation.
        if (!Fetch(next)) next[0] = last[0], next[1] = last[1];
        primed = true;
        frac = 0;
    }
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(frac);
        out[2 * i] += (last[0] + (next[0] - last[0]) * t) * left;
        out[2 * i + 1] += (last[1] + (next[1] - last[1]) * t) * right;
        frac += rate;
        // At rate 1.5 the first output frame uses up one source frame and the second two, which
        // leaves frac at 0 again.
        while (frac >= 1.0) {
            frac -= 1.0;
            last[0] = next[0];
            last[1] = next[1];
            if (!Fetch(next)) {
                // A later Play then starts from two newly fetched frames instead of blending with
                // the old end.
                primed = false;
                return end();
            }
        }
    }
}

}  // namespace

TMixerVoice::TMixerVoice(std::unique_ptr<TMixerVoiceBody> body) : body_(std::move(body)) {
    TMixerLock guard;
    Core().voices.push_back(body_.get());
}

TMixerVoice::~TMixerVoice() {
    {
        // Waits for a render in progress. The scope ends before the body is freed, so freeing does
        // not hold up the mixer.
        TMixerLock guard;
        auto& v = Core().voices;
        v.erase(std::remove(v.begin(), v.end(), body_.get()), v.end());
    }
    body_.reset();  // off the list: no thread reaches it any more
}

void TMixerVoice::SetVolume(int hundredthsDb) {
    TMixerLock guard;
    body_->volume = std::clamp(hundredthsDb, -10000, 0);
}

void TMixerVoice::SetPan(int hundredthsDb) {
    TMixerLock guard;
    body_->pan = std::clamp(hundredthsDb, -10000, 10000);
}

int TMixerVoice::Volume() const {
    TMixerLock guard;
    return body_->volume;
}

int TMixerVoice::Pan() const {
    TMixerLock guard;
    return body_->pan;
}

void TMixerVoice::Stop() {
    TMixerLock guard;
    body_->playing = false;
}

bool TMixerVoice::IsPlaying() const {
    TMixerLock guard;
    return body_->playing;
}

TStaticVoice::TStaticVoice(std::shared_ptr<const TPcmSound> sound)
    : TMixerVoice(std::make_unique<TStaticBody>(std::move(sound))) {}

TStaticVoice::~TStaticVoice() = default;

// Goes on from the current cursor, so Stop then Play resumes; a sound that ran out starts over
// because its cursor went back to 0. An empty sound does not start.
void TStaticVoice::Play(bool loop) {
    TMixerLock guard;
    auto& b = Body<TStaticBody>();
    b.loop = loop;
    b.playing = b.sound->Frames() > 0;
}

void TStaticVoice::SetFrequency(int hz) {
    TMixerLock guard;
    Body<TStaticBody>().frequency = std::clamp(hz, 100, 100000);
}

int TStaticVoice::Frequency() const {
    TMixerLock guard;
    return Body<TStaticBody>().frequency;
}

int64_t TStaticVoice::Position() const {
    TMixerLock guard;
    auto& b = Body<TStaticBody>();
    // The fraction is cut before scaling: cursor 10.7 in 16-bit stereo gives 10 * 4 = 40 bytes.
    return static_cast<int64_t>(b.cursor) * b.sound->BlockAlign();
}

void TStaticVoice::SetPosition(int64_t bytes) {
    TMixerLock guard;
    auto& b = Body<TStaticBody>();
    int align = b.sound->BlockAlign();
    // Rounds down to a whole frame, so byte 43 with align 4 goes to frame 10. The end itself is
    // allowed; the next mix then stops or wraps.
    int64_t frame = align > 0 ? bytes / align : 0;
    b.cursor = static_cast<double>(std::clamp<int64_t>(frame, 0, b.sound->Frames()));
}

bool TStaticVoice::Looping() const {
    TMixerLock guard;
    return Body<TStaticBody>().loop;
}

// Needs no lock: the body's pointer is const and so is the sound. The reference is good while the
// voice lives.
const TPcmSound& TStaticVoice::Sound() const { return *Body<TStaticBody>().sound; }

TStreamVoice::TStreamVoice(TMixerSource* source) : TMixerVoice(std::make_unique<TStreamBody>(source)) {}
TStreamVoice::~TStreamVoice() = default;

void TStreamVoice::Play() {
    TMixerLock guard;
    auto& b = Body<TStreamBody>();
    b.playing = true;
    b.ended = false;
}

void TStreamVoice::SetRate(double rate) {
    TMixerLock guard;
    Body<TStreamBody>().rate = std::clamp(rate, 0.01, 100.0);
}

bool TStreamVoice::Ended() const {
    TMixerLock guard;
    return Body<TStreamBody>().ended;
}

void TStreamVoice::ClearEnded() {
    TMixerLock guard;
    Body<TStreamBody>().ended = false;
}

int64_t TStreamVoice::Consumed() const {
    TMixerLock guard;
    return Body<TStreamBody>().consumed;
}

// Also drops the frames read ahead, so after the source has been moved nothing from its old
// position is heard. Whether the voice plays is left alone.
void TStreamVoice::ResetConsumed() {
    TMixerLock guard;
    auto& b = Body<TStreamBody>();
    b.consumed = 0;
    b.pendingFrames = b.pendingPos = 0;
    b.primed = false;
    b.frac = 0;
}

void MixerRenderFloat(float* out, int frames) {
    TMixerCore& core = Core();
    // Voices add to what is there, so the buffer must start at zero.
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    TMixerLock guard;
    // Voices may not add or remove voices while mixing, so the list is stable.
    for (TMixerVoiceBody* voice : core.voices) TMixerCore::Mix(voice, out, frames);
}

void MixerRender(int16_t* out, int frames) {
    TMixerCore& core = Core();
    // Held through the conversion as well, because the scratch buffer is shared.
    TMixerLock guard;
    core.mix.resize(2 * static_cast<size_t>(frames));
    MixerRenderFloat(core.mix.data(), frames);
    for (size_t i = 0; i < core.mix.size(); ++i) {
        // Two full-scale voices may sum to 2.0; clamping first gives 32767 where the cast would
        // otherwise overflow.
        float v = std::clamp(core.mix[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

int MixerVoiceCount() {
    TMixerLock guard;
    return static_cast<int>(Core().voices.size());
}
