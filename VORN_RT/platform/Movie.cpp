/*
 * Plays a movie by decoding its video stream against the audio clock while a mixer voice plays its
 * sound. The file is opened twice, once here for the pictures and once by TAudioFileSource for the
 * sound, and either may be absent. After SetTargetSize and Start, the owner calls Update
 * repeatedly: it decodes pictures up to the current time, converts those that are due to RGB565,
 * and holds the first one that is early. Pausing shifts the start time, so pictures and sound go
 * on from where they stopped.
 */
#include "VORN_RT/platform/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "VORN_RT/platform/AudioClock.h"
#include "VORN_RT/platform/Decoder.h"
#include "VORN_RT/platform/Mixer.h"
#include "VORN_RT/platform/core/Errors.h"

struct TMovie::TImpl {
    std::string fileName;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    // Allocated with the object; the TMovie constructor checks both for null before using them.
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
    double timeBase = 0;
    int64_t startPts = 0;  // MPEG streams do not start at 0
    std::unique_ptr<TAudioFileSource> sound;
    std::unique_ptr<TStreamVoice> voice;
    int targetW = 0, targetH = 0;
    std::vector<uint16_t> pixels;
    bool started = false, videoDone = false;
    bool paused = false;
    // Milliseconds of the audio clock; as unsigned values their differences stay right when the
    // clock wraps.
    uint32_t startTime = 0;
    uint32_t pausedAt = 0;
    double duration = 0;
    // When the pictures are over: the stream's own length, or else one
    // picture's time after the last picture.
    double videoEnd = 0;
    double pictureTime = 0;
    // A decoded picture waiting for its time, with its time in seconds.
    bool pending = false;
    double pendingTime = 0;

    ~TImpl() {
        // The voice goes first, since the mixer's thread may be reading from the sound through it.
        // The FFmpeg calls below accept null, so this also cleans up when the constructor throws
        // halfway.
        voice.reset();
        sound.reset();
        sws_freeContext(sws);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // Decodes the next picture into Frame; false at the end of the pictures.
    bool NextPicture() {
        // The decoder is asked first and fed only when it wants more input. At the end of the file
        // a null packet makes it give up its held pictures, after which it reports the end and the
        // loop stops.
        for (;;) {
            int rc = avcodec_receive_frame(codec, frame);
            if (rc == 0) return true;
            if (rc != AVERROR(EAGAIN)) return false;  // the end, or a broken stream
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(codec, nullptr);  // hand over what the decoder still holds
                continue;
            }
            // Packets of other streams are dropped. A packet the decoder rejects is passed over
            // and the next one tried.
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    void Convert() {
        // Without a target size pictures are still decoded and timed, so the movie still reaches
        // its end; just the conversion is left out.
        if (targetW <= 0 || targetH <= 0) return;
        // The scaler is reused while sizes and format stay the same and rebuilt when one changes.
        sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   targetW, targetH, AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) return;
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
        // Bytes per row at two per pixel: a width of 640 gives 1280.
        int stride[1] = {targetW * 2};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    }
};

TMovie::TMovie(const std::string& fileName) : impl_(std::make_unique<TImpl>()) {
    TImpl& m = *impl_;
    m.fileName = fileName;
    if (!m.packet || !m.frame) throw EOutOfMemory();
    if (avformat_open_input(&m.format, fileName.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(m.format, nullptr) < 0)
        throw EVornError("Cannot open the movie " + fileName);
    if (m.format->duration > 0) m.duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
    const AVCodec* codec = nullptr;
    m.stream = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m.stream >= 0 && codec) {
        m.codec = avcodec_alloc_context3(codec);
        if (!m.codec) throw EOutOfMemory();
        avcodec_parameters_to_context(m.codec, m.format->streams[m.stream]->codecpar);
        // A decoder that does not open leaves codec null, and the file is then treated as having
        // no pictures.
        if (avcodec_open2(m.codec, codec, nullptr) < 0) avcodec_free_context(&m.codec);
        m.timeBase = av_q2d(m.format->streams[m.stream]->time_base);
        const AVStream* video = m.format->streams[m.stream];
        int64_t first = video->start_time;
        m.startPts = first == AV_NOPTS_VALUE ? 0 : first;
        if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
            m.videoEnd = static_cast<double>(video->duration) * m.timeBase;
        AVRational rate = av_guess_frame_rate(m.format, m.format->streams[m.stream], nullptr);
        // The inverse of the frame rate: 25 pictures per second give 0.04 seconds each.
        if (rate.num > 0 && rate.den > 0) m.pictureTime = av_q2d(av_inv_q(rate));
    }
    // With no pictures to wait for, Ended depends on the sound alone.
    if (!m.codec) m.videoDone = true;
    try {
        m.sound = std::make_unique<TAudioFileSource>(fileName);
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EVornError&) {
        m.sound.reset();  // a movie without sound plays silently
    }
    if (!m.codec && !m.sound) throw EVornError("The movie " + fileName + " has neither pictures nor sound");
}

TMovie::~TMovie() = default;

bool TMovie::HasVideo() const { return impl_->codec != nullptr; }
bool TMovie::HasSound() const { return impl_->sound != nullptr; }
int TMovie::Width() const { return impl_->codec ? impl_->codec->width : 0; }
int TMovie::Height() const { return impl_->codec ? impl_->codec->height : 0; }
double TMovie::Duration() const { return impl_->duration; }
int TMovie::TargetWidth() const { return impl_->targetW; }
int TMovie::TargetHeight() const { return impl_->targetH; }
const std::vector<uint16_t>& TMovie::Frame() const { return impl_->pixels; }

// A size out of range becomes 0 x 0 with an empty buffer. A valid one starts black until the next
// picture is converted; a picture already waiting is scaled to the new size.
void TMovie::SetTargetSize(int width, int height) {
    TImpl& m = *impl_;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) width = height = 0;
    m.targetW = width;
    m.targetH = height;
    m.pixels.assign(static_cast<size_t>(width) * height, 0);
}

