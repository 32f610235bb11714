// Battle happenings: the plan drawn from the rule's five slots with the shared generator,
// the master's confirmation, the timeline with its notices and active-kind mask, the drop
// units (placement on the master, collection by players) and the happening forms.
// Received ids, unit indexes, point indexes and sender ids are checked before use.
#include "field/happening.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/numeric.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "field/field_imports.h"
#include "field/marker.h"
#include "field/marker_internal.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "sound/sound.h"
#include "stgobj/stgobj.h"

// Owned by the task block: allocated in happening_task_init, deleted in happening_task_exit. The
// places hold pointers into `points`, so that vector must not be resized once they are filled. A
// unit's `point` is an index that fits both vectors.
struct HappeningData {
    std::vector<Happening> list;
    std::vector<HappeningPoint> points;  // copies of the stage's points
    std::vector<HappeningPlace> places;
};

namespace {


const char* const kNames[HAPPENING_KINDS] = {
    nullptr, "索敵機能障害", "プラントアクセス高速化", "コアシールド機能障害", "修理ＢＯＸ投下", "ＢＡカプセル投下",
};
// Per kind: model object, pick-up effect, body effect (kinds 4 and 5 only).
constexpr uint32_t kUnitObject[HAPPENING_KINDS] = {0, 0, 0, 0, 0x0042A900u, 0x0042A800u};
constexpr int kPickupEffect[HAPPENING_KINDS] = {0, 0, 0, 0, 2017, 2027};
constexpr int kExpireEffect = 2018;
constexpr int kCollectCue = 0x105A4;
constexpr int kExpireCue = 0x10015;

// A draw between lo and hi, both included, moving from lo toward hi.
int draw(uint32_t& state, int lo, int hi) { return rand_range_lcg(hi, &state, lo); }

// False without a local player, whatever the two indexes are, so such a machine places no units of
// its own.
bool is_master() {
    const int me = get_local_player_index();
    return has_local_player() && me == get_master_player();
}
// The session's id wins while a network task exists; otherwise the local index serves, and -1
// means there is no player at all.
int my_player() {
    if (net_get_task()) return net_get_my_player_id();
    return has_local_player() ? get_local_player_index() : -1;
}
void send(AbstractNetForm& f, int player) {
    field_imports().queue_form(f, player);
}
bool sounds_ok() { return marker_detail::sounds_permitted(); }

// Null before the init and after the exit of the task, so callers must test it.
HappeningData* data() {
    HappeningTaskWork* w = happening_task_work();
    return w ? w->data : nullptr;
}

Happening* by_id(HappeningData& d, int id) {
    for (Happening& h : d.list)
        if (h.id == id) return &h;
    return nullptr;
}

// The form counts kinds from 0, so kind 4 travels as 3. Start is in seconds after the battle start
// and length is in seconds.
void fill_set_form(const Happening& h, NetForm_SetHappening& f) {
    f.id = int8_t(h.id);
    f.type = 0;
    f.kind_ = int8_t(h.kind - 1);
    f.time = h.length;
    f.start = h.start;
    f.param = h.param;
}

// A unit index is unique only within its happening, so `parent` carries the happening's id with
// it; `param` is the place index. Type 0 announces a placement and type 2 a collection, and
// happening_on_form reads the same fields back.
void fill_notify(const Happening& h, const HappeningUnit& u, int type, NetForm_NotifyHappening& f) {
    f.id = int8_t(u.index);
    f.type = int8_t(type);
    f.param = int8_t(u.point);
    f.parent = int8_t(h.id);
}

// Ignores -1 and other indexes outside the list, so an unplaced unit's point may be passed.
void free_point(HappeningData& d, int point) {
    if (point >= 0 && point < int(d.places.size())) d.places[size_t(point)].taken = 0;
}

// The kind's model at the pose, twice its size, playing its drop.
uint32_t unit_model(int kind, const Vec3& pose) {
    if (kind < 0 || kind >= HAPPENING_KINDS || !kUnitObject[kind]) return 0;
    const OsoHandle m = oso_create(kUnitObject[kind], &pose, nullptr);
    OsoInstance* inst = m ? oso_get_instance(m) : nullptr;
    if (!inst) return 0;
    inst->placement.scale = {2.0f, 2.0f, 2.0f};
    oso_play_motion("shoot0", m, 1.0f);
    return m;
}

// Picks the effect and sound from `collected`, which is why that flag is cleared last. Without a
// model only the flag changes, so the repeated calls from state 0 replay nothing.
void unit_release(Happening& h, HappeningUnit& u) {
    if (u.model) {
        const bool got = u.collected != 0;
        marker_detail::unit_effect(got ? kPickupEffect[h.kind] : kExpireEffect, u.pose);
        if (sounds_ok()) snd_se_play_at(got ? kCollectCue : kExpireCue, &u.pose, 80.0f, 1.0f, 0.0f, false);
        oso_destroy(&u.model);
        u.model = 0;
    }
    u.collected = 0;
}

// The timeline's phases are 0 for twenty seconds ahead, 1 for the beginning, 2 for fifteen seconds
// before the end and 3 for the end.
void notice(HappeningTaskWork& w, int kind, int phase) {
    if (w.flags & 2u) return;  // the silent pass
    if (marker_detail::hud_happenings_blocked()) return;
    marker_detail::happening_notice(kind, phase);
}

// A linked point is stored relative to a stage object: its position is turned by the object's
// matrix and then shifted by the fourth column. With no link, or when the matrix cannot be had,
// the stored position is used as it is.
Vec3 point_pose(const HappeningPoint& p) {
    Mat4 m;
    if (p.link && stgobj_get_object_matrix(int32_t(p.link), &m) != 0)
        return {m.m[0] * p.pos.x + m.m[1] * p.pos.y + m.m[2] * p.pos.z + m.m[3],
                m.m[4] * p.pos.x + m.m[5] * p.pos.y + m.m[6] * p.pos.z + m.m[7],
                m.m[8] * p.pos.x + m.m[9] * p.pos.y + m.m[10] * p.pos.z + m.m[11]};
    return p.pos;
}

// States: 0 idle, 1 placed and waiting for its model, 2 dropping for 45 frames, 3 resting and
// collectable, 4 flying to its collector. Placement moves a unit to 1 and a received collection
// moves it to 4; the other changes happen here.
void unit_step(HappeningData& d, Happening& h, HappeningUnit& u) {
    const float step = frame_step_scale > 0 ? frame_step_scale : 1.0f;
    switch (u.state) {
    case 0: unit_release(h, u); break;
    case 1:
        if (u.point >= 0 && u.point < int(d.points.size())) u.pose = point_pose(d.points[size_t(u.point)]);
        // A model left from before is kept, so a unit has at most one.
        if (!u.model) u.model = unit_model(h.kind, u.pose);
        u.anim = 0;
        u.state = 2;
        break;
    case 2:
        u.anim = std::min(u.anim + step, 45.0f);
        if (u.anim >= 45.0f) u.state = 3;
        break;
    case 3: break;
    case 4: {
        // Starting from the flight's own origin keeps the unit in place if the player's position
        // is not written.
        Vec3 to = u.flight_start;
        get_player_position(u.collector, to);
        u.anim = std::min(u.anim + step, 10.0f);
        // Ten frames map to 0 to 1, so at frame 5 the unit is halfway. The target is read anew at
        // each step, so the path follows a moving player.
        const float s = u.anim * 0.1f;
        u.pose = vec3_add(u.flight_start, vec3_scale(vec3_sub(to, u.flight_start), s));
        if (u.anim >= 10.0f) {
            u.state = 0;
            unit_release(h, u);
        }
        break;
    }
    default: u.state = 0; break;
    }
}

// Steps the units of a running happening and replaces those without a point. The timer runs down
// on every machine, so a new master can take over the placing without starting the wait again.
void units_update(HappeningData& d, Happening& h) {
    const int frames = int(frame_step_scale > 0 ? frame_step_scale : 1.0f);
    for (HappeningUnit& u : h.units) {
        unit_step(d, h, u);
        if (u.point != -1) continue;
        u.respawn_timer -= frames;
        if (u.respawn_timer > 0) continue;
        // A fresh master holds back for 120 frames. The timer stays at or below zero meanwhile, so
        // the placement is tried again at each update.
        if (!is_master() || master_frames_since_change() < 120) continue;
        happening_unit_place_random(u, h.kind, h.id);
    }
}

void effect_of(const Happening& h) {
    if (h.kind >= 1 && h.kind <= 3) marker_detail::set_alerts(h.kind);
}

// True only in the update where the clock reaches `at`: the previous clock lies before it and the
// current one at or after it. With `at` 1016, going from 1000 to 1016 passes, and going from 1016
// to 1032 does not. The signed differences keep this right when the millisecond clock wraps.
bool passes(uint32_t prev, uint32_t now, uint32_t at) {
    return int32_t(at - prev) > 0 && int32_t(now - at) >= 0;
}

// Moves each happening from 0 (waiting) through 1 (running) and 3 (ending) to 2 (over). The tests
// follow one another without else, so several changes can fall in one update, and the clean-up of
// state 3 runs before `done` takes the happening out.
void timeline(HappeningTaskWork& w, HappeningData& d) {
    const uint32_t now = marker_now();
    const bool blocked = marker_detail::hud_happenings_blocked();
    for (Happening& h : d.list) {
        if (h.done) continue;
        // Clock values are in milliseconds. With start 120 and length 60 the happening begins
        // 120000 after the battle start and ends at 180000; the early notice falls at 100000 and
        // the closing one at 165000.
        const uint32_t begin = w.battle_start + uint32_t(h.start) * 1000u;
        const uint32_t end = begin + uint32_t(h.length) * 1000u;
        const uint32_t bit = 1u << h.kind;
        // Blocking ends even a waiting or running happening for good, by way of state 3, so that
        // its mask bit and its models go too.
        if (blocked && h.state != 2) h.state = 3;
        if (h.state == 0) {
            if (passes(w.prev_clock, now, begin - 20000u)) notice(w, h.kind, 0);
            if (int32_t(now - begin) < 0) continue;
            // The whole span already lies in the past, as after a late start of the timeline, so
            // it is closed without notices or units.
            if (int32_t(now - end) >= 0) {
                h.state = 2;
            } else {
                notice(w, h.kind, 1);
                h.state = 1;
            }
        }
        if (h.state == 1) {
            h.remaining = float(int32_t(end - now)) * 0.001f;
            if (passes(w.prev_clock, now, end - 15000u)) notice(w, h.kind, 2);
            effect_of(h);
            w.active |= bit;
            if (int32_t(now - end) >= 0) {
                notice(w, h.kind, 3);
                h.state = 3;
            }
        }
        if (h.state == 3) {
            w.active &= ~bit;
            h.remaining = 0;
            h.state = 2;
            // Units not yet collected vanish with the expiry effect.
            for (HappeningUnit& u : h.units) unit_release(h, u);
        }
        if (h.state == 2) {
            h.done = 1;
            continue;
        }
        units_update(d, h);
    }
    // Both lines must come after the loop: `passes` compares with the clock of the update before,
    // and the silent flag has to cover the notices of every happening in the first pass.
    w.prev_clock = now;
    w.flags &= ~2u;
}

// Holds the timeline back until each planned happening is confirmed. An empty plan counts as
// confirmed and starts at once.
void sync(HappeningTaskWork& w, HappeningData& d) {
    bool all = true;
    for (const Happening& h : d.list) all = all && h.confirmed;
    if (all) {
        // Bit 0 lets the timeline run; bit 1 silences its first pass, where the previous clock is
        // not yet one of its own and notices long past could seem due.
        w.flags |= 3u;
        return;
    }
    if (--w.sync_countdown > 0) return;
    if (is_master()) {
        for (const Happening& h : d.list) {
            NetForm_SetHappening f;
            fill_set_form(h, f);
            send(f, my_player());
        }
    } else {
        NetForm_Query q;
        q.request = 0x80;
        send(q, my_player());
    }
    // Five seconds counted in updates, 300 at 60 frames a second, before the forms or the query
    // are sent again.
    w.sync_countdown = int32_t(nominal_fps > 0 ? nominal_fps : 60.0f) * 5;
}

}  // namespace


