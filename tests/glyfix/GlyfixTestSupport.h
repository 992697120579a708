#pragma once
// What the font changer's tests share: a user that records every message box
// and start (and runs the start for real when asked), and runtime-like files
// with the two font fields at a chosen place.
#include <cstdint>
#include <string>
#include <vector>

#include "glyfix/GlyfixCore.h"

class TFakeUser : public TGlyfixUser {
public:
    struct TBox {
        std::string Text;
        TGlyfixIcon Icon;
        TGlyfixButtons Buttons;
    };
    bool Message(const std::string& text, TGlyfixIcon icon, TGlyfixButtons buttons) override {
        Boxes.push_back({text, icon, buttons});
        return Answer;
    }
    void StartAndWait(const std::string& program, const std::vector<std::string>& arguments) override {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Starts.push_back(argv);
        if (RealStart) Results.push_back(GlyfixSpawnAndWait(program, arguments));
    }

    bool Answer = false;     // the answer to a Yes/No box
    bool RealStart = false;  // start for real and keep the exit status
    std::vector<TBox> Boxes;
    std::vector<std::vector<std::string>> Starts;
    std::vector<int> Results;
};

// The 48 bytes of both fields as the runtime lays them out, the first field
// with length Length1.
inline std::string FontBlock(uint8_t length1 = 6) {
    std::string block("VRFN\xff\xff\xff\xff", 8);
    block += std::string(1, static_cast<char>(length1)) + std::string(3, '\0');
    block += std::string("Zandel       \0\0\0", 16);
    block += std::string("\xff\xff\xff\xff\x07\0\0\0", 8);
    block += std::string("Zandelg  \0\0\0", 12);
    return block;
}

// The 12 bytes the changer's "header.dat" holds for that runtime.
inline std::string FontSignature() { return FontBlock().substr(0, kGlyfixSignatureSize); }

// An ELF-headed file of Size bytes with the block at 0-based BlockAt (cut
// off where the file ends).
inline std::string RuntimeImage(size_t blockAt = 400000, size_t size = 600000, uint8_t length1 = 6) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 2654435761u >> 13) & 0x7f);
    data.replace(0, 4, "\x7f" "ELF");
    const std::string block = FontBlock(length1);
    if (blockAt < size) data.replace(blockAt, std::min(block.size(), size - blockAt), block.substr(0, size - blockAt));
    return data;
}
