// The chapter engine of the tutorial scripts: play objects, page steps, goals, detours,
// chapter ends and the per-frame tail.
#include <cmath>
#include <cstdio>

#include "attract/tutorial.h"
#include "attract/tutorial_chapters.h"
#include "attract/tutorial_script.h"
#include "base/log.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "model/scnobj.h"
#include "netservice/pause.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"

// Chapter rows and tut_send_to_pose pick a pose by its index here, so a row put in anywhere but at
// the end renumbers those after it. The bound is fixed: a row left out would become an all-zero
// pose, not a compile error.
const TutorialPose tutorial_poses[TUTORIAL_POSES] = {
    {{-49.07f, 7.41f, -130.23f}, {0.021f, 2.807f, 0}},  {{-53.60f, 7.99f, -121.16f}, {0.177f, -1.315f, 0}},
    {{-52.07f, 10.08f, -221.63f}, {-0.155f, -3.012f, 0}}, {{-39.34f, 6.52f, 221.79f}, {0.124f, -2.886f, 0}},
    {{-69.69f, 1.72f, 187.08f}, {0.091f, 0.037f, 0}},   {{-64.06f, 8.93f, -111.71f}, {0.005f, -0.686f, 0}},
    {{34.0f, 40.0f, 1470.0f}, {0, 0, 0}},               {{-62.67f, 8.36f, -115.91f}, {-0.077f, -0.694f, 0}},
    {{-68.20f, 8.85f, -113.31f}, {0.091f, -0.807f, 0}},
};

