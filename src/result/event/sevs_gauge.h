// The event screens' widgets: counting numbers with their looping count sound, the solo EP
// gauge (score, EP total, five best values, the arrow on the banded gauge, flashes), the
// team split and team gauge, the gained-EP and final-place digits, the local player's
// result kind, and the number and icon node callbacks.
#pragma once
#include <cstdint>

#include "result/event/sevs_frame.h"

struct SevsWork;
struct SoundRequest;
struct SprDraw;
struct EventReport;

struct SevsCountSound {
    int32_t sound = 0;
    SoundRequest* handle = nullptr;
    uint8_t playing = 0;
};
// Loops the sound exactly while the playing flag is set.
void sevs_count_sound_step(SevsCountSound* s);
void sevs_count_sound_release(SevsCountSound* s);

struct SevsCounter {
    int32_t value = 0, target = 0, step = 0;
    SevsCountSound sound;
};

// The gauge's play and skip flags: 0x2 the EP count, 0x4 the best-EP flashes.
struct SevsEpGauge {
    AetSlot slots[5] = {};
    SevsCounter* score = nullptr;
    SevsCounter* ep = nullptr;
    uint32_t play = 0, skip = 0;
    int32_t highlight = -1;  // the best-EP row that improved, -1 none
    SevsEventTitle title;
    const uint8_t* entry = nullptr;  // the player's 16-byte event entry shown
};

struct SevsTeamSplit {
    int32_t frames_left = 0, duration = 0;
    int32_t shown_vova = 0, shown_ziv = 0;
    float running_vova = 0, running_ziv = 0;
    int32_t total_vova = 0, total_ziv = 0;
    float share_vova = 0, share_ziv = 0;
    uint8_t even = 0;
    SevsCountSound sound;
};

struct SevsTeamGauge {
    AetSlot slots[12] = {};
    SevsEventTitle title;
    SevsCounter* score = nullptr;
    SevsTeamSplit* split = nullptr;
    uint32_t play = 0, skip = 0, state = 0;
    int32_t your_team = 0;  // 0 VOVA, 1 ZIV
    int32_t side = 0;       // the side whose compositions are shown
    int32_t force = 0;      // the force points shown
};

// The arrow's height 0..1 on the banded gauge for an EP total against the five thresholds
// (the first the highest).
float sevs_ep_gauge_height(uint32_t ep, const uint32_t thresholds[5]);
// The event record's five EP thresholds (the team events' first two are the team totals).
void sevs_event_thresholds(const uint8_t* record, uint32_t out[5]);
const char* sevs_event_name(const uint8_t* record);  // bounded by its field
const char* sevs_event_info(const uint8_t* record);

void sevs_ep_list_set(AetSlot* slot, const uint8_t* entry);
void sevs_ep_gauge_build(SevsCounter* ep, SevsCounter* score, SevsEpGauge* g, SevsWork* w);
void sevs_ep_gauge_update(SevsEpGauge* g);
void sevs_ep_gauge_draw(SevsEpGauge* g);
void sevs_ep_gauge_release(SevsEpGauge* g);

bool sevs_team_split_by_time(SevsTeamSplit* s);
bool sevs_team_split_step(SevsTeamSplit* s, float step);
void sevs_team_gauge_build(SevsTeamSplit* split, SevsCounter* score, SevsTeamGauge* g, SevsWork* w);
void sevs_team_gauge_update(SevsTeamGauge* g);
void sevs_team_gauge_draw(SevsTeamGauge* g);
void sevs_team_gauge_release(SevsTeamGauge* g);

// The scramble rank-point gauge: -100..+100 around the middle of the live rank.
struct SevsScrmGauge {
    int32_t live = 0, start = 0, max_rank = 3, sub = 0;
    uint8_t animating = 0;
    float target_ratio = 0.5f, ratio = 0.5f, step = 1.0f / 120.0f;
    float target_points = 0;
    int32_t delta = 0;
    float shown = 0;
    float span = 200;
    SevsCountSound sound;
};
void sevs_scrm_gauge_begin(SevsScrmGauge* g, int rank, int max_rank, int sub, int32_t delta, float points_before);
void sevs_scrm_gauge_step(SevsScrmGauge* g, bool rank_up, bool rank_down, float step_factor, bool finish_now);
bool sevs_scrm_rank_is_edge(int rank);
bool sevs_tscrm_rank_is_edge(int rank);

void sevs_getep_digits_set(AetSlot* slot, int32_t value);
void sevs_finish_digits_set(AetSlot* slot, const EventReport& result);
// 0 won decisively, 1 won, 2 lost, 3 lost decisively, 4 not rated or void.
int sevs_result_kind(bool result_void);

// Number callbacks (the value is the number, or a pointer to an int32_t where noted).
bool sevs_num_small(SprDraw* s, uintptr_t value_ptr);
bool sevs_num_score4(SprDraw* s, uintptr_t value_ptr);
bool sevs_num_large(SprDraw* s, uintptr_t value);
bool sevs_num_days(SprDraw* s, uintptr_t value);
bool sevs_num_force_digit(SprDraw* s, uintptr_t value);
bool sevs_num_ziv(SprDraw* s, uintptr_t value_ptr);
bool sevs_num_vova(SprDraw* s, uintptr_t value_ptr);
bool sevs_num_large_centred(SprDraw* s, uintptr_t value);
bool sevs_num_large_scaled(SprDraw* s, uintptr_t value);
bool sevs_num_large_scaled2(SprDraw* s, uintptr_t value);
bool sevs_num_signed3(SprDraw* s, uintptr_t value);
bool sevs_num_plus_centred(SprDraw* s, uintptr_t value);
bool sevs_num_ep(SprDraw* s, uintptr_t value);
bool sevs_num_rank_gain(SprDraw* s, uintptr_t value);
bool sevs_num_rank_loss(SprDraw* s, uintptr_t value);
// Sprite and text callbacks.
bool sevs_sprite_node(SprDraw* s, uintptr_t sprite);
bool sevs_sprite_node_glow(SprDraw* s, uintptr_t sprite);
bool sevs_result_icon_node(SprDraw* s, uintptr_t kind);
bool sevs_team_tier_icon(SprDraw* s, uintptr_t tier);
bool sevs_team_outcome_icon(SprDraw* s, uintptr_t outcome);
bool sevs_times_text(SprDraw* s, uintptr_t value);
bool sevs_counter_grade_icon(SprDraw* s, uintptr_t counter);  // counters 29..34 only
bool sevs_prize_grade_icon(SprDraw* s, uintptr_t index);      // 0..2
bool sevs_text_2d(SprDraw* s, uintptr_t value);
bool sevs_time_text(SprDraw* s, uintptr_t minutes_seconds);  // minutes low half, seconds high half
