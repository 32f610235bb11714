// Part-action kinds 7..14: thrust unit, gun unit, drone, fade-in piece, cartridge burst,
// fire cycle, set-up and cool-down effects, grip placement while firing; the set-up
// effects shared with kind 4 and the kind accessors of these kinds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mtxstack.h"
#include "base/quat.h"
#include "model/model_imports.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robact_internal.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "core/gameflow.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTurnRateFactor = 1.0f;  // the gun units' turn rate, one factor for all
const uint8_t kNeutralFlags[4] = {1, 0, 1, 0};

float wrap_pi(float a) {
    // An infinite angle would keep the loops below running forever and a NaN would pass straight
    // through them, so both become 0. A finite 3.5 comes out as about -2.783.
    if (!std::isfinite(a)) return 0.0f;
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Matrices are row-major with the translation in the last column, hence elements 3, 7 and 11.
Vec3 translation(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }

Vec3 root_pos(OsoHandle h) {
    const OsoNode* n = oso_get_node_matrix(0, h);
    return n ? translation(n->world) : Vec3{0, 0, 0};
}

// Gives the public functions at the end access to a kind's work block. The kind is compared first
// because the static_cast itself checks nothing; a wrong kind or a handle without an action yields
// null.
template <class W>
W* work_as(RobActHandle h, int kind) {
    RobPartAction* a = rob_act_get(h);
    return a && rob_act_kind_of(*a) == kind ? static_cast<W*>(a->kind_work) : nullptr;
}

// ---- kind 7: thrust unit ----
struct ThrustWork : RobKindWork {
    // 0 or 1, fixed at creation; it picks the effect row in thrust_update and decides whether the
    // six locators swing.
    int mode = 0;
    int body = 0;
    Vec3 reference{0, 0, 0};
    int32_t effect_value = 2;
    int nozzle[2] = {0, 0};
    // Rest pitch and yaw in radians: both nozzles pitch -45 degrees, the first yaws -20 and the
    // second +20.
    Vec3 rest[2] = {{-0.7853982f, -0.34906587f, 0}, {-0.7853982f, 0.34906587f, 0}};
    uint8_t request[4] = {0, 0, 0, 0}, last[4] = {0, 0, 0, 0};
    bool opening = false, open = false;
    float angle = 0;
    int locator[6] = {0, 0, 0, 0, 0, 0};
};

// ---- kind 8: gun unit ----
struct GunWork : RobKindWork {
    int weapon = 499, second = 505;
    float yaw = 40.0f;
    int gun = 0, eff = 0, efx2 = 0, efx3 = 0;
    Vec3 rest_pos{0, 0, 0}, rest_rot{0, 0, 0}, deployed{0, 0, 0}, recorded{0, 0, 0};
    uint32_t unit = 0;
    // 0 at rest, 1 setting up, 2 deployed and aiming, 3 turning back. The timer below is reused by
    // these states as set-up delay, firing interval and return time, in frame steps.
    int state = 0;
    float timer = 0, back_timer = 0;
    // Counts calls of gun_update, not frame steps, unlike the two timers.
    int refresh = 0;
    bool has_target = false;
    Vec3 target{0, 0, 0};
    SetupEffectWork fx;
};

// ---- kind 9: drone ----
struct DroneWork : RobKindWork {
    int effect = 591;
    OsoObjectId object = 0;
    int request = 0;
    uint32_t source = 0, target = 0;
    bool cancel = false;
    uint32_t chain = 0;
};

// ---- kind 10: fade-in piece ----
struct FadeInWork : RobKindWork {
    int effect = 633;
    int node = 0;
    float timer = 0;
    bool shown = false;
};

// ---- kind 11: cartridge burst ----
struct CartridgeWork : RobKindWork {
    int effect = 605;
    int nodes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool latch = false;
};

// ---- kind 12: fire cycle ----
struct BlzWork : RobKindWork {
    // Inputs from rob_act_blz_fire; they hold until its next call.
    bool first = false, second = false;
    OsoHandle inst = 0;
    int state = 0;
    void* loop = nullptr;
    void* shot = nullptr;
    int32_t sound = -1;
    Vec3 pos{0, 0, 0};
};

// ---- kind 14: grip while firing ----
struct GripWork : RobKindWork {
    OsoHandle inst = 0;
};

bool drone_alive(const DroneWork& w) {
    return w.chain && model_imports().chain_alive(w.chain);
}

}  // namespace

