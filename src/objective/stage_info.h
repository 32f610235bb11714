// The stage-information table ("CQOJ"): the 32 objectives of a stage (0..19 control
// points, 20..27 recon facilities, 28..31 others), each with its capture gauge (-1 team 1
// .. +1 team 0) and owner. The game server decides the gauges; every cabinet applies
// NetForm_ConquestObject here. On the server's cabinet the table hands the server the
// stage description and situation every frame. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "objective/capture_gauge.h"
#include "objective/facility.h"

class NetForm_ConquestObject;
class NetForm_StageInfo;
class NetForm_Situation;
class AbstractNetForm;

constexpr int STAGE_INFO_ENTRIES = 32;
constexpr int STAGE_INFO_TID = 80;

struct StageInfoEntry {
    float gauge = 0;
    int32_t owner = -1;
    float presence[2] = {0, 0};
    uint8_t changed = 0;
    float prev_gauge = 0;
    std::vector<int> occupants[2];  // player ids inside, per team, in arrival order
};

struct StageInfoTaskWork {
    StageInfoEntry entries[STAGE_INFO_ENTRIES];
    int32_t player_objective[24];
    int32_t shown_objective = -1, prev_shown_objective = -1;
    CaptureBeep beep;
    CaptureGaugeSlot gauge_slots[CAPTURE_GAUGE_SLOTS];
    uint8_t facilities_built = 0;
    int32_t facility_count = 0;
    ReconFacility facilities[FACILITY_MAX];
};

void stage_info_task_open();
void stage_info_task_close();  // at once, its exit run; nothing without a live task
StageInfoTaskWork* stage_info_work();  // null without a live task
StageInfoEntry* stage_info_entry(int id);

int objective_class(int id);  // 0 point, 1 facility, 2 other, 3 none
bool objective_is_point(int id);
bool objective_is_facility(int id);
int objective_owner(const int* id);
int stage_info_player_objective(int player);
// The objective that holds a position: the first control point, else the first recon
// facility (strictly inside its sphere), else -1.
int objective_at_position(const StageInfoTaskWork& w, const Vec3& pos);
void stage_info_init_entry(int owner, const int* id);
// The players' objectives and the occupant lists, from where the control points found
// each player (run at the end of the control points' update, so nothing lags a frame).
void stage_info_update_players();
// The capture beep's step of the update (this cabinet's player's objective).
void stage_info_capture_step(StageInfoTaskWork& w);

// Gauge byte of the forms: 0 = -1, 100 = 0, 200 and above = +1; a gauge strictly between
// never encodes to an end or to 100.
uint8_t gauge_to_byte(float gauge);
float gauge_from_byte(uint8_t byte);

// Receipt of NetForm_ConquestObject; false for another kind or an id outside 0..31.
bool stage_info_on_conquest_form(AbstractNetForm& form);
// Server cabinet, every frame (the hand-over does nothing unless this cabinet's game
// server is in its battle state).
void stage_info_send_situation();
void stage_info_send_conquest();
bool stage_info_fill_form(AbstractNetForm& form);
bool stage_info_fill_situation(NetForm_Situation& form);
