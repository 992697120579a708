#pragma once
// Result codes of the media calls and their published symbolic names: the
// shared pieces of the DirectDraw, DirectShow and DirectSound name units.
#include <cstdint>
#include <optional>
#include <string>

using HRESULT = int32_t;

inline constexpr HRESULT ResultCode(uint32_t bits) { return static_cast<HRESULT>(bits); }
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = ResultCode(0x80004001);
inline constexpr HRESULT E_FAIL = ResultCode(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = ResultCode(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = ResultCode(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = ResultCode(0x80040110);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ResultCode(0x800401F0);

// The system's message text for E_FAIL: what every code missing from a table is called.
extern const char* const UnspecifiedErrorText;

struct TResultName {
    const char* Name;
    int64_t Code;  // -1 for a name whose code is not known
};

struct TResultTable {
    const TResultName* Names;
    int Count;
    // The name of Code, or UnspecifiedErrorText.
    std::string NameOf(int64_t code) const;
    // The code of a name (compared exactly), when it is known.
    std::optional<int64_t> CodeOf(const std::string& name) const;
};
