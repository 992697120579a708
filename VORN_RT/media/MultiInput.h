#pragma once
// The single input reader: keyboard, the first joystick and the mouse buttons
// as 25 logical buttons, sampled as the events arrive and offered once per
// frame as the held, newly pressed and auto-repeat sets and a direction.
//
// Buttons: 0 down, 1 left, 2 right, 3 up, 4 decision, 5 cancel, 6 and 7 left
// and right mouse button, 8 Shift, 9 Ctrl, 10..19 digits 0..9, 20 plus,
// 21 minus, 22 times, 23 divide, 24 decimal point. A set has bit i for button i.
//
// Sampling runs on the main thread from inside the event pump (an input
// listener of the platform), after every key, mouse, joystick and activation
// event, so a press and release between two frames still reaches Triggered.
#include <cstdint>

#include "VORN_RT/platform/Platform.h"

class TMultiInput {
public:
    static constexpr int ButtonCount = 25;
    static constexpr int SlotCount = 8;

    TMultiInput();
    ~TMultiInput();
    TMultiInput(const TMultiInput&) = delete;
    TMultiInput& operator=(const TMultiInput&) = delete;

    void SetDefaultKeyMap();
    // The per-frame snapshot: Pressed, Triggered, Repeated and Direction.
    void Update();
    // Two updates, so that no press made before the call is reported as new.
    void Flush();
    // One sample of the keyboard, joystick and mouse into the live sets.
    void Poll();

    uint32_t JoystickId = 0;
    int32_t RepeatStep = 4;
    int32_t KeyMap[ButtonCount][SlotCount] = {};  // virtual keys, 0 an empty slot
    uint32_t LivePressed = 0;
    uint32_t LiveTriggered = 0;
    uint32_t Pressed = 0;
    uint32_t Triggered = 0;
    uint32_t Repeated = 0;
    uint32_t XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    uint8_t RepeatButton = 0;
    int32_t RepeatCounter = 0;
    bool LastAxisHorizontal = false;
    int32_t Direction = 0;
    bool NoJoystick = true;

private:
    void CalibrateJoystick();

    TPlatform::TListenerId Listener = 0;
    uint64_t Generation = 0;
};

// The input reader of the process (the newest one while it exists).
extern TMultiInput* MultiInput;
