/*
 * Creates a uniquely named folder on construction, lets a test fill it through Write and
 * MakeFolder, and deletes it with everything in it on destruction. Names are relative to that
 * folder, and both helpers return the full path for the code under test.
 */
#pragma once
// A fresh folder per test, removed afterwards, so tests can run in parallel.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

class TTestFolder {
public:
    TTestFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn_test_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a
        // zero byte.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        // A TMPDIR that is set but unusable gets a second try in /tmp.
        if (!made) {
            std::string fallback = "/tmp/vorn_test_XXXXXX";
            buf.assign(fallback.begin(), fallback.end());
            buf.push_back('\0');
            made = ::mkdtemp(buf.data());
        }
        if (!made) throw std::runtime_error("cannot make a test folder");
        path_ = made;
        path_ += '/';
    }
    ~TTestFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;

    // Folder with a trailing '/'.
    const std::string& Path() const { return path_; }
    // Writes Bytes to the relative name, making its folders.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string full = path_ + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(path_ + name);
        return path_ + name + '/';
    }

private:
    std::string path_;
};
