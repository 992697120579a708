/*
 * Decodes sound through FFmpeg in two ways. DecodeMsAdpcm turns a block of memory into 16-bit PCM
 * bytes in one call. TAudioFileSource streams a file: its constructor opens the container, the
 * decoder and a resampler to stereo float at the mixer's rate, and Read then copies from a store
 * that Refill tops up by passing packets to the decoder and frames through Convert. Failures while
 * opening are thrown as exceptions, while a failed file read later on ends the sound. All state
 * lies in TImpl without a lock, so calls on one source must not overlap.
 */
#include "VORN_RT/platform/Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "VORN_RT/platform/core/Errors.h"

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct TCodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct TPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Planar frames keep one array per channel, others interleave them in data[0]; either way the
// output is interleaved, low byte first, whatever the machine's byte order.
void AppendFrame(const AVFrame* frame, int channels, std::vector<uint8_t>& out) {
    size_t base = out.size();
    size_t n = static_cast<size_t>(frame->nb_samples) * channels;
    out.resize(base + 2 * n);
    uint8_t* dst = out.data() + base;
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            int16_t v;
            if (frame->format == AV_SAMPLE_FMT_S16P)
                v = reinterpret_cast<const int16_t*>(frame->extended_data[c])[i];
            else
                v = reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c];
            auto u = static_cast<uint16_t>(v);
            *dst++ = static_cast<uint8_t>(u & 0xFF);
            *dst++ = static_cast<uint8_t>(u >> 8);
        }
    }
}

// FFmpeg's own log would only repeat what the exceptions say.
void Quiet() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

}  // namespace

std::vector<uint8_t> DecodeMsAdpcm(int channels, int rate, int blockAlign, const uint8_t* data,
                                   size_t count) {
    Quiet();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
    if (!codec) throw EVornError("No MS ADPCM decoder");
    std::unique_ptr<AVCodecContext, TCodecFree> ctx(avcodec_alloc_context3(codec));
    if (!ctx) throw EOutOfMemory();
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_rate = rate;
    ctx->block_align = blockAlign;
    int rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) throw EVornError("MS ADPCM decoder: " + AvError(rc));
    std::unique_ptr<AVPacket, TPacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, TFrameFree> frame(av_frame_alloc());
    if (!packet || !frame) throw EOutOfMemory();
    std::vector<uint8_t> out;
    // Decoders may read past the end of a packet, so each block is copied into a buffer with
    // FFmpeg's padding behind it.
    std::vector<uint8_t> block(static_cast<size_t>(blockAlign) + AV_INPUT_BUFFER_PADDING_SIZE);
    // Only whole blocks are decoded: 1000 bytes at a blockAlign of 256 give 3 blocks, and the last
    // 232 bytes are left out. The caller must pass a blockAlign above 0, as it divides here.
    size_t blocks = count / static_cast<size_t>(blockAlign);
    for (size_t b = 0; b < blocks; ++b) {
        std::memcpy(block.data(), data + b * blockAlign, static_cast<size_t>(blockAlign));
        packet->data = block.data();
        packet->size = blockAlign;
        rc = avcodec_send_packet(ctx.get(), packet.get());
        if (rc < 0) throw EVornError("MS ADPCM decoder: " + AvError(rc));
        while ((rc = avcodec_receive_frame(ctx.get(), frame.get())) == 0) {
            AppendFrame(frame.get(), channels, out);
            av_frame_unref(frame.get());
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            throw EVornError("MS ADPCM decoder: " + AvError(rc));
    }
    return out;
}

struct TAudioFileSource::TImpl {
    AVFormatContext* format = nullptr;
    std::unique_ptr<AVCodecContext, TCodecFree> codec;
    SwrContext* swr = nullptr;
    std::unique_ptr<AVPacket, TPacketFree> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, TFrameFree> frame{av_frame_alloc()};
    int stream = -1;
    std::vector<float> ready;  // converted frames not yet read, stereo
    size_t readyPos = 0;
    bool eof = false;

    // Runs when the constructor throws half way too, since impl_ is complete by then; both calls
    // accept a pointer that is still null.
    ~TImpl() {
        swr_free(&swr);
        avformat_close_input(&format);
    }