const char* happening_kind_name(int kind) { return kind >= 1 && kind <= 5 ? kNames[kind] : nullptr; }

// Bits 13 to 15 hold the id and bits 8 to 12 the kind; the low byte stays free for a unit. Id 2 of
// kind 4 gives 0x4400, and its unit 3 becomes 0x4483 with bit 7 set.
uint32_t happening_key(int id, int kind) { return (uint32_t(id) & 7u) << 13 | (uint32_t(kind) & 31u) << 8; }

// ---- planning -------------------------------------------------------------------------------

int happening_plan(const HappeningRule& rule, uint32_t seed, std::vector<Happening>& out, HappeningForecast& fc) {
    // Seed and rule alone decide the plan. The number and order of the draws are therefore part of
    // the result: an added, dropped or swapped draw changes everything after it, and machines that
    // disagree on it would plan different happenings.
    out.clear();
    fc = HappeningForecast{};
    if (rule.flags & ((1u << 3) | (1u << 19))) return 0;
    // The table has one entry per second, end included, and covers at least ten minutes even when
    // the rule has no time limit.
    const int T = std::max(600, rule.time_limit);
    std::vector<uint16_t> occupied(size_t(T) + 1, 0);
    uint32_t state = seed;
    int enabled[HAPPENING_SLOTS];
    int n = 0, W = 0;
    for (int i = 0; i < HAPPENING_SLOTS; ++i) {
        const HappeningSlot& s = rule.slots[i];
        if (s.kind > 0 && s.kind <= 5 && s.weight > 0) enabled[n++] = i, W += s.weight;
    }
    // The stored chance is a signed byte, so 0xFF arrives as -1 and counts as 0.
    const int P = std::clamp(int(rule.chance), 0, 100);
    // Both bounds are cut to the number of usable slots and raised to at least 1, which also keeps
    // `fewest` from exceeding `most`.
    const int fewest = std::max(std::min({int(rule.fewest), int(rule.most), n}), 1);
    const int most = std::max(std::min(int(rule.most), n), 1);
    if (n > 0 && W > 0) {
        for (int k = 0; k < n; ++k) {
            const HappeningSlot& s = rule.slots[enabled[k]];
            HappeningForecastRow& r = fc.rows[fc.count++];
            r.kind = s.kind;
            r.name = happening_kind_name(s.kind);
            if (n == 1) {
                r.chance = float(P) * 0.01f;
            } else {
                const float w = float(s.weight), tw = float(W);
                // An estimate: the weighted chance of being picked first, plus an even share of
                // the further picks when it is not. With weights 50, 30 and 20, one to two
                // happenings and a chance of 80, the first slot gets (0.5 / 2 * 0.5 + 0.5) * 0.8 =
                // 0.5.
                r.chance = ((((float(fewest + most) * 0.5f) - 1.0f) / float(n - 1)) * ((tw - w) / tw) + w / tw) *
                           float(P) * 0.01f;
            }
        }
    }
    if (n == 0) return 0;
    // The draw is 0 to 99, so a chance of 0 never passes and 100 always does. The forecast rows
    // are already filled and stay, even when nothing is planned.
    if (draw(state, 0, 99) >= P) return 0;
    const int c = draw(state, fewest, most);
    int remaining[HAPPENING_SLOTS];
    int rn = n, rw = W;
    std::copy(enabled, enabled + n, remaining);
    int chosen[HAPPENING_SLOTS];
    int cn = 0;
    // Weighted picks without putting back. With weights 50, 30 and 20 a draw of 60 passes the sum
    // 50 and stops at 80, taking the second slot; the next draw then runs over the remaining 70.
    for (int k = 0; k < c && rn > 0 && rw > 0; ++k) {
        const int x = draw(state, 0, rw - 1);
        int sum = 0;
        for (int j = 0; j < rn; ++j) {
            sum += rule.slots[remaining[j]].weight;
            if (sum > x) {
                chosen[cn++] = remaining[j];
                rw -= rule.slots[remaining[j]].weight;
                std::copy(remaining + j + 1, remaining + rn, remaining + j);
                --rn;
                break;
            }
        }
    }
    std::vector<int> candidates;
    for (int k = 0; k < cn; ++k) {
        const HappeningSlot& s = rule.slots[chosen[k]];
        // The rule counts in tens of seconds: earliest 6 and latest 12 allow starts from 60 to
        // 120. Cutting `hi` to the table's end keeps the lookups below in range; if `lo` ends up
        // above `hi` there is no candidate.
        int lo = std::max(int(s.earliest) * 10, 0), hi = std::max(int(s.latest) * 10, 0);
        if (rule.time_limit > 0) lo = std::min(lo, rule.time_limit), hi = std::min(hi, rule.time_limit);
        hi = std::min(hi, T);
        candidates.clear();
        for (int t = lo; t <= hi; ++t)
            if (occupied[size_t(t)] == 0) candidates.push_back(t);
        // Skipping here uses up no draw and no id, so ids stay equal to positions in the list.
        if (candidates.empty()) continue;
        // Shortest 3 and longest 6 give 30 to 60 seconds. The cap at 255 is what the one-byte
        // length can hold.
        const int length = std::clamp(int(s.shortest) * 10 + draw(state, 0, (int(s.longest) - int(s.shortest)) * 10), 0, 255);
        const int start = candidates[size_t(std::clamp(draw(state, 0, int(candidates.size()) - 1), 0,
                                                       int(candidates.size()) - 1))];
        Happening h;
        h.id = uint8_t(out.size());
        h.kind = s.kind;
        h.start = uint16_t(start);
        h.length = uint8_t(length);
        // For the drop kinds the parameter is a drawn amount, at least 3 for kind 4 and 1 for kind
        // 5; the task makes three units for each.
        if (s.kind == 4) h.param = uint8_t(draw(state, 3, std::max(int(s.param), 3)));
        else if (s.kind == 5) h.param = uint8_t(draw(state, 1, std::max(int(s.param), 1)));
        else if (s.kind == 2 || s.kind == 3) h.param = s.param;
        // Here the parameter is a percentage, so 150 becomes 1.5.
        if (s.kind != 4 && s.kind != 5) h.value = float(s.param) * 0.01f;
        h.key = happening_key(h.id, h.kind);
        out.push_back(std::move(h));
        // Keeps starts more than 30 seconds apart: a start at 100 blocks 70 to 130. Only starts
        // are kept apart, so a long happening may still overlap the next one.
        for (int t = std::max(start - 30, 0); t <= std::min(start + 30, T); ++t) ++occupied[size_t(t)];
    }
    // The order of the forecast rows by planned start.
    int row_start[HAPPENING_SLOTS];
    for (int r = 0; r < fc.count; ++r) {
        row_start[r] = -1;
        for (const Happening& h : out)
            if (h.kind == fc.rows[r].kind) row_start[r] = h.start;
    }
    // Repeatedly takes the row with the earliest start and marks it used with -1. Rows whose kind
    // was not planned hold -1 from the beginning and never enter the order.
    for (;;) {
        int best = -1;
        for (int r = 0; r < fc.count; ++r)
            if (row_start[r] >= 0 && (best < 0 || row_start[r] < row_start[best])) best = r;
        if (best < 0) break;
        fc.order[fc.order_count++] = uint8_t(best);
        row_start[best] = -1;
    }
    return int(out.size());
}

