/*
 * Reads a movie through libav and hands out its decoded content one piece at a time: YV12
 * pictures, and 16-bit stereo sound at 48000 Hz. A caller opens a movie, asks for the next piece
 * until it gets 0 or an error, may rewind to play it again, and closes it. Both decoders are fed
 * from one demuxer through a single packet and frame, so calls on one movie must not overlap.
 * Sound is optional, and a movie without usable sound still opens. The process-wide routing of
 * libav's log messages is set up here too.
 */
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/log.h"
#include "platform/media.h"

// Owns everything it points to; media_movie_close releases it. After a successful open, adec, swr
// and a non-negative as are either all present or all absent, and the other functions rely on
// that.
struct MediaMovie {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* vdec = nullptr;
    AVCodecContext* adec = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int vs = -1, as = -1;
    // eof means the demuxer has no more packets; vdone and adone mean that a decoder has no more
    // output. After opening a silent movie adone is still false, so the end test also looks at
    // adec.
    bool eof = false, vdone = false, adone = false;
};

namespace {
constexpr int kMaxSide = 8192;

AVCodecContext* open_decoder(AVFormatContext* fmt, int stream) {
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c || avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// Converts a stream timestamp to units of 100 ns: 500 in a 1/1000 base becomes 5000000. A missing
// timestamp becomes 0.
int64_t to_100ns(int64_t ts, AVRational tb) {
    if (ts == AV_NOPTS_VALUE) return 0;
    return av_rescale_q(ts, tb, AVRational{1, 10000000});
}
}  // namespace

// libav's own messages (its notes on the streams, such as "Estimating duration from
// bitrate") are not the program's: its errors go to the log at the detail level, the rest
// nowhere. Our own lines name every stream that fails.
void media_libav_log_setup() {
    // The callback is global to the process, so it is installed once even when several threads
    // open media together.
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback([](void* avcl, int level, const char* fmt, va_list ap) {
            // libav's more severe levels have lower numbers, so this drops warnings and everything
            // milder.
            if (level > AV_LOG_ERROR) return;
            char line[512];
            int prefix = 1;
            va_list copy;
            // Formatting uses up a va_list, so it works on a copy and the caller's stays usable.
            va_copy(copy, ap);
            av_log_format_line2(avcl, level, fmt, copy, line, int(sizeof line), &prefix);
            va_end(copy);
            // Adds a newline only where the text lacks one, as when a long message was cut to fit
            // the buffer. The line[0] test keeps the index from going below zero on an empty line.
            plat_log(5, "libav: %s%s", line, line[0] && line[std::strlen(line) - 1] == '\n' ? "" : "\n");
        });
    });
}

// Also called by a failed open, so each member may still be null.
void media_movie_close(MediaMovie* m) {
    if (!m) return;
    av_frame_free(&m->frame);
    av_packet_free(&m->pkt);
    sws_freeContext(m->sws);
    swr_free(&m->swr);
    avcodec_free_context(&m->vdec);
    avcodec_free_context(&m->adec);
    if (m->fmt) avformat_close_input(&m->fmt);
    delete m;
}

