/*
 * Turns raw device state into button bit sets in two stages. Poll runs from the platform's input
 * listener and folds the keyboard, joystick and mouse into the live sets, where new presses pile
 * up. Update then runs once per frame, moves the live sets into the ones the game reads, and
 * derives auto-repeat and direction from them. The constructor fills the key map and the joystick
 * limits before its first Poll, which depends on both.
 */
#include "VORN_RT/media/MultiInput.h"

#include <bit>
#include <initializer_list>

namespace {

constexpr uint32_t Bit(int button) { return 1u << button; }

enum : int { kDown = 0, kLeft = 1, kRight = 2, kUp = 3, kDecision = 4, kCancel = 5, kMouseLeft = 6,
             kMouseRight = 7, kShift = 8, kCtrl = 9, kDigit0 = 10 };

// The dead zone is a quarter of the half range either side of the centre: 0..65535 gives centre
// 32767, margin 8191 and limits 24576 and 40958. The product is taken in 64 bits so that a wide
// range cannot overflow it.
void Limits(uint32_t min, uint32_t max, uint32_t& lo, uint32_t& hi) {
    uint32_t centre = (min + max) >> 1, half = (max - min) >> 1;
    uint32_t margin = static_cast<uint32_t>(static_cast<uint64_t>(half) * 25 / 100);
    lo = centre - margin;
    hi = centre + margin;
}

}  // namespace

TMultiInput* MultiInput = nullptr;

TMultiInput::TMultiInput() {
    SetDefaultKeyMap();
    CalibrateJoystick();
    Generation = PlatformGeneration();
    Listener = Platform().AddInputListener([this] { Poll(); });
    Poll();
    MultiInput = this;
}

TMultiInput::~TMultiInput() {
    if (MultiInput == this) MultiInput = nullptr;
    // The listener id belongs to the platform it was registered with, so it is removed only while
    // that same generation is running.
    if (PlatformRunning() && PlatformGeneration() == Generation) Platform().RemoveInputListener(Listener);
}

void TMultiInput::SetDefaultKeyMap() {
    for (auto& slots : KeyMap)
        for (int32_t& k : slots) k = 0;
    // Takes at most SlotCount keys, with no bounds check; the cancel list fills all eight slots.
    auto set = [&](int button, std::initializer_list<int32_t> keys) {
        int slot = 0;
        for (int32_t k : keys) KeyMap[button][slot++] = k;
    };
    set(kDown, {vk::Down, vk::Numpad(2), 'J'});
    set(kLeft, {vk::Left, vk::Numpad(4), 'H'});
    set(kRight, {vk::Right, vk::Numpad(6), 'L'});
    set(kUp, {vk::Up, vk::Numpad(8), 'K'});
    set(kDecision, {vk::Space, vk::Return, 0, 'Z'});
    set(kCancel, {vk::Escape, vk::Numpad(0), vk::Insert, 'X', 'C', 'V', 'B', 'N'});
    for (int n = 0; n <= 9; ++n) set(kDigit0 + n, {vk::Numpad(n), '0' + n});
    set(20, {vk::Add});
    set(21, {vk::Subtract});
    set(22, {vk::Multiply});
    set(23, {vk::Divide});
    set(24, {vk::Decimal});
}

void TMultiInput::CalibrateJoystick() {
    TPlatform& p = Platform();
    NoJoystick = true;
    TJoystickCaps caps;
    if (p.JoystickCount() < 1 || !p.JoystickCaps(static_cast<int>(JoystickId), caps)) return;
    Limits(caps.XMin, caps.XMax, XMin, XMax);
    Limits(caps.YMin, caps.YMax, YMin, YMax);
    TJoystickPosition pos;
    // Only a successful position read enables the joystick; both early returns leave NoJoystick
    // true.
    NoJoystick = !p.JoystickPosition(static_cast<int>(JoystickId), pos);
}

void TMultiInput::Poll() {
    TPlatform& p = Platform();
    if (!p.Active()) {
        // Nothing pressed in another program reaches the game, and nothing
        // stays held across the switch.
        LivePressed = LiveTriggered = Pressed = Triggered = Repeated = 0;
        return;
    }
    const uint32_t old = LivePressed;
    uint32_t now = 0;
    TJoystickPosition pos;
    if (!NoJoystick && p.JoystickPosition(static_cast<int>(JoystickId), pos)) {
        if (pos.X < XMin) now |= Bit(kLeft);
        if (pos.X > XMax) now |= Bit(kRight);
        if (pos.Y < YMin) now |= Bit(kUp);
        if (pos.Y > YMax) now |= Bit(kDown);
        if (pos.Buttons & 1) now |= Bit(kDecision);
        if (pos.Buttons & 2) now |= Bit(kCancel);
        if (pos.Buttons & 4) now |= Bit(kDecision);
        if (pos.Buttons & (8 | 16 | 32)) now |= Bit(kShift);
    }
    if (!p.KeyDown(vk::Menu))  // Alt+key belongs to the window (Alt+Enter)
        for (int b = 0; b < ButtonCount; ++b)
            for (int32_t k : KeyMap[b])
                if (k != 0 && p.KeyDown(k)) {
                    now |= Bit(b);
                    break;
                }
    if (p.MouseButtonDown(1)) now |= Bit(kMouseLeft);
    if (p.MouseButtonDown(2)) now |= Bit(kMouseRight);
    if (p.KeyDown(vk::Shift)) now |= Bit(kShift);
    if (p.KeyDown(vk::Control)) now |= Bit(kCtrl);
    LivePressed = now;
    // Presses accumulate until Update takes them, so a tap between frames sets Triggered without
    // appearing in Pressed.
    LiveTriggered |= now & ~old;
}

void TMultiInput::Update() {
    Pressed = LivePressed;
    Triggered = LiveTriggered;
    LiveTriggered = 0;

    if (Triggered != 0) {
        RepeatCounter = 1;
        // The highest bit wins when several buttons arrive together: left and decision make 18,
        // which selects button 4.
        RepeatButton = static_cast<uint8_t>(31 - std::countl_zero(Triggered));
    }
    Repeated = 0;
    if (RepeatCounter > 0 && RepeatButton < 32 && (Pressed & Bit(RepeatButton))) {
        bool first = RepeatCounter == 1;
        // With RepeatStep 4 a held button reports at count 1, then at 24, 28, 32 and so on.
        bool again = RepeatStep > 0 && RepeatCounter >= 6LL * RepeatStep && RepeatCounter % RepeatStep == 0;
        if (first || again) Repeated = Bit(RepeatButton);
        if (RepeatCounter < INT32_MAX) ++RepeatCounter;
    }

    int dy = ((Pressed & Bit(kDown)) ? 1 : 0) - ((Pressed & Bit(kUp)) ? 1 : 0);
    int dx = ((Pressed & Bit(kRight)) ? 1 : 0) - ((Pressed & Bit(kLeft)) ? 1 : 0);
    if (dx != 0 && dy != 0) {
        // The axis pressed later wins.
        if (LastAxisHorizontal) dx = 0;
        else dy = 0;
    } else if (dx != 0) {
        LastAxisHorizontal = true;
    } else if (dy != 0) {
        LastAxisHorizontal = false;
    }
    Direction = dy > 0 ? 2 : dx < 0 ? 4 : dx > 0 ? 6 : dy < 0 ? 8 : 0;
}

// The first update consumes the pending presses and the second finds none; held buttons stay in
// Pressed.
void TMultiInput::Flush() {
    Update();
    Update();
}
