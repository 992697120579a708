/*
 * Converts whole strings between code page 932 and UTF-8 through iconv; both directions share one
 * helper that opens and closes a descriptor for each call.
 */
#include "VORN_RT/platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

bool Convert(const char* to, const char* from, const std::string& text, std::string& out) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Four output bytes per input byte plus 16 spare: 10 bytes of text get room for 56.
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = buffer.data();
    size_t outLeft = buffer.size();
    const size_t r = ::iconv(cd, &in, &inLeft, &dst, &outLeft);
    // The second call, with no input, flushes what the converter still holds; Out is assigned only
    // after both succeed.
    const bool ok = r != static_cast<size_t>(-1) && inLeft == 0 &&
                    ::iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    if (!ok) return false;
    out.assign(buffer.data(), static_cast<size_t>(dst - buffer.data()));
    return true;
}

}  // namespace

bool Cp932ToUtf8(const std::string& text, std::string& out) { return Convert("UTF-8", "CP932", text, out); }

bool Utf8ToCp932(const std::string& text, std::string& out) { return Convert("CP932", "UTF-8", text, out); }
