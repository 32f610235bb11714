// Robot parts data: checked parse, lookups and the parameter ranges.
#include "model/robparts.h"
#include "model/model_imports.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "model/robdata.h"
#include "render/spr.h"

// Turns the robot parts file into one checked in-memory image and answers lookups by part, item
// and series from it. Parsing fills a fresh image, which replaces the current one only when every
// check passes, and the parameter ranges are then recomputed from it. A part number goes through
// the map to a row, and the row leads on to its model ids and series increments. Row and series
// pointers handed out point into the image, so they die when it is replaced or freed. Without an
// image the lookups report nothing found.
struct RobPartsImage {
    // A private copy of the file. Each row's raw pointer points into it, so it must not be resized
    // after parsing.
    std::vector<uint8_t> bytes;
    std::vector<RobPartRow> rows;
    // Holds row indexes, not offsets. They are checked against the row count at lookup, not while
    // parsing.
    std::vector<uint16_t> map;  // four per part number
    int32_t list_len = 0;
    // One flat array for each row that has a list: entry e, column k sits at e * 5 + k. Rows refer
    // to it by index.
    std::vector<std::vector<int32_t>> lists;  // list_len x 5 model ids each
    bool has_series = false;
    RobSeriesRow series[ROB_SERIES];
    // Stays 0 when the file has no series table, and then no strings are registered.
    size_t strings = 0;  // offset of the string table
};

namespace {

std::unique_ptr<RobPartsImage> g_img;
// Maximum and minimum of the bare rows at 0 and 1, then maximum and minimum with series increments
// and chips at 2 and 3.
RobParamRecord g_range[4];

// An unknown name becomes model id 0 rather than -1, because -1 in a list means "use the default
// entry".
int32_t default_model(const char* n) {
    const int32_t id = rob_part_id_from_name(n);
    return id == -1 ? 0 : id;
}
int32_t default_sprite(const char* n) { return spr_find_id(n); }

// Divides the room left instead of multiplying the count, so a huge count from the file cannot
// overflow and pass. With 100 bytes left and 40-byte records, 2 fit and 3 are refused.
bool in_file(size_t n, uint32_t off, size_t size, uint64_t count) {
    return off != 0 && off < n && count <= (n - off) / size;
}

// Offset 0 means "no name" and succeeds with an empty string. Otherwise the terminator must lie
// within 128 bytes and inside the file, or the name is refused.
bool name_at(const uint8_t* d, size_t n, uint32_t off, std::string& out) {
    out.clear();
    if (off == 0) return true;
    if (off >= n) return false;
    const void* z = std::memchr(d + off, 0, std::min<size_t>(n - off, 128));
    if (!z) return false;
    out.assign(reinterpret_cast<const char*>(d + off));
    return true;
}

}  // namespace


