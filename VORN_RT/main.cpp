// VORN_RT: plays the game in the folder this executable was started from.
//   VORN_RT [TestPlay|BattleTest] [HideTitle] [Window] [group background condition terrain]
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/platform/core/AtomicFile.h"
#include "VORN_RT/scenes/GameMain.h"

int main(int argc, char** argv) {
    // A save past the file-size limit fails with its message; the game goes on.
    IgnoreFileSizeSignal();
    const int code = RunGameMain(argc, argv);
    PlatformShutdown();
    return code;
}
