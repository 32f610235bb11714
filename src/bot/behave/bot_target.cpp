// Target kinds: finding the nearest target of a kind, locating a target, the team rules,
// validity and vital, and the choice of a destination or attack target of a kind.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/bot_manager.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_points.h"
#include "bot/bot_team.h"
#include "bot/navi/navi_set.h"
#include "core/gamerule.h"
#include "enemy/ene_data.h"
#include "field/machine.h"
#include "player/player.h"

using namespace bbh;

namespace {

// Inspection points (the bot manager's set; filled by the navigation set-up's refresh).
std::vector<BotInspectPoint> g_inspect;

// Kinds 1-3, 10-12 and 40 carry a player number as their id. Kind 40 is placed and timed by its
// knowledge entry, though, which is why valid_of and vital_of leave it out of their player
// branches.
bool is_player_kind(int k) { return (k >= 1 && k <= 3) || (k >= 10 && k <= 12) || k == 40; }
bool is_machine_kind(int k) { return (k >= 7 && k <= 9) || (k >= 16 && k <= 18); }
// Kinds 7-9 and 16-18 share the same three lists, so 8 and 17 both give BV_FIND_REPAIRPOD + 1;
// find_nearest then tells the two sides apart. The three variables must stay consecutive, in the
// order of the kinds.
int machine_var(int k) { return BV_FIND_REPAIRPOD + (k >= 16 ? k - 16 : k - 7); }
int danger_type(int k) {
    // The `type` a knowledge entry must have for kinds 25 to 30, by position: 26 gives 2 and 29
    // gives 6. The numbering skips 1 and 5, so it can't be had by subtraction. Other kinds give
    // -1.
    static const int t[] = {0, 2, 3, 4, 6, 7};
    return k >= 25 && k <= 30 ? t[k - 25] : -1;
}
// The order is not that of the kinds: 31 looks for type 1 and 32 for type 0.
int profit_type(int k) { return k == 31 ? 1 : k == 32 ? 0 : k == 33 ? 2 : k == 34 ? 3 : -1; }
int enemies_team() {
    // An answer other than 0 or 1 is taken as team 0, so callers always get a real side.
    const int t = ene_get_enemy_team(-1);
    return t == 0 || t == 1 ? t : 0;
}
// Both sides must be 0 or 1. A team of -1, as target_team gives for something not found, is
// therefore nobody's opponent.
bool other_team(int a, int b) { return (a == 0 || a == 1) && (b == 0 || b == 1) && a != b; }

// The key is looked up again on each call, so a machine that has gone gives false and leaves `out`
// untouched.
bool machine_pos(int32_t key, float out[3]) {
    MachineRef h = machine_ref_none();
    if (!machine_find(uint32_t(key), h)) return false;
    Vec3 p, r;
    if (!machine_get_position(&p, &r, h)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}
// `found` is kept apart from the team because team_rule treats a missing machine differently from
// one that merely belongs to neither side.
int machine_team(int32_t key, bool* found) {
    MachineRef h = machine_ref_none();
    *found = machine_find(uint32_t(key), h);
    return *found ? machine_get_team(h) : -1;
}
// Occupied means that at least one of the rider places 0 to 3 reports a player number of 0 or
// more.
bool machine_occupied(int32_t key) {
    for (int s = 0; s < 4; ++s)
        if (machine_get_rider(s, uint32_t(key)) >= 0) return true;
    return false;
}

// The centre is copied out before returning because the record may lie in the local `copy`, which
// ends with this call.
bool cell_centre(const BotActionContext& c, int32_t cell, float out[3]) {
    if (!c.navi || cell < 0 || cell >= c.navi->cell_count) return false;
    BotNaviCellData copy;
    const BotNaviCellData* d = c.navi->cell_data(cell, &copy);
    if (!d) return false;
    copy3(out, d->centre);
    return true;
}
bool containing_cell(BotActionContext& c, const float p[3], int32_t* cell) {
    if (!c.navi || c.navi->cell_count <= 0) return false;
    *cell = -1;
    // The cell is preset to -1 and checked as well as the result, so a search that succeeds
    // without naming a cell still counts as a failure.
    return c.navi->locate(p, 0, cell) && *cell >= 0;
}

bool approach_point(int32_t key, float out[3]) {
    BotObjectInfo o;
    if (!bot_world_object(BOT_OBJ_FIELD, key, &o)) return false;
    // 7.1 m along the object's own z axis from its origin.
    if (o.matrix[15] != 0.0f) {
        // The matrix is read by rows: elements 3, 7 and 11 are the origin, and 2, 6 and 10 the z
        // axis. With the origin at (10, 0, 5) and the axis (0, 0, 1) the point is (10, 0, 12.1).
        out[0] = o.matrix[3] + o.matrix[2] * 7.1f;
        out[1] = o.matrix[7] + o.matrix[6] * 7.1f;
        out[2] = o.matrix[11] + o.matrix[10] * 7.1f;
    } else {
        // A zero in element 15 means there is no usable matrix, so the offset goes along the
        // world's z axis from the plain position instead.
        copy3(out, o.position);
        out[2] += 7.1f;
    }
    return true;
}

// Ground under a point: the robots' ground probe from 0.5 m above it.
bool ground_below(const float p[3]) {
    const float from[3] = {p[0], p[1] + 0.5f, p[2]};
    BotGroundHit h;
    return bot_ground_probe(from, &h);
}

// Keeps the nearest candidate: the first wins ties unless `later` asks for the last.
struct Nearest {
    // Holds a squared distance, as d2 gives it. A candidate at BOT_FLT_MAX is never taken, since
    // the first one must be strictly nearer.
    float best = BOT_FLT_MAX;
    float point[3] = {};
    int32_t id = -1;
    bool found = false;
    void offer(const float from[3], const float p[3], int32_t i, bool later = false) {
        const float d = d2(from, p);
        // The test is written as a negation so that a distance that is not a number is refused
        // too. With ids 3 and 7 both at 25, id 3 stays by default and id 7 replaces it when
        // `later` is set.
        if (!(d < best || (later && d == best && found))) return;
        best = d, id = i, found = true;
        copy3(point, p);
    }
    bool give(float out[3], int32_t* out_id) const {
        // With nothing offered the outputs keep what the caller put there, so the result must be
        // checked before they are read.
        if (!found) return false;
        copy3(out, point);
        if (out_id) *out_id = id;
        return true;
    }
};

// Decides whether point j is worth taking. A point that is already ours still qualifies when the
// co-op order names it or, with `count_presence`, when the other side outnumbers us there.
bool enemy_cp_candidate(BotActionContext& c, int j, bool count_presence) {
    const int team = team_of(c);
    // In solo each point starts as ours, so it can qualify only by being outnumbered or requested.
    bool ours = battle_kind() == kBattleKindSolo || cp_team(j) == team;
    if (count_presence && j < BOT_MAX_POINTS && (team == 0 || team == 1)) {
        const auto& pres = bot_team_data().cp_presence[j];
        // One more opponent than friends is enough: 3 against 2 makes our own point a candidate
        // again, while 2 against 2 does not.
        if (pres[1 - team] >= pres[team] + 1) ours = false;
    }
    if (team_coop_flag(team) && bot_cp_coop_rejected(j)) return false;
    const bool requested = coop() && bot_coop_target_point(c.player) == j;
    // Flag 0x04 shuts a point out even when it was requested.
    return (!ours || requested) && !(cp_flags(j) & 0x04u);
}

// Each case offers its candidates to `n`, and the shared ending hands over the nearest. A case
// that returns early has found nothing, and `out` is then left unwritten. The id's meaning depends
// on the kind: a player, a point index, a cell, an object key and so on, and position_of and
// valid_of must read it the same way.
bool find_nearest(int k, BotActionContext& c, const float from[3], float out[3], int32_t* id) {
    const BotSelfState& s = self_of(c);
    const int team = team_of(c);
    const bool solo = battle_kind() == kBattleKindSolo;
    Nearest n;
    switch (k) {
    case 1: case 10: case 40: {
        const int var = k == 1 ? BV_FIND_FRIEND : k == 10 ? BV_FIND_ENEMY : BV_FIND_EMITTER_PLAYER;
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, var));
        // The knowledge has already chosen one entry, so there is no search here. Kind 10 also
        // needs the variable's value to be set, while 1 and 40 go by the entry alone.
        if (!e || (k == 10 && !var_value(c, var))) return false;
        float p[3];
        // Kind 40 uses the remembered place; the other two ask for where the player stands now.
        if (k == 40) copy3(p, e->position);
        else if (!player_position(e->player, p)) return false;
        n.offer(from, p, e->player);
        break;
    }
    case 4: case 35:
        for (int j = 0; j < cp_count(); ++j) {
            if (cp_flags(j) & 0x04u) continue;
            // Kind 4 wants the team's own points and 35 takes either side's. In solo, ownership is
            // not looked at.
            if (k == 4 && !solo && cp_team(j) != team) continue;
            float p[3];
            const float d = bot_cp_area_nearest_point(from, p, j);
            // BOT_FLT_MAX is how bot_cp_area_nearest_point reports a point without a position or a
            // radius, so it must not be offered.
            if (d < BOT_FLT_MAX) n.offer(from, p, j);
        }
        break;
    case 13:
        for (int j = 0; j < cp_count(); ++j) {
            // Presence is not counted here, so an outnumbered point of our own is not found by
            // this path, though choose_enemy_cp would consider it.
            if (!enemy_cp_candidate(c, j, false)) continue;
            float p[3];
            if (bot_cp_area_nearest_point(from, p, j) < BOT_FLT_MAX) n.offer(from, p, j);
        }
        break;
    case 6: case 15:
        for (int j = 0; j < cp_count(); ++j) {
            const bool own = cp_team(j) == team;
            // Kind 6 wants a point of our team and 15 one that is not ours, in both cases with
            // flag 0x20 set.
            if ((k == 6) != own || !(cp_flags(j) & 0x20u)) continue;
            float p[3];
            if (!cp_position(j, p)) continue;
            n.offer(from, p, j);
            // Stops at the first point that fits and has a position, so the lowest index wins and
            // not the nearest.
            break;
        }
        break;
    case 5: case 14: {
        // With the co-op flag set on the bot's team there is no enemy core to head for: the boss
        // side gets the boss's place, or the world origin if that is not known, and the other side
        // gets the front point.
        if (k == 14 && coop() && team_coop_flag(team)) {
            float p[3];
            if (boss_side(c)) {
                if (!bot_world_boss_position(p)) p[0] = p[1] = p[2] = 0.0f;
                n.offer(from, p, bot_boss_value());
            } else {
                front_point(p);
                n.offer(from, p, 0);
            }
            break;
        }
        const int t = k == 5 ? team : (team == 0 || team == 1 ? 1 - team : -1);
        float p[3];
        if (core_position(t, p)) n.offer(from, p, t);
        break;
    }
    case 7: case 8: case 9: case 16: case 17: case 18: {
        int count = 0;
        const BotKnowEntry* list = list_of(c, machine_var(k), &count);
        const bool hostile = k >= 16;
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = list[i];
            // In solo, state 2 marks a hostile machine; otherwise its team decides. For kind 16 in
            // a team battle, a machine of our own team gives true != true and is skipped.
            const bool keep = solo ? ((e.state == 2) == hostile) : ((e.team == team) != hostile);
            if (keep) n.offer(s.position, e.position, e.id);
        }
        break;
    }
    case 24: {
        const bool ground_here = ground_below(from);
        const int units = bot_world_unit_count();
        for (int u = 0; u < units && u < 4096; ++u) {
            BotUnitInfo info;
            if (bot_world_unit(u, &info) && !info.flag) n.offer(from, info.position, u);
        }
        // Refused when the nearest unit stands over ground and the bot does not. If neither has
        // ground below, the unit is still given.
        if (n.found && ground_below(n.point) && !ground_here) {
            if (id) *id = -1;   // no ground below the bot: the catapult cannot be reached
            return false;
        }
        break;
    }
    case 25: case 26: case 27: case 28: case 29: case 30: {
        int count = 0;
        const BotKnowEntry* list = list_of(c, BV_FIND_DANGER_ITEM_ALL, &count);
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = list[i];
            if (e.type != danger_type(k)) continue;
            float p[3];
            copy3(p, e.position);
            BotObjectInfo o;
            // Kind 29 prefers the object's present place to the remembered one. Ids from
            // 0xf0000000 up skip the lookup and keep the remembered place.
            if (k == 29 && uint32_t(e.id) < 0xf0000000u && bot_world_object(BOT_OBJ_ENEMY, e.id, &o))
                copy3(p, o.position);
            n.offer(from, p, e.id);
        }
        break;
    }
    case 31: case 32: case 33: case 34: {
        int count = 0;
        const BotKnowEntry* list = list_of(c, BV_FIND_PROFIT_ITEM_ALL, &count);
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = list[i];
            if (e.type != profit_type(k)) continue;
            float p[3];
            copy3(p, e.position);
            if (k == 33) {
                BotObjectInfo o;
                // Kind 33 needs both values above zero and a live, active field object; a
                // remembered entry alone is not enough.
                if (!(e.value > 0 && e.value2 > 0) || !bot_world_object(BOT_OBJ_FIELD, e.id, &o) || !o.active) continue;
                copy3(p, o.position);
            }
            n.offer(from, p, e.id);
        }
        break;
    }
    case 37: {
        int32_t cell = -1;
        float p[3];
        // The id is the index of the cell that contains `from`, and the point is that cell's
        // centre, not `from` itself.
        if (!containing_cell(c, from, &cell)) return false;
        if (!cell_centre(c, cell, p)) return false;
        n.offer(from, p, cell);
        break;
    }
    case 38: {
        float p[3];
        front_point(p);
        n.offer(from, p, 0);
        break;
    }
    case 39: {
        const int units = bot_world_unit_count();
        for (int u = 0; u < units && u < 4096; ++u) {
            BotUnitInfo info;
            // Takes the units whose flag is set, the reverse of kind 24, so the two kinds share
            // one list without overlapping.
            if (bot_world_unit(u, &info) && info.flag) n.offer(from, info.position, u);
        }
        break;
    }
    case 41: {
        float p[3];
        if (!var_value(c, BV_FIND_EMITTER_SPRINKLER)) return false;
        const int32_t key = c.view->var[BV_FIND_EMITTER_SPRINKLER].arg;
        if (!approach_point(key, p)) return false;
        n.offer(from, p, key);
        break;
    }
    case 42: {
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, BV_FIND_EMITTER_CRYSTAL));
        if (!var_value(c, BV_FIND_EMITTER_CRYSTAL) || !e) return false;
        n.offer(from, e->position, e->id);
        break;
    }
    case 43: {
        const int gates = bot_gate_count();
        BotGate g;
        if (var_value(c, BV_FIND_GATE)) {
            const int32_t key = c.view->var[BV_FIND_GATE].arg;
            // The gate named by the knowledge goes first, whatever its distance. The key is
            // checked against the current count, and a stale one falls through to the search
            // below.
            if (key >= 0 && key < gates && bot_gate(key, &g)) {
                n.offer(from, g.position, key);
                break;
            }
        }
        // On equal distances the last gate wins, unlike in most of the searches above.
        for (int i = 0; i < gates && i < 4096; ++i)
            if (bot_gate(i, &g)) n.offer(from, g.position, i, true);
        break;
    }
    case 44: {
        const int count = bot_detector_count();
        for (int i = 0; i < count && i < 4096; ++i) {
            BotDetector d;
            if (!bot_detector(i, &d)) break;
            // Passes over detectors marked unreachable, those of the bot's own team and those
            // without a positive radius.
            if (bot_detector_unreachable(i) || !(d.radius > 0) || d.owner == team) continue;
            n.offer(from, d.position, i, true);
        }
        break;
    }
    default: return false;   // kinds without a find handler
    }
    return n.give(out, id);
}

