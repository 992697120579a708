/*
 * Keeps the state common to the platform back ends: timers, key and button state, input listeners,
 * the last board shown and the one process-wide instance. PollEvent drives it: due timers fire
 * first, then one event is returned, from the injected queue before the machine's. Both kinds of
 * event go through ApplyEvent, which updates the state before telling the listeners. Present keeps
 * a copy of the board to detect changes and to write screenshots, and FrameBoundary advances the
 * script by frame number.
 */
#include "VORN_RT/platform/Platform.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VORN_RT/platform/BoardWiden.h"
#include "VORN_RT/platform/Script.h"
#include "VORN_RT/platform/TextCodec.h"

namespace {

std::unique_ptr<TPlatform> gPlatform;
// Goes up with each successful start, so a caller can tell that the platform it knew has been
// replaced.
uint64_t gGeneration = 0;

// Restores a flag when the scope ends, also by an exception.
struct TFlagGuard {
    // Clears the flag at the end instead of restoring its former value, so a guard must not be
    // nested on the same flag.
    explicit TFlagGuard(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlagGuard() { Flag = false; }
    bool& Flag;
};

// Activation and deactivation count as input here; a repaint or a close request does not wake the
// listeners.
bool IsInputEvent(TPlatformEventKind kind) {
    return kind != TPlatformEventKind::Expose && kind != TPlatformEventKind::Close;
}

}  // namespace

TPlatform::TPlatform() = default;
TPlatform::~TPlatform() = default;

// ---- timers

TPlatform::TTimerId TPlatform::AddTimer(int periodMs, std::function<void()> callback) {
    // At least 1 ms, so each firing moves the due time forward.
    int period = std::max(1, periodMs);
    TTimerId id = NextTimerId++;
    Timers.push_back(TTimer{id, period, NowMs() + period, std::move(callback)});
    return id;
}

void TPlatform::CancelTimer(TTimerId id) {
    std::erase_if(Timers, [id](const TTimer& t) { return t.Id == id; });
}

// INT64_MAX stands for no timer at all.
int64_t TPlatform::NextTimerDue() const {
    int64_t due = INT64_MAX;
    for (const TTimer& t : Timers) due = std::min(due, t.Due);
    return due;
}

int64_t TPlatform::FireDueTimers() {
    // A callback may end up here again, for instance by polling events; the inner call then fires
    // nothing and just reports the next due time.
    if (FiringTimers || Timers.empty()) return NextTimerDue();
    TFlagGuard guard(FiringTimers);
    // Read once for the whole round, so timers that fall due during slow callbacks wait for the
    // next call.
    const int64_t now = NowMs();
    // Ids first: a callback may add or cancel timers while we go.
    std::vector<std::pair<int64_t, TTimerId>> due;
    for (const TTimer& t : Timers)
        if (t.Due <= now) due.emplace_back(t.Due, t.Id);
    // Earliest due first; equal times fire in order of creation, as ids go up.
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        // Looked up afresh each time, since an earlier callback may have cancelled this timer or
        // moved the vector's contents.
        auto it = std::find_if(Timers.begin(), Timers.end(), [id = id](const TTimer& t) { return t.Id == id; });
        if (it == Timers.end()) continue;
        // Rescheduled before the callback, which may invalidate the iterator. With period 100 and
        // due 1000, firing at 1030 keeps the rhythm at 1100; firing at 1250 drops the missed ticks
        // and sets 1350.
        it->Due += it->PeriodMs;
        if (it->Due <= now) it->Due = now + it->PeriodMs;
        std::function<void()> callback = it->Callback;  // the timer may cancel itself
        callback();
    }
    return NextTimerDue();
}

// ---- events and state

TPlatform::TListenerId TPlatform::AddInputListener(std::function<void()> listener) {
    TListenerId id = NextListenerId++;
    Listeners.push_back(TListener{id, std::move(listener)});
    return id;
}

void TPlatform::RemoveInputListener(TListenerId id) {
    std::erase_if(Listeners, [id](const TListener& l) { return l.Id == id; });
}

