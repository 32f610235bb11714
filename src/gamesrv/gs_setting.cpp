// The battle server's mode sequence and game setting: pairing the members'
// GameRule and GameOption, applying them, the mode deadlines, round end and battle
// start, the closing-time test and the take-over replay of the setting.
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_record.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

constexpr int kFirstCounts[6] = {20, 30, 20, 25, 20, 25};
constexpr int kSecondCounts[6] = {11, 16, 6, 11, 6, 16};
struct ChancePair {
    uint32_t threshold;
    int value;
};
constexpr ChancePair kChance[3] = {{0, 10}, {3, 20}, {5, 30}};

constexpr uint32_t kOptAnteroom = 0x8;
constexpr uint32_t kOptEntryWait = 0x800;
constexpr uint32_t kOptTeamSelect = 0x80;
constexpr int32_t kRuleAnteroom = 0x8000;

bool option_flag(const GsGame& g, uint32_t bit) { return (uint32_t(g.setting.option.flag) & bit) != 0; }

// Keeps one form per station, at most kInboxMax: the inbox is filled by any member
// and would otherwise grow for as long as no pair arrives.
template <class Form>
void inbox_add(std::vector<Form>& inbox, const Form& form) {
    for (Form& f : inbox) {
        if (f.src_spid == form.src_spid) {
            f = form;
            return;
        }
    }
    if (inbox.size() >= size_t(kInboxMax)) inbox.erase(inbox.begin());
    inbox.push_back(form);
}

int64_t days_from_civil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// Whole minutes from 2016-01-01 00:00 to a date; 0 for a date outside the range
// the closing time accepts or before the base.
int64_t minutes_from_base(int year, int month, int day, int hour, int minute) {
    if (year < 2016 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        return 0;
    const int64_t days = days_from_civil(year, unsigned(month), unsigned(day)) - days_from_civil(2016, 1, 1);
    if (days < 0) return 0;
    return days * 1440 + hour * 60 + minute;
}

}  // namespace

int gs_next_mode(int mode_number) {
    GsGame* g = gs_server();
    const bool valid = g && g->setting.valid;
    auto after_vote = [&] {
        if (!valid) return 4;
        if (option_flag(*g, kOptTeamSelect)) return 2;
        if (option_flag(*g, kOptEntryWait) && g->phase == 2) return 3;
        return 4;
    };
    // A server that took a running battle over goes on with it from its start-up: its
    // members chose the map and their teams under the server that was lost.
    if (mode_number == 0 && valid && g->seeded) return 4;
    switch (mode_number) {
        case 0:
        case 5:
            if (!valid || g->setting.rule.map_sel_mode == 1) return 1;
            return after_vote();
        case 1: return after_vote();
        case 2:
        case 3: return 4;
        case 4: return 5;
        default: return 0;
    }
}

void GsGame::take_rule(const NetForm_GameRule& form) {
    if (setting.changed) {
        setting.changed = false;
        setting.rule.bonus_flag = form.bonus_flag;
    }
    if (setting.valid) return;
    inbox_add(setting.rule_inbox, form);
    pair_inboxes();
}

void GsGame::take_option(const NetForm_GameOption& form) {
    if (setting.valid) return;
    inbox_add(setting.option_inbox, form);
    pair_inboxes();
}

void GsGame::pair_inboxes() {
    for (const NetForm_GameOption& o : setting.option_inbox) {
        for (const NetForm_GameRule& r : setting.rule_inbox) {
            if (o.src_spid != r.src_spid) continue;
            setting.option = o;
            setting.rule = r;
            setting.valid = true;
            log_print(LOG_STAMP | LOG_SEV_NOTICE,
                      "gamesrv: the room's rule from station 0x%08x: %d places, %d pilots, %d bots, stage %d, %d s\n",
                      r.src_spid, int(r.max_player), int(r.max_client), int(r.max_bot), int(r.stage), int(r.time));
            setting.rule_inbox.clear();
            setting.option_inbox.clear();
            apply_game_setting();
            return;
        }
    }
}

