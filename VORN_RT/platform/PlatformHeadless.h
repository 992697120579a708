#pragma once
// The headless back end (VORN_PLATFORM=headless): no window, no display, a
// virtual clock, and controls for the test that drives it.
//
// Clock: starts at 0 and advances only in SleepMs (by exactly the time asked,
// 1 ms in the pause of a frame wait) and in WaitEvent, which jumps to each timer's due time in turn and fires it
// there, so a 50 ms timer fires 20 times in a wait of 1000 ms and a frame wait
// costs no real time. A wait for ever calls the idle hook whenever it finds no
// event (after each timer it fired, or at once when there is no timer); when
// nothing can wake it any more (no event, no timer), or after a virtual day, it
// raises EVornError instead of hanging the test.
//
// Input: the setters change the state at once and tell the input listeners
// (as a key event would), and queue the event for the pump, so the fixed keys
// of the drawing component see it at its next DoEvents.
//
// Presentation: every presented board is kept, changed or not, with the frame
// number at which it was presented, the last HistoryLimit of them (120 unless
// the test sets another; SIZE_MAX keeps all), the oldest dropped first.
//
// Typical test:
//   PlatformStart(TPlatformKind::Headless);
//   THeadlessPlatform& h = *PlatformHeadless();
//   h.SetFrameHook([&](int64_t frame) { if (frame == 10) h.Press(vk::Return); });
//   ... run frames ...; h.LastPresented() / h.Presented().back().Pixels
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "VORN_RT/platform/Platform.h"

struct TPresentedBoard {
    std::vector<uint16_t> Pixels;  // Width x Height, rows packed
    int Width = 0, Height = 0;
    TRect Dest;
    int64_t Frame = 0;  // FrameNumber() when it was presented
    uint16_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

struct TShownMessage {
    std::string Title, Text;  // as given, in code page 932
};

class THeadlessPlatform : public TPlatform {
public:
    THeadlessPlatform();

    bool IsHeadless() const override { return true; }
    int64_t NowMs() override { return Clock; }
    double NowMsPrecise() override { return static_cast<double>(Clock); }
    void SleepMs(int64_t ms) override;
    void FrameWaitPause() override { SleepMs(1); }
    bool WaitEvent(int64_t timeoutMs) override;
    bool WaitEventPrecise(double timeoutMs) override;
    void SetVideoMode(const TVideoMode& mode) override;
    void SetCaption(const std::string& caption) override { CaptionText = caption; }
    void GetMousePosition(int& x, int& y) override;
    void SetMousePosition(int x, int y) override;
    void ShowCursor(bool visible) override { CursorShown = visible; }
    int JoystickCount() override { return JoystickPresent ? 1 : 0; }
    bool JoystickCaps(int index, TJoystickCaps& caps) override;
    bool JoystickPosition(int index, TJoystickPosition& position) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    bool ScreenSaverEnabled() override { return ScreenSaver; }
    void SetScreenSaverEnabled(bool enabled) override { ScreenSaver = enabled; }

    // ---- test controls
    void Press(int virtualKey) { InjectKey(virtualKey, true); }
    void Release(int virtualKey) { InjectKey(virtualKey, false); }
    // Activation (focus, minimise): state at once, event queued.
    void SetActive(bool active);
    void SetMouseButton(int button, bool down);
    // Plugs a joystick in (Present) or out, with the range it reports.
    void SetJoystick(bool present, const TJoystickCaps& caps = {});
    // Position and buttons; Readable false makes position reads fail.
    void SetJoystickPosition(const TJoystickPosition& position, bool readable = true);
    void RequestClose() { InjectClose(); }
    // The next SetVideoMode fails with this result-code name, as a machine
    // without a usable display would.
    void FailNextVideoMode(const std::string& code) { VideoModeFailure = code; }
    void RequestExpose();
    // Moves the virtual clock as a wait would, firing the timers on the way.
    void AdvanceClock(int64_t ms) { WaitFor(ms, false); }
    // Called when a wait for ever finds nothing to wait for; the hook may queue
    // an event (SetActive) or add a timer.
    void SetIdleHook(std::function<void()> hook) { IdleHook = std::move(hook); }

    const std::deque<TPresentedBoard>& Presented() const { return History; }
    int64_t PresentCount() const { return Presents; }
    void ClearPresented() { History.clear(); }
    void SetHistoryLimit(size_t limit);
    size_t HistoryLimit() const { return Limit; }

    const std::vector<TShownMessage>& Messages() const { return Shown; }
    const std::string& Caption() const { return CaptionText; }
    bool CursorVisible() const { return CursorShown; }
    int VideoModeChanges() const { return ModeChanges; }

protected:
    bool NextMachineEvent(TPlatformEvent& event) override;
    void ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest,
                   bool changed) override;

private:
    bool WaitFor(int64_t timeoutMs, bool stopAtEvent);

    int64_t Clock = 0;
    std::function<void()> IdleHook;
    std::deque<TPresentedBoard> History;
    size_t Limit = 120;  // two seconds of frames, some 18 MB
    int64_t Presents = 0;
    std::vector<TShownMessage> Shown;
    std::string CaptionText;
    bool CursorShown = true;
    bool ScreenSaver = true;
    int ModeChanges = 0;
    std::string VideoModeFailure;
    int MouseX = 0, MouseY = 0;
    bool JoystickPresent = false;
    bool JoystickReadable = true;
    TJoystickCaps JoyCaps;
    TJoystickPosition JoyPosition;
};

// The running headless back end, or nullptr when the platform is another one.
THeadlessPlatform* PlatformHeadless();
