#pragma once
// The clock and timers the audio players run on, over the platform. Main-
// thread timers are the platform's, fired in its event pump. The periodic
// timer of the MIDI sequencer has a thread of its own on a steady clock;
// headless it is a platform timer too, so that the virtual clock drives it.
#include <cstdint>
#include <functional>

bool AudioHeadless();

// Milliseconds of the audio clock, wrapping as a 32-bit count: the platform's
// virtual clock when headless, a steady clock otherwise.
uint32_t AudioNow();

// A timer fired from the main thread's event pump every IntervalMs; returns
// its id (never 0). Removing a timer of a platform that has since been
// replaced does nothing.
int AudioAddMainTimer(int intervalMs, std::function<void()> handler);
void AudioRemoveMainTimer(int id);

// A periodic timer with its own thread (headless: a platform timer). The
// handler must not call AudioRemovePeriodicTimer.
int AudioAddPeriodicTimer(int periodMs, std::function<void()> handler);
void AudioRemovePeriodicTimer(int id);
// Puts a periodic timer's thread to sleep until it is woken (Rest false), so
// that a timer with nothing to do costs nothing; the handler may call it.
// Headless timers run on (virtual time costs nothing).
void AudioRestPeriodicTimer(int id, bool rest);
// Stops and joins every periodic timer's thread; later removals of those
// timers do nothing. Runs by itself when the process exits.
void AudioStopTimerThreads();

// Headless only: moves the virtual clock on by Milliseconds, firing every
// timer that falls due on the way.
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
