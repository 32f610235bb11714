// Playing instances of layout scenes: the play range chosen by markers, the play head,
// the placement of the scene and the per-layer node tree screens use to hide layers,
// replay sub-animations and attach draw callbacks. Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet.h"
#include "render/spr_queue.h"

enum : uint32_t {
    AET_OBJ_SETUP = 0x1, AET_OBJ_AT_END = 0x2, AET_OBJ_FINISHED = 0x4, AET_OBJ_HOLD = 0x8, AET_OBJ_VISIBLE = 0x10,
    AET_OBJ_SELECTED_ONLY = 0x8000, AET_OBJ_LOOP = 0x10000, AET_OBJ_BACKWARDS = 0x20000, AET_OBJ_PAUSED = 0x100000,
    AET_OBJ_SPRITE_FLAG = 0x400000, AET_OBJ_FLIP_H = 0x1000000, AET_OBJ_FLIP_V = 0x2000000,
    AET_OBJ_ANCHOR_CENTRE = 0x4000000, AET_OBJ_ANCHOR_BOTTOM = 0x10000000,
};
enum : uint32_t { AET_NODE_ENABLED = 0x1, AET_NODE_HIDDEN = 0x2, AET_NODE_OWN_TIME = 0x4, AET_NODE_MATTE = 0x40, AET_NODE_SOUND_DONE = 0x80,
                  // the node or one below it holds a callback or starts a matte (kept by the draw)
                  AET_NODE_PLACED = 0x100 };

// A node's own play state for replaying a sub-animation.
struct AetPlay {
    uint32_t flags;
    float head, start, end, speed;
    const AetMarker *seg_start, *seg_end, *queued_start, *queued_end;
};

struct AetNode;
// Node callbacks replace a picture layer's sprite with whatever they draw; false queues a
// colourless copy (kept only when it goes to a mask target).
using AetNodeDraw = bool (*)(SprDraw* sprite, uintptr_t user);
struct AetNodeCall {
    SprDraw* sprite;
    uintptr_t user;
    AetNode* node;
};
using AetNodeDraw2 = bool (*)(AetNodeCall* call);
struct AetNode {
    uint32_t flags;
    const AetLayer* layer;
    int32_t index;
    float time;
    AetNode* parent;  // transform parent
    AetNode* first_child;
    AetNode* next;
    AetNodeDraw draw_cb;
    AetNodeDraw2 draw_cb2;
    uintptr_t user;
    AetNodeParams params;
    AetPlay* play;
};

// The track-matte working state of one draw.
struct AetMatte {
    float opacity;     // the pending sprite's
    SprDraw pending;   // the matted layer's sprite, waiting for its matte
    int32_t state;     // 0 none, 1 capturing the matted layer, 2 matted layer done, 3 drawing the matte
    int32_t kind, matte_kind;  // layer kinds; 3 also for a layer with a first-form callback
    bool submitted;    // the pending sprite was queued
    bool masked;       // a node flagged 0x40 asked for the plain mask program
    int32_t count1, count2;  // pictures drawn into mask target 1, into target 2
    bool has_pending;
    int32_t blend;     // the pending blend
    bool is3d;
    int32_t mode;      // compositing: 1 additive, 2 plain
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
    AetMatte matte;
    AetNode* nodes;
    int32_t node_count;
    // The node of `selected` as last found (valid while selected_found is selected; the node
    // builds clear it): a draw of a selected object would search every node each frame.
    const AetLayer* selected_found;
    AetNode* selected_node;
    int32_t play_count;  // nodes with a play record of their own (the update visits them only then)
    int32_t callback_nodes;  // nodes holding a draw callback now
    int32_t sound_nodes;     // nodes of sound layers (a draw without a display walks only for them)
    bool placed_marked;      // the nodes' AET_NODE_PLACED marks are current (callbacks or nodes changed since: not)
    // Cue ids of the sound layers entered during the last draw.
    uint32_t* sounds;
    int32_t sound_count, sound_cap;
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
void aet_obj_free(AetObj* obj);  // the object with its nodes; release also empties the slot
void aet_obj_clear_nodes(AetObj* obj);
void aet_obj_release(AetObj** slot);
bool aet_obj_ensure(AetObj** slot);

bool aet_obj_setup(const AetSetup* setup, AetObj** slot);
bool aet_obj_setup_id_default(AetObj** slot, uint32_t id);
bool aet_obj_setup_id(AetObj** slot, uint32_t id, float priority);
bool aet_obj_setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority);
bool aet_obj_setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                           const char* end, float priority);
bool aet_obj_setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                                const char* end, const char* queued_start, const char* queued_end, float priority);

// Arrays of objects that are set up and drawn together.
enum : uint32_t { AET_SLOT_DRAW = 0x1 };
struct AetSlot {
    AetObj* obj;
    float r0, r1, r2;
    uint32_t flags;  // AET_SLOT_DRAW: drawn by the array draws; set-up writes 3
    float r3;
};
int aet_obj_create_array(AetSlot* slots, int n);
int aet_obj_free_array(AetSlot* slots, int n);
int aet_obj_free_ptrs(AetObj** ptrs, int n);

