#pragma once
// An in-process clipboard of byte blocks by format id. Only the runtime's own
// records travel through it, so nothing outside the process needs to read it.
#include <cstdint>
#include <optional>
#include <vector>

void ClipboardSetData(uint32_t format, std::vector<uint8_t> bytes);
std::optional<std::vector<uint8_t>> ClipboardGetData(uint32_t format);
bool ClipboardHasFormat(uint32_t format);
void ClipboardClear();
