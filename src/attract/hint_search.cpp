// The hint task's target searches and the visibility test (see hint_search.h).
#include "attract/hint_search.h"

#include <cmath>

#include "attract/hint.h"
#include "base/geom_project.h"
#include "core/gamerule.h"
#include "model/colworld.h"

namespace {

// Within one search pass every hint reads the battle as read once; outside a pass each
// search reads it afresh.
bool g_pass = false;
// Filled when the pass opens and cleared when it closes; the families inside are read as hints
// first need them and then shared by the rest of the pass.
HintWorld g_pass_world;

// A team that is set and is not ours.
bool other_team(const HintWorld& w, int team) { return team >= 0 && team != w.own_team; }

// Reads a family on first use and keeps it in the world. The separate read flag matters for an
// empty family, which would otherwise be read again for each hint that walks it. The returned
// reference belongs to w, so it must not outlive it.
const std::vector<HintTarget>& family(HintWorld& w, int f) {
    static const std::vector<HintTarget> none;
    if (f < 0 || f >= HINT_FAMILIES) return none;
    if (!w.family_read[f]) {
        hint_family_read(f, w.own_team, w.fam[f]);
        w.family_read[f] = true;
    }
    if (w.fam[f].size() > 4096) w.fam[f].resize(4096);  // a family never holds more
    return w.fam[f];
}

// The category of each hint (9: requested only; 31: never chosen), from its range; the
// search asks it of every hint each frame, so it is one table read.
struct CategoryRange {
    int first, last, category;
};
// The ranges do not overlap, so their order does not matter. A hint in no range falls to category
// 9: hint 38 lies in 37 to 39 and gets 15, hint 40 lies in none and gets 9.
constexpr CategoryRange kRanges[] = {
        {0, 0, 0},    {1, 1, 1},    {2, 2, 2},    {3, 3, 3},    {4, 4, 4},    {5, 5, 5},    {6, 7, 6},
        {8, 8, 7},    {9, 10, 8},   {26, 26, 10}, {27, 28, 11}, {29, 30, 12}, {32, 34, 12}, {35, 35, 13},
        {36, 36, 14}, {37, 39, 15}, {41, 43, 15}, {46, 46, 16}, {47, 47, 17}, {48, 48, 18}, {49, 49, 19},
        {54, 54, 20}, {56, 56, 20}, {58, 58, 20}, {60, 60, 21}, {61, 61, 22}, {63, 63, 23}, {65, 65, 24},
        {67, 67, 25}, {72, 73, 26}, {74, 76, 31}, {77, 77, 27}, {78, 78, 28}, {84, 84, 29}, {85, 85, 30},
};

struct CategoryTable {
    uint8_t of[HINT_COUNT];
    constexpr CategoryTable() : of() {
        for (int h = 0; h < HINT_COUNT; ++h) {
            of[h] = 9;
            for (const CategoryRange& r : kRanges)
                if (h >= r.first && h <= r.last) {
                    of[h] = uint8_t(r.category);
                    break;
                }
        }
    }
};
// Being constexpr, the table is filled at compile time, so the nested loops cost nothing at run
// time.
constexpr CategoryTable kCategories;

// The 9 for a number out of range is not seen through hint_search_category, which answers 31
// before asking.
int category_of(int h) { return h >= 0 && h < HINT_COUNT ? kCategories.of[h] : 9; }

// The family a category walks, -1 for the categories without one.
int family_of(int category) {
    // Categories 9, 16 and 31 get -1. Of these, hint_search_in handles 16 on its own before it
    // rejects a missing family.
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
bool category_open(const HintWorld& w, int category) {
    // Asked before a family is touched, so a closed category costs no family read. Categories 9
    // and 31 pass as open here and are stopped later by having no family.
    switch (category) {
    case 17: return w.battle_kind == kBattleKindFrontLine && w.point_owner_all == w.own_team;
    case 18: return w.battle_kind == kBattleKindFrontLine && w.point_state_all == w.own_team;
    case 16: case 20: return w.coop && w.own_in_battle;
    case 21: case 22: return w.coop;
    case 23: return w.enemies_present && w.enemy_list_state != 1;
    case 24: case 25: return is_aether_battle_kind(w.battle_kind);
    case 27: case 28: return w.battle_kind == kBattleKindTeamAether;
    case 8: return w.own_placed && (w.own_side == 0 || w.own_side == 1);
    default: return true;
    }
}

// A marker of the classes hint h names (categories 12 and 15 share the rules).
bool marker_fits(const HintWorld& w, int h, const HintTarget& t) {
    // Most rules serve a pair, one hint of category 12 and one of category 15, such as 33 and 42;
    // fits tells the two apart by the target's type. Hints 29 and 37 also take a marker with no
    // team, while 30 and 39 need another team's.
    switch (h) {
    case 33: case 42: return t.team == w.own_team && (t.cls == 4 || t.cls == 5);
    case 34: case 43: return other_team(w, t.team) && (t.cls == 4 || t.cls == 5);
    case 32: case 41: return t.cls == 2;
    case 29: case 37: return t.cls == 1 && !other_team(w, t.team);
    case 30: case 39: return t.cls == 1 && other_team(w, t.team);
    case 38: return t.team >= 0 && t.distance <= 30.0f;
    default: return false;
    }
}

// Whether a target of the category's family fits hint h.
bool fits(const HintWorld& w, int h, int category, const HintTarget& t) {
    // Flag bit 0x10 rules a point out for all the point categories tested below.
    const bool open_point = !(t.flags & 0x10);
    switch (category) {
    case 0: return t.team < 0 && open_point && t.capturable;
    case 1: return other_team(w, t.team) && open_point && t.capturable;
    case 2: return t.kind == 0 && t.team == w.own_team;
    case 3: return t.kind == 1 && t.team == w.own_team;
    case 4: return true;
    case 5: return !t.active;
    // Hint 7 takes whatever is not ours, including a target with no team set, which other_team
    // would reject.
    case 6: return t.cls == 0 && (h == 6 ? t.team == w.own_team : t.team != w.own_team);
    case 7: return t.cls == 1;
    case 8: {
        // For this family the id is compared as the team: hint 9 wants our own, hint 10 another
        // one's. In a front line battle a target whose team equals point_state_all is left out as
        // well.
        if (h == 9 ? t.id != w.own_team : !other_team(w, t.id)) return false;
        return w.battle_kind != kBattleKindFrontLine || t.team != w.point_state_all;
    }
    case 10: return t.cls == 2 && t.active;
    case 11: return t.kind == 0 && (h == 27 ? t.test1 : !t.test1);
    case 12: return t.type != 1 && marker_fits(w, h, t);
    case 13: return !t.test1;
    case 14: return t.test1;
    case 15: return t.type == 1 && marker_fits(w, h, t);
    case 17: return other_team(w, t.team) && open_point;
    case 18: return open_point && t.id != w.entry_point && !t.behind_front;
    case 19: return t.active;
    // Hints 54, 56 and 58 want kinds 0, 1 and 2 in that order.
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

bool finite3(const float p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

}  // namespace

// Gives the point that the visibility test aims at, which can differ from the place where the
// marker is drawn. False means that there is no such point now, and the search moves on to the
// next target.
bool hint_target_point(const HintWorld& w, int h, const HintTarget& t, float out[3]) {
    const int category = hint_search_category(h);
    out[0] = t.pos[0], out[1] = t.pos[1], out[2] = t.pos[2];
    if (category == 23) {  // a boss plant: 10 below the boss along the boss's own up axis
        if (!w.boss_matrix_valid) return false;
        // Elements 3, 7 and 11 hold the position and 1, 5 and 9 the up axis. A boss upright at (0,
        // 40, 0) with a unit axis gives (0, 30, 0); if it leans, the point leans with it. The
        // target's own position is not used.
        const float* m = w.boss_matrix;
        out[0] = m[3] - 10.0f * m[1], out[1] = m[7] - 10.0f * m[5], out[2] = m[11] - 10.0f * m[9];
    }
    // The aim is raised by half a unit for these categories, so a target at height 2 is tested at
    // 2.5.
    if (category == 12 || category == 15 || category == 11 || category == 13 || category == 14 || category == 20)
        out[1] += 0.5f;
    return true;
}

// Keeps "never chosen" (31) for numbers out of range apart from "requested only" (9) for the hints
// that no range names.
int hint_search_category(int hint) {
    if (hint < 0 || hint >= HINT_COUNT) return 31;
    return category_of(hint);
}

// Names the one object that the sight line skips, so that the target does not block the view of
// itself. The top four bits carry a tag for the hint's family and the low 28 the id: hint 0 with
// id 5 gives 0x40000005. An id of -1 becomes 0x0FFFFFFF under the tag, and 0 means nothing to
// skip.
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
    // The target's handle is given a new tag here, keeping its low 28 bits; a zero handle gives
    // 0x3FFFFFFF.
    case 67: return 0x30000000u + (t.handle ? t.handle & 0x0FFFFFFFu : 0x0FFFFFFFu);
    default: return 0;
    }
}

// This list is shorter than the similar one in hint_filter_kinds: hints 35, 36, 77, 84 and 85
// share the kinds 2554 there but take 16 here. A change to one list does not carry over to the
// other.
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

HintSightLine hint_sight_line(int h, const HintTarget& t) {
    HintSightLine l;
    l.ignore = hint_ignored_handle(h, t);
    // Only a handle taken straight from the target can be this high, as the tags end at 0x8.
    // 0xFFFFFFFF, for example, becomes 0, and no ignore is set.
    if (l.ignore >= 0xF0000000u) l.ignore = 0;
    l.flags = hint_filter_flags(h);
    l.kinds = hint_filter_kinds(h);
    return l;
}

// Calls hint_visible in stages, passing values that always succeed for what is not known yet, so
// that the limits stay in one place. A point or eye that is not finite is refused first, since
// comparisons with NaN would slip past the limits.
bool hint_target_visible(const HintWorld& w, const float p[3], int h, const HintTarget& t) {
    if (!finite3(p) || !w.eye_valid || !finite3(w.eye)) return false;
    const float dx = p[0] - w.eye[0], dy = p[1] - w.eye[1], dz = p[2] - w.eye[2];
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Too far is not visible wherever the point projects: the projection is left out then.
    if (!hint_visible(h, distance, true, 0.0f, true)) return false;
    Vec3 px;
    if (calc_screen_position(Vec3{p[0], p[1], p[2]}, px) <= 0.0f)  // behind the camera
        return hint_visible(h, distance, false, 0, false);
    const float sx = px.x - w.sight[0], sy = px.y - w.sight[1];
    const float from_sight = std::sqrt(sx * sx + sy * sy);
    // The line only when the cheap tests pass: it is the costly one.
    if (!hint_visible(h, distance, true, from_sight, true)) return false;
    const HintSightLine l = hint_sight_line(h, t);
    // Flags, kinds and the ignored object are settings of the query module, not arguments of the
    // line, so they must be set before it.
    colquery_set_default_flags(l.flags, l.kinds);
    if (l.ignore) colquery_set_ignore(l.ignore, 0);
    const bool blocked = colquery_line_any({{w.eye[0], w.eye[1], w.eye[2]}, 0.0f, {p[0], p[1], p[2]}});
    // Both settings are cleared before returning so that later queries do not inherit them. The
    // defaults end at 0, 0 and not at what they were before the call.
    colquery_set_ignore_list(nullptr);
    colquery_set_default_flags(0, 0);
    return !blocked;
}

// Calls must come in pairs: while a pass is open, searches and position lookups use its one
// reading, however old it has become.
void hint_search_pass(bool open) {
    g_pass = open;
    if (open) hint_world_read(&g_pass_world);
    else hint_world_clear(&g_pass_world);
}

bool hint_search_target(int h, int32_t* target) {
    if (g_pass) return hint_search_in(g_pass_world, h, target);
    // Outside a pass this world lives for one call, so each call pays for a full reading.
    HintWorld w;
    hint_world_read(&w);
    return hint_search_in(w, h, target);
}

// The first target in family order that fits and is visible wins, not the nearest. On false,
// target keeps the value the caller gave it.
bool hint_search_in(HintWorld& w, int h, int32_t* target) {
    const int category = hint_search_category(h);
    const int f = family_of(category);
    if (!category_open(w, category)) return false;
    if (category == 16) {  // the boss nearby: no target of its own, no visibility test
        if (!w.own_placed || !w.boss_near_own) return false;
        if (target) *target = 0;
        return true;
    }
    if (f < 0) return false;
    for (const HintTarget& t : family(w, f)) {
        if (!fits(w, h, category, t)) continue;
        float p[3];
        if (!hint_target_point(w, h, t, p)) continue;
        // Category 28 (hint 78) is accepted without being in view.
        if (category != 28 && !hint_target_visible(w, p, h, t)) continue;
        if (target) *target = t.id;
        return true;
    }
    return false;
}

bool hint_search_position(int h, int32_t target, float out[3]) {
    if (g_pass) return hint_position_in(g_pass_world, h, target, out);
    HintWorld w;
    hint_world_read(&w);
    return hint_position_in(w, h, target, out);
}

// Finds the target again by id alone and does not repeat fits, so a marker stays with its target
// after the state that raised the hint has changed. Once the id has left the family the answer is
// false and the marker is hidden.
bool hint_position_in(HintWorld& w, int h, int32_t target, float out[3]) {
    // The boss's hints sit on the main boss, hint 46 on the boss's scene object.
    if (h == 44 || h == 45 || h == 59 || h == 62 || h == 64 || h == 46) {
        // These hints have no family, so this branch must come before the family lookup. Their
        // target argument is not used.
        const int which = h == 46 ? 1 : 0;
        if (!w.boss_valid[which]) return false;
        out[0] = w.boss_pos[which][0], out[1] = w.boss_pos[which][1], out[2] = w.boss_pos[which][2];
        return finite3(out);
    }
    const int f = family_of(hint_search_category(h));
    if (f < 0) return false;
    for (const HintTarget& t : family(w, f)) {
        if (t.id != target) continue;
        // The marker adds its own height: the raise of the visibility test is not kept, and
        // a boss plant's marker stays on the plant.
        out[0] = t.pos[0], out[1] = t.pos[1], out[2] = t.pos[2];
        return finite3(out);
    }
    return false;
}
