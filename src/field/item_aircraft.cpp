// Support aircraft: the support bomber (kind 25) flies a straight run 500 units above the
// thrown marker and drops the item's arms at regular intervals; the large recon plane (kind
// 26) flies a straight line over it. The marker is the item; the aircraft is a scene object
// of its own that fades in, flies, fades out and goes.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "base/mtxstack.h"
#include "core/battlesetup.h"
#include "field/item_internal.h"
#include "model/scnobj.h"
#include "player/player.h"

using namespace item_detail;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFadeFrames = 18.0f;  // 0.3 s
// kind_data: [0..2] path position, [3..5] previous path position, [6..8] path direction,
// [9] distance flown, [10] fade, [11] bombs dropped; heading angles in rot_saved[0],
// the bombing point in `aim`.
enum { kPath = 0, kPrev = 3, kDir = 6, kFlown = 9, kFade = 10, kBombs = 11 };

bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }
Vec3 get3(const ItemWork& it, int at) { return {it.kind_data[at], it.kind_data[at + 1], it.kind_data[at + 2]}; }
void put3(ItemWork& it, int at, const Vec3& v) {
    it.kind_data[at] = v.x, it.kind_data[at + 1] = v.y, it.kind_data[at + 2] = v.z;
}

bool bomber(const ItemWork& it) { return it.kind == 25; }
float run_length(const ItemWork& it) {
    return bomber(it) ? param(it, 0) : (nonzero(param(it, 4)) ? param(it, 4) : 1200.0f);
}
float run_speed(const ItemWork& it) {
    return bomber(it) ? (nonzero(param(it, 1)) ? param(it, 1) : 50.0f) : (nonzero(param(it, 5)) ? param(it, 5) : 200.0f);
}
float air_speed(const ItemWork& it) {
    return nonzero(param(it, 5)) ? param(it, 5) : (bomber(it) ? 300.0f : 200.0f);
}
float bombs_per_second(const ItemWork& it) { return nonzero(param(it, 2)) ? std::clamp(param(it, 2), 0.0f, 60.0f) : 4.0f; }
// Whole seconds of the bomber's run, at most an hour (parameters from the table).
int run_seconds(const ItemWork& it) {
    const float s = run_speed(it);
    const float len = std::clamp(param(it, 0), 0.0f, 1e6f);
    return s > 0 ? int(std::clamp(std::trunc(len) / s, 0.0f, 3600.0f)) : 0;
}
float run_frames(const ItemWork& it) {
    if (bomber(it)) return float(run_seconds(it)) * 60.0f;
    const float s = run_speed(it);
    return s > 0 ? std::clamp(60.0f / s * run_length(it), 0.0f, 216000.0f) : 0.0f;
}
float bomb_interval(const ItemWork& it) {
    const float d = bombs_per_second(it) - 1.0f;
    return d < 1.0f ? 60.0f * 0.33f : 60.0f / d;
}

// Stages whose aircraft fly at a fixed height inside a box around the origin.
bool in_stage_box(Vec3& p) {
    const int stage = battle_setup().loaded_stage;
    const bool boxed = (stage >= 205 && stage <= 208) || (stage >= 226 && stage <= 231);
    if (!boxed) return true;
    p.y = 500.0f;
    return std::fabs(p.x) < 750.0f && std::fabs(p.z) < 750.0f;
}

void drop_bomb(ItemWork& it) {
    if (!controlled_here(it.owner) || !it.arms) return;
    // The unit's muzzle is the bombing point while the bomber runs (item_node_cb_*).
    TargetSet none;
    target_set_init(none);
    arms_unit_fire_at(*static_cast<ArmsUnit*>(it.arms), true, {0, -1, 0}, none);
    it.flags |= IF_FIRED;
}

void aircraft_move(ItemWork& it, bool ending) {
    uint32_t& plane = it.fx_model;
    if (!plane) return;
    const float step = it.step / 60.0f * air_speed(it);
    Vec3 dir = get3(it, kDir);
    Vec3 path = get3(it, kPath);
    put3(it, kPrev, path);
    path = vec3_add(path, vec3_scale(dir, step));
    it.kind_data[kFlown] += step;
    const bool inside = in_stage_box(path);
    put3(it, kPath, path);
    float& fade = it.kind_data[kFade];
    if (!inside || ending) {
        if (fade > 0) fade = std::max(0.0f, fade - 1.0f / kFadeFrames * it.step);
        if (fade <= 0) {
            if (ending) model_destroy(plane);
            else model_set_hidden(plane, true);
            return;
        }
    }
    const Vec3& h = it.rot_saved[0];
    const Vec3 at = vec3_add(path, vec3_scale(dir, bomber(it) ? 0.0f : 500.0f));
    oso_set_node_transform(0, plane, &at, &h, nullptr);
    OsoFade f;
    f.level = std::clamp(fade, 0.0f, 1.0f);
    oso_set_fade(plane, &f);
}

