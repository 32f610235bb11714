// The battle server's modes before and after a battle: start-up, map vote, team
// selection, entry wait and result; and the mode factory.
#include "base/log.h"
#include "base/log_levels.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_modes.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// Runs the phases around a battle as separate mode objects, each ending when it sets its finished
// flag. A constructor sets the deadline and starts the timers or sends the opening announcement,
// update() decides when the phase is over, and form handlers collect votes and team choices
// meanwhile. The map vote and the team selection write their outcome into the game in their
// destructors, so the stage and the teams are settled only when the mode object is deleted. The
// entry wait assigns teams from its update() instead.
NetTimer us_timer(uint32_t period, bool start) {
    NetTimer t;
    t.m_mode = 2;
    t.clock = net_get_monotonic_usec;
    t.m_time = period;
    if (start) net_timer_start(t, period);
    return t;
}

}  // namespace

// ---- start-up and result ----

void GsmStartUp::update() {
    if (!finished && gs_has_master()) finished = true;
}

GsmResult::GsmResult() {
    GsGame* g = gs_server();
    // Without a registered room there is nothing to announce, and end_time keeps its initial
    // value.
    if (g && g->room_registered) {
        g->room_open_announce();
        g->get_deadlines(&end_time, nullptr);
    }
}

// ---- map vote ----

GsmMapVote::GsmMapVote() {
    vote_timer = us_timer(20000000, true);
    // Only given its length here; update() starts it once the 20 second vote is over.
    grace_timer = us_timer(3000000, false);
    for (int& v : votes) v = -1;
    // Server time is in milliseconds, so 20000 here matches the 20000000 microseconds of the vote
    // timer.
    end_time = gs_get_server_time() + 20000;
}

// Counts the votes and stores the winning stage. With no countable vote the stage is 4.
GsmMapVote::~GsmMapVote() {
    GsGame* g = gs_server();
    if (!g) return;
    int count[256] = {};
    for (int v : votes)
        if (v >= 0 && v <= 255) ++count[v];
    int best = 0, result = 4;
    for (int v = 0; v < 256; ++v) {
        if (count[v] == 0) continue;
        // Equal counts go to the higher stage number, since the loop climbs and accepts ties:
        // votes 3, 3, 7, 7 give 7.
        if (count[v] >= best) {
            best = count[v];
            result = v;
        }
    }
    g->stage = uint8_t(result);
    g->send_map_vote_result(kNetDestRoomEach);
}

bool GsmMapVote::on_GsmMapVote(NetSource source, NetForm_GsmMapVote& form) {
    GsGame* g = gs_server();
    const int slot = form.pid;
    if (!g || slot < 0 || slot >= kSlots || !g->occupied(slot)) return false;
    // Only the station holding the slot votes for it.
    const uint32_t spid = GsGame::sender_spid(source, form);
    if (spid == 0 || g->users.members[slot].spid() != spid) return false;
    // A later vote from the same slot replaces the earlier one.
    votes[slot] = form.stage;
    NetForm_GsmMapVote echo;
    echo.stage = form.stage;
    echo.hdr_flag = form.hdr_flag;
    g->send_now(kNetDestRoomAll, echo, slot);
    return true;
}

void GsmMapVote::member_left(int slot) {
    if (slot >= 0 && slot < kSlots) votes[slot] = -1;
}

void GsmMapVote::update() {
    if (finished) return;
    GsGame* g = gs_server();
    // When the rule does not use map selection mode 1, the mode ends on its first update.
    if (g && g->setting.valid && g->setting.rule.map_sel_mode != 1) {
        finished = true;
        return;
    }
    bool all = true;
    // Empty slots hold -1 as well, so the early end needs a vote in each of the kSlots places;
    // otherwise the timers decide.
    for (int v : votes)
        if (v == -1) all = false;
    if (all) {
        finished = true;
        return;
    }
    if (net_timer_expired(vote_timer)) {
        // Started once, guarded by m_enable; restarting it on each update would push the end away
        // forever. The vote thus closes about 23 seconds after it began.
        if (!grace_timer.m_enable) net_timer_start(grace_timer, grace_timer.m_time);
        if (net_timer_expired(grace_timer)) finished = true;
    }
}

// ---- team selection ----

GsmSelectTeam::GsmSelectTeam() {
    const NetForm_GameOption& o = gs_get_game_option();
    // The option is in seconds, and values below 1 fall back to 20 seconds. An option of 30 gives
    // 30000000 microseconds here and 30000 milliseconds in end_time.
    const uint32_t select_us = o.select_team_time >= 1 ? uint32_t(o.select_team_time) * 1000000u : 20000000u;
    select_timer = us_timer(select_us, true);
    closing_timer = us_timer(0, false);
    end_time = gs_get_server_time() + select_us / 1000;
    situ.clear_header();
    situ.pid = -1;
    situ.hdr_flag = kNetFlagReliable;
    for (int8_t& t : situ.team) t = -1;
    situ.ready_flag = 0;
    situ.frame_not_decided = 0;
    // The team sizes must be known before the first situation goes out, since clients receive them
    // in the same form.
    compute_frames();
    send_situation(255);
}

// Each team gets half the places, rounded up: 5 members give 3 and 3. With option bit 0x200 the
// half is taken from the rule's max_client, so the size does not depend on who is present.
void GsmSelectTeam::compute_frames() {
    GsGame* g = gs_server();
    int n = gs_member_count();
    if (g && g->setting.valid && (uint32_t(g->setting.option.flag) & 0x200)) n = g->setting.rule.max_client;
    situ.frame[0] = situ.frame[1] = int8_t((n + 1) / 2);
}

