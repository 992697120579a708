/*
 * Maps sound result codes and multimedia error numbers to their symbolic names through two
 * constant tables, one for each lookup function.
 */
#include "VORN_RT/media/DirectSound.h"

#include <iterator>

namespace {

// Facility 0x878; the generic codes keep their system values.
const TResultName kSoundNames[] = {
    {"DSERR_UNSUPPORTED", E_NOTIMPL},
    {"DSERR_GENERIC", E_FAIL},
    {"DSERR_NOAGGREGATION", CLASS_E_NOAGGREGATION},
    {"DSERR_OUTOFMEMORY", E_OUTOFMEMORY},
    {"DSERR_INVALIDPARAM", E_INVALIDARG},
    {"DSERR_ALLOCATED", ResultCode(0x8878000A)},
    {"DSERR_CONTROLUNAVAIL", ResultCode(0x8878001E)},
    {"DSERR_INVALIDCALL", ResultCode(0x88780032)},
    {"DSERR_PRIOLEVELNEEDED", ResultCode(0x88780046)},
    {"DSERR_BADFORMAT", ResultCode(0x88780064)},
    {"DSERR_NODRIVER", ResultCode(0x88780078)},
    {"DSERR_ALREADYINITIALIZED", ResultCode(0x88780082)},
    {"DSERR_BUFFERLOST", ResultCode(0x88780096)},
    {"DSERR_OTHERAPPHASPRIO", ResultCode(0x887800A0)},
    {"DSERR_UNINITIALIZED", ResultCode(0x887800AA)},
};

// Plain positive numbers rather than result codes with a facility, so they need a table of their
// own: 7 here is MMSYSERR_NOMEM, while the code 0x8878000A above carries its number, 10, in the
// low 16 bits.
const TResultName kMultimediaNames[] = {
    {"MMSYSERR_ERROR", 1},
    {"MMSYSERR_BADDEVICEID", 2},
    {"MMSYSERR_NOTENABLED", 3},
    {"MMSYSERR_ALLOCATED", 4},
    {"MMSYSERR_INVALHANDLE", 5},
    {"MMSYSERR_NODRIVER", 6},
    {"MMSYSERR_NOMEM", 7},
    {"MMSYSERR_NOTSUPPORTED", 8},
    {"MMSYSERR_BADERRNUM", 9},
    {"MMSYSERR_INVALFLAG", 10},
    {"MMSYSERR_INVALPARAM", 11},
    {"MMSYSERR_HANDLEBUSY", 12},
    {"MMSYSERR_INVALIDALIAS", 13},
    {"MMSYSERR_BADDB", 14},
    {"MMSYSERR_KEYNOTFOUND", 15},
    {"MMSYSERR_READERROR", 16},
    {"MMSYSERR_WRITEERROR", 17},
    {"MMSYSERR_DELETEERROR", 18},
    {"MMSYSERR_VALNOTFOUND", 19},
    {"MMSYSERR_NODRIVERCB", 20},
    {"ACMERR_NOTPOSSIBLE", 512},
    {"ACMERR_BUSY", 513},
    {"ACMERR_UNPREPARED", 514},
};

}  // namespace

// The row count comes from the array, so a new row is found without further changes. A const at
// namespace scope is local to its source file by default; the extern declaration in the header is
// what lets other files link to these two.
const TResultTable DirectSoundResults = {kSoundNames, static_cast<int>(std::size(kSoundNames))};
const TResultTable MultimediaResults = {kMultimediaNames, static_cast<int>(std::size(kMultimediaNames))};

std::string DSErrorName(HRESULT code) { return DirectSoundResults.NameOf(code); }

// Takes 64 bits, so a wider number is not cut down to one that happens to be listed before it
// reaches the table.
std::string MMErrorName(int64_t code) { return MultimediaResults.NameOf(code); }
