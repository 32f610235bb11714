// String tables. The image of rom/string.bin is kept as loaded; table arrays
// are measured once at adoption and every string offset is checked on access.
#include "core/strtbl.h"

#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"
#include "base/heap.h"
#include "platform/clock.h"

namespace {

// Serves texts by number from one loaded file image, or from a private copy of a block embedded in
// other data. strtbl_load_begin queues the read, strtbl_load_poll passes the finished buffer to
// adopt, and from then on strtbl_get can answer. A registered block replaces the whole image table
// of the same number. The two writers at the end produce the layouts that adopt and
// strtbl_register read.
constexpr uint32_t kBounds[9] = {0, 2049, 637, 1193, 503, 18525, 17761, 908, 199};
constexpr char kMarker[16] = "=STRTBL MARKER=";
constexpr uint32_t kHeader = 9 * 4;

struct Block {
    uint8_t* copy = nullptr;  // from the marker to the end of the file image
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t array = 0;  // offset of the string-offset array in the copy
};

FileRequest* g_req = nullptr;
// Points into g_req's buffer and owns nothing, so the request has to live as long as the image is
// used.
const uint8_t* g_image = nullptr;
uint32_t g_image_size = 0;
uint32_t g_table_len[9] = {};  // entries before each table's 0 terminator
Block g_blocks[9];
bool g_failed = false;

// A NUL-terminated string at `off` inside [base, base+size), or "".
const char* string_at(const uint8_t* base, uint32_t size, uint32_t off) {
    // The range test comes first, since size - off would wrap for a larger offset. The NUL must
    // lie inside the data, so an unterminated last string reads as "".
    if (off == 0 || off >= size || !std::memchr(base + off, 0, size - off)) return "";
    return reinterpret_cast<const char*>(base + off);
}

void free_block(Block& b) {
    mem_free(b.copy);
    b = Block();
}

bool adopt(const uint8_t* img, uint32_t size) {
    if (!img || size < kHeader) return false;
    for (int t = 0; t < 9; ++t) {
        g_table_len[t] = 0;
        uint32_t off = bytes::get_u32le(img + t * 4);
        if (off == 0) continue;
        // size is at least 36 here, so size - 4 cannot wrap. A table that fails keeps length 0
        // while the others stay usable.
        if (off > size - 4) {
            log_print(3, "strtbl: table %d lies outside rom/string.bin\n", t);
            continue;
        }
        // Counts entries up to a 0 or the end of the image: with entries 48, 50 and 0, n ends at
        // 2. The sums are 64-bit so that a large offset cannot wrap past the size test.
        uint32_t n = 0;
        while (uint64_t(off) + uint64_t(n + 1) * 4 <= size && bytes::get_u32le(img + off + n * 4) != 0) ++n;
        g_table_len[t] = n;
    }
    g_image = img;
    g_image_size = size;
    return true;
}

}  // namespace

bool file_req_queue_strtbl() {
    if (!g_req) return false;
    return file_req_load_range_async(nullptr, &g_req, 0, 0);
}

void strtbl_load_begin() {
    if (g_image) return;
    g_failed = false;
    if (!g_req && !file_req_prepare(&g_req, "rom/string.bin")) return;
    file_req_queue_strtbl();
}

bool strtbl_load_poll() {
    if (g_image) return false;
    if (g_failed) return false;
    if (!g_req) return true;
    if (g_req->state == FREQ_FAILED) {
        log_print(2, "strtbl: cannot load rom/string.bin\n");
        g_failed = true;
        return false;
    }
    if (g_req->state != FREQ_DONE || !g_req->buffer) return true;
    // The table is read within what was really loaded, never past the buffer.
    if (g_req->size > g_req->buffer_size || !adopt(g_req->buffer, g_req->size)) {
        log_print(2, "strtbl: rom/string.bin is malformed\n");
        g_failed = true;
        return false;
    }
    // Blocks registered before the image arrived are dropped here, so strtbl_register has to
    // follow the load for its block to last.
    for (Block& b : g_blocks) free_block(b);
    return false;
}

bool strtbl_load_failed() { return g_failed; }

bool strtbl_load_at_startup() {
    strtbl_load_begin();
    while (strtbl_load_poll()) {
        if (!g_req) return false;  // nothing was queued: no request could be made
        fs_step();
        plat_sleep_us(1000);
    }
    fs_flush_pending(fs_state());
    return strtbl_loaded();
}
bool strtbl_loaded() { return g_image != nullptr; }

