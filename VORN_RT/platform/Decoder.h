#pragma once
// Media decoding over FFmpeg: MS ADPCM blocks to PCM, and the sound of a file
// (MP3, a movie's sound track) as a streaming source for the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/platform/Mixer.h"

// Decodes whole MS ADPCM blocks (a trailing partial block is dropped) to
// 16-bit little-endian PCM with the same channels and rate. Raises EVornError
// when the decoder refuses the data.
std::vector<uint8_t> DecodeMsAdpcm(int channels, int rate, int blockAlign,
                                   const uint8_t* data, size_t count);

// The first sound track of a media file decoded to stereo at kMixerRate.
class TAudioFileSource final : public TMixerSource {
public:
    // Raises EVornError when the file cannot be opened or has no sound.
    explicit TAudioFileSource(const std::string& fileName);
    ~TAudioFileSource() override;
    int Read(float* stereo, int frames) override;
    // Back to the start (call with the mixer locked or before playing).
    void Rewind();
    // Length of the track in seconds (0 when unknown).
    double Duration() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
