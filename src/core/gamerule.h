// The game rule and game option records of a battle, the result summary, and how
// they are built from a rule template and the player's choice.
#pragma once
#include <cstdint>

// The rule's battle kinds that play differently (the other kinds are the plain team battle).
// Kinds 5 and 6 are the Aether battles: their field objects, aether scores and gauges.
enum BattleKind : int32_t {
    kBattleKindFrontLine = 2,   // attack and defence along a front line
    kBattleKindCoop = 3,        // the players against a computer-driven enemy side
    kBattleKindSolo = 5,        // every player fights alone
    kBattleKindTeamAether = 6,  // two teams gather aether through the gates
};
constexpr bool is_aether_battle_kind(int kind) { return kind == kBattleKindSolo || kind == kBattleKindTeamAether; }

struct GameRuleRecord {
    uint8_t from_form;
    int32_t time;
    int32_t start_interval;
    uint8_t respawn_intvl;
    int32_t max_player;
    int32_t max_client;
    int32_t max_bot;
    uint8_t stage;
    uint8_t stages[4];
    int32_t map_sel_mode;
    int32_t battle_id;
    int32_t battle_key;
    int32_t battle_kind;
    uint8_t rank_max;
    uint8_t rank_min;
    int32_t flexible_time;
    uint8_t index;
    int32_t num_cli_end_room;
    int32_t num_cli_end_anteroom;
    uint8_t disp_info_dist_ratio;
    uint8_t lockon_dist_ratio;
    uint8_t ratio_c;
    uint8_t ratio_d;
    uint8_t btl_time_start_ratio;
    uint8_t bot_level;
    uint8_t difficulty;
    uint8_t interceptions;  // co-op interception count (byte 79; no template or form field carries it)
    // Neither the templates nor the rule form carry these three yet: the defaults below.
    uint8_t rated_results;  // 1: the results of solo and in-store play count (1)
    int8_t ic_chance;       // the co-operative lottery's IC-category chance, percent (0)
    uint8_t cube_factor;    // the union cube factor, tenths (10)
    // The map's two rule words, carried by no template or form yet (0: off): every player
    // shown to every other, and the control-point word (0: no plant-state banner).
    uint8_t show_every_player;
    uint16_t cp_word;
    // The customise items the rule requires and blocks, as owned-bit sets (all clear: none).
    uint8_t required_items[756];
    uint8_t blocked_items[756];
    uint16_t aetherpoint_qualify;
    uint8_t cp_player_damage_ratio;
    uint16_t cp_conquest_damage;
    int32_t battle_start_time;
    int32_t battle_end_time;
    uint8_t detail[208];
    uint32_t flags;
    uint32_t flags2;
};

// The rule flags (GameRuleRecord::flags) the predicates read; bits 4..14 are the received
// form's bonus flags.
namespace rflag {
constexpr uint32_t MOCK = 1u << 3;  // a mock battle: unrated, no bonuses (always set when built here)
constexpr uint32_t BONUS_BC = 1u << 4, BONUS_BC_STRICT = 1u << 5;
constexpr uint32_t BONUS_CC = 1u << 6, BONUS_CC_STRICT = 1u << 7;
constexpr uint32_t BONUS_DC = 1u << 8, BONUS_DC_STRICT = 1u << 9;
constexpr uint32_t BONUS_UC = 1u << 10, BONUS_UC_STRICT = 1u << 11;
constexpr uint32_t TEAM0 = 1u << 12, TEAM1 = 1u << 13;
constexpr uint32_t BONUS_SB = 1u << 14;
}  // namespace rflag

struct GameOptionRecord {
    int32_t normal_time;
    int32_t anteroom_time;
    uint8_t team;
    int32_t reserved;
    uint8_t stage_repeat;
    uint8_t normal_close_time;
    uint8_t normal_close_vital;
    uint8_t anteroom_close_time;
    uint8_t anteroom_close_vital;
    uint8_t num_cli_diff_end_room;
    uint8_t max_cli_team_diff;
    int32_t chance_bc;
    int32_t chance_dc;
    int32_t chance_cc;
    int32_t chance_uc;
    int32_t chance_second;
    int32_t chance_sb;
    uint8_t damage_time;
    uint16_t repair_limit;
    int32_t select_team_time;
    uint8_t dcl_prob_ratio;
    uint8_t aetherpoint_from_cp;
    uint8_t aetherpoint_from_dead;
    int16_t gate_close_time[3];
    uint16_t gate_bonus;
    uint8_t event_entry;
};

