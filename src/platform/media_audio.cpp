#include "platform/media.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/log.h"

namespace {
constexpr int kIoBuffer = 16384;

// A byte range of a host file as the demuxer's input.
struct RangeFile {
    std::FILE* f = nullptr;
    uint64_t begin = 0, size = 0, pos = 0;
};

int range_read(void* opaque, uint8_t* buf, int n) {
    RangeFile* r = static_cast<RangeFile*>(opaque);
    if (r->pos >= r->size) return AVERROR_EOF;
    uint64_t want = std::min<uint64_t>(uint64_t(n), r->size - r->pos);
    if (fseeko(r->f, off_t(r->begin + r->pos), SEEK_SET) != 0) return AVERROR(EIO);
    size_t got = std::fread(buf, 1, size_t(want), r->f);
    if (got == 0) return AVERROR_EOF;
    r->pos += got;
    return int(got);
}

int64_t range_seek(void* opaque, int64_t off, int whence) {
    RangeFile* r = static_cast<RangeFile*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return int64_t(r->size);
    int64_t base = whence == SEEK_CUR ? int64_t(r->pos) : whence == SEEK_END ? int64_t(r->size) : 0;
    int64_t np = base + off;
    if (np < 0 || uint64_t(np) > r->size) return AVERROR(EINVAL);
    r->pos = uint64_t(np);
    return np;
}
// What the format probe and the stream-information pass found for a file's byte range, kept
// so that opening the same unchanged range again (a music track restarted each time it ends)
// skips both: they are most of an open's cost. A file rewritten in place changes its size,
// its modification time or its first bytes (where a sound file says its form) and is probed
// again; the time alone is too coarse for a file written twice in a few milliseconds.
struct ProbeKey {
    std::string path;
    uint64_t offset = 0, size = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t file_size = 0;
    int64_t mtime_ns = 0;
    std::vector<uint8_t> head;  // the range's first bytes
    bool operator==(const ProbeKey& o) const {
        return path == o.path && offset == o.offset && size == o.size && dev == o.dev && ino == o.ino &&
               file_size == o.file_size && mtime_ns == o.mtime_ns && head == o.head;
    }
};

struct ProbeEntry {
    ProbeKey key;
    const AVInputFormat* format = nullptr;
    int stream = -1;
    AVCodecParameters* par = nullptr;
};

constexpr size_t kProbeEntries = 16;
std::mutex g_probe_mutex;
ProbeEntry g_probes[kProbeEntries];
size_t g_probe_next = 0;

bool probe_key(std::FILE* f, const char* path, uint64_t offset, uint64_t size, ProbeKey* key) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0) return false;
    key->path = path;
    key->offset = offset;
    key->size = size;
    key->dev = st.st_dev;
    key->ino = st.st_ino;
    key->file_size = st.st_size;
    key->mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key->head.resize(size_t(std::min<uint64_t>(size, 256)));
    if (fseeko(f, off_t(offset), SEEK_SET) != 0) return false;
    return std::fread(key->head.data(), 1, key->head.size(), f) == key->head.size();
}

// The kept format and stream of key, copying the stream's parameters into par; false when none.
bool probe_find(const ProbeKey& key, const AVInputFormat** format, int* stream, AVCodecParameters* par) {
    std::lock_guard<std::mutex> lk(g_probe_mutex);
    for (const ProbeEntry& e : g_probes)
        if (e.format && e.key == key) {
            if (avcodec_parameters_copy(par, e.par) < 0) return false;
            *format = e.format;
            *stream = e.stream;
            return true;
        }
    return false;
}

void probe_keep(const ProbeKey& key, const AVInputFormat* format, int stream, const AVCodecParameters* par) {
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (!copy || avcodec_parameters_copy(copy, par) < 0) {
        avcodec_parameters_free(&copy);
        return;
    }
    std::lock_guard<std::mutex> lk(g_probe_mutex);
    ProbeEntry* slot = nullptr;
    for (ProbeEntry& e : g_probes)
        if (e.format && e.key.path == key.path && e.key.offset == key.offset && e.key.size == key.size) slot = &e;
    if (!slot) {
        slot = &g_probes[g_probe_next];
        g_probe_next = (g_probe_next + 1) % kProbeEntries;
    }
    avcodec_parameters_free(&slot->par);
    slot->key = key;
    slot->format = format;
    slot->stream = stream;
    slot->par = copy;
}
}  // namespace

