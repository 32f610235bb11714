// Item tables: row access, the rom/item.bin codec and the demo rows.
#include "field/item_table.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"

namespace {

// The static is built on first use, so hooks can be registered and rows read before a load. Both
// vectors start at full size and item_table_install swaps in full-size ones or none, which lets
// the accessors index after a clamp with no further check.
ItemTables& tables() {
    static ItemTables t = [] {
        ItemTables x;
        x.defs.assign(ITEM_DEF_COUNT, ItemDef{});
        x.kinds.assign(ITEM_KIND_COUNT, ItemKindOps{});
        return x;
    }();
    return t;
}

struct Hooks {
    ItemHook init, active, clear;
};
// A second copy of the hooks, kept apart from the rows. Installing a table overwrites the kind
// rows, and the hooks of a parsed table are null, so item_table_install puts these back
// afterwards.
Hooks g_hooks[ITEM_KIND_COUNT] = {};

// An index out of range lands on the nearest row: -1 reads row 0 and 200 reads row 159. The caller
// gets real data of another row and no sign of the bad index.
int clamp_def(int i) { return std::clamp(i, 0, ITEM_DEF_COUNT - 1); }
int clamp_kind(int k) { return std::clamp(k, 0, ITEM_KIND_COUNT - 1); }

// File layout (little-endian): "ITEM", version 1 (u16), definition count (u16), kind
// count (u16), 0 (u16); kind rows (cue1 i32, loop1 u8, cue2 i32, loop2 u8); definition
// rows (below). Counts must be exactly 160 and 35.
constexpr uint16_t kVersion = 1;

// The size depends on the count: one byte, the category word, then 16 bytes per used sphere, so 3
// spheres take 5 + 48 = 53 bytes. get_shape must read in the same order.
void put_shape(std::vector<uint8_t>& out, const ItemShape& s) {
    const int n = std::clamp(s.count, 0, ITEM_SHAPE_MAX);
    out.push_back(uint8_t(n));
    uint8_t b[4];
    bytes::put_u32le(b, s.category);
    out.insert(out.end(), b, b + 4);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) {
            bytes::put_f32le(b, s.spheres[i][c]);
            out.insert(out.end(), b, b + 4);
        }
}

// Fails in two ways. Too many spheres sets err; running out of data returns false with err
// untouched, and item_table_parse then fills in the message. The count is tested before the loop
// because a file byte can be up to 255 while spheres has 8 rows.
bool get_shape(bytes::Reader& r, ItemShape& s, std::string& err) {
    const int n = r.u8();
    if (n > ITEM_SHAPE_MAX) {
        err = "shape with too many spheres";
        return false;
    }
    s.count = n;
    s.category = r.u32le();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) s.spheres[i][c] = r.f32le();
    return r.ok;
}

bool finite(float f) { return std::isfinite(f); }

}  // namespace

// The result is not null. item_create keeps this pointer in the item for its whole life, so the
// rows must stay at their addresses while items exist.
const ItemDef* item_def_get(int def_index) { return &tables().defs[size_t(clamp_def(def_index))]; }
const ItemKindOps* item_kind_get(int kind) { return &tables().kinds[size_t(clamp_kind(kind))]; }
int item_def_limit(int def_index) { return item_def_get(def_index)->owner_limit; }

// The kind is clamped here because the parser keeps it as the file gives it, so a caller can use
// any result other than -1 as a kind index.
int item_kind_of_arms(int arms_id) {
    for (const ItemDef& d : tables().defs)
        if (d.arms_id == arms_id) return clamp_kind(d.kind);
    return -1;
}

// A blank row carries the default arms id 1011, so before a load a search for 1011 gives row 0 and
// a search for another id gives -1.
int item_def_of_arms(int arms_id) {
    const auto& defs = tables().defs;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].arms_id == arms_id) return int(i);
    return -1;
}

