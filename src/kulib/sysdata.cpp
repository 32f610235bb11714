// System-data records: field tables, defaults, stored images.
#include "kulib/sysdata.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "kulib/credit.h"
#include "kulib/ku_internal.h"
#include "kulib/kulib.h"
#include "platform/board.h"
#include "platform/clock.h"

namespace {

// Turns the board's system-data records into fixed byte images and back, and supplies their
// default values. One field table per record family lists the members in stored order; encode,
// decode, the image size and the dump all walk it, so they agree on the layout. A caller gets a
// handle from ku_sysdata_handle, and the typed read and write overloads pass it, with the kinds
// they accept, to read_kind and write_kind. Those check the handle and that the kind's memory is
// open, then move the image through the board record calls.
enum class FT : uint8_t { U8, U16, U32, I64, Bytes };
struct Field {
    const char* name;
    FT type;
    size_t offset;   // in the in-memory record
    size_t count;    // array length (Bytes: byte length)
};

// offsetof accepts a nested member such as credit.coins, so inner structs are listed flat, and the
// member text doubles as the label in the dump.
#define F(rec, member, type, count) Field{#member, FT::type, offsetof(rec, member), count}
// Table order is the stored byte order and struct padding is left out: this image is 1 + 1 + 16 +
// 16 + 2 = 36 bytes. Moving or resizing an entry changes how records already on a board are read.
const Field kStaticFields[] = {
    F(KuSysStatic, region, U8, 1),     F(KuSysStatic, board, U8, 1), F(KuSysStatic, serial, Bytes, 16),
    F(KuSysStatic, main_id, Bytes, 16), F(KuSysStatic, format, U16, 1),
};
const Field kCreditFields[] = {F(KuSysCredit, bytes, Bytes, 16)};
const Field kNetworkFields[] = {
    F(KuSysNetwork, flags, U32, 1),     F(KuSysNetwork, address, Bytes, 4), F(KuSysNetwork, netmask, Bytes, 4),
    F(KuSysNetwork, gateway, Bytes, 4), F(KuSysNetwork, dns, Bytes, 4),
};
const Field kHistoryFields[] = {
    F(KuSysHistory, game_id, Bytes, 4),
    F(KuSysHistory, board, U8, 1),
    F(KuSysHistory, boot_count, U32, 1),
    F(KuSysHistory, first_boot, I64, 1),
};
const Field kBackupFields[] = {
    F(KuSysBackup, credit.credits, U8, 1),  F(KuSysBackup, credit.coins, U8, 1),
    F(KuSysBackup, credit.coins_per_credit, U8, 1), F(KuSysBackup, credit.mode, U8, 1),
    F(KuSysBackup, credit.limit, U8, 1),    F(KuSysBackup, credit.bonus_index, U8, 1),
    F(KuSysBackup, credit.valid, U8, 1),    F(KuSysBackup, bookkeeping, Bytes, 16),
    F(KuSysBackup, counters, U32, 8),
};
#undef F

// Ties a kind to its memory and its field table. The two network kinds share one table and are
// told apart by their record ids.
struct Kind {
    int kind;
    const char* name;
    BoardMem mem;
    const Field* fields;
    size_t nfields;
};
#define K(k, n, m, f) Kind{k, n, BoardMem::m, f, sizeof(f) / sizeof(f[0])}
const Kind kKinds[] = {
    K(KU_SYSDATA_STATIC, "STATIC", Eeprom, kStaticFields),     K(KU_SYSDATA_CREDIT, "CREDIT", Eeprom, kCreditFields),
    K(KU_SYSDATA_NETWORK0, "NETWORK0", Eeprom, kNetworkFields), K(KU_SYSDATA_NETWORK1, "NETWORK1", Eeprom, kNetworkFields),
    K(KU_SYSDATA_HISTORY, "HISTORY", Eeprom, kHistoryFields),  K(KU_SYSDATA_BACKUP, "BACKUP", Sram, kBackupFields),
};
#undef K

// Searches instead of indexing because the kind numbers have a gap (5 and 6 are unused). The
// result points into the constant table and is not to be freed.
const Kind* find_kind(int kind) {
    for (const Kind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

size_t field_width(const Field& f) {
    switch (f.type) {
    case FT::U8: return f.count;
    case FT::U16: return 2 * f.count;
    case FT::U32: return 4 * f.count;
    case FT::I64: return 8 * f.count;
    case FT::Bytes: return f.count;
    }
    return 0;
}

size_t image_size(const Kind& k) {
    size_t n = 0;
    for (size_t i = 0; i < k.nfields; ++i) n += field_width(k.fields[i]);
    return n;
}

// out must have room for image_size(k) bytes, as nothing is checked here. Numbers are stored
// little-endian.
void encode(const Kind& k, const void* rec, uint8_t* out) {
    const auto* base = static_cast<const uint8_t*>(rec);
    for (size_t i = 0; i < k.nfields; ++i) {
        const Field& f = k.fields[i];
        const uint8_t* m = base + f.offset;
        // A Bytes field is copied whole in one pass, its count being a byte length; the other
        // types take one pass per array element.
        for (size_t j = 0; j < (f.type == FT::Bytes ? 1 : f.count); ++j) {
            switch (f.type) {
            case FT::U8: *out++ = m[j]; break;
            // memcpy reads the member through a byte pointer without depending on its alignment.
            case FT::U16: { uint16_t v; std::memcpy(&v, m + 2 * j, 2); bytes::put_u16le(out, v); out += 2; break; }
            case FT::U32: { uint32_t v; std::memcpy(&v, m + 4 * j, 4); bytes::put_u32le(out, v); out += 4; break; }
            case FT::I64: { uint64_t v; std::memcpy(&v, m + 8 * j, 8); bytes::put_u64le(out, v); out += 8; break; }
            case FT::Bytes: std::memcpy(out, m, f.count); out += f.count; break;
            }
        }
    }
}

// Mirror of encode. The input must be a full image, which read_kind makes sure of before calling.
void decode(const Kind& k, const uint8_t* in, void* rec) {
    auto* base = static_cast<uint8_t*>(rec);
    for (size_t i = 0; i < k.nfields; ++i) {
        const Field& f = k.fields[i];
        uint8_t* m = base + f.offset;
        for (size_t j = 0; j < (f.type == FT::Bytes ? 1 : f.count); ++j) {
            switch (f.type) {
            case FT::U8: m[j] = *in++; break;
            case FT::U16: { uint16_t v = bytes::get_u16le(in); std::memcpy(m + 2 * j, &v, 2); in += 2; break; }
            case FT::U32: { uint32_t v = bytes::get_u32le(in); std::memcpy(m + 4 * j, &v, 4); in += 4; break; }
            case FT::I64: { uint64_t v = bytes::get_u64le(in); std::memcpy(m + 8 * j, &v, 8); in += 8; break; }
            case FT::Bytes: std::memcpy(m, in, f.count); in += f.count; break;
            }
        }
    }
}

// Handles are the kind plus a tag, so a stray small integer is not a handle.
constexpr int kHandleTag = 0x5D00;
// 0x5D02 gives the NETWORK0 kind. The negative error from ku_sysdata_handle has other high bits
// and gives null, so a caller that passes it on unchecked gets KU_ERR_ARG.
const Kind* kind_of_handle(int handle) {
    if ((handle & ~0xFF) != kHandleTag) return nullptr;
    return find_kind(handle & 0xFF);
}

// The id follows from the kind number, so BACKUP (7) is 0xFFFF0107. Renumbering a kind would make
// it look for a different stored record.
uint32_t record_id(int kind) { return 0xFFFF0100u + uint32_t(kind); }

// Zero-fills dst and cuts longer text, so the result is terminated: with room 16, at most 15
// characters are kept. room must not be 0, because room - 1 would wrap.
void copy_text(char* dst, size_t room, const std::string& s) {
    std::memset(dst, 0, room);
    std::memcpy(dst, s.data(), s.size() < room - 1 ? s.size() : room - 1);
}

// Reads into a temporary image and writes rec only after a complete read, so the caller's copy
// stands when the record is empty or broken. Overloads for a single kind pass -1 as want_b, which
// matches no kind.
int read_kind(int handle, int want_a, int want_b, void* rec) {
    const Kind* k = kind_of_handle(handle);
    if (!k || !rec || (k->kind != want_a && k->kind != want_b)) return KU_ERR_ARG;
    if (!ku_mem_open(k->mem)) return KU_ERR_NOT_INIT;
    size_t n = image_size(*k);
    std::vector<uint8_t> img(n);
    size_t got = 0;
    BoardRecStatus st = board_record_read(k->mem, record_id(k->kind), img.data(), n, &got);
    switch (st) {
    case BoardRecStatus::Ok:
        // A length other than the table's is reported as broken and not decoded in part.
        if (got != n) return KU_ERR_BROKEN;
        decode(*k, img.data(), rec);
        return KU_OK;
    case BoardRecStatus::Missing: return KU_EMPTY;
    case BoardRecStatus::TooBig:
    case BoardRecStatus::Broken: return KU_ERR_BROKEN;
    case BoardRecStatus::IoError: return KU_ERR_IO;
    }
    return KU_ERR_FAIL;
}

// Stores the whole image, so the caller must have filled the complete record, for example from a
// read or a default.
int write_kind(int handle, int want_a, int want_b, const void* rec) {
    const Kind* k = kind_of_handle(handle);
    if (!k || !rec || (k->kind != want_a && k->kind != want_b)) return KU_ERR_ARG;
    if (!ku_mem_open(k->mem)) return KU_ERR_NOT_INIT;
    std::vector<uint8_t> img(image_size(*k));
    encode(*k, rec, img.data());
    return board_record_write(k->mem, record_id(k->kind), img.data(), img.size()) ? KU_OK : KU_ERR_IO;
}

}  // namespace

void ku_sysdata_default_static(KuSysStatic* r) {
    if (!r) return;
    *r = KuSysStatic{};
    const BoardSettings& s = board_settings();
    r->region = s.region;
    r->board = s.board_type;
    copy_text(r->serial, sizeof r->serial, s.serial);
    copy_text(r->main_id, sizeof r->main_id, s.main_id);
    r->format = 1;
}

void ku_sysdata_default_credit(KuSysCredit* r) {
    if (!r) return;
    *r = KuSysCredit{};
    // By the byte layout of KuSysCredit: credit system on, common coin chutes, no free play, one
    // coin per credit, one credit for cost entries 0 to 4. Bytes 9 to 15 stay 0.
    const uint8_t def[9] = {1, 1, 0, 1, 1, 1, 1, 1, 1};
    std::memcpy(r->bytes, def, sizeof def);
}

// credit.valid stays 0 and not 0x5A, so the record does not claim to have been set up by the
// credit module.
void ku_sysdata_default_backup(KuSysBackup* r) {
    if (!r) return;
    *r = KuSysBackup{};
    r->credit.coins_per_credit = 1;
    r->credit.limit = 24;
}

void ku_sysdata_default_network0(KuSysNetwork* r) {
    if (!r) return;
    *r = KuSysNetwork{};
    r->flags = 1;   // DHCP
}

void ku_sysdata_default_network1(KuSysNetwork* r) {
    if (!r) return;
    *r = KuSysNetwork{};
    r->flags = 0;
    const uint8_t a[4] = {192, 168, 1, 2}, m[4] = {255, 255, 255, 0}, g[4] = {192, 168, 1, 1};
    std::memcpy(r->address, a, 4);
    std::memcpy(r->netmask, m, 4);
    std::memcpy(r->gateway, g, 4);
}

void ku_sysdata_default_history(KuSysHistory* r) {
    if (!r) return;
    *r = KuSysHistory{};
}

// One open memory is enough here, so a read can still answer KU_ERR_NOT_INIT when its record lives
// in the other one.
int ku_sysdata_ready() {
    return (ku_mem_open(BoardMem::Eeprom) || ku_mem_open(BoardMem::Sram)) ? KU_OK : KU_ERR_NOT_INIT;
}

int ku_sysdata_handle(int kind) { return find_kind(kind) ? kHandleTag | kind : KU_ERR_ARG; }

int ku_sysdata_read(int h, KuSysStatic* r) { return read_kind(h, KU_SYSDATA_STATIC, -1, r); }
int ku_sysdata_read(int h, KuSysCredit* r) { return read_kind(h, KU_SYSDATA_CREDIT, -1, r); }
int ku_sysdata_read(int h, KuSysNetwork* r) { return read_kind(h, KU_SYSDATA_NETWORK0, KU_SYSDATA_NETWORK1, r); }
int ku_sysdata_read(int h, KuSysHistory* r) { return read_kind(h, KU_SYSDATA_HISTORY, -1, r); }
int ku_sysdata_read(int h, KuSysBackup* r) { return read_kind(h, KU_SYSDATA_BACKUP, -1, r); }
int ku_sysdata_write(int h, const KuSysStatic* r) { return write_kind(h, KU_SYSDATA_STATIC, -1, r); }
int ku_sysdata_write(int h, const KuSysCredit* r) {
    int rc = write_kind(h, KU_SYSDATA_CREDIT, -1, r);
    // Runs only after a successful write, so the credit module is not given a setting that was not
    // stored.
    if (rc == KU_OK) ku_credit_apply_setting(r->bytes);   // the credit module follows its setting
    return rc;
}
int ku_sysdata_write(int h, const KuSysNetwork* r) { return write_kind(h, KU_SYSDATA_NETWORK0, KU_SYSDATA_NETWORK1, r); }
int ku_sysdata_write(int h, const KuSysHistory* r) { return write_kind(h, KU_SYSDATA_HISTORY, -1, r); }
int ku_sysdata_write(int h, const KuSysBackup* r) { return write_kind(h, KU_SYSDATA_BACKUP, -1, r); }

size_t ku_sysdata_image_size(int kind) {
    const Kind* k = find_kind(kind);
    return k ? image_size(*k) : 0;
}

// record is untyped and must be the struct of the handle's kind; this cannot be checked. The
// default credit record gives CREDIT bytes=01010001010101010100000000000000.
int ku_sysdata_dump(int handle, const void* record, char* out, size_t room) {
    const Kind* k = kind_of_handle(handle);
    if (!k || !record || !out || room == 0) return KU_ERR_ARG;
    std::vector<uint8_t> img(image_size(*k));
    encode(*k, record, img.data());
    size_t pos = 0;
    // snprintf returns the length it wanted, so a cut piece moves pos to room or past it and later
    // pieces are dropped. The text stays terminated and the dump still returns KU_OK.
    auto add = [&](const char* fmt, auto... args) {
        if (pos >= room) return;
        int n = std::snprintf(out + pos, room - pos, fmt, args...);
        if (n > 0) pos += size_t(n);
    };
    add("%s", k->name);
    const uint8_t* p = img.data();
    for (size_t i = 0; i < k->nfields; ++i) {
        const Field& f = k->fields[i];
        add(" %s=", f.name);
        for (size_t j = 0; j < field_width(f); ++j) add("%02x", p[j]);
        p += field_width(f);
    }
    return KU_OK;
}

int cabinet_variant_from_region(int region) {
    switch (region) {
    case 1: return 0;
    case 2: return 1;
    case 8: return 2;
    default: return 3;
    }
}
