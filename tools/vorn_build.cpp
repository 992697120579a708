// Writes a game folder from code: vorn_build FOLDER [--synthetic]
// FOLDER receives the sample game (database, map tree and maps), or with
// --synthetic only a large generated database.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/lib/GameBuilder.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--synthetic") != 0)) {
        std::fprintf(stderr, "usage: %s FOLDER [--synthetic]\n", argv[0]);
        return 2;
    }
    try {
        TGameBuilder builder;
        if (argc == 3)
            FillSyntheticDataBase(builder.DataBase, TSyntheticSize{});
        else
            FillSampleGame(builder);
        builder.WriteGame(argv[1]);
        std::printf("wrote %s\n", argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
