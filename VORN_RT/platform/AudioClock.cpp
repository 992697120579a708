/*
 * Supplies the audio code with a millisecond clock, two kinds of timer and the arithmetic for
 * fades. A headless run takes time and timers from the platform; otherwise each periodic timer
 * runs a thread on the steady clock, while main timers stay with the platform. One shared state
 * holds both timer maps, and its lock is released before a thread is joined. TAudioFade keeps no
 * clock of its own: In or Out records a start time, and Advance works out the level from the time
 * passed in.
 */
#include "VORN_RT/platform/AudioClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/platform/PlatformHeadless.h"

namespace {

struct TPlatformTimer {
    uint64_t generation;  // of the platform it was added to
    TPlatform::TTimerId id;
};

struct TPeriodicThread {
    int period;
    std::function<void()> handler;
    std::thread thread;
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stop = false;
    bool resting = false;
};

struct TClockState {
    std::mutex lock;
    std::map<int, TPlatformTimer> platformTimers;
    std::map<int, std::unique_ptr<TPeriodicThread>> threads;
    int nextId = 1;
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

// A timer's own thread knows it is no headless one: it never asks the
// platform, which belongs to the main thread.
thread_local bool onTimerThread = false;

// The flag is set under stopLock so that the thread cannot miss it between testing its condition
// and going to sleep. The caller must not hold the state's lock: a handler may be waiting for it
// in AudioRestPeriodicTimer, and the join would never end.
void StopAndJoin(std::unique_ptr<TPeriodicThread> timer) {
    {
        std::lock_guard<std::mutex> guard(timer->stopLock);
        timer->stop = true;
    }
    timer->stopSignal.notify_all();
    if (timer->thread.joinable()) timer->thread.join();
}

void StopEveryPeriodicThread();

TClockState& State() {
    // Never destroyed, so that the end of the process cannot destroy a
    // thread that still runs; the exit handler stops them first.
    static TClockState* state = [] {
        auto* s = new TClockState;
        std::atexit(StopEveryPeriodicThread);
        return s;
    }();
    return *state;
}

void StopEveryPeriodicThread() {
    TClockState& s = State();
    std::map<int, std::unique_ptr<TPeriodicThread>> threads;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        threads.swap(s.threads);
    }
    for (auto& [id, timer] : threads) StopAndJoin(std::move(timer));
}

void RunPeriodicThread(TPeriodicThread* timer) {
    onTimerThread = true;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        // Deadlines are added up rather than measured from the end of the handler, so its running
        // time does not make the beat drift.
        next += std::chrono::milliseconds(timer->period);
        {
            std::unique_lock<std::mutex> guard(timer->stopLock);
            if (timer->resting) {
                timer->stopSignal.wait(guard, [timer] { return timer->stop || !timer->resting; });
                if (timer->stop) return;
                // Time spent resting is not owed: the first beat comes one full period after
                // waking.
                next = std::chrono::steady_clock::now();
                continue;
            }
            if (timer->stopSignal.wait_until(guard, next, [timer] { return timer->stop || timer->resting; })) {
                if (timer->stop) return;
                continue;
            }
        }
        auto now = std::chrono::steady_clock::now();
        // With a period of 10, a beat 50 ms late keeps its deadline and the following beats catch
        // up at once; one 250 ms late starts counting again from now.
        if (now - next > std::chrono::milliseconds(200)) next = now;  // no burst after a stall
        // Called without stopLock, because the handler may rest its own timer and that takes the
        // same lock.
        timer->handler();
    }
}

int AddPlatformTimer(int intervalMs, std::function<void()> handler) {
    TClockState& s = State();
    TPlatformTimer timer{0, Platform().AddTimer(intervalMs, std::move(handler))};
    timer.generation = PlatformGeneration();
    std::lock_guard<std::mutex> guard(s.lock);
    int id = s.nextId++;
    s.platformTimers[id] = timer;
    return id;
}

bool RemovePlatformTimer(int id) {
    TClockState& s = State();
    TPlatformTimer timer;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.platformTimers.find(id);
        if (it == s.platformTimers.end()) return false;
        timer = it->second;
        s.platformTimers.erase(it);
    }
    // An id from a replaced platform could belong to another timer of the new one, so the
    // generation must match before anything is cancelled.
    if (PlatformRunning() && PlatformGeneration() == timer.generation) Platform().CancelTimer(timer.id);
    return true;
}

}  // namespace

