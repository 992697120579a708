#pragma once
// Names of the movie and MP3 graph's result codes, as the messages of
// EDirectShowError show them.
#include <string>

#include "VORN_RT/media/MediaResult.h"

// What the movie and MP3 players raise for a file that is missing, that no
// decoder reads, or that needs a sound device there is not.
inline constexpr HRESULT E_FILE_NOT_FOUND = ResultCode(0x80070002);
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = ResultCode(0x80040240);
inline constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = ResultCode(0x80040256);

// The name, or UnspecifiedErrorText for a code not listed.
std::string VfwErrorName(HRESULT code);
extern const TResultTable DirectShowResults;