// Finds where a known id is now, the counterpart of find_nearest for an id already chosen. False
// means that the id no longer leads to anything, or that the kind has no place of its own.
bool position_of(int k, BotActionContext& c, int32_t id, float out[3]) {
    const BotSelfState& s = self_of(c);
    BotObjectInfo o;
    switch (k) {
    case 1: case 2: case 3: case 10: case 11: case 12: case 40: return player_position(id, out);
    case 4: case 6: case 13: case 15: case 35: return bot_cp_area_nearest_point(s.position, out, id) < BOT_FLT_MAX;
    case 5: case 14: {
        if (coop() && id == bot_boss_value()) return front_point(out);
        return core_position(id, out);
    }
    case 7: case 8: case 9: case 16: case 17: case 18: return machine_pos(id, out);
    case 19: case 20: {
        const BotPoint* p = k == 19 ? bot_snipe_point(id) : bot_hide_point(id);
        if (!p) return false;
        copy3(out, p->point);
        return true;
    }
    case 21: {
        // The id is an index into g_inspect, so refilling that list changes what an id already
        // held refers to.
        if (id < 0 || id >= int32_t(g_inspect.size())) return false;
        copy3(out, g_inspect[size_t(id)].position);
        return true;
    }
    case 23: {
        return bot_world_stage_point(id, out);
    }
    case 24: case 39: {
        BotUnitInfo u;
        if (!bot_world_unit(id, &u)) return false;
        copy3(out, u.position);
        return true;
    }
    case 25: case 31: if (!bot_world_object(BOT_OBJ_ITEM, id, &o)) return false; copy3(out, o.position); return true;
    case 26: if (!bot_world_object(BOT_OBJ_PLANT, id, &o)) return false; copy3(out, o.position); return true;
    case 27: case 32: if (!bot_world_object(BOT_OBJ_MARKER, id, &o)) return false; copy3(out, o.position); return true;
    case 28: if (!bot_world_object(BOT_OBJ_ZAKO, id, &o)) return false; copy3(out, o.position); return true;
    case 29: if (!bot_world_object(BOT_OBJ_ENEMY, id, &o)) return false; copy3(out, o.position); return true;
    case 30: case 33: if (!bot_world_object(BOT_OBJ_FIELD, id, &o)) return false; copy3(out, o.position); return true;
    case 43: {
        BotGate g;
        if (id < 0 || !bot_gate(id, &g)) return false;
        copy3(out, g.position);
        return true;
    }
    case 34:
        // An inactive one has no position, whereas the object kinds above give theirs without
        // looking at the state.
        if (!bot_world_object(BOT_OBJ_HAPPENING, id, &o) || !o.active) return false;
        copy3(out, o.position);
        return true;
    case 36: case 37: return cell_centre(c, id, out);
    case 38: return front_point(out);
    case 41: return approach_point(id, out);
    case 42: {
        // These have no object to ask, so the place comes from the profit list: type 4, the same
        // id and both values above zero. Once the entry leaves the list, the position is gone too.
        int count = 0;
        const BotKnowEntry* list = list_of(c, BV_FIND_PROFIT_ITEM_ALL, &count);
        for (int i = 0; i < count; ++i)
            if (list[i].type == 4 && list[i].id == id && list[i].value > 0 && list[i].value2 > 0) {
                copy3(out, list[i].position);
                return true;
            }
        return false;
    }
    case 44: {
        BotDetector d;
        if (id < 0 || !bot_detector(id, &d)) return false;
        copy3(out, d.position);
        return true;
    }
    default: return false;
    }
}

