// The gs_* accessors: each acts on the process-wide battle server and does nothing
// (or answers -1, 0, false) without one or for an index out of range.
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_record.h"
#include "gamesrv/gs_server.h"

using namespace gsm;

namespace {
// Checks the range only, not whether a member sits in the slot. gs_send_leave relies on this wider
// test, so it can act on a slot that has no member, while the other slot accessors ask occupied().
bool slot_ok(int slot) { return slot >= 0 && slot < kSlots; }
// The index j counts joined_users, not member slots. The null test on g comes first, so callers
// can pass the result of gs_server() straight in.
bool joined_ok(GsGame* g, int j) { return g && j >= 0 && j < kUsers && g->users.joined_users[j].present; }
}  // namespace

void gs_send_to_destination(int destination, AbstractNetForm& form) {
    if (GsGame* g = gs_server()) g->send_to_destination(destination, form);
}
// With a server both pointers go on to get_deadlines as they are. Without one, each non-null
// pointer receives 0, so a caller does not read an unset value.
void gs_get_deadlines(uint32_t* entry_close, uint32_t* mode_end) {
    GsGame* g = gs_server();
    if (g) {
        g->get_deadlines(entry_close, mode_end);
        return;
    }
    if (entry_close) *entry_close = 0;
    if (mode_end) *mode_end = 0;
}
void gs_end_round(int winner_team) {
    // The end state comes from the current mode; 0 is passed when no mode is set.
    if (GsGame* g = gs_server()) g->end_round(winner_team, g->mode ? g->mode->end_state() : 0);
}
void gs_start_battle() {
    if (GsGame* g = gs_server()) g->start_battle();
}
void gs_apply_game_setting() {
    if (GsGame* g = gs_server()) g->apply_game_setting();
}
void gs_send_game_rule(int destination) {
    if (GsGame* g = gs_server()) g->send_game_rule(destination);
}
void gs_send_map_vote_result(int destination) {
    if (GsGame* g = gs_server()) g->send_map_vote_result(destination);
}
void gs_send_select_team_result(int destination) {
    if (GsGame* g = gs_server()) g->send_select_team_result(destination);
}

int gs_find_member(uint32_t spid) {
    GsGame* g = gs_server();
    return g ? g->find_member(spid) : -1;
}
int gs_team_count(int team) {
    GsGame* g = gs_server();
    return g ? g->team_count(team) : 0;
}
int gs_player_entry_count() {
    GsGame* g = gs_server();
    return g ? g->player_entry_count() : 0;
}
int gs_watcher_entry_count() {
    GsGame* g = gs_server();
    return g ? g->watcher_entry_count() : 0;
}
int gs_bot_count() {
    GsGame* g = gs_server();
    return g ? g->bot_count() : 0;
}
void gs_arm_member_timer(int slot) {
    GsGame* g = gs_server();
    // occupied() must come before the read of members[slot], since slot is not range-checked here.
    // Bots are left out, so this function does not start their timeout timer.
    if (!g || !g->occupied(slot) || g->users.members[slot].is_bot) return;
    net_timer_start(g->users.members[slot].timeout_timer, 5000);
}
void gs_touch_member(int slot) {
    GsGame* g = gs_server();
    if (!g || !g->occupied(slot) || g->users.members[slot].is_bot) return;
    BattleUser& m = g->users.members[slot];
    // Hands the timer its own m_time back instead of naming a length, so the 5000 of
    // gs_arm_member_timer is not repeated here.
    net_timer_start(m.timeout_timer, m.timeout_timer.m_time);
    // The stamp is the server's step_ms, not a clock read made here, so compare it only with times
    // taken from step_ms.
    m.last_report_ms = g->step_ms;
}
void gs_set_serial_base(uint32_t spid, uint32_t value) {
    GsGame* g = gs_server();
    // A spid of 0 is refused up front; otherwise it would match a present member whose spid() is
    // 0.
    if (!g || spid == 0) return;
    // The loop does not stop at the first match: every present, non-bot member with this spid gets
    // the value.
    for (BattleUser& m : g->users.members)
        if (m.present && !m.is_bot && m.spid() == spid) m.serial_base = value;
}
void gs_set_kind3_team(int team) {
    GsGame* g = gs_server();
    // Needs a valid setting and the coop kind; otherwise neither kind3_team nor any member's team
    // changes.
    if (!g || !g->setting.valid || g->setting.rule.battle_kind != kBattleKindCoop) return;
    g->kind3_team = team;
    // Human members go to the side opposite the given team: 0 puts them on 1, and any other value
    // puts them on 0. Bots keep the team they have.
    for (BattleUser& m : g->users.members)
        if (m.present && !m.is_bot) m.team = team == 0 ? 1 : 0;
}
void gs_bot_report(const NetForm_EneNotify& form) {
    if (GsGame* g = gs_server()) g->bot_report(form);
}
void gs_send_entry(int slot, int destination) {
    GsGame* g = gs_server();
    if (g && g->occupied(slot)) g->send_entry(slot, destination);
}
void gs_announce_entry(int slot) {
    GsGame* g = gs_server();
    if (g && g->occupied(slot)) g->announce_entry(slot);
}
void gs_send_leave(int slot) {
    GsGame* g = gs_server();
    if (g && slot_ok(slot)) g->send_leave(slot);
}
void gs_users_mark_participants() {
    if (GsGame* g = gs_server()) g->users_mark_participants();
}

int gs_team_for_entry(int joined) {
    GsGame* g = gs_server();
    return joined_ok(g, joined) ? g->team_for_entry(joined) : -1;
}
int gs_balanced_team(int joined) {
    GsGame* g = gs_server();
    return joined_ok(g, joined) ? g->balanced_team(joined) : -1;
}
int gs_team_for_slot(int slot) {
    GsGame* g = gs_server();
    // Callers hold a member slot but balanced_team wants a joined index, so the member's spid
    // links the two tables. The answer is -1 if the slot is empty or no joined entry has that
    // spid.
    if (!g || !g->occupied(slot)) return -1;
    const int j = g->find_joined(g->users.members[slot].spid());
    return j >= 0 ? g->balanced_team(j) : -1;
}
void gs_assign_teams() {
    if (GsGame* g = gs_server()) g->assign_teams();
}
bool gs_add_bot_step() {
    GsGame* g = gs_server();
    return g && g->add_bot_step();
}
bool gs_reduce_bot_step() {
    GsGame* g = gs_server();
    return g && g->reduce_bot_step();
}
bool gs_shed_bot(int slot) {
    GsGame* g = gs_server();
    return g && g->shed_bot(slot);
}
bool gs_remove_marked_bots() {
    GsGame* g = gs_server();
    return g && g->remove_marked_bots();
}
int gs_add_kind3_bot(int eneid, int host_slot) {
    GsGame* g = gs_server();
    return g ? g->add_kind3_bot(eneid, host_slot) : -1;
}
void gs_drop_kind3_bot(int slot) {
    if (GsGame* g = gs_server()) g->drop_kind3_bot(slot);
}
bool gs_check_room_close(int team) {
    GsGame* g = gs_server();
    return g && g->check_room_close(team);
}
void gs_record_decide() {
    // The recorder is optional; without one the call has no effect.
    GsGame* g = gs_server();
    if (g && g->recorder) g->recorder->decide(*g);
}
