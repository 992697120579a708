// The SDL back end: a real window with an accelerated (or software) renderer,
// a streaming RGB565 texture scaled by nearest neighbour onto a logical
// canvas, SDL events translated to ours, and the first joystick.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// An OpenGL renderer that rasterises on the CPU (Mesa's llvmpipe, softpipe or
// swrast, as under Xvfb or on a machine without a GPU driver) costs about half
// a core at 60 frames a second; SDL's own software renderer with a plain
// shared-memory framebuffer does the same work for a tenth of that.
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
    int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Origin)
            .count();
    }
    void SleepMs(int64_t ms) override {
        if (ms > 0) SDL_Delay(static_cast<Uint32>(std::min<int64_t>(ms, INT32_MAX)));
    }
    bool WaitEvent(int64_t timeoutMs) override;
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
    void ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest) override;

private:
    bool Translate(const SDL_Event& e, TPlatformEvent& event);
    SDL_Joystick* OpenJoystick(int index);

    std::chrono::steady_clock::time_point Origin = std::chrono::steady_clock::now();
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int TextureWidth = 0, TextureHeight = 0;
    // The texture holds 32-bit pixels of the window's own format: the software
    // renderer then stretches without a per-pixel format conversion (which
    // costs it some 15 ms a frame at 640x480), and every GPU renderer takes
    // the format. Board pixels are widened through a table.
    Uint32 TextureFormat = SDL_PIXELFORMAT_UNKNOWN;
    std::vector<Uint32> Widen;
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
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
        if (Renderer && IsCpuRasterisedGl(Renderer)) {
            SDL_DestroyRenderer(Renderer);
            Renderer = nullptr;
        }
        if (!Renderer) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!Renderer) throw EPlatformError("DDERR_NODIRECTDRAWHW", std::string("No renderer: ") + SDL_GetError());
    } else {
        if (SDL_SetWindowFullscreen(Window, mode.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            throw EPlatformError("DDERR_UNSUPPORTEDMODE", std::string("Full screen: ") + SDL_GetError());
        if (!mode.FullScreen) {
            SDL_SetWindowSize(Window, mode.CanvasWidth, mode.CanvasHeight);
            SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    if (SDL_RenderSetLogicalSize(Renderer, mode.CanvasWidth, mode.CanvasHeight) != 0)
        throw EPlatformError("DDERR_INVALIDMODE", std::string("Canvas: ") + SDL_GetError());
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    Mode = mode;
    WindowOpen = true;
}

void TSdlPlatform::SetCaption(const std::string& caption) {
    CaptionUtf8 = PlatformTextToUtf8(caption);
    if (Window) SDL_SetWindowTitle(Window, CaptionUtf8.c_str());
}

void TSdlPlatform::ShowBoard(const uint16_t* pixels, int width, int height, int strideBytes,
                             const TRect& dest) {
    if (TextureFormat == SDL_PIXELFORMAT_UNKNOWN) {
        Uint32 f = SDL_GetWindowPixelFormat(Window);
        TextureFormat = SDL_BITSPERPIXEL(f) >= 24 && SDL_BYTESPERPIXEL(f) == 4 && !SDL_ISPIXELFORMAT_INDEXED(f)
                            ? f
                            : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        SDL_PixelFormat* format = SDL_AllocFormat(TextureFormat);
        if (!format) throw EPlatformError("DDERR_INVALIDPIXELFORMAT", std::string("Pixel format: ") + SDL_GetError());
        Widen.resize(65536);
        for (unsigned p = 0; p < 65536; ++p) {
            unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            Widen[p] = SDL_MapRGB(format, static_cast<Uint8>((r << 3) | (r >> 2)),
                                  static_cast<Uint8>((g << 2) | (g >> 4)), static_cast<Uint8>((b << 3) | (b >> 2)));
        }
        SDL_FreeFormat(format);
    }
    if (!Texture || TextureWidth != width || TextureHeight != height) {
        if (Texture) SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, TextureFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!Texture) throw EPlatformError("DDERR_OUTOFVIDEOMEMORY", std::string("Texture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
        TextureWidth = width;
        TextureHeight = height;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &locked, &pitch) != 0)
        throw EPlatformError("DDERR_SURFACEBUSY", std::string("Texture upload: ") + SDL_GetError());
    for (int y = 0; y < height; ++y) {
        const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * strideBytes);
        Uint32* dst = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(locked) + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; ++x) dst[x] = Widen[src[x]];
    }
    SDL_UnlockTexture(Texture);
    SDL_Rect d{dest.Left, dest.Top, dest.Width(), dest.Height()};
    // A window whose canvas the board covers has no bars to blacken.
    bool covered = !Mode.FullScreen && d.x <= 0 && d.y <= 0 && d.x + d.w >= Mode.CanvasWidth &&
                   d.y + d.h >= Mode.CanvasHeight;
    if (!covered) {
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        SDL_RenderClear(Renderer);
    }
    SDL_RenderCopy(Renderer, Texture, nullptr, &d);
    SDL_RenderPresent(Renderer);
}

bool TSdlPlatform::WaitEvent(int64_t timeoutMs) {
    const int64_t deadline = timeoutMs < 0 ? INT64_MAX : NowMs() + timeoutMs;
    for (;;) {
        int64_t nextTimer = FireDueTimers();
        if (HasInjectedEvents()) return true;
        int64_t now = NowMs();
        if (now >= deadline) {
            SDL_PumpEvents();
            return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
        }
        int64_t until = std::min(deadline, nextTimer);
        // Whole milliseconds; a long wait is cut so the loop looks again.
        int wait = static_cast<int>(std::clamp<int64_t>(until - now, 0, 100));
        if (wait > 0 && SDL_WaitEventTimeout(nullptr, wait) == 1) return true;
        if (wait == 0) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
        }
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
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: event.Kind = TPlatformEventKind::Activate; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: event.Kind = TPlatformEventKind::Deactivate; return true;
                case SDL_WINDOWEVENT_EXPOSED: event.Kind = TPlatformEventKind::Expose; return true;
                default: return false;
            }
        default: return false;
    }
}

void TSdlPlatform::GetMousePosition(int& x, int& y) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    if (!Renderer) {
        x = wx;
        y = wy;
        return;
    }
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(Renderer, wx, wy, &lx, &ly);
    x = static_cast<int>(lx);
    y = static_cast<int>(ly);
}

void TSdlPlatform::SetMousePosition(int x, int y) {
    if (!Window || !Renderer || !(SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS)) return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(Renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(Window, wx, wy);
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
