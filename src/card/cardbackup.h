// The card backup record (19944 bytes in SRAM): uploads waiting for the title
// server and card images waiting to reach a card. Eight 16-byte entries, ten index
// words and ten 1920-byte record slots; tag/version 263 at 0, entry count at 4,
// CRC-32 of bytes 0..19939 at 19940.
#pragma once
#include <cstddef>
#include <cstdint>

struct CardRecord;

constexpr size_t CARD_BACKUP_SIZE = 19944;
constexpr uint32_t CARD_BACKUP_TAG = 263;
constexpr int CARD_BACKUP_ENTRIES = 8;
constexpr int CARD_BACKUP_SLOTS = 10;
constexpr uint32_t BACKUP_ID_CARD_BACKUP = 0x00090010;

// Entry states (byte 13).
enum : uint8_t { CB_END = 0, CB_FINAL_END = 1, CB_UNLOCK = 2 };

struct CardBackupRecord {
    uint8_t b[CARD_BACKUP_SIZE] = {};
};

struct CardBackupEntry {
    uint32_t card_id = 0;
    uint32_t write_count = 0;
    uint8_t slot = 0;    // record slot 0..9
    uint8_t state = 0;   // CB_*
    bool used = false;
};

// Zeroes the record and numbers its entries 0..7 and index words 0..9.
void card_backup_clear(CardBackupRecord& rec);
// Loads the SRAM copy; a missing, short, wrongly tagged or broken copy is
// cleared (logged). True when a sound copy was loaded.
bool card_backup_load(CardBackupRecord& rec);
// Sets the tag and CRC and writes the record to SRAM; false when not written.
bool card_backup_seal(CardBackupRecord& rec);
bool card_backup_valid(const CardBackupRecord& rec);
int card_backup_count(const CardBackupRecord& rec);
bool card_backup_get(const CardBackupRecord& rec, int index, CardBackupEntry& out, CardRecord* record);
// Adds (or replaces the entry of the same card) with the card image to keep;
// the entry index, -1 when full.
int card_backup_put(CardBackupRecord& rec, const CardBackupEntry& e, const CardRecord& record);
int card_backup_find(const CardBackupRecord& rec, uint32_t card_id);
bool card_backup_remove(CardBackupRecord& rec, int index);
// The image about to be written onto a card, kept under the card's id (read from the
// record) before the title server hears of it; false when it could not be kept.
bool card_backup_keep(const CardRecord& record);
// The card holds its image now: its kept entry goes.
void card_backup_drop(uint32_t card_id);