MediaMovie* media_movie_open(const char* path) {
    if (!path) return nullptr;
    media_libav_log_setup();
    MediaMovie* m = new MediaMovie;
    auto fail = [&](const char* why) {
        plat_log_failure(path, 3, "media: %s: %s\n", path, why);
        media_movie_close(m);
        return nullptr;
    };
    if (avformat_open_input(&m->fmt, path, nullptr, nullptr) < 0) {
        // A failed avformat_open_input has already freed the context; null keeps media_movie_close
        // from touching it.
        m->fmt = nullptr;
        return fail("cannot open");
    }
    if (avformat_find_stream_info(m->fmt, nullptr) < 0) return fail("no stream information");
    m->vs = av_find_best_stream(m->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m->vs < 0) return fail("no video stream");
    m->vdec = open_decoder(m->fmt, m->vs);
    if (!m->vdec) return fail("no video decoder");
    const int w = m->vdec->width, h = m->vdec->height;
    // At least 2 a side gives the half-size chroma planes a pixel; the upper limit holds a YV12
    // picture to 8192 * 8192 * 3 / 2 = 100663296 bytes.
    if (w < 2 || h < 2 || w > kMaxSide || h > kMaxSide) return fail("bad frame size");
    // Source and target sizes are equal, so this only converts the pixel format and point sampling
    // is enough.
    m->sws = sws_getContext(w, h, m->vdec->pix_fmt, w, h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m->sws) return fail("no colour conversion");
    m->as = av_find_best_stream(m->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m->as >= 0) {
        m->adec = open_decoder(m->fmt, m->as);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (m->adec && m->adec->sample_rate > 0 && m->adec->ch_layout.nb_channels >= 1 &&
            m->adec->ch_layout.nb_channels <= 8) {
            AVChannelLayout in = m->adec->ch_layout;
            // Some streams give only a channel count; the default layout for that count tells the
            // resampler how to mix to stereo.
            if (in.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, in.nb_channels);
            if (swr_alloc_set_opts2(&m->swr, &stereo, AV_SAMPLE_FMT_S16, 48000, &in, m->adec->sample_fmt,
                                    m->adec->sample_rate, 0, nullptr) < 0 ||
                swr_init(m->swr) < 0)
                swr_free(&m->swr);
        }
        // swr doubles as the success flag: it is null if the decoder, the channel and rate checks
        // or the resampler failed.
        if (!m->swr) {
            // A movie whose sound cannot be decoded still plays its pictures.
            plat_log(4, "media: %s: sound not decodable, played silent\n", path);
            // Both are cleared because media_movie_has_sound looks at as, while media_movie_next
            // looks at adec.
            avcodec_free_context(&m->adec);
            m->as = -1;
        }
    }
    m->pkt = av_packet_alloc();
    m->frame = av_frame_alloc();
    if (!m->pkt || !m->frame) return fail("no memory");
    return m;
}

void media_movie_size(const MediaMovie* m, int* w, int* h) {
    if (w) *w = m && m->vdec ? m->vdec->width : 0;
    if (h) *h = m && m->vdec ? m->vdec->height : 0;
}

// Seconds, from libav's microsecond count: 12500000 gives 12.5. An unknown length is reported as
// 0.0.
double media_movie_duration(const MediaMovie* m) {
    if (!m || !m->fmt || m->fmt->duration == AV_NOPTS_VALUE || m->fmt->duration < 0) return 0.0;
    return double(m->fmt->duration) / AV_TIME_BASE;
}

bool media_movie_has_sound(const MediaMovie* m) { return m && m->as >= 0; }

