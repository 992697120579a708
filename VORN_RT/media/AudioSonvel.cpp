/*
 * Routes music to one of three players and sounds to the slots of the wave player. PlayMusic stops
 * every player and then starts at most one; the other music calls go to whichever players exist,
 * because nothing records which one is sounding. A sound is first looked up by path with FindSlot
 * and takes a slot from NextFreeSoundSlot only when it is in none. Absent players are skipped, so
 * InitMidi and InitWave must run before MIDI and wave data can be heard.
 */
#include "VORN_RT/media/AudioSonvel.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Streams.h"

std::unique_ptr<TAudioSonvel> AudioSonvel;

TAudioSonvel::TAudioSonvel() {
    try {
        mp3_ = std::make_unique<TMP3Player>();
    } catch (...) {
        mp3_.reset();  // MP3 music stays unavailable
    }
}

// Sets the order of release itself; left to the members, it would be MP3, wave, MIDI, the reverse
// of their declaration.
TAudioSonvel::~TAudioSonvel() {
    mp3_.reset();
    midi_.reset();
    wave_.reset();
}

bool TAudioSonvel::InitMidi() {
    if (!midi_) midi_ = std::make_unique<TMidiPlayer>();
    return true;
}

// A repeated call keeps the player and its locks; only a player created anew, as after FreeWave,
// begins with every slot unlocked.
bool TAudioSonvel::InitWave() {
    if (!wave_) {
        wave_ = std::make_unique<TWavePlayer>();
        // The new player's slots are empty: a lock on one would keep it
        // from ever being reused.
        locked_.fill(false);
    }
    wave_->SetSlotCount(kSlotCount);
    return true;
}

void TAudioSonvel::FreeWave() { wave_.reset(); }

void TAudioSonvel::StopMusic() {
    if (mp3_) mp3_->Stop();
    if (wave_) wave_->Music().Stop();
    if (midi_) midi_->Stop();
}

// The old music stops before the new file is opened, so a file that cannot be opened leaves
// silence. False means that no player took the file, as for an "MThd" file named .mid while there
// is no MIDI player.
bool TAudioSonvel::PlayMusic(const std::string& name) {
    StopMusic();
    // Names come from the asset lookup, already full paths: a bare name is a
    // missing asset and stays silent, whatever the current folder holds.
    char head[4];
    OpenAssetFile(name)->ReadBuffer(head, 4);
    if (std::memcmp(head, "MThd", 4) == 0 && midi_) {
        midi_->LoadFromFile(name);
        midi_->Play();
        return true;
    }
    if (std::memcmp(head, "RIFF", 4) == 0 && wave_) {
        wave_->Music().LoadFromFile(name);
        wave_->Music().Play(100, 100, 50, true);
        return true;
    }
    // MP3 data has no single four-byte mark to test for, so the name decides. The content tests
    // come first: a RIFF file named .mp3 goes to the wave player if there is one.
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".mp3" && mp3_) {
        mp3_->Play(name);
        return true;
    }
    return false;
}

void TAudioSonvel::FadeInMusic(int milliseconds) {
    if (mp3_) mp3_->FadeIn(milliseconds);
    if (wave_) wave_->Music().FadeIn(milliseconds);
    if (midi_) midi_->FadeIn(milliseconds);
}

void TAudioSonvel::FadeOutMusic(int milliseconds) {
    if (mp3_) mp3_->FadeOut(milliseconds);
    if (wave_) wave_->Music().FadeOut(milliseconds);
    if (midi_) midi_->FadeOut(milliseconds);
}

void TAudioSonvel::SetMusicVolume(int volume) {
    if (mp3_) mp3_->SetVolume(volume);
    if (wave_) wave_->Music().SetVolume(-1, volume);
    if (midi_) midi_->SetVolume(volume);
}

void TAudioSonvel::SetMusicTempo(int tempo) {
    if (mp3_) mp3_->SetTempo(tempo);
    if (wave_) wave_->Music().SetTempo(-1, tempo);
    if (midi_) midi_->SetTempo(tempo);
}

