// The field's machines and turret items as the camera-control task reads them (imports of
// the renderer): keys are the machines' 32-bit keys as signed words, -1 for none.
#pragma once

int machine_of_own_player();          // the machine this cabinet's player sits in, -1 none
int machine_class_of(int key);        // 0 repair pod, 1 gun pod, 2 vehicle, 3 none; -1 for no key
int machine_type_of(int key);         // 0..10 (the key's type bits)
// A machine's position and rotation; false without such a machine.
bool machine_placement_of(int key, float position[3], float angles[3]);
// The n-th turret item of this cabinet's player: its position and gun direction.
bool item_turret_of_own_player(int n, float position[3], float direction[3]);
