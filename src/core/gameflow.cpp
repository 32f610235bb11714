// The game-flow state and its predicates.
#include "core/gameflow.h"

#include <cstring>
#include <ctime>

#include "base/bytes.h"
#include "core/battlesetup.h"
#include "base/debugflags.h"
#include "base/log.h"
#include "base/localtime.h"
#include "base/log_levels.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "core/core_imports.h"
#include "core/modes.h"
#include "netform/forms.h"
#include "platform/clock.h"

namespace {
GameFlowState g_flow;

const GameRuleRecord& rule() { return battle_setup().rule; }
uint32_t rflags() { return rule().flags; }
int sub_type(uint16_t code) { return (code >> 12) & 0xF; }
bool no_veto() {
    return !(g_flow.flags & (cflag::NET_ABORT | cflag::PLAY_STOPPED | cflag::LATE_NIGHT)) && !(rflags() & rflag::MOCK);
}
int pilot_rank() { return core_imports().pilot_rank(); }

// What no subsystem keeps yet answers as a play without it: no rematch byte on the card
// (so the local player is never reset for it), no event restriction bits.
bool rematch_byte_take() { return false; }
void reset_local_player() {}
int event_restriction_bits() { return 0; }
// The schedule's state of the event played (the co-operative event's too).
int evaluated_event_entry() { return int(core_imports().event_state(g_flow.event_code)); }
// The stats block's mission row (608), its flag byte (0; bit 7: no class-check mission is
// given) and the Aether battle kinds' levels (682 kind 5, 692 kind 6).
constexpr int kStatsFlags = 0, kStatsMission = 608, kStatsLevelKind5 = 682, kStatsLevelKind6 = 692;
int stats_u8(int offset) { return core_imports().stats_byte(offset) & 0xFF; }
BattleRankMove rank_move() {
    BattleRankMove m;
    if (!core_imports().battle_rank_move(&m)) m = BattleRankMove{};
    return m;
}
// The rank after the battle's move: the new rank after a rise or a fall, else `rank`.
int moved_rank(int rank) {
    const BattleRankMove m = rank_move();
    return m.rise ? m.after_rise : m.fall ? m.after_fall : rank;
}
// The rank rose and its rise brings a class-check mission the card does not hold yet (the
// results then offer the mission).
bool rank_rise() {
    const BattleRankMove m = rank_move();
    if (!m.rise || m.after_rise <= m.rank) return false;
    if (stats_u8(kStatsFlags) & 0x80) return false;
    return m.rank_mission != 0 && m.rank_mission != stats_u8(kStatsMission);
}
// The co-operative threshold is the pilot's grade band (the sum of the card's five grades:
// up to 14 band 0, 15..21 band 1, 22 and above band 2); a difficulty under it is below.
int coop_threshold() {
    const int sum = core_imports().grade_sum();
    return sum <= 14 ? 0 : (sum <= 21 ? 1 : 2);
}
bool coop_below_threshold() { return coop_difficulty() < coop_threshold(); }
// The card's co-operative level (the stats word at 652) against the room's cap, the rule
// row's level count less one (0 for a count of 1 or less, at most 998): a pilot at the cap
// has reached the final level and gains no more.
int coop_level() { return (core_imports().stats_byte(652) & 0xFF) | ((core_imports().stats_byte(653) & 0xFF) << 8); }
int coop_level_cap() {
    const int cap = gen_param_rule_coop_max_level(rule().index) - 1;
    return cap < 0 ? 0 : (cap > 998 ? 998 : cap);
}
bool coop_final_level() { return coop_level() >= coop_level_cap(); }
// The last result's winner is not the team of this cabinet's pilot's battle record (no
// record: nothing to differ from).
bool winner_differs_from_team() {
    const int team = game_own_team();
    return team >= 0 && int(battle_setup().game_result.winner) != team;
}
// No record keeps a pending result or its counter: nothing is pending.
bool pending_result_counter() { return false; }
// The Aether event's level of the card, moved by the battle.
int event_rank() {
    return moved_rank(stats_u8(rule().battle_kind == kBattleKindSolo ? kStatsLevelKind5 : kStatsLevelKind6));
}
bool has_card() { return (g_flow.flags & cflag::HAS_CARD) != 0; }

// The game's local time of day: the network service's clock while it has one, as every
// other clock of the game reads it (the machine's own may be hours off the venue's).
void local_hour_minute(int* h, int* m) {
    struct tm now {};
    time_get_local(&now);
    *h = now.tm_hour;
    *m = now.tm_min;
}

int minutes_of_game_day(int hhmm) {
    int h = hhmm / 100, m = (hhmm % 100) % 60;
    if (h < 7) h += 24;
    return h * 60 + m;
}
}  // namespace

