// The enemy side of a co-op battle (battle kind 3): terms with their objects,
// spawn requests hosted by member cabinets within a cost budget, the boss state,
// and the replay of a hosting cabinet's enemy state into a new server. Only the
// master cabinet reports terms, requests, the boss and objects.
#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"
#include "netform/packing.h"

namespace gsm {
namespace {

constexpr uint32_t kRequestTimeoutMs = 10000;
constexpr uint32_t kObjectResendMs = 3000;
// Returned for terms without a time limit. It is well above zero, so the rem <= 0 test in
// term_check does not end such a term.
constexpr int32_t kNoLimit = 999000;

// Budget units by enemy class: classes 0 and 4 cost 3, class 1 costs 1, anything else 0. The same
// function must be used when charging and refunding, or total_cost and the hosts' enemy_cost drift
// apart.
int cost_of(int enemy_class) { return enemy_class == 0 || enemy_class == 4 ? 3 : (enemy_class == 1 ? 1 : 0); }
// An enemy id carries its class in the low three bits and, for term objects, the term number in
// bits 23 to 27. For example 0x01800005 is class 5 in term 3. The unsigned cast keeps the sign bit
// out of the shift.
int term_number(int32_t eneid) { return int((uint32_t(eneid) >> 23) & 0x1F); }

void timer_init(NetTimer& t, uint32_t period) {
    t = NetTimer();
    t.clock = net_get_monotonic_msec32;
    t.m_mode = 1;
    t.m_time = period;
    t.m_start_time = net_get_monotonic_msec32();
}

EnemyRequest* request_find(EnemyBattleState& e, int32_t eneid) {
    for (EnemyRequest& r : e.requests)
        if (r.eneid == eneid) return &r;
    return nullptr;
}

EnemyObject* object_find(EnemyTerm& t, int32_t eneid) {
    for (EnemyObject& o : t.objects)
        if (o.object.eneid == eneid) return &o;
    return nullptr;
}

// Kinds sent through here: 0 offers a request to its host, 1 tells the host the offer timed out, 4
// announces a running enemy and 5 announces its end. Kinds 2 and 3 travel the other way and arrive
// in on_EneNotify.
void send_notify(GsmBattle& b, const EnemyRequest& r, int kind, int destination, uint8_t count) {
    NetForm_EneNotify n;
    n.cli_spid = r.station;
    n.bot_pid = r.bot;
    n.kind_ = int8_t(kind);
    n.team = int8_t(b.enemy_state.enemy_team);
    n.cp = int8_t(r.cp);
    n.count = count;
    n.eneid = r.eneid;
    field_route(destination, n, -1);
}

// Erases the request and refunds its cost to both the battle total and the host, each held at zero
// or above. References into e.requests are invalid afterwards, so callers copy what they still
// need. An unknown id changes nothing.
void request_remove(GsmBattle& b, int32_t eneid) {
    EnemyBattleState& e = b.enemy_state;
    for (size_t i = 0; i < e.requests.size(); ++i) {
        EnemyRequest& r = e.requests[i];
        if (r.eneid != eneid) continue;
        const int c = cost_of(r.enemy_class);
        e.total_cost = std::max(0, e.total_cost - c);
        if (place_valid(r.host)) b.players[r.host].enemy_cost = std::max(0, b.players[r.host].enemy_cost - c);
        e.requests.erase(e.requests.begin() + std::ptrdiff_t(i));
        return;
    }
}

// Bit p stands for place p. Bots are left out because the mask lists who still has to acknowledge
// a downed object.
uint32_t human_places(GsmBattle& b) {
    uint32_t mask = 0;
    for (int p = 0; p < kPlaces; ++p)
        if (gs_is_member(p) && !b.player_is_bot(b.players[p])) mask |= 1u << p;
    return mask;
}

// Moves an object to the downed state in one of two ways: effective means it went off by its own
// timer, otherwise it was destroyed by damage. downed_all counts both. The object stays in the
// list so that object_step can repeat the news until each place in resend_mask has acknowledged
// it.
void count_downed(GsmBattle& b, EnemyTerm& t, EnemyObject& o, bool effective) {
    o.object.vital = 0.0f;
    if (effective) {
        o.object.flag = int8_t(o.object.flag | 1);
        ++t.downed_effective;
    } else {
        ++t.downed;
    }
    ++t.downed_all;
    o.resend_mask = human_places(b);
    net_timer_start(o.resend_timer, kObjectResendMs);
}

// Flag 0x08 marks the term as ended and 0x10 adds that the players' side succeeded. The term is
// sent with its final counts, then its objects are dropped, which also stops their resends and
// makes later damage or notices for them find nothing.
void end_term(GsmBattle& b, EnemyTerm& t, bool result) {
    t.term.flag = uint8_t(t.term.flag | 0x08 | (result ? 0x10 : 0));
    t.term.finished = field_now();
    const int p = b.enemy_state.players_team;
    t.term.conquered = (p == 0 || p == 1) ? int8_t(b.teams[p].points_held_ordinary) : 0;
    send_term(b, t, kNetDestRoomEach);
    t.objects.clear();
}

// Milliseconds left, zero or negative once the time is up. time is in seconds while start and the
// field clock are in milliseconds: time 90, start 5000 and now 65000 leave 30000. A negative time
// means no limit.
int32_t term_remaining(const EnemyTerm& t) {
    if (t.term.time < 0) return kNoLimit;
    return int32_t(int64_t(t.term.time) * 1000 + int64_t(t.term.start) - int64_t(field_now()));
}

// Handles two groups: downed objects are re-announced every kObjectResendMs to places that have
// not acknowledged, and live objects whose own timer has run out are made to take effect. It does
// not erase objects, so the loop stays valid; clearing is left to end_term.
void object_step(GsmBattle& b, EnemyTerm& t) {
    GsGame* g = gs_server();
    const uint32_t now = field_now();
    for (EnemyObject& o : t.objects) {
        // Written as a negated comparison so that a NaN vital also counts as downed.
        if (!(o.object.vital > 0.0f)) {
            if (!o.resend_timer.m_enable || !net_timer_expired(o.resend_timer)) continue;
            for (int p = 0; p < kPlaces; ++p) {
                // The mask was taken when the object went down, so membership and bot status are
                // checked again at each resend.
                if (!(o.resend_mask & (1u << p)) || !gs_is_member(p) || b.player_is_bot(b.players[p])) continue;
                if (o.object.flag & 1) {
                    send_ene_obj_notice(o, p);
                } else if (g) {
                    // An object destroyed by damage is repeated as the final damage form, with its
                    // original pid, time stamp and source station, so the resend still names
                    // whoever struck the last blow.
                    NetForm_EneDamage d = o.last_damage;
                    g->stamp_and_route(p, d.pid, d, d.time_stamp, d.src_spid);
                }
            }
            net_timer_start(o.resend_timer, kObjectResendMs);
            continue;
        }
        // Only objects whose first parameter has 1 in its low byte act on a timer; cparam[3] then
        // holds the field time at which they take effect.
        if ((uint32_t(o.object.cparam[0]) & 0xFFu) != 1u || !time_reached(now, uint32_t(o.object.cparam[3]))) continue;
        count_downed(b, t, o, true);
        float cd;
        const uint32_t w1 = uint32_t(o.object.cparam[1]);
        // cparam[1] holds the bit pattern of a float, so it is copied bytewise; a numeric cast
        // would give a different value.
        std::memcpy(&cd, &w1, sizeof cd);
        if (finite_or_zero(cd) > 0.0f) {
            if (ControlPointRecord* core = core_of(b, b.enemy_state.players_team)) {
                core->vital = std::max(0.0f, core->vital - cd);
                const int side = core_side(b, *core);
                // The team's vital is a fraction of the full core, and the check on core_vital
                // avoids a division by zero. A core at 1000 of 5000 that takes 250 drops to 750,
                // giving the team 0.15.
                if ((side == 0 || side == 1) && b.cp_params.core_vital > 0)
                    b.teams[side].vital = core->vital / float(b.cp_params.core_vital);
            }
        }
        send_ene_obj_notice(o, kNetDestRoomEach);
    }
}

// Decides whether a term ends on this step and with which result. An ended term returns at once,
// so its result is sent by end_term only once from here.
void term_check(GsmBattle& b, EnemyTerm& t) {
    if (t.term.flag & 0x08) return;
    const int32_t rem = term_remaining(t);
    const bool up = rem <= 0;
    const int players = b.enemy_state.players_team, enemy = b.enemy_state.enemy_team;
    switch (t.term.kind_) {
        case 1:
            // A pending request 8 takes precedence over domination and time, and only parameter 2
            // makes it a defeat. Without it, domination by the players wins as long as time
            // remains, and running out of time loses.
            if (b.request8_pending) end_term(b, t, b.request_param8 != 2);
            else if (!up && b.domination_team == players && players >= 0) end_term(b, t, true);
            else if (up) end_term(b, t, false);
            break;
        case 2:
            if (b.request8_pending) b.request2_pending = true;
            break;
        case 3: {
            // Runs before the counters are tested, so an object that takes effect on this step can
            // already decide the term.
            object_step(b, t);
            const int sub = t.term.sub_kind;
            if (sub == 1) {
                // Stays -1 when the term names no existing control point, which then counts as
                // held by neither side.
                int side = -1;
                if (t.term.cpid >= 0 && size_t(t.term.cpid) < b.control_points.size())
                    side = core_side(b, b.control_points[size_t(t.term.cpid)]);
                // Before the time is up the term ends only if the master has set 0x02 and the
                // players hold the point; either condition alone is not enough.
                const bool ends = up || ((t.term.flag & 0x02) && side == players);
                if (!ends) break;
                if (side == players) t.term.flag = uint8_t(t.term.flag | 0x20);
                // At time up only a point on the enemy's side loses; one held by neither side
                // still counts as a success. The early ending is a success by definition.
                end_term(b, t, up ? side != enemy : true);
            } else if (sub == 2 || sub == 4) {
                // Only objects destroyed by damage count here. With obj_total 5, four destroyed
                // and one gone off leave downed at 4, and the term goes on until time runs out.
                if (t.downed >= int32_t(t.term.obj_total)) end_term(b, t, true);
                else if (up) end_term(b, t, false);
            } else if (sub == 3) {
                // The loss is tested first. With obj_total 10 and expression 3, seven destroyed
                // and three gone off is a defeat, even though all ten objects are gone.
                if (t.downed_effective >= int32_t(t.term.expression)) end_term(b, t, false);
                else if (t.downed_all >= int32_t(t.term.obj_total) || up) end_term(b, t, true);
            } else if (sub == 5) {
                if (up) end_term(b, t, true);
            } else if (t.term.time >= 0 && up) {
                end_term(b, t, false);
            }
            break;
        }
        case 4:
            if (up) end_term(b, t, true);
            break;
        default: break;
    }
}

// Builds the stored term from a received one. The assignment overwrites the whole form, header
// included, so the reliable flag and the server's pid of -1 are put back afterwards, and finished
// begins equal to start.
EnemyTerm make_term(const NetForm_EneTerm& f) {
    EnemyTerm t;
    enemy_term_init(t);
    const uint8_t keep_flag = t.term.hdr_flag;
    t.term = f;
    t.term.hdr_flag = uint8_t(keep_flag | kNetFlagReliable);
    t.term.pid = -1;
    t.term.finished = f.start;
    t.term.obj_downed = 0;
    return t;
}

void mark_cp(EnemyBattleState& e, const NetForm_EneTerm& f) {
    // The mask has one bit per control point, so ids outside 0 to 31 are left out rather than
    // shifted out of range.
    if (f.kind_ == 3 && f.cpid >= 0 && f.cpid < 32) e.kind3_cp_mask |= 1u << f.cpid;
}

}  // namespace

// ---- records ----

void enemy_request_reset(EnemyRequest& r) {
    r = EnemyRequest();
    timer_init(r.timeout, kRequestTimeoutMs);
}

void enemy_object_init(EnemyObject& o, const NetForm_EneObj& reported) {
    o = EnemyObject();
    timer_init(o.resend_timer, kObjectResendMs);
    o.object.hdr_flag |= kNetFlagReliable;
    o.last_damage.hdr_flag |= kNetFlagReliable;
    ene_obj_copy(o.object, reported);
}

void enemy_term_init(EnemyTerm& t) {
    t = EnemyTerm();
    t.term.hdr_flag |= kNetFlagReliable;
    t.term.pid = -1;
}

// Copies field by field, header and stamps included, so the target's hdr_flag is replaced by the
// source's.
void ene_obj_copy(NetForm_EneObj& to, const NetForm_EneObj& from) {
    to.reserved = from.reserved;
    to.pid = from.pid;
    to.hdr_flag = from.hdr_flag;
    to.src_spid = from.src_spid;
    to.time_stamp = from.time_stamp;
    to.eneid = from.eneid;
    to.objcnt = from.objcnt;
    to.term = from.term;
    to.flag = from.flag;
    to.padding = from.padding;
    to.vital_max = from.vital_max;
    to.vital = from.vital;
    for (int i = 0; i < 4; ++i) to.cparam[i] = from.cparam[i];
}

// Tells a place, or the whole room, that the object took effect. A cabinet answers with kind 2 in
// on_EneObjNotify, which clears its bit in resend_mask.
void send_ene_obj_notice(const EnemyObject& o, int destination) {
    NetForm_EneObjNotify n;
    n.eneid = o.object.eneid;
    n.objcnt = o.object.objcnt;
    n.term = o.object.term;
    n.kind_ = 3;
    field_route(destination, n, 255);
}

// Replaces the whole state, so terms, requests, costs and team numbers from before are lost;
// anything that must hold for the new battle has to be set after this call.
void enemy_activate(EnemyBattleState& e) {
    e = EnemyBattleState();
    e.active = true;
}

EnemyTerm* term_of_kind(GsmBattle& b, int kind) {
    for (EnemyTerm& t : b.enemy_state.terms)
        if (t.term.kind_ == kind) return &t;
    return nullptr;
}

EnemyTerm* term_find(GsmBattle& b, int number) {
    for (EnemyTerm& t : b.enemy_state.terms)
        if (t.term.term == number) return &t;
    return nullptr;
}

// The counters live beside the form, so they are written into it just before sending, cut to eight
// bits. A copy is routed, which keeps the stored term free of changes made on the way out.
void send_term(GsmBattle&, EnemyTerm& t, int destination) {
    t.term.obj_downed = uint8_t(t.downed);
    t.term.obj_effective = uint8_t(t.downed_effective);
    NetForm_EneTerm f = t.term;
    field_route(destination, f, destination);
}

int enemies_in_area(const GsmBattle& b, int area) {
    // Requests without an area carry conquest_id -1, so a negative area must not be compared with
    // them.
    if (area < 0) return 0;
    int n = 0;
    for (const EnemyRequest& r : b.enemy_state.requests)
        if (r.enemy_class == 1 && r.conquest_id == area) ++n;
    return n;
}

bool kind3_term_open(const GsmBattle& b, int cp) {
    // A term without a control point may hold a negative cpid, which a negative cp would otherwise
    // match.
    if (cp < 0) return false;
    for (const EnemyTerm& t : b.enemy_state.terms)
        if (t.term.kind_ == 3 && t.term.cpid == cp && !(t.term.flag & 0x08)) return true;
    return false;
}

bool bot_hosts_enemy(const GsmBattle& b, int bot) {
    for (const EnemyRequest& r : b.enemy_state.requests)
        if ((r.enemy_class == 0 || r.enemy_class == 4) && r.bot == bot) return true;
    return false;
}

bool first_kind1_term_ended() {
    GsmBattle* b = gs_battle_mode();
    if (!b) return false;
    const EnemyTerm* t = term_of_kind(*b, 1);
    return t && (t->term.flag & 0x08);
}

int current_battle_phase() {
    GsmBattle* b = gs_battle_mode();
    return b ? b->battle_phase : 0;
}

// Repeats the kind 4 notice for each confirmed enemy, so a destination that missed the first
// announcement learns of them. Requests still waiting for their host are in state 1 and are
// skipped.
void enemy_announce_running(GsmBattle& b, int destination) {
    for (const EnemyRequest& r : b.enemy_state.requests)
        if (r.state == 2) send_notify(b, r, 4, destination, r.count);
}

// Applies a host's report to a request. In state 1, active confirms it and moves it to state 2,
// while inactive withdraws it without a room notice. After that a repeated active report is
// ignored, and inactive ends the enemy for the whole room.
void enemy_bot_report(GsmBattle& b, int32_t eneid, int value, bool active) {
    EnemyBattleState& e = b.enemy_state;
    EnemyRequest* r = request_find(e, eneid);
    if (!r) return;
    if (r->state == 1) {
        if (active) {
            r->count = uint8_t(value);
            send_notify(b, *r, 4, kNetDestRoomEach, r->count);
            if (e.active) r->state = 2;
            // Only classes 0 and 4 are played by a bot at a place of its own, so only they link
            // the bot's player record to the enemy.
            if (((eneid & 7) == 0 || (eneid & 7) == 4) && place_valid(r->bot)) b.players[r->bot].bot_enemy_id = eneid;
        } else {
            request_remove(b, eneid);
        }
        return;
    }
    if (active) return;
    const int bot = r->bot;
    // Copied before member_left, so that the closing notice does not depend on r still pointing at
    // the request.
    const EnemyRequest copy = *r;
    if (place_valid(bot)) b.member_left(bot);
    send_notify(b, copy, 5, kNetDestRoomEach, copy.count);
    request_remove(b, eneid);
}

// Terms are checked first, then requests whose host did not confirm within the timeout are given
// up and their cost freed for new ones.
void enemy_step(GsmBattle& b) {
    EnemyBattleState& e = b.enemy_state;
    if (!e.active) return;
    for (size_t i = 0; i < e.terms.size(); ++i) term_check(b, e.terms[i]);
    for (size_t i = 0; i < e.requests.size();) {
        EnemyRequest& r = e.requests[i];
        if (r.state != 1 || !r.timeout.m_enable || !net_timer_expired(r.timeout)) {
            ++i;
            continue;
        }
        const int c = r.enemy_class;
        if (c != 0 && c != 1 && c != 4) {
            ++i;
            continue;
        }
        // The bot was added when the request was accepted, so it has to go along with it, or it
        // would keep a place without an enemy.
        if ((c == 0 || c == 4) && place_valid(r.bot)) gs_drop_kind3_bot(r.bot);
        if (place_valid(r.host)) send_notify(b, r, 1, r.host, r.count);
        r.state = 3;
        // The next request moves into slot i, so the index is not advanced here.
        request_remove(b, r.eneid);
    }
}

// Clears a leaving place out of the enemy state. Its bit is taken from each resend mask, since it
// will not acknowledge any more, and a timer with nobody left to wait for is stopped. Enemies
// hosted there are announced as ended and their cost is refunded.
void enemy_remove_place(GsmBattle& b, int place) {
    EnemyBattleState& e = b.enemy_state;
    if (!e.active || !place_valid(place)) return;
    for (EnemyTerm& t : e.terms)
        for (EnemyObject& o : t.objects) {
            if (!(o.resend_mask & (1u << place))) continue;
            o.resend_mask &= ~(1u << place);
            if (o.resend_mask == 0) o.resend_timer.m_enable = false;
        }
    for (size_t i = 0; i < e.requests.size();) {
        if (e.requests[i].host != place) {
            ++i;
            continue;
        }
        const EnemyRequest copy = e.requests[i];
        send_notify(b, copy, 5, kNetDestRoomEach, copy.count);
        request_remove(b, copy.eneid);
    }
}

// Packs a summary of the enemy state by fixed byte positions, so the order and offsets are part of
// the wire format and must match whoever reads them.
void send_enemy_situation(GsmBattle& b, int destination) {
    EnemyBattleState& e = b.enemy_state;
    NetForm_SituationExt s;
    int n3 = 0, max3 = 0, res3 = 0;
    for (const EnemyTerm& t : e.terms) {
        if (t.term.kind_ != 3) continue;
        ++n3;
        max3 = std::max<int>(max3, t.term.term);
        // Counts the kind 3 terms that ended in success, while n3 counts them all and max3 keeps
        // the highest term number.
        if (t.term.flag & 0x10) ++res3;
    }
    net_situation_ext_set_byte(s, 0, 3);
    net_situation_ext_set_byte(s, 1, uint8_t(n3));
    net_situation_ext_set_byte(s, 2, uint8_t(max3));
    net_situation_ext_set_byte(s, 3, uint8_t(res3));
    net_situation_ext_set_float(s, 1, e.boss.progress);
    for (int k = 0; k < 4; ++k) {
        // The masks are written lowest byte first: 0x00000104 gives 4 at byte 8 and 1 at byte 9.
        net_situation_ext_set_byte(s, 8 + k, uint8_t(e.kind3_cp_mask >> (8 * k)));
        net_situation_ext_set_byte(s, 12 + k, uint8_t(e.mask2 >> (8 * k)));
        net_situation_ext_set_u16(s, 16 + 2 * k, e.boss.kill_enemy[k]);
    }
    int k = 0;
    for (const EnemyTerm& t : e.terms) {
        // There is room for four running terms, at bytes 24 to 27, with their last object numbers
        // at 28 to 31. Ended terms are skipped and use up no slot.
        if (k >= 4) break;
        if (t.term.flag & 0x08) continue;
        net_situation_ext_set_byte(s, 24 + k, t.term.term);
        net_situation_ext_set_byte(s, 28 + k, t.last_objcnt);
        ++k;
    }
    net_situation_ext_set_byte(s, 32, uint8_t(e.current_term));
    net_situation_ext_set_byte(s, 33, e.request_seq);
    net_situation_ext_set_byte(s, 34, e.boss.down_count);
    net_situation_ext_set_byte(s, 35, e.boss.count_core_damage);
    field_route(destination, s, 255);
}

// ---- replay (take-over) ----

bool enemy_replay_term(GsmBattle& b, const NetForm_EneTerm& f) {
    EnemyBattleState& e = b.enemy_state;
    if (!e.active || term_find(b, f.term) || e.terms.size() >= kTermMax) return false;
    mark_cp(e, f);
    e.current_term = f.term;
    e.terms.push_back(make_term(f));
    return true;
}

// Rebuilds a request in state 1, so the host's next active report confirms it through
// enemy_bot_report. The cost is charged to the battle and the host without a test against
// max_cost, because the enemy had already been accepted.
bool enemy_replay_request(GsmBattle& b, int32_t eneid, int host, int bot, uint32_t cp) {
    EnemyBattleState& e = b.enemy_state;
    if (!e.active || eneid == -1 || !place_valid(host) || e.requests.size() >= kRequestMax || request_find(e, eneid))
        return false;
    EnemyRequest r;
    enemy_request_reset(r);
    r.eneid = eneid;
    r.enemy_class = eneid & 7;
    r.state = 1;
    r.station = b.player_spid(b.players[host]);
    r.host = host;
    r.bot = bot;
    r.cp = cp & 0xFF;
    r.conquest_id = -1;
    e.requests.push_back(r);
    const int c = cost_of(r.enemy_class);
    e.total_cost += c;
    b.players[host].enemy_cost += c;
    return true;
}

bool enemy_replay_notice(GsmBattle& b, const NetForm_EneNotify& n, const NetForm_EneZako& z) {
    if (!b.enemy_state.active) return false;
    // The result is ignored on purpose: it is false for a request that already exists, and that
    // one should still take the values below. The lookup that follows decides whether the replay
    // worked.
    enemy_replay_request(b, n.eneid, n.pid, -1, uint32_t(uint8_t(n.cp)));
    EnemyRequest* r = request_find(b.enemy_state, n.eneid);
    if (!r) return false;
    r->conquest_id = z.conquest_id >= 0 && z.conquest_id < kAreas ? z.conquest_id : -1;
    // Set to alive so that the next on_EneZako report of a living enemy is no change and does not
    // refill the restored vital.
    r->alive = 1;
    r->vital = finite_or_zero(z.vital);
    return true;
}

bool enemy_replay_object(GsmBattle& b, int number, const NetForm_EneObj& f) {
    if (!b.enemy_state.active) return false;
    EnemyTerm* t = term_find(b, number);
    if (!t || int(f.objcnt) != int(t->last_objcnt) + 1 || object_find(*t, f.eneid)) return false;
    // For an ended term only the numbering and counts advance; its objects are not stored, just as
    // end_term drops them.
    if (!(t->term.flag & 0x08)) {
        t->objects.emplace_back();
        enemy_object_init(t->objects.back(), f);
    }
    t->last_objcnt = f.objcnt;
    if (!(f.vital > 0.0f)) {
        ++t->downed_all;
        if (!(f.flag & 1)) ++t->downed;
    }
    return true;
}

// ---- handlers ----

bool GsmBattle::from_master(NetSource s, const AbstractNetForm& f) const {
    // True only if the form names the current master's pid and also passes from_owner for that
    // pid; the pid alone is just a claim in the form.
    GsGame* g = gs_server();
    return g && f.pid == g->master && from_owner(s, f);
}

// The lowest flag present selects the action: 0x01 opens a new term, 0x02 marks a kind 3 term so
// that it may end early, 0x04 asks for a term to be sent. The first two are for the master only,
// the third for any room member at a valid place.
bool GsmBattle::on_EneTerm(NetSource s, NetForm_EneTerm& f) {
    EnemyBattleState& e = enemy_state;
    if (!e.active) return true;
    if (f.flag & 0x01) {
        // Term numbers must rise, so a late or repeated form cannot reopen an old term.
        if (!from_master(s, f) || int(f.term) <= e.current_term || term_find(*this, f.term) || e.terms.size() >= kTermMax)
            return true;
        e.terms.push_back(make_term(f));
        mark_cp(e, f);
        e.current_term = f.term;
        field_relay(f);
    } else if (f.flag & 0x02) {
        if (!from_master(s, f)) return true;
        if (EnemyTerm* t = term_find(*this, f.term))
            if (t->term.kind_ == 3) t->term.flag = uint8_t(t->term.flag | 0x02);
    } else if (f.flag & 0x04) {
        if (!from_room_member(s, f) || !place_valid(f.pid)) return true;
        EnemyTerm* t = f.term != 0 ? term_find(*this, f.term) : nullptr;
        // Number 0 asks for the main term rather than a given one: kind 1 if there is one,
        // otherwise kind 2.
        if (f.term == 0) {
            t = term_of_kind(*this, 1);
            if (!t) t = term_of_kind(*this, 2);
        }
        if (t) send_term(*this, *t, f.pid);
    }
    return true;
}

// Accepts up to eight spawn requests from the master and hands each to the human player with the
// least enemy cost. The host gets a kind 0 notice and has kRequestTimeoutMs to confirm before
// enemy_step withdraws it.
bool GsmBattle::on_EneReq(NetSource s, NetForm_EneReq& f) {
    EnemyBattleState& e = enemy_state;
    if (!e.active || !from_master(s, f)) return true;
    // Sequence numbers wrap at 256: a count up to 126 ahead is new, anything else old.
    if (uint8_t(f.count - e.request_seq) > 126) return true;
    e.request_seq = f.count;
    e.max_cost = f.max_cost;
    const int n = std::min<int>(std::max<int>(f.num, 0), 8);
    for (int i = 0; i < n; ++i) {
        const int32_t eneid = f.eneid[i];
        if (eneid == -1) continue;
        const int cls = eneid & 7;
        // Skips rather than stops, so a cheaper enemy later in the list can still fit. With a
        // limit of 10 and 8 in use, class 0 would make 11 and is passed over, while class 1 makes
        // 9.
        if (e.total_cost + cost_of(cls) > e.max_cost) continue;
        if (cls != 0 && cls != 1 && cls != 4) continue;
        if (request_find(e, eneid) || e.requests.size() >= kRequestMax) continue;
        int host = -1;
        for (int p = 0; p < kPlaces; ++p) {
            const BattlePlayer& pl = players[p];
            // The limit of 30 is tested before the new cost is added, so a host at 29 can still
            // take an enemy of cost 3 and end at 32.
            if (pl.state != 2 || !player_user_valid(pl) || player_is_bot(pl) || pl.enemy_cost >= 30) continue;
            // The strict comparison gives ties to the lowest place.
            if (host < 0 || pl.enemy_cost < players[host].enemy_cost) host = p;
        }
        if (host < 0) break;
        int bot = -1;
        if (cls == 0 || cls == 4) {
            bot = gs_add_kind3_bot(eneid, host);
            // Without a bot the rest of the list is dropped too; the requests accepted earlier in
            // the loop stay.
            if (bot < 0) break;
        }
        EnemyRequest r;
        enemy_request_reset(r);
        r.eneid = eneid;
        r.enemy_class = cls;
        r.state = 1;
        r.station = player_spid(players[host]);
        r.host = host;
        r.bot = bot;
        r.cp = uint8_t(f.cp[i]);
        e.requests.push_back(r);
        e.total_cost += cost_of(cls);
        players[host].enemy_cost += cost_of(cls);
        send_notify(*this, r, 0, host, f.count);
        // push_back stored a copy, so the timer has to be started on the stored element and not on
        // the local r.
        net_timer_start(e.requests.back().timeout, kRequestTimeoutMs);
    }
    return true;
}

// Kind 2 reports that the enemy is up and kind 3 that it is not. Classes 0 and 4 are passed on to
// the bot handling, while class 1 has no bot and goes straight to enemy_bot_report.
bool GsmBattle::on_EneNotify(NetSource s, NetForm_EneNotify& f) {
    EnemyBattleState& e = enemy_state;
    if (!e.active || (f.kind_ != 2 && f.kind_ != 3)) return true;
    EnemyRequest* r = request_find(e, f.eneid);
    // Only the station hosting the enemy reports on it.
    if (!r || (!host_call && GsGame::sender_spid(s, f) != r->station)) return true;
    if (r->enemy_class == 0 || r->enemy_class == 4) {
        NetForm_EneNotify copy = f;
        gs_bot_report(copy);
    } else if (r->enemy_class == 1) {
        enemy_bot_report(*this, f.eneid, 0, f.kind_ == 2);
    }
    return true;
}

// Stores the master's boss state, but replaces cost, latest term, request count and the running
// terms with the server's own figures, then pushes the result to the room under the server's pid.
bool GsmBattle::on_EneBoss(NetSource s, NetForm_EneBoss& f) {
    EnemyBattleState& e = enemy_state;
    if (!e.active || !from_master(s, f)) return true;
    e.boss = f;
    e.boss.cur_cost = int8_t(e.total_cost);
    e.boss.latest_term = uint8_t(e.current_term);
    e.boss.latest_count = e.request_seq;
    int k = 0;
    for (const EnemyTerm& t : e.terms) {
        if (k >= 4) break;
        if (t.term.flag & 0x08) continue;
        e.boss.active_term[k] = t.term.term;
        e.boss.latest_objcnt[k] = t.last_objcnt;
        ++k;
    }
    if (GsGame* g = gs_server()) {
        NetForm_EneBoss c = e.boss;
        c.hdr_flag |= kNetFlagServer;
        c.pid = -1;
        g->push_room(c);
    }
    return true;
}

bool GsmBattle::on_EneZako(NetSource s, NetForm_EneZako& f) {
    EnemyBattleState& e = enemy_state;
    if (!e.active) return true;
    EnemyRequest* r = request_find(e, f.eneid);
    if (!r || r->station != f.src_spid || (!host_call && GsGame::sender_spid(s, f) != r->station)) return true;
    r->conquest_id = f.conquest_id >= 0 && f.conquest_id < kAreas ? f.conquest_id : -1;
    const int alive = int(f.flag & 1u);
    // Vital is refilled only on the first report or when the alive flag flips. A repeated report
    // with the same flag must not undo damage that on_EneDamage has taken off since.
    if (r->alive == -1 || r->alive != alive) {
        r->max_vital = std::max(r->max_vital, finite_or_zero(f.vital));
        r->vital = r->max_vital;
    }
    r->alive = alive;
    field_relay(f);
    return true;
}

// Relayed only while the term still holds the object, so nothing goes out for one whose term has
// ended.
bool GsmBattle::on_EneHopper(NetSource s, NetForm_EneHopper& f) {
    if (!enemy_state.active || !from_master(s, f)) return true;
    EnemyTerm* t = term_find(*this, term_number(f.eneid));
    if (t && object_find(*t, f.eneid)) field_relay(f);
    return true;
}

// The server keeps the vital and relays the damage with the value that remains. Classes up to 4
// are requests, class 5 is a term object and the others are ignored. Targets already at zero are
// dropped, so an object is not counted as downed twice.
bool GsmBattle::on_EneDamage(NetSource s, NetForm_EneDamage& f) {
    if (!enemy_state.active || !from_room_member(s, f)) return true;
    const int cls = f.eneid & 7;
    // Held at zero or above, so a negative damage value cannot heal the target.
    const float dmg = std::max(0.0f, finite_or_zero(f.damage));
    if (cls <= 4) {
        EnemyRequest* r = request_find(enemy_state, f.eneid);
        if (!r || !(r->vital > 0.0f)) return true;
        r->vital = std::max(0.0f, r->vital - dmg);
        NetForm_EneDamage c = f;
        c.vital = r->vital;
        field_relay(c);
    } else if (cls == 5) {
        EnemyTerm* t = term_find(*this, term_number(f.eneid));
        EnemyObject* o = t ? object_find(*t, f.eneid) : nullptr;
        if (!o || !(o->object.vital > 0.0f)) return true;
        o->object.vital -= dmg;
        // count_downed sets the vital to exactly 0, so the relayed form carries 0 even when the
        // blow exceeded what was left.
        if (!(o->object.vital > 0.0f)) count_downed(*this, *t, *o, false);
        NetForm_EneDamage c = f;
        c.vital = o->object.vital;
        field_relay(c);
        // Kept for object_step, which sends this form again to places that have not acknowledged
        // the kill.
        o->last_damage = c;
        o->last_damage.hdr_flag |= kNetFlagReliable;
    }
    return true;
}

bool GsmBattle::on_EneObj(NetSource s, NetForm_EneObj& f) {
    if (!enemy_state.active || !from_master(s, f)) return true;
    EnemyTerm* t = term_find(*this, f.term);
    // Object numbers run 1..255 and do not wrap.
    if (!t || int(f.objcnt) != int(t->last_objcnt) + 1 || object_find(*t, f.eneid)) return true;
    t->objects.emplace_back();
    enemy_object_init(t->objects.back(), f);
    t->last_objcnt = f.objcnt;
    field_relay(f);
    return true;
}

bool GsmBattle::on_EneObjNotify(NetSource s, NetForm_EneObjNotify& f) {
    if (!enemy_state.active || !from_owner(s, f)) return true;
    EnemyTerm* t = term_find(*this, f.term);
    EnemyObject* o = t ? object_find(*t, f.eneid) : nullptr;
    if (!o) return true;
    if (f.kind_ == 0) {
        NetForm_EneObj copy = o->object;
        field_route(f.pid, copy, f.pid);
    } else if (f.kind_ == 2) {
        // An acknowledgement. With mask 0b0110, place 1 leaves 0b0100 and the resends go on for
        // place 2; the last bit to go stops the timer.
        o->resend_mask &= ~(1u << f.pid);
        if (o->resend_mask == 0) o->resend_timer.m_enable = false;
    } else if (f.kind_ == 4 && o->rerequests < kEnemyObjectRerequestMax) {
        // A cabinet that missed the object asks again: answer with the stored form, as
        // the game server's own.
        ++o->rerequests;
        NetForm_EneObj copy = o->object;
        field_route(f.pid, copy, 255);
    }
    return true;
}

// Looks up the current battle and passes a bot's outcome on to enemy_bot_report, where a nonzero
// flag means active. Without a battle it does nothing.
void battle_bot_confirmed(int eneid, int count, int flag) {
    if (GsmBattle* b = gs_battle_mode()) enemy_bot_report(*b, eneid, count, flag != 0);
}

}  // namespace gsm
