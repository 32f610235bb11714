// Hits on enemies and the unit accessors: damage and requests by an enemy id are routed by
// the id's category to the manager that owns the unit (1 zako, 2 and 3 the boss, 4 enemy
// objects); robots (0) are the player code's. Detection countdowns and the small target
// accessors over enemy records.
#pragma once
#include <cstdint>

#include "base/mat.h"
#include "base/enemy_id_fields.h"

struct EneRecord;

class NetForm_ShotHit2;
class NetForm_ShotHitDouble;

struct EneDamageRecord {
    float damage = 0;
    int32_t value = 0;
    int32_t zero = 0;
    int32_t part = 0;
};

// Tells the marker of the key that the enemy `id` was hit by it (false: no such marker, or
// already told).
bool ene_tell_marker_hit(int32_t marker_key, EnemyId id);
bool ene_apply_damage(const EneDamageRecord& d, int shooter, EnemyId id);
bool ene_apply_arms_damage(EnemyId id, int shooter, int arms_id, float scale, int32_t value);
// The arms damage at a hit position (the enemy's id first).
bool ene_apply_arms_damage2(EnemyId id, int shooter, int arms_id, const Vec3& at, int32_t value, float scale);
bool ene_apply_object_arms_damage(EnemyId id, int shooter, float scale, int32_t value, int arms_id);
// An item's effect on a unit: item kind 24 on an enemy object hits it by arms; false otherwise.
bool ene_forward_item_effect(EnemyId id, int attacker, int item_kind, int arms_id, bool flag);
// The enemy under the lock-on cursor {x, y, unused, radius} (screen pixels): the nearest
// zako or enemy object within 200 of the camera, in front of the eye, whose screen point lies
// within the radius widened by its projected size (zako twice their hit sphere's, objects
// their hit radius'); ENEMY_ID_NONE for none or without a camera.
EnemyId ene_pick_target_on_screen(const float cursor[4]);
// A received shot hit on an enemy handle (kind 11): damage applied only by the cabinet that
// simulates the shooter (zako, core, objects), a hopper's threat elsewhere, and the status
// effect on a zako this cabinet owns. Arms classes 51 and 57 deal no damage here. Marking
// arms (group 95): part 2 keeps a remote shooter's mark, parts 3 and 4 clear the marks and
// deal the marked damage.
bool ene_apply_hit(int arms_id, int part, EnemyId id, int shooter, uint32_t shooter_handle, float damage);
bool ene_on_shot_hit(const NetForm_ShotHit2& form);
bool ene_on_shot_hit_double(const NetForm_ShotHitDouble& form);
bool ene_get_unit_velocity(EnemyId id, Vec3& out);

// The players this cabinet simulates, one bit each (0..23).
uint32_t ene_players_here();
// Continuous bullets (beams and sprays: arms groups 28, 65, 80, 98) of owners in `here` that
// meet a unit's hit sphere: `hit` gets each owner with the arms' damage per second for one
// frame against target kind `kind` (only finite amounts above 0).
void ene_continuous_bullet_hits(int team, const Vec3& centre, float radius, uint32_t key, uint32_t here, int kind,
                                void (*hit)(void* user, int owner, float damage), void* user);
bool ene_get_unit_matrix(EnemyId id, Mat4& out, int part);
void ene_on_unit_killed(EnemyId id);

// Detection (categories 1 and 4 only).
bool ene_set_detected(EnemyId id, int player, bool device, float seconds);
bool ene_clear_detected(EnemyId id);
bool ene_is_detected(EnemyId id);
bool ene_is_detected_by_device(EnemyId id);
bool ene_target_is_zako(const EneRecord& r);
bool ene_target_is_object(const EneRecord& r);
bool ene_target_alive(const EneRecord& r);
bool ene_target_engaged(const EneRecord& r);
float ene_target_radius(const EneRecord& r);
int ene_get_target_attr(const EneRecord& r);
bool ene_target_matrix(const EneRecord& r, Mat4& out);
// The enemy target list is the record list: its walk (null at the end) and a target's
// position (the translation of its unit's matrix; false without the unit).
EneRecord* ene_target_first();
EneRecord* ene_target_next(const EneRecord* r);
bool ene_target_get_position(const EneRecord& r, Vec3& out);