void item_kind_set_hooks(int kind, ItemHook init, ItemHook active, ItemHook clear) {
    if (kind < 0 || kind >= ITEM_KIND_COUNT) return;
    // Stored twice: in g_hooks so that the next install can restore them, and in the row so that
    // they work at once. A null hook is allowed, since item_update and item_clear test it before
    // the call.
    g_hooks[kind] = {init, active, clear};
    ItemKindOps& k = tables().kinds[size_t(kind)];
    k.init = init, k.active = active, k.clear = clear;
}

// The row counts go out as they stand, though item_table_parse accepts just 160 and 35. The output
// is 12 header bytes, 10 per kind, and 63 per definition plus its label and 16 per sphere: a row
// labelled "item5" with one sphere takes 63 + 5 + 16 = 84 bytes.
std::vector<uint8_t> item_table_write(const ItemTables& t) {
    std::vector<uint8_t> out = {'I', 'T', 'E', 'M'};
    uint8_t b[4];
    auto u16 = [&](uint16_t v) { bytes::put_u16le(b, v); out.insert(out.end(), b, b + 2); };
    auto u32 = [&](uint32_t v) { bytes::put_u32le(b, v); out.insert(out.end(), b, b + 4); };
    auto f32 = [&](float v) { u32(bytes::f32_bits(v)); };
    u16(kVersion);
    u16(uint16_t(t.defs.size()));
    u16(uint16_t(t.kinds.size()));
    u16(0);
    for (const ItemKindOps& k : t.kinds) {
        // Signed values are written as their 32-bit pattern: -1 becomes 0xFFFFFFFF, and the cast
        // in the parser turns it back into -1.
        u32(uint32_t(k.cue1));
        out.push_back(k.loop1);
        u32(uint32_t(k.cue2));
        out.push_back(k.loop2);
    }
    for (const ItemDef& d : t.defs) {
        u32(d.flags);
        u32(uint32_t(d.arms_id));
        u32(uint32_t(d.kind));
        u32(d.model_id);
        // The limit counts bytes, not characters. A longer label has to be cut here because the
        // parser refuses a length byte above 64.
        const size_t n = std::min<size_t>(d.label.size(), ITEM_LABEL_MAX);
        out.push_back(uint8_t(n));
        out.insert(out.end(), d.label.begin(), d.label.begin() + std::ptrdiff_t(n));
        u32(uint32_t(d.icon_class));
        f32(d.icon_height);
        u32(d.target_flags);
        f32(d.stick_angle);
        f32(d.bounce);
        u32(uint32_t(d.gun_arms_id));
        u32(uint32_t(d.owner_limit));
        put_shape(out, d.shape);
        put_shape(out, d.shape2);
        f32(d.radius);
        f32(d.arm_delay);
    }
    return out;
}

