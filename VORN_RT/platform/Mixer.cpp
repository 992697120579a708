#include "VORN_RT/platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

struct TMixerCore {
    std::recursive_mutex lock;
    std::vector<TMixerVoice*> voices;
    std::vector<float> mix;

    static void Mix(TMixerVoice* voice, float* out, int frames) {
        if (!voice->playing_ || voice->volume_ <= -10000) {
            // A silent voice still moves on, as a muted buffer keeps playing.
            if (voice->playing_) voice->MixInto(out, frames, 0.0f, 0.0f);
            return;
        }
        float gain = MixerGain(voice->volume_);
        float left = gain * MixerGain(std::min(0, -voice->pan_));
        float right = gain * MixerGain(std::min(0, voice->pan_));
        voice->MixInto(out, frames, left, right);
    }
};

namespace {

TMixerCore& Core() {
    static TMixerCore* core = new TMixerCore;  // lives to the end of the process
    return *core;
}

}  // namespace

float MixerGain(int hundredthsDb) {
    if (hundredthsDb <= -10000) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

std::shared_ptr<const TPcmSound> MakePcmSound(int channels, int rate, int bitsPerSample,
                                              const uint8_t* bytes, int64_t count) {
    auto sound = std::make_shared<TPcmSound>();
    sound->channels = channels;
    sound->rate = rate;
    sound->bitsPerSample = bitsPerSample;
    int align = channels * bitsPerSample / 8;
    int64_t frames = align > 0 ? count / align : 0;
    sound->samples.resize(static_cast<size_t>(frames * channels));
    int64_t n = frames * channels;
    if (bitsPerSample == 8) {
        for (int64_t i = 0; i < n; ++i)
            sound->samples[static_cast<size_t>(i)] = static_cast<int16_t>((bytes[i] - 128) * 256);
    } else {
        for (int64_t i = 0; i < n; ++i)
            sound->samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
    return sound;
}

TMixerLock::TMixerLock() { Core().lock.lock(); }
TMixerLock::~TMixerLock() { Core().lock.unlock(); }

TMixerVoice::TMixerVoice() {
    TMixerLock guard;
    Core().voices.push_back(this);
}

TMixerVoice::~TMixerVoice() {
    TMixerLock guard;
    auto& v = Core().voices;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TMixerVoice::SetVolume(int hundredthsDb) {
    TMixerLock guard;
    volume_ = std::clamp(hundredthsDb, -10000, 0);
}

void TMixerVoice::SetPan(int hundredthsDb) {
    TMixerLock guard;
    pan_ = std::clamp(hundredthsDb, -10000, 10000);
}

int TMixerVoice::Volume() const {
    TMixerLock guard;
    return volume_;
}

int TMixerVoice::Pan() const {
    TMixerLock guard;
    return pan_;
}

void TMixerVoice::Stop() {
    TMixerLock guard;
    playing_ = false;
}

bool TMixerVoice::IsPlaying() const {
    TMixerLock guard;
    return playing_;
}

TStaticVoice::TStaticVoice(std::shared_ptr<const TPcmSound> sound)
    : sound_(std::move(sound)), frequency_(sound_->rate) {}

TStaticVoice::~TStaticVoice() = default;

void TStaticVoice::Play(bool loop) {
    TMixerLock guard;
    loop_ = loop;
    playing_ = sound_->Frames() > 0;
}

void TStaticVoice::SetFrequency(int hz) {
    TMixerLock guard;
    frequency_ = std::clamp(hz, 100, 100000);
}

int TStaticVoice::Frequency() const {
    TMixerLock guard;
    return frequency_;
}

int64_t TStaticVoice::Position() const {
    TMixerLock guard;
    return static_cast<int64_t>(cursor_) * sound_->BlockAlign();
}

void TStaticVoice::SetPosition(int64_t bytes) {
    TMixerLock guard;
    int align = sound_->BlockAlign();
    int64_t frame = align > 0 ? bytes / align : 0;
    cursor_ = static_cast<double>(std::clamp<int64_t>(frame, 0, sound_->Frames()));
}

bool TStaticVoice::Looping() const {
    TMixerLock guard;
    return loop_;
}

void TStaticVoice::MixInto(float* out, int frames, float left, float right) {
    const int64_t total = sound_->Frames();
    const int ch = sound_->channels;
    const int16_t* s = sound_->samples.data();
    const double step = static_cast<double>(frequency_) / kMixerRate;
    constexpr float scale = 1.0f / 32768.0f;
    // A cursor at or past the end stops the voice, or wraps it when looping.
    auto atEnd = [&] {
        if (cursor_ < static_cast<double>(total)) return false;
        if (!loop_ || total == 0) {
            playing_ = false;
            cursor_ = 0;
            return true;
        }
        cursor_ = std::fmod(cursor_, static_cast<double>(total));
        return false;
    };
    if (atEnd()) return;
    for (int i = 0; i < frames; ++i) {
        int64_t a = static_cast<int64_t>(cursor_);
        float t = static_cast<float>(cursor_ - static_cast<double>(a));
        int64_t b = a + 1;
        if (b >= total) b = loop_ ? 0 : a;
        float l0 = s[a * ch], l1 = s[b * ch];
        float r0 = ch == 2 ? s[a * ch + 1] : l0, r1 = ch == 2 ? s[b * ch + 1] : l1;
        out[2 * i] += (l0 + (l1 - l0) * t) * scale * left;
        out[2 * i + 1] += (r0 + (r1 - r0) * t) * scale * right;
        cursor_ += step;
        if (atEnd()) return;
    }
}

TStreamVoice::TStreamVoice(TMixerSource* source) : source_(source) {}
TStreamVoice::~TStreamVoice() = default;

void TStreamVoice::Play() {
    TMixerLock guard;
    playing_ = true;
    ended_ = false;
}

void TStreamVoice::SetRate(double rate) {
    TMixerLock guard;
    rate_ = std::clamp(rate, 0.01, 100.0);
}

bool TStreamVoice::Ended() const {
    TMixerLock guard;
    return ended_;
}

void TStreamVoice::ClearEnded() {
    TMixerLock guard;
    ended_ = false;
}

int64_t TStreamVoice::Consumed() const {
    TMixerLock guard;
    return consumed_;
}

void TStreamVoice::ResetConsumed() {
    TMixerLock guard;
    consumed_ = 0;
    pendingFrames_ = pendingPos_ = 0;
    primed_ = false;
    frac_ = 0;
}

bool TStreamVoice::Fetch(float* frame) {
    if (pendingPos_ >= pendingFrames_) {
        pending_.resize(2 * 512);
        pendingFrames_ = std::max(0, source_->Read(pending_.data(), 512));
        pendingPos_ = 0;
        if (pendingFrames_ == 0) return false;
    }
    frame[0] = pending_[2 * pendingPos_];
    frame[1] = pending_[2 * pendingPos_ + 1];
    ++pendingPos_;
    ++consumed_;
    return true;
}

void TStreamVoice::MixInto(float* out, int frames, float left, float right) {
    auto end = [this] {
        playing_ = false;
        ended_ = true;
    };
    if (!primed_) {
        if (!Fetch(last_) ) return end();
        if (!Fetch(next_)) next_[0] = last_[0], next_[1] = last_[1];
        primed_ = true;
        frac_ = 0;
    }
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(frac_);
        out[2 * i] += (last_[0] + (next_[0] - last_[0]) * t) * left;
        out[2 * i + 1] += (last_[1] + (next_[1] - last_[1]) * t) * right;
        frac_ += rate_;
        while (frac_ >= 1.0) {
            frac_ -= 1.0;
            last_[0] = next_[0];
            last_[1] = next_[1];
            if (!Fetch(next_)) {
                primed_ = false;
                return end();
            }
        }
    }
}

void MixerRenderFloat(float* out, int frames) {
    TMixerCore& core = Core();
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    TMixerLock guard;
    // Voices may not add or remove voices while mixing, so the list is stable.
    for (TMixerVoice* voice : core.voices) TMixerCore::Mix(voice, out, frames);
}

void MixerRender(int16_t* out, int frames) {
    TMixerCore& core = Core();
    TMixerLock guard;
    core.mix.resize(2 * static_cast<size_t>(frames));
    MixerRenderFloat(core.mix.data(), frames);
    for (size_t i = 0; i < core.mix.size(); ++i) {
        float v = std::clamp(core.mix[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

int MixerVoiceCount() {
    TMixerLock guard;
    return static_cast<int>(Core().voices.size());
}