void TMovie::Start() {
    TImpl& m = *impl_;
    m.started = true;
    m.startTime = AudioNow();
    if (m.sound) {
        m.voice = std::make_unique<TStreamVoice>(m.sound.get());
        m.voice->Play();
    }
}

void TMovie::SetPaused(bool paused) {
    TImpl& m = *impl_;
    // A repeated pause must not move pausedAt, or the time already spent paused would count as
    // played.
    if (!m.started || paused == m.paused) return;
    m.paused = paused;
    if (paused) {
        m.pausedAt = AudioNow();
        if (m.voice) m.voice->Stop();
    } else {
        // Started at 1000, paused at 3000 and resumed at 8000, the start moves to 6000 and Elapsed
        // still gives 2 seconds.
        m.startTime += AudioNow() - m.pausedAt;  // the clock skips the pause
        // Play clears the ended flag, so a sound that has run out must not be started again here.
        if (m.voice && !m.voice->Ended()) m.voice->Play();
    }
}

bool TMovie::Paused() const { return impl_->paused; }

double TMovie::Elapsed() const {
    const TImpl& m = *impl_;
    if (!m.started) return 0.0;
    uint32_t now = m.paused ? m.pausedAt : AudioNow();
    // Unsigned subtraction survives the wrap: start 4294967000 and now 200 give 496 ms.
    return static_cast<uint32_t>(now - m.startTime) / 1000.0;
}

bool TMovie::Update() {
    TImpl& m = *impl_;
    if (!m.started || m.paused || m.videoDone) return false;
    double now = Elapsed();
    bool fresh = false;
    for (;;) {
        if (!m.pending) {
            if (!m.NextPicture()) {
                // pendingTime still holds the last picture's time: 3.96 plus 0.04 ends the movie
                // at 4.0 when the stream gave no length.
                m.videoDone = true;
                // The last picture stays up for its own time.
                if (m.videoEnd <= 0) m.videoEnd = m.pendingTime + m.pictureTime;
                break;
            }
            int64_t pts = m.frame->best_effort_timestamp;
            // A picture without a timestamp counts as due at once.
            m.pendingTime = pts == AV_NOPTS_VALUE ? now : static_cast<double>(pts - m.startPts) * m.timeBase;
            m.pending = true;
        }
        // An early picture stays in the frame for a later call. With pictures 0.04 apart, a first
        // call at 0.1 converts those of 0, 0.04 and 0.08 and keeps 0.12 waiting.
        if (m.pendingTime > now) break;
        m.Convert();  // the latest picture that is due wins
        av_frame_unref(m.frame);
        m.pending = false;
        fresh = true;
    }
    return fresh;
}

bool TMovie::Ended() const {
    const TImpl& m = *impl_;
    if (!m.started || m.paused) return false;
    // A movie without sound has no voice and counts as done here.
    bool soundDone = !m.voice || m.voice->Ended() || !m.voice->IsPlaying();
    // Headless, nothing may pull the sound: its length on the clock then counts.
    if (!soundDone && AudioHeadless() && m.duration > 0 && Elapsed() >= m.duration) soundDone = true;
    return m.videoDone && soundDone && Elapsed() >= m.videoEnd;
}
