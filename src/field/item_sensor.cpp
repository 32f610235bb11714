// Sensors and recon items: the surface sensors (kind 7, sticky, infrared and switch-type), the
// fast recon drone (kind 9), the search device worn on the owner's back (kind 14), the
// illumination search shell hanging in the sky (kind 19), the search sonar (kind 32) and the
// directional sensor with its sweeping range (kind 34). These hooks place, move and time the
// items and set their ranges; who is found is item_sense's business. All run on every
// cabinet, except the search device's end, which its owner's cabinet decides.
#include <algorithm>
#include <cmath>

#include "core/frametiming.h"
#include "field/item_internal.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"

using namespace item_detail;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDroneClimbSpeed = 18.055555f;  // units per second
// Stands in when parameter 3 is zero. Like the climb speed it is in units per second; drone_update
// divides by 60 for the step of one frame.
constexpr float kDroneCruiseDefault = 36.11111f;
constexpr float kDroneClimb = 130.0f;
constexpr float kSwayStep = 0.0062831854f;
constexpr uint32_t kFlareBurstModel = 0x424100;

// Tells a parameter that is set from one left at zero, where the caller takes its default. NaN
// also compares false, so it falls back to the default too.
bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }
// Whole frames of a time in seconds from the parameters, at most ten minutes.
float frames_of(float seconds) { return std::floor(std::fmin(std::fmax(seconds, 0.0f), 600.0f) * 60.0f); }
// Both ends count. it.def is read without a test, so the item must have its definition.
bool arms_in(const ItemWork& it, int lo, int hi) { return it.def->arms_id >= lo && it.def->arms_id <= hi; }
// False without a model, so an item with no model goes straight to activation instead of waiting
// for a motion that can't end.
bool deploy_running(const ItemWork& it) { return it.model && oso_is_motion(it.model, "item0") && model_busy(it.model); }
bool motion_playing(const ItemWork& it, const char* name) {
    return it.model && oso_is_motion(it.model, name) && model_busy(it.model);
}
// Restarts the motion only once it has ended or another is set, so it can be called each frame
// without holding the model at its first frame.
void keep_playing(ItemWork& it, const char* name) {
    if (!motion_playing(it, name)) model_play(it.model, name);
}
// Turns local +z by the angles, in radians; zero angles give {0, 0, 1}.
Vec3 facing_of(const Vec3& rot) {
    Mat4 m;
    mat_identity(m);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    Vec3 f{};
    mat_transform_dir(m, {0, 0, 1}, f);
    return f;
}

// ---- kind 7 --------------------------------------------------------------------------------

bool infrared(const ItemWork& it) { return arms_in(it, 588, 590); }
bool switch_type(const ItemWork& it) {
    return arms_in(it, 697, 702) || it.def->arms_id == 886 || it.def->arms_id == 887;
}

// The infrared beam runs along the sensor's facing; item_sense reads its vertical plane by
// the plane's normal, this frame's in kind_data[1..3] and the previous frame's in [4..6].
void infrared_beam(ItemWork& it) {
    // The shift has to come before the new normal is written, and once per frame: a second call in
    // the same frame would make both normals equal and lose the sweep between frames.
    for (int k = 0; k < 3; ++k) it.kind_data[4 + k] = it.kind_data[1 + k];
    const Vec3 f = facing_of(it.rot);
    // Up cross facing is {f.z, 0, -f.x}: a beam along +z gives the normal {1, 0, 0}. A beam
    // pointing straight up or down leaves no length to normalize, hence the fixed normal below.
    Vec3 n = vec3_cross({0, 1, 0}, f);
    if (!(vec_normalize(n) > 1e-5f)) n = {1, 0, 0};
    it.kind_data[1] = n.x, it.kind_data[2] = n.y, it.kind_data[3] = n.z;
    // Brings the matrix up to date first, because the head's angles below are worked out from it.
    item_place_matrix(it);
    // The head turns to the beam: the facing in the sensor's own frame (its matrix follows
    // the surface it sticks to).
    const int head = it.model ? oso_find_node_exact(it.model, "HEAD") : 0;
    // Covers both a missing model and a model without the node; the normals are already stored, so
    // sensing works without a head.
    if (head <= 0) return;
    const Mat4& m = it.matrix;
    // Dot products with the matrix axes, which is the inverse of its rotation: world direction to
    // sensor direction.
    const Vec3 l{m.m[0] * f.x + m.m[4] * f.y + m.m[8] * f.z, m.m[1] * f.x + m.m[5] * f.y + m.m[9] * f.z,
                 m.m[2] * f.x + m.m[6] * f.y + m.m[10] * f.z};
    // Pitch is negated because a positive turn about x tips +z downward. A local direction of {1,
    // 0, 0} gives pitch 0 and yaw pi/2; {0, 1, 0} gives pitch -pi/2.
    const Vec3 beam{-std::atan2(l.y, std::sqrt(l.x * l.x + l.z * l.z)), std::atan2(l.x, l.z), 0};
    if (std::isfinite(beam.x) && std::isfinite(beam.y)) oso_set_node_pos_rot(head, it.model, nullptr, &beam);
}

