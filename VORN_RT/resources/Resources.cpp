/*
 * Keeps one process-wide map from type and name to a maker and its cached bytes. RegisterResource
 * stores a maker, and the first FindResource for that key runs it and keeps the result. One mutex
 * guards both.
 */
#include "VORN_RT/resources/Resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

struct TEntry {
    TResourceMaker maker;
    std::unique_ptr<std::vector<uint8_t>> bytes;
};

struct TRegistry {
    std::mutex lock;
    std::map<std::string, TEntry> entries;  // key: TYPE "\0" NAME, folded
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

std::string Key(const std::string& type, const std::string& name) {
    // The zero byte keeps "AB" + "C" apart from "A" + "BC".
    return Folded(type) + '\0' + Folded(name);
}

}  // namespace

void RegisterResource(const std::string& type, const std::string& name, TResourceMaker maker) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    TEntry& e = r.entries[Key(type, name)];
    e.maker = std::move(maker);
    // Dropping the cache ends the life of bytes that FindResource handed out earlier for this key.
    e.bytes.reset();
}

const std::vector<uint8_t>* FindResource(TResourceInstance, const std::string& name, const std::string& type) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.entries.find(Key(type, name));
    if (it == r.entries.end()) return nullptr;
    TEntry& e = it->second;
    // The maker runs with the lock held, so it must not call back into the registry.
    if (!e.bytes) e.bytes = std::make_unique<std::vector<uint8_t>>(e.maker ? e.maker() : std::vector<uint8_t>{});
    return e.bytes.get();
}