void GsmSelectTeam::send_situation(int pid) {
    GsGame* g = gs_server();
    if (!g) return;
    // A copy is sent, so header fields written on the way out do not end up in situ.
    NetForm_GsmSelectTeamSitu f = situ;
    g->send_now(kNetDestRoomAll, f, pid);
}

bool GsmSelectTeam::may_choose(int slot, int team) const {
    GsGame* g = gs_server();
    if (!g || slot < 0 || slot >= kSlots || !g->occupied(slot)) return false;
    // Giving up a choice is allowed even when both teams are full.
    if (team == -1) return true;
    if (team != 0 && team != 1) return false;
    int n = 0;
    for (int8_t t : situ.team)
        if (t == team) ++n;
    // The asker's own place is counted too. Asking again for a full team is refused, but the
    // stored choice stays as it was.
    return n < situ.frame[team];
}

bool GsmSelectTeam::on_GsmSelectTeamReq(NetSource source, NetForm_GsmSelectTeamReq& form) {
    GsGame* g = gs_server();
    const int slot = form.pid;
    // A request names its own slot: only the station holding it may change it.
    const bool own = g && slot >= 0 && slot < kSlots && g->occupied(slot) &&
                     g->users.members[slot].spid() == GsGame::sender_spid(source, form);
    if (own && may_choose(slot, form.team)) situ.team[slot] = form.team;
    if (own && (uint8_t(form.flag) & 1)) {
        // Compares the stored team, not the result of may_choose(), so a pilot already on a full
        // team can still confirm it. A refused wish leaves the two different and sets no ready
        // bit.
        if (situ.team[slot] == form.team) {
            // Once per decision, for an operator reading whose choice held.
            if (!(situ.ready_flag & (1u << slot)))
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "gamesrv: the pilot in place %d decided on team %d\n", slot, int(form.team));
            situ.ready_flag |= 1u << slot;
        }
        if (g->skip_round_gap) finished = true;
    }
    // Sent after refused requests as well, so the asker sees the team it really has.
    send_situation(slot);
    return true;
}

void GsmSelectTeam::update() {
    // Only time ends the selection here; ready_flag is not consulted.
    if (finished || !net_timer_expired(select_timer)) return;
    net_timer_start(closing_timer, 0);
    if (net_timer_expired(closing_timer)) finished = true;
}

void GsmSelectTeam::member_joined(int) {
    compute_frames();
    // The newcomer missed the earlier announcement of the stage, so it is sent again before the
    // situation.
    if (GsGame* g = gs_server()) g->send_map_vote_result(kNetDestRoomEach);
    send_situation(255);
}

void GsmSelectTeam::member_left(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    situ.team[slot] = -1;
    situ.ready_flag &= ~(1u << slot);
}

// Stores the teams in two passes. The first writes the choices and resets undecided members to -1;
// the second asks for a balanced team for those left, when all the choices are already in place.
GsmSelectTeam::~GsmSelectTeam() {
    GsGame* g = gs_server();
    if (!g) return;
    for (int s = 0; s < kSlots; ++s) {
        if (!g->occupied(s)) continue;
        const int t = situ.team[s];
        g->users.members[s].team = (t == 0 || t == 1) ? t : -1;
    }
    for (int s = 0; s < kSlots; ++s) {
        if (!g->occupied(s)) continue;
        const int t = situ.team[s];
        if (t == 0 || t == 1) continue;
        // balanced_team() takes an index into the joined users, not a slot, hence the lookup by
        // spid. A member not found there stays without a team.
        const int j = g->find_joined(g->users.members[s].spid());
        g->users.members[s].team = j >= 0 ? g->balanced_team(j) : -1;
    }
    g->send_select_team_result(kNetDestRoomEach);
}

// ---- entry wait ----

GsmWaitEntry::GsmWaitEntry() {
    entry_timer.clock = net_get_monotonic_msec32;
    entry_timer.m_mode = 1;
    net_timer_start(entry_timer, 10000);
    if (GsGame* g = gs_server()) g->get_deadlines(nullptr, &end_time);
}

void GsmWaitEntry::update() {
    GsGame* g = gs_server();
    if (finished || entry_closed || !g) return;
    const int n = gs_member_count();
    const NetForm_GameRule& r = g->setting.rule;
    // A full room still waits out the first 10 seconds: with max_client 6 and six members present
    // after 4 seconds, teams are assigned at 10.
    if (net_timer_expired(entry_timer) && n >= r.max_client) {
        assign();
        return;
    }
    if (g->server_time() < end_time) return;
    // At the deadline a room with too few members is closed instead of started. Teams are set to
    // -1 before the result is sent, and finished stays false on this path.
    if (g->entry_may_close && n <= r.num_cli_end_room) {
        for (BattleUser& m : g->users.members)
            if (m.present) m.team = -1;
        g->room_close_announce();
        g->send_select_team_result(kNetDestRoomEach);
        entry_closed = 1;
        return;
    }
    assign();
}

// update() has already checked that the game exists. Teams are assigned before the result is
// announced.
void GsmWaitEntry::assign() {
    GsGame* g = gs_server();
    g->assign_teams();
    finished = true;
    g->send_select_team_result(kNetDestRoomEach);
    entry_closed = 1;
}

// The caller owns the mode, and an unknown number gives null. Constructors start timers and may
// send forms, so create a mode only when its phase begins.
GameModeBase* gs_create_mode(int mode_number) {
    switch (mode_number) {
        case 0: return new GsmStartUp;
        case 1: return new GsmMapVote;
        case 2: return new GsmSelectTeam;
        case 3: return new GsmWaitEntry;
        case 4: return new GsmBattle;
        case 5: return new GsmResult;
        default: return nullptr;
    }
}

}  // namespace gsm
