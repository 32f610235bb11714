// Archive manager, archives and member reads. The 16-byte header and the
// directory block are kept as loaded (little-endian words); entries are read
// field by field with every offset checked against the block.
#include "base/filearc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <new>

#include "base/bytes.h"
#include "base/file_internal.h"
#include "base/heap.h"

// Loads archive directories and delivers members by name, either at once through
// read_archive_member or over several arc_manager_step calls. The manager owns the archives and
// each archive owns its list of reads, whose element addresses serve as the callers' handles. Both
// routes need a validated directory before they look up a member, then take its bytes as stored or
// inflate them into a separate block. arc_manager_create must come first, and handles must not be
// used after arc_manager_free.
struct FileArc {
    virtual ~FileArc() {
        if (fd >= 0) ::close(fd);
    }
    std::string path;
    int fd = -1;  // kept open for whole-member reads while the directory is loaded
    // 0 not loaded, 1 header loading, 2 header taken, 3 directory loading, 4 ready. Entries may be
    // looked up only in state 4.
    uint32_t dir_state = 0;
    // Set while a read's callback runs, so that close_archive_member does not erase list nodes
    // that the step loop is still using.
    bool busy = false;
    // Points into header_req's buffer, as entries points into dir_req's; both become invalid when
    // arc_reset drops the requests.
    const uint8_t* header = nullptr;
    const uint8_t* entries = nullptr;  // the directory block
    uint32_t count = 0;
    uint32_t dir_offset = 0;
    uint32_t dir_size = 0;
    FileRequest* header_req = nullptr;
    FileRequest* dir_req = nullptr;
    // A list keeps element addresses stable while other reads are added or erased, which the
    // handles depend on.
    std::list<FileArcRead> reads;
};

struct FileArcManager {
    virtual ~FileArcManager();
    std::map<std::string, FileArc*> archives;
};

namespace {

FileArcManager* g_manager = nullptr;
FileArcRead* g_shared_read = nullptr;

// An entry is four words: name offset, data offset, decoded size and stored size.
constexpr uint32_t kEntry = 16;

void flush() { fs_flush_pending(fs_state()); }

// Flushes straight away instead of leaving the cancelled request to the file task's next frame. A
// null request is ignored, so arc_reset can be called on an archive that has loaded nothing.
void drop_request(FileRequest*& r) {
    if (!r) return;
    file_req_cancel(r);
    file_req_release(r);
    flush();
}

// Reads the header fields; false when they cannot describe a directory.
bool take_header(FileArc* a, const FileRequest* hr) {
    if (!hr || !hr->buffer || hr->size < 16) return false;
    a->header = hr->buffer;
    a->count = bytes::get_u32le(hr->buffer + 4);
    a->dir_offset = bytes::get_u32le(hr->buffer + 8);
    a->dir_size = bytes::get_u32le(hr->buffer + 12);
    // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass for any dir_size.
    return uint64_t(a->count) * kEntry <= a->dir_size;
}

bool take_directory(FileArc* a, const FileRequest* dr) {
    // A directory of any other length is refused, since a file that ends early may yield fewer
    // bytes than requested. entries is set only after validation, so later lookups can follow name
    // offsets without checking them again.
    if (!dr || !dr->buffer || dr->size != a->dir_size) return false;
    if (!arc_directory_valid(dr->buffer, dr->size, a->count, a->dir_offset)) return false;
    a->entries = dr->buffer;
    return true;
}

// Idle the reads that wait for a directory that will never be valid.
void drop_waiting_reads(FileArc* a) {
    for (FileArcRead& r : a->reads)
        if (r.state == 1) {
            file_msg("filearc:: can't read file 0 %s\n", r.name.c_str());
            r.state = 0;
        }
}

int compare_unsigned(const char* a, const char* b) {
    return std::strcmp(a, b);  // strcmp compares as unsigned char
}

}  // namespace

// Reads are closed first and the archive object goes last. arc_reset has closed the descriptor by
// then, so FileArc's destructor finds fd at -1.
FileArcManager::~FileArcManager() {
    for (auto& [path, a] : archives) {
        for (FileArcRead& r : a->reads) {
            arc_read_close(&r);
            delete_owned(&r.request);
        }
        a->reads.clear();
        arc_reset(a);
        delete_owned(&a->header_req);
        delete_owned(&a->dir_req);
        delete a;
    }
    archives.clear();
}

