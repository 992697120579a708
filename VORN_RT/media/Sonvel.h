#pragma once
// The flat audio functions: all music and sound of the runtime goes through
// them. They never raise; a failure, or a call before SonvelInitialize or
// after SonvelFinalize, returns 0. Booleans are -1 (true) and 0 (false).
#include <cstdint>

int32_t SonvelInitialize();
int32_t SonvelFinalize();
int32_t SonvelInitMidi();
int32_t SonvelInitWave();
int32_t SonvelFreeWave();
int32_t SonvelPlayMusic(const char* name);
int32_t SonvelFadeInMusic(int32_t milliseconds);
int32_t SonvelFadeOutMusic(int32_t milliseconds);
int32_t SonvelSetMusicVolume(int32_t volume);
int32_t SonvelSetMusicTempo(int32_t tempo);
int32_t SonvelSetMusicBalance(int32_t balance);
int32_t SonvelStopMusic();
int32_t SonvelIsMusicPlaying();
int32_t SonvelMusicLooped();
int32_t SonvelPlaySound(const char* name, int32_t volume, int32_t tempo, int32_t balance);
int32_t SonvelStopAllSounds();
int32_t SonvelPreloadSound(const char* name);
int32_t SonvelUnloadSound(const char* name);
int32_t SonvelGetMusicPosition();
