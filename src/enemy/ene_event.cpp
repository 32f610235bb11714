// The battle event schedule: the situation record, applying received events, the start
// and finish effects, the per-event timers and the queries over the list.
#include "enemy/ene_event.h"

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_director.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"

namespace {

constexpr float kFps = 60.0f;
// Frame counts rather than seconds, because the event timers are lowered by the frame advance: 2 ×
// 60 = 120 frames between queries, 3 × 60 = 180 between rounds of object requests.
constexpr float kQueryFrames = 2.0f * kFps;
constexpr float kObjectFrames = 3.0f * kFps;

// One battle's state, shared by every function here. ene_event_apply() writes received forms into
// the list, and ene_situation_step() then turns each state change into effects, runs the timers
// and recounts the totals. ene_situation_reset() replaces everything but the list and highest_key,
// so a new member starts each battle at its default given here.
struct Situation {
    uint8_t highest_key = 0;
    // Null until the first ene_situation_reset() and again after ene_situation_free(); the
    // functions that walk the list test for that first. A deque's push_back leaves references to
    // existing elements valid, so an EneEvent* stays usable while events are appended.
    std::unique_ptr<std::deque<EneEvent>> list;
    int32_t flags = 0;
    uint32_t now = 0, prev_now = 0;
    // Totals carried in by a snapshot. Events with keys up to counted_key are already inside the
    // two base numbers and must not be counted again from the list.
    uint8_t base_appearances = 0, base_successes = 0, counted_key = 0;
    int32_t last_finished_sub_kind = 0;
    // One bit per control point, set when an appearance starts there, whatever its later result;
    // cp_state holds the result.
    uint32_t conquered_mask = 0;
    // 0 no appearance yet, 1 started, 2 ended in success, 3 ended without success.
    int32_t cp_state[ENE_CONTROL_POINTS] = {};
    int current_phase_key = 0;   // a key, not a pointer: the list may grow
    // Slot 0 is the opening and slot 1 the main phase, each filled when that phase's finishing
    // form is applied. is_main == -1 marks a slot still empty.
    EnePhaseInfo phase[2];
    int32_t point_count = 0, point_success = 0;
    int32_t appearance_count = 0, success_count = 0;
    float bonus_ratio = 0;
    int32_t opening_duration = 0, main_duration = 0;
    int announced_key = -1;
};

Situation g_sit;

// The signed difference keeps the comparison right when the millisecond clock wraps: with now = 5
// and t = 0xFFFFFFFB the difference is 10, so t counts as reached. It holds while the two times
// lie less than 2^31 ms apart.
bool time_reached(uint32_t now, uint32_t t) { return int32_t(now - t) >= 0; }

// Rank used by ene_get_main_event(): a boss event outranks an appearance, which outranks the main
// phase, which outranks the opening.
int priority_of(int type) {
    switch (type) {
    case ENE_EV_OPENING: return 1;
    case ENE_EV_MAIN: return 2;
    case ENE_EV_APPEARANCE: return 3;
    case ENE_EV_BOSS: return 4;
    default: return 0;
    }
}

void panel(int message, int value) {
    ene_panel_message(message, value);
}

// Builds the id under which an event's numbered object is recorded: key in bits 23 to 27, number
// in bits 15 to 22. Key 3, number 2 gives 0xB1810005. Larger values are masked, so keys above 31
// or numbers above 255 would alias other objects.
EnemyId object_id(int key, int number) {
    return EnemyId(0xB0000000u | (uint32_t(key) & 31u) << 23 | (uint32_t(number) & 255u) << 15 | 5u);
}

// Sends a copy with request_state 1, so asking about an event does not disturb the state held in
// the list.
void send_query(EneEvent& e) {
    EneEvent q = e;
    q.request_state = 1;
    ene_send_term(q);
}

// Effects of an appearance beginning to run, reached from play_change() once the new state is in
// place.
void start_appearance(EneEvent& e) {
    if (e.control_point >= 0 && e.control_point < ENE_CONTROL_POINTS) {
        g_sit.cp_state[e.control_point] = 1;
        g_sit.conquered_mask |= 1u << e.control_point;
    }
    switch (e.sub_kind) {
    case 1:
        panel(24, e.key);
        // A draw against the rule's percentage: bonus_ratio 0.3 sets the flag when game_rand() /
        // 32768 falls below 0.3. The flag is not among those ene_event_apply() copies, so later
        // forms leave this local result alone.
        if (float(game_rand()) / 32768.0f < g_sit.bonus_ratio) e.flags |= ENE_EVF_PHASE_CHANCE;
        break;
    case 2:
    case 3:
    case 4: {
        // Both tables are indexed by sub_kind - 2, so they must keep three entries in step with
        // the case labels above.
        static constexpr int kMessage[3] = {356, 359, 362};
        static constexpr int kPinch[3] = {371, 374, 377};
        panel(ene_pinch() ? kPinch[e.sub_kind - 2] : kMessage[e.sub_kind - 2], e.sub_kind);
        break;
    }
    default: break;
    }
}

void finish_appearance(EneEvent& e) {
    g_sit.last_finished_sub_kind = e.sub_kind;
    const bool success = e.flags & ENE_EVF_SUCCESS;
    const int cp = e.control_point;
    if (cp >= 0 && cp < ENE_CONTROL_POINTS) g_sit.cp_state[cp] = success ? 2 : 3;
    // Indexed directly by sub_kind. Entries 0 and 5 are fillers: the range test below lets only 1
    // to 4 reach the panel.
    static constexpr int kWin[6] = {0, 25, 16, 19, 22, 0};
    static constexpr int kLose[6] = {0, 26, 17, 20, 23, 0};
    if (e.sub_kind >= 1 && e.sub_kind <= 4) panel(success ? kWin[e.sub_kind] : kLose[e.sub_kind], e.key);
    if (!success) {
        const float value = ene_appearance_penalty(e);
        // A penalty below 1 is dropped, which also covers the kinds for which
        // ene_appearance_penalty() returns 0. The event's finish time is passed, not the current
        // frame's, so the boss is charged for the moment the appearance ended.
        if (value >= 1.0f) ene_boss_take_penalty(value, ene_event_finish_time(e), e.sub_kind == 4);
    }
}

// Runs after request_state has taken the new state; `from` carries the old one.
void play_change(EneEvent& e, int from) {
    // One line per phase change of an event: the battle's course in the log.
    static const char* const kType[5] = {"placeholder", "opening phase", "appearance", "boss event", "main phase"};
    if (e.state == 2 || e.state == 3)
        log_print(LOG_SEV_NOTICE, "enemy: event %d (%s, kind %d) %s\n", int(e.key), kType[std::clamp(int(e.type), 0, 4)],
                  int(e.sub_kind), e.state == 2 ? "runs" : (e.flags & ENE_EVF_SUCCESS) ? "ends, success" : "ends");
    if (e.type == ENE_EV_APPEARANCE) {
        if (e.state == 2) start_appearance(e);
        else if (e.state == 3 && from == 2) finish_appearance(e);
    }
}

// Takes the keys and object counts of the boss status block into the list. A key not yet known
// gets a placeholder, which ene_event_timers() queries until ene_event_apply() overwrites it with
// the real event. The placeholder's own object count is filled on the next step, when the key is
// found.
void sync_boss_keys(bool master) {
    EneBossStatus& b = ene_status_block();
    for (int i = 0; i < 4; ++i) {
        const int key = b.keys[i];
        if (key < 1 || key > ENE_EVENT_KEY_MAX) continue;
        if (EneEvent* e = ene_find_event(key)) {
            e->object_count = b.counts[i];
            continue;
        }
        EneEvent p;
        p.key = uint8_t(key);
        p.type = ENE_EV_NONE;
        // Both states are set equal so that the step sees no change and plays no effect for a
        // placeholder.
        p.request_state = 1;
        p.state = 1;
        g_sit.list->push_back(p);
        g_sit.highest_key = std::max<uint8_t>(g_sit.highest_key, p.key);
    }
    (void)master;
}

// Recounted from scratch every step, so forms may arrive in any order without the totals drifting.
// With base_appearances 4 and counted_key 6, an appearance with key 6 adds nothing and one with
// key 7 makes 5. Kind 5 is left out of both totals.
void count_points_and_appearances() {
    g_sit.point_count = g_sit.point_success = 0;
    for (int s : g_sit.cp_state) {
        if (s >= 1 && s <= 3) ++g_sit.point_count;
        if (s == 2) ++g_sit.point_success;
    }
    g_sit.appearance_count = g_sit.base_appearances;
    g_sit.success_count = g_sit.base_successes;
    for (const EneEvent& e : *g_sit.list) {
        if (e.type != ENE_EV_APPEARANCE || e.sub_kind == 5 || e.key <= g_sit.counted_key) continue;
        ++g_sit.appearance_count;
        if (e.request_state == 3 && (e.flags & ENE_EVF_SUCCESS)) ++g_sit.success_count;
    }
}

void announce() {
    // The opening is announced only while nothing of higher rank is due. Otherwise the last due
    // appearance or boss event in list order is taken, a finished one included; the main phase has
    // no announcement here.
    EneEvent* pick = ene_get_main_event(false);
    if (!pick || pick->type != ENE_EV_OPENING) pick = nullptr;
    if (!pick) {
        for (EneEvent& e : *g_sit.list)
            if ((e.type == ENE_EV_APPEARANCE || e.type == ENE_EV_BOSS) && ene_event_is_due(e, g_sit.now)) pick = &e;
    }
    if (!pick || pick->key == g_sit.announced_key) return;
    const bool mode1 = ene_is_stage_mode_1();
    int id = 0;
    if (pick->type == ENE_EV_APPEARANCE) {
        static constexpr int kBySub[5] = {0, 59, 53, 55, 57};
        id = pick->sub_kind >= 1 && pick->sub_kind <= 4 ? kBySub[pick->sub_kind] : 0;
    } else if (pick->type == ENE_EV_BOSS) {
        id = mode1 ? 64 : 45;
    } else {
        id = mode1 ? 62 : 44;
    }
    // A busy HUD leaves the event to be announced on a later frame.
    if (!id || ene_announce(id)) g_sit.announced_key = pick->key;
}

}  // namespace

