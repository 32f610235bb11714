// The event director (see ene_director.h). Requests stop when the battle is over or the
// network closes; a cabinet that becomes the master continues from the events the echoes
// built and from the pending appearance kind it copied, which waits one re-send period for
// an echo still on its way before it is requested.
#include "enemy/ene_director.h"

#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "objective/ctpt_query.h"

namespace {

// Decides at each step which enemy event to ask for next and sends the request out as a term.
// ene_director_step runs the re-send timers, brings the pending kind into line between master and
// followers through the status block, waits until the event list is complete enough, and then
// leads from the opening to the main phase, the boss event or the appearances. An appearance is
// first chosen and held in g_dir with a due time, then tested again more loosely and requested
// when that time comes. Requests do not change g_dir's view of the battle; later steps see their
// effect in the event list.
EneDirectorState g_dir;
// 120 frames, which is two seconds at 60 frames a second. kResendMs is the same wait on the
// millisecond clock.
constexpr float kResendFrames = 2.0f * 60.0f;
constexpr uint32_t kResendMs = 2000;

// Rows are the enemy level, columns the number of participants less one. Level 1 with 6
// participants gives 4.
constexpr int kCountKind2[4][10] = {
    {1, 2, 2, 2, 2, 3, 3, 4, 4, 5},
    {2, 2, 2, 3, 3, 4, 4, 5, 5, 6},
    {3, 4, 5, 6, 6, 7, 7, 8, 9, 10},
    {4, 5, 6, 7, 8, 9, 9, 10, 11, 12},
};
// Rows are the enemy level, columns the sort. Kind 3 asks for the sum of a row, so level 0 gives 3
// + 8 + 5 = 16.
constexpr int kSort[4][3] = {{3, 8, 5}, {4, 12, 8}, {5, 14, 9}, {5, 14, 9}};

uint32_t now() { return ene_situation_now(); }
int level() { return std::clamp(ene_enemy_level(), 0, 3); }

// No new events once the battle is over: the HUD's battle-over bit holds the game.
bool battle_over() { return ene_game_over() || ene_battle_hold() || ene_net_closing(); }

// The difference is taken as signed, so the test still works when the 32-bit clock wraps. With now
// at 5 and t ten milliseconds earlier, just below the wrap, the difference is 10 and the time
// counts as reached.
bool time_reached(uint32_t t) { return int32_t(now() - t) >= 0; }

EneEvent* first_of(int type) { return ene_event_at(type, false, 0); }

// The new key is one above the highest known and is stored in 8 bits; ene_director_step stops
// before this point once the highest key reaches ENE_EVENT_KEY_MAX. The event is only sent, not
// added to a list here, so callers hold a timer or clear their pending state to avoid asking again
// on the next frame.
void request(int type, int sub_kind, uint32_t start, int seconds, int cp, int objects, int expression, int flag_word) {
    EneEvent e;
    e.key = uint8_t(ene_highest_key() + 1);
    e.type = type;
    e.sub_kind = sub_kind;
    e.flag_word = flag_word;
    e.request_state = 0;
    e.start = start;
    e.duration = int16_t(std::clamp(seconds, -32768, 32767));
    e.control_point = cp;
    e.object_total = objects;
    e.expression = expression;
    ene_send_term(e);
}

const BossRecord* boss() { return ene_boss(); }
float boss_progress() { return ene_boss_progress(); }
bool boss_jumping() { return ene_boss_jumping(); }
// The citadel's countdown to its arrival; the motions that report one are not built: none.
float citadel_countdown() { return -1.0f; }
bool citadel_blocks(float upto) {
    // A negative countdown means no arrival is known and blocks nothing.
    const float c = citadel_countdown();
    return c >= 0 && c <= upto;
}

bool main_exists() { return first_of(ENE_EV_MAIN) != nullptr; }
bool appearance_running() { return ene_count_running_appearances(0) > 0; }

// The blocks of the battle's own stage: looked up as stage -1 (read as stage 5) the demo
// data, which has a row for its one stage only, had none, so no object appearance ever came.
bool has_block(int kind) {
    const EneStageRow* row = ene_boss_stage_row();
    if (!row) return false;
    if (kind == 2) return row->has_b && row->b.count >= 1;
    if (kind == 3) return row->has_c;
    return row->has_d;
}

// The latest end of a finished event of a type (0 none).
uint32_t last_finished_end(int type) {
    const auto* list = ene_event_list();
    uint32_t end = 0;
    if (!list) return 0;
    for (const EneEvent& e : *list)
        if (e.type == type && e.request_state == 3) end = ene_event_finish_time(e);
    return end;
}

bool point_running(int cp) {
    const auto* list = ene_event_list();
    if (!list) return false;
    for (const EneEvent& e : *list)
        if (e.type == ENE_EV_APPEARANCE && e.control_point == cp && ene_event_is_running(e, now())) return true;
    return false;
}

// With check set this is the full test for choosing a kind. Without it, when a pending kind falls
// due, only the block, a running appearance, the main phase and a jumping boss still count.
bool object_kind_allowed(int kind, bool check) {
    if (!has_block(kind)) return false;
    if (check) {
        if (ene_appearance_weight(kind) == 0) return false;
        // Kind 3 needs a stage of mode 1 and kind 4 any other mode, so a stage offers at most one
        // of the two.
        if (kind == 3 && ene_get_stage_mode(-1) != 1) return false;
        if (kind == 4 && ene_get_stage_mode(-1) == 1) return false;
    }
    if (appearance_running() || !main_exists()) return false;
    if (check && citadel_blocks(10.0f)) return false;
    if (boss_jumping()) return false;
    if (check) {
        if (ene_count_events_by_subkind(kind) > 0) return false;
        if (kind == 3 && boss_progress() > ene_get_param(83)) return false;
        if (kind == 4 && boss_progress() > ene_get_param(86)) return false;
    }
    return true;
}

bool barrage_allowed(bool check) {
    if (appearance_running() || !main_exists()) return false;
    // Parameter 88 is also the lead in seconds that appearances() gives a barrage, so the arrival
    // has to be more than five seconds beyond the barrage's start.
    if (check && citadel_blocks(float(int(ene_get_param(88)) + 5))) return false;
    if (boss_jumping()) return false;
    if (!check) return true;
    const int done = ene_count_events_by_subkind(5);
    // appearances() raises g_dir.barrage when it makes a barrage pending, before the event is
    // counted. Until then the two numbers differ, 1 against 0, and a second barrage is refused;
    // once the event counts they agree again.
    if (done > 1 || !ene_is_variant_rule() || g_dir.barrage != done) return false;
    const int phase = ene_status_block().down_count;
    // A down count of 1 to 3 allows the first barrage only, and from 4 on a second one is
    // possible.
    if (phase < 1 || (phase <= 3 && done > 0) || (phase >= 4 && done > 1)) return false;
    if (ene_boss_vital_ratio() > ene_get_param(90)) return false;
    for (int type : {ENE_EV_BOSS, ENE_EV_APPEARANCE}) {
        const uint32_t end = last_finished_end(type);
        if (end && int32_t(now() - end) < 5000) return false;
    }
    return true;
}

bool named_allowed(int cp, bool check) {
    const int running = ene_count_running_appearances(1);
    if (ene_count_running_appearances(0) != running) return false;
    const EneEvent* main = first_of(ENE_EV_MAIN);
    // In the last seconds of the main phase, as set by parameter 58, two named appearances may run
    // side by side instead of one.
    const bool late = main && int32_t(ene_event_end_time(*main) - now()) <= int32_t(ene_get_param(58) * 1000.0f);
    if (running >= (late ? 2 : 1)) return false;
    // A given point is tested for itself only. The limits below belong to the general question
    // whether some point could be used.
    if (cp >= 0) return cp < ENE_CONTROL_POINTS && !point_running(cp);
    // Each object kind that cannot come now raises the limit for named appearances by one. With
    // all three available the limit is 2, with two of them ruled out it is 4.
    int unavailable = 0;
    for (int k = 2; k <= 4; ++k) unavailable += !object_kind_allowed(k, check);
    if (ene_point_count() >= 2 + unavailable) return false;
    for (int p = 0; p < ENE_CONTROL_POINTS; ++p)
        if (!point_running(p) && ene_control_point_state(p) == 0 && ene_point_near_boss(p, true)) return true;
    return false;
}

// Leaves g_dir.barrage and the re-send timers alone, since barrage_allowed still has to compare
// the count after the request has gone out.
void clear_pending() {
    g_dir.pending_kind = 0;
    g_dir.announced = false;
    g_dir.due = 0;
    g_dir.control_point = -1;
    g_dir.units = g_dir.second = 0;
}

void make_pending(int kind, int cp, uint32_t due) {
    g_dir.pending_kind = kind;
    g_dir.control_point = cp;
    // The numbers are fixed now and sent unchanged at the due time, even if participants or level
    // change in between.
    g_dir.units = ene_appearance_count(kind);
    g_dir.second = ene_appearance_count2(kind);
    g_dir.announced = false;
    g_dir.due = due;
}

void appearances() {
    if (g_dir.pending_kind == 0 && ene_director_allowed(true) && ene_appearance_allowed(0, -1, true)) {
        const int kind = ene_choose_appearance_kind();
        if (kind == 1) {
            const int cp = ene_choose_point();
            // Without a usable point nothing becomes pending, and a later step chooses afresh.
            if (cp >= 0) make_pending(1, cp, now() + 5000);
        } else if (kind >= 2 && kind <= 4 && ene_appearance_count(kind) >= 1) {
            make_pending(kind, -1, now() + 5000);
        }
    }
    const EneEvent* main = ene_get_main_event(false);
    // Outside the plain main event the counter is set back to the barrages actually counted.
    if (!main || main->type != ENE_EV_MAIN) g_dir.barrage = ene_count_events_by_subkind(5);
    if (g_dir.pending_kind == 0 && ene_appearance_allowed(5, -1, true)) {
        make_pending(5, -1, now() + uint32_t(int(ene_get_param(88))) * 1000u);
        g_dir.units = g_dir.second = 0;
        ++g_dir.barrage;
    }
    // Things may have changed during the wait, so the kind and its point are tested again without
    // the full check. The pending state is cleared either way: a kind refused now is dropped and
    // not retried.
    if (g_dir.pending_kind != 0 && time_reached(g_dir.due)) {
        const int kind = g_dir.pending_kind;
        if (ene_appearance_allowed(kind, g_dir.control_point, false))
            request(ENE_EV_APPEARANCE, kind, now(), ene_get_event_duration(kind), g_dir.control_point, g_dir.units,
                    g_dir.second, 0);
        clear_pending();
    }
}

}  // namespace

