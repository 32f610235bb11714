// The operator setting record: its field table, defaults, live copy and setters.
#include "card/opsetting.h"

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "card/backup.h"
#include "card/backup_list.h"
#include "card/fieldtab.h"

namespace {

using backup::Field;
using backup::FieldTable;
using backup::FieldType;

// Holds the one live operator setting record and everything that reads, changes, checks or stores
// it. The field table drives defaults and the conversion to the stored image; the record's CRC is
// computed over that image, so a change to the record has to be followed by a reseal. Block
// setters patch a range of the encoded image, decode it back and reseal. A record loaded from
// backup passes its CRC and version test, is decoded, and then has out-of-range fields put back to
// their defaults.
const double kPriceDefaults[8] = {260, 640, 990, 1840, 260, 0, 5, 150};
// The first six values are two rising triples, the order op_setting_check_ranges demands; the last
// two are not checked.
const double kStickDefaults[8] = {0x2700, 0x8000, 0xC880, 0x2A00, 0x8000, 0xC640, 0, 0};
const double kTouchDefaults[20] = {326,  0,   332,  0,   1174, 255, 1176, 149, 2046, 511,
                                   1987, 299, 2941, 767, 2808, 449, 3803, 1023, 3641, 599};
constexpr double kNoClose = 0x1800;  // 24:00
const double kPointerDefaults[4] = {1.0, 1.0, 1.2, 1.0};

#define OF(member) offsetof(OperatorSetting, member)
// The entries follow one another without gaps: touch_cal at 68 with 20 * 2 bytes ends at 108,
// where schedule_type starts. These offsets are the stored format, and 48, 68 and 108 are repeated
// as plain numbers in the block getters and setters below, so both must change together.
const Field kFields[] = {
    {"crc", FieldType::U32, 0, 1, OF(crc), 0, nullptr},
    {"version", FieldType::U32, 4, 1, OF(version), OP_SETTING_VERSION, nullptr},
    {"free_play", FieldType::U8, 8, 1, OF(free_play), 0, nullptr},
    {"reserved9", FieldType::U8, 9, 1, OF(reserved9), 0, nullptr},
    {"advertise_sound", FieldType::U8, 10, 1, OF(advertise_sound), 1, nullptr},
    {"country", FieldType::U8, 11, 1, OF(country), 0, nullptr},
    {"language", FieldType::U8, 12, 1, OF(language), 0, nullptr},
    {"main_pair_only", FieldType::U8, 13, 1, OF(main_pair_only), 0, nullptr},
    {"start_combination", FieldType::U8, 14, 1, OF(start_combination), 0, nullptr},
    {"gp_bonus", FieldType::U8, 15, 1, OF(gp_bonus), 0, nullptr},
    {"gp_price", FieldType::I16, 16, 8, OF(gp_price), 0, kPriceDefaults},
    {"flags", FieldType::U32, 32, 1, OF(flags), 0x0F, nullptr},
    {"bonus_adder_open", FieldType::U32, 36, 1, OF(bonus_adder_open), 0, nullptr},
    {"bonus_adder_type", FieldType::I8, 40, 1, OF(bonus_adder_type), 0, nullptr},
    {"defrag_day", FieldType::U8, 41, 1, OF(defrag_day), 0, nullptr},
    {"reserved42", FieldType::Bytes, 42, 2, OF(reserved42), 0, nullptr},
    {"assign_word", FieldType::U32, 44, 1, OF(assign_word), 0, nullptr},
    {"startup_mode", FieldType::U8, 48, 1, OF(startup_mode), STARTUP_SERVER, nullptr},
    {"satellite_id", FieldType::I8, 49, 1, OF(satellite_id), 1, nullptr},
    {"division_id", FieldType::U8, 50, 1, OF(division_id), 0, nullptr},
    {"ifno", FieldType::U8, 51, 1, OF(ifno), 0, nullptr},
    {"stick_cal", FieldType::U16, 52, 8, OF(stick_cal), 0, kStickDefaults},
    {"touch_cal", FieldType::I16, 68, 20, OF(touch_cal), 0, kTouchDefaults},
    {"schedule_type", FieldType::U32, 108, 1, OF(schedule_type), 0, nullptr},
    {"close_everyday", FieldType::U16, 112, 1, OF(close_everyday), kNoClose, nullptr},
    {"close_weekday", FieldType::U16, 114, 7, OF(close_weekday), kNoClose, nullptr},
    {"pointer_speed", FieldType::F32, 128, 4, OF(pointer_speed_x), 0, kPointerDefaults},
};
#undef OF
const FieldTable kTable{kFields, sizeof kFields / sizeof kFields[0], OP_SETTING_SIZE};
// The codec steps four bytes per element from pointer_speed_x, so the limit has to be element 2,
// at offset 8.
static_assert(offsetof(OperatorSetting, pointer_speed_limit) == offsetof(OperatorSetting, pointer_speed_x) + 8,
              "the four pointer floats are one field");

// Built on first use, so it never depends on the order of static set-up.
OperatorSetting& live() {
    // The initialiser fills a local record, because calling live() here would re-enter the set-up
    // of this static.
    static OperatorSetting r = [] {
        OperatorSetting d{};
        op_setting_init_defaults(&d);
        return d;
    }();
    return r;
}

// Call it after each direct change to live(): a stale crc would be encoded with the record, and
// op_setting_image_valid would reject that image.
void live_sealed() { op_setting_seal(&live()); }

// Fields mended by the latest decode; loading defaults sets it back to 0.
int g_range_fixes = 0;

// 0xFFFF means no closing time. Hours run past 24 because the venue day lasts until 07:00: 0x1900
// is 25:00, which is 01:00 the next morning, and the latest time accepted is 30:59.
bool valid_closing(uint16_t t) {
    if (t == 0xFFFF) return true;
    const int h = t >> 8, m = t & 0xFF;
    return h <= 30 && m < 60;
}

// Copies bytes [ofs, ofs+n) of the live record's image out.
void image_part(size_t ofs, size_t n, uint8_t* out) {
    uint8_t img[OP_SETTING_SIZE];
    op_setting_encode(live(), img);
    std::memcpy(out, img + ofs, n);
}

// Replaces bytes [ofs, ofs+n) of the live record's image and reseals.
void image_put(size_t ofs, size_t n, const uint8_t* in) {
    uint8_t img[OP_SETTING_SIZE];
    // The whole live record is decoded again below, so the image starts from its present contents;
    // bytes outside the range then return unchanged.
    op_setting_encode(live(), img);
    std::memcpy(img + ofs, in, n);
    op_setting_decode(img, &live());
    live_sealed();
}

class OpSettingRecord final : public backup::Record {
public:
    OpSettingRecord() : Record(BACKUP_ID_OP_SETTING, "OPST", backup::RECORD_VERSION, OP_SETTING_SIZE) {}
    void encode(uint8_t* p) const override { op_setting_encode(live(), p); }
    bool payload_valid(const uint8_t* p) const override { return op_setting_image_valid(p); }
    void decode(const uint8_t* p) override {
        op_setting_decode(p, &live());
        // A good CRC proves only that the bytes are intact, not that the values are in range, so
        // the check runs after the decode.
        g_range_fixes = op_setting_check_ranges(&live());
        if (g_range_fixes) mark_dirty();   // the mended record is written at the next commit
    }
    void set_defaults() override {
        op_setting_init_defaults(&live());
        g_range_fixes = 0;
    }
};

}  // namespace

