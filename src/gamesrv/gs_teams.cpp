// Team choice for entrants, the whole-room team assignment before a battle, the
// bot rules run during a battle and the room-close decision at a battle end.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// Decides which of two teams an entrant joins, deals the whole room into teams, and keeps the
// number of bots in step with the players. All of it works on the shared user tables and the rule
// in setting. Bots mostly change by order and answer: a slot gets a state and a ten-second timer,
// send_dispatch_bot tells the hosting cabinet, and the user table code completes or undoes the
// change when the cabinet answers or the timer runs out. The add and reduce steps change at most
// one bot per call and return true when they did.
constexpr uint32_t kSlotTimeoutMs = 10000;
constexpr int kMaxBotsHosted = 23;

// Rounds up so that two teams of this size hold an odd player limit: 15 gives 8, 16 gives 8.
int ceil_half(int n) { return (n + 1) / 2; }
// A draw below 16384 gives 0 and one from 16384 to 32767 gives 1, so the high part of the draw
// decides, not its lowest bit.
int coin() { return int(float(game_rand()) * (1.0f / 16384.0f)); }

// Working record for one human member during assign_teams. A team of -1 means not yet placed, and
// each placing pass skips records that already have a team.
struct Assign {
    int order = 0, slot = 0, rank = 0, rating = 0, loss_streak = 0, advance_round = 0, favorite_soldier = 0;
    int team = -1, wish = -1, jitter = 0, reason = 4;
    bool moved = false;
    uint32_t spid = 0;
};

// Sort order for placing: advancing records first, then higher ratings. Two advancing records
// compare as equal, so this needs a stable sort to keep their order.
bool assign_before(const Assign& a, const Assign& b) {
    const bool aa = a.advance_round >= 1, ba = b.advance_round >= 1;
    if (aa != ba) return aa;
    if (aa) return false;  // advancing records keep their order
    return a.rating > b.rating;
}

}  // namespace

// Flattens the top of the rank scale: ranks 0 to 30 give 1 to 31, 31 still gives 31, and 36 to 45
// all give 34. The result is at least 1, which lets balanced_team use 0 for "no rating".
int gs_rank_rating(int rank) {
    rank = std::clamp(rank, 0, 45);
    if (rank <= 30) return rank + 1;
    if (rank == 31) return 31;
    if (rank <= 33) return 32;
    if (rank <= 35) return 33;
    return 34;
}

// Returns the stored team as it is, or -1 when the station has no option record, so callers that
// index by team must check for 0 or 1 first.
static int wish_of(const GsGame& g, uint32_t spid) {
    for (const OptionUser& o : g.users.option_users)
        if (o.present && o.spid() == spid) return o.option.team;
    return -1;
}

// A negative result means no team can be given, and users_admit_step then refuses the entrant at
// once instead of retrying.
int GsGame::team_for_entry(int j) {
    const int wish = wish_of(*this, users.joined_users[j].spid());
    switch (setting.rule.battle_kind) {
        case 0:
        case kBattleKindFrontLine:
        case kBattleKindTeamAether: return wish != -1 ? wish : balanced_team(j);
        case 1:
            // The first entrant settles the team for all later ones of this kind: its wish if it
            // has one, otherwise a random side. Later wishes are ignored while kind1_team stays
            // set.
            if (kind1_team < 0) kind1_team = wish != -1 ? wish : (game_rand() & 1);
            return kind1_team;
        case kBattleKindCoop: return kind3_team == 0 ? 1 : 0;
        case 4: return wish;
        case kBattleKindSolo: return 0;
        default: return wish;
    }
}

