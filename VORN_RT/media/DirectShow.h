#pragma once
// Names of the movie and MP3 graph's result codes, as the messages of
// EDirectShowError show them.
#include <string>

#include "VORN_RT/media/MediaResult.h"

// The name, or UnspecifiedErrorText for a code not listed.
std::string VfwErrorName(HRESULT code);
extern const TResultTable DirectShowResults;
