/*
 * Opens one SDL output on first request and lets SDL's audio thread pull stereo 16-bit samples
 * from the mixer through Callback. The device id, guarded by deviceLock, doubles as the open flag,
 * since SDL never returns 0 for an opened device.
 */
#include "VORN_RT/platform/AudioDevice.h"

#include <SDL.h>

#include <mutex>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Mixer.h"

namespace {

std::mutex deviceLock;
SDL_AudioDeviceID device = 0;

void Callback(void*, Uint8* stream, int length) {
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes ask for 1024 frames.
    MixerRender(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

bool AudioDeviceOpen(std::string* error) {
    if (AudioHeadless()) return true;
    std::lock_guard<std::mutex> guard(deviceLock);
    if (device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kMixerRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    // With no changes allowed (the last 0), SDL converts from the wanted format itself, so have
    // needs no check.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDeviceClose() {
    std::lock_guard<std::mutex> guard(deviceLock);
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDeviceIsOpen() {
    if (AudioHeadless()) return true;
    std::lock_guard<std::mutex> guard(deviceLock);
    return device != 0;
}
