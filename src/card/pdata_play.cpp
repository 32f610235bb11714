// Player data: play state, continue phase, boosts, missions, events, counters,
// music, rankings and the friend and wish-list views.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/bookkeep.h"
#include "card/card_imports.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "card/recmap.h"
#include "core/genparam.h"
#include "kulib/credit.h"

using namespace bytes;

namespace {

constexpr int kHurryFrames = 17 * 60;
constexpr int kFramesPerSecond = 60;
constexpr int kContinueFrames = 20 * kFramesPerSecond;   // the continue notice's countdown
constexpr int kContinuePurchaseEntry = 4;                  // the one-more purchase's cost entry

MissionRow g_missions[MISSION_COUNT];
std::vector<std::string> g_bgm_titles;
uint64_t g_battle_clock_us = 0;                      // the battle's last charged moment, 0 outside it
uint64_t g_menu_clock_us = 0;                        // the menu step's last moment
constexpr uint64_t kMaxBattleStepUs = 1000000;       // at most a second charged at once
int g_seed_limit = MATERIAL_CAP;

uint16_t st16(const PlayerStats& s, size_t o) { return get_u16le(s.b + o); }
void st16_set(PlayerStats& s, size_t o, uint16_t v) { put_u16le(s.b + o, v); }

uint8_t* event_slot(PlayerStats& s, int i) { return s.b + PDATA_STATS_EVENTS + 16 * size_t(i); }

void clear_play_state(PlayerData& pd) {
    pd.per_play = 0;
    pd.play_request = 0;
    pd.continue_countdown = 0;
    pd.continue_result = -1;
    if (pd.continue_open) card_imports().continue_phase(false);
    pd.continue_open = false;
    pd.gp_play_spent = 0.0f;
    pd.boosts_started = false;
}

void end_continue(PlayerData& pd, int result) {
    pd.per_play &= ~pdplay::CONTINUE_PENDING;
    pd.continue_result = result;
    if (pd.continue_open) card_imports().continue_phase(false);
    pd.continue_open = false;
}

// Nothing left to pay play time with: no game points, and no free-time reserve where the
// card credit spends it first.
bool points_short(const PlayerData& pd) {
    if (pd.game_points > 0.0f && std::isfinite(pd.game_points)) return false;
    return !((pd.status & pdstatus::RESERVE_FIRST) && pd.free_time > 0.0f && std::isfinite(pd.free_time));
}

// Charged time: from the free-time reserve first where the card credit's menu asked for it,
// then from the game points. Time that finds nothing to pay with asks for the continue
// notice (once a play: a countdown that ran out ends the play instead).
void charge_time(PlayerData& pd, float cost) {
    if ((pd.status & pdstatus::RESERVE_FIRST) && pd.free_time > 0.0f && std::isfinite(pd.free_time)) {
        const float taken = pd.free_time > cost ? cost : pd.free_time;
        pd.free_time -= taken;
        cost -= taken;
    }
    if (cost > 0.0f) pdata_expend_game_points(cost, true, &pd);
    if (points_short(pd) && !pd.continue_open && !(pd.per_play & (pdplay::CONTINUE_PENDING | pdplay::CONTINUE_TIMED_OUT))) {
        pd.per_play |= pdplay::CONTINUE_PENDING;
        pd.continue_countdown = kContinueFrames;
        log_print(LOG_SEV_NOTICE, "game points: none left, the continue notice opens (%d s)\n", kContinueFrames / kFramesPerSecond);
    }
}

}  // namespace

using namespace cardimpl;

void pdata_begin_play() { clear_play_state(pdata_current()); }

void pdata_end_play() {
    pdata_game_points_update();
    pdata_keep_unused_game_points();
    clear_play_state(pdata_current());
    pdata_guest_reset();   // the credit without a card is over
}

void pdata_reset_play() {
    PlayerData& pd = pdata_current();
    clear_play_state(pd);
    pd.status |= pdstatus::FORCED_RENAME;
}

void pdata_clear_entry() {
    PlayerData& pd = pdata_current();
    clear_play_state(pd);
    // The card the entry loaded is no player who may start: the entry ended without a
    // credit, and the waiting mode must not start a game for it.
    pd.state = 0;
    pd.result_write = false;
    pd.selected_item = 0;
    pdata_guest_reset();   // an entry left without a credit keeps nothing of a play without a card
}

