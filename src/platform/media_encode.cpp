/*
 * Writes two kinds of test media through libav: an ADX sound file from caller-supplied PCM, and an
 * ASF demo movie with moving or barred pictures and an optional tone. Both writers follow one
 * path: set up muxer and encoders, open the output, write the header, send frames, flush with a
 * null frame, write the trailer. After each frame sent, a shared helper moves the finished packets
 * from encoder to muxer. Any failure breaks out of a do/while(false) block to one clean-up
 * section, which copes with whatever was allocated by then. The ADX file is patched on disk once
 * it is closed.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/log.h"
#include "platform/media.h"

namespace {
// Moves every packet the encoder has ready into the muxer. EAGAIN (the encoder wants more input)
// and EOF (a flush is complete) both count as success, so the same call serves after a normal
// frame and after the null one. av_interleaved_write_frame takes over the packet's reference and
// leaves pkt blank, which is why pkt is reused here without an unref.
bool drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt) {
    for (;;) {
        int r = avcodec_receive_packet(enc, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The muxer may replace the stream's time base while writing its header, so timestamps are
        // converted to the value it holds now. With an encoder base of 1/30 and a stream base of
        // 1/1000, pts 15 becomes 500.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
    }
}

// The encoder ends a stream with one 18-byte end block (0x8001, then the count of bytes that
// follow it). libavformat's ADX reader takes the body in reads of 128 frames (18 bytes per
// channel each) and flags a short last read "corrupt" when it holds whole frames, so every
// short mono stream ended in a corrupt packet. The end block is lengthened to fill the last
// read: each read is then whole, and the end block still stops the decoder.
bool pad_end_block(const char* path, int channels) {
    std::vector<uint8_t> b;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (b.size() < 4 || b[0] != 0x80) return false;
    // Bytes 2 and 3 are a big-endian count of the header bytes after the first four: 0x01 0x00
    // gives 256 + 4 = 260, the offset of the first sound block.
    const size_t header = size_t(b[2] << 8 | b[3]) + 4;
    // Wraps round when the file is under 18 bytes, but header is at least 4, so the size test on
    // the next line then returns before b[end] is read.
    const size_t end = b.size() - 18;
    if (b.size() < header + 18 || b[end] != 0x80 || b[end + 1] != 0x01) return false;
    const size_t read = 128 * 18 * size_t(channels);
    const size_t body = end - header;
    // Rounds body plus the 18-byte end block up to whole reads. Mono with a body of 3600: read is
    // 2304, total is 4608 and after is 1004, stored as 0x03 0xEC. A body of 2286 already fills one
    // read with its end block, so after stays 14 and the file keeps its length.
    const size_t total = (body + 18 + read - 1) / read * read;
    const size_t after = total - body - 4;  // the end block's bytes after its marker and count
    if (after > 0xFFFF) return false;
    b.resize(end);
    b.insert(b.end(), {0x80, 0x01, uint8_t(after >> 8), uint8_t(after)});
    // The old end block was cut off above; this zero-fills behind the new marker and count up to
    // the full length.
    b.resize(header + total, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}
}  // namespace

// pcm holds frames * channels interleaved samples. False is returned for arguments out of range
// and for any failure on the way; in the second case a partial file may remain at path.
bool media_write_adx(const char* path, const int16_t* pcm, int frames, int channels, int rate) {
    if (!path || !pcm || frames <= 0 || (channels != 1 && channels != 2) || rate < 8000 || rate > 96000) return false;
    // This level is process-wide and is read by libav's default log callback; the callback set by
    // media_libav_log_setup makes its own level test instead.
    av_log_set_level(AV_LOG_ERROR);  // the ADX muxer's notes on made-up timestamps are expected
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
        // Offered to the muxer as a wish before the header is written; drain reads back whatever
        // the muxer settled on.
        st->time_base = enc->time_base;
        if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(fmt, nullptr) < 0) break;
        fr = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!fr || !pkt) break;
        const int chunk = enc->frame_size > 0 ? enc->frame_size : 1024;
        bool fail = false;
        // With 100 frames and a chunk of 32, the last pass starts at 96, copies 4 frames and
        // leaves 28 silent.
        for (int at = 0; at < frames && !fail; at += chunk) {
            const int n = frames - at < chunk ? frames - at : chunk;
            // The encoder may still hold a reference to the last buffer, so each pass drops ours
            // and allocates a new one. The unref also resets the frame's fields, so format, layout
            // and rate must be set again every time.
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
        // The null frame tells the encoder that input is over; drain then runs until EOF and
        // collects what was held back, which must reach the muxer before the trailer.
        if (avcodec_send_frame(enc, nullptr) < 0 || !drain(enc, fmt, st, pkt)) break;
        if (av_write_trailer(fmt) < 0) break;
        ok = true;
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&fr);
    avcodec_free_context(&enc);
    if (fmt) {
        // avformat_free_context does not close the output, so that happens first. It also has to
        // be closed before pad_end_block reopens the same path.
        if (fmt->pb) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
    if (ok) ok = pad_end_block(path, channels);
    if (!ok) plat_log(3, "media: cannot write %s\n", path);
    return ok;
}

namespace {
// BT.601 limited-range values of the demo bars: white, black, red, blue.
const uint8_t kBarY[4] = {235, 16, 81, 41};
const uint8_t kBarU[4] = {128, 128, 90, 240};
const uint8_t kBarV[4] = {128, 128, 240, 110};

// Studio-range BT.601 luma (0), blue (1) or red (2) difference of an ARGB colour.
uint8_t yuv(uint32_t argb, int which) {
    // The alpha byte is ignored. White gives a luma of 16 + 56228 / 256 = 235, and pure blue gives
    // a blue difference of 128 + 28688 / 256 = 240.
    const int r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
    int v = 0;
    if (which == 0) v = 16 + (66 * r + 129 * g + 25 * b + 128) / 256;
    else if (which == 1) v = 128 + (-38 * r - 74 * g + 112 * b + 128) / 256;
    else v = 128 + (112 * r - 94 * g - 18 * b + 128) / 256;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Adds a stream to fmt and opens an encoder for it; must run before the header is written. The
// caller owns the returned context, while the stream belongs to fmt. setup fills in the parameters
// before the encoder is opened, and user is needed only during this call.
AVCodecContext* open_encoder(AVCodecID id, AVFormatContext* fmt, AVStream** st, void (*setup)(AVCodecContext*, void*),
                             void* user) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return nullptr;
    *st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!*st || !c) {
        avcodec_free_context(&c);
        return nullptr;
    }
    setup(c, user);
    // Some containers keep the codec's set-up data in their own header; the encoder has to know
    // this before it is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context((*st)->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    (*st)->time_base = c->time_base;
    return c;
}

// Carries the picture size and rate through open_encoder's void pointer, since a lambda with
// captures would not convert to a plain function pointer.
struct VideoSetup {
    int w, h, fps;
};
}  // namespace

// Sizes must be even because 4:2:0 chroma has one sample per 2x2 pixels. caption, when given, is w
// * h coverage bytes, used only on rows band_y to band_y + band_h - 1. The backdrop is read as h
// rows of backdrop.width pixels.
bool media_write_demo_movie(const char* path, int w, int h, int frames, int fps, bool sound, const uint8_t* caption,
                            int band_y, int band_h, const MediaBackdrop& backdrop) {
    if (!path || w < 32 || h < 32 || (w & 1) || (h & 1) || frames <= 0 || fps <= 0) return false;
    // Without pixels, with a picture narrower than the frame or with a negative pan, the colour
    // bars are drawn instead.
    const bool drawn = backdrop.argb && backdrop.width >= w && backdrop.pan >= 0;
    AVFormatContext* fmt = nullptr;
    AVCodecContext *venc = nullptr, *aenc = nullptr;
    AVStream *vst = nullptr, *ast = nullptr;
    AVFrame* fr = nullptr;
    AVPacket* pkt = nullptr;
    bool ok = false;
    do {
        if (avformat_alloc_output_context2(&fmt, nullptr, "asf", path) < 0) break;
        VideoSetup vs{w, h, fps};
        venc = open_encoder(AV_CODEC_ID_WMV2, fmt, &vst,
                            [](AVCodecContext* c, void* u) {
                                const VideoSetup* s = static_cast<const VideoSetup*>(u);
                                c->width = s->w;
                                c->height = s->h;
                                c->pix_fmt = AV_PIX_FMT_YUV420P;
                                c->time_base = AVRational{1, s->fps};
                                c->framerate = AVRational{s->fps, 1};
                                c->bit_rate = 4000000;
                                c->gop_size = 12;
                            },
                            &vs);
        if (!venc) break;
        if (sound) {
            aenc = open_encoder(AV_CODEC_ID_WMAV2, fmt, &ast,
                                [](AVCodecContext* c, void*) {
                                    av_channel_layout_default(&c->ch_layout, 2);
                                    c->sample_rate = 44100;
                                    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
                                    c->bit_rate = 128000;
                                    c->time_base = AVRational{1, 44100};
                                },
                                nullptr);
            if (!aenc) break;
        }
        if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) break;
        if (avformat_write_header(fmt, nullptr) < 0) break;
        fr = av_frame_alloc();
        pkt = av_packet_alloc();
        if (!fr || !pkt) break;
        bool fail = false;
        for (int i = 0; i < frames && !fail; ++i) {
            av_frame_unref(fr);
            fr->format = AV_PIX_FMT_YUV420P;
            fr->width = w;
            fr->height = h;
            if (av_frame_get_buffer(fr, 0) < 0) { fail = true; break; }
            auto in_band = [&](int y) { return caption && y >= band_y && y < band_y + band_h; };
            // The backdrop scrolls by pan pixels a frame and wraps. With width 1000 and pan 8,
            // frame 130 starts at 1040 % 1000 = 40, and column 970 of a wide enough frame reads
            // source column 10.
            const int64_t x0 = drawn ? int64_t(i) * backdrop.pan % backdrop.width : 0;
            auto at = [&](int x, int y) {
                return backdrop.argb[size_t(y) * size_t(backdrop.width) + size_t((x0 + x) % backdrop.width)];
            };
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Four equal bars: at w = 640, x = 320 falls in bar 2. The chroma loop runs
                    // over half the columns, so it uses x * 8 / w, and its x = 160 gives bar 2 as
                    // well.
                    uint8_t v = drawn ? yuv(at(x, y), 0) : kBarY[x * 4 / w];
                    // Coverage replaces the picture in the band: 0 gives black (16), 128 gives 126
                    // and 255 gives white (235).
                    if (in_band(y)) v = uint8_t(16 + (219 * caption[size_t(y) * size_t(w) + size_t(x)] + 127) / 255);
                    fr->data[0][y * fr->linesize[0] + x] = v;
                }
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x) {
                    // A chroma row spans two luma rows and goes neutral if either is in the band,
                    // so the text has no colour fringe. With band_y = 101, chroma row 50 is
                    // neutral and luma row 100 loses its colour too.
                    const bool band = in_band(2 * y) || in_band(2 * y + 1);
                    fr->data[1][y * fr->linesize[1] + x] = band ? 128 : drawn ? yuv(at(2 * x, 2 * y), 1) : kBarU[x * 8 / w];
                    fr->data[2][y * fr->linesize[2] + x] = band ? 128 : drawn ? yuv(at(2 * x, 2 * y), 2) : kBarV[x * 8 / w];
                }
            fr->pts = i;
            if (avcodec_send_frame(venc, fr) < 0 || !drain(venc, fmt, vst, pkt)) fail = true;
        }
        // The pictures are finished before any sound is encoded; putting the two streams in time
        // order is left to the muxer's interleaving.
        if (fail || avcodec_send_frame(venc, nullptr) < 0 || !drain(venc, fmt, vst, pkt)) break;
        if (aenc) {
            // 90 frames at 30 fps need 132300 samples. The product is taken in 64 bits because an
            // int would overflow past 48695 frames.
            const int total = int(int64_t(frames) * 44100 / fps);
            const int chunk = aenc->frame_size > 0 ? aenc->frame_size : 1024;
            // Only whole chunks are sent, so the sound may outlast total: with a chunk of 2048,
            // 132300 samples become 65 chunks, or 133120.
            for (int at = 0; at < total && !fail; at += chunk) {
                av_frame_unref(fr);
                fr->format = AV_SAMPLE_FMT_FLTP;
                fr->nb_samples = chunk;
                fr->sample_rate = 44100;
                av_channel_layout_copy(&fr->ch_layout, &aenc->ch_layout);
                if (av_frame_get_buffer(fr, 0) < 0) { fail = true; break; }
                for (int c = 0; c < 2; ++c) {
                    float* d = reinterpret_cast<float*>(fr->data[c]);
                    // The phase comes from the absolute sample number, so the 440 Hz tone runs on
                    // across chunks without a jump. The format is planar, with one buffer per
                    // channel.
                    for (int k = 0; k < chunk; ++k) d[k] = 0.4f * float(std::sin(6.2831853 * 440.0 * (at + k) / 44100.0));
                }
                fr->pts = at;
                if (avcodec_send_frame(aenc, fr) < 0 || !drain(aenc, fmt, ast, pkt)) fail = true;
            }
            if (fail || avcodec_send_frame(aenc, nullptr) < 0 || !drain(aenc, fmt, ast, pkt)) break;
        }
        if (av_write_trailer(fmt) < 0) break;
        ok = true;
    } while (false);
    av_packet_free(&pkt);
    av_frame_free(&fr);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    if (fmt) {
        if (fmt->pb) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
    if (!ok) plat_log(3, "media: cannot write the movie %s\n", path);
    return ok;
}
