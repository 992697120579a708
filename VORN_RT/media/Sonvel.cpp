/*
 * Wraps the one audio dispatcher, AudioSonvel, in plain functions that report by return value and
 * let no exception out. SonvelInitialize creates the dispatcher and SonvelFinalize destroys it;
 * the other functions reach it through Guarded, those that take a name through Named first.
 * Outside that span they return 0 without doing anything.
 */
#include "VORN_RT/media/Sonvel.h"

#include "VORN_RT/media/AudioSonvel.h"

namespace {

// All bits set, so a bitwise NOT turns true into false and back.
constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;

int32_t Bool(bool value) { return value ? kTrue : kFalse; }

// Runs F on the dispatcher; false when there is none or F raises anything.
template <class F> int32_t Guarded(F f) {
    // Tested on each call, so calls before creation or after destruction are harmless no-ops.
    if (!AudioSonvel) return kFalse;
    try {
        return f(*AudioSonvel);
    } catch (...) {
        return kFalse;
    }
}

template <class F> int32_t Named(const char* name, F f) {
    // Building a std::string from a null pointer is undefined, so null is turned away first. The
    // string itself is made inside Guarded, which also catches a failed allocation.
    if (!name) return kFalse;
    return Guarded([&](TAudioSonvel& a) { return f(a, std::string(name)); });
}

}  // namespace

int32_t SonvelInitialize() {
    // A second call returns false and keeps the running dispatcher with its state.
    if (AudioSonvel) return kFalse;
    try {
        // The pointer is assigned only after the constructor has finished; if that throws,
        // AudioSonvel stays empty and a later call may try again.
        AudioSonvel = std::make_unique<TAudioSonvel>();
    } catch (...) {
        return kFalse;
    }
    return kTrue;
}

int32_t SonvelFinalize() {
    if (!AudioSonvel) return kFalse;
    AudioSonvel.reset();  // the players' destructors do not raise
    return kTrue;
}

int32_t SonvelInitMidi() {
    return Guarded([](TAudioSonvel& a) { return Bool(a.InitMidi()); });
}
int32_t SonvelInitWave() {
    return Guarded([](TAudioSonvel& a) { return Bool(a.InitWave()); });
}
int32_t SonvelFreeWave() {
    // The comma runs the call first and then yields true, so true here means only that nothing was
    // raised. The other functions written this way report the same.
    return Guarded([](TAudioSonvel& a) { return a.FreeWave(), kTrue; });
}
int32_t SonvelPlayMusic(const char* name) {
    return Named(name, [](TAudioSonvel& a, const std::string& n) { return Bool(a.PlayMusic(n)); });
}
int32_t SonvelFadeInMusic(int32_t milliseconds) {
    return Guarded([=](TAudioSonvel& a) { return a.FadeInMusic(milliseconds), kTrue; });
}
int32_t SonvelFadeOutMusic(int32_t milliseconds) {
    return Guarded([=](TAudioSonvel& a) { return a.FadeOutMusic(milliseconds), kTrue; });
}
int32_t SonvelSetMusicVolume(int32_t volume) {
    return Guarded([=](TAudioSonvel& a) { return a.SetMusicVolume(volume), kTrue; });
}
int32_t SonvelSetMusicTempo(int32_t tempo) {
    return Guarded([=](TAudioSonvel& a) { return a.SetMusicTempo(tempo), kTrue; });
}
int32_t SonvelSetMusicBalance(int32_t balance) {
    return Guarded([=](TAudioSonvel& a) { return a.SetMusicBalance(balance), kTrue; });
}
int32_t SonvelStopMusic() {
    return Guarded([](TAudioSonvel& a) { return a.StopMusic(), kTrue; });
}
int32_t SonvelIsMusicPlaying() {
    return Guarded([](TAudioSonvel& a) { return Bool(a.IsMusicPlaying()); });
}
int32_t SonvelMusicLooped() {
    return Guarded([](TAudioSonvel& a) { return Bool(a.MusicLooped()); });
}
int32_t SonvelPlaySound(const char* name, int32_t volume, int32_t tempo, int32_t balance) {
    return Named(name, [=](TAudioSonvel& a, const std::string& n) {
        return Bool(a.PlaySound(n, volume, tempo, balance));
    });
}
int32_t SonvelStopAllSounds() {
    return Guarded([](TAudioSonvel& a) { return a.StopAllSounds(), kTrue; });
}
int32_t SonvelPreloadSound(const char* name) {
    return Named(name, [](TAudioSonvel& a, const std::string& n) { return a.PreloadSound(n), kTrue; });
}
int32_t SonvelUnloadSound(const char* name) {
    return Named(name, [](TAudioSonvel& a, const std::string& n) { return a.UnloadSound(n), kTrue; });
}
int32_t SonvelGetMusicPosition() {
    // Passes on the number itself, not a Boolean. A result of 0 can therefore also mean that there
    // is no dispatcher or that the call raised.
    return Guarded([](TAudioSonvel& a) { return a.GetMusicPosition(); });
}
