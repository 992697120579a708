/*
 * Plays a scene's blocking picture changes: fades, a cross-fade, the encounter flash and the
 * 41-step transitions between two stored pictures. ShowScreen and EraseScreen fill FromBoard and
 * ToBoard, then RunTransition picks a fade, a cut or a step loop that builds the pictures on the
 * shared screen board. A lagging frame skips drawing or presenting but still waits, so the number
 * of steps stays the same. Both boards must hold their pictures before the steps run, because the
 * step code only reads them.
 */
#include "VORN_RT/scenes/VS_Base.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"

// Shared by the scenes and empty until someone assigns it; calling an empty std::function throws,
// so DrawZoom tests it first.
std::function<TPoint()> TVyrScene::PartyScreenPosition;

namespace {

constexpr int32_t W = 320, H = 240;
// The screen as 4 by 4 pixel blocks, 80 across and 60 down: 4800 blocks, or 40 steps of 120.
constexpr int32_t kBlocks = 80 * 60;

TRect Rows(int32_t top, int32_t bottom) { return Rect(0, top, W, bottom); }
TRect Columns(int32_t left, int32_t right) { return Rect(left, 0, right, H); }

// Blend of two RGB565 pixels, each channel (L * from + (257 - L) * to) div 256.
uint16_t Blend(uint16_t from, uint16_t to, uint32_t l) {
    // The weights add up to 257, not 256, so both ends are exact despite the shift: l = 256 gives
    // back from, and l = 0 gives (257 * to) >> 8 = to.
    const uint32_t k = 257 - l;
    const uint32_t r = (l * (from >> 11) + k * (to >> 11)) >> 8;
    const uint32_t g = (l * ((from >> 5) & 63) + k * ((to >> 5) & 63)) >> 8;
    const uint32_t b = (l * (from & 31) + k * (to & 31)) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

}  // namespace

// The drawing loops read raw scan lines up to W and H, so both boards need the full screen size
// from the start.
TVyrScene::TVyrScene() : FromBoard(std::make_unique<TNimbraBoard>()), ToBoard(std::make_unique<TNimbraBoard>()) {
    FromBoard->SetSize(W, H);
    ToBoard->SetSize(W, H);
}

TVyrScene::~TVyrScene() = default;

void TVyrScene::Reset() {
    FromBoard->Clear();
    ToBoard->Clear();
}

TNimbraBoard& TVyrScene::Screen() { return *NimbraDraw->Screen(); }

bool TVyrScene::Lagging() { return NimbraDraw->FrameLag() >= NimbraDraw->MaxLag() / 2; }

void TVyrScene::Present() { NimbraDraw->Present(); }

void TVyrScene::Wait() { NimbraDraw->WaitFrame(); }

void TVyrScene::FlushInput() {
    if (MultiInput) MultiInput->Flush();
}

void TVyrScene::StepFrame() {
    if (!Lagging()) {
        Draw();
        Present();
    }
    Wait();
}

void TVyrScene::FadeIn(double step) { Fade(step, true); }

void TVyrScene::FadeOut(double step) { Fade(step, false); }

// The brightness follows a floating-point level, truncated, until it reaches
// 100 (in) or 0 (out); then the picture is shown once more, even when lagging.
void TVyrScene::Fade(double step, bool in) {
    TNimbraBoard& screen = Screen();
    // The fraction is kept apart from the integer brightness. With a step of 0.5, adding to the
    // truncated value would stay at 0 for ever. The step has to be positive, or the loop does not
    // end; from 0 a step of 3 takes 34 frames.
    double level = screen.Brightness;
    while (in ? screen.Brightness < 100 : screen.Brightness > 0) {
        level += in ? step : -step;
        const int32_t value = static_cast<int32_t>(std::trunc(level));
        screen.Brightness = in ? std::min(100, value) : std::max(0, value);
        StepFrame();
    }
    Draw();
    Present();
    FlushInput();
}

void TVyrScene::CrossFade() {
    TNimbraBoard& screen = Screen();
    for (int32_t i = 0; i < kTransitionSteps; ++i) {
        if (!Lagging()) {
            // Runs from 0 at step 0 to 256 at step 40, so the first frame is purely FromBoard and
            // the last purely ToBoard.
            const uint32_t w = static_cast<uint32_t>(32 * i / 5);
            const uint32_t l = 256 - w;
            for (int32_t y = 0; y < H; ++y) {
                const uint16_t* from = FromBoard->ScanLine(y);
                const uint16_t* to = ToBoard->ScanLine(y);
                uint16_t* out = screen.ScanLine(y);
                for (int32_t x = 0; x < W; ++x) out[x] = Blend(from[x], to[x], l);
            }
            Present();
        }
        Wait();
    }
    FlushInput();
}

void TVyrScene::BuildBlockList(uint8_t type) {
    blocks_.resize(kBlocks);
    for (int32_t n = 0; n < kBlocks; ++n)
        blocks_[static_cast<size_t>(n)] = static_cast<uint16_t>(type == 3 ? kBlocks - 1 - n : n);
    // Swapping keeps the list a permutation, so each block is still copied exactly once.
    if (type == 1) {
        for (int32_t p = 0; p < kBlocks; ++p) std::swap(blocks_[static_cast<size_t>(p)], blocks_[static_cast<size_t>(Random(kBlocks))]);
    } else {
        // Types 2 and 3 swap only with positions from p - 800 to p + 799, so the blocks still run
        // roughly down or up the screen with a ragged edge. The limits keep the partner inside the
        // list: p = 3999 reaches 4798 at most.
        for (int32_t p = 800; p < 4000; ++p)
            std::swap(blocks_[static_cast<size_t>(p)], blocks_[static_cast<size_t>(p - 800 + Random(1600))]);
    }
}

// The copies of types 1 to 8, made in every step so that a skipped frame
// loses nothing.
void TVyrScene::ApplyProgressiveStep(bool in, uint8_t type, int32_t i) {
    TNimbraBoard& s = Screen();
    const TNimbraBoard& to = *ToBoard;
    auto copy = [&](const TRect& r) { s.CopyRect(r.Left, r.Top, to, r); };
    switch (type) {
    case 1:
    case 2:
    case 3:
        // Step 39 takes entries 4680 to 4799, the last ones; step 40 would read past the list.
        if (i >= 40) return;
        for (int32_t k = 120 * i; k < 120 * i + 120; ++k) {
            const int32_t n = blocks_[static_cast<size_t>(k)];
            const int32_t x = (n % 80) * 4, y = (n / 80) * 4;
            copy(Rect(x, y, x + 4, y + 4));
        }
        return;
    case 4: {
        // One line of each 8-line band lasts five steps, from the bottom up when showing and from
        // the top down when erasing. Step 40 gives -1 or 8, which names lines already copied or
        // off the screen.
        const int32_t row = in ? 7 - i / 5 : i / 5;
        for (int32_t band = 0; band < H; band += 8) copy(Rows(band + row, band + row + 1));
        return;
    }
    case 5:
        // The two sweeps interlock: the downward one takes the first three rows of every six, the
        // upward one the last three. They complete the picture at step 39.
        copy(Rows(6 * i, 6 * i + 3));
        copy(Rows(237 - 6 * i, 240 - 6 * i));
        return;
    case 6:
        copy(Columns(8 * i, 8 * i + 4));
        copy(Columns(316 - 8 * i, 320 - 8 * i));
        return;
    case 7:
        // The new picture closes in from all four edges. The bottom and right strips start off the
        // screen at step 0, so step 40 is needed to fill rows 120 to 122.
        copy(Rows(3 * i, 3 * i + 3));
        copy(Rows(240 - 3 * i, 243 - 3 * i));
        copy(Columns(4 * i, 4 * i + 4));
        copy(Columns(320 - 4 * i, 324 - 4 * i));
        return;
    // Grows from an empty rectangle at the centre to the full 320 by 240 at step 40.
    case 8: copy(Bounds(160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i)); return;
    default: return;
    }
}

// The whole picture of a step of types 9 to 18, drawn only for frames that
// are presented. Every copy is clipped to the screen.
void TVyrScene::DrawStepPicture(bool in, uint8_t type, int32_t i) {
    TNimbraBoard& s = Screen();
    const TNimbraBoard& from = *FromBoard;
    const TNimbraBoard& to = *ToBoard;
    auto put = [&](int32_t x, int32_t y, const TNimbraBoard& b, const TRect& r) { s.CopyRect(x, y, b, r); };
    const TRect all = Rect(0, 0, W, H);
    switch (type) {
    case 9:
        put(0, -6 * i, from, all);
        put(0, 240 - 6 * i, to, all);
        return;
    case 10:
        put(0, 6 * i - 240, to, all);
        put(0, 6 * i, from, all);
        return;
    case 11:
        put(-8 * i, 0, from, all);
        put(320 - 8 * i, 0, to, all);
        return;
    case 12:
        put(8 * i - 320, 0, to, all);
        put(8 * i, 0, from, all);
        return;
    case 13:
        // Half-open row ranges: the inclusive reading would leave one row of
        // the old picture in the middle of the last step.
        if (in) {
            // The new halves slide in over the old picture, which stays in place. At i = 10 they
            // fill rows 0 to 29 and 210 to 239, and the old rows 30 to 209 lie between.
            put(0, 3 * i - 120, to, Rows(0, 120));
            put(0, 240 - 3 * i, to, Rows(120, 240));
            put(0, 3 * i, from, Rows(3 * i, 240 - 3 * i));
        } else {
            put(0, -3 * i, from, Rows(0, 120));
            put(0, 120 + 3 * i, from, Rows(120, 240));
            // The parting halves uncover rows 120 - 3i up to 120 + 3i, so the new picture stands
            // still while the gap widens.
            put(0, 120 - 3 * i, to, Rows(120 - 3 * i, 120 + 3 * i));
        }
        return;
    case 14:
        if (in) {
            put(4 * i - 160, 0, to, Columns(0, 160));
            put(320 - 4 * i, 0, to, Columns(160, 320));
            put(4 * i, 0, from, Columns(4 * i, 320 - 4 * i));
        } else {
            put(-4 * i, 0, from, Columns(0, 160));
            put(160 + 4 * i, 0, from, Columns(160, 320));
            put(160 - 4 * i, 0, to, Columns(160 - 4 * i, 160 + 4 * i));
        }
        return;
    case 15: {
        const TRect q[4] = {Rect(0, 0, 160, 120), Rect(160, 0, 320, 120), Rect(0, 120, 160, 240),
                            Rect(160, 120, 320, 240)};
        if (in) {
            // The whole picture goes first as the backdrop; the four quarters then cover it on
            // their way from or to the corners.
            put(0, 0, from, all);
            put(4 * i - 160, 3 * i - 120, to, q[0]);
            put(320 - 4 * i, 3 * i - 120, to, q[1]);
            put(4 * i - 160, 240 - 3 * i, to, q[2]);
            put(320 - 4 * i, 240 - 3 * i, to, q[3]);
        } else {
            put(0, 0, to, all);
            put(-4 * i, -3 * i, from, q[0]);
            put(160 + 4 * i, -3 * i, from, q[1]);
            put(-4 * i, 120 + 3 * i, from, q[2]);
            put(160 + 4 * i, 120 + 3 * i, from, q[3]);
        }
        return;
    }
    // Mosaic and wave run from 41 down to 1 when showing and from 1 up to 41 when erasing. A
    // mosaic of size 1 is the unchanged picture.
    case 16: DrawZoom(in, i); return;
    case 17: DrawMosaic(in ? to : from, in ? 41 - i : i + 1); return;
    case 18: DrawWave(in ? to : from, in ? 41 - i : i + 1); return;
    default: return;
    }
}

void TVyrScene::DrawZoom(bool in, int32_t i) {
    int32_t cx = 160, cy = 120;
    if (VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneMap && PartyScreenPosition) {
        const TPoint p = PartyScreenPosition();
        cx = p.X;
        cy = p.Y;
    }
    const TNimbraBoard& source = in ? *ToBoard : *FromBoard;
    int32_t w, h, left, top;
    if (in) {
        // A weighted mean moves the centre from the party to the middle of the screen as the
        // source rectangle grows. With cx = 100, step 20 gives (20 * 200 + 3200) / 60 = 120, so a
        // 160-pixel wide source starts at column 40. The clamps keep the rectangle on the board.
        const int32_t x = ((40 - i) * cx * 2 + 160 * i) / (80 - i);
        const int32_t y = ((40 - i) * (cy - 8) * 2 + 120 * i) / (80 - i);
        w = 8 * i;
        h = 6 * i;
        left = Clamp(x - 4 * i, 0, 320 - 8 * i);
        top = Clamp(y - 3 * i, 0, 240 - 6 * i);
    } else {
        const int32_t x = (i * cx * 2 + (40 - i) * 160) / (40 + i);
        const int32_t y = (i * (cy - 8) * 2 + (40 - i) * 120) / (40 + i);
        w = 320 - 8 * i;
        h = 240 - 6 * i;
        left = Clamp(x - 160 + 4 * i, 0, 8 * i);
        top = Clamp(y - 120 + 3 * i, 0, 6 * i);
    }
    // Step 0 when showing and step 40 when erasing have an empty source, and the screen keeps what
    // it held.
    if (w <= 0 || h <= 0) return;
    TNimbraBoard& s = Screen();
    // Nearest-pixel stretch of the source rectangle over the whole screen.
    for (int32_t y = 0; y < H; ++y) {
        const uint16_t* src = source.ScanLine(top + y * h / H) + left;
        uint16_t* out = s.ScanLine(y);
        for (int32_t x = 0; x < W; ++x) out[x] = src[x * w / W];
    }
}

void TVyrScene::DrawMosaic(const TNimbraBoard& source, int32_t size) {
    if (size < 1) size = 1;
    // A new phase on each call makes the block edges jump from frame to frame. The source must not
    // be the screen itself, since rows already overwritten may be read again.
    const int32_t phase = Random(size) + size / 2;
    TNimbraBoard& s = Screen();
    int32_t columns[W];
    // Each block repeats one source column. With size 4 and phase 3, x = 1 to 4 all read column 2,
    // while x = 0 gives -2 and is clamped to 0.
    for (int32_t x = 0; x < W; ++x) columns[x] = Clamp(size * ((phase + x) / size) - size / 2, 0, W - 1);
    for (int32_t y = 0; y < H; ++y) {
        const uint16_t* src = source.ScanLine(Clamp(size * ((phase + y) / size) - size / 2, 0, H - 1));
        uint16_t* out = s.ScanLine(y);
        for (int32_t x = 0; x < W; ++x) out[x] = src[columns[x]];
    }
}

void TVyrScene::DrawWave(const TNimbraBoard& source, int32_t a) {
    TNimbraBoard& s = Screen();
    for (int32_t y = 0; y < H; ++y) {
        // Eight units a row repeat the wave every 32 rows, and each change of a by one shifts it
        // by 16 units.
        const uint8_t angle = static_cast<uint8_t>((16u * static_cast<uint32_t>(a) + 8u * static_cast<uint32_t>(y)) & 255u);
        const int32_t e = std::clamp(static_cast<int32_t>(std::trunc(SinOf(angle) * 2 * a)), -W, W);
        const uint16_t* src = source.ScanLine(y);
        uint16_t* out = s.ScanLine(y);
        // A positive shift moves the row left, a negative one right; the uncovered edge turns
        // black. The clamp to W keeps both copies inside the row.
        if (e >= 0) {
            std::copy(src + e, src + W, out);
            std::fill(out + (W - e), out + W, uint16_t{0});
        } else {
            std::copy(src, src + (W + e), out - e);
            std::fill(out, out - e, uint16_t{0});
        }
    }
}

void TVyrScene::RunTransition(bool in, uint8_t type) {
    if (type == 19) {
        Screen().CopyRect(0, 0, *ToBoard, Rect(0, 0, W, H));
        Present();
        return;
    }
    if (type == 0) {
        if (!in)
            FadeOut(3);
        else if (Screen().Brightness >= 100)
            CrossFade();
        else
            FadeIn(3);
        return;
    }
    if (type >= 1 && type <= 3) BuildBlockList(type);
    for (int32_t i = 0; i < kTransitionSteps; ++i) {
        // Runs even when lagging, because these types add to the picture already on the screen;
        // types 9 to 18 rebuild it whole and can skip a step.
        if (type <= 8) ApplyProgressiveStep(in, type, i);
        if (!Lagging()) {
            if (type >= 9 && type <= 18) DrawStepPicture(in, type, i);
            Present();
        }
        Wait();
    }
}

void TVyrScene::ShowScreen(uint8_t type) {
    TNimbraBoard& s = Screen();
    // Type 0 keeps the brightness, since RunTransition uses it to choose: 100 or more cross-fades,
    // less fades in.
    if (type != 0) s.Brightness = 100;
    const TRect all = Rect(0, 0, W, H);
    FromBoard->CopyRect(0, 0, s, all);
    Draw();
    ToBoard->CopyRect(0, 0, s, all);
    // Draw has just put the new picture on the screen board, so the old one goes back as the
    // starting point for the progressive types.
    s.CopyRect(0, 0, *FromBoard, all);
    RunTransition(true, type);
    FlushInput();
}

void TVyrScene::EraseScreen(uint8_t type) {
    TNimbraBoard& s = Screen();
    Draw();
    FromBoard->CopyRect(0, 0, s, Rect(0, 0, W, H));
    ToBoard->Clear();
    RunTransition(false, type);
    // A later ShowScreen of type 0 finds this 0 and fades in instead of cross-fading.
    s.Brightness = 0;
    Draw();
    FlushInput();
}

void TVyrScene::EncounterFlash() {
    TNimbraBoard& s = Screen();
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t k = 0; k < 10; ++k) {
            // Each of the two passes falls from 200 to 110, so the flash lasts 20 frames before
            // the brightness returns to 100.
            s.Brightness = 200 - 10 * k;
            StepFrame();
        }
    s.Brightness = 100;
    Draw();
    Present();
    FlushInput();
}
