// The sub-monitor's turning robot preview: the robot being customised, rebuilt in the
// background whenever the main side reports a change (the shown robot keeps its models
// until the new set is complete), with the emblem on it, the weapon under discussion in
// its hand, the camera slot 4 aimed at the part looked at, and turned by dragging across
// the left of the panel (slowly by itself when nobody touches it). Main thread only.
#pragma once
#include <cstdint>

struct CustomData;
struct CustomizeSubImpl;
struct EmblemInst;
struct EmblemItems;
struct RobModel;
struct ViewportOverride;

// What the camera looks at and how the model is shown.
struct RobotView {
    int32_t paint = 0;        // paint colour set 0..20
    int32_t weapon_slot = 0;  // slot 0..3 of the weapon held in the hand
    float eye[3] = {0, 1.1f, -4.6f};
    float target[3] = {0, 1.0f, 0};
    uint32_t weapon_parts[4] = {};  // part-action handles of the hung weapons, 0 none
};

constexpr int CSTM_ARMS_NONE = 1011;

// Set-up within the screen's start: model, view, camera slot 4 and emblem.
void preview_init(CustomizeSubImpl* sub);
// Per frame: reload triggers, what to show, the rebuild; then the turning.
void preview_update(CustomizeSubImpl* sub);
void preview_turn(CustomizeSubImpl* sub);
// Hangs the four weapons of the current class; the one in slot `slot` goes in the hand.
void preview_weapons(CustomizeSubImpl* sub, const uint16_t arms_grid[16], int slot, bool weapon_view);
void preview_camera_init(CustomizeSubImpl* sub);
// Places the viewport and the camera: part view, arms id shown (1011 none), chip shown
// (-1 none), weapon on the right.
void preview_camera_place(int part_view, CustomizeSubImpl* sub, int arms_id, int chip, bool right);
void preview_camera_restore(CustomizeSubImpl* sub);
// The screen's exit: weapon parts popped, loaders and emblem released, camera restored,
// model destroyed.
void preview_exit(CustomizeSubImpl* sub);
// The weapon models of arms `arms_id` shown beside the robot in the props preview, turned by
// `angle` (radians); -1 or 1011 removes them.
void preview_arms_set(int arms_id, float angle);

// The emblem record of a custom block (its first two layers) and its stored pair n
// (layers 2n and 2n + 1, n 0..7; others give an empty pair).
void cstm_emblem_items(const CustomData& cd, EmblemItems* out);
void cstm_emblem_pair(const CustomData& cd, int n, EmblemItems* out);
