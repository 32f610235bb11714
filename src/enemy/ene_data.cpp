// The loaded enemy data, the enemy parameters and their lookups.
#include "enemy/ene_data.h"

#include <cmath>
#include <memory>

#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/gamerule.h"

namespace {

constexpr float kParamDefaults[ENE_PARAM_COUNT] = {
    8500000, 280, 40, 700000, 1.2f, 0.5f, 0.5f, 12, 10, 120000,
    60000, 135000, 220000, 350000, 75000, 65000, 100000, 120000, 200, 150,
    100, 200, 10, 3, 4.5f, 4, 1, 20000, 200, 0,
    630, 0, 0.8f, -1, 0, 0.8f, 1000, 1000, 2000, 2000,
    0.3f, 1, 1, 0, 25000, 25000, 50000, 8, 280000, 5,
    1, 0.5f, 0, 100, 700, 0.4f, 60, 0.08f, 450, 120,
    60, 20, 10, 15, 25, 15, 200, 50, 255, 82500,
    30, 40, 6, 108000, 3, 8, 5, 12, 29, 39,
    40, 10, 16, 0.45f, 5, 3, 0.75f, 108000, 12, 8,
    0.2f, 0, -1, 0.5f, 0.5f, -1, -1, -1, 0, 0,
    0, 15, 520, 15, 8, 0.1f, 18, 20, 0, 0,
};

// All zeros until ene_param_init copies the defaults in, so a parameter read before that gives 0.
float g_param[ENE_PARAM_COUNT] = {};
// Owns everything the lookups point into. Rows, groups, blocks and routes handed out earlier
// dangle once a load, an install or an unload replaces it.
std::unique_ptr<EneData> g_data;

// While set, both the stage and the rule flags come from the override, and neither the game flow
// nor the game rule is consulted.
bool g_ctx_override = false;
int g_ctx_stage = 0;
uint32_t g_ctx_flags = 0;

int current_stage() { return g_ctx_override ? g_ctx_stage : game_flow().stage_id; }

uint32_t rule_flags() {
    if (g_ctx_override) return g_ctx_flags;
    GameRuleRecord rule;
    get_game_rule(&rule);
    return rule.flags;
}

// Only a stage outside the range is redirected to the fallback row; one inside the range that has
// no row gives null.
const EneStageRow* find_row(int stage) {
    if (!g_data) return nullptr;
    if (stage < 0 || stage > ENE_STAGE_MAX) stage = ENE_FALLBACK_STAGE;
    for (const EneStageRow& row : g_data->stages)
        if (row.stage == stage) return &row;
    return nullptr;
}

const EneStageRow* current_row() { return find_row(current_stage()); }

bool usable_route(const EneRoute* r) { return r && r->divisor > 0; }

float curve_at(const EneCurve& c, float time) {
    if (c.keys.empty()) return 0.f;
    const SplineCurve sc{int16_t(c.keys.size()), c.keys.data()};
    return spline_eval(&sc, time);
}

// Divides each axis column of the 3x3 part by its length (a scale-free frame).
void drop_scale(Mat4& m) {
    // The axes lie in elements col, 4+col and 8+col, so the translation in 3, 7 and 11 is
    // untouched. A column (0, 2, 0) becomes (0, 1, 0), and one of almost no length is left as it
    // is to avoid dividing by zero.
    for (int col = 0; col < 3; ++col) {
        const float len = std::sqrt(m.m[col] * m.m[col] + m.m[4 + col] * m.m[4 + col] + m.m[8 + col] * m.m[8 + col]);
        if (len < 0.00001f) continue;
        for (int row = 0; row < 3; ++row) m.m[4 * row + col] /= len;
    }
}

bool route_matrix(const EneRoute* route, float t, Mat4* out, bool flip) {
    Vec3 pos, rot;
    if (!ene_route_eval(route, t, &pos, &rot)) {
        if (out) mat_identity(*out);
        return false;
    }
    Mat4 m;
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    // The half turn comes after the route's own rotation, so it reverses the facing while the
    // position stays on the route.
    if (flip) mat_rot_y(m, float(M_PI));
    drop_scale(m);
    if (out) *out = m;
    return true;
}

}  // namespace

void ene_param_init() {
    for (int i = 0; i < ENE_PARAM_COUNT; ++i) g_param[i] = kParamDefaults[i];
}

float ene_get_param(int index) {
    if (index < 0 || index >= ENE_PARAM_COUNT) return 0.f;
    return g_param[index];
}

