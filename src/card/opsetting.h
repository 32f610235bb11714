// The operator setting record: 144 bytes kept in backup memory, the CRC-32 of bytes
// 4..143 at byte 0 and the version 3000 at byte 4. The live copy is changed in
// place (its CRC recomputed by every setter here); backup_commit writes it when
// it differs from the image last written.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t OP_SETTING_SIZE = 144;
constexpr uint32_t OP_SETTING_VERSION = 3000;
constexpr size_t OP_SYSTEM_BLOCK_SIZE = 40;     // bytes 8..47 (game assignments)
constexpr size_t OP_SYSTEM_BLOCK_OFS = 8;
constexpr size_t OP_CLOSE_SCHEDULE_SIZE = 20;   // bytes 108..127
constexpr size_t OP_TOUCH_CAL_SIZE = 40;        // bytes 68..107

enum StartupMode : uint8_t { STARTUP_SATELLITE = 0, STARTUP_SERVER = 1, STARTUP_TITLE_SERVER = 2, STARTUP_LIVE = 3 };

struct OperatorSetting {
    uint32_t crc;                // CRC-32 of image bytes 4..143
    uint32_t version;            // 3000
    uint8_t free_play;           // 8: a credit starts without coins (taken at start-up), 0 off
    uint8_t reserved9;
    uint8_t advertise_sound;     // 10: attract sound, 0 off
    uint8_t country;             // 11
    uint8_t language;            // 12
    uint8_t main_pair_only;      // 13: music, voice, movie to the main pair only
    uint8_t start_combination;   // 14
    uint8_t gp_bonus;            // 15: price set 0..2
    int16_t gp_price[8];         // 16..31: price set 2
    uint32_t flags;              // 32: bit 0 card reader, 1 database/title server, 2 volume
                                 // control, 3 GP purchase, 4 GP bonus/price set, 5 shop event
    uint32_t bonus_adder_open;   // 36: options offered (bit n)
    int8_t bonus_adder_type;     // 40
    uint8_t defrag_day;          // 41 (system block byte 33): 0xFF never, 0xFE always, else day run
    uint8_t reserved42[2];
    uint32_t assign_word;        // 44: bit 1 moves the first serial port to COM3
    uint8_t startup_mode;        // 48: StartupMode (the cabinet's role)
    int8_t satellite_id;         // 49: cabinet id counted from 1
    uint8_t division_id;         // 50
    uint8_t ifno;                // 51
    uint16_t stick_cal[8];       // 52..67: X min, centre, max, Y min, centre, max, 2 spare
    int16_t touch_cal[20];       // 68..107: five points {raw X, screen X, raw Y, screen Y}
    uint32_t schedule_type;      // 108: 0 off, 1 every day, 2 by weekday
    uint16_t close_everyday;     // 112: hour * 256 + minute (hour up to 30), 0xFFFF none
    uint16_t close_weekday[7];   // 114..127: Sunday .. Saturday
    float pointer_speed_x;       // 128
    float pointer_speed_y;       // 132
    float pointer_speed_limit;   // 136
    float pointer_extra;         // 140
};

// Fills a record with its defaults and seals it; nothing for null.
void op_setting_init_defaults(OperatorSetting* rec);
void op_setting_encode(const OperatorSetting& rec, uint8_t out[OP_SETTING_SIZE]);
void op_setting_decode(const uint8_t in[OP_SETTING_SIZE], OperatorSetting* rec);
// CRC-32 of an encoded record's bytes 4..143 and the full check (CRC and version).
uint32_t op_setting_calc_crc(const uint8_t image[OP_SETTING_SIZE]);
bool op_setting_image_valid(const uint8_t image[OP_SETTING_SIZE]);
void op_setting_seal(OperatorSetting* rec);   // recomputes rec->crc

// Puts every field the test menu edits back to its default when it lies outside the
// values the menu offers (a record from backup memory is checked this way when it is
// loaded); logs each field and reseals. Returns the number of fields put back.
int op_setting_check_ranges(OperatorSetting* rec);
// Fields put back by the check when the live record was last loaded.
int op_setting_range_fixes();

// The live record.
OperatorSetting& operator_settings();
void op_setting_snapshot(uint8_t out[OP_SETTING_SIZE]);
void op_setting_read_system_block(uint8_t out[OP_SYSTEM_BLOCK_SIZE]);
void op_setting_write_system_block(const uint8_t block[OP_SYSTEM_BLOCK_SIZE]);
void op_setting_get_assignments(uint8_t out[OP_SYSTEM_BLOCK_SIZE]);
void op_setting_set_assignments(const uint8_t block[OP_SYSTEM_BLOCK_SIZE]);
void op_setting_get_close_schedule(uint8_t out[OP_CLOSE_SCHEDULE_SIZE]);
void op_setting_set_close_schedule(const uint8_t block[OP_CLOSE_SCHEDULE_SIZE]);
bool op_setting_get_touch_calibration(uint8_t out[OP_TOUCH_CAL_SIZE]);
void op_setting_set_touch_calibration(const uint8_t block[OP_TOUCH_CAL_SIZE]);
// The start-up word: mode, cabinet number, division id, IFNO (bytes 48..51).
void op_setting_get_startup(uint8_t out[4]);
void op_setting_set_startup(const uint8_t word[4]);
// True when the start-up mode makes this cabinet its venue's server (1 or 2).
bool op_setting_flag_on();
uint32_t op_setting_flags();
// Flags this run treats as off (a cabinet started with its reader switched off): read as
// clear by op_setting_flags, while the record and every commit keep the stored ones.
void op_setting_clear_flags_for_run(uint32_t bits);
bool opset_attract_sound();
// The eight game-point values of the price set chosen by byte 15 (0..2; other
// values read as 0), little-endian, 16 bytes.
void op_setting_get_price_set(uint8_t out[16]);
bool op_setting_set_byte41(uint8_t value);
// The defragment day: byte 33 of the system block (read), stored through byte 41's setter.
int op_setting_defrag_day();
void op_setting_store_defrag_day(int value);
bool op_setting_set_defrag_day(uint8_t value);   // sets byte 41 and commits
// The venue-shared part (the close schedule), read and applied; apply returns
// true when it changed anything (and commits then).
void venue_shared_settings_get(uint8_t out[OP_CLOSE_SCHEDULE_SIZE]);
bool venue_shared_settings_apply(const uint8_t block[OP_CLOSE_SCHEDULE_SIZE]);
