// The pilot's robot standing in a menu's 3D view: which of the type's weapons it holds,
// in which stance, and where the camera looks from (one rule for every menu preview), and
// the pose rule of the preview robot. Main thread only.
#pragma once
#include <cstdint>

struct RobModel;
struct ArmsUnit;

struct RobotPreviewView {
    int32_t stance;      // 0..17, for rob_model_set_pose of the preview robot
    int32_t shown_slot;  // 0 main, 1 sub, 2 extra, 3 special
    float eye[3];
    float target[3];
};

enum : uint32_t {
    PREVIEW_NO_EXTRA = 0x1,   // the extra weapon may not be shown
    PREVIEW_FRAME_NEAR = 0x6, // type 4: both bits give the near framing
};

// The view for robot type 0..3 (other values clamped) or the special framing 4, from the
// pilot's 16 arms item ids (4 per type). False without an arms table: the view then holds
// the defaults.
bool menu_robot_preview_setup(RobotPreviewView* out, int type, const uint16_t* arms_ids, uint32_t flags);
// Part action 2 takes pose 4 for a kind-3 model shown as type 2, else pose 0.
void menu_robot_preview_pose(RobModel* m, int type);

// The arms index of an item id: the customise item table's arms item (-1 for no item, at
// most 1010). An arms index's kind code is the arms table's family.
int robot_preview_arms_of(uint32_t item);

// The preview camera of the card-information sub screen (80° wide) and of the sortie screen
// (75° wide, its own 614 x 360 view): camera slot 4 takes the two view angles, then the look
// (eye and target when a view is given). The model view is where the render state's sub-view
// pass draws, the 3D view where its main pass draws (the frame swap hands both to the render
// thread); restore puts the saved camera size back.
// The render state's preview mode with its colour value (off: both cleared).
void menu_preview_mode(bool on, float colour);

constexpr int PREVIEW_CAMERA = 4;
// The menus' framings (eye and target of a view) are given for a robot 1.35 units tall;
// ours stands kDemoRobotHeight metres, so the look scales both about the robot's feet by
// the metres a unit: the whole robot stays in the view, at its battle size.
float menu_preview_look_scale();
// The current camera looks from `eye` at `target` of a menu framing (scaled as above).
void menu_preview_set_look(const float eye[3], const float target[3]);
struct PreviewCameraSave {
    float width = 0, height = 0;
};
void entry_preview_camera(const RobotPreviewView* view, float aspect, PreviewCameraSave* save);
void entry_preview_look(const RobotPreviewView* view);
void entry_preview_restore(const PreviewCameraSave& save);
void sortie_viewport_set(PreviewCameraSave* save);
void sortie_preview_camera(const RobotPreviewView* view, float aspect);
void sortie_preview_look(const RobotPreviewView* view);
void sortie_viewport_restore(const PreviewCameraSave& save);

// The preview robot's weapon parts. Every weapon part the robot holds is removed (the
// card-information member removes the weapon group, the sortie member pops the parts it
// pushed), then each of the type's four weapons whose item is valid and whose arms record
// names a part model is pushed and stowed, and the shown slot's part (clamped 0..3) is held.
// parts[k] gets each slot's part action (0 none); a weapon's part model is the props row of
// its arms record's first block name.
// The level a weapon's part shows from an arms unit: the first slot holding that arms gives
// 1 for charge level 2, 2 for charge level 3, else 0; -1 when no slot holds it (or no unit).
int preview_arms_level_in_unit(const ArmsUnit* unit, int arms);
void entry_preview_set_arms(RobModel* m, const uint16_t* arms_ids, int type, int shown_slot, uint32_t parts[4]);
void sortie_preview_set_arms(RobModel* m, const uint16_t* arms_ids, int type, int shown_slot, uint32_t parts[4]);
// The levels of the chosen type's kind-94 weapons from this cabinet's player's arms unit.
void sortie_preview_set_level(const uint16_t* arms_ids, int type, const uint32_t parts[4]);