bool item_table_parse(const uint8_t* data, size_t size, ItemTables& out, std::string& err) {
    // Twelve bytes are the four letters and the four 16-bit header fields, so the header reads
    // below cannot run short.
    if (!data || size < 12 || data[0] != 'I' || data[1] != 'T' || data[2] != 'E' || data[3] != 'M') {
        err = "not an item table";
        return false;
    }
    bytes::Reader r(data + 4, size - 4);
    const uint16_t version = r.u16le();
    const uint16_t ndefs = r.u16le();
    const uint16_t nkinds = r.u16le();
    // The value is not used, but it must be read so that the reader stands at the first kind row.
    r.u16le();
    if (version != kVersion || ndefs != ITEM_DEF_COUNT || nkinds != ITEM_KIND_COUNT) {
        err = "wrong version or row counts";
        return false;
    }
    // Rows are built in a local table and moved to out after the last check, so a refused file
    // leaves out as it was.
    ItemTables t;
    t.kinds.resize(ITEM_KIND_COUNT);
    for (ItemKindOps& k : t.kinds) {
        k.cue1 = int32_t(r.u32le());
        k.loop1 = r.u8() ? 1 : 0;
        k.cue2 = int32_t(r.u32le());
        k.loop2 = r.u8() ? 1 : 0;
    }
    t.defs.resize(ITEM_DEF_COUNT);
    for (ItemDef& d : t.defs) {
        d.flags = r.u32le();
        d.arms_id = int32_t(r.u32le());
        d.kind = int32_t(r.u32le());
        d.model_id = r.u32le();
        const int n = r.u8();
        if (n > ITEM_LABEL_MAX) {
            err = "label too long";
            return false;
        }
        // The string gets its full length first because raw writes straight into its buffer.
        d.label.assign(n, '\0');
        if (n) r.raw(d.label.data(), size_t(n));
        d.icon_class = int32_t(r.u32le());
        d.icon_height = r.f32le();
        d.target_flags = r.u32le();
        d.stick_angle = r.f32le();
        d.bounce = r.f32le();
        d.gun_arms_id = int32_t(r.u32le());
        d.owner_limit = int32_t(r.u32le());
        // A truncated shape is recognised by err still being empty, so the caller has to pass in
        // an empty string, as item_table_load does.
        if (!get_shape(r, d.shape, err) || !get_shape(r, d.shape2, err)) {
            if (err.empty()) err = "truncated";
            return false;
        }
        d.radius = r.f32le();
        d.arm_delay = r.f32le();
        // Leaves before the finite checks, so that values from a failed read cannot be blamed for
        // the error. The test after the loop reports the file as truncated.
        if (!r.ok) break;
        // Kinds and icon classes are kept as given (reads clamp them); values that
        // would poison the motion are refused.
        if (!finite(d.icon_height) || !finite(d.stick_angle) || !finite(d.bounce) || !finite(d.radius) ||
            !finite(d.arm_delay)) {
            err = "a value that is not finite";
            return false;
        }
        for (const ItemShape* s : {&d.shape, &d.shape2})
            for (int i = 0; i < s->count; ++i)
                for (float v : s->spheres[i])
                    if (!finite(v)) {
                        err = "a shape value that is not finite";
                        return false;
                    }
    }
    if (!r.ok) {
        err = "truncated";
        return false;
    }
    out = std::move(t);
    return true;
}

void item_table_install(const ItemTables& t) {
    ItemTables& cur = tables();
    // Definitions and kinds are replaced independently: a table with a wrong number of one still
    // delivers the other. Hooks found in t are not used, as the loop below overwrites them from
    // g_hooks.
    if (t.defs.size() == ITEM_DEF_COUNT) cur.defs = t.defs;
    if (t.kinds.size() == ITEM_KIND_COUNT) cur.kinds = t.kinds;
    for (int k = 0; k < ITEM_KIND_COUNT; ++k) {
        cur.kinds[size_t(k)].init = g_hooks[k].init;
        cur.kinds[size_t(k)].active = g_hooks[k].active;
        cur.kinds[size_t(k)].clear = g_hooks[k].clear;
    }
}

void item_table_clear() {
    ItemTables blank;
    blank.defs.assign(ITEM_DEF_COUNT, ItemDef{});
    blank.kinds.assign(ITEM_KIND_COUNT, ItemKindOps{});
    // Going through the install keeps the registered hooks, which a plain reset of the tables
    // would lose.
    item_table_install(blank);
}

void item_table_load() {
    uint8_t* img = load_file("rom/item.bin");
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "item: cannot read rom/item.bin; the item tables stay as they were\n");
        return;
    }
    // The size comes from the file system's shared state and not from load_file's result, so this
    // must stay right after the load.
    const size_t size = fs_state()->file_last_size;
    ItemTables parsed;
    std::string err;
    if (item_table_parse(img, size, parsed, err))
        item_table_install(parsed);
    else
        log_print(LOG_STAMP | LOG_SEV_ERROR, "item: rom/item.bin refused (%s); the item tables stay as they were\n",
                  err.c_str());
    // Freed after both outcomes. The parsed rows own copies of their labels, so nothing points
    // into the image any more.
    mem_free(img);
}

