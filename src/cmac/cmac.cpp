// The camera-control task: its state machine, the shared shake and lag filter and the
// helpers its behaviours share.
#include "cmac/cmac.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/heap.h"
#include "base/mat.h"
#include "base/mtxstack.h"
#include "base/quat.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "cmac/cmac_internal.h"
#include "render/render_imports.h"

namespace {
// Runs a camera state machine for one followed player. Each update takes up the state requested
// earlier, runs that state's camera, then chooses the next request from the player's condition and
// the machine in use, so a request takes effect one frame later. Everything that lasts between
// frames sits in the CmacWork block, and the shake, the lag filter and the behaviours signal each
// other through its camera_flags bits. The remaining functions supply weapon-dependent offsets,
// the robot's values for the frame and small angle helpers.
constexpr float kDeg50 = 0.87266463f;
constexpr float kTiltPitch = -0.19198622f;

using cmac::add;
using cmac::len;
using cmac::mul;
using cmac::put;
using cmac::rot_yxz;
using cmac::state_of;
using cmac::sub;
using cmac::targetable;
using cmac::v3;

// A player without a work record reads as having no flags set, so overhead() is false for it.
uint32_t flags_of(int id, int word) {
    const PlayerWork* p = get_player_work(id);
    return p ? (word == 0 ? p->flags : p->flags2) : 0;
}
bool is_down(int id) { return is_player_down(id); }
bool overhead(int id) { return flags_of(id, 0) & (1u << 14); }
int machine_class(int m) { return m >= 0 ? render_imports().camera_machine_class(m) : -1; }

void copy_kill_info(CmacWork* w) {
    const PlayerWork* p = get_player_work(w->followed);
    if (!p) return;
    std::memcpy(w->kill_record, p->last_damage.words, sizeof w->kill_record);
    const int k = p->last_damage.words[0];
    // The killer stays -1 when the damage flag is set or the first word is -4, -5 or -6. The
    // update then copies the record again on later frames, as it does so while the killer is -1.
    w->killer = (p->last_damage.flag || k == -4 || k == -5 || k == -6) ? -1 : k;
}
}  // namespace

namespace cmac {
Mat4 rot_yxz(const float a[3]) {
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, a[0], a[1], a[2]);
    return m;
}
// Angles of two rotations can't simply be added, so they are multiplied as matrices and read back
// as Euler angles. The result is written last, which lets out be the same array as a or b; the
// follow camera calls it that way.
void compose(const float a[3], const float b[3], float out[3]) {
    Mat4 R;
    mat_mul(rot_yxz(a), rot_yxz(b), R);
    Vec3 e;
    mtx_get_euler_yxz(&R, &e);
    put(out, e);
}
Vec3 rotate(const float angles[3], Vec3 v) {
    Vec3 o;
    mat_transform_dir(rot_yxz(angles), v, o);
    return o;
}
float frame_step() { return frame_time_factor(); }
// The fraction is cut off: a scale of 1.5 gives one tick, and a scale below 1 gives none, so the
// per-tick loops do nothing in that frame.
int whole_ticks() { return int(frame_step_scale); }
void set_fov(float fov_y, const float shift[2]) {
    Camera* c = camera_table.current;
    if (!c) return;
    const float aspect = c->aspect > 0.f ? c->aspect : 4.f / 3.f;
    c->fov_y = fov_y;
    // The aspect applies to the tangent of the half angle, not to the angle. With 4:3 and a
    // vertical 0.873 rad the horizontal angle is about 1.11 rad, not 1.16.
    c->fov_x = 2.f * std::atan(aspect * std::tan(fov_y / 2.f));
    const float zero[2] = {0, 0};
    camera_set_lens_shift(shift ? shift : zero);
}
bool aim_angles_of(int id, float out[3]) {
    const PlayerWork* p = get_player_work(id);
    if (!p) return false;
    out[0] = p->aim_angles.x;
    out[1] = p->aim_angles.y;
    out[2] = p->aim_angles.z;
    return true;
}
bool position_of(int id, Vec3& out) { return get_player_position(id, out); }
int state_of(int id) {
    const PlayerWork* p = get_player_work(id);
    return p ? p->state : -1;
}
bool targetable(int id) { return is_player_targetable(id); }
bool is_down(int id) { return is_player_down(id); }
// Ids -2 and -3 count as the own player, and -2 is what cmac_init puts into followed. While there
// is no local index, player 0 stands in for it.
bool own_player(int id) {
    if (id == -2 || id == -3) return true;
    const int local = get_local_player_index();
    return id >= 0 && (local < 0 ? id == 0 : id == local);
}
int master_index() { return get_master_player(); }
}  // namespace cmac

