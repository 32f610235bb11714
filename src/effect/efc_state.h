// State-switched node effects: a weapon-like part of a scene object (a part action's
// weapon, a boss weapon, a vehicle gun) shows its arms' look on a few attach nodes by a
// small state the owner keeps (0 off, 1..3 charged levels, 4 a special state). The owner
// calls efc_switch_state_effects whenever it refreshes the part: a state change rebinds
// the node effects, every call keeps the lights, hides or kills the effects and sets
// their alpha.
#pragma once
#include <cstdint>

struct EfcStateNode {
    uint8_t node = 0;       // attach node of the model
    uint8_t alternate = 0;  // nonzero: the column variant's alternate emitter
};

struct EfcStateRequest {
    int32_t arms = 1011;
    int32_t state = 0;  // 0..4
    uint8_t hidden = 0;
    uint8_t layer_switch = 0;  // zero: spawn-group word 1, nonzero: 0
    uint8_t kill = 0;
    int8_t light_count = 0;    // lights on list A's first nodes (at most 2)
    uint8_t flag = 0;          // kept in bit 16 of the holder's word
    uint32_t instance = 0;     // scene-object handle
    const EfcStateNode* list_a = nullptr;  // the state 1..3 nodes
    int32_t count_a = 0;
    const EfcStateNode* list_b = nullptr;  // the state 4 nodes
    int32_t count_b = 0;
    float alpha = 1.0f;
};

struct EfcStateHolder {
    uint32_t word = 0x0500;  // byte 0 previous state, byte 1 state, bit 16 the flag
    int32_t arms = 1011;
    uint32_t light[2] = {0, 0};
};

int efc_state_column(int state);  // 0, 0, 1, 2, 0 by state
void efc_switch_state_effects(EfcStateHolder* holder, const EfcStateRequest& req);
