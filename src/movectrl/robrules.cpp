// Speed, direction and impulse rules of the movement: relative yaw and direction
// classes, the stick curve, the ground speed with its dash ramp, network follow limits,
// the impulse step, the slope slide and the ride record.
#include <cmath>
#include <initializer_list>

#include "arms/armstable.h"
#include "base/objhandle.h"
#include "core/frametiming.h"
#include "field/objaccess.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "model/fldcol.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

// A step above 0 replaces the live frame timing for both the step and the tick count; 0 means live
// timing.
float g_fixed_step = 0.f;
int g_fixed_ticks = 1;

// The class bounds are the single-precision multiples of pi, compared in double.
constexpr float k01Pi = float(0.1 * M_PI), k03Pi = float(0.3 * M_PI), k07Pi = float(0.7 * M_PI),
                k09Pi = float(0.9 * M_PI);

// Entries 0 to 4 are indexed by immersion, and entries 5 to 9 are the same range for liquid kind
// 3. Immersion 2 gives 0.75 normally and 0.5 for kind 3.
const float kLiquidTable[10] = {1.f, 1.f, 0.75f, 0.5f, 0.5f, 1.f, 0.75f, 0.5f, 0.25f, 0.25f};

// The dash direction table's column for direction class c.
float dash_column(const RobParam& p, int c, int column) { return p.at(size_t(0x58 + 0x14 * c + 4 * column)); }

}  // namespace

float robctrl_frame_step() { return g_fixed_step > 0.f ? g_fixed_step : frame_time_factor(); }
int robctrl_frame_ticks() {
    if (g_fixed_step > 0.f) return g_fixed_ticks;
    // Truncates, so a scale of 1.9 is one tick. A scale below 1 gives none, and the per-tick loops
    // then do nothing in that frame.
    const int n = int(frame_step_scale);
    return n < 0 ? 0 : n;
}
void robctrl_set_frame_time(float step, int ticks) {
    g_fixed_step = step;
    g_fixed_ticks = ticks < 0 ? 0 : ticks;
}

const RobCtrlAssembly& robctrl_assembly(const RobCtrl& c) {
    // One shared default object stands in when no assembly is attached, so callers can read fields
    // without a test.
    static const RobCtrlAssembly kNeutral{};
    return c.assembly ? *c.assembly : kNeutral;
}

int robctrl_held_arms(const RobCtrl& c) {
    const RobMotion& m = c.motion;
    ArmsUnit* u = nullptr;
    if (m.cur_link >= 0 && m.cur_link <= 7) u = m.links[m.cur_link].unit;
    if (!u) u = m.main_unit;
    if (!u) return ARMS_NONE;
    const int slot = robmotion_current_slot(u);
    return slot < 0 ? ARMS_NONE : robmotion_slot_arms_id(u, slot);
}

// Turns d by a and measures the angle from -z, signed by the side of x. With a = 0, (0, 0, -1)
// gives 0 and (1, 0, 0) gives +pi/2; straight back gives +pi.
float dir_relative_yaw(const Vec3& d, float a) {
    const float rx = d.x * std::cos(a) - d.z * std::sin(a);
    const float rz = d.x * std::sin(a) + d.z * std::cos(a);
    const float w = std::atan2(std::fabs(rx), -rz);
    return rx < 0.f ? -w : w;
}

// 0 is front, 1 back, 2 the positive side and 3 the negative. The sides start at 0.3 pi inclusive,
// so w = 1.0 is class 2 because the bound is about 0.942.
int dir_class4(float w) {
    const double a = std::fabs(double(w));
    if (a >= double(k03Pi) && a < double(k07Pi)) return w >= 0.f ? 2 : 3;
    if (a >= double(k07Pi)) return 1;
    return 0;
}

// Splits front and back further: 5 and 6 are the front diagonals, 7 and 8 the back ones. Class 4
// is never returned. A w of -0.5 is front but beyond 0.1 pi, so it gives 6.
int dir_class9(float w) {
    const double a = std::fabs(double(w));
    const int c = dir_class4(w);
    if (c == 0) return a < double(k01Pi) ? 0 : (w >= 0.f ? 5 : 6);
    if (c == 1) return a < double(k09Pi) ? (w >= 0.f ? 7 : 8) : 1;
    return c;
}

float stick_level(float x) {
    const RobParamCommon& cm = robparam_common();
    const float lo = cm.f(0x68), hi = cm.f(0x6C);
    static const float kLevels[6] = {0.f, 0.2f, 0.4f, 0.6f, 0.8f, 1.f};
    int k = 0;
    float b = lo;
    while (x > b && k < 6) {
        b += (hi - lo) * 0.2f;
        ++k;
    }
    return kLevels[k < 5 ? k : 5];
}

