// The customise item table: file codec, checks, installation and the row accessors.
#include "customize/cstm_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/battlesetup.h"
#include "core/strtbl.h"
#include "customize/cstm_records.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u16le;
using bytes::put_u32le;

namespace {

// Magic, version, five row counts and the CRC take four bytes each: 8 * 4 = 32. cstm_table_write
// and cstm_table_parse both use these fixed offsets.
constexpr size_t kHeader = 32;
// 4 + 236 = 240 bytes per entry. The id in front repeats the one inside the row, and the parser
// refuses an entry where the two differ.
constexpr size_t kItemEntry = 4 + CSTM_ITEM_BYTES;  // id, pad, row
// 16 bytes of fields, of which 13 are used, then eight contents of 4 bytes: 16 + 8 * 4 = 48.
constexpr size_t kBoxBytes = 48;
constexpr char kMagic[4] = {'C', 'S', 'T', 'B'};

// Owns the four heap blocks; the boxes sit inside it by value. Only cstm_table_install and
// free_tables replace the blocks, while cstm_item_set_param edits rows in place.
CustomTables g_tables;
// True only between a completed install and the next release or install. The accessors test it,
// directly or through cstm_get_item, before they touch g_tables.
bool g_set = false;

constexpr uint32_t kKinds[] = {CSTM_KIND_PART,  CSTM_KIND_COLOUR, CSTM_KIND_AVATAR, CSTM_KIND_ARMS,
                               CSTM_KIND_EQUIP, CSTM_KIND_CLASS,  CSTM_KIND_CHIP,   CSTM_KIND_EMBLEM,
                               CSTM_KIND_NAME,  CSTM_KIND_VOICE};

// Compares for equality rather than testing bits, so a row must have exactly one kind: 0x001 and
// 0x002 pass, but their combination 0x003 is refused.
bool known_kind(uint32_t code) {
    for (uint32_t k : kKinds)
        if (code == k) return true;
    return false;
}

// Reads all eight content slots whatever content_count says; the caller must check that count
// before using it as a loop bound. Bytes 13 to 15 are padding and are not read.
void decode_box(const uint8_t* p, CstmBox& b) {
    b.token_index = get_u16le(p);
    b.token_amount = get_u16le(p + 2);
    b.text_id = get_u32le(p + 4);
    b.value = get_u16le(p + 8);
    b.pool_key = p[10];
    b.draw_count = p[11];
    b.content_count = p[12];
    for (int i = 0; i < CSTM_BOX_CONTENTS; ++i) {
        b.contents[i].counter = get_u16le(p + 16 + 4 * i);
        b.contents[i].weight = get_u16le(p + 18 + 4 * i);
    }
}

// Mirror of decode_box. Clearing the record first gives the padding bytes a fixed value, so equal
// boxes produce equal bytes and an equal CRC.
void encode_box(const CstmBox& b, uint8_t* p) {
    std::memset(p, 0, kBoxBytes);
    put_u16le(p, b.token_index);
    put_u16le(p + 2, b.token_amount);
    put_u32le(p + 4, b.text_id);
    put_u16le(p + 8, b.value);
    p[10] = b.pool_key;
    p[11] = b.draw_count;
    p[12] = b.content_count;
    for (int i = 0; i < CSTM_BOX_CONTENTS; ++i) {
        put_u16le(p + 16 + 4 * i, b.contents[i].counter);
        put_u16le(p + 18 + 4 * i, b.contents[i].weight);
    }
}

// Checks one block on its own; whether chains end and required ids exist is checked later, once
// all rows are read. 0xFFFF means no token, and a material with amount 0 is skipped, so a default
// block passes although its counter index is 0xFFFF.
bool check_condition(const CustomCondition& c, int cond_count, std::string& why) {
    // The comma expression stores the reason in why and then returns false. A next of -1 ends the
    // chain; with 3 conditions, 0 to 2 are the other accepted values.
    if (c.next < -1 || c.next >= cond_count) return why = "dangling condition index", false;
    if (c.token_kind != 0xFFFF && c.token_kind >= 35) return why = "token kind out of range", false;
    for (const auto& m : c.materials)
        if (m[1] != 0 && m[0] >= 35) return why = "material counter out of range", false;
    return true;
}

// The row types hold no owning members, so freeing the blocks without running destructors is
// enough. Resetting the struct nulls the pointers and zeroes the counts, which lets this run again
// on empty tables.
void free_tables() {
    if (g_tables.items) mem_free(g_tables.items);
    if (g_tables.credits) mem_free(g_tables.credits);
    if (g_tables.unlocks) mem_free(g_tables.unlocks);
    if (g_tables.conditions) mem_free(g_tables.conditions);
    g_tables = CustomTables();
}

// Returns null both for zero rows and for a failed allocation, and callers then record a count of
// 0 in either case.
template <typename T>
T* alloc_rows(size_t n, const char (&tag)[5]) {
    if (n == 0) return nullptr;
    void* p = mem_calloc_tagged(n, sizeof(T), make_tag(tag));
    if (!p) return nullptr;
    T* rows = static_cast<T*>(p);
    // Zeroed memory is not a default row: next must be -1 and the unused indices 0xFFFF.
    // Constructing each row sets them.
    for (size_t i = 0; i < n; ++i) new (&rows[i]) T();
    return rows;
}

}  // namespace