bool arc_directory_valid(const uint8_t* block, uint32_t block_size, uint32_t count, uint32_t dir_offset) {
    if (!block && count) return false;
    if (uint64_t(count) * kEntry > block_size) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t no = bytes::get_u32le(block + size_t(i) * kEntry);
        // Name offsets count from the start of the archive file, so dir_offset is subtracted to
        // index the block: with dir_offset 0x800, a name at 0x840 lies at block offset 0x40. A
        // smaller offset must be refused first, or the subtraction would wrap.
        if (no < dir_offset) return false;
        uint32_t at = no - dir_offset;
        if (at >= block_size) return false;
        // Finding the terminator inside the block is what lets arc_find_entry run strcmp on the
        // name without leaving the block.
        if (!std::memchr(block + at, 0, block_size - at)) return false;
    }
    return true;
}

void arc_manager_create() {
    if (!g_manager) g_manager = new (std::nothrow) FileArcManager;
}

void arc_manager_free() {
    delete g_manager;
    g_manager = nullptr;
}

bool arc_manager_exists() { return g_manager != nullptr; }

// Archives are keyed by the path text as given, so two spellings of one path get separate
// archives. The returned pointer belongs to the manager and stays valid until arc_manager_free.
FileArc* arc_get(const char* path, bool create) {
    if (!g_manager || !path) return nullptr;
    auto it = g_manager->archives.find(path);
    if (it != g_manager->archives.end()) return it->second;
    if (!create) return nullptr;
    FileArc* a = new (std::nothrow) FileArc;
    if (!a) return nullptr;
    a->path = path;
    g_manager->archives.emplace(a->path, a);
    return a;
}

uint32_t arc_dir_state(const FileArc* a) { return a ? a->dir_state : 0; }
uint32_t arc_entry_count(const FileArc* a) { return a && a->dir_state == 4 ? a->count : 0; }

bool arc_entry(const FileArc* a, int32_t i, const char** name, uint32_t* data_offset, uint32_t* size,
               uint32_t* stored_size) {
    // On false the outputs keep their old values.
    if (!a || a->dir_state != 4 || i < 0 || uint32_t(i) >= a->count || !a->entries) return false;
    const uint8_t* e = a->entries + size_t(i) * kEntry;
    // The name points into the directory block and must not be used after arc_reset.
    if (name) *name = reinterpret_cast<const char*>(a->entries + (bytes::get_u32le(e) - a->dir_offset));
    if (data_offset) *data_offset = bytes::get_u32le(e + 4);
    if (size) *size = bytes::get_u32le(e + 8);
    if (stored_size) *stored_size = bytes::get_u32le(e + 12);
    return true;
}

// Returns the archive to state 0 but leaves its reads in place, so a later load can still serve
// those that are waiting.
void arc_reset(FileArc* a) {
    if (!a) return;
    drop_request(a->header_req);
    drop_request(a->dir_req);
    a->header = nullptr;
    a->entries = nullptr;
    a->count = a->dir_offset = a->dir_size = 0;
    a->dir_state = 0;
    // A replaced archive file is read afresh with its new directory.
    if (a->fd >= 0) ::close(a->fd);
    a->fd = -1;
}