// ---- the task -------------------------------------------------------------------------------

HappeningTaskWork* happening_task_work() {
    TaskInfo* t = find_task(HAPPENING_TASK_ID);
    if (!t || t->uid != HAPPENING_TASK_ID || !(t->flags & 3u) || !t->work) return nullptr;
    auto* w = static_cast<HappeningTaskWork*>(t->work);
    return w->data ? w : nullptr;
}

std::vector<Happening>* happening_list() {
    HappeningData* d = data();
    return d ? &d->list : nullptr;
}

void happening_task_open() {
    open_task_once(int(sizeof(HappeningTaskWork)), HAPPENING_TASK_ID, HAPPENING_TASK_ID, HAPPENING_TASK_PRIORITY,
                   {happening_task_init, happening_task_update, happening_task_exit, happening_task_draw}, "happening");
}

void happening_task_init(void* block) {
    // Constructed in the task's own memory, so happening_task_exit calls the destructor by hand
    // instead of deleting the block.
    auto* w = new (block) HappeningTaskWork();
    w->data = new HappeningData();
    GameRuleRecord game_rule{};
    get_game_rule(&game_rule);
    const HappeningRule rule = happening_rule_of(game_rule);
    w->battle_start = rule.battle_start;
    // The server's id and the battle start make the seed; a different value on one machine would
    // give it a different plan.
    const uint32_t seed = net_get_sender()->gs_spid() + rule.battle_start;
    happening_plan(rule, seed, w->data->list, w->forecast);
    for (Happening& h : w->data->list) {
        if (h.kind != 4 && h.kind != 5) continue;
        const int n = std::min(int(h.param) * 3, HAPPENING_UNITS_MAX);
        for (int i = 0; i < n; ++i) {
            HappeningUnit u;
            u.index = i;
            u.id = int32_t(h.key | 0x80u | uint32_t(i));
            // Types cycle through 1, 2 and 4 and are matched against the low three flag bits of
            // the points, so the units spread over the three groups of points.
            u.type = 1 << (i % 3);
            h.units.push_back(u);
        }
    }
    {
        std::vector<HappeningPoint> buf(HAPPENING_POINTS_MAX);
        const int n = std::clamp(happening_stage_points(game_rule.stage, buf.data(), HAPPENING_POINTS_MAX), 0,
                                 HAPPENING_POINTS_MAX);
        // A point with negative flags ends the list.
        for (int i = 0; i < n && buf[size_t(i)].flags >= 0; ++i) w->data->points.push_back(buf[size_t(i)]);
    }
    // Done only now that `points` has its final size, because the addresses of its elements are
    // kept.
    for (const HappeningPoint& p : w->data->points) w->data->places.push_back({&p, 0});
}

