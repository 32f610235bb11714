// Score task, records, adder and ranking.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/log.h"
#include "base/stable_sort.h"
#include "base/util.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "score/medal.h"
#include "hud/feed.h"
#include "hud/msg_comm.h"
#include "player/player.h"
#include "score/battle_report.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_internal.h"
#include "score/score_reward.h"
#include "score/score_results.h"
#include "score/score_seedbox.h"
#include "sound/sound.h"

namespace {

constexpr int kTaskId = 46;
constexpr int kTaskPriority = 6;

// A snapshot that task init and each update refresh; code here reads the battle's state from it,
// so values hold still within a frame.
ScoreEnv g_env;
// Kept outside the work block, so records stay readable after the task has closed.
ScoreRecord g_records[kScorePlayers];
ScoreWork g_work_store;  // the task's work block when the task system has none
ScoreWork* g_work = nullptr;
RankTable g_rank;
CoopTally g_coop;

// Callers add in 64 bits and clamp here, which avoids signed overflow and lets a counter stop at
// its limit instead of wrapping.
int32_t clamp_i32(int64_t v) {
    return int32_t(v > 2147483647 ? 2147483647 : v < -2147483648LL ? -2147483648LL : v);
}

}  // namespace

// ---- environment ----
ScoreEnv& score_env() { return g_env; }
bool score_is_coop() { return g_env.play_type == 7 || g_env.battle_kind == kBattleKindCoop; }
bool score_kind0_or_bit7() { return g_env.battle_kind == 0 || (g_env.flow_flags & cflag::BEGINNER_GROUP); }

namespace scoreimpl {

uint32_t usec_now() { return time_get_usec(); }

// Falls back to player 0 without a local player, so code that asks whether there really is one
// must call has_local_player itself.
int own_index() {
    return has_local_player() ? get_local_player_index() : 0;
}

bool is_own_record(const ScoreRecord* r) { return r && (r->is_own || r->player_id == own_index()); }

void notice_kind(int kind, int id, int player, int value, uint32_t flags) {
    hud_post_score_notice(kind, id, player, value, flags);
}
void notice_text(const char* text, int player, int id, int style, int value, uint32_t flags) {
    hud_post_notice(nullptr, text, id, player, style, value, flags);
}
void sound(int cue) {
    snd_se_request(cue, 1.0f, SND_MERGE, 0.0f, 0.0f);
}
// The achievement check after a score event: the medal conditions of the player's record.
void achievement(const ScoreRecord* r) {
    if (r) medal_check_all(r->player_id);
}
bool present(int i) { return is_player_present(i); }
bool human(int i) { return !is_player_cpu(i); }
int frames(float seconds) { return int(g_env.fps * seconds); }

void sat_add(int32_t& v, int64_t amount) { v = clamp_i32(int64_t(v) + amount); }
void sat_inc(int32_t& v) { sat_add(v, 1); }

}  // namespace scoreimpl

using namespace scoreimpl;

// ---- records ----
int score_resolve(int id) {
    if (id == -2) return own_index();
    return id >= 0 && id < kScorePlayers ? id : -1;
}

ScoreRecord* score_record(int id) {
    const int i = score_resolve(id);
    return i < 0 ? nullptr : &g_records[i];
}

ScoreWork* score_work() { return g_work; }
bool score_task_open() { return g_work != nullptr; }
const RankTable& score_rank_table() { return g_rank; }

// Answers -1 when the first place is shared. Equal players carry the same place, so comparing the
// first two entries is enough.
int score_best_player() {
    const RankList& all = g_rank.lists[2];
    if (all.count <= 0) return -1;
    if (all.count > 1 && all.entries[1].place == all.entries[0].place) return -1;
    return all.entries[0].player;
}
CoopTally& score_coop_tally() { return g_coop; }

// Id -2 gives the entry chosen at task init, not one looked up again through own_index.
ScoreEntry* score_get_entry(int id) {
    if (!g_work) return nullptr;
    if (id == -2) return g_work->self_entry;
    return id >= 0 && id < kScorePlayers ? &g_work->entries[id] : nullptr;
}

void score_tables_reset() {
    score_static_tables_reset(g_env.battle_kind == kBattleKindTeamAether);
    AetherParams& a = aether_params_mut();
    // In solo battles a nonzero rule word replaces both the limit and the maximum. This must come
    // after the static reset, which would otherwise be applied over it.
    if (g_env.battle_kind == kBattleKindSolo && g_env.rule_kind5_word != 0) {
        a.kind5_limit = g_env.rule_kind5_word;
        a.aether_max = g_env.rule_kind5_word;
    }
}