void ene_director_reset() { g_dir = EneDirectorState(); }

bool ene_pending_request_at(int cp, uint32_t* due_ms) {
    // Another cabinet follows the master's pending kind without its point or time.
    if (g_dir.pending_kind == 0 || cp < 0 || g_dir.control_point != cp || g_dir.due == 0) return false;
    if (due_ms) *due_ms = g_dir.due;
    return true;
}
const EneDirectorState& ene_director() { return g_dir; }

// Number of units for an appearance of a kind, not to be confused with the overload without an
// argument that the limits below use. The clamp to 1..10 keeps the column inside kCountKind2. Kind
// 1 gives 0, which is why appearances() does not test its count.
int ene_appearance_count(int kind) {
    const int n = std::clamp(ene_count_participants(), 1, 10);
    switch (kind) {
    case 2: return kCountKind2[level()][n - 1];
    case 3: return ene_object_sort_count(0, -1) + ene_object_sort_count(1, -1) + ene_object_sort_count(2, -1);
    case 4: {
        static constexpr int kBy[4] = {2, 3, 5, 5};
        return kBy[level()];
    }
    default: return 0;
    }
}

int ene_object_sort_count(int sort, int lv) {
    if (lv < 0) lv = level();
    return kSort[std::clamp(lv, 0, 3)][std::clamp(sort, 0, 2)];
}

