// The main mode-select screen's indicators as plain rules: the bonus badges (which bonus
// of which mode is raised, and the up arrow), the countdown warning's stages and the
// stage rotation of the rule information; and the texts the screen's nodes print.
#pragma once
#include <cstdint>

// The rule bytes the badges read.
struct MsRuleBytes {
    uint8_t b12 = 0, b13 = 0, b14 = 0, b15 = 0, b29 = 0, b31 = 0, b254 = 0;
};
struct MsBadgeInputs {
    MsRuleBytes national, second, coop;
    bool has_second = false;
    uint8_t gen_56 = 0, gen_64 = 0;
    int gen_stage_bonus = 0;        // first byte of the stage bonus row of gen_param byte 0x65
    float tuning_67 = 0.0f;         // the scoring layer's tuning value of kind 67
    uint16_t event_832 = 0xFFFF;    // the event record's value at 832
    int event_stage_bonus = 0;      // stage bonus of the event record's stage
    bool has_event = false;
    int coop_row = 0;               // first byte of the co-operative row of the event's byte 790
    int coop_stage_bonus = 0;
    bool has_coop = false;
    int grade_sum = 0;              // the player's five grade bytes
    int hour = 12;                  // local hour
};
struct MsBadgeMasks {
    uint16_t bonus;  // B
    uint8_t up;      // D
};
MsBadgeMasks ms_badge_masks(const MsBadgeInputs& in);

// Badge kinds 0 national, 1 second, 2 event, 3 co-operative: the sprites of the set bits,
// in bit order; returns the count (at most 16).
int ms_badge_sprites(int kind, uint16_t bonus, uint32_t* out, int cap);

// The countdown warning: stage 0 waits for 10 s, 1..4 show "time_count_01".."_04", 5 has
// been reset and waits for the time to run again. One step returns the composition to play
// now (null: none) and sets *stop when the shown one must stop.
struct MsCountdownWarning {
    int32_t state = 0;
};
const char* ms_countdown_warning_step(MsCountdownWarning& m, float seconds, bool* stop);

// The consumption notice once the free selection time has run out: the free-time notice
// ("cons_sst") while the card play still has free time, its closing part when that reaches
// 0, then the game-point notice ("cons_gp"); a set timer hold closes whichever runs.
struct MsConsumptionNotice {
    int32_t state = 0;  // 0 idle, 1 free time, 2 free time closing, 3 game points, 4 closing, 5 held
};
enum MsConsumptionAction { MS_CONS_NONE, MS_CONS_PLAY_SST, MS_CONS_CLOSE_SST, MS_CONS_PLAY_GP, MS_CONS_CLOSE };
// closed: the closing part now playing has finished.
MsConsumptionAction ms_consumption_step(MsConsumptionNotice& n, bool hold, bool time_out, bool card_play,
                                        float free_time, bool closed);

// Stage rotation: the next entry (0..3) after `entry` whose stage id (stage_ids[k]) is
// below 237, trying at most four times; the entry stays when none is.
int ms_rotation_next(int entry, const uint8_t stage_ids[4]);

// Texts.
const char* ms_balloon_text(int index);  // index clamped to 0..3
// The information pages' rule texts: attack and defence (index clamped to 0..2) and the
// co-operative battle (0..3), with the text printer's colour marks.
const char* ms_attack_rule_text(int index);
const char* ms_coop_rule_text(int index);
void ms_hours_text(uint32_t value, char* out, int cap);      // start | end << 16, h*100+m each
void ms_signed_int_text(int32_t value, char* out, int cap);  // "－5" for -5
// The event information text from the event's 888-byte record (the schedule's fields: times,
// hours, minimum class), its schedule state and the player's class; class_name names a class
// (null or "" when unknown: "-"). The period is in the game's time (UTC + 9 hours).
void ms_event_info_text(const uint8_t* record, uint32_t state, int player_class, const char* (*class_name)(int),
                        char* out, int cap);

// The first-win bonuses shown as available: the daily one while the player's daily count is
// below its limit (1, the tuning block's first-win limit) and gen_param's daily kind (byte
// 0x68) lies in 29..34 with an amount (0x69) above 0; the weekly one likewise (count, bytes
// 0x6a and 0x6b).
struct MsFirstWin {
    bool daily = false, weekly = false;
};
MsFirstWin ms_first_win(int daily_count, int weekly_count, const uint8_t gen_68[4]);