// Works on the edges of the set-up request. The rising edge starts one effect on node_b; the
// falling edge arms a 30-frame cool-down, whose end starts another on node_c. The timer belongs to
// the caller and must persist between updates.
void rob_act_setup_effects(int effect, RobPartAction& a, float* timer, int node_a, int node_b, int node_c,
                           OsoHandle inst) {
    // While setup0 plays, the sign of its speed decides visibility: backwards hides the node,
    // forwards shows it.
    if (oso_is_motion(inst, "setup0"))
        if (OsoNode* n = oso_get_node_matrix(node_a, inst))
            n->flags = oso_get_motion_speed(inst) < 0 ? (n->flags | OSON_HIDDEN) : (n->flags & ~OSON_HIDDEN);
    // Keeping the previous time gives one sound per pass over frame 2.3: going from 2.0 to 3.0
    // plays it, 3.0 to 4.0 does not, and a restart at a low time arms it again.
    if (effect == 731 && oso_is_motion(inst, "shoot0")) {
        const float t = oso_get_motion_time(inst);
        if (a.shot_frame <= 2.3f && t > 2.3f) rob_act_play_sound(67109, root_pos(inst), false);
        a.shot_frame = t;
    }
    const bool req = a.flags & RA_SETUP_REQ, prev = a.flags & RA_SETUP_PREV;
    if (req && !prev) {
        rob_act_bind_effect(inst, node_b, rob_act_effect_of(effect, 2), kNeutralFlags, 2);
        rob_act_play_sound(67110, root_pos(inst), false);
        return;
    }
    if (req) return;
    if (prev) {
        *timer = 30.0f;
    } else if (*timer > 0) {
        *timer -= rob_act_frame_step();
        // True in a single update per cool-down, since the timer is then set to exactly 0 and the
        // branch needs it above 0.
        if (*timer <= 0) {
            *timer = 0;
            rob_act_bind_effect(inst, node_c, rob_act_effect_of(effect, 3), kNeutralFlags, 2);
            rob_act_play_sound(65557, root_pos(inst), false);
        }
    }
    // Reached in every update without a request, cooling down or not; the two returns above leave
    // the locator alone while set-up is requested.
    oso_set_effect_locator(node_b, inst, nullptr, 0);
}

void thrust_create(RobPartAction& a) {
    auto* w = new ThrustWork;
    const OsoHandle h = a.instances[0];
    w->mode = (a.props == 517 || a.props == 669) ? 1 : 0;
    w->opening = w->mode == 1;
    w->body = oso_find_node_exact(h, "BODY");
    const char* nz[2] = {"BOOSTER_L", "BOOSTER_R"};
    for (int n = 0; n < 2; ++n) {
        w->nozzle[n] = oso_find_node_exact(h, nz[n]);
        if (w->nozzle[n]) oso_set_node_transform(w->nozzle[n], h, nullptr, &w->rest[n], nullptr);
    }
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "LOCATOR%d", i + 1);
        w->locator[i] = oso_find_node_exact(h, name);
    }
    // Seeds the position thrust_update measures from; starting at the origin would make the first
    // update see a false high speed.
    if (a.owner)
        if (const Mat4* s = rob_body_world_matrix(a.owner->body, 2)) w->reference = translation(*s);
    a.kind_work = w;
}

