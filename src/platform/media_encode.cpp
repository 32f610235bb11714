#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "base/log.h"
#include "platform/media.h"

namespace {
bool drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt) {
    for (;;) {
        int r = avcodec_receive_packet(enc, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
    }
}
}  // namespace

bool media_write_adx(const char* path, const int16_t* pcm, int frames, int channels, int rate) {
    if (!path || !pcm || frames <= 0 || (channels != 1 && channels != 2) || rate < 8000 || rate > 96000) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_ADX);
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVFrame* fr = nullptr;
    AVPacket* pkt = nullptr;
    bool ok = false;
    do {
        if (!codec || avformat_alloc_output_context2(&fmt, nullptr, "adx", path) < 0) break;
        AVStream* st = avformat_new_stream(fmt, nullptr);
        enc = avcodec_alloc_context3(codec);
        if (!st || !enc) break;
        av_channel_layout_default(&enc->ch_layout, channels);
        enc->sample_rate = rate;
        enc->sample_fmt = AV_SAMPLE_FMT_S16;
        enc->time_base = AVRational{1, rate};
        if (avcodec_open2(enc, codec, nullptr) < 0) break;
        if (avcodec_parameters_from_context(st->codecpar, enc) < 0) break;
        st->time_base = enc->time_base;
        if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(fmt, nullptr) < 0) break;
        fr = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!fr || !pkt) break;
        const int chunk = enc->frame_size > 0 ? enc->frame_size : 1024;
        bool fail = false;
        for (int at = 0; at < frames && !fail; at += chunk) {
            const int n = frames - at < chunk ? frames - at : chunk;
            av_frame_unref(fr);
            fr->nb_samples = chunk;  // the encoder takes whole blocks: the tail is padded with silence
            fr->format = AV_SAMPLE_FMT_S16;
            av_channel_layout_copy(&fr->ch_layout, &enc->ch_layout);
            fr->sample_rate = rate;
            if (av_frame_get_buffer(fr, 0) < 0) { fail = true; break; }
            std::memset(fr->data[0], 0, size_t(chunk) * size_t(channels) * 2);
            std::memcpy(fr->data[0], pcm + size_t(at) * size_t(channels), size_t(n) * size_t(channels) * 2);
            fr->pts = at;
            if (avcodec_send_frame(enc, fr) < 0 || !drain(enc, fmt, st, pkt)) fail = true;
        }
        if (fail) break;
        if (avcodec_send_frame(enc, nullptr) < 0 || !drain(enc, fmt, st, pkt)) break;
        if (av_write_trailer(fmt) < 0) break;
        ok = true;
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&fr);
    avcodec_free_context(&enc);
    if (fmt) {
        if (fmt->pb) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
    if (!ok) log_print(3, "media: cannot write %s\n", path);
    return ok;
}
