// Build check of the font-name fields in a built executable: the first field
// (-1, length 6, its 14-byte room) lies at file offset 320000 or later, the 12
// bytes in front of its text occur exactly once from there on (the font
// changer searches from there), and the second field follows 24 bytes after
// the first text. Writes those 12 bytes as the font changer's "header.dat".
//
//   vorn_fontfield_check EXECUTABLE HEADER_DAT
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "font fields: %s\n", message.c_str());
    return 1;
}

size_t Count(const std::vector<char>& data, size_t from, const std::string& what, size_t& first)
{
    size_t n = 0;
    first = std::string::npos;
    auto it = data.begin() + static_cast<std::ptrdiff_t>(std::min(from, data.size()));
    while ((it = std::search(it, data.end(), what.begin(), what.end())) != data.end()) {
        if (n++ == 0)
            first = static_cast<size_t>(it - data.begin());
        ++it;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: vorn_fontfield_check EXECUTABLE HEADER_DAT");
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty())
        return Fail(std::string("cannot read ") + argv[1]);

    const std::string first("\xFF\xFF\xFF\xFF\x06\0\0\0Zandel       \0", 22);
    const std::string second("\xFF\xFF\xFF\xFF\x07\0\0\0Zandelg  \0", 18);
    size_t at = 0;
    if (Count(data, 0, first, at) != 1)
        return Fail("the first field does not occur exactly once");
    const size_t text = at + 8;
    if (text < 12 + 320000)
        return Fail("the first field lies at offset " + std::to_string(text) + ", before 320000");
    if (text + 16 + second.size() > data.size() || std::memcmp(data.data() + text + 16, second.data(), second.size()) != 0)
        return Fail("the second field does not follow 24 bytes after the first text");

    // The font changer's search runs from its 1-based position 320000 on.
    const std::string signature(data.data() + text - 12, 12);
    size_t found = 0;
    const size_t n = Count(data, 320000 - 1, signature, found);
    if (n != 1 || found != text - 12)
        return Fail("the 12 bytes before the first text occur " + std::to_string(n) + " times from offset 320000");

    std::ofstream out(argv[2], std::ios::binary);
    out.write(signature.data(), static_cast<std::streamsize>(signature.size()));
    if (!out)
        return Fail(std::string("cannot write ") + argv[2]);
    std::printf("first font field at offset %zu; signature written to %s\n", text, argv[2]);
    return 0;
}
