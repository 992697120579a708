#pragma once
// The one interface between the runtime and the machine: clock, sleeps and
// waits, main-thread timers, the game window, presentation of a 16-bit board,
// the event pump, keyboard (by Windows virtual-key number), mouse, joystick,
// message box, screen saver and the application's title and terminate flag.
//
// Two back ends stand behind it, chosen once per process by the environment
// variable VORN_PLATFORM: "headless" gives the virtual machine of
// PlatformHeadless.h (tests, benchmarks, fuzzing, scripted runs without a
// display); anything else gives the SDL back end with a real window.
//
// Everything here is for the main thread only.
//
// Frame boundaries: the drawing component calls FrameBoundary() at the return
// of every frame wait. The platform counts them from 1, carries out the
// commands of the script named by VORN_SCRIPT that are due (Script.h), and
// then calls the frame hook, where an in-process test presses keys, reads the
// presented board or stops the run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/platform/PlatformKeys.h"
#include "VORN_RT/platform/core/Bitmap.h"
#include "VORN_RT/platform/core/Errors.h"

// A failure of the machine underneath. Code is the result-code name the media
// layer puts into its message (e.g. "DDERR_NODIRECTDRAWHW"); the message holds
// the back end's own explanation.
class EPlatformError : public EVornError {
public:
    EPlatformError(std::string code, const std::string& detail) : EVornError(detail), Code(std::move(code)) {}
    std::string Code;
};

// The window shows a logical canvas of CanvasWidth x CanvasHeight pixels.
// In a window the client area is exactly the canvas; in full screen the
// desktop keeps its resolution and the canvas is enlarged by the largest
// whole factor that fits, centred on black (CanvasPlace.h); the mouse is
// mapped back through the same rectangle.
struct TVideoMode {
    bool FullScreen = false;
    int CanvasWidth = 320, CanvasHeight = 240;
    bool operator==(const TVideoMode&) const = default;
};

enum class TPlatformEventKind {
    KeyDown,     // Key, Repeat (held key sending again), Alt (an Alt key was down)
    KeyUp,       // Key
    MouseDown,   // Button: 1 left, 2 right, 3 middle
    MouseUp,     // Button
    MouseMove,
    Joystick,    // a joystick moved, pressed a button, came or went
    Activate,    // the window became the one the user works in
    Deactivate,  // it lost the focus or was minimised
    Expose,      // the window's contents must be shown again
    Close,       // the user asked to close the window
};

struct TPlatformEvent {
    TPlatformEventKind Kind = TPlatformEventKind::Expose;
    int Key = 0;
    int Button = 0;
    bool Repeat = false;
    bool Alt = false;
};

// Joystick axes run from Min to Max as the Windows joystick reports them
// (0..65535 for a usual device); buttons are bit 0 = button 1.
struct TJoystickCaps {
    uint32_t XMin = 0, XMax = 65535, YMin = 0, YMax = 65535;
};
struct TJoystickPosition {
    uint32_t X = 32767, Y = 32767;
    uint32_t Buttons = 0;
};

class TPlatformScript;

class TPlatform {
public:
    using TTimerId = int;
    using TListenerId = int;

    virtual ~TPlatform();
    virtual bool IsHeadless() const = 0;

    // ---- clock: milliseconds since the platform started; monotonic. The
    // headless clock is virtual and advances only in SleepMs and WaitEvent.
    virtual int64_t NowMs() = 0;
    // The same clock to a fraction of a millisecond (NowMs is its floor). The
    // headless clock has whole milliseconds only.
    virtual double NowMsPrecise() = 0;
    virtual void SleepMs(int64_t ms) = 0;
    // The pause at the top of every frame wait. Headless: the virtual clock
    // moves on 1 ms, as its schedule has always had it (frames at 1, 17, 34
    // ... ms). A real machine pauses not at all: its frame wait sleeps to the
    // exact deadline, and a pause here would only make a late frame later.
    virtual void FrameWaitPause() = 0;

