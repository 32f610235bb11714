// The game rules tutorial: team battle, cores, plants, area moves, communication and the
// touch buttons in six chapters, steps 400..653, with the camera shot that shows the core.
#include <cmath>
#include <cstring>

#include "attract/tutorial.h"
#include "attract/tutorial_chapters.h"
#include "attract/tutorial_script.h"
#include "core/frametiming.h"
#include "hud/hud_services.h"
#include "hud/msg_comm.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "render/camera/camera.h"

namespace {

// first, kind, mark, pose, area, marker, pages, goal, limit, instruction, result, detour
// pages and step, ends, next, voice.
const TutChapter kRows[] = {
    {400, TUT_CH_INTRO, 0, -1, -1, 0, 146, 147, -1, 0, -1, -1, -1, -1, -1, 0, 430, 0x440157B6},
    {430, TUT_CH_PLAIN, 1, 0, 0, 0, 148, 160, 11, 30, 161, 162, -1, -1, -1, 1, 460, 0},
    {460, TUT_CH_PLAIN, 2, 3, 2, 3, 163, 167, 12, 40, -1, -1, 170, 181, 485, 1, 510, 0},
    {510, TUT_CH_PLAIN, 3, 4, 3, 0, 182, 196, 13, 30, -1, -1, -1, -1, -1, 1, 540, 0},
    {540, TUT_CH_PLAIN, 4, 0, 0, 0, 197, 205, -1, 0, -1, -1, -1, -1, -1, 0, 570, 0},
    {570, TUT_CH_PLAIN, 5, 0, -1, 0, 206, 216, 14, 30, 217, 218, -1, -1, -1, 0, 584, 0},
    {584, TUT_CH_CONT, 0, 0, -1, 0, 219, 224, 15, 30, -1, -1, -1, -1, -1, 0, 593, 0},
    {593, TUT_CH_CONT, 0, 0, -1, 0, 225, 232, 16, 30, -1, -1, -1, -1, -1, 1, 620, 0},
    {620, TUT_CH_PLAIN, 6, 0, -1, 0, 233, 247, -1, 0, -1, -1, -1, -1, -1, 0, 650, 0},
    {650, TUT_CH_FINAL, 0, -1, -1, 0, 248, 249, -1, 0, -1, -1, -1, -1, -1, 0, 0, 0x440157B8},
};
// Picks the step 460 row by position; a row inserted above it would point this at another chapter.
const TutChapter& kCore = kRows[2];

// Detour bits of `detour_flags` (chapter 2).
enum : uint32_t { DETOUR_CAMERA = 0x20, DETOUR_GAUGE = 0x40 };
constexpr int kCameraStep = 475;

float enemy_core_gauge() {
    const int own = get_player_team(-2);
    return hud_team_gauge(own == 0 ? 1 : 0);
}

// Steps 584 and 593 use the same pose arguments, 7 and 2, so the friend goes back before the enemy
// is sent there.
void extras(TutorialWork* w, const TutChapter& c) {
    switch (c.first) {
    case 584: tut_send_to_pose(w->cpu_friend, 7, 2); break;
    case 593:
        tut_send_back(w->cpu_friend);
        tut_send_to_pose(w->cpu_enemy, 7, 2);
        break;
    default: break;
    }
}

// Chapter 1 shows its goal only with a computer-driven friend and enemy in the battle.
bool show_ready(TutorialWork* w, const TutChapter& c) {
    if (c.first != 430) return true;
    if (w->cpu_enemy < 0 || w->cpu_friend < 0) return false;
    tut_send_to_pose(w->cpu_enemy, 8, 2);
    tut_send_to_pose(w->cpu_friend, 5, 2);
    return true;
}

// A new start of the core goal brings both detours back; without this a retry would go straight to
// the gauge test.
void goal_started(TutorialWork* w, int goal) {
    if (goal == 12) w->detour_flags &= ~(DETOUR_CAMERA | DETOUR_GAUGE);
}

int goal_check(TutorialWork* w, const TutChapter& c) {
    switch (c.goal) {
    case 11: return (w->events & TUT_EV_CPU_DESTROYED) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 12: {
        // The bit is set before the jump. Otherwise a player still standing in the marker on
        // return would start the camera detour again.
        if (!(w->detour_flags & DETOUR_CAMERA) && tut_own_in_marker(w)) {
            w->detour_flags |= DETOUR_CAMERA;
            tut_goal_stop_for_detour(w, c);
            w->step = kCameraStep;
            return TUT_CHECK_JUMPED;
        }
        // The detour comes before success even after a big hit: a gauge of 0.95 first returns
        // TUT_CHECK_DETOUR, and the next check returns success. At 0.985 the detour runs, but the
        // goal stays open until the gauge is below 0.98.
        const float g = enemy_core_gauge();
        if (!(w->detour_flags & DETOUR_GAUGE) && g < 0.99f) {
            w->detour_flags |= DETOUR_GAUGE;
            return TUT_CHECK_DETOUR;
        }
        return g < 0.98f ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    }
    case 13: return (w->events & TUT_EV_PLANT) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 14: return (w->events & TUT_EV_COMM71) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 15: return (w->events & TUT_EV_COMM24) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 16:
        // The enemy has to be there to be reported, so it is revived when destroyed. Clearing the
        // events keeps one destruction from reviving it again on later checks.
        if (w->events & TUT_EV_CPU_DESTROYED) {
            tut_revive_in_place(w->cpu_enemy);
            w->events &= ~(TUT_EV_CPU_DESTROYED | TUT_EV_DESTROYED);
        }
        return (w->events & TUT_EV_SPOTTED) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    default: return TUT_CHECK_ON;
    }
}

void goal_result(TutorialWork*, int goal, int) {
    // The message goal's own message is forgotten: the HUD's last message word goes back to none.
    if (goal == 14) comm_reset_last_message();
}

// Undoes the placements made by show_ready and extras. The friend placed at step 584 is not
// handled here because extras sends it back at 593.
void faded(TutorialWork* w, const TutChapter& c) {
    if (c.first == 430) {
        tut_send_back(w->cpu_enemy);
        tut_send_back(w->cpu_friend);
    } else if (c.first == 593) {
        tut_send_back(w->cpu_enemy);
    }
}

// The camera detour of chapter 2 (steps 475..478): a look at the enemy core, two pages, and
// back to the goal with the time that was left.
bool camera_detour(TutorialWork* w) {
    if (w->step < kCameraStep || w->step > kCameraStep + 3) return false;
    switch (w->step - kCameraStep) {
    case 0: {
        if (!goal_display_is_idle(&w->goal)) return true;
        player_set_tutorial_hold(true);
        w->timer = tut_frames(1.0f);
        Vec3 own{}, point{};
        get_player_position(-2, own);
        // Without a point the player's own position stands in; len is then 0 and the direction
        // falls back to -z.
        if (!ctpt_get_point_position(1, point)) point = own;
        float dx = point.x - own.x, dz = point.z - own.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 1e-5f) dx /= len, dz /= len;
        else dx = 0, dz = -1;
        const float look[3] = {point.x, point.y, point.z};
        // The eye sits 10 units from the player towards the point, at a fixed height of 12. From
        // (0, 0, 0) to a point at (30, 0, 40) the direction is (0.6, 0.8) and the eye (6, 12, 8).
        const float eye[3] = {own.x + 10.0f * dx, 12.0f, own.z + 10.0f * dz};
        const Camera* cur = camera_table.current;
        const float fov = cur ? cur->fov_y : w->camera_shot.start_fov;
        camera_shot_start(look, &w->camera_shot, eye, fov, float(tut_frames(1.0f)), float(tut_frames(16.0f)));
        ++w->step;
        return true;
    }
    case 1:
        if (w->timer >= 1) return true;
        tut_open_panel(w, 168);
        tut_cue(0x100EA);
        w->timer = tut_frames(8.0f);
        ++w->step;
        return true;
    case 2:
        if (w->timer >= 1 && !w->help.finished) return true;
        tut_show_page(w, 169);
        ++w->step;
        return true;
    default:
        if ((w->timer >= 1 && !w->help.finished) || !help_panel_is_idle(&w->help)) return true;
        help_panel_close(&w->help);
        // Puts back what the detour interrupted: goal display, remaining time, camera and player
        // hold, then returns to the goal's check step.
        w->goal.goal_command = GOAL_CMD_START;
        w->timer = w->saved_timer;
        camera_shot_release(&w->camera_shot);
        player_set_tutorial_hold(false);
        w->step = tut_check_step(kCore);
        return true;
    }
}

