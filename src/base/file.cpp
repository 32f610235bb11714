// Storage roots, path helpers, request records and the synchronous loads of the
// file layer. The asynchronous stepping lives in file_async.cpp, the gzip
// decoder in file_gz.cpp.
#include "base/file.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/bytes.h"
#include "base/faillog.h"
#include "base/file_internal.h"
#include "base/log.h"
#include "base/heap.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

// Reached from the asynchronous half through fs_state(). open_count has to rise and fall with each
// stream or reader a request holds, because queued requests wait on it.
FileSysState g_fs;
// The index is also the search order: fs_map_path tries 0 to 3 and takes the first hit. An empty
// entry is skipped.
char g_roots[4][128] = {"opt", "patch", "extend", "local"};
// The directory last recorded by fs_get_current_dir. While it is empty, file_req_prepare leaves
// relative paths relative.
std::string g_cwd;

constexpr uint32_t kRawPiece = 0x3C00000;  // largest single read handed to the C library
// Input step of the partial gzip loads; a small step lets decoding stop soon after the wanted
// bytes are out.
constexpr uint32_t kGzPiece = 256;

// Cuts after 127 characters and terminates the result. memmove allows s to be the very buffer that
// is written, as when a request is prepared again from its own path.
void copy_path(char out[128], const char* s) {
    size_t n = strnlen(s, 127);
    std::memmove(out, s, n);
    out[n] = '\0';
}

// "%s/%s" into 128 bytes, cut after 127 characters.
void join_path(char out[128], const char* a, const char* b) {
    // The result is built in a scratch buffer, so out may overlap a or b. When a alone fills 127
    // characters, neither the slash nor any of b is added.
    char tmp[128];
    size_t n = strnlen(a, 127);
    std::memcpy(tmp, a, n);
    if (n < 127) tmp[n++] = '/';
    size_t m = strnlen(b, 127 - n);
    std::memcpy(tmp + n, b, m);
    tmp[n + m] = '\0';
    std::memcpy(out, tmp, n + m + 1);
}

bool host_stat(const char* game_path, struct stat* st) {
    return ::stat(fs_host_path(game_path).c_str(), st) == 0;
}

std::FILE* host_fopen(const char* game_path, const char* mode) {
    // Reads take regular files only (a FIFO or device would block or never end).
    if (mode && mode[0] == 'r' && !std::strchr(mode, '+')) return plat_fopen_regular(fs_host_path(game_path), mode);
    // Writing, appending and update modes such as "r+" end up here, where a missing file may have
    // to be created.
    return std::fopen(fs_host_path(game_path).c_str(), mode);
}

// Size of a stream (its end position); the position is left at the start. -1 on failure
// or when the file is larger than this layer reads.
int64_t stream_size(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    // Callers narrow the result to uint32_t on the strength of this bound.
    if (end < 0 || uint64_t(end) > kFileMaxBytes) return -1;
    std::rewind(f);
    return end;
}

}  // namespace

void file_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_vwrite(3, fmt, ap);
    va_end(ap);
}

void file_note(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_vwrite(6, fmt, ap);
    va_end(ap);
}

// The decoded size is a number taken from the file itself, so it is tested here before a buffer is
// sized by it. For 1000 compressed bytes, up to 1000 * 1032 + 1024 = 1033024 decoded bytes are
// accepted; a size of 0 is refused.
bool gz_size_plausible(uint32_t decoded, uint64_t compressed) {
    // Deflate cannot expand data by more than about 1032:1.
    return decoded != 0 && uint64_t(decoded) <= kFileMaxBytes && uint64_t(decoded) <= compressed * 1032u + 1024u;
}

FileSysState* fs_state() { return &g_fs; }

// Forgets the pending requests and zeroes the open count without closing anything, so it belongs
// before the first request is opened. It also turns on the root search, which is off until then.
void fs_init(const char* base_dir, const char* ext_dir) {
    g_fs.pending.clear();
    g_fs.pending_alive = true;
    g_fs.open_count = 0;
    g_fs.open_limit = 3;
    g_fs.roots_enabled = g_fs.root1_enabled = g_fs.root0_enabled = true;
    if (!base_dir) base_dir = ".";
    if (!ext_dir) ext_dir = "./extend";
    join_path(g_roots[1], base_dir, "patch");
    join_path(g_roots[0], base_dir, "opt");
    copy_path(g_roots[2], ext_dir);
    copy_path(g_roots[3], "local");
}

