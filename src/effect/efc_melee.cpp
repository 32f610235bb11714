/*
 * Spawns and steers two kinds of effect on the shared emitter layer: the streak of a melee hit,
 * and the emitters and lights a vehicle carries. Both enter through efc_spawn_effect, after which
 * start, update and finish carry them. The streak takes its hit point once in start, and a swing
 * derives its later points from the timer alone. The vehicle effect binds its slots to nodes in
 * start; from then on its owner writes the slot states and the ground contact, and update turns
 * changes in them into emitters stopped and spawned, with the lights requested again on each pass.
 */
#include "effect/efc_melee.h"

#include <cmath>

#include "base/objhandle.h"
#include "base/quat.h"
#include "core/frametiming.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_impact.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"

namespace {
// Returns its own buffer so that it can stand inside a call. EmitterParams takes pointers, so the
// buffer has to stay in scope until emitter_spawn has run.
const float* fl(const Vec3& v, float out[3]) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return out;
}
bool part_point(RobModel* m, int part, Vec3* out) {
    Mat4 t;
    if (!efc_robot_part_matrix(part, m, &t)) return false;
    *out = {t.m[3], t.m[7], t.m[11]};
    return true;
}
// 60 x 0.15 gives 9 frames. The timer's start value and the divisor in the swing's angle both come
// from here, which makes the arc begin at its full angle.
int swing_frames() { return int(60.0f * 0.15f); }
}  // namespace

// ---- attack ----

uint32_t efc_attack_spawn(const EfcAttackArgs& a) { return efc_spawn_effect(new EfcAttack(a), efc_triple(a.attach)); }

EfcAttack::EfcAttack(const EfcAttackArgs& a) : args(a), timer(float(swing_frames())) {}

// The angle runs with the timer from yaw - 120 degrees to yaw - 240: at timer 9 it is 2.094 -
// 4.189 = -2.094 radians, at 4.5 it is -180 degrees and at 0 it is -4.189. The turns are applied
// at the pivot, ahead of the shift by args.length, so the point keeps that distance from the hit.
// Either output may be null.
void efc_attack_swing_point(const EfcAttack& e, Vec3* position, Vec3* direction) {
    float py[2] = {0, 0};
    dir_to_pitch_yaw(e.dir, py);
    const float t0 = float(swing_frames());
    const float angle = e.timer * 2.0943952f / t0 - 4.1887903f + py[1];
    Mat4 m;
    mat_identity(m);
    mat_translate(m, e.pivot.x, e.pivot.y, e.pivot.z);
    mat_rot_y(m, angle);
    mat_rot_x(m, -py[0]);
    mat_translate(m, 0.0f, -e.args.length, 0.0f);
    if (position) *position = {m.m[3], m.m[7], m.m[11]};
    if (direction) mat_transform_dir(m, Vec3{0, 0, -1}, *direction);
}

// Whatever can refuse the streak is settled before an emitter exists: the arms row's flag, a part
// outside 0 to 30, a robot or part that does not resolve, no attacker. A target whose handle is
// not of kind 0 uses args.pos as it stands.
int EfcAttack::start() {
    if (efc_arms_row(args.arms).flags & EFC_ROW_MELEE_REFUSED) return 0;
    Vec3 hit;
    if (obj_handle_kind(uint32_t(args.target)) == 0) {
        // A player target: the hit part must be one of the robot's 31 parts.
        if (args.part < 0 || args.part > 30) return 0;
        RobModel* t = get_player_robot(args.target);
        if (!t || !part_point(t, args.part, &hit)) return 0;
    } else {
        hit = args.pos;
    }
    RobModel* att = get_player_robot(args.attacker);
    if (!att) return 0;
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    float pos[3], d[3];
    // Mode 1 ends here: the spray is spawned without keeping a handle and alive is cleared, yet 1
    // is returned because the start succeeded. handle stays 0, which is why finish skips this
    // mode.
    if (args.mode == 1) {
        Vec3 a;
        if (!part_point(att, 27, &a)) a = hit;
        Vec3 dd = vec3_sub(a, hit);
        vec3_normalize(dd);
        Vec3 at = hit;
        if (std::fabs(args.length - 1.0f) >= 0.00001f) at = vec3_add(hit, vec3_scale(dd, args.length));
        p.position = fl(at, pos);
        p.direction = fl(dd, d);
        emitter_spawn(nullptr, 123, locator, p);
        alive = 0;
        return 1;
    }
    Vec3 b;
    if (!part_point(att, 2, &b)) b = hit;
    dir = vec3_sub(hit, b);
    vec3_normalize(dir);
    pivot = hit;
    Vec3 at, sd;
    efc_attack_swing_point(*this, &at, &sd);
    p.position = fl(at, pos);
    p.direction = fl(sd, d);
    // A longer reach thins the rate: length 2 gives 0.5. A length near zero falls back to 1
    // instead of being divided by.
    p.rate_scale = std::fabs(args.length) < 0.00001f ? 1.0f : 1.0f / args.length;
    emitter_spawn(&handle, 122, locator, p);
    return 1;
}

