// The SDL back end: a real window with a GPU renderer where there is a GPU
// (SDL's software renderer otherwise), a streaming texture scaled by nearest
// neighbour onto a logical canvas, SDL events translated to ours, and the
// first joystick. Time is the monotonic clock in nanoseconds; waits sleep to
// absolute deadlines.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VORN_RT/platform/BoardWiden.h"
#include "VORN_RT/platform/CanvasPlace.h"
#include "VORN_RT/platform/LostDisplay.h"
#include "VORN_RT/platform/Platform.h"

namespace {

int VirtualKeyOf(const SDL_Keysym& key) {
    // Letters and digits follow the keyboard layout, as the Windows keys do.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
    SDL_Scancode s = key.scancode;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return vk::F(1 + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return vk::Numpad(1 + (s - SDL_SCANCODE_KP_1));
    switch (s) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return vk::Return;
        case SDL_SCANCODE_ESCAPE: return vk::Escape;
        case SDL_SCANCODE_BACKSPACE: return vk::Back;
        case SDL_SCANCODE_TAB: return vk::Tab;
        case SDL_SCANCODE_SPACE: return vk::Space;
        case SDL_SCANCODE_INSERT: return vk::Insert;
        case SDL_SCANCODE_DELETE: return vk::Delete;
        case SDL_SCANCODE_HOME: return vk::Home;
        case SDL_SCANCODE_END: return vk::End;
        case SDL_SCANCODE_PAGEUP: return vk::Prior;
        case SDL_SCANCODE_PAGEDOWN: return vk::Next;
        case SDL_SCANCODE_LEFT: return vk::Left;
        case SDL_SCANCODE_RIGHT: return vk::Right;
        case SDL_SCANCODE_UP: return vk::Up;
        case SDL_SCANCODE_DOWN: return vk::Down;
        case SDL_SCANCODE_KP_0: return vk::Numpad0;
        case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
        case SDL_SCANCODE_KP_PLUS: return vk::Add;
        case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
        case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
        case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
        case SDL_SCANCODE_LSHIFT: return vk::LShift;
        case SDL_SCANCODE_RSHIFT: return vk::RShift;
        case SDL_SCANCODE_LCTRL: return vk::LControl;
        case SDL_SCANCODE_RCTRL: return vk::RControl;
        case SDL_SCANCODE_LALT: return vk::LMenu;
        case SDL_SCANCODE_RALT: return vk::RMenu;
        case SDL_SCANCODE_PAUSE: return vk::Pause;
        case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
        case SDL_SCANCODE_NUMLOCKCLEAR: return vk::NumLock;
        case SDL_SCANCODE_SCROLLLOCK: return vk::Scroll;
        default: return 0;
    }
}

int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
    timespec t{static_cast<time_t>(deadline / 1000000000), static_cast<long>(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// A GPU driver that the process may use: a DRM render node it can open.
// Without one (no GPU, no driver, a container) OpenGL can only be Mesa's CPU
// rasteriser.
bool HasRenderNode() {
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "renderD", 7) != 0) continue;
        int fd = open((std::string("/dev/dri/") + e->d_name).c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The window's X connection, where the window system is X (Fd -1 on any
// other): a wait on its socket wakes for the window's events and sleeps to a
// fraction of a millisecond, in one sleep where SDL's wait takes two.
struct TXLink {
    void* Display = nullptr;
    int Fd = -1;
    int (*EventsQueued)(void* display, int mode) = nullptr;
};

// At the end of the file: these need Xlib's header, whose macros (Expose,
// None, Bool ...) must not reach the code in between.
TXLink XLinkOf(SDL_Window* window);
bool WindowSystemHasDirectRendering(const TXLink& link);
// True as soon as the X connection has something for us; false at DeadlineNs.
bool WaitOnXLink(const TXLink& link, int64_t deadlineNs);

// An OpenGL renderer that rasterises on the CPU (Mesa's llvmpipe, softpipe or
// swrast) loads Mesa and LLVM (some 44 MB resident and a thread per core) and
// costs about half a core at 60 frames a second; SDL's own software renderer
// with a plain shared-memory framebuffer does the same work for a tenth of
// that. The probes above keep it from loading at all; this catches the
// machines they cannot tell (a driver that falls back to software).
bool IsCpuRasterisedGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using TGetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned char* name = getString(0x1F01);  // the renderer's name
    if (!name) return false;
    std::string n(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

class TSdlPlatform : public TPlatform {
public:
    TSdlPlatform();
    ~TSdlPlatform() override;

    bool IsHeadless() const override { return false; }
    int64_t NowMs() override { return (MonotonicNs() - OriginNs) / 1000000; }
    double NowMsPrecise() override { return static_cast<double>(MonotonicNs() - OriginNs) / 1e6; }
    void SleepMs(int64_t ms) override {
        if (ms > 0) SDL_Delay(static_cast<Uint32>(std::min<int64_t>(ms, INT32_MAX)));
    }
    void FrameWaitPause() override {}
    bool WaitEvent(int64_t timeoutMs) override {
        return WaitUntil(timeoutMs < 0 ? INT64_MAX
                                       : MonotonicNs() + std::min<int64_t>(timeoutMs, kLongWaitMs) * 1000000);
    }
    bool WaitEventPrecise(double timeoutMs) override {
        const double ms = timeoutMs > 0 ? std::min<double>(timeoutMs, kLongWaitMs) : 0;
        return WaitUntil(MonotonicNs() + static_cast<int64_t>(ms * 1e6));
    }
    void SetVideoMode(const TVideoMode& mode) override;
    void SetCaption(const std::string& caption) override;
    void GetMousePosition(int& x, int& y) override;
    void SetMousePosition(int x, int y) override;
    void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    int JoystickCount() override { return SDL_NumJoysticks(); }
    bool JoystickCaps(int index, TJoystickCaps& caps) override;
    bool JoystickPosition(int index, TJoystickPosition& position) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    bool ScreenSaverEnabled() override { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }
    void SetScreenSaverEnabled(bool enabled) override {
        if (enabled) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }

protected:
    bool NextMachineEvent(TPlatformEvent& event) override;
    void ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest,
                   bool changed) override;

private:
    static constexpr int64_t kLongWaitMs = 1000000000;  // some eleven days: for ever, as far as a wait goes
    bool WaitUntil(int64_t deadlineNs);
    bool MachineEventPending();
    void CreateRenderer();
    void UploadBoard(const uint16_t* pixels, int width, int height, int strideBytes, int scale);
    bool Translate(const SDL_Event& e, TPlatformEvent& event);
    SDL_Joystick* OpenJoystick(int index);
    TCanvasPlace MousePlace();

    const int64_t OriginNs = MonotonicNs();
    SDL_Window* Window = nullptr;
    TXLink XLink;
    SDL_Renderer* Renderer = nullptr;
    bool SoftwareRenderer = false;
    SDL_Texture* Texture = nullptr;
    int TextureWidth = 0, TextureHeight = 0;
    // The texture holds 32-bit pixels of the window's own format: the software
    // renderer then copies without a per-pixel format conversion (which costs
    // it some 15 ms a frame at 640x480), and every GPU renderer takes the
    // format. Board pixels are widened by shifts, eight a step, where every
    // channel has 8 bits (giving what SDL_MapRGB gives), else through a table.
    Uint32 TextureFormat = SDL_PIXELFORMAT_UNKNOWN;
    bool WidenByShifts = false;
    TWideFormat WideFormat{};
    std::vector<Uint32> Widen;
    // What the window shows: nothing needs doing for the same board at the
    // same place until the window system loses it (expose, mode change).
    bool MustShow = true;
    SDL_Rect ShownDest{};
    SDL_Joystick* Joystick = nullptr;
    std::string CaptionUtf8;
};

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

TSdlPlatform::TSdlPlatform() {
    // Our own pacing decides the frame times, and the screen saver is switched
    // off by the drawing component itself (and restored when it closes).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    if (SDL_InitSubSystem(kSubsystems) != 0)
        throw EPlatformError("DDERR_NODIRECTDRAWHW", std::string("No display could be opened: ") + SDL_GetError());
    // Without a display SDL falls back to a video driver that shows nothing;
    // a game nobody can see would run on unnoticed, so only an explicit
    // SDL_VIDEODRIVER may choose one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && !(asked && *asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(kSubsystems);
        throw EPlatformError("DDERR_NODIRECTDRAWHW", "No display could be opened: no window system is reachable");
    }
    InstallLostDisplayHandlers();
    SDL_StopTextInput();
    LoadScriptFromEnvironment();
}

TSdlPlatform::~TSdlPlatform() {
    if (Joystick) SDL_JoystickClose(Joystick);
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(kSubsystems);
}

void TSdlPlatform::SetVideoMode(const TVideoMode& mode) {
    if (!Window) {
        Window = SDL_CreateWindow(CaptionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  mode.CanvasWidth, mode.CanvasHeight,
                                  mode.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!Window) throw EPlatformError("DDERR_NODIRECTDRAWHW", std::string("No window: ") + SDL_GetError());
        CreateRenderer();
    } else {
        if (SDL_SetWindowFullscreen(Window, mode.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            throw EPlatformError("DDERR_UNSUPPORTEDMODE", std::string("Full screen: ") + SDL_GetError());
        if (!mode.FullScreen) {
            SDL_SetWindowSize(Window, mode.CanvasWidth, mode.CanvasHeight);
            SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    Mode = mode;
    WindowOpen = true;
    MustShow = true;
}

void TSdlPlatform::CreateRenderer() {
    XLink = XLinkOf(Window);
    if (HasRenderNode() && WindowSystemHasDirectRendering(XLink)) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
        if (Renderer && IsCpuRasterisedGl(Renderer)) {
            SDL_DestroyRenderer(Renderer);
            Renderer = nullptr;
        }
    }
    if (!Renderer) {
        // The window surface straight from the window system (shared memory
        // on X), not one that SDL would itself draw through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
        SoftwareRenderer = Renderer != nullptr;
    }
    if (!Renderer) throw EPlatformError("DDERR_NODIRECTDRAWHW", std::string("No renderer: ") + SDL_GetError());
}

void TSdlPlatform::SetCaption(const std::string& caption) {
    CaptionUtf8 = PlatformTextToUtf8(caption);
    if (Window) SDL_SetWindowTitle(Window, CaptionUtf8.c_str());
}

void TSdlPlatform::ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest,
                             bool changed) {
    // The window system may not have resized the window yet after a mode
    // change, so the place is worked out from the output as it is now.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    const TRect out = PlaceCanvas(ow, oh, Mode.CanvasWidth, Mode.CanvasHeight).OnOutput(dest);
    SDL_Rect d{out.Left, out.Top, out.Width(), out.Height()};
    if (!changed && !MustShow && SDL_RectEquals(&d, &ShownDest)) return;
    // The software renderer gets a board it is to show doubled already
    // doubled, so that its copy onto the window is a plain one; a GPU scales
    // for nothing.
    const int scale = SoftwareRenderer && d.w == 2 * width && d.h == 2 * height ? 2 : 1;
    UploadBoard(pixels, width, height, strideBytes, scale);
    // An output the board covers has no bars to blacken.
    bool covered = d.x <= 0 && d.y <= 0 && d.x + d.w >= ow && d.y + d.h >= oh;
    if (!covered) {
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        SDL_RenderClear(Renderer);
    }
    SDL_RenderCopy(Renderer, Texture, nullptr, &d);
    SDL_RenderPresent(Renderer);
    MustShow = false;
    ShownDest = d;
}

void TSdlPlatform::UploadBoard(const uint16_t* pixels, int width, int height, int strideBytes, int scale) {
    if (TextureFormat == SDL_PIXELFORMAT_UNKNOWN) {
        Uint32 f = SDL_GetWindowPixelFormat(Window);
        TextureFormat = SDL_BITSPERPIXEL(f) >= 24 && SDL_BYTESPERPIXEL(f) == 4 && !SDL_ISPIXELFORMAT_INDEXED(f)
                            ? f
                            : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        SDL_PixelFormat* format = SDL_AllocFormat(TextureFormat);
        if (!format) throw EPlatformError("DDERR_INVALIDPIXELFORMAT", std::string("Pixel format: ") + SDL_GetError());
        WidenByShifts = format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
        WideFormat = {format->Rshift, format->Gshift, format->Bshift, format->Amask};
        if (!WidenByShifts) {
            Widen.resize(65536);
            for (unsigned p = 0; p < 65536; ++p)
                Widen[p] = SDL_MapRGB(format, static_cast<Uint8>(WidenChannel5((p >> 11) & 31)),
                                      static_cast<Uint8>(WidenChannel6((p >> 5) & 63)),
                                      static_cast<Uint8>(WidenChannel5(p & 31)));
        }
        SDL_FreeFormat(format);
    }
    const int tw = width * scale, th = height * scale;
    if (!Texture || TextureWidth != tw || TextureHeight != th) {
        if (Texture) SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, TextureFormat, SDL_TEXTUREACCESS_STREAMING, tw, th);
        if (!Texture) throw EPlatformError("DDERR_OUTOFVIDEOMEMORY", std::string("Texture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
        TextureWidth = tw;
        TextureHeight = th;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &locked, &pitch) != 0)
        throw EPlatformError("DDERR_SURFACEBUSY", std::string("Texture upload: ") + SDL_GetError());
    for (int y = 0; y < height; ++y) {
        const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * strideBytes);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(locked) + static_cast<size_t>(y) * scale * pitch);
        if (WidenByShifts) {
            WidenRow(src, dst, width, WideFormat, scale == 2);
        } else if (scale == 2) {
            for (int x = 0; x < width; ++x) dst[2 * x] = dst[2 * x + 1] = Widen[src[x]];
        } else {
            for (int x = 0; x < width; ++x) dst[x] = Widen[src[x]];
        }
        if (scale == 2) std::memcpy(reinterpret_cast<uint8_t*>(dst) + pitch, dst, static_cast<size_t>(tw) * 4);
    }
    SDL_UnlockTexture(Texture);
}

bool TSdlPlatform::MachineEventPending() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool TSdlPlatform::WaitUntil(int64_t deadlineNs) {
    // Without an X connection, SDL's own wait wakes for window events, but to
    // whole milliseconds and often a little late; it is used only up to this
    // much before the deadline, and the rest is slept exactly. An event in
    // that last stretch waits for the deadline, no later than its frame.
    constexpr int64_t kExactNs = 2000000;
    // Each look at the window system's queue costs some syscalls; one per
    // wait is enough, as the caller's pump follows at once.
    bool looked = false;
    for (;;) {
        const int64_t nextTimer = FireDueTimers();
        if (HasInjectedEvents()) return true;
        const int64_t now = MonotonicNs();
        if (now >= deadlineNs) return looked ? SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE
                                             : MachineEventPending();
        // Timers are due on whole milliseconds of the clock.
        const int64_t timerNs =
            nextTimer >= (INT64_MAX - OriginNs) / 1000000 ? INT64_MAX : OriginNs + nextTimer * 1000000;
        const int64_t until = std::min(deadlineNs, timerNs);
        if (XLink.Fd >= 0) {
            // A long wait is cut so that the loop looks again.
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
                WaitOnXLink(XLink, std::min(until, now + 100000000)))
                return true;
            looked = true;
            continue;
        }
        const int64_t coarseMs = std::min<int64_t>((until - now - kExactNs) / 1000000, 100);
        if (coarseMs > 0) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(coarseMs)) == 1) return true;
            looked = true;
            continue;
        }
        if (!looked) {
            if (MachineEventPending()) return true;
            looked = true;
        }
        if (until > now) SleepUntilNs(until);
    }
}