// Rotation part of a row-major 4x4 as a unit quaternion (w, x, y, z).
void quat_of(const float m[16], float q[4]) {
    // The branches keep the divisor s well above zero. A half turn about y has diagonal (-1, 1,
    // -1) and trace -1, so it takes the third branch with s = 4 and gives (0, 0, 1, 0).
    const float tr = m[0] + m[5] + m[10];
    if (tr > 0) {
        const float s = std::sqrt(tr + 1.0f) * 2;
        q[0] = 0.25f * s, q[1] = (m[9] - m[6]) / s, q[2] = (m[2] - m[8]) / s, q[3] = (m[4] - m[1]) / s;
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]) * 2;
        q[0] = (m[9] - m[6]) / s, q[1] = 0.25f * s, q[2] = (m[1] + m[4]) / s, q[3] = (m[2] + m[8]) / s;
    } else if (m[5] > m[10]) {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]) * 2;
        q[0] = (m[2] - m[8]) / s, q[1] = (m[1] + m[4]) / s, q[2] = 0.25f * s, q[3] = (m[6] + m[9]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]) * 2;
        q[0] = (m[4] - m[1]) / s, q[1] = (m[2] + m[8]) / s, q[2] = (m[6] + m[9]) / s, q[3] = 0.25f * s;
    }
}