namespace {

OsoHandle g_marker = 0;  // the goal marker's scene object, 0 none

// The battle paused and resumed through the pause word's requests (armed by the play phase).
void battle_pause(bool pause) {
    // Unless the armed bit is set the request is dropped, not kept for later; pause and resume are
    // separate request bits.
    if (game_pause_word & PAUSE_ARMED) game_pause_word |= pause ? PAUSE_REQ_ENTER : PAUSE_REQ_LEAVE;
}

// The numbers carry meaning: tail() uses results 0 and 1 directly as the success and time-over
// slots, and the order must match kComps in tut_script_setup.
enum { SLOT_SUCCESS = 0, SLOT_TIMEOVER = 1, SLOT_BLACK = 2, SLOT_MODE = 3, SLOT_PROGRESS = 4, SLOT_WHITE = 5 };
constexpr int32_t kCueChapter = 0x100EA, kCueSuccess = 0x100E9, kCueTimeOver = 0x100E7;
constexpr float kMarkerDraw[4] = {0, 0.7f, 0, 1.0f};

// Whole frames to take off the timer. A scale of 2.0 gives 2; a scale of zero or less counts as
// one frame, so the timers still run down.
int frames_elapsed() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

// A missing or failed object counts as played out, so the steps that wait for a fade go on even
// when its composition could not be set up.
bool played_out(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

void restart_shown(AetObj** slot) {
    aet_obj_restart(slot);
    aet_obj_resume(slot);
    aet_obj_set_visible(slot, true);
}

void hold_own(bool on) { player_set_tutorial_hold(on); }

// The first step of a chapter that is numbered by the engine (see tutorial_chapters.h).
int page_count(const TutChapter& c) { return c.page_first < 0 ? 0 : c.page_last - c.page_first + 1; }
// Both ends are included: detour pages 40 to 42 give 3. A negative first page means the chapter
// has no detour pages.
int detour_count(const TutChapter& c) { return c.detour_first < 0 ? 0 : c.detour_last - c.detour_first + 1; }
// The last step number the chapter owns, used by tut_script_frame to find the row. With first 10
// and three pages, steps 10 to 12 bring up the pages, 13 shows the goal, 14 starts it and 15
// checks it. With ends set, 16 waits out the result and 17 the fade, so the last is 17, else 15.
// An intro or final chapter ends at 14, one without a goal at 13.
int last_step(const TutChapter& c) {
    const int n = page_count(c);
    if (c.kind == TUT_CH_INTRO || c.kind == TUT_CH_FINAL) return c.first + n + 1;
    if (c.goal < 0) return c.first + n;
    return c.first + n + 2 + (c.ends ? 2 : 0);
}

// A page step may go on: after a control row when the panel has played out, else when the
// page's time is up (or the player pressed next, where the script allows it).
bool page_done(TutorialWork* w, const TutScript& s, int prev_page) {
    // A control row has its timer set to 0 by tut_show_page, so the time test would pass at once;
    // the panel's own state is asked instead.
    if (tutorial_page_is_control(prev_page)) return help_panel_is_idle(&w->help);
    return w->timer < 1 || (s.early_skip && w->help.finished);
}

// Runs once, on the chapter's first step. In each branch the timer is set before tut_open_panel,
// which writes a page time only when the timer is below 1; so the first page stays for the 8 or 4
// seconds given here and not for its own time.
void start_chapter(TutorialWork* w, const TutScript& s, const TutChapter& c) {
    AetObj** o = w->play_objects;
    if (c.kind == TUT_CH_INTRO) {
        // tut_script_cleanup destroys the marker only while this flag is set. It is raised here
        // for the whole script, not by tut_place_marker.
        w->marker_live = 1;
        w->events = 0;
        aet_obj_set_visible(&o[SLOT_MODE], true);
        tut_cue(kCueChapter);
        if (s.index == 1) tut_cue(kCueChapter);
        tut_voice(c.voice);
        w->timer = tut_frames(8.0f);
        tut_open_panel(w, c.page_first);
        return;
    }
    if (c.kind == TUT_CH_FINAL) {
        aet_obj_set_visible(&o[SLOT_BLACK], false);
        aet_obj_set_visible(&o[SLOT_PROGRESS], false);
        w->timer = tut_frames(8.0f);
        tut_open_panel(w, c.page_first);
        tut_cue_positioned(kCueChapter);
        tut_voice(c.voice);
        return;
    }
    // A chapter of this kind follows one without end steps, so end_chapter has not run: the old
    // result and the goal display are cleared here instead. The rest of the start is shared with
    // the normal chapters.
    if (c.kind == TUT_CH_CONT) {
        w->result = -1;
        w->goal.goal_command = GOAL_CMD_HIDE;
    }
    aet_obj_set_visible(&o[SLOT_BLACK], false);
    // The progress object plays from one numbered label to the next: mark 3 plays "3" to "4". A
    // mark of 0 or less leaves the object as it is.
    if (c.mark > 0) {
        char a[8], b[8];
        std::snprintf(a, sizeof a, "%d", int(c.mark));
        std::snprintf(b, sizeof b, "%d", int(c.mark) + 1);
        aet_obj_set_segment(&o[SLOT_PROGRESS], a, b);
        aet_obj_resume(&o[SLOT_PROGRESS]);
        aet_obj_set_visible(&o[SLOT_PROGRESS], true);
    }
    w->timer = tut_frames(4.0f);
    if (c.pose >= 0 && c.pose < TUTORIAL_POSES) {
        for (int i = 0; i < 3; ++i) {
            w->start_pose[i] = tutorial_poses[c.pose].pos[i];
            w->start_pose[3 + i] = tutorial_poses[c.pose].rot[i];
        }
        tut_send_to_pose(-2, c.pose, 2);
    }
    // In a goal chapter the hold lasts through the pages and the goal show, until the goal start
    // step lifts it.
    hold_own(true);
    tut_open_panel(w, c.page_first);
    tut_cue(kCueChapter);
    if (c.area >= 0) tutorial_set_area(w, c.area);
    if (c.marker == 1 || c.marker == 2) {
        static const float kA[3] = {-68.93f, 9.86f, -107.41f}, kB[3] = {-6.86f, 16.52f, -115.62f};
        static const float kScale[3] = {5.0f, 2.0f, 5.0f};
        tut_place_marker(w, c.marker == 1 ? kA : kB, kScale, 5.0f);
    } else if (c.marker == 3) {
        static const float kCore[3] = {-21.05f, 6.79f, 290.56f}, kScale[3] = {32.0f, 3.0f, 32.0f};
        tut_place_marker(w, kCore, kScale, 32.0f);
    }
    // Called last, so the script's hook finds the timer, area and marker already set and can
    // override them.
    if (s.extras) s.extras(w, c);
}

// Shared end of a goal check, with result 0 for success and 1 for time over. The timer is set
// after tut_show_page because that call writes the page's own time; the other way round the result
// would not stay for its 3 seconds.
void end_goal_with(TutorialWork* w, const TutScript& s, const TutChapter& c, int result) {
    w->goal.goal_command = GOAL_CMD_STOP;
    if (c.result >= 0) tut_show_page(w, c.result);
    w->result = result;
    w->timer = tut_frames(3.0f);
    if (s.goal_result) s.goal_result(w, c.goal, result);
    ++w->step;
}

void hide_marker() { oso_destroy(&g_marker); }

void end_chapter(TutorialWork* w) {
    // Back to -1 so that tail() sees a change and resets result_cued. Without it a second success
    // in a row would equal the cued value and get neither cue nor stamp.
    w->result = -1;
    w->goal.goal_command = GOAL_CMD_HIDE;
    help_panel_close(&w->help);
    hide_marker();
    restart_shown(&w->play_objects[SLOT_BLACK]);
}

void leave_chapter(TutorialWork* w, const TutScript& s, const TutChapter& c) {
    if (s.faded) s.faded(w, c);
    // Written after the hook, so a step set inside the hook does not last.
    w->step = c.next;
}

// Runs one step of the chapter, chosen by the offset i from its first step. Offset 0 starts the
// chapter, 1 to n-1 show the further pages, and from n on the chapter's kind and goal decide. A
// step whose condition is not met returns without changing the step and is tried again next frame.
void run_chapter(TutorialWork* w, const TutScript& s, const TutChapter& c) {
    const int n = page_count(c);
    const int i = w->step - c.first;
    if (i == 0) {
        // The chapter before leaves its result on show with 3 seconds on the timer; this wait lets
        // them pass before the start overwrites the timer.
        if (c.kind == TUT_CH_CONT && w->timer >= 1) return;
        start_chapter(w, s, c);
        ++w->step;
        return;
    }
    if (i < n) {
        // The wait is for the page before: at offset 2 the second page must be done before the
        // third is shown. The last page is waited for by the steps after the page block.
        if (!page_done(w, s, c.page_first + i - 1)) return;
        tut_show_page(w, c.page_first + i);
        ++w->step;
        return;
    }
    const int last_page = c.page_first + n - 1;
    if (c.kind == TUT_CH_INTRO || c.kind == TUT_CH_FINAL) {
        AetObj** fade = &w->play_objects[c.kind == TUT_CH_INTRO ? SLOT_BLACK : SLOT_WHITE];
        if (i == n) {
            if (!page_done(w, s, last_page)) return;
            help_panel_close(&w->help);
            restart_shown(fade);
            ++w->step;
        } else if (played_out(fade)) {
            if (c.kind == TUT_CH_INTRO) {
                w->step = c.next;
                return;
            }
            w->done[s.index] = 1;
            // The index is 0 or 1, so 1 - index is the other tutorial. With both done the next
            // phase is 2, otherwise 0.
            w->next_phase = w->done[1 - s.index] ? 2 : 0;
            // Moves past the chapter's last step, so the two writes above happen once.
            // tut_script_frame accepts the now unowned step because next_phase is no longer -1.
            ++w->step;
        }
        return;
    }
    if (c.goal < 0) {
        // One step: the fade starts when the last page is done, the chapter is left when it has
        // played out and the panel is idle.
        if (!w->fade_armed) {
            if (!page_done(w, s, last_page)) return;
            hide_marker();
            restart_shown(&w->play_objects[SLOT_BLACK]);
            w->fade_armed = 1;
            return;
        }
        if (!played_out(&w->play_objects[SLOT_BLACK]) || !help_panel_is_idle(&w->help)) return;
        help_panel_close(&w->help);
        w->fade_armed = 0;
        leave_chapter(w, s, c);
        return;
    }
    switch (i - n) {
    case 0:  // goal show
        if (!page_done(w, s, last_page) || !help_panel_is_idle(&w->help)) return;
        if (s.show_ready && !s.show_ready(w, c)) return;
        help_panel_close(&w->help);
        w->goal.active = 1;
        w->goal.goal_index = c.goal;
        w->goal.goal_command = GOAL_CMD_SHOW;
        w->goal.timer = tut_frames(float(c.limit_s));
        ++w->step;
        return;
    case 1:  // goal start
        // Waits until the goal display has finished showing before starting it. The timer may have
        // run down meanwhile, so the limit is set anew below.
        if (!goal_display_is_idle(&w->goal)) return;
        if (c.instr >= 0) tut_open_panel(w, c.instr);
        w->goal.goal_command = GOAL_CMD_START;
        w->timer = tut_frames(float(c.limit_s));
        // Cleared at the start of the goal so that nothing recorded during the pages counts
        // towards it.
        w->events = 0;
        w->turn_flags = 0;
        w->shot_count = 0;
        hold_own(false);
        if (s.goal_started) s.goal_started(w, c.goal);
        ++w->step;
        return;
    case 2: {  // goal check
        // The display gets a copy each frame; the step's own timer is the one that decides the
        // time-out.
        w->goal.timer = w->timer;
        const int r = s.goal_check ? s.goal_check(w, c) : TUT_CHECK_ON;
        // After a jump the step and timer are left just as the hook set them.
        if (r == TUT_CHECK_JUMPED) return;
        if (r == TUT_CHECK_DETOUR) {
            // Called before the step changes: it saves the remaining goal time, which the detour
            // pages then overwrite.
            tut_goal_stop_for_detour(w, c);
            w->step = c.detour_step;
            return;
        }
        // Success is tested before the time limit, so a goal reached on the last frame still
        // counts. Without a goal_check hook only the time limit can end the goal.
        if (r == TUT_CHECK_SUCCESS) end_goal_with(w, s, c, 0);
        else if (w->timer < 1) end_goal_with(w, s, c, 1);
        return;
    }
    case 3:  // chapter end
        if (w->timer >= 1) return;
        end_chapter(w);
        ++w->step;
        return;
    default:  // fade
        if (played_out(&w->play_objects[SLOT_BLACK])) leave_chapter(w, s, c);
        return;
    }
}

// Shows extra pages in the middle of a goal, then returns to its check step. With two pages and
// detour_step 500, step 500 opens the first, 501 shows the second and 502 waits for it and goes
// back. The battle is either paused or, after the goal display is idle, the own player is held;
// the last step undoes the same one.
void run_detour(TutorialWork* w, const TutScript& s, const TutChapter& c) {
    const int m = detour_count(c);
    const int i = w->step - c.detour_step;
    if (i == 0) {
        if (s.detour_pauses) {
            battle_pause(true);
        } else {
            if (!goal_display_is_idle(&w->goal)) return;
            hold_own(true);
        }
        tut_open_panel(w, c.detour_first);
        // Set outright, since tut_open_panel keeps a timer that is still running and the goal's
        // time may be left in it.
        w->timer = tutorial_page_frames(c.detour_first);
        ++w->step;
        return;
    }
    if (i < m) {
        if (!page_done(w, s, c.detour_first + i - 1)) return;
        tut_show_page(w, c.detour_first + i);
        ++w->step;
        return;
    }
    if (!page_done(w, s, c.detour_last)) return;
    if (!s.detour_pauses && !help_panel_is_idle(&w->help)) return;
    if (c.instr >= 0) tut_open_panel(w, c.instr);
    else help_panel_close(&w->help);
    w->goal.goal_command = GOAL_CMD_START;
    // Must follow tut_open_panel, which may write a page time into a timer that has run out. A
    // goal left with 1500 frames goes on with 1500.
    w->timer = w->saved_timer;
    if (s.detour_pauses) {
        battle_pause(false);
    } else {
        hold_own(false);
    }
    // Returns to the check and not to the goal start, which would clear the events and shot count
    // and give the full time again.
    w->step = tut_check_step(c);
}

bool cpu_candidate(int i, bool strict) {
    const PlayerWork* p = get_player_work(i);
    if (!p || !p->robot_model || !(p->flags & pflag::ENTERED)) return false;
    const bool remote = (p->flags & pflag::REMOTE) != 0;
    // A remote player's data is not used until it is synced.
    if (remote && !(p->flags2 & pflag2::SYNCED)) return false;
    // The loose scan relies on is_player_cpu alone; the strict one leaves out the local player and
    // reads the flags itself, also taking a remote player whose entry is marked as a bot.
    if (!strict) return is_player_cpu(i);
    if (has_local_player() && i == get_local_player_index()) return false;
    return (p->flags & (pflag::BOT | pflag::CPU)) || (remote && p->entry.is_bot);
}

void scan_cpus(TutorialWork* w, bool strict) {
    // Scanning stops once both are known. Until then each pass covers all players and a later
    // match replaces an earlier one: with matches 3 and 5 on the other team, 5 is kept.
    if (w->cpu_enemy != -1 && w->cpu_friend != -1) return;
    for (int i = 0; i < kPlayerCount; ++i) {
        if (!cpu_candidate(i, strict)) continue;
        if (is_other_team(i, -2)) w->cpu_enemy = i;
        else w->cpu_friend = i;
    }
}

// Runs after the step of the same frame, so a result set there gets its cue and stamp at once.
void tail(TutorialWork* w, const TutScript& s) {
    scan_cpus(w, s.strict_scan);
    // A new result plays its cue once and arms its stamp; an armed stamp that has played out
    // is hidden again.
    if (w->result != w->result_cued) {
        if (w->result == 0) tut_cue(kCueSuccess);
        else if (w->result == 1) tut_cue(kCueTimeOver);
        if (w->result == 0 || w->result == 1) {
            AetObj** o = &w->play_objects[w->result];
            aet_obj_clear_segment(o);
            aet_obj_resume(o);
            aet_obj_set_visible(o, true);
            w->stamp_armed[w->result] = 1;
        }
        w->result_cued = w->result;
    } else {
        for (int k = 0; k < 2; ++k) {
            AetObj** o = &w->play_objects[k];
            if (!w->stamp_armed[k] || !played_out(o)) continue;
            aet_obj_pause(o);
            aet_obj_set_visible(o, false);
            w->stamp_armed[k] = 0;
        }
    }
    for (AetObj* o : w->play_objects)
        if (o && !o->failed) aet_obj_update(o);
}

}  // namespace

// Rounds to the nearest frame: at 60 frames per second, 3.0 seconds give 180.
int tut_frames(float seconds) { return int(seconds * nominal_fps + 0.5f); }

void tut_cue(int32_t id) { snd_se_request(id, 1.0f, 2, 0.0f, 0.0f); }

void tut_cue_positioned(int32_t id) {
    Vec3 at{};
    if (!get_player_position(-2, at)) return tut_cue(id);
    snd_se_play_at(id, &at, 80.0f, 1.0f, 0.0f, false);
}

void tut_voice(int32_t id) {
    // No setting switches the voices off: every voice plays.
    if (id == 0) return;
    snd_play_voice(id, false, 0, 0);
}

int tut_check_step(const TutChapter& c) { return c.first + page_count(c) + 2; }

// Always replaces the timer, unlike tut_open_panel. Callers that want another time must set it
// afterwards.
void tut_show_page(TutorialWork* w, int page) {
    // A row with a composition sets the panel's object up anew (the panel's own update does it).
    if (tutorial_help_page(page).comp) {
        w->help.page = page;
        w->help.active = 1;
        w->help.state = 1;
        w->help.sub[0] = 0;
    } else {
        help_panel_show_page(&w->help, page);
    }
    w->timer = tutorial_page_is_control(page) ? 0 : tutorial_page_frames(page);
}

void tut_open_panel(TutorialWork* w, int page) {
    help_panel_open(&w->help, page);
    if (!tutorial_page_is_control(page) && w->timer < 1) w->timer = tutorial_page_frames(page);
}

void tut_goal_stop_for_detour(TutorialWork* w, const TutChapter& c) {
    w->goal.goal_command = GOAL_CMD_STOP;
    // Saved before tut_show_page, which writes the result page's time into the same timer.
    w->saved_timer = w->timer;
    if (c.result >= 0) tut_show_page(w, c.result);
}

void tut_send_to_pose(int player, int pose, int mode) {
    // An index of -1 stands for a robot not found yet, as in cpu_enemy and cpu_friend; -2 passes,
    // as it is used for the own player.
    if (player == -1 || pose < 0 || pose >= TUTORIAL_POSES) return;
    const Vec3 p{tutorial_poses[pose].pos[0], tutorial_poses[pose].pos[1], tutorial_poses[pose].pos[2]};
    const Vec3 r{tutorial_poses[pose].rot[0], tutorial_poses[pose].rot[1], tutorial_poses[pose].rot[2]};
    player_request_warp(player, &p, &r, mode, false);
}

void tut_send_back(int player) {
    if (player == -1) return;
    player_request_warp(player, nullptr, nullptr, 0, false);
}

void tut_revive_in_place(int player) {
    if (player == -1) return;
    Vec3 p{}, r{};
    get_player_position(player, p);
    get_player_rotation(player, r);
    player_request_warp(player, &p, &r, 2, true);
}

bool tut_own_in_marker(const TutorialWork* w) {
    Vec3 p{};
    if (!get_player_position(-2, p)) return false;
    const float dx = p.x - w->marker_pos[0], dy = p.y - w->marker_pos[1], dz = p.z - w->marker_pos[2];
    // A sphere test on squared lengths, so height counts too and the edge is inside. With radius
    // 5, offsets of 3, 0 and 4 give 25 and count as reached.
    return dx * dx + dy * dy + dz * dz <= w->marker_radius * w->marker_radius;
}

void tut_place_marker(TutorialWork* w, const float pos[3], const float scale[3], float radius) {
    for (int i = 0; i < 3; ++i) {
        w->marker_pos[i] = pos[i];
        w->marker_rot[i] = 0;
        w->marker_scale[i] = scale[i];
    }
    for (int i = 0; i < 4; ++i) w->marker_draw[i] = kMarkerDraw[i];
    w->marker_radius = radius;
    // The scene object 0x301000 made where the marker is placed (scaled to its shape), its
    // motion restarted; the draw scale and reach radius stay in the work.
    oso_destroy(&g_marker);
    OsoDesc d;
    d.id = 0x301000;
    d.pos = Vec3{pos[0], pos[1], pos[2]};
    d.scale = Vec3{scale[0], scale[1], scale[2]};
    g_marker = oso_create_desc(d);
    if (g_marker) oso_restart_motion(g_marker, 1.0f);
}

void tut_script_setup(TutorialWork* w, int first_step, const char* progress_comp, uint32_t progress_layout) {
    tutorial_help_set_pages(tutorial_help_page_table(), TUTORIAL_HELP_PAGES);
    w->step = first_step;
    w->result = -1;
    // Equal to result, so the first tail() plays no cue.
    w->result_cued = -1;
    w->shot_count = 0;
    w->marker_live = 0;
    w->fade_armed = 0;
    w->turn_flags = w->detour_flags = 0;
    w->stamp_armed[0] = w->stamp_armed[1] = 0;
    static const char* const kComps[6] = {"success", "timeover", "black_out", "tutorial_mode", nullptr, "white_out"};
    for (int k = 0; k < 6; ++k) {
        AetObj** o = &w->play_objects[k];
        // Released first, so the setup can run again over objects left from an earlier run.
        aet_obj_release(o);
        const bool progress = k == SLOT_PROGRESS;
        aet_obj_setup_comp(progress ? progress_layout : 0x50006u, 0, o, progress ? progress_comp : kComps[k],
                           (k == SLOT_MODE || progress) ? 21.0f : 20.0f);
        aet_obj_set_visible(o, false);
    }
}

void tut_script_cleanup(TutorialWork* w) {
    if (w->marker_live) oso_destroy(&g_marker);
    w->marker_live = 0;
    for (AetObj*& o : w->play_objects) aet_obj_release(&o);
    // The tutorial can end while pages still hold the player, so the hold is lifted here in any
    // case.
    hold_own(false);
}

void tut_script_frame(TutorialWork* w, const TutScript& s) {
    if (!w->held) w->timer -= frames_elapsed();
    // The script's own special step goes first; when it returns true no chapter row runs this
    // frame.
    bool handled = s.special_step && s.special_step(w);
    for (int k = 0; k < s.count && !handled; ++k) {
        const TutChapter& c = s.rows[k];
        // The first row that owns the step takes it and ends the search, so a step change made by
        // a chapter takes effect on the next frame. Ranges that overlap are settled by table
        // order.
        if (w->step >= c.first && w->step <= last_step(c)) {
            run_chapter(w, s, c);
            handled = true;
        } else if (c.detour_step >= 0 && w->step >= c.detour_step && w->step <= c.detour_step + detour_count(c)) {
            run_detour(w, s, c);
            handled = true;
        }
    }
    if (!handled && w->next_phase == -1) {
        // A step no row knows (cannot happen with the built-in tables): end the tutorial.
        log_print(11, "tutorial: step %d unknown, the tutorial ends", int(w->step));
        w->next_phase = 2;
    }
    tail(w, s);
}