bool TSdlPlatform::NextMachineEvent(TPlatformEvent& event) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (Translate(e, event)) return true;
    return false;
}

bool TSdlPlatform::Translate(const SDL_Event& e, TPlatformEvent& event) {
    event = TPlatformEvent{};
    switch (e.type) {
        case SDL_QUIT: event.Kind = TPlatformEventKind::Close; return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.Kind = e.type == SDL_KEYDOWN ? TPlatformEventKind::KeyDown : TPlatformEventKind::KeyUp;
            event.Key = VirtualKeyOf(e.key.keysym);
            event.Repeat = e.key.repeat != 0;
            return event.Key != 0;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event.Kind = e.type == SDL_MOUSEBUTTONDOWN ? TPlatformEventKind::MouseDown : TPlatformEventKind::MouseUp;
            event.Button = e.button.button == SDL_BUTTON_LEFT    ? 1
                           : e.button.button == SDL_BUTTON_RIGHT ? 2
                           : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                                   : 0;
            return event.Button != 0;
        case SDL_MOUSEMOTION: event.Kind = TPlatformEventKind::MouseMove; return true;
        case SDL_JOYDEVICEREMOVED:
            if (Joystick && SDL_JoystickInstanceID(Joystick) == e.jdevice.which) {
                SDL_JoystickClose(Joystick);
                Joystick = nullptr;
            }
            event.Kind = TPlatformEventKind::Joystick;
            return true;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYHATMOTION: event.Kind = TPlatformEventKind::Joystick; return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_RESTORED: MustShow = true; [[fallthrough]];
                case SDL_WINDOWEVENT_FOCUS_GAINED: event.Kind = TPlatformEventKind::Activate; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: event.Kind = TPlatformEventKind::Deactivate; return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    MustShow = true;
                    event.Kind = TPlatformEventKind::Expose;
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    MustShow = true;
                    return false;
                default: return false;
            }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: MustShow = true; return false;
        default: return false;
    }
}

