// The cabinet's player-save store: a 23040-byte SRAM region of ten 2304-byte entries,
// each a save record (2260 bytes), its card id and a checksum. An entry counts as valid
// when the checksum or its complement matches; we write the plain form.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlayerSaveRecord;

constexpr size_t SAVE_STORE_SIZE = 23040;
constexpr int SAVE_STORE_ENTRIES = 10;
constexpr size_t SAVE_STORE_ENTRY = SAVE_STORE_SIZE / SAVE_STORE_ENTRIES;
constexpr uint32_t BACKUP_ID_SAVE_STORE = 0x00090015;

// Entry `index` (0..9): false for an index outside the store, an empty or broken entry
// (out and card_id untouched).
bool save_store_entry(int index, PlayerSaveRecord& out, uint32_t& card_id);
// Writes entry `index`; false when the index is outside the store or SRAM refused it.
bool save_store_put(int index, const PlayerSaveRecord& rec, uint32_t card_id);
