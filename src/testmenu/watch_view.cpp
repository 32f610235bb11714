// The battle watch view's task and its three camera modes. Camera slot 2 is the view's
// own camera; while the view does not place it, the watcher sees the ordinary player
// camera of the local player index, which the follow step and the cuts move between
// players.
#include "testmenu/watch_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/geom_project.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/numeric.h"
#include "base/quat.h"
#include "base/rand.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "base/objhandle.h"
#include "gamenet/net_session.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "input/input.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "render/screen.h"
#include "model/colworld.h"
#include "stage/scene_stage.h"
#include "stage/view_preset.h"
#include "testmenu/dbg_camera.h"
#include "testmenu/testmenu_imports.h"
#include "ui2d/touch.h"

namespace {

// The task's one identity: opening, finding and forcing a player all look the task up by this tag,
// so they reach the same work block.
constexpr uint32_t kTag = make_tag("WTHR");
constexpr int kSlot = 2;
// Indices into the work's button array. The order carries meaning: everything from kReq on belongs
// to the sliding panel, which moves with the panel offset and answers taps only while the panel is
// open.
constexpr int kKnob = 6, kTrack = 7, kPlus = 8, kMinus = 9, kLog = 10, kReq = 11, kAll = 12, kFirstFilter = 13;
constexpr uint32_t kSelected = 0x2, kPanelOpen = 0x4;
constexpr uint32_t kRegionBegan = 0x10;
// The panel's slide distance. Its 64 wide buttons rest at screen width + 12, past the right edge;
// moved left by 80 they stand at width - 68, in line with the LOG button.
constexpr float kPanelRoom = 80.0f;


// Durations are seconds times this rate. The fallback of 60 keeps them above zero when no nominal
// rate is set, because several of them later serve as divisors.
float frame_rate() { return nominal_fps > 0 ? nominal_fps : 60.0f; }
float frame_step() { return frame_time_factor(); }
int stage_id() { return game_flow().stage_id; }
bool battle_over() { return (battle_hud_work().flags & 0x100u) != 0; }

// The battle HUD's clock (milliseconds).
bool battle_clock(uint32_t* start, uint32_t* end, uint32_t* now) {
    const BattleHudWork& w = battle_hud_work();
    *start = w.start_ms, *end = w.end_ms, *now = hud_battle_clock_ms();
    return true;
}

// A line of sight through the collision world: the stage set's own field bodies (owner kind
// 7) block it, and the bodies of the owner kinds the query names (16); a mask of 16 alone
// let the view count robots through every wall.
bool line_blocked(const Vec3& from, const Vec3& to) {
    const uint32_t kinds = obj_handle_hit_mask(0x2000000) | obj_handle_hit_mask(0x1800000) |
                           obj_handle_hit_mask(0x1000000) | obj_handle_hit_mask(0x800000);
    // The line query itself takes only the segment, so the kinds and masks have to be set before
    // it.
    colquery_set_default_flags(kinds | 0x1fa, (1u << 7) | 16u);
    colquery_set_masks(0x22020);
    return colquery_line_any(ColSegment{from, 0.0f, to});
}

// A view preset's five draw distances become the loaded stage set's (nothing without one).
void view_preset(int preset) {
    if (!scnstg_loaded()) return;
    ViewPreset p;
    get_view_preset(preset, &p);
    scnstg_set_draw_distances(p.v);
}

// Team 0's core, where the control points keep it.
bool core_position(Vec3* out) { return ctpt_get_core_position(0, *out); }

// No module keeps these: scores by counter (the score records have no such counters), the
// bots' lead players and the driven-this-frame byte of slot 2 (the camera table keeps none).
int score_counter(int, int) { return 0; }
bool team_lead(int, int*, float*) { return false; }
void camera_driven(bool) {}
// The game's own view camera: the camera table's highest-role published camera other than
// slot 2 (its secondary camera).
int view_camera() { return camera_table.secondary ? int(camera_table.secondary->id) : 0; }

void copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }
Vec3 vec(const float* p) { return Vec3{p[0], p[1], p[2]}; }


bool player_position(int p, Vec3& out) { return get_player_position(p, out); }

// Pitch and yaw that look along `dir`; roll as given.
void look_along(const Vec3& dir, float roll, float out[3]) {
    float py[2] = {0, 0};
    dir_to_pitch_yaw(dir, py);
    out[0] = py[0];
    out[1] = py[1];
    out[2] = roll;
}

// Push and pop have to stay paired: between them the camera calls address slot 2, and the pop ends
// that.
void drive_slot(const float eye[3], const float rot[3]) {
    camera_push(kSlot);
    camera_driven(true);
    camera_set_look(eye, rot);
    camera_pop();
}

// The game's own view camera: its eye and the rotation that looks at its target.
void view_camera_pose(float eye[3], float rot[3]) {
    const int id = view_camera();
    camera_push(id);
    float target[3];
    camera_get_eye(eye);
    camera_get_target(target);
    camera_pop();
    look_along(Vec3{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]}, 0, rot);
}

