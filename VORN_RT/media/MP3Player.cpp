/*
 * Plays one music file as a looping mixer voice with volume, pan, rate and fades. Play opens a
 * source and lays a voice over it; the setters, Position and Attenuation work through that voice
 * and cope with there being none. The timer started by the constructor runs Poll, which restarts
 * an ended voice and applies the fade to the volume.
 */
#include "VORN_RT/media/MP3Player.h"

#include <algorithm>

#include "VORN_RT/media/DirectShow.h"
#include "VORN_RT/media/WavePlayer.h"
#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/AudioDevice.h"
#include "VORN_RT/platform/Decoder.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/core/Files.h"

TMP3Player::TMP3Player() { timer_ = AudioAddMainTimer(50, [this] { Poll(); }); }

TMP3Player::~TMP3Player() {
    // The timer's callback captures this, so it is removed before the state it uses is torn down.
    AudioRemoveMainTimer(timer_);
    Stop();
}

void TMP3Player::Play(const std::string& fileName) {
    Stop();
    std::string path = ResolveFileName(fileName);
    if (!FileExists(path)) throw EDirectShowError(E_FILE_NOT_FOUND);
    if (!AudioDeviceOpen()) throw EDirectShowError(VFW_E_NO_AUDIO_HARDWARE);
    // Running out of memory passes through unchanged; other EVornErrors from opening the source
    // become an unknown file type.
    try {
        source_ = std::make_unique<TAudioFileSource>(path);
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EVornError&) {
        throw EDirectShowError(VFW_E_UNKNOWN_FILE_TYPE);
    }
    voice_ = std::make_unique<TStreamVoice>(source_.get());
    voice_->Play();
    playing_ = true;
}

void TMP3Player::Stop() {
    // The voice was given a raw pointer to the source, so it goes first.
    voice_.reset();
    source_.reset();
    playing_ = false;
    looped_ = false;
    fade_.Clear();
}

void TMP3Player::SetBalance(int balance) {
    balance_ = std::clamp(balance, 0, 100);
    // Maps 0..100 to -3000..3000: 50 gives 0, 75 gives 1500.
    if (voice_) voice_->SetPan(balance_ * 60 - 3000);
}

void TMP3Player::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
    Update();
}

void TMP3Player::SetTempo(int tempo) {
    tempo_ = std::clamp(tempo, 1, 10000);
    if (voice_) voice_->SetRate(tempo_ / 100.0);
}

void TMP3Player::FadeIn(int milliseconds) {
    if (fade_.fadeIn) return;
    fade_.In(milliseconds, AudioNow());
    Update();
}

void TMP3Player::FadeOut(int milliseconds) {
    if (fade_.fadeOut) return;
    fade_.Out(milliseconds, AudioNow(), 100);
    Update();
}

double TMP3Player::Position() const {
    return voice_ ? static_cast<double>(voice_->Consumed()) / kMixerRate : 0.0;
}

int TMP3Player::Attenuation() const { return voice_ ? voice_->Volume() : 0; }

void TMP3Player::Update() {
    fade_.Advance(AudioNow());
    if (voice_) voice_->SetVolume(WaveAttenuation(volume_, fade_.level));
}

void TMP3Player::Poll() {
    // The end of the stream stands for the graph's completion notice.
    if (voice_ && voice_->Ended()) {
        {
            // The mixer lock keeps the rewind and the counter reset together; Position then counts
            // from 0 again.
            TMixerLock guard;
            source_->Rewind();
            voice_->ResetConsumed();
        }
        voice_->Play();
        looped_ = true;
    }
    Update();
}
