// The AutoScene task: starting, stopping and querying scenes, the per-frame update with
// its player states, set-up, step, rewind and end, the letterbox and the draw.
#include <cstdio>
#include <cstring>

#include "attract/as_work.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "base/task_open.h"
#include "platform/script.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "hud/feed.h"
#include "render/camera/camera.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "render/spr_shapes.h"

namespace {

// Runs one cut-scene at a time as a task, driven by the state field. A start request sets state 1,
// and the next task_update names the file, loads it, sets the scene up and takes the first step.
// State 5 plays, 6 holds the last frame, 2 rewinds for a repeat, 7 chains to another scene, 9
// tears down and 0 is idle. Each step moves the timeline before the objects and the scene part's
// exec routine read it. The public functions mostly set flags or state on the shared
// AutoSceneWork, and task_update acts on them later.
constexpr int kPriority = 6;
constexpr uint8_t kAutoSceneCameraRole = 1;  // the camera roles rank 3 tutorial, 2 debug, 1 cut-scene, 0 game

// The task's memory holds only a pointer, because AutoSceneWork has strings, vectors and owning
// pointers that need real construction and destruction.
struct TaskWork {
    AutoSceneWork* w;
};

TaskInfo* g_task = nullptr;

AutoSceneWork* work() {
    if (!g_task || !g_task->work) return nullptr;
    return static_cast<TaskWork*>(g_task->work)->w;
}

void call(AsRoutine r, AutoSceneWork* w) {
    if (r) r(w);
}

void reset_playback(AutoSceneWork* w) {
    w->flags |= ASF_CHAIN;
    w->time = w->duration = w->frame = 0;
    w->frame_index = 0;
    w->speed_run = -1;
    w->speed_value = w->game_speed_value = w->base_speed = 1.0f;
    // Drops the pointer without freeing it, so the block must already be gone; end_scene frees it
    // before a new scene starts.
    w->part_block = nullptr;
    w->cam = AsCameraState{};
    for (auto& f : w->fades) f = AsFadeSlot{};
    for (auto& a : w->actions) a = AsAction{};
}

void end_scene(AutoSceneWork* w);

void setup_scene(AutoSceneWork* w) {
    w->state = 5;
    w->flags |= ASF_RISING;
    const AutoScenePart* p = autoscene_find_part(w->scene_id);
    w->init = p ? p->init : nullptr;
    w->exec = p ? p->exec : nullptr;
    w->draw = p ? p->draw : nullptr;
    w->exit = p ? p->exit : nullptr;
    w->spare = nullptr;
    reset_playback(w);
    autoscene_setup_anchor(w);
    autoscene_setup_runs(w);
    autoscene_setup_cameras(w);
    autoscene_load_chara_objsets(w);
    // Without an anchor the scene stands at the base matrix; with one, the next line replaces this
    // copy. Both come before init so that the part can already use scene_matrix.
    mat_copy(w->base_matrix, w->scene_matrix);
    if (w->anchor) mat_mul(w->base_matrix, w->anchor_matrix, w->scene_matrix);
    call(w->init, w);
    // Cleared after init, so a follow-up scene has to be requested while this one plays.
    w->next_scene_id = 0;
    // Seconds from the file's own rate: 600 frames at 60 per second give 10.
    w->duration = float(w->scene->frame_count) / w->scene->frame_rate;
    w->end_frame = float(w->scene->frame_count);
    w->step = w->step_copy = w->speed = 1.0f;
    plat_script_state_entered(kAutosceneScriptWaitPlays);
}

void rewind(AutoSceneWork* w) {
    w->flags &= ~(ASF_END | ASF_END_NOW);
    w->time = w->frame = w->prev_frame = 0;
    w->frame_index = 0;
    w->speed_value = w->game_speed_value = w->base_speed = 1.0f;
    // Without this a repeat would run no events, as each list would still stand at its end.
    for (AsRun& r : w->runs) r.next_event = 0;
}

void step(AutoSceneWork* w) {
    const uint32_t flags_in = w->flags;
    // The step uses the speed left by the previous update, so a change read from the curves below
    // moves the timeline one update later.
    const float speed_in = w->speed;
    if (w->speed_run >= 0 && size_t(w->speed_run) < w->runs.size()) {
        const AsItem* it = w->runs[size_t(w->speed_run)].item;
        if (it->curves[0].present()) w->speed_value = it->curves[0].eval(w->time);
        // Without a second curve the game's speed follows the scene's.
        w->game_speed_value = it->curves[1].present() ? it->curves[1].eval(w->time) : w->speed_value;
        const float speed = w->base_speed * w->speed_value;
        frame_speed_factor = w->game_speed_value * speed;  // the global slow motion
        w->speed = speed;
    } else {
        w->speed = w->base_speed * 1.0f;
    }
    // A held scene steps by 0, so its objects and part still update while the frame stands still.
    const float s = w->state == 6 ? 0.0f : frame_step_scale * speed_in;
    w->prev_frame = w->frame;
    w->elapsed += s;
    w->frame += s;
    // The clamp makes the last step land exactly on end_frame: from 598.5 a step of 3 stops at
    // 600, and advance is 1.5.
    if (w->frame > w->end_frame) w->frame = w->end_frame;
    w->step = w->step_copy = s;
    w->advance = w->frame - w->prev_frame;
    w->frame_index = int32_t(w->frame);
    w->step_index = int32_t(s);
    // One sixtieth of a second per frame.
    w->time = w->frame * 0.016666668f;
    if (w->frame >= w->end_frame) w->flags |= ASF_END;
    w->flags &= ~ASF_END_NOW;
    // ASF_END_NOW marks a single update: ASF_END stays set while a scene holds, but only the step
    // that first sets it passes this test.
    if ((w->flags & ASF_END) ? !(flags_in & ASF_END) : ((w->flags & ASF_STOP) && !(flags_in & ASF_STOP)))
        w->flags |= ASF_END_NOW;
    autoscene_eval_anchor(w);
    if (w->anchor) mat_mul(w->base_matrix, w->anchor_matrix, w->scene_matrix);
    autoscene_update_objects(w);
    call(w->exec, w);
    // Cleared after the objects and the part have run, so both can see it during the first step.
    w->flags &= ~ASF_FIRST_FRAME;
    if (w->flags & ASF_END) {
        const bool held = w->state == 6;
        // State 9 is only acted on in the next update, so the last frame is still drawn. A hold
        // wins over a chain, and a repeat overrides both.
        w->state = 9;
        if (w->flags & ASF_HOLD) {
            w->state = 6;
            if (!held) {
                log_print(11, "autoscene: scene %d holds its last frame\n", int(w->scene_id));
                plat_script_state_entered(kAutosceneScriptWaitHeld);
            }
        } else if ((w->flags & ASF_CHAIN) && w->next_scene_id != 0) w->state = 7;
        if (w->repeat_count != 0) {
            // A negative count is never lowered, so it repeats until the scene is stopped.
            if (w->repeat_count > 0) --w->repeat_count;
            w->state = 2;
            // The part is closed and reopened here, while the cameras, runs and loaded file are
            // kept; the rewind follows in the next update.
            call(w->exit, w);
            call(w->init, w);
        }
    }
}

void end_scene(AutoSceneWork* w) {
    // Makes a second call harmless, since the flags are cut down to ASF_LETTERBOX below.
    if (!(w->flags & ASF_ACTIVE)) return;
    // A scene cut short jumps to its last frame and runs its events once more, so those still due
    // are not lost; ASF_EARLY_END tells this case apart.
    if (w->scene && w->frame < w->end_frame) {
        snd_stop_group();
        w->flags |= ASF_EARLY_END;
        w->frame = w->end_frame;
        w->frame_index = int32_t(w->frame);
        w->time = w->frame * 0.016666668f;
        for (AsRun& r : w->runs) autoscene_run_events(w, r);
    }
    // Exit runs before the block is freed because parts read their block there.
    if (!(w->flags & ASF_EXIT_CALLED)) call(w->exit, w);
    w->flags |= ASF_EXIT_CALLED;
    if (w->part_block) mem_free(w->part_block);
    w->part_block = nullptr;
    autoscene_release_effects(w);
    autoscene_release_cameras(w);
    autoscene_free_chara_objsets(w);
    autoscene_free_runs(w);
    frame_speed_factor = 1.0f;
    if (w->scene && float(w->voice_countdown) >= nominal_fps) adx_stop_voices();
    w->scene.reset();
    // Keeping this flag without ASF_RISING lets the bars close over the following updates.
    w->flags &= ASF_LETTERBOX;
    w->prev_scene_id = w->scene_id;
    w->init = w->exec = w->exit = w->draw = w->spare = nullptr;
}

// The robots a side shows in a plain battle of at most twelve players: half the rule's count.
int team_size_limit() {
    const GameRuleRecord& r = battle_setup().rule;
    // Twelve players give 6 a side; 13 or more, or another battle kind, give 0.
    return r.battle_kind == 0 && r.max_player < 13 ? r.max_player / 2 : 0;
}

void start(AutoSceneWork* w, int32_t id) {
    if (id == 0) return;
    if (w->flags & ASF_ACTIVE) {
        // A scene still playing is not interrupted and the request is dropped; autoscene_restart
        // is the call that cuts in.
        if (w->state != 6 && w->state != 9 && !(w->flags & ASF_STOP)) return;
        end_scene(w);
    }
    // Assigns rather than adds, so a hold or names request made before the start is lost.
    w->flags = ASF_ACTIVE | ASF_FIRST_FRAME | ASF_LETTERBOX;
    w->scene_id = id;
    w->next_scene_id = 0;
    w->state = 1;
    w->update_count = 0;
    w->repeat_count = 0;
    w->elapsed = 0;
    w->viewpoint_mode = 0;
    w->viewpoint_team = 2;
    w->team_size_limit = team_size_limit();
    mat_identity(w->base_matrix);
    mat_identity(w->scene_matrix);
    reset_playback(w);
}

void resolve_request(AutoSceneWork* w) {
    if (w->state == 7) {
        // start() resets all of these, so a chain saves them first and restores them afterwards.
        const uint32_t keep = w->flags & (ASF_HOLD | ASF_NAMES | ASF_CHAIN);
        const float elapsed = w->elapsed;
        const int32_t mode = w->viewpoint_mode, team = w->viewpoint_team, limit = w->team_size_limit;
        const int32_t next = w->next_scene_id;
        end_scene(w);
        start(w, next);
        w->flags |= keep | ASF_CHAINED;
        w->elapsed = elapsed;
        w->viewpoint_mode = mode;
        w->viewpoint_team = team;
        w->team_size_limit = limit;
    }
    // A chained scene arrives here in state 1 within the same update, so it loads and takes its
    // first step without an idle update between the two.
    if (w->state == 1) {
        const char* name = autoscene_scene_file(w->scene_id);
        w->file_name = name ? name : "";
        w->state = 3;
    }
}

void letterbox(AutoSceneWork* w) {
    const float dt = frame_time_factor();
    if (!(w->flags & ASF_LETTERBOX)) {
        w->letterbox = 0;
    } else if (w->flags & ASF_RISING) {
        // A chained scene begins with the bars already closed in, so they don't slide in again.
        if (w->flags & ASF_CHAINED) w->letterbox = 1.0f;
        else if (w->letterbox < 1.0f) {
            // With dt at 1 the bars take 15 updates to come in and 10 to leave.
            w->letterbox += dt * 0.06666667f;
            if (w->letterbox > 1.0f) w->letterbox = 1.0f;
        }
    } else if (w->letterbox > 0.0f) {
        w->letterbox -= dt * 0.1f;
        if (w->letterbox < 0.0f) w->letterbox = 0.0f;
    }
    // The HUD vanishes as soon as the bars start to come in, but returns gradually: at a letterbox
    // of 0.3 it has 0.7.
    if (w->letterbox > 0.0f) autoscene_scale_hud(w, (w->flags & ASF_RISING) ? 0.0f : 1.0f - w->letterbox);
}

// The HUD gets this update's factor while the scene lowers it, and 1.0 once, in the first
// update that asks for nothing (the HUD keeps what it was last given).
void hand_hud_factor(AutoSceneWork* w) {
    if (w->hud_factor < 1.0f || w->hud_lowered) {
        hud_set_overlay_opacity(w->hud_factor);
        w->hud_lowered = w->hud_factor < 1.0f;
    }
    w->hud_factor = 1.0f;
}

void task_init(void* tw) {
    TaskWork* t = static_cast<TaskWork*>(tw);
    // Deleting null does nothing, so the pointer must be either null or a work block made here.
    delete t->w;
    t->w = new AutoSceneWork;
    AutoSceneWork* w = t->w;
    mat_identity(w->base_matrix);
    mat_identity(w->scene_matrix);
    mat_identity(w->anchor_matrix);
    w->camera_slot = camera_alloc();
    if (w->camera_slot >= 0) {
        camera_push(CAMERA_KEEP);
        camera_select(w->camera_slot);
        // The cut-scene role: published while a scene films, it outranks the game's camera.
        camera_table.current->role = kAutoSceneCameraRole;
        camera_pop();
    }
    w->objects_visible = 1;
}

void task_update(void* tw) {
    AutoSceneWork* w = static_cast<TaskWork*>(tw)->w;
    if (!w) return;
    ++w->update_count;
    // The id that end_scene records therefore lasts only until the next update begins.
    w->prev_scene_id = 0;
    resolve_request(w);
    // Checked after resolve_request and before the switch, so a stopped scene is torn down without
    // another step.
    if (w->flags & ASF_STOP) w->state = 9;
    switch (w->state) {
    case 2:
        rewind(w);
        w->state = 5;
        step(w);
        break;
    case 3:
        w->state = 4;
        if (autoscene_load_file(w) != 0) {
            // A missing or refused file ends through state 9 like any other scene, one update
            // later.
            w->state = 9;
            break;
        }
        [[fallthrough]];
    case 4:
        setup_scene(w);
        step(w);
        break;
    case 5:
    case 6:
        step(w);
        break;
    case 9:
        end_scene(w);
        w->state = 0;
        break;
    default:
        break;
    }
    // Comes after the step, because the part and the bars both multiply the HUD factor that is
    // handed over next.
    letterbox(w);
    hand_hud_factor(w);
    if ((w->flags & ASF_ACTIVE) && w->voice_countdown > 0) --w->voice_countdown;
}

void task_exit(void* tw) {
    TaskWork* t = static_cast<TaskWork*>(tw);
    if (t->w) {
        end_scene(t->w);
        if (t->w->hud_lowered) hud_set_overlay_opacity(1.0f);  // the HUD is given back
        if (t->w->camera_slot >= 0) camera_release(t->w->camera_slot);
        delete t->w;
        t->w = nullptr;
    }
    g_task = nullptr;
}

void task_draw(void* tw) {
    AutoSceneWork* w = static_cast<TaskWork*>(tw)->w;
    if (!w) return;
    // Needs no loaded scene, so the bars are still drawn while they close after the end.
    if ((w->flags & ASF_LETTERBOX) && w->letterbox > 0.0f) spr_draw_letterbox(w->letterbox);
    if ((w->flags & ASF_ACTIVE) && w->scene) {
        w->draw_pass = 0;
        autoscene_draw_objects(w);
        for (AsRun& r : w->runs) autoscene_draw_chara_label(w, r);
        autoscene_draw_fades(w);
        call(w->draw, w);
    }
}

TaskInfo* find_by_id() {
    // Searches the task list instead of trusting g_task; without a match, objects count as visible
    // and a request to change that is ignored.
    for (TaskInfo* t = task_head(); t; t = t->next)
        if (t->flags && t->tid == AUTOSCENE_TASK_ID && t->uid == AUTOSCENE_TASK_ID) return t;
    return nullptr;
}

}  // namespace