const char* fs_root(int index) { return index >= 0 && index < 4 ? g_roots[index] : ""; }

std::string fs_host_path(const char* game_path) { return plat_map_path(game_path ? game_path : ""); }

// A colon anywhere counts as a drive prefix, so "Y:data" is absolute just like "/data" and
// "\data".
bool path_is_absolute(const char* path) {
    if (!path) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return std::strchr(path, ':') != nullptr;
}

bool path_is_absolute(const std::string& path) { return path_is_absolute(path.c_str()); }

// Finds the first enabled root under which the name exists and writes the joined path to out.
// Without a hit, out receives the name unchanged and the result is false, so callers can go on
// with out in both cases. Existence is a plain stat, which a directory passes too.
bool fs_map_path(const char* name, char out[128]) {
    if (!name || !out) return false;
    if (g_fs.roots_enabled) {
        for (int i = 0; i < 4; ++i) {
            if (i == 1 && !g_fs.root1_enabled) continue;
            if (i == 0 && !g_fs.root0_enabled) continue;
            if (!g_roots[i][0]) continue;
            char cand[128];
            join_path(cand, g_roots[i], name);
            struct stat st;
            if (host_stat(cand, &st)) {
                copy_path(out, cand);
                return true;
            }
        }
    }
    copy_path(out, name);
    return false;
}

bool fs_map_path_string(std::string* out, const std::string& name) {
    char buf[128];
    bool found = fs_map_path(name.c_str(), buf);
    if (out) *out = buf;
    return found;
}

// Resets every field except the path. Pointers are overwritten without being freed, so a request
// that may hold buffers or an open file has to go through file_req_reuse first. The callback and
// its user pointer are cleared as well; set them after the request is queued.
void file_req_init(FileRequest* r) {
    char path[128];
    std::memcpy(path, r->path, sizeof path);
    *r = FileRequest();
    std::memcpy(r->path, path, sizeof path);
    r->state = FREQ_IDLE;
    r->async = true;
}

// Creates the request if the slot is empty and stores the resolved path in it. A relative name
// goes through the roots, and if the outcome is still relative, the recorded current directory is
// put in front: "a.bin" found as "local/a.bin" with "/game" recorded becomes "/game/local/a.bin".
bool file_req_prepare(FileRequest** slot, const char* name) {
    if (!slot || !name) return false;
    if (!*slot) {
        *slot = new (std::nothrow) FileRequest();
        if (!*slot) return false;
        file_req_init(*slot);
    }
    FileRequest* r = *slot;
    copy_path(r->path, name);
    if (!path_is_absolute(name)) {
        char mapped[128];
        fs_map_path(name, mapped);
        if (!path_is_absolute(mapped) && !g_cwd.empty())
            join_path(r->path, g_cwd.c_str(), mapped);
        else
            copy_path(r->path, mapped);
    }
    return true;
}

// Relative paths are joined to the directory recorded by fs_get_current_dir, so that has to run
// first.
void path_make_absolute(const char* path, std::string& out) {
    if (!path) { out.clear(); return; }
    if (path_is_absolute(path)) { out = path; return; }
    out = g_cwd + "/" + path;
}

void fs_resolve_path(const char* name, std::string& out, bool make_absolute) {
    char mapped[128] = {};
    if (!name) { out.clear(); return; }
    fs_map_path(name, mapped);
    if (make_absolute) path_make_absolute(mapped, out);
    else out = mapped;
}

// Records the directory for later joins besides returning it. If getcwd fails, for instance
// because the path exceeds 255 characters, both become empty.
void fs_get_current_dir(std::string& out) {
    char buf[256];
    if (!::getcwd(buf, sizeof buf)) buf[0] = '\0';
    g_cwd = buf;
    out = g_cwd;
}

static bool is_sep(char c) { return c == '/' || c == '\\'; }