    void Convert(const AVFrame* f) {
        // An upper bound that counts what the resampler still holds; the vector is cut to the
        // frames really delivered below.
        int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
        if (room <= 0) return;
        // Unread floats move to the front, so 100 left over and 50 new frames make 200 floats.
        size_t keep = ready.size() - readyPos;
        std::vector<float> next(keep + 2 * static_cast<size_t>(room));
        std::copy(ready.begin() + static_cast<std::ptrdiff_t>(readyPos), ready.end(), next.begin());
        uint8_t* outp = reinterpret_cast<uint8_t*>(next.data() + keep);
        int got = swr_convert(swr, &outp, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                              f ? f->nb_samples : 0);
        if (got < 0) got = 0;
        next.resize(keep + 2 * static_cast<size_t>(got));
        ready.swap(next);
        readyPos = 0;
    }

    // Decodes until some converted frames are ready; false at the end.
    bool Refill() {
        // Each pass tries the decoder first and reads a packet only when it has no frame to give,
        // then tries again.
        while (readyPos >= ready.size()) {
            if (eof) return false;
            int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == 0) {
                Convert(frame.get());
                av_frame_unref(frame.get());
                continue;
            }
            if (rc == AVERROR_EOF) {
                Convert(nullptr);  // what the resampler still holds
                eof = true;
                continue;
            }
            rc = av_read_frame(format, packet.get());
            if (rc < 0) {
                // A null packet starts draining: the decoder hands out its delayed frames and then
                // reports AVERROR_EOF, which sets eof above.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(codec.get(), packet.get());
            // Packets of other streams are dropped here too; each holds a reference that would
            // otherwise leak.
            av_packet_unref(packet.get());
        }
        return true;
    }
};

TAudioFileSource::TAudioFileSource(const std::string& fileName) : impl_(std::make_unique<TImpl>()) {
    TImpl& m = *impl_;
    if (!m.packet || !m.frame) throw EOutOfMemory();
    Quiet();
    int rc = avformat_open_input(&m.format, fileName.c_str(), nullptr, nullptr);
    if (rc < 0) throw EVornError(fileName + ": " + AvError(rc));
    rc = avformat_find_stream_info(m.format, nullptr);
    if (rc < 0) throw EVornError(fileName + ": " + AvError(rc));
    const AVCodec* codec = nullptr;
    m.stream = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m.stream < 0 || !codec) throw EVornError(fileName + ": no sound track");
    m.codec.reset(avcodec_alloc_context3(codec));
    if (!m.codec) throw EOutOfMemory();
    avcodec_parameters_to_context(m.codec.get(), m.format->streams[m.stream]->codecpar);
    rc = avcodec_open2(m.codec.get(), codec, nullptr);
    if (rc < 0) throw EVornError(fileName + ": " + AvError(rc));
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    rc = swr_alloc_set_opts2(&m.swr, &stereo, AV_SAMPLE_FMT_FLT, kMixerRate, &m.codec->ch_layout,
                             m.codec->sample_fmt, m.codec->sample_rate, 0, nullptr);
    if (rc < 0 || swr_init(m.swr) < 0) throw EVornError(fileName + ": sound format not supported");
}

TAudioFileSource::~TAudioFileSource() = default;

// Returns fewer frames than asked only at the end of the sound. With 600 ready and 1000 wanted, it
// copies 600, refills and takes the other 400 from what comes.
int TAudioFileSource::Read(float* stereo, int frames) {
    TImpl& m = *impl_;
    int done = 0;
    while (done < frames && m.Refill()) {
        size_t avail = (m.ready.size() - m.readyPos) / 2;
        size_t take = std::min(avail, static_cast<size_t>(frames - done));
        std::copy_n(m.ready.begin() + static_cast<std::ptrdiff_t>(m.readyPos), 2 * take, stereo + 2 * done);
        m.readyPos += 2 * take;
        done += static_cast<int>(take);
    }
    return done;
}

void TAudioFileSource::Rewind() {
    TImpl& m = *impl_;
    av_seek_frame(m.format, m.stream, 0, AVSEEK_FLAG_BACKWARD);
    // A drained decoder gives nothing more until it is flushed, and swr_init below drops what the
    // resampler held, so no old sound precedes the start.
    avcodec_flush_buffers(m.codec.get());
    swr_init(m.swr);
    m.ready.clear();
    m.readyPos = 0;
    m.eof = false;
}

double TAudioFileSource::Duration() const {
    const AVFormatContext* f = impl_->format;
    // The container counts in microseconds, so 2500000 gives 2.5 seconds; an unknown length is
    // negative and reads as 0.
    return f->duration > 0 ? static_cast<double>(f->duration) / AV_TIME_BASE : 0.0;
}
