// The battle server's user table: entry requests, admission into battle slots and
// watcher places, leaving, time-outs, the round end and the take-over replay.
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gamerule.h"
#include "gamenet/local_sender.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// Moves stations between linked tables: options, joined users, battle slots and watcher places,
// matched by station id. A game-in form creates a waiting joined record, users_admit_step finds it
// a slot, place_entrant answers and announces it, and users_leave undoes it all. Bots share the
// battle slots and carry their host's id. Their state runs from 1 (ordered) to 2 (in battle), then
// 3 (being removed) or 4 (making way for an entrant) and 5 (gone, place held). Each present flag
// and its count must change together.
constexpr uint32_t kSlotTimeoutMs = 10000;
constexpr uint32_t kAdmitRetryMs = 1000;
// The first try comes at once and the others a second apart, so an entrant without a place is
// refused after about seven seconds.
constexpr uint32_t kAdmitAttempts = 8;

int ceil_half(int n) { return (n + 1) / 2; }

void entry_reset(NetForm_GameIn5& e) { e = NetForm_GameIn5(); }

}  // namespace

// Station id 0 means nobody and matches no record, so a cleared entry cannot be found by accident.
// Players and watchers are both found.
int GsGame::find_joined(uint32_t spid) const {
    if (spid == 0) return -1;
    for (int j = 0; j < kUsers; ++j)
        if (users.joined_users[j].present && users.joined_users[j].spid() == spid) return j;
    return -1;
}

// Bots are skipped because they hold their host's id; without that test a search for the host
// could return one of its own bots.
int GsGame::find_member(uint32_t spid) const {
    if (spid == 0) return -1;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& m = users.members[s];
        if (m.present && !m.is_bot && m.spid() == spid) return s;
    }
    return -1;
}

int GsGame::slot_of_spid(uint32_t spid) const { return find_member(spid); }

// Bots count as well. Any team value other than 0 or 1 counts every occupied slot.
int GsGame::team_count(int team) const {
    int n = 0;
    for (const BattleUser& m : users.members)
        if (m.present && (team != 0 && team != 1 ? true : m.team == team)) ++n;
    return n;
}

// Counts joined records, so players still waiting for a slot are included, unlike in team_count.
int GsGame::player_entry_count() const {
    int n = 0;
    for (const JoinedUser& j : users.joined_users)
        if (j.present && j.kind == 1) ++n;
    return n;
}

int GsGame::watcher_entry_count() const {
    int n = 0;
    for (const JoinedUser& j : users.joined_users)
        if (j.present && j.kind == 2) ++n;
    return n;
}

int GsGame::bot_count() const {
    int n = 0;
    for (const BattleUser& m : users.members)
        if (m.present && m.is_bot) ++n;
    return n;
}

// Clears a slot's contents but not its present flag, member_count or serial_base, which the
// callers handle. The station id goes with the entry, so anything needed from it must be read
// before this call.
void GsGame::reset_slot(int slot) {
    BattleUser& m = users.members[slot];
    m.queue.clear();
    entry_reset(m.entry);
    m.state = 0;
    m.is_bot = m.remove_mark = m.ready = m.left_by_gameout = false;
    m.bots_hosted = 0;
    m.entry_count = 0;
    m.reported_rtt = m.last_ping_ms = m.last_report_ms = 0;
    m.timeout_timer.clock = net_get_monotonic_msec32;
    m.timeout_timer.m_time = kSlotTimeoutMs;
    m.timeout_timer.m_enable = false;
    m.timeout_active = true;
    m.team = -1;
}

// Lowers the count only if the slot was occupied, so freeing the same slot twice does no harm to
// member_count.
void GsGame::vacate_slot(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    if (users.members[slot].present) {
        users.members[slot].present = false;
        --users.member_count;
    }
    reset_slot(slot);
}