// Works in place: "/data/a/" gives "/data", "/a" gives "/", "Y:/a" gives "Y:/" and a bare "a"
// gives ".".
void path_dirname(char* b) {
    if (!b) return;
    size_t n = std::strlen(b);
    while (n > 1 && is_sep(b[n - 1])) --n;  // trailing separators
    size_t i = n;
    while (i > 0 && !is_sep(b[i - 1])) --i;  // back to the separator before the last component
    if (i == 0) { std::strcpy(b, "."); return; }
    size_t end = i;  // just past the separator
    while (end > 1 && is_sep(b[end - 2])) --end;  // the run of separators
    // end-1 is the first separator of the run; cut after the character before it,
    // or keep a lone leading separator (the root).
    size_t cut = end - 1;
    if (cut == 0) cut = 1;
    if (cut >= 1 && b[cut - 1] == ':') cut = end;  // a drive root keeps its separator
    b[cut] = '\0';
}

void path_dirname_string(std::string& path) {
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    path_dirname(buf.data());
    path = buf.data();
}

// Works in place: "/a/b.gz/" with the suffix ".gz" becomes "b". A name that equals the suffix is
// kept whole, and a lone "/" stays as it is.
void path_basename(const char* suffix, char* b) {
    if (!b) return;
    size_t n = std::strlen(b);
    while (n > 1 && is_sep(b[n - 1])) --n;
    b[n] = '\0';
    size_t i = n;
    while (i > 0 && !is_sep(b[i - 1])) --i;
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    if (i > 0 && i < n) std::memmove(b, b + i, n - i + 1);
    size_t len = std::strlen(b);
    if (suffix) {
        size_t sl = std::strlen(suffix);
        if (sl < len && std::strcmp(b + len - sl, suffix) == 0) b[len - sl] = '\0';
    }
}

void path_basename_string(const char* suffix, std::string& out, const std::string& path) {
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    path_basename(suffix, buf.data());
    out = buf.data();
}

// Unlike path_basename, a trailing separator leaves an empty string. Two passes handle mixed
// separators: "a\b/c" becomes "b/c" and then "c".
void path_strip_dirs(std::string& path) {
    size_t p = path.rfind('\\');
    if (p != std::string::npos) path.erase(0, p + 1);
    p = path.rfind('/');
    if (p != std::string::npos) path.erase(0, p + 1);
}

// Bytes in the whole 2048-byte sectors that the range touches. Offset 2000 with count 100 ends at
// 2100, so it touches sectors 0 and 1 and gives 4096. The end is computed in 64 bits because
// offset plus count may exceed 32.
uint32_t file_sector_span(uint32_t offset, uint32_t count) {
    uint64_t first = offset / 2048u;
    uint64_t last = (uint64_t(offset) + count + 2047u) / 2048u;
    return uint32_t((last - first) * 2048u);
}

// Deletes the request record alone. FileRequest has no destructor, so its buffers and stream must
// have been released or handed over before.
void delete_owned(FileRequest** slot) {
    if (!slot) return;
    delete *slot;
    *slot = nullptr;
}

// ---- opening, reading, closing ----

bool file_req_alloc(FileRequest* r) {
    // Expects r->size and r->buffer_size to be set. A gzip request gets its output block and
    // decoder here in addition to the input buffer. What was allocated before a failure stays on
    // the request until file_req_release.
    if (r->gz && !r->decoded) {
        // The asynchronous path has already read the trailer by this point; the synchronous one
        // takes it from the open stream.
        if (!r->decoded_size) r->decoded_size = file_gz_size(r);
        uint64_t compressed = r->size;
        if (!gz_size_plausible(r->decoded_size, compressed ? compressed : r->buffer_size)) {
            file_msg("cannot malloc gz buffer %s (%08x)\n", r->path, r->decoded_size);
            return false;
        }
        r->decoded = static_cast<uint8_t*>(mem_alloc_tagged(r->decoded_size, make_tag("FILE")));
        if (!r->decoded) {
            file_msg("cannot malloc gz buffer %s (%08x)\n", r->path, r->decoded_size);
            return false;
        }
        r->inflate = gz_stream_new();
        if (!r->inflate) return false;
        gz_stream_init(r->decoded, r->inflate, r->decoded_size);
    }
    if (!r->buffer) {
        r->buffer = static_cast<uint8_t*>(mem_alloc_tagged(r->buffer_size, make_tag("FILE")));
        if (!r->buffer) {
            file_msg("cannot malloc file buffer %s (%08x)\n", r->path, r->buffer_size);
            return false;
        }
    }
    return true;
}