// Blends each nozzle towards a target in world space, then expresses the result relative to BODY,
// limits it there and writes it as the node's rotation. Afterwards it matches the four effect
// slots to the requests and swings the locators.
void thrust_update(RobPartAction& a) {
    auto* w = static_cast<ThrustWork*>(a.kind_work);
    if (!w) return;
    const OsoHandle h = a.instances[0];
    const float step = rob_act_frame_step();
    Mat4 B;
    mat_identity(B);
    if (const OsoNode* bn = w->body ? oso_get_node_matrix(w->body, h) : nullptr) B = bn->world;
    // Rigid inverse of B.
    Mat4 Bi;
    mat_identity(Bi);
    // The transpose inverts a pure rotation, so this holds only while BODY carries no scale.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) Bi.m[4 * r + c] = B.m[4 * c + r];
    for (int r = 0; r < 3; ++r)
        Bi.m[4 * r + 3] = -(Bi.m[4 * r] * B.m[3] + Bi.m[4 * r + 1] * B.m[7] + Bi.m[4 * r + 2] * B.m[11]);
    const Mat4* s2 = a.owner ? rob_body_world_matrix(a.owner->body, 2) : nullptr;
    const Vec3 now = s2 ? translation(*s2) : Vec3{0, 0, 0};
    const Vec3 dv = vec3_sub(now, w->reference);
    float speed = std::sqrt(vec3_dot(dv, dv));
    // Distance per frame step, which keeps the 0.02 threshold independent of the frame rate. A
    // step near zero skips the division.
    if (step >= 1e-5f) speed /= step;
    w->reference = now;
    const float wgt = 0.1f * step;
    for (int n = 0; n < 2; ++n) {
        if (!w->nozzle[n]) continue;
        Vec3 target{0, 0, 0};
        // Moving: aim along the X axis of body matrix 29 or 30. Nearly still: carry the rest
        // angles through BODY into world space, so that both cases can blend with the world angles
        // in cur.
        if (speed > 0.02f) {
            Mat4 id;
            mat_identity(id);
            const Mat4* s = a.owner ? rob_body_world_matrix(a.owner->body, 29 + n) : nullptr;
            Vec3 d;
            mat_transform_dir(s ? *s : id, {1, 0, 0}, d);
            // A near-zero direction has no heading, so the target keeps zero angles. Otherwise -Z
            // counts as forward: (0, 0, -1) gives yaw 0 and (-1, 0, 0) gives +90 degrees.
            if (std::fabs(d.x) >= 1e-5f || std::fabs(d.y) >= 1e-5f || std::fabs(d.z) >= 1e-5f)
                target = {std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(-d.x, -d.z), 0};
        } else {
            Mat4 t = B;
            mat_rot_zyx(t, w->rest[n].x, w->rest[n].y, w->rest[n].z);
            mtx_get_euler_zyx(&t, &target);
        }
        Vec3 cur{0, 0, 0};
        if (const OsoNode* nd = oso_get_node_matrix(w->nozzle[n], h)) {
            if (nd->flags & OSON_WORLD_ROT) cur = nd->rot;
            else mtx_get_euler_zyx(&nd->world, &cur);
        }
        Vec3 ang;
        euler_lerp_zyx(cur, target, wgt, ang);
        // Only the forward direction is carried into BODY space, which drops roll and lets pitch
        // and yaw be limited separately.
        Mat4 t = Bi;
        mat_rot_zyx(t, ang.x, ang.y, ang.z);
        Vec3 f;
        mat_transform_dir(t, {0, 0, -1}, f);
        float pitch = ang.x, yaw = ang.y;
        if (std::fabs(f.x) >= 1e-5f || std::fabs(f.y) >= 1e-5f || std::fabs(f.z) >= 1e-5f) {
            pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
            yaw = std::atan2(-f.x, -f.z);
        }
        // Pitch stays between -60 and -20 degrees. The yaw ranges mirror each other, -45 to 20 and
        // -20 to 45, so 0.5 rad on the first nozzle is cut to 0.349.
        pitch = std::clamp(wrap_pi(pitch), -1.0471976f, -0.34906587f);
        yaw = n == 0 ? std::clamp(wrap_pi(yaw), -0.7853982f, 0.34906587f)
                     : std::clamp(wrap_pi(yaw), -0.34906587f, 0.7853982f);
        const Vec3 r{pitch, yaw, 0};
        oso_set_node_transform(w->nozzle[n], h, nullptr, &r, nullptr);
    }
    static const int kEffects[2][4] = {{1598, 1598, 1599, 1599}, {2008, 2008, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const int e = kEffects[w->mode][k];
        if (!e) continue;
        // Binding happens only when a request appears or lapses; a new effect_value alone does not
        // rebind a running effect.
        if (w->request[k] != w->last[k]) {
            w->last[k] = w->request[k];
            const int node = oso_get_indexed_node(h, k);
            if (w->request[k]) {
                const uint8_t fl[4] = {1, 1, 1, 0};
                rob_act_bind_effect(h, node, e, fl, w->effect_value);
            } else if (model_imports().effects_running()) {
                rob_act_bind_effect(h, node, -1, nullptr, 0);
            }
        }
        // A request lasts one update. rob_act_thrust_request has to be repeated before the next
        // one, or the effect counts as no longer wanted.
        w->request[k] = 0;
    }
    if (w->opening) {
        // Two degrees per frame step towards 45 or back to 0. At a step of 1, opening takes 23
        // updates, the last cut short by the limit.
        w->angle = w->open ? std::min(0.7853982f, w->angle + 0.034906585f * step)
                           : std::max(0.0f, w->angle - 0.034906585f * step);
        for (int l : w->locator) {
            if (!l) continue;
            Vec3 r;
            // Read first so that x and z survive; only y follows the angle.
            oso_get_node_transform(l, h, nullptr, &r, nullptr);
            r.y = w->angle;
            oso_set_node_transform(l, h, nullptr, &r, nullptr);
        }
    }
}

// Props found in the table override the defaults of GunWork; others keep 499, 505 and 40. Props
// 657, for example, gives weapon 775, second 772 and a yaw of 25 degrees.
void gun_create(RobPartAction& a) {
    auto* w = new GunWork;
    struct Row {
        int props, weapon, second;
        float yaw;
    };
    static const Row kRows[] = {{431, 500, 506, 40}, {432, 501, 507, 40}, {606, 726, 725, 40},
                                {657, 775, 772, 25}, {658, 776, 773, 25}, {659, 777, 774, 25},
                                {791, 934, 933, 40}, {796, 940, 939, 25}, {843, 992, 991, 40}};
    for (const Row& r : kRows)
        if (r.props == a.props) {
            w->weapon = r.weapon;
            w->second = r.second;
            w->yaw = r.yaw;
        }
    const OsoHandle h = a.instances[0];
    w->gun = oso_find_node(h, "GUN");
    // Captured before gun_update turns the node, because states 0 and 3 bring the gun back to this
    // pose.
    if (w->gun) oso_get_node_transform(w->gun, h, &w->rest_pos, &w->rest_rot, nullptr);
    w->eff = oso_find_node(h, "EFF");
    w->efx2 = oso_find_node(h, "EFX02");
    w->efx3 = oso_find_node(h, "EFX03");
    w->fx.inst = h;
    w->fx.a = oso_get_indexed_node(h, 17);
    w->fx.b = w->efx2;
    w->fx.c = w->efx3;
    w->unit = model_imports().unit_create(a.argument, w->second, a.handle);
    a.kind_work = w;
}

// Zeroes the handle after freeing the unit, so a repeated call does not free it twice.
void gun_destroy(RobPartAction& a) {
    auto* w = static_cast<GunWork*>(a.kind_work);
    if (w && w->unit) model_imports().unit_free(w->unit);
    if (w) w->unit = 0;
}

// Runs the states 0, 1, 2, 3 and back to 0. Dropping the request in state 1 or 2 leads to 3, and a
// new request during 3 waits until the gun is at rest. The early return also freezes the timers.
void gun_update(RobPartAction& a) {
    auto* w = static_cast<GunWork*>(a.kind_work);
    if (!w || !w->gun || a.argument < 0 || model_imports().player_in_machine(a.argument)) return;
    const OsoHandle h = a.instances[0];
    const float step = rob_act_frame_step();
    if (w->weapon == 726) rob_act_setup_effects(726, a, &w->fx.timer, w->fx.a, w->fx.b, w->fx.c, h);
    // The value is treated as degrees per second: 120 gives 2 degrees, about 0.035 rad, at a step
    // of 1.
    const float turn_rate = model_imports().weapon_float(w->weapon, 58) / 60.0f * 0.017453292f * kTurnRateFactor * step;
    // A full angle halved into a limit each way: 60 allows 30 degrees up and down.
    const float vertical = model_imports().weapon_float(w->weapon, 57) * 0.5f * 0.017453292f;
    // Seconds turned into frames: 0.5 becomes 30. Zero or less counts as one second, which keeps
    // the gun from firing in every update.
    float interval = model_imports().weapon_float(w->weapon, 60);
    if (interval <= 0) interval = 1.0f;
    interval *= 60.0f;
    w->timer -= step;
    const bool req = a.flags & RA_SETUP_REQ;
    Vec3 rot;
    oso_get_node_transform(w->gun, h, nullptr, &rot, nullptr);
    const Vec3 gun_pos = translation(oso_get_node_matrix(w->gun, h)->world);
    if (w->state == 0) {
        if (req) {
            w->timer = 60.0f;
            const int s = rob_act_sound_for(w->weapon, 0);
            if (s >= 0) rob_act_play_sound(s, gun_pos, false);
            w->state = 1;
        } else {
            oso_set_node_transform(w->gun, h, &w->rest_pos, &w->rest_rot, nullptr);
        }
        return;
    }
    if ((w->state == 1 || w->state == 2) && !req) {
        w->timer = 30.0f;
        // State 3 blends from here, wherever aiming had left the gun.
        w->recorded = rot;
        const int s = rob_act_sound_for(w->weapon, 1);
        if (s >= 0) rob_act_play_sound(s, gun_pos, false);
        w->state = 3;
        return;
    }
    if (w->state == 1) {
        // Needs both the 60 frames and the end of setup0. The timer then takes on the firing
        // interval, so the first shot waits one full interval.
        if (w->timer <= 0 && !oso_is_motion(h, "setup0")) {
            rob_act_play_pair(0, &a, "hold0", -1.0f, 1.0f, true, 0);
            w->timer = interval;
            Mat4 m;
            mat_identity(m);
            mat_rot_zyx(m, w->rest_rot.x, w->rest_rot.y, w->rest_rot.z);
            Mat4 y;
            mat_identity(y);
            mat_rot_y(y, w->yaw * 0.017453292f);
            Mat4 r;
            // The yaw matrix is the left factor, so the gun turns about its parent's Y axis and
            // not about its own, possibly tilted one.
            mat_mul(y, m, r);
            mtx_get_euler_zyx(&r, &w->deployed);
            oso_set_node_transform(w->gun, h, nullptr, &w->deployed, nullptr);
            w->state = 2;
        }
        return;
    }
    if (w->state == 2) {
        // Searches in every twentieth update; in between the gun keeps aiming at the stored
        // position.
        if (w->refresh <= 0) {
            w->refresh = 20;
            const OsoNode* g = oso_get_node_matrix(w->gun, h);
            const bool narrow = w->weapon == 775 || w->weapon == 776 || w->weapon == 777 || w->weapon == 940;
            w->has_target = g && model_imports().unit_target(a.argument, g->world, 1.0471976f, vertical,
                                                             narrow ? 7 : 9, narrow ? 0x100 : 0x10, &w->target);
            if (w->has_target) w->back_timer = 0;
        }
        --w->refresh;
        if (w->has_target) {
            const Vec3 d = vec3_sub(w->target, gun_pos);
            const float want_yaw = std::atan2(-d.x, -d.z);
            const float want_pitch =
                std::clamp(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), -vertical, vertical);
            // The wrapped difference takes the short way round: from 3.0 to -3.0 the raw -6.0
            // becomes about 0.283, so the gun turns on across pi.
            const float ey = wrap_pi(want_yaw - rot.y), ep = want_pitch - rot.x;
            rot.y = wrap_pi(rot.y + std::clamp(ey, -turn_rate, turn_rate));
            rot.x += std::clamp(ep, -turn_rate, turn_rate);
            oso_set_node_transform(w->gun, h, nullptr, &rot, nullptr);
            // Measured after this update's turn and against the limited pitch; both axes must be
            // within 2 degrees for a shot.
            const float err = std::max(std::fabs(wrap_pi(want_yaw - rot.y)), std::fabs(want_pitch - rot.x));
            if (err <= 0.034906585f && w->timer <= 0 && model_imports().player_here(a.argument)) {
                model_imports().unit_fire(w->unit, w->target);
                w->timer = interval;
                // The shot itself does not depend on the motion; the check keeps a shoot0 still
                // playing from being started over.
                if (oso_is_motion(h, "hold0")) rob_act_play_pair(0, &a, "shoot0", -1.0f, 1.0f, true, 0);
            }
        } else {
            w->back_timer += step;
            // The blend starts from the current angles each time, so f = 0.1 covers a tenth of
            // what is left. After 30 frames without a target f is 1 and the gun stands exactly at
            // deployed.
            const float f = std::clamp(w->back_timer / 30.0f, 0.0f, 1.0f);
            Vec3 r;
            euler_lerp_zyx(rot, w->deployed, f, r);
            oso_set_node_transform(w->gun, h, nullptr, &r, nullptr);
        }
        return;
    }
    // State 3: back to rest.
    const float f = std::clamp(1.0f - w->timer / 30.0f, 0.0f, 1.0f);
    Vec3 r;
    // Here the start is fixed, so the turn is even: with the timer at 15, f is 0.5 and the gun is
    // halfway.
    euler_lerp_zyx(w->recorded, w->rest_rot, f, r);
    oso_set_node_transform(w->gun, h, nullptr, &r, nullptr);
    if (w->timer <= 0) w->state = 0;
}