// Reads exactly 80 bytes from fixed offsets, so the file does not depend on how the compiler pads
// CustomCondition. The caller must have checked that they are there; no value is validated here.
void cstm_condition_decode(const uint8_t* p, CustomCondition& c) {
    c.unlock = get_u32le(p);
    c.acquire = get_u32le(p + 4);
    c.use = get_u32le(p + 8);
    c.threshold1 = get_u32le(p + 12);
    c.threshold2 = int32_t(get_u32le(p + 16));
    c.price = get_u16le(p + 20);
    c.token_kind = get_u16le(p + 22);
    c.token_count = get_u16le(p + 24);
    for (int i = 0; i < 3; ++i) {
        c.materials[i][0] = get_u16le(p + 26 + 4 * i);
        c.materials[i][1] = get_u16le(p + 28 + 4 * i);
    }
    // Each pair takes 4 bytes starting at 38: medal 2 is read from 46 and 48, and the fifth pair
    // ends at 58, where the required ids begin.
    for (int i = 0; i < 5; ++i) {
        c.medals[i][0] = get_u16le(p + 38 + 4 * i);
        c.medals[i][1] = get_u16le(p + 40 + 4 * i);
    }
    for (int i = 0; i < 4; ++i) c.required[i] = get_u16le(p + 58 + 2 * i);
    c.level = p[66];
    c.pool_key = p[67];
    c.weight = get_u32le(p + 68);
    c.key_value = get_u32le(p + 72);
    c.next = int32_t(get_u32le(p + 76));
}

// Must keep the same offsets as cstm_condition_decode. Moving a field in only one of them breaks
// the round trip, and moving it in both changes the file format.
void cstm_condition_encode(const CustomCondition& c, uint8_t* p) {
    put_u32le(p, c.unlock);
    put_u32le(p + 4, c.acquire);
    put_u32le(p + 8, c.use);
    put_u32le(p + 12, c.threshold1);
    put_u32le(p + 16, uint32_t(c.threshold2));
    put_u16le(p + 20, c.price);
    put_u16le(p + 22, c.token_kind);
    put_u16le(p + 24, c.token_count);
    for (int i = 0; i < 3; ++i) {
        put_u16le(p + 26 + 4 * i, c.materials[i][0]);
        put_u16le(p + 28 + 4 * i, c.materials[i][1]);
    }
    for (int i = 0; i < 5; ++i) {
        put_u16le(p + 38 + 4 * i, c.medals[i][0]);
        put_u16le(p + 40 + 4 * i, c.medals[i][1]);
    }
    for (int i = 0; i < 4; ++i) put_u16le(p + 58 + 2 * i, c.required[i]);
    p[66] = c.level;
    p[67] = c.pool_key;
    put_u32le(p + 68, c.weight);
    put_u32le(p + 72, c.key_value);
    put_u32le(p + 76, uint32_t(c.next));
}

