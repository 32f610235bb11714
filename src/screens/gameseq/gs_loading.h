// The loading screen's rules: the operator's battle line, the choice of a tip, the printed
// name of a voice id and the ranking panels' numbers. The screen task itself ("GSLD") is
// not built yet. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int GSLD_OPERATORS = 23;
constexpr int GSLD_TIPS = 36;

// An operator index as the screen takes it (outside 0..22: 0).
int gsld_operator_index(int index);

// The voice-table slot of the battle line.
struct GsldBattle {
    bool coop = false;
    bool rule_kind_5_or_6 = false;
    bool rule_kind_2 = false;
    bool solo = false;      // solo play or play type 3
    int play_type = 0;
    bool flow_flag_80 = false;
};
int gsld_battle_slot(const GsldBattle& b);

// Tip flags of a row (0..35) and the include/exclude masks of the coming battle.
uint32_t gsld_tip_flags(int row);
struct GsldTipContext {
    bool usable_record = false;  // the card holds a usable record
    int class_byte = 0;
    bool stage_pending = false;  // a stage is pending (not 255) and the battle is not co-operative
    bool stage_bunkers = false, stage_vehicles = false;
    bool gp_purchase = false;    // operator-setting flags 3 and 4 both set
};
void gsld_tip_masks(const GsldTipContext& c, uint32_t& include, uint32_t& exclude);
bool gsld_tip_eligible(int row, uint32_t include, uint32_t exclude);
// The eligible row at which the count of eligible rows, walking from row 0 cyclically,
// passes r (0..35); row 0 when none is found within 3600 steps.
int gsld_pick_tip(int r, uint32_t include, uint32_t exclude);

// "%C%03d%C%03d" of a packed voice id (letter, number, letter, number from the top byte).
void gsld_voice_name(uint32_t id, char (&out)[16]);

// The ranking panels: the reason shown for a rank below 1 (0..5), the rank as printed
// (0..50), and the arrow (1 up, 0 same, -1 down).
int gsld_rank_reason(int rank);
int gsld_rank_shown(int rank);
int gsld_rank_arrow(int rank, int previous);