void GsGame::apply_game_setting() {
    NetForm_GameRule& r = setting.rule;
    const NetForm_GameOption& o = setting.option;
    stage = r.stage;
    r.battle_id = uint8_t(round_count);
    r.flag = (uint32_t(o.flag) & kOptAnteroom) ? (r.flag | kRuleAnteroom) : (r.flag & ~kRuleAnteroom);
    if (r.battle_kind == 1 || r.num_cli_end_anteroom <= 1) r.flag &= ~kRuleAnteroom;
    if (r.btl_time_start_ratio < 1 || r.btl_time_start_ratio > 100) r.btl_time_start_ratio = 50;
    if (o.normal_time >= -1 && o.normal_time <= 999) normal_time = o.normal_time;
    if (o.anteroom_time >= -1 && o.anteroom_time <= 999) anteroom_time = o.anteroom_time;
    auto ratio = [](int8_t v, float& out) {
        if (v >= 0 && v <= 100) out = float(v) * 0.01f;
    };
    ratio(o.normal_close_time, normal_close_time);
    ratio(o.normal_close_vital, normal_close_vital);
    ratio(o.anteroom_close_time, anteroom_close_time);
    ratio(o.anteroom_close_vital, anteroom_close_vital);
    if (o.num_cli_diff_end_room >= 0 && o.num_cli_diff_end_room <= 24) num_cli_diff_end_room = o.num_cli_diff_end_room;
    if (o.max_cli_team_diff >= 0 && o.max_cli_team_diff <= 24) max_cli_team_diff = o.max_cli_team_diff;
    difficulty_base = r.difficulty;
    phase_prev = phase = (r.flag & kRuleAnteroom) ? 0 : 2;
    entry_may_close = option_flag(*this, kOptEntryWait) && phase == 2;
    next_mode_index = gs_next_mode(mode_index);
}

void GsGame::get_deadlines(uint32_t* entry_close, uint32_t* mode_end) const {
    const int a = (phase_prev == 2 || phase != 2) ? 1 : 0;
    int b = 0;
    if (option_flag(*this, 0x10)) b = (setting.valid && setting.rule.battle_kind == kBattleKindCoop) ? 2 : 1;
    const int i = a + 2 * b;
    const int base = 5 + 12 * a + kFirstCounts[i];
    if (entry_close)
        *entry_close = (setting.valid && option_flag(*this, kOptEntryWait)) ? uint32_t(base) * 1000 + round_end_time : 0;
    if (mode_end) *mode_end = uint32_t(base + kSecondCounts[i]) * 1000 + round_end_time;
}

void GsGame::end_round(int winner_team, int battle_end_state) {
    round_end_time = server_time();
    flush_room();
    flush_queues();
    if (recorder) recorder->finish(uint8_t(round_count));
    ++round_count;
    NetForm_GameRule& r = setting.rule;
    r.battle_id = uint8_t(round_count);
    if (phase == 2) ++normal_round_count;
    r.num_rematch = uint8_t(normal_round_count);
    if (r.map_sel_mode == 2) {
        const uint32_t d = setting.option.stage_repeat >= 1 ? uint32_t(setting.option.stage_repeat) : 1u;
        int n = 0;
        while (n < 4 && r.stages[n] != 0xFF) ++n;
        if (n > 0) stage = r.stages[(normal_round_count / d) % uint32_t(n)];
    }
    seeded = false;
    kind1_team = -1;
    users_end_round(winner_team);
    if (option_flag(*this, 0x400) && kind3_team == winner_team) room_open_wanted = false;
    if (close_after_round) room_open_wanted = false;
    close_after_round = false;
    bool waiting = false;
    for (const JoinedUser& j : users.joined_users)
        if (j.present && j.waiting) waiting = true;
    if (waiting || battle_end_state == 3) room_open_wanted = true;
    phase_prev = phase;
    setting.changed = true;
    if (phase == 1) {
        phase = 2;
        r.flag &= ~kRuleAnteroom;
        add_start_delay = true;
        setting.changed = false;
    }
    entry_may_close = option_flag(*this, kOptEntryWait) && phase == 2 && phase_prev == 2;
    const NetForm_GameOption& o = setting.option;
    if (setting.valid && r.battle_kind == kBattleKindCoop && option_flag(*this, 0x10) && o.dcl_prob_ratio > 0 && phase == 2) {
        const uint32_t n = normal_round_count;
        if (n > 0 && n % 10 == 0) {
            r.difficulty = int8_t(difficulty_base + 1);
        } else {
            int v = 0;
            for (const ChancePair& c : kChance)
                if (c.threshold <= n) v = c.value;
            const int chance = int(float(o.dcl_prob_ratio) * float(v) * 0.1f);
            const int roll = int(int64_t(game_rand()) * 100 / 32768);
            r.difficulty = int8_t(chance > roll ? difficulty_base + 1 : difficulty_base);
        }
    }
    teams_assigned = false;
    if (room_registered) {
        NetForm_RoomRound rr;
        rr.dist_spid = dist_spid;
        rr.room_attr = room_attr;
        rr.hdr_flag = kNetFlagReliable;
        send_now(kNetDestRoomService, rr, 255);
    }
    net_timer_start(player_info_timer, player_info_timer.m_time);
    if (!skip_round_gap) net_timer_start(round_gap, 15000);
    master = -1;
    master_flags = 0x154;
}