int ene_appearance_count2(int kind) {
    static constexpr int kBy[4] = {5, 5, 6, 6};
    return kind == 3 ? kBy[level()] : 0;
}

int ene_appearance_weight(int kind) {
    if (kind < 1 || kind > 4) return 0;
    // Kinds 1 to 4 use parameters 62 to 65. The fraction is cut off, so a value below 1 gives
    // weight 0 and the kind is not drawn.
    return int(ene_get_param(61 + kind));
}

int ene_get_event_duration(int kind) {
    if (kind == 2) return int(ene_get_param(71));
    if (kind == 5) return int(ene_get_param(89));
    return int(ene_get_param(56));
}

// The sum has to be the total of the weights. For weights 3, 0, 2, 1 and a draw of 3, the first
// entry takes off 3, the second has nothing above 0, and the third is picked. An entry of weight 0
// is never picked, and a sum of 0 gives -1. A sum of 1 uses no random number.
int ene_weighted_pick(const int* weights, int count, int sum) {
    if (!weights || count <= 0 || sum <= 0) return -1;
    int r = sum == 1 ? 0 : game_rand() % sum;
    for (int i = 0; i < count; ++i) {
        if (weights[i] > r) return i;
        r -= weights[i];
    }
    return -1;
}

bool ene_director_allowed(bool check) {
    const EneEvent* main = ene_get_main_event(false);
    if (!main || (main->type != ENE_EV_MAIN && main->type != ENE_EV_APPEARANCE)) return false;
    if (!check) return true;
    if (ene_appearance_count() >= 5) return false;
    // Asks for the main phase itself, as the main event found above may be an appearance. Its
    // remaining time has to exceed parameter 59, in seconds.
    const EneEvent* phase = first_of(ENE_EV_MAIN);
    if (!phase || int32_t(ene_event_end_time(*phase) - now()) <= int32_t(ene_get_param(59) * 1000.0f)) return false;
    return boss_progress() < 0.98f;
}