void drone_create(RobPartAction& a) {
    auto* w = new DroneWork;
    w->effect = a.props == 502 ? 592 : a.props == 503 ? 593 : a.props == 747 ? 888 : 591;
    w->object = a.props_row->objects[4];
    a.kind_work = w;
}

// Only switches the chain off; it is not killed here.
void drone_destroy(RobPartAction& a) {
    auto* w = static_cast<DroneWork*>(a.kind_work);
    if (w && w->chain) model_imports().chain_active(w->chain, false);
}

void drone_update(RobPartAction& a) {
    auto* w = static_cast<DroneWork*>(a.kind_work);
    if (!w) return;
    const bool held = a.flags & RA_HELD;
    // Comes first so that the steps below handle a live chain only and a dead one makes room for a
    // new spawn.
    if (w->chain && !drone_alive(*w)) w->chain = 0;
    if (!held || (!w->chain && w->cancel)) w->request = 0;
    // The request stays pending while catch0 plays, and is tried again in the next update if
    // chain_spawn returns 0. A target from 0xf0000000 up drops it instead.
    if (w->request && held && !w->chain && !oso_is_motion(a.instances[0], "catch0")) {
        if (w->target >= 0xf0000000u) {
            w->request = 0;
        } else {
            w->chain = model_imports().chain_spawn(w->effect, w->object, w->source, w->target);
        }
    }
    if (w->chain) {
        // A chain whose request was withdrawn is switched off but kept until it reports itself
        // finished or cancel is set.
        model_imports().chain_active(w->chain, w->request != 0);
        if (model_imports().chain_finished(w->chain) || w->cancel) {
            model_imports().chain_kill(w->chain);
            w->chain = 0;
        }
    }
}

