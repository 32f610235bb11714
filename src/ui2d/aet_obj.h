// Playing instances of layout scenes: the play range chosen by markers, the play head,
// the placement of the scene and the per-layer node tree screens use to hide layers,
// replay sub-animations and attach draw callbacks. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet.h"

enum : uint32_t {
    AET_OBJ_SETUP = 0x1, AET_OBJ_AT_END = 0x2, AET_OBJ_FINISHED = 0x4, AET_OBJ_HOLD = 0x8, AET_OBJ_VISIBLE = 0x10,
    AET_OBJ_SELECTED_ONLY = 0x8000, AET_OBJ_LOOP = 0x10000, AET_OBJ_BACKWARDS = 0x20000, AET_OBJ_PAUSED = 0x100000,
    AET_OBJ_SPRITE_FLAG = 0x400000, AET_OBJ_FLIP_H = 0x1000000, AET_OBJ_FLIP_V = 0x2000000,
    AET_OBJ_ANCHOR_CENTRE = 0x4000000, AET_OBJ_ANCHOR_BOTTOM = 0x10000000,
};
enum : uint32_t { AET_NODE_ENABLED = 0x1, AET_NODE_HIDDEN = 0x2, AET_NODE_OWN_TIME = 0x4, AET_NODE_MATTE = 0x40, AET_NODE_SOUND_DONE = 0x80 };

// A node's own play state for replaying a sub-animation.
struct AetPlay {
    uint32_t flags;
    float head, start, end, speed;
    const AetMarker *seg_start, *seg_end, *queued_start, *queued_end;
};

struct AetNode;
using AetNodeDraw = void (*)(AetNode* node, void* user);
struct AetNode {
    uint32_t flags;
    const AetLayer* layer;
    int32_t index;
    float time;
    AetNode* parent;  // transform parent
    AetNode* first_child;
    AetNode* next;
    AetNodeDraw draw_cb;
    AetNodeDraw draw_cb2;
    void* user;
    AetNodeParams params;
    AetPlay* play;
};

struct AetObj {
    uint32_t flags;
    uint32_t layout_id;
    const AetScene* scene;
    const AetComp* root;
    float start, end, rate, rate_factor;
    int32_t width, height;
    float head, speed, priority;
    float pos[3], anchor[3], scale[3], rot[3];
    float opacity;
    uint32_t target;
    const AetLayer* selected;
    const AetMarker *seg_start, *seg_end, *queued_start, *queued_end, *reset_start, *reset_end;
    float flip;
    int32_t callback_count;
    bool failed;  // the last set-up did not resolve its layout: finished, draws nothing
    AetNode* nodes;
    int32_t node_count;
};

struct AetSetup {
    uint32_t flags;
    uint32_t layout_id;
    float pos[3], rot[3], anchor[3], scale[3];
    float speed, opacity;
    const AetLayer* selected;
    const AetMarker *seg_start, *seg_end;
    float priority;
};
void aet_setup_init(AetSetup* s);

AetObj* aet_obj_create();
void aet_obj_free(AetObj* obj);
void aet_obj_clear_nodes(AetObj* obj);
void aet_obj_release(AetObj** slot);
bool aet_obj_ensure(AetObj** slot);

bool aet_obj_setup(const AetSetup* setup, AetObj** slot);
bool aet_obj_setup_id_default(AetObj** slot, uint32_t id);
bool aet_obj_setup_id(AetObj** slot, uint32_t id, float priority);
bool aet_obj_setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority);
bool aet_obj_setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                           const char* end, float priority);

bool aet_obj_set_comp(AetObj** slot, const char* name);
bool aet_obj_set_segment(AetObj** slot, const char* start, const char* end);
bool aet_obj_set_segment_loop(AetObj** slot, const char* start, const char* end, const char* queued_start,
                              const char* queued_end);
bool aet_obj_clear_segment(AetObj** slot);
bool aet_obj_reset_segment(AetObj** slot);
void aet_obj_rewind(AetObj* obj);
bool aet_obj_restart(AetObj** slot);
bool aet_obj_finish(AetObj** slot);
bool aet_obj_set_frame(AetObj** slot, float frame);
bool aet_obj_set_frame_ratio(AetObj** slot, float r);
bool aet_obj_pause(AetObj** slot);
bool aet_obj_resume(AetObj** slot);
bool aet_obj_stop(AetObj** slot);
bool aet_obj_is_active(AetObj* const* slot);
bool aet_obj_is_finished(AetObj* const* slot);
bool aet_obj_set_alpha(AetObj** slot, float a);
bool aet_obj_set_visible(AetObj** slot, bool on);
bool aet_obj_set_pos(AetObj** slot, float x, float y, float z);
void aet_obj_update(AetObj* obj);

AetNode* aet_node_tree_for_comp(AetNode* nodes, int32_t count, const AetLayer* layer);
AetNode* aet_node_tree_find(AetNode* nodes, int32_t count, const char* name);
bool aet_node_set_visible(const AetLayer* layer, bool on, AetObj** slot);
bool aet_node_set_visible_by_name(const char* name, AetObj** slot, bool on);
bool aet_node_pause(AetObj** slot, const char* name);
bool aet_node_resume(AetObj** slot, const char* name);
bool aet_node_set_range(AetObj** slot, const char* name, const char* start, const char* end);
bool aet_node_set_frame(AetObj** slot, const char* name, float frame);
bool aet_node_set_flags(AetObj** slot, const char* name, bool loop);

// A touch region from a "region" layer: a picture layer whose picture has no sources,
// its tracks at time 0 with no parents or placement. Names beginning "t_circle_" give a
// circle. False for any other layer.
struct AetRegion {
    int32_t kind;  // 0 rectangle: x, y, width, height, rotation; 1 circle: centre x, centre y, radius
    float v[5];
};
bool aet_region_from_layer(const AetLayer* layer, AetRegion* out);
