// Setting destinations and attack targets, the destination stack, waypoints, arrival, the
// arrival timer, moved targets and the steering geometry.
#include "base/log.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/navi/navi_set.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"

using namespace bbh;

namespace {

bool has_navi(const BotActionContext& c) { return c.navi && c.navi->cell_count > 0; }

// Returns -1 when there is no mesh or no usable cell. With a mask the result is only a preference:
// the call repeats itself once with mask 0 when the located cell lacks the mask bits, so a caller
// cannot assume the returned cell carries them.
int32_t find_cell(BotActionContext& c, const float p[3], uint32_t mask = 0) {
    int32_t cell = -1;
    if (!has_navi(c)) return -1;
    // A point outside every cell takes the nearest candidate the locate offers.
    c.navi->locate(p, mask, &cell);
    if (mask != 0) {
        // No cell carrying the mask near the point: the locate answers cell 0 of any kind;
        // the point's own cell is taken instead.
        BotNaviCellData copy;
        const BotNaviCellData* d = cell >= 0 && cell < c.navi->cell_count ? c.navi->cell_data(cell, &copy) : nullptr;
        if (!d || !(d->flags & mask)) return find_cell(c, p, 0);
    }
    return cell >= 0 && cell < c.navi->cell_count ? cell : -1;
}

const BotNaviCellData* cell_of(BotActionContext& c, int32_t cell, BotNaviCellData* copy) {
    if (!has_navi(c) || cell < 0 || cell >= c.navi->cell_count) return nullptr;
    return c.navi->cell_data(cell, copy);
}

// Must run after c.waypoint is written, since the time allowed comes from the distance to it.
// Setting BCTX_ARRIVAL makes the next bot_check_arrival_timer call skip its countdown once, so a
// new waypoint keeps its full time for that call.
void arm_timer(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    const float dist = std::sqrt(d2(c.waypoint, s.position));
    c.arrival_timer = bot_arrival_frames(dist, bot_world_move_speed(c.player, 0));
    c.flags |= BCTX_ARRIVAL;
}

bool in_danger(BotActionContext& c) { return bot_in_danger_field(c); }

}  // namespace

// Frames needed at three quarters of the given speed, which leaves some slack for turns and
// detours. Distance 30 at speed 0.5 gives 30 / 0.375 = 80 frames.
int32_t bot_arrival_frames(float distance, float speed) {
    const float v = speed * 0.75f;
    // Written as a negated comparison so that a NaN speed also ends here; dividing by a zero speed
    // is avoided too.
    if (!(v > 1e-6f) || !std::isfinite(distance) || distance < 0) return 0;
    const float f = distance / v;
    // Converting a float beyond the int32_t range is undefined, so huge results are capped at
    // 2000000000 before the cast.
    return f >= 2.0e9f ? 2000000000 : int32_t(f);
}

// ---- setting ----

bool bot_goes_for_downed_boss(const BotActionContext& c) {
    const BotTeamBlock* tb = bot_team_block(team_of(c) == 1 ? 1 : 0);
    const BotWork* w = work_of(c);   // the tactic as the bot last chose it
    // Only the success of the boarding place lookup matters here; the position it fills in is
    // dropped.
    float at[3];
    return coop() && tb && tb->has_base && (w ? w->d.tactic : c.tactic) == 3 && !var_value(c, BV_STAY_AT_ENEMY_BASE) &&
           bot_coop_boss_boarding_place(at);
}