// A downed player still counts while its down link is not -1.
bool valid_target(int p) {
    return is_player_targetable(p) || (is_player_down(p) && player_down_link(p) != -1);
}

// An index outside the player table becomes 0, so callers can use the result for modulo steps and
// lookups without a check of their own.
int local_index() {
    const int a = get_local_player_index();
    return a >= 0 && a < WATCH_PLAYERS ? a : 0;
}

void set_local(int p) { set_local_player(p); }

// Limits the caller's knob position in place and returns the matching eye height, so knob and eye
// cannot disagree.
float knob_clamp(int& knob_y) {
    knob_y = std::clamp(knob_y, 128, 384);
    return watch_knob_height(knob_y);
}

// Starts a glide from the present pose to a new eye position. The end rotation equals the start,
// so only the eye moves, and `flying` is left alone because that flag marks the flight into a
// player's camera. 0.2 s at 60 fps is 12 frames.
void fly_to(WatchViewWork* w, const float end_eye[3], float seconds) {
    copy3(w->start_eye, w->eye);
    copy3(w->end_eye, end_eye);
    copy3(w->start_rot, w->rot);
    copy3(w->end_rot, w->rot);
    w->fly_duration = w->fly_remaining = frame_rate() * seconds;
}

// The eye at the height of the knob, 0.2 s.
void knob_move(WatchViewWork* w) {
    float e[3];
    copy3(e, w->eye);
    e[1] = knob_clamp(w->knob_y);
    fly_to(w, e, 0.2f);
}

bool in_rect(const WatchButton& b, float x, float y) {
    return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
}

// The world point under a screen point at the view depth of the eye's height.
Vec3 world_under(const WatchViewWork* w, float x, float y) {
    Vec3 out{};
    camera_push(kSlot);
    calc_world_from_screen(Vec3{x, y, -w->eye[1]}, out);
    camera_pop();
    return out;
}

// Progress from 0 to 1 that starts fast and slows down; T is the whole duration and r what
// remains. With T = 12 and r = 6 the result is (144 - 36) / 144 = 0.75. A duration of zero or less
// counts as finished.
float lerp_ease_out(float T, float r) {
    if (T <= 0) return 1.0f;
    const float e = T - r;
    return (e * T * 2 - e * e) / (T * T);
}

void set_button(WatchButton& b, const char* label, float x, float y, float w, float h) {
    b.x = x, b.y = y, b.width = w, b.height = h, b.radius = 0;
    // Longer texts keep their first three characters.
    std::memset(b.label, 0, sizeof b.label);
    for (int i = 0; label && i < 3 && label[i]; ++i) b.label[i] = label[i];
}

// The touch camera at rest: no fly, no selection, no pan, the knob at the top (height 1000).
void free_camera_reset(WatchViewWork* w) {
    w->flying = 0;
    w->selected = -1;
    std::memset(w->markers, 0, sizeof w->markers);
    // The remaining time alone decides whether a glide runs, so this duration has no effect until
    // the next glide sets both.
    w->fly_duration = 10;
    w->fly_remaining = 0;
    std::memset(w->anchor, 0, sizeof w->anchor);
    std::memset(w->anchor_eye, 0, sizeof w->anchor_eye);
    std::memset(w->pan_velocity, 0, sizeof w->pan_velocity);
    w->inertia = 0;
    w->panning = w->knob_drag = 0;
    w->knob_offset = 0;
    w->knob_y = 384;
}

// A pose that looks at `q` from (10, 10, 20) beside it.
void pose_onto(const Vec3& q, float eye[3], float rot[3]) {
    eye[0] = q.x + 10, eye[1] = q.y + 10, eye[2] = q.z + 20;
    look_along(Vec3{q.x - eye[0], q.y - eye[1], q.z - eye[2]}, 0, rot);
}

}  // namespace


// Linear from knob position to eye height: 128 gives 25, 256 gives 512.5 and 384 gives 1000. It
// does not limit its input; knob_clamp does that first.
float watch_knob_height(int knob_y) { return 25.0f + float(knob_y - 128) / 256.0f * 975.0f; }

// The range test comes before the lookup. A player then needs a work block, a state other than 0
// and the ENTERED flag; a REMOTE one also needs bit 0 of flags2.
bool watch_player_shown(int p) {
    if (p < 0 || p >= WATCH_PLAYERS) return false;
    const PlayerWork* r = get_player_work(p);
    if (!r || r->state == 0 || !(r->flags & pflag::ENTERED)) return false;
    return !(r->flags & pflag::REMOTE) || (r->flags2 & 1u);
}

// ---- task ----------------------------------------------------------------------------------

