#pragma once
// The clock and timers the audio players run on. Real mode: a steady clock,
// main-thread timers fired by AudioPump (the event pump calls it), periodic
// timers on their own threads. Headless (VORN_PLATFORM=headless): a virtual
// clock that moves only through AudioAdvanceClock, which fires every timer
// that falls due on the way, in time order, on the calling thread.
#include <cstdint>
#include <functional>

bool AudioHeadless();

// Milliseconds since the audio clock started, wrapping as a 32-bit count.
uint32_t AudioNow();

// A timer fired from the main thread's pump every IntervalMs; returns its id
// (never 0).
int AudioAddMainTimer(int intervalMs, std::function<void()> handler);
void AudioRemoveMainTimer(int id);

// A periodic timer with its own thread (headless: fired by the virtual
// clock like the others). The handler must not call AudioRemovePeriodicTimer.
int AudioAddPeriodicTimer(int periodMs, std::function<void()> handler);
void AudioRemovePeriodicTimer(int id);

// Work handed to the main thread from another thread; runs at the next pump.
void AudioPostToMain(std::function<void()> work);

// Fires the main-thread timers that are due and runs posted work.
void AudioPump();

// Headless only: moves the virtual clock on by Milliseconds, one millisecond
// at a time, firing periodic timers, then main-thread timers and posted work,
// at each step.
void AudioAdvanceClock(uint32_t milliseconds);

// A x B / C rounded to the nearest (halves away from zero), in 64 bits and
// clamped to 32; -1 when C is 0.
int AudioMulDiv(int64_t a, int64_t b, int64_t c);
// How far a fade of Duration ms that began at Start has come by Now, in
// percent (not clamped); 100 for a duration of 0 or less.
int FadePercent(uint32_t now, uint32_t start, int duration);

// A fade of a player's level (0..100) over a duration in milliseconds. A
// duration of 0 or less takes effect at once.
struct TAudioFade {
    bool fadeIn = false;
    bool fadeOut = false;
    int duration = 0;
    int level = 100;
    int base = 0;
    uint32_t start = 0;

    bool Running() const { return fadeIn || fadeOut; }
    // From 0 up to 100.
    void In(int milliseconds, uint32_t now);
    // From From down to 0.
    void Out(int milliseconds, uint32_t now, int from);
    // Moves the level on to Now; the fade ends at 100 or 0.
    void Advance(uint32_t now);
    void Clear() { fadeIn = fadeOut = false; }
};