namespace {

// The random part runs from about -3 to +3 seconds, so the next sample comes 27 to 33 seconds
// later, or some 1620 to 1980 frames at 60 fps.
void arm_sample_countdown(ScoreWork& w) {
    const float r = float(std::rand() % 32768) * 0.00018311106f - 3.0f;
    w.sample_countdown = frames(30.0f) + int(g_env.fps * r);
}

void refresh_env() { score_env_refresh(g_env); }

// The top four bits are the event's sub-type. 0x3001 is sub-type 3 and is returned whole;
// sub-types 2 and 5 answer 0, as does any play type other than 6.
uint16_t event_code_of_play() {
    if (g_env.play_type != 6) return 0;
    const int sub = g_env.event_code >> 12;
    return (sub == 2 || sub == 5) ? 0 : g_env.event_code;
}

// The player without a rank mission takes its class's promotion mission.
void assign_rank_mission() {
    PlayerStats st;
    pdata_get_stats(st);
    const int cls = st.b[609];
    // Nothing is assigned when byte 608 is already set, and classes above 45 are kept away from
    // class_row.
    if (st.b[608] != 0 || cls > 45) return;
    const int row = class_row(cls).mission_row;
    if (row > 0) pdata_set_rank_mission(row);
}

// Starts a battle's scoring on the given block. The environment is refreshed before anything reads
// it, and the tables, ranking, tally and report are cleared so that nothing carries over from the
// battle before. The player records are not cleared here; score_record_setup does that for each
// player.
void task_init_cb(void* work) {
    // Must run before the block is constructed again: if it is the same memory, the new ScoreWork
    // would wipe the layout handles that need releasing.
    if (g_work) mission_display_release(*g_work);  // a work block opened again
    ScoreWork* w = new (work) ScoreWork();  // the task's zeroed block takes our defaults
    g_work = w;
    refresh_env();
    score_tables_reset();
    for (int i = 0; i < kScorePlayers; ++i) w->entries[i].record = &g_records[i];
    w->self_entry = &w->entries[own_index()];
    arm_sample_countdown(*w);
    // Gives the first update a starting time to measure its frame from.
    w->last_usec = usec_now();
    w->event_code = event_code_of_play();
    w->event_kind = w->event_code >> 12;
    g_rank = RankTable();
    g_coop = CoopTally();
    score_tally_reset();  // a new battle: the tally runs again
    brep_reset();         // and so does its battle report
    score_seedbox_clear();  // and its seed boxes and ace mode are the new battle's
    score_set_ace_mode(0);
    RewardSet predraw;
    // Drawn once for the battle and kept in the work block; score_record_setup copies it into the
    // records, so a record set up later gets the same draw.
    if (reward_draw_in_advance(&predraw)) reward_set_write(predraw, w->reward_predraw);
    assign_rank_mission();
    w->mission_hud = mission_hud_enabled() ? 1 : 0;
    const ScoreRecord& own = g_records[own_index()];
    // Looks at the own record as it stands now. A mission without a row or without a time limit
    // counts as untimed.
    if (own.mission_id > 0) {
        const MissionRowDef* m = mission_row(own.mission_id);
        w->mission_untimed = (!m || m->time_limit <= 0) ? 1 : 0;
    }
    w->handicap_mode = g_env.handicap_mode;
    // While the mission panel is on, the handicap stays only for an untimed mission.
    if (w->mission_hud && !w->mission_untimed) w->handicap_mode = 0;
    mission_display_build(*w);
    if (w->handicap_mode != 0) {
        w->handicap_class = g_env.handicap_class;
        w->handicap_factor = w->headcount_ratio = 1.0f;
    }
}

void task_update_cb(void*) { score_task_update(); }
void task_exit_cb(void*) { score_task_exit(); }
void task_draw_cb(void*) {
    if (g_work) mission_display_draw(*g_work);
}

}  // namespace

// False means the work block is open on static storage but no task was made for it, so nothing has
// been registered to update, draw or close it.
bool score_task_create() {
    if (find_task(kTaskId)) return true;
    TaskInfo* t = open_task(int(sizeof(ScoreWork)), kTaskId, kTaskId, kTaskPriority);
    if (!t) {
        // Without a free task record the work block still serves the counters.
        log_print(3, "score: no free task record\n");
        task_init_cb(&g_work_store);
        return false;
    }
    t->init = task_init_cb;
    t->update = task_update_cb;
    t->exit = task_exit_cb;
    t->draw = task_draw_cb;
    task_init_now(t);
    return true;
}

// Opens the work block without the task system (tests and tools step it by hand).
void score_task_init() { task_init_cb(&g_work_store); }

// The display is released while the work block can still be reached. The records, ranking and
// co-op tally are left for later readers.
void score_task_exit() {
    if (g_work) mission_display_release(*g_work);
    g_work = nullptr;
}

// Wipes the whole record and fills it from the current environment and the player's stats, so it
// must run before any event of the battle is counted.
void score_record_setup(int id) {
    const int i = score_resolve(id);
    if (i < 0) return;
    ScoreRecord& r = g_records[i];
    r = ScoreRecord();
    r.player_id = i;
    const ScoreEnv& e = g_env;
    const bool no_record = (e.flow_flags & (cflag::BEGINNER_GROUP | cflag::LATE_NIGHT | cflag::SOLO)) ||
                           (e.rule_flags & rflag::MOCK) || e.play_type == 3 || e.play_type == 4;
    const int sub = e.event_code >> 12;
    // The same sub-type rule as event_code_of_play: sub-types 2 and 5 are not treated as event
    // battles.
    const bool event = e.play_type == 6 && e.event_code != 0 && sub != 2 && sub != 5;
    const bool no_mission = no_record || (e.flow_flags2 & (1u << 12));
    r.is_own = (id == -2 || i == own_index()) ? 1 : 0;
    r.active = is_player_controlled_here(i) ? 1 : 0;
    if (score_is_coop()) {
        // The ready flag is asked for only when an enemy is linked, so enemy_member_ready is not
        // called with -1 here.
        r.coop_linked = (r.active && get_player_enemy_id(i) != -1) ? 1 : 0;
        r.coop_ready = (r.coop_linked && enemy_member_ready(get_player_enemy_id(i))) ? 1 : 0;
    }
    // An event battle counts for the records only in the Aether battle kinds; play type 5 and the
    // no_record cases never do.
    r.counts_records = !(no_record || e.play_type == 5 || (event && !is_aether_battle_kind(e.battle_kind)));
    // 100 is the resting rate, in percent terms the floor that step_records lets a raised rate
    // fall back to.
    r.aether_rate = 100;
    r.last_victim = -1;
    // Comes before mission_setup, which is handed this copy of the stats.
    load_stats_copy(r);
    if (mission_hud_enabled() && !no_mission) mission_setup(r, r.stats);
    r.event_code = event_code_of_play();
    if (g_work && !(e.flow_flags & (cflag::NET_ABORT | cflag::PLAY_STOPPED | cflag::LATE_NIGHT)) &&
        !(e.rule_flags & rflag::MOCK) && (e.rule_flags & rflag::BONUS_SB))
        std::memcpy(r.reward_predraw, g_work->reward_predraw, sizeof r.reward_predraw);
    if (g_work) {
        ScoreEntry& en = g_work->entries[i];
        en.player_id = i;
        en.record = &r;
        en.climb_timer = 0;
        // Tells score_rank_streak_update that there is no earlier place, so the first ranking is
        // not taken for a climb.
        en.prev_rank = -1;
    }
}

// Writes the reported sums straight into the record without the adder, so no sound, mission step
// or medal check follows. The local player is refused because its own counters are the source. Id
// -2 is refused as well.
bool score_set_remote_totals(int id, int a, int b, int c, int kills, int downed) {
    if (id < 0 || id >= kScorePlayers || (id == own_index() && has_local_player())) return false;
    ScoreRecord& r = g_records[id];
    r.battle_score = a, r.capture_score = b, r.contrib_score = c;
    // Added in 64 bits so that large reported values can't overflow before the cap.
    const int64_t t = int64_t(a) + b + c;
    r.total = clamp_i32(t > 9999999 ? 9999999 : t);
    r.kills = kills, r.downed = downed;
    return true;
}

