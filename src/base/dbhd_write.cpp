// Dictionary writers: both layouts, for romtool and the tests.
#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/dbhd.h"

namespace {

void put(std::vector<uint8_t>& v, size_t at, uint32_t x) { bytes::put_u32le(v.data() + at, x); }

// Appends a NUL-terminated name and returns its offset.
uint32_t add_name(std::vector<uint8_t>& v, const std::string& s) {
    uint32_t at = uint32_t(v.size());
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
    return at;
}

bool is_prime(uint32_t n) {
    if (n < 2) return false;
    for (uint32_t d = 2; uint64_t(d) * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Fills a slot table: names to slot indexes; false when one finds no free slot.
bool place(const DbhdEntries& e, uint32_t kind, uint32_t s, std::vector<int32_t>& slot_of) {
    std::vector<int32_t> used(s, -1);
    slot_of.assign(e.size(), -1);
    for (size_t i = 0; i < e.size(); ++i) {
        for (uint32_t p : dbhd_probe_sequence(dbhd_hash(kind, e[i].first.c_str()) % s, s)) {
            if (used[p] < 0) {
                used[p] = int32_t(i);
                slot_of[i] = int32_t(p);
                break;
            }
        }
        if (slot_of[i] < 0) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> dbhd_write_hashed(const DbhdEntries& entries, uint32_t kind, uint32_t slots) {
    if (kind != 1 && kind != 2) return {};
    std::vector<int32_t> slot_of;
    uint32_t s = slots;
    if (s) {
        if (!place(entries, kind, s, slot_of)) return {};
    } else {
        s = uint32_t(entries.size() * 2 + 1);
        while (!is_prime(s) || !place(entries, kind, s, slot_of)) ++s;
    }
    std::vector<uint8_t> v(20 + size_t(s) * 8, 0);
    put(v, 0, DBHD_MAGIC);
    put(v, 4, kind);
    put(v, 8, uint32_t(entries.size()));
    put(v, 12, 20);
    put(v, 16, s);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint32_t at = add_name(v, entries[i].first);
        put(v, 20 + size_t(slot_of[i]) * 8, at);
        put(v, 20 + size_t(slot_of[i]) * 8 + 4, uint32_t(entries[i].second));
    }
    return v;
}

std::vector<uint8_t> dbhd_write_bucketed(const DbhdEntries& entries, bool wrapped) {
    DbhdEntries sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    const uint32_t block = wrapped ? 20 : 0;
    const uint32_t array = block + 80 * 8;
    std::vector<uint8_t> v(array + sorted.size() * 8, 0);
    if (wrapped) {
        put(v, 0, DBHD_MAGIC);
        put(v, 4, 0);
        put(v, 8, uint32_t(sorted.size()));
        put(v, 12, block);
        put(v, 16, 0);
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        uint32_t at = add_name(v, sorted[i].first);
        put(v, array + i * 8, at);
        put(v, array + i * 8 + 4, uint32_t(sorted[i].second));
        unsigned char c = sorted[i].first.empty() ? 0 : static_cast<unsigned char>(sorted[i].first[0]);
        if (c >= 0x30 && c < 0x30 + 79) {
            size_t pair = block + size_t(c - 0x30) * 8;
            if (bytes::get_u32le(v.data() + pair) == 0) put(v, pair + 4, uint32_t(array + i * 8));
            put(v, pair, bytes::get_u32le(v.data() + pair) + 1);
        }
    }
    if (!sorted.empty()) {
        put(v, block + 79 * 8, uint32_t(sorted.size()));
        put(v, block + 79 * 8 + 4, array);
    }
    return v;
}
