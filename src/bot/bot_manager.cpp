// The bot task and manager: the pool, the shared stage data and the schedule.
#include "bot/bot_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/rand.h"
#include "base/task.h"
#include "base/task_open.h"
#include "bot/bot_core.h"
#include "bot/bot_knowledge.h"
#include "bot/bot_stage.h"
#include "bot/bot_logic.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_points.h"
#include "bot/bot_team.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/navi/navi_set.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "score/battle_report.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "input/pad_state.h"
#include "gamenet/net_session.h"
#include "player/player.h"
#include "render/camera/camera.h"

namespace {

// Runs the bots as a frame task over a fixed pool of records. Beginning loads the navigation and
// point sets and resets the shared state in g_mgr; each update then waits for the control-point
// task, sets the navigation up once, refreshes the stage and team data and gives the scheduled
// records their decision pass while the other started ones hold. A record's flags carry its life:
// assigned by the player code, started on its first scheduled pass, and built until the task ends.
// Taking, validating and looking up records by player answer null unless the manager is active.
constexpr int kTaskId = 64;
// Indexed by row, like the manager's sets. Row 0 has to stay a mesh, because the navigation set-up
// skips any other kind.
constexpr int kRowKinds[NAVI_SET_COUNT] = {NAVI_KIND_MESH, NAVI_KIND_CIRCLE, NAVI_KIND_MESH, NAVI_KIND_MESH};
// The one flag that outlives a new assignment. Without it bot_manager_end would not know that the
// record still holds something to release.
constexpr uint32_t kKeptWorkFlags = BOT_BUILT;

struct Manager {
    BotNaviSet sets[NAVI_SET_COUNT];
    // A position among the assigned records in pool order, not a pool index.
    int32_t rr_cursor = 0;
    int32_t team_program[2] = {};
    uint32_t tick = 0, tick_sum = 0, seed = 0;
    // Indexed like the cursor: entry k belongs to the k-th assigned record. Only the first
    // entries, as many as there are assigned records, are rewritten in an update.
    uint8_t run_table[BOT_POOL] = {};
    int32_t alert_timer[2] = {};
    int32_t camera_slot = -1;
    uint32_t flags = 0;
};

BotWork g_pool[BOT_POOL];
Manager g_mgr;
PadState g_idle_pad{};   // what a bot place without a record reads

bool active() { return (g_mgr.flags & BOTMGR_ACTIVE) != 0; }

// The players' records while a caller holds them: the pool's first assigned record of each
// player, taken in one walk on the first lookup (a knowledge update asks it for every
// opponent, each lookup a walk over 24 records of their own lines). Assigning, releasing
// and the task's end drop it; nothing else changes a record's player or assigned flag.
struct PlayersHold {
    int depth = 0;
    bool built = false;
    BotWork* of[kPlayerCount] = {};
};
PlayersHold g_players_hold;

// Only marks the table stale. The hold depth stays, so a caller inside a hold gets a fresh walk on
// its next lookup.
void players_hold_drop() { g_players_hold.built = false; }

int ticks_this_frame() {
    // The fraction is cut off: a scale of 2.9 gives 2 ticks, and 0.5 is raised to 1 so that a bot
    // still gets its turn on a short frame.
    const int n = int(frame_step_scale);
    return n < 1 ? 1 : n;
}

void task_init(void*) {
    bot_manager_begin();
    g_idle_pad = PadState{};
}
void task_update(void*) { bot_manager_update(); }
void task_exit(void*) { bot_manager_end(); }
void task_draw(void*) {}

bool control_point_task_live() {
    const TaskInfo* t = find_task_by_uid(int32_t(make_tag("CTPT")));
    // A task that is closing or still waiting for its init does not count, since the navigation
    // set-up reads the control points.
    return t && (t->flags & TASK_ACTIVE) && !(t->flags & (TASK_CLOSING | TASK_INIT_PENDING));
}

}  // namespace

TaskInfo* bot_task_open() {
    TaskInfo* t = open_task_with(0, kTaskId, kTaskId, 5, {task_init, task_update, task_exit, task_draw}, "bot", 3);
    if (!t) return nullptr;
    task_init_now(t);
    return t;
}