// ---- situation ----

void ene_situation_reset(const EneSnapshot* snapshot) {
    if (!g_sit.list) g_sit.list = std::make_unique<std::deque<EneEvent>>();
    const uint8_t keep_key = g_sit.highest_key;
    // The list must be moved out before the assignment below, which would otherwise destroy it.
    // Events received before the reset therefore survive it, and highest_key is kept with them so
    // that it still covers their keys.
    auto list = std::move(g_sit.list);
    g_sit = Situation();
    g_sit.list = std::move(list);
    g_sit.highest_key = keep_key;
    if (snapshot) {
        g_sit.highest_key = std::max<uint8_t>(g_sit.highest_key, std::min<uint8_t>(snapshot->highest_key, ENE_EVENT_KEY_MAX));
        g_sit.base_appearances = snapshot->base_appearances;
        g_sit.base_successes = snapshot->base_successes;
        g_sit.counted_key = snapshot->counted_key;
        // Keeps the low 20 bits.
        g_sit.conquered_mask = snapshot->conquered_mask & 0xFFFFFu;
        for (int i = 0; i < ENE_CONTROL_POINTS; ++i) {
            // The failed mask is tested first, so a point with its bit in both masks becomes 3.
            if (snapshot->failed_mask & (1u << i)) g_sit.cp_state[i] = 3;
            else if (snapshot->conquered_mask & (1u << i)) g_sit.cp_state[i] = 2;
        }
    }
    GameRuleRecord rule{};
    get_game_rule(&rule);
    // An index outside 0 to 15 falls back to rule 0. When no parameters are found, bonus_ratio and
    // opening_duration stay 0.
    const uint8_t* gp = gen_param_rule(rule.index < 16 ? rule.index : 0);
    if (gp) {
        g_sit.bonus_ratio = float(gp[45]) * 0.01f;
        g_sit.opening_duration = gp[0];
    }
    // The main phase gets what the opening leaves: time 600 and opening 120 give 480. If the
    // opening is as long as the whole time or longer, the full time is used, which avoids a zero
    // or negative length.
    g_sit.main_duration = rule.time > g_sit.opening_duration ? rule.time - g_sit.opening_duration : rule.time;
    ene_director_reset();
}

