// The arms table: 1011 arms records and 14 alternate-mode records read from
// rom/arms.bin, the arms names registered as string table 1, the built-in family,
// per-arms info and target-kind tables, and the tuning of attribute weights.
// Read-only between loads. Not the weapon behaviour (arms units, shots, bullets).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ARMS_COUNT = 1011;
constexpr int ARMS_NONE = 1011;
constexpr int ARMS_ALT_COUNT = 14;
constexpr size_t ARMS_RECORD_SIZE = 312;
constexpr int ARMS_FAMILY_COUNT = 187;
constexpr int ARMS_TARGET_KINDS = 12;
constexpr uint32_t ARMS_NO_ICON = 0x21266;

enum : uint32_t {
    ARMS_FLAG_FIRE_MODE1 = 0x2,
    ARMS_FLAG_FIRE_MODE2 = 0x8,
    ARMS_FLAG_SCOPED = 0x100,
    ARMS_FLAG_AUTO_RELOAD = 0x200,
    ARMS_FLAG_OWN_SIGHT_ROW = 0x800,
    ARMS_FLAG_CENTRE_SIGHT = 0x2000,
    ARMS_FLAG_FIRE_MODE5 = 0x4000,
    ARMS_FLAG_LOCK = 0x10000,
    ARMS_FLAG_HEAT = 0x100000,
    ARMS_FLAG_ENERGY = 0x2000000,
    ARMS_FLAG_CHARGE = 0x8000000,
    ARMS_FLAG_AREA = 0x10000000,
    ARMS_FLAG_ZOOM_SIGHT_ROW = 0x20000000,
    ARMS_FLAG_IN_USE = 0x40000000,
};

// One record. `raw` keeps the bytes this system does not interpret, so a record
// written back is the record read.
struct ArmsRecord {
    int32_t mag_size, spare_mags, fire_rate, fire_rate2;
    float reload_time;
    int32_t arms_class, family;
    uint32_t flags;
    int32_t paired_arms, type_ab, alt_index;
    uint16_t attr_weight[4];
    float zoom[2];
    float value_a;
    uint32_t name_id;
    float range, spread, shot_load, load_recover_time, recoil_pitch, recoil_yaw, bullet_speed;
    char block_a[41];  // always NUL-terminated, whatever the file holds
    float overheat_fire_time, cool_time, overheat_time, spin_up_time, spin_down_time;
    float energy_use_time, energy_recover_time, energy_empty_delay;
    float effect_factor_a, effect_factor_b, charge_hold, charge_lock_time;
    float value_e, value_d, weight;
    float params[8];
    uint32_t param8;
    int32_t group;
    int8_t stars;
    int32_t fire_sound, reload_sound, flyby_sound, end_sound, bullet_sound, hit_sound_class;
    uint8_t fire_sound_held;
    int8_t stat_kinds[5];
    int8_t stat_marks[4];
    uint32_t desc_id;
    uint8_t raw[ARMS_RECORD_SIZE];
};

void arms_record_decode(const uint8_t* p, ArmsRecord& r);
void arms_record_encode(const ArmsRecord& r, uint8_t* p);
// A record of zeros with the sound ids -1, alternate index 14 and no partner.
ArmsRecord arms_record_blank();

struct ArmsTableImage {
    std::vector<ArmsRecord> records;  // ARMS_COUNT
    std::vector<ArmsRecord> alts;     // ARMS_ALT_COUNT
    size_t names_begin = 0, names_end = 0;  // the names blob inside the parsed bytes
};

// Checks the header offsets and table extents; false with a reason when refused.
bool arms_table_parse(const uint8_t* data, size_t size, ArmsTableImage& out, std::string& err);
// Writes a file image: header, the two tables, then the names blob.
std::vector<uint8_t> arms_table_write(const std::vector<ArmsRecord>& records, const std::vector<ArmsRecord>& alts,
                                      const std::vector<uint8_t>& names_blob);

// Start-up load of rom/arms.bin; a missing or refused file leaves the tables as they were.
void arms_table_load();
// Installs parsed tables directly (tests, tools); names are registered when given.
void arms_table_install(const ArmsTableImage& img, const uint8_t* data = nullptr);
void arms_table_clear();  // back to the all-zero tables of a process that loaded nothing
bool arms_table_loaded();

// Tuning of one attribute weight (parameters 11, 34, 35, 36); true when applied.
bool arms_apply_tuning(int arms_id, int param, float value);

// Ids outside 0..1010 read record 0; an alternate index outside 0..13 reads alternate 0.
const ArmsRecord& get_arms_record(int arms_id, bool alt);
// The weapon family of an arms id, -1 outside the table.
int arms_family_of(int arms_id);
const float* get_arms_params(int arms_id, bool alt);

// Built-in tables.
struct ArmsFamily {
    const char* name;
    uint32_t icon;
};
const ArmsFamily* arms_family(int family);  // null outside 0..186
// The info row's icon of an arms id (clamped into 0..1010): the shared rifle of ids 0..3,
// else its family's icon.
uint32_t arms_info_icon(int arms_id);
// The family icons our sprite data holds (the common bank 2): the rifle for the guns and one
// per kind of the other families the demo arms use; every other family has ARMS_NO_ICON.
constexpr uint32_t ARMS_ICON_GUN = 0x2027Bu, ARMS_ICON_HEAVY = 0x20284u, ARMS_ICON_BLADE = 0x20285u,
                   ARMS_ICON_THROWN = 0x20286u, ARMS_ICON_SENTRY = 0x20287u, ARMS_ICON_REPAIR = 0x20288u;
uint32_t arms_info_flags(int arms_id);
// The bits of the info flag word that the arms code reads (the other readers, each with its
// own use of a bit, test it by number).
namespace ainfo {
constexpr uint32_t QUERY_EXTRA = 1u << 0;   // the ray test's extra query bit
constexpr uint32_t REUSE_DIR = 1u << 1;     // later projectiles follow the first one's direction
constexpr uint32_t BURST = 1u << 2;
constexpr uint32_t EXPLOSIVE = 1u << 4;     // its damage comes from its shock wave
constexpr uint32_t ALONG_MUZZLE = 1u << 5;  // fires along the muzzle axis
constexpr uint32_t OWN_AMMO = 1u << 7;      // rounds not scaled by the owner's ammunition multiplier
constexpr uint32_t NEAR_MUZZLE = 1u << 8;   // a hit next to the muzzle counts as blocked
constexpr uint32_t ZOOM_SIGHT = 1u << 9;
}  // namespace ainfo
extern const float target_attr_mul[ARMS_TARGET_KINDS][4];
