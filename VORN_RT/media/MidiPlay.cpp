/*
 * Reads a standard MIDI file into one time-ordered event list and plays it from a periodic timer.
 * ReadMidiFile checks the chunks, and MergeTracks interleaves the tracks and notes the loop point.
 * Play rewinds and wakes the timer; Tick then sends the setup messages in stages before it
 * converts elapsed periods to MIDI ticks and sends the events that are due. The player's state is
 * shared with the timer callback and guarded by lock_, which is not recursive: helpers that send
 * messages expect it held, and public methods call Stop before taking it.
 */
#include "VORN_RT/media/MidiPlay.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

// The General MIDI "system on" message. ReadMidiFile puts it at index 0 of sysEx, so the file's
// own messages start at index 1.
const std::vector<uint8_t> kGeneralMidiReset = {240, 126, 127, 9, 1, 247};

// A read cursor over one track chunk. It does not own the bytes, so the file buffer must outlive
// the merge; reads past the chunk raise EInvalidMidiFile.
struct TTrack {
    const uint8_t* data = nullptr;
    size_t left = 0;  // bytes left in the chunk
    uint8_t runningStatus = 0;
    int64_t time = 0;  // of the next event

    uint8_t Byte() {
        if (left == 0) throw EInvalidMidiFile();
        --left;
        return *data++;
    }
    // Variable-length number, seven bits per byte, high bit set on all but the last: 0x81 0x48
    // gives 1 * 128 + 72 = 200.
    uint32_t Number() {
        uint32_t value = 0;
        uint8_t b;
        do {
            b = Byte();
            value = value << 7 | (b & 127u);
        } while (b & 128);
        return value;
    }
    // The limit keeps the 64-bit sum within what ReadEvent later casts to 32 bits.
    void AddDelta() {
        time += Number();
        if (time > INT32_MAX) throw EInvalidMidiFile();
    }
    std::vector<uint8_t> Bytes(uint32_t length, std::initializer_list<uint8_t> head) {
        if (length > left) throw EInvalidMidiFile();  // before allocating
        std::vector<uint8_t> out(head);
        out.insert(out.end(), data, data + length);
        data += length;
        left -= length;
        return out;
    }
};

uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reads one event, stamped with the time already reached, then adds the delta that follows it. The
// track's time is thus the time of its next event, which MergeTracks compares.
TMidiEvent ReadEvent(TTrack& track) {
    TMidiEvent event;
    event.time = static_cast<int32_t>(track.time);
    uint8_t b = track.Byte();
    if (b == 255) {
        uint8_t type = track.Byte();
        uint32_t length = track.Number();
        event.data = track.Bytes(length, {255, type});
        // Tempo in microseconds per quarter note, big-endian after the two head bytes: 07 A1 20
        // gives 500000.
        if (type == 81) {
            if (length != 3) throw EInvalidMidiFile();
            event.tempo = event.data[2] << 16 | event.data[3] << 8 | event.data[4];
        }
    } else if (b >= 240) {
        uint32_t length = track.Number();
        event.data = track.Bytes(length, {b});
    } else {
        uint8_t status;
        if (b & 128) {
            status = track.runningStatus = b;
            event.message = b | static_cast<uint32_t>(track.Byte()) << 8;
        } else {
            // Running status: a data byte where a status is expected reuses the last channel
            // status, so b is already the first data byte. Without an earlier status the event
            // cannot be read.
            if (track.runningStatus == 0) throw EInvalidMidiFile();
            status = track.runningStatus;
            event.message = status | static_cast<uint32_t>(b) << 8;
        }
        // Program change and channel pressure (192 to 223) carry one data byte, the other channel
        // messages two.
        if (status < 192 || status > 223) event.message |= static_cast<uint32_t>(track.Byte()) << 16;
    }
    // A chunk that is used up has no further delta; left at 0 also tells MergeTracks that the
    // track is finished.
    if (track.left > 0) track.AddDelta();
    return event;
}

