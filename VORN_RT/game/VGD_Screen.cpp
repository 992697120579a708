/*
 * Keeps the state of the screen-wide effects (tone, flash, shake, weather and one battle-style
 * animation), moves it on and draws the weather and the animation. The setters store targets and
 * frame counts, Update steps the live values towards them once per call, and the draw methods read
 * the result, adding the shake and the scroll offset to each position. An animation feeds its
 * flashes through the same flash fields. The noise palette, the fog opacities and the bound
 * animation graphic have no save chunk, so after a load SetWeatherPalette and RebindAnimation have
 * to restore them.
 */
#include "VORN_RT/game/VGD_Screen.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgScreen* VyrgScreen = nullptr;

namespace {
// ScrollUp to ScrollRight wrap at 16 times these sizes, so a change here has to be made there and
// in DrawAnimation's tiling too.
constexpr int32_t kFieldWidth = 320;   // the rain and snow particle field
constexpr int32_t kFieldHeight = 160;

// Indexed by the weather strength, which is clamped to 0..kMaxStrength first; both tables need an
// entry for each strength.
constexpr std::array<int32_t, 3> kFirstLayerOpacity{32, 64, 96};
constexpr std::array<int32_t, 3> kSecondLayerOpacity{64, 80, 160};

struct TRgbEntry {
    uint8_t R, G, B;
};
constexpr TRgbEntry kFogColours[] = {{255, 255, 255}, {240, 240, 240}, {230, 230, 230}};
// The first three entries colour the 16 x 16 noise tile, the last four the loose grains below it
// in NoiseSheet.
constexpr TRgbEntry kSandColours[] = {{240, 240, 180}, {230, 230, 170}, {220, 220, 160}, {255, 255, 240},
                                      {255, 255, 32},  {255, 180, 32},  {255, 32, 32}};

// For these ids a failed target lookup is tolerated: ResolveTarget returns null instead of
// raising, and RebindAnimation keeps the animation.
bool IsVehicleOrParty(int32_t id) { return id >= 10001 && id <= 10004; }

// The low 32 bits of A + 1, for counters that run as long as the game does.
int32_t Incremented(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// A board position: the shake and the particles come from saves as any 32-bit
// value, so the sums are formed in 64 bits.
int32_t At(int64_t a, int64_t b, int64_t c = 0) { return ClampedInt(a + b + c); }

// The % of C++ keeps the sign of the dividend, so a negative remainder is lifted by n: -16 with n
// = 2560 gives 2544. The result is in 0..n-1.
int32_t Wrapped(int64_t value, int32_t n) {
    const int64_t r = value % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

}  // namespace

TVyrgScreen::TVyrgScreen() {
    BuildSheets();
    TVyrgScreen::Clear();
}

void TVyrgScreen::BuildSheets() {
    RainSheet.SetSize(6, 26);
    RainSheet.Clear();
    RainSheet.SetPaletteEntry(1, 255, 255, 255);
    // A slanted streak, one column to the left every 4 rows: rows 0..3 use column 5, rows 20..23
    // column 0. That matches the fall of rain in UpdateWeather, 1 left for 4 down.
    for (int32_t r = 0; r < 24; ++r) RainSheet.ScanLine(r)[5 - r / 4] = 1;
    // The 2 x 2 snowflake sits under the streak; DrawWeather picks one or the other by its source
    // rectangle.
    for (int32_t r = 24; r < 26; ++r) RainSheet.ScanLine(r)[0] = RainSheet.ScanLine(r)[1] = 1;
    RainSheet.UpdateColorTable();
    RainSheet.Transparent = true;

    NoiseSheet.SetSize(16, 18);
    NoiseSheet.Clear();
    // Only palette indices are stored here, and SetWeatherPalette supplies their colours. Rows
    // 0..15 form the repeating tile, rows 16..17 hold four grains, one per column, with indices
    // 4..7.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) NoiseSheet.ScanLine(y)[x] = static_cast<uint8_t>(Random(3) + 1);
    for (int32_t y = 16; y < 18; ++y)
        for (int32_t x = 0; x < 4; ++x) NoiseSheet.ScanLine(y)[x] = static_cast<uint8_t>(4 + x);
    NoiseSheet.Transparent = false;
}

void TVyrgScreen::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id >= 1 && id <= 4) return vd.SetInteger(&ToneTarget[static_cast<size_t>(id - 1)], 100);
    if (id >= 11 && id <= 14) return vd.SetDouble(&Tone[static_cast<size_t>(id - 11)], 100);
    switch (id) {
    case 15: vd.SetInteger(&ToneFrames, 0); break;
    case 20: vd.SetInteger(&FlashMode, 0); break;
    case 21: vd.SetInteger(&FlashRed, 0); break;
    case 22: vd.SetInteger(&FlashGreen, 0); break;
    case 23: vd.SetInteger(&FlashBlue, 0); break;
    case 24: vd.SetDouble(&FlashLevelValue, 0); break;
    case 25: vd.SetInteger(&FlashFrames, 0); break;
    // The level and fade a repeating flash restarts with; readers that do not
    // know these chunks skip them.
    case 26: vd.SetDouble(&RepeatFlashLevel, 0); break;
    case 27: vd.SetInteger(&RepeatFlashFrames, 0); break;
    case 30: vd.SetInteger(&ShakeMode, 0); break;
    case 31: vd.SetInteger(&ShakePower, 0); break;
    case 32: vd.SetInteger(&ShakeSpeed, 0); break;
    case 33: vd.SetInteger(&ShakeX, 0); break;
    case 34: vd.SetInteger(&ShakeY, 0); break;
    case 35: vd.SetInteger(&ShakeFrames, 0); break;
    case 41: vd.SetInteger(&PatternX, 0); break;
    case 42: vd.SetInteger(&PatternY, 0); break;
    case 43: vd.SetInteger(&AnimationId, 0); break;
    case 44: vd.SetInteger(&AnimationTargetId, 0); break;
    case 45: vd.SetInteger(&AnimationCounter, 0); break;
    case 46: vd.SetBoolean(&AnimationActive, 0); break;
    case 47: vd.SetBoolean(&AnimationTiled, 0); break;
    // Kind and strength are enough to derive the palette and FogOpacity again, which is why those
    // are not described here.
    case 48: vd.SetInteger(&WeatherKind, 0); break;
    case 49: vd.SetInteger(&WeatherStrength, 0); break;
    default: break;
    }
}