// Picks a team for entrant j by head count first, then by closeness of average rating, then by
// head count again, then by size with bots included, and last by chance.
int GsGame::balanced_team(int j) {
    const int half = ceil_half(setting.rule.max_player);
    int c[2] = {0, 0};
    int sum[2] = {0, 0}, cnt[2] = {0, 0};
    for (const BattleUser& m : users.members) {
        if (!m.present || (m.team != 0 && m.team != 1)) continue;
        int rating = 0;
        if (!m.is_bot) {
            ++c[m.team];
            // A bot that is giving up its slot stands for the entrant who reserved it, so that
            // entrant's rating counts although it is not a member yet.
            rating = gs_rank_rating(m.entry.rank);
        } else if (m.state == 4 || m.state == 5) {
            for (const JoinedUser& u : users.joined_users)
                if (u.present && u.target_slot == m.slot) rating = gs_rank_rating(u.entry.rank);
        }
        if (rating > 0) {
            sum[m.team] += rating;
            ++cnt[m.team];
        }
    }
    // Waiting entrants with a reserved team count as heads already. Entrant j is left out so that
    // its own reservation does not push it to the other side.
    for (int k = 0; k < kUsers; ++k) {
        const JoinedUser& u = users.joined_users[k];
        if (!u.present || !u.waiting || k == j || (u.target_team != 0 && u.target_team != 1)) continue;
        ++c[u.target_team];
    }
    // Once the human head counts differ this much, ratings no longer matter and the smaller team
    // gets the entrant.
    if (std::abs(c[0] - c[1]) >= max_cli_team_diff) return c[0] >= c[1] ? 1 : 0;
    const int own = gs_rank_rating(users.joined_users[j].entry.rank);
    double avg[2], with[2];
    for (int t = 0; t < 2; ++t) {
        avg[t] = cnt[t] ? double(sum[t]) / cnt[t] : 0.0;
        with[t] = double(sum[t] + own) / (cnt[t] + 1);
    }
    // x is the gap in averages if j joins team 0, y the gap if it joins team 1. With one player
    // each, rated 10 and 20, and an entrant rated 12, x is |20 - 11| = 9 and y is |10 - 16| = 6,
    // so team 1 is chosen if it has room.
    const double x = std::fabs(avg[1] - with[0]), y = std::fabs(avg[0] - with[1]);
    if (y > x && c[0] < half) return 0;
    if (x > y && c[1] < half) return 1;
    if (c[0] != c[1]) return c[0] >= c[1] ? 1 : 0;
    const int n0 = team_count(0), n1 = team_count(1);
    if (n0 != n1) return n0 >= n1 ? 1 : 0;
    return coin();
}