GameFlowState& game_flow() { return g_flow; }

// The system mode's record: the modes (modes/sysmode.cpp, front end) run it; the frame's
// services below them read which mode runs.
bool game_cutscene_playing() { return core_imports().cutscene_playing(); }
bool game_cutscene_objects_visible() { return core_imports().cutscene_objects_visible(); }
bool game_sortie_screen_open() { return core_imports().sortie_screen_open(); }
int game_own_team() { return core_imports().own_team(); }
bool game_object_part_matrix(uint32_t handle, int part, Mat4* out) {
    return core_imports().object_part_matrix(handle, part, out);
}

SystemModeState& sysmode_state() {
    static SystemModeState state;
    return state;
}
int sysmode_mode() { return sysmode_state().mode; }

namespace {
CreditRecord g_credit{};
}
const CreditRecord& credit_record() { return g_credit; }
void credit_record_store(uint32_t matching_type, bool watch, uint16_t watch_room_attr) {
    g_credit =
        CreditRecord{matching_type, (g_flow.flags2 & cflag2::GROUP) != 0, uint8_t(watch ? 1 : 0), watch_room_attr};
}

void game_flow_reset() {
    std::memset(&g_flow, 0, sizeof g_flow);
    g_flow.flags = 1;
    g_flow.mode = -1;
    g_flow.next_mode = 0;
    BattleSetup& s = battle_setup();
    g_flow.setup = &s;
    g_flow.rule = &s.rule;
    g_flow.game_result = &s.game_result;
    make_game_rule(-1, &s.rule, nullptr);
}

void set_credit_flags_from_player() {
    g_flow.flags &= ~(cflag::TUTORIAL_OFFER | cflag::RANK_ZERO | cflag::NO_CARD);
    int rank = pilot_rank();
    if (rank == 0) g_flow.flags |= cflag::RANK_ZERO;
    if (rank <= 4) g_flow.flags |= cflag::TUTORIAL_OFFER;
    if (!has_card()) g_flow.flags |= cflag::NO_CARD;
}

void commit_event_code() {
    g_flow.event_code = g_flow.pending_event_code;
    g_flow.event_value = g_flow.pending_event_value;
    g_flow.pending_event_code = 0;
    g_flow.pending_event_value = 0;
}

void set_gsqt_stop(int arg) {
    g_flow.flags |= cflag::PLAY_STOPPED;
    if (arg) g_flow.flags |= cflag::PLAY_STOPPED_ARG; else g_flow.flags &= ~cflag::PLAY_STOPPED_ARG;
}

void set_battle_end_flags(int arg) {
    g_flow.flags |= cflag::BATTLE_END;
    if (arg) g_flow.flags |= cflag::BATTLE_END_ARG; else g_flow.flags &= ~cflag::BATTLE_END_ARG;
}

bool set_rematch_offered(bool on) {
    if (rematch_byte_take() && !on) reset_local_player();
    if (g_flow.notice_kind < 5) {
        if (on) g_flow.flags2 |= cflag2::REMATCH_OFFERED; else g_flow.flags2 &= ~cflag2::REMATCH_OFFERED;
    }
    return (g_flow.flags2 & cflag2::REMATCH_OFFERED) != 0;
}

void set_master_state(int32_t value) {
    if (value != g_flow.master_state) g_flow.master_seconds = 0.0f;
    g_flow.master_state_prev = g_flow.master_state;
    g_flow.master_state = value;
}

void leave_session_if_joined() {
    if (g_flow.flags & cflag::SESSION_JOINED) {
        g_flow.flags &= ~cflag::SESSION_JOINED;
        core_imports().net_leave_lobby(0, 0);
    }
}