void strtbl_register(const uint8_t* data, const uint8_t* end, int table) {
    if (!data || !end || end <= data || table < 1 || table > 8 || g_blocks[table].copy) return;
    const size_t len = size_t(end - data);
    const uint8_t* m = nullptr;
    // The 24 bytes are the marker with its NUL (16), the count (4) and the array offset (4), so
    // both reads below stay within the data.
    for (size_t i = 0; i + 24 <= len; ++i)
        if (data[i] == '=' && std::memcmp(data + i, kMarker, 16) == 0) {
            m = data + i;
            break;
        }
    if (!m) return;
    const size_t size = size_t(end - m);
    if (size > 0xFFFFFFFFu) return;
    const uint32_t count = bytes::get_u32le(m + 16);
    const uint32_t array = bytes::get_u32le(m + 20);
    if (count == 0) return;
    if (uint64_t(array) + uint64_t(count) * 4 > size) {
        log_print(3, "strtbl: string block for table %d is malformed\n", table);
        return;
    }
    uint8_t* copy = static_cast<uint8_t*>(mem_alloc_tagged(size, make_tag("STRT")));
    if (!copy) return;
    std::memcpy(copy, m, size);
    g_blocks[table] = Block{copy, uint32_t(size), count, array};
}

// Id 0 gives nullptr, but an id that cannot be resolved gives "". For example, 0x02000005 is table
// 2, index 5. The pointer leads into the image or a block copy and is invalid after strtbl_free.
const char* strtbl_get(uint32_t id) {
    if (id == 0) return nullptr;
    const uint32_t t = id >> 24, index = id & 0xFFFFFF;
    if (!g_image || t < 1 || t > 8) return "";
    const Block& b = g_blocks[t];
    if (b.copy) {
        if (index >= b.count) return "";
        return string_at(b.copy, b.size, bytes::get_u32le(b.copy + b.array + index * 4));
    }
    // kBounds is inclusive, g_table_len is not. A nonzero length also proves that adopt accepted
    // the table's offset.
    if (index > kBounds[t] || index >= g_table_len[t]) return "";
    const uint32_t table = bytes::get_u32le(g_image + t * 4);
    return string_at(g_image, g_image_size, bytes::get_u32le(g_image + table + index * 4));
}

void strtbl_free() {
    for (Block& b : g_blocks) free_block(b);
    if (g_req) {
        file_req_cancel(g_req);
        file_req_release(g_req);
        fs_flush_pending(fs_state());
    }
    g_image = nullptr;
    g_image_size = 0;
    g_failed = false;
    delete_owned(&g_req);
}

std::vector<uint8_t> strtbl_write(const std::vector<std::vector<std::string>>& tables) {
    std::vector<uint8_t> v(kHeader, 0);
    for (size_t t = 1; t < 9 && t < tables.size(); ++t) {
        if (tables[t].empty()) continue;
        const uint32_t array = uint32_t(v.size());
        bytes::put_u32le(v.data() + t * 4, array);
        // One entry more than there are strings leaves the 0 at which adopt stops counting. If
        // table 1 comes first with "A" and "BC", its array starts at 36 and the texts at 48 and
        // 50.
        v.resize(v.size() + (tables[t].size() + 1) * 4, 0);
        for (size_t i = 0; i < tables[t].size(); ++i) {
            const uint32_t at = uint32_t(v.size());
            v.insert(v.end(), tables[t][i].begin(), tables[t][i].end());
            v.push_back(0);
            bytes::put_u32le(v.data() + array + i * 4, at);
        }
    }
    return v;
}

std::vector<uint8_t> strtbl_write_block(const std::vector<std::string>& strings) {
    // No terminator entry is needed, as the count is stored; a single string gets offset 28. An
    // empty list writes count 0, which strtbl_register ignores.
    std::vector<uint8_t> v(24 + strings.size() * 4, 0);
    std::memcpy(v.data(), kMarker, 16);
    bytes::put_u32le(v.data() + 16, uint32_t(strings.size()));
    bytes::put_u32le(v.data() + 20, 24);
    for (size_t i = 0; i < strings.size(); ++i) {
        const uint32_t at = uint32_t(v.size());
        v.insert(v.end(), strings[i].begin(), strings[i].end());
        v.push_back(0);
        bytes::put_u32le(v.data() + 24 + i * 4, at);
    }
    return v;
}