// On failure returns false with the reason in err, and out may be left partly filled, so callers
// must drop it. A null resolver is allowed: named models then get id 0 and series sprites -1.
bool rob_parts_parse(const uint8_t* d, size_t n, int32_t (*model_name)(const char*),
                     int32_t (*sprite_name)(const char*), RobPartsImage& out, const char** err) {
    auto fail = [&](const char* why) {
        if (err) *err = why;
        return false;
    };
    out = RobPartsImage{};
    if (!d || n < 0x18) return fail("file shorter than its header");
    out.bytes.assign(d, d + n);
    const uint8_t* b = out.bytes.data();
    const uint32_t table = bytes::get_u32le(b), map = bytes::get_u32le(b + 8), series = bytes::get_u32le(b + 0x14);
    const int32_t rows = int32_t(bytes::get_u32le(b + 4));
    out.list_len = int32_t(bytes::get_u32le(b + 0x10));
    // Bounds the allocation made for each list below, as the length comes straight from the file.
    if (out.list_len < 0 || out.list_len > 4096) return fail("bad model-list length");
    if (table) {
        if (rows < 0 || !in_file(n, table, ROB_PART_ROW, uint32_t(rows))) return fail("bad part table");
        out.rows.resize(size_t(rows));
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* p = b + table + ROB_PART_ROW * size_t(r);
            RobPartRow& row = out.rows[size_t(r)];
            row.raw = p;
            row.kind = int32_t(bytes::get_u32le(p));
            row.default_entry = int32_t(bytes::get_u32le(p + 8));
            row.name = int32_t(bytes::get_u32le(p + 0x10));
            row.series = bytes::get_u16le(p + 0x14);
            row.chip_capacity = bytes::get_u16le(p + 0x16);
            for (int k = 0; k < ROB_PARAMS; ++k) row.params[k] = bytes::get_f32le(p + 0x24 + 4 * k);
            const uint32_t list = bytes::get_u32le(p + 4);
            // A row without a list is still valid; it keeps its initial model_list and skips the
            // rest of the loop body.
            if (list == 0 || out.list_len == 0) continue;
            if (!in_file(n, list, ROB_MODEL_ENTRY, uint32_t(out.list_len))) return fail("bad model list");
            std::vector<int32_t> ids(size_t(out.list_len) * 5);
            for (int32_t e = 0; e < out.list_len; ++e) {
                const uint8_t* q = b + list + ROB_MODEL_ENTRY * size_t(e);
                for (int k = 0; k < 5; ++k) {
                    int32_t id = int32_t(bytes::get_u32le(q + 4 * k));
                    // Only the lists of every fourth row carry names to resolve.
                    if (r % 4 == 0) {
                        std::string name;
                        // The five name offsets follow the five stored ids, hence the 20. An empty
                        // name leaves the stored id in place.
                        if (!name_at(b, n, bytes::get_u32le(q + 20 + 4 * k), name)) return fail("bad model name");
                        if (!name.empty()) id = model_name ? model_name(name.c_str()) : 0;
                    }
                    ids[size_t(e) * 5 + size_t(k)] = id;
                }
            }
            row.model_list = int32_t(out.lists.size());
            out.lists.push_back(std::move(ids));
        }
    }
    if (map) {
        // The map runs to the next table of the file or to its end; rows it names must exist.
        if (map >= n) return fail("bad part map");
        // The map carries no length of its own. With the map at 0x100 and the part table at 0x400
        // it takes 0x300 bytes: 384 entries, or 96 part numbers.
        size_t end = n;
        if (table > map) end = std::min<size_t>(end, table);
        if (series > map) end = std::min<size_t>(end, series);
        for (size_t at = map; at + 2 <= end; at += 2) out.map.push_back(bytes::get_u16le(b + at));
    }
    if (series) {
        if (!in_file(n, series, ROB_SERIES_ROW, ROB_SERIES)) return fail("bad series table");
        out.has_series = true;
        for (int s = 0; s < ROB_SERIES; ++s) {
            const uint8_t* p = b + series + ROB_SERIES_ROW * size_t(s);
            out.series[s].name = bytes::get_u32le(p);
            for (int k = 0; k < ROB_PARAMS; ++k) out.series[s].inc[k] = bytes::get_f32le(p + 4 + 4 * k);
            std::string name;
            if (!name_at(b, n, bytes::get_u32le(p + 0x70), name)) return fail("bad series name");
            out.series[s].sprite = (!name.empty() && sprite_name) ? sprite_name(name.c_str()) : -1;
        }
        // The strings start right behind the last series row and run to the end of the file.
        out.strings = series + ROB_SERIES_ROW * ROB_SERIES;
    }
    return true;
}

// A refused file leaves the current image and ranges as they were. This does not register the
// strings; the callers that read the real file do that afterwards.
bool rob_parts_data_load_from(const uint8_t* data, size_t size, int32_t (*model_name)(const char*),
                              int32_t (*sprite_name)(const char*)) {
    auto img = std::make_unique<RobPartsImage>();
    const char* err = "";
    if (!rob_parts_parse(data, size, model_name, sprite_name, *img, &err)) {
        log_print(1, "robot_parts_data.bin refused: %s\n", err);
        return false;
    }
    g_img = std::move(img);
    rob_parts_compute_ranges();
    return true;
}

static bool load_file_image() {
    uint8_t* data = load_file("rom/robot_parts_data.bin");
    if (!data) return false;
    // The size is that of the last file loaded, so it must be read before anything else loads a
    // file. The parse copies the bytes, which lets the buffer be freed straight after.
    const bool ok = rob_parts_data_load_from(data, fs_state()->file_last_size, default_model, default_sprite);
    mem_free(data);
    return ok;
}

