// Hit routing by the id's category, the unit accessors, and detection over the records.
#include "enemy/ene_hits.h"

#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/objhandle.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "field/marker.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score_events.h"

namespace {

// The damage factor of the arms' class (the table's class clamped to 0..11).
float class_factor(int arms_id) {
    // The clamp keeps the class inside the factor table's range, and a factor that is not finite
    // counts as 0, so it does no damage.
    const float f = arms_target_factor(std::clamp(get_arms_record_class(arms_id), 0, 11));
    return std::isfinite(f) ? f : 0.0f;
}

// The arms' damage for the enemy's target kind.
float damage_at(EnemyId id, int shooter, int arms_id) {
    const float d = float(get_arms_param_value(arms_id, shooter, arms_target_kind(11, ene_get_kind_category(id)), false));
    return std::isfinite(d) ? d : 0.0f;
}

// Whether a player's robot assembly carries a search device, with the seconds its
// detections gain.
bool search_device(int player, float& bonus) {
    const PlayerWork* w = get_player_work(player);
    if (!w || !w->assembly.search_device) return false;
    bonus = w->assembly.spotting_bonus;
    return true;
}

}  // namespace

bool ene_tell_marker_hit(int32_t marker_key, EnemyId id) {
    MarkerRef m = nullptr;
    return marker_find(m, uint32_t(marker_key)) && m && marker_notice_discovered(uint32_t(id), *m);
}

// Routes by category: 1 to the zako, 3 to the boss, 4 to the objects; other ids, robots among
// them, take no damage here. Returns whether the hit landed.
bool ene_apply_damage(const EneDamageRecord& d, int shooter, EnemyId id) {
    // A NaN or infinite amount is stopped here, before it can reach a unit's hit points, where it
    // would persist through later subtractions.
    if (!std::isfinite(d.damage)) return false;
    bool landed = false;
    switch (ene_get_kind_category(id)) {
    case 1: landed = zako_damage(shooter, id, d.damage, d.value, d.part); break;
    case 3: landed = ene_boss_on_hit(uint32_t(id), d.damage, shooter, uint32_t(d.value), true); break;
    case 4: landed = ene_obj_hit(shooter, id, d.damage, d.value, false, false); break;
    default: return false;
    }
    // The value doubles as an object handle. When its kind is 0 it is used as a marker key, and
    // that marker is told of the hit, but only once the damage has landed.
    if (landed && obj_handle_kind(ObjHandle(d.value)) == 0) ene_tell_marker_hit(d.value, id);
    return landed;
}

bool ene_apply_arms_damage(EnemyId id, int shooter, int arms_id, float scale, int32_t value) {
    EneDamageRecord d;
    // Here the arms' class factor multiplies the caller's amount: a factor of 0.5 with a scale of
    // 300 gives 150. ene_apply_arms_damage2 instead starts from the arms' own damage against this
    // target.
    d.damage = class_factor(arms_id) * scale;
    d.value = value;
    return ene_apply_damage(d, shooter, id);
}

bool ene_apply_arms_damage2(EnemyId id, int shooter, int arms_id, const Vec3& at, int32_t value, float scale) {
    (void)at;
    EneDamageRecord d;
    d.damage = damage_at(id, shooter, arms_id) * scale;
    d.value = value;
    return ene_apply_damage(d, shooter, id);
}

bool ene_apply_object_arms_damage(EnemyId id, int shooter, float scale, int32_t value, int arms_id) {
    (void)value;
    if (ene_get_kind_category(id) != 4) return false;
    // The call reports no result, so the true below says only that the id was an object's, not
    // that damage was done.
    ene_obj_share_hopper_damage(id, shooter, class_factor(arms_id) * scale, false);
    return true;
}

bool ene_forward_item_effect(EnemyId id, int attacker, int item_kind, int arms_id, bool flag) {
    switch (ene_get_kind_category(id)) {
    case 1: return zako_item_effect(attacker, id, item_kind, arms_id, flag ? 1 : 0);
    case 4:
        // Objects react to item kind 24 alone, and that effect is handled as a hit by the arms;
        // zako receive every kind and decide for themselves.
        if (item_kind != 24) return false;
        ene_obj_hit_by_arms(attacker, id, arms_id, flag);
        return true;
    default: return false;
    }
}

