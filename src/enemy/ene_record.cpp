// Enemy records, the pending spawn list and the spawner.
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/mat.h"
#include "base/rand.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_director.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "netform/forms.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

// Step times are counted in frames, so seconds are multiplied by this: the 5 s request cooldown is
// 300 frames and the 30 s robot countdown 1800.
constexpr float kFps = 60.0f;

// A unit that was requested but has no record yet. `time` is the ene_now_ms clock at the request,
// and an id of ENEMY_ID_NONE marks an entry that was cleared and waits to be swept out.
struct Pending {
    EnemyId id;
    uint32_t time;
    int32_t cp;
};

// A list: records are handed out by pointer and only the removed ones go away.
std::unique_ptr<std::list<EneRecord>> g_records;
// A vector will do here because no pointer to an entry leaves this file.
std::unique_ptr<std::vector<Pending>> g_pending;
EneSpawnerState g_spawner;

// A robot is its bot player slot's robot: in play (1) once the slot's robot is active, destroyed
// (2) when the slot says so, gone (3) once the slot has left the battle after that.
int robot_present(const EneRecord& r) {
    // Before the unit has spawned the slot may still belong to someone else, so it is not even
    // looked at and the answer is 0.
    const PlayerWork* w = r.spawned || r.state >= 2 ? get_player_work(r.bot_player) : nullptr;
    const bool entered = w && (w->flags & pflag::ENTERED);
    if (r.state >= 2 && !entered) return 3;
    // A slot entered under another id means gone for a record in state 2. In state 3 it gives 0
    // instead, which holds the record until the slot is no longer entered.
    if (!entered || w->enemy_id != r.id) return r.state >= 2 && r.state < 3 ? 3 : 0;
    if (w->state == 3) return 2;
    return w->state == 5 || r.state >= 2 ? 1 : 0;
}

// Presence drives state_step: 0 not there yet, 1 in play, 2 destroyed, 3 gone. Without a spawned
// unit the record's own state tells "not yet" (below 2) from "gone" (2 and up).
int unit_present(const EneRecord& r) {
    if (r.category == 1 && r.spawned && zako_list()) {
        // A zako that died leaves the list by itself: its record must see it gone, or the
        // record (and the server's cost for it) would stay for the rest of the battle.
        const ZakoUnit* u = ene_find_zako(zako_list(), r.id);
        return u && u->state != 5 ? 1 : 3;
    }
    if (r.category == 0) return robot_present(r);
    return r.spawned ? 1 : (r.state >= 2 ? 3 : 0);
}

// A robot rides in its bot player slot: this cabinet's own is put under local enemy control,
// another cabinet's is spawned there by the player code.
void robot_spawn(const EneRecord& r, bool local) {
    if (local) player_take_enemy_control(r.bot_player, r.team, r.id);
    else player_spawn_enemy_robot(r.bot_player, r.team, r.id, r.count);
}

// A robot run here just gives its slot back. For a copy the player code is also told whether the
// end notice carried a non-zero value.
void robot_despawn(const EneRecord& r) {
    if (r.flags & ENE_RF_LOCAL) player_release_enemy_control(r.bot_player);
    else player_remove_enemy_robot(r.bot_player, r.id, r.end_value != 0);
}

bool unit_spawn(EneRecord& r, bool local) {
    // Zako units go into the zako list and robots into their player slots; a refused spawn
    // (a full list among others) is no unit.
    bool ok = true;
    if (r.category == 1 && zako_list()) ok = zako_spawn(zako_list(), r.id, r.team, local);
    else if (r.category == 0) robot_spawn(r, local);
    // unit_present goes by this flag, so it must stay false after a refused spawn.
    if (ok) r.spawned = true;
    return ok;
}

// A zako is not erased here: state 5 marks it as leaving, and unit_present already counts that as
// gone. Both callers set the record to state 3 afterwards, so with `spawned` cleared a zako reads
// as gone at once, while a robot is still judged by its slot.
void unit_despawn(EneRecord& r) {
    if (ZakoUnit* u = r.category == 1 ? ene_find_zako(zako_list(), r.id) : nullptr) u->state = 5;
    else if (r.category == 0) robot_despawn(r);
    r.spawned = false;
}

bool is_plain_robot(EnemyId id) { return ene_get_kind_category(id) == 0 && ene_member_is_ready(id); }

// Costs by member type: type 0 costs 3, type 1 costs 1, the rest nothing. One type 0 and four type
// 1 members make 7. An id without a member is free.
int member_cost(const EneGroupMember* m) {
    if (!m) return 0;
    return m->type == 0 ? 3 : (m->type == 1 ? 1 : 0);
}

// Rank for the retire ordering: other robots 1, zako 2, every other unit 0; then the id.
int rank_of(EnemyId id) {
    const int cat = ene_get_kind_category(id);
    if (cat == 1) return 2;
    if (cat == 0 && !is_plain_robot(id) && !ene_is_phase_marker(id)) return 1;
    return 0;
}

// The comparison is "not after": an id counts as before itself, so retire_rule's sum includes the
// unit's own cost.
bool sorted_before(EnemyId a, EnemyId b) {
    const int ra = rank_of(a), rb = rank_of(b);
    return ra != rb ? ra < rb : a <= b;
}