void TVyrgScreen::Clear() {
    ToneTarget = {100, 100, 100, 100};
    Tone = {100, 100, 100, 100};
    ToneFrames = 0;
    FlashRed = FlashGreen = FlashBlue = 0;
    FlashLevelValue = 0;
    FlashFrames = 0;
    RepeatFlashLevel = 0;
    RepeatFlashFrames = 0;
    ShakePower = ShakeSpeed = ShakeX = ShakeY = ShakeFrames = 0;
    PatternX = PatternY = 0;
    AnimationId = AnimationTargetId = AnimationCounter = 0;
    AnimationActive = AnimationTiled = 0;
    WeatherKind = WeatherStrength = 0;
    for (int32_t i = 1; i <= kParticles; ++i) {
        TParticle& p = Particles[static_cast<size_t>(i)];
        p = {};
        // Scattered lives keep the particles from dying together. Rain draws lives up to 12 and
        // snow up to 30, so those that start higher stay hidden until they have counted down.
        p.Life = Random(40);
        p.X = Random(kFieldWidth);
        p.Y = Random(kFieldHeight);
    }
    FogOpacity = {};
    FlashMode = flashOnce;
    ShakeMode = 0;
}

void TVyrgScreen::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    // The strength indexes the opacity tables and sizes the particle ranges.
    WeatherStrength = std::clamp(WeatherStrength, 0, kMaxStrength);
    ToneFrames = FrameCountOf(ToneFrames);
    FlashFrames = FrameCountOf(FlashFrames);
    RepeatFlashFrames = FrameCountOf(RepeatFlashFrames);
    ShakeFrames = FrameCountOf(ShakeFrames);
}

// ---- tone, flash, shake

void TVyrgScreen::SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t frames) {
    ToneTarget = {red, green, blue, saturation};
    ToneFrames = FrameCountOf(frames);
    // Without this the new tone would show only after the next Update.
    if (ToneFrames == 0)
        for (size_t i = 0; i < Tone.size(); ++i) Tone[i] = ToneTarget[i];
}