void autoscene_scale_hud(AutoSceneWork* w, float factor) {
    // Factors multiply, so a 0 from one caller holds for the whole update whatever others pass.
    // The negated test also turns NaN into 0.
    if (w) w->hud_factor *= !(factor > 0.0f) ? 0.0f : factor > 1.0f ? 1.0f : factor;
}


AutoSceneWork* autoscene_work() { return work(); }

void autoscene_create_task() {
    TaskInfo* t = open_task_with(int(sizeof(TaskWork)), AUTOSCENE_TASK_ID, AUTOSCENE_TASK_ID, kPriority,
                                 {task_init, task_update, task_exit, task_draw});
    if (!t) return;
    g_task = t;
    task_init_now(t);
}

const char* const kAutosceneScriptWaitHeld = "cutscene held";
const char* const kAutosceneScriptWaitPlays = "cutscene plays";

int autoscene_load_file(AutoSceneWork* w) {
    char path[512];
    std::snprintf(path, sizeof path, "rom/as/%s", w->file_name.c_str());
    if (w->file_name.empty()) return -1;
    uint8_t* data = load_file(path);
    if (!data) {
        log_print(11, "autoscene: cannot load %s\n", path);
        return -1;
    }
    // Read straight after load_file, before another load can change it.
    const size_t size = fs_state()->file_last_size;
    auto scene = std::make_unique<AsScene>();
    std::string err;
    const bool ok = as_scene_parse(data, size, *scene, err);
    // Freed whether or not parsing worked, so the parsed scene must not point into this buffer.
    mem_free(data);
    if (!ok) {
        log_print(11, "autoscene: %s refused: %s\n", path, err.c_str());
        return -1;
    }
    log_print(11, "autoscene: scene %d plays %s, %d frames\n", int(w->scene_id), path, int(scene->frame_count));
    w->scene = std::move(scene);
    return 0;
}

