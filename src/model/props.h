// The props catalogue: every piece of equipment a robot can carry as a part action (852
// rows compiled into the program: objects, attachment slots, behaviour flags, kind), the
// name lookup the weapon and customise data use, and the single-piece preview of the
// customise and entry screens. Main thread only.
#pragma once
#include <cstdint>

#include "model/scnobj.h"

constexpr int PROPS_ROWS = 852;

enum : uint32_t {
    PROPS_SINGLE_USE = 0x1,
    PROPS_CATCHABLE = 0x2,
    PROPS_CATCH_SHOWS = 0x4,
    PROPS_SETUP_SHOWS = 0x8,
    PROPS_GRIP_FOLLOWS = 0x10,
    PROPS_SHOT_NO_INTERRUPT = 0x20,
    PROPS_AIMED = 0x40,
    PROPS_PULSE = 0x80,
    PROPS_NO_GRIP_FADE = 0x200,
};

struct PropsDef {
    uint32_t flags;
    OsoObjectId objects[6];  // 1: pair 0 member 0, 2: pair 0 member 1, 3/4: pair 1, 5/6: extra
    int32_t type;            // 0 none, 1 equipment, 2 booster, 3 close-combat move
    int32_t kind;            // part-action kind 0..14, -1 none
    uint8_t attach[6];       // pair 0 {enable, slot A, slot B}, pair 1 {enable, slot A, slot B}; 255 none
    const char* name;
};

struct PropsPreview {
    uint8_t pair, centre, count, reserved;
    float pitch, distance, roll;
    float offset[3];
    float yaw;
};

const PropsDef* rob_props_row(int row);  // null outside 0..851
const PropsPreview* rob_props_preview_row(int row);
int rob_props_index(const char* name);  // 0 for null or unknown names
// Object words of a row (the data's scene-object ids); tests and the start-up fill them.
void rob_props_set_objects(int row, const OsoObjectId ids[6]);
// Rows whose six object words are all 0 take their objects from the scene-object
// dictionary: object k under the lower-cased props name followed by "_<k>" (1..6).
int rob_props_resolve_objects();
int rob_props_model_list(int row, int32_t* out, int max);
void rob_props_preview(const char* name, float yaw);
void rob_props_preview_camera(const Vec3& position, float pitch, float distance);
// Preview state, for the screens and tests.
int rob_props_preview_current();
OsoHandle rob_props_preview_instance(int i);
void rob_props_preview_reset();
