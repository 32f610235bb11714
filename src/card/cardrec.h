// Card and player-save records as byte images. A card carries up to two data
// blocks; each block is a 4032-byte raw image that holds one 1920-byte card record.
// The save record (2260 bytes) is the cabinet's working copy of a player; it starts
// with the same 116-byte header as the card record. Every field is read and written
// at its offset through the endianness helpers; nothing is trusted before the tag,
// version, size and CRC have been checked (card_block_status).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t CARD_RECORD_SIZE = 1920;
constexpr size_t CARD_IMAGE_SIZE = 4032;
constexpr size_t CARD_IMAGE_CRC_OFS = 3872;     // CRC-32 of bytes 0..3871
constexpr size_t CARD_IMAGE_RECORD_OFS = 16;    // the record inside the image
constexpr size_t CARD_HEADER_SIZE = 116;
constexpr size_t SAVE_RECORD_SIZE = 2260;
constexpr uint16_t CARD_RECORD_VERSION = 9000;
constexpr uint32_t SAVE_RECORD_VERSION = 12000;
constexpr uint32_t CARD_IMAGE_VERSION = 2;      // 1: the old record format
constexpr uint32_t CARD_IMAGE_VERSION_OLD = 1;

// Header offsets shared by both records.
namespace cardofs {
constexpr size_t GAME_ID = 0;        // "DODO"
constexpr size_t GAME_VERSION = 4;   // u32, version_to_int form
constexpr size_t FORM_VERSION = 8;   // u32 (the save record's version)
constexpr size_t MAGIC = 12;         // "QVDX"
constexpr size_t SYS_SIZE = 16;      // u16 1920
constexpr size_t LAUNCH_CODE = 18;   // text, 10 bytes
constexpr size_t CONDITION = 56;     // u32: bits 0..2 registration (2 done), bit 3 sealed, 0x100 re-issued
constexpr size_t CARD_ID = 60;
constexpr size_t WRITE_COUNT = 64;   // u32: raised by every card write (reconciliation)
constexpr size_t ACCESS_NO = 68;
constexpr size_t REISSUE_COUNT = 76; // u16
constexpr size_t LOAD_TIME = 88;     // i64 seconds
constexpr size_t PLACE_CODE = 100;   // u32
constexpr size_t STAMP_DATE = 104;   // u32 packed local date
constexpr size_t SYS_VERSION = 108;  // u16 9000
constexpr size_t CARD_NAME = 116;    // 44 bytes in the card record
constexpr size_t CARD_CRC = 1916;
constexpr size_t CARD_FIRST_TIME = 28;   // i64 seconds: first use
constexpr size_t CARD_NICK = 160;        // 44 bytes in the card record
constexpr size_t CARD_FLAGS = 204;       // u32: the save record's flag word
constexpr size_t CARD_WEB_REG_NO = 208;  // u32
constexpr size_t CARD_WEB_ID = 212;      // 32 bytes
constexpr size_t CARD_CUSTOM = 268;      // the card form of the customise data
constexpr size_t SAVE_NAME = 124;    // 44 bytes in the save record
constexpr size_t SAVE_NICK = 168;
constexpr size_t SAVE_FLAGS = 212;   // u32: 0x1000 record kept, 0x4000 name refused
constexpr size_t SAVE_PLAY_COUNT = 216;     // u16, stops at 65535
constexpr size_t SAVE_DAY_PLAYS = 218;      // u16
constexpr size_t SAVE_DAY_START = 220;      // i64: start of the day-play window
constexpr size_t SAVE_DAY_ENDS = 236;       // u8: forced national-battle ends in that window
constexpr size_t SAVE_WEB_DATE = 80;        // i32 seconds: the web service's last change
constexpr size_t SAVE_AVATAR_WORD = 228;    // u32 cleared when the avatar code changes
constexpr size_t SAVE_CUSTOM = 276;         // CustomData (928 bytes)
constexpr size_t SAVE_OWNED = 448;          // item-ownership block (756 bytes) inside it
constexpr size_t SAVE_AVATAR_CODE = 1200;   // i8, 0..20
constexpr size_t SAVE_AVATAR_BYTE = 1201;   // u8 the avatar code governs
constexpr size_t SAVE_WEB_REG_NO = 232;     // u32 web-service registration number
constexpr size_t SAVE_WEB_ID = 1928;        // 32-byte web-service identification block
constexpr size_t SAVE_CHEAT_COUNT = 50;     // u16 misconduct count
constexpr size_t SAVE_FAVORITE_CHIP = 2192; // 12 x u16 (ends at 2216)
constexpr size_t SAVE_PIN_SALT = 2216;      // 8 bytes (after the favourite chips)
constexpr size_t SAVE_PIN_SALT_LEN = 8;
constexpr size_t SAVE_PIN_HASH = 2224;      // 24 bytes
constexpr size_t SAVE_PIN_HASH_LEN = 24;
constexpr size_t SAVE_PIN_TRIES = 2248;     // u8 wrong tries
constexpr size_t SAVE_PIN_FLAGS = 2249;     // u8 bit 0: a PIN digest is held
constexpr size_t SAVE_CRC = 2256;
}  // namespace cardofs

