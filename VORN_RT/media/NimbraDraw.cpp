#include "VORN_RT/media/NimbraDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "VORN_RT/media/DirectDraw.h"
#include "VORN_RT/media/DirectShow.h"
#include "VORN_RT/media/MediaErrors.h"
#include "VORN_RT/platform/Movie.h"
#include "VORN_RT/platform/core/Files.h"

TNimbraDraw* NimbraDraw = nullptr;

namespace {

// The platform names its failures by the DirectDraw result they stand for.
[[noreturn]] void RaiseDirectDraw(const EPlatformError& e) {
    std::fprintf(stderr, "%s\n", e.what());  // the machine's own words, for whoever reads the log
    std::optional<int64_t> code = DirectDrawResults.CodeOf(e.Code);
    throw EDirectDrawError(code ? static_cast<HRESULT>(*code) : E_FAIL);
}

}  // namespace

TNimbraDraw::TNimbraDraw() {
    FTimeOrigin = Platform().NowMs();
    FScreen = std::make_unique<TNimbraBoard>();
    FScreen->SetSize(320, 240);
    NimbraDraw = this;
}

TNimbraDraw::~TNimbraDraw() {
    if (FInitialized && !FClosed && PlatformRunning()) Platform().SetScreenSaverEnabled(FScreenSaverWasActive);
    if (NimbraDraw == this) NimbraDraw = nullptr;
}

void TNimbraDraw::Initialize() {
    TPlatform& p = Platform();
    FScreenSaverWasActive = p.ScreenSaverEnabled();
    p.SetScreenSaverEnabled(false);
    FInitialized = true;
    ApplyScreenMode();
    int x = 0, y = 0;
    p.GetMousePosition(x, y);
    p.SetMousePosition(x, y);
}

void TNimbraDraw::SetFrameRate(int32_t rate) {
    if (rate <= 0) return;
    FFrameRate = rate;
    FInterval = 1000.0 / rate;
}

void TNimbraDraw::SetMaxLag(int32_t lag) { FMaxLag = lag < 2 ? 1 : lag; }

// ---- screen modes

void TNimbraDraw::UpdateDestRect() {
    if (FScreenMode == smFullScreen)
        FDestRect = FLowResolution ? Rect(0, 0, 320, 240)
                    : FScreenZoom  ? Rect(0, 0, 640, 480)
                                   : Rect(160, 120, 480, 360);
    else
        FDestRect = FScreenZoom ? Rect(0, 0, 640, 480) : Rect(0, 0, 320, 240);
}

void TNimbraDraw::ApplyVideoMode() {
    TVideoMode mode;
    mode.FullScreen = FScreenMode == smFullScreen;
    // A full-screen canvas is the display mode that would have been set; a
    // window is exactly as large as the board it shows.
    bool small = mode.FullScreen ? FLowResolution : !FScreenZoom;
    mode.CanvasWidth = small ? 320 : 640;
    mode.CanvasHeight = small ? 240 : 480;
    try {
        Platform().SetVideoMode(mode);
    } catch (const EPlatformError& e) {
        RaiseDirectDraw(e);
    }
}

void TNimbraDraw::ApplyScreenMode() {
    TPlatform& p = Platform();
    UpdateDestRect();
    ApplyVideoMode();
    p.ShowCursor(!p.Active());
    if (OnModeChange) OnModeChange();
}

void TNimbraDraw::SetScreenMode(TScreenMode mode) {
    if (mode == FScreenMode) return;
    if (!FInitialized) {
        FScreenMode = mode;
        return;
    }
    int x = 0, y = 0;
    GetGameMouse(x, y);
    FScreenMode = mode;
    ApplyScreenMode();
    SetGameMouse(x, y);
    ResetFrameTiming();
}

void TNimbraDraw::SetScreenZoom(bool zoom) {
    if (zoom == FScreenZoom) return;
    FScreenZoom = zoom;
    if (!FInitialized) return;
    UpdateDestRect();
    if (FScreenMode == smWindow) ApplyVideoMode();
    ResetFrameTiming();
}

void TNimbraDraw::SetLowResolution(bool low) {
    if (low == FLowResolution) return;
    FLowResolution = low;
    if (FInitialized && FScreenMode == smFullScreen) ApplyScreenMode();
}