bool bot_resolve_destination(int kind, int32_t id, BotActionContext& c) {
    // The attack in a down goes for the boss (the front) rather than a control point.
    if ((kind == BTK_ENEMY_CP || kind == BTK_CP) && id == -1 && bot_goes_for_downed_boss(c)) kind = BTK_FRONT_POINT;
    c.dest_kind = kind;
    // An id of -1 means "choose one of this kind", and the chooser then sets the rest of the
    // destination. Any other id is looked up directly below.
    if (id == -1) return bot_target_choose_destination(kind, c);
    float p[3];
    if (bot_target_position(kind, c, id, p)) {
        copy3(c.dest_pos, p);
        c.flags |= BCTX_DEST;
    } else {
        // The kind and id are still stored after a failed lookup, so BCTX_DEST, not dest_id, tells
        // whether the destination is usable.
        c.flags &= ~BCTX_DEST;
    }
    c.dest_id = id;
    if (kind == BTK_STAGE_UNIT && (c.flags & BCTX_DEST)) {
        BotUnitInfo u;
        if (bot_world_unit(id, &u)) c.dest_yaw = u.yaw;
    }
    return c.flags & BCTX_DEST;
}

// Plans a route and picks the first waypoint, but only while BCTX_ROUTE is clear. With that flag
// set, the kind and id are ignored and the call just advances one waypoint, so callers that want a
// new plan drop the flag first. The result tells whether a destination remains.
bool bot_set_destination(int kind, BotActionContext& c, int32_t id) {
    if (!has_navi(c)) return false;
    if (!(c.flags & BCTX_ROUTE)) {
        const BotSelfState& s = self_of(c);
        // The start is raised by one unit for the cell lookup, while distances elsewhere use the
        // bot's plain position.
        const float start[3] = {s.position[0], s.position[1] + 1.0f, s.position[2]};
        if (kind >= 0) {
            if (!bot_target_kind_ok(kind)) {
                refuse_kind("destination", kind);
                return false;
            }
            bot_resolve_destination(kind, id, c);
        } else {
            // A negative kind means the caller has already filled in dest_kind, dest_id and
            // dest_pos; nothing is looked up and the id argument is unused.
            c.flags |= BCTX_DEST;
        }
        if (!(c.flags & BCTX_DEST)) return false;
        const int32_t start_cell = find_cell(c, start);
        int32_t target = -1;
        const int k = c.dest_kind;
        // A gate that supplies its own route skips the cell search below; when it does not, the
        // gate is handled like an ordinary position in the last branch.
        if (k == BTK_GATE && bot_gate_route(c, start_cell)) {
            c.flags |= BCTX_ROUTE;
            c.route_index = 0;
            return bot_next_waypoint(c);
        }
        if (k == BTK_NAVI_CELL && c.dest_id >= 0) {
            target = c.dest_id;
        } else if (k == BTK_EMITTER_CRYSTAL) {
            // The cell under the crystal is preferred, with the ordinary lookup as the fallback
            // when none is found below.
            target = bot_cell_below(c, c.dest_pos);
            if (target < 0) target = find_cell(c, c.dest_pos);
        } else if (k == BTK_FRIEND_CP || k == BTK_ENEMY_CP || k == BTK_CP) {
            if (bot_cp_piece_covers_cell(c.dest_id, s.position)) {
                // The piece nearest to the bot covers its cell: any cell inside the point's area.
                target = find_cell(c, c.dest_pos, NAVI_CELL_IN_CP_AREA);
            } else {
                float p[3];
                // Heading for the nearest place of the area instead of its centre shortens the
                // way; dest_pos itself is replaced, so later distance checks measure to that
                // place.
                if (bot_cp_area_nearest_point(s.position, p, c.dest_id) < BOT_FLT_MAX) copy3(c.dest_pos, p);
                target = find_cell(c, c.dest_pos);
            }
        } else if (k == BTK_DETECTOR) {
            int32_t cell = -1;
            if (!c.navi->locate(c.dest_pos, 0, &cell) || cell < 0) {
                bot_detector_mark_unreachable(c.dest_id);   // listed once: the list keeps no repeats
                return false;
            }
            target = cell;
        } else {
            target = find_cell(c, c.dest_pos);
        }
        // Moves the goal up to five cells along the links that the cell flags name. The tests run
        // in order, so flags 0x05 take link 0 although 0x11 matches as well, and 0x10 takes link
        // 1. The walk stops early at a cell with no such flag, no neighbour on that link, or a
        // link to itself.
        if (k == BTK_FRONT_POINT && target >= 0 && c.navi->set) {
            const BotNaviSet* set = c.navi->set;
            for (int step = 0; step < 5 && target < set->cell_count; ++step) {
                const uint32_t f = set->cells[size_t(target)].flags;
                const int link = f & 0x0c ? 0 : f & 0x11 ? 1 : f & 0x22 ? 2 : -1;
                if (link < 0 || size_t(target) >= set->links.size()) break;
                const auto& nb = set->links[size_t(target)].neighbours;
                if (size_t(link) >= nb.size() || nb[size_t(link)] < 0 || nb[size_t(link)] == target) break;
                target = nb[size_t(link)];
            }
        }
        // A destination on another platform: the route leads to the cell the path search
        // names first (the route step takes the bot across).
        if (c.route_state == 0 && target >= 0 && start_cell >= 0 && bot_route_request(target, c, start_cell))
            target = c.route_cell;
        // Without a start or goal cell no route is built and no waypoint is chosen; the
        // destination flag alone is reported.
        if (target < 0 || start_cell < 0) return c.flags & BCTX_DEST;
        // An empty route makes bot_next_waypoint head straight for dest_pos, so this side moves
        // without the mesh.
        if (coop() && boss_side(c)) {
            c.route.cells.clear();
        } else if (!c.navi->route(&c.route, start_cell, target)) {
            // BCTX_ROUTE is not set here, so the search is not recorded as a finished plan.
            return bot_next_waypoint(c);
        }
        c.flags |= BCTX_ROUTE;
        c.route_index = 0;
    }
    return bot_next_waypoint(c);
}