// The mouse is in window coordinates, which are output pixels except on a
// display that scales windows: there the canvas has the same place in both.
TCanvasPlace TSdlPlatform::MousePlace() {
    int w = 0, h = 0;
    SDL_GetWindowSize(Window, &w, &h);
    return PlaceCanvas(w, h, Mode.CanvasWidth, Mode.CanvasHeight);
}

void TSdlPlatform::GetMousePosition(int& x, int& y) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    if (Window) MousePlace().ToCanvas(wx, wy);
    x = wx;
    y = wy;
}

void TSdlPlatform::SetMousePosition(int x, int y) {
    if (!Window || !(SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS)) return;
    MousePlace().FromCanvas(x, y);
    SDL_WarpMouseInWindow(Window, x, y);
}

SDL_Joystick* TSdlPlatform::OpenJoystick(int index) {
    if (index != 0 || SDL_NumJoysticks() < 1) return nullptr;
    if (!Joystick) Joystick = SDL_JoystickOpen(0);
    return Joystick;
}

bool TSdlPlatform::JoystickCaps(int index, TJoystickCaps& caps) {
    SDL_Joystick* j = OpenJoystick(index);
    if (!j || SDL_JoystickNumAxes(j) < 2) return false;
    caps = TJoystickCaps{};  // SDL axes are -32768..32767, reported shifted to 0..65535
    return true;
}