// Game coordinates of the mouse: the window's own pixels, or in full screen
// the 320x240 screen the canvas shows.
void TNimbraDraw::GetGameMouse(int& x, int& y) {
    Platform().GetMousePosition(x, y);
    if (FScreenMode == smFullScreen && !FLowResolution) {
        if (FScreenZoom) {
            x /= 2;
            y /= 2;
        } else {
            x -= 160;
            y -= 120;
        }
    }
}

void TNimbraDraw::SetGameMouse(int x, int y) {
    if (FScreenMode == smFullScreen && !FLowResolution) {
        if (FScreenZoom) {
            x *= 2;
            y *= 2;
        } else {
            x += 160;
            y += 120;
        }
    }
    Platform().SetMousePosition(x, y);
}

// ---- presentation and pacing

void TNimbraDraw::Present() {
    if (!FScreen || FClosed || FScreen->Height() < 1) return;
    int stride = FScreen->Height() > 1 ? FScreen->RowStride : FScreen->Width() * 2;
    try {
        Platform().Present(FScreen->Bits(), FScreen->Width(), FScreen->Height(), stride, FDestRect);
    } catch (const EPlatformError& e) {
        RaiseDirectDraw(e);
    }
}

int64_t TNimbraDraw::Elapsed() { return Platform().NowMs() - FTimeOrigin; }

double TNimbraDraw::ElapsedPrecise() { return Platform().NowMsPrecise() - static_cast<double>(FTimeOrigin); }

int32_t TNimbraDraw::FrameLag() {
    double lag = (ElapsedPrecise() - FSecondBase - FFrameCount * FInterval) / FInterval;
    return static_cast<int32_t>(std::nearbyint(lag));  // halves to even
}

void TNimbraDraw::ResetFrameTiming() {
    // No vertical-blank wait: the platform presents without vsync.
    FSecondBase = ElapsedPrecise();
    FFrameCount = 0;
}

void TNimbraDraw::WaitFrame() {
    TPlatform& p = Platform();
    for (;;) {
        p.FrameWaitPause();
        if (FrameLag() > FMaxLag) ResetFrameTiming();
        const double start = ElapsedPrecise();
        for (;;) {
            DoEvents();
            const double due = FSecondBase + FFrameCount * FInterval;
            const double now = ElapsedPrecise();
            if (now > due) break;
            // Sleep to the frame time itself; an event or a timer wakes us
            // earlier and we look again.
            p.WaitEventPrecise(due - now);
        }
        if (++FFrameCount >= FFrameRate) {
            FSecondBase += 1000;  // whole seconds: fractional intervals do not drift
            FFrameCount = 0;
        }
        if (ElapsedPrecise() > start + 2 * FInterval) ResetFrameTiming();
        if (p.DisplayBitsPerPixel() >= 16 && p.Active()) {
            p.FrameBoundary();
            return;
        }
        // An inactive application stops the game until it is activated again.
        p.WaitEvent(-1);
        ResetFrameTiming();
    }
}

// ---- events, keys, idle processing

void TNimbraDraw::DoEvents() {
    TPlatform& p = Platform();
    TPlatformEvent e;
    while (p.PollEvent(e)) {
        switch (e.Kind) {
            case TPlatformEventKind::KeyDown: KeyDown(e.Key, e.Alt); break;
            case TPlatformEventKind::Close: CloseQuery(); break;
            case TPlatformEventKind::Expose: Present(); break;
            case TPlatformEventKind::Activate:
            case TPlatformEventKind::Deactivate: p.ShowCursor(!p.Active()); break;
            default: break;
        }
    }
    if (p.Terminated()) throw ENimbraDrawAbort();
}

void TNimbraDraw::KeyDown(int key, bool alt) {
    if (!FInIdle) return;
    if ((key == vk::F(4) && !alt) || (key == vk::Return && alt))
        SetScreenMode(FScreenMode == smWindow ? smFullScreen : smWindow);
    else if (key == vk::F(5))
        SetScreenZoom(!FScreenZoom);
    else if (key == vk::F(12))
        Reset();
}

void TNimbraDraw::Reset() { throw ENimbraDrawReset(); }

void TNimbraDraw::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    TPlatform& p = Platform();
    if (FInitialized) p.SetScreenSaverEnabled(FScreenSaverWasActive);
    // The screen board stays until the component is freed: the game loop that
    // draws on it is still on the stack and unwinds through ENimbraDrawAbort.
    FClosed = true;
    p.Terminate();
}