void autoscene_start(int32_t id) {
    if (AutoSceneWork* w = work()) start(w, id);
}

void autoscene_restart(int32_t id) {
    AutoSceneWork* w = work();
    if (!w || id == 0) return;
    // Clears ASF_ACTIVE, so start() can't refuse the new scene.
    end_scene(w);
    start(w, id);
}

void autoscene_request_stop() {
    AutoSceneWork* w = work();
    // A scene that has not finished loading ignores the request.
    if (w && (w->flags & ASF_ACTIVE) && (w->state == 5 || w->state == 6)) w->flags |= ASF_STOP;
}

void autoscene_hold_at_end() {
    if (AutoSceneWork* w = work()) w->flags |= ASF_HOLD;
}

void autoscene_note_battle_end() {
    if (AutoSceneWork* w = work()) w->flags |= ASF_HOLD | ASF_NAMES;
}

int32_t autoscene_current_scene() {
    const AutoSceneWork* w = work();
    // Gives 0 as soon as a scene is ending, while autoscene_is_playing stays true until end_scene
    // has run.
    if (!w || !(w->flags & ASF_ACTIVE) || w->state == 9 || (w->flags & ASF_STOP)) return 0;
    return w->scene_id;
}

bool autoscene_is_playing() {
    const AutoSceneWork* w = work();
    return w && (w->flags & ASF_ACTIVE) && w->scene_id != 0;
}