void TAudioSonvel::SetMusicBalance(int balance) {
    if (mp3_) mp3_->SetBalance(balance);
    if (wave_) wave_->Music().SetBalance(-1, balance);
    if (midi_) midi_->SetBalance(balance);
}

bool TAudioSonvel::IsMusicPlaying() {
    return (mp3_ && mp3_->Playing()) || (wave_ && wave_->Music().IsPlaying()) ||
           (midi_ && midi_->Playing());
}

// Wave music is not asked, so it reads as not looped.
bool TAudioSonvel::MusicLooped() { return (mp3_ && mp3_->Looped()) || (midi_ && midi_->Looped()); }

// The unit depends on the player: seconds for MP3 and wave (2.5 gives 2, 3.5 gives 4), ticks for
// MIDI. 0 when nothing plays.
int TAudioSonvel::GetMusicPosition() {
    int position = 0;
    // Whole seconds, halves to even (the default rounding mode).
    if (mp3_ && mp3_->Playing()) position = static_cast<int>(std::nearbyint(mp3_->Position()));
    if (wave_ && wave_->Music().IsPlaying())
        position = static_cast<int>(std::nearbyint(wave_->Music().Position()));
    if (midi_ && midi_->Playing()) position = midi_->CurrentTick();
    return position;
}

int TAudioSonvel::NextFreeSoundSlot() {
    if (!wave_) return -1;
    for (int i = 0; i < wave_->SlotCount() && i < kSlotCount; ++i) {
        if (!locked_[static_cast<size_t>(i)] && !wave_->GetSlot(i).IsPlaying()) {
            nextSlot_ = i;
            return i;
        }
    }
    // With no slot both idle and unlocked, the one after the last handed out is reused: after 15
    // comes 0.
    nextSlot_ = (nextSlot_ + 1) % kSlotCount;
    return nextSlot_;
}

// Paths are compared as exact text, so another spelling of the same file counts as a different
// sound.
int TAudioSonvel::FindSlot(const std::string& path, bool lockedOnly) const {
    if (!wave_) return -1;
    for (int i = 0; i < wave_->SlotCount() && i < kSlotCount; ++i) {
        if (lockedOnly && !locked_[static_cast<size_t>(i)]) continue;
        if (wave_->GetSlot(i).FileName() == path) return i;
    }
    return -1;
}

// A file already in a slot plays from that slot again, without a path check or a second load.
bool TAudioSonvel::PlaySound(const std::string& name, int volume, int tempo, int balance) {
    if (!wave_) return false;
    int slot = FindSlot(name, false);
    if (slot < 0) {
        CheckAssetPath(name);
        slot = NextFreeSoundSlot();
        if (slot < 0) return false;
        wave_->GetSlot(slot).LoadFromFile(name);
    }
    wave_->GetSlot(slot).Play(volume, tempo, balance, false);
    return true;
}

void TAudioSonvel::StopAllSounds() {
    if (!wave_) return;
    for (int i = 0; i < wave_->SlotCount() && i < kSlotCount; ++i) wave_->GetSlot(i).Stop();
}

void TAudioSonvel::PreloadSound(const std::string& name) {
    // A sound already in a slot is locked there, not loaded a second time.
    int slot = FindSlot(name, false);
    if (slot < 0) {
        CheckAssetPath(name);
        slot = NextFreeSoundSlot();
        if (slot < 0) return;
        wave_->GetSlot(slot).LoadFromFile(name);
    }
    locked_[static_cast<size_t>(slot)] = true;
}

// Only the lock goes; the sound stays loaded and can still be found until its slot is reused.
// Locks are flags, not counts, so one unload undoes any number of preloads.
void TAudioSonvel::UnloadSound(const std::string& name) {
    int slot = FindSlot(name, true);
    if (slot >= 0) locked_[static_cast<size_t>(slot)] = false;
}
