// The node callbacks of the mode-select screens (main, event, co-operative and exercise
// pages) and the countdown warning they share. A callback gets the node's sprite draw
// record and one user value, draws, and answers true. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct SprDraw;
struct AetNodeParams;
struct MsCountdownWarning;

// Pointer-valued users.
struct MsEventTitle {
    uint8_t use_sprite = 0;
    uint32_t sprite = 0;
    const char* text = nullptr;
};
struct MsOptInt {
    uint8_t set = 0;
    int32_t value = 0;
};
struct MsDayDate {
    uint8_t set = 0;
    uint16_t day = 0;     // days since 1 January 2016
    uint8_t suffix = 0;   // 0 "1st", 1 "2nd", 2 and above "3rd"
};

// A stage value: rule index in the low half (bit 15 set: none), rotation entry (0..3) in
// the high half.
constexpr uint32_t ms_stage_value(int rule, int entry) { return uint32_t(rule & 0xFFFF) | uint32_t(entry & 0xFFFF) << 16; }
// The stage id of a stage value, -1 for none (no rule, a rule outside 0..15, an id of 237
// or more).
int ms_stage_of(uint32_t value);

bool aet_cb_seconds(SprDraw* s, uintptr_t frames);
bool aet_cb_balloon_text(SprDraw* s, uintptr_t index);
bool aet_cb_coded_text(SprDraw* s, uintptr_t text);
bool aet_cb_digit(SprDraw* s, uintptr_t digit);
bool aet_cb_rotation_icon(SprDraw* s, uintptr_t flag);
bool aet_cb_clan_rotation_icon(SprDraw* s, uintptr_t flag);
bool aet_cb_no_request_icon(SprDraw* s, uintptr_t flag);
bool aet_cb_no_orders_icon(SprDraw* s, uintptr_t flag);
bool aet_cb_rule_kind_icon(SprDraw* s, uintptr_t rule);
bool aet_cb_event_title(SprDraw* s, uintptr_t title);  // const MsEventTitle*
bool aet_cb_attack_rule_text(SprDraw* s, uintptr_t index);
bool aet_cb_coop_rule_text(SprDraw* s, uintptr_t index);
bool aet_cb_stage_name(SprDraw* s, uintptr_t stage_value);
bool aet_cb_stage_name_full(SprDraw* s, uintptr_t stage_value);
bool aet_cb_stage_sub_icons(SprDraw* s, uintptr_t stage_value);
bool aet_cb_stage_sub_icons_left(SprDraw* s, uintptr_t stage_value);
bool aet_cb_event_info_text(SprDraw* s, uintptr_t event_id);
bool aet_cb_difficulty(SprDraw* s, uintptr_t band);
bool aet_cb_level_sprite(SprDraw* s, uintptr_t level);
bool aet_cb_cpu_strength(SprDraw* s, uintptr_t strength);
bool aet_cb_badges_zen1(SprDraw* s, uintptr_t mask);
bool aet_cb_badges_zen2(SprDraw* s, uintptr_t mask);
bool aet_cb_badges_event(SprDraw* s, uintptr_t mask);
bool aet_cb_badges_coop(SprDraw* s, uintptr_t mask);
bool aet_cb_hours_text(SprDraw* s, uintptr_t hours);
bool aet_cb_rush_window_names(SprDraw* s, uintptr_t event_id);
bool aet_cb_rush_window_hours(SprDraw* s, uintptr_t event_id);
bool aet_cb_loadout_icon(SprDraw* s, uintptr_t type);
bool aet_cb_friend_loadout_icon(SprDraw* s, uintptr_t value);
bool aet_cb_friend_class_icon(SprDraw* s, uintptr_t cls);
bool aet_cb_rank_icon(SprDraw* s, uintptr_t value);
bool aet_cb_signed_int(SprDraw* s, uintptr_t value);
bool aet_cb_opt_int(SprDraw* s, uintptr_t value);   // const MsOptInt*
bool aet_cb_day_date(SprDraw* s, uintptr_t value);  // const MsDayDate*
bool aet_cb_condition_icon(SprDraw* s, uintptr_t value);
bool aet_cb_friend_condition_icon(SprDraw* s, uintptr_t value);
bool aet_cb_friend_info_icon(SprDraw* s, uintptr_t index);
bool aet_cb_ribbons(SprDraw* s, uintptr_t counts);  // const uint16_t[3]
bool aet_cb_part_name(SprDraw* s, uintptr_t item);
bool aet_cb_weapon_name(SprDraw* s, uintptr_t value);
// Draws nothing (nodes that must stay empty).
bool aet_cb_nothing(SprDraw* s, uintptr_t);

// The rush windows' lines of an event (category 5 only): names "1st\n".. and hours
// "%02d:%02d〜%02d:%02d\n" of the windows whose start is set; empty otherwise.
void ms_rush_window_lines(uint16_t event_id, bool hours, char* out, int cap);

// The countdown warning object: one step of the warning's stages at `seconds` left; the
// composition it calls for plays in `slot` (layout 0x120001, loop queued) and a stop
// releases it.
void countdown_warning_step(AetSlot& slot, MsCountdownWarning& m, float seconds);