static void register_strings() {
    if (g_img && g_img->strings && g_img->strings <= g_img->bytes.size())
        strtbl_register(g_img->bytes.data() + g_img->strings, g_img->bytes.data() + g_img->bytes.size(), 7);
}

// Loads on first use only. A failed load leaves no image, so the next call tries again; the result
// is null until one succeeds.
const RobPartsImage* rob_parts_data_load() {
    if (!g_img && load_file_image()) register_strings();
    return g_img.get();
}

// Frees first, so a failed reload leaves no parts data at all rather than the old set.
bool rob_parts_data_reload() {
    rob_parts_data_free();
    const bool ok = load_file_image();
    if (ok) register_strings();
    gen_param_apply_tuning(3);
    // A successful load has already computed the ranges. After a failure they must be reset here,
    // or they would still describe the freed image.
    if (!ok) rob_parts_compute_ranges();
    return ok;
}

void rob_parts_data_free() { g_img.reset(); }

const RobPartRow* rob_parts_get(uint32_t part) {
    if (!g_img) return nullptr;
    // The low 13 bits are the part number and the bits above pick one of its four map entries.
    // Part 0x2005 is number 5, entry 1, so it reads map index 5 * 4 + 1 = 21.
    const size_t at = size_t(part & 0x1FFF) * 4 + size_t(part >> 13);
    if (at >= g_img->map.size()) return nullptr;
    const uint16_t row = g_img->map[at];
    return row < g_img->rows.size() ? &g_img->rows[row] : nullptr;
}

// Returns -1 when the part, its list or the entry is missing. The kind selects the column, and
// kind 3 has a second one, column 4, for the alternative model.
int32_t rob_parts_model_id(uint32_t part, int character, bool alternative) {
    const RobPartRow* row = rob_parts_get(part);
    if (!row || row->model_list < 0 || row->kind < 0 || row->kind > 3) return -1;
    const auto& list = g_img->lists[size_t(row->model_list)];
    const int index = (row->kind == 3 && alternative) ? 4 : row->kind;
    auto at = [&](int entry) -> int32_t {
        if (entry < 0 || entry >= g_img->list_len) return -1;
        return list[size_t(entry) * 5 + size_t(index)];
    };
    // A character's own entry wins unless it holds -1; then the row's default entry is used, in
    // the same column.
    if (character >= 0 && character < ROB_CHARACTERS && at(character) != -1) return at(character);
    return at(row->default_entry);
}

const RobSeriesRow* rob_parts_series_params(uint32_t part) {
    const RobPartRow* row = rob_parts_get(part);
    // A row can only come from a loaded image, so g_img needs no null test of its own here.
    if (!row || !g_img->has_series || row->series >= ROB_SERIES) return nullptr;
    return &g_img->series[row->series];
}

bool rob_parts_item_lookup(uint32_t item, uint32_t* value) {
    return item >= 1 && item <= 18526 && value && model_imports().part_of_item(item, value);
}

// 0xFFFF stands for "no series": an item out of range, one without a part, or a part without a
// row.
uint16_t rob_parts_item_series(uint32_t item) {
    uint32_t part = 0;
    if (item < 1 || item > 18526 || !model_imports().part_of_item(item, &part)) return 0xFFFF;
    const RobPartRow* row = rob_parts_get(part);
    return row ? row->series : 0xFFFF;
}

const char* rob_parts_series_name(int series) {
    if (!g_img || !g_img->has_series || series < 0 || series >= ROB_SERIES) return nullptr;
    const uint32_t id = g_img->series[series].name;
    return id ? strtbl_get(id) : nullptr;
}

// True when all four items resolve to rows of one series that has a series row; out then receives
// that series' increments. Pass a null out just to test for a set. Only the low 16 bits of each
// item count.
bool rob_parts_full_set(const uint32_t items[4], float out[ROB_PARAMS]) {
    if (!items) return false;
    uint16_t series = 0xFFFF;
    const RobSeriesRow* s = nullptr;
    for (int i = 0; i < 4; ++i) {
        const uint32_t item = items[i] & 0xFFFF;
        uint32_t part = 0;
        if (item < 1 || item > 18526 || !model_imports().part_of_item(item, &part)) return false;
        const RobPartRow* row = rob_parts_get(part);
        // The first item sets the series and the later ones must match it, so s ends up the same
        // whichever item supplied it.
        if (!row || (i > 0 && row->series != series)) return false;
        series = row->series;
        s = rob_parts_series_params(part);
    }
    if (!s) return false;
    if (out) std::memcpy(out, s->inc, sizeof s->inc);
    return true;
}