// Fields fill bytes 0 to 155 and the item's own condition block the remaining 80, which makes 236.
void cstm_item_decode(const uint8_t* p, CustomItem& it) {
    it.kind_word = get_u32le(p);
    it.kind_value = get_u32le(p + 4);
    it.id = get_u32le(p + 8);
    it.text_id = get_u32le(p + 12);
    std::memcpy(it.name, p + 16, sizeof(it.name));
    // Forces a terminator so that the name can always be used as a C string, even when the row is
    // decoded outside cstm_table_parse.
    it.name[sizeof(it.name) - 1] = 0;
    it.sort_rank = p[144];
    it.credit = p[145];
    it.own_index = get_u16le(p + 146);
    it.code = get_u32le(p + 148);
    it.unlock_index = get_u16le(p + 152);
    it.arms_flag = get_u16le(p + 154);
    cstm_condition_decode(p + 156, it.cond);
}

void cstm_item_encode(const CustomItem& it, uint8_t* p) {
    put_u32le(p, it.kind_word);
    put_u32le(p + 4, it.kind_value);
    put_u32le(p + 8, it.id);
    put_u32le(p + 12, it.text_id);
    // Clears the whole name field, then copies at most 127 characters, so its last byte stays zero
    // and the parser's terminator check passes.
    std::memset(p + 16, 0, 128);
    std::memcpy(p + 16, it.name, strnlen(it.name, 127));
    p[144] = it.sort_rank;
    p[145] = it.credit;
    put_u16le(p + 146, it.own_index);
    put_u32le(p + 148, it.code);
    put_u16le(p + 152, it.unlock_index);
    put_u16le(p + 154, it.arms_flag);
    cstm_condition_encode(it.cond, p + 156);
}

// Writes the sections in the order the parser walks them: items, credits, unlocks, conditions,
// boxes. Nothing is sorted or checked here, so items must already be in ascending id order for
// cstm_table_parse to accept the result.
std::vector<uint8_t> cstm_table_write(const CustomTableImage& t) {
    const size_t size = kHeader + t.items.size() * kItemEntry + t.credits.size() * CSTM_CREDIT_BYTES +
                        t.unlocks.size() * CSTM_UNLOCK_BYTES + t.conditions.size() * CSTM_COND_BYTES +
                        t.boxes.size() * kBoxBytes;
    // The zero fill supplies the padding of every entry, the end of each credit line and the
    // unused bytes of the unlock rows, none of which is written below.
    std::vector<uint8_t> out(size, 0);
    uint8_t* d = out.data();
    std::memcpy(d, kMagic, 4);
    put_u32le(d + 4, CSTM_FILE_VERSION);
    put_u32le(d + 8, uint32_t(t.items.size()));
    put_u32le(d + 12, uint32_t(t.credits.size()));
    put_u32le(d + 16, uint32_t(t.unlocks.size()));
    put_u32le(d + 20, uint32_t(t.conditions.size()));
    put_u32le(d + 24, uint32_t(t.boxes.size()));
    size_t at = kHeader;
    for (const auto& it : t.items) {
        put_u16le(d + at, uint16_t(it.id));
        cstm_item_encode(it, d + at + 4);
        at += kItemEntry;
    }
    for (const auto& c : t.credits) {
        std::memcpy(d + at, c.text, strnlen(c.text, CSTM_CREDIT_BYTES - 1));
        at += CSTM_CREDIT_BYTES;
    }
    for (const auto& u : t.unlocks) {
        put_u16le(d + at, u.item);
        d[at + 2] = uint8_t(u.level);
        put_u16le(d + at + 4, u.flags);
        put_u32le(d + at + 8, u.threshold);
        put_u32le(d + at + 12, u.version);
        at += CSTM_UNLOCK_BYTES;
    }
    for (const auto& c : t.conditions) {
        cstm_condition_encode(c, d + at);
        at += CSTM_COND_BYTES;
    }
    for (const auto& b : t.boxes) {
        encode_box(b, d + at);
        at += kBoxBytes;
    }
    // Computed last, because it covers every row byte. The header lies outside it, so the parser
    // checks the counts by range and against the file size instead.
    put_u32le(d + 28, calc_crc32(int64_t(size - kHeader), d + kHeader));
    return out;
}