void TPlatform::NotifyInputListeners() {
    // Works on a copy so listeners may add or remove others. One removed during the round is still
    // called this time; one added waits for the next.
    std::vector<TListener> current = Listeners;
    for (const TListener& l : current) l.Callback();
}

bool TPlatform::PollEvent(TPlatformEvent& event) {
    FireDueTimers();
    // Injected events were applied when they were injected, so they are returned without a second
    // ApplyEvent.
    if (!Injected.empty()) {
        event = Injected.front();
        Injected.erase(Injected.begin());
        return true;
    }
    if (!NextMachineEvent(event)) return false;
    ApplyEvent(event);
    return true;
}

void TPlatform::SetKeyState(int virtualKey, bool down) {
    // Codes outside the table are ignored, which keeps the index in range.
    if (virtualKey <= 0 || virtualKey >= vk::Count) return;
    Keys[virtualKey] = down;
    // The generic key is down while either side is: letting go of LShift with RShift still held
    // leaves Shift down.
    auto sides = [&](int generic, int left, int right) {
        if (virtualKey == left || virtualKey == right) Keys[generic] = Keys[left] || Keys[right];
    };
    sides(vk::Shift, vk::LShift, vk::RShift);
    sides(vk::Control, vk::LControl, vk::RControl);
    sides(vk::Menu, vk::LMenu, vk::RMenu);
}

bool TPlatform::KeyDown(int virtualKey) const {
    return virtualKey > 0 && virtualKey < vk::Count && Keys[virtualKey];
}

void TPlatform::SetMouseButtonState(int button, bool down) {
    if (button >= 1 && button <= 3) MouseButtons[button] = down;
}

bool TPlatform::MouseButtonDown(int button) const { return button >= 1 && button <= 3 && MouseButtons[button]; }

// The event is changed in place. Alt is read after the key is recorded, so pressing Alt itself
// also reports Alt as held.
void TPlatform::ApplyEvent(TPlatformEvent& event) {
    switch (event.Kind) {
        case TPlatformEventKind::KeyDown:
            SetKeyState(event.Key, true);
            event.Alt = KeyDown(vk::Menu);
            break;
        case TPlatformEventKind::KeyUp: SetKeyState(event.Key, false); break;
        case TPlatformEventKind::MouseDown: SetMouseButtonState(event.Button, true); break;
        case TPlatformEventKind::MouseUp: SetMouseButtonState(event.Button, false); break;
        case TPlatformEventKind::Activate: IsActive = true; break;
        case TPlatformEventKind::Deactivate: IsActive = false; break;
        default: break;
    }
    if (IsInputEvent(event.Kind)) NotifyInputListeners();
}

// Key and button state change right away, not when the event is polled; the events themselves are
// polled in the order injected.
void TPlatform::InjectEvent(TPlatformEventKind kind, int key, int button) {
    TPlatformEvent e;
    e.Kind = kind;
    e.Key = key;
    e.Button = button;
    ApplyEvent(e);
    Injected.push_back(e);
}

void TPlatform::InjectKey(int virtualKey, bool down) {
    InjectEvent(down ? TPlatformEventKind::KeyDown : TPlatformEventKind::KeyUp, virtualKey);
}

void TPlatform::InjectClose() { InjectEvent(TPlatformEventKind::Close); }

// ---- presentation

void TPlatform::Present(const uint16_t* pixels, int width, int height, int strideBytes, const TRect& dest) {
    if (!WindowOpen || pixels == nullptr || width <= 0 || height <= 0) return;
    if (strideBytes < width * 2) throw EVornError("Present: row stride shorter than a row");
    // The copy doubles as the change test: a row is written only where it
    // differs, so an unchanged board costs a compare and no store.
    bool changed = width != LastWidth || height != LastHeight;
    // A new size marks the board as changed, so each row is copied and nothing is compared with
    // the old layout.
    LastBoard.resize(static_cast<size_t>(width) * height);
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    for (int y = 0; y < height; ++y) {
        uint16_t* kept = LastBoard.data() + static_cast<size_t>(y) * width;
        const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * strideBytes;
        // After the first row that differs, the remaining rows are copied without comparing.
        if (changed || std::memcmp(kept, row, rowBytes) != 0) {
            std::memcpy(kept, row, rowBytes);
            changed = true;
        }
    }
    LastWidth = width;
    LastHeight = height;
    // Called for an unchanged board too; the flag tells whether the pixels differ from the last
    // call.
    ShowBoard(pixels, width, height, strideBytes, dest, changed);
}