// Copies only the parameters that belong to the kind, so calls for the four kinds build up one
// record. Parameters 0 and 1 are shared and the last call wins, so parameter 1 is also kept per
// kind at 26 to 29: for kind 2 it lands in v[1] and v[28]. An unknown kind writes just 0 and 1.
void rob_parts_copy_params(const float* p, int kind, RobParamRecord* out) {
    if (!p || !out) return;
    static const int kFirst[4] = {2, 6, 10, 15}, kLast[4] = {5, 9, 14, 25};
    if (kind >= 0 && kind <= 3)
        for (int k = kFirst[kind]; k <= kLast[kind]; ++k)
            if (!(kind == 3 && k == 22)) out->v[k] = p[k];
    out->v[0] = p[0];
    out->v[1] = p[1];
    if (kind >= 0 && kind <= 3) out->v[26 + kind] = p[1];
}

void rob_parts_default_params(RobParamRecord out[4]) {
    if (!out) return;
    for (int i = 0; i < 4; ++i) out[i] = RobParamRecord{};
    // Shifting by 13 gives the four map entries of part number 0. Their rows together fill each
    // record, and all four records come out equal.
    for (uint32_t v = 0; v < 4; ++v) {
        const RobPartRow* row = rob_parts_get(v << 13);
        if (!row) continue;
        for (int i = 0; i < 4; ++i) rob_parts_copy_params(row->params, row->kind, &out[i]);
    }
}

namespace {

void group_range(int kind, int* first, int* last) {
    static const int kFirst[4] = {2, 6, 10, 15}, kLast[4] = {5, 9, 14, 25};
    *first = kind >= 0 && kind <= 3 ? kFirst[kind] : 1;
    *last = kind >= 0 && kind <= 3 ? kLast[kind] : 0;
}

// Folds in both the bare value and the raised one, since an increment may be negative. Base 0.2,
// increment 0.05 and factor 3 give 0.35, so the maximum sees 0.35 and the minimum still sees 0.2.
void accumulate(const float* inc, RobParamRecord& mx, RobParamRecord& mn, const float* base, float factor, int kind) {
    int first, last;
    group_range(kind, &first, &last);
    auto one = [&](int k) {
        const float v = base[k], i = inc ? inc[k] : 0.0f, t = v + i * factor;
        mx.v[k] = std::max({mx.v[k], v, t});
        mn.v[k] = std::min({mn.v[k], v, t});
    };
    for (int k = first; k <= last; ++k) one(k);
    one(0);
    one(1);
}

// Five blocks of four rows stay out of the ranges; the first is rows 108 to 111.
bool skipped_row(size_t r) {
    static const size_t kFrom[] = {108, 212, 360, 396, 480};
    for (size_t f : kFrom)
        if (r >= f && r < f + 4) return true;
    return false;
}

}  // namespace

