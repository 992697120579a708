// Writes a game folder from code:
//   vorn_build FOLDER [--synthetic]
//     FOLDER receives the sample game, which plays on its own (database,
//     map tree, maps and pictures), or with --synthetic only a large
//     generated database.
//   vorn_build --demo GAME PACKAGE [CONFIG]
//     GAME receives the demo game and PACKAGE its runtime package; with
//     CONFIG, the runtime-package setting in that config folder points at it.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/lib/DemoGame.h"
#include "tools/lib/GameBuilder.h"

int main(int argc, char** argv) {
    const bool demo = argc >= 2 && std::strcmp(argv[1], "--demo") == 0;
    const bool usage = demo ? argc < 4 || argc > 5
                            : argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--synthetic") != 0);
    if (usage) {
        std::fprintf(stderr, "usage: %s FOLDER [--synthetic]\n       %s --demo GAME PACKAGE [CONFIG]\n", argv[0],
                     argv[0]);
        return 2;
    }
    try {
        if (demo) {
            WriteDemoGame(argv[2], argv[3]);
            if (argc == 5) WriteRuntimePackageSetting(argv[4], argv[3]);
            std::printf("wrote %s and %s\n", argv[2], argv[3]);
            return 0;
        }
        if (argc == 3) {
            TGameBuilder builder;
            FillSyntheticDataBase(builder.DataBase, TSyntheticSize{});
            builder.WriteGame(argv[1]);
        } else {
            WritePlayableSampleGame(argv[1]);
        }
        std::printf("wrote %s\n", argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