// Forgets the station completely, including its last team and loss streak, which users_end_round
// would otherwise carry from round to round.
void GsGame::clear_joined(int j) {
    JoinedUser& u = users.joined_users[j];
    if (u.present) --users.joined_count;
    u.present = false;
    u.kind = 0;
    entry_reset(u.entry);
    u.waiting = false;
    u.target_slot = u.target_team = -1;
    u.attempts = 0;
    u.admit_timer.m_enable = false;
    u.may_reenter = u.joined_in_progress = false;
    u.last_team = -1;
    u.loss_streak = 0;
}

// A refused station may have no slot to be addressed by, so the form names it by station id with
// pid -1. Admission answers with result 0 instead.
void GsGame::send_game_in_refusal(uint32_t spid) {
    NetForm_GameInResponse r;
    r.result = 8;
    r.pid = -1;
    r.src_spid = spid;
    r.hdr_flag = kNetFlagReliable | kNetFlagServer;
    send_now(kNetDestReply, r, 255);
}

// Handles two kinds of form: a host confirming a bot it was ordered to run, and a station asking
// to enter. An entry request only queues the station here; the slot is given later by
// users_admit_step.
void GsGame::users_on_game_in(NetSource, const NetForm_GameIn5& form) {
    const uint32_t spid = form.src_spid;
    if (form.flag & 0x01) {
        const int pid = form.pid;
        if (!battle_started || pid < 0 || pid >= kSlots) return;
        BattleUser& m = users.members[pid];
        // Only the cabinet that received the order can confirm, and only while the bot is still in
        // state 1, so a repeated or late confirmation changes nothing.
        if (!m.present || m.state != 1 || m.spid() != spid) return;
        m.entry = form;
        m.state = 2;
        m.entry_count = ++entry_counter;
        // The timer was guarding the wait for this confirmation; left running, it would go on to
        // expire on a bot already in battle.
        m.timeout_timer.m_enable = false;
        announce_entry(pid);
        return;
    }
    const bool watcher = (form.flag & 0x02) != 0;
    int j = find_joined(spid);
    bool ok = false;
    // Watchers may enter while the room is closed to players, but a station that already has a
    // joined record is not accepted as a watcher.
    if (watcher) {
        if (j < 0 && watcher_entry_count() < kWatchers) {
            for (int k = 0; k < kUsers && j < 0; ++k)
                if (!users.joined_users[k].present) j = k;
            ok = j >= 0;
        }
    } else if (room_open) {
        if (j >= 0) {
            // A known player may enter again only after users_mark_participants has set this
            // permission, so a repeated request during the wait is refused.
            ok = users.joined_users[j].may_reenter;
        } else if (player_entry_count() < setting.rule.max_client) {
            for (int k = 0; k < kUsers && j < 0; ++k)
                if (!users.joined_users[k].present) j = k;
            ok = j >= 0;
        }
    }
    if (!ok) {
        log_print(LOG_STAMP | LOG_SEV_NOTICE,
                  "gamesrv: entry of station 0x%08x refused (%s, %d of %d players, room %s)\n", spid,
                  watcher ? "watcher" : "pilot", player_entry_count(), int(setting.rule.max_client),
                  room_open ? "open" : "closed");
        send_game_in_refusal(spid);
        return;
    }
    JoinedUser& u = users.joined_users[j];
    if (!u.present) {
        u.present = true;
        ++users.joined_count;
    }
    u.kind = watcher ? 2 : 1;
    u.entry = form;
    u.waiting = true;
    u.admit_timer.clock = net_get_monotonic_msec32;
    // A zero delay makes the first admission attempt due at once.
    net_timer_start(u.admit_timer, 0);
    // With this option flag, the top two bits of lan_id replace the stored team: 2 gives team 0, 3
    // gives team 1, and 1 takes the lowest bit of satellite. So 0x80000000 >> 30 is 2, which means
    // team 0. A value of 0 keeps the wish.
    if (!watcher && (uint32_t(setting.option.flag) & 0x40)) {
        for (OptionUser& o : users.option_users) {
            if (!o.present || o.spid() != spid) continue;
            switch (form.lan_id >> 30) {
                case 1: o.option.team = (form.satellite & 1) ? 1 : 0; break;
                case 2: o.option.team = 0; break;
                case 3: o.option.team = 1; break;
                default: break;
            }
        }
    }
}