// Blends factor g towards 1 by weight v: v = 1 gives g in full, v = 0 gives 1, and g = 0.5 with v
// = 0.5 gives 0.75.
float terrain_reduced(float g, float v) {
    if (v == 1.f) return g;
    float d = 1.f - g;
    d = d < 0.f ? 0.f : (d > 1.f ? 1.f : d);
    return 1.f - v * d;
}

// Works out a target speed from move class, posture and action, then applies it. Class 4 eases
// towards it and runs the dash ramp; other classes take it at once. An override of -1 means the
// playing class.
float robctrl_ground_speed(int override_cls, RobCtrl& c) {
    const RobMotion& m = c.motion;
    const RobParam& P = c.params;
    const RobCtrlAssembly& as = robctrl_assembly(c);
    const int n = robctrl_frame_ticks();
    const float s = robctrl_frame_step();
    const int k = override_cls != -1 ? override_cls : robmotion_move_class(m, false);
    const int e = robmotion_posture(m, false);
    const int t = robmotion_action_type(m, true);
    const int dc = m.move_dir_latched;
    const bool crouched = e >= 2 && e <= 4;
    const bool in_liquid = (c.liquid_kind == 1 || c.liquid_kind == 3) && !crouched;
    const bool carry = one_of(t, {3, 7, 11, 13, 16, 17, 18, 21});
    const bool short_carry = one_of(t, {3, 7, 11, 13, 21});
    const float B = as.dash_speed_bonus;
    // h is the table speed, l the target built from it, mb the target for a kept boost, and u an
    // extra weapon factor that only class 5 changes.
    float h = 0.f, l = 0.f, mb = 0.f, u = 1.f;
    bool set = true;
    switch (k) {
        case 0:
            if (crouched && carry) {
                h = P.at(0x34);
                l = P.at(0x38) * h;
            }
            break;
        case 2:
            if (e == 1) h = P.at(0x2C);
            else if (e < 1 || e > 4) h = P.at(0x28);
            else if (carry) h = P.at(0x34);
            else if ((m.state & 1u) || (c.liquid_kind != 0 && (robctrl_is_kind3(c) || c.blocking_arms_motion)))
                h = P.at(0x30);
            l = P.at(0x38) * h;
            if (in_liquid) l *= terrain_reduced(P.at(0x3C), as.terrain_sense);
            break;
        case 4:
            if (short_carry) {
                h = P.at(0x54);
                l = m.model_values[1] * P.at(0xA8) * h;
                if (in_liquid) l *= terrain_reduced(P.at(0xAC), as.terrain_sense);
            } else if (dc < 0 || dc > 3) {
                h = 0.f;
                // With no valid direction there is no table row, so the function returns later
                // with the present speed and the ramp untouched.
                set = false;
            } else {
                int col = 0;
                // The column follows the ramp: 0 before it and 1 during it on the ground, 4 and 2
                // in the air, while posture 3 has column 3 throughout.
                if (e == 3) col = 3;
                else if (crouched) col = c.ramp_active ? 2 : 4;
                else col = c.ramp_active ? 1 : 0;
                h = dash_column(P, dc, col);
                // 0x5C is column 1 of direction class 0, so the kept boost speed does not depend
                // on the latched direction.
                float total = h, base = P.at(0x5C);
                if (B > 0.f && !crouched) {
                    total = h + B;
                    base = P.at(0x5C) + B;
                }
                l = P.at(0xA8) * total;
                mb = P.at(0xA8) * base;
                if (in_liquid) {
                    const float r = terrain_reduced(P.at(0xAC), as.terrain_sense);
                    l *= r;
                    mb *= r;
                }
            }
            break;
        case 5: {
            float o = 0.f;
            if (short_carry) {
                h = P.at(0x54);
                o = P.at(0xA8) * h;
            } else if (dc < 0 || dc > 3) {
                h = 0.f;
                set = false;
            } else {
                h = dash_column(P, dc, e == 3 ? 3 : (crouched ? 4 : 0));
                o = P.at(0xA8) * ((B > 0.f && !crouched) ? h + B : h);
            }
            if (in_liquid) o *= terrain_reduced(P.at(0xAC), as.terrain_sense);
            int held = ARMS_NONE;
            if (ArmsUnit* mu = m.main_unit) {
                // Same slot rule as heavy_lift_factor: slot 3 when the unit has more than three,
                // else the current one.
                const int slot = robmotion_slot_count(mu) > 3 ? 3 : robmotion_current_slot(mu);
                held = slot < 0 ? ARMS_NONE : robmotion_slot_arms_id(mu, slot);
            }
            const int id = (held >= 0 && held < ARMS_COUNT) ? held : 0;
            const ArmsRecord& r = get_arms_record(id, false);
            u = (m.main_unit && r.group == 26) ? r.params[1] : get_arms_record(88, false).params[1];
            l = u * o;
            break;
        }
        case 3:
        case 6:
        case 7:
            if (m.state & 1u) {
                h = (e == 2 || e == 4) ? P.at(0x48) : (e == 3 ? P.at(0x44) : P.at(0x40));
            } else {
                set = false;
            }
            l = P.at(0x4C) * h;
            if (c.special_state == 1) {
                // Entries 0 and 1 are for the ground, 2 and 3 for postures 2 to 4; boost style 1
                // takes the odd one of each pair.
                const bool alt = as.boost_style == 1;
                l *= crouched ? P.special_mul[alt ? 3 : 2] : P.special_mul[alt ? 1 : 0];
            } else if (c.special_state == 5) {
                l *= crouched ? P.at(0xC8) : P.at(0xC4);
            }
            if (in_liquid) l *= terrain_reduced(P.at(0x50), as.terrain_sense);
            break;
        default:
            l = 0.f;
            break;
    }
    if (h != 0.f) {
        // The floor comes before the liquid factor W, so the final speed in liquid can still fall
        // below it.
        const float floor = P.min_ground_speed_factor * u * h;
        if (l < floor) l = floor;
    }
    int idx = c.immersion < 0 ? 0 : (c.immersion > 4 ? 4 : c.immersion);
    if (c.liquid_kind == 3) idx += 5;
    float W = kLiquidTable[idx];
    if (as.terrain_sense != 1.f) W = terrain_reduced(W, as.terrain_sense);
    if (!set) return c.ground_speed;
    const float T = W * l;
    // Clearing the ramp here makes the next dash begin from its first phase again.
    if (k != 4) {
        c.ground_speed = T;
        c.ramp_active = 0, c.ramp_frames = 0, c.ramp_start = 0, c.ramp_progress = 0;
        c.boost_kept = 0, c.boost_timer = 0;
        for (Vec3& v : c.stick_hist) v = Vec3{0, 0, 0};
        return c.ground_speed;
    }
    bool snap_ok = true;
    if (short_carry) {
        c.ramp_start = 0, c.ramp_frames = 0, c.ramp_active = 0, c.ramp_progress = 0;
        snap_ok = false;
    }
    bool just_on = false;
    if (!c.ramp_active) {
        c.ramp_progress = 0;
        // The ramp is armed once the speed is within 0.01 of the target. T still comes from the
        // column before the ramp, so it becomes the ramp's start value, and the next call reads
        // the ramp column as its end value.
        if (snap_ok && std::fabs(T - c.ground_speed) < 0.01f) {
            c.ground_speed = T;
            c.ramp_active = 1;
            just_on = true;
        } else {
            // Closes a fifth of the gap per tick: from 0 towards 1 it reaches 0.2 after one tick
            // and 0.36 after two.
            for (int i = 0; i < n; ++i) c.ground_speed += (T - c.ground_speed) * 0.2f;
        }
    }
    if (c.ramp_active) {
        const int D = int(as.boost_length * robparam_common().f(0x54));
        if (just_on) {
            c.ramp_frames = D;
            c.ramp_start = T;
        }
        if (c.ramp_frames > 0 && D > 0) {
            c.ramp_frames -= n;
            // p is the share of the ramp already run. With D = 30 and two ticks per frame, the
            // first frame leaves 28 and gives p of about 0.067.
            const float p = 1.f - float(c.ramp_frames) / float(D);
            // Fires in the frame where progress crosses the threshold, for example 0.5 when p goes
            // from 0.47 to 0.53.
            if (c.ramp_progress <= c.ramp_threshold && c.ramp_threshold < p) c.ramp_passed = 1;
            c.ground_speed = c.ramp_start + (T - c.ramp_start) * p;
            c.ramp_progress = p;
            return c.ground_speed;
        }
        if (as.boost_keep_speed) {
            // The flick test belongs to the stick history; without one, only the timer holds the speed.
            if (c.boost_timer > float(int(nominal_fps * 0.1f))) {
                c.ground_speed = mb;
                c.boost_kept = 1;
            } else {
                c.boost_kept = 0;
                for (int i = 0; i < n; ++i) c.ground_speed += (T - c.ground_speed) * 0.2f;
            }
            if (c.boost_timer > 0.f) c.boost_timer -= s;
            else c.boost_timer = 0.f;
        } else {
            for (int i = 0; i < n; ++i) c.ground_speed += (T - c.ground_speed) * 0.2f;
        }
        c.ramp_progress = 1.f;
    }
    return c.ground_speed;
}

