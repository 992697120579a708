#pragma once
// MP3 music: the file decoded into a streaming voice of the mixer, looped by
// rewinding when it ends, with volume, balance, rate and fades polled on a
// 50 ms main-thread timer.
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/media/MediaErrors.h"
#include "VORN_RT/platform/AudioClock.h"

class TAudioFileSource;
class TStreamVoice;

class TMP3Player {
public:
    TMP3Player();
    ~TMP3Player();
    TMP3Player(const TMP3Player&) = delete;
    TMP3Player& operator=(const TMP3Player&) = delete;

    // Raises EDirectShowError when the file cannot be played.
    void Play(const std::string& fileName);
    void Stop();
    void SetBalance(int balance);
    void SetVolume(int volume);
    void SetTempo(int tempo);
    void FadeIn(int milliseconds);
    void FadeOut(int milliseconds);
    double Position() const;
    void Update();

    bool Playing() const { return playing_; }
    bool Looped() const { return looped_; }
    // The voice's level in hundredths of a decibel (for tests); 0 without one.
    int Attenuation() const;

private:
    void Poll();
    std::unique_ptr<TAudioFileSource> source_;
    std::unique_ptr<TStreamVoice> voice_;
    bool playing_ = false;
    bool looped_ = false;
    int balance_ = 0, volume_ = 0, tempo_ = 0;
    TAudioFade fade_{false, false, 0, 0, 0, 0};  // level 0 until the first fade
    int timer_ = 0;
};