bool ene_appearance_allowed(int kind, int cp, bool check) {
    // A barrage skips the full check, so the limit of five appearances and the remaining time do
    // not hold it back.
    if (!ene_director_allowed(kind == 5 ? false : check)) return false;
    switch (kind) {
    case 0:
        for (int k = 1; k <= 4; ++k)
            if (ene_appearance_allowed(k, -1, check)) return true;
        return false;
    case 1: return named_allowed(cp, check);
    case 2:
    case 3:
    case 4: return object_kind_allowed(kind, check);
    case 5: return barrage_allowed(check);
    default: return false;
    }
}

int ene_choose_appearance_kind() {
    if (g_dir.pending_kind != 0) return 0;
    const uint32_t latest = ene_latest_end();
    uint32_t next = latest + uint32_t(int(ene_get_param(60))) * 1000u;
    // Against the previous frame's time: the choice falls on the 5 s steps after it.
    const uint32_t prev = ene_situation_prev_now();
    // Keeps the chance from being drawn on every frame. If the first time has passed, the next
    // multiple of 5000 after the previous frame is used: with a previous time of 12300 that is
    // 15000, reached in just one frame. If the first time was exactly the previous frame, its draw
    // is over and the next comes five seconds later.
    if (next == prev) next += 5000;
    else if (int32_t(next - prev) < 0) next = (prev / 5000u + 1u) * 5000u;
    const EneEvent* main = ene_get_main_event(false);
    // Once this time lies parameter 61 seconds or more past the latest end, the appearance becomes
    // certain, unless one is the main event now.
    const bool overdue = int32_t(next - (latest + uint32_t(int(ene_get_param(61))) * 1000u)) >= 0 &&
                         !(main && main->type == ENE_EV_APPEARANCE);
    if (latest == 0 || !time_reached(next)) return 0;
    const float chance = overdue ? 1.0f : ene_get_param(57);
    // The first test is needed because a draw of 0 is not greater than a chance of 0 and would
    // pass.
    if (chance < 0.00001f || float(game_rand()) / 32767.0f > chance) return 0;
    const int counted = ene_appearance_count();
    // Kinds that have not come yet are forced before any weighting: kind 2 from four counted
    // appearances on, kinds 3 and 4 from two.
    if (counted >= 4 && ene_count_events_by_subkind(2) == 0 && ene_appearance_allowed(2, -1, true)) return 2;
    if (counted >= 2 && ene_count_events_by_subkind(3) == 0 && ene_appearance_allowed(3, -1, true)) return 3;
    if (counted >= 2 && ene_count_events_by_subkind(4) == 0 && ene_appearance_allowed(4, -1, true)) return 4;
    const int last = ene_last_finished_sub_kind();
    int w[4] = {0, 0, 0, 0};
    if (ene_appearance_allowed(1, -1, true)) w[0] = ene_appearance_weight(1);
    if (has_block(2) && ene_appearance_weight(2) && !appearance_running() && main_exists() && !citadel_blocks(10.0f) &&
        !boss_jumping() && ene_count_events_by_subkind(2) == 0 && last != 2)
        w[1] = ene_appearance_weight(2);
    for (int k = 3; k <= 4; ++k)
        if (ene_appearance_allowed(k, -1, true) && last != k) w[k - 1] = ene_appearance_weight(k);
    const int pick = ene_weighted_pick(w, 4, w[0] + w[1] + w[2] + w[3]);
    // The kind that finished last is barred above, apart from kind 1. If that leaves nothing to
    // draw, it is forgotten here so that it can be chosen next time.
    if (pick < 0) {
        ene_clear_last_finished_sub_kind();
        return 0;
    }
    return pick + 1;
}