// Repeatedly takes the earliest pending event of all tracks. The strict comparison lets the
// lower-numbered track go first when times are equal.
void MergeTracks(std::vector<TTrack>& tracks, TMidiSong& song) {
    for (;;) {
        TTrack* next = nullptr;
        for (auto& t : tracks)
            if (t.left > 0 && (!next || t.time < next->time)) next = &t;
        if (!next) break;
        if (song.events.Count() >= TMidiEventList::kMaxEvents) throw EInvalidMidiFile();
        TMidiEvent event = ReadEvent(*next);
        uint32_t status = event.message & 0xFF;
        // Controller 111 marks the loop start, and a later mark replaces an earlier one. The index
        // backs up over events of the same time so that a wrap plays them too: with events at 0,
        // 96 and 96 before a mark at 96, it goes from 3 to 1.
        if (status >= 176 && status <= 191 && ((event.message >> 8) & 0xFF) == 111) {
            song.loopTime = event.time;
            int index = song.events.Count();  // the event itself is appended below
            while (index > 0 && song.events.Get(index - 1)->time >= song.loopTime) --index;
            song.loopIndex = index;
        }
        if (!event.data.empty() && event.data[0] == 240) {
            // The index must fit the event's 16 bits, so 65535 is the last one usable.
            if (song.sysEx.size() >= 65536) throw EInvalidMidiFile();
            event.sysExIndex = static_cast<uint16_t>(song.sysEx.size());
            song.sysEx.push_back(event.data);
        }
        song.events.Add(std::move(event));
    }
    if (song.events.Count() == 0) throw EInvalidMidiFile();
    song.endTime = song.events.Get(song.events.Count() - 1)->time;
}

int Clamp127(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 127)); }

// The value is cut to 16 bits before clamping, so 65586 counts as 50.
int Clamp16(int value, int lo, int hi) { return std::clamp<int>(static_cast<int16_t>(value), lo, hi); }

// Compares through the signed difference, so it survives the wrap of the millisecond counter: now
// 5 and at 0xFFFFFFF0 differ by 21, which counts as reached. The two must lie less than 2^31
// apart.
bool Reached(uint32_t now, uint32_t at) { return static_cast<int32_t>(now - at) >= 0; }

}  // namespace

// A full list drops the event silently; MergeTracks checks the limit beforehand and raises
// instead.
void TMidiEventList::Add(TMidiEvent event) {
    if (Count() >= kMaxEvents) return;
    events_.push_back(std::move(event));
}

const TMidiEvent* TMidiEventList::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &events_[static_cast<size_t>(index)];
}

// The song is cleared first, so a rejected file leaves no events behind. The format field is not
// examined: the tracks are merged whatever it says.
void ReadMidiFile(const uint8_t* bytes, size_t count, TMidiSong& song) {
    song = TMidiSong{};
    if (count < 14 || std::memcmp(bytes, "MThd", 4) != 0 || Be32(bytes + 4) != 6) throw EInvalidMidiFile();
    uint16_t trackCount = Be16(bytes + 10);
    song.division = Be16(bytes + 12);
    size_t pos = 14;
    std::vector<TTrack> tracks(trackCount);
    for (auto& track : tracks) {
        // pos never exceeds count, so the unsigned subtraction cannot wrap.
        if (count - pos < 8 || std::memcmp(bytes + pos, "MTrk", 4) != 0) throw EInvalidMidiFile();
        uint32_t length = Be32(bytes + pos + 4);
        pos += 8;
        if (length > count - pos) throw EInvalidMidiFile();
        track.data = bytes + pos;
        track.left = length;
        pos += length;
        // Primes the time of the first event; an empty chunk raises here.
        track.AddDelta();
    }
    song.sysEx.push_back(kGeneralMidiReset);
    try {
        MergeTracks(tracks, song);
    } catch (...) {
        // A file that cannot be merged plays nothing, so it does not load.
        song.events.Clear();
        song.sysEx.clear();
        song.loopTime = song.loopIndex = song.endTime = 0;
        throw EInvalidMidiFile();
    }
}

