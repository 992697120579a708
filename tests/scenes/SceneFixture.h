#pragma once
// Pieces the scene tests over a WindowTest game share: the headless drawing
// component a scene draws and fades through, and system sounds that each
// have a wave file of their own name, so that a test tells which one played.
#include <filesystem>
#include <memory>
#include <string>

#include "VORN_RT/media/NimbraDraw.h"
#include "support/AudioFixtures.h"

// A windowed drawing component at 60 frames a second, ready to draw.
inline std::unique_ptr<TNimbraDraw> MakeSceneDraw() {
    auto draw = std::make_unique<TNimbraDraw>();
    draw->SetFrameRate(60);
    draw->SetMaxLag(20);
    draw->SetScreenMode(smWindow);
    draw->Initialize();
    return draw;
}

// Wave stored as Sound/<Name>.wav in the game folder Game.
inline void WriteSoundWave(const std::filesystem::path& game, const std::string& name, const fixtures::Bytes& wave) {
    std::filesystem::create_directories(game / "Sound");
    fixtures::Save((game / "Sound" / (name + ".wav")).string(), wave);
}