bool ene_get_unit_velocity(EnemyId id, Vec3& out) {
    switch (ene_get_kind_category(id)) {
    case 1: return zako_get_velocity(id, out);
    // Only category 2 has a velocity. A category 3 id fails here, although ene_get_unit_matrix
    // serves both through the boss's nodes.
    case 2: {
        const BossRecord* b = ene_boss();
        return b && ene_boss_velocity(*b, out);
    }
    case 4: {
        const EneObj* o = ene_find_object(ene_obj_list(), id);
        return o && ene_obj_velocity(*o, out);
    }
    default: return false;
    }
}

bool ene_get_unit_matrix(EnemyId id, Mat4& out, int part) {
    switch (ene_get_kind_category(id)) {
    case 1: return zako_get_node_matrix(id, out);
    case 2:
    case 3: {
        const BossRecord* b = ene_boss();
        return b && ene_boss_node_matrix(*b, uint32_t(id), part, out);
    }
    case 4: {
        const EneObj* o = ene_find_object(ene_obj_list(), id);
        if (!o) return false;
        out = o->matrix;
        return true;
    }
    default: return false;
    }
}

// The event bookkeeping runs for any id; the boss then loses hit points only for a robot or zako
// found in the group table. A zako costs 2000; a robot costs 20000 for member type 0, else 12000
// in state 1 or 7 and 10000 otherwise.
void ene_on_unit_killed(EnemyId id) {
    ene_on_unit_destroyed(id);
    const EneGroupMember* m = ene_find_member(id, nullptr);
    const int cat = ene_get_kind_category(id);
    if (!m || (cat != 0 && cat != 1)) return;
    float loss = 2000.0f;
    if (cat == 0) loss = m->type == 0 ? 20000.0f : (m->state == 1 || m->state == 7) ? 12000.0f : 10000.0f;
    ene_boss_scaled_part_damage(loss, -1);
}

// ---- detection ----

namespace {
EneRecord* detectable(EnemyId id) {
    EneRecord* r = ene_find_record(id);
    if (!r || (r->category != 1 && r->category != 4)) return nullptr;
    return r;
}
}  // namespace

bool ene_set_detected(EnemyId id, int player, bool device, float seconds) {
    EneRecord* r = detectable(id);
    if (!r || !ene_target_alive(*r)) return false;
    // Zero, negative, NaN and infinite times all fall back to 7 seconds; the negated comparison is
    // what catches NaN.
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 7.0f;
    if (player >= 0 && player <= 23) {
        float bonus = 0;
        if (search_device(player, bonus)) {
            device = true;
            if (std::isfinite(bonus) && bonus > 0) seconds += bonus;
        }
        // Must run before the timer is written below: two zero timers mark a new detection, so
        // renewing a running one scores nothing. Only the cabinet controlling the player counts
        // it.
        if (is_player_controlled_here(player) && r->detect[0] == 0 && r->detect[1] == 0)
            count_score_detection(player, int(id));
    }
    // Stored in frames at 60 a second: 7 s with a 3 s bonus gives 600. The cap of 3600 s keeps the
    // conversion within int. The new time replaces the old one, even a longer one.
    r->detect[device ? 1 : 0] = int(60.0f * std::min(seconds, 3600.0f));
    return true;
}

bool ene_clear_detected(EnemyId id) {
    EneRecord* r = detectable(id);
    if (!r) return false;
    r->detect[0] = r->detect[1] = 0;
    return true;
}

// Reads the plain timer only; a detection made with a search device is held in the other timer and
// answered by ene_is_detected_by_device.
bool ene_is_detected(EnemyId id) {
    const EneRecord* r = ene_find_record(id);
    return r && r->detect[0] > 0;
}

bool ene_is_detected_by_device(EnemyId id) {
    const EneRecord* r = ene_find_record(id);
    return r && r->detect[1] > 0;
}

bool ene_target_is_zako(const EneRecord& r) { return r.category == 1; }
bool ene_target_is_object(const EneRecord& r) { return r.category == 4; }

bool ene_target_alive(const EneRecord& r) {
    if (r.category == 1) {
        const ZakoUnit* u = ene_find_zako(zako_list(), r.id);
        // A zako in state 0 or 5 does not count as alive even while its unit is still listed, so
        // ene_set_detected refuses it.
        return u && u->state != 0 && u->state != 5;
    }
    if (r.category == 4) {
        const EneObj* o = ene_find_object(ene_obj_list(), r.id);
        return o && ene_obj_is_present(*o);
    }
    return false;
}