// Records past state 2 are on their way out and do not count. Pending requests do, or a second
// robot would be asked for while the first is still awaited.
bool plain_robot_alive_or_pending() {
    if (g_records)
        for (const EneRecord& r : *g_records)
            if ((r.flags & ENE_RF_LIVE) && r.state <= 2 && is_plain_robot(r.id)) return true;
    if (g_pending)
        for (const Pending& p : *g_pending)
            if (p.id != ENEMY_ID_NONE && is_plain_robot(p.id)) return true;
    return false;
}

const EneGroup* group_of(EnemyId id) { return ene_resolve_group(id, nullptr); }

// Live records and pending entries of an event's key.
int units_of_key(int key) {
    int n = 0;
    if (g_records)
        for (const EneRecord& r : *g_records) n += (r.flags & ENE_RF_LIVE) && enemy_id_event_key(r.id) == key;
    if (g_pending)
        for (const Pending& p : *g_pending) n += p.id != ENEMY_ID_NONE && enemy_id_event_key(p.id) == key;
    return n;
}

// A running boss event that has no units yet and is not announced (its group is due).
const EneEvent* fresh_boss_event() {
    // The event stops being fresh as soon as one of its units is pending or recorded, and
    // ene_effective_cost_limit then gives a boss phase no more budget.
    const auto* list = ene_event_list();
    if (!list) return nullptr;
    for (const EneEvent& e : *list)
        if (e.type == ENE_EV_BOSS && ene_event_is_running(e, ene_situation_now()) && !(e.flags & ENE_EVF_ANNOUNCED) &&
            ene_event_end_time(e) != 0 && units_of_key(e.key) == 0)
            return &e;
    return nullptr;
}

// Decides whether a unit run on this cabinet should leave play; state_step asks it for local
// records in state 2, so g_records exists here.
bool retire_rule(const EneRecord& r) {
    if (is_plain_robot(r.id)) {
        // One plain robot is enough, and the earlier serial stays: with serials 4 and 6 in play, 6
        // retires and 4 finds no earlier one.
        for (const EneRecord& o : *g_records)
            if (&o != &r && (o.flags & ENE_RF_LIVE) && o.state <= 2 && is_plain_robot(o.id) &&
                enemy_id_serial(o.id) <= enemy_id_serial(r.id) && o.id != r.id)
                return true;
        return false;
    }
    const EneEvent* ev = ene_find_event(enemy_id_event_key(r.id));
    // An event in request state 3 takes its units with it, whatever their group says.
    if (ev && ev->request_state == 3) return true;
    const EneGroup* g = group_of(r.id);
    if (!g) return false;
    const EneEvent* main = ene_get_main_event(false);
    const int main_type = main ? main->type : 0;
    // The group's event type says which phase the unit was made for; most of the cases compare
    // that with the main event now due.
    switch (g->event_type) {
    case 1: {
        // An opening-phase unit also goes once its control point belongs to the other team.
        if (main_type == ENE_EV_MAIN) return true;
        // No control point, or one without an owner, gives -1, and the unit stays.
        const int owner = r.control_point >= 0 ? ctpt_get_point_team(r.control_point) : -1;
        return owner >= 0 && owner != r.team;
    }
    case 3: return main_type == ENE_EV_APPEARANCE;
    case 4: return main_type == ENE_EV_APPEARANCE;
    case 2: {
        if (ene_is_phase_marker(r.id)) return false;
        // With fewer than two appearances running there is no budget to share, so nobody is
        // thinned out.
        const int n = ene_count_running_appearances(1);
        if (n < 2) return false;
        int before = 0;
        // Adds up the cost of the units at the same control point that rank no later than this
        // one. Low ranks are therefore kept and the zako, ranked last, go first. Plain robots are
        // left out of the sum.
        for (const EneRecord& o : *g_records) {
            if (!(o.flags & ENE_RF_LIVE) || o.control_point != r.control_point || is_plain_robot(o.id)) continue;
            if (sorted_before(o.id, r.id)) before += ene_unit_cost(o.id);
        }
        // Each running appearance gets an equal share, with 3 held back, and may exceed it by
        // half. With a limit of 27 and two appearances: (27 - 3) / 2 = 12, times 1.5 is 18, so a
        // unit whose running sum reaches 19 retires.
        const int limit = (ene_effective_cost_limit() - 3) / n;
        return before > int(float(limit) * 1.5f);
    }
    default: return false;
    }
}