void bot_manager_begin() {
    for (int r = 0; r < NAVI_SET_COUNT; ++r) bot_navi_set_load(kRowKinds[r], r, &g_mgr.sets[r]);
    bot_points_load();
    bot_logic().battle_begin();
    g_mgr.rr_cursor = 0;
    g_mgr.tick = g_mgr.tick_sum = 0;
    g_mgr.alert_timer[0] = g_mgr.alert_timer[1] = 0;
    const int kind = battle_setup().rule.battle_kind;
    const int program = is_aether_battle_kind(kind) ? 3 : 0;
    for (int t = 0; t < 2; ++t) g_mgr.team_program[t] = program;
    bot_team_data_reset();
    bot_team_sighting_reset();
    // Drops the navigation-ready bit with the rest, so the updates set up the newly loaded sets
    // before a bot runs.
    g_mgr.flags = 0;
    if (is_play_type_3_or_solo_flag()) {
        // The shift binds tighter than the or: one draw moves up 15 bits and the other fills the
        // bits below.
        g_mgr.seed = uint32_t(game_rand()) << 15 | uint32_t(game_rand());
    } else {
        g_mgr.seed = net_get_sender()->room_attr();
    }
    g_mgr.camera_slot = camera_alloc();
    g_mgr.flags |= BOTMGR_ACTIVE;
}

void bot_manager_update() {
    if (!active()) return;
    if (!(g_mgr.flags & BOTMGR_NAVI_READY)) {
        // Leaves before the counters, so neither the ticks nor the alert timers move while the
        // bots wait.
        if (!control_point_task_live()) return;
        bot_navi_setup();   // marks the navigation ready
        if (!(g_mgr.flags & BOTMGR_NAVI_READY)) return;
    }
    const int n = ticks_this_frame();
    // One count per update against the sum of elapsed ticks: three updates of 2 ticks each leave 3
    // here and 6 in the sum.
    g_mgr.tick += 1;
    g_mgr.tick_sum += uint32_t(n);
    for (int32_t& t : g_mgr.alert_timer) t = t - n < 0 ? 0 : t - n;
    bot_stage_pass_begin();
    // Settles the navigation-changed flag for this update before any bot decides.
    bot_navi_upkeep();
    bot_team_census();
    bot_cp_presence_count();
    bot_team_phases();

    const int a = bot_count_assigned();
    if (a > 0) {
        std::memset(g_mgr.run_table, 0, size_t(a));
        // Releases since the last update may have left fewer bots than the cursor's position.
        if (g_mgr.rr_cursor >= a) g_mgr.rr_cursor = 0;
        // With 5 bots, the cursor at 3 and 3 ticks, entries 3, 4 and 0 are marked. With more ticks
        // than bots the walk marks entries again, so a bot still decides at most once per update.
        for (int i = 0, at = g_mgr.rr_cursor; i < n; ++i, at = (at + 1) % a) g_mgr.run_table[at] = 1;
    }
    int k = 0;
    for (BotWork& b : g_pool) {
        if (!(b.flags & BOT_ASSIGNED)) continue;
        if (g_mgr.run_table[k]) {
            // The start waits for the first scheduled pass, when the navigation is ready. A record
            // that was released or assigned again has lost this flag and starts anew.
            if (!(b.flags & BOT_STARTED)) {
                bot_work_start(&b, bot_navi_data(0));
                b.flags |= BOT_STARTED | BOT_BUILT;
            }
            bot_work_decide(&b);
            // Cleared only after the bot has decided, so alerts and events raised while it was
            // holding wait for its turn. The knowledge_events words are not touched here.
            b.flags &= ~uint32_t(BOT_TEAM_ALERT | BOT_ALERT2);
            b.events = 0;
            // Moves once per bot run, not per tick. In the example of 5 bots and 3 ticks from 3 it
            // goes to 4, 0 and then 1, the first bot not yet served.
            if (++g_mgr.rr_cursor >= a) g_mgr.rr_cursor = 0;
        } else if (b.flags & BOT_STARTED) {
            bot_work_hold(&b);
        }
        // Counts assigned records only, started or not, to stay in step with the run table.
        ++k;
    }
    bot_stage_pass_end();
}

void bot_manager_end() {
    if (!active()) return;
    players_hold_drop();
    for (BotWork& b : g_pool) {
        b.flags &= ~uint32_t(BOT_ASSIGNED | BOT_STARTED);
        // Asked of every record, assigned or not, because a released one keeps what it built until
        // here.
        if (b.flags & BOT_BUILT) {
            bot_release_built(&b);
            b.flags &= ~uint32_t(BOT_BUILT);
        }
    }
    for (BotNaviSet& s : g_mgr.sets) bot_navi_set_free(&s);
    bot_points_release();
    if (g_mgr.camera_slot >= 0 && g_mgr.camera_slot < CAMERA_SLOTS) camera_table.slots[g_mgr.camera_slot].in_use = 0;
    g_mgr.camera_slot = -1;
    g_mgr.flags &= ~uint32_t(BOTMGR_ACTIVE);
}

