#pragma once
// The four media failures. Each keeps the result code and names it in its
// message; the checking helpers raise them (or EOutOfMemory for
// E_OUTOFMEMORY) and return quietly on success.
#include <cstdint>
#include <string>

#include "VORN_RT/media/MediaResult.h"
#include "VORN_RT/platform/core/Errors.h"

class EDirectDrawError : public EVornError {
public:
    explicit EDirectDrawError(HRESULT code);
    HRESULT ErrorCode;
};

class EDirectShowError : public EVornError {
public:
    explicit EDirectShowError(HRESULT code);
    // A failure told in words of its own ("Unable to use DirectShow").
    EDirectShowError(HRESULT code, const std::string& message) : EVornError(message), ErrorCode(code) {}
    HRESULT ErrorCode;
};

class EDirectSoundError : public EVornError {
public:
    explicit EDirectSoundError(HRESULT code);
    // A failure told in words of its own ("Unable to use DirectSound").
    EDirectSoundError(HRESULT code, const std::string& message) : EVornError(message), ErrorCode(code) {}
    HRESULT ErrorCode;
};

class EAcmError : public EVornError {
public:
    explicit EAcmError(int64_t code);
    int64_t ErrorCode;
};

// Raise for a result other than 0.
void DDCheck(HRESULT code);
// Raise for a result below 0.
void DShowCheck(HRESULT code);
// Raise for a result other than 0.
void DSCheck(HRESULT code);
void AcmCheck(int64_t code);
