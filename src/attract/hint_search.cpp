// The hint task's target searches and the visibility test (see hint_search.h).
#include "attract/hint_search.h"

#include <cmath>

#include "attract/hint.h"

namespace {

HintWorldLinks g_world;

int own_team() { return g_world.own_team ? g_world.own_team() : 0; }
// A team that is set and is not ours.
bool other_team(int team) { return team >= 0 && team != own_team(); }
int battle_kind() { return g_world.battle_kind ? g_world.battle_kind() : 0; }
bool coop() { return g_world.coop && g_world.coop(); }
bool own_in_battle() { return !g_world.own_in_battle || g_world.own_in_battle(); }

// Within one search pass every hint of a family reads the family as counted once; outside a
// pass each count reads the family afresh.
bool g_pass = false;
int g_pass_count[HINT_FAMILIES];

int family_count(int family) {
    if (!g_world.count || !g_world.target) return 0;
    const bool cached = g_pass && family >= 0 && family < HINT_FAMILIES;
    if (cached && g_pass_count[family] >= 0) return g_pass_count[family];
    int n = g_world.count(family);
    n = n < 0 ? 0 : n > 4096 ? 4096 : n;  // a family never holds more
    if (cached) g_pass_count[family] = n;
    return n;
}

// The category of each hint (9: requested only; 31: never chosen).
int category_of(int h) {
    static const struct {
        int first, last, category;
    } kRanges[] = {
        {0, 0, 0},    {1, 1, 1},    {2, 2, 2},    {3, 3, 3},    {4, 4, 4},    {5, 5, 5},    {6, 7, 6},
        {8, 8, 7},    {9, 10, 8},   {26, 26, 10}, {27, 28, 11}, {29, 30, 12}, {32, 34, 12}, {35, 35, 13},
        {36, 36, 14}, {37, 39, 15}, {41, 43, 15}, {46, 46, 16}, {47, 47, 17}, {48, 48, 18}, {49, 49, 19},
        {54, 54, 20}, {56, 56, 20}, {58, 58, 20}, {60, 60, 21}, {61, 61, 22}, {63, 63, 23}, {65, 65, 24},
        {67, 67, 25}, {72, 73, 26}, {74, 76, 31}, {77, 77, 27}, {78, 78, 28}, {84, 84, 29}, {85, 85, 30},
    };
    for (const auto& r : kRanges)
        if (h >= r.first && h <= r.last) return r.category;
    return 9;
}

// The family a category walks, -1 for the categories without one.
int family_of(int category) {
    switch (category) {
    case 0: case 1: case 17: case 18: case 21: case 22: return HINT_FAM_POINT;
    case 2: case 3: case 23: return HINT_FAM_FIELD_OBJECT;
    case 4: return HINT_FAM_STAGE_POINT;
    case 5: case 19: return HINT_FAM_STAGE_UNIT;
    case 6: case 7: case 10: return HINT_FAM_MACHINE;
    case 8: return HINT_FAM_CORE;
    case 11: case 30: return HINT_FAM_STAGE_SPOT;
    case 12: case 15: return HINT_FAM_MARKER;
    case 13: case 14: return HINT_FAM_STAGE_OBJECT;
    case 20: return HINT_FAM_ENEMY_TARGET;
    case 24: return HINT_FAM_AETHER_1;
    case 25: return HINT_FAM_AETHER_2;
    case 26: return HINT_FAM_HAPPENING;
    case 27: case 28: return HINT_FAM_AETHER_3;
    case 29: return HINT_FAM_STAGE_INFO;
    default: return -1;
    }
}

// Whether the whole category may search now (the battle's kind and state).
bool category_open(int category) {
    switch (category) {
    case 17: return battle_kind() == 2 && g_world.point_owner_all && g_world.point_owner_all() == own_team();
    case 18: return battle_kind() == 2 && g_world.point_state_all && g_world.point_state_all() == own_team();
    case 16: case 20: return coop() && own_in_battle();
    case 21: case 22: return coop();
    case 23:
        return g_world.enemies_present && g_world.enemies_present() &&
               !(g_world.enemy_list_state && g_world.enemy_list_state() == 1);
    case 24: case 25: return battle_kind() == 5 || battle_kind() == 6;
    case 27: case 28: return battle_kind() == 6;
    case 8: {
        float p[3];
        if (!g_world.own_position || !g_world.own_position(p) || !g_world.side_at) return false;
        const int side = g_world.side_at(p);
        return side == 0 || side == 1;
    }
    default: return true;
    }
}

// A marker of the classes hint h names (categories 12 and 15 share the rules).
bool marker_fits(int h, const HintTarget& t) {
    switch (h) {
    case 33: case 42: return t.team == own_team() && (t.cls == 4 || t.cls == 5);
    case 34: case 43: return other_team(t.team) && (t.cls == 4 || t.cls == 5);
    case 32: case 41: return t.cls == 2;
    case 29: case 37: return t.cls == 1 && !other_team(t.team);
    case 30: case 39: return t.cls == 1 && other_team(t.team);
    case 38: return t.team >= 0 && t.distance <= 30.0f;
    default: return false;
    }
}

// Whether a target of the category's family fits hint h.
bool fits(int h, int category, const HintTarget& t) {
    const bool open_point = !(t.flags & 0x10);
    auto capture = [&](int point) { return g_world.capture_test && g_world.capture_test(own_team(), point); };
    switch (category) {
    case 0: return t.team < 0 && open_point && capture(t.id);
    case 1: return other_team(t.team) && open_point && capture(t.id);
    case 2: return t.kind == 0 && t.team == own_team();
    case 3: return t.kind == 1 && t.team == own_team();
    case 4: return true;
    case 5: return !t.active;
    case 6: return t.cls == 0 && (h == 6 ? t.team == own_team() : t.team != own_team());
    case 7: return t.cls == 1;
    case 8: {
        if (h == 9 ? t.id != own_team() : !other_team(t.id)) return false;
        if (battle_kind() != 2) return true;
        const int state = g_world.point_state_all ? g_world.point_state_all() : -1;
        return t.team != state;
    }
    case 10: return t.cls == 2 && t.active;
    case 11: return t.kind == 0 && (h == 27 ? t.test1 : !t.test1);
    case 12: return t.type != 1 && marker_fits(h, t);
    case 13: return !t.test1;
    case 14: return t.test1;
    case 15: return t.type == 1 && marker_fits(h, t);
    case 17: return other_team(t.team) && open_point;
    case 18: {
        const int entry = g_world.entry_point ? g_world.entry_point(own_team()) : -1;
        const bool second = g_world.second_point_test && g_world.second_point_test(own_team(), t.id);
        return open_point && t.id != entry && !second;
    }
    case 19: return t.active;
    case 20: return t.type == 4 && t.kind == (h == 54 ? 0 : h == 56 ? 1 : 2);
    case 21: return open_point && t.status == 1;
    case 22: return open_point && t.status == 3;
    case 23: return t.kind == 6 && t.test1;
    case 24: return true;
    case 25: return t.test1;
    case 26: return t.active && t.kind == (h == 72 ? 16 : 32);
    case 27: return t.test1 || t.test2;
    case 28: return t.test1 && !t.test3;
    case 29: return true;
    case 30: return t.kind == 1;
    default: return false;
    }
}

// The point the visibility test uses; false when there is none.
bool target_point(int category, const HintTarget& t, float out[3]) {
    out[0] = t.pos[0], out[1] = t.pos[1], out[2] = t.pos[2];
    if (category == 23) {  // a boss plant: 10 below the boss along the boss's own up axis
        float m[16];
        if (!g_world.boss_matrix || !g_world.boss_matrix(m)) return false;
        out[0] = m[3] - 10.0f * m[1], out[1] = m[7] - 10.0f * m[5], out[2] = m[11] - 10.0f * m[9];
    }
    if (category == 12 || category == 15 || category == 11 || category == 13 || category == 14 || category == 20)
        out[1] += 0.5f;
    return true;
}

bool finite3(const float p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

}  // namespace

void hint_world_set_links(const HintWorldLinks& links) { g_world = links; }
const HintWorldLinks& hint_world_links() { return g_world; }

int hint_search_category(int hint) {
    if (hint < 0 || hint >= HINT_COUNT) return 31;
    return category_of(hint);
}

uint32_t hint_ignored_handle(int h, const HintTarget& t) {
    const uint32_t id = uint32_t(t.id) & 0x0FFFFFFFu;
    switch (h) {
    case 0: case 1: case 47: case 48: case 60: case 61: return 0x40000000u + id;
    case 2: case 3: case 63: return 0x30000000u + id;
    case 4: return 0x50000000u + id;
    case 5: case 49: return 0x60000000u + id;
    case 6: case 7: case 8: case 26: return 0x10000000u + id;
    case 9: case 10: case 27: case 28: return 0x80000000u + id;
    case 29: case 30: case 32: case 33: case 34: case 37: case 38: case 39: case 41: case 42: case 43:
    case 54: case 56: case 58: case 84: case 85: return t.handle;
    case 67: return 0x30000000u + (t.handle ? t.handle & 0x0FFFFFFFu : 0x0FFFFFFFu);
    default: return 0;
    }
}

uint32_t hint_filter_flags(int h) {
    switch (h) {
    case 9: case 10: case 27: case 28: case 29: case 30: case 32: case 33: case 34: case 37: case 38: case 39:
    case 41: case 42: case 43: return 8;
    default: return 16;
    }
}

uint32_t hint_filter_kinds(int h) {
    switch (h) {
    case 0: case 1: case 47: case 48: case 60: case 61: return 6634;
    case 2: case 3: case 63: case 67: return 6642;
    case 4: return 6618;
    case 5: case 49: return 6586;
    case 6: case 7: case 8: case 26: return 6648;
    case 9: case 10: case 27: case 28: return 6394;
    case 29: case 30: case 32: case 33: case 34: case 37: case 38: case 39: case 41: case 42: case 43:
    case 35: case 36: case 77: case 84: case 85: return 2554;
    case 54: case 56: case 58: return 4602;
    default: return 6650;
    }
}

bool hint_target_visible(const float p[3], int h, const HintTarget& t) {
    float eye[3];
    if (!finite3(p) || !g_world.eye || !g_world.eye(eye) || !finite3(eye)) return false;
    const float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float px[2], sight[2];
    const bool in_front = g_world.project && g_world.project(p, px);
    if (!in_front || !g_world.sight || !g_world.sight(sight)) return hint_visible(h, distance, false, 0, false);
    const float sx = px[0] - sight[0], sy = px[1] - sight[1];
    const float from_sight = std::sqrt(sx * sx + sy * sy);
    // The line only when the cheap tests pass: it is the costly one.
    if (!hint_visible(h, distance, true, from_sight, true)) return false;
    uint32_t ignore = hint_ignored_handle(h, t);
    if (ignore >= 0xF0000000u) ignore = 0;
    return g_world.line_clear && g_world.line_clear(eye, p, ignore, hint_filter_flags(h), hint_filter_kinds(h));
}

void hint_search_pass(bool open) {
    g_pass = open;
    for (int& n : g_pass_count) n = -1;
}

bool hint_search_target(int h, int32_t* target) {
    const int category = hint_search_category(h);
    const int family = family_of(category);
    if (!category_open(category)) return false;
    if (category == 16) {  // the boss nearby: no target of its own, no visibility test
        float p[3];
        if (!g_world.own_position || !g_world.own_position(p) || !g_world.boss_near || !g_world.boss_near(p)) return false;
        if (target) *target = 0;
        return true;
    }
    if (family < 0) return false;
    const int n = family_count(family);
    for (int i = 0; i < n; ++i) {
        HintTarget t;
        if (!g_world.target(family, i, &t) || !fits(h, category, t)) continue;
        float p[3];
        if (!target_point(category, t, p)) continue;
        if (category != 28 && !hint_target_visible(p, h, t)) continue;
        if (target) *target = t.id;
        return true;
    }
    return false;
}

bool hint_search_position(int h, int32_t target, float out[3]) {
    // The boss's hints sit on the main boss, hint 46 on the boss's scene object.
    if (h == 44 || h == 45 || h == 59 || h == 62 || h == 64 || h == 46)
        return g_world.boss_position && g_world.boss_position(h == 46 ? 1 : 0, out) && finite3(out);
    const int category = hint_search_category(h);
    const int family = family_of(category);
    if (family < 0) return false;
    const int n = family_count(family);
    for (int i = 0; i < n; ++i) {
        HintTarget t;
        if (!g_world.target(family, i, &t) || t.id != target) continue;
        // The marker adds its own height: the raise of the visibility test is not kept, and
        // a boss plant's marker stays on the plant.
        out[0] = t.pos[0], out[1] = t.pos[1], out[2] = t.pos[2];
        return finite3(out);
    }
    return false;
}
