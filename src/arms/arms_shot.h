// The shot: firing from the muzzle, the aim and hit search, shot damage and the shot
// forms, the replay of received shots, requested shots and deployed arms.
#pragma once
#include <cstdint>

#include "arms/arms.h"

struct ArmsRecord;
struct BulletDesc;
struct PlayerShotRequest;
class AbstractNetForm;
// A received shot as the player code hands it over (player/player_system.h).
using ArmsShotRequest = PlayerShotRequest;

struct HitRecord {
    uint32_t handle = OBJ_HANDLE_NONE;
    int32_t part = 0;
    uint8_t see_through = 0;
    Vec3 point{};
    Vec3 normal{0, 1, 0};
};
inline bool hit_is_target(const HitRecord& h) { return (h.handle >> 28) != 0xF; }

struct ShotRecord {
    Vec3 start{}, dir{};
    float speed = 0;
    uint32_t item = OBJ_HANDLE_NONE;
    int32_t muzzle = 0;
    int32_t part[24];
    int32_t hits[24] = {};
    float total_damage = 0, trip = 0;
    float damage[24] = {}, distance[24] = {};
    HitList8 others;
    ShotRecord() {
        for (int32_t& p : part) p = -1;
    }
};

// Uniform float in [lo, hi] from the game's generator (lo when the bounds meet).
float arms_rand(float lo, float hi);

struct ColHit;
struct ArmsSightResult {
    float x = 0, y = 0;  // screen pixels, origin top-left
    HitRecord hit;
};

// ---- aim and hit search ----
bool arms_hit_from_query(const Vec3& point, HitRecord& out, const ColHit& result);
void arms_hit_copy(HitRecord& dst, const HitRecord& src);
bool arms_find_sight_target(ArmsUnit& unit, ArmsSightResult& out);
void arms_find_target_on_sight(ArmsUnit& unit, HitRecord& out);
bool arms_ray_test(const Vec3& from, const Vec3& to, HitRecord& out, const HandleList4* skip, uint32_t class_bits,
                   uint32_t shooter, bool through, bool extra, uint32_t excluded, const Vec3* side);
bool arms_muzzle_blocked(const ArmsSlot& slot, const Vec3& muzzle, Vec3* out_start, HitRecord* out_hit,
                         const HandleList4& skip, uint32_t shooter);
bool arms_hit_search(HitRecord& out, float ax, float ay, float range, const Vec3& start, const Vec3* dir, int owner,
                     uint32_t shooter, const HandleList4& skip, int arms_id, int charge_level);
bool arms_hit_near_muzzle(const ArmsSlot& slot, const Vec3& point);
bool arms_hit_distance(const Vec3& start, const Vec3& hit, float* out, bool found, bool see_through);
void arms_dir_from_angles(Vec3& out, float pitch, float yaw, float dp, float dy);
void arms_random_cone_dir(Vec3& out, float pitch, float yaw, float a);
void arms_pitch_yaw(const Vec3& d, float& pitch, float& yaw);  // 0, 0 for a zero vector
// The point a lock-point weapon (605, 640, 792) aims at: the owner's view ray of `range`
// through the sight, ended by what it meets; false when the owner has no view.
bool arms_lock_point(const ArmsUnit& unit, float range, Vec3& out);
bool arms_body_radius_sweep(const Vec3& from, const Vec3& to, float radius, const HandleList4& skip, HitRecord& out);

// ---- firing ----
void arms_fire_shot(ArmsUnit& unit);
int arms_pick_target(const TargetSet& targets, const MuzzleRef& muzzle);
float arms_bullet_speed(int kind, const Vec3& dir, int owner, float speed);
bool arms_uses_speed_bonus(int arms_id);
void arms_shooter_reaction(const ArmsSlot& slot, uint32_t shooter);
struct BulletDesc;
// The marking weapons (group 95): a hit on a markable target leaves a link of the shooter
// on it; the hit that completes the marks sets the slot's level 3 and flags the bullet.
void arms_mark_hit(ArmsUnit& unit, BulletDesc& desc, const HitRecord& hit);
uint32_t arms_next_projectile_id(int owner);

// ---- damage and forms ----
float arms_calc_damage(int target_kind, const ArmsRecord& rec, int attacker, int target);
void arms_send_shot_forms(ShotRecord rec[2][2], int sides, int shots, const ArmsRecord& r, const ArmsSlot& slot,
                          const ArmsUnit& unit, uint32_t desc_flags);

// ---- replay ----
bool arms_replay_shot(const PlayerShotRequest& req);
void arms_replay_bullets(const PlayerShotRequest& req);

// ---- requested shots and deployed arms ----
struct ArmsPlaceRequest {
    int owner = -1;
    int arms_id = 1011;
    const Vec3* position = nullptr;
    uint32_t handle = OBJ_HANDLE_NONE;
    uint32_t owner_id = 0;
    ArmsUnit* unit = nullptr;
    uint32_t target = OBJ_HANDLE_NONE;
    int variant = 0;
};
int arms_item_kind(int arms_id);
bool arms_request_deploy(ArmsUnit& unit);
bool arms_request_shot(ArmsUnit& unit);
bool arms_confirm_deploy(ArmsUnit& unit);
bool arms_confirm_shot(ArmsUnit& unit);
bool arms_deploy_fire(ArmsUnit& unit);
uint32_t arms_place_item(const ArmsPlaceRequest& req, const Vec3& velocity, const Vec3* angles);
bool arms_deploy_target_ok(int arms_id, const ArmsUnit& unit, uint32_t target);

// Internal: the aim of the request entries (muzzle point and direction).
void arms_request_aim(ArmsUnit& unit, Vec3& p, Vec3& d);
void arms_queue_form(AbstractNetForm& form, int owner);