    // ---- main-thread timers. Callback runs every PeriodMs (at least 1) from
    // inside the event pump (PollEvent, WaitEvent), never from another thread
    // and never inside another timer's callback. A timer that fell behind
    // fires once and is rescheduled one period after now, as window timers do.
    // A callback may add or cancel timers, itself included.
    TTimerId AddTimer(int periodMs, std::function<void()> callback);
    void CancelTimer(TTimerId id);

    // ---- event pump. PollEvent takes the next pending event, updates the key,
    // mouse and active state from it, tells the input listeners and returns
    // true; false when nothing is pending. Due timers fire first.
    bool PollEvent(TPlatformEvent& event);
    // Blocks until an event is pending (true) or TimeoutMs have passed
    // (false), firing timers while it waits; a negative timeout waits for as
    // long as it takes. The event stays pending for PollEvent.
    virtual bool WaitEvent(int64_t timeoutMs) = 0;
    // WaitEvent until the clock is past now + TimeoutMs, a fraction of a
    // millisecond counting (a deadline already past only looks). The SDL back
    // end sleeps to that absolute deadline; the headless clock wakes at the
    // first whole millisecond past it (1 ms on for a time-out of 0).
    virtual bool WaitEventPrecise(double timeoutMs) = 0;

    // Input listeners run right after each key, mouse, joystick or activation
    // event has updated the state, so that a press and release between two
    // frames are both seen (the input reader samples here).
    TListenerId AddInputListener(std::function<void()> listener);
    void RemoveInputListener(TListenerId id);

    // ---- window. The first SetVideoMode opens the window.
    virtual void SetVideoMode(const TVideoMode& mode) = 0;
    const TVideoMode& VideoMode() const { return Mode; }
    bool HasWindow() const { return WindowOpen; }
    // Caption in code page 932, shown as UTF-8.
    virtual void SetCaption(const std::string& caption) = 0;
    // Clears the canvas black and shows Width x Height RGB565 pixels (rows
    // StrideBytes apart) stretched onto Dest, in canvas coordinates. Nothing
    // happens before the window is open. The board is kept (LastPresented).
    // A window that already shows the same board at the same place is left
    // as it is; an expose or a mode change makes the next Present show it
    // again. The headless back end keeps every Present.
    void Present(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest);
    // Bits per pixel of the display as the game sees it (always a true-colour
    // display here).
    int DisplayBitsPerPixel() const { return 32; }
    // The last board given to Present, copied row by row (empty before any).
    const std::vector<uint16_t>& LastPresented() const { return LastBoard; }
    int LastPresentedWidth() const { return LastWidth; }
    int LastPresentedHeight() const { return LastHeight; }
    // The last board as a binary PPM (P6) file. Raises EFCreateError.
    void WriteLastPresentedPpm(const std::string& fileName) const;

    // ---- keyboard: state as of the last event taken by PollEvent. Shift,
    // Control and Menu (Alt) are down when either side's key is.
    bool KeyDown(int virtualKey) const;
    // ---- mouse, in canvas coordinates; buttons as in TPlatformEvent.
    bool MouseButtonDown(int button) const;
    virtual void GetMousePosition(int& x, int& y) = 0;
    virtual void SetMousePosition(int x, int y) = 0;
    virtual void ShowCursor(bool visible) = 0;
    // ---- joystick; an index the machine does not have gives false.
    virtual int JoystickCount() = 0;
    virtual bool JoystickCaps(int index, TJoystickCaps& caps) = 0;
    virtual bool JoystickPosition(int index, TJoystickPosition& position) = 0;

    // ---- application
    bool Active() const { return IsActive; }
    // Title and text in code page 932; "\r" starts a new line. Headless: written
    // to standard error. Returns when the user has closed it.
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
    virtual bool ScreenSaverEnabled() = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;
    const std::string& Title() const { return AppTitle; }
    void SetTitle(const std::string& title) { AppTitle = title; }
    void Terminate() { IsTerminated = true; }
    bool Terminated() const { return IsTerminated; }