void watch_view_reset(WatchViewWork* w) {
    // A timer of zero makes the first step in auto mode choose a cut at once.
    w->cut_timer = 0;
    w->director = 1;
    std::memset(w->eye, 0, sizeof w->eye);
    std::memset(w->rot, 0, sizeof w->rot);
    w->rot[1] = 1.0f;
    for (float* v : {w->start_eye, w->end_eye, w->start_rot, w->end_rot}) std::memset(v, 0, 3 * sizeof(float));
    w->start_rot[2] = w->end_rot[2] = 10.0f;
    // In seconds; at 60 fps a cut lasts 420 frames.
    w->cut_length = 7;
    w->easing = 0;
    w->path_progress = 0;
    std::memset(w->weights, 0, sizeof w->weights);
    w->random_progress = 0;
    free_camera_reset(w);
    w->panel_offset = 0;
    w->forced = -1;
}

void watch_view_init(void* p) {
    auto* w = static_cast<WatchViewWork*>(p);
    // Has to come before the buttons are laid out, because the knob's button takes its position
    // from knob_y.
    watch_view_reset(w);
    w->pending_mode = -1;
    const float W = screen_width(), H = screen_height();
    static const char* const kFilters[6] = {"player", "cp", "plant", "machine", "item", "marker"};
    WatchButton* b = w->buttons;
    set_button(b[0], "k", 250, H - 36, 32, 32);
    set_button(b[1], "M", 780, H - 36, 32, 32);
    set_button(b[2], "K", 290, H - 36, 32, 32);
    set_button(b[3], "P", 450, 520, 32, 32);
    set_button(b[4], "T", 490, 520, 32, 32);
    set_button(b[5], "A", 530, 520, 32, 32);
    set_button(b[kKnob], nullptr, 0, float(w->knob_y), 38, 20);
    // The track spans 118 to 404. The knob's top travels from 128 to 384 and it is 20 high, so it
    // stays within the track at both ends.
    set_button(b[kTrack], nullptr, 0, 118, 38, 286);
    set_button(b[kPlus], nullptr, 0, 96, 38, 15);
    set_button(b[kMinus], nullptr, 0, 416, 38, 15);
    set_button(b[kLog], "LOG", W - 68, 60, 64, 24);
    set_button(b[kReq], "REQ", W + 12, 94, 64, 24);
    set_button(b[kAll], "ALL", W + 12, 140, 64, 20);
    for (int k = 0; k < 6; ++k) set_button(b[kFirstFilter + k], kFilters[k], W + 12, 164.0f + 24.0f * float(k), 64, 20);
    for (int i = 0; i < WATCH_BUTTONS; ++i) {
        b[i].enabled = i != 2;
        // The knob gets no touch region of its own; watch_view_touch tests its rectangle against
        // the raw touch position.
        if (i != kKnob) w->shapes[i] = touch_region_create_rect(&b[i].region, b[i].x, b[i].y, b[i].width, b[i].height, 0);
    }
    w->regions_created = 1;
}

// The camera steps before the buttons are read, so a mode chosen by a tap waits in pending_mode
// and takes effect in the next frame's step.
void watch_view_update(void* p) {
    auto* w = static_cast<WatchViewWork*>(p);
    watch_view_step(w);
    watch_view_buttons_update(w);
}

void watch_view_exit(void* p) {
    auto* w = static_cast<WatchViewWork*>(p);
    // Regions exist only after init has run, and clearing the flag keeps them from being destroyed
    // twice.
    if (w->regions_created) {
        for (WatchButton& b : w->buttons) touch_region_destroy(&b.region);
        w->regions_created = 0;
    }
    camera_driven(false);
}

void watch_view_draw(void* p) {
    auto* w = static_cast<WatchViewWork*>(p);
    if (!battle_over() && w->mode == 1 && !w->flying) watch_view_draw_scale();
    watch_view_buttons_draw(w);
}

TaskInfo* watch_view_open() {
    // Asked before open_task, since afterwards the tag would be found either way. Only a new task
    // gets its callbacks.
    const bool existed = find_task_by_uid(int32_t(kTag)) != nullptr;
    TaskInfo* t = open_task(int(sizeof(WatchViewWork)), TASK_TID_TAGGED, int32_t(kTag), 6);
    if (!t) return nullptr;
    t->flags |= 0x200;
    if (!existed) {
        t->init = watch_view_init;
        t->update = watch_view_update;
        t->exit = watch_view_exit;
        t->draw = watch_view_draw;
    }
    return t;
}

// Null unless the task is active and has its work block, so callers read null as the view not
// running.
const WatchViewWork* watch_view_find() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & TASK_ACTIVE) || !t->work) return nullptr;
    return static_cast<const WatchViewWork*>(t->work);
}

bool watch_view_follows_free_camera() {
    const WatchViewWork* watch = watch_view_find();
    return dbg_camera_is_active() || (watch && watch->mode == 1);
}

