// The player-save store in SRAM. Entry layout: record at 0, card id (u32) at 2260,
// CRC-32 of bytes 0..2263 at 2264, zeros to 2304.
#include "card/savestore.h"

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/cardrec.h"
#include "kulib/kulib.h"

using namespace bytes;

namespace {
constexpr size_t kId = SAVE_RECORD_SIZE;
// The checksum sits at 2264 and ends at 2268, which leaves 36 bytes of the entry as padding.
constexpr size_t kSum = kId + 4;
static_assert(kSum + 4 <= SAVE_STORE_ENTRY, "an entry fits its place");

// The whole region; a missing or short one reads as empty.
std::vector<uint8_t> load() {
    std::vector<uint8_t> b(SAVE_STORE_SIZE, 0);
    size_t size = 0;
    const int rc = ku_sram_read(BACKUP_ID_SAVE_STORE, b.data(), b.size(), &size);
    // KU_EMPTY is not logged as an error. In each failing case the buffer is zeroed again, so part
    // of a read never passes for entries.
    if (rc != 0 || size != SAVE_STORE_SIZE) {
        if (rc != KU_EMPTY) log_print(LOG_SEV_ERROR, "card: save store unreadable (%d, %zu bytes)\n", rc, size);
        std::fill(b.begin(), b.end(), 0);
    }
    return b;
}
}  // namespace

bool save_store_entry(int index, PlayerSaveRecord& out, uint32_t& card_id) {
    if (index < 0 || index >= SAVE_STORE_ENTRIES) return false;
    const std::vector<uint8_t> b = load();
    const uint8_t* e = b.data() + size_t(index) * SAVE_STORE_ENTRY;
    const uint32_t sum = get_u32le(e + kSum);
    // The CRC runs over the record and the card id, so a changed id also makes the entry invalid.
    const uint32_t crc = calc_crc32(int64_t(kSum), e);
    bool empty = true;
    for (size_t i = 0; i < SAVE_STORE_ENTRY && empty; ++i) empty = e[i] == 0;
    if (empty || (sum != crc && sum != ~crc)) return false;
    std::memcpy(out.b, e, SAVE_RECORD_SIZE);
    card_id = get_u32le(e + kId);
    return true;
}

bool save_store_put(int index, const PlayerSaveRecord& rec, uint32_t card_id) {
    if (index < 0 || index >= SAVE_STORE_ENTRIES) return false;
    // SRAM is written as one region, so the other nine entries are loaded first and go back as
    // they were read.
    std::vector<uint8_t> b = load();
    uint8_t* e = b.data() + size_t(index) * SAVE_STORE_ENTRY;
    // Clears the padding too, so nothing of the former entry stays behind.
    std::memset(e, 0, SAVE_STORE_ENTRY);
    std::memcpy(e, rec.b, SAVE_RECORD_SIZE);
    put_u32le(e + kId, card_id);
    // Must come after the id is stored, because the sum covers it.
    put_u32le(e + kSum, calc_crc32(int64_t(kSum), e));
    return ku_sram_write(BACKUP_ID_SAVE_STORE, b.data(), b.size()) == 0;
}
