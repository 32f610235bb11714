// rom/layout.bin: every table, record, offset and list is checked against the file at
// load; a list that runs off the end of the file refuses the file, so readers never walk
// past it. Lookups hand out bounded views instead of relocated pointers.
#include "ui2d/layout_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"

using namespace bytes;

// Checks a stage layout image, answers lookups in it, and can also write such an image. Loading
// copies the bytes into one global buffer, and check then builds per-stage views that point into
// that buffer; only a full pass marks the data as loaded. Views handed out therefore last until
// the next set or free. The mode functions are independent of the file and choose display indices
// from their arguments and fixed tables. The writer uses the same offsets and list rules as the
// check, so both sides must change together.
const uint32_t kLayoutListOffsets[LAYOUT_LISTS] = {0x00, 0x04, 0x08, 0x0c, 0x14, 0x18, 0x1c, 0x20, 0x24, 0x28, 0x2c};

namespace {
enum EndKind { END_MINUS_ONE, END_NEGATIVE, END_ZERO_FLOAT };
// Describes one list type: the entry stride in bytes, and the field whose value marks the closing
// entry.
struct ListRule {
    uint32_t size;
    uint32_t field;
    EndKind end;
};
// Runs parallel to kLayoutListOffsets, as do the lists and present arrays of a stage, so all are
// indexed by the same list number.
const ListRule kRules[LAYOUT_LISTS] = {
    {56, 0x30, END_MINUS_ONE}, {48, 0x18, END_MINUS_ONE}, {44, 0x00, END_ZERO_FLOAT}, {48, 0x00, END_MINUS_ONE},
    {28, 0x18, END_MINUS_ONE}, {36, 0x20, END_MINUS_ONE}, {28, 0x14, END_MINUS_ONE}, {36, 0x1c, END_MINUS_ONE},
    {20, 0x0c, END_NEGATIVE},  {48, 0x00, END_NEGATIVE},  {40, 0x20, END_MINUS_ONE},
};

struct Stage {
    LayoutPoints points;
    LayoutList lists[LAYOUT_LISTS];
    bool present[LAYOUT_LISTS];
    std::vector<LayoutList> subs;  // per control point
};

// Owns the bytes that every view in g_stages points into.
std::vector<uint8_t> g_image;
std::vector<Stage> g_stages;
bool g_loaded = false;

// Looks only at the rule's field, so the rest of a closing entry may hold anything. With
// END_ZERO_FLOAT a real entry cannot carry a value within 1e-5 of zero there.
bool is_end(const uint8_t* e, const ListRule& r) {
    const uint32_t w = get_u32le(e + r.field);
    switch (r.end) {
    case END_MINUS_ONE: return w == 0xFFFFFFFFu;
    case END_NEGATIVE: return int32_t(w) < 0;
    case END_ZERO_FLOAT: return std::fabs(f32_from_bits(w)) < 1e-5f;
    }
    return true;
}

// Returns null on success, or the reason for refusal. On refusal the output may be partly filled,
// and layout_file_set clears it.
const char* check(const std::vector<uint8_t>& img, std::vector<Stage>* out) {
    const size_t size = img.size();
    const uint8_t* d = img.data();
    if (size < 12) return "shorter than its header";
    const int32_t count = int32_t(get_u32le(d));
    const uint32_t a = get_u32le(d + 4), b = get_u32le(d + 8);
    if (count < 0 || count > 4096) return "stage count out of range";
    // The start is compared first so that size - a cannot wrap, and dividing avoids overflow in
    // count * 8. With size 1000 and a at 900, 100 / 8 leaves room for 12 stages.
    if (a > size || (size - a) / 8 < uint32_t(count)) return "table A outside the file";
    if (b > size || (size - b) / 48 < uint32_t(count)) return "table B outside the file";
    out->assign(size_t(count), Stage{});
    for (int s = 0; s < count; ++s) {
        Stage& st = (*out)[size_t(s)];
        const uint32_t n = get_u32le(d + a + 8 * uint32_t(s)), recs = get_u32le(d + a + 8 * uint32_t(s) + 4);
        // Also bounds n by the file size before the resize below allocates for it.
        if (recs > size || (size - recs) / LAYOUT_POINT_SIZE < n) return "control points outside the file";
        st.points = {d + recs, n};
        st.subs.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* r = d + recs + LAYOUT_POINT_SIZE * i;
            const uint32_t sub_n = get_u32le(r + 0x1c), sub = get_u32le(r + 0x20);
            // A zero offset means no sub-positions; the stored count is then ignored and the view
            // stays empty.
            if (sub != 0) {
                if (sub > size || (size - sub) / 24 < sub_n) return "sub-positions outside the file";
                st.subs[i] = {d + sub, sub_n, 24};
            }
            for (uint32_t f : {0x28u, 0x2cu, 0x34u}) {
                const uint32_t off = get_u32le(r + f);
                if (off >= size && off != 0) return "control point offset outside the file";
            }
        }
        const uint8_t* rec = d + b + 48 * uint32_t(s);
        for (int l = 0; l < LAYOUT_LISTS; ++l) {
            const uint32_t off = get_u32le(rec + kLayoutListOffsets[l]);
            // Presence is kept apart from length, since a list holding only its closing entry is
            // present with count 0.
            st.present[l] = off != 0;
            if (off == 0) continue;
            const ListRule& r = kRules[l];
            uint32_t k = 0;
            for (;; ++k) {
                // Computed in 64 bits so that a large offset cannot wrap past the size test.
                const uint64_t at = uint64_t(off) + uint64_t(k) * r.size;
                // The closing entry must fit whole as well, and this test must precede is_end,
                // which reads inside the entry. For 44-byte entries at offset 100, entry 2 starts
                // at 188 and needs a file of at least 232 bytes.
                if (at + r.size > size) return "a list runs past the end of the file";
                if (is_end(d + at, r)) break;
            }
            // Here k is the number of entries before the closing one, so readers need no end test.
            st.lists[l] = {d + off, k, r.size};
        }
    }
    return nullptr;
}

