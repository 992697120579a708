#pragma once
// Names of the drawing interface's result codes, as the messages of
// EDirectDrawError show them.
#include <string>

#include "VORN_RT/media/MediaResult.h"

// The name, or UnspecifiedErrorText for a code not listed.
std::string DDErrorName(HRESULT code);
extern const TResultTable DirectDrawResults;