// The team that a target of a kind belongs to, and whether it was found.
int target_team(int k, int32_t id, bool* found) {
    *found = true;
    if (is_player_kind(k)) return player_team(id);
    if ((k >= 4 && k <= 6) || (k >= 13 && k <= 15) || k == 35) return cp_team(id);
    if (is_machine_kind(k)) return machine_team(id, found);
    // The item's id carries its owner's player number in bits 22 to 27: 0x01400000 shifted right
    // by 22 is 5, so the team is player 5's. The unsigned cast keeps a negative id from shifting
    // in sign bits.
    if (k == 25) return player_team(int((uint32_t(id) >> 22) & 0x3F));
    if (k == 26 || k == 27) {
        BotObjectInfo o;
        *found = bot_world_object(k == 26 ? BOT_OBJ_PLANT : BOT_OBJ_MARKER, id, &o);
        return *found ? o.team : -1;
    }
    if (k == 28 || k == 29 || k == 38) return enemies_team();
    if (k == 44) {
        BotDetector d;
        *found = id >= 0 && bot_detector(id, &d);
        return *found ? d.owner : -1;
    }
    *found = false;
    return -1;
}

// Answers one question per call, enemy or friend. Both can be false for the same target, for
// instance when its team is -1 or the kind has no rule, so "not an enemy" must not be read as "a
// friend".
bool team_rule(int k, int32_t id, int player, bool enemy) {
    const bool solo = battle_kind() == kBattleKindSolo;
    const int pteam = player_team(player);
    bool found = false;
    const int t = target_team(k, id, &found);
    if (is_player_kind(k)) {
        // In solo the player is their own only friend, and each other player is an enemy.
        if (solo) return enemy ? (id != player) : (id == player);
        // The `t >= 0` test keeps two unknown teams, both -1, from counting as friends. The rules
        // below repeat it for the same reason.
        return enemy ? other_team(t, pteam) : (t >= 0 && t == pteam);
    }
    if ((k >= 4 && k <= 6) || (k >= 13 && k <= 15) || k == 35) {
        if (solo) return !enemy;
        return enemy ? other_team(t, pteam) : (t >= 0 && t == pteam);
    }
    if (is_machine_kind(k)) {
        // In solo a machine is friendly while nobody rides it. An occupied one, and also one that
        // can't be found, counts as an enemy.
        if (solo) return enemy ? (!found || machine_occupied(id)) : (found && !machine_occupied(id));
        if (!found) return false;
        return enemy ? other_team(t, pteam) : (t >= 0 && t == pteam);
    }
    if (k == 26 || k == 27) {
        // In solo these are enemies whoever placed them, even when the lookup failed.
        if (solo) return enemy;
        return enemy ? other_team(t, pteam) : (t >= 0 && t == pteam);
    }
    if (k == 25 || k == 28 || k == 29 || k == 38 || k == 44)
        return enemy ? other_team(t, pteam) : (t >= 0 && t == pteam);
    return false;
}

