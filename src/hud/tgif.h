// The target-info list (task 80, tag "TGIF"): one entry per object that the pilot may
// see marked over the battle (robots, machines, gimmicks, plants, control points, cores,
// items, lock-on targets, transient indications). Owners describe their object once per
// frame through a TargetInfoDesc; the task places every entry on the screen, fades it by
// distance and visibility, and draws its markers, nearest last. Main thread only.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct AetObj;

enum TargetInfoKind : int32_t {
    TGIF_ROBOT = 0,
    TGIF_MACHINE = 1,
    TGIF_LIFT = 2,
    TGIF_BOUNDER = 3,
    TGIF_PLANT = 4,
    TGIF_PORT = 5,
    TGIF_CONTROL_POINT = 6,
    TGIF_CORE = 7,
    TGIF_SUPPORT_ITEM = 8,
    TGIF_LOCK_TARGET = 9,
    TGIF_MARKER = 10,
    TGIF_BUNKER_PORT = 11,
    TGIF_BOSS = 12,
    TGIF_ZAKO = 13,
    TGIF_ENEMY_OBJECT = 14,
    TGIF_PLACED_OBJECT = 15,
    TGIF_SPRING = 16,
    TGIF_NP_CHANGE = 17,
    TGIF_ND_PORT = 18,
    TGIF_CAPTURE_GAUGE = 19,
    TGIF_ARMS_AREA = 20,
};
constexpr int kTgifKinds = 21;
// The list holds at most this many entries; a further add is refused (and logged once).
constexpr int kTgifMaxEntries = 192;

// Robot data of a kind-0 description (sight fields for the own robot).
struct TgifRobotDesc {
    int32_t cls;
    int32_t candidate, locked, released;  // player ids, -1 none
    float lost_point[2];
    float ground_point[3];
    uint32_t ground_handle;
    int32_t ground_part;
    uint8_t target_event, ground_event, no_enemy_event;  // 1 released, 2 lost (one frame)
    int32_t request_icon, request_time, targeted_player, combo_count;
    float barrier_ratio;
};

struct TargetInfoDesc {
    int32_t team;  // 0, 1; -1 none
    float life;    // 0..1 (0 or less: destroyed or down)
    uint32_t variant;
    TgifRobotDesc robot;
    float near_floor;
    int32_t item_sprite;  // -1 none
    float height_offset;
    float world_point[3];
    uint32_t display_flags;
};

// Display flags common to every kind.
enum : uint32_t {
    TGIF_DF_OWN = 1u << 0,
    TGIF_DF_ROBOT_WANTED = 1u << 1,
    TGIF_DF_SHOWN = 1u << 2,
    TGIF_DF_FAR_MARK = 1u << 3,
    TGIF_DF_BEHIND_WALL = 1u << 4,
    TGIF_DF_FRIEND = 1u << 5,
    TGIF_DF_FRIEND_RIDER = 1u << 6,
    TGIF_DF_DESTROYED_POP = 1u << 7,
    TGIF_DF_NO_COMBO = 1u << 8,
    TGIF_DF_LOCKED = 1u << 9,
    TGIF_DF_GROUND_LOCK = 1u << 10,
    TGIF_DF_GROUND_RELEASE = 1u << 11,
    TGIF_DF_DANGER = 1u << 12,
    TGIF_DF_FLASH = 1u << 13,
    TGIF_DF_HIDE_GAUGE = 1u << 14,
    TGIF_DF_HIDE_MARK = 1u << 15,
    TGIF_DF_RESTART = 1u << 16,
    TGIF_DF_FADE_17 = 1u << 17,
    TGIF_DF_DESTROYED = 1u << 18,
    TGIF_DF_EXTRAS = 1u << 19,
    TGIF_DF_FADE_20 = 1u << 20,
    TGIF_DF_BARRIER = 1u << 21,
};
// Entry state bits.
enum : uint32_t {
    TGIF_ST_ACTIVE = 1u << 0,
    TGIF_ST_ON_SCREEN = 1u << 2,
    TGIF_ST_ON_SCREEN_KEPT = 1u << 3,
    TGIF_ST_BLOCKED = 1u << 4,
    TGIF_ST_DRAWABLE = 1u << 5,
    TGIF_ST_DRAWABLE_6 = 1u << 6,
    TGIF_ST_DRAWABLE_7 = 1u << 7,
    TGIF_ST_SLOW_SIGHT = 1u << 8,
    TGIF_ST_BOARDING = 1u << 9,
    TGIF_ST_RECYCLE = 1u << 10,
    TGIF_ST_SPRING = 1u << 11,
    TGIF_ST_SCOPE = 1u << 12,
    TGIF_ST_SUSPENDED = 1u << 13,
};
// Label flags.
enum : uint32_t {
    TGIF_LF_NEAR = 1u << 0,
    TGIF_LF_FAR = 1u << 1,
    TGIF_LF_LABEL = 1u << 2,
    TGIF_LF_CROWN = 1u << 3,
    TGIF_LF_RIVAL = 1u << 4,
    TGIF_LF_STATE = 1u << 5,
    TGIF_LF_TIME = 1u << 6,
    TGIF_LF_GREEN = 1u << 7,
    TGIF_LF_HIDE = 1u << 8,
};
enum { TGIF_OP_MARK = 0, TGIF_OP_GAUGE = 1, TGIF_OP_FAR = 2, TGIF_OP_LABEL = 3 };

