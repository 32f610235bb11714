// Building the game rule and option records from a rule template and the choice
// made at mode select.
#include "core/gamerule.h"

#include <cstring>

#include "base/bytes.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "core/core_imports.h"

namespace {
// Shared by every record built here: the two getters below read words 0 and 2 through
// battle_constants(), which fills the block on first use. Callers of battle_constants() get the
// storage itself, so whatever they write stays in force until battle_constants_restore().
uint8_t g_battle_consts[72];
bool g_consts_ready = false;

void consts_default(uint8_t* b) {
    std::memset(b, 0, 72);
    bytes::put_u16le(b + 0, 50);  // start interval
    bytes::put_u16le(b + 2, 20);  // team-selection time
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

int stats_byte(int ofs) { return core_imports().stats_byte(ofs); }

// The five grade bytes' sum gives the pilot's band: up to 14 → 0, 15..21 → 1, 22+ → 2.
int grade_band() {
    int sum = core_imports().grade_sum();
    return sum <= 14 ? 0 : (sum <= 21 ? 1 : 2);
}

// Moves each template bit to its place in the rule's flags; bits 4, 5 and 7 are dropped, and bits
// 19 to 21 go to flags2 in make_game_rule. Example: template 0x401 has bits 0 and 10, giving rule
// bits 0, 3 and 23, or 0x800009.
uint32_t map_template_flags(uint32_t t) {
    uint32_t f = 1u << 3;  // mock battle: always set when built locally
    if (t & 1u) f |= 1u << 0;
    if (t & (1u << 1)) f |= 1u << 15;
    if (t & (1u << 2)) f |= 1u << 16;
    if (t & (1u << 3)) f |= 1u << 17;
    if (t & (1u << 6)) f |= 1u << 18;
    if (t & (1u << 8)) f |= 1u << 20;
    if (t & (1u << 9)) f |= 1u << 21;
    for (int b = 10; b <= 18; ++b)
        if (t & (1u << b)) f |= 1u << (b + 13);
    return f;
}

// The range check comes after the -1 lookup, so an out-of-range current index falls back to
// template 0 as well, and gen_param_rule gets a valid index.
int resolve_index(int index) {
    if (index == -1) index = current_rule_index();
    if (index < 0 || index >= GP_RULE_COUNT) index = 0;
    return index;
}
}  // namespace

// The clan entry's flags: those of the pilot's clan group when it has one, else the clan's
// (0 without a clan).
uint32_t clan_entry_flags() {
    // Zeroed first, so a record the import leaves untouched reads as no clan.
    int32_t w[24] = {};
    core_imports().team_record(w);
    if (w[1] == 0) return 0;
    return uint32_t(w[10] != 0 ? w[9] : w[0]);
}

uint8_t* battle_constants() {
    if (!g_consts_ready) {
        consts_default(g_battle_consts);
        g_consts_ready = true;
    }
    return g_battle_consts;
}
void battle_constants_restore() {
    consts_default(g_battle_consts);
    g_consts_ready = true;
}
// Signed read: a patched word of 0x8000 or more comes out negative.
int battle_const_start_interval() { return int16_t(bytes::get_u16le(battle_constants() + 0)); }
int battle_const_select_team_time() { return int16_t(bytes::get_u16le(battle_constants() + 2)); }

void gate_close_times(int16_t out[3], int battle_seconds) {
    // The gate events' table (seconds before the end they open, how long they stay open); the
    // field objects scale it by the battle's length from 10 minutes, and so do the close times,
    // so that the server banks a gate when the cabinets close it.
    static const int kGates[3][2] = {{450, 60}, {300, 60}, {120, 120}};
    const int t = battle_seconds < 0 ? 600 : battle_seconds;
    // A length of 0 gets scale 1.0, the same times as 10 minutes. For 300 seconds the scale is 0.5
    // and the results are 195, 120 and 0.
    const double scale = t >= 1 ? double(t) / 600.0 : 1.0;
    for (int i = 0; i < 3; ++i) out[i] = int16_t(scale * double(kGates[i][0] - kGates[i][1]));
}

// The template path in make_game_rule overwrites many of these, but start_interval, the -1 ids,
// battle_end_time, rated_results and cube_factor have no template byte, so the values set here
// reach the finished rule.
void game_rule_init(GameRuleRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->time = 600;
    r->start_interval = battle_const_start_interval();
    r->respawn_intvl = 10;
    r->max_player = 20;
    r->max_client = 20;
    r->max_bot = 20;
    r->stage = 5;
    r->stages[0] = 5;
    r->battle_id = -1;
    r->battle_key = -1;
    r->rank_max = 46;
    r->num_cli_end_room = 4;
    r->num_cli_end_anteroom = 4;
    r->disp_info_dist_ratio = 10;
    r->lockon_dist_ratio = 10;
    r->ratio_c = 10;
    r->ratio_d = 10;
    r->btl_time_start_ratio = 1;
    r->cp_player_damage_ratio = 10;
    r->battle_end_time = -1;
    r->rated_results = 1;
    r->cube_factor = 10;
    r->flags = 1u << 3;
}

void game_option_init(GameOptionRecord* o) {
    std::memset(o, 0, sizeof *o);
    o->normal_time = 600;
    o->anteroom_time = 300;
    o->team = 255;
    o->normal_close_time = o->normal_close_vital = 80;
    o->anteroom_close_time = o->anteroom_close_vital = 80;
    o->num_cli_diff_end_room = 8;
    o->max_cli_team_diff = 255;
    o->damage_time = 1;
    o->repair_limit = 3000;
    o->select_team_time = battle_const_select_team_time();
    o->gate_close_time[0] = o->gate_close_time[1] = o->gate_close_time[2] = -1;
}

// Later steps override earlier ones: defaults, template, play-type changes, player limits, then
// values that depend on the final battle_kind. Moving a kind-dependent step above the play-type
// block would make it act on the wrong kind.
void make_game_rule(int index, GameRuleRecord* out, const GameRuleRecord* override_rec) {
    if (!out) return;
    index = resolve_index(index);
    const uint8_t* t = gen_param_rule(index);
    // The override and the current rule's kind are copied before out is cleared, so the result
    // holds even when out is the same storage as either of them.
    GameRuleRecord ov;
    game_rule_init(&ov);
    if (override_rec) ov = *override_rec;
    const GameFlowState& g = game_flow();
    const int kind_before = g.rule ? g.rule->battle_kind : 0;

    game_rule_init(out);
    out->time = bytes::get_u16le(t + 8);
    out->respawn_intvl = t[11];
    out->max_player = t[10];
    out->max_client = t[10];
    out->max_bot = int8_t(t[24]);
    out->stage = t[4];
    std::memcpy(out->stages, t + 4, 4);
    out->map_sel_mode = int8_t(t[30]) > 0 ? 2 : 0;
    // Read as a signed byte: 0xFF becomes -1 and, like anything above 6, falls back to kind 0.
    out->battle_kind = (int8_t(t[23]) >= 0 && int8_t(t[23]) <= 6) ? int8_t(t[23]) : 0;
    out->rank_max = 46;
    out->rank_min = 0;
    out->index = uint8_t(index);
    out->num_cli_end_room = int8_t(t[21]);
    out->num_cli_end_anteroom = int8_t(t[20]);
    out->disp_info_dist_ratio = t[25];
    out->lockon_dist_ratio = t[26];
    out->ratio_c = t[27];
    out->ratio_d = t[28];
    out->btl_time_start_ratio = 0;
    out->cp_player_damage_ratio = t[34];
    out->cp_conquest_damage = bytes::get_u16le(t + 32);
    std::memcpy(out->detail, t + 56, sizeof out->detail);
    const uint32_t tf = bytes::get_u32le(t);
    out->flags = map_template_flags(tf);
    out->flags2 = (tf >> 19) & 0x7u;

    // Below the template's threshold in t[36], the second pair of client limits, t[38] and t[37],
    // replaces the pair read above.
    if (stats_byte(609) < int8_t(t[36])) {
        out->num_cli_end_room = int8_t(t[38]);
        out->num_cli_end_anteroom = int8_t(t[37]);
    }
    if (g.flags & (1u << 4)) {
        // Replaces the whole record, template flags and index included; the limits and
        // kind-dependent steps below still run on it.
        if ((g.play_type == 3 || g.play_type == 4) && override_rec) *out = ov;
        if (g.play_type == 4 || g.play_type == 5) out->num_cli_end_room = 0;
        if (g.flags & (1u << 7)) {
            out->battle_kind = 1;
            out->max_player = 12;
            out->stages[0] = 5;
            out->stage = 5;
        }
        // Placed after the bit 7 case so that kind 3 wins over kind 1, while the 12 players and
        // stage 5 set there remain.
        if (g.play_type == 7 || kind_before == 3) out->battle_kind = 3;
    }
    out->max_player = clampi(out->max_player, 1, 24);
    out->max_client = clampi(out->max_client, 1, 24);
    if (out->max_client > out->max_player) out->max_client = out->max_player;
    // Clients are halved after clamping: 30 players become 24, and kinds 1 and 3 then get 12
    // clients.
    if (out->battle_kind == 1 || out->battle_kind == kBattleKindCoop) out->max_client = out->max_player / 2;

    if (out->battle_kind != 0) out->cp_conquest_damage = 0;
    // Kinds 2 and 6 share one detail offset, read as a single byte here and as a 16-bit word for
    // kind 6.
    if (out->battle_kind == kBattleKindFrontLine) out->btl_time_start_ratio = out->detail[RULE_DETAIL_KIND_VALUE];
    if (out->battle_kind == kBattleKindTeamAether) out->aetherpoint_qualify = bytes::get_u16le(out->detail + RULE_DETAIL_KIND_VALUE);
    if (out->battle_kind == kBattleKindCoop) {
        if (g.play_type == 5) {
            uint32_t cf = clan_entry_flags();
            // The highest bit wins: 0x120 gives 3, 0x30 gives 2, 0x10 gives 1.
            out->difficulty = (cf & (1u << 8)) ? 3 : ((cf & (1u << 5)) ? 2 : ((cf >> 4) & 1u));
        } else if (g.play_type != 3 && g.play_type != 4) {
            out->difficulty = uint8_t(grade_band());
        }
        int lvl = RULE_DETAIL_BOT_LEVEL + out->difficulty;
        // The bound matters for an override's difficulty: 167 + 41 is 208, just past the block, so
        // 41 and up give level 0.
        out->bot_level = lvl < int(sizeof out->detail) ? out->detail[lvl] : 0;
    }
    if (g.play_type == 5) {
        uint32_t cf = clan_entry_flags();
        // Bots are removed only when bits 0 and 2 are both set.
        if ((cf & 1u) && (cf & 4u)) out->max_bot = 0;
        if (cf & (1u << 6)) out->flags |= 1u << 18;
        if (cf & (1u << 7)) out->flags |= 1u << 19;
    }
}

void make_game_option(int index, GameOptionRecord* out, const GameOptionRecord* override_rec) {
    if (!out) return;
    index = resolve_index(index);
    const uint8_t* t = gen_param_rule(index);
    const GameFlowState& g = game_flow();
    game_option_init(out);
    out->normal_time = 0;
    out->anteroom_time = bytes::get_u16le(t + 8) / 2;
    out->stage_repeat = t[30];
    out->normal_close_time = t[16];
    out->normal_close_vital = t[17];
    out->anteroom_close_time = t[18];
    out->anteroom_close_vital = t[19];
    out->num_cli_diff_end_room = t[22];
    out->chance_bc = int8_t(t[12]);
    out->chance_dc = int8_t(t[13]);
    out->chance_cc = int8_t(t[14]);
    out->chance_uc = int8_t(t[15]);
    out->chance_second = int8_t(t[29]);
    out->chance_sb = int8_t(t[31]);
    // t[60] is detail byte 4, the co-op variant; for other variants the ratio stays 0 from
    // game_option_init.
    if (t[60] == 3) out->dcl_prob_ratio = t[254];
    int16_t gates[3];
    // Scaled from the template's own battle length, not from the time of a built rule.
    gate_close_times(gates, bytes::get_u16le(t + 8));
    for (int i = 0; i < 3; ++i) out->gate_close_time[i] = gates[i];
    if (g.flags & (1u << 4)) {
        if ((g.play_type == 3 || g.play_type == 4) && override_rec) *out = *override_rec;
    }
    // Worked out after the override copy, so event_entry follows the template and play type even
    // when the rest came from override_rec.
    const bool entry_play = g.play_type == 1 || g.play_type == 2 || is_event_play();
    out->event_entry = (entry_play && (t[56] & 1u)) ? 1 : 0;
}

void get_game_rule(GameRuleRecord* out) {
    if (out) *out = battle_setup().rule;
}

// map_template_flags never sets bit 22, so a rule built purely from a template answers false here.
bool game_rule_enemy_variant() { return (battle_setup().rule.flags & kRuleFlagEnemyVariant) != 0; }