// Only the flags and route_state are reset. The kind, id, position and route cells keep their old
// values and must not be read as current while BCTX_DEST is clear.
void bot_clear_destination(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return;
    c.route_state = 0;
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
}

// Plans again to the same destination from where the bot stands now. If the position can no longer
// be looked up, the last known dest_pos is used.
bool bot_reset_destination(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return false;
    float p[3];
    if (bot_target_position(c.dest_kind, c, c.dest_id, p)) copy3(c.dest_pos, p);
    // BCTX_ROUTE has to go before the call below, or bot_set_destination would skip planning;
    // route_state 0 lets it ask for a platform route again.
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST);
    c.route_state = 0;
    return bot_set_destination(-1, c, -1);
}

// Copies the attack target into the destination fields, then passes kind -1 so that they are used
// as they stand. When the lookup fails, dest_pos keeps its earlier value.
bool bot_destination_to_attack_target(BotActionContext& c) {
    float p[3];
    if (bot_target_position(c.target_kind, c, c.target_id, p)) copy3(c.dest_pos, p);
    if (c.target_kind == 29 || c.target_kind == 30) bot_world_lower_onto_bodies(c.target_id, c.dest_pos);
    c.dest_kind = c.target_kind;
    c.dest_id = c.target_id;
    return bot_set_destination(-1, c, -1);
}

// Keeps the kinds for which a nearest candidate exists and draws one of them evenly. The candidate
// found here only proves that the kind is available; the id -1 passed on leaves the actual choice
// to the resolver. The old destination is dropped even when nothing qualifies.
bool bot_destination_random(BotActionContext& c) {
    static const int kKinds[3] = {BTK_FRIEND, BTK_ENEMY_CP, BTK_FRIEND_CP};
    int ok[3], n = 0;
    for (int k : kKinds) {
        float p[3];
        int32_t id = -1;
        if (bot_target_find_nearest(k, c, self_of(c).position, p, &id)) ok[n++] = k;
    }
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST);
    c.route_state = 0;
    if (!n) return false;
    return bot_set_destination(ok[rand_pick(n)], c, -1);
}

