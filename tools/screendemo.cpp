// A window that presents a moving pattern at 60 frames per second through the
// drawing component: F4 or Alt+Enter toggles full screen, F5 the doubled
// size, F12 restarts the pattern; the cursor keys move the square, decision
// (Z, Space, Enter) changes its colour. "static" presents one unchanging
// board (for measuring an idle loop); "full" starts in full screen.
// Runs headless and scripted like the runtime (VORN_PLATFORM, VORN_SCRIPT).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"

namespace {

uint16_t Rgb(unsigned r, unsigned g, unsigned b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

void DrawPattern(TNimbraBoard& board, unsigned frame) {
    for (int y = 0; y < board.Height(); ++y) {
        uint16_t* row = board.ScanLine(y);
        for (int x = 0; x < board.Width(); ++x) {
            unsigned d = static_cast<unsigned>(x + y) + frame;
            row[x] = Rgb((d >> 3) & 31, (static_cast<unsigned>(y) >> 2) & 63, ((d >> 4) ^ 31) & 31);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool still = false, full = false;
    for (int i = 1; i < argc; ++i) {
        still = still || std::strcmp(argv[i], "static") == 0;
        full = full || std::strcmp(argv[i], "full") == 0;
    }
    try {
        Platform().SetTitle("Screen demo");
        Platform().SetCaption("Screen demo");
        auto draw = std::make_unique<TNimbraDraw>();
        draw->SetFrameRate(60);
        draw->SetMaxLag(20);
        draw->SetScreenZoom(true);
        draw->SetScreenMode(full ? smFullScreen : smWindow);
        draw->Initialize();
        auto input = std::make_unique<TMultiInput>();
        TNimbraBoard& screen = *draw->Screen();
        draw->OnMain = [&] {
            int sx = 152, sy = 112;
            unsigned frame = 0, colour = 0;
            DrawPattern(screen, 0);
            for (;;) {
                input->Update();
                if (!still) {
                    int d = input->Direction;
                    sx = std::clamp(sx + (d == 4 ? -2 : d == 6 ? 2 : 0), 0, 304);
                    sy = std::clamp(sy + (d == 8 ? -2 : d == 2 ? 2 : 0), 0, 224);
                    if (input->Triggered & 16) ++colour;
                    DrawPattern(screen, ++frame);
                    const uint16_t squareColours[] = {0xFFFF, 0xF800, 0x07E0, 0x001F};
                    for (int y = sy; y < sy + 16; ++y)
                        for (int x = sx; x < sx + 16; ++x) screen.ScanLine(y)[x] = squareColours[colour % 4];
                }
                if (draw->FrameLag() < draw->MaxLag() / 2) draw->Present();
                draw->WaitFrame();
            }
        };
        draw->Run();
        int code = draw->ExitCode();
        input.reset();
        draw.reset();
        PlatformShutdown();
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screendemo: %s\n", e.what());
        return 1;
    }
}