bool watch_view_free_camera() {
    const WatchViewWork* watch = watch_view_find();
    return watch && watch->mode == 1;
}

// The number is only stored here; the next follow step applies it. In mode 0 it holds until it is
// replaced, and a number outside the table releases it. Returns false when no view is running.
bool watch_view_set_player(int player) {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & TASK_ACTIVE) || !t->work) return false;
    static_cast<WatchViewWork*>(t->work)->forced = player >= 0 && player < WATCH_PLAYERS ? player : -1;
    return true;
}

// ---- camera step ---------------------------------------------------------------------------

void watch_view_step(WatchViewWork* w) {
    camera_driven(false);
    // Once the battle is over the camera is no longer stepped and a pending mode stays pending.
    if (battle_over()) return;
    if (w->pending_mode >= 0) {
        w->prev_mode = w->mode;
        w->mode = w->pending_mode;
        w->pending_mode = -1;
    }
    if (w->mode == 0) watch_view_follow_step(w);
    else if (w->mode == 1) watch_view_free_step(w);
    else watch_view_auto_step(w);
    // Chosen by mode and not by cut: the overhead cut of auto mode still uses preset 0.
    view_preset(w->mode == 1 ? 1 : 0);
}

void watch_view_follow_step(WatchViewWork* w) {
    const int a = local_index();
    const uint32_t pressed = input_left_pad().pressed | input_sys_pad2().pressed;
    int dir = 0;
    // Bit 0x20 steps forward and wins when both bits are pressed. With neither pressed, the view
    // still moves forward by itself when the current player is no longer a valid target.
    if (pressed & 0x20) dir = 1;
    else if (pressed & 0x10) dir = -1;
    else if (!valid_target(a)) dir = 1;
    int choice = a;
    if (dir != 0) {
        for (int k = 1; k < WATCH_PLAYERS; ++k) {
            // The second modulo is needed because % keeps the sign in C++: from player 0
            // backwards, -1 becomes WATCH_PLAYERS - 1. The loop visits every other index once; if
            // none is valid the choice stays.
            const int p = ((a + dir * k) % WATCH_PLAYERS + WATCH_PLAYERS) % WATCH_PLAYERS;
            if (!get_player_work(p)) continue;
            if (valid_target(p)) {
                choice = p;
                break;
            }
        }
    }
    // The view never rests on a player it does not show.
    if (!watch_player_shown(a)) {
        int shown = a;
        for (int k = 1; k <= 23; ++k) {
            const int p = (choice + k) % WATCH_PLAYERS;
            if (watch_player_shown(p)) {
                shown = p;
                break;
            }
        }
        choice = shown;
    }
    // Comes last so that a forced player overrides both the pad and the searches above.
    if (w->forced >= 0 && w->forced < WATCH_PLAYERS) choice = w->forced;
    if (choice != a) set_local(choice);
}

void watch_view_free_step(WatchViewWork* w) {
    // Refreshes the players' screen positions before touches are handled, since taps are matched
    // against these markers. A player that is not shown keeps its old marker, which is why the tap
    // test checks watch_player_shown again.
    for (int p = 0; p < WATCH_PLAYERS; ++p) {
        Vec3 pos;
        if (!watch_player_shown(p) || !player_position(p, pos)) continue;
        Vec3 s{};
        camera_push(kSlot);
        const float m = calc_screen_position(pos, s);
        camera_pop();
        if (std::fabs(m) < 0.00001f) {
            w->markers[p][0] = w->markers[p][1] = 0;
        } else {
            // From coordinates around the screen centre with y up to ones from the top left with y
            // down: on a screen 720 high, s.y = 100 becomes 260.
            w->markers[p][0] = s.x + screen_width() * 0.5f;
            w->markers[p][1] = screen_height() * 0.5f - s.y;
        }
    }
    if (!w->flying) {
        WatchTouch t{};
        testmenu_imports().watch_touch(&t);
        watch_view_touch(w, t);
    }
    // Runs after the touch handling so that a glide started by this frame's touch already moves in
    // this frame.
    watch_view_fly_step(w);
    if (w->flying) {
        // On arrival `flying` stays set but slot 2 is no longer placed, so the player's own camera
        // shows and the pad can change players. free_camera_reset ends this state.
        if (w->fly_remaining > 0) drive_slot(w->eye, w->rot);
        else watch_view_follow_step(w);
    } else {
        drive_slot(w->eye, w->rot);
    }
}