bool score_set_remote_ext(int id, int aether, int transferred, const int32_t kind_sums[6], int rate) {
    if (id < 0 || id >= kScorePlayers || (id == own_index() && has_local_player())) return false;
    ScoreRecord& r = g_records[id];
    r.aether = aether;
    const int mx = aether_params().aether_max;
    r.aether_ratio = mx > 0 ? float(aether) / float(mx) : 0.0f;
    // A negative start means none was taken yet: the first report becomes the baseline and later
    // ones leave it alone.
    if (r.aether_transferred_start < 0) r.aether_transferred_start = transferred;
    r.aether_transferred = transferred;
    if (kind_sums)
        for (int k = 0; k < 6; ++k) r.kind_sums[k] = kind_sums[k];
    // Once set, the adder stops working out kind_sums for this record and the reported ones stay.
    // A report without sums leaves the mark as it was.
    r.remote_ext = kind_sums ? 1 : r.remote_ext;
    r.aether_rate = rate;
    return true;
}

bool score_player_listed(int id) {
    const int i = score_resolve(id);
    if (i < 0 || !present(i)) return false;
    return human(i) || score_lists_cpu();
}

bool score_joined_early() { return g_work && g_work->joined_early; }

// The table is six slots of 16 bytes, each starting with a little-endian key where 0 means free.
// The whole table is searched for the key before a free slot is offered, so a key can't end up in
// two slots. The caller has to write the key into a free slot itself.
int score_find_slot6(uint8_t* table, uint16_t key, bool take_free) {
    if (!table) return -1;
    for (int s = 0; s < 6; ++s)
        if (key != 0 && uint16_t(table[16 * s] | table[16 * s + 1] << 8) == key) return s;
    if (take_free)
        for (int s = 0; s < 6; ++s)
            if ((table[16 * s] | table[16 * s + 1] << 8) == 0) return s;
    return -1;
}

// ---- per-frame update ----
namespace {

float remaining_seconds() {
    if (score_is_coop()) return g_env.coop_remain_s;
    return g_env.fps > 0 ? g_env.remain_frames / g_env.fps : 0.0f;
}

// Runs the countdowns of the players controlled here; other players' records are left alone.
void step_records(ScoreWork& w) {
    const int ticks = g_env.ticks;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i) || !is_player_controlled_here(i)) continue;
        ScoreRecord& r = g_records[i];
        r.kill_window = std::max(0, r.kill_window - ticks);
        r.reversal_window = std::max(0, r.reversal_window - ticks);
        // The hold lasts one frame: it is cleared right after, so whoever wants the timer frozen
        // must set it again each frame.
        if (!r.intrusion_hold) r.intrusion_timer = std::max(0, r.intrusion_timer - ticks);
        r.intrusion_hold = 0;
        if (r.disabled || (!is_aether_battle_kind(g_env.battle_kind))) continue;
        // The rule gives tenths of a second for each point of decay; a value of 5 means one point
        // every 0.5 seconds. Zero or less turns the decay off and also protects the loop below
        // from never ending.
        const float s = g_env.rule_aether[271 - 258] * 0.1f;
        if (s <= 0) continue;
        // A positive timer is a delay before the decay starts. Below zero it is time owed: at -1.2
        // with a step of 0.5 the loop takes two points off and leaves -0.2 for the next frame.
        r.aether_rate_timer -= float(w.frame_usec) * 0.000001f;
        while (r.aether_rate_timer < -s) {
            r.aether_rate_timer += s;
            if (r.aether_rate > 100) r.aether_rate -= 1;
        }
        // Time owed at the resting rate is dropped, otherwise the next raise would lose points at
        // once.
        if (r.aether_rate <= 100 && r.aether_rate_timer < 0) r.aether_rate_timer = 0;
    }
}

// The own player's part of the update. It reads places from the ranking built earlier in the same
// frame, and w.remain_s still holds the previous frame's value, which the crossing tests below
// need.
void step_own(ScoreWork& w, ScoreRecord& r) {
    const int ticks = g_env.ticks;
    const float elapsed = g_env.battle_elapsed_s;
    if (r.sortied && !r.disabled && !score_is_coop() && g_env.battle_kind != kBattleKindTeamAether && elapsed >= 120.0f) {
        // In solo battles players tied for first place all gain time, whereas in team battles only
        // the first entry of the team list does.
        const bool top = g_env.battle_kind == kBattleKindSolo ? score_overall_place(r.player_id) == 0
                                                : score_team_first(r.player_id);
        if (top) {
            const int before = int(r.top_place_s);
            r.top_place_s += float(w.frame_usec) * 0.000001f;
            medal_check_all(r.player_id);
            // The message test wants an exact whole second, so it is asked once when the second
            // changes: going from 59.99 to 60.01 asks with 60.
            if (int(r.top_place_s) != before) {
                // Both groups are tried; their flags let 21 through outside solo battles and 43
                // only in them.
                score_auto_message(21, &r);
                score_auto_message(43, &r);
            }
        }
    }
    if (score_is_coop() && r.sortied && !r.disabled && g_env.coop_target_active) {
        const float remain = g_env.coop_remain_s;
        // Holds only in the frame in which the remaining time passes 180 seconds, with the other
        // team's gauge below the own team's.
        if (remain <= 180.0f && w.remain_s > 180.0f && g_env.team_gauge[1 - own_team_or0()] < g_env.team_gauge[own_team_or0()] &&
            score_team_first(r.player_id))
            score_auto_message(37, &r);
    }
    for (PointSupport& p : r.point_support) {
        if (p.countdown <= 0) continue;
        p.countdown -= ticks;
        // The key goes together with the count, so support at the same point later starts afresh.
        if (p.countdown <= 0) p.countdown = 0, p.awards = 0, p.key = -1;
    }
    score_diversion_step(r.player_id);
    r.penalty_cooldown = std::max(0.0f, r.penalty_cooldown - float(ticks));
    r.penalty_decay += float(ticks);
    // Takes 2 off the penalty score for each full minute and keeps the remainder. Without the fps
    // test a rate of 0 would make the limit 0 and the loop endless.
    while (g_env.fps > 0 && r.penalty_decay >= g_env.fps * 60.0f) {
        r.penalty_decay -= g_env.fps * 60.0f;
        r.penalty_score = std::max(0, r.penalty_score - 2);
    }
    // Shifts this frame's amounts into the last-frame fields and starts over. The capture sum
    // reads the last-frame Aether fields.
    r.pts_last_frame = r.pts_this_frame, r.pts_this_frame = 0;
    r.aether_last_frame = r.aether_this_frame, r.aether_gain_last_frame = r.aether_gain_this_frame;
    r.aether_this_frame = r.aether_gain_this_frame = 0;
    if (score_kind0_or_bit7()) {
        const float L = remaining_seconds(), V = w.remain_s;
        float O = g_env.battle_kind == 0 ? float(g_env.rule_time_s) : 600.0f;
        // Marks are a tenth of the battle time apart, but at least 10 seconds. With 600 seconds t
        // is 60 and O starts at 550, giving ten marks: 550, 490 and so on down to 10.
        const float t = std::max(0.1f * O, 10.0f);
        O -= t - 10.0f;
        while (O > 0 && L <= O) {
            // The mark lies between this frame's time and the last one's, so it was just passed:
            // from 490.01 to 489.99 the mark 490 counts. The break allows one count a frame even
            // if several marks went by.
            if (O < V) {
                count_score_conquer_keeping(r.player_id);
                break;
            }
            O -= t;
        }
    }
}

