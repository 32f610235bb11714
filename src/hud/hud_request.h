// The battle HUD's request interface: small operations through which the rest of the game
// raises HUD alerts, reads the clock, the gauges and the winner, places map markers, tests
// screen points against the HUD, hands over received event forms, and, in co-operative
// battles, one dispatcher that turns enemy-side events into HUD state and announcements.
// The request words live in HudRequestWork beside BattleHudWork. Main thread only.
#pragma once
#include <cstdint>

class AbstractNetForm;
struct BattleHudWork;

struct HudTargetPosition {
    uint8_t present;
    uint32_t enable;   // bit 2: the target display is on
    uint8_t pos[8];
    int32_t value;
};

struct HudRequestWork {
    uint32_t alert_a, alert_b;
    HudTargetPosition target;
    int32_t captured[2];          // captured-point counters per team
    uint8_t event_chars[2];       // the characters after '*' and '+' of received event forms
    // Co-operative block.
    uint32_t coop_flags, coop_flags2;
    int32_t coop_hold_frames;     // frames counted while coop_flags bit 27 is set
    float guard_last_age;         // seconds: the age of the flag-4 guard entry handled last
    int32_t coop_state;
    int32_t coop_timer_2_kind;
    int32_t coop_order_count;
    // Frames; each says its message when it runs out (the announcements count them down).
    int32_t coop_timer_1, coop_timer_2, coop_timer_3, coop_timer_4, coop_timer_5, coop_timer_6;
    int32_t order_key;
    int32_t coop_first_calls;     // kind-0 calls seen (0..2)
    uint8_t once[2];              // kind-11 once flags
    uint8_t base_once;            // kind-5 once flag
    int32_t boss_gauge_entries;   // kind-24 gauge entries added
    // One-frame notices by number (the field objects' 8..13), cleared after the HUD's update.
    uint32_t notice_bits;
    // The Aether this cabinet's own player picked up: the last coin's value and the sum.
    int32_t aether_pickup_last, aether_pickup_total;
};
HudRequestWork& hud_request_work();
void hud_request_reset();


int hud_get_winner_team();
float hud_get_team_gauge(int team);
int hud_get_team_points(int team);
bool hud_raise_alert(int kind);
int hud_get_target_position(uint8_t pos[8], int32_t* value);
bool hud_point_on_map(const float* point);
float hud_get_time_ratio();
float hud_get_remaining_seconds();
bool hud_time_left_exceeds(int frames);
void hud_forward_target_menu_request(int kind, int target, float x, float y);
bool hud_touch_point_in_view(float x, float y);
void hud_notify_point_captured(int team);
bool hud_on_event_form(const AbstractNetForm& form);
float hud_get_stick_factor();
bool hud_coop_side_matches();
bool hud_coop_event(int kind, int argument);
bool hud_coop_note_base_event();
bool hud_coop_order_flag();
// A field happening's notice, (kind << 16) | phase (kinds 1..5, phases 0..3): this cabinet's
// pilot is shown message 157 + 4 x (kind - 1) + phase, and phase 1 (the start) also sets the
// information panel's happening display to kind - 1. Nothing once the battle is over (HUD
// state bit 8) or for a code outside the table; false then.
bool hud_happening_notice(int32_t code);
bool hud_is_team_battle();
// One-frame notices: raised by number (0..31), tested by number until the HUD's update ends.
void hud_raise_notice(int n);
bool hud_notice_bit(int n);
// A coin's value credited to a collector: kept for this cabinet's own player only.
void hud_aether_pickup(int player, int value);
// 64 for side 0 of the stage's enemy set (or unknown), 77 for side 1.
int hud_stage_side_code();