// Returns false when the step is not to be followed: the mode is not 6, or the step exceeds 6
// units per tick. True does not say whether a sequence was replaced.
bool robctrl_follow_motion(RobCtrl& c, const Vec3& step) {
    if (c.move_mode != 6) return false;
    RobMotion& m = c.motion;
    const int n = robctrl_frame_ticks();
    const float s = robctrl_frame_step();
    const float L = len(step);
    if (L > 6.f * float(n)) return false;
    const MotionSeqInfo& r = robmotion_info(m, false);
    int mc = r.move_class, po = r.posture;
    const int ty = r.action_type;
    if (c.net_has_vel && robmotion_jump_stage(m) <= 0 && (ty != 5 || m.jump_kind <= 1)) {
        const int ty2 = seqinfo_action_type(m.next_lower_seq);
        const auto busy = [](int t) { return one_of(t, {3, 5, 7, 9, 11, 13, 14, 16, 17, 18, 20, 21}); };
        // Covers a body that has to be moved although its reported velocity is almost zero.
        // Without this it would slide in a standing pose, so class 0 is raised to class 2, with
        // posture 2 for a clear vertical step.
        if (!busy(ty) && !busy(ty2) && len(c.net_vel) * s < 0.01f && L >= 0.01f) {
            if (mc == 0) {
                if (std::fabs(step.y) > 0.5f && po == 0) po = 2;
                mc = 2;
            } else if (mc == 2) {
                if (std::fabs(step.y) > 2.f) {
                    if (po == 0) po = 2;
                } else if (std::fabs(step.y) <= 0.5f) {
                    po = seqinfo_posture(m.next_lower_seq);
                }
            }
            const int next = seqmot_next_sequence(m.lower_seq, ty, m, mc, po);
            // 0 means there is no follow-up sequence, so the one already queued stays.
            if (next != 0) m.next_lower_seq = uint32_t(next);
        }
    }
    return true;
}