// Sets the handicap from the class averages and headcounts of the human players. Players without a
// class or a team are left out.
void step_handicap(ScoreWork& w) {
    int count[2] = {0, 0}, sum[2] = {0, 0};
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i) || !human(i)) continue;
        const int team = get_player_team(i);
        const int cls = get_player_class(i);
        if ((team != 0 && team != 1) || cls < 1) continue;
        ++count[team], sum[team] += cls;
        g_records[i].handicap_counted = 1;
    }
    bool grew = false;
    // A team's figures change only when its headcount beats its highest so far, so players leaving
    // don't alter the handicap.
    for (int t = 0; t < 2; ++t)
        if (count[t] > w.team_count[t]) w.team_count[t] = count[t], w.team_class_sum[t] = sum[t], grew = true;
    if (!grew || w.team_count[0] <= 0 || w.team_count[1] <= 0) return;
    // Whole-number averages: sums 60 and 21 over two players each give 30 and 10, a gap of 20 and
    // a factor of 0.6.
    const int d = std::abs(w.team_class_sum[0] / w.team_count[0] - w.team_class_sum[1] / w.team_count[1]);
    float f = 1.0f;
    // Later tests overwrite earlier ones, so the limits must stay in rising order: a gap of 32
    // passes through 0.6 and 0.5 and ends at 0.4.
    if (d >= 20) f = 0.6f;
    if (d >= 25) f = 0.5f;
    if (d >= 30) f = 0.4f;
    if (d >= 35) f = 0.3f;
    if (d >= 40) f = 0.2f;
    w.handicap_factor = f;
    const int own = get_player_team(own_index());
    // Opponents per team mate: 1.5 for a team of four against six.
    if (own == 0 || own == 1) w.headcount_ratio = float(w.team_count[1 - own]) / float(w.team_count[own]);
}

}  // namespace

int own_team_or0() {
    const int t = get_player_team(own_index());
    return t == 1 ? 1 : 0;
}

// One frame of scoring, in an order the steps depend on: environment first, then the record
// timers, then the ranking, and only after it the steps that use places. It does nothing while no
// work block is open.
void score_task_update() {
    ScoreWork* wp = g_work;
    if (!wp) return;
    ScoreWork& w = *wp;
    refresh_env();
    const uint32_t now = usec_now();
    // A seeded test battle times these seconds by its frames' ticks: the wall clock between two
    // frames (a busy machine's) moved its medal times, mission clocks and stalemate from run to run.
    w.frame_usec = setup_test_battle_seeded() ? uint32_t(std::max(g_env.ticks, 0)) * 16667u : now - w.last_usec;
    // Both times are unsigned, so the difference stays right when the microsecond clock wraps.
    w.last_usec = now;
    ScoreRecord& own = g_records[own_index()];
    // Cleared for good: the record does not count again even if the abort flag goes away during
    // the battle.
    if (own.counts_records && (g_env.flow_flags & cflag::NET_ABORT)) own.counts_records = 0;
    // Counts the moments a warning begins, not the frames it lasts; link_warn holds the state of
    // the frame before.
    if (g_env.net_warning && !own.link_warn) sat_inc(own.link_warn_count);
    own.link_warn = g_env.net_warning ? 1 : 0;
    step_records(w);
    brep_frame(g_env.ticks);
    w.sample_countdown -= g_env.ticks;
    if (w.sample_countdown <= 0) score_sample_teams(w);
    score_detection_flush_all();
    // Must come before the streak update and step_own, which read places from this table. Solo
    // battles rank by Aether, others by score.
    score_rank_build(g_rank, g_env.battle_kind == kBattleKindSolo ? 5 : 0);
    mission_display_update(w);
    score_rank_streak_update(w);
    score_aether_share_update();
    step_own(w, own);
    // Counts unbroken time only: one frame with the gauges 0.1 or more apart puts it back to 0.
    if (std::fabs(g_env.team_gauge[0] - g_env.team_gauge[1]) < 0.1f && g_env.battle_elapsed_s >= 120.0f)
        w.stalemate_s += float(w.frame_usec) * 0.000001f;
    else
        w.stalemate_s = 0;
    if (w.handicap_mode == 1) step_handicap(w);
    score_timeline_sample(w, false);
    // Stays at the end, because step_own compares this value with the new time to find the marks
    // passed in a frame.
    w.remain_s = remaining_seconds();
}