bool media_movie_rewind(MediaMovie* m) {
    if (!m || av_seek_frame(m->fmt, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops frames left from the old position, and also takes a decoder out of the drained state
    // that the null packet at the end put it in; without this it would accept no new packets.
    avcodec_flush_buffers(m->vdec);
    if (m->adec) avcodec_flush_buffers(m->adec);
    m->eof = m->vdone = false;
    m->adone = m->as < 0;
    return true;
}

// Returns 1 with a picture in v, 2 with sound in pcm and its start time in pcm_start, 0 at the end
// and -1 on an error. Each pass asks the decoders for finished output first and reads one more
// packet only when neither has any, so a decoder has room when its packet comes.
int media_movie_next(MediaMovie* m, MediaVideoFrame* v, std::vector<int16_t>* pcm, int64_t* pcm_start) {
    if (!m) return -1;
    for (;;) {
        // Frames already decoded first: video, then sound.
        if (!m->vdone) {
            int r = avcodec_receive_frame(m->vdec, m->frame);
            if (r == 0) {
                const int w = m->vdec->width, h = m->vdec->height;
                if (m->frame->width != w || m->frame->height != h) {
                    av_frame_unref(m->frame);
                    return -1;  // a size change mid-stream is not supported
                }
                v->width = w;
                v->height = h;
                const int64_t ts = m->frame->best_effort_timestamp;
                v->start = to_100ns(ts, m->fmt->streams[m->vs]->time_base);
                // For 640x480, ysz is 307200 and csz 76800, 460800 bytes in all. YV12 stores V
                // before U, so V starts at 307200 and U at 384000, while sws_scale wants its
                // pointers in the order Y, U, V.
                const size_t ysz = size_t(w) * size_t(h), csz = size_t(w / 2) * size_t(h / 2);
                v->yv12.resize(ysz + 2 * csz);
                uint8_t* dst[3] = {v->yv12.data(), v->yv12.data() + ysz + csz, v->yv12.data() + ysz};  // Y, U, V
                int stride[3] = {w, w / 2, w / 2};
                sws_scale(m->sws, m->frame->data, m->frame->linesize, 0, h, dst, stride);
                av_frame_unref(m->frame);
                return 1;
            }
            if (r == AVERROR_EOF) m->vdone = true;
            else if (r != AVERROR(EAGAIN)) return -1;
        }
        if (m->adec && !m->adone) {
            int r = avcodec_receive_frame(m->adec, m->frame);
            if (r == 0) {
                // An upper bound that includes samples the resampler still holds; the buffer is
                // cut to the real count after the conversion.
                int cap = swr_get_out_samples(m->swr, m->frame->nb_samples);
                if (cap < 0) cap = 0;
                pcm->resize(size_t(cap) * 2);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm->data())};
                int got = swr_convert(m->swr, out, cap, const_cast<const uint8_t**>(m->frame->extended_data),
                                      m->frame->nb_samples);
                *pcm_start = to_100ns(m->frame->best_effort_timestamp, m->fmt->streams[m->as]->time_base);
                av_frame_unref(m->frame);
                if (got < 0) return -1;
                pcm->resize(size_t(got) * 2);
                // The resampler may take a frame in and give nothing out yet; the loop then goes
                // on, so the caller does not get an empty piece.
                if (got > 0) return 2;
                continue;
            }
            if (r == AVERROR_EOF) m->adone = true;
            else if (r != AVERROR(EAGAIN)) m->adone = true;  // lost sound does not stop the pictures
        }
        if (m->vdone && (m->adone || !m->adec)) return 0;
        if (m->eof) {
            // Both decoders were told; whatever they still hold comes out above.
            if (!m->vdone) {
                int r = avcodec_receive_frame(m->vdec, m->frame);
                if (r == AVERROR_EOF || r == AVERROR(EAGAIN)) m->vdone = true;
                else if (r == 0) av_frame_unref(m->frame);
            }
            if (m->adec) m->adone = true;
            if (m->vdone) return 0;
            continue;
        }
        int r = av_read_frame(m->fmt, m->pkt);
        if (r < 0) {
            // The null packets ask both decoders to give up the frames they still hold. A read
            // error takes this path too, so pictures decoded before it are still delivered.
            m->eof = true;
            avcodec_send_packet(m->vdec, nullptr);
            if (m->adec) avcodec_send_packet(m->adec, nullptr);
            if (r != AVERROR_EOF) plat_log(4, "media: movie read ended early\n");
            continue;
        }
        if (m->pkt->stream_index == m->vs) {
            if (avcodec_send_packet(m->vdec, m->pkt) < 0) plat_log(4, "media: a video packet was refused\n");
        } else if (m->pkt->stream_index == m->as && m->adec) {
            avcodec_send_packet(m->adec, m->pkt);
        }
        // av_read_frame hands over a new reference each time, so it is released here for packets
        // of unused streams as well.
        av_packet_unref(m->pkt);
    }
}