backup::Record& backup::op_setting_record() {
    static OpSettingRecord r;
    return r;
}

void op_setting_init_defaults(OperatorSetting* rec) {
    if (!rec) return;
    backup::fields_defaults(kTable, rec);
    // Sealing comes last, since the table's default for crc is just 0.
    op_setting_seal(rec);
}

void op_setting_encode(const OperatorSetting& rec, uint8_t out[OP_SETTING_SIZE]) { backup::fields_encode(kTable, &rec, out); }
void op_setting_decode(const uint8_t in[OP_SETTING_SIZE], OperatorSetting* rec) { backup::fields_decode(kTable, in, rec); }

// Skips the first four bytes, where the CRC itself is stored, so writing the result does not
// change its own input. The version is covered.
uint32_t op_setting_calc_crc(const uint8_t image[OP_SETTING_SIZE]) { return calc_crc32(OP_SETTING_SIZE - 4, image + 4); }

// An intact image of another version is refused too, because its bytes may not follow this table.
bool op_setting_image_valid(const uint8_t image[OP_SETTING_SIZE]) {
    return bytes::get_u32le(image) == op_setting_calc_crc(image) && bytes::get_u32le(image + 4) == OP_SETTING_VERSION;
}

void op_setting_seal(OperatorSetting* rec) {
    uint8_t img[OP_SETTING_SIZE];
    op_setting_encode(*rec, img);
    rec->crc = op_setting_calc_crc(img);
}