void TVyrgScreen::Flash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames, int32_t mode) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    // The second copy of level and frames does not decay; Update restarts a repeating flash from
    // it.
    FlashLevelValue = RepeatFlashLevel = level;
    FlashFrames = RepeatFlashFrames = FrameCountOf(frames);
    FlashMode = mode;
}

void TVyrgScreen::StopFlash() {
    FlashMode = flashStopped;
    // With no frames left the next Update removes the whole remaining level, and the stopped mode
    // keeps it from being reloaded.
    FlashFrames = 0;
}

void TVyrgScreen::Shake(int32_t power, int32_t speed, int32_t frames, int32_t mode) {
    ShakePower = power;
    ShakeSpeed = speed;
    ShakeFrames = FrameCountOf(frames);
    ShakeMode = mode;
}

// The offsets stay as they are until the next Update, which sets both to 0.
void TVyrgScreen::StopShake() { ShakeFrames = 0; }

int32_t TVyrgScreen::ToneRed() const { return RoundedInt(Tone[0], 100); }
int32_t TVyrgScreen::ToneGreen() const { return RoundedInt(Tone[1], 100); }
int32_t TVyrgScreen::ToneBlue() const { return RoundedInt(Tone[2], 100); }
int32_t TVyrgScreen::ToneSaturation() const { return RoundedInt(Tone[3], 100); }
int32_t TVyrgScreen::FlashLevel() const { return RoundedInt(FlashLevelValue, 0); }

void TVyrgScreen::ApplyToneAndFlash(TNimbraSheet& sheet) const {
    sheet.ColorControl2.SetAll(ToneRed(), ToneGreen(), ToneBlue(), ToneSaturation(), FlashRed, FlashGreen, FlashBlue,
                               FlashLevel(), true);
}

// ---- weather

void TVyrgScreen::SetWeather(int32_t kind, int32_t strength) {
    WeatherKind = kind;
    WeatherStrength = std::clamp(strength, 0, kMaxStrength);
    // Has to follow both assignments, as it reads the kind and the strength.
    SetWeatherPalette();
}

void TVyrgScreen::SetWeatherPalette() {
    auto setEntries = [this](const TRgbEntry* entries, int32_t n) {
        // Entries start at 1 because the noise pixels use indices 1..7. Fog sets 1..3 only, since
        // it draws no grains.
        for (int32_t i = 0; i < n; ++i) NoiseSheet.SetPaletteEntry(i + 1, entries[i].R, entries[i].G, entries[i].B);
        NoiseSheet.UpdateColorTable();
        const auto s = static_cast<size_t>(std::clamp(WeatherStrength, 0, kMaxStrength));
        FogOpacity = {kFirstLayerOpacity[s], kSecondLayerOpacity[s]};
    };
    if (WeatherKind == weatherFog) setEntries(kFogColours, 3);
    if (WeatherKind == weatherSandstorm) setEntries(kSandColours, 7);
}

void TVyrgScreen::UpdateWeather() {
    switch (WeatherKind) {
    case weatherRain:
    case weatherSnow: {
        const bool rain = WeatherKind == weatherRain;
        // 100 is the number DrawWeather shows at strength 2 (2 * 40 + 20); the weaker strengths
        // draw the first part of the same set.
        for (int32_t i = 1; i <= 100; ++i) {
            TParticle& p = Particles[static_cast<size_t>(i)];
            if (p.Life <= 0) {
                // A dead particle returns with a chance of 1 in 10 for rain and 1 in 20 for snow
                // at each call, which spreads the new ones over time.
                if (Random(rain ? 10 : 20) != 0) continue;
                p.Life = rain ? 12 : 30;
                p.X = Random(kFieldWidth);
                p.Y = Random(kFieldHeight);
            } else if (rain) {
                --p.Life;
                p.X -= 1;
                p.Y += 4;
            } else {
                --p.Life;
                p.X -= Random(2);
                p.Y += Random(2) + 2;
            }
        }
        break;
    }
    case weatherSandstorm:
        // Starts at 3 because DrawNoise keeps its scroll counters in particles 1 and 2.
        for (int32_t i = 3; i <= kParticles; ++i) {
            TParticle& p = Particles[static_cast<size_t>(i)];
            if (p.Life <= 0) {
                if (Random(10) != 0) continue;
                // The two angles are drawn separately, so the horizontal and vertical parts are
                // independent. Start offset and acceleration share c and s, so a grain speeds up
                // away from (160, 0): with c = 0.5 and r = 40 it starts at X = 200 and then moves
                // by 1, 2, 3 and so on.
                const double c = CosOf(static_cast<uint8_t>(Random(127) + 1));
                const double s = SinOf(static_cast<uint8_t>(Random(127) + 1));
                const int32_t r = Random(80) + 16;
                p.Life = 80;
                p.X = TruncatedInt(r * c * 2) + 160;
                p.Y = TruncatedInt(r * s);
                p.Alpha = 180;
                p.VelocityX = p.VelocityY = 0;
                p.AccelerationX = c * 2;
                p.AccelerationY = s * 2;
            } else {
                --p.Life;
                p.VelocityX += p.AccelerationX;
                p.VelocityY += p.AccelerationY;
                p.X = ClampedInt(int64_t{p.X} + TruncatedInt(p.VelocityX));
                p.Y = ClampedInt(int64_t{p.Y} + TruncatedInt(p.VelocityY));
                p.Alpha = ClampedInt(int64_t{p.Alpha} + 2);
            }
        }
        break;
    default: break;  // fog moves in the drawing; other kinds do nothing
    }
}