// The entry record, field by field, little-endian: the fields the network code reads,
// in the order they are listed, zero elsewhere.
void fill_entry_record(uint8_t* out) {
    uint8_t* e = out ? out : g_flow.entry;
    std::memset(e, 0, GAME_ENTRY_RECORD_SIZE);
    const GameRuleRecord& r = rule();
    const int st609 = core_imports().stats_byte(609);
    const int st682 = core_imports().stats_byte(682);
    bytes::put_u32le(e + 0, uint32_t(g_flow.entry_word));
    e[4] = uint8_t(st609);
    e[5] = uint8_t(st682);
    e[6] = sub_type(g_flow.event_code) == 1 && g_flow.event_code ? uint8_t(g_flow.event_team) : 255;
    e[7] = g_flow.play_type == 5 && (clan_entry_flags() & 4u) ? 0 : uint8_t(r.battle_kind);
    bytes::put_u32le(e + 8, 0xFFFFFFFFu);
    bytes::put_u32le(e + 12, uint32_t(g_flow.player_id));
    bytes::put_u32le(e + 16, uint32_t(core_imports().place_id()));
    e[20] = g_flow.play_type == 4 ? 1 : 0;
    e[21] = (bytes::get_u32le(gen_param_rule(r.index)) & (1u << 7)) ? 1 : 0;
    const bool ev = is_event_play() || g_flow.play_type == 7;
    bytes::put_u16le(e + 22, ev ? g_flow.event_code : 0);
    e[24] = (g_flow.flags2 & cflag2::GROUP) ? 1 : 0;
}

void get_entry_record(uint8_t* out) {
    if (out) std::memcpy(out, g_flow.entry, GAME_ENTRY_RECORD_SIZE);
}

bool is_play_type_1_or_2() { return g_flow.play_type == 1 || g_flow.play_type == 2; }
bool is_play_type_3_or_solo_flag() { return g_flow.play_type == 3; }
bool is_event_play() {
    int s = sub_type(g_flow.event_code);
    return g_flow.play_type == 6 && g_flow.event_code != 0 && s != 2 && s != 5;
}
bool is_play_type_7_sub_2() {
    return g_flow.play_type == 7 && g_flow.event_code != 0 && sub_type(g_flow.event_code) == 2;
}
bool is_play_type_1_2_sub_5() {
    return is_play_type_1_or_2() && g_flow.event_code != 0 && sub_type(g_flow.event_code) == 5;
}
bool is_coop_battle() { return g_flow.play_type == 7 || rule().battle_kind == kBattleKindCoop; }
bool is_aether_battle() { return is_aether_battle_kind(rule().battle_kind); }
bool is_plain_rule_battle() {
    return !(app_ctrl_flags & (1u << 15)) && g_flow.play_type >= 1 && g_flow.play_type <= 5 && rule().battle_kind == 0;
}
bool is_normal_battle() {
    int k = rule().battle_kind;
    return !is_event_play() && g_flow.play_type != 7 && k != kBattleKindCoop && !is_aether_battle_kind(k);
}
bool is_game_flow_locked() {
    return (g_flow.flags & (cflag::BEGINNER_GROUP | cflag::LATE_NIGHT)) || (rflags() & rflag::MOCK);
}
bool is_unrated_battle() { return is_game_flow_locked(); }

bool rule_bonus_bc(bool strict) {
    return no_veto() && (rflags() & rflag::BONUS_BC) && (!strict || (rflags() & rflag::BONUS_BC_STRICT));
}
bool rule_bonus_cc(bool strict) {
    return !(g_flow.flags & (cflag::NET_ABORT | cflag::LATE_NIGHT)) && !is_game_flow_locked() &&
           !(rflags() & rflag::MOCK) && (rflags() & rflag::BONUS_CC) &&
           (!strict || (rflags() & rflag::BONUS_CC_STRICT));
}
bool rule_bonus_dc(bool strict) {
    return no_veto() && (rflags() & rflag::BONUS_DC) && (!strict || (rflags() & rflag::BONUS_DC_STRICT));
}
bool rule_bonus_uc(bool strict) {
    return no_veto() && (rflags() & rflag::BONUS_UC) && (!strict || (rflags() & rflag::BONUS_UC_STRICT));
}
bool rule_bonus_sb() { return no_veto() && (rflags() & rflag::BONUS_SB); }
bool rule_has_team_flag(int team) {
    if (!no_veto()) return false;
    uint32_t f = rflags();
    if (team == -1) return (f & (rflag::TEAM0 | rflag::TEAM1)) != 0;
    if (team == 0) return (f & rflag::TEAM0) != 0;
    if (team == 1) return (f & rflag::TEAM1) != 0;
    return false;
}
bool rule_accepts_rank(int rank) { return rule().rank_min <= rank && rank <= rule().rank_max; }

