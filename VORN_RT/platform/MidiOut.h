#pragma once
// A MIDI output device: short channel messages and SysEx. The real one is a
// software synthesiser with the system's General MIDI soundfont, rendering
// into the mixer; tests put a recording device in its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMidiOut {
public:
    virtual ~TMidiOut() = default;
    // Status | data1 << 8 | data2 << 16.
    virtual void ShortMessage(uint32_t message) = 0;
    // A complete SysEx message, 240 ... 247.
    virtual void LongMessage(const std::vector<uint8_t>& bytes) = 0;
    // All notes off and controllers reset, as before closing.
    virtual void Reset() = 0;
};

using TMidiOutFactory = std::function<std::unique_ptr<TMidiOut>()>;

// Opens the output device; raises EVornError with the reason when there is
// none (no soundfont found, the synthesiser cannot start).
std::unique_ptr<TMidiOut> OpenMidiOut();
// Replaces the device OpenMidiOut makes (an empty factory restores the real
// one). For tests.
void SetMidiOutFactory(TMidiOutFactory factory);
// The soundfont the synthesiser would load: the first that exists of the
// usual General MIDI soundfont paths; empty when there is none.
std::string FindGeneralMidiSoundfont();
