// Hovering gun platforms: the floating turret (kind 17), the aero repair sentry (kind 27,
// arms 607) and the flying sentry (kind 29) share one hook; the remote sentry (kind 22),
// aimed by its owner, has its own. They turn toward what the target search finds and fire
// their own arms unit on the owner's cabinet.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "field/objaccess.h"
#include "core/frametiming.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/colworld.h"
#include "model/fldcol.h"

using namespace item_detail;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
constexpr float kFireCone = 0.2617994f;  // 15 degrees
// A sentry whose parameters give it no life time (or that never finds its gun node, so it
// never activates) would hover for ever: it ends after this many frames (60 s).
constexpr int kDefaultLife = 3600;

bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }
bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }


void ensure_life(ItemWork& it) {
    if (it.life_frames <= 0) it.life_frames = int(it.age) + kDefaultLife;
}

bool out_of_rounds(const ItemWork& it) {
    const auto* u = static_cast<const ArmsUnit*>(it.arms);
    if (!u || !u->current) return false;
    const ArmsSlot& s = *u->current;
    return s.mags >= 0 && s.mags * s.mag_size + s.rounds + u->pending_shots <= 0;
}

float settle_radius(const ItemWork& it) {
    if (it.def->arms_id == 607 && it.def->shape.count > 0 && it.def->shape.spheres[0][3] > 0)
        return it.def->shape.spheres[0][3];
    return 0.5f;
}

void ignore_self(const ItemWork& it) {
    ColIgnoreList l;
    l.items[l.count++] = {it.key, 0};
    if (it.owner >= 0 && it.owner < 24) l.items[l.count++] = {obj_handle_make(0, uint32_t(it.owner)), 0};
    colquery_set_ignore_list(&l);
}

// Settle: a sphere of the radius at the position is pushed clear of what it overlaps.
void settle(ItemWork& it, float r, bool raise) {
    if (!colworld()) return;
    ignore_self(it);
    const Vec3 from = raise ? vec3_add(it.pos, {0, r, 0}) : it.pos;
    Vec3 at{};
    if (colquery_sphere_push(from, &at, r) && finite3(at)) it.pos = raise ? vec3_sub(at, {0, r, 0}) : at;
    colquery_set_ignore_list(nullptr);
}

// The overlap tests that end a hovering sentry: a dynamic body at its position that is not
// an enemy, a surface of the "no items" attribute within its radius, a moving boss nearby.
bool overlaps(const ItemWork& it, float r) {
    if (item_in_boss_zone(it)) return true;
    if (!colworld()) return false;
    ignore_self(it);
    bool hit = false;
    if (colquery_point_touch(it.pos)) {
        ColHit h{};
        if (colquery_get_result_default(&h) && h.hit_id == 0) {
            const uint32_t kind = h.owner >> 28;
            hit = kind != OBJ_KIND_ENEMY && kind != OBJ_KIND_NONE;
        }
    }
    if (!hit && colquery_sphere_touch(it.pos, r)) {
        ColHit h{};
        if (colquery_get_result_default(&h) && h.hit_id != 0) hit = (fldcol_hit_attr(h.hit_id, &it.pos) & 0x20u) != 0;
    }
    colquery_set_ignore_list(nullptr);
    return hit;
}

// Aims the gun by at most the turn speed toward the aim point; fires inside the cone on the
// owner's cabinet. Out: the new pitch and yaw of the gun (false without a target).
bool aim_and_fire(ItemWork& it, const Vec3& eye, const Vec3& gun_rot, int filter, float speed, float py_out[2]) {
    uint32_t target = ITEM_KEY_NONE;
    Vec3 aim{};
    item_find_target(it, eye, &target, &aim, nullptr, 0xFFFFFFFFu, filter);
    it.aim_target = target;
    if (target >= 0xF0000000u || !finite3(aim)) return false;
    Mat4 m;
    mat_identity(m);
    mat_rot_zyx(m, gun_rot.x, gun_rot.y, gun_rot.z);
    Vec3 forward{};
    mat_transform_dir(m, {0, 0, 1}, forward);
    const Vec3 to = vec3_sub(aim, eye);
    const float angle = vec_angle_between(forward, to);
    it.flags &= ~IF_FIRED;
    if (controlled_here(it.owner) && !(it.flags & (1u << 7)) && angle <= kFireCone && it.arms) {
        TargetSet none;
        target_set_init(none);
        arms_unit_fire_at_point(*static_cast<ArmsUnit*>(it.arms), aim, none);
        it.flags |= IF_FIRED;
    }
    const float per_frame = speed * frame_speed_factor / 60.0f * kDeg;
    const float a = std::min(angle, per_frame);
    Vec3 turned = forward;
    Vec3 axis = vec3_cross(forward, to);
    if (a > 0 && vec_normalize(axis) > 1e-5f) {
        Quat q{};
        quat_from_axis_angle(axis.x, axis.y, axis.z, a, q);
        quat_rotate_vec(forward, q, turned);
    }
    float py[2];
    if (!dir_to_pitch_yaw(turned, py)) return false;
    py_out[0] = -py[0];
    py_out[1] = py[1] + kPi;
    return true;
}