bool autoscene_is_finished() {
    const AutoSceneWork* w = work();
    // True from the last step until teardown, and for as long as the scene holds; a waiting
    // chained scene makes it false.
    return w && (w->flags & ASF_END) && (!(w->flags & ASF_CHAIN) || w->next_scene_id == 0);
}

bool autoscene_objects_visible() {
    TaskInfo* t = find_by_id();
    if (!t || !t->work) return true;
    const AutoSceneWork* w = static_cast<TaskWork*>(t->work)->w;
    return !w || w->objects_visible != 0;
}

void autoscene_set_objects_visible(bool on) {
    TaskInfo* t = find_by_id();
    if (!t || !t->work) return;
    if (AutoSceneWork* w = static_cast<TaskWork*>(t->work)->w) w->objects_visible = on ? 1 : 0;
}

bool autoscene_get_object_matrix(int32_t id, Mat4* out) {
    const AutoSceneWork* w = work();
    if (!out || !w || !(w->flags & ASF_ACTIVE) || !w->scene || id == 0) return false;
    if (id == -1) {
        *out = w->scene_matrix;
        return true;
    }
    // Bits 16 to 23 must be 8 and the low byte picks the locator: 0x80003 means locator 3.
    if (((uint32_t(id) >> 16) & 0xFF) != 8) return false;
    Vec3 pos{}, rot{};
    // The locator is evaluated on an identity matrix of its own, and the pop restores the caller's
    // stack even when it fails.
    mtx_push_identity();
    const bool ok = autoscene_eval_locator(w, id & 0xFF, &pos, &rot, nullptr);
    mtx_pop();
    if (!ok) return false;
    Mat4 m = w->scene_matrix;
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    *out = m;
    return true;
}

void autoscene_disable_model(AutoSceneWork* w, const char* name) {
    if (!w || !name) return;
    const size_t n = std::strlen(name);
    for (AsRun& r : w->runs)
        if (r.kind == AS_ITEM_MODEL && r.item && r.item->name.compare(0, n, name) == 0) r.flags &= ~ASR_ACTIVE;
}

float autoscene_letterbox_height(float screen_w, float screen_h, float level) {
    // Splits the height left over from the picture between two bars: 1280 x 720 leaves about 195,
    // so each bar is 97.5 high at level 1.
    return (screen_h - screen_w * 0.41015622f) * level / 2.0f;
}