// Tells whether an id already held is still worth keeping. bot_goto_legs drops its destination as
// soon as this turns false.
bool valid_of(int k, BotActionContext& c, int32_t id) {
    BotObjectInfo o;
    if (is_player_kind(k) && k != 40) return player_targetable(id);
    switch (k) {
    case 25: case 31: return bot_world_object(BOT_OBJ_ITEM, id, nullptr);
    case 26: {
        const bool found = bot_world_object(BOT_OBJ_PLANT, id, &o);
        // With life left it is valid for either side. With none left it stays valid for its own
        // team alone, and only while flag 0x20 is clear.
        if (found && o.life_ratio > 0) return true;
        const bool friendly = team_rule(26, id, c.player, false);
        return friendly && (!found || (o.life_ratio < 1.0f && !(o.flags & 0x20u)));
    }
    case 27: return bot_world_object(BOT_OBJ_MARKER, id, &o) && o.life_ratio > 0 && o.kind != 0;
    // Kind 32 wants a marker that belongs to no team, while 27 above wants one with life left.
    // Both refuse kind 0.
    case 32: return bot_world_object(BOT_OBJ_MARKER, id, &o) && o.team == -1 && o.kind != 0;
    case 28: return bot_world_object(BOT_OBJ_ZAKO, id, &o) && (o.state == 1 || o.state == 2);
    case 29: return bot_world_object(BOT_OBJ_ENEMY, id, &o) && o.state == 1;
    case 30: case 33: return bot_world_object(BOT_OBJ_FIELD, id, &o) && o.active;
    // Being in use is enough here, where kinds 30 and 33 insist on `active`.
    case 41: return bot_world_object(BOT_OBJ_FIELD, id, &o) && (o.active || o.in_use);
    case 43: {
        BotGate g;
        return id >= 0 && bot_gate(id, &g) && g.open_or_ready;
    }
    case 34: return bot_world_object(BOT_OBJ_HAPPENING, id, &o) && o.active;
    case 40: case 42: {
        int count = 0;
        const BotKnowEntry* list = list_of(c, BV_FIND_PROFIT_ITEM_ALL, &count);
        // Both are checked against the profit list, type 5 for kind 40 and type 4 for kind 42, so
        // they stay valid just as long as the knowledge keeps a matching entry with both values
        // above zero.
        const int type = k == 40 ? 5 : 4;
        for (int i = 0; i < count; ++i)
            if (list[i].type == type && list[i].id == id && list[i].value > 0 && list[i].value2 > 0) return true;
        return false;
    }
    // The remaining kinds, such as control points, machines and cells, are not checked, so a
    // caller can't learn here that one of them has become useless.
    default: return true;
    }
}

// Gives life as a share from 0 to 1. A missing object reads 0, the same as a destroyed one, and
// bot_repair_friend stops once it reads 1.
float vital_of(int k, int32_t id) {
    BotObjectInfo o;
    if (is_player_kind(k) && k != 40) return clampf(player_life(id), 0.0f, 1.0f);
    switch (k) {
    case 26: return bot_world_object(BOT_OBJ_PLANT, id, &o) ? clampf(fin(o.life_ratio), 0, 1) : 0.0f;
    case 27: return bot_world_object(BOT_OBJ_MARKER, id, &o) ? clampf(fin(o.life_ratio), 0, 1) : 0.0f;
    // Without a life ratio to read, kinds 28 and 29 are simply 1 while in a live state and 0
    // otherwise.
    case 28: return bot_world_object(BOT_OBJ_ZAKO, id, &o) && (o.state == 1 || o.state == 2) ? 1.0f : 0.0f;
    case 29: return bot_world_object(BOT_OBJ_ENEMY, id, &o) && o.state == 1 ? 1.0f : 0.0f;
    // The object's own value is passed on without clamping, so unlike the others it is not held to
    // the range 0 to 1.
    case 30: return bot_world_object(BOT_OBJ_FIELD, id, &o) ? fin(o.value) : 0.0f;
    default: return 0.0f;
    }
}

// ---- choosing ----

bool find_into_dest(int k, BotActionContext& c) {
    float p[3];
    int32_t id = -1;
    if (find_nearest(k, c, self_of(c).position, p, &id)) {
        copy3(c.dest_pos, p);
        c.dest_id = id;
        c.flags |= BCTX_DEST;
    } else {
        // A failed search clears the destination, so an old one is not followed by mistake.
        c.flags &= ~BCTX_DEST;
    }
    return c.flags & BCTX_DEST;
}
// Unlike find_into_dest, a failed search keeps the target already held, so true can mean an
// earlier target and not a new one.
bool find_into_target(int k, BotActionContext& c) {
    float p[3];
    int32_t id = -1;
    if (find_nearest(k, c, self_of(c).position, p, &id)) {
        copy3(c.target_pos, p);
        c.target_id = id;
        c.flags |= BCTX_TARGET;
    }
    return c.flags & BCTX_TARGET;
}
bool dest_flag(const BotActionContext& c) { return c.flags & BCTX_DEST; }
// If the point has no position, the flag and the id stay as they were; callers read dest_flag
// afterwards to learn whether there is a destination.
void go_point(BotActionContext& c, int j) {
    if (cp_position(j, c.dest_pos)) {
        c.dest_id = j;
        c.flags |= BCTX_DEST;
    }
}
// Takes the point from the player's request when its kind lies in one of two inclusive ranges.
// `point` is written on success alone, and a negative subject is refused.
bool request_point(const BotActionContext& c, int lo1, int hi1, int lo2, int hi2, int* point) {
    const auto* r = static_cast<const BotRequest*>(var_entry(c, BV_REQUEST));
    if (!var_value(c, BV_REQUEST) || !r) return false;
    const int k = int(r->kind);
    if (!((k >= lo1 && k <= hi1) || (k >= lo2 && k <= hi2)) || r->subject < 0) return false;
    *point = r->subject;
    return true;
}

