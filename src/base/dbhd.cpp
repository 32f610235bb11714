// Dictionary loading, checking and lookups.
#include "base/dbhd.h"

#include <cstring>
#include <new>

#include "base/bytes.h"
#include "base/file.h"
#include "base/log.h"
#include "base/heap.h"

namespace {

constexpr uint32_t kPairs = 80;

uint32_t u32(const DbhdBundle* b, uint32_t off) { return bytes::get_u32le(b->image + off); }
bool has_magic(const DbhdBundle* b) { return b->size >= 20 && u32(b, 0) == DBHD_MAGIC; }
uint32_t kind_of(const DbhdBundle* b) { return u32(b, 4); }

// A name offset is usable when it lies inside the image and its text ends there.
bool name_ok(const uint8_t* img, uint32_t size, uint32_t off) {
    return off < size && std::memchr(img + off, 0, size - off) != nullptr;
}

const char* name_at(const DbhdBundle* b, uint32_t off) {
    return off ? reinterpret_cast<const char*>(b->image + off) : "";
}

bool range_ok(uint32_t size, uint32_t off, uint64_t count, uint32_t rec) {
    return uint64_t(off) + count * rec <= size;
}

bool check_bucketed(const uint8_t* img, uint32_t size, uint32_t block) {
    if (!range_ok(size, block, kPairs, 8)) return false;
    for (uint32_t k = 0; k < kPairs; ++k) {
        uint32_t count = bytes::get_u32le(img + block + k * 8);
        uint32_t off = bytes::get_u32le(img + block + k * 8 + 4);
        if (count == 0) continue;
        if (off == 0 || !range_ok(size, off, count, 8)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t no = bytes::get_u32le(img + off + i * 8);
            if (no && !name_ok(img, size, no)) return false;
        }
    }
    return true;
}

bool check_image(const uint8_t* img, uint32_t size) {
    if (size >= 20 && bytes::get_u32le(img) == DBHD_MAGIC) {
        uint32_t kind = bytes::get_u32le(img + 4);
        uint32_t table = bytes::get_u32le(img + 12);
        if (kind == 0) return check_bucketed(img, size, table);
        if (kind != 1 && kind != 2) return true;  // answers every lookup with the default
        uint32_t slots = bytes::get_u32le(img + 16);
        if (!range_ok(size, table, slots, 8)) return false;
        for (uint32_t i = 0; i < slots; ++i) {
            uint32_t no = bytes::get_u32le(img + table + i * 8);
            if (no && !name_ok(img, size, no)) return false;
        }
        return true;
    }
    return check_bucketed(img, size, 0);
}

DbhdBundle* adopt(uint8_t* img, uint32_t size, const char* what) {
    if (!check_image(img, size)) {
        log_print(3, "dbhd: malformed dictionary %s\n", what);
        mem_free(img);
        return nullptr;
    }
    DbhdBundle* b = new (std::nothrow) DbhdBundle;
    if (!b) {
        mem_free(img);
        return nullptr;
    }
    b->image = img;
    b->size = size;
    return b;
}

}  // namespace

DbhdBundle* dbhd_load(const char* name) {
    uint8_t* img = load_file(name);
    if (!img) return nullptr;
    return adopt(img, fs_state()->file_last_size, name);
}

DbhdBundle* dbhd_from_memory(const uint8_t* data, size_t size) {
    if (!data || size > 0xFFFFFFFFu) return nullptr;
    uint8_t* img = static_cast<uint8_t*>(mem_alloc_tagged(size, make_tag("FILE")));
    if (!img) return nullptr;
    if (size) std::memcpy(img, data, size);
    return adopt(img, uint32_t(size), "(memory)");
}

void dbhd_free(DbhdBundle* b) {
    if (!b) return;
    mem_free(b->image);
    delete b;
}

uint32_t dbhd_hash(uint32_t kind, const char* name) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = kind == 1 ? h + *p : ((h * 31u + *p) & 0xFFFFFFu);
    return h;
}