bool bot_set_attack_target(int kind, BotActionContext& c, int32_t id) {
    if (!bot_target_kind_ok(kind)) {
        refuse_kind("attack target", kind);
        // A refused kind leaves the present target untouched, so the result tells whether an older
        // target still stands.
        return c.flags & BCTX_TARGET;
    }
    c.target_kind = kind;
    if (id == -1) return bot_target_choose_attack(kind, c);
    float p[3];
    const bool ok = bot_target_position(kind, c, id, p);
    if (ok) {
        copy3(c.target_pos, p);
        c.flags |= BCTX_TARGET;
    } else {
        // As with destinations, the kind and id are stored even when the lookup fails; BCTX_TARGET
        // decides whether they count.
        c.flags &= ~BCTX_TARGET;
    }
    c.target_id = id;
    return ok;
}

bool bot_attack_player(BotActionContext& c, int player) {
    float p[3] = {};
    player_position(player, p);
    copy3(c.target_pos, p);
    c.target_id = player;
    c.flags |= BCTX_TARGET;
    c.target_kind = player_team(player) == team_of(c) ? BTK_FRIEND : BTK_ENEMY;
    return true;
}

// Slots run from 1 to 5 and the count is also the index of the top entry, so slot 0 stays unused:
// the first push writes slot 1. A push onto a full stack is dropped without notice.
void bot_dest_push(BotActionContext& c, int kind, int32_t id) {
    if (c.dest_stack_count < 0) c.dest_stack_count = 0;
    if (c.dest_stack_count >= 5) return;
    ++c.dest_stack_count;
    c.dest_stack[c.dest_stack_count][0] = kind;
    c.dest_stack[c.dest_stack_count][1] = id;
}
// Returns the count from before the pop, so 0 means the stack was empty and neither output was
// written. With two entries it hands out slot 2, leaves a count of 1 and returns 2.
int bot_dest_pop(BotActionContext& c, int* kind, int32_t* id) {
    const int n = c.dest_stack_count;
    if (n <= 0 || n > 5) return n > 0 ? n : 0;
    if (kind) *kind = c.dest_stack[n][0];
    if (id) *id = c.dest_stack[n][1];
    c.dest_stack_count = n - 1;
    return n;
}
// The current destination counts as well as the stacked ones, and it is compared without looking
// at BCTX_DEST.
bool bot_dest_contains(const BotActionContext& c, int32_t id, int kind) {
    if (c.dest_kind == kind && c.dest_id == id) return true;
    for (int i = 1; i <= c.dest_stack_count && i <= 5; ++i)
        if (c.dest_stack[i][0] == kind && c.dest_stack[i][1] == id) return true;
    return false;
}

int bot_random_cp(uint32_t team_mask, int exclude) {
    int cand[BOT_MAX_POINTS], n = 0;
    for (int j = 0; j < cp_count(); ++j) {
        if (j == exclude) continue;
        const int t = cp_team(j);
        // Mask bits: 1 for points of team 0, 2 for team 1, 4 for points of neither. A mask of 5
        // therefore draws from team 0 and unowned points, and 7 from all of them. An exclude of -1
        // rules out none.
        const uint32_t cls = t == 0 ? 1u : t == 1 ? 2u : 4u;
        if ((team_mask & cls) && bot_cp_accepts(j)) cand[n++] = j;
    }
    return n ? cand[rand_pick(n)] : -1;
}

int bot_nearest_own_cp(float* dist2, BotActionContext& c, const float point[3]) {
    int best = -1;
    float bd = BOT_FLT_MAX;
    for (int j = 0; j < cp_count(); ++j) {
        float p[3];
        if (cp_team(j) != team_of(c) || !cp_position(j, p)) continue;
        const float d = d2(p, point);
        // The strict comparison keeps the lowest index on a tie. With no own point, the result is
        // -1 and dist2 receives BOT_FLT_MAX.
        if (d < bd) bd = d, best = j;
    }
    if (dist2) *dist2 = bd;
    return best;
}