uint32_t bot_manager_flags() { return g_mgr.flags; }
uint32_t bot_manager_tick() { return g_mgr.tick; }
uint32_t bot_manager_tick_sum() { return g_mgr.tick_sum; }
int bot_manager_frame_ticks() { return ticks_this_frame(); }
uint32_t bot_manager_seed() { return g_mgr.seed; }
int32_t bot_manager_camera_slot() { return g_mgr.camera_slot; }
const uint8_t* bot_run_table() { return g_mgr.run_table; }
const BotNaviSet* bot_navi_data(int row) { return row >= 0 && row < NAVI_SET_COUNT ? &g_mgr.sets[row] : nullptr; }
BotNaviSet* bot_navi_data_edit(int row) { return row >= 0 && row < NAVI_SET_COUNT ? &g_mgr.sets[row] : nullptr; }
// Clears before it sets, so a bit named in both masks ends up set.
void bot_manager_set_flags(uint32_t set, uint32_t clear) { g_mgr.flags = (g_mgr.flags & ~clear) | set; }
int32_t bot_team_program(int team) { return team == 0 || team == 1 ? g_mgr.team_program[team] : 0; }

BotWork* bot_work_take_free() {
    // Only the running bot task gives records out: its end is what frees what they build.
    if (!active()) return nullptr;
    // The record is not reserved by this: until bot_work_assign marks it, another call returns the
    // same one.
    for (BotWork& b : g_pool)
        if (!(b.flags & BOT_ASSIGNED)) return &b;
    return nullptr;
}

void bot_work_assign(int player, int level, BotWork* w, int grade) {
    if (!w) return;
    players_hold_drop();
    // Field by field: the runner and the knowledge holder (with its chat queues) are kept.
    w->flags = (w->flags & kKeptWorkFlags) | BOT_ASSIGNED;
    w->player = player;
    // A level out of range falls to 0 rather than to the nearest bound: 13 gives 0, not 12. The
    // grade below follows the same rule.
    w->level = level >= 0 && level <= 12 ? level : 0;
    w->view = BotKnowledgeView{};
    w->events = 0;
    for (uint32_t& e : w->knowledge_events) e = 0;
    w->self = BotSelfState{};
    // The kept chat queues measure from their owner: the newly assigned player from its next message.
    for (BotChatMessageQueue& q : w->knowledge.queues) q.owner = -1;
    w->tutorial_flag = w->tutorial_value = 0;
    for (float& f : w->aim_point) f = 0.0f;
    w->grade = grade >= 0 && grade <= 7 ? grade : 0;
    w->grade_bonus = 0;
    w->body = BotBodyWords{};
    w->d = BotDecision{};
    runner_clear_pads(&w->runner);
}

void bot_work_release(BotWork* w) {
    if (!active() || !bot_work_validate(w)) return;
    players_hold_drop();
    // The built flag stays, so the next owner or the task's end still finds it.
    w->flags &= ~uint32_t(BOT_ASSIGNED | BOT_STARTED);
    // The robot is no longer this bot's: the battle report measures no goal of it.
    brep_goal(w->player, false, nullptr);
}

BotWork* bot_work_validate(BotWork* w) {
    if (!active() || !w) return nullptr;
    // A pool record by its address (asked for every bot and opponent each frame).
    const uintptr_t at = reinterpret_cast<uintptr_t>(w), first = reinterpret_cast<uintptr_t>(&g_pool[0]);
    // Compared as integers because the pointer may come from anywhere. It must lie a whole number
    // of records past the first, at an index below BOT_POOL, and only then are its flags read.
    if (at < first || (at - first) % sizeof(BotWork) != 0 || (at - first) / sizeof(BotWork) >= size_t(BOT_POOL))
        return nullptr;
    return (w->flags & BOT_ASSIGNED) ? w : nullptr;
}

BotWork* bot_work_at(int index) { return index >= 0 && index < BOT_POOL ? &g_pool[index] : nullptr; }

int bot_count_assigned() {
    int n = 0;
    for (const BotWork& b : g_pool) n += (b.flags & BOT_ASSIGNED) ? 1 : 0;
    return n;
}

void bot_team_alert(int team) {
    if (!active() || (team != 0 && team != 1)) return;
    for (BotWork& b : g_pool)
        if ((b.flags & BOT_ASSIGNED) && b.self.team == team) b.flags |= BOT_TEAM_ALERT;
    // Counted in ticks: a nominal rate of 60 gives 600, which the updates run down by each frame's
    // ticks.
    g_mgr.alert_timer[team] = int32_t(nominal_fps * 10.0f);
}

int32_t bot_alert_timer(int team) { return team == 0 || team == 1 ? g_mgr.alert_timer[team] : 0; }
void bot_clear_alert_timer(int team) {
    if (team == 0 || team == 1) g_mgr.alert_timer[team] = 0;
}