void TNimbraDraw::DoIdle() {
    if (FInIdle) return;
    FInIdle = true;
    try {
        if (OnMain) OnMain();
        WaitFrame();
    } catch (const ENimbraDrawReset&) {
        // the next idle call runs OnMain again from its start
    } catch (...) {
        FInIdle = false;
        throw;
    }
    FInIdle = false;
}

void TNimbraDraw::HandleException(const std::exception& error) {
    TPlatform& p = Platform();
    FExitCode = 1;
    try {
        if (FScreenMode == smFullScreen) SetScreenMode(smWindow);  // so that the message can be seen
    } catch (const std::exception&) {
        // the message matters more than the window
    }
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    p.MessageBox(p.Title(), outOfMemory ? "Insufficient memory." : error.what());
    p.Terminate();
}

void TNimbraDraw::Run() {
    while (!Platform().Terminated()) {
        try {
            DoIdle();
        } catch (const ENimbraDrawAbort&) {
        } catch (const ENimbraDrawReset&) {
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

// ---- movies

namespace {

// The board with the movie's picture on it, clipped to the board.
void ComposeMovieFrame(const TNimbraBoard& screen, const TMovie& movie, const TRect& rect,
                       std::vector<uint16_t>& out) {
    const int w = screen.Width(), h = screen.Height();
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) std::copy_n(screen.ScanLine(y), w, out.data() + static_cast<size_t>(y) * w);
    const std::vector<uint16_t>& frame = movie.Frame();
    const int fw = movie.TargetWidth(), fh = movie.TargetHeight();
    if (frame.empty()) return;
    for (int y = std::max(0, -rect.Top); y < fh && rect.Top + y < h; ++y) {
        int x0 = std::max(0, -rect.Left), x1 = std::min(fw, w - rect.Left);
        if (x1 <= x0) return;
        std::copy(frame.begin() + static_cast<std::ptrdiff_t>(y) * fw + x0,
                  frame.begin() + static_cast<std::ptrdiff_t>(y) * fw + x1,
                  out.begin() + static_cast<std::ptrdiff_t>(rect.Top + y) * w + rect.Left + x0);
    }
}

}  // namespace

void TNimbraDraw::PlayMovie(const std::string& fileName, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!FUseMovie) return;
    std::unique_ptr<TMovie> movie;
    std::string path = ResolveFileName(fileName);
    if (!FileExists(path)) throw EDirectShowError(E_FILE_NOT_FOUND);
    try {
        movie = std::make_unique<TMovie>(path);
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EVornError&) {
        throw EDirectShowError(VFW_E_UNKNOWN_FILE_TYPE);
    }
    FMovieRect = TRect{left, top, static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(width)),
                       static_cast<int32_t>(static_cast<uint32_t>(top) + static_cast<uint32_t>(height))};
    const int sw = FScreen ? FScreen->Width() : 0, sh = FScreen ? FScreen->Height() : 0;
    // An empty rectangle, or one wholly off the screen, leaves only the sound.
    const bool visible = width > 0 && height > 0 && left < sw && top < sh &&
                         static_cast<int64_t>(left) + width > 0 && static_cast<int64_t>(top) + height > 0;
    movie->SetTargetSize(visible ? width : 0, visible ? height : 0);

    // Whatever ends the movie (its end, an error, a reset or an abort
    // unwinding through here), the screen is the game's again.
    struct TMovieEnd {
        TNimbraDraw& draw;
        ~TMovieEnd() {
            draw.FMoviePlaying = false;
            draw.FMovieRect = TRect{};
            try {
                draw.Present();
            } catch (...) {
            }
            draw.ResetFrameTiming();
        }
    } end{*this};
    FMoviePlaying = true;
    movie->Start();
    std::vector<uint16_t> composed;
    TPlatform& p = Platform();
    while (!movie->Ended()) {
        if (movie->Update() && FScreen && !FClosed && movie->TargetWidth() > 0) {
            ComposeMovieFrame(*FScreen, *movie, FMovieRect, composed);
            try {
                p.Present(composed.data(), sw, sh, sw * 2, FDestRect);
            } catch (const EPlatformError& e) {
                RaiseDirectDraw(e);
            }
        }
        DoEvents();
        if (!p.Active()) {
            movie->SetPaused(true);
            while (!p.Active()) {
                p.WaitEvent(100);
                DoEvents();
            }
            movie->SetPaused(false);
        }
        p.WaitEvent(10);
    }
}