void ene_situation_free() {
    // The list goes first, so the HUD push already finds none. Unlike a reset, this also clears
    // highest_key, as no event is left to hold a key.
    g_sit.list.reset();
    ene_push_hud_orders();
    g_sit.highest_key = 0;
    g_sit.current_phase_key = 0;
}

bool ene_situation_has_list() { return g_sit.list != nullptr; }
const std::deque<EneEvent>* ene_event_list() { return g_sit.list.get(); }
int ene_highest_key() { return g_sit.highest_key; }
uint32_t ene_situation_now() { return g_sit.now; }
uint32_t ene_situation_prev_now() { return g_sit.prev_now; }
void ene_situation_set_now(uint32_t now) { g_sit.now = now; }
int ene_control_point_state(int cp) { return cp >= 0 && cp < ENE_CONTROL_POINTS ? g_sit.cp_state[cp] : 0; }
int ene_appearance_count() { return g_sit.appearance_count; }
int ene_success_count() { return g_sit.success_count; }
int ene_opening_duration() { return g_sit.opening_duration; }
int ene_main_duration() { return g_sit.main_duration; }
int ene_last_finished_sub_kind() { return g_sit.last_finished_sub_kind; }
void ene_clear_last_finished_sub_kind() { g_sit.last_finished_sub_kind = 0; }
int ene_point_count() { return g_sit.point_count; }

