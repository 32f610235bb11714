// The zako mind and weapon on the owning cabinet: sensing (one unit per frame), target
// upkeep, thinking, steering, turning and firing; plus the area weapon's open state and
// area object, shown on every cabinet. The mind asks players, items, bullets, the control
// points and the field directly.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "base/objhandle.h"

struct ZakoUnit;
struct ArmsUnit;

// Status bits of the mind.
constexpr uint32_t ZAKO_S_OVERHEAD = 1u << 13;       // blocked overhead
constexpr uint32_t ZAKO_S_STUCK = 1u << 14;
constexpr uint32_t ZAKO_S_CORE_BLOCKED = 1u << 15;   // core approach blocked

// Handle kinds the target priorities are kept for.
constexpr int ZAKO_TARGET_KINDS = 9;

struct ZakoTarget {
    ObjHandle target = OBJ_HANDLE_NONE;
    float distance2 = 0;
    int32_t seen = 0;
    Vec3 last_seen{0, 0, 0}, velocity{0, 0, 0};
    int32_t priority[ZAKO_TARGET_KINDS] = {2, 0, 1, 0, 0, 0, 0, 0, 3};
    int32_t move_mode = 0, ai_mode = 0, move_frames = 0;
    int32_t threat = -1;
    int32_t event_type = 0;
    uint8_t roam_wanted = 0, roam_found = 0;
    Vec3 roam_centre{0, 0, 0};
    float roam_inner = 0, roam_outer = 0;
    Vec3 roam_point{0, 0, 0};
    int32_t roam_failed = 0;
};

// Weapon categories.
enum class ZakoWeapon { None, Gun, Charge, Area };
ZakoWeapon zako_weapon_of_category(int arms_category);

// What the mind asks of the field, the control points, items and bullets.
// Straight up from `from`: the height of the first hit of a sphere query.
bool zako_mind_ceiling(const Vec3& from, float& hit_height);
// Whether the field blocks the line from a to b.
bool zako_mind_line_blocked(const Vec3& a, const Vec3& b);
// Either engagement counter of the player's record above 0.
bool zako_mind_player_engaged(int player);
// Areas of a control point (its own circle, then its sub-zones): count and area n.
int zako_mind_point_area_count(int point);
bool zako_mind_point_area(int point, int n, Vec3& pos, float& radius);
// The team's core: its id and position (false: none).
bool zako_mind_core(int team, int& id, Vec3& pos);
// The nearest live item of a team among the types (handle and position; false none).
bool zako_mind_nearest_item(int team, const int* types, int type_count, const Vec3& from, ObjHandle& handle, Vec3& pos);
// A bullet of a player of the team in lists 1, 3, 7 within the radius of the point and in
// front of it (-1 none), and whether a bullet id still flies.
int zako_mind_threat_bullet(int team, const Vec3& eye, const Vec3& facing, float radius);
bool zako_mind_bullet_exists(int bullet);
// The "TURRET" node of the unit's model: position and angles (false: no model).
bool zako_turret_node(const ZakoUnit& u, Vec3& pos, Vec3& angles);

// The arms category of a zako's arms unit: its current arms record's group word (-1 none).
int zako_arms_category(const ArmsUnit* unit);
// The model's open/close motions (played, finished) and the area weapon's object: made at a
// placement with a scale (0 failed), moved, played, motion finished, destroyed.
void zako_model_play(const ZakoUnit& u, const char* motion);
bool zako_model_motion_done(const ZakoUnit& u);
uint32_t zako_area_create(uint32_t object, const Mat4& at, float scale);
void zako_area_place(uint32_t area, const Mat4& at);
void zako_area_play(uint32_t area, const char* motion);
bool zako_area_motion_done(uint32_t area);
void zako_area_destroy(uint32_t area);

// Sensing, tracking, thinking.
void zako_sense(ZakoUnit& u);
void zako_think(ZakoUnit& u);
void zako_track_target(ZakoUnit& u);
bool zako_can_see(ObjHandle target, const ZakoUnit& u, bool cone, bool narrow);
bool zako_find_control_point(const ZakoUnit& u, int point, Vec3& pos, float& radius);
float zako_max_hover(const ZakoUnit& u);
void zako_check_detection(ZakoUnit& u);
void zako_mind_reset(ZakoUnit& u);
Vec3 zako_eye(const ZakoUnit& u);
Vec3 zako_foot(const ZakoUnit& u);

// Steering, turning, weapons.
void zako_create_weapon(ZakoUnit& u);
void zako_drop_weapon(ZakoUnit& u);
void zako_steer(ZakoUnit& u);
void zako_turn(ZakoUnit& u);
void zako_fire(ZakoUnit& u);
void zako_release_trigger(ZakoUnit& u);
ZakoWeapon zako_weapon(const ZakoUnit& u);
bool zako_has_gun(const ZakoUnit& u);
bool zako_has_charge_weapon(const ZakoUnit& u);
bool zako_has_area_weapon(const ZakoUnit& u);
bool zako_gun_ready(const ZakoUnit& u);
void zako_update_open_state(ZakoUnit& u);
void zako_update_area(ZakoUnit& u);
void zako_turret_frame(const ZakoUnit& u, Vec3& pos, Vec3& angles);
void zako_turret_dir(const ZakoUnit& u, Vec3& out);