void watch_view_touch(WatchViewWork* w, const WatchTouch& t) {
    // Touches are ignored until a running glide or flight has finished.
    if (w->fly_remaining > 0) return;
    const WatchButton* b = w->buttons;
    // What lies under the finger: 0 the open field, 1 a mode button, 2 the track, 3 the knob, 4
    // plus, 5 minus. The knob is tested before the track because it lies on top of it. Code 1 has
    // no action here; it keeps taps on those buttons from starting a pan.
    int target = 0;
    if (in_rect(b[3], t.x, t.y) || in_rect(b[4], t.x, t.y) || in_rect(b[5], t.x, t.y)) target = 1;
    else if (t.x >= 0 && t.x <= 38 && t.y >= float(w->knob_y) && t.y <= float(w->knob_y + 20)) target = 3;
    else if (in_rect(b[kTrack], t.x, t.y)) target = 2;
    else if (in_rect(b[kPlus], t.x, t.y)) target = 4;
    else if (in_rect(b[kMinus], t.x, t.y)) target = 5;

    if (t.double_tap && target == 0) {
        const Vec3 p = world_under(w, t.x, t.y);
        w->knob_y -= 64;
        const float h = knob_clamp(w->knob_y);
        // Share of the height that is lost, and so the share of the way to move towards the tapped
        // point, which keeps that point under the finger. From knob 384 to 320 the height drops
        // from 1000 to 756.25, so the eye moves 0.24375 of the way.
        const float f = w->eye[1] != 0 ? (w->eye[1] - h) / w->eye[1] : 0;
        const float end[3] = {w->eye[0] + (p.x - w->eye[0]) * f, h, w->eye[2] + (p.z - w->eye[2]) * f};
        fly_to(w, end, 0.2f);
        return;
    }
    if (t.began) {
        w->panning = w->knob_drag = 0;
        if (target == 0) {
            // The first shown player whose marker lies within 20 units of the touch; -1 when there
            // is none, which clears the selection below.
            int candidate = -1;
            for (int p = 0; p < WATCH_PLAYERS && candidate < 0; ++p)
                if (watch_player_shown(p) && std::hypot(w->markers[p][0] - t.x, w->markers[p][1] - t.y) <= 20.0f)
                    candidate = p;
            // A pan is measured from this screen point and this eye for as long as the finger
            // stays down.
            w->anchor[0] = t.x, w->anchor[1] = t.y, w->anchor[2] = -w->eye[1];
            copy3(w->anchor_eye, w->eye);
            w->panning = 1;
            std::memset(w->pan_velocity, 0, sizeof w->pan_velocity);
            w->inertia = 0;
            if (w->selected < 0 || candidate != w->selected) {
                w->selected = candidate;
            } else {
                // A second tap on the selected player: fly down into its own camera.
                copy3(w->start_eye, w->eye);
                copy3(w->start_rot, w->rot);
                // Only a first aim: watch_view_fly_step reads the end pose again every frame, so
                // it follows the camera once the local player has changed below.
                view_camera_pose(w->end_eye, w->end_rot);
                w->fly_duration = w->fly_remaining = frame_rate() * 3.0f;
                w->flying = 1;
                set_local(w->selected);
            }
        } else if (target == 2) {
            w->knob_drag = 1;
            w->knob_y = int(t.y - 10);
            knob_clamp(w->knob_y);
            // Zero unless the knob was limited. A touch at 120 asks for 110 and gets 128, so the
            // offset is 18, and a drag at the same place gives 18 + 120 - 10 = 128 without a jump.
            w->knob_offset = w->knob_y - int(t.y) + 10;
            knob_move(w);
        } else if (target == 3) {
            w->knob_drag = 1;
            w->knob_offset = w->knob_y - int(t.y) + 10;
        } else if (target == 4 || target == 5) {
            // Plus lowers the eye and so moves closer; 16 knob units are about 61 units of height.
            w->knob_y += target == 4 ? -16 : 16;
            knob_move(w);
        }
    } else if (t.touching) {
        if (w->knob_drag) {
            w->knob_y = w->knob_offset + int(t.y) - 10;
            w->eye[1] = knob_clamp(w->knob_y);
        } else if (w->panning) {
            const Vec3 a = world_under(w, w->anchor[0], w->anchor[1]);
            const Vec3 now = world_under(w, t.x, t.y);
            const float before[3] = {w->eye[0], w->eye[1], w->eye[2]};
            // Both points are projected through the same camera, so their difference is the
            // finger's movement alone. Adding it to the eye saved at touch start, not to the
            // current one, keeps errors from building up.
            w->eye[0] = w->anchor_eye[0] + (a.x - now.x);
            w->eye[2] = w->anchor_eye[2] + (a.z - now.z);
            // The last frame's movement, kept as the starting speed of the glide after release.
            // Panning leaves the height unchanged, so the vertical part is zero.
            for (int i = 0; i < 3; ++i) w->pan_velocity[i] = w->eye[i] - before[i];
        }
    } else if (t.released) {
        w->knob_drag = 0;
        if (w->panning) {
            // Up to two seconds of coasting; a new touch on the open field ends it.
            w->inertia = frame_rate() * 2.0f;
            w->panning = 0;
        }
    }
    if (w->inertia > 0 && !w->panning) {
        w->inertia -= frame_step();
        for (int i = 0; i < 3; ++i) {
            // Ten steps leave about a fifth of the speed.
            w->pan_velocity[i] *= 0.85f;
            w->eye[i] += w->pan_velocity[i];
        }
    } else if (!w->panning) {
        w->inertia = 0;
    }
}

