#pragma once
// The audio dispatcher behind the flat audio functions: owns the three
// players, picks the music player by the file's content, and keeps sixteen
// sound slots for reuse and preloading.
#include <array>
#include <memory>
#include <string>

#include "VORN_RT/media/MP3Player.h"
#include "VORN_RT/media/MidiPlay.h"
#include "VORN_RT/media/WavePlayer.h"

class TAudioSonvel {
public:
    static constexpr int kSlotCount = 16;

    TAudioSonvel();
    ~TAudioSonvel();

    bool InitMidi();
    bool InitWave();
    void FreeWave();
    bool PlayMusic(const std::string& name);
    void StopMusic();
    void FadeInMusic(int milliseconds);
    void FadeOutMusic(int milliseconds);
    void SetMusicVolume(int volume);
    void SetMusicTempo(int tempo);
    void SetMusicBalance(int balance);
    bool IsMusicPlaying();
    bool MusicLooped();
    int GetMusicPosition();
    bool PlaySound(const std::string& name, int volume, int tempo, int balance);
    void StopAllSounds();
    void PreloadSound(const std::string& name);
    void UnloadSound(const std::string& name);
    // -1 without a wave player.
    int NextFreeSoundSlot();

    TMidiPlayer* Midi() { return midi_.get(); }
    TWavePlayer* Wave() { return wave_.get(); }
    TMP3Player* MP3() { return mp3_.get(); }
    bool Locked(int slot) const { return locked_[static_cast<size_t>(slot & 15)]; }

private:
    int FindSlot(const std::string& path, bool lockedOnly) const;
    std::unique_ptr<TMidiPlayer> midi_;
    std::unique_ptr<TWavePlayer> wave_;
    std::unique_ptr<TMP3Player> mp3_;
    std::array<bool, kSlotCount> locked_{};
    int nextSlot_ = 0;
};

// The process-wide dispatcher, empty outside SonvelInitialize..SonvelFinalize.
extern std::unique_ptr<TAudioSonvel> AudioSonvel;