// Picks a random human teammate within 50 m and sets a place 8 m diagonally behind them, on the
// side where the bot already is. The place is fixed at the time of the choice and doesn't move
// with the player.
bool choose_escort(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    int cand[24], n = 0;
    for (int p = 0; p < 24; ++p) {
        if (p == c.player || player_team(p) != s.team || !player_is_human(p) || !player_targetable(p)) continue;
        float pos[3];
        // 2500 is 50 m squared, as d2 gives squared distances. The list has room for all 24
        // players, so it can't overflow.
        if (player_position(p, pos) && d2(pos, s.position) <= 2500.0f) cand[n++] = p;
    }
    // With nobody near, an earlier destination stays and is reported as it is.
    if (!n) return dest_flag(c);
    const int f = cand[rand_pick(n)];
    float fp[3], fwd[3] = {0, 0, -1};
    player_position(f, fp);
    Vec3 rot{0, 0, 0};
    get_player_rotation(f, rot);
    float yaw = fin(rot.y);
    fwd[0] = -std::sin(yaw), fwd[2] = -std::cos(yaw);
    const float dx = s.position[0] - fp[0], dz = s.position[2] - fp[2];
    // The sign tells on which side of the friend's facing the bot stands, so it needn't cross
    // their path. With the friend at the origin, yaw 0 (facing -z) and the bot at x = -10, the sum
    // is 10, yaw becomes -45 degrees and the place is about (-5.7, 5.7).
    yaw += fwd[2] * dx - fwd[0] * dz >= 0 ? -0.78539816f : 0.78539816f;
    c.dest_id = f;
    c.dest_pos[0] = fp[0] + 8.0f * std::sin(yaw);
    c.dest_pos[1] = fp[1];
    c.dest_pos[2] = fp[2] + 8.0f * std::cos(yaw);
    c.flags |= BCTX_DEST;
    return true;
}

// Chooses a point to take, in this order: the front-line order, a player's request, then a
// weighted draw among the three nearest candidates. The first two return before the old
// destination is cleared.
bool choose_enemy_cp(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const BotTeamData& td = bot_team_data();
    int j = -1;
    if (battle_kind() == kBattleKindFrontLine) {
        const int ordered = bot_front_point_for(s.team);
        if (ordered >= 0) go_point(c, ordered);
        // In a front-line battle nothing but the ordered point is considered; without an order the
        // earlier destination stands.
        return dest_flag(c);
    }
    // A request for a point the team already holds is passed over, and the ordinary choice goes
    // on.
    if (request_point(c, 48, 57, 93, 102, &j) && cp_team(j) != s.team) {
        go_point(c, j);
        return dest_flag(c);
    }
    struct Cand { int j = -1; float d = BOT_FLT_MAX; float p[3] = {}; } best[3];
    for (int k = 0; k < cp_count(); ++k) {
        if (!enemy_cp_candidate(c, k, true)) continue;
        Cand x;
        x.j = k;
        x.d = bot_cp_area_nearest_point(s.position, x.p, k);
        if (!(x.d < BOT_FLT_MAX)) continue;
        // Keeps the three nearest in ascending order by shifting the farther ones down. Squared
        // distances 900, 400, 2500 and 100 leave 100, 400 and 900.
        for (int i = 0; i < 3; ++i)
            if (x.d < best[i].d) {
                for (int m = 2; m > i; --m) best[m] = best[m - 1];
                best[i] = x;
                break;
            }
    }
    c.flags &= ~BCTX_DEST;
    float r = rand_fraction();
    // Within 60 m (3600 squared) the draw is set to 1, which is above both limits below, so the
    // nearest point is certain to be picked.
    if (best[0].j >= 0 && best[0].d < 3600.0f) r = 1.0f;
    int inside = 0;
    if (best[0].j >= 0) {
        int count = 0;
        const BotKnowEntry* f = list_of(c, BV_FIND_FRIEND_ALL, &count);
        // Counts how far friends outnumber known living enemies in the nearest point's area: each
        // friend adds one and each enemy takes one away.
        for (int i = 0; i < count; ++i) inside += bot_cp_in_area(best[0].j, f[i].position) ? 1 : 0;
        const BotKnowEntry* e = list_of(c, BV_FIND_ENEMY_ALL, &count);
        for (int i = 0; i < count; ++i)
            if (e[i].value != 0 && e[i].value2 > 0 && bot_cp_in_area(best[0].j, e[i].position)) --inside;
    }
    (void)td;
    const Cand* pick = best[0].j >= 0 ? &best[0] : nullptr;
    if (inside >= 2) {
        // A lead of two or more means the nearest point has help enough, so some bots go
        // elsewhere: a draw below 0.1 takes the third and below 0.3 the second. With two
        // candidates a draw of 0.05 falls through to the second.
        if (r < 0.1f && best[2].j >= 0) pick = &best[2];
        else if (r < 0.3f && best[1].j >= 0) pick = &best[1];
    }
    if (pick) {
        copy3(c.dest_pos, pick->p);
        c.dest_id = pick->j;
        c.flags |= BCTX_DEST;
    }
    return dest_flag(c);
}

// With an attack target, takes the free point that faces it best; without one, a free point at
// random. If none fits, the earlier destination is kept.
bool choose_snipe(BotActionContext& c) {
    int count = 0;
    const BotKnowEntry* list = list_of(c, BV_SNIPEPOINT, &count);
    if (!count) return dest_flag(c);
    const BotSelfState& s = self_of(c);
    int pick = -1;
    if (c.flags & BCTX_TARGET) {
        float best = -1.0f;
        for (int i = 0; i < count; ++i) {
            const BotKnowEntry& e = list[i];
            if (e.busy) continue;
            // Skips a point that coincides with the target itself, where there would be no
            // direction to measure.
            if (std::fabs(e.position[0] - c.target_pos[0]) < 1e-5f && std::fabs(e.position[1] - c.target_pos[1]) < 1e-5f &&
                std::fabs(e.position[2] - c.target_pos[2]) < 1e-5f)
                continue;
            // Skips points within 2 m of the bot, so it moves on instead of choosing the place
            // where it already stands.
            if (d2(e.position, s.position) <= 4.0f) continue;
            float x = c.target_pos[0] - e.position[0], z = c.target_pos[2] - e.position[2];
            norm_xz(x, z);
            // The cosine between the point's facing and the flat direction to the target, for a
            // facing of unit length. A facing of (1, 0) with the target 3 m along x and 4 m along
            // z scores 0.6; straight at it would be 1.
            const float score = e.facing[0] * x + e.facing[2] * z;
            if (score > best) best = score, pick = i;
        }
    } else {
        int free_idx[64], n = 0;
        for (int i = 0; i < count; ++i)
            if (!list[i].busy) free_idx[n++] = i;
        if (n) pick = free_idx[rand_pick(n)];
    }
    if (pick < 0) return dest_flag(c);
    copy3(c.dest_pos, list[pick].position);
    c.dest_id = list[pick].id;
    c.flags |= BCTX_DEST;
    return true;
}