void happening_task_update(void* block) {
    auto* w = static_cast<HappeningTaskWork*>(block);
    if (!w || !w->data) return;
    // Two separate tests, so the timeline starts in the same update in which the last confirmation
    // is seen.
    if (!(w->flags & 1u)) sync(*w, *w->data);
    if (w->flags & 1u) timeline(*w, *w->data);
}

void happening_task_exit(void* block) {
    auto* w = static_cast<HappeningTaskWork*>(block);
    if (!w || !w->data) return;
    // The units own their models, which must be destroyed before the list goes.
    for (Happening& h : w->data->list)
        for (HappeningUnit& u : h.units) unit_release(h, u);
    delete w->data;
    w->data = nullptr;
    w->~HappeningTaskWork();
}

void happening_task_draw(void*) {}

// ---- queries -------------------------------------------------------------------------------

bool happening_is_active(int kind) {
    HappeningTaskWork* w = happening_task_work();
    return w && kind >= 1 && kind <= 5 && (w->active >> kind & 1u);
}

// The value of the first running happening of that kind, 0 when there is none. It reads the state
// and not the mask, and the planner sets no value for kinds 4 and 5.
float happening_active_param(int kind) {
    HappeningData* d = data();
    if (!d) return 0.0f;
    for (const Happening& h : d->list)
        if (h.state == 1 && h.kind == kind) return h.value;
    return 0.0f;
}