// On success the stdio path leaves the stream at r->offset, the buffers allocated and open_count
// raised. On failure the stream is closed again before the count was touched, so the caller needs
// no file_req_close.
bool file_req_open(FileRequest* r) {
    if (r->adxf) return file_req_open_adxf(r);
    for (int tries = 5; tries > 0; --tries) {
        r->stream = host_fopen(r->path, "rb");
        if (r->stream) break;
        file_note("cannot open file %s [retry:%d]\n", r->path, tries);
    }
    if (!r->stream) {
        fail_log(r->path, 3, "cannot open file %s\n", r->path);  // once per name: some ask every frame
        return false;
    }
    int64_t fsize = stream_size(r->stream);
    bool ok = fsize >= 0;
    if (ok && r->offset > fsize) {
        file_msg("offset over file size\n");
        ok = false;
    }
    if (ok) {
        // A length of 0 means up to the end, and a longer one is cut: in a 1000-byte file, offset
        // 900 with length 200 leaves a size of 100.
        r->size = uint32_t(fsize) - r->offset;
        if (r->length && r->length < r->size) r->size = r->length;
        r->buffer_size = r->size;
        if (r->offset) r->length = r->size;
        // The seek can come before file_req_alloc because reading the gzip trailer there restores
        // the stream position.
        ok = std::fseek(r->stream, long(r->offset), SEEK_SET) == 0 && file_req_alloc(r);
    }
    if (!ok) {
        std::fclose(r->stream);
        r->stream = nullptr;
        return false;
    }
    r->cursor = r->buffer;
    r->read = 0;
    r->progress = 0.f;
    g_fs.open_count++;
    return true;
}

// Reads the rest of the input, or at most 256 bytes when piece is set. The result is true while
// input remains and no error has occurred; the caller tells the end from a failure by r->error.
bool file_req_read_chunk(FileRequest* r, bool piece) {
    if (!r->stream || !r->buffer) { r->error = true; return false; }
    uint64_t t0 = plat_usec();
    uint32_t rest = r->size - r->read;
    uint32_t n = piece ? (rest < kGzPiece ? rest : kGzPiece) : rest;
    uint32_t got = 0;
    while (got < n) {
        uint32_t want = n - got < kRawPiece ? n - got : kRawPiece;
        size_t k = std::fread(r->cursor + got, 1, want, r->stream);
        got += uint32_t(k);
        if (k < want) break;
    }
    r->cursor += got;
    r->read += got;
    if (got < n) r->error = true;  // the file ended early or a read failed
    if (r->size) r->progress = float(r->read) / float(r->size);
    r->read_usec += uint32_t(plat_usec() - t0);
    return !r->error && r->read < r->size;
}

void file_req_inflate_n(FileRequest* r, uint32_t n) {
    if (!r->inflate || !r->buffer) return;
    // Limits the feed to bytes that have been read: with 300 read and 256 consumed, at most 44 go
    // to the decoder.
    if (n > r->read - r->consumed) n = r->read - r->consumed;
    gz_stream_feed(r->buffer + r->consumed, n, r->inflate);
    r->consumed += n;
}

void file_req_inflate_all(FileRequest* r) { file_req_inflate_n(r, r->read - r->consumed); }

// Frees the compressed input and puts the decoded block in its place, so buffer and size describe
// decoded data from here on. With check set, it refuses while the decoder is missing or still
// running; callers passing false have decided that for themselves.
bool file_req_finish_inflate(FileRequest* r, bool check) {
    if (check && (!r->inflate || gz_stream_running(r->inflate))) return false;
    gz_stream_delete(r->inflate);
    r->inflate = nullptr;
    mem_free(r->buffer);
    r->buffer = r->decoded;
    r->decoded = nullptr;
    r->buffer_size = r->decoded_size;
    r->size = r->read = r->decoded_size;
    // The cursor pointed into the input block that was just freed.
    r->cursor = nullptr;
    return true;
}

// Closes the file but keeps the buffers, so loaded data outlives the stream. Setting leave_list
// lets fs_flush_pending take the request off the list.
void file_req_close(FileRequest* r) {
    // Has to run before the handles are cleared below. A request with nothing open does not lower
    // the count, so closing twice keeps it right.
    if (r->stream || r->adxf_file) g_fs.open_count--;
    if (r->stream) std::fclose(r->stream);
    r->stream = nullptr;
    file_req_close_adxf(r);
    r->leave_list = true;
}

