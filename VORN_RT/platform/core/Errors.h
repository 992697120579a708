#pragma once
// The one exception base of the runtime: every named error carries its message
// text here. Control-flow exceptions (reset, abort, battle end) deliberately do
// not derive from it or from std::exception, so no catch of an ordinary error
// can swallow them.
#include <stdexcept>
#include <string>

class EVornError : public std::runtime_error {
public:
    explicit EVornError(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A read past the end of the data, or data that cannot be what it claims to be.
class EReadError : public EVornError {
public:
    EReadError() : EVornError("Stream read error") {}
    explicit EReadError(const std::string& message) : EVornError(message) {}
};

class EWriteError : public EVornError {
public:
    EWriteError() : EVornError("Stream write error") {}
    explicit EWriteError(const std::string& message) : EVornError(message) {}
};

// A file that cannot be opened; the message names the file.
class EFOpenError : public EVornError {
public:
    explicit EFOpenError(const std::string& fileName);
};

class EFCreateError : public EVornError {
public:
    explicit EFCreateError(const std::string& fileName);
    // With the system's reason after the name.
    EFCreateError(const std::string& fileName, const std::string& reason);
};

class EOutOfMemory : public EVornError {
public:
    EOutOfMemory() : EVornError("Out of memory") {}
};

// An index outside a list that the caller should have checked.
class EListError : public EVornError {
public:
    explicit EListError(long long index);
};