// Moves a record along its states: 0 or 1 waiting, 2 in play, 3 leaving, 4 finished. Records of
// categories other than 0 and 1 are not moved here.
void state_step(EneRecord& r) {
    const int present = unit_present(r);
    const bool local = r.flags & ENE_RF_LOCAL;
    if (r.category == 0) {
        if (r.state <= 1) {
            if (present == 1) {
                r.state = 2;
                log_print(LOG_SEV_NOTICE, "enemy: robot 0x%08x (state %d) in play in place %d%s\n", unsigned(r.id),
                          ene_get_robot_state(r.id), int(r.bot_player), local ? ", run here" : "");
                // The game server holds the robot's place from this report to our retired
                // notice. Unreported, it dropped the request at its 10 s time-out and gave the
                // place to another robot while this one still stood in it.
                if (local) ene_send_notify_spawned(r.id, r.bot_player);
            }
        } else if (r.state == 2) {
            // A destroyed robot leaves unless it is a type 1 unit, which stays until its slot
            // reports it gone. The retire flag set here is acted on by live_actions in the next
            // step, as that runs before this.
            if ((local && retire_rule(r)) || (present == 2 && !ene_is_type1_unit(r.id)) || present == 3) {
                r.state = 3;
                if (local) r.flags |= ENE_RF_RETIRE_LOCAL;
            }
        } else if (r.state == 3 && present == 3) {
            // Being destroyed is not enough here: the record keeps its slot until the robot has
            // really left it.
            r.state = 4;
            if (local && !r.ended) {
                // As a zako's (below): the server's copy notice may still be on its way.
                r.flags = (r.flags & ~ENE_RF_LIVE) | ENE_RF_AWAIT_END;
                r.end_wait = 0;
            } else {
                // A copy, or a local unit whose end notice has already come, has nothing left to
                // wait for.
                r.flags |= ENE_RF_REMOVE;
            }
        }
    } else if (r.category == 1) {
        if (r.state <= 1) {
            // No report is sent here as for a robot: live_actions sent it when the zako was
            // spawned.
            if (present == 1) r.state = 2;
        } else if (r.state == 2) {
            if ((local && retire_rule(r)) || present >= 2) {
                r.state = 3;
                if (local) r.flags |= ENE_RF_RETIRE_LOCAL;
            }
        } else if (r.state == 3 && present >= 2) {
            r.state = 4;
            if (local && !r.ended) {
                // The server answers our spawned notice with a create-copy notice to every
                // cabinet, us too; it may still be on its way. Keep the id until the
                // server's end notice, which always follows that copy notice.
                r.flags = (r.flags & ~ENE_RF_LIVE) | ENE_RF_AWAIT_END;
                // The wait is counted from this moment, so the record gets the full
                // ENE_AWAIT_END_FRAMES.
                r.end_wait = 0;
            } else {
                r.flags |= ENE_RF_REMOVE;
            }
        }
    }
}

// Carries out what the notices and state_step left as flags, each cleared as it is handled.
// Terminate comes before the copy spawn, so a unit that is ended before its copy exists does not
// appear at all.
void live_actions(EneRecord& r) {
    if (r.flags & ENE_RF_RETIRE_LOCAL) {
        r.flags &= ~ENE_RF_RETIRE_LOCAL;
        // A unit taken out of play leaves no other trace in the log.
        if (r.category == 1) log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x retired here\n", unsigned(r.id));
        if (r.category == 0)
            log_print(LOG_SEV_NOTICE, "enemy: robot 0x%08x retired here, leaving place %d\n", unsigned(r.id), int(r.bot_player));
        // Despawning reads the local flag and the bot player slot, so it has to happen while the
        // record is intact.
        unit_despawn(r);
        ene_send_notify_retired(r.bot_player, r.id);
        r.state = 3;
    }
    if (r.flags & ENE_RF_SPAWN_LOCAL) {
        r.flags &= ~ENE_RF_SPAWN_LOCAL;
        // A zako is reported as soon as the list accepts it. A robot still has to enter its slot,
        // so its report is left to state_step.
        if (unit_spawn(r, true) && r.category == 1) ene_send_notify_spawned(r.id, ene_own_player());
        ene_mark_announced(r.id);
    }
    if (r.flags & ENE_RF_TERMINATE) {
        // If the copy flag is still set, the unit was not made yet (or its spawn was refused and
        // is being retried), so there is nothing to despawn.
        const bool never_spawned = r.flags & ENE_RF_SPAWN_COPY;
        r.flags &= ~(ENE_RF_TERMINATE | ENE_RF_SPAWN_COPY);
        // Tells state_step that the server's end notice is in, so the record is removed instead of
        // waiting for it.
        r.ended = true;
        if (never_spawned) {
            r.flags |= ENE_RF_REMOVE;
            if (r.category == 1)
                log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x ended before its copy was made\n", unsigned(r.id));
        } else {
            if (r.category == 1 && r.spawned) log_print(LOG_SEV_NOTICE, "enemy: zako 0x%08x ended\n", unsigned(r.id));
            unit_despawn(r);
        }
        // state_step follows in the same frame: an ended zako reads as gone there, goes to state 4
        // and is flagged for removal straight away.
        r.state = 3;
    }
    if (r.flags & ENE_RF_SPAWN_COPY) {
        r.flags &= ~ENE_RF_SPAWN_COPY;
        // A unit of the same id from an earlier wave that is still leaving the list refuses
        // the copy: try again next frame (its removal takes a frame; a terminate ends it).
        if (!unit_spawn(r, false) && r.category == 1 && ene_find_zako(zako_list(), r.id)) r.flags |= ENE_RF_SPAWN_COPY;
        else ene_mark_announced(r.id);
    }
}

// Lists up to `max` usable points in order of distance from the players' core, the core itself
// left out. From core 0 the walk goes up (1, 2, ...), from any other core it goes down. Points of
// spawn weight 0 are stepped over.
int walk_from_core(int* out, int max) {
    const int core = ene_players_core_point();
    if (core < 0 || core >= ENE_CONTROL_POINTS) return 0;
    const int step = core > 0 ? -1 : 1;
    int n = 0;
    for (int cp = core + step; cp >= 0 && cp < ENE_CONTROL_POINTS && n < max; cp += step)
        if (ene_cp_spawn_weight(cp) > 0) out[n++] = cp;
    return n;
}