// Gives the station a watcher place, addressed as 32 plus its index, and brings it up to date.
// Returns false when it already watches or every place is taken; the record then stays waiting and
// is tried again at the next step.
bool GsGame::watcher_admit(int j) {
    const uint32_t spid = users.joined_users[j].spid();
    for (const WatchUser& w : users.watchers)
        if (w.present && w.spid() == spid) return false;
    int w = -1;
    for (int k = 0; k < kWatchers && w < 0; ++k)
        if (!users.watchers[k].present) w = k;
    if (w < 0) return false;
    WatchUser& wu = users.watchers[w];
    wu.present = true;
    ++users.watcher_count;
    wu.queue.clear();
    entry_reset(wu.entry);
    wu.entry.src_spid = spid;
    NetForm_GameInResponse r;
    r.cli_spid = spid;
    r.result = 0;
    r.hdr_flag = kNetFlagReliable;
    // The acceptance goes out ahead of the master, status and entry forms that describe the room.
    send_now(32 + w, r, 32 + w);
    wu.queue.flush();
    if (master >= 0) send_master(32 + w);
    send_server_status(32 + w, 32 + w);
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& m = users.members[s];
        if (!m.present) continue;
        // Bots that are unconfirmed or have already been announced as gone are left out, so the
        // newcomer does not show a member that others do not have.
        if (m.is_bot && (m.state == 1 || m.state == 5 || (mode && mode->excludes_slot(s)))) continue;
        send_entry(s, 32 + w);
    }
    send_player_info(users.joined_users[j]);
    if (mode) mode->member_joined(32 + w);
    return true;
}

// Turns a waiting record into a battle member. The caller must have picked a slot that is free,
// vacating any bot first, because fields such as bots_hosted are not cleared here.
void GsGame::place_entrant(int j, int s, int t) {
    JoinedUser& u = users.joined_users[j];
    BattleUser& m = users.members[s];
    if (!m.present) {
        m.present = true;
        ++users.member_count;
    }
    m.entry = u.entry;
    m.state = 0;
    m.is_bot = false;
    m.team = t;
    // Until the member is ready, add_bot_step does not choose it as a host and reduce_bot_step
    // removes no bots.
    m.ready = false;
    m.entry_count = ++entry_counter;
    // A member that never pings is timed out like one whose pings stop.
    net_timer_start(m.timeout_timer, kSlotTimeoutMs);
    u.target_slot = u.target_team = -1;
    u.waiting = false;
    u.attempts = 0;
    u.admit_timer.m_enable = false;
    // The permission is used up by this entry, and a further request is refused until
    // users_mark_participants grants it again.
    u.may_reenter = false;
    // In mode 3 the mark depends on whether assign_teams has already run, and in mode 4 it keeps
    // its earlier value. It must be settled before the sends below, since both the answer and the
    // entry form carry it.
    if (mode_index == 0 || mode_index == 1 || mode_index == 2 || mode_index == 5) u.joined_in_progress = true;
    else if (mode_index == 3) u.joined_in_progress = !teams_assigned;
    NetForm_GameInResponse r;
    r.cli_spid = u.spid();
    r.serial = m.serial_base + 10;
    r.result = 0;
    r.flag = u.joined_in_progress ? 1 : 0;
    r.hdr_flag = kNetFlagReliable;
    send_now(s, r, s);
    m.queue.flush();
    if (master >= 0) send_master(s);
    send_server_status(s, s);
    announce_entry(s);
    send_player_info(u);
    if (mode) mode->member_joined(s);
}