TMidiPlayer::TMidiPlayer() {
    try {
        out_ = OpenMidiOut();
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EVornError& e) {
        throw EMidiError(e.Message());
    }
    stepBase_ = 0;
    std::lock_guard<std::mutex> guard(lock_);  // the first tick reads the timer's id
    timer_ = AudioAddPeriodicTimer(kPeriodMs, [this] { Tick(); });
}

TMidiPlayer::~TMidiPlayer() {
    // Tick uses out_ and the song, so its timer goes before anything else is shut down.
    AudioRemovePeriodicTimer(timer_);
    Stop();
    out_->Reset();
}

// Sends one control change (status 176 plus channel) to the 16 channels. The caller holds lock_.
void TMidiPlayer::AllChannels(int controller, int value) {
    for (uint32_t ch = 0; ch < 16; ++ch)
        out_->ShortMessage((176 + ch) | static_cast<uint32_t>(controller) << 8 | static_cast<uint32_t>(value) << 16);
}

void TMidiPlayer::LoadFromFile(const std::string& fileName) {
    Stop();
    std::lock_guard<std::mutex> guard(lock_);
    // Emptied before reading, so after a failed load Play finds no events and does nothing.
    song_ = TMidiSong{};
    fileName_.clear();
    TMemoryStream file;
    file.LoadFromFile(fileName);
    ReadMidiFile(file.Memory(), file.Bytes().size(), song_);
    AllChannels(121, 0);
    fileName_ = fileName;
}

// Splits the scaled microseconds per quarter note into q_ * d_ with q_ below 65536, taking the
// smallest factor up to 128 with the least remainder. 500000 at 100 percent gives 62500 * 8, since
// factors 1 to 7 leave q_ too large. Values of 8388608 and up fall back to 1024.
void TMidiPlayer::UpdateDivisor() {
    int64_t d = static_cast<int64_t>(tempo_) * 100 / tempoPercent_;
    int best = 0;
    int64_t bestRem = 0;
    for (int i = 1; i <= 128; ++i) {
        if (d / i >= 65536) continue;
        int64_t rem = d % i;
        if (best == 0 || rem < bestRem) {
            best = i;
            bestRem = rem;
        }
    }
    if (best != 0) {
        q_ = static_cast<uint32_t>(d / best);
        d_ = static_cast<uint32_t>(best);
    } else {
        q_ = static_cast<uint32_t>(d / 1024);
        d_ = 1024;
    }
    // Tick divides by this, and a tiny tempo at a high percentage can round down to 0.
    divisor_ = std::max<int64_t>(1, static_cast<int64_t>(q_) * d_);
}

void TMidiPlayer::Play() {
    Stop();
    std::lock_guard<std::mutex> guard(lock_);
    if (song_.events.Count() == 0) return;
    position_ = 0;
    tick_ = remainder_ = 0;
    // Volume, balance and tempo return to their defaults, so a caller's own settings must follow
    // Play.
    balance_ = 50;
    volume_ = 100;
    tempoPercent_ = 100;
    fade_ = TAudioFade{};
    resetSent_ = resetDone_ = paramsSent_ = volumesSent_ = pansSent_ = false;
    tempo_ = 500000;
    // The first tempo event sets the starting speed even if it comes later in the song; a tempo of
    // 0 leaves 500000.
    for (int i = 0; i < song_.events.Count(); ++i) {
        const TMidiEvent* e = song_.events.Get(i);
        if (e->data.size() >= 2 && e->data[0] == 255 && e->data[1] == 81) {
            if (e->tempo > 0) tempo_ = e->tempo;
            break;
        }
    }
    UpdateDivisor();
    // Ticks per quarter times microseconds per period; dividing by divisor_ gives ticks per
    // period. At 480 ticks and 500000 microseconds per quarter, each millisecond is worth 0.96
    // ticks.
    stepBase_ = static_cast<int64_t>(song_.division) * kPeriodMs * 1000;
    for (int i = 0; i < song_.events.Count(); ++i) {
        const TMidiEvent* e = song_.events.Get(i);
        uint32_t status = e->message & 0xFF;
        bool noteOn = status >= 144 && status <= 159;
        bool loopMark = status >= 176 && status <= 191 && ((e->message >> 8) & 0xFF) == 111;
        bool sysEx = !e->data.empty() && e->data[0] == 240;
        if (noteOn || loopMark || sysEx) {
            // Skips a silent lead-in by starting half a quarter note before the first note, loop
            // mark or SysEx: with division 480 and a note at 1920, tick_ starts at 1680. position_
            // stays 0, so the earlier events are still sent.
            tick_ = std::max<int64_t>(0, e->time - song_.division / 2);
            break;
        }
    }
    channelVolume_.fill(100);
    channelPan_.fill(64);
    playing_ = true;
    looped_ = false;
    startTime_ = AudioNow();
    AudioRestPeriodicTimer(timer_, false);
}

