/*
 * Decodes a video file with FFmpeg and hands out pictures when a clock reaches their timestamps.
 * Opening sets up the decoders and converters; ReadSome then takes one packet at a time and passes
 * it to DrainVideo, which queues pictures with their times, or to DrainAudio, which converts
 * samples and queues them on the audio stream. Advance drives it all: it moves the clock, pulls
 * packets until the next picture lies in the future, presents the latest due one and reads ahead
 * for the sound. Playback ends once the file is drained and the clock has reached the last
 * picture's end.
 */
#include "platform/video/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"

namespace nb {
namespace {

// Larger pictures are not a logo video; refusing them bounds what a hostile file can allocate.
constexpr int kMaxSide = 4096;
// Decoded frames kept ahead of the clock, and sound queued ahead of the mixer.
constexpr std::size_t kMaxPending = 8;
constexpr double kSoundAhead = 0.4;

// FFmpeg's close and free calls take the address of a pointer and null it. Here that is the
// by-value parameter, so only the local copy is nulled while unique_ptr gives up its own.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

std::string ErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

// Everything that belongs to one opened file. VideoPlayer::Open replaces the whole object, so no
// clock, queue or decoder state carries over from the previous video.
struct VideoPlayer::Impl {
    struct Pending {
        FramePtr frame;
        double time;
        std::int64_t index;
    };

    VideoPlayerDesc desc;
    std::string name;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFree> video;
    std::unique_ptr<AVCodecContext, CodecFree> audio;
    std::unique_ptr<AVPacket, PacketFree> packet;
    std::unique_ptr<SwsContext, SwsFree> scaler;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    int videoIndex = -1;
    int audioIndex = -1;
    double timeBase = 0;
    // Timestamp of the stream's beginning, in timeBase units; subtracted so that playback starts
    // at 0 even when the file's timestamps do not.
    std::int64_t startPts = 0;
    double frameStep = 1.0 / 30.0;
    double duration = 0;
    // End of the latest picture decoded so far, in seconds; it grows during decoding and is final
    // only once demuxDone is set.
    double endTime = 0;
    double clock = 0;
    // Decoded pictures not yet due, in the order the decoder gave them; Advance takes them from
    // the front.
    std::deque<Pending> pending;
    std::int64_t decoded = 0;
    AudioStream sound;
    int soundChannels = 0;
    std::vector<std::int16_t> pcm;
    VideoFrame current;
    bool demuxDone = false;
    // True until a file opens, so a player that was never opened counts as ended and Advance does
    // nothing.
    bool finished = true;
    bool cancelled = false;
    bool soundStarted = false;
    bool warnedDecode = false;