// Draws a point that has not been used in the current round, at random by weight. Weights are
// capped at 2: unused points 0, 1 and 2 with weights 0, 1 and 3 give the entries 1, 2, 2, so point
// 2 comes up twice as often as point 1.
int least_recently_used_point() {
    int entries[2 * ENE_CONTROL_POINTS];
    for (int pass = 0; pass < 2; ++pass) {
        int n = 0;
        for (int cp = 0; cp < ENE_CONTROL_POINTS; ++cp) {
            if (g_spawner.used_points & (1u << cp)) continue;
            const int w = std::min(2, ene_cp_spawn_weight(cp));
            for (int k = 0; k < w; ++k) entries[n++] = cp;
        }
        if (n > 0) {
            const int cp = entries[game_rand() % n];
            g_spawner.used_points |= 1u << cp;
            return cp;
        }
        // Each usable point has had its turn: a new round begins and the second pass draws from
        // all of them. If that finds none either, no point has any weight and the result is -1.
        g_spawner.used_points = 0;
    }
    return -1;
}

int lowest_cost_point() {
    // Costs are capped at 30 below, so a start of 31 lets the first usable point win. Points at 30
    // or more count as equally full, and ties are settled by a random draw.
    int best = 31, cands[ENE_CONTROL_POINTS], n = 0;
    for (int cp = 0; cp < ENE_CONTROL_POINTS; ++cp) {
        if (ene_cp_spawn_weight(cp) <= 0) continue;
        const int c = std::min(30, ene_record_cost_at_point(cp));
        if (c < best) {
            best = c;
            n = 0;
        }
        if (c == best) cands[n++] = cp;
    }
    return n ? cands[game_rand() % n] : -1;
}

int boss_core() {
    // The boss code's own answer comes first; the boss record is the fallback, and without either
    // the result is -1.
    if (const int cp = ene_boss_core_point(); cp >= 0) return cp;
    const BossRecord* b = ene_boss();
    return b ? ene_boss_enemy_core(*b) : -1;
}

bool citadel_arrived() {
    const EneBossStatus& b = ene_status_block();
    return b.present && b.has_citadel && b.citadel_progress >= 1.0f;
}

// The form carries the spawner's current serial, so the serial must be advanced before the first
// form of a request goes out. The limit is clamped to what its signed byte can hold.
void send_request_form(NetForm_EneReq& f, int n, int limit) {
    f.num = int8_t(n);
    f.kind_ = 0;
    f.max_cost = int8_t(std::clamp(limit, 0, 127));
    f.count = uint8_t(g_spawner.serial);
    ene_send_now(f);
}

}  // namespace

// ---- records ----

void ene_records_create() {
    // Calling this again keeps the lists that are already there.
    if (!g_records) g_records = std::make_unique<std::list<EneRecord>>();
    if (!g_pending) g_pending = std::make_unique<std::vector<Pending>>();
}

// Every record pointer handed out before is dead after this. The queries then answer null or 0.
void ene_records_free() {
    g_records.reset();
    g_pending.reset();
}

bool ene_records_exist() { return g_records != nullptr; }

// Also finds records that merely wait for the server's end notice, so a caller that needs a unit
// in play must check ENE_RF_LIVE.
EneRecord* ene_find_record(EnemyId id) {
    if (!g_records || id == ENEMY_ID_NONE) return nullptr;
    for (EneRecord& r : *g_records)
        if (r.id == id) return &r;
    return nullptr;
}

bool ene_find_target(EneRecord** out, EnemyId id) {
    EneRecord* r = ene_find_record(id);
    // `out` is written on a miss too, with null.
    if (out) *out = r;
    return r != nullptr;
}

EneRecord* ene_record_create(EnemyId id) {
    if (!g_records || id == ENEMY_ID_NONE) return nullptr;
    if (EneRecord* r = ene_find_record(id)) return r;
    // The record carries the unit's cost from here on; leaving the pending entry would count it
    // twice. It is cleared even when the full list then refuses the record.
    ene_remove_pending(id);
    if (int(g_records->size()) >= ENE_RECORD_MAX) {
        log_print(LOG_SEV_NOTICE, "enemy: record list full; id 0x%08x refused\n", unsigned(id));
        return nullptr;
    }
    g_records->emplace_back();
    EneRecord& r = g_records->back();
    r.id = id;
    r.category = std::max(0, ene_get_kind_category(id));
    return &r;
}

EneRecord* ene_record_first() { return g_records && !g_records->empty() ? &g_records->front() : nullptr; }

// Finds the record by its address, so a pointer to one that has been removed ends the walk with
// null.
EneRecord* ene_record_next(const EneRecord* r) {
    if (!g_records || !r) return nullptr;
    for (auto it = g_records->begin(); it != g_records->end(); ++it)
        if (&*it == r) return ++it == g_records->end() ? nullptr : &*it;
    return nullptr;
}

int ene_record_count() { return g_records ? int(g_records->size()) : 0; }