const Stage* stage_of(int id) {
    if (!g_loaded) return nullptr;
    // Ids outside 0..LAYOUT_STAGES - 1 fall back to stage 0. A valid id beyond the stages in the
    // file gives null, which the lookups turn into empty views.
    if (id < 0 || id >= LAYOUT_STAGES) id = 0;
    return size_t(id) < g_stages.size() ? &g_stages[size_t(id)] : nullptr;
}

int list_index(uint32_t offset) {
    for (int i = 0; i < LAYOUT_LISTS; ++i)
        if (kLayoutListOffsets[i] == offset) return i;
    return -1;
}
}  // namespace

// Frees the old data first, so a refused image leaves nothing loaded rather than the previous
// layout.
bool layout_file_set(const uint8_t* data, size_t size) {
    layout_file_free();
    if (!data) return false;
    // The copy must be made before the check, because the views are built on g_image. It also lets
    // the caller release its own buffer.
    g_image.assign(data, data + size);
    if (const char* why = check(g_image, &g_stages)) {
        log_print(3, "layout : rom/layout.bin refused: %s\n", why);
        layout_file_free();
        return false;
    }
    // A different stage count is only logged, and the image is still accepted; stage_of bounds
    // each lookup by the real count.
    if (g_stages.size() != LAYOUT_STAGES)
        log_print(11, "layout stage count error! (%d,%d)\n", int(g_stages.size()), LAYOUT_STAGES);
    g_loaded = true;
    return true;
}

bool layout_file_load() {
    uint8_t* data = load_file("rom/layout.bin");
    if (!data) {
        log_print(3, "layout : rom/layout.bin could not be read\n");
        return false;
    }
    const bool ok = layout_file_set(data, fs_state()->file_last_size);
    // Freed on success and on refusal alike, since layout_file_set works on its own copy.
    mem_free(data);
    return ok;
}

void layout_file_free() {
    g_image.clear();
    g_image.shrink_to_fit();
    g_stages.clear();
    g_loaded = false;
}

bool layout_file_loaded() { return g_loaded; }
int layout_stage_count() { return g_loaded ? int(g_stages.size()) : 0; }

LayoutList layout_stage_list(int stage, uint32_t list_offset) {
    const Stage* s = stage_of(stage);
    const int l = list_index(list_offset);
    return s && l >= 0 ? s->lists[l] : LayoutList{};
}

// Tells a missing list from an empty one, which layout_stage_list returns as the same empty view.
bool layout_stage_has_list(int stage, uint32_t list_offset) {
    const Stage* s = stage_of(stage);
    const int l = list_index(list_offset);
    return s && l >= 0 && s->present[l];
}

LayoutPoints layout_control_points(int stage) {
    const Stage* s = stage_of(stage);
    return s ? s->points : LayoutPoints{};
}

LayoutList layout_point_subpositions(int stage, uint32_t i) {
    const Stage* s = stage_of(stage);
    return s && i < s->subs.size() ? s->subs[i] : LayoutList{};
}