// Adds one sample of the human players' average class and grade to running sums. The published
// figures are the mean over all samples, so one player joining late moves them only a little.
void score_sample_teams(ScoreWork& w) {
    float cls = 0, grade = 0;
    int n = 0, friends = 0;
    const int gk = g_env.battle_kind == kBattleKindTeamAether ? 1 : 0;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i) || !human(i)) continue;
        cls += float(get_player_class(i));
        grade += float(get_player_grade(i, gk));
        ++n;
        if (is_friend_player(i)) ++friends;
    }
    // Armed again before the early return, so a moment without human players doesn't cause a new
    // try every frame.
    arm_sample_countdown(w);
    if (n <= 0) return;
    w.class_sum += cls / float(n);
    w.sample_count += 1;
    w.grade_sum += grade / float(n);
    // Rounds up, but forgives float noise: 12.3 becomes 13, while 12.000001 stays 12.
    auto round_up = [](float v) {
        const float f = std::floor(v);
        return int(v - f >= 0.00001f ? f + 1 : f);
    };
    w.avg_class = std::clamp(round_up(w.class_sum / float(w.sample_count)), 0, 35);
    w.avg_grade = std::clamp(round_up(w.grade_sum / float(w.sample_count)), 0, g_env.battle_kind == kBattleKindTeamAether ? 25 : 49);
    // Half the share by which non-friends outnumber friends, cut to three decimals: 10 players
    // with 4 friends give 0.1. An even split gives 0 and is not added as a sample.
    const float b = float(int(float(n - 2 * friends) / float(n) * 0.5f * 1000.0f)) * 0.001f;
    if (b != 0) w.balance_sum += b, w.balance_count += 1;
}

// Records the own player's state at each multiple of ten seconds of remaining time. False means
// nothing was stored, either because it isn't time or because the timeline is full.
bool score_timeline_sample(ScoreWork& w, bool force) {
    const int s = g_env.fps > 0 ? int(g_env.remain_frames / g_env.fps) : 0;
    if (!w.tl_started) w.tl_first_s = uint16_t(s), w.tl_started = 1;
    // A whole second spans many frames; comparing with the last sampled second keeps it to one
    // sample. force skips both tests.
    if (!force && (s % 10 != 0 || s == w.tl_last_s)) return false;
    w.tl_last_s = s;
    if (w.tl_count >= kTimelineMax) return false;
    TimelineSample& t = w.timeline[w.tl_count++];
    const ScoreRecord& r = g_records[own_index()];
    t = TimelineSample();
    t.sum_a = uint16_t(r.battle_score), t.sum_c = uint16_t(r.contrib_score), t.sum_b = uint16_t(r.capture_score);
    t.aether = uint16_t(r.aether);
    Vec3 pos{};
    if (get_player_position(own_index(), pos)) t.x = pos.x, t.z = pos.z;
    // Scales 0..1 to the full 16-bit range; the clamp keeps a gauge outside it from wrapping.
    for (int k = 0; k < 2; ++k) t.gauge[k] = uint16_t(std::clamp(g_env.team_gauge[k], 0.0f, 1.0f) * 65535.0f);
    return true;
}

// Keeps a climb streak from 0 to 3 for each player in the Aether battles. Places gained add to it,
// places lost take from it, and 60 seconds without a change cost one step.
void score_rank_streak_update(ScoreWork& w) {
    if (!is_aether_battle_kind(g_env.battle_kind)) return;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i)) continue;
        ScoreEntry& e = w.entries[i];
        ScoreRecord& r = g_records[i];
        const int place = score_overall_place(i);
        // An unlisted player gets 255, so appearing in the list reads as a climb and dropping out
        // as a fall.
        const int d = place < 0 ? 255 : place;
        const int c = e.prev_rank;
        e.prev_rank = d;
        if (c < 0) continue;
        bool ran_out = false;
        if (e.climb_timer > 0) {
            e.climb_timer -= g_env.ticks;
            if (e.climb_timer <= 0) e.climb_timer = 0, ran_out = true;
        }
        int step = 0;
        if (c != d)
            step = c - d;
        else if (ran_out && r.climb_streak > 0)
            step = -1;
        if (step == 0) continue;
        r.climb_streak = std::clamp(r.climb_streak + step, 0, 3);
        // Also armed when the place is unchanged and the time ran out, so a streak of 2 drops to 1
        // after 60 seconds and to 0 after another 60. A fall doesn't restart the timer.
        if (d <= c) e.climb_timer = frames(60.0f);
    }
}

void score_aether_share_update() {
    if (g_env.battle_kind != kBattleKindTeamAether) return;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i)) continue;
        ScoreRecord& ri = g_records[i];
        // Transfers are running totals; the seen value turns them into the amount new since the
        // last frame, so each transfer is shared out once.
        const int d = ri.aether_transferred - ri.aether_transferred_seen;
        ri.aether_transferred_seen = ri.aether_transferred;
        if (d <= 0) continue;
        for (int j = 0; j < kScorePlayers; ++j) {
            // Only team mates controlled here are credited.
            if (!present(j) || !is_player_controlled_here(j) || !is_same_team(i, j)) continue;
            const PlayerWork* pw = get_player_work(j);
            if (!pw || !player_has_transfer_role(j)) continue;
            count_score_team_aether_transfer(j, d);
        }
    }
}

void score_detection_flush_all() {
    for (int i = 0; i < kScorePlayers; ++i)
        if (present(i)) count_score_detection_flush(&g_records[i]);
}

