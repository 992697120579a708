// Draws the sample screen (tools/lib/SampleScreen.h) and writes it as a PPM
// image. Every picture is generated, written into a temporary game folder and
// loaded through the renderers' and records' own load paths.
//
//   vorn_samplescreen [out.ppm]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/core/Errors.h"
#include "tools/lib/SampleScreen.h"

namespace {

// ---- Output -------------------------------------------------------------------

void WritePpm(const TNimbraBoard& board, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // The header gives the size and a maximum of 255; raw RGB bytes follow, rows from the top.
    out << "P6\n" << board.Width() << " " << board.Height() << "\n255\n";
    for (int y = 0; y < board.Height(); ++y)
        for (int x = 0; x < board.Width(); ++x) {
            const uint16_t p = board.ScanLine(y)[x];
            // Pixels are 5-6-5. Repeating the top bits in the low ones stretches each channel to
            // the full range: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132.
            const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            const char rgb[3] = {static_cast<char>(r << 3 | r >> 2), static_cast<char>(g << 2 | g >> 4),
                                 static_cast<char>(b << 3 | b >> 2)};
            out.write(rgb, 3);
        }
    // A failed open or write leaves the stream in a failed state, so one test after the loop is
    // enough.
    if (!out)
        throw EVornError("Cannot write " + path);
}

struct TTempGame {
    std::string Path;
    TTempGame()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorn-sample-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be writable and holds the real
        // name afterwards.
        if (!mkdtemp(pattern.data()))
            throw EVornError("Cannot make a temporary game folder");
        Path = pattern + "/";
    }
    ~TTempGame()
    {
        // The error code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

void DrawSample(const std::string& outPath)
{
    // Declared first, so the folder outlives the board and is removed even when drawing or writing
    // throws.
    TTempGame game;
    TNimbraBoard screen;
    DrawSampleScreen(screen, game.Path);
    WritePpm(screen, outPath);
    SetGamePath("");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string out = argc > 1 ? argv[1] : "sample.ppm";
    try {
        DrawSample(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorn_samplescreen: %s\n", e.what());
        return 1;
    }
    // The path is printed only after success; errors go to stderr with exit code 1.
    std::printf("%s\n", out.c_str());
    return 0;
}