namespace {

// The archive file's kept descriptor (opened on first use); -1 when it cannot be opened.
int arc_fd(FileArc* a) {
    // A failed open leaves fd at -1, so the next call tries again.
    if (a->fd < 0) {
        char mapped[128];
        fs_map_path(a->path.c_str(), mapped);  // as found under a root, else as given
        a->fd = ::open(fs_host_path(mapped).c_str(), O_RDONLY | O_CLOEXEC);
    }
    return a->fd;
}

// True when count bytes at off lie inside the archive file: a member's stated size is
// checked against the file before anything is allocated for it.
bool arc_range_in_file(FileArc* a, uint32_t off, uint32_t count) {
    struct stat st {};
    if (arc_fd(a) < 0 || ::fstat(a->fd, &st) != 0) return false;
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and
    // appear to fit.
    return uint64_t(off) + count <= uint64_t(st.st_size);
}

// Reads count bytes at off of the archive file through its kept descriptor; false when
// the file cannot be opened or ends early.
bool arc_read_bytes(FileArc* a, uint32_t off, uint32_t count, uint8_t* out) {
    if (arc_fd(a) < 0) return false;
    for (uint32_t done = 0; done < count;) {
        // pread takes an explicit offset, so reads sharing this descriptor do not depend on its
        // file position. It may return fewer bytes than asked, hence the loop; 0 means the end of
        // the file.
        ssize_t n = ::pread(a->fd, out + done, count - done, off_t(off) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += uint32_t(n);
    }
    return true;
}

// A whole member's stored bytes in a block of their own ("FARC"), or null.
uint8_t* arc_load_stored(FileArc* a, uint32_t off, uint32_t count) {
    if (!arc_range_in_file(a, off, count)) return nullptr;
    auto* p = static_cast<uint8_t*>(mem_alloc_tagged(count, make_tag("FARC")));
    if (p && !arc_read_bytes(a, off, count, p)) {
        mem_free(p);
        p = nullptr;
    }
    return p;
}

}  // namespace

bool load_archive_directory(FileArc* a) {
    if (!a) return false;
    if (a->dir_state == 4) return true;
    // A load begun by step_archive_directory may still be under way; it is dropped and the
    // directory is read again from the start, synchronously.
    if (a->dir_state != 0) arc_reset(a);
    if (!file_load_range(a->path.c_str(), &a->header_req, 16, 0) || !take_header(a, a->header_req)) {
        file_msg("filearc:: can't read header file 0 %s\n", a->path.c_str());
        arc_reset(a);
        return false;
    }
    // An archive with no entries needs no directory block. It still reaches state 4 with entries
    // null, and lookups then return -1.
    if (a->count > 0) {
        if (!file_load_range(a->path.c_str(), &a->dir_req, a->dir_size, a->dir_offset) ||
            !take_directory(a, a->dir_req)) {
            file_msg("filearc:: can't read header file 1 %s\n", a->path.c_str());
            arc_reset(a);
            return false;
        }
    }
    a->dir_state = 4;
    return true;
}

bool open_archive(const char* path) {
    if (!g_manager || !path) return false;
    return load_archive_directory(arc_get(path, true));
}

// Only queues an idle read in the archive's list; nothing is loaded yet. *out must be null on
// entry, so that a live handle is not overwritten.
bool open_archive_member(const char* archive_path, FileArcRead** out, const char* member) {
    if (!g_manager || !archive_path || !member || !out || *out) return false;
    FileArc* a = arc_get(archive_path, true);
    if (!a) return false;
    a->reads.emplace_back();
    FileArcRead& r = a->reads.back();
    r.archive = a;
    r.name = member;
    path_strip_dirs(r.name);
    *out = &r;
    return true;
}

// Binary search, so the directory must be sorted by name in strcmp order. With 5 entries it tries
// index 2 first, then 3 if the name sorts later. Among duplicate names, whichever is hit first is
// returned.
int32_t arc_find_entry(const FileArc* a, const char* name) {
    if (!a || !name || a->dir_state != 4 || !a->entries) return -1;
    int32_t lo = 0, hi = int32_t(a->count) - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const char* en = nullptr;
        arc_entry(a, mid, &en, nullptr, nullptr, nullptr);
        int c = compare_unsigned(name, en);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -1;
}

bool arc_member_inflate(uint32_t stored_size, const uint8_t* s, uint8_t* output, uint32_t output_size,
                        uint32_t* decoded) {
    if (!s || !output) return false;
    uint32_t p = 0;
    // Data without the gzip magic is taken as bare deflate, starting at byte 0.
    if (stored_size >= 2 && s[0] == 0x1F && s[1] == 0x8B) {
        if (stored_size < 10 || s[2] != 8 || (s[3] & 0xC0)) return false;
        const uint8_t flags = s[3];
        p = 10;
        if (flags & 0x04) {
            if (p + 2 > stored_size) return false;
            // p may overshoot here, and also when a string below lacks its terminator. The loops
            // test p before reading, and the final comparison with stored_size rejects the
            // overshoot.
            p += 2 + bytes::get_u16le(s + p);
        }
        for (uint8_t bit : {uint8_t(0x08), uint8_t(0x10)}) {
            if (!(flags & bit)) continue;
            while (p < stored_size && s[p]) ++p;
            ++p;
        }
        if (flags & 0x20) p += 12;
        if (p > stored_size) return false;
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(s + p);
    zs.avail_in = stored_size - p;
    zs.next_out = output;
    zs.avail_out = output_size;
    bool ok = false;
    for (;;) {
        int rc = inflate(&zs, Z_SYNC_FLUSH);
        // Tested before the full-output case, so a stream that exactly fills the output still
        // counts as a success.
        if (rc == Z_STREAM_END) { ok = true; break; }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (zs.avail_out == 0) break;  // full and not ended: more data than the member's size
        if (zs.avail_in == 0) break;   // input ended before the stream
    }
    uint32_t out = uint32_t(zs.total_out);
    inflateEnd(&zs);
    if (!ok) return false;
    // A stream shorter than the entry's size leaves no stale bytes behind.
    if (out < output_size) std::memset(output + out, 0, output_size - out);
    // Receives the stream's own length without the zero fill: 90 bytes decoded into an output of
    // 100 give 90, with the last 10 bytes cleared.
    if (decoded) *decoded = out;
    return true;
}

// Gives an empty member a real one-byte block, because null data stands for failure to the
// callers.
static uint8_t* empty_block() { return static_cast<uint8_t*>(mem_alloc_tagged(1, make_tag("FARC"))); }

// The read must be idle: once it has succeeded, another call returns null until arc_read_close.
// The returned block stays with the read, so the caller must not free it.
uint8_t* read_archive_member(FileArcRead* r) {
    if (!g_manager || !r || r->state != 0 || !load_archive_directory(r->archive)) return nullptr;
    FileArc* a = r->archive;
    int32_t idx = arc_find_entry(a, r->name.c_str());
    if (idx < 0) return nullptr;
    uint32_t off = 0, size = 0, stored = 0;
    arc_entry(a, idx, nullptr, &off, &size, &stored);
    r->entry = idx;
    r->size = size;
    if (size == 0) {
        r->data = empty_block();
        r->owned = r->data != nullptr;
    } else if (stored == size && file_is_gz_name(a->path.c_str())) {
        // Archives that file_is_gz_name accepts go through the file layer, because arc_load_stored
        // would take the raw bytes on disk.
        r->data = file_load_range(a->path.c_str(), &r->request, size, off);
        if (r->data && r->request->size != size) {  // the file ends inside the member
            file_msg("filearc:: can't read file 1 %s\n", r->name.c_str());
            arc_read_close(r);
            return nullptr;
        }
        // The data is the request's own buffer, so arc_read_close must drop the request and not
        // call mem_free on it.
        r->owned = false;
    } else if (stored == size) {
        r->data = arc_load_stored(a, off, size);
        if (!r->data) {  // the file ends inside the member
            file_msg("filearc:: can't read file 1 %s\n", r->name.c_str());
            return nullptr;
        }
        r->owned = true;
    } else {
        // A non-empty member with no stored bytes cannot be decoded, and an implausible size is
        // refused before memory is taken for it.
        if (stored == 0 || !gz_size_plausible(size, stored)) {
            file_msg("filearc:: gzip decode failed.\n");
            return nullptr;
        }
        // The stored bytes first: their count is bounded by the file, the decoded size
        // is then bounded by them.
        uint8_t* packed = file_is_gz_name(a->path.c_str()) ? load_file_block(a->path.c_str(), nullptr, stored, off)
                                                            : arc_load_stored(a, off, stored);
        // load_file_block returns only a pointer, so the length actually loaded is taken from
        // file_last_size.
        if (!packed || (file_is_gz_name(a->path.c_str()) && fs_state()->file_last_size != stored)) {
            mem_free(packed);
            return nullptr;
        }
        r->data = static_cast<uint8_t*>(mem_alloc_tagged(size, make_tag("FARC")));
        r->owned = r->data != nullptr;
        if (r->data && !arc_member_inflate(stored, packed, r->data, size, nullptr)) {
            file_msg("filearc:: gzip decode failed.\n");
            mem_free(r->data);
            r->data = nullptr;
            r->owned = false;
        }
        mem_free(packed);
    }
    if (!r->data) return nullptr;
    // Reached only with data in hand; the failures above leave the state at 0, so the same read
    // can be tried again.
    r->state = 4;
    return r->data;
}

// Gives up the data but keeps the list node with its name and archive, so the same read can be
// started again.
bool arc_read_close(FileArcRead* r) {
    if (!r) return true;
    drop_request(r->request);
    if (r->owned) mem_free(r->data);
    r->owned = false;
    r->data = nullptr;
    r->state = 0;
    return true;
}

bool close_archive_member(FileArcRead** handle) {
    if (!handle) return true;
    FileArcRead* r = *handle;
    // Without a manager the read has already been destroyed along with its archive, so the handle
    // is cleared without being followed.
    if (g_manager && r) {
        arc_read_close(r);
        delete_owned(&r->request);
        FileArc* a = r->archive;
        // While a callback runs the node stays in the list, closed and idle, because arc_read_step
        // still touches it after the callback returns.
        if (a && !a->busy) {
            for (auto it = a->reads.begin(); it != a->reads.end(); ++it)
                if (&*it == r) {
                    a->reads.erase(it);
                    break;
                }
        }
    }
    *handle = nullptr;
    return true;
}

// The block may move, so earlier copies of the data pointer must be replaced by the returned one.
// On failure the read's data pointer and size are left as they were.
uint8_t* arc_read_resize(uint32_t size, FileArcRead* r) {
    if (!r || !r->data) return nullptr;
    if (r->owned) {
        uint8_t* p = static_cast<uint8_t*>(mem_realloc(r->data, size));
        if (!p) return nullptr;
        r->data = p;
    } else {
        uint8_t* p = file_req_resize(&r->request, size);
        if (!p) return nullptr;
        r->data = p;
        // arc_shared_read_size takes the size from the request when the read does not own its
        // data, so both sizes must be updated.
        r->request->size = size;
    }
    r->size = size;
    return r->data;
}

// Advances one read as far as it can in a single call: 1 looks up the entry, 2 waits for the
// stored bytes, 3 runs the callback, 4 is finished. Failures return it to 0. It needs the
// archive's directory in state 4.
void arc_read_step(FileArcRead* r) {
    FileArc* a = r->archive;
    if (r->state == 1) {
        int32_t idx = arc_find_entry(a, r->name.c_str());
        if (idx < 0) {
            file_msg("filearc:: can't read file 0 %s\n", r->name.c_str());
            r->state = 0;
            return;
        }
        uint32_t off = 0, size = 0, stored = 0;
        arc_entry(a, idx, nullptr, &off, &size, &stored);
        r->entry = idx;
        r->size = size;
        if (size == 0) {
            r->data = empty_block();
            r->owned = r->data != nullptr;
            // An empty member has nothing to load, so it skips state 2 and reaches its callback in
            // this same call.
            r->state = r->data ? 3 : 0;
        } else if (stored == 0) {
            file_msg("filearc:: can't read file 1 %s\n", r->name.c_str());
            r->state = 0;
            return;
        } else {
            file_req_load_range_async(a->path.c_str(), &r->request, stored, off);
            r->state = 2;
            return;
        }
    }
    if (r->state == 2) {
        FileRequest* q = r->request;
        if (!q || (q->state != FREQ_DONE && q->state != FREQ_FAILED)) return;
        uint32_t off = 0, size = 0, stored = 0;
        // Only the entry index is kept between steps, so the sizes are looked up again here.
        arc_entry(a, r->entry, nullptr, &off, &size, &stored);
        if (q->state == FREQ_FAILED || !q->buffer || q->size != stored) {
            file_msg("filearc:: can't read file 1 %s\n", r->name.c_str());
            arc_read_close(r);
            return;
        }
        if (stored == size) {
            r->data = q->buffer;
            r->owned = false;
        } else {
            // Compressed members are decoded here as the synchronous path does.
            uint8_t* out = gz_size_plausible(size, stored)
                               ? static_cast<uint8_t*>(mem_alloc_tagged(size, make_tag("FARC")))
                               : nullptr;
            if (!out || !arc_member_inflate(stored, q->buffer, out, size, nullptr)) {
                file_msg("filearc:: gzip decode failed.\n");
                mem_free(out);
                arc_read_close(r);
                return;
            }
            // The request can go only now, because its buffer was the input to the decoder.
            drop_request(r->request);
            r->data = out;
            r->owned = true;
        }
        r->state = 3;
    }
    if (r->state == 3) {
        if (r->callback) {
            a->busy = true;
            bool again = r->callback(r->data, r->user);
            a->busy = false;
            // A callback that returns true leaves the read in state 3 and is called again on the
            // next step; false lets the read finish.
            if (again) return;
        }
        // The state is tested again because the callback may have closed the read, which set it to
        // 0.
        if (r->state == 3) r->state = 4;
    }
}

// Waits for one of the two directory reads: 0 while it runs, -1 when it failed (an
// unreadable file is retried later; a malformed one also returns the waiting reads
// to idle), 1 when its bytes were taken.
static int finish_directory_read(FileArc* a, FileRequest* q, bool (*take)(FileArc*, const FileRequest*), int which) {
    if (q->state != FREQ_DONE && q->state != FREQ_FAILED) return 0;
    // Worked out before arc_reset, which drops the request q refers to.
    const bool readable = q->state != FREQ_FAILED && q->buffer;
    if (readable && take(a, q)) return 1;
    file_msg("filearc:: can't read header file %d %s\n", which, a->path.c_str());
    arc_reset(a);
    // After an unreadable file the waiting reads stay in state 1, which makes the next step start
    // the load again. After a malformed one they go idle, so they do not trigger the same load on
    // every step.
    if (readable) drop_waiting_reads(a);
    return -1;
}

// The tests run in ascending order, so one call can pass through several states when the requests
// have already finished. Loading starts only if some read is active; an archive whose reads are
// idle or finished is left unloaded.
void step_archive_directory(FileArc* a) {
    bool active = false;
    for (const FileArcRead& r : a->reads)
        if (r.state >= 1 && r.state <= 3) active = true;
    if (a->dir_state == 0) {
        if (!active) return;
        file_req_load_range_async(a->path.c_str(), &a->header_req, 16, 0);
        a->dir_state = 1;
    }
    if (a->dir_state == 1) {
        const int r = finish_directory_read(a, a->header_req, take_header, 0);
        if (r <= 0) return;
        // With no entries there is no block to request, so the directory is ready at once.
        a->dir_state = a->count ? 2 : 4;
    }
    if (a->dir_state == 2) {
        file_req_load_range_async(a->path.c_str(), &a->dir_req, a->dir_size, a->dir_offset);
        a->dir_state = 3;
    }
    if (a->dir_state == 3) {
        if (finish_directory_read(a, a->dir_req, take_directory, 1) <= 0) return;
        a->dir_state = 4;
    }
    if (a->dir_state == 4)
        for (FileArcRead& r : a->reads) arc_read_step(&r);
}

void arc_manager_step() {
    if (!g_manager) return;
    // A callback may open another archive during this loop; inserting into a std::map leaves the
    // current iterator valid.
    for (auto& [path, a] : g_manager->archives) step_archive_directory(a);
}

// The slot itself is handed out so that it can be passed as the out parameter of
// open_archive_member, which requires it to be null.
FileArcRead** arc_shared_read_slot() { return &g_shared_read; }

uint32_t arc_shared_read_size() {
    FileArcRead* r = g_shared_read;
    if (!g_manager || !r || !r->data) return 0;
    if (!r->owned && r->request) return r->request->size;
    return r->size;
}

// Passing the slot's address also nulls it, which makes it ready for the next open.
void arc_shared_read_close() { close_archive_member(&g_shared_read); }