// A row of a set-up table; a layout id of -1 ends the table.
enum : uint32_t {
    AET_ROW_LOOP = 0x2, AET_ROW_PRIO_3 = 0x4, AET_ROW_PRIO_10 = 0x8, AET_ROW_PRIO_11 = 0x10, AET_ROW_PRIO_12 = 0x20,
    AET_ROW_HIDE = 0x200, AET_ROW_PAUSE = 0x400, AET_ROW_CREATE_ONLY = 0x1000, AET_ROW_PRIO_DOWN = 0x2000,
    AET_ROW_PRIO_UP = 0x4000, AET_ROW_RELEASE = 0x8000, AET_ROW_SKIP = 0x10000, AET_ROW_SELECTED_ONLY = 0x20000,
};
struct AetSetupRow {
    uint32_t layout_id;
    const char* comp;
    // segment start, end, queued start, queued end, reset start, reset end
    const char* markers[6];
    uint32_t flags;
};
int aet_obj_setup_table(const AetSetupRow* table, AetSlot* slots, int n, float priority);

// An object's placement and play state as one record (flags without the low twelve bits).
struct AetParam {
    AetObj* obj;
    uint32_t flags;
    uint32_t layout_id;
    float pos[3], rot[3], anchor[3], scale[3];
    float speed, opacity;
    const AetLayer* selected;
    const AetMarker *seg_start, *seg_end;
    float priority, head, start, end, rate;
};
bool aet_obj_get_params(AetParam* out, AetObj** slot);
bool aet_obj_set_params(const AetParam* in, AetObj** slot);

bool aet_obj_set_comp(AetObj** slot, const char* name);
bool aet_obj_set_segment(AetObj** slot, const char* start, const char* end);
bool aet_obj_set_segment_loop(AetObj** slot, const char* start, const char* end, const char* queued_start,
                              const char* queued_end);
bool aet_obj_set_segment_loop2(AetObj** slot, const char* start, const char* end, const char* queued_start,
                               const char* queued_end, const char* reset_start, const char* reset_end);
// Plays from marker `start` (null: the beginning) to `end` (null: the end) once: the loop is
// dropped, so the object finishes there.
bool aet_obj_play_out(AetObj** slot, const char* start, const char* end = nullptr);
// Plays `start`..`end`, then loops `loop_start`..`loop_end` (the loop taken up again).
bool aet_obj_play_loop(AetObj** slot, const char* start, const char* end, const char* loop_start, const char* loop_end);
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
bool aet_obj_set_pos_vec(AetObj** slot, const float xyz[3]);
void aet_obj_update(AetObj* obj);

AetNode* aet_node_tree_for_comp(AetNode* nodes, int32_t count, const AetLayer* layer);
AetNode* aet_node_tree_find(AetNode* nodes, int32_t count, const char* name);
bool aet_node_set_visible(const AetLayer* layer, bool on, AetObj** slot);
bool aet_node_set_visible_by_name(const char* name, AetObj** slot, bool on);
bool aet_node_pause(AetObj** slot, const char* name);
bool aet_node_resume(AetObj** slot, const char* name);
bool aet_node_set_range(AetObj** slot, const char* name, const char* start, const char* end);
bool aet_node_set_segment(AetObj** slot, const char* name, const char* start, const char* end,
                          const char* queued_start, const char* queued_end);
bool aet_node_set_frame(AetObj** slot, const char* name, float frame);
bool aet_node_set_frame_ratio(AetObj** slot, const char* name, float r);
bool aet_node_set_flags(AetObj** slot, const char* name, bool loop);

// A touch region from a "region" layer: a picture layer whose picture has no sources,
// its tracks at time 0 with no parents or placement. Names beginning "t_circle_" give a
// circle. False for any other layer.
struct AetRegion {
    int32_t kind;  // 0 rectangle: x, y, width, height, rotation; 1 circle: centre x, centre y, radius
    float v[5];
};
bool aet_region_from_layer(const AetLayer* layer, AetRegion* out);

// ---- Drawing (main thread, in a task's draw callback): sprites into the render queue.
void aet_obj_draw(AetObj* obj);
int aet_obj_draw_array(AetSlot* slots, int n);
int aet_obj_draw_array_alpha(AetSlot* slots, int n, float a);

// Node callbacks. The count of attached callbacks changes by +1, or -1 for a null fn.
bool aet_node_set_callback(const char* name, AetObj** slot, AetNodeDraw fn, uintptr_t user);
bool aet_node_set_callback_pair(int a, int b, AetObj** slot, const char* name, AetNodeDraw fn);
// The battle HUD's node callback of its own (the HUD passes its drawer).
bool aet_node_set_hud_callback(AetObj** slot, const char* name, AetNodeDraw2 callback, uintptr_t user);
bool aet_node_clear_callback(const char* name, AetObj** slot);
// The node whose callback is running (null outside callbacks).
AetNode* aet_current_node();
// A ready-made callback: the user value is a text pointer drawn in place of the picture.
bool aet_node_text_callback(SprDraw* sprite, uintptr_t user);
bool aet_node_draw_text(const AetNodeParams* params, const char* text, const SprDraw* sprite);
bool aet_node_draw_sprite(const AetNodeParams* params, const SprDraw* sprite, uint32_t sprite_id);
// Queues a prepared picture record through the node's callbacks (null node: plainly).
void aet_node_submit(AetNode* node, const SprDraw* sprite);

// The drawing of node texts (start-up gives the text printer's, spr_draw_node_text). Null
// (the default): texts are not drawn (aet_node_draw_text answers false).
using AetTextDraw = bool (*)(const AetNodeParams* params, const char* text, const SprDraw* placement);
void aet_set_text_draw(AetTextDraw text);

// Touch regions by name: the layer named inside the "region" layer of the root composition.
bool aet_find_region(AetRegion* out, uint32_t layout_id, const char* name);
// The region's reference point in whole pixels: centre with AET_OBJ_ANCHOR_CENTRE,
// bottom centre with AET_OBJ_ANCHOR_BOTTOM, else its top-left corner.
bool aet_get_region(int32_t out[2], uint32_t layout_id, const char* name, uint32_t flags);
