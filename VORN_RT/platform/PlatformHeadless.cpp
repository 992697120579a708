/*
 * Runs the platform interface on a virtual clock, so that waits take no real time and a test
 * supplies the input. Both wait calls and the test's clock control end in WaitFor, which alone
 * steps from timer to timer. Input setters store their state and then go through the base class's
 * InjectEvent, whose queue is what ends a wait. Presented boards, messages and mode changes are
 * recorded for the test to read back.
 */
#include "VORN_RT/platform/PlatformHeadless.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
constexpr int64_t kLongestWaitMs = 24LL * 60 * 60 * 1000;
}

THeadlessPlatform::THeadlessPlatform() { LoadScriptFromEnvironment(); }

std::unique_ptr<TPlatform> CreateHeadlessPlatform() { return std::make_unique<THeadlessPlatform>(); }

// Platform() starts a platform when none is running, so this call can do so too.
THeadlessPlatform* PlatformHeadless() {
    TPlatform& p = Platform();
    return p.IsHeadless() ? static_cast<THeadlessPlatform*>(&p) : nullptr;
}

void THeadlessPlatform::SleepMs(int64_t ms) {
    if (ms > 0) Clock += ms;
}

bool THeadlessPlatform::WaitEvent(int64_t timeoutMs) { return WaitFor(timeoutMs, true); }

// The wait passed on is never negative, so it cannot turn into a wait for ever: 16.4 gives 17, 0
// gives 1, -0.5 gives 0. The cap at 1e15 keeps the conversion to an integer in range.
bool THeadlessPlatform::WaitEventPrecise(double timeoutMs) {
    // Whole milliseconds: the first one past the deadline (a deadline already
    // passed only looks for a pending event).
    const double wake = std::floor(timeoutMs) + 1;
    return WaitFor(wake > 0 ? static_cast<int64_t>(std::min(wake, 1e15)) : 0, true);
}

// A 50 ms timer just started and a wait of 120 stop the clock at 50, 100 and 120. With stopAtEvent
// false, a timed wait runs its full length and returns false even if events are queued.
bool THeadlessPlatform::WaitFor(int64_t timeoutMs, bool stopAtEvent) {
    const bool forever = timeoutMs < 0;
    const int64_t start = Clock;
    const int64_t deadline = forever ? INT64_MAX : Clock + timeoutMs;
    for (;;) {
        if (stopAtEvent && HasInjectedEvents()) return true;
        // Comes before the search for the next timer, so that a timer added by the hook counts in
        // this round.
        if (forever && IdleHook) {
            IdleHook();
            if (HasInjectedEvents()) return true;
        }
        int64_t next = std::min(deadline, NextTimerDue());
        if (next == INT64_MAX || (forever && next - start > kLongestWaitMs))
            throw EVornError("Headless platform: a wait for an event that nothing will send");
        // An overdue timer lies behind the clock; it fires now and time does not run backwards.
        if (next > Clock) Clock = next;
        FireDueTimers();
        // A callback fired at the deadline itself may have queued an event, which still counts.
        if (Clock >= deadline) return stopAtEvent && HasInjectedEvents();
    }
}

// Input arrives through the injected queue alone.
bool THeadlessPlatform::NextMachineEvent(TPlatformEvent&) { return false; }

void THeadlessPlatform::SetVideoMode(const TVideoMode& mode) {
    if (!VideoModeFailure.empty()) {
        std::string code;
        // Swapping empties the stored code, so one request fails one call and the next succeeds.
        // Mode and WindowOpen stay as they were.
        code.swap(VideoModeFailure);
        throw EPlatformError(code, "Headless platform: video mode refused as the test asked");
    }
    Mode = mode;
    WindowOpen = true;
    ++ModeChanges;
}

void THeadlessPlatform::ShowBoard(const uint16_t*, int width, int height, int, const TRect& dest, bool) {
    ++Presents;
    // With a limit of 0 the present is still counted, but no board is copied.
    if (Limit == 0) return;
    while (History.size() >= Limit) History.pop_front();
    TPresentedBoard b;
    b.Pixels = LastPresented();  // the base class has just copied it
    b.Width = width;
    b.Height = height;
    b.Dest = dest;
    b.Frame = FrameNumber();
    History.push_back(std::move(b));
}

void THeadlessPlatform::SetHistoryLimit(size_t limit) {
    Limit = limit;
    while (History.size() > Limit) History.pop_front();
}

void THeadlessPlatform::GetMousePosition(int& x, int& y) {
    x = MouseX;
    y = MouseY;
}

void THeadlessPlatform::SetMousePosition(int x, int y) {
    MouseX = x;
    MouseY = y;
}

bool THeadlessPlatform::JoystickCaps(int index, TJoystickCaps& caps) {
    if (index != 0 || !JoystickPresent) return false;
    caps = JoyCaps;
    return true;
}

// An unreadable joystick still counts as present and still reports its caps.
bool THeadlessPlatform::JoystickPosition(int index, TJoystickPosition& position) {
    if (index != 0 || !JoystickPresent || !JoystickReadable) return false;
    position = JoyPosition;
    return true;
}

void THeadlessPlatform::MessageBox(const std::string& title, const std::string& text) {
    Shown.push_back(TShownMessage{title, text});
    std::fprintf(stderr, "%s: %s\n", PlatformTextToUtf8(title).c_str(), PlatformTextToUtf8(text).c_str());
}

void THeadlessPlatform::SetActive(bool active) {
    InjectEvent(active ? TPlatformEventKind::Activate : TPlatformEventKind::Deactivate);
}

void THeadlessPlatform::SetMouseButton(int button, bool down) {
    InjectEvent(down ? TPlatformEventKind::MouseDown : TPlatformEventKind::MouseUp, 0, button);
}

void THeadlessPlatform::SetJoystick(bool present, const TJoystickCaps& caps) {
    JoystickPresent = present;
    JoyCaps = caps;
    InjectEvent(TPlatformEventKind::Joystick);
}

// The fields are set before InjectEvent because the listeners run inside it and may read the
// position.
void THeadlessPlatform::SetJoystickPosition(const TJoystickPosition& position, bool readable) {
    JoyPosition = position;
    JoystickReadable = readable;
    InjectEvent(TPlatformEventKind::Joystick);
}

void THeadlessPlatform::RequestExpose() { InjectEvent(TPlatformEventKind::Expose); }
