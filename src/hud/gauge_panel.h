// The gauge panel at the top of the battle HUD: the two team gauges with their damage
// trail and under bar, the remaining time and its warnings, and the battle-kind extras
// (control-point plants, the point battle's tug gauge, the free-for-all NP gauge, rank
// change, momentum and kill-rate window, the co-op boss and start marks). One heap object
// kept in BattleHudWork::gauge_panel. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct BattleHudWork;
struct SprDraw;

constexpr uint32_t GAUGE_LAYOUT_TEAM = 0x20019, GAUGE_LAYOUT_POINTS = 0x20057, GAUGE_LAYOUT_COOP = 0x2005F,
                   GAUGE_LAYOUT_FFA = 0x20070, GAUGE_LAYOUT_KIND6 = 0x2007F;
constexpr int GAUGE_SLOTS = 31;
// Slots by number: the clock's box, the co-op start mark and the time warning.
constexpr int GAUGE_SLOT_TXT = 18, GAUGE_SLOT_TXT2 = 19, GAUGE_SLOT_TIME_WARN = 20;

struct GaugePanel {
    AetSlot slots[GAUGE_SLOTS];
    AetSlot plant_slots[2][10];
    int32_t slot_state[GAUGE_SLOTS];
    int32_t slot_value[GAUGE_SLOTS];
    int32_t plant_state[2][10];
    int32_t plant_value[2][10];
    int32_t time_frames;
    int32_t layout_id;
    float target[2], prev_target[2];
    float shown[2], white[2], under[2];
    float rise_rate[2];
    int32_t white_hold[2], under_hold[2], rise_window[2];
    float np, prev_np, np_white, np_under;
    int32_t np_white_hold, np_under_hold;
    int32_t kill_rate, prev_kill_rate;
    int32_t shake[2];
    int32_t text_shake;
    int32_t rate_count;
    int32_t resume_points[2];
    // Ours: the kind the panel was built for, the NP count, place and rate shown.
    int32_t kind;
    bool coop;
    int32_t own;
    int32_t np_count, np_max, place;
    int32_t rate_shown, rate_from;
    float white_alpha[2];
};

void gauge_panel_init(void** panel, const BattleHudWork* w);
void gauge_panel_update(int32_t time_frames, void** panel, bool time_changed, bool warning, bool repair);
void gauge_panel_draw(void* panel);
void gauge_panel_release(void** panel);

// The bars' frames over a composition running from start to end.
float gauge_bar_frame(float value, float start, float end);        // start + (1 - v)(end - start)
float gauge_under_frame(float value, float start, float end);      // (1 - v) x 100
float gauge_np_frame(float value, float start, float end);         // start + v(end - start)
// Warning classes: team bars (1 at or below 0.25, 2 below 0.5), time (1 below 10 s, 2 below
// 30 s, 3 below 60 s), plant damage by the count difference.
int gauge_warning_class(float shown);
int gauge_time_class(int32_t frames);
int gauge_plant_class(int difference);
// The shake offsets: team counter 1..8, text counter 1..9 (0 otherwise).
float gauge_team_shake(int counter);
float gauge_text_shake(int counter);

// Node callbacks.
bool hud_draw_time(SprDraw* sprite, uintptr_t user);
bool hud_draw_difficulty(SprDraw* sprite, uintptr_t user);
bool hud_draw_np_large(SprDraw* sprite, uintptr_t user);
bool hud_draw_np_full(SprDraw* sprite, uintptr_t user);
bool hud_draw_np_small(SprDraw* sprite, uintptr_t user);
bool hud_draw_np_rank(SprDraw* sprite, uintptr_t user);
bool hud_draw_rank_suffix(SprDraw* sprite, uintptr_t user);
bool hud_draw_kill_rate(SprDraw* sprite, uintptr_t user);
bool hud_draw_win_count(SprDraw* sprite, uintptr_t user);
bool hud_draw_np_max(SprDraw* sprite, uintptr_t user);
bool hud_draw_np(SprDraw* sprite, uintptr_t user);
bool hud_draw_team_points(SprDraw* sprite, uintptr_t user);
bool hud_draw_plant_icon(SprDraw* sprite, uintptr_t user);
// The ordinal suffix sprite of a 0-based place.
uint32_t gauge_rank_suffix_sprite(int place);