bool rule_stage_is_listed(int index) {
    int stage = index < 0 ? rule().stage : gen_param_rule(index)[4];
    static const int kStages[] = {192, 193, 194, 202, 203, 204, 212};
    for (int s : kStages)
        if (s == stage) return true;
    return false;
}

bool rule_has_cp_conquest_damage(int index) {
    int dmg = index < 0 ? rule().cp_conquest_damage : bytes::get_u16le(gen_param_rule(index) + 32);
    return dmg > 0;
}

bool is_pending_stage_current() {
    const GameResultSummary& r = battle_setup().game_result;
    return rule().from_form && r.valid && r.battle_id == rule().battle_id;
}

bool battle_time_is_up() {
    if (g_flow.battle_end_time == 0) return false;
    int32_t now = core_imports().battle_clock_ms();
    return now >= g_flow.battle_end_time;
}

uint16_t event_play_code() { return is_event_play() ? g_flow.event_code : 0; }
int32_t event_team_of_play() { return g_flow.play_type == 6 ? g_flow.event_team : -1; }
uint16_t coop_event_code() { return is_play_type_7_sub_2() ? g_flow.event_code : 0; }
uint16_t nationwide_event_code() { return is_play_type_1_2_sub_5() ? g_flow.event_code : 0; }

float battle_seconds_left() {
    if (g_flow.battle_end_time == 0) return -1.0f;
    int32_t now = core_imports().battle_clock_ms();
    int32_t left = g_flow.battle_end_time - now;
    return left > 0 ? float(left) / 1000.0f : 0.0f;
}

int coop_difficulty() {
    if (!is_coop_battle()) return 0;
    const GameRuleRecord& r = rule();
    if (is_play_type_7_sub_2() && int8_t(r.detail[RULE_DETAIL_COOP_EXTRA]) > 0 && r.difficulty > 2) return 2;
    return r.difficulty;
}

int opening_hours_phase(int rank, int hour, int minute) {
    if (rank < 0) rank = 0;
    if (rank > 45) rank = 45;
    const uint8_t* gp = gen_param_get(nullptr);
    if (gp[GP_RANK_RULE_OFS + size_t(rank)] == gp[GP_RANK_RULE2_OFS + size_t(rank)]) return 0;
    if (hour < 0) local_hour_minute(&hour, &minute);
    int now = minutes_of_game_day(hour * 100 + minute);
    int start = gen_param_i16(0x4e), end = gen_param_i16(0x50);
    if (start >= 0 && now < minutes_of_game_day(start)) return 1;
    if (end < 0 || now < minutes_of_game_day(end)) return 2;
    return 3;
}

int stage_set_boundary() {
    const uint8_t* gp = gen_param_get(nullptr);
    for (size_t i = 2; i <= 45; ++i)
        if (gp[GP_RANK_RULE_OFS + i] != gp[GP_RANK_RULE_OFS + i - 1]) return int(i);
    return 0;
}

bool stage_set_any_enabled(int set) {
    constexpr size_t kHappenings = 148, kSlotSize = 8;
    const uint8_t* r = gen_param_rule(set < 0 || set > 15 ? 0 : set);
    int total = 0;
    for (size_t i = 0; i < 5; ++i)
        if (r[kHappenings + kSlotSize * i] != 0) total += r[kHappenings + kSlotSize * i + 1];
    return total > 0;
}

static float ratio(uint8_t v) {
    float r = float(v) * 0.1f;
    return r > 0.0f ? r : 1.0f;
}
float rule_ratio_a() { return ratio(rule().disp_info_dist_ratio); }
float rule_ratio_b() { return ratio(rule().lockon_dist_ratio); }
float rule_ratio_c() { return ratio(rule().ratio_c); }