void rob_parts_compute_ranges() {
    // The default part's values are the starting point that the rows widen. Without an image, rows
    // or a series table they are also the final result.
    rob_parts_default_params(g_range);
    if (!g_img || g_img->rows.empty() || !g_img->has_series) return;
    // Starting at 0 means a parameter no chip touches adds nothing, and a chip can only raise the
    // maximum or lower the minimum.
    float cmax[ROB_PARAMS] = {}, cmin[ROB_PARAMS] = {};
    float level = 0;
    {
        static const int kSingle[][2] = {{30, 1},  {31, 2},  {32, 3},  {33, 4},  {113, 5}, {34, 6},
                                         {35, 7},  {36, 8},  {114, 9}, {37, 10}, {38, 11}, {39, 12},
                                         {115, 13}, {40, 15}, {41, 16}, {42, 17}, {116, 18}};
        // These codes feed four values to consecutive parameters: code 75 fills 6 to 9.
        static const int kQuad[][2] = {{74, 2}, {75, 6}, {76, 10}, {77, 15}};
        for (int e = 0; e <= 318; ++e) {
            if (e == 158 || e == 159 || e == 160 || e == 295) continue;
            float v[4];
            int code = 0;
            if (!model_imports().chip_values(e, v, &code)) continue;
            auto feed = [&](int k, float x) {
                cmax[k] = std::max(cmax[k], x);
                cmin[k] = std::min(cmin[k], x);
            };
            // Code 8 feeds no parameter; its largest value scales the series increments instead.
            if (code == 8) level = std::max(level, v[0]);
            for (auto& s : kSingle)
                if (code == s[0]) feed(s[1], v[0]);
            for (auto& q : kQuad)
                if (code == q[0])
                    for (int k = 0; k < 4; ++k) feed(q[1] + k, v[k]);
        }
    }
    // The increment counts once even without such a chip. With a level of 2, an increment of 0.05
    // adds 0.15.
    const float L = level + 1.0f;
    for (size_t r = 0; r < g_img->rows.size(); ++r) {
        if (skipped_row(r)) continue;
        const RobPartRow& row = g_img->rows[r];
        const float* inc = row.series < ROB_SERIES ? g_img->series[row.series].inc : nullptr;
        accumulate(nullptr, g_range[0], g_range[1], row.params, 0.0f, row.kind);
        accumulate(inc, g_range[2], g_range[3], row.params, L, row.kind);
        if (row.kind >= 0 && row.kind <= 3) {
            // The per-kind copies of parameter 1 lie outside the range accumulate walks, so they
            // are folded in here by the same rule.
            float& bmx = g_range[0].v[26 + row.kind];
            float& bmn = g_range[1].v[26 + row.kind];
            bmx = std::max(bmx, row.params[1]);
            bmn = std::min(bmn, row.params[1]);
            const float t = row.params[1] + (inc ? inc[1] : 0.0f) * L;
            g_range[2].v[26 + row.kind] = std::max({g_range[2].v[26 + row.kind], row.params[1], t});
            g_range[3].v[26 + row.kind] = std::min({g_range[3].v[26 + row.kind], row.params[1], t});
        }
    }
    for (int k = 0; k < ROB_PARAMS; ++k) {
        // Adds the single best and worst chip value per parameter, not a sum over several chips.
        // Only the second pair of ranges gets this.
        g_range[2].v[k] += cmax[k];
        g_range[3].v[k] += cmin[k];
    }
    for (int k = 26; k < ROB_PARAM_RECORD; ++k) {
        g_range[2].v[k] += cmax[1];
        g_range[3].v[k] += cmin[1];
    }
    // Parameter 7's cap is a global setting whose loaded value is 1.5; nothing changes it.
    const float cap7 = 1.5f;
    const struct {
        int k;
        float v;
    } caps[] = {{1, 1.0f}, {2, 0.6f}, {3, 2.0f}, {4, 1.0f},  {5, 2.0f},    {6, 1.0f},  {7, cap7}, {8, 1.0f},
                {9, 7.0f}, {10, 1.0f}, {11, 1.0f}, {12, 1.0f}, {13, 0.9f}, {15, 0.225f}, {16, 0.0f}, {18, 0.82f}},
      floors[] = {{1, -0.5f},  {2, -0.5f}, {3, -1.0f},  {4, -1.0f},  {5, -1.0f},  {6, -0.75f}, {7, -1.0f},
                  {8, -0.6f},  {9, -0.9f}, {10, -0.5f}, {11, -0.6f}, {12, -0.5f}, {13, -0.1f}, {15, -0.65f},
                  {16, -0.65f}, {18, -0.9f}};
    // Must come after the chip values are added, so that the limits hold for the total: 0.5 from
    // the rows and 0.3 from a chip give 0.8 for parameter 2, cut to 0.6. Parameters absent from
    // the tables stay unlimited.
    for (auto c : caps) g_range[2].v[c.k] = std::min(g_range[2].v[c.k], c.v);
    for (auto f : floors) g_range[3].v[f.k] = std::max(g_range[3].v[f.k], f.v);
    // The per-kind copies get the same limits as parameter 1.
    for (int k = 26; k < ROB_PARAM_RECORD; ++k) {
        g_range[2].v[k] = std::min(g_range[2].v[k], 1.0f);
        g_range[3].v[k] = std::max(g_range[3].v[k], -0.5f);
    }
}

// An index outside 0 to 3 is clamped to the nearest range. The reference stays valid, but its
// values change when the data is loaded again.
const RobParamRecord& rob_parts_range(int which) { return g_range[std::clamp(which, 0, 3)]; }