// ---- adder ----
namespace {

// The sums read the weight table once each (the adder runs at every score event and reads
// about ninety weights); every index below is a constant inside the table.
struct Weights {
    const int16_t* t = score_weights();
    // Widened to 64 bits so that weight times counter is not worked out in 32 bits.
    int64_t operator()(int i) const { return t[i]; }
};

// Each sum answers a kind it has no part in, and reads only its own part for the others:
// the adder asks every kind's sums after each event.
int64_t sum_a(const ScoreRecord& r, int kind) {
    if (kind >= 0 && kind <= 5 && kind != 1) return 0;
    const Weights W;
    const bool coop = score_is_coop();
    // Outside co-op, kills on CPU players have their own weight: 5 kills with 2 on CPU players
    // give 3 x W(0) + 2 x W(8). Co-op uses one weight for all of them. Assists work the same way.
    const int64_t k1 = (coop ? W(6) * r.kills : W(0) * (int64_t(r.kills) - r.cpu_kills) + W(8) * r.cpu_kills) +
                       W(14) * r.headshots + r.streak_bonus +
                       (coop ? W(7) * r.assists : W(3) * (int64_t(r.assists) - r.assists_on_cpu) + W(9) * r.assists_on_cpu) +
                       W(105) * r.frontline_kills + W(89) * r.reqarms_kills + W(56) * r.top_kills;
    if (kind == 1) return k1;
    if (kind >= 0 && kind <= 5) return 0;
    return k1 + W(74) * r.drone_kills + W(110) * r.special_kills + W(73) * r.ace_kills + W(111) * r.enemies_destroyed +
           r.counter_kill_pts + r.ndef_pts;
}

// The capture part: kind 2 and kind 4 each have a share, and the whole sum adds points that belong
// to neither.
int64_t sum_b(const ScoreRecord& r, int kind) {
    if (kind >= 0 && kind <= 5 && kind != 2 && kind != 4) return 0;
    const Weights W;
    const int64_t k4 = W(112) * r.last_point_captures;
    if (kind == 4) return k4;
    // The Aether weight depends on the battle kind and the beginner flag, the same test as
    // score_kind0_or_bit7.
    const int64_t w = (g_env.battle_kind == 0 || (g_env.flow_flags & cflag::BEGINNER_GROUP)) ? W(2) : W(1);
    const int64_t k2 = w * (int64_t(r.aether_last_frame) + r.aether_gain_last_frame) + W(55) * r.front_supports +
                       W(53) * r.point_supports + W(48) * r.exclusive_thwarts + r.capture_share_pts + r.capture_chain_pts;
    if (kind == 2) return k2;
    return k2 + k4 + W(47) * r.exclusives + W(109) * r.detector_shutdowns + W(108) * r.detector_captures +
           r.zako_phase_pts + r.keeping_pts + r.spare_b;
}

// The contribution part, the only one with a share in every kind from 0 to 5.
int64_t sum_c(const ScoreRecord& r, int kind) {
    const Weights W;
    auto part = [&](int i) -> int64_t {
        switch (i) {
        case 0: return W(106) * r.comeback_steps + r.stalemate_bonus_pts + r.stalemate_pts + r.core_attack_pts + r.core_pts;
        case 1: return W(51) * r.raid_steps + W(5) * r.kill_supports + r.machine_damage_pts;
        case 2:
            return W(12) * r.plant_defences + W(25) * r.revives + W(23) * r.repairs + W(113) * r.reversal_assists +
                   r.ammo_pts;
        case 3: return r.detection_pts;
        case 4: return W(49) * r.backattack_thwarts + W(50) * r.intrusion_thwarts + W(13) * r.base_defences;
        default:
            return W(120) * r.driver_supports + W(33) * r.driver_bonuses + W(121) * r.wl_secures + W(115) * r.marker_hits +
                   W(114) * r.bunker_r_defences + W(66) * r.joint_advances + W(64) * r.advance_supports +
                   W(63) * r.bunker_destroys + W(60) * r.escorts + W(59) * r.bunker_secures + r.wl_advance_pts +
                   r.bunker_carry_pts;
        }
    };
    if (kind >= 0 && kind <= 5) return part(kind);
    // The terms after the six parts belong to no kind, so the six kind sums added up can be less
    // than the whole score.
    return part(0) + part(1) + part(2) + part(3) + part(4) + part(5) + W(101) * r.mass_transfers + W(102) * r.spare_c +
           W(99) * r.team_transfer_steps + W(97) * r.transfer_steps + W(95) * r.team_gain_steps +
           W(93) * r.aether_gain_steps + W(81) * r.order_successes + W(72) * r.boss_downs + W(71) * r.failed_escapes +
           W(57) * r.diversions + W(45) * r.aux_power_destroyed + W(44) * r.rocket_turrets + W(43) * r.grenade_turrets +
           W(42) * r.missile_turrets + W(41) * r.em_turrets + W(39) * r.turrets_destroyed + W(40) * r.radars_destroyed +
           W(38) * r.items_destroyed_b + W(16) * r.self_wrecks + W(37) * r.items_destroyed_a + W(15) * r.self_destructs +
           W(36) * r.items_destroyed + W(28) * r.plant_revives + W(29) * r.machine_repairs + W(26) * r.plant_repairs +
           W(122) * r.intrusions + W(104) * r.friend_defences + W(107) * r.bunker_failures + W(77) * r.bunker_boss_team +
           r.enemy_object_pts + r.enemy_object_damage_pts + r.boss_damage_pts + r.barrier_pts + r.disturbance_pts +
           r.bunker_hit_pts + r.boss_plant_pts + r.plant_obj_pts + r.first_strike_pts + r.friendly_fire_pts;
}

}  // namespace

// Kinds above 5 are folded to 6, which stands for the whole sum.
int score_sum_battle(const ScoreRecord* r, int kind) { return r ? clamp_i32(sum_a(*r, kind > 5 ? 6 : kind)) : 0; }
int score_sum_capture(const ScoreRecord* r, int kind) { return r ? clamp_i32(sum_b(*r, kind > 5 ? 6 : kind)) : 0; }
int score_sum_contrib(const ScoreRecord* r, int kind) { return r ? clamp_i32(sum_c(*r, kind > 5 ? 6 : kind)) : 0; }

