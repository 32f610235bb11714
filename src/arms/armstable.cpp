// Arms table: record codec, file checks, load and tuning.
#include "arms/armstable.h"

#include <cstddef>
#include <cstring>

#include "arms/lifecycle.h"
#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/strtbl.h"

namespace {

enum FieldKind : uint8_t { I32, U32, F32, U16, I8, U8, CHARS };

struct Field {
    uint16_t file_ofs;
    FieldKind kind;
    uint8_t count;
    size_t member;
};

#define ARMS_FIELD(ofs, kind, count, name) {ofs, kind, count, offsetof(ArmsRecord, name)}
// The interpreted fields, in file order; every other byte stays in `raw`.
const Field kFields[] = {
    ARMS_FIELD(0, I32, 1, mag_size),
    ARMS_FIELD(4, I32, 1, spare_mags),
    ARMS_FIELD(8, I32, 1, fire_rate),
    ARMS_FIELD(12, I32, 1, fire_rate2),
    ARMS_FIELD(16, F32, 1, reload_time),
    ARMS_FIELD(20, I32, 1, arms_class),
    ARMS_FIELD(24, I32, 1, family),
    ARMS_FIELD(28, U32, 1, flags),
    ARMS_FIELD(32, I32, 1, paired_arms),
    ARMS_FIELD(36, I32, 1, type_ab),
    ARMS_FIELD(40, I32, 1, alt_index),
    ARMS_FIELD(44, U16, 4, attr_weight),
    ARMS_FIELD(52, F32, 2, zoom),
    ARMS_FIELD(60, F32, 1, value_a),
    ARMS_FIELD(64, U32, 1, name_id),
    ARMS_FIELD(100, F32, 1, range),
    ARMS_FIELD(104, F32, 1, spread),
    ARMS_FIELD(108, F32, 1, shot_load),
    ARMS_FIELD(112, F32, 1, load_recover_time),
    ARMS_FIELD(116, F32, 1, recoil_pitch),
    ARMS_FIELD(120, F32, 1, recoil_yaw),
    ARMS_FIELD(124, F32, 1, bullet_speed),
    ARMS_FIELD(128, CHARS, 40, block_a),
    ARMS_FIELD(168, F32, 1, overheat_fire_time),
    ARMS_FIELD(172, F32, 1, cool_time),
    ARMS_FIELD(176, F32, 1, overheat_time),
    ARMS_FIELD(180, F32, 1, spin_up_time),
    ARMS_FIELD(184, F32, 1, spin_down_time),
    ARMS_FIELD(188, F32, 1, energy_use_time),
    ARMS_FIELD(192, F32, 1, energy_recover_time),
    ARMS_FIELD(196, F32, 1, energy_empty_delay),
    ARMS_FIELD(200, F32, 1, effect_factor_a),
    ARMS_FIELD(204, F32, 1, effect_factor_b),
    ARMS_FIELD(208, F32, 1, charge_hold),
    ARMS_FIELD(212, F32, 1, charge_lock_time),
    ARMS_FIELD(216, F32, 1, value_e),
    ARMS_FIELD(220, F32, 1, value_d),
    ARMS_FIELD(224, F32, 1, weight),
    ARMS_FIELD(228, F32, 8, params),
    ARMS_FIELD(260, U32, 1, param8),
    ARMS_FIELD(264, I32, 1, group),
    ARMS_FIELD(268, I8, 1, stars),
    ARMS_FIELD(272, I32, 1, fire_sound),
    ARMS_FIELD(276, I32, 1, reload_sound),
    ARMS_FIELD(280, I32, 1, flyby_sound),
    ARMS_FIELD(284, I32, 1, end_sound),
    ARMS_FIELD(288, I32, 1, bullet_sound),
    ARMS_FIELD(292, I32, 1, hit_sound_class),
    ARMS_FIELD(296, U8, 1, fire_sound_held),
    ARMS_FIELD(297, I8, 5, stat_kinds),
    ARMS_FIELD(302, I8, 4, stat_marks),
    ARMS_FIELD(308, U32, 1, desc_id),
};
#undef ARMS_FIELD

size_t kind_size(FieldKind k) {
    switch (k) {
        case U16: return 2;
        case I8: case U8: case CHARS: return 1;
        default: return 4;
    }
}

constexpr uint32_t kNormalTableSize = ARMS_COUNT * ARMS_RECORD_SIZE;  // 315432
constexpr uint32_t kAltTableSize = ARMS_ALT_COUNT * ARMS_RECORD_SIZE;  // 4368

ArmsRecord g_records[ARMS_COUNT];
ArmsRecord g_alts[ARMS_ALT_COUNT];
bool g_loaded = false;

}  // namespace

