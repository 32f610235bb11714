// Turrets (stage objects of kind 1): an arms unit of the master side, the target search
// (machines and robots of another team inside the weapon's field of view and range), the
// node "TURRET" turning toward the nearest one, its turning sound, and firing on the master
// cabinet once the aim is within two degrees and the line is clear.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "base/log.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "field/machine.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "stgobj/stgobj_internal.h"
#include "stgobj/stgobj_world.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTurretCue = 65800;

StgObject* object_of(uint32_t key) {
    StgObjWork* w = stgobj_work();
    if (!w) return nullptr;
    for (StgObject& o : w->objects)
        if (uint32_t(o.owner_key) == key && o.kind == 1) return &o;
    return nullptr;
}

// The muzzle: preset node table 0 (the first callback) or 2 (the second) of the instance.
bool muzzle_by_table(uint32_t key, int table, Mat4* out) {
    const StgObject* o = object_of(key);
    if (!o || !o->oso_handle) return false;
    Mat4 m;
    int node = -1;
    if (!oso_get_preset_node(table, &m, 0, &node, o->oso_handle)) return false;
    if (out) *out = m;
    return true;
}
bool muzzle_a(uint32_t key, uint8_t, Mat4* out) { return muzzle_by_table(key, 0, out); }
bool muzzle_b(uint32_t key, uint8_t, Mat4* out) { return muzzle_by_table(key, 2, out); }

Vec3 column(const Mat4& m, int c) { return {m.m[c], m.m[4 + c], m.m[8 + c]}; }
Vec3 origin(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }

// The node's forward is its -Z axis.
Vec3 forward_of(const Mat4& m) {
    Vec3 f = vec3_scale(column(m, 2), -1.0f);
    vec3_normalize(f);
    return f;
}

int turret_node(const StgObject& o) { return o.oso_handle ? oso_find_node_exact(o.oso_handle, "TURRET") : -1; }

const OsoNode* node_of(const StgObject& o, int n) {
    OsoInstance* inst = oso_get_instance(o.oso_handle);
    return inst && n >= 0 ? oso_get_node(n, inst) : nullptr;
}

float machine_category(uint32_t key) {
    static const int kMap[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
    const uint32_t c = (key >> 12) & 0xFF;
    return c <= 10 ? float(kMap[c]) : 0.0f;
}

}  // namespace

namespace {
// The unit lives in the arms task's list: once that task has gone (or is another one) the
// unit went with it and is only forgotten.
bool unit_live(const StgObject& o) { return o.arms && o.arms_task && arms_task_work() == o.arms_task; }
}  // namespace

StgTurretParams stgobj_turret_params(int arms_id) {
    const ArmsRecord& r = get_arms_record(arms_id, false);
    StgTurretParams p;
    p.h_fov = r.params[0] > 0 ? r.params[0] : 80.0f;
    p.v_fov = r.params[1] > 0 ? r.params[1] : 80.0f;
    p.range = r.range > 0 ? r.range : 90.0f;
    p.bullet_speed = r.bullet_speed;
    p.turn_speed = r.params[2] > 0 ? r.params[2] : 30.0f;
    return p;
}

int stgobj_turret_arms_id(int variant) {
    static const int kIds[3] = {111, 802, 803};
    return kIds[std::clamp(variant, 0, 2)];
}

void stgobj_turret_build(StgObject& o, int variant) {
    if (o.arms) return;
    o.turret_variant = variant;
    // The stage is laid out before the battle opens its arms task: the unit is then made at
    // the turret's first step with the task (stgobj_turret_step), once per task.
    ArmsTaskWork* task = arms_task_work();
    if (!task) return;
    o.arms_task = task;
    if (!arms_unit_create(&o.arms, o.team == 0 ? -5 : -6)) {
        log_print(11, "stgobj: turret %d has no arms unit\n", o.index);
        return;
    }
    o.arms_task = arms_task_work();
    arms_unit_set_owner_id(&o.arms, uint32_t(o.owner_key));
    o.arms->flags &= ~(1u << 26);
    ArmsLoadout lo;
    lo.count = 1;
    lo.arms[0] = stgobj_turret_arms_id(variant);
    arms_unit_setup_loadout(&o.arms, lo, true);
    MuzzleRef m;
    m.user = uint32_t(o.owner_key);
    m.count = 1;
    m.cb[0] = muzzle_a;
    m.cb[1] = muzzle_b;
    arms_unit_set_muzzle(0, m, &o.arms);
    o.turret_arms_id = lo.arms[0];
}

