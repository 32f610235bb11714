// Inside the weapons module: the arms task's work block and the helpers its files share.
#pragma once
#include <list>

#include "arms/arms.h"

struct ArmsAimBlock {
    float lock_pos[2] = {};
    float sight_point[2] = {0.0f, 100.0f};
    uint8_t not_ready = 0, roof_above = 0;
    float sight_pos[3] = {};
    uint32_t sight_handle = OBJ_HANDLE_NONE;
    int32_t sight_part = 0;
    uint8_t sight_see_through = 0;
    Vec3 point{}, normal{0, 1, 0};
    float scale = 1.0f;
    void* held_sounds[2] = {};
    uint32_t guidance = 0;
};

struct ArmsTaskWork {
    std::list<ArmsUnit>* units = nullptr;
    ArmsUnit* aux_unit = nullptr;
    ArmsUnit* hud_unit = nullptr;
    ArmsUnit* hud_unit2 = nullptr;
    void* disp = nullptr;
    uint32_t hud_bits = 0;
    int32_t arms_word = 1011;
    uint8_t flag_bytes[4] = {};
    Vec3 point{};
    uint32_t hud_flags = 0;
    float guide_floats[2] = {};
    int32_t guide_words[4] = {};
    float guide_float = 0;
    ArmsAimBlock aim;
    ArmsSlot remote_slots[ARMS_REMOTE_ROWS][ARMS_REMOTE_COLS];
    int walking = 0;  // the update is walking the unit list
};

ArmsUnit* arms_unit_alloc();
void arms_unit_collect();
std::list<ArmsUnit>* arms_unit_list();
void arms_unit_release_sounds(ArmsUnit& u);
// The frame update without the shortcut for a unit at rest (`arms_unit_update` takes it):
// every step run, for checking that the shortcut leaves a unit as the steps would.
void arms_unit_update_every_step(ArmsUnit& u);
// A settled unit's update is left out (arms_update.cpp): every arms call that may write a
// unit wakes it first, so the next update runs whole.
inline void arms_unit_wake(ArmsUnit& u) { u.settled = 0; }
inline void arms_unit_wake(ArmsUnit* u) {
    if (u) u->settled = 0;
}
inline void arms_unit_wake(ArmsUnit* const* h) {
    if (h && *h) (*h)->settled = 0;
}
// Tests: with the check on, a settled unit is updated all the same and counted as a fault
// when that update changes any byte of it or leaves the rest path.
struct ArmsRestCheck {
    int checked = 0;  // settled units' updates run and compared
    int faults = 0;   // of them, the ones that changed the unit
};
void arms_set_rest_check(bool on);
// Around the task's walk of every unit: the frame's inputs to the settled test taken once.
void arms_units_walk_begin();
void arms_units_walk_end();
ArmsRestCheck arms_rest_check_result();
void* arms_task_aim_block_address();  // null without the task

// Frame step (frames of game time this update) and whole frames of this update.
float arms_dt();
int arms_ticks();
constexpr float kFrameRate = 60.0f;

// Owners.
bool arms_owner_here(int owner);       // simulated on this cabinet
bool arms_owner_is_pilot(int owner);   // this cabinet's own pilot (-2 or the own index)
bool arms_owner_is_player(int owner);  // a record index 0..23
bool arms_owner_is_master(int owner);  // -4..-6
// Whether the current rule lets shots hurt team mates.
bool arms_friendly_fire();
// A field object (plant) by its handle: life ratio (0 without a maximum), state class
// (bits 12..19 of its key) and the registry's flag word; false when it is not there.
bool arms_field_object_state(uint32_t handle, float& life_ratio, int& status, uint32_t& flag_word);
const ArmsRecord& arms_slot_record(const ArmsSlot& s);
int arms_slot_group(const ArmsSlot& s);
float arms_slot_spread(const ArmsSlot& s);  // its record's spread