bool happening_core_shield_value(float* out) {
    if (!happening_is_active(3)) return false;
    if (out) *out = happening_active_param(3);
    return true;
}

// Copies the forecast made at the start and adds the live state to the copy, so the stored one
// never carries an old `active` or `remaining`.
int happening_get_forecast(HappeningForecast* out) {
    HappeningTaskWork* w = happening_task_work();
    if (!w || !out) return 0;
    *out = w->forecast;
    for (int r = 0; r < out->count; ++r) {
        for (const Happening& h : w->data->list) {
            if (h.kind == out->rows[r].kind && h.state == 1) {
                out->rows[r].active = 1;
                out->rows[r].remaining = h.remaining;
            }
        }
    }
    return out->count;
}

// Asks only whether a slot has a kind and a weight; the rule's chance and flags are not looked at.
// An index outside 0 to 15 is read as rule 0.
bool rule_has_happenings(int rule_index) {
    if (rule_index < 0 || rule_index > 15) rule_index = 0;
    GameRuleRecord game_rule{};
    make_game_rule(rule_index, &game_rule, nullptr);
    const HappeningRule r = happening_rule_of(game_rule);
    for (const HappeningSlot& s : r.slots)
        if (s.kind > 0 && s.weight > 0) return true;
    return false;
}