// Compares each field with its limits and replaces only the bad ones from a fresh default record,
// so one damaged value does not cost the operator the rest. Returns the number of repairs, 0 for
// null; a touch or stick group counts as one.
int op_setting_check_ranges(OperatorSetting* rec) {
    if (!rec) return 0;
    OperatorSetting d{};
    op_setting_init_defaults(&d);
    int fixes = 0;
    auto fix = [&](auto& field, auto def, bool ok, const char* name) {
        if (ok) return;
        log_print(11, "operator settings: %s out of range, default restored\n", name);
        field = def;
        ++fixes;
    };
    OperatorSetting& r = *rec;
    fix(r.free_play, d.free_play, r.free_play <= 1, "FREE PLAY");
    fix(r.advertise_sound, d.advertise_sound, r.advertise_sound <= 1, "ADVERTISE SOUND");
    // COUNTRY and LANGUAGE are not checked: every reader shows any other value as the
    // last choice (EXPORT, ENGLISH), so such a value is a choice, not damage.
    fix(r.start_combination, d.start_combination, r.start_combination <= 2, "GAME START COMBINATION");
    fix(r.gp_bonus, d.gp_bonus, r.gp_bonus <= 2, "GAME POINT BONUS");
    // Index 5 stays out of this loop, as its default of 0 would fail the minimum of 10. Index 6 is
    // a count with limits of its own.
    for (int i : {0, 1, 3, 4, 7})
        fix(r.gp_price[i], d.gp_price[i], r.gp_price[i] >= 10 && r.gp_price[i] <= 2000, "GAMEPOINT price");
    fix(r.gp_price[6], d.gp_price[6], r.gp_price[6] >= 2 && r.gp_price[6] <= 10, "GAMEPOINT BONUS COUNT");
    fix(r.bonus_adder_type, d.bonus_adder_type, r.bonus_adder_type >= 0 && r.bonus_adder_type <= 13, "BONUS ADDER");
    fix(r.startup_mode, d.startup_mode, r.startup_mode <= STARTUP_LIVE, "STARTUP MODE");
    fix(r.satellite_id, d.satellite_id, r.satellite_id >= 1 && r.satellite_id <= 32, "CABINET ID");
    fix(r.division_id, d.division_id, r.division_id <= 7, "DIVISION ID");
    fix(r.ifno, d.ifno, r.ifno <= 1, "IFNO");
    fix(r.schedule_type, d.schedule_type, r.schedule_type <= 2, "SCHEDULE TYPE");
    fix(r.close_everyday, d.close_everyday, valid_closing(r.close_everyday), "closing time");
    for (int i = 0; i < 7; ++i)
        fix(r.close_weekday[i], d.close_weekday[i], valid_closing(r.close_weekday[i]), "closing time");
    // Entries 0 to 2 and 3 to 5 are separate triples. Equal neighbours pass; {0x2700, 0x8000,
    // 0x7000} fails, and its three values are restored together, leaving the other triple alone.
    for (int a = 0; a < 2; ++a) {
        const uint16_t* s = r.stick_cal + 3 * a;
        if (!(s[0] <= s[1] && s[1] <= s[2])) {
            log_print(11, "operator settings: stick calibration out of order, default restored\n");
            std::memcpy(r.stick_cal + 3 * a, d.stick_cal + 3 * a, 3 * sizeof(uint16_t));
            ++fixes;
        }
    }
    bool touch_ok = true;
    // Tests the first and third value of each group of four; for i = 4 these are entries 16 and
    // 18. One bad value restores all 20, so old and default points are never mixed.
    for (int i = 0; i < 5; ++i)
        if (r.touch_cal[4 * i] < 0 || r.touch_cal[4 * i] > 4095 || r.touch_cal[4 * i + 2] < 0 ||
            r.touch_cal[4 * i + 2] > 4095)
            touch_ok = false;
    if (!touch_ok) {
        log_print(11, "operator settings: touch calibration out of range, default restored\n");
        std::memcpy(r.touch_cal, d.touch_cal, sizeof r.touch_cal);
        ++fixes;
    }
    auto speed_ok = [](float v, float lo, float hi) { return v >= lo && v <= hi; };   // false for NaN
    fix(r.pointer_speed_x, d.pointer_speed_x, speed_ok(r.pointer_speed_x, 0.01f, 4.f), "pointer speed");
    fix(r.pointer_speed_y, d.pointer_speed_y, speed_ok(r.pointer_speed_y, 0.01f, 4.f), "pointer speed");
    fix(r.pointer_speed_limit, d.pointer_speed_limit, speed_ok(r.pointer_speed_limit, 1.f, 3.f), "pointer speed");
    // Repairs change the image, so the CRC has to be made again; an untouched record keeps the one
    // it had.
    if (fixes) op_setting_seal(rec);
    return fixes;
}

int op_setting_range_fixes() { return g_range_fixes; }

// Hands out the live record itself. Code that writes through the reference must call
// op_setting_seal afterwards.
OperatorSetting& operator_settings() { return live(); }