void stgobj_turret_free(StgObject& o) {
    if (unit_live(o)) arms_unit_destroy(&o.arms);
    o.arms = nullptr;
    o.arms_task = nullptr;
    if (o.turn_sound) {
        snd_handle_stop(&o.turn_sound);
        snd_handle_release(&o.turn_sound);
        o.turn_sound = nullptr;
    }
}

float stgobj_turret_sees(const Mat4& base, const StgTurretParams& p, const Vec3& point) {
    const Vec3 at = origin(base);
    const Vec3 d = vec3_sub(point, at);
    const float d2 = vec3_dot(d, d);
    if (d2 > p.range * p.range) return -1.0f;
    // The direction in the base's frame (rotation only; forward is -Z).
    const Vec3 x = column(base, 0), y = column(base, 1), z = column(base, 2);
    const float lx = vec3_dot(d, x), ly = vec3_dot(d, y), lz = -vec3_dot(d, z);
    const float yaw = std::atan2(lx, lz);
    const float pitch = std::atan2(ly, std::sqrt(lx * lx + lz * lz));
    const float hh = p.h_fov * 0.5f * kPi / 180.0f, vh = p.v_fov * 0.5f * kPi / 180.0f;
    if (std::fabs(pitch) > vh || std::fabs(yaw) > hh) return -1.0f;
    return d2;
}

StgTurretTarget stgobj_turret_find_target(const StgObject& o, const Mat4& node, const Mat4& base) {
    StgTurretTarget best;
    const StgTurretParams p = stgobj_turret_params(o.turret_arms_id);
    const float speed_pf = p.bullet_speed * (1.0f / 60.0f);
    const Vec3 at = origin(node);
    auto offer = [&](uint32_t handle, const Vec3& aim, int32_t machine_key) {
        const float d2 = stgobj_turret_sees(base, p, aim);
        if (d2 < 0 || (best.handle != OBJ_HANDLE_NONE && d2 >= best.dist_sq)) return;
        best.handle = handle;
        best.aim = aim;
        best.dist_sq = d2;
        best.machine_key = machine_key;
    };
    {
        StgMachine ms[64];
        const int n = std::min(stgobj_machines(ms, 64), 64);
        for (int i = 0; i < n; ++i) {
            const StgMachine& m = ms[i];
            const float cat = machine_category(uint32_t(m.key));
            if ((cat != 1 && cat != 2) || !(m.life_ratio > 0) || m.side == -1 || m.side == o.team) continue;
            offer((uint32_t(m.key) & 0x0FFFFFFFu) | 0x10000000u, m.pos, m.key);
        }
    }
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (!w || !(w->flags & 0x4000000u) || !(w->flags2 & 0x200000u)) continue;
        if (o.team != -1 && w->team == o.team) continue;
        if (machine_of_player(i) != -1) continue;
        if (!get_player_robot(i)) continue;
        Vec3 aim;
        bool vertical = false;
        if (!player_turret_aim_point(i, &aim, &vertical) && !get_player_position(i, aim)) continue;
        if (speed_pf >= 0.00001f) {
            Vec3 v;
            if (get_player_velocity(i, v)) {
                const float t = std::sqrt(point_dist_sq(&at, &aim)) / speed_pf;
                aim.x += v.x * t;
                aim.z += v.z * t;
                if (vertical) aim.y += v.y * t;
            }
        }
        offer(uint32_t(i), aim, -1);
    }
    return best;
}

bool stgobj_turret_position(int32_t owner_key, Vec3* out) {
    const StgObject* o = object_of(uint32_t(owner_key));
    if (!o) return false;
    const OsoNode* n = node_of(*o, turret_node(*o));
    if (!n) return false;
    if (out) *out = origin(n->world);
    return true;
}