    bool Open(const std::filesystem::path& file);
    bool OpenAudio();
    /// Reads and decodes one more packet; false once the file has nothing more to give.
    bool ReadSome();
    void DrainVideo();
    void DrainAudio();
    void Present(Pending& p);
    // Logs only the first decoding problem of a file, since a damaged stream can fail on packet
    // after packet.
    void WarnDecode(int code) {
        if (warnedDecode) return;
        warnedDecode = true;
        LogLoadError(
            {name, "", "", fmt::format("video has damaged data ({}); playing what decodes", ErrorText(code))},
            LogLevel::Warning);
    }
};

bool VideoPlayer::Impl::Open(const std::filesystem::path& file) {
    name = file.string();
    AVFormatContext* raw = nullptr;
    if (int e = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); e < 0) {
        LogLoadError({name, "", "", "cannot open the video: " + ErrorText(e)}, LogLevel::Warning);
        return false;
    }
    format.reset(raw);
    if (int e = avformat_find_stream_info(format.get(), nullptr); e < 0) {
        LogLoadError({name, "", "", "cannot read the video: " + ErrorText(e)}, LogLevel::Warning);
        return false;
    }
    const AVCodec* codec = nullptr;
    videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (videoIndex < 0 || !codec) {
        LogLoadError({name, "", "", "video has no playable picture"}, LogLevel::Warning);
        return false;
    }
    AVStream* stream = format->streams[videoIndex];
    video.reset(avcodec_alloc_context3(codec));
    if (!video || avcodec_parameters_to_context(video.get(), stream->codecpar) < 0 ||
        avcodec_open2(video.get(), codec, nullptr) < 0) {
        LogLoadError({name, "", "", "cannot decode the video's pictures"}, LogLevel::Warning);
        return false;
    }
    // Checked before the scaler and the RGBA buffer are sized from these numbers.
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxSide || video->height > kMaxSide) {
        LogLoadError(
            {name, "", "",
             fmt::format("video is {}x{}, outside 1..{} a side", video->width, video->height, kMaxSide)},
            LogLevel::Warning);
        return false;
    }
    timeBase = av_q2d(stream->time_base);
    startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Seconds per picture, 0.04 at 25/1. Without a usable rate the default of 1/30 stays, which
    // also keeps the division away from zero.
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        frameStep = 1.0 / av_q2d(stream->avg_frame_rate);
    // The container counts in AV_TIME_BASE units, a millionth of a second: 2500000 gives 2.5
    // seconds.
    if (format->duration > 0) duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    current.width = video->width;
    current.height = video->height;
    // A damaged stream can leave the picture format unknown; the scaler asserts on that.
    if (video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(video->pix_fmt)) {
        LogLoadError({name, "", "", "the video's picture format cannot be shown"}, LogLevel::Warning);
        return false;
    }
    // Headless playback leaves the scaler null, and Present takes that as the sign to skip the
    // conversion.
    if (!desc.headless) {
        scaler.reset(sws_getContext(video->width, video->height, video->pix_fmt, video->width, video->height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) {
            LogLoadError({name, "", "", "cannot convert the video's pictures to RGBA"}, LogLevel::Warning);
            return false;
        }
    }
    packet.reset(av_packet_alloc());
    if (desc.audio && !OpenAudio())
        LogLoadError({name, "", "", "the video's sound cannot be played; it runs silent"}, LogLevel::Warning);
    return packet != nullptr;
}

// Returns true both when sound is ready and when the file has none; false means a sound track
// exists but could not be set up. A null audio decoder afterwards makes ReadSome and Advance
// ignore sound.
bool VideoPlayer::Impl::OpenAudio() {
    const AVCodec* codec = nullptr;
    audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, &codec, 0);
    if (audioIndex < 0) return true;  // a silent video is fine
    audio.reset(avcodec_alloc_context3(codec));
    if (!codec || !audio ||
        avcodec_parameters_to_context(audio.get(), format->streams[audioIndex]->codecpar) < 0 ||
        avcodec_open2(audio.get(), codec, nullptr) < 0) {
        audio.reset();
        audioIndex = -1;
        return false;
    }
    // More than two channels are mixed down to stereo, while mono stays mono: 6 becomes 2 and 1
    // stays 1. The sample rate is kept.
    soundChannels = std::min(audio->ch_layout.nb_channels, 2);
    AVChannelLayout out;
    av_channel_layout_default(&out, soundChannels);
    SwrContext* swr = nullptr;
    if (soundChannels < 1 ||
        swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, audio->sample_rate, &audio->ch_layout,
                            audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        swr_free(&swr);
        audio.reset();
        audioIndex = -1;
        return false;
    }
    resampler.reset(swr);
    sound = desc.audio->CreateStream(soundChannels, audio->sample_rate);
    return true;
}

bool VideoPlayer::Impl::ReadSome() {
    if (demuxDone) return false;
    const int e = av_read_frame(format.get(), packet.get());
    if (e < 0) {
        // End of file (or a read error, which ends it too): flush what the decoders hold.
        if (e != AVERROR_EOF) WarnDecode(e);
        demuxDone = true;
        // A null packet tells the decoder that no more input follows, so it releases the pictures
        // it was holding back for reordering.
        avcodec_send_packet(video.get(), nullptr);
        DrainVideo();
        if (audio) {
            avcodec_send_packet(audio.get(), nullptr);
            DrainAudio();
        }
        // After the flush the answer depends on whether pictures are waiting: Advance must still
        // show those, but has to stop asking when there are none.
        return !pending.empty();
    }
    if (packet->stream_index == videoIndex) {
        if (int s = avcodec_send_packet(video.get(), packet.get()); s < 0 && s != AVERROR(EAGAIN))
            WarnDecode(s);
        DrainVideo();
    } else if (audio && packet->stream_index == audioIndex) {
        if (int s = avcodec_send_packet(audio.get(), packet.get()); s < 0 && s != AVERROR(EAGAIN))
            WarnDecode(s);
        DrainAudio();
    }
    // The one packet object is reused for every read, so its data must be released before the next
    // av_read_frame.
    av_packet_unref(packet.get());
    return true;
}

// Takes every picture the decoder has ready. Each needs its own AVFrame because the queue keeps it
// until it is due; a negative result, whether more input is needed or the stream has ended, stops
// the loop.
void VideoPlayer::Impl::DrainVideo() {
    for (;;) {
        FramePtr frame(av_frame_alloc());
        if (!frame || avcodec_receive_frame(video.get(), frame.get()) < 0) return;
        // With a time base of 1/12800 and a start of 1024, a timestamp of 1536 gives 512 / 12800 =
        // 0.04 seconds. A picture without a timestamp is placed by its count times frameStep.
        const std::int64_t pts = frame->best_effort_timestamp;
        const double t = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - startPts) * timeBase
                                               : static_cast<double>(decoded) * frameStep;
        endTime = std::max(endTime, t + frameStep);
        // A picture stamped before the stream's start is moved to 0 and so is due at once. The
        // count before the increment becomes its index, making the first picture 0.
        pending.push_back({std::move(frame), std::max(t, 0.0), decoded++});
    }
}