bool choose_from_list(BotActionContext& c, int var, bool lowest_value) {
    int count = 0;
    const BotKnowEntry* list = list_of(c, var, &count);
    if (!count) return dest_flag(c);
    int pick = 0;
    if (lowest_value) {
        const BotSelfState& s = self_of(c);
        for (int i = 1; i < count; ++i) {
            const float a = list[i].value, b = list[pick].value;
            // The lowest value wins and distance settles ties: with value 3 at 10 m, 1 at 50 m and
            // 1 at 20 m, the last is picked.
            if (a < b || (a == b && d2(list[i].position, s.position) < d2(list[pick].position, s.position))) pick = i;
        }
    } else {
        pick = rand_pick(count);
    }
    copy3(c.dest_pos, list[pick].position);
    c.dest_id = list[pick].id;
    c.flags |= BCTX_DEST;
    return true;
}

// Looks for a cell hidden from the known living enemies and, if there is none, for the one
// farthest from them. It needs the bot to stand on a navigation cell; without one it returns at
// once and leaves the destination as it was.
bool choose_runaway(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    int32_t cell = -1;
    if (!c.navi || c.navi->cell_count <= 0 || !c.navi->locate(s.position, 0, &cell) || cell < 0) return false;
    float threats[24][3];
    int n = 0, count = 0;
    const BotKnowEntry* list = list_of(c, BV_FIND_ENEMY_ALL, &count);
    // The bone's place is written into the next free row, but `n` moves on only when that
    // succeeded, so a failed lookup is overwritten by the next enemy.
    for (int i = 0; i < count && n < 24; ++i)
        if (list[i].value != 0 && list[i].value2 > 0 && player_bone(list[i].player, 0, threats[n])) ++n;
    int32_t safe = c.navi->find_safe_cell(cell, 40.0f, threats, n);
    // Getting the bot's own cell back while there are threats is the sign that the search found
    // nothing better. Without threats the own cell is a proper answer and is kept.
    if (safe == cell && n > 0) {
        // No cover found (cells without cover data): the cell of the searched ones farthest
        // from the nearest threat.
        float best = -1.0f;
        // Reads the list left in c.navi by find_safe_cell just above, so no other search on it may
        // come between the two.
        for (int w = 0; w < c.navi->work_count && w < NAVI_WORK_LIST; ++w) {
            float centre[3];
            if (!cell_centre(c, c.navi->work[w], centre)) continue;
            // Each cell is judged by its nearest threat, and the largest such distance wins. A
            // cell with threats at 100 and 900 (squared) loses to one with both at 400.
            float nearest = BOT_FLT_MAX;
            for (int t = 0; t < n; ++t) nearest = std::min(nearest, d2xz(centre, threats[t]));
            if (nearest > best) best = nearest, safe = c.navi->work[w];
        }
    }
    float p[3];
    if (safe < 0 || !cell_centre(c, safe, p)) {
        c.flags &= ~BCTX_DEST;
        return false;
    }
    c.dest_id = safe;
    copy3(c.dest_pos, p);
    c.flags |= BCTX_DEST;
    return true;
}

// Sets dest_pos, dest_id and BCTX_DEST for a kind. Some kinds use more than distance; the rest go
// through find_into_dest. A true result can also come from a destination set earlier, as several
// branches leave it in place when they find nothing.
bool choose_destination(int k, BotActionContext& c) {
    switch (k) {
    case 1: case 10: {
        const int var = k == 1 ? BV_FIND_FRIEND : BV_FIND_ENEMY;
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, var));
        float p[3];
        if (e && (k == 1 || var_value(c, var)) && player_position(e->player, p)) {
            copy3(c.dest_pos, p);
            c.dest_id = e->player;
            c.flags |= BCTX_DEST;
        } else {
            c.flags &= ~BCTX_DEST;
        }
        return dest_flag(c);
    }
    case 3: return choose_escort(c);
    case 5: {
        float p[3];
        const int t = team_of(c);
        if (core_position(t, p)) {
            copy3(c.dest_pos, p);
            c.dest_id = t;
            c.flags |= BCTX_DEST;
        } else {
            c.flags &= ~BCTX_DEST;
        }
        return dest_flag(c);
    }
    case 13: return choose_enemy_cp(c);
    case 19: return choose_snipe(c);
    case 20: return choose_from_list(c, BV_HIDEPOINT, false);
    case 21: return choose_from_list(c, BV_INSPECTPOINT, true);
    case 29: {
        // Onto the bodies below the enemy object, where the robot can stand.
        const bool found = find_into_dest(k, c);
        if (found) bot_world_lower_onto_bodies(c.dest_id, c.dest_pos);
        return found;
    }
    case 35: {
        int j = -1;
        // Accepts all the kinds of request that name a point, both those that end on its capture
        // and those that hold it, so the two ranges are wider than in choose_enemy_cp.
        if (request_point(c, 48, 67, 93, 112, &j)) {
            go_point(c, j);
            return true;
        }
        const int team = team_of(c);
        if (coop() && !team_coop_flag(team)) {
            c.dest_id = bot_coop_target_point(c.player);
            c.flags |= BCTX_DEST;
            return true;
        }
        return find_into_dest(k, c);
    }
    case 36: return choose_runaway(c);
    case 38:
        front_point(c.dest_pos);
        c.dest_id = 0;
        c.flags |= BCTX_DEST;
        return true;
    case 40: case 42: {
        const int var = k == 40 ? BV_FIND_EMITTER_PLAYER : BV_FIND_EMITTER_CRYSTAL;
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, var));
        if (e && (k == 40 || var_value(c, var))) {
            copy3(c.dest_pos, e->position);
            c.dest_id = k == 40 ? e->player : e->id;
            c.flags |= BCTX_DEST;
        } else {
            c.flags &= ~BCTX_DEST;
        }
        return dest_flag(c);
    }
    case 4: case 6: case 7: case 8: case 9: case 14: case 15: case 16: case 17: case 18: case 24: case 25:
    case 26: case 27: case 28: case 30: case 31: case 32: case 33: case 34: case 37: case 39: case 41: case 43:
    case 44:
        return find_into_dest(k, c);
    default: return dest_flag(c);   // 0, 2, 11, 12, 22, 23: no choice
    }
}