// Works the three sums out again from the record's counters and books the difference. Callers
// change a counter first and then call this; a second call with nothing changed gives 0. If the
// battle sum rises from 100 to 130, 30 points are booked. The result can be negative when a
// counter lowers a sum.
int score_add_event(ScoreRecord* r, bool alt_sound) {
    if (!r || g_env.battle_kind == kBattleKindSolo) return 0;
    const int old[3] = {r->battle_score, r->capture_score, r->contrib_score};
    int now[3] = {score_sum_battle(r, 6), score_sum_capture(r, 6), score_sum_contrib(r, 6)};
    static const char* const kNames[3] = {"battle", "occupation", "contribution"};
    for (int c = 0; c < 3; ++c) {
        // Reaching the cap is normal play: noted once, no error raised.
        if (now[c] >= 999 && old[c] < 999 && !(r->cap_logged & (1u << c))) {
            r->cap_logged |= uint8_t(1u << c);
            log_print(14, "score: player %d reached the %s score cap\n", r->player_id, kNames[c]);
        }
        // Each part is capped before the difference is taken, so points beyond 999 bring nothing
        // to missions, stats or the total.
        if (now[c] > 999) now[c] = 999;
    }
    r->battle_score = now[0], r->capture_score = now[1], r->contrib_score = now[2];
    mission_progress(r, 16, now[0] - old[0]);
    mission_progress(r, 17, now[1] - old[1]);
    mission_progress(r, 18, now[2] - old[2]);
    const int total_new = now[0] + now[1] + now[2];
    // Taken against the stored total, so it covers all three parts at once.
    int pts = total_new - r->total;
    if (pts > 999) pts = 999;
    sat_add(r->pts_this_frame, pts);
    r->total = total_new > 9999999 ? 9999999 : total_new;
    if (pts > 0) achievement(r);
    for (int ofs : {4, 496, 532, 568}) stats_add_i32(r->stats + ofs, pts);
    mission_progress(r, 15, pts);
    if (!r->remote_ext)  // a remote player's own cabinet counts them; its report holds them
        for (int k = 0; k < 6; ++k)
            r->kind_sums[k] = clamp_i32(int64_t(score_sum_battle(r, k)) + score_sum_capture(r, k) + score_sum_contrib(r, k));
    // The robot type's own row takes gains only; points lost lower the player's total but not the
    // row.
    if (r->type_row >= 0 && r->type_row < 4) {
        TypeRow& row = r->type_rows[r->type_row];
        if (pts > 0) {
            if (score_recording_allowed()) sat_add(row.points, pts);
            // The counter is the four bytes at offset 8 of the row, so 12 bytes must fit in the
            // stats copy.
            if (row.stats_offset >= 0 && row.stats_offset + 12 <= kStatsCopySize)
                stats_add_i32(r->stats + row.stats_offset + 8, pts);
            achievement(r);
        }
        mission_progress(r, 19 + r->robot_type, pts);
    }
    if (is_own_record(r) && pts > 0) sound(alt_sound ? 66002 : 66003);
    log_print(14, " pts=%d, total=%d(%d,%d,%d)\n", pts, r->total, r->battle_score, r->capture_score, r->contrib_score);
    return pts;
}

// ---- ranking ----
namespace {

int cmp(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// A player's ranking key: the fields of a criterion in their order, each compared larger
// first (the winning team's player first between two teams; fewer downs first), so that
// comparing two keys field by field ranks the players. The ranking table takes each
// player's key once instead of once a comparison.
constexpr int kRankFields = 8;
// Fields a criterion doesn't fill stay 0 and compare equal, so keys of the same criterion can be
// compared over all eight. Keys of different criteria can't be mixed.
struct RankKey {
    int64_t f[kRankFields] = {};
};

RankKey rank_key(int i, int criterion) {
    RankKey k;
    const ScoreRecord& x = g_records[i];
    // Has no bounds check: a list may hold at most kRankFields values, and criterion 0 already
    // uses all eight.
    auto put = [&](std::initializer_list<int64_t> v) {
        int n = 0;
        for (int64_t e : v) k.f[n++] = e;
    };
    switch (criterion) {
    case 0: {
        const int win = g_env.winner_team;
        // Between two teams the winner's player comes first; within one team it says nothing.
        const int64_t winner = (win == 0 || win == 1) && get_player_team(i) == win ? 1 : 0;
        const int64_t last = score_is_coop() ? int64_t(get_player_level(i)) + 1 : int64_t(get_player_class(i));
        // Downs are negated so that fewer rank higher. The unsigned casts make a negative count
        // rank as a very large one.
        put({x.total, winner, x.battle_score, x.capture_score, x.contrib_score, int64_t(uint32_t(x.kills)),
             -int64_t(uint32_t(x.downed)), last});
        break;
    }
    case 1: put({x.battle_score}); break;
    case 2: put({x.capture_score}); break;
    case 3: put({x.contrib_score}); break;
    case 4: put({int64_t(uint32_t(x.core_pts))}); break;
    case 5: {
        const int gk = g_env.battle_kind == kBattleKindTeamAether ? 1 : 0;
        put({int64_t(uint32_t(x.aether)), int64_t(uint32_t(x.kills)), -int64_t(uint32_t(x.downed)),
             int64_t(get_player_grade(i, gk))});
        break;
    }
    default: break;
    }
    return k;
}

// The first field that differs decides; 0 means a true tie in every field.
int compare_keys(const RankKey& a, const RankKey& b) {
    for (int n = 0; n < kRankFields; ++n)
        if (a.f[n] != b.f[n]) return a.f[n] > b.f[n] ? 1 : -1;
    return 0;
}

}  // namespace

int score_compare_players(int a, int b, int criterion) {
    const int ia = score_resolve(a), ib = score_resolve(b);
    if (ia < 0 || ib < 0) return 0;
    return compare_keys(rank_key(ia, criterion), rank_key(ib, criterion));
}

int score_compare_kind(int a, int b, int kind) {
    const bool va = score_resolve(a) >= 0, vb = score_resolve(b) >= 0;
    // A valid player beats an invalid id, and two invalid ids are equal.
    if (!va || !vb) return va == vb ? 0 : va ? 1 : -1;
    if (kind < 0 || kind > 5) return 0;
    return cmp(g_records[score_resolve(a)].kind_sums[kind], g_records[score_resolve(b)].kind_sums[kind]);
}

int score_best_of_team_kind(int team, int kind) {
    if (kind < 0 || kind > 5) return -1;
    int best = -1;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i) || get_player_team(i) != team) continue;
        if (!human(i) && !score_lists_cpu()) continue;
        // A player must be above the kind's threshold, so a team can have no best player and the
        // answer is -1.
        if (g_records[i].kind_sums[kind] <= score_kind_threshold(kind)) continue;
        // Strictly better only, so the lowest player index keeps a tie.
        if (best < 0 || score_compare_kind(i, best, kind) > 0) best = i;
    }
    return best;
}