std::vector<uint32_t> dbhd_probe_sequence(uint32_t home, uint32_t s) {
    std::vector<uint32_t> seq;
    if (!s) return seq;
    seq.push_back(home % s);
    uint64_t g = 0;
    for (uint64_t i = 1; i < s / 2; ++i) {
        g = i * i;
        seq.push_back(uint32_t((home + g) % s));
    }
    for (uint64_t j = 1; j <= s; ++j) seq.push_back(uint32_t((home + g + j) % s));
    return seq;
}

int32_t dbhd_find(const DbhdBundle* b, const char* name, int32_t def) {
    if (!b || !name || !has_magic(b)) return def;
    const uint32_t kind = kind_of(b);
    if (kind != 1 && kind != 2) return def;
    const uint32_t table = u32(b, 12), s = u32(b, 16);
    if (!s) return def;
    const uint32_t home = dbhd_hash(kind, name) % s;
    // Walk the sequence without building it: the same order as dbhd_probe_sequence.
    auto probe = [&](uint32_t slot, int32_t* out) -> int {  // 0 next, 1 found, 2 empty
        uint32_t no = u32(b, table + slot * 8);
        if (!no) return 2;
        if (std::strcmp(name_at(b, no), name) == 0) {
            *out = int32_t(u32(b, table + slot * 8 + 4));
            return 1;
        }
        return 0;
    };
    int32_t v = def;
    int r = probe(home, &v);
    if (r) return r == 1 ? v : def;
    uint64_t g = 0;
    for (uint64_t i = 1; i < s / 2; ++i) {
        g = i * i;
        if ((r = probe(uint32_t((home + g) % s), &v))) return r == 1 ? v : def;
    }
    for (uint64_t j = 1; j <= s; ++j)
        if ((r = probe(uint32_t((home + g + j) % s), &v))) return r == 1 ? v : def;
    return def;
}

int32_t name_table_find(const DbhdBundle* b, uint32_t block, const char* name, int32_t def) {
    if (!b || !name || !name[0]) return def;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (c < 0x30 || c > 0x7F || !range_ok(b->size, block, kPairs, 8)) return def;
    const uint32_t k = c - 0x30u;  // 0x7F lands on pair 79, the whole array
    const uint32_t count = u32(b, block + k * 8), off = u32(b, block + k * 8 + 4);
    if (!count || !range_ok(b->size, off, count, 8)) return def;
    int64_t lo = 0, hi = int64_t(count) - 1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        uint32_t at = off + uint32_t(mid) * 8;
        int cmp = std::strcmp(name, name_at(b, u32(b, at)));
        if (cmp == 0) return int32_t(u32(b, at + 4));
        if (cmp < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return def;
}

int32_t dbhd_lookup(const DbhdBundle* b, const char* name, int32_t def) {
    if (!b) return def;
    if (has_magic(b)) return kind_of(b) != 0 ? dbhd_find(b, name, def) : name_table_find(b, u32(b, 12), name, def);
    return name_table_find(b, 0, name, def);
}

const char* dbhd_name_of(const DbhdBundle* b, int32_t value) {
    if (!b) return nullptr;
    uint32_t block = 0;
    if (has_magic(b)) {
        const uint32_t kind = kind_of(b);
        if (kind == 1 || kind == 2) {
            const uint32_t table = u32(b, 12), s = u32(b, 16);
            for (uint32_t i = 0; i < s; ++i) {
                uint32_t no = u32(b, table + i * 8);
                if (no && *name_at(b, no) && int32_t(u32(b, table + i * 8 + 4)) == value) return name_at(b, no);
            }
            return nullptr;
        }
        if (kind != 0) return nullptr;
        block = u32(b, 12);
    }
    if (!range_ok(b->size, block, kPairs, 8)) return nullptr;
    const uint32_t count = u32(b, block + 79 * 8), off = u32(b, block + 79 * 8 + 4);
    if (!count || !range_ok(b->size, off, count, 8)) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t no = u32(b, off + i * 8);
        if (no && int32_t(u32(b, off + i * 8 + 4)) == value) return name_at(b, no);
    }
    return nullptr;
}