// Replaces the teams of all human members in one go. Wishes are served first, then advancing
// players, then the rest from strong to weak, each going where the running totals are lowest. Bots
// are not dealt.
void GsGame::assign_teams() {
    std::vector<Assign> rec;
    bool any_wish = false;
    int hi = 0, lo = 0;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& m = users.members[s];
        if (!m.present || m.is_bot) continue;
        Assign a;
        a.slot = s;
        a.rank = m.entry.rank;
        a.rating = gs_rank_rating(m.entry.rank);
        a.spid = m.spid();
        const int j = find_joined(a.spid);
        a.loss_streak = j >= 0 ? users.joined_users[j].loss_streak : 0;
        a.advance_round = m.entry.advance_round;
        a.favorite_soldier = m.entry.favorite_soldier;
        a.wish = wish_of(*this, a.spid);
        if (a.wish != -1) any_wish = true;
        if (rec.empty() || a.rating > hi) hi = a.rating;
        if (rec.empty() || a.rating < lo) lo = a.rating;
        rec.push_back(a);
    }
    const int n = int(rec.size());
    // A fifth of the rating range bounds the random shift below: ratings from 5 to 27 give 22 / 5
    // = 4, so a shift lies between -4 and 4. A range under 5 gives no shift.
    const int spread = (hi - lo) / 5;
    // Mixing before the stable sort keeps slot order from deciding between equal ratings. With no
    // records the loop does not run, so the modulo never sees zero.
    for (int i = 0; i < n; ++i) std::swap(rec[size_t(i)], rec[size_t(game_rand() % n)]);
    std::stable_sort(rec.begin(), rec.end(), assign_before);
    int order = 0;
    const int half = ceil_half(setting.rule.max_player);
    // Places one record against the totals of those placed so far. A wish holds only while that
    // team is below half; after that the smaller team wins, then the lower rating sum, then
    // chance. Ratings 30, 20, 12, 5 with 30 on team 0 go 0, 1, 1, 0, for sums of 35 and 32.
    auto one = [&](Assign& a) {
        a.order = order++;
        int c[2] = {0, 0}, s[2] = {0, 0};
        for (const Assign& o : rec) {
            if (o.team != 0 && o.team != 1) continue;
            ++c[o.team];
            s[o.team] += o.rating;
        }
        if ((a.wish == 0 || a.wish == 1) && c[a.wish] < half) {
            a.team = a.wish;
            a.reason = 3;
        } else if (c[0] != c[1]) {
            a.team = c[0] < c[1] ? 0 : 1;
            a.reason = 0;
        } else if (s[0] != s[1]) {
            a.team = s[0] < s[1] ? 0 : 1;
            a.reason = 1;
        } else {
            a.team = game_rand() % 2;
            a.reason = 2;
        }
    };
    if (any_wish)
        for (Assign& a : rec)
            if (a.wish != -1 && a.team < 0) one(a);
    // The shift varies the line-up between battles with the same players. Advancing records keep
    // their rating, and the second sort is needed because the shifted ratings may have changed the
    // order.
    for (Assign& a : rec) {
        if (a.advance_round > 0 || spread <= 0) continue;
        int jv = game_rand() % (spread + 1);
        if (game_rand() % 2 == 0) jv = -jv;
        a.jitter = jv;
        a.rating = std::max(0, a.rating + jv);
    }
    std::stable_sort(rec.begin(), rec.end(), assign_before);
    for (Assign& a : rec)
        if (a.team < 0 && a.advance_round >= 1) one(a);
    for (Assign& a : rec)
        if (a.team < 0 && a.advance_round <= 0) one(a);
    if (!any_wish) {
        // If one team has no record with favorite_soldier 3 and the other has at least two, one of
        // those is picked at random and moved over. This is skipped when anyone has a wish, so a
        // chosen side is not overturned.
        int fav[2] = {0, 0};
        for (const Assign& a : rec)
            if (a.favorite_soldier == 3 && (a.team == 0 || a.team == 1)) ++fav[a.team];
        for (int i = 0; i < 2; ++i) {
            const int other = 1 - i;
            if (fav[i] != 0 || fav[other] < 2) continue;
            int k = game_rand() % fav[other];
            for (Assign& a : rec) {
                if (a.favorite_soldier != 3 || a.team != other) continue;
                if (k-- == 0) {
                    a.team = i;
                    a.moved = true;
                    break;
                }
            }
            break;
        }
    }
    for (const Assign& a : rec)
        if (users.members[a.slot].present) users.members[a.slot].team = a.team;
    if (!any_wish) {
        // When more than half of the players with a known last team would get that team again, all
        // sides are swapped, bots included, which keeps the balance just made. With 5 known, 3
        // repeats are enough; with 4 it also takes 3.
        int known = 0, same = 0;
        for (const Assign& a : rec) {
            const int j = find_joined(a.spid);
            if (j < 0 || users.joined_users[j].last_team < 0) continue;
            ++known;
            if (users.joined_users[j].last_team == a.team) ++same;
        }
        if (same > known / 2) {
            for (BattleUser& m : users.members)
                if (m.present && m.team != -1) m.team = 1 - m.team;
        }
    }
    // place_entrant reads this in mode 3 to tell late entrants from those present at the deal.
    teams_assigned = true;
}

// Dispatch 0 tells the host to run a bot in this slot and 1 tells it to give the bot up. The bot's
// state is left to the caller.
void GsGame::send_dispatch_bot(int host_slot, int bot_slot, int dispatch, int team) {
    if (host_slot < 0 || host_slot >= kSlots) return;
    NetForm_DispatchBot f;
    f.cli_spid = users.members[host_slot].spid();
    f.bot_pid = bot_slot;
    f.dispatch_ = int8_t(dispatch);
    f.team = int8_t(team);
    queue(kNetDestRoomEach, f, host_slot);
}

