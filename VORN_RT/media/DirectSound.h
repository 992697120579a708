#pragma once
// Names of the sound interface's result codes and of the multimedia and
// compression manager's error numbers, as EDirectSoundError and EAcmError
// show them.
#include <string>

#include "VORN_RT/media/MediaResult.h"

inline constexpr int64_t MMSYSERR_NOMEM = 7;
inline constexpr int64_t ACMERR_NOTPOSSIBLE = 512;
inline constexpr int64_t ACMERR_BUSY = 513;
inline constexpr int64_t ACMERR_UNPREPARED = 514;

// The whole name, or UnspecifiedErrorText for a code not listed (0 included).
std::string DSErrorName(HRESULT code);
std::string MMErrorName(int64_t code);
extern const TResultTable DirectSoundResults;
extern const TResultTable MultimediaResults;