void aircraft_update(ItemWork& it) {
    const bool bomb = bomber(it);
    if (it.phase >= 3) aircraft_move(it, (it.flags & IF_DEAD) != 0);
    switch (it.phase) {
    case 0:
        for (int k : {kFlown, kFade, kBombs}) it.kind_data[k] = 0;
        it.timer = 60;
        it.phase = 1;
        [[fallthrough]];
    case 1: {
        if (it.model && oso_is_motion(it.model, "item1") && oso_is_motion_playing(it.model)) return;
        // The path runs 500 above the marker along its heading (yaw only).
        const float yaw = std::atan2(it.matrix.m[2], it.matrix.m[10]);
        it.rot_saved[0] = {0, std::isfinite(yaw) ? yaw : 0.0f, 0};
        const Vec3 dir{std::sin(it.rot_saved[0].y), 0, std::cos(it.rot_saved[0].y)};
        put3(it, kDir, dir);
        Vec3 path = vec3_add(it.pos, {0, 500, 0});
        if (!bomb) path = vec3_add(path, vec3_scale(dir, param(it, 3) - 0.3f * run_length(it)));
        put3(it, kPath, path);
        put3(it, kPrev, path);
        it.aim = {it.pos.x, it.pos.y + 100.0f, it.pos.z};
        it.phase = 2;
        return;
    }
    case 2:
        it.timer -= it.step;
        if (it.timer > 0) return;
        if (!it.fx_model) {
            const Vec3 at = get3(it, kPath), r = it.rot_saved[0];
            it.fx_model = oso_create(it.def->model_id, &at, &r);
            if (it.fx_model) oso_restart_motion(it.fx_model, 1.0f);
        }
        it.timer = kFadeFrames;
        it.phase = 3;
        return;
    case 3:
        it.timer -= it.step;
        it.kind_data[kFade] = std::clamp((kFadeFrames - it.timer) / kFadeFrames, 0.0f, 1.0f);
        if (it.timer > 0) return;
        it.kind_data[kFade] = 1;
        it.timer = run_frames(it);
        it.phase = 4;
        if (bomb) {
            drop_bomb(it);
            it.kind_data[kBombs] += 1;
            it.hover_wait = bomb_interval(it);
        }
        return;
    case 4:
        it.timer -= it.step;
        if (bomb) {
            it.aim = vec3_add(it.aim, vec3_scale(get3(it, kDir), it.step / 60.0f * air_speed(it)));
            it.hover_wait -= it.step;
            if (it.hover_wait <= 0) {
                drop_bomb(it);
                it.kind_data[kBombs] += 1;
                it.hover_wait = bomb_interval(it);
            }
            // The run ends with its last bomb.
            const float total = bombs_per_second(it) * float(run_seconds(it));
            if (it.kind_data[kBombs] < total) return;
        } else {
            item_sense(it);  // the recon plane sweeps all along its run
            if (it.timer > 0) return;
        }
        it.timer = 90;
        it.phase = 5;
        return;
    case 5:
        it.timer -= it.step;
        it.kind_data[kFade] = std::clamp(it.timer / 90.0f, 0.0f, 1.0f);
        if (it.timer > 0) return;
        model_set_hidden(it.model, true);
        it.timer = 15 * 60;
        it.phase = 6;
        return;
    default:
        it.timer -= it.step;
        if (!it.fx_model || !oso_get_instance(it.fx_model) || it.timer <= 0) mark_dead(it);
        return;
    }
}

void aircraft_clear(ItemWork& it) { model_destroy(it.fx_model); }

}  // namespace

// The bomber's bombing point as its weapon's muzzle (false for any other item or phase).
bool item_bombing_point(const ItemWork& it, Mat4& out) {
    if (it.kind != 25 || it.phase < 3 || it.phase > 4) return false;
    mat_identity(out);
    out.m[3] = it.aim.x, out.m[7] = it.aim.y, out.m[11] = it.aim.z;
    return true;
}

void item_aircraft_register() {
    item_kind_set_hooks(25, nullptr, aircraft_update, aircraft_clear);
    item_kind_set_hooks(26, nullptr, aircraft_update, aircraft_clear);
}