// Frees what a reused request still holds, so that loading into it again leaks nothing.
void file_req_reuse(FileRequest* r) {
    if (r->stream || r->adxf_file) file_req_close(r);
    file_req_release(r);
}

// Frees memory only; an open stream is left to file_req_close. Each pointer is cleared so that a
// later release cannot free the same block again.
bool file_req_release(FileRequest* r) {
    if (!r) return false;
    mem_free(r->buffer);
    r->buffer = nullptr;
    r->buffer_size = r->size = 0;
    r->cursor = nullptr;
    gz_stream_delete(r->inflate);
    r->inflate = nullptr;
    mem_free(r->decoded);
    r->decoded = nullptr;
    mem_free(r->gz_tail);
    r->gz_tail = nullptr;
    return true;
}

// ---- synchronous loads ----

static FileRequest* sync_begin(const char* name, FileRequest** slot) {
    if (!slot) return nullptr;
    if (!*slot) {
        if (!file_req_prepare(slot, name)) return nullptr;
    } else {
        // A request passed in keeps its stored path; the name counts only when the slot is empty.
        file_req_reuse(*slot);
    }
    FileRequest* r = *slot;
    // Must follow the reuse above, since it wipes the pointers that the reuse frees.
    file_req_init(r);
    r->state = FREQ_QUEUED;
    r->async = false;
    // Selects the stdio branch of file_req_open instead of the sector reader.
    r->adxf = false;
    r->gz = file_is_gz_name(r->path);
    return r;
}

static uint8_t* sync_fail(FileRequest* r) {
    // Buffers stay on the request until it is reused or released.
    file_req_close(r);
    r->state = FREQ_FAILED;
    return nullptr;
}

static uint8_t* sync_done(FileRequest* r) {
    // For gzip, r->size is the decoded size by now. The returned block still belongs to the
    // request.
    g_fs.file_last_size = r->size;
    r->state = FREQ_DONE;
    file_req_close(r);
    return r->buffer;
}

uint8_t* file_load_sync(const char* name, FileRequest** slot) {
    FileRequest* r = sync_begin(name, slot);
    if (!r) return nullptr;
    // A failed open has already closed its stream, so only the state needs setting.
    if (!file_req_open(r)) { r->state = FREQ_FAILED; return nullptr; }
    file_req_read_chunk(r, false);
    if (r->error) return sync_fail(r);
    if (r->gz) {
        file_req_inflate_all(r);
        // The whole input has been fed, so a decoder that is still running means the stream was
        // cut short.
        if (!r->inflate || gz_stream_running(r->inflate)) {
            file_msg("file decode error\n");
            return sync_fail(r);
        }
        file_req_finish_inflate(r, false);
    }
    return sync_done(r);
}

// A raw file is read straight from the offset. A gzip file is decoded from its beginning, because
// deflate data cannot be entered in the middle, and the range is then cut out of the output.
uint8_t* file_load_range(const char* name, FileRequest** slot, uint32_t size, uint32_t offset) {
    FileRequest* r = sync_begin(name, slot);
    if (!r) return nullptr;
    if (!r->gz) {
        r->offset = offset;
        r->length = size;
        if (!file_req_open(r)) { r->state = FREQ_FAILED; return nullptr; }
        file_req_read_chunk(r, false);
        if (r->error) return sync_fail(r);
        return sync_done(r);
    }
    // Offset and length are still 0 here, so the open covers the whole compressed file; both are
    // filled in at the end.
    if (!file_req_open(r)) { r->state = FREQ_FAILED; return nullptr; }
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap round and pass the
    // test.
    const uint64_t want = uint64_t(offset) + size;
    if (want > r->decoded_size) {
        file_msg("offset over file size\n");
        return sync_fail(r);
    }
    // Decode piece by piece until enough bytes are out; stop at the end of the input.
    while (gz_stream_total(r->inflate) < want) {
        if (r->read >= r->size || !gz_stream_running(r->inflate) || gz_stream_phase(r->inflate) == 3) {
            file_msg("file decode error\n");
            return sync_fail(r);
        }
        file_req_read_chunk(r, true);
        if (r->error) return sync_fail(r);
        file_req_inflate_all(r);
        if (gz_stream_failed(r->inflate)) {
            file_msg("file decode error\n");
            return sync_fail(r);
        }
    }
    file_req_finish_inflate(r, false);
    // Decoded output starts at byte 0 of the file. For offset 1000 and size 500, bytes 1000 to
    // 1499 move to the front and the block is then trimmed to 500.
    if (offset) std::memmove(r->buffer, r->buffer + offset, size);
    uint8_t* shrunk = static_cast<uint8_t*>(mem_realloc(r->buffer, size));
    // r->buffer is replaced only after a successful resize, so on failure the request still owns
    // the old block.
    if (!shrunk) return sync_fail(r);
    r->buffer = shrunk;
    r->size = r->buffer_size = r->length = size;
    r->offset = offset;
    return sync_done(r);
}

