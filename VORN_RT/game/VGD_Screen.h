#pragma once
// Every effect that acts on the whole picture: the colour tone fading to a
// target, the screen flash (once or repeating), the horizontal shake, the four
// weathers (rain, snow, fog, sandstorm) with their particles and noise layers,
// and one battle animation played on the map (on a walker, in the middle of
// the screen or tiled over it). The map scene and the battle update it once
// per frame; every drawing routine that tints a sheet reads the tone and flash
// here and draws displaced by the shake.
#include <array>
#include <cstdint>
#include <memory>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/media/GR_Animation.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgScreenTarget;

class TVyrgScreen : public TCatalogBaseItem {
public:
    enum : int32_t { weatherNone = 0, weatherRain, weatherSnow, weatherFog, weatherSandstorm };
    enum : int32_t { flashOnce = 0, flashRepeating = 1, flashStopped = 2 };
    static constexpr int32_t kParticles = 255;
    static constexpr int32_t kMaxStrength = 2;
    static constexpr int32_t kContinuousShake = 65535;

    struct TParticle {
        int32_t Life = 0;
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Alpha = 0;
        double VelocityX = 0;
        double VelocityY = 0;
        double AccelerationX = 0;
        double AccelerationY = 0;
    };

    TVyrgScreen();
    TVyrgScreen(const TVyrgScreen&) = delete;
    TVyrgScreen& operator=(const TVyrgScreen&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // Draws 765 random numbers for the particles.
    void Clear() override;
    // The chunks, with a weather strength brought into 0..2.
    void LoadFromStream(TStream& stream) override;

    void SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t frames);
    void Flash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames, int32_t mode);
    void StopFlash();
    void Shake(int32_t power, int32_t speed, int32_t frames, int32_t mode);
    void StopShake();
    int32_t ToneRed() const;
    int32_t ToneGreen() const;
    int32_t ToneBlue() const;
    int32_t ToneSaturation() const;
    int32_t FlashLevel() const;
    // Strength is clamped to 0..2.
    void SetWeather(int32_t kind, int32_t strength);
    void SetWeatherPalette();
    // Raises the battle-animation error for an unknown animation and the event
    // error for a target id that names no walker.
    void StartAnimation(int32_t animationId, int32_t mirror, int32_t targetId, bool tiled);
    // After a load: the animation and its target bound again; an animation
    // whose row or target is gone is ended instead.
    void RebindAnimation();
    void Update();
    void UpdateWeather();
    void DrawWeather(TNimbraBoard& board);
    void DrawAnimation(TNimbraBoard& board);
    // The weather pattern and the tiled animation stay fixed on the map.
    void ScrollUp(int32_t amount);
    void ScrollDown(int32_t amount);
    void ScrollLeft(int32_t amount);
    void ScrollRight(int32_t amount);
    // The walker the animation plays on, resolved now; nil when it is gone.
    TVyrgScreenTarget* AnimationTarget() const;

    // The tone and flash as the second colour control of Sheet takes them.
    void ApplyToneAndFlash(TNimbraSheet& sheet) const;

    std::array<int32_t, 4> ToneTarget{100, 100, 100, 100};  // red, green, blue, saturation
    std::array<double, 4> Tone{100, 100, 100, 100};
    int32_t ToneFrames = 0;
    int32_t FlashRed = 0;
    int32_t FlashGreen = 0;
    int32_t FlashBlue = 0;
    double FlashLevelValue = 0;
    int32_t FlashFrames = 0;
    int32_t ShakePower = 0;
    int32_t ShakeSpeed = 0;
    int32_t ShakeX = 0;
    int32_t ShakeY = 0;
    int32_t ShakeFrames = 0;
    TVyrAnimationGraphic AnimationGraphic;
    int32_t PatternX = 0;  // 1/16 pixel, 0..5119
    int32_t PatternY = 0;  // 1/16 pixel, 0..2559
    int32_t AnimationId = 0;
    int32_t AnimationTargetId = 0;
    int32_t AnimationCounter = 0;
    uint8_t AnimationActive = 0;
    uint8_t AnimationTiled = 0;
    TNimbraSheet RainSheet;
    int32_t WeatherKind = 0;
    int32_t WeatherStrength = 0;
    std::array<TParticle, kParticles + 1> Particles{};  // 1..255; 0 unused
    std::array<int32_t, 2> FogOpacity{};
    TNimbraSheet NoiseSheet;
    double RepeatFlashLevel = 0;    // chunk 26
    int32_t RepeatFlashFrames = 0;  // chunk 27
    int32_t FlashMode = 0;
    int32_t ShakeMode = 0;

private:
    void BuildSheets();
    void DrawNoise(TNimbraBoard& board);
    const TVyrAnimationItem* AnimationRow() const;
    // The walker for the target id, raising the event error for a map event
    // that does not exist when Raise is set.
    TVyrgScreenTarget* ResolveTarget(bool raise) const;
};

// The game's screen effects; nil while no save state exists.
extern TVyrgScreen* VyrgScreen;