// One layout-animation holder of a marker: the object, a state counter (0 not set up),
// flags (bit 0 draw, bit 1 advance every frame; 3 after creation) and a memory word.
struct HudSlot {
    AetObj* obj;
    int32_t state;
    uint32_t flags;
    int32_t memory;
};

struct TargetInfo {
    TargetInfoDesc desc;
    uint32_t state;
    int32_t kind;
    int32_t id;
    uint32_t handle;
    char name[96];
    // The last outside text set_name cleaned and what it made of it: a label rebuilt every
    // frame from the same text is copied instead of cleaned again.
    char name_from[128];
    char name_made[96];
    uint32_t label_flags;
    int32_t relation;  // 0 same team, 1 other team, 2 none
    float anchor[3], prev_label[3], base[3];
    float distance;
    float world_anchor[3];
    float label_scale;
    int32_t flash;
    int32_t sight_phase;
    float mark_scale;
    int32_t objective_state;
    int32_t being_locked, locked, prev_locked;
    float lock_progress;
    int32_t np_amount, np_bonus;
    float opacity[4];  // mark (near), gauge, far mark, label
    HudSlot gauges[10], danger[3], extras[9], sight[8], scope[3], core_mark[1], point_icons[3], item_slots[3],
        np_slot[1], nd_port_slot[1];
    // Bookkeeping of the markers between frames.
    int32_t sight_target[8];  // the target each sight mark follows
    int32_t remembered_candidate;
    int32_t request_left;    // frames of the request icon
    float invasion_seconds;  // -1 unknown
    int32_t front_index;     // control point front at the last update, -1 none
};

struct TargetInfoWork {
    uint8_t suppress;
    int32_t own_index;
    float range_scale, view_scale, item_sight;
    uint8_t assembly_flag, lock_room, lock_fire, inside_area;
    int32_t next_transient_id;
    int32_t np_rotation;
    uint8_t open;         // the task runs
    uint8_t full_logged;  // the list-full line was written
    bool own_changed;     // this pass: the own player differs from the last pass's
};


// ---- Task and list.
TargetInfoWork& tgif_work();
bool tgif_task_open();
void tgif_task_init(void* work);
void tgif_task_update(void* work);
void tgif_task_exit(void* work);
void tgif_task_draw(void* work);
bool tgif_running();

void tgif_desc_init(TargetInfoDesc* desc);
TargetInfo* tgif_find(int kind, int id);
// Finds or appends (kind, id); null when the list is full or the kind is outside 0..20.
TargetInfo* tgif_add(const TargetInfoDesc* desc, int kind, int id);
bool tgif_set_target(int kind, int id, const TargetInfoDesc* desc);
bool tgif_clear_target(int kind, int id);
bool tgif_update_target(const TargetInfoDesc* desc, int kind, int id);
int tgif_count();
TargetInfo* tgif_entry(int index);  // in list order, null past the end
uint32_t tgif_handle_for(int kind, int id);

bool tgif_lock_count(uint32_t target, int op, float progress);
bool tgif_set_lock_room(int capacity, int locked);
bool tgif_set_lock_fire(bool flag);
int tgif_hit_recycle_button(const float point[2]);
bool tgif_show_np_change(int player, int amount, int bonus);