void sensor_update(ItemWork& it) {
    if (it.phase == 0) {
        // Phase 0 repeats until the deploy motion ends, so neither the activation nor any sensing
        // happens before that. Other sensors of this kind activate on their first update.
        if ((infrared(it) || switch_type(it)) && deploy_running(it)) return;
        if (infrared(it) || switch_type(it)) model_play(it.model, "item1");
        if (!it.snd[0]) {
            play_cue(65899, it.pos);
            start_held_cue(it, 65899);
        }
        item_life_from_activation(it);
        it.phase = 1;
        if (infrared(it)) {
            infrared_beam(it);
            for (int k = 0; k < 3; ++k) it.kind_data[4 + k] = it.kind_data[1 + k];
        }
        return;
    }
    // Must run before item_sense, which compares the sides a target was on against both the old
    // and the new plane.
    if (infrared(it)) infrared_beam(it);
    item_sense(it);
}

// ---- kind 9 --------------------------------------------------------------------------------

// kind_data: [0] climbed height; [1] 1 once the cruise start point is taken; the start point
// in history[1].
void drone_update(ItemWork& it) {
    const float range = nonzero(item_record_float(it, 100)) ? item_record_float(it, 100) : 400.0f;
    const float cruise = nonzero(param(it, 3)) ? param(it, 3) : kDroneCruiseDefault;
    const float scale = frame_speed_factor;
    // Runs ahead of the switch, so a drone beyond its range reaches the default case and ends in
    // this same frame. The flag keeps the distance from being measured before a start point
    // exists.
    if (it.phase == 2 && it.kind_data[1] != 0) {
        const Vec3 d = vec3_sub(it.pos, it.history[1]);
        if (vec3_dot(d, d) > range * range) it.phase = 3;
    }
    switch (it.phase) {
    case 0:
        it.speed = kDroneClimbSpeed;
        it.kind_data[0] = 0;
        it.kind_data[1] = 0;
        it.phase = 1;
        item_life_from_activation(it);
        model_play(it.model, "item1");
        start_held_cue(it, 65595);
        break;
    case 1:
        // With the default cruise speed and a speed factor of 1, the first three seconds of
        // acceleration climb about 81 units and the other 49 go at full speed, so the climb takes
        // roughly 4.4 seconds.
        it.vel = {0, it.speed / 60.0f * scale, 0};
        it.kind_data[0] += it.vel.y;
        if (it.kind_data[0] >= kDroneClimb) it.phase = 2;
        break;
    case 2:
        if (it.kind_data[1] == 0) {
            // The cruise starts here: the range is counted from this point.
            it.history[1] = it.pos;
            it.kind_data[1] = 1;
        }
        // Here vel is in the drone's own frame, with travel along its -z; the yaw is applied
        // further down.
        it.vel = {0, 0, -it.speed / 60.0f * scale};
        break;
    default:
        mark_dead(it);
        return;
    }
    // Speeding up to the cruise speed takes three seconds.
    const float accel = (cruise - kDroneClimbSpeed) / 180.0f * scale;
    // A cruise speed below the climb speed makes accel negative, so the clamp changes sides and
    // the drone slows down to it. With the defaults the gain is about 0.1 per frame.
    if (accel >= 0) it.speed = std::min(it.speed + accel, cruise);
    else it.speed = std::max(it.speed + accel, cruise);
    Vec3 v = it.vel;
    if (it.phase == 2) {
        const float yaw = it.rot.y;
        v = {it.vel.z * std::sin(yaw), 0, it.vel.z * std::cos(yaw)};
    }
    // A step that isn't finite is dropped, since a NaN added once would stay in the position for
    // good.
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) it.pos = vec3_add(it.pos, v);
    item_sense(it);
}

// ---- kind 14 -------------------------------------------------------------------------------

int device_action(int arms_id) { return arms_id == 253 ? 241 : arms_id == 254 ? 242 : 240; }