// One frame of the schedule. The order matters: the clock first, then state changes and timers,
// then announcement and totals, so that the director and the HUD orders work from this frame's
// values.
void ene_situation_step(bool master) {
    if (!g_sit.list) return;
    g_sit.flags = master ? (g_sit.flags | 1) : (g_sit.flags & ~1);
    // During a hold the battle clock stands still, so no new event becomes due, while the frame
    // countdowns in ene_event_timers() go on.
    if (!ene_battle_hold()) g_sit.now = ene_now_ms();
    sync_boss_keys(master);
    const float frames = ene_frame_advance();
    // Index loop: a timer may send forms whose local echo appends to the list.
    for (size_t i = 0; i < g_sit.list->size(); ++i) {
        EneEvent& e = (*g_sit.list)[i];
        // state is what the last form said and request_state is what has been played here; making
        // them equal before the call gives each change its effects once.
        if (e.state != e.request_state) {
            const int from = e.request_state;
            e.request_state = e.state;
            play_change((*g_sit.list)[i], from);
        }
        ene_event_timers((*g_sit.list)[i], g_sit.now, frames);
    }
    announce();
    count_points_and_appearances();
    ene_director_step(master);
    ene_push_hud_orders();
    // Set last, so during a step ene_situation_prev_now() still gives the clock of the step
    // before.
    g_sit.prev_now = g_sit.now;
}

// The way a received event enters the list. It only stores data; effects wait for the next
// ene_situation_step(), which compares state with request_state.
void ene_event_apply(const EneEvent& in) {
    if (!g_sit.list) return;
    if (in.key < 1 || in.key > ENE_EVENT_KEY_MAX) {
        log_print(LOG_SEV_DETAIL, "enemy: event key %d refused\n", int(in.key));
        return;
    }
    EneEvent* e = ene_find_event(in.key);
    if (!e) {
        g_sit.list->push_back(in);
        e = &g_sit.list->back();
    } else if (e->request_state == 3) {
        return;   // a finished event ignores every later form
    } else if (e->type != ENE_EV_NONE) {
        // A known event takes only its progress and result from later forms. Its type, kind,
        // start, duration and control point stay as first received.
        e->state = in.state;
        e->finish = in.finish;
        e->conquered = in.conquered;
        constexpr int32_t kCopied = ENE_EVF_SUCCESS | ENE_EVF_CHECKED | ENE_EVF_CARRIED;
        // Replaces just the three flags the server decides and keeps those set locally, such as
        // ENE_EVF_ANNOUNCED and ENE_EVF_CONFIRMED.
        e->flags = (e->flags & ~kCopied) | (in.flags & kCopied);
        e->object_downed = in.object_downed;
        e->object_effective = in.object_effective;
        e->result[0] = in.result[0];
        e->result[1] = in.result[1];
    } else {
        *e = in;   // a placeholder takes the real event whole
    }
    if (e->type == ENE_EV_OPENING || e->type == ENE_EV_MAIN) {
        if (e->state != 3) {
            g_sit.current_phase_key = e->key;
        } else {
            // Must come before the state is put back to 2 below: ene_get_phase_info() reads state
            // 3 to mark the phase finished and to measure its elapsed time up to finish instead of
            // now.
            ene_get_phase_info(e, &g_sit.phase[e->type == ENE_EV_OPENING ? 0 : 1]);
            if (e->type == ENE_EV_MAIN) e->state = 2;   // the main phase never finishes by form
        }
    }
    g_sit.highest_key = std::max(g_sit.highest_key, e->key);
}

EneEvent* ene_find_event(int key) {
    if (!g_sit.list || key <= 0) return nullptr;
    for (EneEvent& e : *g_sit.list)
        if (e.key == key) return &e;
    return nullptr;
}

// Picks by list order among events of one type: n = 0 is the first match, n = 2 the third, n = -1
// the last. Null when there are too few.
EneEvent* ene_event_at(int type, bool running_only, int n) {
    if (!g_sit.list) return nullptr;
    EneEvent* last = nullptr;
    int i = 0;
    for (EneEvent& e : *g_sit.list) {
        if (e.type != type || (running_only && !ene_event_is_running(e, g_sit.now))) continue;
        if (n >= 0 && i == n) return &e;
        ++i;
        last = &e;
    }
    return n == -1 ? last : nullptr;
}

EneEvent* ene_current_phase_event() { return ene_find_event(g_sit.current_phase_key); }

// -1 without a current phase, 1 for the opening, 2 for the main phase.
int ene_phase_word() {
    if (!g_sit.list || g_sit.list->empty()) return -1;
    const EneEvent* e = ene_current_phase_event();
    if (!e) return -1;
    return e->type == ENE_EV_OPENING ? 1 : 2;
}