// The point is taken before the timer drops. At a time scale of 1 the first update repeats the
// spawn point for timer 9, and the ninth places the emitter for timer 1 and then clears alive.
int EfcAttack::update() {
    Vec3 at, sd;
    efc_attack_swing_point(*this, &at, &sd);
    float pos[3], d[3];
    emitter_move(&handle, fl(at, pos));
    emitter_set_direction(&handle, fl(sd, d));
    timer -= efc_frame_time_scale();
    if (timer <= 0.0f) alive = 0;
    return 1;
}

int EfcAttack::finish() {
    if (args.mode != 1) emitter_stop(&handle);
    return 1;
}

// ---- vehicle ----

namespace {
// The slot's state, 0 to 3, picks the column, and state 0 has neither emitter nor light. The EFX04
// to EFX06 rows repeat 1051 for states 1 to 3, so moving among those does not restart the emitter.
// The last row is the ground slot: its emitter follows from the surface, so its columns stay
// unread.
const EfcVehicleSlotDef kSlots[EFC_VEHICLE_SLOTS] = {
    {0, "EFX01", {0, 1045, 1046, 1047}, {0, 0, 1068, 1069}}, {0, "EFX02", {0, 1045, 1046, 1047}, {0, 0, 1068, 1069}},
    {0, "EFX03", {0, 1045, 1046, 1047}, {0, 0, 1068, 1069}}, {0, "EFX07", {0, 1048, 1049, 1050}, {0, 0, 1068, 1069}},
    {0, "EFX08", {0, 1048, 1049, 1050}, {0, 0, 1068, 1069}}, {0, "EFX09", {0, 1048, 1049, 1050}, {0, 0, 1068, 1069}},
    {1, "EFX04", {0, 1051, 1051, 1051}, {0, 0, 0, 0}},       {1, "EFX05", {0, 1051, 1051, 1051}, {0, 0, 0, 0}},
    {1, "EFX06", {0, 1051, 1051, 1051}, {0, 0, 0, 0}},       {3, nullptr, {0, 0, 0, 0}, {0, 0, 0, 0}},
};
int g_vehicles_live = 0;
int32_t g_vehicle_serial = 0;

uint32_t model_id_of(uint32_t vehicle) {
    const OsoInstance* inst = oso_get_instance(vehicle);
    return inst ? inst->placement.id : 0;
}
}  // namespace

int efc_vehicle_live_count() { return g_vehicles_live; }

uint32_t efc_spawn_vehicle(const EfcVehicleArgs& a) {
    return efc_spawn_effect(new EfcVehicle(a.vehicle, a.spawn_group), a.attach);
}

uint32_t EfcVehicle::light_byte(int k) const {
    // Each vehicle effect has its own serial and ten bytes after serial x 10: two vehicles'
    // lights share a byte only when their serials are 128 apart (the live count of the
    // original gave every vehicle the same bytes).
    return uint32_t(serial * EFC_VEHICLE_SLOTS + k) & 0xFF;
}

// The ground slot has no node name and keeps an empty triple. The live count raised here is
// lowered in finish, so the two must stay paired.
int EfcVehicle::start() {
    for (int k = 0; k < EFC_VEHICLE_SLOTS; ++k) {
        EfcVehicleSlot& s = slots[k];
        s = EfcVehicleSlot{};
        s.def = &kSlots[k];
        if (s.def->node) {
            s.triple.callback = efc_cb_oso_node;
            s.triple.first = vehicle;
            const int node = oso_find_node(vehicle, s.def->node);
            // A node that is not found keeps a triple that never resolves.
            s.triple.second = node > 0 ? uint32_t(node) : 0xFFFFFFFFu;
        }
    }
    serial = g_vehicle_serial++;
    g_vehicles_live++;
    return 1;
}