// Makes one admission attempt for a waiting station when its timer is due. It takes a free slot,
// or orders a bot out and takes that bot's place on a later attempt.
void GsGame::users_admit_step(int j) {
    JoinedUser& u = users.joined_users[j];
    if (!u.present || !u.waiting || !net_timer_expired(u.admit_timer)) return;
    if (u.kind == 2) {
        if (watcher_admit(j)) u.waiting = false;
        return;
    }
    const NetForm_GameRule& rule = setting.rule;
    // An entrant can itself end phase 0. With flag 0x20, both teams need half the threshold in
    // wishes, rounded up: a threshold of 5 needs three wishes for each side. Otherwise the number
    // of joined players decides.
    if (phase == 0) {
        if (uint32_t(setting.option.flag) & 0x20) {
            int wish[2] = {0, 0};
            for (const JoinedUser& o : users.joined_users) {
                if (!o.present || o.kind != 1) continue;
                for (const OptionUser& ou : users.option_users)
                    if (ou.present && ou.spid() == o.spid() && (ou.option.team == 0 || ou.option.team == 1))
                        ++wish[ou.option.team];
            }
            const int need = ceil_half(rule.num_cli_end_anteroom);
            if (wish[0] >= need && wish[1] >= need) phase = 1;
        } else if (player_entry_count() >= rule.num_cli_end_anteroom) {
            phase = 1;
        }
    }
    // Returning here neither restarts the timer nor counts an attempt, so an entrant can wait out
    // these stages without being refused.
    if (mode_index == 4 && (phase == 1 || (mode && (mode->end_state() == 3 || mode->end_state() == 4)))) return;
    const int team = team_for_entry(j);
    bool placed = false;
    if (team >= 0) {
        if (u.target_slot < 0) {
            // A solo battle has a single team, so the whole player limit applies to it instead of
            // half.
            const int limit = rule.battle_kind == kBattleKindSolo ? rule.max_player : ceil_half(rule.max_player);
            if (team_count(team) < limit) {
                // Players take the places the clients' screens show.
                for (int s = 0; s < kPlayerSlots && !placed; ++s) {
                    if (users.members[s].present) continue;
                    place_entrant(j, s, team);
                    placed = true;
                }
            } else {
                for (int s = 0; s < kSlots; ++s) {
                    BattleUser& b = users.members[s];
                    if (!b.present || !b.is_bot || b.state != 2 || b.team != team || s >= kPlayerSlots) continue;
                    const int host = find_member(b.spid());
                    if (host < 0) continue;
                    // State 4 reserves the bot's place for this entrant. Once the host reports the
                    // bot out, remove_bot sets state 5, and the next attempt finds the slot
                    // through target_slot.
                    b.state = 4;
                    net_timer_start(b.timeout_timer, kSlotTimeoutMs);
                    send_dispatch_bot(host, s, 1, b.team);
                    u.target_slot = s;
                    u.target_team = team;
                    break;
                }
            }
        } else {
            const int s = u.target_slot;
            BattleUser& b = users.members[s];
            if (b.present && b.is_bot && b.state == 5) {
                // The team comes from the reservation, not from the call above, because balancing
                // may give another answer on each attempt while the freed place belongs to the
                // team first chosen.
                const int t = u.target_team;
                vacate_slot(s);
                place_entrant(j, s, t);
                placed = true;
            }
        }
    }
    if (placed) return;
    net_timer_start(u.admit_timer, kAdmitRetryMs);
    ++u.attempts;
    // Without a team there is nothing to wait for, so the first attempt already refuses.
    // users_leave then removes the option and joined records.
    if (u.attempts >= kAdmitAttempts || team < 0) {
        const uint32_t spid = u.spid();
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "gamesrv: entry of station 0x%08x refused (no place on %s)\n", spid,
                  team < 0 ? "either team" : "its team");
        send_game_in_refusal(spid);
        users_leave(spid);
    }
}

