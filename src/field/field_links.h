// What the field equipment calls in subsystems that are not built yet or stand above it:
// effects (17), the target-info list and messages of the HUD (18), scoring (19), the
// camera eye, and an observer of the forms it queues. Every entry may be null: nothing
// happens and the neutral answer is taken. Installed once at start-up; tests install
// fakes (tests/fakes/fake_field_links.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

class AbstractNetForm;



// An entry of the enemies' target list: handle, position, life, whether active, its entry
// type (1 boss, 4 enemy object) and its enemy attribute.
struct FieldEnemyTarget {
    uint32_t handle = 0xFFFFFFFFu;
    Vec3 pos{0, 0, 0};
    float life = 0;
    bool active = false;
    int type = 0;
    int attr = 0;
};

// An item's own blast.
struct FieldBlast {
    uint32_t key;
    int owner;
    int arms_id;
    bool alt;
    Vec3 pos;
    float radius;
    int strength;
    const Vec3* direction;  // null: spherical
    uint32_t attach;        // stuck object, -1 none
    int attach_part;
    Vec3 attach_pos;
};

struct FieldLinks {
    void (*comm_post_message)(int message, int player) = nullptr;
    // Effects: the destruction locator on the model (646 or 51) and the blast.
    void (*death_effect)(uint32_t model, int locator, const Vec3& pos) = nullptr;
    void (*blast)(const FieldBlast& blast) = nullptr;
    // Machines: a boarding of a vehicle, the distance a vehicle gained toward the enemy
    // core (seat 0 drives); the scoring has no entry for them yet.
    void (*count_score_board_vehicle)(int player, uint32_t key) = nullptr;
    void (*count_score_vehicle_advance)(int player, float gain, bool driver) = nullptr;
    // The enemies' target list for the items' target search (null: no enemies).
    int (*enemy_targets)(FieldEnemyTarget* out, int max) = nullptr;
    // An enemy of that list found by a player's sensor, for a time (null: nothing).
    void (*enemy_set_detected)(uint32_t handle, int player, float seconds) = nullptr;
    // Sounds at a position (null: the sound layer) and held sounds.
    void (*play_cue)(int cue, const Vec3& pos) = nullptr;
    // Sees every form the field code queues, with the player id it goes on (tests).
    void (*queued_form)(const AbstractNetForm& form, int player_id) = nullptr;
};

void field_set_links(const FieldLinks& links);
const FieldLinks& field_links();