bool AudioHeadless() {
    if (onTimerThread) return false;
    if (PlatformRunning()) return Platform().IsHeadless();
    const char* value = std::getenv("VORN_PLATFORM");
    return value != nullptr && std::strcmp(value, "headless") == 0;
}

// The 32-bit count wraps after about 49.7 days, so compare times by unsigned subtraction, as
// FadePercent does.
uint32_t AudioNow() {
    if (AudioHeadless()) return static_cast<uint32_t>(Platform().NowMs());
    auto elapsed = std::chrono::steady_clock::now() - State().origin;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int AudioAddMainTimer(int intervalMs, std::function<void()> handler) {
    return AddPlatformTimer(intervalMs, std::move(handler));
}

void AudioRemoveMainTimer(int id) { RemovePlatformTimer(id); }

int AudioAddPeriodicTimer(int periodMs, std::function<void()> handler) {
    if (AudioHeadless()) return AddPlatformTimer(periodMs, std::move(handler));
    TClockState& s = State();
    auto timer = std::make_unique<TPeriodicThread>();
    timer->period = std::max(periodMs, 1);
    timer->handler = std::move(handler);
    TPeriodicThread* raw = timer.get();
    int id;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextId++;
        s.threads[id] = std::move(timer);
    }
    raw->thread = std::thread(RunPeriodicThread, raw);
    return id;
}

void AudioRemovePeriodicTimer(int id) {
    // Both kinds share one id counter, so an id found among the platform timers cannot also be a
    // thread's.
    if (RemovePlatformTimer(id)) return;
    TClockState& s = State();
    std::unique_ptr<TPeriodicThread> timer;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.threads.find(id);
        if (it == s.threads.end()) return;
        timer = std::move(it->second);
        s.threads.erase(it);
    }
    StopAndJoin(std::move(timer));
}

void AudioRestPeriodicTimer(int id, bool rest) {
    TClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.threads.find(id);
    if (it == s.threads.end()) return;
    TPeriodicThread& timer = *it->second;
    {
        std::lock_guard<std::mutex> flag(timer.stopLock);
        if (timer.resting == rest) return;
        timer.resting = rest;
    }
    timer.stopSignal.notify_all();
}

void AudioStopTimerThreads() { StopEveryPeriodicThread(); }

void AudioAdvanceClock(uint32_t milliseconds) {
    if (!AudioHeadless()) return;
    if (THeadlessPlatform* headless = PlatformHeadless()) headless->AdvanceClock(milliseconds);
}

int AudioMulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    int64_t p = a * b;
    bool negative = (p < 0) != (c < 0);
    int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -c : c;
    // Adding half the divisor to the magnitude rounds halves away from zero: 7 / 2 becomes (7 + 1)
    // / 2 = 4, and the sign put back gives -4 for -7 / 2.
    int64_t q = (ap + ac / 2) / ac;
    if (negative) q = -q;
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

int FadePercent(uint32_t now, uint32_t start, int duration) {
    if (duration <= 0) return 100;
    // Unsigned subtraction survives the wrap: start 4294967290 and now 10 give 16 ms, which is 25
    // percent of 64.
    return AudioMulDiv(static_cast<int64_t>(static_cast<uint32_t>(now - start)), 100, duration);
}

void TAudioFade::In(int milliseconds, uint32_t now) {
    fadeOut = false;
    fadeIn = milliseconds > 0;
    duration = milliseconds;
    base = 0;
    level = fadeIn ? 0 : 100;
    start = now;
}

// Percentages count against the full scale, not against From: a fade from 80 over 1000 ms stands
// at 55 after 250 ms and reaches 0 after about 800.
void TAudioFade::Out(int milliseconds, uint32_t now, int from) {
    fadeIn = false;
    fadeOut = milliseconds > 0;
    duration = milliseconds;
    base = std::clamp(from, 0, 100);
    level = fadeOut ? base : 0;
    start = now;
}

void TAudioFade::Advance(uint32_t now) {
    if (fadeIn) {
        level = base + FadePercent(now, start, duration);
        if (level >= 100) {
            level = 100;
            fadeIn = false;
        }
    }
    if (fadeOut) {
        level = base - FadePercent(now, start, duration);
        if (level <= 0) {
            level = 0;
            fadeOut = false;
        }
    }
    level = std::clamp(level, 0, 100);
}