struct GameResultSummary {
    uint8_t winner;  // 255 = none
    uint8_t factor;  // 1..4, else 0
    uint8_t flag0;
    uint8_t valid;
    int32_t battle_id;
    uint8_t flag2;
    uint8_t flag3;
    uint8_t flag1;
    uint8_t spare;
};

// Detail-block offsets (template offset - 56).
constexpr int RULE_DETAIL_COOP_VARIANT = 4;
constexpr int RULE_DETAIL_KIND_VALUE = 0xa0;
constexpr int RULE_DETAIL_BOT_LEVEL = 0xa7;
constexpr int RULE_DETAIL_COOP_EXTRA = 0xc6;
constexpr int RULE_DETAIL_EVENT_BONUS = 0xcb;
// The Aether battles' crystal count, wave count, wave level and coin level (record bytes
// 262..265).
constexpr int RULE_DETAIL_AETHER = 166;
// The Aether battles' point rules (record bytes 258..273, template 218..233): down loss
// percent and cap, hazard drop percent and cap, the four bytes above, the killer's share
// percent and cap, extra drop percent and cap, the rate gain per new victim, the rate decay
// period (tenths of a second), the special killer's share percent and cap. Their 16-bit word
// before them (record 256) is the kind value at 0xa0.
constexpr int RULE_DETAIL_AETHER_RULES = 162;
constexpr int RULE_DETAIL_AETHER_RULES_SIZE = 16;
// The happenings (template 148..190): five slots of eight bytes (kind, weight, shortest and
// longest length, earliest and latest start in 10 s, parameter, reserved), then the fewest
// and the most of them and the chance in percent (signed).
constexpr int RULE_DETAIL_HAPPENING_SLOTS = 92;
constexpr int RULE_DETAIL_HAPPENING_FEWEST = 132;
constexpr int RULE_DETAIL_HAPPENING_MOST = 133;
constexpr int RULE_DETAIL_HAPPENING_CHANCE = 134;
// The enemies' scaling of a co-operative rule: the percentage bytes of enemy levels 0..3 and
// the fifth (parts), then the override pair (a signed byte and a 16-bit word); the
// percentages apply while the pair is equal and not zero.
constexpr int RULE_DETAIL_ENEMY_PERCENT = 176;
constexpr int RULE_DETAIL_ENEMY_OVERRIDE_BYTE = 188;
constexpr int RULE_DETAIL_ENEMY_OVERRIDE_WORD = 189;

// The battle constants read by the records (a 72-byte block patched by tuning kind 7).
int battle_const_start_interval();   // default 50
int battle_const_select_team_time(); // default 20
uint8_t* battle_constants();         // the live 72-byte block
void battle_constants_restore();     // back to the built-in image

// The gate table of the field-object code: the option's close times (remaining seconds),
// 390, 240 and 0 for a battle of 10 minutes, scaled by the battle's length as the field
// objects scale their gate events (a negative length counts as 10 minutes).
void gate_close_times(int16_t out[3], int battle_seconds);
// The clan entry's flags: of the pilot's clan group when the team record has one, else of the
// clan; 0 without a clan (bits 0 and 2: no bots, bit 2 also no battle kind in the entry, 4/5/8
// the co-operative difficulty, 6 and 7 rule flags 18 and 19).
uint32_t clan_entry_flags();

void game_rule_init(GameRuleRecord* rec);
void game_option_init(GameOptionRecord* rec);
void make_game_rule(int index, GameRuleRecord* out, const GameRuleRecord* override_rec);
void make_game_option(int index, GameOptionRecord* out, const GameOptionRecord* override_rec);
void get_game_rule(GameRuleRecord* out);
// Flag bit 22 of the rule: the enemies' variant set (the enemy data's variant rows, the
// boss's variant effects). The current rule's bit.
constexpr uint32_t kRuleFlagEnemyVariant = 1u << 22;
bool game_rule_enemy_variant();