void bot_work_notify_event(int bit, BotWork* w) {
    // Events for a record that has not started are dropped, not kept for later.
    if (!w || !(w->flags & BOT_STARTED) || bit < 0 || bit > 31) return;
    w->events |= 1u << bit;
    for (uint32_t& e : w->knowledge_events) e |= 1u << bit;
}

void bot_work_set_self(BotWork* w, const BotSelfState& status) {
    if (!w) return;
    w->self = status;
    const GameRuleRecord& rule = battle_setup().rule;
    const bool coop = game_flow().play_type == 7 || rule.battle_kind == kBattleKindCoop;
    const BotTeamBlock* team = bot_team_block(status.team);
    if (coop && team && !team->has_base) return;   // a co-operative team without a base
    // Bits 27..30 of the rule's flags replace bits 25..28 of the status: flags of 0x28000000 give
    // 5, stored as 0x0A000000.
    w->self.status = (w->self.status & ~(0xFu << 25)) | (((rule.flags >> 27) & 0xFu) << 25);
}

bool bot_work_set_tutorial(BotWork* w, int value) {
    if (!w) return false;
    w->tutorial_flag = 1;
    w->tutorial_value = value;
    return true;
}

int bot_work_get_aim_point(const BotWork* w, float out[3]) {
    if (!w || !(w->flags & BOT_AIM_REQUEST)) return -1;
    if (!(w->flags & BOT_AIM_VALID)) return 0;
    if (out) std::memcpy(out, w->aim_point, sizeof w->aim_point);
    return 1;
}

// The pool record assigned to a player: the free record taken first, not the player's number.
void bot_work_players_hold(bool on) {
    PlayersHold& h = g_players_hold;
    // A release without a matching hold stops at 0, so it cannot cancel a later hold.
    h.depth = on ? h.depth + 1 : std::max(0, h.depth - 1);
    if (h.depth == 0) h.built = false;
}

BotWork* bot_work_of_player(int player) {
    if (!active() || player < 0) return nullptr;
    PlayersHold& h = g_players_hold;
    if (h.depth > 0 && player < kPlayerCount) {
        if (!h.built) {
            std::fill(h.of, h.of + kPlayerCount, nullptr);
            // The first record in pool order wins, as in the plain walk below, so a hold does not
            // change the answer. A player without a bot keeps a null entry.
            for (BotWork& b : g_pool)
                if ((b.flags & BOT_ASSIGNED) && b.player >= 0 && b.player < kPlayerCount && !h.of[b.player])
                    h.of[b.player] = &b;
            h.built = true;
        }
        return h.of[player];
    }
    for (BotWork& b : g_pool)
        if ((b.flags & BOT_ASSIGNED) && b.player == player) return &b;
    return nullptr;
}

int bot_strike_point(int player, Vec3& out) {
    float p[3];
    const int r = bot_work_get_aim_point(bot_work_of_player(player), p);
    if (r == 1) out.x = p[0], out.z = p[2];
    return r;
}

// Team notices reach a bot's queues under key 0 until the communication table names one.
void bot_team_notice(int player, int owner, int value, int team_flag) {
    if (BotWork* w = bot_work_of_player(player)) bot_chat_push(0, w, owner, value, team_flag);
}

int bot_player_entry(int player, float* out_a, float* out_b) {
    if (player < 0 || player >= BOT_POOL) return -1;
    const BotPlayerEntry& e = bot_team_data().player[player];
    if (out_a) *out_a = e.own_base_dist;
    if (out_b) *out_b = e.other_base_dist;
    return int(e.flags);
}

bool bot_point_near_base(int team, const float point[3]) {
    const BotTeamBlock* t = bot_team_block(team);
    if (!t || t->base_radius < 0) return false;   // the team has no base (radius -1)
    float base[3];
    float d2 = 0;   // a missing point counts as distance 0
    // The team's number serves as the index of its base among the control points.
    if (point && bot_cp_position(team, base))
        for (int i = 0; i < 3; ++i) d2 += (point[i] - base[i]) * (point[i] - base[i]);
    // The border counts as near: with a radius of 30, an offset of 18 in x and 24 in z gives 900
    // against 900.
    return d2 <= t->base_radius * t->base_radius;
}

bool bot_is_near_base(int team, int player) {
    Vec3 p;
    // A player without a position counts as near if the team has a base, since a missing point
    // measures 0.
    if (!get_player_position(player, p)) return bot_point_near_base(team, nullptr);
    const float pt[3] = {p.x, p.y, p.z};
    return bot_point_near_base(team, pt);
}

const uint8_t* bot_idle_pad_state(int* size) {
    if (size) *size = int(sizeof g_idle_pad);
    return reinterpret_cast<const uint8_t*>(&g_idle_pad);
}