namespace {
const int kTeamPair[20][2] = {{17, 16}, {17, 16}, {17, 16}, {17, 16}, {18, 19}, {30, 29}, {21, 20},
                              {1, 1},   {21, 20}, {18, 19}, {30, 29}, {30, 29}, {33, 34}, {33, 34},
                              {31, 32}, {31, 32}, {21, 20}, {18, 19}, {33, 34}, {33, 34}};
// Each row holds a kind, then the result for i = 0 and for i = 1.
const int kOverride[][3] = {
    {75, 63, 63},    {93, 68, 68},    {90, 70, 70},    {92, 72, 72},    {91, 69, 69},    {87, 71, 71},
    {106, 90, 90},   {138, 98, 98},   {116, 85, 85},   {117, 86, 86},   {118, 87, 87},   {119, 91, 91},
    {100, 89, 89},   {96, 92, 92},    {139, 93, 93},   {115, 99, 99},   {126, 101, 101}, {129, 102, 102},
    {140, 100, 100}, {141, 94, 94},   {142, 97, 97},   {143, 96, 96},   {144, 103, 103}, {145, 95, 95},
    {157, 157, 157}, {163, 158, 158}, {164, 139, 139}, {165, 137, 137}, {166, 134, 134}, {176, 141, 141},
    {175, 169, 169}, {185, 170, 170}, {188, 171, 171}, {219, 174, 174}, {220, 175, 175}, {231, 191, 191},
    {234, 190, 190}};
const int kMarkerKind[6] = {26, 27, 28, 13, 14, 15};
const int kEnemyMarkers[2][2][6] = {
    {{67, 65, 65, 66, 55, 55}, {83, 84, 84, 81, 82, 82}},     // enemy modes 0 and 2
    {{67, 65, 65, 66, 55, 55}, {83, 117, 117, 81, 116, 116}},  // enemy modes 1 and 3
};

bool special(const LayoutMode& m) { return m.play_type == 7 || m.player_mode == 3; }
}  // namespace

// The override rows are tried first and only in some modes. Kind 75 gives 63 with player_mode 5,
// but 0 in a plain mode because it lies outside the 20-row table; kind 4 gives 18 or 19 in both.
// Any i other than 1 counts as 0.
int mode_kind_index(const LayoutMode& m, int i, int kind) {
    i = i == 1 ? 1 : 0;
    if (m.play_type == 7 || m.player_mode == 3 || m.player_mode == 5 || m.player_mode == 6) {
        for (const auto& row : kOverride)
            if (row[0] == kind && row[1 + i] != 0) return row[1 + i];
    }
    if (kind < 0 || kind >= 20) return 0;  // outside the table: the first display index
    return kTeamPair[kind][i];
}

int mode_team_index(const LayoutMode& m, int i) {
    i = i == 1 ? 1 : 0;
    // Tested before player_mode 5, so play_type 7 wins when both hold.
    if (special(m)) return i ? 78 : 56;
    if (m.player_mode == 5) return 118;
    return i ? 25 : 24;
}

// Later cases overwrite earlier ones, so their order is the priority: player_mode 5 or 6 beats the
// special modes, which beat player_mode 2. Kind 1 gives 46 in player_mode 2 when the owner
// matches, but 65 if play_type is 7 with enemy mode and variant 0.
int mode_marker_index(const LayoutMode& m, int kind, int owner) {
    // Keeps kind a valid index for both marker tables below.
    if (kind < 0 || kind > 5) kind = 0;
    int r = kMarkerKind[kind];
    if (m.player_mode == 2) {
        const bool all = owner == m.all_points_owner;
        r = kind <= 2 ? (all ? 46 : 26) : (all ? 45 : 13);
    }
    if (special(m)) {
        // Clamped before the low bit picks the table row: 9 becomes 3 and uses row 1, while -5
        // becomes 0 and uses row 0.
        const int mode = m.enemy_mode < 0 ? 0 : m.enemy_mode > 3 ? 3 : m.enemy_mode;
        const int variant = m.enemy_variant == 1 ? 1 : 0;
        r = kEnemyMarkers[mode & 1][variant][kind];
    }
    if (m.player_mode == 5 || m.player_mode == 6) r = kind == 1 ? 120 : 119;
    return r;
}

bool stage_in_special_set(int stage) { return (stage >= 205 && stage <= 208) || (stage >= 226 && stage <= 231); }

