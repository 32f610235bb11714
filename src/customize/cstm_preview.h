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

// The model, emblem and view layers the preview goes through. Null entries: the robot
// model and emblem modules (what they cannot do yet is skipped); tests install counting
// fakes.
struct CstmPreviewLayer {
    RobModel* (*model_create)() = nullptr;  // with the preview's model settings
    void (*model_destroy)(RobModel* m) = nullptr;
    void (*setup_parts)(RobModel* m, const CustomData& cd) = nullptr;
    void (*pop_parts)(RobModel* m) = nullptr;
    // A weapon model hung on the robot (handle, 0 none).
    uint32_t (*push_weapon)(RobModel* m, int arms_id) = nullptr;
    // The handle's state and set-up motions: in the hand or stowed; weapon view flag.
    void (*pose_weapon)(uint32_t handle, bool in_hand, bool weapon_view) = nullptr;
    // The sortie screen's view chooser: eye, target and paint for a part view 0..4.
    void (*view_for_parts)(RobotView* v, int part_view, const uint16_t* arms_grid, int view_flags) = nullptr;
    // Paint, landing pose and the part-group effects (group 7 all drawn normally).
    void (*dress)(RobModel* m, const RobotView& v, int part_view, int group) = nullptr;
    void (*set_angles)(RobModel* m, float yaw) = nullptr;  // rotation and previous rotation (0, yaw, 0)
    void (*set_emblem_texture)(RobModel* m, uint32_t texture) = nullptr;
    void (*arms_preview_set)(int arms_id, float angle) = nullptr;  // -1: none
    EmblemInst* (*emblem_make)(const EmblemItems& items) = nullptr;
    bool (*emblem_ready)(EmblemInst* e) = nullptr;
    void (*emblem_free)(EmblemInst** e) = nullptr;
    uint32_t (*emblem_texture)(EmblemInst* e) = nullptr;  // 0 none
    void (*set_viewport)(const ViewportOverride& o) = nullptr;  // the sub-view's override
    void (*shadow_mode)(int mode) = nullptr;
};
void cstm_preview_set_layer(const CstmPreviewLayer& layer);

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
// The weapon model shown beside the robot (-1: none), through the layer.
void preview_arms_set(int arms_id, float angle);

// The emblem record of a custom block (its first two layers) and its stored pair n
// (layers 2n and 2n + 1, n 0..7; others give an empty pair).
void cstm_emblem_items(const CustomData& cd, EmblemItems* out);
void cstm_emblem_pair(const CustomData& cd, int n, EmblemItems* out);