bool happening_unit_first(HappeningUnitIter& it, uint32_t kind_mask) {
    it = HappeningUnitIter{};
    // A mask of 0 means both drop kinds, bits 4 and 5.
    it.mask = kind_mask ? kind_mask : 0x30u;
    it.happening = 0;
    it.unit = -1;
    return happening_unit_next(it);
}

// The iterator keeps indexes and looks the list up anew at each step. `unit` names the one last
// returned, hence -1 before the first unit of a happening. Happenings that are not running are
// passed over, as are those outside the mask.
bool happening_unit_next(HappeningUnitIter& it) {
    HappeningData* d = data();
    it.current = nullptr;
    if (!d || it.happening < 0) return false;
    while (it.happening < int(d->list.size())) {
        Happening& h = d->list[size_t(it.happening)];
        if (h.state == 1 && (it.mask >> h.kind & 1u) && it.unit + 1 < int(h.units.size())) {
            ++it.unit;
            it.current = &h.units[size_t(it.unit)];
            return true;
        }
        ++it.happening;
        it.unit = -1;
    }
    return false;
}

HappeningUnit* happening_unit_by_id(int unit_id) {
    HappeningData* d = data();
    if (!d) return nullptr;
    // Takes the key apart again: 0x4483 gives id 2, index 3 and kind 4. A unit is found only while
    // its happening is running.
    const int id = (unit_id >> 13) & 7, index = unit_id & 0x7F;
    for (Happening& h : d->list)
        if ((h.id & 7) == id && h.state == 1 && index < int(h.units.size()) &&
            ((unit_id >> 8) & 31) == h.kind)
            return &h.units[size_t(index)];
    return nullptr;
}

// A collected unit loses its point at once, so this is false during its flight as well.
bool happening_unit_position(const HappeningUnit& u, Vec3& out) {
    if (u.point == -1) return false;
    out = u.pose;
    return true;
}

bool happening_unit_can_collect(int player, const HappeningUnit& u, const Vec3& body, float radius) {
    if (player < 0 || player > 23 || u.point == -1 || u.state != 3 || (u.collected_by >> player & 1u)) return false;
    const Vec3 d = vec3_sub(body, u.pose);
    // The unit counts as a sphere of radius 3: a body of radius 1 must be nearer than 4, compared
    // as squares to save the root.
    const float r = radius + 3.0f;
    return vec3_dot(d, d) < r * r;
}

// Only reports the collection; the repair or gauge fill and the unit's flight follow when the form
// comes back through happening_on_form. The search by address finds the parent happening and
// refuses a unit outside the list.
bool happening_unit_collect(int player, HappeningUnit& u) {
    HappeningData* d = data();
    if (!d || player < 0 || player > 23 || (u.collected_by >> player & 1u)) return false;
    for (const Happening& h : d->list) {
        for (const HappeningUnit& x : h.units) {
            if (&x != &u) continue;
            NetForm_NotifyHappening f;
            fill_notify(h, u, 2, f);
            send(f, player);
            // Stops the same player from reporting again while the form is under way; the next
            // placement clears the bits.
            u.collected_by |= 1u << player;
            return true;
        }
    }
    return false;
}

// Takes a free point that fits the unit's type and kind and announces it. Units get here without a
// point, so no earlier place has to be freed.
bool happening_unit_place_random(HappeningUnit& u, int kind, int happening_id) {
    HappeningData* d = data();
    if (!d || d->places.empty()) return false;
    const uint32_t kind_bit = kind == 4 ? 0x08u : kind == 5 ? 0x10u : 0u;
    const auto fits = [&](const HappeningPlace& p) {
        const uint32_t f = uint32_t(p.point->flags);
        if (p.taken || !(f & uint32_t(u.type))) return false;
        // Bit 3 reserves a point for kind 4 and bit 4 for kind 5; with neither set it serves both.
        const uint32_t which = f & 0x18u;
        return which == 0 || (which & kind_bit) != 0;
    };
    // One round of the points counts the free ones; the walk then lands on the r-th of
    // them (modulo their number), which is where repeated rounds would have stopped.
    int free_count = 0;
    for (const HappeningPlace& p : d->places) free_count += fits(p) ? 1 : 0;
    if (free_count == 0) return false;
    const int r = rand_range(int(d->places.size()), 0) % free_count;
    int seen = 0;
    for (size_t i = 0; i < d->places.size(); ++i) {
        if (!fits(d->places[i])) continue;
        // With r = 2 and fitting places 1, 4 and 5, the first two are passed over and 5 is taken.
        if (seen++ < r) continue;
        d->places[i].taken = 1;
        // Must be set before the form is filled, which sends this index.
        u.point = int32_t(i);
        u.state = 1;
        u.collected_by = 0;
        Happening* h = by_id(*d, happening_id);
        if (h) {
            NetForm_NotifyHappening f;
            fill_notify(*h, u, 0, f);
            send(f, my_player());
        }
        return true;
    }
    return false;
}