void TVyrgScreen::DrawNoise(TNimbraBoard& board) {
    // Two particle fields serve as counters, advanced per draw and not per Update. The sandstorm
    // loops skip these particles; rain and snow overwrite them, which only shifts the starting
    // phase of the noise.
    int32_t& counterA = Particles[1].X;
    int32_t& counterB = Particles[2].Life;
    counterA = Incremented(counterA);
    counterB = Incremented(counterB);
    // The first layer moves right one pixel every 4 draws, the second left one every 8. Both wrap
    // at 16, the tile size, so the jump back does not show. At counterA = 70 the shift is 17 % 16
    // = 1.
    const int32_t s1 = (counterA / 4) % 16;
    const int32_t s2 = (counterB / 8) % 16;
    // A slow vertical sway of the second layer, between -12 and 4, that changes at most every 32
    // draws.
    const int32_t w = TruncatedInt(SinOf(static_cast<uint8_t>((counterA / 32) % 256)) * 8) - 4;
    const TRect block = Bounds(0, 0, 16, 16);
    NoiseSheet.Opacity = FogOpacity[0];
    for (int32_t r = 0; r <= 14; ++r)
        for (int32_t c = -16; c <= 19; ++c) board.DrawSheet(At(16 * c, ShakeX, s1), At(16 * r, ShakeY), NoiseSheet, block);
    NoiseSheet.Opacity = FogOpacity[1];
    for (int32_t r = -16; r <= 15; ++r)
        for (int32_t c = 0; c <= 20; ++c) board.DrawSheet(At(16 * c, ShakeX, -s2), At(16 * r, ShakeY, w), NoiseSheet, block);
}

void TVyrgScreen::DrawWeather(TNimbraBoard& board) {
    // Relies on the weather kinds from rain to sandstorm being consecutive values.
    if (WeatherKind < weatherRain || WeatherKind > weatherSandstorm) return;
    const int32_t strength = std::clamp(WeatherStrength, 0, kMaxStrength);
    const bool falling = WeatherKind == weatherRain || WeatherKind == weatherSnow;
    ApplyToneAndFlash(falling ? RainSheet : NoiseSheet);
    if (falling) {
        const bool rain = WeatherKind == weatherRain;
        const int32_t maxLife = rain ? 12 : 30;
        const TRect source = rain ? Bounds(0, 0, 6, 24) : Bounds(0, 24, 2, 2);
        // The pattern position is kept in sixteenths of a pixel.
        const int32_t px = PatternX / 16, py = PatternY / 16;
        const int32_t n = strength * 40 + 20;
        for (int32_t i = 1; i <= n; ++i) {
            const TParticle& p = Particles[static_cast<size_t>(i)];
            // Lives above the maximum are left over from Clear or from another weather kind.
            if (p.Life < 1 || p.Life > maxLife) continue;
            // The particle fades as its life runs out: rain at strength 1 goes from 12 * 6 = 72
            // down to 6.
            RainSheet.Opacity = p.Life * (strength + (rain ? 5 : 7));
            // The 320 x 160 field repeats over the screen and stays on the map.
            for (int32_t j = -1; j <= 2; ++j)
                for (int32_t k = -1; k <= 1; ++k)
                    board.DrawSheet(At(px + kFieldWidth * k, p.X, ShakeX), At(py + kFieldHeight * j, p.Y, ShakeY),
                                    RainSheet, source);
        }
        return;
    }
    DrawNoise(board);
    if (WeatherKind != weatherSandstorm) return;
    // Each strength step below kMaxStrength leaves out 64 grains.
    const int32_t last = kParticles - 64 * (kMaxStrength - strength);
    for (int32_t i = 3; i <= last; ++i) {
        const TParticle& p = Particles[static_cast<size_t>(i)];
        // Alpha starts at 180 and gains 2 per step, so it passes 255 after 38 steps of a grain's
        // 80.
        NoiseSheet.Opacity = std::min(255, p.Alpha);
        board.DrawSheet(At(p.X, ShakeX), At(p.Y, ShakeY), NoiseSheet, Bounds(i % 4, 16, 1, 2));
    }
}

