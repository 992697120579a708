#pragma once
// The driving script of a run without a player (VORN_SCRIPT): one command a
// line, carried out at frame boundaries (Platform.h):
//   at FRAME press KEY      the key goes down (KEY as in PlatformKeys.h)
//   at FRAME release KEY    the key comes up
//   at FRAME shot FILE.ppm  the presented board is written as a PPM image
//   at FRAME quit           the window is closed, as by the user
// FRAME is a whole number; 0 means before the first frame. Blank lines and
// lines starting with '#' are skipped; commands of one frame run in file order.
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/platform/core/Errors.h"

class TPlatform;

// A line the reader cannot understand; the message names the file, the line
// number and what is wrong.
class EScriptError : public EVornError {
public:
    using EVornError::EVornError;
};

class TPlatformScript {
public:
    enum class TAction { Press, Release, Shot, Quit };
    struct TCommand {
        int64_t Frame = 0;
        TAction Action = TAction::Quit;
        int Key = 0;
        std::string File;
        int Line = 0;
    };

    // Raises EScriptError for the first bad line. SourceName is used in messages.
    static TPlatformScript Parse(const std::string& text, const std::string& sourceName);
    // Raises EFOpenError when the file cannot be read.
    static TPlatformScript LoadFile(const std::string& fileName);

    const std::vector<TCommand>& Commands() const { return List; }
    // Carries out every command whose frame is at most Frame and that has not
    // run yet.
    void RunDue(int64_t frame, TPlatform& platform);

private:
    std::vector<TCommand> List;  // sorted by frame, file order kept
    size_t Next = 0;
};