void slerp(const float a[4], const float b_in[4], float k, float out[4]) {
    float b[4] = {b_in[0], b_in[1], b_in[2], b_in[3]};
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A quaternion and its negative are the same rotation; flipping one takes the shorter way
    // round.
    if (d < 0) {
        for (float& v : b) v = -v;
        d = -d;
    }
    float ka = 1 - k, kb = k;
    // Near d = 1 the sine approaches zero, so the linear weights are kept; the normalisation below
    // restores unit length.
    if (d < 0.9995f) {
        const float th = std::acos(d), s = std::sin(th);
        ka = std::sin((1 - k) * th) / s;
        kb = std::sin(k * th) / s;
    }
    float n = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = ka * a[i] + kb * b[i];
        n += out[i] * out[i];
    }
    n = std::sqrt(n);
    if (n > 0)
        for (int i = 0; i < 4; ++i) out[i] /= n;
}

}  // namespace

// The camera shot's blend toward its target, once per frame while it holds a slot; the
// angles are pitch, yaw, roll of a yaw-pitch-roll rotation.
void tutorial_camera_shot_frame(TutorialCameraShot* s) {
    if (s->slot < 0) return;
    if (s->remaining < 0) {
        camera_shot_release(s);
        return;
    }
    // With blend 60 and hold 960, remaining 1020 gives 0, 990 gives 0.5 and 960 gives 1; the hold
    // would run past 1, hence the clamp. A blend near zero jumps to the target instead of dividing
    // by it.
    float k = s->blend < 1e-5f ? 1.0f : 1.0f - (s->remaining - s->hold) / s->blend;
    if (k > 1) k = 1;
    if (k < 0) k = 0;
    s->remaining -= frame_step_scale > 0 ? frame_step_scale : 1.0f;
    float qa[4], qb[4], q[4];
    quat_of(s->start, qa);
    quat_of(s->target, qb);
    slerp(qa, qb, k, q);
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    // These are just the matrix terms the angles need. m6 is minus the sine of pitch, as in the
    // target built by camera_shot_start. Rounding can push it past 1, where asin gives NaN, so it
    // is clamped.
    const float m2 = 2 * (x * z + w * y), m6 = 2 * (y * z - w * x), m10 = 1 - 2 * (x * x + y * y);
    const float m4 = 2 * (x * y + w * z), m5 = 1 - 2 * (x * x + z * z);
    float s6 = -m6;
    if (s6 > 1) s6 = 1;
    if (s6 < -1) s6 = -1;
    const float angles[3] = {std::asin(s6), std::atan2(m2, m10), std::atan2(m4, m5)};
    const float pos[3] = {s->start[3] + (s->target[3] - s->start[3]) * k, s->start[7] + (s->target[7] - s->start[7]) * k,
                          s->start[11] + (s->target[11] - s->start[11]) * k};
    const float fov = s->start_fov + (s->target_fov - s->start_fov) * k;
    Camera& c = camera_table.slots[s->slot];
    c.in_use = 1;
    c.publish = 1;
    // camera_set_look names no slot, so the shot's slot is pushed around it, and the pop below
    // must match.
    camera_push(s->slot);
    camera_set_look(pos, angles);
    c.fov_y = fov;
    // Takes the stored aspect, then width over height, then 16:9. At 16:9 a vertical 60 degrees
    // becomes about 91.5 horizontally.
    const float aspect = c.aspect > 0 ? c.aspect : (c.height > 0 ? c.width / c.height : 16.0f / 9.0f);
    c.fov_x = 2.0f * std::atan(std::tan(fov / 2) * aspect);
    camera_update(&c);
    camera_pop();
}

namespace {

const TutScript kScript = {
    kRows, int(sizeof kRows / sizeof kRows[0]), 1, true, false, true,
    extras, show_ready, goal_started, goal_check, goal_result, faded, camera_detour,
};

// The script runs first: a shot it starts is applied in the same frame at blend 0, and one it
// releases is not applied again.
void rule_frame(TutorialWork* w) {
    tut_script_frame(w, kScript);
    tutorial_camera_shot_frame(&w->camera_shot);
}

}  // namespace

void tutorial_rule_setup(TutorialWork* w) {
    tut_script_setup(w, 400, "rule_genzai", 0x50004u);
    camera_shot_init(&w->camera_shot);
}
void tutorial_rule_step(TutorialWork* w) { rule_frame(w); }
// Leaving in the middle of the detour would otherwise keep the camera slot; with no shot running
// the release returns at once.
void tutorial_rule_cleanup(TutorialWork* w) {
    tut_script_cleanup(w);
    camera_shot_release(&w->camera_shot);
}
