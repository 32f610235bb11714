// The card backup record: entries of pending card images and uploads.
#include "card/cardbackup.h"

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardrec.h"
#include "kulib/kulib.h"

using namespace bytes;

namespace {
constexpr size_t kCount = 4;
constexpr size_t kEntries = 8;       // 8 x 16 bytes
constexpr size_t kIndex = 136;       // 10 x u32
constexpr size_t kSlots = 176;       // 10 x 1920 bytes
constexpr size_t kCrc = CARD_BACKUP_SIZE - 4;
static_assert(kSlots + CARD_BACKUP_SLOTS * CARD_RECORD_SIZE <= kCrc, "slots fit the record");

// Entry layout: card id, write count, number, slot, state, used.
uint8_t* entry(CardBackupRecord& r, int i) { return r.b + kEntries + 16 * size_t(i); }
const uint8_t* entry(const CardBackupRecord& r, int i) { return r.b + kEntries + 16 * size_t(i); }
}  // namespace

void card_backup_clear(CardBackupRecord& rec) {
    std::memset(rec.b, 0, sizeof rec.b);
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) put_u32le(entry(rec, i) + 8, uint32_t(i));
    for (int i = 0; i < CARD_BACKUP_SLOTS; ++i) put_u32le(rec.b + kIndex + 4 * size_t(i), uint32_t(i));
}

bool card_backup_valid(const CardBackupRecord& rec) {
    if (get_u32le(rec.b) != CARD_BACKUP_TAG) return false;
    if (!crc32_check(int64_t(kCrc), rec.b, get_u32le(rec.b + kCrc))) return false;
    uint32_t n = get_u32le(rec.b + kCount);
    if (n > uint32_t(CARD_BACKUP_ENTRIES)) return false;
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) {
        const uint8_t* e = entry(rec, i);
        if (e[15] && (e[12] >= CARD_BACKUP_SLOTS || e[13] > CB_UNLOCK)) return false;
    }
    return true;
}

bool card_backup_load(CardBackupRecord& rec) {
    size_t size = 0;
    int rc = ku_sram_read(BACKUP_ID_CARD_BACKUP, rec.b, sizeof rec.b, &size);
    if (rc == 0 && size == CARD_BACKUP_SIZE && card_backup_valid(rec)) return true;
    if (rc != KU_EMPTY) log_print(LOG_SEV_ERROR, "card backup record unusable (%d, %zu bytes): cleared\n", rc, size);
    card_backup_clear(rec);
    return false;
}

bool card_backup_seal(CardBackupRecord& rec) {
    put_u32le(rec.b, CARD_BACKUP_TAG);
    int n = 0;
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) n += entry(rec, i)[15] ? 1 : 0;
    put_u32le(rec.b + kCount, uint32_t(n));
    put_u32le(rec.b + kCrc, calc_crc32(int64_t(kCrc), rec.b));
    int rc = ku_sram_write(BACKUP_ID_CARD_BACKUP, rec.b, sizeof rec.b);
    if (rc != 0) log_print(LOG_SEV_ERROR, "card backup record not written (%d)\n", rc);
    return rc == 0;
}

int card_backup_count(const CardBackupRecord& rec) {
    int n = 0;
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) n += entry(rec, i)[15] ? 1 : 0;
    return n;
}

bool card_backup_get(const CardBackupRecord& rec, int index, CardBackupEntry& out, CardRecord* record) {
    if (index < 0 || index >= CARD_BACKUP_ENTRIES) return false;
    const uint8_t* e = entry(rec, index);
    if (!e[15] || e[12] >= CARD_BACKUP_SLOTS) return false;
    out.card_id = get_u32le(e);
    out.write_count = get_u32le(e + 4);
    out.slot = e[12];
    out.state = e[13];
    out.used = true;
    if (record) std::memcpy(record->b, rec.b + kSlots + size_t(out.slot) * CARD_RECORD_SIZE, CARD_RECORD_SIZE);
    return true;
}

int card_backup_find(const CardBackupRecord& rec, uint32_t card_id) {
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) {
        const uint8_t* e = entry(rec, i);
        if (e[15] && get_u32le(e) == card_id) return i;
    }
    return -1;
}

int card_backup_put(CardBackupRecord& rec, const CardBackupEntry& e, const CardRecord& record) {
    int idx = card_backup_find(rec, e.card_id);
    if (idx < 0) {
        for (int i = 0; i < CARD_BACKUP_ENTRIES && idx < 0; ++i)
            if (!entry(rec, i)[15]) idx = i;
    }
    if (idx < 0) return -1;
    // Entry i keeps record slot i: eight entries never run out of the ten slots.
    uint8_t* p = entry(rec, idx);
    put_u32le(p, e.card_id);
    put_u32le(p + 4, e.write_count);
    p[12] = uint8_t(idx);
    p[13] = e.state <= CB_UNLOCK ? e.state : uint8_t(CB_END);
    p[15] = 1;
    std::memcpy(rec.b + kSlots + size_t(idx) * CARD_RECORD_SIZE, record.b, CARD_RECORD_SIZE);
    return idx;
}

bool card_backup_remove(CardBackupRecord& rec, int index) {
    if (index < 0 || index >= CARD_BACKUP_ENTRIES || !entry(rec, index)[15]) return false;
    uint8_t* p = entry(rec, index);
    std::memset(p, 0, 16);
    put_u32le(p + 8, uint32_t(index));
    std::memset(rec.b + kSlots + size_t(index) * CARD_RECORD_SIZE, 0, CARD_RECORD_SIZE);
    return true;
}

bool card_backup_keep(const CardRecord& record) {
    CardBackupRecord b;
    card_backup_load(b);
    CardBackupEntry e;
    e.card_id = get_u32le(record.b + cardofs::CARD_ID);
    e.used = true;
    if (card_backup_put(b, e, record) < 0) return false;
    return card_backup_seal(b);
}

void card_backup_drop(uint32_t card_id) {
    CardBackupRecord b;
    if (!card_backup_load(b)) return;
    const int i = card_backup_find(b, card_id);
    if (i >= 0 && card_backup_remove(b, i)) card_backup_seal(b);
}