void GsGame::start_battle() {
    battle_started = true;
    if (seeded) return;
    NetForm_GameRule& r = setting.rule;
    const NetForm_GameOption& o = setting.option;
    r.time = phase == 2 ? normal_time : anteroom_time;
    r.battle_start_time = server_time() + uint32_t(int32_t(o.start_intvl) * 1000);
    if (round_gap.m_enable) {
        if (!net_timer_expired(round_gap)) r.battle_start_time += 15000 - (round_gap.m_now - round_gap.m_start_time);
        round_gap.m_enable = false;
    }
    if (add_start_delay) {
        r.battle_start_time += uint32_t(start_delay) * 1000;
        add_start_delay = false;
    }
    uint32_t k;
    if (o.flag & 0x10) k = 4;
    else if (r.battle_kind == 1) k = 2;
    else k = ((o.flag & 0x100) ? 8u : 0u) | (r.battle_kind == 0 ? 1u : 0u) | ((o.flag & 0x40) ? 0x10u : 0u);
    for (const StageSubstitution& s : stage_substitutions) {
        if (s.kind_mask == 0 || (s.kind_mask & k) == 0 || s.from_stage != stage) continue;
        stage = uint8_t(s.to_stage);
        r.max_player = int8_t(s.max_player);
        r.max_client = int8_t(s.max_client);
        break;
    }
}

void GsGame::send_game_rule(int destination) {
    if (!setting.valid) return;
    NetForm_GameRule r = setting.rule;
    r.stage = stage;
    queue(destination, r, 255);
}

void GsGame::send_map_vote_result(int destination) {
    NetForm_GsmMapVoteResult f;
    f.stage = setting.valid ? stage : 0;
    queue(destination, f, 255);
}

void GsGame::send_select_team_result(int destination) {
    NetForm_GsmSelectTeamResult f;
    for (int s = 0; s < kSlots; ++s) f.team[s] = int8_t(users.members[s].present ? users.members[s].team : -1);
    queue(destination, f, 255);
}

void GsGame::room_open_announce() {
    if (!room_registered || room_open || !room_open_wanted) return;
    NetForm_RoomOpen f;
    f.dist_spid = dist_spid;
    f.lobby_spid = lobby_spid;
    f.room_spid = room_spid;
    f.gs_spid = server_spid;
    f.room_attr = room_attr;
    f.hdr_flag = kNetFlagReliable;
    send_now(kNetDestRoomService, f, 255);
    room_open = true;
}

void GsGame::room_close_announce() {
    if (!room_registered || !room_open) return;
    NetForm_RoomClose f;
    f.dist_spid = dist_spid;
    f.room_attr = room_attr;
    f.hdr_flag = kNetFlagReliable;
    send_now(kNetDestRoomService, f, 255);
    room_open = false;
}

void GsGame::send_player_info(const JoinedUser& j) {
    if (!room_registered || !j.present) return;
    NetForm_PlayerInfo f;
    f.spid = j.spid();
    std::memcpy(f.name, j.entry.name, sizeof f.name);
    f.team = -1;
    for (const BattleUser& m : users.members)
        if (m.present && !m.is_bot && m.spid() == j.spid()) f.team = int8_t(m.team);
    f.hdr_flag = kNetFlagReliable;
    send_now(kNetDestRoomService, f, 255);
}

bool gs_time_reached(uint32_t minutes) {
    if (minutes == 0) return false;
    const int hour = int((minutes % 1440) / 60);
    const int minute = int(minutes % 60);
    // Normalise by the calendar (UTC arithmetic: no zone is involved in a day count).
    const int64_t day = days_from_civil(2016, 1, 1) + int64_t(minutes / 1440);
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    const int y = int(int64_t(yoe) + era * 400 + (m <= 2));
    const int64_t target = minutes_from_base(y, m, d, hour, minute);
    if (target == 0) return false;
    std::tm now{};
    if (!time_get_local(&now)) return false;
    const int64_t cur = minutes_from_base(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
    return cur >= target;
}

}  // namespace gsm

using namespace gsm;

void gs_replay_game_setting(const NetForm_GameRule& rule, const NetForm_GameOption& option, const NetForm_Master& master,
                            uint32_t battle_clock) {
    GsGame* g = gs_server();
    if (!g) return;
    // Both come from this cabinet: they must pair with each other.
    NetForm_GameRule r = rule;
    NetForm_GameOption o = option;
    o.src_spid = r.src_spid;
    g->on_GameRule(NetSource(0), r);
    g->on_GameOption(NetSource(0), o);
    g->origin_ms -= battle_clock;
    g->round_count = rule.battle_id;
    g->master_flags = master.flag;
    g->seeded = true;
    if (g->mode_index == 0) g->next_mode_index = gs_next_mode(0);
}