// Adds one bot once the battle has started and the quiet time after a departure is over. It holds
// back while a human waits for a place or an earlier bot is unconfirmed.
bool GsGame::add_bot_step() {
    const NetForm_GameRule& r = setting.rule;
    if (!battle_started || server_time() < r.battle_start_time) return false;
    if (!member_left_timer.m_enable || !net_timer_expired(member_left_timer)) return false;
    if (users.member_count >= r.max_player) return false;
    for (const JoinedUser& u : users.joined_users)
        if (u.present && u.waiting) return false;
    for (const BattleUser& m : users.members)
        if (m.present && m.is_bot && m.state == 1) return false;
    const int bots = bot_count();
    int e;
    if (r.battle_kind == kBattleKindSolo) {
        if (users.member_count >= r.max_bot) return false;
        e = 0;
    } else if (r.battle_kind == kBattleKindCoop) {
        // Bots join the side opposite kind3_team, and only bots on that side count against the
        // limit.
        e = kind3_team == 0 ? 1 : 0;
        int team_bots = 0;
        for (const BattleUser& m : users.members)
            if (m.present && m.is_bot && m.team == e) ++team_bots;
        if (team_bots >= r.max_bot || team_count(e) >= r.max_player / 2) return false;
    } else {
        if (bots >= r.max_bot) return false;
        const int n0 = team_count(0), n1 = team_count(1);
        // The last permitted bot is not spent on even teams, where it would make them uneven: with
        // a limit of 6 and 5 bots at four against four, nothing is added.
        if (bots + 1 == r.max_bot && n0 == n1) return false;
        e = n0 != n1 ? (n0 >= n1 ? 1 : 0) : (game_rand() & 1);
    }
    // The ready member running the fewest bots becomes host, and on a tie the lowest slot wins.
    int host = -1;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& m = users.members[s];
        if (!m.present || m.is_bot || !m.ready || m.bots_hosted >= kMaxBotsHosted) continue;
        if (host < 0 || m.bots_hosted < users.members[host].bots_hosted) host = s;
    }
    if (host < 0) return false;
    int slot = -1;
    for (int s = 0; s < kSlots && slot < 0; ++s)
        if (!users.members[s].present) slot = s;
    if (slot < 0 || slot >= r.max_player) return false;
    BattleUser& b = users.members[slot];
    reset_slot(slot);
    // reset_slot leaves the present flag and member_count alone, so both are set here together.
    b.present = true;
    ++users.member_count;
    b.is_bot = true;
    // A bot carries its host's station id, which is how find_member later gets from the bot to its
    // host.
    b.entry.src_spid = users.members[host].spid();
    b.state = 1;
    b.team = e;
    b.ready = true;
    net_timer_start(b.timeout_timer, kSlotTimeoutMs);
    ++users.members[host].bots_hosted;
    send_dispatch_bot(host, slot, 0, e);
    log_print(LOG_SEV_DETAIL, "gamesrv: bot in place %d (team %d), run by member 0x%08x\n", slot, e,
              users.members[host].spid());
    return true;
}

// Asks a host to give up one bot when the limit is met and the teams are uneven, or in a solo
// battle when members exceed the bot limit. Any bot in transition or any player not ready
// postpones it.
bool GsGame::reduce_bot_step() {
    const NetForm_GameRule& r = setting.rule;
    if (!member_left_timer.m_enable || !net_timer_expired(member_left_timer)) return false;
    if (server_time() < r.battle_start_time || r.battle_kind == kBattleKindCoop) return false;
    for (const BattleUser& m : users.members) {
        if (!m.present) continue;
        if (m.is_bot && (m.state == 1 || m.state >= 3)) return false;
        if (!m.is_bot && !m.ready) return false;
    }
    const int bots = bot_count();
    int team;
    if (r.battle_kind == kBattleKindSolo) {
        if (users.member_count <= r.max_bot || bots == 0) return false;
        team = 0;
    } else {
        const int n0 = team_count(0), n1 = team_count(1);
        if (bots < r.max_bot || n0 == n1) return false;
        team = n1 >= n0 ? 1 : 0;
    }
    // Among the settled bots of the larger team, the one whose host runs the most is taken, which
    // also lightens that host's load.
    int pick = -1, most = -1;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& b = users.members[s];
        if (!b.present || !b.is_bot || b.state != 2 || b.team != team) continue;
        const int host = find_member(b.spid());
        const int hosted = host >= 0 ? users.members[host].bots_hosted : 0;
        if (hosted > most) {
            most = hosted;
            pick = s;
        }
    }
    if (pick < 0) return false;
    BattleUser& b = users.members[pick];
    const int host = find_member(b.spid());
    if (host < 0) return false;
    // The bot stays in place until its host reports it out. If the timer runs out first,
    // users_timeout_step returns it to state 2.
    b.state = 3;
    net_timer_start(b.timeout_timer, kSlotTimeoutMs);
    send_dispatch_bot(host, pick, 1, b.team);
    return true;
}