// Validates in stages: header, counts, size and CRC first, then each row, then the references
// between rows. Later stages index without bounds checks because earlier ones have proved the
// indices.
bool cstm_table_parse(const uint8_t* d, size_t n, CustomTableImage& out, std::string& err) {
    out = CustomTableImage();
    // Empties the output on every refusal, so a caller never sees half a table. cstm_table_init
    // relies on this when it installs the image after a failure.
    auto fail = [&](const std::string& why) {
        err = why;
        out = CustomTableImage();
        return false;
    };
    if (!d || n < kHeader) return fail("file shorter than its header");
    if (std::memcmp(d, kMagic, 4) != 0) return fail("not an item table");
    if (get_u32le(d + 4) != CSTM_FILE_VERSION) return fail("unknown table version");
    const uint32_t ni = get_u32le(d + 8), nc = get_u32le(d + 12), nu = get_u32le(d + 16);
    const uint32_t nd = get_u32le(d + 20), nb = get_u32le(d + 24);
    if (ni > CSTM_ID_MAX || nc > CSTM_CREDIT_MAX || nu > CSTM_UNLOCK_MAX || nd > CSTM_CONDITION_MAX ||
        nb > CSTM_BOX_MAX)
        return fail("a count is out of range");
    // The products are 64-bit so that they cannot wrap. Two items and one condition give 32 + 2 *
    // 240 + 80 = 592 bytes.
    const uint64_t want = kHeader + uint64_t(ni) * kItemEntry + uint64_t(nc) * CSTM_CREDIT_BYTES +
                          uint64_t(nu) * CSTM_UNLOCK_BYTES + uint64_t(nd) * CSTM_COND_BYTES + uint64_t(nb) * kBoxBytes;
    // An exact match is what keeps every read below inside the buffer, since the section loops
    // advance by these same sizes and do not test n again.
    if (want != n) return fail("size does not match the counts");
    if (!crc32_check(int64_t(n - kHeader), d + kHeader, get_u32le(d + 28))) return fail("bad CRC");

    size_t at = kHeader;
    std::string why;
    uint32_t last = 0;
    out.items.resize(ni);
    for (uint32_t i = 0; i < ni; ++i, at += kItemEntry) {
        const uint16_t id = get_u16le(d + at);
        CustomItem& it = out.items[i];
        cstm_item_decode(d + at + 4, it);
        // Strictly ascending ids rule out duplicates (5 after 5 is refused) and give the binary
        // search below its sorted input.
        if (!cstm_id_valid(id) || id <= last) return fail("item ids not ascending within 1..18526");
        last = id;
        if (it.id != id) return fail("row id differs from its id");
        // Looks at the raw file bytes, because cstm_item_decode has already forced a terminator
        // into it.name and would hide a missing one.
        if (!memchr(d + at + 4 + 16, 0, 128)) return fail("name key not terminated");
        // Drops the flag bits above the kind: a listed chip with 0x20200 leaves 0x200.
        const uint32_t code = it.kind_word & CSTM_KIND_MASK;
        if (!known_kind(code)) return fail("unknown kind code");
        // Credit lines count from 1, so a value equal to nc is the last line and 0 means none.
        if (it.credit > nc) return fail("credit line out of range");
        if (it.own_index != 0xFFFF) {
            // Avatar rows pack two numbers into the index: the upper five bits go up to 20 and the
            // lower eleven up to 1183. For example 0x0C05 splits into 1 and 1029, which passes.
            // Other kinds use the index as one plain number below 4832.
            if (code == CSTM_KIND_AVATAR) {
                if ((it.own_index >> 11) > 20 || (it.own_index & 0x7FF) >= 148 * 8)
                    return fail("avatar ownership index out of range");
            } else if (it.own_index >= CSTM_OWN_INDEX_MAX) {
                return fail("ownership index out of range");
            }
        }
        // The flag and the index must agree: a listed row needs an index below nu, and an unlisted
        // one must hold 0xFFFF.
        if (it.kind_word & CSTM_KIND_UNLOCK_LISTED) {
            if (it.unlock_index >= nu) return fail("unlock-list index out of range");
        } else if (it.unlock_index != 0xFFFF) {
            return fail("unlock-list index on a row that is not listed");
        }
        // The condition rows are not read yet, but their number is known from the header, which is
        // enough to bound next.
        if (!check_condition(it.cond, int(nd), why)) return fail(why);
    }
    out.credits.resize(nc);
    for (uint32_t i = 0; i < nc; ++i, at += CSTM_CREDIT_BYTES) {
        if (!memchr(d + at, 0, CSTM_CREDIT_BYTES)) return fail("credit line not terminated");
        std::memcpy(out.credits[i].text, d + at, CSTM_CREDIT_BYTES);
    }
    out.unlocks.resize(nu);
    for (uint32_t i = 0; i < nu; ++i, at += CSTM_UNLOCK_BYTES) {
        CustomUnlockRow& u = out.unlocks[i];
        u.item = get_u16le(d + at);
        u.level = int8_t(d[at + 2]);
        u.flags = get_u16le(d + at + 4);
        u.threshold = get_u32le(d + at + 8);
        u.version = get_u32le(d + at + 12);
    }
    out.conditions.resize(nd);
    for (uint32_t i = 0; i < nd; ++i, at += CSTM_COND_BYTES) {
        cstm_condition_decode(d + at, out.conditions[i]);
        // Every next is bounded here, before the chain walk below follows it without a check of
        // its own.
        if (!check_condition(out.conditions[i], int(nd), why)) return fail(why);
    }
    out.boxes.resize(nb);
    for (uint32_t i = 0; i < nb; ++i, at += kBoxBytes) {
        CstmBox& b = out.boxes[i];
        decode_box(d + at, b);
        // Must come before the loop over the contents, which uses this count to index an array of
        // eight.
        if (b.content_count > CSTM_BOX_CONTENTS) return fail("box contents out of range");
        if (b.token_index != 0xFFFF && b.token_index >= 35) return fail("box token out of range");
        for (int k = 0; k < b.content_count; ++k)
            if (b.contents[k].counter < 1 || b.contents[k].counter > 34) return fail("box content out of range");
    }
    // Cross checks: every chain ends, every unlock row and required id names a row.
    for (uint32_t i = 0; i < nd; ++i) {
        // Item rows need no walk of their own: their next enters this table, so once every block
        // here leads to an end, every item's chain does too.
        int32_t k = out.conditions[i].next;
        uint32_t steps = 0;
        // A chain without a loop visits at most nd blocks. With nd = 3 and blocks 0 and 1 pointing
        // at each other, the walk stops after 4 steps with k still at 0 or above, and the file is
        // refused.
        while (k >= 0 && steps <= nd) {
            k = out.conditions[size_t(k)].next;
            ++steps;
        }
        if (k >= 0) return fail("condition chain does not end");
    }
    // Lower-bound search over the ascending ids; null when the id is absent. Among 1, 4 and 9,
    // looking for 4 narrows 0..3 to 0..1 and then to index 1, which matches.
    auto find = [&](uint32_t id) -> const CustomItem* {
        size_t lo = 0, hi = out.items.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (out.items[mid].id < id) lo = mid + 1;
            else hi = mid;
        }
        return lo < out.items.size() && out.items[lo].id == id ? &out.items[lo] : nullptr;
    };
    for (uint32_t i = 0; i < nu; ++i) {
        const CustomItem* it = find(out.unlocks[i].item);
        // The item must point back at this very row, so two unlock rows cannot name the same item.
        if (!it || !(it->kind_word & CSTM_KIND_UNLOCK_LISTED) || it->unlock_index != i)
            return fail("unlock row names no listed item");
    }
    // A required id of 0 is an unused slot and is skipped.
    auto check_required = [&](const CustomCondition& c) {
        for (uint16_t r : c.required)
            if (r != 0 && !find(r)) return false;
        return true;
    };
    for (const auto& it : out.items)
        if (!check_required(it.cond)) return fail("required id names no row");
    for (const auto& c : out.conditions)
        if (!check_required(c)) return fail("required id names no row");
    return true;
}