// Finishes a bot's departure according to its state. The mode is told first, while the slot still
// holds its data.
void GsGame::remove_bot(int slot) {
    BattleUser& b = users.members[slot];
    if (mode) mode->member_left(slot);
    const int host = find_member(b.spid());
    if (host >= 0 && users.members[host].bots_hosted > 0) --users.members[host].bots_hosted;
    switch (b.state) {
        // An unconfirmed bot was never announced, so it goes without a leave form.
        case 1: vacate_slot(slot); break;
        case 2:
        case 3:
            // The form has to be sent before the slot is freed, because send_leave reads the bot
            // flag and entry count from it.
            send_leave(slot);
            vacate_slot(slot);
            break;
        case 4:
            send_leave(slot);
            // The room is told that the bot left, but the slot stays occupied so that neither a
            // new bot nor another entrant takes it before the one who reserved it.
            b.state = 5;
            net_timer_start(b.timeout_timer, kSlotTimeoutMs);
            break;
        default: break;
    }
}

// Deals with a slot whose expected answer or ping did not come in time. Bots step back or are
// removed according to state; a silent player loses everything its station holds.
void GsGame::users_timeout_step(int slot) {
    BattleUser& m = users.members[slot];
    if (!m.present || !m.timeout_active || !net_timer_expired(m.timeout_timer)) return;
    if (m.is_bot) {
        if (setting.rule.battle_kind == kBattleKindCoop && mode && mode->excludes_slot(slot)) return;
        switch (m.state) {
            case 1: {
                const int host = find_member(m.spid());
                if (host < 0) break;
                const int team = m.team;
                // Host and team are read beforehand because freeing the slot erases them. The host
                // is then told to drop the bot in case it started it without confirming.
                vacate_slot(slot);
                // Three seconds must pass before add_bot_step or reduce_bot_step acts again, so a
                // failed order is not repeated at once.
                net_timer_start(member_left_timer, 3000);
                send_dispatch_bot(host, slot, 1, team);
                if (users.members[host].bots_hosted > 0) --users.members[host].bots_hosted;
                break;
            }
            case 3:
            case 4:
                // The host did not give the bot up, so it counts as a normal bot again and can be
                // picked another time.
                m.state = 2;
                m.timeout_timer.m_enable = false;
                net_timer_start(member_left_timer, 3000);
                break;
            case 5:
                // The entrant did not claim the place, which becomes free for anyone.
                vacate_slot(slot);
                net_timer_start(member_left_timer, 3000);
                break;
            default: m.timeout_timer.m_enable = false; break;
        }
        return;
    }
    // In mode 4 silence is not held against a player until five seconds after the battle start.
    // The 64-bit sum cannot wrap near the end of the 32-bit clock.
    if (mode_index == 4 && int64_t(server_time()) < int64_t(setting.rule.battle_start_time) + 5000) {
        net_timer_start(m.timeout_timer, m.timeout_timer.m_time);
        return;
    }
    // Behind the loop-back sender this very cabinet sends no pings: its silence there is not
    // a lost link, and removing it would drop the pilot of a local battle before its running
    // reports start. Another cabinet's member (a take-over's) can never reach it and goes.
    if (dynamic_cast<LocalSender*>(sender) && m.spid() == sender->own_spid()) {
        net_timer_start(m.timeout_timer, m.timeout_timer.m_time);
        return;
    }
    log_print(11, "gamesrv: member %d (0x%08x) timed out\n", slot, m.spid());
    users_leave(m.spid());
}

void GsGame::users_on_game_out(NetSource source, const NetForm_GameOut& form) {
    const uint32_t spid = sender_spid(source, form);
    const int pid = form.pid;
    if (spid == 0 || pid < 0 || pid >= kSlots || !users.members[pid].present) return;
    BattleUser& m = users.members[pid];
    // A cabinet can take only its own slot or its own bot out of the battle.
    if (m.spid() != spid) return;
    if (form.is_bot == 0) {
        if (m.is_bot) return;
        const int j = find_joined(spid);
        if (j < 0) return;
        // The mark lasts only through the next call: users_leave tells the mode about the
        // departure before vacate_slot clears it.
        if (!users.joined_users[j].may_reenter) m.left_by_gameout = true;
        users_leave(spid);
    } else if (m.is_bot) {
        remove_bot(pid);
    }
}

