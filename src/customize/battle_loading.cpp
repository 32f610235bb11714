// The battle set-up's loading state machine over the core's set-up block.
#include "customize/battle_loading.h"

#include "base/log.h"
#include "battle/gs_notice_popups.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/custom_loader.h"
#include "hud/wipe.h"
#include "platform/window.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"

const char* const setup_load_failed_text = "\n問題が発生したため、\nゲームモード選択に戻ります。";

namespace {

// The limit in calls of the loading step, one per frame: 30 seconds at a nominal rate of 60 gives
// 1800.
int timeout_frames() { return int(30.0f * nominal_fps); }

// The failed loading's notice: style 8 at priority 4096, over after `seconds`.
int g_notice = -1;
// Closes the notice already held before opening another, so g_notice is the single handle to look
// after.
void notice_open(const char* text, int seconds) {
    if (g_notice >= 0) gs_notice_close(g_notice);
    g_notice = gs_notice_open(8, 0, float(seconds), 4096.0f, text);
}
// A negative handle counts as finished, so state 8 cannot wait for a notice that is not there.
bool notice_done() { return g_notice < 0 || gs_notice_timed_out(g_notice); }
void notice_close() {
    if (g_notice >= 0) gs_notice_close(g_notice);
    g_notice = -1;
}

}  // namespace

// Each call adds a reference that one setup_load_release must give back. With flag bit 29 set the
// scene in memory stays: loaded_stage is left alone and the machine enters at -1 instead of 0.
void setup_load_start() {
    BattleSetup& s = battle_setup();
    GameFlowState& g = game_flow();
    const bool keep = (g.flags & (1u << 29)) != 0;
    if (!keep) s.loaded_stage = g.stage_id;
    s.own_loader_state = 0;
    s.default_loader_state = 0;
    s.load_refs += 1;
    s.load_state = keep ? -1 : 0;
    s.load_failed = 0;
    s.load_timeout = timeout_frames();
}

namespace {
// States 0 to 6 load the scene, then the two robot loads one after the other; 7 to 9 show the
// failure, wait for it and wipe; both paths end in 10, so load_failed tells them apart. A
// `continue` runs the next state in the same call, while `return true` leaves it to the next one.
bool load_step() {
    BattleSetup& s = battle_setup();
    if (s.load_state != 10) {
        s.load_timeout -= 1;
        // The negative rematch states time out as well. States 7 to 9 are exempt, otherwise the
        // spent counter would restart the notice on every call.
        if (s.load_timeout < 1 && (s.load_state < 7 || s.load_state > 10)) {
            s.load_failed = 1;
            s.load_state = 7;
        }
    }
    for (;;) {
        switch (s.load_state) {
        case 0:
            s.own_loader_state = 0;
            s.load_state = 1;
            continue;
        case 1:
            load_scene_data(0);  // the game flow's stage, staged: the loading polls it
            s.load_state = 2;
            continue;
        case 2:
            if (scn_data_pending()) return true;
            s.load_state = 3;
            return true;
        case 3:
            cstm_battle_loader_start(true);
            s.load_state = 4;
            continue;
        case 4:
            if (cstm_battle_loader_step(true)) return true;
            s.load_state = 5;
            return true;
        case 5:
            cstm_battle_loader_start(false);
            s.load_state = 6;
            continue;
        case 6:
            if (cstm_battle_loader_step(false)) return true;
            s.load_state = 10;
            return true;
        case 7:
            log_print(11, "battle set-up: loading gave up\n");
            notice_open(setup_load_failed_text, 5);
            s.notice_open = true;
            s.load_state = 8;
            return true;
        case 8:
            if (!notice_done()) return true;
            notice_close();
            s.notice_open = false;
            s.load_state = 9;
            wipe_start(0);
            return true;
        case 9:
            if (wipe_is_active()) return true;
            s.load_state = 10;
            return true;
        case 10:
            return false;
        case -1:
            scn_reset_enemy_preload();  // a rematch that keeps the scene: its enemy preloads anew
            s.load_state = -2;
            continue;
        case -2:
            if (scn_data_pending()) return true;
            s.load_state = 10;
            return true;
        default:
            return false;
        }
    }
}

}  // namespace

// A test run's unpaced frames keep real time while the loading's threads work: spun through
// as fast as they come, a slow loading (a loaded machine) ate the battle's start count and
// then the battle, whose clock the frames keep.
bool setup_load_step() {
    const bool loading = load_step();
    plat_unpaced_keep_real_time(loading);
    return loading;
}

void setup_load_release() {
    BattleSetup& s = battle_setup();
    // A loading can be released before its last step, so real time pacing is switched off here
    // too.
    plat_unpaced_keep_real_time(false);
    if (s.load_refs > 0) s.load_refs -= 1;
    if (s.load_refs > 0) return;
    s.load_refs = 0;
    // Stage 255 means nothing is loaded, which makes a repeated release harmless. With two
    // references the first release returns above and the second gets here and frees.
    if (s.loaded_stage == 255) return;
    cstm_battle_loaders_release();
    free_scene_data();
    s.loaded_stage = 255;
}

void setup_release() {
    BattleSetup& s = battle_setup();
    setup_load_release();
    // Needed again because the call above returns early while references remain.
    cstm_battle_loaders_release();
    if (s.setup_mode != 0) s.setup_receiver = nullptr;
    s.active = 0;
}

void setup_random_update() {
    BattleSetup& s = battle_setup();
    const float secs = scn_timer_seconds();
    s.random_index_prev = s.random_index;
    // With a step of 0.5, 1.7 seconds give index 3. A second call at the same clock time would
    // clear random_changed.
    s.random_index = s.random_step > 0.0f ? int32_t(secs / s.random_step) : 0;
    s.random_changed = s.random_index != s.random_index_prev ? 1 : 0;
}

void setup_teardown() {
    BattleSetup& s = battle_setup();
    // Read before notice_close, which resets the handle.
    const bool notice = g_notice >= 0;
    notice_close();
    s.notice_open = false;
    const int loads = cstm_battle_loaders_release();
    if (notice || loads > 0)
        log_print(13, "battle set-up: teardown released %d robot loads%s\n", loads, notice ? " and closed the notice" : "");
}