// The request is a temporary of this function. The returned block belongs to the caller, who frees
// it with mem_free.
uint8_t* load_file(const char* name) {
    FileRequest* r = nullptr;
    uint8_t* data = file_load_sync(name, &r);
    // After a failure the request may still hold buffers; they are freed here, before the buffer
    // pointer is cleared below.
    if (r && !data) file_req_release(r);
    if (r) {
        r->buffer = nullptr;  // the caller owns the data now
        file_req_release(r);
    }
    delete_owned(&r);
    return data;
}

// Decoded size from the trailer of an open gzip stream; the position is restored.
static uint32_t stream_gz_size(std::FILE* f) {
    long pos = std::ftell(f);
    if (pos < 0) return 0;
    uint8_t b[4];
    uint32_t v = 0;
    // A gzip member ends with its uncompressed size, four bytes little-endian. A file shorter than
    // that fails the seek and yields 0, which gz_size_plausible refuses.
    if (std::fseek(f, -4, SEEK_END) == 0 && std::fread(b, 1, 4, f) == 4) v = bytes::get_u32le(b);
    // Callers go on reading from the old position, so failing to return there counts as having no
    // size.
    if (std::fseek(f, pos, SEEK_SET) != 0) return 0;
    return v;
}

uint32_t file_gz_size(FileRequest* r) {
    if (!r) return 0;
    if (r->stream) return stream_gz_size(r->stream);
    std::FILE* f = nullptr;
    for (int tries = 5; tries > 0 && !f; --tries) {
        f = host_fopen(r->path, "rb");
        if (!f) file_note("cannot open file(gz decode size) %s [retry:%d]\n", r->path, tries);
    }
    if (!f) return 0;
    uint32_t v = stream_gz_size(f);
    std::fclose(f);
    return v;
}