void op_setting_snapshot(uint8_t out[OP_SETTING_SIZE]) { op_setting_encode(live(), out); }
void op_setting_read_system_block(uint8_t out[OP_SYSTEM_BLOCK_SIZE]) { image_part(OP_SYSTEM_BLOCK_OFS, OP_SYSTEM_BLOCK_SIZE, out); }
void op_setting_write_system_block(const uint8_t b[OP_SYSTEM_BLOCK_SIZE]) { image_put(OP_SYSTEM_BLOCK_OFS, OP_SYSTEM_BLOCK_SIZE, b); }
void op_setting_get_assignments(uint8_t out[OP_SYSTEM_BLOCK_SIZE]) { op_setting_read_system_block(out); }
void op_setting_set_assignments(const uint8_t b[OP_SYSTEM_BLOCK_SIZE]) { op_setting_write_system_block(b); }
void op_setting_get_close_schedule(uint8_t out[OP_CLOSE_SCHEDULE_SIZE]) { image_part(108, OP_CLOSE_SCHEDULE_SIZE, out); }
void op_setting_set_close_schedule(const uint8_t b[OP_CLOSE_SCHEDULE_SIZE]) { image_put(108, OP_CLOSE_SCHEDULE_SIZE, b); }
bool op_setting_get_touch_calibration(uint8_t out[OP_TOUCH_CAL_SIZE]) {
    image_part(68, OP_TOUCH_CAL_SIZE, out);
    return true;
}
void op_setting_set_touch_calibration(const uint8_t b[OP_TOUCH_CAL_SIZE]) { image_put(68, OP_TOUCH_CAL_SIZE, b); }
// Bytes 48 to 51 are startup_mode, satellite_id, division_id and ifno.
void op_setting_get_startup(uint8_t out[4]) { image_part(48, 4, out); }
void op_setting_set_startup(const uint8_t w[4]) { image_put(48, 4, w); }

bool op_setting_flag_on() { return live().startup_mode == STARTUP_SERVER || live().startup_mode == STARTUP_TITLE_SERVER; }
namespace {
uint32_t g_run_cleared_flags = 0;  // this run's switched-off flags, never stored
}
// Replaces the mask and does not add to it: clearing 0x1 and then 0x2 leaves only 0x2 off, and 0
// brings all stored flags back.
void op_setting_clear_flags_for_run(uint32_t bits) { g_run_cleared_flags = bits; }
// With stored flags 0x0F and 0x1 cleared for the run this gives 0x0E, and card_task_open then
// starts no card task.
uint32_t op_setting_flags() { return live().flags & ~g_run_cleared_flags; }
bool opset_attract_sound() { return live().advertise_sound != 0; }

void op_setting_get_price_set(uint8_t out[16]) {
    static const int16_t kSets[2][8] = {{260, 520, 780, 1300, 260, 0, 5, 0}, {260, 580, 870, 1550, 260, 0, 5, 100}};
    // Only gp_bonus 2 uses the operator's own prices; 1 picks the second fixed set, anything else
    // the first.
    const int16_t* set = live().gp_bonus == 1 ? kSets[1] : live().gp_bonus == 2 ? live().gp_price : kSets[0];
    for (int i = 0; i < 8; ++i) bytes::put_u16le(out + 2 * i, uint16_t(set[i]));
}

// Changes the live copy only. Committing is left to the caller, as op_setting_set_defrag_day and
// defrag_start do.
bool op_setting_set_byte41(uint8_t value) {
    live().defrag_day = value;
    live_sealed();
    return true;
}

bool op_setting_set_defrag_day(uint8_t value) {
    op_setting_set_byte41(value);
    backup_commit();
    return true;
}

void venue_shared_settings_get(uint8_t out[OP_CLOSE_SCHEDULE_SIZE]) { op_setting_get_close_schedule(out); }

bool venue_shared_settings_apply(const uint8_t b[OP_CLOSE_SCHEDULE_SIZE]) {
    uint8_t before[OP_CLOSE_SCHEDULE_SIZE];
    op_setting_get_close_schedule(before);
    // An unchanged schedule returns before the commit, so receiving the same settings repeatedly
    // costs no backup write. True means that something changed.
    if (std::memcmp(before, b, OP_CLOSE_SCHEDULE_SIZE) == 0) return false;
    op_setting_set_close_schedule(b);
    backup_commit();
    return true;
}

const backup::FieldTable& backup::op_setting_table() { return kTable; }

int op_setting_defrag_day() {
    uint8_t block[OP_SYSTEM_BLOCK_SIZE];
    op_setting_read_system_block(block);
    // defrag_day is image byte 41, so index 33 is right only while the system block starts at byte
    // 8.
    return block[33];
}

void op_setting_store_defrag_day(int value) { op_setting_set_byte41(uint8_t(value)); }