void arms_record_decode(const uint8_t* p, ArmsRecord& r) {
    r = ArmsRecord{};
    std::memcpy(r.raw, p, ARMS_RECORD_SIZE);
    auto* base = reinterpret_cast<unsigned char*>(&r);
    for (const Field& f : kFields) {
        for (int i = 0; i < f.count; ++i) {
            const uint8_t* s = p + f.file_ofs + size_t(i) * kind_size(f.kind);
            unsigned char* d = base + f.member + size_t(i) * kind_size(f.kind);
            switch (f.kind) {
                case I32: case U32: case F32: {
                    const uint32_t v = bytes::get_u32le(s);
                    std::memcpy(d, &v, 4);
                    break;
                }
                case U16: {
                    const uint16_t v = bytes::get_u16le(s);
                    std::memcpy(d, &v, 2);
                    break;
                }
                default: *d = *s; break;
            }
        }
    }
    r.block_a[40] = 0;
}

void arms_record_encode(const ArmsRecord& r, uint8_t* p) {
    std::memcpy(p, r.raw, ARMS_RECORD_SIZE);
    const auto* base = reinterpret_cast<const unsigned char*>(&r);
    for (const Field& f : kFields) {
        for (int i = 0; i < f.count; ++i) {
            uint8_t* d = p + f.file_ofs + size_t(i) * kind_size(f.kind);
            const unsigned char* s = base + f.member + size_t(i) * kind_size(f.kind);
            switch (f.kind) {
                case I32: case U32: case F32: {
                    uint32_t v;
                    std::memcpy(&v, s, 4);
                    bytes::put_u32le(d, v);
                    break;
                }
                case U16: {
                    uint16_t v;
                    std::memcpy(&v, s, 2);
                    bytes::put_u16le(d, v);
                    break;
                }
                default: *d = *s; break;
            }
        }
    }
}

ArmsRecord arms_record_blank() {
    ArmsRecord r{};
    r.paired_arms = ARMS_NONE;
    r.alt_index = ARMS_ALT_COUNT;
    r.fire_sound = r.reload_sound = r.flyby_sound = r.end_sound = r.bullet_sound = -1;
    uint8_t img[ARMS_RECORD_SIZE] = {};
    arms_record_encode(r, img);
    std::memcpy(r.raw, img, ARMS_RECORD_SIZE);
    return r;
}

bool arms_table_parse(const uint8_t* data, size_t size, ArmsTableImage& out, std::string& err) {
    if (!data || size < 8) { err = "shorter than its header"; return false; }
    const uint64_t n = bytes::get_u32le(data);
    const uint64_t a = bytes::get_u32le(data + 4);
    if (n + kNormalTableSize > size) { err = "arms table outside the file"; return false; }
    if (a + kAltTableSize > size) { err = "alternate table outside the file"; return false; }
    out.records.assign(ARMS_COUNT, ArmsRecord{});
    out.alts.assign(ARMS_ALT_COUNT, ArmsRecord{});
    for (int i = 0; i < ARMS_COUNT; ++i) arms_record_decode(data + n + size_t(i) * ARMS_RECORD_SIZE, out.records[size_t(i)]);
    for (int i = 0; i < ARMS_ALT_COUNT; ++i) arms_record_decode(data + a + size_t(i) * ARMS_RECORD_SIZE, out.alts[size_t(i)]);
    out.names_begin = size_t(a + kAltTableSize);
    out.names_end = size;
    return true;
}