// The wraps are one particle field in sixteenths of a pixel, 160 * 16 = 2560 and 320 * 16 = 5120,
// so the repeated picture continues without a jump.
void TVyrgScreen::ScrollUp(int32_t amount) { PatternY = Wrapped(int64_t{PatternY} - amount, 2560); }
void TVyrgScreen::ScrollDown(int32_t amount) { PatternY = Wrapped(int64_t{PatternY} + amount, 2560); }
void TVyrgScreen::ScrollLeft(int32_t amount) { PatternX = Wrapped(int64_t{PatternX} - amount, 5120); }
void TVyrgScreen::ScrollRight(int32_t amount) { PatternX = Wrapped(int64_t{PatternX} + amount, 5120); }

// ---- the screen animation

const TVyrAnimationItem* TVyrgScreen::AnimationRow() const {
    return AnimationId > 0 && VyrAnimation ? VyrAnimation->Find(AnimationId) : nullptr;
}

TVyrgScreenTarget* TVyrgScreen::ResolveTarget(bool raise) const {
    TVyrgScreenTarget* target = TVyrgHooks::CallWalkerById(AnimationTargetId);
    if (!target && raise && !IsVehicleOrParty(AnimationTargetId)) throw EVyrLookupError(missing::kEvent);
    return target;
}

// Held as an id and looked up at each use: a teleport skill can free the map
// events while the animation plays.
TVyrgScreenTarget* TVyrgScreen::AnimationTarget() const { return ResolveTarget(false); }

void TVyrgScreen::StartAnimation(int32_t animationId, int32_t mirror, int32_t targetId, bool tiled) {
    AnimationId = animationId;
    AnimationTargetId = targetId;
    AnimationCounter = 0;
    if (!VyrAnimation) throw EVyrLookupError(missing::kAnimation);
    AnimationGraphic.SetAnimation(&VyrAnimation->FindByID(animationId), mirror, false);
    ResolveTarget(true);
    // Set only after the animation and the target were looked up, so an exception on the way does
    // not activate anything.
    AnimationActive = 1;
    AnimationTiled = tiled ? 1 : 0;
}

void TVyrgScreen::RebindAnimation() {
    if (!AnimationActive || AnimationId <= 0) return;
    const TVyrAnimationItem* row = AnimationRow();
    // The save may name an animation or an event the game no longer has: the
    // animation ends instead of failing the load.
    if (!row || (!ResolveTarget(false) && !IsVehicleOrParty(AnimationTargetId))) {
        AnimationActive = 0;
        return;
    }
    AnimationGraphic.SetAnimation(row, 0, false);
}