bool GsGame::shed_bot(int slot) {
    if (!occupied(slot)) return false;
    BattleUser& b = users.members[slot];
    if (!b.is_bot || b.state == 0 || b.state == 3 || (mode && mode->excludes_slot(slot))) return false;
    const int host = find_member(b.spid());
    if (host < 0) return false;
    const int bots = bot_count();
    const int players = users.member_count - bots;
    // A host sheds only above its rounded-up share: 10 bots over 4 players give 13 / 4 = 3, so a
    // host running 4 may shed one and a host running 3 may not.
    if (bots < 2 || players < 2 || users.members[host].bots_hosted <= (bots + players - 1) / players) return false;
    b.state = 3;
    net_timer_start(b.timeout_timer, kSlotTimeoutMs);
    send_dispatch_bot(host, slot, 1, b.team);
    return true;
}

// Repeats the order on each call while a mark stands; state and timer are untouched, and the slot
// is freed when the host reports the bot out.
bool GsGame::remove_marked_bots() {
    bool sent = false;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& b = users.members[s];
        if (!b.present || !b.is_bot || !b.remove_mark) continue;
        const int host = find_member(b.spid());
        if (host < 0) continue;
        send_dispatch_bot(host, s, 1, b.team);
        sent = true;
    }
    return sent;
}

// Reserves a slot for an enemy robot and returns it, or -1. The low three bits of eneid must be 0
// or 4, so 0x14 passes and 0x13 does not. No timer is started: bot_report confirms the slot or
// drop_kind3_bot gives it back.
int GsGame::add_kind3_bot(int eneid, int host_slot) {
    if (!setting.valid || setting.rule.battle_kind != kBattleKindCoop || host_slot < 0 || host_slot >= kSlots ||
        !users.members[host_slot].present || eneid == -1 || ((eneid & 7) != 0 && (eneid & 7) != 4))
        return -1;
    int on_team = 0;
    for (const BattleUser& m : users.members)
        if (m.present && m.is_bot && m.team == kind3_team) ++on_team;
    if (on_team >= 10) return -1;
    for (int s = 0; s < kSlots; ++s) {
        if (users.members[s].present) continue;
        BattleUser& b = users.members[s];
        reset_slot(s);
        b.present = true;
        ++users.member_count;
        b.is_bot = true;
        b.team = kind3_team;
        b.entry.src_spid = users.members[host_slot].spid();
        b.state = 1;
        b.ready = true;
        log_print(LOG_SEV_DETAIL, "gamesrv: enemy robot 0x%08x in place %d (team %d), run by member 0x%08x\n", unsigned(eneid),
                  s, kind3_team, users.members[host_slot].spid());
        return s;
    }
    return -1;
}

void GsGame::drop_kind3_bot(int slot) {
    if (!occupied(slot) || !users.members[slot].is_bot) return;
    if (find_member(users.members[slot].spid()) < 0) return;
    vacate_slot(slot);
    log_print(LOG_SEV_DETAIL, "gamesrv: the enemy robot's place %d is free again (its spawn was never reported)\n", slot);
}

// Tells whether the room should close after this round and records a yes in close_after_round,
// which is not cleared here. Phase 0 asks the mode; phase 2 looks at the remaining players, the
// option flags and the wishes.
bool GsGame::check_room_close(int team) {
    const NetForm_GameRule& r = setting.rule;
    const uint32_t oflag = uint32_t(setting.option.flag);
    bool close = false;
    if (r.battle_kind == 1) return false;
    if (phase == 0) {
        close = setting.valid && r.battle_kind == kBattleKindCoop && mode && mode->kind3_close_condition();
    } else if (phase == 2) {
        if (player_entry_count() <= r.num_cli_end_room) {
            close = true;
        } else if (setting.valid && r.battle_kind == kBattleKindCoop && (oflag & 0x10) && kind3_team == team) {
            close = true;
        } else if ((oflag & 0x20) && !(oflag & 0x10)) {
            int wish[2] = {0, 0};
            for (const JoinedUser& u : users.joined_users) {
                if (!u.present || u.kind != 1) continue;
                const int w = wish_of(*this, u.spid());
                if (w == 0 || w == 1) ++wish[w];
            }
            const int need = ceil_half(r.num_cli_end_room);
            close = wish[0] > need && wish[1] > need && std::abs(wish[0] - wish[1]) >= num_cli_diff_end_room;
        }
    }
    if (close) close_after_round = true;
    return close;
}

}  // namespace gsm