// ---- times ----

uint32_t ene_event_end_time(const EneEvent& e) {
    // An event without a duration is given 1,000,000 ms. Start 5000 with duration 60 ends at
    // 65000. An end that wraps to exactly 0 becomes 1, because ene_point_event_end() returns 0 for
    // "no event".
    const uint32_t end = e.duration > 0 ? e.start + 1000u * uint32_t(e.duration) : e.start + 1000000u;
    return end == 0 ? 1u : end;
}

// finish equal to start means no finish has been recorded, so the current clock stands in for it.
uint32_t ene_event_finish_time(const EneEvent& e) { return e.finish == e.start ? g_sit.now : e.finish; }

bool ene_event_is_running(const EneEvent& e, uint32_t now) { return e.request_state == 2 && time_reached(now, e.start); }

// Unlike ene_event_is_running(), this stays true after the event has finished.
bool ene_event_is_due(const EneEvent& e, uint32_t now) {
    return (e.request_state == 2 || e.request_state == 3) && time_reached(now, e.start);
}

// ---- queries ----

int ene_count_running_appearances(int sub_kind) {
    if (!g_sit.list) return 0;
    int n = 0;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == ENE_EV_APPEARANCE && (sub_kind == 0 || e.sub_kind == sub_kind) && ene_event_is_running(e, g_sit.now)) ++n;
    return n;
}

int ene_count_events_by_subkind(int sub_kind) {
    if (!g_sit.list) return 0;
    int n = 0;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == ENE_EV_APPEARANCE && e.sub_kind == sub_kind) ++n;
    return n;
}

// Highest rank wins, and within one type the latest start. Placeholders and finished events never
// qualify; `any` also admits events whose start is still ahead.
EneEvent* ene_get_main_event(bool any) {
    if (!g_sit.list) return nullptr;
    EneEvent* best = nullptr;
    for (EneEvent& e : *g_sit.list) {
        if (e.type == ENE_EV_NONE || e.request_state == 3) continue;
        if (!any && !ene_event_is_due(e, g_sit.now)) continue;
        if (!best || priority_of(e.type) > priority_of(best->type) ||
            (e.type == best->type && int32_t(e.start - best->start) > 0))
            best = &e;
    }
    return best;
}

// The latest end over the list, 0 if nothing contributes. The main phase counts with its start,
// and the opening and placeholders not at all.
uint32_t ene_latest_end() {
    if (!g_sit.list) return 0;
    uint32_t latest = 0;
    for (const EneEvent& e : *g_sit.list) {
        uint32_t end;
        if (e.type == ENE_EV_APPEARANCE) {
            const uint32_t full = ene_event_end_time(e);
            if (e.request_state == 3) end = e.finish;
            else if (int32_t(full - (g_sit.now + 11000u)) > 0) end = e.start + 10000u;
            else end = full;
        } else if (e.type == ENE_EV_BOSS) {
            end = ene_event_end_time(e);
        } else if (e.type == ENE_EV_MAIN) {
            end = e.start;
        } else {
            continue;
        }
        if (int32_t(end - latest) > 0 || latest == 0) latest = end;
    }
    return latest;
}

bool ene_point_has_appearance(int cp) {
    if (cp < 0 || cp >= ENE_CONTROL_POINTS) return false;
    const EneEvent* main = ene_get_main_event(false);
    if (!main) return false;
    // During the opening every valid control point counts as occupied; under a boss event or the
    // main phase none does.
    if (main->type == ENE_EV_OPENING) return true;
    if (main->type != ENE_EV_APPEARANCE) return false;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == ENE_EV_APPEARANCE && e.control_point == cp) return ene_event_is_running(e, g_sit.now);
    return false;
}

bool ene_list_has_active_key(int cp) {
    if (!g_sit.list) return false;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == ENE_EV_APPEARANCE && e.control_point == cp && ene_event_is_due(e, g_sit.now) && e.request_state != 3)
            return true;
    return false;
}

uint32_t ene_point_event_end(int type, int cp) {
    if (!g_sit.list) return 0;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == type && (cp == -1 || e.control_point == cp) && ene_event_is_running(e, g_sit.now))
            return ene_event_end_time(e);
    return 0;
}