bool pdata_is_continuing() {
    const uint32_t s = pdata_current().status;
    return (s & 0x6) && !(s & pdstatus::END_REQUESTED);
}
bool pdata_end_requested() { return pdata_current().status & pdstatus::END_REQUESTED; }
bool pdata_auto_title_enabled() { return pdata_current().status & pdstatus::FORCED_RENAME; }
bool pdata_quest_flag() { return pdata_current().status & pdstatus::QUEST; }
bool pdata_has_penalty() { return pdata_is_loaded() && pdata_current().penalty; }
int pdata_get_class() { return pdata_current().stats.b[pdstats::RANK]; }

void pdata_set_team(const PdataTeam& in) {
    PdataTeam& t = pdata_current().team;
    t = in;
    t.clan_name[sizeof t.clan_name - 1] = 0;
    t.group_name[sizeof t.group_name - 1] = 0;
    if (t.clan_id == 0) t = PdataTeam{};  // a group or a flag without a clan is no team
}
void pdata_set_transfer(const PdataTransfer& request) {
    PdataTransfer& t = pdata_current().transfer;
    t = request;
    t.flags |= 1;
    t.seq &= 1;
}
bool pdata_get_transfer(PdataTransfer* out) {
    const PdataTransfer& t = pdata_current().transfer;
    if (!(t.flags & 1)) return false;
    if (out) *out = t;
    return true;
}
void pdata_set_net_sets(const uint16_t words[4][42]) {
    PlayerData& pd = pdata_current();
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < 42; ++k) bytes::put_u16le(pd.net_sets[e] + 2 * k, words[e][k]);
    pd.net_sets_known = true;
}
bool pdata_get_net_sets(uint8_t out[4][84]) {
    const PlayerData& pd = pdata_current();
    if (!pd.net_sets_known) return false;
    if (out) std::memcpy(out, pd.net_sets, sizeof pd.net_sets);
    return true;
}
uint32_t pdata_team_word() { return pdata_current().team.clan_id; }
void pdata_team_record(int32_t out[pdteam::WORDS]) {
    if (!out) return;
    std::memset(out, 0, sizeof(int32_t) * pdteam::WORDS);
    const PdataTeam& t = pdata_current().team;
    if (t.clan_id == 0) return;
    out[pdteam::CLAN_FLAG] = int32_t(t.clan_flag);
    out[pdteam::CLAN_ID] = int32_t(t.clan_id);
    out[pdteam::GROUP_FLAG] = int32_t(t.group_flag);
    out[pdteam::GROUP_ID] = int32_t(t.group_id);
    out[pdteam::CLAN_RULE] = t.clan_rule;
    out[pdteam::GROUP_RULE] = t.group_rule;
}
uint32_t pdata_clan_entry_flags() {
    const PdataTeam& t = pdata_current().team;
    if (t.clan_id == 0) return 0;
    return t.group_id != 0 ? t.group_flag : t.clan_flag;
}

void pdata_recompute_custom() {
    PlayerData& pd = pdata_current();
    std::memcpy(pd.custom.b + PDATA_CUSTOM_ITEM_INFO, pd.items.b + PDATA_ITEMS_DEVELOPED, PDATA_ITEM_INFO_SIZE);
}

bool cardimpl::pdata_item_held(int id) {
    if (id <= 0 || size_t(id) >= PDATA_ITEM_INFO_SIZE * 8) return false;
    return (pdata_current().items.b[PDATA_ITEMS_HELD + size_t(id) / 8] >> (id % 8)) & 1;
}

bool pdata_has_selected_item() { return pdata_item_held(pdata_current().selected_item); }

bool pdata_recalc_stats() {
    PlayerData& pd = pdata_current();
    pdata_refresh_derived(pd.stats);
    return pdata_is_loaded();
}

void pdata_update_events() {
    PlayerStats& st = pdata_current().stats;
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i) {
        uint8_t* e = event_slot(st, i);
        const uint16_t id = get_u16le(e);
        if (id != 0 && gen_param_find_event(nullptr, id) < 0) std::memset(e, 0, 16);   // the event ended
    }
}