// The old tables are freed before the new ones are allocated, so a failure leaves nothing
// installed. Row and text pointers obtained from the accessors earlier are dangling after this
// call, whatever it returns.
bool cstm_table_install(const CustomTableImage& t) {
    free_tables();
    g_set = false;
    // The sparse rows of the image become a full array indexed directly by id. Ids without a row
    // keep the default id 0, which is how cstm_get_item recognises them as empty.
    CustomItem* items = alloc_rows<CustomItem>(CSTM_ITEM_COUNT, "CSTM");
    if (!items) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "customise: no memory for the item table\n");
        return false;
    }
    // An image need not come from the parser, so ids are checked again before they index the
    // array.
    for (const auto& it : t.items)
        if (cstm_id_valid(it.id)) items[it.id] = it;
    g_tables.items = items;
    g_tables.item_count = CSTM_ITEM_COUNT;
    // Unlike the item block, a companion table may fail to allocate: its count becomes 0 and the
    // accessors, which compare against the count, answer as if it had no rows.
    if ((g_tables.credits = alloc_rows<CustomCredit>(t.credits.size(), "CSTC")))
        for (size_t i = 0; i < t.credits.size(); ++i) {
            std::memcpy(g_tables.credits[i].text, t.credits[i].text, CSTM_CREDIT_BYTES);
            g_tables.credits[i].text[CSTM_CREDIT_BYTES - 1] = 0;
        }
    g_tables.credit_count = g_tables.credits ? int(t.credits.size()) : 0;
    if ((g_tables.unlocks = alloc_rows<CustomUnlockRow>(t.unlocks.size(), "CSTS")))
        for (size_t i = 0; i < t.unlocks.size(); ++i) g_tables.unlocks[i] = t.unlocks[i];
    g_tables.unlock_count = g_tables.unlocks ? int(t.unlocks.size()) : 0;
    if ((g_tables.conditions = alloc_rows<CustomCondition>(t.conditions.size(), "CSTD")))
        for (size_t i = 0; i < t.conditions.size(); ++i) g_tables.conditions[i] = t.conditions[i];
    g_tables.condition_count = g_tables.conditions ? int(t.conditions.size()) : 0;
    // A table that could not be kept must not leave indices that point into it.
    if (!g_tables.conditions)
        for (int i = 0; i < CSTM_ITEM_COUNT; ++i) items[i].cond.next = -1;
    // The boxes live in a fixed array, so a longer list is cut to its capacity.
    g_tables.box_count = int(std::min<size_t>(t.boxes.size(), CSTM_BOX_MAX));
    for (int i = 0; i < g_tables.box_count; ++i) g_tables.boxes[i] = t.boxes[size_t(i)];
    // Set last, once every pointer and count is in place.
    g_set = true;
    return true;
}