// Returns true when step reaches the target. With a base cap of 1 the limit is 1.1: a distance of
// 1 is covered whole, 2 gives a step of 1, and 4 gives half, 2, cut down to 1.1.
bool robctrl_follow_step(RobCtrl& c, const Vec3& target, Vec3& step, float s) {
    const Vec3 d = vec3_sub(target, c.pos);
    const float L = len(d);
    float cap = c.params.at(0x28) * s;
    if (c.net_has_vel && len(c.net_vel) * s >= 1e-4f) cap = len(c.net_vel) * s;
    if (L >= 1e-5f) {
        cap *= 1.1f;
        if (L > cap) {
            Vec3 half = vec3_scale(d, 0.5f);
            const float hl = L * 0.5f;
            if (hl > cap && hl > 0.f) half = vec3_scale(half, cap / hl);
            step = half;
            return false;
        }
    }
    step = d;
    return true;
}

// Returns bits: 1 for an impulse present on entry, 2 for an upward push, 4 for the push given when
// neither foot has support, 8 for ground with attribute 0x8000.
uint32_t robctrl_apply_impulses(RobCtrl& c) {
    uint32_t f = 0;
    if (c.ctrl_kind == 2) {
        c.impulse_vel = c.impulse_last = c.ext_vel = Vec3{0, 0, 0};
        return 0;
    }
    if (vec3_dot(c.impulse_vel, c.impulse_vel) >= 1e-5f) f |= 1;
    const RobMotion& m = c.motion;
    if (c.on_ground && (c.ctl_flags & 1) && robmotion_move_class(m, false) != 9 && robmotion_action_type(m, true) != 5 &&
        !(c.move_mode >= 3 && c.move_mode <= 6) && !c.foot_supported[0] && !c.foot_supported[1]) {
        Vec3 a = vec3_scale(c.walk_vel, 0.02f);
        // Without walking speed the push goes towards the second foot point, at 5 percent of the
        // horizontal distance.
        if (vec3_dot(a, a) < 1e-5f)
            a = Vec3{(c.foot_point[1].x - c.pos.x) * 0.05f, 0.f, (c.foot_point[1].z - c.pos.z) * 0.05f};
        c.impulse_vel = vec3_add(c.impulse_vel, a);
        f |= 4;
    }
    if (robctrl_is_kind3(c) && c.immersion && c.liquid_kind && c.hover_low) c.impulse_vel.y += 0.04f;
    if (c.on_ground && (fldcol_hit_attr(uint32_t(c.ground_hit), &c.pos) & 0x8000u)) f |= 8;
    if (vec3_dot(c.impulse_vel, c.impulse_vel) < 1e-5f) c.impulse_vel = Vec3{0, 0, 0};
    const float iy = c.impulse_vel.y;
    float v = c.vert_speed + iy;
    if (iy > 0.f && !(f & 8)) {
        f |= 2;
        // Limits an upward push to twice the jump speed. ext_vel.y is added afterwards and is not
        // limited.
        const float cap = 2.f * c.params.jump_speed;
        if (v > cap) v = cap;
    }
    c.vert_speed = c.ext_vel.y + v;
    // The vertical part now lives in vert_speed; leaving it here would add it again on the next
    // call.
    c.impulse_vel.y = 0.f;
    c.ext_vel.y = 0.f;
    c.impulse_last = c.impulse_vel;
    return f;
}