// Removes every trace of a station: its option, watcher place, hosted bots, own slot and joined
// record. A station without a joined record is done after the first two, so calling this twice is
// harmless.
void GsGame::users_leave(uint32_t spid) {
    if (spid == 0) return;
    for (OptionUser& o : users.option_users) {
        if (!o.present || o.spid() != spid) continue;
        o.present = false;
        o.option = NetForm_GameOption();
        --users.option_count;
    }
    for (WatchUser& w : users.watchers) {
        if (!w.present || w.spid() != spid) continue;
        w.present = false;
        w.queue.clear();
        entry_reset(w.entry);
        --users.watcher_count;
    }
    const int j = find_joined(spid);
    if (j < 0) return;
    // Bots this cabinet hosts go first, then its own slots.
    for (int s = 0; s < kSlots; ++s) {
        BattleUser& b = users.members[s];
        if (!b.present || !b.is_bot || b.spid() != spid) continue;
        // Bots that the mode handles itself are freed without a leave form, as announce_entry does
        // not announce them either.
        if (setting.rule.battle_kind == kBattleKindCoop && mode && mode->excludes_slot(s)) {
            mode->member_left(s);
            vacate_slot(s);
        } else {
            // The host's slot must still exist here, because remove_bot looks it up to lower its
            // bot count.
            remove_bot(s);
        }
    }
    for (int s = 0; s < kSlots; ++s) {
        BattleUser& m = users.members[s];
        if (!m.present || m.is_bot || m.spid() != spid) continue;
        // The master is cleared before the slot is freed, so the index does not go on pointing at
        // an empty place or at its next occupant.
        if (master == s) master = -1;
        if (mode) mode->member_left(s);
        send_leave(s);
        vacate_slot(s);
    }
    clear_joined(j);
    // The last station to go, player or watcher, empties the room and triggers the closing
    // announcement.
    if (users.joined_count == 0) {
        room_emptied = true;
        room_close_announce();
    }
}

// Empties all battle slots but keeps the joined records, so stations stay known for the next
// round.
void GsGame::users_end_round(int winner) {
    for (JoinedUser& u : users.joined_users) {
        if (!u.present) continue;
        u.target_slot = u.target_team = -1;
        u.attempts = 0;
        u.last_team = -1;
    }
    for (int s = 0; s < kSlots; ++s) {
        BattleUser& m = users.members[s];
        if (!m.present) continue;
        if (!m.is_bot) {
            const int j = find_joined(m.spid());
            if (j >= 0) {
                JoinedUser& u = users.joined_users[j];
                // Kept for assign_teams, which swaps sides when too many players would repeat
                // their team. Those without a slot this round keep -1 and are not counted.
                u.last_team = m.team;
                // A win resets the streak and anything else adds one, so a winner value that
                // matches neither team lengthens the streak of both sides.
                if (phase_prev == 2) u.loss_streak = m.team == winner ? 0 : u.loss_streak + 1;
            }
        }
        // vacate_slot does not touch this value, so it would otherwise carry into the next round's
        // answers.
        m.serial_base = 0;
        vacate_slot(s);
    }
    for (int s = 0; s < kSlots; ++s) {
        users.members[s].slot = s;
        users.members[s].present = false;
    }
    users.member_count = 0;
}

// Stations holding a slot now may send a new game-in form later although their joined record
// exists; users_on_game_in checks this permission.
void GsGame::users_mark_participants() {
    for (JoinedUser& u : users.joined_users) {
        if (!u.present) continue;
        if (find_member(u.spid()) >= 0) u.may_reenter = u.joined_in_progress = true;
    }
}