bool bot_cp_on_player_team(int point, int player) {
    if (battle_kind() == kBattleKindSolo) return true;
    // The test for a non-negative team keeps an unowned point from matching a player whose team is
    // also negative.
    return cp_team(point) >= 0 && cp_team(point) == player_team(player);
}

// ---- waypoints ----

bool bot_next_waypoint(BotActionContext& c) {
    // Past the waypoint on the next platform the route is planned again from there.
    if (bot_route_rebuild(c)) return c.flags & BCTX_DEST;
    const BotSelfState& s = self_of(c);
    // Collects the lowest cell centre among the route entries from the old index through the new
    // one, including those the smoothing skips. It stays BOT_FLT_MAX when no cell is looked at.
    c.route_min_height = BOT_FLT_MAX;
    const int32_t count = c.route.count();
    if (c.route_index < 0) c.route_index = 0;
    if (has_navi(c) && c.route_index < count) {
        const int32_t from = c.route_index;
        int32_t next = c.navi->smooth(c.route, s.position, c.route_index, c.dest_pos);
        // The smoothed index is held between the present entry and count, so the route never runs
        // backwards. A value equal to count means that the remaining cells are skipped and the bot
        // heads for dest_pos.
        if (next < from) next = from;
        if (next > count) next = count;
        for (int32_t i = from; i <= next && i < count; ++i) {
            BotNaviCellData copy;
            if (const BotNaviCellData* d = cell_of(c, c.route.cells[size_t(i)], &copy))
                if (d->centre[1] < c.route_min_height) c.route_min_height = d->centre[1];
        }
        c.route_index = next;
    }
    if (c.route_index < count) {
        const int32_t cell = c.route.cells[size_t(c.route_index)];
        BotNaviCellData copy;
        const BotNaviCellData* d = cell_of(c, cell, &copy);
        if (d) {
            copy3(c.waypoint, d->centre);
            const bool circle = c.navi->set && c.navi->set->kind == NAVI_KIND_CIRCLE;
            // Only circle meshes supply a radius of their own, and only above 0.5; other cells
            // count as reached within 2 units.
            c.waypoint_radius = circle && d->second[0] > 0.5f ? d->second[0] : 2.0f;
        } else {
            copy3(c.waypoint, c.dest_pos);
            c.waypoint_radius = 2.0f;
        }
        arm_timer(c);
        // Takes away any weight that bot_check_arrival_timer put on this cell, now that the bot is
        // heading for it.
        if (has_navi(c)) c.navi->set_cell_weight(cell, 0.0f);
        // From here route_index names the entry after the current waypoint. bot_check_arrival
        // relies on this when it looks ahead for a lift.
        ++c.route_index;
        return c.flags & BCTX_DEST;
    }
    // In route_state 1 the end of the cells is not the end of the trip: the state moves to 2, and
    // the destination and waypoint stay as they are.
    if (c.route_index >= count && c.route_state == 1) {
        c.route_state = 2;
        return c.flags & BCTX_DEST;
    }
    // The last leg goes to the exact destination and pushes the index to count + 1. With three
    // cells, indices 0 to 2 give cells, 3 gives dest_pos, and the next call at 4 ends the trip
    // below. An empty route starts directly with this leg.
    if (c.route_index == count) {
        copy3(c.waypoint, c.dest_pos);
        ++c.route_index;
        c.waypoint_radius = bot_final_radius(c);
        arm_timer(c);
        return c.flags & BCTX_DEST;
    }
    c.flags &= ~(BCTX_ROUTE | BCTX_DEST);
    c.route_state = 0;
    return c.flags & BCTX_DEST;
}