void fadein_create(RobPartAction& a) {
    auto* w = new FadeInWork;
    w->node = oso_get_indexed_node(a.instances[2], 19);
    w->timer = 60.0f * 0.5f;
    a.kind_work = w;
}

void fadein_update(RobPartAction& a) {
    auto* w = static_cast<FadeInWork*>(a.kind_work);
    if (!w) return;
    const bool shown = a.flags & RA_ROOT_SHOWN;
    // Becoming shown starts the fade over, together with the effect; the first fade already runs
    // from creation.
    if (shown && !w->shown) {
        rob_act_bind_effect(a.instances[2], w->node, rob_act_effect_of(w->effect, 2), kNeutralFlags, 2);
        w->timer = 60.0f * 0.5f;
    }
    w->shown = shown;
    if (w->timer > 0) {
        // Computed before the countdown, so a fade begins at exactly 0; with 15 frames left it is
        // 0.5. Once the timer is 0 the factor is left alone.
        a.alpha_factor = 1.0f - w->timer / (60.0f * 0.5f);
        w->timer = std::max(0.0f, w->timer - rob_act_frame_step());
        if (w->timer <= 0) a.alpha_factor = 1.0f;
    }
}

void cartridge_create(RobPartAction& a) {
    auto* w = new CartridgeWork;
    static const int kSlots[8] = {17, 18, 20, 21, 22, 23, 24, 25};
    for (int i = 0; i < 8; ++i) w->nodes[i] = oso_get_indexed_node(a.instances[0], kSlots[i]);
    a.kind_work = w;
}

