// Gzip members: header parsing and a resumable raw-inflate record over one
// output buffer of the member's final size.
#include <zlib.h>

#include <cstring>
#include <new>

#include "base/file.h"
#include "base/file_internal.h"
#include "base/heap.h"

// Decodes gzip members, either in pieces through an InflateRec or in one call from memory. A
// record goes through gz_stream_new, gz_stream_init, repeated gz_stream_feed calls and
// gz_stream_delete; each feed resumes the zlib state kept in the record. The one-call path runs
// from gz_inflate_image through gz_inflate_memory into a block sized from the member's trailer.
// Both paths use gz_header_size to skip the header, then hand raw deflate data to zlib.
struct InflateRec {
    z_stream zs;
    uint8_t* out;
    // Result of the latest zlib call, or -3 when the header was rejected.
    int32_t last;
    // Cleared only by a stream that ends with its buffer exactly full; a failed decode leaves it
    // set, so test gz_stream_failed as well.
    bool running;
    uint32_t phase;  // 0 header pending, 1 inflating, 2 ended (release pending), 3 finished
    // Set while zs holds zlib state that inflateEnd must release; rec_end relies on it to release
    // once.
    bool zs_live;
};

// Returns the offset of the deflate data, or -3 for a bad or cut-off header. With flags 0x08 and
// the name "a.bin", that is 10 + 5 + 1 = 16.
int32_t gz_header_size(const uint8_t* d, size_t len) {
    if (!d || len < 10) return -3;
    if (d[0] != 0x1F || d[1] != 0x8B || d[2] != 0x08) return -3;
    const uint8_t flags = d[3];
    if (flags >= 0x20) return -3;
    size_t p = 10;
    if (flags & 0x04) {
        if (p + 2 > len) return -3;
        size_t x = size_t(d[p]) | (size_t(d[p + 1]) << 8);
        p += 2 + x;
        if (p > len) return -3;
    }
    for (uint8_t bit : {uint8_t(0x08), uint8_t(0x10)}) {
        if (!(flags & bit)) continue;
        while (p < len && d[p]) ++p;
        // Running out of input before the zero byte means the string is cut off, so p may step
        // past the terminator only after this test.
        if (p >= len) return -3;
        ++p;
    }
    if (flags & 0x02) p += 2;
    if (p > len) return -3;
    return int32_t(p);
}

InflateRec* gz_stream_new() {
    InflateRec* r = new (std::nothrow) InflateRec;
    if (r) {
        std::memset(&r->zs, 0, sizeof r->zs);
        r->out = nullptr;
        r->last = 0;
        r->running = false;
        r->phase = 0;
        r->zs_live = false;
    }
    return r;
}

static void rec_end(InflateRec* r) {
    if (r->zs_live) inflateEnd(&r->zs);
    r->zs_live = false;
}

void gz_stream_delete(InflateRec* r) {
    if (!r) return;
    rec_end(r);
    delete r;
}

// Also restarts a used record: the old zlib state is released before memset wipes the pointer to
// it. The -15 selects raw deflate, since the gzip header is skipped by hand.
void gz_stream_init(uint8_t* out, InflateRec* r, uint32_t out_size) {
    if (!r) return;
    rec_end(r);
    std::memset(&r->zs, 0, sizeof r->zs);
    r->out = out;
    r->zs.next_out = out;
    r->zs.avail_out = out_size;
    r->phase = 0;
    r->last = inflateInit2(&r->zs, -15);
    r->zs_live = r->last == Z_OK;
    r->running = r->zs_live;
}