// Narrower than ene_target_alive: a zako must be in state 1 or 2 and an object in state 1.
bool ene_target_engaged(const EneRecord& r) {
    if (r.category == 1) {
        const ZakoUnit* u = ene_find_zako(zako_list(), r.id);
        return u && (u->state == 1 || u->state == 2);
    }
    if (r.category == 4) {
        const EneObj* o = ene_find_object(ene_obj_list(), r.id);
        return o && o->state == 1;
    }
    return false;
}

float ene_target_radius(const EneRecord& r) {
    if (r.category == 1) {
        const ZakoUnit* u = ene_find_zako(zako_list(), r.id);
        return u ? u->hit_radius : 0.0f;
    }
    if (r.category == 4) {
        const EneObj* o = ene_find_object(ene_obj_list(), r.id);
        return o ? o->hit_radius : 0.0f;
    }
    return 0.0f;
}

// The value 3 stands for any target that is not an object, and also for an object no longer found.
int ene_get_target_attr(const EneRecord& r) {
    if (r.category != 4) return 3;
    const EneObj* o = ene_find_object(ene_obj_list(), r.id);
    return o ? o->kind : 3;
}

bool ene_target_matrix(const EneRecord& r, Mat4& out) { return ene_get_unit_matrix(r.id, out, 0); }

EneRecord* ene_target_first() { return ene_record_first(); }
EneRecord* ene_target_next(const EneRecord* r) { return ene_record_next(r); }

bool ene_target_get_position(const EneRecord& r, Vec3& out) {
    Mat4 m;
    if (!ene_target_matrix(r, m)) return false;
    // The matrix is stored by rows, so the translation is the fourth element of each row.
    out = Vec3{m.m[3], m.m[7], m.m[11]};
    return true;
}

// ---- zako queries ----

bool zako_get_velocity(EnemyId id, Vec3& out) {
    const ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u) return false;
    out = u->body.vel;
    return true;
}

bool zako_get_node_matrix(EnemyId id, Mat4& out) {
    const ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u) return false;
    mat_identity(out);
    mat_translate(out, u->body.pos.x, u->body.pos.y, u->body.pos.z);
    mat_rot_yxz(out, u->body.angles.x, u->body.angles.y, u->body.angles.z);
    return true;
}

// Bit p stands for player p: players 0 and 5 here give 0x21. ene_continuous_bullet_hits takes this
// mask as its here argument.
uint32_t ene_players_here() {
    uint32_t here = 0;
    for (int p = 0; p < 24; ++p)
        if (is_player_controlled_here(p)) here |= 1u << p;
    return here;
}

void ene_continuous_bullet_hits(int team, const Vec3& centre, float radius, uint32_t key, uint32_t here, int kind,
                                void (*hit)(void* user, int owner, float damage), void* user) {
    BulletPool* pool = bullet_pool();
    if (!pool || !hit) return;
    for (int k : {1, 3, 7, 11}) {
        int guard = 0;
        // The guard ends the walk after as many steps as the pool has bullets. The next link is
        // read after the callback, so hit must leave the current bullet in its list.
        for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard) {
            const int g = get_arms_group(bw->d.arms_id);
            if (g != 28 && g != 65 && g != 80 && g != 98) continue;
            const int owner = bw->d.owner;
            // The range test has to precede the shift, which is undefined for a negative or too
            // large owner. The mask then limits damage to bullets whose owners are in here.
            if (owner < 0 || owner > 23 || !(here & (1u << owner))) continue;
            if (!bullet_test_hit(team, centre, radius, *bw, key, nullptr)) continue;
            const float dps = get_arms_record(bw->d.arms_id, false).range;
            // Turns a per-second amount into this frame's share: 120 gives 2 at a frame advance of
            // 1 and 4 at an advance of 2, so slow frames do the same damage over time.
            const float d = compute_arms_param(owner, dps, kind, bw->d.arms_id, false, false) / 60.0f * ene_frame_advance();
            if (d > 0 && std::isfinite(d)) hit(user, owner, d);
        }
    }
}