    // ---- frame boundaries (see the top of this file)
    void FrameBoundary();
    int64_t FrameNumber() const { return Frames; }
    void SetFrameHook(std::function<void(int64_t frame)> hook) { FrameHook = std::move(hook); }

    // ---- input as a script or a test gives it: changes the state at once,
    // tells the input listeners, and queues the event for the pump (marked so
    // that the pump does not apply it twice). Works on both back ends.
    void InjectKey(int virtualKey, bool down);
    void InjectClose();

protected:
    TPlatform();
    // Loads VORN_SCRIPT when set; called by the back end's constructor.
    void LoadScriptFromEnvironment();

    // One event of the machine, translated; false when none is pending.
    virtual bool NextMachineEvent(TPlatformEvent& event) = 0;
    // Changed: the board differs from the one given to the Present before.
    virtual void ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes,
                           const TRect& dest, bool changed) = 0;

    // Timers due at Now fire. Returns the time of the next timer (INT64_MAX
    // when there is none).
    int64_t FireDueTimers();
    int64_t NextTimerDue() const;
    bool HasInjectedEvents() const { return !Injected.empty(); }
    // Applies an event to the key, mouse and activation state and tells the
    // input listeners.
    void ApplyEvent(TPlatformEvent& event);
    // Applies the event at once and queues it, marked as applied, for the pump.
    void InjectEvent(TPlatformEventKind kind, int key = 0, int button = 0);
    void SetMouseButtonState(int button, bool down);
    void SetActiveState(bool active) { IsActive = active; }
    void NotifyInputListeners();

    TVideoMode Mode;
    bool WindowOpen = false;

private:
    struct TTimer {
        TTimerId Id;
        int PeriodMs;
        int64_t Due;
        std::function<void()> Callback;
    };
    std::vector<TTimer> Timers;
    TTimerId NextTimerId = 1;
    bool FiringTimers = false;

    struct TListener {
        TListenerId Id;
        std::function<void()> Callback;
    };
    std::vector<TListener> Listeners;
    TListenerId NextListenerId = 1;

    std::vector<TPlatformEvent> Injected;
    bool Keys[vk::Count] = {};
    bool MouseButtons[4] = {};
    bool IsActive = true;
    bool IsTerminated = false;
    std::string AppTitle;

    std::vector<uint16_t> LastBoard;
    int LastWidth = 0, LastHeight = 0;

    int64_t Frames = 0;
    std::function<void(int64_t)> FrameHook;
    std::unique_ptr<TPlatformScript> Script;

    void SetKeyState(int virtualKey, bool down);
};

enum class TPlatformKind { FromEnvironment, Sdl, Headless };

// The process-wide platform, created on first use (by VORN_PLATFORM unless
// PlatformStart chose the kind). Raises EPlatformError when the SDL back end
// cannot start, and the script reader's error for a bad VORN_SCRIPT.
TPlatform& Platform();
// Ends the current platform (closing its window) and starts one of Kind.
TPlatform& PlatformStart(TPlatformKind kind);
// Ends the current platform, if any; the next Platform() starts a new one.
void PlatformShutdown();
// Counts the platforms started; an object that registered with one platform
// compares it to tell whether that platform still runs.
uint64_t PlatformGeneration();
bool PlatformRunning();

// Code page 932 text as UTF-8 with "\r\n" and a lone "\r" made "\n"; bytes
// that are no character become "?".
std::string PlatformTextToUtf8(const std::string& text);

// The back ends' constructors (PlatformHeadless.cpp, SdlPlatform.cpp).
std::unique_ptr<TPlatform> CreateHeadlessPlatform();
std::unique_ptr<TPlatform> CreateSdlPlatform();