// ---- Placement, labels and visibility.
void tgif_build_label(TargetInfo* e);
void tgif_place_standard(TargetInfo* e);
void tgif_sight_test(TargetInfo* e, const Vec3& camera);
void tgif_fade_robot(TargetInfo* e);
void tgif_fade_objective(TargetInfo* e);
void tgif_fade_item(TargetInfo* e);
float tgif_fade_down(float value);
float tgif_flash_curve(const TargetInfo* e);
float tgif_fog_fade(float distance, const Vec3& world);
float tgif_mark_scale(const float screen[3]);
bool tgif_on_screen(const float screen[3]);
void tgif_draw_name(const TargetInfo* e, float fade);
// Stage objects' labels that would overlap on screen are pushed apart: the nearer object's
// stays, a farther one's (its anchor with its gauges and name) moves up clear of it. Run
// once a frame after every entry is placed.
void tgif_spread_labels(TargetInfo* const* list, int count);
constexpr float kTgifLabelRowH = 16, kTgifLabelMinW = 60;  // a label's box: its name's line, at least the bar's width
// Projects with the battle camera into screen pixels (x right, y down, depth negative in
// front). False, and (0, 0, 0), for a point on the eye plane or behind the camera.
bool tgif_project(const Vec3& world, float out[3]);
Vec3 tgif_camera_position();
// While held (the markers' update), the routines above read one copy of the camera taken at
// the hold instead of fetching it again for every entry: the camera does not move in it.
void tgif_camera_hold(bool on);
uint32_t tgif_name_colour(int relation, bool green, bool alive);

// ---- Kind routines.
void tgif_update_gauges(TargetInfo* e);
void tgif_draw_gauges(TargetInfo* e);
void tgif_update_extras(TargetInfo* e);
void tgif_draw_extras(TargetInfo* e);
void tgif_update_danger(TargetInfo* e);
void tgif_draw_danger(TargetInfo* e);
void tgif_setup_sight(TargetInfo* e);
void tgif_update_sight(TargetInfo* e);
void tgif_draw_sight(TargetInfo* e);
void tgif_setup_scope(TargetInfo* e);
void tgif_update_scope(TargetInfo* e);
void tgif_draw_scope(TargetInfo* e);
void tgif_update_point(TargetInfo* e);
void tgif_draw_point(TargetInfo* e);
void tgif_update_core(TargetInfo* e);
void tgif_draw_core(TargetInfo* e);
void tgif_update_item(TargetInfo* e);
void tgif_draw_item(TargetInfo* e);
void tgif_update_np_change(TargetInfo* e);
void tgif_update_nd_port(TargetInfo* e);
void tgif_draw_nd_port(TargetInfo* e);
void tgif_update_capture(TargetInfo* e);
void tgif_draw_capture(TargetInfo* e);
void tgif_draw_distance(const TargetInfo* e);
void tgif_play_cue(int cue);

// Node draw callbacks of the markers (user values packed as their comments say).
struct SprDraw;
bool tgif_cb_timer_digits(SprDraw* sprite, uintptr_t relation_seconds);  // relation << 16 | seconds
bool tgif_cb_item_timer_digits(SprDraw* sprite, uintptr_t seconds);
bool tgif_cb_request_icon(SprDraw* sprite, uintptr_t icon);
bool tgif_cb_combo_digits(SprDraw* sprite, uintptr_t count_set);     // set << 16 | count
bool tgif_cb_rank_plate(SprDraw* sprite, uintptr_t relation_rank);   // relation << 16 | rank
bool tgif_cb_tag_plate(SprDraw* sprite, uintptr_t relation_player);  // relation << 16 | player
bool tgif_cb_tag_points(SprDraw* sprite, uintptr_t player);
bool tgif_cb_np_gain_digits(SprDraw* sprite, uintptr_t amount_bonus);  // bonus << 16 | amount
bool tgif_cb_np_loss_digits(SprDraw* sprite, uintptr_t amount_variant);

// The slot helpers the kind routines share.
void tgif_slot_stop(HudSlot& s);
void tgif_slots_free(HudSlot* slots, int n);
void tgif_slots_draw(HudSlot* slots, int n, float alpha);