void watch_view_fly_step(WatchViewWork* w) {
    if (w->fly_remaining <= 0) return;
    // The player's camera keeps moving during the flight, so the target pose is read again each
    // frame.
    if (w->flying) view_camera_pose(w->end_eye, w->end_rot);
    w->fly_remaining -= frame_step();
    // Limiting the remaining time to zero makes the last step land exactly on the end pose, even
    // when a long frame overshoots.
    const float s = lerp_ease_out(w->fly_duration, std::max(w->fly_remaining, 0.0f));
    for (int i = 0; i < 3; ++i) {
        w->eye[i] = w->start_eye[i] + (w->end_eye[i] - w->start_eye[i]) * s;
        w->rot[i] = w->start_rot[i] + (w->end_rot[i] - w->start_rot[i]) * s;
    }
    if (w->fly_remaining < 0) w->fly_remaining = 0;
}

void watch_view_core_overview(WatchViewWork* w) {
    Vec3 core{};
    if (!core_position(&core)) core = Vec3{};
    Vec3 p{};
    if (!ctpt_get_core_position(1, p)) p = Vec3{};
    const Vec3 mid{(core.x + p.x) * 0.5f, (core.y + p.y) * 0.5f, (core.z + p.z) * 0.5f};
    // The offset of 1 in z keeps the view direction from being exactly vertical, so that the yaw
    // stays defined.
    w->eye[0] = mid.x, w->eye[1] = 1000.0f, w->eye[2] = mid.z + 1;
    look_along(Vec3{mid.x - w->eye[0], mid.y - w->eye[1], mid.z - w->eye[2]}, w->rot[2], w->rot);
    copy3(w->start_rot, w->rot);
    copy3(w->end_rot, w->rot);
    // Puts the knob at 384, which matches the height of 1000 set above. Start and end rotation
    // were made equal so that no turn is left over.
    free_camera_reset(w);
}

// ---- the director --------------------------------------------------------------------------

void watch_view_auto_step(WatchViewWork* w) {
    // Saved before a new kind is drawn, because the weights depend on the kind that has just
    // ended.
    w->prev_cut_kind = w->cut_kind;
    if (w->cut_timer > 0) {
        w->cut_timer -= frame_step();
    } else {
        w->cut_timer = float(w->cut_length) * frame_rate();
        watch_view_cut_weights(w);
        w->cut_kind = watch_change_index(w->weights, float(game_rand()) / 32767.0f);
        watch_view_start_cut(w);
    }
    watch_view_cut_frame(w);
    w->forced = -1;  // a forced player acts for one frame in auto mode
    // Kind 3 places slot 2 inside the free step; during the remaining kinds the player camera
    // shows.
    if (w->cut_kind == 4) drive_slot(w->eye, w->rot);
}

void watch_view_cut_weights(WatchViewWork* w) {
    // A small base weight leaves every kind some chance and keeps the sum above zero for the
    // division below.
    for (float& x : w->weights) x = 0.01f;
    uint32_t start = 0, end = 0, now = 0;
    const bool clock = battle_clock(&start, &end, &now);
    // True in the first 15% of the battle, such as the first 90 s of 600, or when the clock cannot
    // be used. The equality test avoids a division by zero, and now < start would wrap in unsigned
    // arithmetic.
    if (!clock || end == start || now < start || float(now - start) / float(end - start) <= 0.15f) {
        w->weights[2] += 0.5f;
        w->weights[4] += 0.2f;
    }
    int count = 0;
    const WatchStageCamera* cams = watch_stage_cameras(stage_id(), &count);
    if (count == 0) {
        // Overwrites the start and end pose, which is possible here because the previous cut is
        // over and the next one sets its own.
        watch_view_busiest_point(w);
        if (watch_view_count_visible(w->start_eye, w->start_rot, true) > 2) w->weights[4] += 0.1f;
    } else {
        for (int i = 0; i < count; ++i)
            if (watch_view_count_visible(cams[i].start_eye, cams[i].start_rot, true) > 2) w->weights[4] += 0.1f;
    }
    // Takes kind 4 out of the draw straight after a kind 4 cut; it has to follow all the additions
    // above.
    if (w->prev_cut_kind == 4) w->weights[4] = 0;
    float sum = 0;
    for (float x : w->weights) sum += x;
    for (float& x : w->weights) x /= sum;
}

// Picks the first index whose running sum exceeds r. With weights 0.1, 0.2, 0.3, 0.2, 0.2 and r =
// 0.35 the sums 0.1, 0.3, 0.6 give index 2. An r that no sum exceeds is logged and gives 0.
int watch_change_index(const float weights[5], float r) {
    float run = 0;
    for (int k = 0; k < 5; ++k) {
        run = std::min(run + weights[k], 1.0f);
        if (run > r) return k;
    }
    dbg_print("change_index:%dは不正な値です\n", -1);
    return 0;
}