namespace {
// The pilot's description, common to the entry form a member sends and the entry form
// the server announces; both forms hold the same field sizes.
template <class To, class From>
void copy_pilot(To& to, const From& from) {
    // Each copy below uses the target's size, so a shorter source field would be read past its
    // end; a mismatch stops the build instead.
    static_assert(sizeof to.name == sizeof from.name && sizeof to.clanname == sizeof from.clanname &&
                  sizeof to.rob_parts == sizeof from.rob_parts && sizeof to.avatar == sizeof from.avatar &&
                  sizeof to.emblem == sizeof from.emblem && sizeof to.nickname == sizeof from.nickname &&
                  sizeof to.arms == sizeof from.arms && sizeof to.chip == sizeof from.chip);
    std::memcpy(to.name, from.name, sizeof to.name);
    to.place_id = from.place_id;
    to.card_id = from.card_id;
    to.clan = from.clan;
    std::memcpy(to.clanname, from.clanname, sizeof to.clanname);
    std::memcpy(to.rob_parts, from.rob_parts, sizeof to.rob_parts);
    std::memcpy(to.avatar, from.avatar, sizeof to.avatar);
    std::memcpy(to.emblem, from.emblem, sizeof to.emblem);
    std::memcpy(to.nickname, from.nickname, sizeof to.nickname);
    std::memcpy(to.arms, from.arms, sizeof to.arms);
    std::memcpy(to.chip, from.chip, sizeof to.chip);
    to.rank = from.rank;
}
}  // namespace

// Describes the member in a slot to one slot, one watcher or the whole room. Flag bit 1 marks a
// bot and bit 2 a player who joined in progress, so a player of that kind is sent as 2.
void GsGame::send_entry(int slot, int destination) {
    const BattleUser& m = users.members[slot];
    const NetForm_GameIn5& e = m.entry;
    NetForm_EntryPlayer5 f;
    copy_pilot(f, e);
    f.general = e.general;
    f.req_arms = e.req_arms;
    f.voice_pitch = e.voice_pitch;
    f.scrm_rank = e.scrm_rank;
    f.team_scrm_rank = e.team_scrm_rank;
    f.advance_round = e.advance_round;
    std::memcpy(f.ribbon, e.ribbon, sizeof f.ribbon);
    f.team = int8_t(m.team);
    int8_t flag = m.is_bot ? 1 : 0;
    if (!m.is_bot) {
        const int j = find_joined(m.spid());
        if (j >= 0 && users.joined_users[j].joined_in_progress) flag |= 2;
    }
    f.flag = flag;
    f.count = m.entry_count;
    queue(destination, f, slot);
}

// A new player first gets every visible member, then the room gets the new one. A bot needs no
// such list, because its host is already a member.
void GsGame::announce_entry(int slot) {
    if (mode && mode->excludes_slot(slot)) return;
    const BattleUser& m = users.members[slot];
    if (!m.is_bot) {
        for (int s = 0; s < kSlots; ++s) {
            const BattleUser& o = users.members[s];
            if (s == slot || !o.present) continue;
            if (o.is_bot && (o.state == 1 || o.state == 5 || (mode && mode->excludes_slot(s)))) continue;
            send_entry(s, slot);
        }
    }
    send_entry(slot, kNetDestRoomEach);
}

// Must run while the slot is still filled. It carries the same entry count as the entry form,
// which ties the departure to one particular stay in the slot.
void GsGame::send_leave(int slot) {
    if (mode && (mode->end_state() == 3 || mode->end_state() == 4)) return;
    const BattleUser& m = users.members[slot];
    NetForm_LeavePlayer f;
    f.is_bot = m.is_bot ? 1 : 0;
    f.count = m.entry_count;
    queue(kNetDestRoomEach, f, slot);
}