// Sets target_pos, target_id and BCTX_TARGET for a kind. Nothing here clears the flag, so a caller
// that wants a fresh target must drop the old one first, as bot_repair_friend does.
bool choose_attack(int k, BotActionContext& c) {
    switch (k) {
    case 2: case 10: {
        const int var = k == 2 ? BV_FIND_FRIEND_EXHAUST : BV_FIND_ENEMY;
        const auto* e = static_cast<const BotKnowEntry*>(var_entry(c, var));
        float p[3];
        // Aims at bone 2, where choose_destination uses the player's position for the same enemy.
        if (e && (k == 2 || var_value(c, var)) && player_bone(e->player, 2, p)) {
            c.target_id = e->player;
            copy3(c.target_pos, p);
            c.flags |= BCTX_TARGET;
        }
        return c.flags & BCTX_TARGET;
    }
    case 26: {
        int count = 0;
        const BotKnowEntry* list = list_of(c, BV_FIND_DANGER_ITEM_ALL, &count);
        const BotSelfState& s = self_of(c);
        int best = -1, best_rank = 3;
        float best_d = BOT_FLT_MAX;
        for (int i = 0; i < count; ++i) {
            if (list[i].type != 2) continue;
            // The `sub` value comes before distance: 2 ranks first, 1 second and the rest last. An
            // entry with sub 2 at 80 m beats one with sub 1 at 5 m; distance decides only within a
            // rank. Starting at rank 3 lets the first entry of type 2 in.
            const int rank = list[i].sub == 2 ? 0 : list[i].sub == 1 ? 1 : 2;
            const float d = d2(list[i].position, s.position);
            if (rank < best_rank || (rank == best_rank && d < best_d)) best = i, best_rank = rank, best_d = d;
        }
        if (best >= 0) {
            c.target_id = list[best].id;
            copy3(c.target_pos, list[best].position);
            c.flags |= BCTX_TARGET;
        }
        return c.flags & BCTX_TARGET;
    }
    case 13: case 14: case 25: case 27: case 28: case 29: case 30: case 38: case 40: case 41: case 42: case 43:
        return find_into_target(k, c);
    default: return c.flags & BCTX_TARGET;
    }
}

}  // namespace

// ---- the eight operations ----

bool bot_target_find_nearest(int kind, BotActionContext& c, const float from[3], float out[3], int32_t* id) {
    if (!bot_target_kind_ok(kind)) {
        refuse_kind("find-nearest", kind);
        return false;
    }
    // A null `from` or `out` gives false without a search, while `id` may be null, as
    // Nearest::give checks it.
    return from && out && find_nearest(kind, c, from, out, id);
}
bool bot_target_position(int kind, BotActionContext& c, int32_t id, float out[3]) {
    if (!bot_target_kind_ok(kind)) {
        refuse_kind("position", kind);
        return false;
    }
    float p[3];
    // Works in a local array so that `out` changes only on success. One test on the sum covers all
    // three parts, since an infinity or a NaN in any of them makes the sum non-finite.
    if (!position_of(kind, c, id, p) || !std::isfinite(p[0] + p[1] + p[2])) return false;
    copy3(out, p);
    return true;
}
bool bot_target_is_enemy(int kind, int32_t id, int player) {
    if (!bot_target_kind_ok(kind)) return false;
    return team_rule(kind, id, player, true);
}
bool bot_target_is_friend(int kind, int32_t id, int player) {
    if (!bot_target_kind_ok(kind)) return false;
    return team_rule(kind, id, player, false);
}
bool bot_target_choose_destination(int kind, BotActionContext& c) {
    if (!bot_target_kind_ok(kind)) {
        refuse_kind("destination choice", kind);
        // A refused kind changes nothing, so the answer is whether an earlier destination still
        // stands.
        return c.flags & BCTX_DEST;
    }
    return choose_destination(kind, c);
}
bool bot_target_choose_attack(int kind, BotActionContext& c) {
    if (!bot_target_kind_ok(kind)) {
        refuse_kind("attack choice", kind);
        return c.flags & BCTX_TARGET;
    }
    return choose_attack(kind, c);
}
bool bot_target_is_valid(int kind, BotActionContext& c, int32_t id) {
    if (!bot_target_kind_ok(kind)) return false;
    return valid_of(kind, c, id);
}
// An unknown kind reads 0, the same as a target that is gone.
float bot_target_vital(int kind, int32_t id) { return bot_target_kind_ok(kind) ? vital_of(kind, id) : 0.0f; }

// ---- control-point geometry ----

float bot_cp_area_nearest_point(const float from[3], float out[3], int point) {
    // Piece 0 is the point's own circle; sub-objects join when the control points report them.
    float p[3];
    // The radius test is negated so that a radius that is not a number is refused along with zero
    // and negative ones.
    if (!cp_position(point, p) || !(bot_cp_radius(point) > 0.0f)) return BOT_FLT_MAX;
    // `out` may be null for callers that want the distance alone, as bot_cp_piece_covers_cell
    // does.
    if (out) copy3(out, p);
    // This is the squared distance to the circle's centre, not to its edge, so a place inside the
    // area still gives more than 0.
    return d2(from, p);
}
float bot_cp_piece_radius(int point, const float at[3]) {
    (void)at;
    float p[3];
    if (!cp_position(point, p)) return 0.0f;
    return fin(bot_cp_radius(point));
}
bool bot_cp_piece_covers_cell(int point, const float at[3]) {
    // The piece nearest to the place; only the point's own circle (piece 0) is reported.
    if (!at || bot_cp_area_nearest_point(at, nullptr, point) >= BOT_FLT_MAX) return false;
    return bot_cp_navi_point_find(point, 0).flags & CP_NAVI_COVERS_CELL;
}

// Tells on which side of the line a place lies in the ground plane: 1 or 2 for the sides and 0 on
// the line. With a at the origin and b at x = 10 the normal is (0, 1), so z = 3 gives 1 and z = -3
// gives 2.
int bot_line_side(BotLineRecord& line, const float p[3]) {
    // The normal is worked out once and kept in the record. Whoever moves `a` or `b` must clear
    // `valid`, or the old normal goes on being used.
    if (!line.valid) {
        float dx = line.b[0] - line.a[0], dz = line.b[2] - line.a[2];
        const float l = std::sqrt(dx * dx + dz * dz);
        // A line without length is not divided; its normal stays zero and each place then counts
        // as on the line.
        if (l >= 1e-5f) dx /= l, dz /= l;
        line.normal[0] = -dz, line.normal[1] = dx;
        line.valid = true;
    }
    const float v = line.normal[0] * (p[0] - line.a[0]) + line.normal[1] * (p[2] - line.a[2]);
    return v > 1e-5f ? 1 : v < -1e-5f ? 2 : 0;
}

// ---- inspection points ----

void bot_inspect_points_set(const BotInspectPoint* points, int count) {
    // Replaces the whole list, so a null `points` or a count of 0 empties it.
    g_inspect.clear();
    for (int i = 0; points && i < count && i < BOT_POINTS_MAX; ++i) g_inspect.push_back(points[i]);
}
int bot_inspect_point_count() { return int(g_inspect.size()); }
// The pointer leads into g_inspect and is good only until the list is next set or built.
const BotInspectPoint* bot_inspect_point(int i) {
    return i >= 0 && i < int(g_inspect.size()) ? &g_inspect[size_t(i)] : nullptr;
}