void watch_view_start_cut(WatchViewWork* w) {
    switch (w->cut_kind) {
    case 1: {
        w->criterion = rand_range(0, 3);
        int choice = 0;
        if (w->criterion < 3) {
            int best = -1;
            int best_value = 0;
            for (int p = 0; p < WATCH_PLAYERS; ++p) {
                if (is_player_down(p) || !get_player_work(p)) continue;
                const int v = score_counter(w->criterion + 1, p);
                if (best < 0 || v > best_value) best = p, best_value = v;
            }
            choice = best < 0 ? 0 : best;
        } else {
            const int own = get_local_player_index();
            for (int p = 0; p < WATCH_PLAYERS; ++p)
                if (p != own && get_player_work(p) && get_player_team_order(p, true) == 0) {
                    choice = p;
                    break;
                }
        }
        set_local(choice);
        break;
    }
    case 2: {
        int p0 = 0, p1 = 0;
        float v0 = 0, v1 = 0;
        {
            team_lead(0, &p0, &v0);
            team_lead(1, &p1, &v1);
        }
        set_local(v1 >= v0 ? p0 : p1);
        break;
    }
    case 3:
        watch_view_core_overview(w);
        break;
    case 4: {
        int count = 0;
        const WatchStageCamera* cams = watch_stage_cameras(stage_id(), &count);
        if (count == 0) {
            watch_view_busiest_point(w);
        } else {
            // Starting at -1 lets the first camera win even when it sees nobody; on a tie the
            // earlier camera stays.
            int best = 0, best_count = -1;
            for (int i = 0; i < count; ++i) {
                const int n = watch_view_count_visible(cams[i].start_eye, cams[i].start_rot, false);
                dbg_print("count[%d]:%d\n", i, n);
                if (n > best_count) best = i, best_count = n;
            }
            copy3(w->start_eye, cams[best].start_eye);
            copy3(w->start_rot, cams[best].start_rot);
            copy3(w->end_eye, cams[best].end_eye);
            copy3(w->end_rot, cams[best].end_rot);
        }
        copy3(w->eye, w->start_eye);
        copy3(w->rot, w->start_rot);
        w->easing = rand_range(0, 4);
        w->path_progress = 0;
        // Drawn once per cut: with this easing the camera stands still at one random point of the
        // path.
        if (w->easing == 3) w->random_progress = float(game_rand()) / 32767.0f;
        break;
    }
    default:
        break;
    }
}

// Kinds 1 and 2 need no work per frame, as choosing the local player at the start of the cut was
// enough.
void watch_view_cut_frame(WatchViewWork* w) {
    if (w->cut_kind == 0) {
        watch_view_follow_step(w);
    } else if (w->cut_kind == 3) {
        watch_view_free_step(w);
    } else if (w->cut_kind == 4) {
        // T is the cut's length, r the time left and e the time gone, in frames. Halfway through,
        // easings 0, 1 and 2 give 0.5, 0.25 and 0.75; the default case mirrors 2 and travels from
        // the end of the path back to its start.
        const float T = float(w->cut_length) * frame_rate(), r = w->cut_timer, e = T - r;
        float s = 0;
        switch (w->easing) {
        case 0: s = 1 - r / T; break;
        case 1: s = e * e / (T * T); break;
        case 2: s = (2 * e * T - e * e) / (T * T); break;
        case 3: s = w->random_progress; break;
        default: s = 1 - (2 * e * T - e * e) / (T * T); break;
        }
        // The last step can take the timer below zero, which would carry the camera past the end
        // of its path.
        s = std::clamp(s, 0.0f, 1.0f);
        w->path_progress = s;
        for (int i = 0; i < 3; ++i) {
            w->eye[i] = w->start_eye[i] + (w->end_eye[i] - w->start_eye[i]) * s;
            w->rot[i] = w->start_rot[i] + (w->end_rot[i] - w->start_rot[i]) * s;
        }
    }
}

void watch_view_busiest_point(WatchViewWork* w) {
    int counts[20] = {};
    const int points = ctpt_count_owned(2);
    for (int p = 0; p < WATCH_PLAYERS && points > 0; ++p) {
        Vec3 pos;
        if (!watch_player_shown(p) || !is_player_targetable(p) || !player_position(p, pos)) continue;
        int n = ctpt_find_nearest(pos);
        // Results outside the range go to the nearest end, so a negative one counts for point 0.
        n = n < 1 ? 0 : n > points - 1 ? points - 1 : n;
        if (n < 20) ++counts[n];  // points beyond the twenty counters are not counted
    }
    // A tie keeps the lower index, and with no players counted the result is point 0.
    int best = 0;
    for (int i = 1; i < 20; ++i)
        if (counts[i] > counts[best]) best = i;
    Vec3 q{};
    ctpt_get_point_position(best, q);
    pose_onto(q, w->start_eye, w->start_rot);
    // Start and end are the same pose, so the camera stands still whichever easing is drawn.
    copy3(w->end_eye, w->start_eye);
    copy3(w->end_rot, w->start_rot);
}

