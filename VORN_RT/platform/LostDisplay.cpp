/*
 * Makes both Xlib error callbacks end the process through ExitForLostDisplay, so control does not
 * return to Xlib. Installation has to follow SDL's video start, which sets the driver name checked
 * here.
 */
#include "VORN_RT/platform/LostDisplay.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VORN_RT/platform/AudioClock.h"

namespace {

int OnXError(Display* display, XErrorEvent* error) {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::string reason = std::string("the display refused a request (") + text + ")";
    ExitForLostDisplay(reason.c_str());
}

int OnXIOError(Display*) { ExitForLostDisplay("the connection to the display was lost"); }

}  // namespace

void InstallLostDisplayHandlers() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL's video start put its own handler in place, which ends in Xlib's.
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
}

void ExitForLostDisplay(const char* reason) {
    static std::atomic<bool> ending{false};
    // The exchange lets one caller through; an error raised while the threads are being stopped
    // exits here instead of starting the shutdown again.
    if (ending.exchange(true)) std::_Exit(1);  // a second error on the way out
    std::fprintf(stderr, "VORN_RT: %s; the game ends.\n", reason);
    AudioStopTimerThreads();
    // _Exit need not flush open streams, so buffered output is written out first.
    std::fflush(nullptr);
    std::_Exit(1);
}