// A missing or refused file still installs an empty image, so the tables exist and every lookup
// finds no item. Because g_set is then true, later calls do not try the file again until
// cstm_table_release.
bool cstm_table_init() {
    if (g_set) return true;
    CustomTableImage img;
    uint8_t* data = load_file("rom/cstm_item.bin");
    if (!data) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "customise: cannot read rom/cstm_item.bin; no customise items\n");
    } else {
        std::string err;
        if (!cstm_table_parse(data, fs_state()->file_last_size, img, err))
            log_print(LOG_STAMP | LOG_SEV_ERROR, "customise: rom/cstm_item.bin refused (%s); no customise items\n",
                      err.c_str());
        // The parser copies everything it keeps, so the file buffer can go before the image is
        // installed.
        mem_free(data);
    }
    return cstm_table_install(img);
}

// False when nothing was installed. Row and text pointers from the accessors must not be used
// afterwards.
bool cstm_table_release() {
    if (!g_set) return false;
    free_tables();
    g_set = false;
    return true;
}

const CustomTables* cstm_tables() { return g_set ? &g_tables : nullptr; }

// Each output may be null and is left untouched when there is no item. Only the low 16 bits of the
// kind word fit, so the listed flag is lost: 0x20800 comes out as 0x0800.
bool cstm_item_nickname_words(uint16_t id, uint16_t* word0, uint16_t* word1, int8_t* grade) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    if (word0) *word0 = uint16_t(it->kind_word);
    if (word1) *word1 = uint16_t(it->kind_value);
    if (grade) *grade = int8_t(it->sort_rank);
    return true;
}