std::vector<uint8_t> layout_write(const std::vector<LayoutWStage>& stages) {
    const uint32_t n = uint32_t(stages.size());
    // Header and both tables are reserved up front and filled in as the data is appended. Their
    // zero fill already means "absent" for each list that is skipped.
    std::vector<uint8_t> b(12 + 8 * size_t(n) + 48 * size_t(n), 0);
    put_u32le(b.data(), n);
    put_u32le(b.data() + 4, 12);
    put_u32le(b.data() + 8, 12 + 8 * n);
    for (uint32_t s = 0; s < n; ++s) {
        const LayoutWStage& st = stages[s];
        const uint32_t recs = uint32_t(b.size());
        for (const auto& p : st.points) {
            std::vector<uint8_t> r(LAYOUT_POINT_SIZE, 0);
            // Short points are padded with zeros and long ones cut, so the record stride stays
            // fixed.
            std::memcpy(r.data(), p.data(), std::min<size_t>(p.size(), LAYOUT_POINT_SIZE));
            put_u32le(r.data() + 0x1c, 0);  // no sub-positions in written points
            // Offsets copied from a source record would point to unrelated bytes in the new file;
            // zero passes the check.
            for (uint32_t f : {0x20u, 0x28u, 0x2cu, 0x34u}) put_u32le(r.data() + f, 0);
            b.insert(b.end(), r.begin(), r.end());
        }
        // The address is taken again from b.data() because the inserts above may have moved the
        // buffer.
        put_u32le(b.data() + 12 + 8 * s, uint32_t(st.points.size()));
        put_u32le(b.data() + 12 + 8 * s + 4, recs);
        for (int l = 0; l < LAYOUT_LISTS; ++l) {
            if (!st.present[l]) continue;
            const ListRule& r = kRules[l];
            const uint32_t at = uint32_t(b.size());
            for (const auto& e : st.lists[l]) {
                std::vector<uint8_t> entry(r.size, 0);
                std::memcpy(entry.data(), e.data(), std::min<size_t>(e.size(), r.size));
                b.insert(b.end(), entry.begin(), entry.end());
            }
            // An all-zero entry already closes a zero-float list. For the other two kinds
            // 0xFFFFFFFF works, being both -1 and negative.
            std::vector<uint8_t> end(r.size, 0);
            if (r.end != END_ZERO_FLOAT) put_u32le(end.data() + r.field, 0xFFFFFFFFu);
            b.insert(b.end(), end.begin(), end.end());
            // Patches the slot in the stage's 48-byte record that check reads to find this list.
            put_u32le(b.data() + 12 + 8 * n + 48 * s + kLayoutListOffsets[l], at);
        }
    }
    return b;
}

std::vector<LayoutWStage> layout_demo_stages() {
    // Every stage gets empty lists; the demo stage 0 has two control points (the teams'
    // bases) and a few stage objects.
    std::vector<LayoutWStage> stages(LAYOUT_STAGES);
    LayoutWStage& s = stages[0];
    for (int team = 0; team < 2; ++team) {
        std::vector<uint8_t> p(LAYOUT_POINT_SIZE, 0);
        put_f32le(p.data(), team ? 200.f : -200.f);
        put_f32le(p.data() + 8, 0.f);
        put_f32le(p.data() + 12, team ? 3.14159265f : 0.f);
        put_u32le(p.data() + 0x14, (team ? 0x2u : 0x1u) | 0x20u | (team ? 0x80u : 0x40u));
        s.points.push_back(p);
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> e(44, 0);
        // Starts at 50 rather than 0, because a zero in the first float would close this list.
        put_f32le(e.data(), 50.f * float(i + 1));
        put_f32le(e.data() + 8, 20.f);
        s.lists[2].push_back(e);
        std::vector<uint8_t> k(48, 0);
        // This list ends at -1 in the same field, so an index of 0 is an ordinary entry here.
        put_u32le(k.data(), uint32_t(i));
        s.lists[3].push_back(k);
    }
    // Vehicle spawns: the two-seat ground vehicle (type 2 of rom/vehicle.bin) beside each
    // core's row of spawn spots on the demo field (cores at z = +-90, their spots within
    // x -18..13.5 at z +-74..+-81), facing the other core; present from the start, back
    // 30 s after it is wrecked.
    for (int team = 0; team < 2; ++team) {
        std::vector<uint8_t> v(48, 0);
        put_f32le(v.data(), team ? -24.f : 24.f);
        put_f32le(v.data() + 8, team ? 74.f : -74.f);
        put_f32le(v.data() + 16, team ? 3.14159265f : 0.f);  // yaw
        // Offset 24 is this list's end field, so the type must not be -1.
        put_u32le(v.data() + 24, 2);                          // vehicle type
        put_f32le(v.data() + 40, 30.f);                       // respawn seconds
        // The same bit pattern as an end mark, but at offset 44, which the end test does not read,
        // so the list goes on.
        put_u32le(v.data() + 44, 0xFFFFFFFFu);                // carried by no stage object
        s.lists[1].push_back(v);
    }
    return stages;
}