// When the owner clears active, one pass stops the emitters and zeroes the states, so the owner
// must write the states again. active then goes back to 1, hence it has to be cleared anew for
// each frame the effects should stay off. It begins at 0, so the first update only does this reset
// unless the owner raised it before.
int EfcVehicle::update() {
    if (!active) {
        for (EfcVehicleSlot& s : slots) {
            emitter_stop(&s.handle);
            s.state = 0;
            s.current = 0;
            s.light = 0;
        }
        active = 1;
        return 1;
    }
    for (int k = 0; k < EFC_VEHICLE_SLOTS; ++k) {
        EfcVehicleSlot& s = slots[k];
        const EfcVehicleSlotDef& d = *s.def;
        if (!(d.flags & 2)) {
            const int st = s.state < 0 ? 0 : s.state > 3 ? 3 : s.state;
            const int e = d.emitter[st];
            Mat4 m;
            if (e != s.current) {
                // The number is stored before the spawn is tried, so a node that does not resolve
                // is tried again only after the state asks for another number.
                s.current = e;
                emitter_stop(&s.handle);
                if (e && s.triple.callback && s.triple.callback(s.triple.first, s.triple.second, m.m)) {
                    EmitterParams p;
                    emitter_params_init(&p, spawn_group & 3);
                    p.placement = m.m;
                    emitter_spawn(&s.handle, e, locator_create(s.triple), p);
                }
            }
            if (s.handle && (d.flags & 1)) {
                float pos[3], dir[3];
                const float z[3] = {0, 0, 1};
                if (locator_triple_position(pos, s.triple)) emitter_set_origin(&s.handle, pos);
                if (locator_triple_transform_dir(z, dir, s.triple)) emitter_set_direction(&s.handle, dir);
            }
            const int l = d.light[st];
            if (!l) {
                s.light = 0;
            } else {
                const int32_t loc = locator_create(s.triple);
                LightEfcRequest q{};
                // Bits 20 to 31 carry the locator's low 12 bits and the low byte is left free for
                // the slot: locator 0x123 with slot byte 13 gives 0x1230200D.
                q.flags = (uint32_t(loc & 0xFFF) << 20 | 0x2000u) & ~0xFFu;
                q.flags |= light_byte(k);
                q.def_id = l;
                q.weapon_kind = -1;
                q.variant = 0;
                q.cls = 3;
                q.intensity = 1.0f;
                q.position[2] = 0.7f;
                q.direction[2] = 1.0f;
                light_efc_start(q, &s.light, s.light);
            }
            continue;
        }
        // The ground slot.
        int e = 0;
        if (s.state) {
            const uint32_t attr = efc_hit_attribute(s.ground_hit, s.ground_point);
            const int mat = efc_hit_material(s.ground_hit, s.ground_point);
            e = efc_surface_emitter(model_id_of(vehicle), attr, mat);
        }
        // Without a hit triangle the normal stays zero, so the plane's equation has the same value
        // at every point.
        float plane[4] = {0, 0, 0, 1};
        Vec3 n;
        float dist;
        if (s.ground_hit && fldcol_triangle_plane(s.ground_hit, n, dist)) plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = dist;
        if (e != s.current) {
            s.current = e;
            emitter_stop(&s.handle);
            if (e) {
                float pos[3];
                EmitterParams p;
                emitter_params_init(&p, spawn_group & 3);
                p.position = fl(s.ground_point, pos);
                p.clip_plane = plane;
                emitter_spawn(&s.handle, e, 0, p);
            }
        }
        if (s.handle) {
            float pos[3];
            emitter_set_origin(&s.handle, fl(s.ground_point, pos));
            emitter_set_clip_plane(&s.handle, plane);
        }
    }
    active = 1;
    return 1;
}

int EfcVehicle::finish() {
    for (EfcVehicleSlot& s : slots) {
        emitter_stop(&s.handle);
        s = EfcVehicleSlot{};
    }
    g_vehicles_live--;
    return 1;
}