void ene_on_notify_local(EnemyId id, int bot_player, int team, int cp) {
    EneRecord* r = ene_find_record(id);
    if (r && (r->flags & ENE_RF_AWAIT_END)) {
        // The server hosts the id again here: its earlier unit is over on the server.
        const int category = r->category;
        *r = EneRecord();
        r->id = id;
        r->category = category;
    } else if (r) {
        // A repeated notice for a unit that is already here must not restart it.
        return;
    } else {
        r = ene_record_create(id);
    }
    if (!r) return;
    // Nothing is spawned yet: the flag is picked up by live_actions in the next ene_records_step.
    r->flags = ENE_RF_LOCAL | ENE_RF_SPAWN_LOCAL | ENE_RF_LIVE;
    r->bot_player = bot_player;
    r->team = team;
    r->control_point = cp;
}

void ene_on_notify_copy(EnemyId id, int bot_player, int team, int cp, int count) {
    // This cabinet's own units get the copy notice as well. Their record, live or waiting for its
    // end, makes it a no-op, which is why that record is kept so long.
    if (ene_find_record(id)) return;
    EneRecord* r = ene_record_create(id);
    if (!r) return;
    r->flags = ENE_RF_SPAWN_COPY | ENE_RF_LIVE;
    r->bot_player = bot_player;
    r->team = team;
    r->control_point = cp;
    r->count = count;
}

void ene_on_notify_end(EnemyId id, int end_value) {
    EneRecord* r = ene_find_record(id);
    if (!r) return;
    // The unit is taken down in the next step. A record that waits for its end is simply removed
    // by this flag.
    r->flags |= ENE_RF_TERMINATE;
    r->end_value = end_value;
}

void ene_add_pending(EnemyId id, int cp) {
    if (!g_pending) return;
    // One entry per id: asking again replaces the old entry and restarts its time.
    ene_remove_pending(id);
    g_pending->push_back({id, ene_now_ms(), cp});
}

bool ene_remove_pending(EnemyId id) {
    if (!g_pending || id == ENEMY_ID_NONE) return false;
    bool any = false;
    for (Pending& p : *g_pending)
        if (p.id == id) {
            // The entry is blanked, not erased; ene_drop_old_pending clears it out, and the
            // counting loops skip it until then.
            p.id = ENEMY_ID_NONE;
            any = true;
        }
    return any;
}

int ene_pending_count() {
    if (!g_pending) return 0;
    int n = 0;
    for (const Pending& p : *g_pending) n += p.id != ENEMY_ID_NONE;
    return n;
}

void ene_drop_old_pending(uint32_t now) {
    if (!g_pending) return;
    // `now` must come from the same millisecond clock as ene_now_ms. The signed difference stays
    // right when the clock wraps. An entry made at 5000 is kept at 15000 and dropped at 15001.
    g_pending->erase(std::remove_if(g_pending->begin(), g_pending->end(),
                                    [&](const Pending& p) { return p.id == ENEMY_ID_NONE || int32_t(now - p.time) > 10000; }),
                     g_pending->end());
}

void ene_records_step(float frames) {
    if (!g_records) return;
    // The detect timers are whole frames, so the step is rounded: 1.6 frames take off 2, 0.4 take
    // off none.
    const int df = int(frames + 0.5f);
    for (EneRecord& r : *g_records) {
        for (int32_t& d : r.detect) d = std::max(0, d - df);
        if (r.flags & ENE_RF_AWAIT_END) {
            // A negative step must not lengthen the wait. The time limit removes the record should
            // the end notice not arrive.
            r.end_wait += frames > 0 ? frames : 0.0f;
            if ((r.flags & ENE_RF_TERMINATE) || r.end_wait >= ENE_AWAIT_END_FRAMES) r.flags |= ENE_RF_REMOVE;
            continue;
        }
        if (!(r.flags & ENE_RF_LIVE)) continue;
        // Actions come before the state step, so a unit spawned here can be seen as present in the
        // same frame.
        live_actions(r);
        state_step(r);
    }
    // Removal waits until the loop is over: it would break the iteration, and retire_rule walks
    // the same list from inside it.
    g_records->remove_if([](const EneRecord& r) { return (r.flags & ENE_RF_REMOVE) != 0; });
}

int ene_unit_cost(EnemyId id) { return member_cost(ene_find_member(id, nullptr)); }

// Live records and pending requests both count, so a point fills up as soon as units are asked
// for. Point -1 costs 30, the level lowest_cost_point treats as full.
int ene_record_cost_at_point(int cp) {
    if (cp == -1) return 30;
    int cost = 0;
    if (g_records)
        for (const EneRecord& r : *g_records)
            if ((r.flags & ENE_RF_LIVE) && r.control_point == cp) cost += ene_unit_cost(r.id);
    if (g_pending)
        for (const Pending& p : *g_pending)
            if (p.id != ENEMY_ID_NONE && p.cp == cp) cost += ene_unit_cost(p.id);
    return cost;
}