// Gives the arrival radius of the last waypoint. Ranges are drawn at random, so bots sharing a
// destination do not all stop at the same distance.
float bot_final_radius(BotActionContext& c) {
    const BotSelfState& s = self_of(c);
    BotObjectInfo o;
    switch (c.dest_kind) {
    case 4: case 13: case 35: {
        float r = bot_cp_piece_radius(c.dest_id, s.position);
        if (r < 1.0f) r = 10.0f;
        float low = r * 0.5f;
        // Small areas use a narrow band near the edge instead of the outer half. A radius of 20
        // draws from 10 to 20, while a radius of 10 would give 5 and so draws from 9 to 10.
        if (low < 8.0f) low = r - 1.0f;
        float v = rand_between(low, r);
        if (bot_cp_piece_covers_cell(c.dest_id, s.position)) v = r;
        // Tested last so that danger overrides both the drawn value and the full radius.
        if (in_danger(c)) v = 4.0f;
        return v;
    }
    case 5: return 30.0f;
    case 7: case 32: return 2.0f;
    case 14: return coop() && boss_side(c) && team_coop_flag(s.team) ? 2.0f : 30.0f;
    case 19: case 20: return 1.0f;
    case 21: {
        const BotInspectPoint* p = bot_inspect_point(c.dest_id);
        return p ? p->radius : 4.0f;
    }
    case 23: case 24: return 1.5f;
    case 25: case 27: case 30: return 6.0f;
    case 26: return bot_target_is_enemy(26, c.dest_id, c.player) ? 60.0f : 10.0f;
    case 31: case 33: case 34: case 39: return 0.5f;
    case 40: case 42: return 5.0f;
    case 41: return 10.0f;
    case 43: case 44: {
        float S = 0.0f;
        if (c.dest_kind == 43) {
            if (bot_world_object(BOT_OBJ_GATE, c.dest_id, &o)) S = o.value;
        } else {
            BotDetector d;
            if (bot_detector(c.dest_id, &d)) S = d.radius;
        }
        float low = S * 0.5f;
        // The upper end stays at nine tenths of the size, inside the edge. Size 20 draws from 10
        // to 18; size 6 would start at 3, so it draws from 4.4 to 5.4.
        if (low < 4.0f) low = S * 0.9f - 1.0f;
        return rand_between(low, S * 0.9f);
    }
    default: return rand_between(4.0f, 8.0f);
    }
}

// True means there is nothing left to travel to, which includes having no destination at all. Some
// kinds have a direct test that can end the trip early; the others finish only when
// bot_next_waypoint runs out of legs.
bool bot_check_arrival(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return true;
    const BotSelfState& s = self_of(c);
    const float dist = std::sqrt(d2(s.position, c.dest_pos));
    bool arrived = false;
    switch (c.dest_kind) {
    case 4: case 13: case 35: {
        float r = bot_cp_piece_radius(c.dest_id, s.position);
        float low = r * 0.5f;
        if (low < 8.0f) low = r - 1.0f;
        if (bot_cp_piece_covers_cell(c.dest_id, s.position)) low = r;
        if (in_danger(c)) low = r = 4.0f;
        // The limit is drawn again on each call, so a bot between low and r may pass on a later
        // check without having moved. Being on the covering piece removes the spread, and danger
        // fixes both ends at 4.
        arrived = rand_between(low, r) > dist;
        break;
    }
    case 5: arrived = dist < 40.0f; break;
    case 14: arrived = (coop() && boss_side(c) && team_coop_flag(s.team)) || dist < 40.0f; break;
    case 7: case 16: arrived = s.machine_id >= 0 && s.machine_id == c.dest_id; break;
    case 23: arrived = s.state == 12 && s.lift_id == c.dest_id; break;
    case 24: arrived = s.state == 13 && s.catapult_id == c.dest_id; break;
    case 38:
        arrived = team_coop_flag(s.team) ? (s.status & (1u << 22)) != 0 : var_value(c, BV_STAY_AT_FRIEND_BASE) != 0;
        break;
    case 44: {
        BotDetector d;
        arrived = bot_detector(c.dest_id, &d) && d.radius > dist;
        break;
    }
    default: break;
    }
    if (arrived) {
        c.route_state = 0;
        c.flags &= ~(BCTX_ROUTE | BCTX_DEST | BCTX_STEER_DONE);
        return true;
    }
    // Height is ignored here, so a waypoint counts as reached when the bot is above or below it.
    if (d2xz(s.position, c.waypoint) >= c.waypoint_radius * c.waypoint_radius) return false;
    if (c.route_index >= 0 && c.route_index < c.route.count()) {
        // The next entry boards a lift: wait for it going up (marks A) or down (marks B).
        const int32_t cell = c.route.cells[size_t(c.route_index)];
        BotNaviCellData copy;
        const BotNaviCellData* d = cell_of(c, cell, &copy);
        const auto& run = bot_navi_lists().cells;
        const int32_t lift = cell >= 0 && size_t(cell) < run.size() ? run[size_t(cell)].lift_id : -1;
        // Bits 1 and 2 of the route flags hold the lift direction: flags 2 give mode 1 (up) and
        // flags 4 give mode 2 (down). Both the marker and the matching mode are needed before a
        // lift wait begins.
        const int mode = int((c.route.flags >> 1) & 3u);
        if (d && d->marker_a && mode == 1) c.lift_state = 1, c.lift_id = lift;
        else if (d && d->marker_b && mode == 2) c.lift_state = 4, c.lift_id = lift;
    }
    bot_next_waypoint(c);
    return !(c.flags & BCTX_DEST);
}

