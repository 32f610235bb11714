// Aiming helpers.
#include "enemy/ene_aim.h"

#include <cmath>
#include <utility>

#include "arms/armsparam.h"
#include "base/quat.h"
#include "field/objaccess.h"
#include "model/colworld.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

constexpr float kPitchMin = -1.3962635f;   // -80 degrees
constexpr float kPitchMax = 1.2217305f;    // 70 degrees
constexpr float kGravity = 0.0027240694f;
constexpr float kGravityLight = 0.00027240693f;
constexpr int kLightArmsClass = 11;

// An id outside 0..1010 is answered with arms 0's speed, so callers can pass an unchecked id.
float arms_speed(int arms_id) {
    if (arms_id < 0 || arms_id > 1010) arms_id = 0;
    return get_arms_bullet_speed(arms_id, false);
}

// Height of a shot after it has covered horizontal distance d: the flight time is d over the
// horizontal speed, then v*sin(pitch)*t + h - g*t*t/2. A nearly vertical shot, whose horizontal
// speed is under 0.00001, gets time 0 and so returns the start height h instead of dividing by
// almost zero.
float predicted(float v, float g, float pitch, float d, float h) {
    const float vc = v * std::cos(pitch);
    const float t = vc < 0.00001f ? 0.f : d / vc;
    return v * std::sin(pitch) * t + h - 0.5f * g * t * t;
}

}  // namespace

bool ene_get_target_pos(ObjHandle target, Vec3* out, bool aim) {
    if (!out || target == OBJ_HANDLE_NONE) return false;
    if (!obj_handle_position(target, out)) return false;
    Vec3 part;
    if (aim && obj_handle_kind(target) == 0 && obj_handle_aim_point(target, 0, &part)) *out = part;
    return true;
}

bool ene_target_is_hostile(ObjHandle target, int team) {
    if (target == OBJ_HANDLE_NONE || target >= 0x90000000u) return false;
    switch (obj_handle_kind(target)) {
    case 0: {
        const PlayerId p = PlayerId(target);
        return get_player_work(p) && is_player_targetable(p) && !player_ignored_by_enemies(p) &&
               get_player_team(p) != team;
    }
    case 2: {
        Vec3 pos;
        const int32_t t = obj_handle_team(target);
        // The position itself is thrown away; the call only proves that the object has one. A
        // negative team is refused separately because it would otherwise pass as different from
        // every real team.
        return obj_handle_position(target, &pos) && t >= 0 && t != team;
    }
    case 3: {
        const int32_t t = obj_handle_team(target);
        return t >= 0 && t != team && obj_handle_is_alive(target);
    }
    case 8: return true;
    default: return false;
    }
}

bool ene_target_visible(const EneTargetRef& target, ObjHandle owner, const Vec3& point) {
    Vec3 from;
    if (!ene_get_target_pos(target.handle, &from, target.aim)) return false;
    if (target.aim) from.y += 0.1f;
    colquery_set_default_flags(8u, ENE_SIGHT_CATEGORIES);
    colquery_set_ignore_list(nullptr);
    // The ignored handles belong to the collision query rather than to this call, so the list is
    // emptied before they are added and again after the test, or a later query would inherit them.
    colquery_set_ignore(target.handle, 0);
    if (owner != OBJ_HANDLE_NONE) colquery_set_ignore(owner, 0);
    const ColSegment seg{from, 0.0f, point};
    const bool blocked = colquery_line_any(seg);
    colquery_set_ignore_list(nullptr);
    return !blocked;
}

void ene_make_handle_ref(ObjHandle handle, const EneOwnerWords* owner, EneHandleRef* out, int32_t value, uint8_t byte) {
    if (!out) return;
    *out = EneHandleRef();
    out->owner0 = owner ? owner->word0 : 0;
    out->owner2 = owner ? owner->word2 : 0;
    // With a zero handle has_owner stays 0 even when owner words were just stored.
    if (handle == 0) return;
    out->kind = 2;
    out->has_owner = owner ? 1 : 0;
    out->value2 = byte;
    out->handle = int32_t(handle);
    out->value = value;
}