bool ene_load_enemy_data() {
    const std::string path = std::string("rom/") + "enemy.bin";
    uint8_t* img = load_file(path.c_str());
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "enemy: %s not loaded; no enemies in co-operative battles\n", path.c_str());
        return false;
    }
    // The size is kept in the shared file state, so it must be read before another load overwrites
    // it.
    const size_t size = fs_state()->file_last_size;
    auto data = std::make_unique<EneData>();
    std::string why;
    const bool ok = ene_data_parse(img, size, data.get(), &why);
    // Freed before the result is examined, so a refused file releases its image too.
    mem_free(img);
    if (!ok) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "enemy: %s refused (%s); no enemies in co-operative battles\n",
                  path.c_str(), why.c_str());
        return false;
    }
    // Reached only after a successful parse; a missing or refused file leaves the previously
    // loaded data in place.
    g_data = std::move(data);
    return true;
}

bool ene_data_loaded() { return g_data != nullptr; }
const EneData* ene_data() { return g_data.get(); }

void ene_data_install(const EneData* data) {
    // The copy is finished before the old data is released, so even the pointer from ene_data()
    // can be passed in.
    if (data) g_data = std::make_unique<EneData>(*data);
    else g_data.reset();
}

void ene_data_unload() { g_data.reset(); }

void ene_data_set_context_override(bool on, int stage, uint32_t rule_flags) {
    g_ctx_override = on;
    g_ctx_stage = stage;
    g_ctx_flags = rule_flags;
}

const EneStageRow* ene_find_stage_entry(int stage) { return find_row(stage); }

const EneStageRow* ene_boss_stage_row() {
    const int stage = current_stage();
    return find_row(stage < 0 || stage > ENE_STAGE_MAX ? 5 : stage);
}

// A stage outside 0..236 (-1 asks for the battle's value) is answered from the current
// stage's row, not from stage 5's.
static const EneStageRow* row_or_current(int stage) {
    // A stage inside the range but without a row also ends up at the current stage's row.
    const EneStageRow* row = (stage < 0 || stage > ENE_STAGE_MAX) ? nullptr : find_row(stage);
    return row ? row : current_row();
}

int ene_get_enemy_team(int stage) {
    const EneStageRow* row = row_or_current(stage);
    return row && row->enemy_team != 0 ? 1 : 0;
}

int ene_get_stage_mode(int stage) {
    const EneStageRow* row = row_or_current(stage);
    return row && row->stage_mode == 1 ? 1 : 0;
}

bool ene_is_stage_mode_1() {
    const EneStageRow* row = current_row();
    return row && row->stage_mode == 1;
}

bool ene_is_variant_rule() { return (rule_flags() & kRuleFlagEnemyVariant) != 0; }

// Two independent bits giving 0..3: stage mode 1 adds 1 and the variant rule adds 2, so both
// together give 3.
int ene_get_battle_enemy_mode() { return (ene_is_stage_mode_1() ? 1 : 0) + (ene_is_variant_rule() ? 2 : 0); }

// A set out of range reads set 0, and a level other than 1..3 reads level 0; null means there are
// no sets at all.
const EneGroupTable* ene_get_group_table(int set, int level) {
    if (!g_data || g_data->group_sets.empty()) return nullptr;
    if (set < 0 || set >= int(g_data->group_sets.size())) set = 0;
    if (level < 1 || level > 3) level = 0;
    return &g_data->group_sets[size_t(set)].levels[size_t(level)];
}

int ene_group_set_count() { return g_data ? int(g_data->group_sets.size()) : 0; }

const EnePlacementBlock* ene_stage_block_b() {
    const EneStageRow* row = current_row();
    return row && row->has_b ? &row->b : nullptr;
}

const EneRouteBlock* ene_stage_block_c() {
    const EneStageRow* row = current_row();
    return row && row->has_c ? &row->c : nullptr;
}

const EnePlacementBlock* ene_stage_block_d() {
    const EneStageRow* row = current_row();
    return row && row->has_d ? &row->d : nullptr;
}

// Overwrites the loaded groups in place with the mode of the moment. After new data is loaded, or
// the stage or rule changes, the variants are out of date until this runs again.
void ene_fill_robot_variants() {
    if (!g_data) return;
    const int mode = ene_get_battle_enemy_mode();
    for (EneGroupSet& set : g_data->group_sets)
        for (EneGroupTable& t : set.levels)
            for (EneGroup& g : t.groups) {
                if (!(g.flags & 1)) continue;
                for (EneGroupMember& m : g.members)
                    if (m.type == 0 && m.state == 0) m.variant = mode;
            }
}

