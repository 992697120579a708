#pragma once
// The drawing component: owns the 320x240 screen board, shows it in a window
// or full screen, paces the frames, runs the game's main procedure from the
// idle loop, handles the fixed keys (F4, Alt+Enter, F5, F12), turns a reset
// into a restart and any other unhandled error into a message box and the end
// of the program.
//
// Full screen keeps the desktop's resolution: the platform scales a logical
// 320x240 (LowResolution) or 640x480 canvas into it, nearest neighbour with
// black bars, and DestRect keeps its meaning inside that canvas.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/Platform.h"

enum TScreenMode { smWindow, smFullScreen };

// Unwinds every frame loop back to the idle handler, which restarts OnMain.
// Deliberately no std::exception: no ordinary catch may swallow it.
class ENimbraDrawReset {};
// Unwinds every loop silently once the application is terminating.
class ENimbraDrawAbort {};

class TNimbraDraw {
public:
    TNimbraDraw();
    ~TNimbraDraw();
    TNimbraDraw(const TNimbraDraw&) = delete;
    TNimbraDraw& operator=(const TNimbraDraw&) = delete;

    // Opens the window in the current screen mode and switches the screen
    // saver off (restored when the window closes). Raises the DirectDraw
    // error when no window can be opened.
    void Initialize();

    int32_t FrameRate() const { return FFrameRate; }
    void SetFrameRate(int32_t rate);  // 0 or less is ignored
    int32_t MaxLag() const { return FMaxLag; }
    void SetMaxLag(int32_t lag);  // below 2 becomes 1
    TScreenMode ScreenMode() const { return FScreenMode; }
    void SetScreenMode(TScreenMode mode);
    bool ScreenZoom() const { return FScreenZoom; }
    void SetScreenZoom(bool zoom);
    bool LowResolution() const { return FLowResolution; }
    void SetLowResolution(bool low);
    bool UseMovie() const { return FUseMovie; }
    void SetUseMovie(bool use) { FUseMovie = use; }
    // Plays a movie file in the given rectangle of the 320x240 screen and
    // returns when it ends; an empty rectangle or one off the screen plays
    // the sound only. Nothing happens while UseMovie is off. Raises
    // EDirectShowError when the file cannot be played.
    void PlayMovie(const std::string& fileName, int32_t left, int32_t top, int32_t width, int32_t height);
    bool MoviePlaying() const { return FMoviePlaying; }
    const TRect& MovieRect() const { return FMovieRect; }

    std::function<void()> OnMain;
    std::function<void()> OnModeChange;
    // The main form's own close query, run first when the user closes the
    // window; leaving CanClose true lets the application terminate.
    std::function<void(bool& canClose)> OnCloseQuery;

    TNimbraBoard* Screen() { return FScreen.get(); }
    const TRect& DestRect() const { return FDestRect; }

    void Present();
    void WaitFrame();
    int32_t FrameLag();
    void ResetFrameTiming();
    [[noreturn]] void Reset();
    void DoEvents();
    void DoIdle();
    void KeyDown(int key, bool alt);
    // The application's handler of an unhandled error.
    void HandleException(const std::exception& error);
    // The application's loop: idle processing until the application
    // terminates; errors go to HandleException, resets and aborts end quietly.
    void Run();
    // 0 after a normal end, 1 once HandleException has shown an error.
    int ExitCode() const { return FExitCode; }

    // Milliseconds of the platform clock since creation; the precise one has
    // the clock's fraction of a millisecond, and the pacing runs on it.
    int64_t Elapsed();
    double ElapsedPrecise();
    bool InIdle() const { return FInIdle; }
    // True from the accepted close on: nothing is presented any more.
    bool Closed() const { return FClosed; }

    // Pacing state: frame FrameCount of the current second is due at
    // SecondBase + FrameCount * Interval.
    double SecondBase() const { return FSecondBase; }
    int32_t FrameCount() const { return FFrameCount; }
    double Interval() const { return FInterval; }

private:
    void ApplyScreenMode();
    void UpdateDestRect();
    void ApplyVideoMode();
    void GetGameMouse(int& x, int& y);
    void SetGameMouse(int x, int y);
    void CloseQuery();

    bool FInitialized = false;
    TScreenMode FScreenMode = smFullScreen;
    bool FScreenZoom = false;
    bool FLowResolution = true;
    std::unique_ptr<TNimbraBoard> FScreen;
    TRect FDestRect;
    bool FUseMovie = true;
    bool FMoviePlaying = false;
    TRect FMovieRect;
    bool FInIdle = false;
    bool FClosed = false;
    bool FScreenSaverWasActive = false;
    int64_t FTimeOrigin = 0;
    double FSecondBase = 0;
    int32_t FFrameCount = 0;
    double FInterval = 50.0;
    int32_t FFrameRate = 20;
    int32_t FMaxLag = 4;
    int FExitCode = 0;
};

// The one drawing component of the process (set while it exists).
extern TNimbraDraw* NimbraDraw;