void pdata_history_cleanup() {
    PdataHistoryRow* h = pdata_current().history;
    int out = 0;
    for (int i = 0; i < PDATA_HISTORY_ROWS; ++i) {
        const bool empty = get_u32le(h[i].b) == 0, finished = h[i].b[4] & 1;
        if (!empty && !finished) {
            if (out != i) h[out] = h[i];
            ++out;
        }
    }
    for (; out < PDATA_HISTORY_ROWS; ++out) h[out] = PdataHistoryRow();
}

bool pdata_count_rule_played(int rule) {
    if (!pdata_is_loaded()) return true;   // a guest plays any rule; nothing is kept
    if (rule < 0 || rule > 1) return false;
    uint16_t& n = pdata_current().rule_plays[rule];
    if (n < 0xFFFF) ++n;
    return true;
}

void pdata_mark_result_write() {
    PlayerData& pd = pdata_current();
    if (pd.player_id != 0) pd.result_write = true;
}

void pdata_game_points_update() {
    PlayerData& pd = pdata_current();
    if (!std::isfinite(pd.game_points) || pd.game_points < 0.0f) pd.game_points = 0.0f;
}
bool pdata_game_points_step() { return pdata_is_loaded(); }

// The time a step played: its frames' time, but never more than the clock's since the step
// before. Frames faster than the clock (an unpaced run, where a networked wait keeps the wall
// clock) cost the clock's time, frames slower than it (a loaded machine) the game's, so a play
// never pays for more than it played; a stall of over a second costs a second.
static float played_seconds(uint64_t* last_us, uint64_t now_us, int steps) {
    const uint64_t last = *last_us;
    *last_us = now_us ? now_us : 1;
    uint64_t dt = uint64_t(steps < 0 ? 0 : steps) * 1000000ull / kFramesPerSecond;
    if (last != 0 && now_us >= last && now_us - last < dt) dt = now_us - last;
    if (dt > kMaxBattleStepUs) dt = kMaxBattleStepUs;
    return float(double(dt) / 1e6);
}

void cardimpl::pdata_menu_time_step(bool in_game, int steps, uint64_t now_us) {
    PlayerData& pd = pdata_current();
    const uint32_t s = pd.status;
    pd.status &= ~pdstatus::FRAME_BITS;
    const float played = played_seconds(&g_menu_clock_us, now_us, steps);
    if (!in_game || steps <= 0 || !(s & pdstatus::MENU_FRAME) || !(s & pdstatus::SESSION) || (s & pdstatus::MENU_FREE))
        return;
    charge_time(pd, played);
}

void cardimpl::pdata_play_time_step(bool in_battle, uint64_t now_us, int steps) {
    PlayerData& pd = pdata_current();
    const bool started = g_battle_clock_us != 0;
    const float played = played_seconds(&g_battle_clock_us, now_us, steps);
    if (!in_battle) g_battle_clock_us = 0;
    if (!in_battle || !started || !(pd.status & pdstatus::SESSION)) return;
    charge_time(pd, played);
}

bool cardimpl::pdata_points_ran_out() {
    const PlayerData& pd = pdata_current();
    return (pd.per_play & pdplay::CONTINUE_TIMED_OUT) && points_short(pd);
}
void pdata_game_points_reset() {
    pdata_game_points_update();
    pdata_current().gp_play_spent = 0.0f;
}

bool pdata_buy_game_points(int entry) {
    GpCostEntry e;
    // Without a card the points go to the default record (a play without a card).
    if (!gp_cost_open(entry) || !gp_cost_entry(entry, e)) return false;
    if (ku_credit_pay(0, entry) != 0) return false;
    PlayerData& pd = pdata_current();
    pd.game_points += float(e.game_points + e.bonus);
    // The credits paid start the play with this cost entry; the points go to the totals.
    bookkeeping_count_start(entry);
    bookkeeping_add_gp_bought(uint32_t(e.game_points + e.bonus));
    return true;
}

int pdata_get_continue_state() { return pdata_current().continue_result; }
int pdata_get_continue_countdown() { return pdata_current().continue_countdown; }
bool pdata_continue_confirm() {
    PlayerData& pd = pdata_current();
    if (pd.continue_result != 2) return false;
    pd.continue_result = -1;
    return true;
}
bool pdata_continue_hurry() {
    PlayerData& pd = pdata_current();
    if (!pd.continue_open || pd.continue_countdown > kHurryFrames) return false;
    pd.per_play |= pdplay::HURRY;
    pd.continue_countdown = pd.continue_countdown / kFramesPerSecond * kFramesPerSecond;
    return true;
}

