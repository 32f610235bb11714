// The event director: the enemy master's scheduler of the battle's events. It asks the game
// server for the opening phase, the main phase, boss events and appearances of enemies with
// NetForm_EneTerm and repeats each request every two seconds until the echo arrives; it
// never writes the event list itself. Other cabinets run only the re-send countdowns and
// follow the master's pending appearance through the boss status block.
#pragma once
#include <cstdint>

struct EneDirectorState {
    float resend[4] = {0, 0, 0, 0};   // frames: consistency query, opening, main, boss event
    int barrage = 0;
    int pending_kind = 0;             // 0 none, 1..5
    bool announced = false;
    uint32_t due = 0;                 // ms
    int control_point = -1;
    int units = 0, second = 0;
    bool was_master = false;
};
constexpr int ENE_RESEND_QUERY = 0, ENE_RESEND_OPENING = 1, ENE_RESEND_MAIN = 2, ENE_RESEND_BOSS = 3;

void ene_director_reset();
const EneDirectorState& ene_director();
void ene_director_step(bool master);
int ene_appearance_count(int kind);
int ene_object_sort_count(int sort, int level);
int ene_appearance_count2(int kind);
int ene_appearance_weight(int kind);
int ene_get_event_duration(int kind);
bool ene_director_allowed(bool check);
bool ene_appearance_allowed(int kind, int control_point, bool check);
int ene_weighted_pick(const int* weights, int count, int sum);
int ene_choose_appearance_kind();
bool ene_point_near_boss(int control_point, bool allow_behind);
int ene_choose_point();
int ene_choose_phase_point();
// The director's appearance waiting for its due time at a control point (its kind-1
// appearance of that point): its due time on the battle clock. False for any other point.
bool ene_pending_request_at(int control_point, uint32_t* due_ms);
