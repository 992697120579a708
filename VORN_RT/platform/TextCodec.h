#pragma once
// Game text is bytes in code page 932; the file system and the font layer
// speak UTF-8. Both conversions fail (false, Out untouched) on bytes that are
// not valid in the source encoding or have no form in the target.
#include <string>

bool Cp932ToUtf8(const std::string& text, std::string& out);
bool Utf8ToCp932(const std::string& text, std::string& out);