void gp_continue_step() {
    PlayerData& pd = pdata_current();
    if (!pd.continue_open) {
        // The notice's own task clears and sets the pending bit while it shows; a phase
        // starts only for a play that has nothing left to pay with.
        if (!(pd.per_play & pdplay::CONTINUE_PENDING) || (pd.per_play & pdplay::CONTINUE_TIMED_OUT) || !points_short(pd))
            return;
        pd.continue_open = true;
        pd.continue_result = 0;
        if (pd.continue_countdown <= 0) pd.continue_countdown = kContinueFrames;
        card_imports().continue_phase(true);
    }
    if (pd.play_request & 0x2) {
        pd.play_request &= ~0x2u;
        if (pdata_buy_game_points(kContinuePurchaseEntry)) {
            log_print(LOG_SEV_NOTICE, "game points: the continue purchase is booked (%d points)\n", int(pd.game_points));
            end_continue(pd, 2);
            return;
        }
        log_print(LOG_SEV_NOTICE, "game points: the continue purchase could not be paid\n");
    }
    if (pd.continue_countdown > 0) --pd.continue_countdown;
    if (pd.continue_countdown <= 0) {
        pd.per_play |= pdplay::CONTINUE_TIMED_OUT;
        log_print(LOG_SEV_NOTICE, "game points: the continue notice ran out; the play ends\n");
        end_continue(pd, 3);
    }
}

void boost_items_start(bool counted) {
    PlayerData& pd = pdata_current();
    pd.boosts_started = true;
    if (!counted) return;
    const int n = pd.boosts.count < 0 ? 0 : (pd.boosts.count > BOOST_ENTRIES ? BOOST_ENTRIES : pd.boosts.count);
    for (int i = 0; i < n; ++i)
        if (pd.boosts.e[i].uses < 0xFFFF) ++pd.boosts.e[i].uses;
}

static int boost_count(const BoostList& l) { return l.count < 0 ? 0 : (l.count > BOOST_ENTRIES ? BOOST_ENTRIES : l.count); }

int boost_ticket_find_type(const BoostList& list, int type) {
    for (int i = 0; i < boost_count(list); ++i)
        if (list.e[i].type == type) return i;
    return -1;
}
int boost_find_kind(BoostEntry* out, int kind, const BoostList& list) {
    for (int i = 0; i < boost_count(list); ++i) {
        const BoostEntry& e = list.e[i];
        if (e.type >= 1 && e.type <= 19 && e.kind == kind) {
            if (out) *out = e;
            return i;
        }
    }
    return -1;
}
bool boost_get_kind(BoostEntry* out, int kind, const BoostList& list) { return boost_find_kind(out, kind, list) >= 0; }

int pdata_get_mission_block(MissionBlock& out) {
    const PlayerData& pd = pdata_current();
    out.mission = pd.stats.b[pdstats::MISSION];
    out.seconds = st16(pd.stats, pdstats::MISSION_SECONDS);
    out.points = st16(pd.stats, pdstats::MISSION_POINTS);
    out.boosts = pd.boosts;
    out.boosts.count = boost_count(pd.boosts);
    return out.boosts.count;
}

void pdata_set_rank_mission(int mission) {
    PlayerStats st = pdata_current().stats;
    if (mission <= 0) {
        st.b[pdstats::MISSION] = 0;
        st16_set(st, pdstats::MISSION_SECONDS, 0);
    } else {
        if (mission > MISSION_COUNT) mission = MISSION_COUNT;
        st.b[pdstats::MISSION] = uint8_t(mission);
        st16_set(st, pdstats::MISSION_SECONDS, mission_table_row(mission)->seconds);
    }
    st16_set(st, pdstats::MISSION_POINTS, 0);
    pdata_set_stats(st);
}

RankMission pdata_rank_mission() {
    const PlayerStats& st = pdata_current().stats;
    RankMission m;
    m.number = st.b[pdstats::MISSION];
    m.timer = st16(st, pdstats::MISSION_SECONDS);
    m.point = st16(st, pdstats::MISSION_POINTS);
    return m;
}