void TMidiPlayer::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    fade_.Clear();
    if (!playing_) return;
    playing_ = false;
    looped_ = false;
    // Releases the sustain pedal, then sends all notes off, so that no held note keeps sounding.
    AllChannels(64, 0);
    AllChannels(123, 0);
}

void TMidiPlayer::FadeIn(int milliseconds) {
    std::lock_guard<std::mutex> guard(lock_);
    fade_.In(milliseconds, AudioNow());
    // Before the setup stage has sent the volumes, only the state changes; Tick sends the result
    // later.
    if (volumesSent_) SendVolumes(AudioNow());
}

void TMidiPlayer::FadeOut(int milliseconds) {
    std::lock_guard<std::mutex> guard(lock_);
    // Starts from the current level, so a fade out during a fade in does not jump.
    fade_.Out(milliseconds, AudioNow(), fade_.level);
    if (volumesSent_) SendVolumes(AudioNow());
}

void TMidiPlayer::SetVolume(int volume) {
    std::lock_guard<std::mutex> guard(lock_);
    volume_ = Clamp16(volume, 0, 100);
    if (volumesSent_) SendVolumes(AudioNow());
}

void TMidiPlayer::SetBalance(int balance) {
    std::lock_guard<std::mutex> guard(lock_);
    balance_ = Clamp16(balance, 0, 100);
    if (pansSent_) SendPans();
}

void TMidiPlayer::SetTempo(int tempo) {
    std::lock_guard<std::mutex> guard(lock_);
    tempoPercent_ = Clamp16(tempo, 1, 10000);
    UpdateDivisor();
}

bool TMidiPlayer::Playing() const {
    std::lock_guard<std::mutex> guard(lock_);
    return playing_;
}

bool TMidiPlayer::Looped() const {
    std::lock_guard<std::mutex> guard(lock_);
    return looped_;
}

int32_t TMidiPlayer::CurrentTick() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int32_t>(std::min<int64_t>(tick_, INT32_MAX));
}

int TMidiPlayer::EventCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return song_.events.Count();
}

void TMidiPlayer::SendVolumes(uint32_t now) {
    fade_.Advance(now);
    for (uint32_t ch = 0; ch < 16; ++ch) {
        // Channel 100 at volume 80 and fade level 50 is sent as 40.
        int v = Clamp127(AudioMulDiv(AudioMulDiv(channelVolume_[ch], volume_, 100), fade_.level, 100));
        out_->ShortMessage((176 + ch) | 7u << 8 | static_cast<uint32_t>(v) << 16);
    }
    lastVolumeSend_ = now;
}

void TMidiPlayer::SendPans() {
    for (uint32_t ch = 0; ch < 16; ++ch) {
        // Balance 50 leaves the pan alone; 75 moves a centred 64 to 114.
        int v = Clamp127(channelPan_[ch] + balance_ * 2 - 100);
        out_->ShortMessage((176 + ch) | 10u << 8 | static_cast<uint32_t>(v) << 16);
    }
}

void TMidiPlayer::SendSysEx(int index) {
    if (index < 0 || index >= static_cast<int>(song_.sysEx.size())) return;
    out_->LongMessage(song_.sysEx[static_cast<size_t>(index)]);
}