// Save-record flag word bits.
constexpr uint32_t SAVE_FLAG_KEPT = 0x1000, SAVE_FLAG_NAME_REFUSED = 0x4000, SAVE_FLAG_WEB = 0x10000000;

struct CardRecord {
    uint8_t b[CARD_RECORD_SIZE] = {};
};
struct PlayerSaveRecord {
    uint8_t b[SAVE_RECORD_SIZE] = {};
};
struct CardImage {
    uint8_t b[CARD_IMAGE_SIZE] = {};
};

// Block status word bits.
namespace cardstat {
constexpr uint32_t BLANK = 0x01;
constexpr uint32_t UNREGISTERED = 0x04;     // registration not finished
constexpr uint32_t SEALED = 0x08;           // record sealed: no more writes
constexpr uint32_t VALID = 0x40;
constexpr uint32_t USABLE = 0x41;           // blank or valid
constexpr uint32_t IMAGE_CRC = 0x00010000;  // broken data group
constexpr uint32_t RECORD_CRC = 0x00040000;
constexpr uint32_t RECORD_SIZE = 0x00200000;
constexpr uint32_t RECORD_GAME_ID = 0x02000000;
constexpr uint32_t RECORD_MAGIC = 0x04000000;
constexpr uint32_t OLD_FORMAT = 0x000A0000;
constexpr uint32_t OTHER_VERSION = 0x01000000;
constexpr uint32_t UNRECOGNISED = 0x00400000;
constexpr uint32_t NO_DATA = 0x80000000;
constexpr uint32_t BROKEN = 0x06250000;
constexpr uint32_t DAMAGE = 0x87FF8000;
constexpr uint32_t DECODE_GROUP = 0x003F0000;
}  // namespace cardstat

// Finishes a record: tags, version 9000, size 1920 and the CRC; unless kept, the
// stamp (place code, local date) and the game version (raised to the running one,
// never lowered).
void card_seal(CardRecord& rec, bool keep_stamp, bool keep_version);
bool card_record_crc_ok(const CardRecord& rec);
uint32_t card_record_crc_value(const CardRecord& rec);   // CRC-32 of bytes 0..1915
// This cabinet's place code (stamped by card_seal) and the running game version.
uint32_t card_place_code();
uint32_t card_running_version();
// Wraps a record into a raw image (image game id, version, CRC).
void card_image_build(const CardRecord& rec, CardImage& out, uint32_t image_version = CARD_IMAGE_VERSION);
// Checks and decodes a raw image: the status word (cardstat bits) and, when the
// image holds a decodable record, the record itself.
uint32_t card_block_status(const CardImage& img, CardRecord* out);
uint32_t card_image_crc(const CardImage& img);
// One block of the old format whose record version is below 10000.
bool card_block_is_old_format(uint32_t status, const CardRecord& rec);
// Decodes a raw image into a record of this format: an old-format block's record is
// converted (checked as it stands, then retagged and sealed anew in this format, its game
// version and stamp kept); any other block as card_block_status. Returns the status of the
// decoded record (VALID when it decodes without errors); `out` is zero when nothing decodes.
uint32_t card_block_decode(const CardImage& img, CardRecord& out);

uint32_t card_rec_u32(const CardRecord& r, size_t ofs);
void card_rec_set_u32(CardRecord& r, size_t ofs, uint32_t v);
std::string card_record_name(const CardRecord& rec);
void card_record_set_name(CardRecord& rec, const char* name);

// Save record: set up empty (version 12000, sealed), sealed, checked.
void save_record_init(PlayerSaveRecord& rec);
void save_record_seal(PlayerSaveRecord& rec);
bool save_record_valid(const PlayerSaveRecord& rec);
uint32_t save_rec_u32(const PlayerSaveRecord& r, size_t ofs);
void save_rec_set_u32(PlayerSaveRecord& r, size_t ofs, uint32_t v);
// Text fields of at most 44 bytes (NUL-terminated inside the field).
bool save_set_name(const char* text, PlayerSaveRecord& rec);
bool save_set_nick_name(const char* text, PlayerSaveRecord& rec);
std::string save_get_name(const PlayerSaveRecord& rec);
// Header copy between the two records and back (the fields both hold).
void save_record_from_card(const CardRecord& card, PlayerSaveRecord& save);
void card_record_from_save(const PlayerSaveRecord& save, CardRecord& card);
void save_record_count_play(PlayerSaveRecord& rec);
void save_record_count_day_play(PlayerSaveRecord& rec, int64_t now);
// Forced national-battle ends in the day-play window; 0 once the window has run out.
int save_record_day_ends(const PlayerSaveRecord& rec, int64_t now);
void save_record_count_day_end(PlayerSaveRecord& rec, int64_t now);