void VideoPlayer::Impl::DrainAudio() {
    FramePtr frame(av_frame_alloc());
    while (frame && avcodec_receive_frame(audio.get(), frame.get()) >= 0) {
        // An upper bound per channel, covering samples the resampler still holds. The buffer is
        // sized for it, but only the count actually converted is queued.
        const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
        if (room <= 0) continue;
        pcm.resize(static_cast<std::size_t>(room * soundChannels));
        auto* out = reinterpret_cast<std::uint8_t*>(pcm.data());
        const int got =
            swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                        frame->nb_samples);
        if (got > 0)
            sound.Queue(
                std::span<const std::int16_t>(pcm.data(), static_cast<std::size_t>(got * soundChannels)));
        av_frame_unref(frame.get());
    }
}

// Makes a queued picture the current one, then calls onFrame synchronously, so the callback runs
// inside Advance.
void VideoPlayer::Impl::Present(Pending& p) {
    current.time = p.time;
    current.index = p.index;
    if (scaler) {
        current.rgba.resize(static_cast<std::size_t>(current.width) *
                            static_cast<std::size_t>(current.height) * 4);
        // RGBA is one packed plane, so only the first pointer and stride are used; rows follow
        // each other without padding.
        std::uint8_t* dst[4] = {current.rgba.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {current.width * 4, 0, 0, 0};
        sws_scale(scaler.get(), p.frame->data, p.frame->linesize, 0, current.height, dst, dstStride);
    }
    if (desc.onFrame) desc.onFrame(current);
}

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) {}
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::Open(const std::filesystem::path& file, VideoPlayerDesc desc) {
    impl_ = std::make_unique<Impl>();
    impl_->desc = std::move(desc);
    // A failed open leaves the description in place but drops decoders, name and size, so width()
    // and height() return to 0.
    impl_->finished = !impl_->Open(file);
    if (impl_->finished) {
        // Nothing of a half-opened file is kept.
        auto keep = std::move(impl_->desc);
        impl_ = std::make_unique<Impl>();
        impl_->desc = std::move(keep);
    }
    return !impl_->finished;
}

void VideoPlayer::Advance(double seconds) {
    Impl& p = *impl_;
    if (p.finished) return;
    // Sound starts with the first Advance rather than in Open, so it does not run while the clock
    // still stands at 0.
    if (!p.soundStarted) {
        p.sound.Play();
        p.soundStarted = true;
    }
    // Negative steps count as 0, so the clock never runs backwards.
    p.clock += std::max(seconds, 0.0);
    std::optional<Impl::Pending> due;
    // Each due picture replaces the one before. With pictures at 0.00, 0.04 and 0.08 and the clock
    // at 0.05, the first is dropped, the second is presented and the third stays queued.
    for (;;) {
        if (p.pending.empty()) {
            if (!p.ReadSome()) break;
            continue;
        }
        if (p.pending.front().time > p.clock) break;
        due = std::move(p.pending.front());
        p.pending.pop_front();
    }
    if (due) p.Present(*due);
    // Keep the sound a little ahead of the mixer; pictures decoded meanwhile wait their turn.
    while (p.audio && !p.demuxDone && p.pending.size() < kMaxPending &&
           p.sound.queuedSeconds() < kSoundAhead) {
        // The limits are tested before each read, so a packet that yields several pictures can
        // take the queue past kMaxPending.
        p.ReadSome();
    }
    // The last picture keeps its full step: shown at 1.96 with a step of 0.04, it holds playback
    // open until 2.0.
    if (p.demuxDone && p.pending.empty() && p.clock >= p.endTime) p.finished = true;
}

void VideoPlayer::Cancel() {
    Impl& p = *impl_;
    p.sound.Stop();
    p.pending.clear();
    // Must come before finished is set: a video that had already ended does not count as
    // cancelled.
    if (!p.finished) p.cancelled = true;
    p.finished = true;
}

bool VideoPlayer::finished() const {
    return impl_->finished;
}
bool VideoPlayer::cancelled() const {
    return impl_->cancelled;
}
double VideoPlayer::time() const {
    return impl_->clock;
}
double VideoPlayer::duration() const {
    return impl_->duration;
}
int VideoPlayer::width() const {
    return impl_->current.width;
}
int VideoPlayer::height() const {
    return impl_->current.height;
}
const VideoFrame& VideoPlayer::currentFrame() const {
    return impl_->current;
}
std::int64_t VideoPlayer::framesDecoded() const {
    return impl_->decoded;
}

}  // namespace nb