void TMidiPlayer::Tick() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!playing_) {
        // With no song the thread sleeps until the next Play wakes it.
        AudioRestPeriodicTimer(timer_, true);
        return;
    }
    uint32_t now = AudioNow();
    if (!resetSent_) {
        if (!Reached(now, startTime_ + 50)) return;
        // The device takes SysEx from any thread, so the reset is sent here
        // and is done when the call returns.
        SendSysEx(0);
        resetSent_ = resetDone_ = true;
        // Later stages count from the moment the reset was really sent: backdating by 50 makes the
        // parameters due 50 ms after it.
        startTime_ = now - 50;
        return;
    }
    if (!resetDone_) return;
    if (!paramsSent_) {
        if (!Reached(now, startTime_ + 100)) return;
        // Controllers 101 and 100 select the pitch bend range before 6 and 38 set it to 2
        // semitones and 0 cents.
        AllChannels(101, 0);
        AllChannels(100, 0);
        AllChannels(6, 2);
        AllChannels(38, 0);
        paramsSent_ = true;
        return;
    }
    if (!volumesSent_) {
        if (!Reached(now, startTime_ + 120)) return;
        SendVolumes(now);
        volumesSent_ = true;
        return;
    }
    if (!pansSent_) {
        if (!Reached(now, startTime_ + 130)) return;
        SendPans();
        pansSent_ = true;
        return;
    }
    if (!Reached(now, startTime_ + 141)) return;
    // The division's remainder is carried to the next period, so fractions of a tick do not add up
    // to drift.
    int64_t sum = stepBase_ + remainder_;
    int64_t ticks = sum / divisor_;
    remainder_ = sum - ticks * divisor_;
    tick_ += ticks;
    if (fade_.Running() && Reached(now, lastVolumeSend_ + 100)) SendVolumes(now);
    bool wrapped = false;
    for (;;) {
        if (position_ >= song_.events.Count()) {
            looped_ = true;
            // At most one wrap per period, so a loop with nothing after its
            // start cannot spin.
            if (song_.loopTime >= song_.endTime || wrapped) return;
            wrapped = true;
            position_ = song_.loopIndex;
            const TMidiEvent* at = song_.events.Get(position_);
            // The clock jumps back with the position; otherwise the replayed events would all
            // count as overdue.
            tick_ = at ? at->time : 0;
            remainder_ = 0;
        }
        const TMidiEvent* e = song_.events.Get(position_);
        if (!e || e->time > tick_) return;
        // Advanced before sending, so that the return after a SysEx resumes with the following
        // event.
        ++position_;
        if (e->message != 0) {
            uint32_t message = e->message;
            uint32_t status = message & 0xFF;
            if (status >= 176 && status <= 191) {
                size_t ch = status & 15;
                uint32_t controller = (message >> 8) & 0xFF;
                int value = static_cast<int>((message >> 16) & 0xFF);
                if (controller == 7) {
                    // The file's own value is kept, so later volume changes and fades scale from
                    // it and not from an already scaled one.
                    channelVolume_[ch] = value;
                    value = Clamp127(static_cast<int64_t>(value) * volume_ / 100 * fade_.level / 100);
                    message = (message & 0xFFFF) | static_cast<uint32_t>(value) << 16;
                } else if (controller == 10) {
                    channelPan_[ch] = value;
                    value = Clamp127(value + balance_ * 2 - 100);
                    message = (message & 0xFFFF) | static_cast<uint32_t>(value) << 16;
                }
            }
            out_->ShortMessage(message);
        } else if (e->data.size() >= 2 && e->data[0] == 255 && e->data[1] == 81) {
            if (e->tempo > 0) {  // a tempo of 0 would stop the clock for good
                tempo_ = e->tempo;
                UpdateDivisor();
            }
        } else if (!e->data.empty() && e->data[0] == 240) {
            SendSysEx(e->sysExIndex);
            return;  // at most one SysEx per period
        }
    }
}