int pick_after_battle_notice() {
    const GameResultSummary& res = battle_setup().game_result;
    const bool coop_event = is_coop_battle() && is_play_type_7_sub_2();
    const bool event = is_event_play();
    const bool mock = (rflags() & rflag::MOCK) != 0;
    if (coop_event)
        log_print(LOG_SEV_NOTICE, "game: co-operative event at level %d of cap %d, difficulty %d against band %d\n",
                  coop_level(), coop_level_cap(), coop_difficulty(), coop_threshold());
    auto cond = [&](int kind) -> bool {
        switch (kind) {
        case 1: return is_play_type_3_or_solo_flag();
        case 2: return mock && res.factor == 2;
        case 3: return coop_event && coop_below_threshold();
        case 4: return !event && !coop_event && rank_rise();
        case 5: {
            if (g_flow.flags & cflag::NET_ABORT) return true;
            int link = core_imports().title_link_level();
            if ((event || coop_event) && link == 0) return true;
            int bits = event_restriction_bits();
            return ((bits & 2) && is_play_type_1_or_2()) || ((bits & 4) && event) ||
                   ((bits & 8) && g_flow.play_type == 5) || ((bits & 16) && g_flow.play_type == 4) ||
                   ((bits & 32) && coop_event);
        }
        case 6: return core_imports().network_battle_blocked() ||
                       (g_flow.play_type == 2 && opening_hours_phase(pilot_rank()) != 2);
        case 7: {
            if (!(event || coop_event)) return false;
            int e = evaluated_event_entry();
            return !(e & 2) || (e & 16) || (e & 32);
        }
        case 8: return mock && res.factor != 2;
        case 9: return coop_event && res.flag0 && winner_differs_from_team();
        case 10: {
            if (event && is_aether_battle()) {
                int r = event_rank();
                return !rule_accepts_rank(r);
            }
            bool plain = !is_coop_battle() && !event && g_flow.play_type != 5 && g_flow.play_type != 4;
            if (!plain) return false;
            return !rule_accepts_rank(moved_rank(pilot_rank()));
        }
        case 11: return res.flag0 && res.flag1;
        case 12: return res.flag0 != 0;
        case 13: return coop_event && !coop_final_level() && coop_below_threshold();
        case 14: return coop_event && !coop_final_level() && !coop_below_threshold();
        case 15: return g_flow.play_type != 4 && pending_result_counter();
        case 16: return battle_time_is_up();
        case 17: return core_imports().game_points() <= 0;
        default: return true;
        }
    };
    static const int kOrder[] = {1, 5, 6, 7, 2, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 3, 4, 0};
    for (int k : kOrder) {
        if (k == 0) return 0;
        if (g_flow.notice_mask & (1u << k)) return k;
        if (cond(k)) {
            g_flow.notice_mask |= 1u << k;
            return k;
        }
    }
    return 0;
}

bool game_event_check() { return is_event_play(); }
int game_rule_match_kind() { return 0; }
uint32_t game_debug_flags() { return 0; }

// The matching conditions of the current credit: the venue's place and the current rule.
// The credit keeps no matching mode, user id, team, rank, room attribute or lobby kind of
// its own: those fields keep their constructed values (mode 0, the plain matching).
void matching_fill_request(NetForm_MatchReq& f) { f.place_id = uint32_t(core_imports().place_id()); }

void matching_fill_request_ext(NetForm_MatchReqExt4& f) {
    const GameRuleRecord& r = battle_setup().rule;
    auto i8 = [](int32_t v) { return int8_t(v < -128 ? -128 : v > 127 ? 127 : v); };
    f.max_player = i8(r.max_player);
    f.max_client = i8(r.max_client);
    f.max_bot = i8(r.max_bot);
    f.bot_level = i8(r.bot_level);
    f.difficulty = i8(r.difficulty);
    // The server refuses a request whose map choice is not 0..2: an unknown one asks for 0.
    f.map_sel_mode = int8_t(r.map_sel_mode >= 0 && r.map_sel_mode <= 2 ? r.map_sel_mode : 0);
    f.battle_kind = i8(r.battle_kind);
    f.stage = r.stage;
    f.stages[0] = r.stage;
    f.stages[1] = f.stages[2] = f.stages[3] = 0;
    f.num_cli_end_anteroom = i8(r.num_cli_end_anteroom);
    f.select_mode = i8(g_flow.select_mode);
    const bool event = is_event_play();
    f.event_id = event ? g_flow.event_code : 0;
    f.flag = uint16_t(((r.flags & 1u) ? 0x0001u : 0u) | ((r.flags & 4u) ? 0x0002u : 0u) | (event ? 0x2000u : 0u));
}

void matching_take_result(const NetForm_MatchResult2& f) {
    GameRuleRecord& r = battle_setup().rule;
    r.rank_max = uint8_t(f.rank_max);
    r.rank_min = uint8_t(f.rank_min);
    r.flexible_time = int32_t(f.flexible_time);
}