// ---- demo rows ----------------------------------------------------------------------

namespace {

// The position in this array is the definition row, and kDemoKind runs parallel to it: row 40 has
// arms id 140 and kind 13. A row inserted in one needs its partner in the other.
const int16_t kDemoArms[ITEM_DEF_COUNT] = {
    87,  60,  61,  62,  63,  64,  65,  53,  54,  55,  101, 102, 103, 99,  100, 95,  96,  84,  85,  86,
    78,  79,  80,  81,  82,  83,  187, 188, 189, 190, 191, 192, 193, 194, 195, 213, 209, 212, 215, 216,
    140, 141, 219, 259, 262, 252, 253, 254, 276, 277, 278, 291, 292, 293, 297, 298, 299, 303, 304, 305,
    311, 337, 338, 339, 343, 348, 349, 350, 404, 405, 406, 416, 417, 418, 442, 453, 456, 413, 414, 415,
    516, 518, 519, 502, 503, 504, 539, 540, 541, 559, 561, 588, 589, 590, 600, 601, 618, 619, 624, 626,
    627, 629, 604, 633, 641, 632, 607, 697, 698, 699, 700, 701, 702, 691, 692, 693, 703, 720, 723, 730,
    731, 712, 763, 764, 765, 780, 788, 793, 801, 832, 843, 845, 849, 850, 851, 854, 853, 771, 864, 881,
    886, 887, 913, 914, 915, 910, 911, 912, 932, 944, 945, 946, 957, 958, 959, 960, 961, 962, 997, 999};

const int8_t kDemoKind[ITEM_DEF_COUNT] = {
    0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10,
    10, 10, 11, 11, 11, 12, 12, 12, 0,  6,  7,  5,  9,  13, 13, 13, 4,  9,  14, 14, 14, 15, 15, 15, 16, 16, 16,
    17, 17, 17, 18, 18, 18, 3,  2,  2,  2,  9,  19, 19, 19, 20, 20, 20, 21, 21, 21, 16, 12, 13, 22, 22, 22, 4,
    9,  7,  23, 23, 23, 24, 24, 24, 25, 4,  7,  7,  7,  17, 11, 13, 16, 6,  2,  0,  21, 26, 9,  13, 8,  27, 7,
    7,  7,  7,  7,  7,  28, 28, 28, 13, 13, 17, 15, 21, 2,  29, 29, 29, 30, 16, 13, 21, 13, 4,  17, 2,  9,  7,
    21, 23, 19, 21, 29, 7,  7,  31, 31, 31, 32, 32, 32, 32, 16, 16, 16, 33, 33, 33, 34, 34, 34, 23, 16};

struct KindCues {
    int32_t cue1;
    uint8_t loop1;
    int32_t cue2;
    uint8_t loop2;
};
// Indexed by kind. A cue of -1 is silent whatever its loop byte says, as in kind 7. Kind 5 plays
// 65893 once and holds 65892 as a loop.
const KindCues kKindCues[ITEM_KIND_COUNT] = {
    {65799, 0, -1, 0}, {65845, 0, -1, 0}, {65795, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {65893, 0, 65892, 1}, {65907, 0, -1, 0}, {-1, 0, -1, 1}, {65845, 0, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {66455, 1, -1, 0}, {-1, 1, -1, 0},
    {-1, 1, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {67008, 1, -1, 0}, {-1, 0, -1, 0},
    {-1, 0, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0}, {67366, 0, -1, 0}, {67337, 0, -1, 0}};

// The rows the game fixes: (row, label, arms, kind, icon class, icon height, target flags,
// stick angle, bounce, gun arms, owner limit, radius, arm delay).
struct FixedRow {
    int row;
    const char* label;
    int arms, kind, icon;
    float icon_height;
    uint32_t target;
    float stick, bounce;
    int gun, limit;
    float radius, delay;
};
const FixedRow kFixed[] = {
    {0, "弾薬パック", 87, 0, 3, 1.0f, 32, 45, 0.3f, 1011, 3, 1.0f, 1.0f},
    {1, "対戦車地雷", 60, 1, 1, 0.5f, 36, 45, 0.3f, 1011, 5, 1.0f, 1.0f},
    {10, "無人砲台", 101, 4, 2, 2.3f, 52, 45, 0.3f, 75, 1, 80.0f, 1.0f},
    {13, "リペアポスト", 99, 5, 4, 1.0f, 32, 45, 0.3f, 1011, 1, 15.0f, 1.0f},
    {40, "電磁シールド", 140, 13, 0, 0.0f, 0, 180, 0.3f, 1011, 1, 0.0f, 1.0f},
    {57, "指向性地雷", 303, 18, 1, 0.5f, 36, 180, 0.3f, 324, 5, 30.0f, 1.0f},
    {89, "援護爆撃機", 559, 25, 0, 2.3f, 52, 45, 0.3f, 563, 1, 80.0f, 1.0f},
    {116, "要請兵器大型バリア", 703, 13, 0, 2.8f, 0, 45, 0.3f, 1011, 1, 0.0f, 1.0f},
    {152, "占拠装置", 957, 33, 8, 1.7f, 36, 45, 0.2f, 1011, 1, 10.0f, 1.0f},
};

}  // namespace

ItemTables item_table_demo(uint32_t box_model_id) {
    ItemTables t;
    t.kinds.resize(ITEM_KIND_COUNT);
    for (int k = 0; k < ITEM_KIND_COUNT; ++k) {
        const KindCues& c = kKindCues[k];
        // The hooks stay null here; item_table_install supplies them when the table is put to use.
        t.kinds[size_t(k)] = ItemKindOps{c.cue1, c.loop1, c.cue2, c.loop2, nullptr, nullptr, nullptr};
    }
    t.defs.resize(ITEM_DEF_COUNT);
    for (int i = 0; i < ITEM_DEF_COUNT; ++i) {
        ItemDef& d = t.defs[size_t(i)];
        d.arms_id = kDemoArms[i];
        d.kind = kDemoKind[i];
        d.model_id = box_model_id;
        d.label = "item" + std::to_string(i);
        d.icon_class = 1;
        d.icon_height = 1.0f;
        d.target_flags = 32;
        d.stick_angle = 45;
        d.bounce = 0.3f;
        d.owner_limit = 3;
        d.radius = 1.0f;
        d.arm_delay = 1.0f;
        // Items robots take or set off carry the applicable bit.
        if (d.kind == 0 || d.kind == 24) d.flags |= ITEM_DEF_APPLICABLE;
        // One box-sized sphere in the item's centre, half a unit up.
        d.shape.count = 1;
        d.shape.category = 0x20;
        d.shape.spheres[0][0] = 0, d.shape.spheres[0][1] = 0.5f, d.shape.spheres[0][2] = 0,
        d.shape.spheres[0][3] = 0.5f;
    }
    // Runs after the general loop so that these values win. Flags, model and shape have no column
    // in FixedRow and stay as set above; the applicable bit was chosen from kDemoKind, so a
    // different kind given here would not change it.
    for (const FixedRow& f : kFixed) {
        ItemDef& d = t.defs[size_t(f.row)];
        d.label = f.label;
        d.arms_id = f.arms, d.kind = f.kind, d.icon_class = f.icon, d.icon_height = f.icon_height;
        d.target_flags = f.target, d.stick_angle = f.stick, d.bounce = f.bounce;
        d.gun_arms_id = f.gun, d.owner_limit = f.limit, d.radius = f.radius, d.arm_delay = f.delay;
    }
    return t;
}