// Builds the list from the accepted control points, then adds up to ten field objects, the ones
// farthest from those points first and none within 20 m of another. Battle kinds that fail the
// test end with an empty list.
void bot_inspect_points_build() {
    g_inspect.clear();
    const int bk = battle_kind();
    if (!is_aether_battle_kind(bk)) return;
    std::vector<int> accepted;
    for (int j = 0; j < cp_count(); ++j) {
        BotInspectPoint p;
        if (!bot_cp_accepts(j) || !cp_position(j, p.position)) continue;
        accepted.push_back(j);
        p.radius = 20.0f;
        p.source = j;
        // The mark by which bot_inspect_points_refresh knows that `source` is a control point's
        // index; for field objects it is an object id.
        p.control_point = true;
        g_inspect.push_back(p);
    }
    // The field objects, each with its squared distance to the nearest accepted point.
    std::vector<BotFieldObject> objects(4096);
    const int n = bot_field_objects_first_list(objects.data(), int(objects.size()));
    std::vector<std::pair<float, int>> candidates;
    for (int i = 0; i < n; ++i) {
        // Raised in place by 2 m, so the distances below and the stored position both use the
        // raised point.
        objects[size_t(i)].position[1] += 2.0f;
        // Without an accepted point each object keeps BOT_FLT_MAX. All then tie, and the stable
        // sort leaves them in the order of the list.
        float nearest = BOT_FLT_MAX;
        for (int j : accepted) {
            float q[3];
            if (cp_position(j, q)) nearest = std::min(nearest, botc::dist2(q, objects[size_t(i)].position));
        }
        candidates.emplace_back(nearest, i);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> kept;
    for (const auto& [d2, i] : candidates) {
        if (kept.size() >= 10) break;
        bool near_kept = false;
        // 400 is 20 m squared. As the farthest come first, an object 15 m from one already kept
        // (225) is dropped in favour of that one, and the next in the order gets its chance.
        for (int k : kept) near_kept = near_kept || botc::dist2(objects[size_t(k)].position, objects[size_t(i)].position) < 400.0f;
        if (!near_kept) kept.push_back(i);
    }
    for (int i : kept) {
        if (int(g_inspect.size()) >= BOT_POINTS_MAX) break;
        BotInspectPoint p;
        copy3(p.position, objects[size_t(i)].position);
        p.radius = 5.0f;
        p.sight = 40.0f;
        p.source = objects[size_t(i)].id;
        g_inspect.push_back(p);
    }
}

void bot_inspect_points_refresh() {
    // Only control-point entries are brought up to date; field objects keep the place they had
    // when the list was built.
    for (BotInspectPoint& p : g_inspect)
        if (p.control_point) cp_position(p.source, p.position);
}

// `bound` is both input and output, a squared distance: the caller sets the limit, and a nearer
// marker lowers it and sets `key`. If none is nearer, both stay as they were, so one call can
// carry on from another's result.
void bot_nearest_marker(const float point[3], int32_t* key, int team, float* bound) {
    if (!point || !key || !bound || botc::battle_kind() == kBattleKindSolo) return;
    const int n = bot_world_source_count(BOT_OBJ_MARKER);
    for (int i = 0; i < n && i < 4096; ++i) {
        const int32_t k = bot_world_source_key(BOT_OBJ_MARKER, i);
        BotObjectInfo o;
        // Only markers of the given team in state 1 are considered.
        if (!bot_world_object(BOT_OBJ_MARKER, k, &o) || o.team != team || o.state != 1) continue;
        const float d2 = botc::dist2(point, o.position);
        if (d2 < *bound) {
            *bound = d2;
            *key = k;
        }
    }
}

// Compares each usable gate with each control point the team owns and returns the point of the
// closest pair. The result is a control point's index, not a gate's, and is -1 when either side of
// the pairing is empty.
int bot_cp_nearest_gate(BotActionContext& c) {
    const int gates = bot_world_gate_key_count();
    const int team = self_of(c).team;
    int best = -1;
    float bd = BOT_FLT_MAX;
    for (int g = 0; g < gates && g < 1024; ++g) {
        BotObjectInfo o;
        if (!bot_world_object(BOT_OBJ_GATE, bot_world_gate_key(g), &o) || !(o.active || o.in_use)) continue;
        for (int j = 0; j < cp_count(); ++j) {
            float p[3];
            if (bot_cp_owner(j) != team || !bot_cp_position(j, p)) continue;
            const float d = botc::dist2(p, o.position);
            if (d < bd) bd = d, best = j;
        }
    }
    return best;
}

// Routes to whichever of the gate's cells gives the shortest route, counted in cells. dest_id and
// dest_pos must already describe the gate, as the cells are looked up from them. The result is
// left in c.route.
bool bot_gate_route(BotActionContext& c, int32_t start_cell) {
    if (!c.navi || start_cell < 0) return false;
    std::vector<int32_t> cells;
    c.navi->cells_at(c.dest_pos, cells);
    int32_t best = -1, last = -1;
    int best_count = 0;
    for (int32_t cell : cells) {
        BotNaviCellData copy;
        const BotNaviCellData* d = cell >= 0 && cell < c.navi->cell_count ? c.navi->cell_data(cell, &copy) : nullptr;
        // Cells at the gate's place whose centre lies outside the gate are ignored, since arriving
        // there would not be arriving in it.
        if (!d || (!bot_gate_contains(c.dest_id, d->centre))) continue;
        // Noted before the search is tried, so a last cell without a route also differs from
        // `best` and brings the repeat search below.
        last = cell;
        if (!c.navi->route(&c.route, start_cell, cell)) continue;
        // Routes of 12, 9 and 15 cells make the second the best while c.route holds the third,
        // which is why the second has to be searched again at the end.
        if (best < 0 || c.route.count() < best_count) best = cell, best_count = c.route.count();
    }
    if (best < 0) return false;
    // The route record holds the last one tried; the best is searched again when it differs.
    if (best != last || c.route.count() != best_count) return c.navi->route(&c.route, start_cell, best);
    return true;
}

// Of the cells stacked at a place, gives the highest one whose centre is below the point, or -1.
int32_t bot_cell_below(BotActionContext& c, const float point[3]) {
    if (!c.navi) return -1;
    std::vector<int32_t> cells;
    c.navi->cells_at(point, cells);
    int32_t best = -1;
    float dh = BOT_FLT_MAX;
    for (int32_t cell : cells) {
        BotNaviCellData copy;
        const BotNaviCellData* d = cell >= 0 && cell < c.navi->cell_count ? c.navi->cell_data(cell, &copy) : nullptr;
        if (!d) continue;
        const float h = point[1] - d->centre[1];
        // Only centres strictly below count. For a point at height 10 and centres at 9.5, 4 and
        // 11, the gaps are 0.5, 6 and -1, so the first is taken; a centre at exactly 10 would be
        // passed over.
        if (h > 0.0f && h < dh) dh = h, best = cell;
    }
    return best;
}