std::vector<uint8_t> arms_table_write(const std::vector<ArmsRecord>& records, const std::vector<ArmsRecord>& alts,
                                      const std::vector<uint8_t>& names_blob) {
    std::vector<uint8_t> out(8 + kNormalTableSize + kAltTableSize, 0);
    bytes::put_u32le(out.data(), 8);
    bytes::put_u32le(out.data() + 4, 8 + kNormalTableSize);
    const ArmsRecord blank = arms_record_blank();
    for (int i = 0; i < ARMS_COUNT; ++i)
        arms_record_encode(size_t(i) < records.size() ? records[size_t(i)] : blank, out.data() + 8 + size_t(i) * ARMS_RECORD_SIZE);
    for (int i = 0; i < ARMS_ALT_COUNT; ++i)
        arms_record_encode(size_t(i) < alts.size() ? alts[size_t(i)] : blank,
                           out.data() + 8 + kNormalTableSize + size_t(i) * ARMS_RECORD_SIZE);
    out.insert(out.end(), names_blob.begin(), names_blob.end());
    return out;
}

void arms_table_install(const ArmsTableImage& img, const uint8_t* data) {
    for (int i = 0; i < ARMS_COUNT && size_t(i) < img.records.size(); ++i) g_records[i] = img.records[size_t(i)];
    for (int i = 0; i < ARMS_ALT_COUNT && size_t(i) < img.alts.size(); ++i) g_alts[i] = img.alts[size_t(i)];
    // The string tables keep their first registration, so a reload keeps the first names.
    if (data && img.names_end > img.names_begin) strtbl_register(data + img.names_begin, data + img.names_end, 1);
    g_loaded = true;
}

void arms_table_clear() {
    for (ArmsRecord& r : g_records) r = ArmsRecord{};
    for (ArmsRecord& r : g_alts) r = ArmsRecord{};
    g_loaded = false;
}

bool arms_table_loaded() { return g_loaded; }

void arms_table_load() {
    // Whatever the file does, the table is in use afterwards: a missing or refused file
    // leaves the records as they were (zeros at start-up), which the accessors then read.
    g_loaded = true;
    uint8_t* img = load_file("rom/arms.bin");
    if (!img) return;  // the file layer has said why
    size_t size = fs_state()->file_last_size;
    // The file may itself be gzip-compressed whatever its name: known by its magic bytes
    // (a plain table begins with its records' offset, 8 from our writer: 1F 8B 08 would
    // put them past 0x088B1F bytes of nothing).
    if (gz_magic(img, size)) {
        size_t plain_size = 0;
        uint8_t* plain = gz_inflate_image(img, size, &plain_size);
        mem_free(img);
        if (!plain) {
            log_print(LOG_STAMP | LOG_SEV_ERROR, "arms: rom/arms.bin is a damaged gzip stream; the arms table stays as it was\n");
            return;
        }
        img = plain;
        size = plain_size;
    }
    ArmsTableImage parsed;
    std::string err;
    if (arms_table_parse(img, size, parsed, err))
        arms_table_install(parsed, img);
    else
        log_print(LOG_STAMP | LOG_SEV_ERROR, "arms: rom/arms.bin refused (%s); the arms table stays as it was\n", err.c_str());
    mem_free(img);
}

bool arms_apply_tuning(int arms_id, int param, float value) {
    if (arms_id < 0 || arms_id > ARMS_COUNT - 1) return false;
    int attr;
    switch (param) {
        case 11: attr = 0; break;
        case 34: attr = 1; break;
        case 35: attr = 2; break;
        case 36: attr = 3; break;
        default: return false;
    }
    switch (arms_id) {
        case 101: arms_id = 75; break;
        case 102: arms_id = 76; break;
        case 103: arms_id = 77; break;
        case 259: arms_id = 258; break;
        default: break;
    }
    // Weights are 16-bit; a tuning value outside that range saturates instead of wrapping.
    float v = value;
    if (!(v > 0.f)) v = 0.f;
    if (v > 65535.f) v = 65535.f;
    g_records[arms_id].attr_weight[attr] = uint16_t(v);
    return true;
}

const ArmsRecord& get_arms_record(int arms_id, bool alt) {
    const ArmsRecord& r = g_records[(arms_id < 0 || arms_id >= ARMS_COUNT) ? 0 : arms_id];
    if (!alt) return r;
    const int a = r.alt_index;
    return g_alts[(a < 0 || a >= ARMS_ALT_COUNT) ? 0 : a];
}

int arms_family_of(int arms_id) {
    if (arms_id < 0 || arms_id >= ARMS_COUNT) return -1;
    return get_arms_record(arms_id, false).family;
}

const float* get_arms_params(int arms_id, bool alt) { return get_arms_record(arms_id, alt).params; }