int watch_view_count_visible(const float eye[3], const float rot[3], bool line_of_sight) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The negated angles turn world directions into the camera's own axes, where the view looks
    // along negative z.
    mat_rotate_xyz(m, -rot[2], -rot[0], -rot[1]);
    // Taken from the camera currently applied, so the count assumes its field of view and not one
    // belonging to the tested pose.
    const float focal = applied_camera.focal;
    const float W = screen_width(), H = screen_height();
    int n = 0;
    for (int p = 0; p < WATCH_PLAYERS; ++p) {
        Vec3 pos;
        if (!watch_player_shown(p) || !is_player_targetable(p) || !player_position(p, pos)) continue;
        const float d[3] = {pos.x - eye[0], pos.y - eye[1], pos.z - eye[2]};
        float v[3];
        for (int i = 0; i < 3; ++i) v[i] = m[4 * i] * d[0] + m[4 * i + 1] * d[1] + m[4 * i + 2] * d[2];
        if (std::fabs(v[2]) < 0.00001f) return 0;
        // Perspective scale: with focal 500 and a point 50 ahead k is 10, so 3 units to the side
        // become 30 on screen.
        const float k = focal / -v[2];
        const float x = v[0] * k + W * 0.5f, y = H * 0.5f - v[1] * k;
        // Counts only players on screen and between 10 and 150 units ahead. The line of sight is
        // tested after this, so the collision query runs only for those who pass.
        if (x < 0 || x > W || y < 0 || y > H || v[2] < -150.0f || v[2] > -10.0f) continue;
        if (line_of_sight && line_blocked(vec(eye), pos)) continue;
        ++n;
    }
    return n;
}

// ---- buttons -------------------------------------------------------------------------------

void watch_view_buttons_update(WatchViewWork* w) {
    WatchButton* b = w->buttons;
    // The stored button positions stay at rest; only the touch regions are shifted by the panel's
    // current offset.
    for (int i = kReq; i < WATCH_BUTTONS; ++i)
        if (b[i].region && w->shapes[i])
            touch_region_set_rect(&b[i].region, w->shapes[i], b[i].x - w->panel_offset, b[i].y, b[i].width,
                                  b[i].height, 0);
    // Read once before LOG is handled, so opening or closing the panel affects its buttons from
    // the next frame.
    const bool open = (b[kLog].flags & kPanelOpen) != 0;
    auto tapped = [&](int i) {
        return b[i].enabled && b[i].region && (b[i].region->state & kRegionBegan) && (i < kReq || open);
    };
    if (tapped(0)) {
        if (dbg_camera_is_open()) {
            dbg_camera_open(0);
        } else {
            dbg_camera_open(1);
            dbg_camera_set_scheme(1);
        }
    }
    if (tapped(1)) w->hud_lock ^= 1;
    if (tapped(3)) w->pending_mode = 0;
    if (tapped(4)) {
        // Places the camera at once, so the free mode's first step next frame already starts from
        // the overview.
        watch_view_core_overview(w);
        w->pending_mode = 1;
    }
    if (tapped(5)) {
        w->pending_mode = 2;
        watch_view_start_cut(w);  // a new cut of the same kind at once; its timer runs on
    }
    if (tapped(kLog)) b[kLog].flags ^= kPanelOpen;
    if (tapped(kAll)) {
        b[kAll].flags ^= kSelected;
        // Copies the new ALL state to the six filters and leaves their other flag bits alone.
        for (int k = 0; k < 6; ++k)
            b[kFirstFilter + k].flags = (b[kFirstFilter + k].flags & ~kSelected) | (b[kAll].flags & kSelected);
    }
    for (int k = 0; k < 6; ++k)
        if (tapped(kFirstFilter + k)) b[kFirstFilter + k].flags ^= kSelected;
    if (tapped(kReq)) {
        int mask = 0;
        // One bit per filter in button order: the first and fifth selected give 1 + 16 = 17.
        // Filters toggled in this same frame are included, and an empty selection sends nothing.
        for (int k = 0; k < 6; ++k)
            if (b[kFirstFilter + k].flags & kSelected) mask |= 1 << k;
        if (mask != 0) net_send_game_server_request(3, mask);
    }
    // At one frame per step the panel needs ten frames for its 80 units.
    const float step = 8.0f * frame_step();
    w->panel_offset = std::clamp(w->panel_offset + (open ? step : -step), 0.0f, kPanelRoom);
    b[kKnob].y = float(w->knob_y);
}