// False means the waypoint was not reached in time. A bot without a destination or busy with a
// lift passes at once. The first call after arming only clears BCTX_ARRIVAL; later calls subtract
// frame_inc. A timer armed with 0 frames fails on that first call.
bool bot_check_arrival_timer(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST) || c.lift_state != 0) return true;
    if (c.arrival_timer > 0 && !(c.flags & BCTX_ARRIVAL)) {
        c.arrival_timer -= int32_t(c.frame_inc);
        const BotSelfState& s = self_of(c);
        float v[3];
        sub3(v, c.waypoint, s.position);
        // Gives up early on a waypoint more than 7 units up and steeper than 60 degrees, whose
        // sine is 0.8660254. The height must be tested first because norm3 scales v in place. Ten
        // up and three across gives 0.96 and fails; eight up and eight across gives 0.71 and
        // passes.
        const bool high = v[1] > 7.0f && norm3(v) && v[1] > 0.8660254f;
        if (c.arrival_timer <= 0 || high) {
            if (has_navi(c) && c.route_index >= 0 && c.route_index < c.route.count())
                c.navi->set_cell_weight(c.route.cells[size_t(c.route_index)], 500.0f);
            c.arrival_timer = 0;
            return false;
        }
    }
    c.flags &= ~BCTX_ARRIVAL;
    return c.arrival_timer > 0;
}

// Compares axis by axis with a tolerance of 2 units. A destination that cannot be looked up is
// treated as lying at the origin, so it normally reads as moved.
bool bot_dest_moved(BotActionContext& c) {
    if (!(c.flags & BCTX_DEST)) return false;
    float p[3] = {0, 0, 0};
    if (!bot_target_position(c.dest_kind, c, c.dest_id, p)) p[0] = p[1] = p[2] = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i] - c.dest_pos[i]) > 2.0f) return true;
    return false;
}

// Unlike destinations, attack targets have no tolerance: any change on any axis counts.
bool bot_target_moved(BotActionContext& c) {
    if (!(c.flags & BCTX_TARGET)) return false;
    float p[3] = {0, 0, 0};
    if (!bot_target_position(c.target_kind, c, c.target_id, p)) p[0] = p[1] = p[2] = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p[i] - c.target_pos[i]) > 0.0f) return true;
    return false;
}

// ---- geometry ----

