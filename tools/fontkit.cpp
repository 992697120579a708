// Writes the font changer's test kit game into a folder:
//   vorn_fontkit FOLDER
#include <cstdio>
#include <exception>

#include "tools/lib/FontKit.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        WriteFontKit(argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