// Copies a range into the caller's buffer, or into a new block the caller must free when buffer is
// null. Size 0 means up to the end. A buffer passed with a nonzero size needs room for that many
// bytes; with size 0 it needs room for the rest of the decoded file.
uint8_t* load_file_block(const char* name, void* buffer, uint32_t size, uint32_t offset) {
    if (!name) return nullptr;
    char mapped[128];
    fs_map_path(name, mapped);
    std::FILE* f = nullptr;
    for (int tries = 5; tries > 0 && !f; --tries) {
        f = host_fopen(mapped, "rb");
        if (!f) file_note("cannot open file(block) %s [retry:%d]\n", name, tries);
    }
    if (!f) {
        fail_log(name, 3, "cannot open file(block) %s\n", name);
        return nullptr;
    }
    int64_t raw_size = stream_size(f);
    if (raw_size < 0) { std::fclose(f); return nullptr; }
    uint32_t fsize = uint32_t(raw_size);
    const bool gz = file_is_gz_name(mapped);
    if (gz) {
        fsize = stream_gz_size(f);
        if (!gz_size_plausible(fsize, uint64_t(raw_size))) {
            file_msg("cannot malloc gz buffer %s (%08x)\n", mapped, fsize);
            std::fclose(f);
            return nullptr;
        }
    }
    if (offset > fsize) offset = fsize;
    // Starting at or past the end gives null, not an empty block.
    if (offset == fsize) { std::fclose(f); return nullptr; }
    uint32_t count = fsize - offset;
    // In a file of 1000 bytes, offset 900 with size 200 copies 100.
    if (size != 0 && size < count) count = size;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    bool own = false;
    if (!out) {
        out = static_cast<uint8_t*>(mem_alloc_tagged(count, make_tag("FILE")));
        if (!out) {
            file_msg("cannot malloc file buffer %s (%08x)\n", mapped, count);
            std::fclose(f);
            return nullptr;
        }
        own = true;
    }
    bool ok = true;
    if (!gz) {
        ok = std::fseek(f, long(offset), SEEK_SET) == 0;
        for (uint32_t done = 0; ok && done < count;) {
            uint32_t want = count - done < kRawPiece ? count - done : kRawPiece;
            size_t k = std::fread(out + done, 1, want, f);
            done += uint32_t(k);
            if (k < want) ok = false;
        }
    } else {
        uint8_t* in = static_cast<uint8_t*>(mem_alloc_tagged(kGzPiece, make_tag("FILE")));
        // The decoder writes from the first byte of the file, so this block has the full decoded
        // size although only the range is copied out.
        uint8_t* dec = static_cast<uint8_t*>(mem_alloc_tagged(fsize, make_tag("FILE")));
        InflateRec* rec = gz_stream_new();
        ok = in && dec && rec;
        if (ok) gz_stream_init(dec, rec, fsize);
        const uint64_t want = uint64_t(offset) + count;
        // Stops once the range is out; the rest of the file is not decoded.
        while (ok && gz_stream_total(rec) < want) {
            size_t k = std::fread(in, 1, kGzPiece, f);
            if (k == 0 || !gz_stream_running(rec)) { ok = false; break; }  // input ended first
            gz_stream_feed(in, uint32_t(k), rec);
            if (gz_stream_failed(rec)) ok = false;
        }
        if (ok) std::memcpy(out, dec + offset, count);
        else file_msg("file decode error\n");
        gz_stream_delete(rec);
        mem_free(dec);
        mem_free(in);
    }
    std::fclose(f);
    if (!ok) {
        // A buffer supplied by the caller is not freed, but a failed raw read may have overwritten
        // part of it.
        if (own) mem_free(out);
        return nullptr;
    }
    g_fs.file_last_size = count;
    return out;
}

// Searches the roots and then opens the result, so a directory of that name does not count.
bool file_exists(const char* name) {
    if (!name) return false;
    char mapped[128];
    fs_map_path(name, mapped);
    std::FILE* f = host_fopen(mapped, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Takes the path as given, without the root search. A missing file gives -1 and sizes beyond
// 0x7FFFFFFF are reported as that value.
int32_t file_size_of(const char* path) {
    if (!path) return -1;
    struct stat st;
    if (!host_stat(path, &st)) return -1;
    return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(st.st_size);
}

bool file_rename(const char* from, const char* to) {
    if (!from || !to) return false;
    return std::rename(fs_host_path(from).c_str(), fs_host_path(to).c_str()) == 0;
}

// Deletes the files in the pattern's directory that match its last component and are at least
// three days old, and returns how many were removed. Wildcards work only in that last component.
int file_delete_older(const char* pattern) {
    if (!pattern) return 0;
    std::string pat = pattern;
    std::string dir = pat;
    path_dirname_string(dir);
    std::string mask = pat;
    path_strip_dirs(mask);
    std::string host_dir = fs_host_path(dir.c_str());
    DIR* d = ::opendir(host_dir.c_str());
    if (!d) return 0;
    // The same 32400 seconds are added to the file time below, so they cancel out in the age.
    const int64_t now = plat_wall_time() + 32400;
    int deleted = 0;
    while (dirent* e = ::readdir(d)) {
        if (::fnmatch(mask.c_str(), e->d_name, 0) != 0) continue;
        std::string full = host_dir + "/" + e->d_name;
        struct stat st;
        // Directories are skipped, which also covers the "." and ".." entries that a mask such as
        // "*" matches.
        if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        // Linux keeps no settable creation time; the modification time stands in.
        int64_t t = int64_t(st.st_mtime) + 32400;
        // 259200 seconds are three days. A file that cannot be removed is not counted.
        if (now - t >= 259200 && ::unlink(full.c_str()) == 0) ++deleted;
    }
    ::closedir(d);
    return deleted;
}

// The match is case-sensitive: "a.gz" qualifies, "a.GZ" does not.
bool file_is_gz_name(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    return n >= 3 && std::strcmp(name + n - 3, ".gz") == 0;
}