void search_device_update(ItemWork& it) {
    // Elsewhere the device keeps running even when the owner's worn flag is gone; a missing owner
    // or player work also ends it here.
    if (controlled_here(it.owner)) {
        const PlayerWork* w = it.owner >= 0 ? get_player_work(it.owner) : nullptr;
        if (!w || !(w->flags2 & pflag2::DEVICE_WORN)) {
            play_cue(66300, it.pos);
            mark_dead(it);
            return;
        }
    }
    Vec3 p{}, r{};
    if (it.owner >= 0 && get_player_position(it.owner, p)) it.pos = p;
    if (it.owner >= 0 && get_player_rotation(it.owner, r)) {
        it.rot = r;
        Vec3 f = facing_of(r);
        // A facing straight up or down has no horizontal part, so the last good direction stays in
        // use for the cone.
        f.y = 0;
        if (vec_normalize(f) > 1e-5f) it.dir = f;
    }
    // item_sense_range returns this same field for kind 14, so a change here takes effect in the
    // scan at the end of the update.
    float& range = it.kind_data[0];
    switch (it.phase) {
    case 0:
        it.phase = 1;
        range = param(it, 1);
        item_life_from_activation(it);
        play_cue(66301, it.pos);
        start_held_cue(it, 66298);
        return;
    case 1:
        // Parameter 3 is growth per second: 30 adds 0.5 per frame at a speed factor of 1, so going
        // from 10 to 100 takes 180 frames.
        range += param(it, 3) / 60.0f * frame_speed_factor;
        if (range >= param(it, 2)) {
            range = param(it, 2);
            if (PlayerWork* w = it.owner >= 0 ? get_player_work(it.owner) : nullptr; w && w->robot_model)
                if (const uint32_t act = rob_act_find_by_value(w->robot_model, device_action(it.def->arms_id)))
                    rob_act_setup(act, false, 0.0f);
            // The sound of the growing range is let go before the one for full range starts. Phase
            // 2 then holds the range and goes on scanning.
            release_sounds(it);
            start_held_cue(it, 66299);
            it.phase = 2;
        }
        break;
    default:
        break;
    }
    item_sense(it);
}

// ---- kind 19 -------------------------------------------------------------------------------

// kind_data: [0] frames since the shell was lit.
void flare_init(ItemWork& it) {
    if (!it.body) return;
    colbody_set_flags(&it.body, 4u);
    colbody_update_shapes(it.body, true);
}

void flare_update(ItemWork& it) {
    // Values under 1.2 are replaced so that the time left before the opening, hang - 1.2, can't be
    // negative.
    const float hang = param(it, 4) < 1.2f ? 1.7f : param(it, 4);
    const float fall = nonzero(param(it, 5)) ? param(it, 5) : 1.0f;
    switch (it.phase) {
    case 0:
        it.dir = {0, 1, 0};
        it.phase = 1;
        it.timer = frames_of(param(it, 3));
        break;
    case 1:
        it.timer -= it.step;
        if (it.timer > 0) break;
        it.phase = 2;
        // The shell is put as high as it will fall in the hang time: 1.7 seconds is 102 frames, 30
        // before the opening and 72 during it. It therefore lights about parameter 7 above the aim
        // point.
        it.pos = vec3_add(it.aim, {0, std::floor(hang * 60.0f) * it.speed + param(it, 7), 0});
        it.dir = {0, -1, 0};
        it.timer = (hang - 1.2f) * 60.0f;
        break;
    case 2:
        it.timer -= it.step;
        if (it.timer > 0) break;
        it.phase = 3;
        it.timer = 1.2f * 60.0f;
        model_play(it.model, "item1");
        play_cue(66518, it.pos);
        break;
    case 3:
        it.timer -= it.step;
        if (it.timer > 0) break;
        it.phase = 4;
        it.timer = fall * 60.0f;
        // Sinks to 20 above the aim point over the descent time.
        it.speed = std::max(0.0f, it.pos.y - it.aim.y - 20.0f) / (60.0f * fall);
        it.kind_data[0] = 0;
        item_life_from_activation(it);
        if (it.body) colbody_update_shapes(it.body, true);
        start_held_cue(it, 66519);
        break;
    case 4: {
        // Scanning happens in this phase alone, so the shell finds nothing before it is lit or
        // while it goes out.
        item_sense(it);
        const float t = it.kind_data[0];
        // The cosines are added up, so each angle follows a sine. At a step of 1 the swing reaches
        // about 0.3 radians in x over 300 frames and 0.5 in z over 500; the unequal periods keep
        // the two from moving together.
        it.rot.x += std::cos(2.0f * kPi * std::fmod(t, 300.0f) / 300.0f) * kSwayStep;
        it.rot.z += std::cos(2.0f * kPi * std::fmod(t, 500.0f) / 500.0f) * kSwayStep;
        it.kind_data[0] += it.step;
        it.timer -= it.step;
        if (it.timer <= 0) {
            it.phase = 5;
            it.timer = 6;
        }
        break;
    }
    case 5:
        it.timer -= it.step;
        if (it.timer <= 0) mark_dead(it);
        break;
    default:
        break;
    }
    // dir is vertical in these phases, and atan2(0, 0) is 0, so the yaw stays at pi.
    it.rot.y = std::atan2(it.dir.x, it.dir.z) + kPi;
    const Vec3 v = vec3_scale(it.dir, it.speed * frame_speed_factor);
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) it.pos = vec3_add(it.pos, v);
}

