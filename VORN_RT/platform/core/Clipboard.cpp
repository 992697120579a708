/*
 * Holds at most one block of bytes at a time, under a numeric format id. Each public call takes
 * the same mutex for its whole run, so calls from several threads never see a half-finished
 * change.
 */
#include "VORN_RT/platform/core/Clipboard.h"

#include <map>
#include <mutex>

namespace {
std::mutex clipboardLock;
std::map<uint32_t, std::vector<uint8_t>>& Store() {
    static std::map<uint32_t, std::vector<uint8_t>> store;
    return store;
}
}  // namespace

void ClipboardSetData(uint32_t format, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> guard(clipboardLock);
    // Setting a block replaces what the clipboard held, as a copy does.
    Store().clear();
    Store()[format] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> ClipboardGetData(uint32_t format) {
    std::lock_guard<std::mutex> guard(clipboardLock);
    auto it = Store().find(format);
    if (it == Store().end()) return std::nullopt;
    // The copy is made while the lock is still held, so a later set or clear cannot alter it.
    return it->second;
}

bool ClipboardHasFormat(uint32_t format) {
    std::lock_guard<std::mutex> guard(clipboardLock);
    return Store().count(format) != 0;
}

void ClipboardClear() {
    std::lock_guard<std::mutex> guard(clipboardLock);
    Store().clear();
}
