#include "VORN_RT/platform/AudioClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Handler = std::shared_ptr<std::function<void()>>;

struct TMainTimer {
    int interval;
    uint32_t due;
    Handler handler;
};

struct TPeriodicTimer {
    int period;
    uint32_t due;  // headless only
    Handler handler;
    std::thread thread;  // real mode only
    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stop = false;
};

struct TClockState {
    std::mutex lock;
    std::map<int, TMainTimer> mainTimers;
    std::map<int, std::unique_ptr<TPeriodicTimer>> periodic;
    std::vector<std::function<void()>> posted;
    int nextId = 1;
    std::atomic<uint32_t> virtualNow{0};
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

TClockState& State() {
    static TClockState state;
    return state;
}

bool Due(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

void RunPeriodicThread(TPeriodicTimer* timer) {
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += std::chrono::milliseconds(timer->period);
        {
            std::unique_lock<std::mutex> guard(timer->stopLock);
            if (timer->stopSignal.wait_until(guard, next, [timer] { return timer->stop; })) return;
        }
        auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::milliseconds(200)) next = now;  // no burst after a stall
        (*timer->handler)();
    }
}

void FirePeriodicHeadless(uint32_t now) {
    TClockState& s = State();
    std::vector<Handler> due;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, timer] : s.periodic) {
            if (Due(now, timer->due)) {
                timer->due += static_cast<uint32_t>(timer->period);
                due.push_back(timer->handler);
            }
        }
    }
    for (auto& h : due) (*h)();
}

}  // namespace

bool AudioHeadless() {
    static const bool headless = [] {
        const char* value = std::getenv("VORN_PLATFORM");
        return value != nullptr && std::strcmp(value, "headless") == 0;
    }();
    return headless;
}

uint32_t AudioNow() {
    TClockState& s = State();
    if (AudioHeadless()) return s.virtualNow.load();
    auto elapsed = std::chrono::steady_clock::now() - s.origin;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int AudioAddMainTimer(int intervalMs, std::function<void()> handler) {
    TClockState& s = State();
    if (intervalMs < 1) intervalMs = 1;
    uint32_t now = AudioNow();
    std::lock_guard<std::mutex> guard(s.lock);
    int id = s.nextId++;
    s.mainTimers[id] = TMainTimer{intervalMs, now + static_cast<uint32_t>(intervalMs),
                                  std::make_shared<std::function<void()>>(std::move(handler))};
    return id;
}

void AudioRemoveMainTimer(int id) {
    TClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mainTimers.erase(id);
}

int AudioAddPeriodicTimer(int periodMs, std::function<void()> handler) {
    TClockState& s = State();
    if (periodMs < 1) periodMs = 1;
    auto timer = std::make_unique<TPeriodicTimer>();
    timer->period = periodMs;
    timer->due = AudioNow() + static_cast<uint32_t>(periodMs);
    timer->handler = std::make_shared<std::function<void()>>(std::move(handler));
    TPeriodicTimer* raw = timer.get();
    int id;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextId++;
        s.periodic[id] = std::move(timer);
    }
    if (!AudioHeadless()) raw->thread = std::thread(RunPeriodicThread, raw);
    return id;
}

void AudioRemovePeriodicTimer(int id) {
    TClockState& s = State();
    std::unique_ptr<TPeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.periodic.find(id);
        if (it == s.periodic.end()) return;
        timer = std::move(it->second);
        s.periodic.erase(it);
    }
    if (timer->thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(timer->stopLock);
            timer->stop = true;
        }
        timer->stopSignal.notify_all();
        timer->thread.join();
    }
}

void AudioPostToMain(std::function<void()> work) {
    TClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.posted.push_back(std::move(work));
}

void AudioPump() {
    TClockState& s = State();
    uint32_t now = AudioNow();
    std::vector<std::function<void()>> posted;
    std::vector<std::pair<int, Handler>> due;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        posted.swap(s.posted);
        for (auto& [id, timer] : s.mainTimers) {
            if (!Due(now, timer.due)) continue;
            timer.due += static_cast<uint32_t>(timer.interval);
            if (Due(now, timer.due)) timer.due = now + static_cast<uint32_t>(timer.interval);
            due.emplace_back(id, timer.handler);
        }
    }
    for (auto& work : posted) work();
    for (auto& [id, handler] : due) {
        bool alive;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            alive = s.mainTimers.count(id) != 0;
        }
        if (alive) (*handler)();
    }
}

void AudioAdvanceClock(uint32_t milliseconds) {
    TClockState& s = State();
    if (!AudioHeadless()) return;
    for (uint32_t i = 0; i < milliseconds; ++i) {
        uint32_t now = s.virtualNow.fetch_add(1) + 1;
        FirePeriodicHeadless(now);
        AudioPump();
    }
}

int AudioMulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    int64_t p = a * b;
    bool negative = (p < 0) != (c < 0);
    int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -c : c;
    int64_t q = (ap + ac / 2) / ac;
    if (negative) q = -q;
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

int FadePercent(uint32_t now, uint32_t start, int duration) {
    if (duration <= 0) return 100;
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
