// The chip table and its built-in rows: the chips of the demo item table.
#include "customize/chip_table.h"

#include <cmath>
#include <memory>

#include "base/bytes.h"
#include "base/log.h"
#include "customize/cstm_records.h"

namespace {

// Turns a short static list of chips into a packed byte image, keeps a private copy of such an
// image as the one global table, and decodes a row from it on each request. The image builder and
// the row reader use the same byte offsets by hand, so a change to one needs the same change in
// the other. Until a load succeeds the global pointer is null and lookups return false. Names and
// texts are not in the image: the reader attaches them from the static list by chip number,
// whichever image is loaded.
struct BuiltinChip {
    int chip;
    int32_t cost;
    uint8_t grade, family, stars, action;
    float extra;  // the slot effects' extra value (types 25, 44, 64 and their kin)
    float effects[4];
    int32_t type, power_source;
    float power;
    const char* name;
    const char* text;
};

// Effects and types agree with the robot assembly's demo chip effects.
const BuiltinChip kBuiltin[] = {
    {0, 1, 1, 0, 1, 0xFF, 0, {0.2f, 0, 0, 0}, 31, -1, 0, "Sensor Tune", "Raises the head's search parameter."},
    {1, 2, 2, 0, 2, 0xFF, 0, {0.0001f, 0, 0, 0}, 17, -1, 0, "Heavy Frame", "Bears a heavier load."},
    {2, 2, 1, 1, 2, 0xFF, 0, {0.1f, 0.2f, 0.3f, 0.4f}, 74, -1, 0, "Head Boost", "Raises all four head parameters."},
    {3, 1, 1, 1, 1, 0xFF, 0, {0.5f, 0.25f, 0, 0}, 94, -1, 0, "Loadout Tune", "Works with the first loadout only."},
    {7, 1, 1, 0, 1, 0xFF, 0, {0.5f, 0, 0, 0}, 30, -1, 0, "Armour Plate", "Raises the armour."},
    {8, 3, 1, 1, 3, 0xFF, 0, {0.5f, 0, 0, 0}, 8, -1, 0, "Set Link", "Strengthens a full set's bonus."},
    {318, 3, 3, 2, 5, 1, 0, {0.1f, 0.2f, 0.3f, 0.4f}, 137, -2, 1200.0f, "Assault Drive", "A charging action."},
};

struct Table {
    std::vector<uint8_t> rows;  // CHIP_TABLE_ROWS * CHIP_TABLE_ROW bytes
};
std::unique_ptr<Table> g_table;

const BuiltinChip* builtin(int chip) {
    for (const BuiltinChip& c : kBuiltin)
        if (c.chip == chip) return &c;
    return nullptr;
}

float finite_or_zero(float v, int chip) {
    if (std::isfinite(v)) return v;
    log_print(1, "chip table: row %d holds a value that is not a number; 0 used\n", chip);
    return 0.0f;
}

}  // namespace

std::vector<uint8_t> chip_table_builtin_image() {
    std::vector<uint8_t> img(size_t(CHIP_TABLE_ROWS) * CHIP_TABLE_ROW, 0);
    for (int chip = 0; chip < CHIP_TABLE_ROWS; ++chip) {
        // Row n starts at n * 40, so chip 318 starts at byte 12720, the last row of a 12760-byte
        // image.
        uint8_t* p = img.data() + size_t(chip) * CHIP_TABLE_ROW;
        // Zero is a real action kind and a real power source value, so rows without a chip get the
        // "none" values here. Their cost stays 0, which makes chip_table_row refuse them.
        p[7] = 0xFF;
        bytes::put_u32le(p + 32, uint32_t(-1));
        const BuiltinChip* c = builtin(chip);
        if (!c) continue;
        bytes::put_u32le(p, uint32_t(c->cost));
        p[4] = c->grade;
        p[5] = c->family;
        p[6] = c->stars;
        p[7] = c->action;
        bytes::put_f32le(p + 8, c->extra);
        for (int k = 0; k < 4; ++k) bytes::put_f32le(p + 12 + 4 * k, c->effects[k]);
        bytes::put_u32le(p + 28, uint32_t(c->type));
        bytes::put_u32le(p + 32, uint32_t(c->power_source));
        bytes::put_f32le(p + 36, c->power);
    }
    return img;
}

bool chip_table_load(const uint8_t* data, size_t size) {
    // The size must match exactly because chip_table_row indexes by row number and never looks at
    // the vector's size.
    if (!data || size != size_t(CHIP_TABLE_ROWS) * CHIP_TABLE_ROW) {
        log_print(1, "chip table refused: %zu bytes, %zu expected\n", size, size_t(CHIP_TABLE_ROWS) * CHIP_TABLE_ROW);
        return false;
    }
    // The copy is finished before the global pointer changes, so an allocation that throws leaves
    // the old table in place.
    auto t = std::make_unique<Table>();
    t->rows.assign(data, data + size);
    g_table = std::move(t);
    return true;
}

bool chip_table_load_builtin() {
    // A table loaded earlier through chip_table_load also counts and is not replaced; call
    // chip_table_free first to get the built-in rows back.
    if (g_table) return true;
    const std::vector<uint8_t> img = chip_table_builtin_image();
    return chip_table_load(img.data(), img.size());
}

void chip_table_free() { g_table.reset(); }

bool chip_table_values(int chip, float values[4], int* type) {
    CstmChipRow r;
    // On failure the caller's values and type stay untouched.
    if (!values || !type || !chip_table_row(chip, &r)) return false;
    for (int k = 0; k < 4; ++k) values[k] = r.effects[k];
    *type = r.type;
    return true;
}

bool chip_table_row(int chip, CstmChipRow* out) {
    if (!g_table || chip < 0 || chip >= CHIP_TABLE_ROWS || !out) return false;
    const uint8_t* p = g_table->rows.data() + size_t(chip) * CHIP_TABLE_ROW;
    const int32_t cost = int32_t(bytes::get_u32le(p));
    if (cost == 0) return false;
    CstmChipRow r;
    r.cost = cost;
    r.grade = p[4];
    r.family = p[5];
    // Only the group is limited: a family byte of 3 gives group 0, while family keeps the raw 3.
    r.group = int8_t(p[5] <= 2 ? p[5] : 0);
    // Limited before the narrowing, as a byte of 200 would turn negative in an int8_t.
    r.stars = int8_t(p[6] <= 10 ? p[6] : 10);
    r.action_kind = p[7] <= 2 ? int32_t(p[7]) : -1;
    r.extra = finite_or_zero(bytes::get_f32le(p + 8), chip);
    for (int k = 0; k < 4; ++k) r.effects[k] = finite_or_zero(bytes::get_f32le(p + 12 + 4 * k), chip);
    r.type = int32_t(bytes::get_u32le(p + 28));
    // A type of 150 gives icon 0, while type itself still reports 150.
    r.icon_type = r.type >= 0 && r.type <= 141 ? r.type : 0;
    r.power_source = int32_t(bytes::get_u32le(p + 32));
    r.power = finite_or_zero(bytes::get_f32le(p + 36), chip);
    if (const BuiltinChip* c = builtin(chip)) {
        r.name = c->name;
        r.text = c->text;
    }
    *out = r;
    return true;
}