void TVyrgScreen::Update() {
    if (ToneFrames > 0) --ToneFrames;
    if (FlashFrames > 0) --FlashFrames;
    if (ShakeFrames > 0) --ShakeFrames;

    // Dividing the remaining distance by the frames left plus one gives equal steps that end
    // exactly on the target: from 100 to 40 in 3 frames gives 80, 60, 40.
    const int32_t toneSteps = FrameCountOf(ToneFrames) + 1;
    for (size_t i = 0; i < Tone.size(); ++i) Tone[i] += (ToneTarget[i] - Tone[i]) / toneSteps;

    FlashLevelValue -= FlashLevelValue / (FrameCountOf(FlashFrames) + 1);
    // The reload happens in the same Update in which the level reaches 0, so a repeating flash
    // goes straight back to its full level.
    if (FlashFrames < 1 && FlashMode == flashRepeating) {
        FlashLevelValue = RepeatFlashLevel;
        FlashFrames = FrameCountOf(RepeatFlashFrames);
    }

    if (ShakeFrames > 0) {
        // The phase follows the frames left, and only its low byte is used as the angle. Speed 4
        // with 10 frames left gives 6 * 10 * 4 = 240. Unsigned arithmetic lets extreme saved
        // values wrap without undefined behaviour.
        const uint64_t turn = (static_cast<uint64_t>(int64_t{ShakeSpeed} + 2)) * static_cast<uint64_t>(ShakeFrames) * 4u;
        const int64_t target = TruncatedInt(SinOf(static_cast<uint8_t>(turn & 0xFF)) * (2.0 * ShakePower + 1));
        const int64_t step = int64_t{ShakePower} * ShakeSpeed / 4 + 1;
        // The offset approaches the sine target by at most one step: power 4 and speed 4 give a
        // step of 5, so from 0 towards 9 it goes to 5 first.
        ShakeX = ClampedInt(std::max(int64_t{ShakeX} - step, std::min(int64_t{ShakeX} + step, target)));
        ShakeY = 0;
    } else {
        ShakeX = ShakeY = 0;
    }

    if (AnimationActive) {
        AnimationCounter = Incremented(AnimationCounter);
        const TVyrAnimationItem* row = AnimationRow();
        // Each animation frame covers two counts. With 10 frames the counts 1..19 play and 20 ends
        // it; the product is 64-bit so that a large frame count cannot overflow.
        if (row && AnimationCounter < 2 * int64_t{row->FrameCount()}) {
            const int32_t f = AnimationCounter / 2;
            const TVyrAnimationFlash screen = AnimationGraphic.FlashOfScope2(f);
            // Zero frames make this flash last until the next Update, where the following frame
            // sets its own. It replaces a flash already running, as both use the same fields.
            Flash(screen.Red, screen.Green, screen.Blue, screen.Level, 0, flashOnce);
            if (TVyrgScreenTarget* target = AnimationTarget()) {
                const TVyrAnimationFlash own = AnimationGraphic.FlashOfScope1(f);
                target->SetFlash(own.Red, own.Green, own.Blue, own.Level, 0);
            }
            // Odd counts come once per frame, so the sounds of a frame start only once.
            if (AnimationCounter % 2 == 1) AnimationGraphic.PlayFrameSounds(f);
        } else {
            AnimationActive = 0;
        }
    }
    UpdateWeather();
}

void TVyrgScreen::DrawAnimation(TNimbraBoard& board) {
    if (!AnimationActive) return;
    const TVyrAnimationItem* row = AnimationRow();
    if (!row) return;
    const int32_t f = AnimationCounter / 2;
    const bool large = row->LargeCells != 0;
    // Tiled playback repeats over the same 320 x 160 field as the rain and scrolls with it; scope
    // and target are not consulted.
    if (AnimationTiled) {
        const int32_t px = PatternX / 16, py = PatternY / 16;
        for (int32_t j = -1; j <= 2; ++j)
            for (int32_t k = -1; k <= 1; ++k)
                AnimationGraphic.DrawFrame(board, At(px + 320 * k, ShakeX), At(py + 160 * j, ShakeY), f, large);
        return;
    }
    if (row->Scope == 1) {
        AnimationGraphic.DrawFrame(board, At(160, ShakeX), At(120, ShakeY), f, large);
        return;
    }
    const TVyrgScreenTarget* target = AnimationTarget();
    if (!target) {
        AnimationActive = 0;  // its walker is gone
        return;
    }
    // Raises the picture above the target's screen position: anchor 0 by 24 pixels, 1 by 12,
    // others not at all. A ScreenY of 100 with anchor 0 draws at 76 plus the shake.
    const int32_t lift = row->VerticalAnchor == 0 ? 24 : row->VerticalAnchor == 1 ? 12 : 0;
    AnimationGraphic.DrawFrame(board, At(target->ScreenX(), ShakeX), At(target->ScreenY(), ShakeY, -lift), f, large);
}