// A bullet struck the shell: its burst shows once, where the shell is.
void flare_hit(ItemWork& it, const void*) {
    // Made on the first hit and kept for later ones. A hit while the burst still plays is ignored.
    if (!it.fx_model) it.fx_model = oso_create(kFlareBurstModel, &it.pos, &it.rot);
    if (!it.fx_model || model_busy(it.fx_model)) return;
    // The shell has moved since the burst model was made, so it is placed again before each
    // replay.
    oso_set_node_transform(0, it.fx_model, &it.pos, &it.rot, nullptr);
    oso_restart_motion(it.fx_model, 1.0f);
    model_set_hidden(it.fx_model, false);
}

// ---- kind 32 -------------------------------------------------------------------------------

void sonar_update(ItemWork& it) {
    if (it.phase == 0) {
        it.phase = 1;
        it.timer = frames_of(param(it, 1));
        model_destroy(it.model);
        item_impact(it, nullptr, true);
        item_life_from_activation(it);
        return;
    }
    // Tested before it is lowered: 120 frames at a step of 1 give 120 scans, and the item ends on
    // the following update. A time of zero ends it without a scan.
    if (it.timer > 0) {
        it.timer -= it.step;
        item_sense(it);
        return;
    }
    mark_dead(it);
}

// ---- kind 34 -------------------------------------------------------------------------------

void dir_sensor_update(ItemWork& it) {
    float& range = it.kind_data[0];
    switch (it.phase) {
    case 0:
        if (motion_playing(it, "item0")) return;
        start_held_cue(it, it.def->arms_id == 961 ? 67335 : it.def->arms_id == 962 ? 67336 : 67334);
        item_life_from_activation(it);
        model_play(it.model, "item3");
        range = 0;
        it.phase = 1;
        break;
    case 1:
        keep_playing(it, "item3");
        range += param(it, 3) / 60.0f * frame_speed_factor;
        if (range >= param(it, 2)) {
            range = param(it, 2);
            it.phase = 2;
            it.timer = frames_of(param(it, 5));
        }
        break;
    case 2:
        keep_playing(it, "item3");
        it.timer -= it.step;
        if (it.timer <= 0) {
            // At zero range the scan below still runs and clears detected_mask, so a robot caught
            // again by the next sweep counts as newly found and is reported again.
            range = 0;
            model_play(it.model, "item1");
            it.phase = 3;
            it.timer = frames_of(param(it, 6));
        }
        break;
    case 3:
        it.timer -= it.step;
        if (it.timer <= 0) {
            it.phase = 1;
            model_play(it.model, "item3");
        }
        break;
    default:
        break;
    }
    // in_cone uses only the horizontal part of dir. When up is vertical nothing is left of it, and
    // targets are found only with an opening of 360 or more in parameter 1.
    it.dir = it.up;
    item_sense(it);
}

void flare_bullet(ItemWork& it, const void* bullet) { flare_hit(it, bullet); }

}  // namespace

// Parameter numbers and kind_data slots mean something different for each kind, so a hook given to
// another kind needs matching cases in item_sense_range and item_in_sense_range.
void item_sensor_register() {
    item_kind_set_hooks(7, nullptr, sensor_update, nullptr);
    item_kind_set_hooks(9, nullptr, drone_update, nullptr);
    item_kind_set_hooks(14, nullptr, search_device_update, nullptr);
    item_kind_set_hooks(19, flare_init, flare_update, nullptr);
    item_kind_set_bullet_hook(19, flare_bullet);
    item_kind_set_hooks(32, nullptr, sonar_update, nullptr);
    item_kind_set_hooks(34, nullptr, dir_sensor_update, nullptr);
}