// Most other accessors go through here. The returned row belongs to the installed table and lasts
// until the next install or release.
const CustomItem* cstm_get_item(uint32_t id) {
    if (!g_set || !cstm_id_valid(id) || !g_tables.items) return nullptr;
    const CustomItem* it = &g_tables.items[id];
    // An empty row holds id 0 and so never equals a valid id.
    return it->id == id ? it : nullptr;
}

const char* cstm_item_name_key(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    return it ? it->name : "";
}

const char* cstm_item_display_name(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return "";
    // Text id 0 skips the string table; a null or empty string from it also falls back to the key.
    const char* shown = it->text_id ? strtbl_get(it->text_id) : nullptr;
    return shown && *shown ? shown : it->name;
}

// Returns 0 for no item, so kind tests built on it come out false without a separate check.
uint32_t cstm_item_kind_word(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    return it ? it->kind_word : 0;
}

const char* cstm_item_credit_text(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    // The comparison with credit_count also covers a credit table that could not be allocated,
    // where the count is 0.
    if (!it || it->credit == 0 || it->credit > g_tables.credit_count) return "";
    return g_tables.credits[it->credit - 1].text;
}

const CustomCondition* cstm_condition_row(int index) {
    if (!g_set || index < 0 || index >= g_tables.condition_count) return nullptr;
    return &g_tables.conditions[index];
}

// A negative index selects the item's own block; any other goes straight to the shared conditions
// table. For the latter the id must exist, but the block is not checked to belong to that item's
// chain.
const CustomCondition* cstm_item_condition(uint32_t id, int index) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return nullptr;
    return index < 0 ? &it->cond : cstm_condition_row(index);
}

// To walk an item's conditions, start with cstm_item_condition(id, -1) and repeat this until null.
// The final -1 is turned into null by the range check in cstm_condition_row.
const CustomCondition* cstm_condition_next(const CustomCondition* c) { return c ? cstm_condition_row(c->next) : nullptr; }

bool cstm_item_is_chip(uint32_t id) { return (cstm_item_kind_word(id) & CSTM_KIND_CHIP) != 0; }

int32_t cstm_chip_develop_cost(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || !(it->kind_word & CSTM_KIND_CHIP)) return -1;
    // Clamped so that a word above 2147483647 cannot turn negative and be taken for the -1 of a
    // non-chip.
    return int32_t(std::min<uint32_t>(it->cond.key_value, INT32_MAX));
}

// Scans all ids upwards, so the lowest matching id wins. The text may be the full key or the key
// without its prefix: "ABC" finds "CSTM_ITEM_ABC". Returns 0, never a valid id, when nothing
// matches.
uint16_t cstm_find_item_by_name(const char* text) {
    if (!g_set || !text || !*text) return 0;
    static const char kPrefix[] = "CSTM_ITEM_";
    const size_t plen = sizeof(kPrefix) - 1;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it) continue;
        if (std::strcmp(it->name, text) == 0) return uint16_t(id);
        if (std::strncmp(it->name, kPrefix, plen) == 0 && std::strcmp(it->name + plen, text) == 0) return uint16_t(id);
    }
    return 0;
}

// Any shared bit in the mask is enough, so mask 0x003 accepts part and colour items alike, while
// the value must be equal. The lowest matching id is returned, or 0.
uint16_t cstm_find_item_by_kind(uint32_t mask, uint32_t value) {
    if (!g_set) return 0;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (it && (it->kind_word & mask) && it->kind_value == value) return uint16_t(id);
    }
    return 0;
}

bool cstm_item_is_blocked(uint32_t id) {
    // Id 0 is no item and is never blocked.
    if (id == 0) return false;
    return cstm_item_is_owned(id, battle_setup().rule.blocked_items);
}

bool cstm_item_id_is_obtainable(uint32_t id) { return cstm_item_is_obtainable(id); }

