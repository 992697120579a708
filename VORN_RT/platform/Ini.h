#pragma once
// Ini files as the runtime reads and writes them: sections and keys compare
// ignoring ASCII case, the first of two equal keys wins, and a write goes to
// the file at once.
#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
public:
    // Reads FileName (found case-insensitively); a missing or unreadable file
    // reads as empty.
    explicit TIniFile(const std::string& fileName);

    const std::string& FileName() const { return fileName_; }
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
    // An integer other than 0 is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Raises EFCreateError naming the file when it cannot be written; the
    // file's folder is made when missing.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    struct TEntry {
        std::string key, value;
    };
    struct TSection {
        std::string name;
        std::vector<TEntry> entries;
    };
    const TSection* Find(const std::string& section) const;
    const TEntry* Find(const std::string& section, const std::string& key) const;
    void Save() const;
    static int Handler(void* user, const char* section, const char* name, const char* value);

    std::string fileName_;
    std::vector<TSection> sections_;
};
