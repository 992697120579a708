/*
 * Loads RIFF wave files, plain PCM or MS ADPCM, and plays them through groups of four voices.
 * ReadWaveFile validates the chunks and ends in PCM either way; a TWaveBuffer shares that one
 * sound among its voices and keeps volume, tempo, balance and fade for each. TWavePlayer owns one
 * buffer for music and a list of slots, and its timer calls Update on them all. Volume and fade
 * level meet only in Update, so a fade moves on just when Update runs.
 */
#include "VORN_RT/media/WavePlayer.h"

#include <algorithm>
#include <cstring>

#include "VORN_RT/media/DirectSound.h"
#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/AudioDevice.h"
#include "VORN_RT/platform/Decoder.h"
#include "VORN_RT/platform/core/Streams.h"

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// True when all four bytes are printable ASCII, space included, as in "fmt ".
bool IsChunkId(const uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// Walks the chunks after "WAVE". Chunks are skipped by their stated length;
// after an odd length, a pad byte is skipped too when the unpadded position
// does not start a chunk but the padded one does (writers differ).
class TChunkReader {
public:
    // Starts behind "RIFF", the length and "WAVE". The caller must have checked for at least 12
    // bytes, or the unsigned n_ - pos_ would wrap.
    TChunkReader(const uint8_t* bytes, size_t count) : p_(bytes), n_(count), pos_(12) {}

    // Finds the next chunk named Id; returns its body and length.
    const uint8_t* Find(const char* id, size_t& length) {
        // The search goes on from the last chunk found and never back, so "fmt " has to precede
        // "data" in the file.
        for (;;) {
            if (n_ - pos_ < 8) throw EInvalidWaveFile();
            // Nine bytes are the pad byte plus a full chunk header, which keeps the reads below
            // inside the data.
            if (!IsChunkId(p_ + pos_) && oddBefore_ && p_[pos_] == 0 && n_ - pos_ >= 9 &&
                IsChunkId(p_ + pos_ + 1))
                ++pos_;
            const uint8_t* head = p_ + pos_;
            uint32_t len = Le32(head + 4);
            pos_ += 8;
            // Comparing with what is left, rather than adding len to pos_, cannot overflow and
            // keeps pos_ at or below n_.
            if (len > n_ - pos_) throw EInvalidWaveFile();
            const uint8_t* body = p_ + pos_;
            pos_ += len;
            oddBefore_ = (len & 1) != 0;
            if (std::memcmp(head, id, 4) == 0) {
                length = len;
                return body;
            }
        }
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_;
    bool oddBefore_ = false;
};

}  // namespace

// Maps volume and fade level, each 0 to 100, to an attenuation. Full volume at level 100 gives 0,
// volume 50 gives 50 * 35 - 3500 = -1750. The division comes first and drops fractions: 5 at level
// 10 gives -3500. Only a zero factor gives -10000.
int WaveAttenuation(int volume, int level) {
    volume = std::clamp(volume, 0, 100);
    level = std::clamp(level, 0, 100);
    if (volume * level == 0) return -10000;
    return (volume * level) / 100 * 35 - 3500;
}

std::shared_ptr<const TPcmSound> ReadWaveFile(const uint8_t* bytes, size_t count, TWaveFormat& format) {
    if (count < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        throw EInvalidWaveFile();
    TChunkReader chunks(bytes, count);
    size_t fmtLen = 0;
    const uint8_t* fmt = chunks.Find("fmt ", fmtLen);
    if (fmtLen < 16) throw EInvalidWaveFile();
    uint16_t tag = Le16(fmt);
    uint16_t channels = Le16(fmt + 2);
    uint32_t rate = Le32(fmt + 4);
    uint16_t blockAlign = Le16(fmt + 12);
    uint16_t bits = Le16(fmt + 14);
    if (tag != 1 && tag != 2) throw EInvalidWaveFile();
    if (channels != 1 && channels != 2) throw EInvalidWaveFile();
    if (rate < 100 || rate > 200000) throw EInvalidWaveFile();
    if (tag == 1) {
        // A block is one sample for each channel: 16-bit stereo needs a blockAlign of 4.
        if ((bits != 8 && bits != 16) || blockAlign != channels * bits / 8) throw EInvalidWaveFile();
    } else {
        // cbSize, samples per block, coefficient count, then the coefficient pairs.
        if (fmtLen < 22 || bits != 4 || blockAlign < 7 * channels) throw EInvalidWaveFile();
        uint16_t samplesPerBlock = Le16(fmt + 18);
        uint16_t coefCount = Le16(fmt + 20);
        // Each channel's 7-byte block header holds two samples, and every further byte holds two
        // more. Mono with blocks of 256 gives 249 * 2 + 2 = 500.
        if (samplesPerBlock != (blockAlign - 7 * channels) * 2 / channels + 2) throw EInvalidWaveFile();
        // A coefficient pair takes 4 bytes, so the least count of 7 needs a chunk of 50 bytes.
        if (coefCount < 7 || coefCount > 256 || fmtLen < 22u + 4u * coefCount) throw EInvalidWaveFile();
    }
    size_t dataLen = 0;
    const uint8_t* data = chunks.Find("data", dataLen);
    if (dataLen == 0) throw EInvalidWaveFile();
    if (tag == 1) {
        if (dataLen < blockAlign) throw EInvalidWaveFile();
        format = TWaveFormat{1, channels, rate, rate * blockAlign, blockAlign, bits};
        return MakePcmSound(channels, static_cast<int>(rate), bits, data, static_cast<int64_t>(dataLen));
    }
    if (dataLen < blockAlign) throw EInvalidWaveFile();
    // The decoder has only the seven standard predictors.
    for (size_t b = 0; b + blockAlign <= dataLen; b += blockAlign)
        for (int c = 0; c < channels; ++c)
            if (data[b + static_cast<size_t>(c)] >= 7) throw EInvalidWaveFile();
    std::vector<uint8_t> pcm;
    try {
        pcm = DecodeMsAdpcm(channels, static_cast<int>(rate), blockAlign, data, dataLen);
    } catch (const EOutOfMemory&) {
        // Running out of memory keeps its own type; other decoder errors become the codec error
        // below.
        throw;
    } catch (const EVornError&) {
        throw EAcmError(ACMERR_NOTPOSSIBLE);
    }
    if (pcm.empty()) throw EInvalidWaveFile();
    uint16_t align = static_cast<uint16_t>(channels * 2);
    // Describes the decoded data, not the file: 16 bits a sample, so 4 bytes a block in stereo.
    format = TWaveFormat{1, channels, rate, rate * align, align, 16};
    return MakePcmSound(channels, static_cast<int>(rate), 16, pcm.data(), static_cast<int64_t>(pcm.size()));
}

TWaveBuffer::TWaveBuffer(TWavePlayer* owner) : owner_(owner) {}
TWaveBuffer::~TWaveBuffer() = default;

// Calls f for one voice, or for all four when index is negative.
template <class F> void TWaveBuffer::ForEach(int index, F f) {
    for (int i = 0; i < 4; ++i)
        if (index < 0 || index == i) f(static_cast<size_t>(i));
}

void TWaveBuffer::LoadFromFile(const std::string& fileName) {
    // The old sound goes first, so a file that cannot be read or parsed leaves no voices and no
    // file name.
    Release();
    TMemoryStream file;
    file.LoadFromFile(fileName);
    TWaveFormat format;
    auto sound = ReadWaveFile(file.Memory(), file.Bytes().size(), format);
    // Four voices on one shared sound let up to four plays overlap without copying the samples.
    for (auto& b : buffers_) b = std::make_unique<TStaticVoice>(sound);
    sound_ = std::move(sound);
    format_ = format;
    // Must be set before SetTempo below, which derives the playing frequency from it.
    samplesPerSec_ = static_cast<int>(format.samplesPerSec);
    avgBytesPerSec_ = static_cast<int>(format.avgBytesPerSec);
    fileName_ = fileName;
    SetBalance(-1, 50);
    SetVolume(-1, 100);
    SetTempo(-1, 100);
}

void TWaveBuffer::Play(int volume, int tempo, int balance, bool loop) {
    if (!Loaded()) return;
    // Voices are taken in turn, so a fifth play cuts off the first if that is still sounding.
    int k = nextBuffer_;
    size_t i = static_cast<size_t>(k);
    // Reset before SetVolume, which calls Update and would otherwise apply the level of an earlier
    // fade.
    fade_[i] = TAudioFade{};
    SetVolume(k, volume);
    SetTempo(k, tempo);
    SetBalance(k, balance);
    buffers_[i]->Stop();
    buffers_[i]->SetPosition(0);
    buffers_[i]->Play(loop);
    nextBuffer_ = (k + 1) % 4;
}

void TWaveBuffer::Stop() {
    // Release also comes here when nothing is loaded, hence the null check.
    for (auto& b : buffers_)
        if (b) b->Stop();
    // A fade must not carry over to whatever plays next.
    for (auto& f : fade_) f.Clear();
}

void TWaveBuffer::Release() {
    Stop();
    for (auto& b : buffers_) b.reset();
    sound_.reset();
    fileName_.clear();
}

void TWaveBuffer::SetVolume(int index, int volume) {
    volume = std::clamp(volume, 0, 100);
    ForEach(index, [&](size_t i) { volume_[i] = volume; });
    Update();
}

void TWaveBuffer::SetTempo(int index, int tempo) {
    tempo = std::clamp(tempo, 1, 10000);
    // Tempo is a percentage of the file's rate: 200 plays 22050 Hz at 44100. The result is held to
    // 100..100000, so 44100 Hz at 400 gives 100000, not 176400.
    int64_t hz = std::clamp<int64_t>(static_cast<int64_t>(tempo) * samplesPerSec_ / 100, 100, 100000);
    ForEach(index, [&](size_t i) {
        tempo_[i] = tempo;
        if (buffers_[i]) buffers_[i]->SetFrequency(static_cast<int>(hz));
    });
}

void TWaveBuffer::SetBalance(int index, int balance) {
    balance = std::clamp(balance, 0, 100);
    ForEach(index, [&](size_t i) {
        balance_[i] = balance;
        // Balance 0 gives -3000, 50 the centre at 0, and 100 gives 3000.
        if (buffers_[i]) buffers_[i]->SetPan(balance * 60 - 3000);
    });
}

void TWaveBuffer::FadeIn(int milliseconds) {
    // The first voice's flag speaks for all four; while it is set, a repeated call does not
    // restart the fade.
    if (fade_[0].fadeIn) return;
    uint32_t now = AudioNow();
    for (auto& f : fade_) f.In(milliseconds, now);
    Update();
}

void TWaveBuffer::FadeOut(int milliseconds) {
    if (fade_[0].fadeOut) return;
    uint32_t now = AudioNow();
    for (auto& f : fade_) f.Out(milliseconds, now, 100);
    Update();
}

bool TWaveBuffer::IsPlaying() const {
    for (auto& b : buffers_)
        if (b && b->IsPlaying()) return true;
    return false;
}

// Takes the first playing voice in index order. Dividing by the bytes per second gives seconds:
// byte 352800 at 176400 a second is 2.0.
double TWaveBuffer::Position() const {
    for (auto& b : buffers_)
        if (b && b->IsPlaying())
            return avgBytesPerSec_ > 0 ? static_cast<double>(b->Position()) / avgBytesPerSec_ : 0.0;
    return 0.0;
}

void TWaveBuffer::Update() {
    uint32_t now = AudioNow();
    for (size_t i = 0; i < 4; ++i) {
        if (!buffers_[i]) continue;
        // Advanced before the level is read, so the voice gets the level for this moment.
        fade_[i].Advance(now);
        buffers_[i]->SetVolume(WaveAttenuation(volume_[i], fade_[i].level));
    }
}

TWavePlayer::TWavePlayer() {
    if (!AudioDeviceOpen()) throw EDirectSoundError(E_FAIL, "Unable to use DirectSound");
    music_ = std::make_unique<TWaveBuffer>(this);
    // Started last, because Poll uses music_ without a null check.
    timer_ = AudioAddMainTimer(50, [this] { Poll(); });
}

TWavePlayer::~TWavePlayer() {
    // Removed first, so that no Poll can run on buffers already destroyed.
    AudioRemoveMainTimer(timer_);
    music_.reset();
    slots_.clear();
}

// Shrinking destroys buffers from the end, and references GetSlot gave out for them become
// invalid. Growing keeps the existing buffers and adds empty ones; a negative count acts as 0.
void TWavePlayer::SetSlotCount(int count) {
    count = std::max(count, 0);
    while (static_cast<int>(slots_.size()) > count) slots_.pop_back();
    while (static_cast<int>(slots_.size()) < count) slots_.push_back(std::make_unique<TWaveBuffer>(this));
}

TWaveBuffer& TWavePlayer::GetSlot(int index) {
    if (index < 0 || index >= SlotCount()) throw EListError(index);
    return *slots_[static_cast<size_t>(index)];
}

void TWavePlayer::Poll() {
    music_->Update();
    for (auto& slot : slots_) slot->Update();
}