bool ene_point_near_boss(int cp, bool allow_behind) {
    Vec3 p;
    if (cp < 0 || cp >= ENE_CONTROL_POINTS || !ctpt_get_point_position(cp, p)) return false;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    ene_boss_motion_pos_rot(&pos, &rot);
    // The facing: the body's forward axis (-Z turned by its yaw).
    const float fx = -std::sin(rot.y), fz = -std::cos(rot.y);
    const float dx = p.x - pos.x, dz = p.z - pos.z;
    const bool front = dx * fx + dz * fz >= 0;
    if (!front && !allow_behind) return false;
    // Points ahead of the boss and points behind it have separate ranges. The distance is measured
    // on the ground plane, so height does not matter.
    const float limit = front ? ene_get_param(66) : ene_get_param(67);
    return dx * dx + dz * dz <= limit * limit;
}

int ene_choose_point() {
    int w[ENE_CONTROL_POINTS] = {}, sum = 0;
    const int enemy_team = ene_get_enemy_team(-1);
    for (int p = 0; p < ENE_CONTROL_POINTS; ++p) {
        if (point_running(p) || ene_control_point_state(p) != 0 || !ene_point_near_boss(p, true)) continue;
        const int owner = ctpt_get_point_team(p);
        // A point held by the enemy team weighs 3, one without an owner 2, any other 1. With one
        // of each the enemy's point is drawn half the time. Skipped points keep weight 0, and if
        // all are skipped the result is -1.
        w[p] = owner == enemy_team ? 3 : owner < 0 ? 2 : 1;
        sum += w[p];
    }
    return ene_weighted_pick(w, ENE_CONTROL_POINTS, sum);
}

int ene_choose_phase_point() {
    const BossRecord* b = boss();
    if (!b) return -1;
    const int enemy_core = ene_boss_enemy_core(*b);
    // At full progress the players' core is the target only while the cost gathered there is below
    // 70 percent of the limit; otherwise it is the enemy core.
    if (b->boss_kind != 1 && boss_progress() >= 1.0f) {
        const int players = ene_players_core_point();
        if (players >= 0 && ene_record_cost_at_point(players) < int(0.7f * float(ene_effective_cost_limit())))
            return players;
        return enemy_core;
    }
    if (level() < 3) return enemy_core;
    // Only level 3 gets here. With the chance in parameter 55 a point in front of the boss is
    // taken at random, and with no such point the enemy core remains.
    if (float(game_rand()) / 32767.0f < ene_get_param(55)) {
        int cands[ENE_CONTROL_POINTS], n = 0;
        for (int p = 0; p < ENE_CONTROL_POINTS; ++p)
            if (ene_point_near_boss(p, false)) cands[n++] = p;
        if (n) return cands[game_rand() % n];
    }
    return enemy_core;
}

