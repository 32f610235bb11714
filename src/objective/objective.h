// The objectives as the network sees them: the received forms of the plant, control-point,
// conquest and field-object systems go to their owners, and a take-over hands the new game
// server what this cabinet knows of them.
#pragma once

class AbstractNetForm;

// A received form of the objectives' systems; other forms are the server's (dropped).
void objective_on_form(AbstractNetForm& form);
// The take-over's seeding steps, each at its place in the pass: the control points' three
// (the stage situation, the conquest objects, the gauges and point lives), the plants, and
// the field objects (the Aether situation).
void objective_hand_control_points_to_server();
void objective_hand_plants_to_server();
void objective_hand_field_objects_to_server();
// Back to no objectives: the control-point and stage-information tasks close at once and
// the installed stage definitions are forgotten (the next use reads the file again).
void objective_reset();