namespace {

// Appends the next player of the best-first order; the ties are counted once the list is
// whole (rank_ties).
void rank_append(RankList& l, int id) { l.entries[l.count++] = RankEntry{int8_t(id), 0, -1, 0}; }

// Each entry's ties: the equal entries after it (equal keys lie side by side in a best-first
// list), as inserting the players one by one counts them.
void rank_ties(RankList& l, const RankKey* keys) {
    // Runs from the end so that each entry can build on the one after it: three equal players get
    // 2, 1 and 0.
    for (int k = l.count - 2; k >= 0; --k)
        if (compare_keys(keys[l.entries[k].player], keys[l.entries[k + 1].player]) == 0)
            l.entries[k].ties = int8_t(l.entries[k + 1].ties + 1);
}

// Tied players share a place and the next one skips ahead: two firsts are followed by place 2.
// Human places are counted the same way with the CPU players left out.
void rank_places(RankList& l) {
    int place = 0, humans = 0, prev_place = -1, prev_human_place = -1;
    for (int k = 0; k < l.count; ++k) {
        RankEntry& e = l.entries[k];
        e.place = int8_t(place);
        // Only the last entry of a tied group has ties 0, so the place moves on once the group is
        // over.
        if (e.ties == 0) place = k + 1;
        if (!human(e.player)) {
            e.human_place = -1;
            continue;
        }
        // Compared with the last human's place: with a human at 0, a CPU and a human tied at 1 and
        // a human at 3, the humans get 0, 1 and 2.
        e.human_place = int8_t(e.place != prev_place ? humans : prev_human_place);
        prev_place = e.place, prev_human_place = e.human_place;
        ++humans;
    }
    l.human_count = int16_t(humans);
}

}  // namespace

// The lists are those of inserting each present player in turn before the first strictly
// worse entry: a stable best-first sort of the players, which the team lists take in its
// order. One sort takes about a third of the key comparisons of the insertions.
int score_rank_build(RankTable& t, int criterion) {
    t = RankTable();
    RankKey keys[kScorePlayers];
    int order[kScorePlayers], scratch[kScorePlayers];
    size_t n = 0;
    for (int i = 0; i < kScorePlayers; ++i) {
        if (!present(i)) continue;
        keys[i] = rank_key(i, criterion);
        order[n++] = i;
    }
    base::stable_sort_with(order, n, scratch, [&](int a, int b) { return compare_keys(keys[a], keys[b]) > 0; });
    for (size_t k = 0; k < n; ++k) {
        const int i = order[k];
        const int team = get_player_team(i);
        if (team == 0 || team == 1) rank_append(t.lists[team], i);
        rank_append(t.lists[2], i);
    }
    for (RankList& l : t.lists) {
        rank_ties(l, keys);
        rank_places(l);
    }
    return t.lists[0].count + t.lists[1].count;
}

namespace {

int place_in(const RankList& l, int i) {
    for (int k = 0; k < l.count; ++k)
        if (l.entries[k].player == i) return l.entries[k].place;
    return -1;
}

}  // namespace

// Reads the table of the last build, so changes to the score since then don't show until the next
// one.
int score_overall_place(int id) {
    const int i = score_resolve(id);
    return i < 0 ? -1 : place_in(g_rank.lists[2], i);
}

int score_team_place(int id) {
    const int i = score_resolve(id);
    if (i < 0) return -1;
    const int team = get_player_team(i);
    return team == 0 || team == 1 ? place_in(g_rank.lists[team], i) : -1;
}

// The first entry of the player's team list (of the overall list in battle kind 5).
bool score_team_first(int id) {
    const int i = score_resolve(id);
    if (i < 0) return false;
    if (g_env.battle_kind == kBattleKindSolo) return g_rank.lists[2].count > 0 && g_rank.lists[2].entries[0].player == i;
    const int team = get_player_team(i);
    if (team != 0 && team != 1) return false;
    const RankList& l = g_rank.lists[team];
    return l.count > 0 && l.entries[0].player == i;
}

const char* score_kind56_grade_string(int human_count) {
    static const char* const kSolo[10] = {"", "S", "SB", "SBB", "SABB", "SABBC", "SAABBC", "SAABBCC", "SSAABBCC",
                                          "SSAABBBCC"};
    if (human_count <= 0) return "";
    // From ten players on the string keeps ten letters, so human places from 10 up have no letter.
    return human_count >= 10 ? "SSAAABBBCC" : kSolo[human_count];
}

// Picks a letter from the string for the number of humans by the player's human place. With four
// humans, "AABB" gives places 0 and 1 an A and places 2 and 3 a B. Tied players share a place and
// so the letter. CPU players, unlisted players and refused ids get 3.
int score_grade_of_player(int id) {
    static const char* const kNormal[25] = {"",
                                            "A",
                                            "AB",
                                            "ABB",
                                            "AABB",
                                            "AABBB",
                                            "AAABBB",
                                            "AAABBBB",
                                            "SSAABBCC",
                                            "SSAABBCCC",
                                            "SSAABBBCCC",
                                            "SSAAABBBCCC",
                                            "SSSAAABBBCCC",
                                            "SSSAAABBBCCCC",
                                            "SSSAAABBBBCCCC",
                                            "SSSAAAABBBBCCCC",
                                            "SSSSAAAABBBBCCCC",
                                            "SSSSAAAABBBBCCCCC",
                                            "SSSSAAAABBBBBCCCCC",
                                            "SSSSAAAAABBBBBCCCCC",
                                            "SSSSSAAAAABBBBBCCCCC",
                                            "SSSSSAAAAABBBBBCCCCCC",
                                            "SSSSSAAAAABBBBBBCCCCCC",
                                            "SSSSSAAAAAABBBBBBCCCCCC",
                                            "SSSSSSAAAAAABBBBBBCCCCCC"};
    const int i = score_resolve(id);
    if (i < 0) return 3;
    const RankList& l = g_rank.lists[2];
    int hp = -1;
    bool found = false;
    for (int k = 0; k < l.count; ++k)
        if (l.entries[k].player == i) hp = l.entries[k].human_place, found = true;
    // The upper limit of 24 guards the index into kNormal, whose strings run from 0 to 24 players.
    if (!found || hp < 0 || l.human_count <= 0 || l.human_count > 24) return 3;
    const char* s;
    if (is_aether_battle_kind(g_env.battle_kind))
        s = score_kind56_grade_string(l.human_count);
    else
        s = kNormal[l.human_count];
    // Needed for the Aether battles, where the string can be shorter than the number of humans.
    if (hp >= int(std::strlen(s))) return 3;
    switch (s[hp]) {
    case 'S': return 0;
    case 'A': return 1;
    case 'B': return 2;
    default: return 3;
    }
}