void ene_director_step(bool master) {
    const float frames = ene_frame_advance();
    // Runs before every early return, so the timers go down on followers and during waits as well.
    for (float& r : g_dir.resend) r -= frames;
    BossStatus& st = ene_status_block();
    // A new master takes the copied pending kind, waiting one re-send period for an echo.
    if (master && !g_dir.was_master && g_dir.pending_kind != 0) {
        // The copied kind came without a point, time or numbers, so these are made here.
        // was_master is updated only afterwards, which limits this to the step of the change.
        g_dir.due = now() + kResendMs;
        if (g_dir.pending_kind == 1) g_dir.control_point = ene_choose_point();
        g_dir.units = ene_appearance_count(g_dir.pending_kind);
        g_dir.second = ene_appearance_count2(g_dir.pending_kind);
    }
    g_dir.was_master = master;
    if (!master) {
        if (st.pending_kind != g_dir.pending_kind) {
            g_dir.pending_kind = st.pending_kind;
            // Marks the kind as having no known time, so ene_pending_request_at reports nothing
            // for it.
            g_dir.due = 0;
        }
    }
    // Consistency wait.
    const EneEvent* cur = ene_current_phase_event();
    EnePhaseInfo opening;
    // The main phase is under way but the result of the opening is not known here. A query is
    // sent, by followers too, and repeated every 120 frames until the result is there.
    const bool need_opening = cur && cur->type == ENE_EV_MAIN && !(ene_phase_info_at(0, &opening) && opening.finished);
    if (need_opening && g_dir.resend[ENE_RESEND_QUERY] <= 0 && !battle_over()) {
        EneEvent q;
        q.key = 0;
        q.type = ENE_EV_OPENING;
        q.request_state = 1;
        ene_send_term(q);
        g_dir.resend[ENE_RESEND_QUERY] = kResendFrames;
    }
    const auto* list = ene_event_list();
    bool waiting = need_opening;
    if (list)
        for (const EneEvent& e : *list)
            if (e.type == ENE_EV_NONE || (e.flags & ENE_EVF_OVERDUE)) waiting = true;
    if (waiting) return;
    if (!master || ene_highest_key() >= ENE_EVENT_KEY_MAX || battle_over()) return;
    // Published before the phase steps, which may return early, and again after appearances() so
    // that a new choice goes out in the same step.
    st.pending_kind = g_dir.pending_kind;
    // Opening phase.
    const EneEvent* op = first_of(ENE_EV_OPENING);
    const EneEvent* mp = first_of(ENE_EV_MAIN);
    if (!op && !mp) {
        // The request is repeated every 120 frames for as long as the list shows neither an
        // opening nor a main event.
        if (g_dir.resend[ENE_RESEND_OPENING] <= 0) {
            GameRuleRecord rule{};
            get_game_rule(&rule);
            request(ENE_EV_OPENING, 0, uint32_t(rule.battle_start_time), ene_opening_duration(), -1, 0, 0, 0);
            g_dir.resend[ENE_RESEND_OPENING] = kResendFrames;
        }
        return;
    }
    // Main phase.
    if (op && op->request_state == 3 && !mp) {
        if (g_dir.resend[ENE_RESEND_MAIN] <= 0) {
            EnePhaseInfo info;
            const bool success = ene_phase_info_at(0, &info) && info.finished && info.success;
            // The main phase starts 12 seconds from now after a successful opening and 7 seconds
            // otherwise; an unknown result counts as no success.
            request(ENE_EV_MAIN, 0, now() + (success ? 12000u : 7000u), ene_main_duration(), -1, 0, 0, 0);
            g_dir.resend[ENE_RESEND_MAIN] = kResendFrames;
        }
        return;
    }
    if (!mp) return;
    // Boss event.
    const EneEvent* main_any = ene_get_main_event(true);
    const BossRecord* b = boss();
    const bool delayed = b && (b->flags & BOSS_F_SUBCORES_LOST);
    if (main_any && main_any->type == ENE_EV_MAIN && b && b->state == BOSS_ACTIVE && (b->vital <= 0 || delayed)) {
        // A pending appearance is dropped first, so that none is requested once the boss event is
        // due.
        clear_pending();
        st.pending_kind = 0;
        if (g_dir.resend[ENE_RESEND_BOSS] <= 0) {
            // Lost subcores start the event three seconds later and set the flag word to 1, even
            // if the vital is also at 0.
            request(ENE_EV_BOSS, 0, delayed ? now() + 3000u : now(), int(ene_get_param(2)), -1, 0, 0, delayed ? 1 : 0);
            g_dir.resend[ENE_RESEND_BOSS] = kResendFrames;
        }
        return;
    }
    // With the condition gone the timer is cleared, so the next boss event is requested without
    // waiting.
    g_dir.resend[ENE_RESEND_BOSS] = 0;
    appearances();
    st.pending_kind = g_dir.pending_kind;
}
