/*
 * Turns result codes into exceptions whose message carries the code's symbolic name after a
 * carriage return. Each check tests E_OUTOFMEMORY first, since it would otherwise be raised as the
 * error class of that check.
 */
#include "VORN_RT/media/MediaErrors.h"

#include "VORN_RT/media/DirectDraw.h"
#include "VORN_RT/media/DirectShow.h"
#include "VORN_RT/media/DirectSound.h"

EDirectDrawError::EDirectDrawError(HRESULT code)
    : EVornError("DirectDraw Error\r(" + DDErrorName(code) + ")"), ErrorCode(code) {}

EDirectShowError::EDirectShowError(HRESULT code)
    : EVornError("DirectShow Error\r(" + VfwErrorName(code) + ")"), ErrorCode(code) {}

EDirectSoundError::EDirectSoundError(HRESULT code)
    : EVornError("DirectSound Error\r(" + DSErrorName(code) + ")"), ErrorCode(code) {}

EAcmError::EAcmError(int64_t code) : EVornError("ACM Error\r(" + MMErrorName(code) + ")"), ErrorCode(code) {}

void DDCheck(HRESULT code) {
    if (code == E_OUTOFMEMORY) throw EOutOfMemory();
    if (code != 0) throw EDirectDrawError(code);
}

void DShowCheck(HRESULT code) {
    if (code == E_OUTOFMEMORY) throw EOutOfMemory();
    // Only negative codes raise: a result of 1 passes here, while DDCheck would raise for it.
    if (code < 0) throw EDirectShowError(code);
}

void DSCheck(HRESULT code) {
    if (code == E_OUTOFMEMORY) throw EOutOfMemory();
    if (code != 0) throw EDirectSoundError(code);
}

void AcmCheck(int64_t code) {
    if (code == E_OUTOFMEMORY) throw EOutOfMemory();
    if (code != 0) throw EAcmError(code);
}