// ---- forms ---------------------------------------------------------------------------------

bool happening_on_form(const AbstractNetForm& form) {
    HappeningTaskWork* w = happening_task_work();
    if (!w) return false;
    HappeningData& d = *w->data;
    if (form.kind() == 126) {
        const auto& f = static_cast<const NetForm_SetHappening&>(form);
        if (w->flags & 1u) return true;
        // Only the id is used: the local plan already holds the times, and the form merely
        // confirms it.
        if (Happening* h = by_id(d, f.id)) h->confirmed = 1;
        return true;
    }
    if (form.kind() != 127) return true;
    const auto& f = static_cast<const NetForm_NotifyHappening&>(form);
    Happening* h = by_id(d, f.parent);
    if (!h || f.id < 0 || f.id >= int(h->units.size())) return true;
    HappeningUnit& u = h->units[size_t(f.id)];
    if (f.type == 0 || f.type == 1) {
        if (f.param < 0 || f.param >= int(d.places.size())) return true;
        u.collected_by = 0;
        // The first placement received is binding, and later ones change no point until a
        // collection clears the flag. A point chosen locally gives way to the received one and is
        // freed, so it is not left taken.
        if (!u.placed_by_form) {
            if (u.point != -1 && u.point != f.param) free_point(d, u.point);
            u.point = f.param;
            d.places[size_t(f.param)].taken = 1;
            u.placed_by_form = 1;
            if (u.state == 0 || u.state == 4) u.state = 1;
        }
    } else if (f.type == 2) {
        const int pid = f.pid;
        if (pid < 0 || pid > 23 || u.point == -1) return true;  // a second relay finds it unplaced
        // The benefit is applied only where the player is simulated, so it is not given once per
        // machine.
        if (is_player_controlled_here(pid)) {
            if (h->kind == 4) player_repair_ratio(pid, 0.5f, 1.0f);
            if (h->kind == 5) marker_detail::fill_arms_gauge(pid);
        }
        // The place is freed before the index is overwritten, or it would stay taken.
        free_point(d, u.point);
        u.point = -1;
        u.placed_by_form = 0;
        // Ten seconds in frames, 600 at 60 frames a second, until the master may place the unit
        // again.
        u.respawn_timer = int32_t(nominal_fps > 0 ? nominal_fps : 60.0f) * 10;
        u.flight_start = u.pose;
        u.state = 4;
        u.anim = 0;
        // Makes unit_release play the pick-up effect instead of the expiry one when the flight
        // ends.
        u.collected = 1;
        u.collector = pid;
    }
    return true;
}

// Gives the host the plan and the units through the forms used on the network. False without a
// task or with an empty plan.
bool happening_hand_to_server() {
    HappeningData* d = data();
    if (!d) return false;
    for (const Happening& h : d->list) {
        NetForm_SetHappening f;
        fill_set_form(h, f);
        host_set_happening(f);
        for (const HappeningUnit& u : h.units) {
            NetForm_NotifyHappening n;
            fill_notify(h, u, 0, n);
            host_notify_happening(n);
        }
    }
    return !d->list.empty();
}

// ---- the drop points file ------------------------------------------------------------------

std::vector<uint8_t> happening_points_write(const std::vector<HappeningStagePoint>& points) {
    // An 8-byte head of mark and count, then 24 bytes per point: stage, x, y, z, flags and link,
    // all little-endian. Two points make 56 bytes, the second starting at 32.
    // happening_points_parse reads the same layout, so the two must change together.
    std::vector<uint8_t> out(8 + points.size() * 24, 0);
    out[0] = 'H', out[1] = 'P', out[2] = 'N', out[3] = 'T';
    bytes::put_u32le(&out[4], uint32_t(points.size()));
    size_t o = 8;
    for (const HappeningStagePoint& p : points) {
        bytes::put_u32le(&out[o], uint32_t(p.stage));
        bytes::put_f32le(&out[o + 4], p.point.pos.x);
        bytes::put_f32le(&out[o + 8], p.point.pos.y);
        bytes::put_f32le(&out[o + 12], p.point.pos.z);
        bytes::put_u32le(&out[o + 16], uint32_t(p.point.flags));
        bytes::put_u32le(&out[o + 20], p.point.link);
        o += 24;
    }
    return out;
}