struct MediaAudio {
    RangeFile file;
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int out_rate = 48000;
    bool eof = false, flushed = false;
    bool failed = false;  // a decode error: every read reports it until a rewind
    std::vector<int16_t> pend;  // converted frames not yet handed out
    size_t pend_pos = 0;
};

void media_audio_close(MediaAudio* m) {
    if (!m) return;
    av_frame_free(&m->frame);
    av_packet_free(&m->pkt);
    swr_free(&m->swr);
    avcodec_free_context(&m->dec);
    if (m->fmt) avformat_close_input(&m->fmt);
    if (m->io) {
        av_freep(&m->io->buffer);
        avio_context_free(&m->io);
    }
    if (m->file.f) std::fclose(m->file.f);
    delete m;
}

MediaAudio* media_audio_open(const char* host_path, uint64_t offset, uint64_t size, int out_rate, bool heard) {
    if (!host_path || out_rate < 8000 || out_rate > 192000) return nullptr;
    media_libav_log_setup();
    MediaAudio* m = new MediaAudio;
    m->out_rate = out_rate;
    auto fail = [&](const char* why) {
        plat_log_failure(host_path, 3, "media: %s: %s\n", host_path, why);
        media_audio_close(m);
        return nullptr;
    };
    m->file.f = std::fopen(host_path, "rb");
    if (!m->file.f) return fail("cannot open");
    if (fseeko(m->file.f, 0, SEEK_END) != 0) return fail("cannot seek");
    const uint64_t fsize = uint64_t(ftello(m->file.f));
    if (offset > fsize) return fail("range past the end");
    m->file.begin = offset;
    m->file.size = size == 0 ? fsize - offset : std::min(size, fsize - offset);
    uint8_t* iobuf = static_cast<uint8_t*>(av_malloc(kIoBuffer));
    if (!iobuf) return fail("no memory");
    m->io = avio_alloc_context(iobuf, kIoBuffer, 0, &m->file, range_read, nullptr, range_seek);
    if (!m->io) {
        av_free(iobuf);
        return fail("no memory");
    }
    m->fmt = avformat_alloc_context();
    if (!m->fmt) return fail("no memory");
    m->fmt->pb = m->io;
    ProbeKey key;
    const bool keyed = probe_key(m->file.f, host_path, offset, m->file.size, &key);
    const AVInputFormat* known = nullptr;
    int known_stream = -1;
    AVCodecParameters* known_par = avcodec_parameters_alloc();
    if (!known_par) return fail("no memory");
    const bool hit = keyed && probe_find(key, &known, &known_stream, known_par);
    auto fail_par = [&](const char* why) {
        avcodec_parameters_free(&known_par);
        return fail(why);
    };
    if (avformat_open_input(&m->fmt, nullptr, hit ? known : nullptr, nullptr) < 0) {
        m->fmt = nullptr;  // freed by the failed open
        return fail_par("unknown format");
    }
    const AVCodecParameters* par = nullptr;
    if (hit && known_stream < int(m->fmt->nb_streams) &&
        m->fmt->streams[known_stream]->codecpar->codec_id == known_par->codec_id) {
        m->stream = known_stream;
        par = known_par;
    } else {
        if (avformat_find_stream_info(m->fmt, nullptr) < 0) return fail_par("no stream information");
        m->stream = av_find_best_stream(m->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (m->stream < 0) return fail_par("no sound stream");
        par = m->fmt->streams[m->stream]->codecpar;
        if (keyed) probe_keep(key, m->fmt->iformat, m->stream, par);
    }
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return fail_par("no decoder");
    m->dec = avcodec_alloc_context3(codec);
    const bool set_up = m->dec && avcodec_parameters_to_context(m->dec, par) >= 0;
    avcodec_parameters_free(&known_par);
    if (!set_up) return fail("decoder set-up");
    if (avcodec_open2(m->dec, codec, nullptr) < 0) return fail("decoder open");
    if (m->dec->ch_layout.nb_channels < 1 || m->dec->ch_layout.nb_channels > 8 || m->dec->sample_rate <= 0)
        return fail("bad channel count or rate");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in = m->dec->ch_layout;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, in.nb_channels);
    // Mono stays on both sides at full level (the stream layer routes source channels itself).
    if (swr_alloc_set_opts2(&m->swr, &stereo, AV_SAMPLE_FMT_S16, out_rate, &in, m->dec->sample_fmt,
                            m->dec->sample_rate, 0, nullptr) < 0)
        return fail("resampler set-up");
    if (in.nb_channels == 1) {
        double mat[2] = {1.0, 1.0};
        swr_set_matrix(m->swr, mat, 1);
    }
    if (!heard) {
        // One tap and one phase: the output samples fall where the full filter's do (the
        // counts are those of its rate), for a fraction of its work.
        av_opt_set_int(m->swr, "filter_size", 1, 0);
        av_opt_set_int(m->swr, "phase_shift", 0, 0);
    }
    if (swr_init(m->swr) < 0) return fail("resampler open");
    m->pkt = av_packet_alloc();
    m->frame = av_frame_alloc();
    if (!m->pkt || !m->frame) return fail("no memory");
    return m;
}

