#pragma once
// The end of the game when its display goes away (the X server gone, the
// window destroyed from outside). Xlib's own handlers would exit from inside
// the failing call with the timer threads still running; ours write a
// message on standard error, stop and join those threads and end the process
// with status 1 at once: nothing can be shown or torn down on a display that
// is gone, and nothing the game keeps is pending (saves are written when
// made). For the SDL back end's main thread.

// Puts the handlers in place when the video driver is X11; elsewhere it does
// nothing. Called once the video subsystem runs.
void InstallLostDisplayHandlers();

// Writes "VORN_RT: Reason" and the end of the game on standard error, stops
// the timer threads and exits with status 1.
[[noreturn]] void ExitForLostDisplay(const char* reason);