const MissionRow* mission_table_row(int mission) {
    if (mission < 1 || mission > MISSION_COUNT) return nullptr;
    return &g_missions[mission - 1];
}
void cardimpl::mission_table_install(const MissionRow* rows) {
    for (int i = 0; i < MISSION_COUNT; ++i) g_missions[i] = rows ? rows[i] : MissionRow();
}

const char* bgm_title(int setting) {
    if (setting < 0 || size_t(setting) >= g_bgm_titles.size() || g_bgm_titles[size_t(setting)].empty()) return nullptr;
    return g_bgm_titles[size_t(setting)].c_str();
}
void cardimpl::bgm_title_install(const char* const* titles, int count) {
    g_bgm_titles.clear();
    for (int i = 0; titles && i < count; ++i) g_bgm_titles.emplace_back(titles[i] ? titles[i] : "");
}

bool pdata_event_is_reported(int event_id) {
    if (event_id <= 0) return false;
    for (uint16_t w : pdata_current().reported_events)
        if (w == event_id) return true;
    return false;
}

bool pdata_event_mark_reported(int event_id) {
    if (event_id <= 0 || event_id > 0xFFFF) return false;
    if (pdata_event_is_reported(event_id)) return true;
    PlayerData& pd = pdata_current();
    for (uint16_t& w : pd.reported_events)
        if (w == 0) {
            w = uint16_t(event_id);
            return true;
        }
    // The words live as long as the card's player data, so over many credits they fill with
    // events the player no longer takes part in (their entry dropped, or the parameters no
    // longer know them); such a word can be asked about again only if the event returns, and
    // is given to the new report.
    for (uint16_t& w : pd.reported_events) {
        bool live = gen_param_find_event(nullptr, w) >= 0;
        if (live) {
            live = false;
            for (int i = 0; i < PDATA_STATS_EVENT_SLOTS && !live; ++i) live = get_u16le(event_slot(pd.stats, i)) == w;
        }
        if (!live) {
            log_print(LOG_SEV_NOTICE, "pdata: reported-event word of event %u freed for event %d\n", unsigned(w), event_id);
            w = uint16_t(event_id);
            return true;
        }
    }
    return false;
}

int pdata_event_unreported_count() {
    PlayerStats& st = pdata_current().stats;
    int n = 0;
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i) {
        const uint16_t id = get_u16le(event_slot(st, i));
        n += id != 0 && gen_param_find_event(nullptr, id) >= 0 && !pdata_event_is_reported(id);
    }
    return n;
}

int cardimpl::pdata_event_result_find(EventResult* out, int event_id) {
    if (!out) return -1;
    bool filled = false;
    for (const EventResult& r : pdata_current().event_results) {
        if (r.event_id == 0) continue;
        filled = true;
        if (r.event_id == event_id) {
            *out = r;
            return 0;
        }
    }
    return filled ? 1 : -1;
}
int pdata_event_result_find(EventResult& out, int event_id) { return pdata_event_result_find(&out, event_id); }

void pdata_close_event(int event_id) {
    if (event_id <= 0) return;
    PlayerStats st = pdata_current().stats;
    for (int i = 0; i < PDATA_STATS_EVENT_SLOTS; ++i)
        if (get_u16le(event_slot(st, i)) == event_id) std::memset(event_slot(st, i), 0, 16);
    pdata_set_stats(st);
}

static uint32_t add_sat_u32(uint32_t v, int amount) {
    const int64_t r = int64_t(v) + amount;
    return uint32_t(r < 0 ? 0 : (r > int64_t(UINT32_MAX) ? int64_t(UINT32_MAX) : r));
}

// The battle itself is counted once, by the score's event record (its slot's play count),
// before it credits the total here; the credit does not count it again.
void pdata_add_exp(int event_code, int /*count*/, int amount) {
    PlayerStats st = pdata_current().stats;
    if (event_code == 0) {
        put_u32le(st.b + pdstats::EXPERIENCE, add_sat_u32(get_u32le(st.b + pdstats::EXPERIENCE), amount));
    } else {
        bool found = false;
        for (int i = 0; i < PDATA_STATS_EVENT_SLOTS && !found; ++i) found = get_u16le(event_slot(st, i)) == event_code;
        if (!found) return;   // the player has no record of that event
        put_u32le(st.b + pdstats::EVENT_POINT, add_sat_u32(get_u32le(st.b + pdstats::EVENT_POINT), amount));
    }
    pdata_set_stats(st);
}

