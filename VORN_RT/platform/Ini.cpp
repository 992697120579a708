/*
 * Loads an ini file into a list of sections with their entries and answers reads from that list
 * alone. Each write changes the list first and then replaces the whole file with text built from
 * it, so comments in the old file are not carried over, nor are changes made to it by others since
 * it was loaded.
 */
#include "VORN_RT/platform/Ini.h"

#include <ini.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "VORN_RT/platform/core/AtomicFile.h"
#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"

namespace {

// Folds only a to z, byte by byte and without the locale, so bytes from 0x80 up must match
// exactly.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

TIniFile::TIniFile(const std::string& fileName) : fileName_(ResolveFileName(fileName)) {
    if (!FileExists(fileName_)) return;
    if (std::FILE* f = std::fopen(fileName_.c_str(), "rb")) {
        ini_parse_file(f, &TIniFile::Handler, this);
        std::fclose(f);
    }
}

// Called by the parser with this object as user; a nonzero result tells it to go on. Sections of
// the same name are merged, while repeated keys are all appended: Find then takes the first, and
// Save writes every one back.
int TIniFile::Handler(void* user, const char* section, const char* name, const char* value) {
    auto* self = static_cast<TIniFile*>(user);
    TSection* target = nullptr;
    for (TSection& s : self->sections_)
        if (SameText(s.name, section)) target = &s;
    if (!target) {
        self->sections_.push_back({section, {}});
        // Taken after the insertion, since push_back may move the sections.
        target = &self->sections_.back();
    }
    if (name) target->entries.push_back({name, value ? value : ""});
    return 1;
}

const TIniFile::TSection* TIniFile::Find(const std::string& section) const {
    for (const TSection& s : sections_)
        if (SameText(s.name, section)) return &s;
    return nullptr;
}

const TIniFile::TEntry* TIniFile::Find(const std::string& section, const std::string& key) const {
    const TSection* s = Find(section);
    if (!s) return nullptr;
    for (const TEntry& e : s->entries)
        if (SameText(e.key, key)) return &e;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const TEntry* e = Find(section, key);
    return e ? e->value : defaultValue;
}

// Accepts an optional sign, then digits up to the end of the text: "$FF" gives 255 and "-0x10"
// gives -16, while "12 " with its trailing blank gives the default.
int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const {
    const TEntry* e = Find(section, key);
    if (!e || e->value.empty()) return defaultValue;
    std::string text = e->value;
    int base = 10;
    size_t at = 0;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    if (text.compare(at, 1, "$") == 0) {
        base = 16;
        at += 1;
    } else if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    // Catches a sign or prefix with no digits after it.
    if (at >= text.size()) return defaultValue;
    int64_t v = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99));
        if (d >= base) return defaultValue;
        v = v * base + d;
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (v > 0xFFFFFFFFLL) return defaultValue;
    }
    if (negative) v = -v;
    // Hexadecimal may use all 32 bits, so "0xFFFFFFFF" reads as -1, whereas decimal 4294967295
    // gives the default. The sign is applied first so that -2147483648 passes.
    if (base == 10 && (v < INT32_MIN || v > INT32_MAX)) return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    // Words such as "true" are not numbers and give the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    TSection* target = nullptr;
    for (TSection& s : sections_)
        if (SameText(s.name, section)) target = &s;
    if (!target) {
        sections_.push_back({section, {}});
        target = &sections_.back();
    }
    bool found = false;
    // Changes the first of equal keys, the one Find returns, and leaves the key's spelling as it
    // was.
    for (TEntry& e : target->entries)
        if (!found && SameText(e.key, key)) {
            e.value = value;
            found = true;
        }
    if (!found) target->entries.push_back({key, value});
    // The list already holds the new value here, so if saving raises, later reads still return it.
    Save();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::Save() const {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(fileName_).parent_path();
    // The error code keeps this call from throwing; a folder that could not be made shows up when
    // the file is written.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string text;
    for (const TSection& s : sections_) {
        text += "[" + s.name + "]\n";
        for (const TEntry& e : s.entries) text += e.key + "=" + e.value + "\n";
        text += "\n";
    }
    // A failed write never leaves half a file, and a setting that is a link
    // (kept in a dotfiles folder) stays one.
    ReplaceFileAtomically(fileName_, text);
}