// Lengths in seconds of the stretches covered by appearances that are not running, newest first.
// Spans 1000–5000, 4000–9000 and 20000–26000 ms give 6.0 for n = 0 and 8.0 for n = 1: the second
// overlaps the first and extends it, while the third starts a new stretch.
float ene_event_timeline(int n) {
    if (!g_sit.list || n < 0 || n > 9) return 0.0f;
    float history[10] = {};
    uint32_t start = 0, end = 0;
    auto push = [&](float v) {
        for (int i = 9; i > 0; --i) history[i] = history[i - 1];
        history[0] = v;
    };
    for (const EneEvent& e : *g_sit.list) {
        if (e.type != ENE_EV_APPEARANCE || ene_event_is_running(e, g_sit.now)) continue;
        if (time_reached(e.start, end)) {
            push(float(end - start) * 0.001f);
            start = e.start;
        }
        end = ene_event_finish_time(e);
    }
    // The loop pushes a stretch only when the next one begins, so the last must be pushed here.
    push(float(end - start) * 0.001f);
    return history[n];
}

// Returns 0 for an opening, 1 for another event and -1 on failure, when `out` is untouched. A null
// event means the current phase.
int ene_get_phase_info(const EneEvent* e, EnePhaseInfo* out) {
    if (!g_sit.list) return -1;
    if (!e) e = ene_current_phase_event();
    if (!e || !out) return -1;
    EnePhaseInfo p;
    p.is_main = e->type != ENE_EV_OPENING;
    p.start = e->start;
    // Without a duration the end equals the start here, not the long default of
    // ene_event_end_time().
    p.end = e->duration > 0 ? e->start + 1000u * uint32_t(e->duration) : e->start;
    p.finish_or_now = ene_event_finish_time(*e);
    p.duration = e->duration;
    p.finished = e->request_state == 3 || e->state == 3;
    const uint32_t upto = p.finished ? e->finish : g_sit.now;
    // Capped at the duration but not at zero: 2 s before the start it is -2.0, which
    // ene_boss_gauge() raises to 0.
    p.elapsed = std::min(float(int32_t(upto - e->start)) * 0.001f, float(e->duration));
    p.key = e->key;
    p.started = time_reached(g_sit.now, e->start);
    p.success = e->flags & ENE_EVF_SUCCESS;
    p.conquered = e->conquered;
    *out = p;
    return e->type != ENE_EV_OPENING;
}

bool ene_phase_info_at(int which, EnePhaseInfo* out) {
    if (which < 0 || which > 1 || g_sit.phase[which].is_main == -1) return false;
    if (out) *out = g_sit.phase[which];
    return true;
}

bool ene_boss_gauge(int which, EneBossGauge* out) {
    if (!out) return false;
    *out = EneBossGauge{};
    if (which != 0 && which != 1) return false;
    EnePhaseInfo p;
    // The record of a finished phase comes first; the current phase is used only if it is the one
    // asked for and has started.
    bool have = ene_phase_info_at(which, &p);
    if (!have) {
        const EneEvent* cur = ene_current_phase_event();
        have = cur && cur->type == (which == 0 ? ENE_EV_OPENING : ENE_EV_MAIN) && ene_get_phase_info(cur, &p) >= 0 &&
               p.started;
    }
    if (!have) return false;
    out->id = p.key;
    out->limit = std::max(p.duration, 0);
    out->running = std::max(p.elapsed, 0.0f);
    out->count = std::max(p.conquered, 0);
    return true;
}

bool ene_get_event_hud_info(const EneEvent* e, EneEventHudInfo* out) {
    if (!e || !out) return false;
    EneEventHudInfo h;
    h.key = e->key;
    h.type = e->type;
    h.sub_kind = e->sub_kind;
    h.duration = e->duration;
    h.start = e->start;
    h.end = e->duration >= 1 ? e->start + 1000u * uint32_t(e->duration) : e->start;
    h.control_point = e->control_point;
    h.expression = e->expression;
    h.object_total = e->object_total;
    // The enemy objects' live counts come from their list; without one nothing is live.
    h.live = 0;
    // The meaning of `remaining` depends on the kind: the control point for 1, objects still to go
    // for 2 and 4, the event's expression for 3.
    switch (e->sub_kind) {
    case 1: h.remaining = e->control_point; break;
    case 2:
    case 4: h.remaining = std::max(0, e->object_total - h.live); break;
    case 3: h.remaining = std::max(0, e->expression); break;
    default: break;
    }
    h.result[0] = e->result[0];
    h.result[1] = e->result[1];
    // Bits add up, so an event finished with success gives 1 + 2 = 3.
    if (e->request_state == 3) h.flags |= 1;
    if (e->flags & ENE_EVF_SUCCESS) h.flags |= 2;
    if (e->flags & ENE_EVF_CHECKED) h.flags |= 4;
    if (e->type == ENE_EV_BOSS && e->flag_word == 1) h.flags |= 8;
    *out = h;
    return true;
}