// Turns a forward vector toward a direction by at most `limit` radians; answers the angle
// turned.
float stgobj_turret_turn(const Vec3& forward, const Vec3& dir, float limit, Vec3* out) {
    Vec3 f = forward, d = dir;
    vec3_normalize(f);
    vec3_normalize(d);
    const float c = std::clamp(vec3_dot(f, d), -1.0f, 1.0f);
    const float angle = std::acos(c);
    const float step = std::min(angle, std::max(limit, 0.0f));
    Vec3 axis = vec3_cross(f, d);
    if (vec3_dot(axis, axis) < 1e-12f) {
        if (c > 0) {  // already there
            *out = f;
            return 0.0f;
        }
        axis = vec3_cross(f, {0, 1, 0});  // opposite: turn about any axis across f
        if (vec3_dot(axis, axis) < 1e-12f) axis = vec3_cross(f, {1, 0, 0});
    }
    vec3_normalize(axis);
    const float s = std::sin(step), k = std::cos(step);
    // Rodrigues' rotation of f about axis.
    const Vec3 cr = vec3_cross(axis, f);
    const float ad = vec3_dot(axis, f);
    *out = {f.x * k + cr.x * s + axis.x * ad * (1 - k), f.y * k + cr.y * s + axis.y * ad * (1 - k),
            f.z * k + cr.z * s + axis.z * ad * (1 - k)};
    return step;
}

void stgobj_turret_step(StgObject& o) {
    // The turning loop follows the last step's speed.
    if (o.turret_speed > 0.0008726647f) {
        if (!o.turn_sound) o.turn_sound = snd_se_request(kTurretCue, 1.0f, 0, 0, 0);
        if (o.turn_sound) snd_handle_set_position(&o.pos, 80.0f, o.turn_sound, stgobj_muted() ? 0.0f : 1.0f, 0.0f);
    } else if (o.turn_sound) {
        snd_handle_stop(&o.turn_sound);
        snd_handle_release(&o.turn_sound);
        o.turn_sound = nullptr;
    }
    o.turret_speed = 0;
    const StageImports& links = stage_imports();
    if (!unit_live(o) && arms_task_work() && o.arms_task != arms_task_work()) {
        o.arms = nullptr;  // a unit of an arms task that has gone went with it
        stgobj_turret_build(o, o.turret_variant);
    }
    if (o.state != 2 || !(o.life_ratio > 0) || !unit_live(o) || links.turrets_held()) return;
    const int n = turret_node(o);
    const OsoNode* node = node_of(o, n);
    if (!node) return;
    const StgTurretParams p = stgobj_turret_params(o.turret_arms_id);
    const float limit = stgobj_frame_step() * (1.0f / 60.0f) * p.turn_speed * kPi / 180.0f;
    const Mat4 nm = node->world;
    Mat4 base;
    stgobj_object_matrix(o, base);
    const StgTurretTarget t = stgobj_turret_find_target(o, nm, base);
    if (t.handle == OBJ_HANDLE_NONE) return;
    const Vec3 at = origin(nm);
    const Vec3 before = forward_of(nm);
    Vec3 dir = vec3_sub(t.aim, at);
    vec3_normalize(dir);
    Vec3 f;
    o.turret_speed = stgobj_turret_turn(before, dir, limit, &f);
    // World rotation whose -Z is f: elevation about X, then heading about Y.
    const float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
    const float yaw = std::atan2(f.x, f.z);
    const Vec3 rot{-pitch, yaw + kPi, 0.0f};
    if (OsoInstance* inst = oso_get_instance(o.oso_handle))
        if (OsoNode* wn = oso_get_node(n, inst)) {
            wn->rot = rot;
            wn->flags |= OSON_WORLD_ROT;
            inst->flags |= OSO_POSE_CHANGED;
        }
    // Firing: the master cabinet only, within two degrees of the aim, with a clear line.
    if (!player_master_here()) return;
    if (std::acos(std::clamp(vec3_dot(before, dir), -1.0f, 1.0f)) > 0.034906585f) return;
    Mat4 mm;
    Vec3 muzzle = at;
    if (muzzle_a(uint32_t(o.owner_key), 0, &mm)) muzzle = origin(mm);
    if (colworld()) {
        ColIgnoreList ign;
        ign.count = 0;
        ign.items[ign.count++] = {uint32_t(o.owner_key), 0};
        if (t.machine_key != -1) ign.items[ign.count++] = {uint32_t(t.machine_key), 0};
        colquery_set_ignore_list(&ign);
        const bool blocked = colquery_line_any({muzzle, 0.0f, t.aim});
        colquery_set_ignore_list(nullptr);
        if (blocked) return;
    }
    if (t.handle >> 28 == 0) links.bot_notice_aimed(int(t.handle));
    TargetSet ts;
    target_set_init(ts);
    arms_unit_fire_at_point(*o.arms, t.aim, ts);
    ++o.turret_shots;
}