bool TSdlPlatform::JoystickPosition(int index, TJoystickPosition& position) {
    SDL_Joystick* j = OpenJoystick(index);
    if (!j || SDL_JoystickNumAxes(j) < 2) return false;
    position.X = static_cast<uint32_t>(SDL_JoystickGetAxis(j, 0) + 32768);
    position.Y = static_cast<uint32_t>(SDL_JoystickGetAxis(j, 1) + 32768);
    position.Buttons = 0;
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) position.Buttons |= 1u << b;
    return true;
}

void TSdlPlatform::MessageBox(const std::string& title, const std::string& text) {
    std::string t = PlatformTextToUtf8(title), m = PlatformTextToUtf8(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), Window) != 0)
        std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
}

}  // namespace

std::unique_ptr<TPlatform> CreateSdlPlatform() { return std::make_unique<TSdlPlatform>(); }

#include <SDL_syswm.h>

namespace {

TXLink XLinkOf(SDL_Window* window) {
    TXLink link;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return link;
    // Xlib is SDL's, already in the process; asked by name so that we do not
    // link it ourselves.
    auto queued = reinterpret_cast<int (*)(void*, int)>(dlsym(RTLD_DEFAULT, "XEventsQueued"));
    if (!queued || !info.info.x11.display) return link;
    link.Display = info.info.x11.display;
    link.Fd = ConnectionNumber(info.info.x11.display);
    link.EventsQueued = queued;
    return link;
}

// An X server hands the GPU to its clients through DRI3 or DRI2; a virtual
// one (Xvfb, most VNC servers) has neither, and OpenGL on it is rasterised on
// the CPU even when the machine has a GPU. Other window systems pass.
bool WindowSystemHasDirectRendering(const TXLink& link) {
    if (link.Fd < 0) return true;
    using TQueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<TQueryExtension>(dlsym(RTLD_DEFAULT, "XQueryExtension"));
    if (!query) return true;
    auto* display = static_cast<Display*>(link.Display);
    int opcode = 0, event = 0, error = 0;
    return query(display, "DRI3", &opcode, &event, &error) != 0 ||
           query(display, "DRI2", &opcode, &event, &error) != 0;
}

bool WaitOnXLink(const TXLink& link, int64_t deadlineNs) {
    // What Xlib has read already lies in its own queue, where the socket
    // shows nothing; QueuedAfterFlush also sends what we still owe the server.
    if (link.EventsQueued(link.Display, QueuedAfterFlush) > 0) return true;
    const int64_t left = std::max<int64_t>(0, deadlineNs - MonotonicNs());
    timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd fd{link.Fd, POLLIN, 0};
    return ppoll(&fd, 1, &timeout, nullptr) > 0;
}

}  // namespace