// The cost budget for the moment: the manager's limit, narrowed by the main event due. 0 means
// that no group with a size may be requested.
int ene_effective_cost_limit() {
    const int limit = ene_manager().cost_limit;
    const EneEvent* main = ene_get_main_event(false);
    if (!main || main->type == ENE_EV_OPENING) return limit;
    if (main->type == ENE_EV_MAIN || main->type == ENE_EV_BOSS) {
        static constexpr float kFactor[4] = {0.5f, 0.5f, 0.5f, 0.75f};
        int v = limit;
        // Until the citadel has arrived the budget is a share of the limit plus 3. With a limit of
        // 30, factor 0.5 gives 18 and factor 0.75 gives 25. A limit of 4 would give 5 and is held
        // at 4. The enemy level indexes the table, so it must lie in 0 to 3.
        if (!citadel_arrived()) v = std::min(int(float(limit) * kFactor[ene_enemy_level()]) + 3, limit);
        if (main->type == ENE_EV_BOSS) {
            // A boss phase pays for one wave, the boss's own.
            if (!fresh_boss_event()) return 0;
            EnePickArgs a;
            a.event_type = 3;
            a.free_capacity = 30;
            a.level_max = 255;
            const EneGroup* g = ene_pick_group(ene_current_group_table(), a, 0);
            // Makes room for the boss's group on top, or for 3 if none is found: 18 and a group of
            // 5 give 23, still within the limit.
            v = std::min(v + (g ? int(g->size) : 3), limit);
        }
        return v;
    }
    // The adjustments below are for a single running appearance; with none or several the full
    // limit stands.
    if (ene_count_running_appearances(0) != 1) return limit;
    const EneEvent* app = ene_event_at(ENE_EV_APPEARANCE, true, 0);
    if (!app) return limit;
    switch (app->sub_kind) {
    case 1: {
        int adj = 0;
        if (const EneEvent* mp = ene_event_at(ENE_EV_MAIN, false, -1)) {
            // Milliseconds from the start of this appearance to the end of the main event: more
            // than 550 s takes 4 off the limit, more than 400 s takes 1.
            const int32_t left = int32_t(ene_event_end_time(*mp) - app->start);
            if (left > 550000) adj -= 4;
            else if (left > 400000) adj -= 1;
        }
        const int32_t remain = int32_t(ene_event_end_time(*app) - ene_situation_now());
        // The early part of the appearance is held back further: with a duration of 120, 5 comes
        // off while more than 60000 ms remain.
        if (app->duration > 0 && remain > int32_t(app->duration) * 500) adj -= 5;
        // The cut stops at 15 but does not raise the limit. With both cuts (-9), 30 becomes 21, 20
        // becomes 15, and 12 stays 12.
        return std::min(limit, std::max(15, limit + adj));
    }
    // A limit of 30 leaves 10, and one of 20 or less leaves nothing.
    case 3: return std::min(limit, std::max(0, limit - 20));
    default: return 0;   // object appearances without objects in play, the barrage
    }
}

// A negative type or state matches anything. Pending units count like live ones, and an id without
// a group member does not match at all.
int ene_count_units_of(int member_type, int member_state) {
    auto match = [&](EnemyId id) {
        const EneGroupMember* m = ene_find_member(id, nullptr);
        return m && (member_type < 0 || m->type == member_type) && (member_state < 0 || m->state == member_state);
    };
    int n = 0;
    if (g_records)
        for (const EneRecord& r : *g_records) n += (r.flags & ENE_RF_LIVE) && match(r.id);
    if (g_pending)
        for (const Pending& p : *g_pending) n += p.id != ENEMY_ID_NONE && match(p.id);
    return n;
}

int ene_unit_point(EnemyId id) {
    const EneRecord* r = ene_find_record(id);
    if (!r) return -1;
    const EneGroup* g = group_of(id);
    const int players_core = ene_players_core_point();
    // Plain robots are not tied to the point in their record: they follow the main appearance's
    // point, or else the players' core once the citadel has arrived and the boss's core before
    // that.
    if (is_plain_robot(id)) {
        const EneEvent* main = ene_get_main_event(false);
        if (main && main->type == ENE_EV_APPEARANCE && main->control_point >= 0) return main->control_point;
        return citadel_arrived() ? players_core : boss_core();
    }
    // Units of a type 4 group belong at one of the two cores; any other point in their record is
    // replaced by the boss's core.
    if (g && g->event_type == 4 && r->control_point != players_core && r->control_point != boss_core()) return boss_core();
    return r->control_point;
}

// The outputs are written on success alone, so the caller must check the result before it uses
// them.
bool ene_unit_spawn_spot(EnemyId id, Vec3& pos, float& facing, int& kind) {
    const EneRecord* r = ene_find_record(id);
    const int point = ene_unit_point(id);
    if (!r || (r->category != 0 && r->category != 1) || point < 0) return false;
    SpawnSpot spot;
    if (ctpt_pick_spawn_spot(r->team, spot, point) < 0) return false;
    // A spot with a broken number is refused here, before it can reach the unit's placement.
    if (!std::isfinite(spot.pos.x) || !std::isfinite(spot.pos.y) || !std::isfinite(spot.pos.z) ||
        !std::isfinite(spot.facing))
        return false;
    kind = (spot.flags & 4u) ? 3 : 0;
    pos = spot.pos;
    facing = spot.facing;
    return true;
}

bool ene_report_zako_kill(EnemyId id, int player) {
    const EneRecord* r = ene_find_record(id);
    // The kill is reported while the record still exists; after its removal the id is unknown and
    // nothing is queued. Player numbers run from 0 to 23.
    if (!r || r->category != 1 || player < 0 || player > 23) return false;
    NetForm_AriseEvent4 f;
    f.factor = 7;
    f.subject = int8_t(ene_own_player());
    f.object = int8_t(player);
    f.param = id;
    ene_queue(f);
    return true;
}