bool ene_copy_order_state(const EneEvent* e, EneOrderState* out) {
    EneEventHudInfo h;
    // ene_get_event_hud_info() rejects a null event, so it has to stand before the test that reads
    // e->type. ene_find_order() relies on this when the key is unknown.
    if (!out || !ene_get_event_hud_info(e, &h) || e->type != ENE_EV_APPEARANCE) return false;
    EneOrderState o;
    o.key = e->key;
    o.state = e->request_state;
    o.kind = e->sub_kind;
    o.limit = std::max<int32_t>(0, e->duration);
    o.start = h.start;
    o.end = h.end;
    o.total = std::max(0, e->object_total);
    o.required = e->sub_kind == 3 ? std::max(0, e->expression) : o.total;
    // The objects of the event's key in the enemy-object list: in play (not gone) and gone.
    const EneObjList* list = ene_obj_list();
    o.left = ene_obj_count_alive(list, e->key);
    o.done = ene_obj_count_gone(list, e->key);
    o.flags = h.flags;
    *out = o;
    return true;
}

bool ene_find_order(int key, EneOrderState* out) { return ene_copy_order_state(ene_find_event(key), out); }

bool ene_get_current_order(EneOrderState* out) {
    return g_sit.list && ene_copy_order_state(ene_event_at(ENE_EV_APPEARANCE, true, 0), out);
}

bool ene_find_event_hud_info(int key, EneEventHudInfo* out) { return ene_get_event_hud_info(ene_find_event(key), out); }

bool ene_first_appearance_hud_info(EneEventHudInfo* out) {
    return ene_get_event_hud_info(ene_event_at(ENE_EV_APPEARANCE, true, 0), out);
}

// Points are added on every cabinet, but only the master asks for the finish, and only as the
// total crosses the limit. With limit 20, going from 15 to 25 sends the form and going on to 26
// does not.
void ene_add_event_points(EneEvent* e, int points) {
    if (!e) return;
    const int before = e->points;
    e->points += points;
    const int limit = int(ene_get_param(68));
    if (ene_is_master() && e->type == ENE_EV_APPEARANCE && e->sub_kind == 1 && ene_event_is_running(*e, g_sit.now) &&
        before < limit && e->points >= limit) {
        // The finish is requested on a copy; the listed event changes only when a form is applied.
        EneEvent f = *e;
        f.request_state = 3;
        ene_send_term(f);
    }
}

void ene_on_unit_destroyed(EnemyId id) {
    EneEvent* e = ene_find_event(enemy_id_event_key(id));
    if (!e) return;
    const int cat = ene_get_kind_category(id);
    // Category 1 is worth 1 point; category 0 is worth 10, or nothing if the member is ready.
    if (cat == 1) ene_add_event_points(e, 1);
    else if (cat == 0) ene_add_event_points(e, ene_member_is_ready(id) ? 0 : 10);
}

void ene_mark_announced(EnemyId id) {
    EneEvent* e = ene_find_event(enemy_id_event_key(id));
    if (!e) return;
    e->flags |= ENE_EVF_ANNOUNCED;
    const int code = ene_get_marker_code(id, false);
    if (code >= 15 && code <= 17) e->flags |= ENE_EVF_ANNOUNCE_SUB;
}

int ene_count_finished_boss_events() {
    if (!g_sit.list) return 0;
    int n = 0;
    for (const EneEvent& e : *g_sit.list)
        if (e.type == ENE_EV_BOSS && e.flag_word == 1) ++n;
    return n;
}

// ---- timers ----

