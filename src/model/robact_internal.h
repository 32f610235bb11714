// Shared between the part-action kinds' files.
#pragma once
#include "model/robact.h"

// The set-up and cool-down effect work of kinds 4 and 13.
struct SetupEffectWork : RobKindWork {
    OsoHandle inst = 0;
    // Node ids inside inst, where 0 stands for a node that was not found. Kind 4 fills a from
    // indexed slot 17 and the others by node name.
    int a = 0, b = 0, c = 0, eff = 0;
    int effect = 0;
    float timer = 0;
};
// The timer goes in by pointer so that its value lasts from one update to the next in the caller's
// work.
void rob_act_setup_effects(int effect, RobPartAction& a, float* timer, int node_a, int node_b, int node_c,
                           OsoHandle inst);
// Gives false unless the handle leads to a part of kind 1 and k is 0 or 1.
bool rob_act_melee_request(RobActHandle h, int k, int value);

void thrust_create(RobPartAction& a);
void thrust_update(RobPartAction& a);
void gun_create(RobPartAction& a);
void gun_destroy(RobPartAction& a);
void gun_update(RobPartAction& a);
void drone_create(RobPartAction& a);
void drone_destroy(RobPartAction& a);
void drone_update(RobPartAction& a);
void fadein_create(RobPartAction& a);
void fadein_update(RobPartAction& a);
void cartridge_create(RobPartAction& a);
void cartridge_update(RobPartAction& a);
void blz_create(RobPartAction& a);
void blz_destroy(RobPartAction& a);
void blz_update(RobPartAction& a);
void effect13_create(RobPartAction& a);
void effect13_update(RobPartAction& a);
void grip_create(RobPartAction& a);
void grip_update(RobPartAction& a);