// ---- spawner ----

EneSpawnerState& ene_spawner() { return g_spawner; }

void ene_spawner_reset(int serial) {
    g_spawner = EneSpawnerState();
    // Equal serials mean that no request is outstanding. They are kept to one byte, as the request
    // form carries them.
    g_spawner.serial = g_spawner.ack_serial = serial & 255;
}

// Picks the control point for a request by the kind of event it answers; -1 means there is none,
// and ene_send_spawn_request then gives up.
int ene_choose_request_point(const EneEvent* e) {
    if (!e) return -1;
    switch (e->type) {
    case ENE_EV_OPENING: return least_recently_used_point();
    case ENE_EV_APPEARANCE: {
        int cands[2], n = 0;
        switch (e->sub_kind) {
        case 1: return e->control_point >= 0 && e->control_point < ENE_CONTROL_POINTS ? e->control_point : -1;
        case 2: {
            const int cp = lowest_cost_point();
            return cp >= 0 ? cp : boss_core();
        }
        case 3:
        case 4:
            // One of the two usable points nearest to the players' core, at random; the boss's
            // core if there is none.
            n = walk_from_core(cands, 2);
            return n ? cands[game_rand() % n] : boss_core();
        default: return boss_core();
        }
    }
    case ENE_EV_BOSS: return boss_core();
    default: {   // the main phase: the director's phase-robot point
        const int cp = ene_choose_phase_point();
        return cp >= 0 ? cp : boss_core();
    }
    }
}

// Turns a group into request forms and pending entries. Each check that can refuse the group comes
// before the serial moves on, so a refusal leaves no trace.
bool ene_send_spawn_request(int group_index) {
    const EneGroupTable* table = ene_current_group_table();
    if (!table || group_index < 0 || group_index >= table->count()) return false;
    const EneGroup& g = table->groups[size_t(group_index)];
    const int limit = ene_effective_cost_limit();
    // With a limit of 18 and 12 in use, a group of size 6 still fits and one of 7 does not.
    if (limit < int(g.size) + ene_manager().cost_in_use) return false;
    // The event the group answers.
    const EneEvent* ev = ene_event_at(g.event_type, true, 0);
    // Several appearances can run at once, and the one chosen here gives the ids their event key
    // and the request its point.
    if (ev && g.event_type == ENE_EV_APPEARANCE) {
        const EneEvent* pick = nullptr;
        // Groups with this flag look first for a running sub-kind 1 appearance marked for a phase
        // chance that has at least parameter 70 in seconds left.
        if (g.flags & 2) {
            for (const EneEvent& e : *ene_event_list())
                if (e.type == ENE_EV_APPEARANCE && e.sub_kind == 1 && (e.flags & ENE_EVF_PHASE_CHANCE) &&
                    ene_event_is_running(e, ene_situation_now()) &&
                    int32_t(ene_event_end_time(e) - ene_situation_now()) >= int32_t(ene_get_param(70) * 1000.0f)) {
                    pick = &e;
                    break;
                }
        }
        if (!pick) {
            // Otherwise the running appearance whose point carries the least cost is served; on a
            // tie the earlier one in the list stays.
            int best = 1 << 30;
            for (const EneEvent& e : *ene_event_list()) {
                if (e.type != ENE_EV_APPEARANCE || !ene_event_is_running(e, ene_situation_now())) continue;
                const int c = ene_record_cost_at_point(e.control_point);
                if (c < best) {
                    best = c;
                    pick = &e;
                }
            }
        }
        if (pick) ev = pick;
    }
    if (!ev) return false;
    const int cp = ene_choose_request_point(ev);
    if (cp < 0) return false;
    // Asked before the loop because each member becomes pending inside it: a plain robot of this
    // very group would otherwise block the next one.
    const bool plain_in_play = plain_robot_alive_or_pending();
    // From here until the acknowledgement the serial differs from ack_serial, which is how
    // ene_spawner_step knows that a request is open. It wraps from 255 to 0.
    g_spawner.serial = (g_spawner.serial + 1) & 255;
    NetForm_EneReq f;
    int n = 0, forms = 0;
    for (int m = 0; m < g.member_count(); ++m) {
        const EneGroupMember& mem = g.members[size_t(m)];
        // The member is skipped but `m` still advances, so the other ids keep their true member
        // index.
        if (plain_in_play && mem.type == 0 && mem.state == 0) continue;
        const EnemyId id = ene_make_id(mem.type, mem.state, ev->key, g_spawner.serial, group_index, m);
        if (id == ENEMY_ID_NONE) continue;
        f.eneid[n] = id;
        f.cp[n] = int8_t(cp);
        ene_add_pending(id, cp);
        // A form holds eight units. A group of eleven goes out as forms of 8 and 3 under the same
        // serial, and the second starts from an empty form.
        if (++n == 8) {
            send_request_form(f, n, limit);
            ++forms;
            f = NetForm_EneReq();
            n = 0;
        }
    }
    if (n > 0) {
        send_request_form(f, n, limit);
        ++forms;
    }
    // False if every member was skipped; the caller then sets no cooldown, and the next step takes
    // the serial back.
    return forms > 0;
}