// Eight tables of three rows (camera variants 0..2).
constexpr CameraOffsetRow kOffsetTables[8][3] = {
    {{1.144f, 3.2f, 0, 6.76f}, {1.64f, 2.15f, 0, 6.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{1.144f, 3.2f, 0, 6.76f}, {1.64f, 2.15f, 0, 6.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{0.715f, 3.1f, 0, 0.76f}, {0.79f, 1.8f, 0, 0.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{0.35f, 2.7f, 0, 0.76f}, {0.42f, 1.2f, 0, 0.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{1.144f, 4.0f, 0, 6.76f}, {1.64f, 2.8f, 0, 6.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{0.35f, 3.2f, 0, 0.76f}, {0.42f, 1.2f, 0, 0.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{0, 4.0f, 0, 6.76f}, {0, 2.8f, 0, 6.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
    {{0, 3.5f, 0, 0.76f}, {0.79f, 1.8f, 0, 0.76f}, {1.2f, 1.312f, -1.0f, 0.3f}},
};

const CameraOffsetRow& camera_offset_row(int variant, const CameraArmsInfo& arms, bool by_weapon) {
    // A variant outside 0..2 would read past the table: it takes row 0.
    const int row = (variant >= 0 && variant < 3) ? variant : 0;
    int table = 0;
    if (by_weapon) {
        const int id = (arms.id >= 0 && arms.id <= 1010) ? arms.id : 0;
        // The first match wins, so the order matters: word5 of 10 takes table 2 even in group 41,
        // and id 605 reaches table 7 only when none of the tests above applied. In group 3 the
        // four listed ids take table 5 and the rest table 1.
        if (arms.word5 == 10) table = 2;
        else if (arms.flags & 0x20000000u) table = 3;
        else if (arms.group == 41) table = 4;
        else if (arms.group == 80) table = 6;
        else if (arms.group == 3) table = (id == 363 || id == 371 || id == 379 || id == 387) ? 5 : 1;
        else if (id == 605) table = 7;
        else if (arms.group == 97) table = 2;
        else table = 1;
    }
    return kOffsetTables[table][row];
}


const CameraOffsetRow& camera_offset_table_row(int table, int variant) {
    const int row = (variant >= 0 && variant < 3) ? variant : 0;
    return kOffsetTables[(table >= 0 && table < 8) ? table : 0][row];
}

CameraArmsInfo camera_arms_info(int arms_id) {
    CameraArmsInfo a{};
    a.id = (arms_id >= 0 && arms_id < ARMS_COUNT) ? arms_id : 0;
    // An unknown id, or a table not yet loaded, gives group -1 with zero word5 and flags.
    // camera_offset_row then falls through to table 1, or to table 7 for id 605 before loading.
    if (arms_id < 0 || arms_id >= ARMS_COUNT || !arms_table_loaded()) {
        a.group = -1;
        return a;
    }
    a.word5 = get_arms_record_class(arms_id);
    a.flags = get_arms_flags(arms_id, false);
    a.group = get_arms_group(arms_id);
    return a;
}

void cmac_robot_view(int id, CmacRobotView* out) {
    *out = CmacRobotView{};
    Vec3 p;
    if (cmac::position_of(id, p)) {
        out->has_controller = true;
        put(out->base, p);
    }
    if (const PlayerWork* w = get_player_work(id)) {
        // The down kind is taken from the damage record only in states 6 and 7; otherwise the
        // view's default stays.
        if (w->state == 6 || w->state == 7) out->down_kind = w->last_damage.words[1];
    }
    // The import comes last and receives the view already filled in, so it can replace what was
    // set above.
    render_imports().camera_robot_view(id, out);
}

TaskInfo* camera_task_create() { return cmac_task_open(); }

TaskInfo* cmac_task_open() {
    // The work block is zeroed by the task system.
    TaskInfo* t = open_task_with(600, TASK_TID_TAGGED, int(kCmacTaskTag), 7,
                                 {[](void* w) { cmac_init(static_cast<CmacWork*>(w)); },
                                  [](void* w) { cmac_update(static_cast<CmacWork*>(w)); },
                                  [](void* w) { cmac_exit(static_cast<CmacWork*>(w)); }, nullptr});
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN | TASK_HOLDABLE;
    return t;
}

void cmac_params_reset(CmacWork* w) {
    w->fov = w->base_fov = kDeg50;
    w->tilt[0] = kTiltPitch;
    w->tilt[1] = w->tilt[2] = 0;
    std::memset(w->angles, 0, sizeof w->angles);
    w->lens_shift[0] = w->lens_shift[1] = 0;
    // Clears bits 0..6 and bit 8 and leaves bit 7 alone. With bit 0 clear the next lag filter call
    // snaps to its target, and with bit 4 clear no shake runs.
    w->camera_flags &= ~(0x7Fu | 0x100u);
    w->lag.rate_h = w->lag.rate_v = 1.f;
    camera_shake_reset(&w->shake, 30);
    w->shake.priority = 2;
    w->zoom = 1.f;
}

void cmac_init(CmacWork* w) {
    if (!w) return;
    w->state = -1;
    // State -1 with request 3 makes the first update enter state 3 through the normal change, with
    // the entry flag raised.
    w->requested = 3;
    w->previous = -1;
    w->followed = -2;
    w->killer = -1;
    std::memset(w->kill_record, 0, sizeof w->kill_record);
    w->kill_record[0] = w->kill_record[6] = -1;
    for (int32_t& id : w->cameras) id = camera_alloc();
    cmac_params_reset(w);
    w->down_kind = -1;
    cmac_sortie_reset(w);
    cmac_vehicle_reset(w);
}

void cmac_exit(CmacWork* w) {
    if (!w) return;
    for (int32_t& id : w->cameras) {
        if (id >= 0) camera_release(id);
        // Marking the slot empty keeps a second exit from releasing the same camera again.
        id = -1;
    }
    if (camera_table.current) camera_reset(camera_table.current);
}

void cmac_update(CmacWork* w) {
    if (!w) return;
    // A request for the state already running is no change and doesn't raise the entry flag. Bit 0
    // of flags is cleared at the end of the update, so a behaviour sees it only in the first frame
    // of its state.
    if (w->requested != -1 && w->requested != w->state) {
        w->flags |= 1u;
        w->previous = w->state;
        w->state = w->requested;
        w->requested = -1;
    }
    w->machine = render_imports().camera_own_machine();
    const int id = w->followed;
    const int ps = state_of(id);
    const int mc = machine_class(w->machine);
    switch (w->state) {
    case 0: {
        cmac_follow_camera(w, nullptr);
        const int before = w->requested;
        if (w->machine < 0) {
            if (is_down(id)) w->requested = 1;
            else if (game_sortie_screen_open()) w->requested = 3;
            else if (overhead(id)) w->requested = 4;
        } else if (mc == 0 && ps == 10) {
            w->requested = 2;
            // The seat camera runs at once, after the follow camera in the same frame, though the
            // state number changes only at the next update.
            cmac_machine_seat_camera(w);
        } else if ((mc == 1 || mc == 2) && ps == 11) {
            w->requested = 7;
            // The reset must come before the vehicle camera's first run, which would otherwise
            // start from the values of an earlier ride.
            cmac_vehicle_reset(w);
            cmac_vehicle_camera(w);
        }
        // Going to another state drops a turn still being eased (bit 2 of camera_flags).
        if (w->requested != before) w->camera_flags &= ~4u;
        // Player state 20 is tested last and overrides any request made above.
        if (ps == 20) w->requested = 8;
        break;
    }
    case 1:
        cmac_down_camera(w);
        // The overhead flag goes first, then a targetable player returns to the view that fits the
        // machine. A player still down and not targetable stays here.
        if (overhead(id)) w->requested = 4;
        else if (targetable(id)) {
            if (w->machine < 0) w->requested = 0;
            else if (mc == 0) w->requested = 2;
            else if (mc == 1 || mc == 2) {
                w->requested = 7;
                cmac_vehicle_reset(w);
            }
        } else if (!is_down(id)) {
            w->requested = 3;
        }
        break;
    case 2:
        cmac_machine_seat_camera(w);
        if (w->machine < 0) w->requested = 0;
        break;
    case 3:
        cmac_sortie_camera(w);
        if (overhead(id)) w->requested = 4;
        else if (targetable(id)) w->requested = 0;
        break;
    case 4: cmac_overhead_camera(w); break;
    case 5: cmac_fixed_overview(w); break;
    case 6:
        cmac_attached_camera(w);
        w->requested = 0;  // no player record carries an attached object
        break;
    case 7:
        cmac_vehicle_camera(w);
        if (w->machine < 0) w->requested = targetable(id) ? 0 : 3;
        // Being down wins over having left the machine, so this test follows it.
        if (is_down(id)) w->requested = 1;
        break;
    case 8:
        cmac_turret_camera(w);
        if (is_down(id)) w->requested = 1;
        else if (ps != 20) w->requested = 0;
        break;
    default: break;
    }
    // The kill record is copied in the frame the player goes down, before state 1 starts, and
    // isn't touched while state 1 runs. The killer is forgotten once the player is targetable
    // again.
    if (w->state != 1) {
        if (is_down(id) && w->killer == -1) copy_kill_info(w);
        else if (targetable(id)) w->killer = -1;
    }
    w->flags &= ~1u;
}

// The shake swings along a stored direction and gives a position offset plus the matching small
// pitch and yaw. Both outputs are zeroed first, so each early return means no shake. While bit 4
// of camera_flags is clear, the counters are put back to their starting values for the next shake.
void camera_shake_step(CmacWork* w, float m, float step, int ticks, float pos[3], float ang[3]) {
    CameraShake& s = w->shake;
    std::memset(pos, 0, 12);
    std::memset(ang, 0, 12);
    if (!(w->camera_flags & 0x10u)) {
        s.amplitude = 1.f;
        s.elapsed = s.total = 0;
        s.duration = 30;
        return;
    }
    // The negated comparison also catches NaN. A multiplier near zero ends the shake here, before
    // the division by m further down.
    if (!(m >= 0.f) || std::fabs(m) < 1e-5f) {
        std::memset(s.direction, 0, sizeof s.direction);
        w->camera_flags &= ~0x10u;
        return;
    }
    if (s.elapsed < s.duration) {
        // The factor is 2.5 pi, so the cosine starts at 1 and ends at 0 without a jump. With
        // duration 30 it crosses zero at ticks 6, 18 and 30 and reaches -1 at 12. The amplitude
        // loses 0.05 per step and is gone after 20.
        const float g = std::cos(7.853982f / float(s.duration) * float(s.elapsed)) * s.amplitude * m;
        put(pos, mul(v3(s.direction), g));
        s.amplitude = std::max(s.amplitude - step * 0.05f, 0.f);
        s.elapsed += ticks;
    } else {
        std::memset(s.direction, 0, sizeof s.direction);
        // The flag can outlast the motion: with duration 30 and m 0.5 it stays until 60 ticks have
        // passed, with m 1 or more until 30.
        if (s.total >= std::max(s.duration, int(float(s.duration) / m))) w->camera_flags &= ~0x10u;
    }
    s.total += ticks;
    const Mat4 R = rot_yxz(w->angles);
    Vec3 d;
    mat_transform_dir(R, Vec3{0, 0, w->distance}, d);
    Vec3 delta{0, 0, 0};
    // Turns the offset into angles by comparing the orbit vector with and without it. If no angle
    // can be formed, the angles stay zero.
    if (dir_angle_delta(d, add(d, v3(pos)), &delta)) {
        ang[0] = delta.x;
        ang[1] = delta.y;
    }
}

void camera_shake_update(CmacWork* w, float pos[3], float ang[3]) {
    const float m = 1.f;  // the robot assembly keeps no shake value of its own
    camera_shake_step(w, m, frame_time_factor(), int(frame_step_scale), pos, ang);
}

// p comes in as the wanted point and goes out as the filtered one. Bit 1 of camera_flags means the
// point is chasing its target. With a dead zone of 0.5 a gap of 0.3 leaves the camera still, while
// 0.6 starts a chase that goes on inside the dead zone until the target is reached.
void cmac_lag_filter(CmacWork* w, float p[3], uint32_t control, const CmacLagParams& q, float step, int ticks) {
    CmacLagState& s = w->lag;
    const Vec3 target = v3(p);
    // The first frame or a reset takes the target as it is: p is left unchanged and the stored
    // state starts from it.
    if (!(w->camera_flags & 1u) || (control & 2u)) {
        s.previous_gap = 0;
        w->camera_flags &= ~2u;
        put(s.pos, target);
        s.rate_h = q.rate_h;
        s.rate_v = q.rate_v;
        s.dead_zone = q.dead_zone;
        s.param_id = q.id;
        s.extra = q.extra;
        return;
    }
    const Vec3 start = v3(s.pos);
    const float h = len(sub(target, start));
    // A new parameter set decides afresh whether to chase, but the stored rates are kept, so the
    // speed doesn't jump up.
    if (q.id != s.param_id) {
        s.dead_zone = q.dead_zone;
        s.param_id = q.id;
        s.previous_gap = 0;
        if (h >= q.dead_zone) w->camera_flags |= 2u;
        else w->camera_flags &= ~2u;
    }
    if ((control & 1u) || h >= s.dead_zone) w->camera_flags |= 2u;
    if (!(w->camera_flags & 2u)) {
        put(p, start);
        return;
    }
    const float gx = target.x - start.x, gz = target.z - start.z;
    const float g = std::sqrt(gx * gx + gz * gz);
    float a = q.rate_h;
    const float b = q.rate_v;
    // A horizontal rate above 1 steps past the target. It is cut to 1 once the gap has begun to
    // shrink.
    if (s.previous_gap > g && a >= 1.f) a = 1.f;
    s.previous_gap = g;
    // A rising rate is approached by 3% per tick, a falling one applies at once: from 0.1 toward
    // 0.5 the next value is 0.112.
    auto ease = [](float rate, float stored) { return rate > stored ? stored + (rate - stored) * 0.03f : rate; };
    Vec3 pos = start;
    auto advance = [&](Vec3 from, float eh, float ev) {
        return Vec3{from.x + (target.x - from.x) * eh, from.y + (target.y - from.y) * ev,
                    from.z + (target.z - from.z) * eh};
    };
    for (int i = 0; i < ticks; ++i) {
        const float eh = ease(a, s.rate_h), ev = ease(b, s.rate_v);
        pos = advance(pos, eh, ev);
        s.rate_h = eh;
        s.rate_v = ev;
    }
    // The rest of the step is a share of one more tick: step 1.5 with one whole tick adds half of
    // the next advance, to the position and to both rates.
    const float frac = step - float(ticks);
    if (frac > 0.f) {
        const float eh = ease(a, s.rate_h), ev = ease(b, s.rate_v);
        const Vec3 next = advance(pos, eh, ev);
        pos = add(pos, mul(sub(next, pos), frac));
        s.rate_h += (eh - s.rate_h) * frac;
        s.rate_v += (ev - s.rate_v) * frac;
    }
    // The chase ends within 0.01 of the target, or when the point has moved further than the whole
    // gap, and lands exactly on the target.
    if (len(sub(target, pos)) <= 0.01f || len(sub(pos, start)) > h) {
        w->camera_flags &= ~2u;
        s.previous_gap = 0;
        pos = target;
    }
    put(s.pos, pos);
    put(p, pos);
}

// f is the share of the gap that remains: 0.85 covers 15% of it, and 1 holds the current angles.
// Wrapping the difference takes the short way round: from 3.0 to -3.0 it is +0.283, not -6. The
// outer wrap brings a sum past pi back into range.
void cmac_angle_approach(float out[3], const float current[3], const float target[3], float f) {
    f = std::clamp(f, 0.f, 1.f);
    for (int i = 0; i < 3; ++i)
        out[i] = angle_wrap_pi(current[i] + (1.f - f) * angle_wrap_pi(target[i] - current[i]));
}