void ene_event_timers(EneEvent& e, uint32_t now, float frames) {
    e.confirm_delay -= frames;
    e.rerequest -= frames;
    e.query -= frames;
    if (e.confirm_delay <= 0) {
        e.confirmed_count = e.object_count;
        if (e.request_state != 3) {
            if (e.object_count == e.confirmed_count) e.flags |= ENE_EVF_CONFIRMED;
            // The object number has 8 bits in object_id(), so counting past 255 would look up
            // wrapped ids.
            const int count = std::clamp(e.object_count, 0, 255);
            bool requested = false;
            for (int n = 1; n <= count; ++n) {
                if (ene_find_record(object_id(e.key, n))) continue;
                // One missing record is enough to withdraw the confirmation, even when the break
                // below stops any new request.
                e.flags &= ~ENE_EVF_CONFIRMED;
                if (e.rerequest > 0 || e.rerequests_sent >= ENE_OBJECT_REREQUEST_MAX) break;
                ene_queue_object_request(e.key, n);
                requested = true;
            }
            if (requested) {
                // The delay is set after the loop, so one round asks for all missing objects: with
                // 2 and 3 of 3 absent, both are requested, and the next round waits 180 frames. A
                // round counts once towards the limit.
                e.rerequest = kObjectFrames;
                if (++e.rerequests_sent == ENE_OBJECT_REREQUEST_MAX)
                    log_print(LOG_SEV_NOTICE, "enemy: event %d: objects still missing after %d requests; no more asked\n",
                              int(e.key), ENE_OBJECT_REREQUEST_MAX);
            }
        }
    }
    if (e.type == ENE_EV_APPEARANCE && e.sub_kind >= 2 && e.sub_kind <= 4 && (e.flags & ENE_EVF_CONFIRMED) &&
        e.request_state != 3 && ene_obj_list() && ene_is_master() && ene_event_is_running(e, now)) {
        const int sent = ene_obj_spawn(e.key, e.object_total, *ene_obj_list(), e.sub_kind - 2);
        if (sent > 0) {
            // The new objects raise the expected count at once. Clearing the confirmation and
            // waiting 180 frames gives their records time to arrive, and nothing more is spawned
            // until all of them are found.
            e.object_count += sent;
            e.confirmed_count = e.object_count;
            e.flags &= ~ENE_EVF_CONFIRMED;
            e.confirm_delay = 180.0f;
        }
    }
    if (e.type != ENE_EV_NONE) {
        const bool running = ene_event_is_running(e, now);
        // Overdue begins more than 1 s after the end: start 0 with duration 60 is overdue from
        // 61001 ms. The query then repeats every 120 frames with no limit on the number, unlike
        // that for placeholders.
        if (running && int32_t(now - (ene_event_end_time(e) + 1000u)) > 0) e.flags |= ENE_EVF_OVERDUE;
        else e.flags &= ~ENE_EVF_OVERDUE;
        if ((e.flags & ENE_EVF_OVERDUE) && e.query <= 0) {
            e.query = kQueryFrames;
            send_query(e);
        }
    } else if (e.query <= 0 && e.queries_sent < ENE_PLACEHOLDER_QUERY_MAX) {
        e.query = kQueryFrames;
        send_query(e);
        if (++e.queries_sent == ENE_PLACEHOLDER_QUERY_MAX)
            log_print(LOG_SEV_NOTICE, "enemy: event %d never arrived after %d queries; no more asked\n", int(e.key),
                      ENE_PLACEHOLDER_QUERY_MAX);
    }
}

// Penalty for an appearance that ended without success, scaled down by how much of it was cleared.
// Kinds 1, 2 and 4 have a base value; the others cost nothing.
float ene_appearance_penalty(const EneEvent& e) {
    float base = 0.0f;
    switch (e.sub_kind) {
    case 1: base = float(int(ene_get_param(69))); break;
    case 2: base = float(int(ene_get_param(73))); break;
    case 4: base = float(int(ene_get_param(87))); break;
    default: return 0.0f;
    }
    if ((e.sub_kind == 2 || e.sub_kind == 4) && e.object_total >= 1) {
        // The share of objects not downed. For kind 2 with 10 objects, 7 downed leaves 0.3 and a
        // factor of 0.7, 4 downed leaves 0.6 and 0.85, and 1 downed leaves the full value. Kind 4
        // includes the limits 0.4 and 0.8 themselves, kind 2 does not.
        const float r = 1.0f - float(e.object_downed) / float(e.object_total);
        const bool sub2 = e.sub_kind == 2;
        if (sub2 ? r < 0.4f : r <= 0.4f) base *= 0.7f;
        else if (sub2 ? r < 0.8f : r <= 0.8f) base *= 0.85f;
    }
    // The rule's percentage of the enemy level, in force where the boss's scales are (the
    // override pair set and equal).
    GameRuleRecord rule{};
    get_game_rule(&rule);
    // The byte is read as signed, so it matches the low-byte-first word for negative values too:
    // 0xFF equals 0xFF 0xFF, both -1.
    const int8_t pair_byte = int8_t(rule.detail[RULE_DETAIL_ENEMY_OVERRIDE_BYTE]);
    const int16_t pair_word = int16_t(uint16_t(rule.detail[RULE_DETAIL_ENEMY_OVERRIDE_WORD]) |
                                      uint16_t(rule.detail[RULE_DETAIL_ENEMY_OVERRIDE_WORD + 1]) << 8);
    // The difficulty test also bounds the index below to four percentage bytes. A byte of 20
    // multiplies the penalty by 1.2.
    if (pair_word != 0 && pair_word == pair_byte && rule.difficulty <= 3)
        base *= 1.0f + float(rule.detail[RULE_DETAIL_ENEMY_PERCENT + rule.difficulty]) * 0.01f;
    return base;
}