// The body turns in yaw only: in its stuck part's space when it sticks to something.
void body_yaw(ItemWork& it, float yaw) {
    it.rot = {0, yaw, 0};
    if (it.attach < 0xF0000000u) {
        Mat4 part;
        if (obj_handle_part_matrix(it.attach, it.attach_part, &part)) {
            // Keep the world yaw: the part's own yaw is taken off.
            const float part_yaw = std::atan2(part.m[2], part.m[10]);
            it.attach_rot = {0, yaw - part_yaw, 0};
        }
    }
}

void sentry_update(ItemWork& it) {
    const bool flying = it.kind == 29;
    const char* gun_name = flying ? "GUN_02" : "GUN";
    const int gun = it.model ? oso_find_node_exact(it.model, gun_name) : 0;
    const int yaw_node = flying && it.model ? oso_find_node_exact(it.model, "GUN_01") : 0;
    const float r = settle_radius(it);
    if (it.phase == 0) {
        // The first frame: activation, "item1", settling (with or without a gun node, so a
        // sentry without one still ends by its life time).
        it.phase = 1;
        it.timer = 0;
        if (flying) {
            Vec3 h{it.kind_data[2], 0, it.kind_data[4]};
            float py[2];
            if (vec_normalize(h) > 1e-5f && dir_to_pitch_yaw(h, py)) it.rot = {-py[0], py[1] + kPi, 0};
        } else {
            it.dir = {0, 1, 0};
        }
        it.vel = it.accel = {0, 0, 0};
        item_life_from_activation(it);
        ensure_life(it);
        model_play(it.model, "item1");
        if (!flying) settle(it, r, it.def->arms_id == 607);
        return;
    }
    if (it.model && !oso_is_motion(it.model, "itemshoot0") && !oso_is_motion(it.model, "item1"))
        model_play(it.model, "item1");
    if (it.flags & IF_DEBUG) return;
    if (out_of_rounds(it) || overlaps(it, r)) {
        mark_dead(it);
        return;
    }
    if (flying) {
        const float speed = nonzero(param(it, 7)) ? param(it, 7) : 5.0f;
        const float range = nonzero(param(it, 6)) ? param(it, 6) : 100.0f;
        const float step = speed / 60.0f * it.step;
        Vec3 d{it.kind_data[2], 0, it.kind_data[4]};
        if (!(vec_normalize(d) > 1e-5f)) d = {0, 0, 1};
        it.prev_pos = it.pos;
        it.pos = vec3_add(it.pos, vec3_scale(d, step));
        it.kind_data[5] += step;
        if (!(it.kind_data[5] <= range)) {
            mark_dead(it);
            return;
        }
        if (colworld()) {
            ignore_self(it);
            ColHit h{};
            if (colquery_line({it.prev_pos, 0.0f, it.pos}, nullptr) && colquery_get_result_default(&h) && finite3(h.point)) {
                it.pos = vec3_sub(h.point, vec3_scale(d, std::max(step, 0.5f)));
                colquery_set_ignore_list(nullptr);
                mark_dead(it);
                return;
            }
            colquery_set_ignore_list(nullptr);
        }
    } else {
        const Vec3 amp{1.0f, 0.5f, 1.0f}, per{200.0f, 160.0f, 80.0f};
        item_bob(&amp, &per, it);
    }
    if (gun <= 0) return;
    Vec3 eye{}, gun_rot{};
    oso_get_node_world(gun, it.model, &eye, &gun_rot, nullptr);
    const int filter = it.kind == 27 ? 64 : flying ? 128 : 2;
    const float speed = nonzero(param(it, 3)) ? param(it, 3) : 20.0f;
    float py[2];
    if (!aim_and_fire(it, eye, gun_rot, filter, speed, py)) return;
    if (flying) {
        const Vec3 yaw{0, py[1], 0}, pitch{py[0], 0, 0};
        if (yaw_node > 0) oso_set_node_pos_rot(yaw_node, it.model, nullptr, &yaw);
        oso_set_node_pos_rot(gun, it.model, nullptr, &pitch);
    } else {
        const Vec3 g{py[0], py[1], 0};
        oso_set_node_pos_rot(gun, it.model, nullptr, &g);
        body_yaw(it, py[1]);
    }
}