void cardimpl::pdata_set_seed_limit(int limit) { g_seed_limit = limit < 0 ? 0 : (limit > 0xFFFF ? 0xFFFF : limit); }

void pdata_add_counter(int material, int amount, PlayerStats& stats) {
    if (material < 0 || material >= PDATA_COUNTERS) return;
    const size_t o = pdstats::MATERIALS + 2 * size_t(material);
    const int limit = material >= 29 ? g_seed_limit : MATERIAL_CAP;
    const int v = get_u16le(stats.b + o);
    int n = v;
    if (amount > 0) {
        if (v >= limit) return;   // already above its limit: it does not grow
        n = v + amount > limit ? limit : v + amount;
    } else if (amount < 0) {
        n = v + amount < 0 ? 0 : v + amount;
    }
    put_u16le(stats.b + o, uint16_t(n));
}

void pdata_set_misconduct_mark() { pdata_current().stats.b[pdstats::FLAGS] |= pdstats::FLAG_MISCONDUCT; }
int32_t* pdata_seed_totals() { return pdata_current().material_totals; }

bool stats_to_prev_head(const PlayerStats* stats, void* dest) {
    return recmap_stats_to_prev(stats, static_cast<uint8_t*>(dest));
}

int pdata_team_music(int team) {
    if (team < 0 || team > 1) return -1;
    const int id = pdata_current().team_music[team];
    return id >= 1 && id <= 158 ? id : -1;
}
int pdata_team_music_variant(int team) {
    if (team < 0 || team > 1) return 0;
    const int v = pdata_current().team_music_variant[team];
    return v <= 3 ? v : 0;
}
int pdata_bgm_kind_for_side(int side) {
    if (side < 0 || side > 1) return 0;
    const PlayerData& pd = pdata_current();
    if (pd.music_shared) side = 0;
    if (pdata_team_music(side) < 0) return 0;
    const int k = pd.team_music_kind[side];
    return k >= 1 && k <= 3 ? k : 0;
}

bool pdata_get_ranking(int kind, RankingRecord* out) {
    if (kind < 0 || kind > 3) return false;
    const RankingRecord& r = pdata_current().rankings[kind];
    if (!r.valid) return false;
    if (out) *out = r;
    return true;
}

void pdata_set_ranking(int kind, const RankingRecord& record) {
    if (kind < 0 || kind > 3) return;
    pdata_current().rankings[kind] = record.valid ? record : RankingRecord{};
}

int pdata_friend_status(uint32_t id) {
    if (id == 0) return 0;
    for (const PdataFriend& f : pdata_current().friends)
        if (f.id == id) return (f.flag & 0x2) ? 2 : 1;
    return 0;
}

void pdata_apply_friend_results() {
    for (FriendRequest& r : pdata_current().friend_requests) {
        if (r.status != 3) continue;
        if (r.add) pdata_friend_add(r.id);
        else pdata_friend_remove(r.id);
        r = FriendRequest();
    }
}

int pdata_get_friend_entries(PdataFriend (&out)[4]) {
    const PlayerData& pd = pdata_current();
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = pd.friends[i].id ? pd.friends[i] : PdataFriend();
        n += out[i].id != 0;
    }
    return n;
}

bool pdata_get_friend_list(uint8_t (&out)[80]) {
    std::memset(out, 0, 80);
    int n = 0;
    for (const PdataFriend& f : pdata_current().friends) {
        if (f.id == 0 || n >= 10) continue;
        put_u32le(out + 8 * n, f.id);
        put_u32le(out + 8 * n + 4, f.data);
        ++n;
    }
    return true;
}

bool pdata_get_cart(uint16_t (&out)[5]) {
    std::memcpy(out, pdata_current().wish_list, sizeof pdata_current().wish_list);
    return true;
}

bool pdata_get_requested_items(uint8_t (&out)[12]) {
    std::memset(out, 0, 12);
    int n = 0;
    for (uint16_t id : pdata_current().wish_list)
        if (id != 0 && !pdata_item_held(id)) put_u16le(out + 2 * n++, id);
    put_u16le(out + 10, uint16_t(n));
    return true;
}