// Takes the host's report on an enemy robot from add_kind3_bot: kind 2 confirms the slot, kind 3
// frees it. A report from any station other than the bot's host is ignored.
void GsGame::bot_report(const NetForm_EneNotify& form) {
    if ((form.eneid & 7) != 0 && (form.eneid & 7) != 4) return;
    const int s = form.bot_pid;
    if (s < 0 || s >= kSlots || !users.members[s].present || users.members[s].spid() != form.src_spid) return;
    BattleUser& b = users.members[s];
    if (form.kind_ == 2) {
        b.state = 2;
        ++entry_counter;
        battle_bot_confirmed(form.eneid, entry_counter, 1);
    } else if (form.kind_ == 3) {
        battle_bot_confirmed(form.eneid, 0, 0);
        vacate_slot(s);
        log_print(LOG_SEV_DETAIL, "gamesrv: enemy robot 0x%08x left place %d\n", unsigned(form.eneid), s);
    }
}

}  // namespace gsm

using namespace gsm;

// Rebuilds one member during a take-over straight from its announced entry, without the admission
// steps. A slot already filled is overwritten and not counted again.
void gs_replay_member(const NetForm_Player& player, const NetForm_EntryPlayer5& entry) {
    GsGame* g = gs_server();
    if (!g) return;
    const int s = entry.pid;
    if (s < 0 || s >= kSlots) return;
    NetForm_GameIn5 in;
    in.version = 0x0E00E00E;
    in.flag = 9;
    in.pid = entry.pid;
    in.src_spid = entry.src_spid;
    copy_pilot(in, entry);
    const bool bot = (entry.flag & 1) != 0;
    // A bot's entry names its host, so creating a joined record from it would make the host a
    // player twice or too early.
    if (!bot && g->find_joined(entry.src_spid) < 0) {
        for (JoinedUser& u : g->users.joined_users) {
            if (u.present) continue;
            u.present = true;
            ++g->users.joined_count;
            u.kind = 1;
            u.entry = in;
            // The player already has its slot, so users_admit_step must not look for another one.
            u.waiting = false;
            break;
        }
    }
    BattleUser& m = g->users.members[s];
    if (!m.present) {
        m.present = true;
        ++g->users.member_count;
    }
    m.entry = in;
    // A replayed bot was confirmed before the take-over, so it starts in state 2 and no
    // confirmation is awaited.
    m.state = bot ? 2 : 0;
    m.is_bot = bot;
    m.team = entry.team;
    m.entry_count = entry.count;
    // Another cabinet's pilot keeps its place only while that cabinet comes to this server:
    // until it reports it is not in step (neither master nor bot host), and its silence
    // times it out like any member's, so a bot takes the place. A link that names no station
    // of its own cannot tell, and takes every member as this cabinet's.
    const uint32_t own = g->sender ? g->sender->own_spid() : 0;
    const bool elsewhere = !bot && own != 0 && entry.src_spid != own;
    m.ready = !elsewhere;
    m.timeout_timer.m_enable = false;
    if (elsewhere) net_timer_start(m.timeout_timer, kSlotTimeoutMs);
    gs_store_player_form_at(s, player);
}

// Restores an enemy robot's slot in mode 4. The battle side gets the forms even when no slot can
// be filled, and the host's slot must already be occupied, so players have to be replayed before
// their robots.
void gs_replay_kind3_bot(const NetForm_EneNotify& notify, const NetForm_Player& player) {
    GsGame* g = gs_server();
    if (!g || g->mode_index != 4) return;
    battle_take_kind3_replay(notify, player);
    const int host = notify.pid, s = notify.bot_pid;
    if (host < 0 || host >= kSlots || s < 0 || s >= kSlots || notify.eneid == -1 || !g->occupied(host)) return;
    BattleUser& m = g->users.members[s];
    if (!m.present) {
        m.present = true;
        ++g->users.member_count;
    }
    // Resetting after the slot is marked present works because reset_slot leaves that flag alone,
    // but it must come before the fields below, which it would clear.
    g->reset_slot(s);
    m.state = 2;
    m.is_bot = true;
    m.ready = true;
    m.team = g->kind3_team;
    m.entry.src_spid = g->users.members[host].spid();
}