// Keeps track of the open request on every cabinet, but goes on to choose and send groups on the
// master alone.
void ene_spawner_step(float frames) {
    EneSpawnerState& s = g_spawner;
    if (s.ack_serial == s.serial) {
        s.cooldown = 0;
    } else {
        s.cooldown -= frames;
        if (s.cooldown <= 0) {
            // No acknowledgement in time: the next request reuses the serial.
            s.serial = s.ack_serial;
            s.cooldown = 0;
        }
    }
    if (!ene_is_master()) return;
    const EneGroupTable* table = ene_current_group_table();
    // Robot presence.
    bool plain_alive = false;
    if (g_records)
        for (const EneRecord& r : *g_records)
            if ((r.flags & ENE_RF_LIVE) && r.state == 2 && is_plain_robot(r.id)) plain_alive = true;
    // The countdown is held at 30 s while a plain robot is in play and runs down from the moment
    // it is not.
    if (plain_alive) {
        s.rush = false;
        s.robot_countdown = 30.0f * kFps;
    } else {
        s.robot_countdown -= frames;
    }
    const uint32_t now = ene_situation_now();
    int free_cost = ene_effective_cost_limit();
    // Drop a choice the events no longer allow.
    if (s.chosen_group >= 0) {
        // The choice is an index from an earlier frame; the table may have changed since, so it is
        // checked again before use.
        const EneGroup* g = table && s.chosen_group < table->count() ? &table->groups[size_t(s.chosen_group)] : nullptr;
        bool drop = !g;
        if (g && g->event_type != 4) {
            const EneEvent* e = ene_event_at(g->event_type, true, 0);
            drop = !e || ene_event_end_time(*e) == 0;
        } else if (g) {
            // A type 4 group has no event of its own to look up. It gives way as soon as an
            // appearance runs or a boss is waiting for its first units.
            drop = ene_count_running_appearances(0) > 0 || fresh_boss_event() != nullptr;
        }
        if (!drop && int32_t(now - s.chosen_at) > 10000) {
            drop = true;
            // The choice stood for more than 10 s without being sent. Its replacement must fit in
            // what is really free: a limit of 30 with 22 in use leaves 8.
            free_cost -= ene_manager().cost_in_use;
        }
        if (drop) s.chosen_group = -1;
    }
    const EneEvent* main = ene_get_main_event(false);
    if (s.chosen_group < 0 && main && table) {
        EnePickArgs a;
        a.event_type = main->type;
        a.free_capacity = free_cost;
        a.level_min = 0;
        a.level_max = 255;
        const EneEvent* mp = ene_event_at(ENE_EV_MAIN, true, 0);
        // A boss event asks for its own group (type 3) first and for type 4 groups once that is
        // out.
        if (main->type == ENE_EV_BOSS && fresh_boss_event()) {
            a.event_type = 3;
        } else {
            if (main->type == ENE_EV_BOSS) a.event_type = 4;
            if (mp && (a.event_type == ENE_EV_MAIN || a.event_type == ENE_EV_APPEARANCE) && mp->duration > 0) {
                if (citadel_arrived()) {
                    a.level_min = 4;
                    a.level_max = 6;
                } else {
                    // Seconds left of the main event set the group levels: 600 gives 1 to 2, 500
                    // gives 2 to 4, 300 gives 4 to 5. Past the end the signed difference goes
                    // negative and the last range holds.
                    const float t = float(int32_t(ene_event_end_time(*mp) - now)) * 0.001f;
                    a.level_min = t < 400 ? 4 : (t < 550 ? 2 : 1);
                    a.level_max = t < 400 ? 5 : (t < 550 ? 4 : 2);
                }
            }
        }
        // Flagged groups are kept out of this pick; the one further down asks for them.
        a.flag_filter = true;
        a.flag_wanted = false;
        a.stage_mode = ene_is_stage_mode_1() ? 1 : 0;
        a.sub_kind = main->sub_kind;
        if (const EneGroup* g = ene_pick_group(table, a, uint32_t(game_rand()))) {
            // The index is the distance from the table's start, so the picked group must point
            // into this same table.
            s.chosen_group = int(g - table->groups.data());
            s.chosen_at = now;
        }
        // In the main phase a missing plain robot takes precedence: a flagged group found here
        // replaces the choice above. It is picked with a capacity of 30, whatever is free, and the
        // budget is checked when it is sent.
        if (main->type == ENE_EV_MAIN && !plain_robot_alive_or_pending()) {
            EnePickArgs p;
            p.event_type = main->type;
            p.free_capacity = 30;
            p.level_max = 255;
            p.flag_filter = true;
            p.flag_wanted = true;
            p.stage_mode = a.stage_mode;
            if (const EneGroup* g = ene_pick_group(table, p, uint32_t(game_rand()))) {
                s.chosen_group = int(g - table->groups.data());
                s.chosen_at = now;
            }
        }
    }
    // A choice waits here while an earlier request is open. Stale ones were dropped above, so the
    // table exists and the index is in range.
    if (s.cooldown <= 0 && s.chosen_group >= 0) {
        const EneGroup& g = table->groups[size_t(s.chosen_group)];
        if (ene_effective_cost_limit() >= int(g.size) + ene_manager().cost_in_use && ene_send_spawn_request(s.chosen_group))
            s.cooldown = 5.0f * kFps;
        // The choice is spent whether or not it was sent. If the budget refused it, the next step
        // picks afresh.
        s.chosen_group = -1;
    }
}