// Edits the installed row in memory only; the next install or release discards the change. False
// means no such item, an unusable value or an unknown parameter.
bool cstm_item_set_param(uint32_t id, int param, float value) {
    if (!g_set || !cstm_get_item(id)) return false;
    CustomItem& it = g_tables.items[id];
    CustomCondition& c = it.cond;
    // Truncated toward zero; values outside 32 bits (or not numbers) are refused.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
    const int64_t v = int64_t(value);
    switch (param) {
    case 0: c.threshold1 = uint32_t(v); return true;
    case 1: c.threshold2 = int32_t(v); return true;
    // The 16-bit fields keep only the low 16 bits of the value: 65535 is stored as it is, 65536
    // becomes 0.
    case 2: c.price = uint16_t(v); return true;
    case 3: case 4: case 5: case 6: case 7: case 8:
        // Parameters 3 to 8 run through the three pairs, counter first and then amount: 6 gives
        // materials[1][1], the second material's amount.
        c.materials[(param - 3) / 2][(param - 3) % 2] = uint16_t(v);
        return true;
    case 9: case 10:
        c.medals[0][param - 9] = uint16_t(v);
        return true;
    case 12: case 65: case 66: case 49: case 50: case 51: case 52: case 53:
        // No robot part record takes tuning from the table yet.
        return true;
    case 86:
        // -1 is stored as 0xFFFF, the mark for no token. A value that is neither -1 nor 29 to 34
        // leaves the field as it was and still returns true.
        if (v == -1 || (v >= 29 && v <= 34)) c.token_kind = uint16_t(v);
        return true;
    case 87: c.token_count = uint16_t(v); return true;
    default:
        // Continues the medals after the first pair, which parameters 9 and 10 set: 29 gives 1 + 3
        // / 2 = 2 and 3 % 2 = 1, so medals[2][1].
        if (param >= 26 && param <= 33) {
            c.medals[1 + (param - 26) / 2][(param - 26) % 2] = uint16_t(v);
            return true;
        }
        return false;
    }
}

const CustomUnlockRow* cstm_item_unlock_row(uint32_t id) {
    const CustomItem* it = cstm_get_item(id);
    // The count is compared again here because the unlock table may have failed to allocate while
    // the items still carry their indices.
    if (!it || !(it->kind_word & CSTM_KIND_UNLOCK_LISTED) || it->unlock_index >= g_tables.unlock_count) return nullptr;
    return &g_tables.unlocks[it->unlock_index];
}

// Asks for the row rather than the flag, so a flagged item answers false when the unlock table is
// absent.
bool cstm_item_is_unlock_listed(uint32_t id) { return cstm_item_unlock_row(id) != nullptr; }

const CstmBox* cstm_table_box(int box) {
    if (!g_set || box < 1 || box > g_tables.box_count) return nullptr;
    // Boxes count from 1: box 1 is boxes[0].
    return &g_tables.boxes[box - 1];
}

namespace {
// The kind must match exactly once the flag bits are masked off; -1 stands for no item or another
// kind.
int32_t value_of_kind(uint32_t item, uint32_t kind) {
    const CustomItem* it = item <= 0xFFFF ? cstm_get_item(item) : nullptr;
    return it && (it->kind_word & CSTM_KIND_MASK) == kind ? int32_t(it->kind_value) : -1;
}
}  // namespace

int32_t cstm_avatar_part(uint16_t item) { return value_of_kind(item, CSTM_KIND_AVATAR); }
uint16_t cstm_avatar_item(int32_t part) {
    // Negative parts, such as the -1 that cstm_avatar_part returns, stop here instead of being
    // searched for as large unsigned values.
    return part < 0 ? uint16_t(0) : cstm_find_item_by_kind(CSTM_KIND_AVATAR, uint32_t(part));
}
int32_t cstm_emblem_definition(uint16_t item) { return value_of_kind(item, CSTM_KIND_EMBLEM); }
// The models read both items of a robot unit's pair through this: the part item's value is
// its part id, the colour item's its colour (the entry of the part's model list), so any item
// in use answers with its value word.
bool cstm_part_of_item(uint32_t item, uint32_t* part) {
    const CustomItem* it = item <= 0xFFFF ? cstm_get_item(item) : nullptr;
    if (!it) return false;
    if (part) *part = it->kind_value;
    return true;
}