uint32_t gz_stream_feed(const uint8_t* data, uint32_t count, InflateRec* r) {
    if (!r) return 0;
    // New input is taken only once the previous piece is used up; otherwise data and count are
    // ignored and decoding continues with what is left.
    if (r->zs.avail_in == 0) {
        r->zs.next_in = const_cast<Bytef*>(data);
        r->zs.avail_in = count;
    }
    if (r->phase == 0 && r->running) {
        // The header is parsed from a single piece, so the first feed must contain it whole.
        int32_t h = gz_header_size(r->zs.next_in, r->zs.avail_in);
        if (h < 0) {
            r->last = -3;
            r->zs.avail_in = 0;
            return 0;
        }
        r->zs.next_in += h;
        r->zs.avail_in -= uint32_t(h);
        r->phase = 1;
    }
    if (r->phase == 1 && r->zs.avail_in > 0) {
        const uint32_t room = r->zs.avail_out;
        r->last = inflate(&r->zs, Z_NO_FLUSH);
        if (r->last == Z_STREAM_END) {
            r->phase = 2;
            rec_end(r);
            r->phase = 3;
            r->running = false;
            r->zs.avail_in = 0;  // the trailer is not read
            if (r->zs.avail_out != 0) {
                // Shorter than its trailer says: the rest of the buffer would be garbage.
                r->running = true;
                r->last = Z_DATA_ERROR;
            }
        } else if (r->last != Z_OK && !(r->last == Z_BUF_ERROR && room != 0)) {
            // A failure: stays "running" so that no caller takes the data, but is finished.
            rec_end(r);
            r->phase = 3;
            r->zs.avail_in = 0;
        } else if (r->last == Z_BUF_ERROR) {
            // Z_BUF_ERROR with output room left only means that inflate needs more input, so it is
            // recorded as Z_OK.
            r->last = Z_OK;
        }
        if (r->phase == 1 && r->zs.avail_out == 0 && r->zs.avail_in > 0) {
            // More data than the member's size: it can never end within the buffer.
            rec_end(r);
            r->phase = 3;
            r->last = Z_BUF_ERROR;
            r->zs.avail_in = 0;
        }
    }
    return uint32_t(r->zs.total_out);
}

bool gz_stream_running(const InflateRec* r) { return r && r->running; }
uint32_t gz_stream_phase(const InflateRec* r) { return r ? r->phase : 0; }
uint32_t gz_stream_total(const InflateRec* r) { return r ? uint32_t(r->zs.total_out) : 0; }
bool gz_stream_failed(const InflateRec* r) {
    return !r || (r->running && (r->phase == 3 || r->last == -3));
}

// On entry *capacity is the output room; on success it becomes the decoded length, and on failure
// it is left alone.
int32_t gz_inflate_memory(uint32_t count, const uint8_t* data, uint8_t* output, uint32_t* capacity) {
    if (!data || !output || !capacity) return Z_STREAM_ERROR;
    int32_t h = gz_header_size(data, count);
    if (h < 0) return h;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    int rc = inflateInit2(&zs, -15);
    if (rc != Z_OK) return rc;
    zs.next_in = const_cast<Bytef*>(data + h);
    zs.avail_in = count - uint32_t(h);
    zs.next_out = output;
    zs.avail_out = *capacity;
    rc = inflate(&zs, Z_FINISH);
    if (rc == Z_STREAM_END) {
        *capacity = uint32_t(zs.total_out);
        return inflateEnd(&zs);
    }
    inflateEnd(&zs);
    return rc == Z_OK ? Z_BUF_ERROR : rc;
}

// 18 bytes is the smallest member frame: a 10-byte header plus an 8-byte trailer, which also keeps
// the trailer reads in gz_inflate_image in bounds.
bool gz_magic(const uint8_t* d, size_t n) { return d && n >= 18 && d[0] == 0x1F && d[1] == 0x8B && d[2] == 8; }

uint8_t* gz_inflate_image(const uint8_t* d, size_t n, size_t* out_size) {
    if (out_size) *out_size = 0;
    if (!gz_magic(d, n) || n > kFileMaxBytes) return nullptr;
    // The trailer's size (mod 2^32) sizes the block; deflate's bound keeps it plausible.
    const uint32_t want = uint32_t(d[n - 4]) | uint32_t(d[n - 3]) << 8 | uint32_t(d[n - 2]) << 16 | uint32_t(d[n - 1]) << 24;
    if (!gz_size_plausible(want, n)) return nullptr;
    auto* out = static_cast<uint8_t*>(mem_alloc_tagged(want, make_tag("FILE")));
    if (!out) return nullptr;
    uint32_t got = want;
    // A longer stream fails inside gz_inflate_memory for lack of room; a shorter one succeeds
    // there and is caught by comparing got with want.
    if (gz_inflate_memory(uint32_t(n), d, out, &got) != Z_OK || got != want) {
        mem_free(out);
        return nullptr;
    }
    if (out_size) *out_size = got;
    return out;
}