// Weighted choice in two passes: the first sums the candidates' weights, the second walks them
// again, subtracting each weight until the remainder falls inside one. With weights 3 and 5 and
// random 12, the remainder is 12 % 8 = 4; the first group leaves 1, which the second covers. Both
// passes must use the same test and order, and the same inputs give the same group.
const EneGroup* ene_pick_group(const EneGroupTable* table, const EnePickArgs& a, uint32_t random) {
    if (!table) return nullptr;
    // Groups after the first 128 can never be picked.
    const int n = std::min(table->count(), 128);
    auto candidate = [&](const EneGroup& g) {
        if (g.event_type != a.event_type) return false;
        if (g.size > a.free_capacity) return false;
        if (g.level < a.level_min || g.level > a.level_max) return false;
        if (g.weight == 0) return false;
        if (a.flag_filter && bool(g.flags & 1) != a.flag_wanted) return false;
        if (g.flags & 2) return false;
        // Side 1 is kept for stage mode 0 and side 2 for stage mode 1; with another mode value the
        // side is not looked at.
        if (a.stage_mode == 0 || a.stage_mode == 1) {
            if (g.side == 1 && a.stage_mode != 0) return false;
            if (g.side == 2 && a.stage_mode != 1) return false;
        }
        // A zero mask accepts every sub kind. Otherwise sub kind 3, for example, needs bit 2
        // (value 4), and the range check keeps the shift valid.
        if (g.subkind_mask != 0) {
            if (a.sub_kind < 1 || a.sub_kind > 5) return false;
            if (!(g.subkind_mask & (1u << (a.sub_kind - 1)))) return false;
        }
        return true;
    };
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        if (candidate(table->groups[size_t(i)])) sum += table->groups[size_t(i)].weight;
    // Without candidates the modulus below would divide by zero.
    if (sum == 0) return nullptr;
    uint32_t r = random % sum;
    for (int i = 0; i < n; ++i) {
        const EneGroup& g = table->groups[size_t(i)];
        if (!candidate(g)) continue;
        if (g.weight > r) return &g;
        r -= g.weight;
    }
    return nullptr;
}

// Takes the first match in table order; weight, level and the other pick conditions play no part.
const EneGroup* ene_find_phase_group(const EneGroupTable* table) {
    if (!table) return nullptr;
    for (const EneGroup& g : table->groups) {
        if (g.event_type != 2) continue;
        for (const EneGroupMember& m : g.members)
            if (m.type == 0 && m.state == 7) return &g;
    }
    return nullptr;
}

bool ene_route_eval(const EneRoute* route, float t, Vec3* pos, Vec3* rot) {
    if (pos) *pos = {0, 0, 0};
    if (rot) *rot = {0, 0, 0};
    if (!usable_route(route)) return false;
    if (!(t >= 0.f)) t = 0.f;   // NaN reads as the start
    if (t > 1.f) t = 1.f;
    // Converts the 0..1 progress to curve time: length 600 with divisor 60 gives 5 at t = 0.5.
    const float time = float(route->length) * t / float(route->divisor);
    // A usable route without curves still succeeds, with position and rotation left at zero.
    if (!route->has_curves) return true;
    if (pos) *pos = {curve_at(route->curves[0], time), curve_at(route->curves[1], time), curve_at(route->curves[2], time)};
    constexpr float kDeg = 0.017453292f;
    if (rot)
        *rot = {curve_at(route->curves[3], time) * kDeg, curve_at(route->curves[4], time) * kDeg,
                curve_at(route->curves[5], time) * kDeg};
    return true;
}

bool ene_route_matrix(const EneRoute* route, float t, Mat4* out) { return route_matrix(route, t, out, false); }
bool ene_route_matrix_flipped(const EneRoute* route, float t, Mat4* out) { return route_matrix(route, t, out, true); }

// Unlike ene_route_eval this does not clamp t, and it works in frames without applying the
// divisor.
bool ene_window_contains(const EneRoute* route, float t) {
    if (!usable_route(route) || !std::isfinite(t)) return false;
    const double f = double(route->length) * double(t);
    // Converting a double outside the int range is undefined, hence the check before the cast.
    if (f < -2147483648.0 || f >= 2147483648.0) return false;
    const int frame = int(f);
    for (const EneRouteWindow& w : route->windows)
        if (w.type == 1 && w.first <= frame && frame < w.end) return true;
    return false;
}

bool ene_point_matrix(int n, Mat4* out, const EnePlacementBlock* block) {
    if (out) mat_identity(*out);
    if (!out || !block || n < 0 || n >= int(block->entries.size())) return false;
    const EnePlacement& e = block->entries[size_t(n)];
    out->m[3] = e.pos[0];
    out->m[7] = e.pos[1];
    out->m[11] = e.pos[2];
    // Placement angles go in as radians without conversion, whereas the route curves hold degrees.
    mat_rot_zyx(*out, e.rot[0], e.rot[1], e.rot[2]);
    return true;
}