void TPlatform::WriteLastPresentedPpm(const std::string& fileName) const {
    // Before anything was shown the screen is black.
    int w = LastWidth > 0 ? LastWidth : 320, h = LastHeight > 0 ? LastHeight : 240;
    // The header of a binary PPM, followed by three bytes per pixel in the order red, green, blue.
    std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    data.reserve(data.size() + static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        // Splits 5-6-5 bits and widens each to a byte: 0xF800 has red 31 and no green or blue.
        uint16_t p = LastBoard.empty() ? 0 : LastBoard[i];
        data.push_back(static_cast<char>(WidenChannel5((p >> 11) & 31)));
        data.push_back(static_cast<char>(WidenChannel6((p >> 5) & 63)));
        data.push_back(static_cast<char>(WidenChannel5(p & 31)));
    }
    FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f) throw EFCreateError(fileName);
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the condition so that it runs even after a short write; buffered data
    // may also fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw EWriteError("Cannot write \"" + fileName + "\"");
}

// ---- frame boundaries

void TPlatform::LoadScriptFromEnvironment() {
    const char* name = std::getenv("VORN_SCRIPT");
    if (name == nullptr || *name == '\0') return;
    Script = std::make_unique<TPlatformScript>(TPlatformScript::LoadFile(name));
    // Entries due at frame 0 run now, before the first frame boundary.
    Script->RunDue(0, *this);
}

void TPlatform::FrameBoundary() {
    // Counted first, so the first boundary is frame 1; the script acts before the hook sees the
    // same number.
    ++Frames;
    if (Script) Script->RunDue(Frames, *this);
    if (FrameHook) FrameHook(Frames);
}

// ---- process-wide instance

TPlatform& PlatformStart(TPlatformKind kind) {
    // The old platform is gone before the new one is made, so two never exist together. If
    // creation throws, none is running and the generation stays as it was.
    PlatformShutdown();
    if (kind == TPlatformKind::FromEnvironment) {
        const char* env = std::getenv("VORN_PLATFORM");
        // Just the exact word "headless" selects that back end; an unset or different value gives
        // SDL.
        kind = env != nullptr && std::strcmp(env, "headless") == 0 ? TPlatformKind::Headless : TPlatformKind::Sdl;
    }
    gPlatform = kind == TPlatformKind::Headless ? CreateHeadlessPlatform() : CreateSdlPlatform();
    ++gGeneration;
    return *gPlatform;
}

TPlatform& Platform() {
    // Starts one on first use, and again after a shutdown, so references from before a shutdown
    // must not be kept.
    if (!gPlatform) return PlatformStart(TPlatformKind::FromEnvironment);
    return *gPlatform;
}

void PlatformShutdown() { gPlatform.reset(); }
uint64_t PlatformGeneration() { return gGeneration; }
bool PlatformRunning() { return gPlatform != nullptr; }

// ---- text

std::string PlatformTextToUtf8(const std::string& text) {
    // Line ends are unified first: "a\r\nb\rc" becomes "a\nb\nc". This can be done on raw bytes
    // because no second byte of a CP932 character equals CR or LF.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines.push_back(text[i]);
        } else {
            lines.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    std::string out;
    if (Cp932ToUtf8(lines, out)) return out;
    // Character by character, so one bad byte costs one "?" and not the text.
    out.clear();
    for (size_t i = 0; i < lines.size();) {
        uint8_t b = static_cast<uint8_t>(lines[i]);
        // These ranges are the lead bytes of two-byte characters. A lead byte at the very end is
        // tried alone.
        size_t n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < lines.size() ? 2 : 1;
        std::string piece;
        if (Cp932ToUtf8(lines.substr(i, n), piece)) {
            out += piece;
            i += n;
        } else {
            out.push_back('?');
            // Skips one byte even when a pair failed, so the second byte gets its own try: 0x81
            // 0x20 gives "?" and a space.
            ++i;
        }
    }
    return out;
}
