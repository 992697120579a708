#pragma once
// The one sound device: SDL's audio output fed by the mixer. Headless there
// is no device; the mixer still renders when asked (MixerRender).
#include <string>

// Opens the device once (later calls do nothing); false with the reason in
// Error when no device can be opened. Headless: always true.
bool AudioDeviceOpen(std::string* error = nullptr);
// Closes the device; the mixer and its voices stay.
void AudioDeviceClose();
bool AudioDeviceIsOpen();