int media_audio_source_channels(const MediaAudio* m) { return m && m->dec ? m->dec->ch_layout.nb_channels : 0; }

namespace {
// Decodes the next frame into pend; false at the end or on an error (err set).
bool decode_more(MediaAudio* m, bool& err) {
    for (;;) {
        int r = avcodec_receive_frame(m->dec, m->frame);
        if (r == 0) {
            int cap = swr_get_out_samples(m->swr, m->frame->nb_samples);
            if (cap < 0) return err = true, false;
            // pend is all handed out: converted into in place, its storage kept from frame to frame.
            m->pend.resize(size_t(cap) * 2 + 2);
            m->pend_pos = 0;
            uint8_t* outp[1] = {reinterpret_cast<uint8_t*>(m->pend.data())};
            int got = swr_convert(m->swr, outp, cap, const_cast<const uint8_t**>(m->frame->extended_data),
                                  m->frame->nb_samples);
            av_frame_unref(m->frame);
            m->pend.resize(got > 0 ? size_t(got) * 2 : 0);
            if (got < 0) return err = true, false;
            if (got > 0) return true;
            continue;
        }
        if (r == AVERROR_EOF) {
            if (!m->flushed) {
                m->flushed = true;
                int cap = swr_get_out_samples(m->swr, 0);
                if (cap > 0) {
                    m->pend.resize(size_t(cap) * 2);
                    m->pend_pos = 0;
                    uint8_t* outp[1] = {reinterpret_cast<uint8_t*>(m->pend.data())};
                    int got = swr_convert(m->swr, outp, cap, nullptr, 0);
                    m->pend.resize(got > 0 ? size_t(got) * 2 : 0);
                    if (got > 0) return true;
                }
            }
            return false;
        }
        if (r != AVERROR(EAGAIN)) return err = true, false;
        if (m->eof) return false;
        r = av_read_frame(m->fmt, m->pkt);
        if (r < 0) {
            m->eof = true;
            avcodec_send_packet(m->dec, nullptr);
            continue;
        }
        if (m->pkt->stream_index == m->stream) {
            int s = avcodec_send_packet(m->dec, m->pkt);
            if (s < 0 && s != AVERROR(EAGAIN)) {
                av_packet_unref(m->pkt);
                return err = true, false;
            }
        }
        av_packet_unref(m->pkt);
    }
}
}  // namespace

int media_audio_read(MediaAudio* m, int16_t* out, int frames) {
    if (!m || !out || frames <= 0) return m ? 0 : -1;
    if (m->failed) return -1;
    int done = 0;
    while (done < frames) {
        if (m->pend_pos >= m->pend.size()) {
            bool err = false;
            if (!decode_more(m, err)) {
                // The frames before an error are handed out first and the error at the next
                // read (the reader would otherwise see the file's end), and at every read on.
                m->failed = err;
                if (err && done == 0) return -1;
                break;
            }
        }
        size_t avail = (m->pend.size() - m->pend_pos) / 2;
        size_t n = std::min<size_t>(avail, size_t(frames - done));
        std::memcpy(out + size_t(done) * 2, m->pend.data() + m->pend_pos, n * 2 * sizeof(int16_t));
        m->pend_pos += n * 2;
        done += int(n);
    }
    return done;
}

bool media_audio_rewind(MediaAudio* m) {
    if (!m || !m->fmt || !m->dec || !m->swr || m->stream < 0) return false;
    const AVStream* st = m->fmt->streams[m->stream];
    const int64_t first = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    if (av_seek_frame(m->fmt, m->stream, first, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(m->dec);
    // The resampler drops what it still holds of the last pass and starts again from silence.
    if (swr_init(m->swr) < 0) return false;
    m->eof = m->flushed = m->failed = false;
    m->pend.clear();
    m->pend_pos = 0;
    return true;
}
