#pragma once
// The MIDI sequencer: a whole standard MIDI file merged into one time-ordered
// event list, played from a 1 ms periodic timer with integer tick arithmetic
// (tempo, tempo percentage, a loop point at controller 111, volume with
// fades, balance) on a MIDI output device.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/MidiOut.h"
#include "VORN_RT/platform/core/Errors.h"

class EMidiError : public EVornError {
public:
    explicit EMidiError(const std::string& message) : EVornError(message.substr(0, 128)) {}
};

class EInvalidMidiFile : public EVornError {
public:
    EInvalidMidiFile() : EVornError("Invalid MIDI File") {}
};

struct TMidiEvent {
    int32_t time = 0;
    uint32_t message = 0;  // status | data1 << 8 | data2 << 16; 0 for meta and SysEx
    int32_t tempo = 0;     // microseconds per quarter note of a tempo event
    uint16_t sysExIndex = 0;
    std::vector<uint8_t> data;  // meta: 255, type, bytes; SysEx: status, bytes
};

// At most 100000 events; an event added beyond that is dropped.
class TMidiEventList {
public:
    static constexpr int kMaxEvents = 100000;
    void Add(TMidiEvent event);
    int Count() const { return static_cast<int>(events_.size()); }
    // Null outside 0..Count-1.
    const TMidiEvent* Get(int index) const;
    void Clear() { events_.clear(); }

private:
    std::vector<TMidiEvent> events_;
};

// A parsed file: the merged events, the SysEx messages to send (entry 0 the
// General MIDI reset), the loop point and the last event's time.
struct TMidiSong {
    int32_t division = 0;
    TMidiEventList events;
    std::vector<std::vector<uint8_t>> sysEx;
    int32_t endTime = 0;
    int32_t loopTime = 0;
    int32_t loopIndex = 0;
};

// Raises EInvalidMidiFile for a malformed file.
void ReadMidiFile(const uint8_t* bytes, size_t count, TMidiSong& song);

class TMidiPlayer {
public:
    // Opens the output device (EMidiError when there is none) and starts the
    // timer, which lives as long as the player and sleeps while no song plays.
    TMidiPlayer();
    ~TMidiPlayer();
    TMidiPlayer(const TMidiPlayer&) = delete;
    TMidiPlayer& operator=(const TMidiPlayer&) = delete;

    void LoadFromFile(const std::string& fileName);
    void Play();
    void Stop();
    void FadeIn(int milliseconds);
    void FadeOut(int milliseconds);
    void SetVolume(int volume);
    void SetBalance(int balance);
    void SetTempo(int tempo);

    bool Playing() const;
    bool Looped() const;
    int32_t CurrentTick() const;
    const std::string& FileName() const { return fileName_; }
    int EventCount() const;
    // The timer's work, once per period.
    void Tick();

    static constexpr int kPeriodMs = 1;

private:
    void UpdateDivisor();
    void SendVolumes(uint32_t now);
    void SendPans();
    void SendSysEx(int index);
    void AllChannels(int controller, int value);

    mutable std::mutex lock_;
    std::unique_ptr<TMidiOut> out_;
    std::string fileName_;
    TMidiSong song_;
    bool playing_ = false;
    bool looped_ = false;
    int timer_ = 0;
    int64_t stepBase_ = 0;
    int32_t tempo_ = 500000;
    int64_t divisor_ = 500000;
    uint32_t q_ = 0, d_ = 1;
    std::array<int, 16> channelVolume_{};
    std::array<int, 16> channelPan_{};
    int32_t position_ = 0;
    int64_t tick_ = 0;
    int64_t remainder_ = 0;
    int balance_ = 50, volume_ = 100, tempoPercent_ = 100;
    TAudioFade fade_;
    bool resetSent_ = false, resetDone_ = false, paramsSent_ = false, volumesSent_ = false, pansSent_ = false;
    uint32_t lastVolumeSend_ = 0, startTime_ = 0;
};
