// The application core's imports with their working defaults: the platform's clock, no
// render thread, no tuning owners, no card (rank 0, points that never run out), no
// session (clock 0, place 0, title link up), no
// message lists, no capture, no pack buffers, no
// objects.
#include "core/core_imports.h"

#include "platform/clock.h"

namespace {

void no_interval(int) {}
bool no() { return false; }
bool yes() { return true; }
void nothing() {}
int32_t zero32() { return 0; }
int zero() { return 0; }
int one() { return 1; }
int minus_one() { return -1; }
uint32_t no_event_state(uint16_t) { return 0; }
bool no_arms(int, int, float) { return false; }
bool no_score(int, int, uint32_t) { return false; }
int stats_byte_none(int) { return 0; }
void no_team(int32_t out[24]) {
    for (int i = 0; i < 24; ++i) out[i] = 0;
}
void leave_none(int, int) {}

CoreImports make_defaults() {
    CoreImports t{};
    t.now_us = core_clock_us;
    t.set_swap_interval = no_interval;
    t.render_thread_running = no;
    t.cutscene_playing = no;
    t.cutscene_objects_visible = yes;
    t.sortie_screen_open = no;
    t.wait_render_frame_done = nothing;
    t.render_frame_us = zero32;
    t.arms_tuning = no_arms;
    t.score_tuning = no_score;
    t.pilot_rank = zero;
    t.stats_byte = stats_byte_none;
    t.game_points = one;  // without player data a credit never runs out of points
    t.grade_sum = zero;
    t.team_record = no_team;
    t.own_team = minus_one;
    t.battle_clock_ms = zero32;
    t.net_leave_lobby = leave_none;
    t.network_battle_blocked = no;
    t.place_id = zero32;
    t.title_link_level = one;
    t.event_state = no_event_state;
    t.battle_rank_move = [](BattleRankMove*) { return false; };
    t.object_part_matrix = [](uint32_t, int, Mat4*) { return false; };
    return t;
}

}  // namespace

uint32_t core_clock_us() { return uint32_t(plat_usec()); }

// Made on first use: start-up and the tests may ask before static set-up is done.
const CoreImports& core_imports_defaults() {
    static const CoreImports t = make_defaults();
    return t;
}

CoreImports& core_imports() {
    static CoreImports t = core_imports_defaults();
    return t;
}

void core_imports_reset() {
    core_imports() = core_imports_defaults();
}