void bot_turn_vector(const float a[3], const float v[3], float out[3]) {
    // Turns v about z, then y, then x, with angles in radians. Rotations do not commute, so this
    // order must stay. Each step computes both new components before storing either, since both
    // need the old values.
    float x = v[0], y = v[1], z = v[2];
    float cs = std::cos(a[2]), sn = std::sin(a[2]);
    float nx = cs * x - sn * y, ny = sn * x + cs * y;
    x = nx, y = ny;
    cs = std::cos(a[1]), sn = std::sin(a[1]);
    nx = cs * x + sn * z;
    float nz = -sn * x + cs * z;
    x = nx, z = nz;
    cs = std::cos(a[0]), sn = std::sin(a[0]);
    ny = cs * y - sn * z;
    nz = sn * y + cs * z;
    out[0] = x, out[1] = ny, out[2] = nz;
}
void bot_facing(const float a[3], float out[3]) {
    // Zero angles face along negative z. A yaw of 90 degrees turns that to negative x, and a
    // positive pitch raises the view.
    static const float kFwd[3] = {0, 0, -1};
    const float s[3] = {fin(a[0]), fin(a[1]), fin(a[2])};
    bot_turn_vector(s, kFwd, out);
}

float bot_dest_dist2(const BotActionContext& c) {
    // The largest value makes any "closer than" test fail when there is no destination.
    if (!(c.flags & BCTX_DEST)) return BOT_FLT_MAX;
    return d2(self_of(c).position, c.dest_pos);
}

void bot_steer_geometry(BotActionContext& c) {
    // The results are kept until BCTX_STEER_DONE is cleared, so repeated calls do not recompute
    // them.
    if (!(c.flags & BCTX_DEST) || (c.flags & BCTX_STEER_DONE)) return;
    const BotSelfState& s = self_of(c);
    float fwd[3], v[3];
    bot_facing(s.body_rotation, fwd);
    sub3(v, c.waypoint, s.position);
    c.waypoint_dist = len3(v);
    // Practically on the waypoint there is no direction to steer by, so the forward direction
    // stands in and the bot reads as already facing it.
    if (std::fabs(v[0]) < 1e-5f && std::fabs(v[1]) < 1e-5f && std::fabs(v[2]) < 1e-5f) copy3(v, fwd);
    float vx = v[0], vz = v[2], fx = fwd[0], fz = fwd[2];
    norm_xz(vx, vz);
    norm_xz(fx, fz);
    c.steer_cos = clamp1(vx * fx + vz * fz);
    // The sign gives the side to turn to: facing negative z with the waypoint toward positive x
    // yields +1. Dead ahead and directly behind both give about 0, so steer_cos is needed to tell
    // them apart.
    c.steer_side = c.steer_cos < 1.0f ? fx * vz - fz * vx : 0.0f;
    const float h = std::sqrt(d2xz(c.waypoint, s.position));
    // Elevation of the waypoint minus the body pitch; positive means the bot has to look further
    // up.
    c.steer_pitch_err = fin(std::atan2(c.waypoint[1] - s.position[1], h) - s.body_rotation[0]);
    c.flags |= BCTX_STEER_DONE;
}

// The lift or catapult a player target hangs on or rides (state 12 or 13), from its
// player record; -1 for other kinds, other states or an unknown player.
namespace {
int32_t player_carrier(int kind, int32_t id, int state) {
    if ((kind != BTK_FRIEND && kind != BTK_HUMAN_FRIEND && kind != BTK_ENEMY) || id < 0 || id > 23) return -1;
    const PlayerWork* w = get_player_work(id);
    if (!w || w->state != state) return -1;
    return state == 12 ? w->lift_id : w->catapult_id;
}
}  // namespace

int32_t bot_player_hanging_lift(int kind, int32_t id) { return player_carrier(kind, id, 12); }
int32_t bot_player_riding_catapult(int kind, int32_t id) { return player_carrier(kind, id, 13); }

bool bot_destination_escape(BotActionContext& c) {
    int kind = 0;
    int32_t id = -1;
    if (!bot_escape_choice(c, &kind, &id)) return false;
    c.dest_kind = kind, c.dest_id = id;
    // Kind -1 keeps the fields just stored and plans toward c.dest_pos as it stands.
    return bot_set_destination(-1, c, -1);
}
