// The basic controls tutorial: nine chapters (view, walk, dash, jump, fire and reload,
// targets, close-range lock, weapon change, crouch and repair), steps 10..353.
#include <cmath>

#include "attract/tutorial.h"
#include "attract/tutorial_chapters.h"
#include "attract/tutorial_script.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"

namespace {

constexpr float kPi = 3.14159265f;
// An eighth of a turn, 45 degrees in radians: the view has to swing this far to each side for goal
// 0.
constexpr float kQuarter = 0.7853982f;

// first, kind, mark, pose, area, marker, pages, goal, limit, instruction, result, detour
// pages and step, ends, next, voice.
const TutChapter kRows[] = {
    {10, TUT_CH_INTRO, 0, -1, -1, 0, 0, 1, -1, 0, -1, -1, -1, -1, -1, 0, 40, 0x440157B5},
    {40, TUT_CH_PLAIN, 1, 0, -1, 0, 2, 6, -1, 0, -1, -1, -1, -1, -1, 0, 70, 0},
    {70, TUT_CH_PLAIN, 2, 0, 0, 0, 7, 13, 0, 20, 14, 15, -1, -1, -1, 1, 100, 0},
    {100, TUT_CH_PLAIN, 3, 0, -1, 1, 16, 22, 1, 30, 23, 24, -1, -1, -1, 1, 130, 0},
    {130, TUT_CH_PLAIN, 4, 0, -1, 1, 25, 30, 2, 30, 31, 32, 33, 38, 145, 1, 160, 0},
    {160, TUT_CH_PLAIN, 5, 1, -1, 2, 39, 47, 3, 30, 48, 49, -1, -1, -1, 1, 190, 0},
    {190, TUT_CH_PLAIN, 6, 0, -1, 0, 50, 55, 4, 20, 56, 57, -1, -1, -1, 0, 199, 0},
    {199, TUT_CH_CONT, 0, -1, -1, 0, 58, 68, 5, 20, 69, 70, -1, -1, -1, 0, 213, 0},
    {213, TUT_CH_CONT, 0, 0, -1, 0, 71, 76, 6, 30, 77, 78, 79, 86, 230, 1, 250, 0},
    {250, TUT_CH_PLAIN, 7, 0, -1, 0, 87, 96, 7, 30, 97, 98, 99, 101, 265, 1, 280, 0},
    {280, TUT_CH_PLAIN, 8, 0, -1, 0, 102, 116, 8, 20, 117, 118, -1, -1, -1, 1, 310, 0},
    {310, TUT_CH_PLAIN, 9, 0, -1, 0, 119, 126, 9, 30, 127, 128, -1, -1, -1, 0, 321, 0},
    {321, TUT_CH_CONT, 0, 2, 1, 0, 129, 141, 10, 30, 142, 143, -1, -1, -1, 1, 350, 0},
    {350, TUT_CH_FINAL, 0, -1, -1, 0, 144, 145, -1, 0, -1, -1, -1, -1, -1, 0, 0, 0x440157B7},
};

// Detour bits of `detour_flags`.
enum : uint32_t { DETOUR_BOOST = 0x4, DETOUR_LOCK = 0x8, DETOUR_DAMAGE = 0x10 };

// The bots keep no forced behaviour: no bot step reads one, so the target robot's bot keeps
// its own (the goals' success does not depend on it).
void bot_force_mode(int, int) {}

// Yaw of the view in radians; 0 when the camera gives no angles.
float view_yaw() {
    float a[3];
    return camera_get_angles(a) ? a[1] : 0.0f;
}

// Brings a difference of two yaws into -pi..pi, so that crossing the seam counts as the small turn
// it is: from 3.1 to -3.1 the raw difference is -6.2, which becomes about 0.08.
float wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Chosen by the chapter's first step, so renumbering a row in kRows means changing its case here
// too, and likewise the test in `faded`.
void extras(TutorialWork* w, const TutChapter& c) {
    switch (c.first) {
    case 213: case 250: tut_send_to_pose(w->cpu_enemy, 7, 2); break;
    case 310:
        tut_send_to_pose(w->cpu_enemy, 7, 2);
        tut_cue_positioned(0x100EA);
        break;
    case 321: tut_send_back(w->cpu_enemy); break;
    default: break;
    }
}

// Prepares what goal_check measures: the yaw that goal 0 compares against, and a hurt robot for
// goal 10.
void goal_started(TutorialWork* w, int goal) {
    switch (goal) {
    case 0:
        w->turn_ref[0] = 0;
        w->turn_ref[1] = view_yaw();
        w->turn_ref[2] = 0;
        break;
    case 6: if (w->cpu_enemy >= 0) bot_force_mode(w->cpu_enemy, 2); break;
    case 7: if (w->cpu_enemy >= 0) bot_force_mode(w->cpu_enemy, 1); break;
    case 10:
        // The repair is reported only when life rises and reaches life_max, so at full life the
        // goal could not be met.
        if (PlayerWork* p = get_player_work(-2)) p->life = 0.3f * p->life_max;
        break;
    default: break;
    }
}

// The target was destroyed the wrong way: it comes back where it stands.
void revive_target(TutorialWork* w) {
    tut_revive_in_place(w->cpu_enemy);
    w->events &= ~(TUT_EV_CPU_DESTROYED | TUT_EV_DESTROYED);
}

// Answers for one frame of the running goal. A detour is asked for at most once per goal,
// remembered by its bit in `detour_flags`; only goals 2, 6 and 7 do so, and their rows carry the
// detour pages and step.
int goal_check(TutorialWork* w, const TutChapter& c) {
    switch (c.goal) {
    case 0: {
        // Each side reached moves the reference to the current view, so the other side is measured
        // from there. Starting at 0, a turn to 0.8 sets 0x2 and makes 0.8 the reference; turning
        // back to 0 gives -0.8 and sets 0x4. Either side may come first.
        const float d = wrap(view_yaw() - w->turn_ref[1]);
        if (d >= kQuarter) {
            w->turn_flags |= 0x2;
            w->turn_ref[1] = view_yaw();
        } else if (d <= -kQuarter) {
            w->turn_flags |= 0x4;
            w->turn_ref[1] = view_yaw();
        }
        return (w->turn_flags & 0x6) == 0x6 ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    }
    case 1: case 3: return tut_own_in_marker(w) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 2:
        // Tested before the marker, so the first dash brings up the detour pages even if it also
        // reaches the marker.
        if (!(w->detour_flags & DETOUR_BOOST) && (w->events & TUT_EV_DASH)) {
            w->detour_flags |= DETOUR_BOOST;
            return TUT_CHECK_DETOUR;
        }
        if (!tut_own_in_marker(w)) return TUT_CHECK_ON;
        if (w->events & TUT_EV_DASH) return TUT_CHECK_SUCCESS;
        // The marker was reached without a dash: the robot goes back to the start pose and the
        // goal stays open. In state 3 no warp is requested; the test runs again on the next check.
        if (!player_in_state_3(-2)) {
            const Vec3 p{w->start_pose[0], w->start_pose[1], w->start_pose[2]};
            const Vec3 r{w->start_pose[3], w->start_pose[4], w->start_pose[5]};
            player_request_warp(-2, &p, &r, 2, false);
        }
        return TUT_CHECK_ON;
    case 4:
        // Counts checks that saw a shot, not rounds: tutorial_observe_robots reports one event
        // however many rounds left in the frame. The events are cleared because a bit left set
        // would be counted again at every check.
        if (w->events & TUT_EV_SHOT) {
            ++w->shot_count;
            w->events = 0;
        }
        return w->shot_count >= 21 ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 5: return (w->events & TUT_EV_RELOAD) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 6:
        if ((w->events & TUT_EV_DAMAGED) && !(w->detour_flags & DETOUR_DAMAGE)) {
            w->detour_flags |= DETOUR_DAMAGE;
            return TUT_CHECK_DETOUR;
        }
        return (w->events & TUT_EV_CPU_DESTROYED) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 7:
        if ((w->events & TUT_EV_CLOSE_LOCK) && !(w->detour_flags & DETOUR_LOCK)) {
            w->detour_flags |= DETOUR_LOCK;
            return TUT_CHECK_DETOUR;
        }
        // A kill without the lock does not count. revive_target also clears the destroyed bits;
        // left set, they would revive the target again on the next check.
        if (w->events & TUT_EV_CPU_DESTROYED) {
            if (w->events & TUT_EV_CLOSE_LOCK) return TUT_CHECK_SUCCESS;
            revive_target(w);
        }
        return TUT_CHECK_ON;
    case 8:
        // The weapon in hand is polled as well as the event, and the result is kept as the event
        // bit.
        if (get_player_weapon_index(-2) > 0) w->events |= TUT_EV_WEAPON_CHANGED;
        return (w->events & TUT_EV_WEAPON_CHANGED) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    case 9:
        if (w->events & TUT_EV_CPU_DESTROYED) {
            // The stance is read when the kill is seen, not remembered from before; a kill in
            // another stance brings the target back for a new try.
            if (get_player_stance(-2) == 1) return TUT_CHECK_SUCCESS;
            revive_target(w);
        }
        return TUT_CHECK_ON;
    case 10: return (w->events & TUT_EV_REPAIRED) ? TUT_CHECK_SUCCESS : TUT_CHECK_ON;
    default: return TUT_CHECK_ON;
    }
}

void faded(TutorialWork* w, const TutChapter& c) {
    // Ends the stay at pose 7 that `extras` gave the target for chapters 213 and 250; chapter 310
    // sends it there again.
    if (c.first == 250) tut_send_back(w->cpu_enemy);
}

// Filled by position, so it must follow the field order of TutScript: index 0, no strict scan,
// detours that pause the battle, early skip on. The null hooks are show_ready, goal_result and
// special_step.
const TutScript kScript = {
    kRows, int(sizeof kRows / sizeof kRows[0]), 0, false, true, true,
    extras, nullptr, goal_started, goal_check, nullptr, faded, nullptr,
};

}  // namespace

// Step 10 has to stay the first step of the first row in kRows.
void tutorial_basic_setup(TutorialWork* w) { tut_script_setup(w, 10, "kihon_genzai", 0x50001u); }
void tutorial_basic_step(TutorialWork* w) { tut_script_frame(w, kScript); }
void tutorial_basic_cleanup(TutorialWork* w) { tut_script_cleanup(w); }
