#pragma once
// A movie file decoded with FFmpeg: its pictures scaled to a target size in
// 16-bit RGB565 for the window, its sound into a streaming voice of the
// mixer. Time comes from the audio clock, so on the headless back end a
// movie runs as fast as the test moves the clock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMovie {
public:
    // Raises EVornError naming the file when it cannot be opened or has
    // neither pictures nor sound.
    explicit TMovie(const std::string& fileName);
    ~TMovie();  // stops the sound and frees every decoder
    TMovie(const TMovie&) = delete;
    TMovie& operator=(const TMovie&) = delete;

    bool HasVideo() const;
    bool HasSound() const;
    int Width() const;   // of the pictures in the file
    int Height() const;
    double Duration() const;  // seconds, 0 when unknown

    // Size the pictures are scaled to; 0 x 0 decodes no pictures (sound only).
    void SetTargetSize(int width, int height);
    // Starts the clock and the sound.
    void Start();
    // Holds the clock and the sound (an inactive window), and lets them go on.
    void SetPaused(bool paused);
    bool Paused() const;
    // Decodes up to the picture due now; true when a new one is ready.
    bool Update();
    // The current picture, TargetWidth x TargetHeight RGB565 pixels.
    const std::vector<uint16_t>& Frame() const;
    int TargetWidth() const;
    int TargetHeight() const;
    // True once the pictures and the sound have both run out.
    bool Ended() const;
    // Seconds since Start.
    double Elapsed() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