bool happening_points_parse(const uint8_t* data, size_t size, std::vector<HappeningStagePoint>& out) {
    out.clear();
    if (!data || size < 8 || data[0] != 'H' || data[1] != 'P' || data[2] != 'N' || data[3] != 'T') return false;
    const uint32_t n = bytes::get_u32le(data + 4);
    // The count is limited before it is multiplied, and the data may be longer than needed but not
    // shorter.
    if (n > uint32_t(HAPPENING_FILE_MAX) || size < 8 + size_t(n) * 24) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = data + 8 + size_t(i) * 24;
        HappeningStagePoint s;
        s.stage = int32_t(bytes::get_u32le(p));
        s.point.pos = {bytes::get_f32le(p + 4), bytes::get_f32le(p + 8), bytes::get_f32le(p + 12)};
        s.point.flags = int32_t(bytes::get_u32le(p + 16));
        s.point.link = bytes::get_u32le(p + 20);
        // An infinite or NaN coordinate would spread into unit poses and distance tests.
        if (!std::isfinite(s.point.pos.x) || !std::isfinite(s.point.pos.y) || !std::isfinite(s.point.pos.z)) return false;
        out.push_back(s);
    }
    return true;
}

std::vector<HappeningStagePoint> happening_points_demo() {
    std::vector<HappeningStagePoint> v;
    for (int i = 0; i < 6; ++i) {
        HappeningStagePoint p;
        p.stage = 0;
        p.point.pos = {-30.0f + 12.0f * float(i), 0.0f, i % 2 ? 25.0f : -25.0f};
        // All three types fit each point; the first three points are kept for kind 4 and the rest
        // for kind 5.
        p.point.flags = 7 | (i < 3 ? 0x08 : 0x10);
        v.push_back(p);
    }
    return v;
}

namespace {

// Filled on first use or by happening_points_set, and shared by all stages; happening_stage_points
// filters it.
std::vector<HappeningStagePoint> g_stage_points;
bool g_stage_points_loaded = false;

}  // namespace

// The next happening_stage_points call reads the file again.
void happening_points_reset() {
    g_stage_points.clear();
    g_stage_points_loaded = false;
}

void happening_points_set(std::vector<HappeningStagePoint> points) {
    g_stage_points = std::move(points);
    // Keeps a later query from loading the file over the given points.
    g_stage_points_loaded = true;
}

HappeningRule happening_rule_of(const GameRuleRecord& g) {
    HappeningRule r;
    r.time_limit = g.time;
    r.battle_start = uint32_t(g.battle_start_time);
    r.flags = g.flags;
    for (int i = 0; i < HAPPENING_SLOTS; ++i) {
        const uint8_t* b = g.detail + RULE_DETAIL_HAPPENING_SLOTS + 8 * i;
        // Eight bytes per slot, in the order of the fields; happening_rule_store writes the same
        // order.
        r.slots[i] = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
    }
    r.fewest = g.detail[RULE_DETAIL_HAPPENING_FEWEST];
    r.most = g.detail[RULE_DETAIL_HAPPENING_MOST];
    r.chance = int8_t(g.detail[RULE_DETAIL_HAPPENING_CHANCE]);
    return r;
}

// Writes only the slots and the three counters. Time limit, battle start and flags lie outside the
// detail bytes and stay as they are in the record.
void happening_rule_store(const HappeningRule& h, GameRuleRecord& g) {
    for (int i = 0; i < HAPPENING_SLOTS; ++i) {
        uint8_t* b = g.detail + RULE_DETAIL_HAPPENING_SLOTS + 8 * i;
        const HappeningSlot& s = h.slots[i];
        const uint8_t v[8] = {s.kind, s.weight, s.shortest, s.longest, s.earliest, s.latest, s.param, s.reserved};
        std::copy(v, v + 8, b);
    }
    g.detail[RULE_DETAIL_HAPPENING_FEWEST] = h.fewest;
    g.detail[RULE_DETAIL_HAPPENING_MOST] = h.most;
    g.detail[RULE_DETAIL_HAPPENING_CHANCE] = uint8_t(h.chance);
}

int happening_stage_points(int stage, HappeningPoint* out, int max) {
    std::vector<HappeningStagePoint>& points = g_stage_points;
    if (!g_stage_points_loaded) {
        // Set before the attempt, so a missing or refused file is not tried again at each call.
        g_stage_points_loaded = true;
        if (uint8_t* img = load_file("rom/happening.bin")) {
            // The size is that of the last file loaded, so it must be read before another load.
            if (!happening_points_parse(img, fs_state()->file_last_size, points))
                log_print(LOG_SEV_ERROR, "happening: rom/happening.bin refused; no drop points\n");
            mem_free(img);
        }
    }
    int n = 0;
    // Points beyond `max` are dropped, and a null `out` gives 0, not the number available.
    for (const HappeningStagePoint& p : points)
        if (p.stage == stage && n < max && out) out[n++] = p.point;
    return n;
}