// The aim angles live in the saved angles (`float_angles`, which the update report
// carries); rot_saved[0] is the previous frame's aim, [1] the last received aim, [2] the aim
// at its reception; `net_smooth` counts the frames of the interpolation toward it.
void remote_sentry_update(ItemWork& it) {
    Vec3& prev = it.rot_saved[0];
    Vec3& received = it.rot_saved[1];
    Vec3& from = it.rot_saved[2];
    Vec3& aim = it.float_angles;
    int32_t& lerp = it.net_smooth;
    if (it.phase == 0) {
        it.timer = 0;
        it.phase = 1;
        it.dir = {0, 1, 0};
        it.vel = it.accel = {0, 0, 0};
        Mat4 m;
        mat_identity(m);
        mat_rot_zyx(m, it.rot.x, it.rot.y, it.rot.z);
        Vec3 facing{};
        mat_transform_dir(m, {0, 0, -1}, facing);
        float py[2] = {0, 0};
        dir_to_pitch_yaw(facing, py);
        aim = {0, std::isfinite(py[1]) ? py[1] : 0.0f, 0};
        prev = received = from = aim;
        lerp = 0;
        item_life_from_activation(it);
        ensure_life(it);
        const Vec3 start = it.pos;
        settle(it, 1.0f, false);
        if (colworld()) {
            ignore_self(it);
            const bool inside = colquery_sphere_touch(it.pos, 0.95f) != 0;
            const bool blocked = colquery_line_any({start, 0.0f, it.pos});
            colquery_set_ignore_list(nullptr);
            if (inside || blocked) {
                mark_dead(it);
                return;
            }
        }
    }
    if (overlaps(it, 0.5f)) {
        mark_dead(it);
        return;
    }
    const bool own = has_local_player() && it.owner == get_local_player_index();
    const bool changed = std::fabs(aim.x - prev.x) >= 0.00001f || std::fabs(aim.y - prev.y) >= 0.00001f;
    if (own && (changed || (it.flags & (1u << 20)))) it.update_req = 1;
    if (it.flags & (1u << 20)) model_play(it.model, (it.flags & (1u << 19)) ? "item3" : "item1");
    if (!controlled_here(it.owner) && lerp > 0) {
        lerp = std::max(0, lerp - 1);
        const float t = 1.0f - float(lerp) / 12.0f;
        // Shortest way round in yaw; pitch straight.
        float dy = received.y - from.y;
        dy = std::remainder(dy, 2.0f * kPi);
        aim = {from.x + (received.x - from.x) * t, from.y + dy * t, 0};
    }
    if (!finite3(aim)) aim = prev;
    const int gun = it.model ? oso_find_node_exact(it.model, "GUN") : 0;
    if (gun > 0) {
        const Vec3 g{aim.x, aim.y, 0};
        oso_set_node_pos_rot(gun, it.model, nullptr, &g);
        body_yaw(it, aim.y);
    } else {
        it.rot = aim;
    }
    if (own && it.model) {
        const int eye = oso_find_node_exact(it.model, "EYE");
        OsoNode* node = eye > 0 ? oso_get_node(eye, oso_get_instance(it.model)) : nullptr;
        if (node) {
            if (it.flags & (1u << 19)) node->flags |= OSON_HIDDEN;
            else node->flags &= ~OSON_HIDDEN;
        }
    }
    prev = aim;
}

}  // namespace

// A received aim of a remote sentry (pitch, yaw): interpolated over 12 frames from where it
// points now. Values that are not finite are dropped.
bool item_remote_sentry_receive_aim(ItemWork& it, const Vec3& aim) {
    if (it.kind != 22 || !finite3(aim)) return false;
    it.rot_saved[2] = it.float_angles;
    it.rot_saved[1] = {aim.x, aim.y, 0};
    it.net_smooth = 12;
    return true;
}

void item_sentry_register() {
    item_kind_set_hooks(17, nullptr, sentry_update, nullptr);
    item_kind_set_hooks(27, nullptr, sentry_update, nullptr);
    item_kind_set_hooks(29, nullptr, sentry_update, nullptr);
    item_kind_set_hooks(22, nullptr, remote_sentry_update, nullptr);
}
