// Mixer cost: sixteen sounds and the synthesiser's MIDI music rendered into
// the output, reported as seconds of audio per second of work (the ratio of
// real time); MS ADPCM decoding beside a plain reference decoder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "VORN_RT/platform/Decoder.h"
#include "VORN_RT/platform/MidiOut.h"
#include "VORN_RT/platform/Mixer.h"

namespace {

// Benchmarks run on the headless back end: no device renders beside them.
const bool kHeadless = [] { return setenv("VORN_PLATFORM", "headless", 0) == 0; }();

// The sound holds interleaved 16-bit samples, low byte first, with the same value in every
// channel. The frame count is truncated to a whole number: 22050 Hz for 1.0 s gives 22050 frames,
// or 88200 bytes in stereo.
std::shared_ptr<const TPcmSound> Tone(int channels, int rate, double seconds, double hz) {
    int frames = static_cast<int>(rate * seconds);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The sine goes through int16_t first because converting a negative double straight to
            // an unsigned type is undefined. A sample of -2 becomes 0xFFFE and is stored as FE,
            // FF.
            auto v = static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate)));
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    return MakePcmSound(channels, rate, 16, bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Whatever is to be heard must already be playing when this is called. Each iteration renders
// whole blocks of 1024 frames until kMixerRate is reached, so it may run up to 1023 frames past
// one second.
void RenderSecond(benchmark::State& state) {
    benchmark::DoNotOptimize(kHeadless);
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        for (int done = 0; done < kMixerRate; done += 1024) MixerRender(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // items = seconds of audio, so items per second reads as the ratio of real time.
    state.SetItemsProcessed(state.iterations());
}

void BM_MixSixteenSounds(benchmark::State& state) {
    // The voices are not passed to RenderSecond, so this vector has to keep them alive until it
    // returns.
    std::vector<std::unique_ptr<TStaticVoice>> voices;
    for (int i = 0; i < 16; ++i) {
        auto voice = std::make_unique<TStaticVoice>(Tone(1 + i % 2, 22050, 1.0, 200 + 50 * i));
        // The rates run from 20000 to 24500 in steps of 300 and never hit the tones' own 22050.
        // Volumes cycle through 0, -300, -600 and -900, and pans spread evenly from -3000 to 3000.
        voice->SetFrequency(20000 + 300 * i);
        voice->SetVolume(-300 * (i % 4));
        voice->SetPan(-3000 + 400 * i);
        voice->Play(true);
        voices.push_back(std::move(voice));
    }
    RenderSecond(state);
}
BENCHMARK(BM_MixSixteenSounds)->Unit(benchmark::kMillisecond);

void BM_MixSixteenSoundsAndMidi(benchmark::State& state) {
    std::unique_ptr<TMidiOut> midi;
    // A failed open ends the run with an error before a voice is made, so no figure without music
    // is reported.
    try {
        midi = OpenMidiOut();
    } catch (...) {
        state.SkipWithError("no MIDI synthesiser");
        return;
    }
    // A held eight-note chord on four channels keeps the synthesiser busy.
    for (uint32_t ch = 0; ch < 4; ++ch) {
        // Program change, with the status in the low byte and the program above it: channel 2
        // sends 0x10C2, program 16.
        midi->ShortMessage(0xC0 | ch | (ch * 8) << 8);
        // Note on at velocity 90. The first message is 0x5A3090, note 48 on channel 0. No note off
        // follows, which is what holds the chord.
        for (uint32_t n = 0; n < 8; ++n) midi->ShortMessage(0x90 | ch | (48 + 3 * n + ch) << 8 | 90u << 16);
    }
    std::vector<std::unique_ptr<TStaticVoice>> voices;
    for (int i = 0; i < 16; ++i) {
        voices.push_back(std::make_unique<TStaticVoice>(Tone(1, 22050, 1.0, 300 + 40 * i)));
        voices.back()->Play(true);
    }
    RenderSecond(state);
}
BENCHMARK(BM_MixSixteenSoundsAndMidi)->Unit(benchmark::kMillisecond);

// The published MS ADPCM algorithm, written plainly, as the reference.
const int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Weights of the last sample and the one before it, in 256ths, paired by index. Pair 0 repeats the
// last sample; pair 1 continues the line through both (2 * s1 - s2).
const int kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
const int kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};

// Each block decodes on its own from a 7-byte header, and an incomplete block at the end is
// ignored. A 512-byte block gives 2 + 505 * 2 = 1012 samples.
std::vector<int16_t> ReferenceDecodeMono(const std::vector<uint8_t>& data, int blockAlign) {
    std::vector<int16_t> out;
    for (size_t b = 0; b + blockAlign <= data.size(); b += blockAlign) {
        const uint8_t* p = &data[b];
        int pred = p[0] % 7;
        int delta = static_cast<int16_t>(p[1] | p[2] << 8);
        int s1 = static_cast<int16_t>(p[3] | p[4] << 8);
        int s2 = static_cast<int16_t>(p[5] | p[6] << 8);
        // s2 is the older of the two header samples, so it goes out first.
        out.push_back(static_cast<int16_t>(s2));
        out.push_back(static_cast<int16_t>(s1));
        for (int i = 7; i < blockAlign; ++i)
            for (int nib : {p[i] >> 4, p[i] & 15}) {
                int signedNib = nib >= 8 ? nib - 16 : nib;
                // With predictor 0, s1 = 1000 and delta 16, nibble 7 gives 1000 + 7 * 16 = 1112,
                // and nibble 15 counts as -1 and gives 984.
                int predicted = (s1 * kCoef1[pred] + s2 * kCoef2[pred]) / 256 + signedNib * delta;
                predicted = std::max(-32768, std::min(32767, predicted));
                out.push_back(static_cast<int16_t>(predicted));
                s2 = s1;
                s1 = predicted;
                // The table is indexed by the raw nibble, not the signed one. From delta 16,
                // nibble 7 raises it to 614 * 16 / 256 = 38; nibble 15 would give 14, so the floor
                // holds it at 16.
                delta = std::max(16, kAdapt[nib] * delta / 256);
            }
    }
    return out;
}

// The fixed seed makes every call with the same sizes return the same bytes, so both decoders work
// on identical input.
std::vector<uint8_t> AdpcmBlocks(int blocks, int blockAlign) {
    std::vector<uint8_t> data(static_cast<size_t>(blocks) * blockAlign);
    uint32_t seed = 12345;
    for (size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<uint8_t>(seed >> 16);
    }
    // Random headers are partly overwritten: the predictor cycles through 0 to 6, which keeps it
    // inside the coefficient tables, and delta starts at 16. The two starting samples stay random.
    for (int b = 0; b < blocks; ++b) {
        uint8_t* p = &data[static_cast<size_t>(b) * blockAlign];
        p[0] = static_cast<uint8_t>(b % 7);
        p[1] = 16, p[2] = 0;
    }
    return data;
}

void BM_MsAdpcmDecode(benchmark::State& state) {
    auto data = AdpcmBlocks(430, 512);  // about 10 s at 22050 Hz mono
    for (auto _ : state) benchmark::DoNotOptimize(DecodeMsAdpcm(1, 22050, 512, data.data(), data.size()));
    // Counts the compressed input, not the samples produced; the reference counts the same way, so
    // the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MsAdpcmDecode)->Unit(benchmark::kMicrosecond);

void BM_MsAdpcmDecodeReference(benchmark::State& state) {
    auto data = AdpcmBlocks(430, 512);
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceDecodeMono(data, 512));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MsAdpcmDecodeReference)->Unit(benchmark::kMicrosecond);

}  // namespace