void cartridge_update(RobPartAction& a) {
    auto* w = static_cast<CartridgeWork*>(a.kind_work);
    if (!w) return;
    const OsoHandle h = a.instances[0];
    if (rob_act_player_firing(a)) rob_act_place_grip(a, h);
    const bool reloading = oso_is_motion(h, "reload0");
    // The latch allows one burst per reload0 and is armed again only when that motion is no longer
    // playing.
    if (!reloading) {
        w->latch = false;
        return;
    }
    if (w->latch || !a.owner || rob_body_op23_upper(a.owner->body) != 4.0f) return;
    w->latch = true;
    uint8_t block[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const bool have = model_imports().player_weapon_block(a.argument, block);
    const int32_t bound = rob_act_effect_of(605, 13);
    for (int node : w->nodes) {
        // Without a weapon block no cartridges are spawned, but the nodes still get their effect.
        if (have) {
            EfcCartridgeArgs args;
            args.owner = a.argument;
            args.arms = 605;
            args.shot = 1;
            args.delay = 5.0f;
            int32_t d[5];
            std::memcpy(d, block, 8);
            d[2] = d[3] = d[4] = 0;
            std::memcpy(args.port, d, sizeof args.port);
            model_imports().spawn_cartridge(args);
            // The next cartridge's number, wrapped into the block's range.
            const int lo = block[4], n = block[6];
            // With lo 10, n 4 and a current 13, (13 + 1 - 10) % 4 is 0, giving 10 again. Adding n
            // before the second remainder keeps a value below lo from going negative. Only the
            // local copy advances.
            block[5] = uint8_t(n > 0 ? lo + ((block[5] + 1 - lo) % n + n) % n : lo);
        }
        rob_act_bind_effect(h, node, bound, kNeutralFlags, 2);
    }
    Mat4 m;
    if (rob_act_get_muzzle_matrix(a.handle, 0, &m)) rob_act_play_sound(66925, translation(m), false);
}

void blz_create(RobPartAction& a) {
    auto* w = new BlzWork;
    w->inst = a.instances[0];
    int row = 0;
    switch (a.props) {
        case 462: row = 533; break;
        case 463: row = 534; break;
        case 464: row = 535; break;
        case 601: row = 719; break;
        case 642: row = 754; break;
        case 695: row = 833; break;
        default: row = 0;
    }
    // Props outside the list read row 0. A negative result means blz_update plays no sound on
    // entering state 3.
    w->sound = model_imports().weapon_int(row, 68);
    a.kind_work = w;
}

void blz_destroy(RobPartAction& a) {
    if (auto* w = static_cast<BlzWork*>(a.kind_work)) {
        rob_act_release_sound(&w->loop);
        rob_act_release_sound(&w->shot);
    }
}

// Moves from hold (1) through shot (2) to sustained fire (3) by the two inputs, and back to 1 when
// first drops in state 3. Losing the hold resets it to 0 from anywhere.
void blz_update(RobPartAction& a) {
    auto* w = static_cast<BlzWork*>(a.kind_work);
    if (!w) return;
    Mat4 m;
    // Without a muzzle matrix the last position stays in use.
    if (rob_act_get_muzzle_matrix(a.handle, 0, &m)) w->pos = translation(m);
    if (!(a.flags & RA_HELD)) {
        if (a.flags & RA_HELD_PREV) {
            rob_act_release_sound(&w->loop);
            rob_act_release_sound(&w->shot);
        }
        w->state = 0;
        return;
    }
    switch (w->state) {
        case 0:
            // Stays in state 0 and tries again in each update until the motion pair starts.
            if (rob_act_play_pair(0, &a, "hold0", -1.0f, 1.0f, false, 0)) {
                w->state = 1;
                w->loop = rob_act_play_sound(66869, w->pos, true);
            }
            break;
        case 1:
            if (w->first) {
                rob_act_release_sound(&w->loop);
                w->shot = rob_act_play_sound(66979, w->pos, true);
                if (oso_play_motion("shoot1", w->inst, 1.0f)) oso_restart_motion(w->inst, 1.0f);
                w->state = 2;
            }
            break;
        case 2:
            if (w->second) {
                if (w->sound >= 0) w->loop = rob_act_play_sound(w->sound, w->pos, true);
                w->state = 3;
            }
            break;
        default:
            if (!w->first) {
                rob_act_release_sound(&w->loop);
                rob_act_release_sound(&w->shot);
                w->loop = rob_act_play_sound(66869, w->pos, true);
                if (oso_play_motion("hold0", w->inst, 1.0f)) oso_restart_motion(w->inst, 1.0f);
                w->state = 1;
            }
    }
    // Sounds are muted during a cutscene, not released, so the volume comes back by itself.
    const float vol = game_cutscene_playing() ? 0.0f : 1.0f;
    rob_act_place_sound(w->loop, w->pos, vol);
    rob_act_place_sound(w->shot, w->pos, vol);
}

void effect13_create(RobPartAction& a) {
    auto* w = new SetupEffectWork;
    const OsoHandle h = a.instances[0];
    w->inst = h;
    w->eff = oso_find_node(h, "EFF");
    // EFF is the node shown and hidden here, where the gun unit uses indexed node 17.
    w->a = w->eff;
    w->b = oso_find_node(h, "EFX02");
    w->c = oso_find_node(h, "EFX03");
    w->effect = a.props == 602 ? 720 : 716;
    a.kind_work = w;
}

void effect13_update(RobPartAction& a) {
    if (auto* w = static_cast<SetupEffectWork*>(a.kind_work))
        rob_act_setup_effects(w->effect, a, &w->timer, w->a, w->b, w->c, w->inst);
}

void grip_create(RobPartAction& a) {
    auto* w = new GripWork;
    w->inst = a.instances[0];
    a.kind_work = w;
}

void grip_update(RobPartAction& a) {
    auto* w = static_cast<GripWork*>(a.kind_work);
    if (w && rob_act_player_firing(a)) rob_act_place_grip(a, w->inst);
}

// cancel is stored even when the call is refused. A non-zero request is refused while a chain
// lives; a zero one is accepted and switches that chain off in the next update.
bool rob_act_drone_target(RobActHandle h, int request, uint32_t source, uint32_t target, bool cancel) {
    auto* w = work_as<DroneWork>(h, 9);
    if (!w) return false;
    w->cancel = cancel;
    if (drone_alive(*w) && request) return false;
    w->request = request;
    w->source = source;
    w->target = target;
    return true;
}

bool rob_act_drone_active(RobActHandle h) {
    const auto* w = work_as<DroneWork>(h, 9);
    return w && drone_alive(*w);
}

// Leaves the request in place, and drone_update sets the active state from that request again.
void rob_act_drone_stop(RobActHandle h) {
    auto* w = work_as<DroneWork>(h, 9);
    if (w && w->chain && model_imports().effects_running()) model_imports().chain_active(w->chain, false);
}

void rob_act_blz_fire(RobActHandle h, bool first, bool second) {
    if (auto* w = work_as<BlzWork>(h, 12)) {
        w->first = first;
        w->second = second;
    }
}

// -1 tells a wrong handle or kind apart from the idle state 0.
int rob_act_blz_state(RobActHandle h) {
    const auto* w = work_as<BlzWork>(h, 12);
    return w ? w->state : -1;
}

// Kind 1 is passed on to the melee code. For kind 7, slots 0 to 3 share one effect_value, so the
// last caller's value applies to whatever is bound next.
bool rob_act_thrust_request(RobActHandle h, int k, int value) {
    RobPartAction* a = rob_act_get(h);
    if (!a) return false;
    if (rob_act_kind_of(*a) == 1) return rob_act_melee_request(h, k, value);
    auto* w = work_as<ThrustWork>(h, 7);
    if (!w || k < 0 || k > 3) return false;
    w->request[k] = 1;
    w->effect_value = value;
    return true;
}

// Has a visible result only in mode 1, since thrust_update skips the locators otherwise.
void rob_act_thrust_open(RobActHandle h, bool open) {
    if (auto* w = work_as<ThrustWork>(h, 7)) w->open = open;
}

int rob_act_gun_state(RobActHandle h) {
    const auto* w = work_as<GunWork>(h, 8);
    return w ? w->state : -1;
}