void robctrl_slope_step(const Vec3& v, RobCtrl& c, uint32_t f) {
    if (c.ctrl_kind == 2 || (c.move_mode >= 3 && c.move_mode <= 6)) {
        c.slide_vel = Vec3{0, 0, 0};
        return;
    }
    // In the air the slide velocity is kept as it is.
    if (!c.on_ground) return;
    Vec3 N{};
    if (c.ground_hit == 0 || !fldcol_triangle_normal(uint32_t(c.ground_hit), N)) return;
    const int n = robctrl_frame_ticks();
    const Vec3 g{0.f, -0.27240694f, 0.f};
    // Removes gravity's part along the normal, leaving the pull down the slope. On level ground
    // nothing remains, and the length test below then avoids dividing by zero.
    const Vec3 a = vec3_sub(g, vec3_scale(N, vec3_dot(N, g)));
    const Vec3 w = vec3_scale(N, vec3_dot(v, N));
    Vec3 b{};
    const float aa = vec3_dot(a, a);
    if (aa >= 1e-5f) b = vec3_scale(a, vec3_dot(vec3_sub(v, w), a) / aa);
    if (f & 8) {
        // On such ground the count rises with stick input, from at least 2 up to 10, and falls to
        // 1 without input. On other ground it runs down to 0, which makes the target below zero
        // and lets the slide fade.
        if (vec3_dot(c.move_input, c.move_input) >= 1e-5f) {
            c.slide_count += n;
            if (c.slide_count < 2) c.slide_count = 2;
        } else {
            c.slide_count -= n;
            if (c.slide_count < 1) c.slide_count = 1;
        }
        if (c.slide_count > 10) c.slide_count = 10;
    } else {
        c.slide_count -= n;
        if (c.slide_count < 0) c.slide_count = 0;
    }
    Vec3 q{};
    // The count weighs how much of the velocity along the slope is taken off: 3 removes 30
    // percent, 10 all of it.
    if (c.slide_count >= 1) q = vec3_sub(vec3_sub(a, w), vec3_scale(b, 0.1f * float(c.slide_count)));
    for (int i = 0; i < n; ++i) c.slide_vel = vec3_add(c.slide_vel, vec3_scale(vec3_sub(q, c.slide_vel), 0.18f));
    if (vec3_dot(c.slide_vel, c.slide_vel) < 1e-5f) c.slide_vel = Vec3{0, 0, 0};
}

void robctrl_update_ride(RobCtrl& c) {
    if (c.ride_obj == -1 || obj_handle_kind(uint32_t(c.ride_obj)) == 15) {
        c.ride_carry = c.ride_offset = c.ride_point = c.ride_motion = Vec3{0, 0, 0};
        return;
    }
    if (!c.on_ground) return;
    // The object's velocity is its displacement since the last frame it was read.
    Vec3 p{};
    if (!obj_handle_position(uint32_t(c.ride_obj), &p)) return;
    // ride_point.x is a marker: 1 means ride_motion holds the position from the last read. After a
    // clear it is 0, so the first read gives no displacement instead of a jump from the origin.
    const bool same = c.ride_point.x == 1.f;
    const Vec3 t = same ? vec3_sub(p, c.ride_motion) : Vec3{0, 0, 0};
    // The carry is horizontal only, while ride_offset keeps the height change: an object moving by
    // (1, 2, 0) gives (1, 0, 0) and (1, 2, 0).
    c.ride_carry = Vec3{t.x, 0.f, t.z};
    c.ride_offset = t;
    c.ride_point = Vec3{1.f, p.y, 0.f};
    c.ride_motion = p;
}