bool ene_point_in_range(const Vec3* dir, const Vec3& pos, const Vec3& target, float radius, float angle) {
    const Vec3 d{target.x - pos.x, target.y - pos.y, target.z - pos.z};
    // The limit is inclusive: an offset of (3, 0, 4) with radius 5 compares 25 to 25 and passes.
    if (d.x * d.x + d.y * d.y + d.z * d.z > radius * radius) return false;
    if (dir && vec_angle_between(*dir, d) > angle) return false;
    return true;
}

bool ene_target_in_range(const Vec3* dir, const Vec3& pos, ObjHandle target, float radius, float angle) {
    Vec3 t;
    return ene_get_target_pos(target, &t) && ene_point_in_range(dir, pos, t, radius, angle);
}

void ene_lead_offset(int arms_id, const Vec3& target, const Vec3& velocity, const Vec3& shooter, Vec3* out) {
    if (!out) return;
    *out = {0, 0, 0};
    const float per_frame = arms_speed(arms_id) / 60.f;
    // Written as a negated test so that a NaN speed also leaves the offset at zero, and the
    // division below never sees zero.
    if (!(per_frame >= 0.00001f)) return;
    const float dx = target.x - shooter.x, dy = target.y - shooter.y, dz = target.z - shooter.z;
    // Frames of flight to where the target stands now; the extra distance it covers meanwhile is
    // not fed back. At 600 per second the shot moves 10 per frame, so a target 100 away moving 0.5
    // per frame is led by 5.
    const float flight = std::sqrt(dx * dx + dy * dy + dz * dz) / per_frame;
    *out = {velocity.x * flight, velocity.y * flight, velocity.z * flight};
}

void ene_lead_target(int arms_id, ObjHandle target, Vec3* out, const Vec3& shooter) {
    if (!out) return;
    *out = {0, 0, 0};
    Vec3 pos;
    if (!ene_get_target_pos(target, &pos)) return;
    Vec3 vel{0, 0, 0};
    if (obj_handle_kind(target) == 0)
        if (const PlayerWork* w = get_player_work(PlayerId(target))) vel = w->velocity;
    ene_lead_offset(arms_id, pos, vel, shooter, out);
}

// Searches for a pitch whose arc passes within 1 of the target's height, starting from the
// straight line to it. Each round turns the pitch up or down by the step, 10 degrees at first and
// halved whenever the direction reverses. After six rounds the last pitch is used even if it is
// not that close.
float ene_ballistic_height_v(float v, float g, const Vec3& target, const Vec3& shooter) {
    const float dx = target.x - shooter.x, dz = target.z - shooter.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float h = shooter.y;
    float pitch = std::atan2(target.y - shooter.y, d);
    // Also catches a NaN pitch; a target steeper than 80 degrees below gets no correction.
    if (!(pitch >= kPitchMin)) return 0.f;
    if (pitch > kPitchMax) pitch = kPitchMax;
    float height = predicted(v, g, pitch, d, h);
    float step = 0.17453294f;
    int last_dir = 0;
    for (int i = 0; i < 6 && std::fabs(height - target.y) >= 1.f; ++i) {
        const int dir = target.y > height ? 1 : -1;
        if (last_dir != 0 && dir != last_dir) step *= 0.5f;
        last_dir = dir;
        pitch += float(dir) * step;
        if (pitch < kPitchMin) pitch = kPitchMin;
        if (pitch > kPitchMax) pitch = kPitchMax;
        height = predicted(v, g, pitch, d, h);
    }
    // Turns the pitch into a point on the straight aim line above the target: level with the
    // shooter, 100 away and at 10 degrees, that is about 17.6. The 70 degree cap keeps the tangent
    // bounded.
    return h + std::tan(pitch) * d - target.y;
}

float ene_ballistic_height(int arms_id, const Vec3& target, const Vec3& shooter) {
    // Repeats the fallback of arms_speed so that gravity and speed come from the same arms.
    if (arms_id < 0 || arms_id > 1010) arms_id = 0;
    const float g = get_arms_record_class(arms_id) == kLightArmsClass ? kGravityLight : kGravity;
    return ene_ballistic_height_v(arms_speed(arms_id) / 60.f, g, target, shooter);
}

void ene_sort_by_distance(int count, EneKeyDistance* pairs) {
    if (!pairs || count < 2) return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i)
            if (pairs[i].distance > pairs[i + 1].distance) {
                std::swap(pairs[i], pairs[i + 1]);
                swapped = true;
            }
    }
}
