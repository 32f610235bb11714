// The test drive (see cstm_drive.h).
#include "customize/cstm_drive.h"

#include "base/debugflags.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "customize/customize_imports.h"
#include "netform/forms.h"
#include "player/player.h"
#include "customize/gs_loading.h"
#include "ui2d/touch.h"

namespace {

constexpr int kStage = 1;
// The debug setting that allows the test drive.
constexpr int kDriveFlag = 40;

bool drive_allowed() { return debug_flag_test(kDriveFlag); }

void send_setup_forms() {
    const CstmImports& im = cstm_imports();
    int players = 1, clients = 1;
    cstm_drive_rule_counts(&players, &clients);
    NetForm_GameRule rule;
    rule.flag = 0;
    rule.respawn_intvl = 10;
    rule.max_player = int8_t(players);
    rule.max_client = int8_t(clients);
    rule.stage = kStage;
    rule.max_bot = 1;
    NetForm_GameOption option;
    option.normal_time = -1;
    option.normal_close_time = 80;
    option.normal_close_vital = 80;
    option.anteroom_close_time = 80;
    option.anteroom_close_vital = 80;
    option.start_intvl = 0;
    im.drive_send_form(rule);
    im.drive_send_form(option);
    game::set_stage_id(kStage);
    im.drive_send_game_in();
}

// A waiting step past its limit ends the drive.
bool timed_out(cstm::CustomizeModeTest& m, int limit, const char* what) {
    if (++m.frames <= limit) return false;
    log_print(4, "cstm: test drive ends: %s not done within %d frames\n", what, limit);
    m.state = 6;
    return true;
}
// The running task's children before the battle's tasks open: the drive's end closes only the
// ones opened after, so the screen's own (its background movie, its scene objects) stay.
void note_children(cstm::CustomizeModeTest& m) {
    m.kept_children = 0;
    const TaskInfo* self = task_current();
    for (TaskInfo* c = self ? self->first_child : nullptr; c && m.kept_children < cstm::CustomizeModeTest::kKeptMax;
         c = c->next_sibling)
        m.kept[m.kept_children++] = c;
}
void close_opened_children(const cstm::CustomizeModeTest& m) {
    const TaskInfo* self = task_current();
    for (TaskInfo* c = self ? self->first_child : nullptr; c; c = c->next_sibling) {
        bool kept = false;
        for (int i = 0; i < m.kept_children && !kept; ++i) kept = m.kept[i] == c;
        if (kept) continue;
        if (!(c->flags & TASK_PROTECTED)) c->flags |= TASK_CLOSING;
        close_child_tasks(c);
    }
}

void close_loading(cstm::CustomizeModeTest& m) {
    if (m.loading) gsld_close();
    m.loading = false;
}

void go(cstm::CustomizeModeTest& m, int state) {
    m.state = state;
    m.frames = 0;
}

}  // namespace

namespace cstm {

void CustomizeModeTest::begin(CustomizeTaskWork& w) {
    state = 0;
    frames = 0;
    scene_loaded = false;
    const CstmImports& im = cstm_imports();
    if (!drive_allowed()) {
        log_print(4, "cstm: test drive not allowed by the debug setting\n");
        state = 6;
        return;
    }
    if (im.drive_net_task()) {
        pushed = im.drive_push_local_sender();
        if (!pushed) {
            // Connected to a real game server, or the local sender is already on: the
            // drive would act on that session, so it does not start.
            log_print(4, "cstm: test drive not started: the local sender cannot be put on\n");
            state = 6;
            return;
        }
    }
    started = true;
    // The game-flow word and the shared battle block the drive clears have no owner yet.
    if (setup) cstm_drive_setup_free(setup);
    setup = cstm_drive_setup_create();
    pdata_begin_play();
    playing = true;
    player_records_reset();
    pdata_set_custom(w.edited);
    region_set_live(w.camera_region, false);
    touch_enable_buttons(false);
}

bool CustomizeModeTest::update(CustomizeTaskWork& w) {
    (void)w;
    const CstmImports& im = cstm_imports();
    switch (state) {
    case 0:
        im.drive_connect();
        go(*this, 1);
        break;
    case 1:
        if (!im.drive_connected()) {
            timed_out(*this, CSTM_DRIVE_CONNECT_FRAMES, "connecting to the game server");
            break;
        }
        // The network task's game-setup preparation has no owner yet: the set-up forms go at once.
        send_setup_forms();
        go(*this, 2);
        break;
    case 2: {
        const bool forms = setup && im.drive_setup_complete(setup);
        if (!forms || !im.drive_game_ready()) {
            timed_out(*this, CSTM_DRIVE_SETUP_FRAMES, "the battle set-up");
            break;
        }
        loading = gsld_open(game_flow().theme, false) != nullptr;
        scene_loaded = im.drive_scene_load();
        go(*this, 3);
        break;
    }
    case 3:
        if (im.drive_scene_pending()) {
            if (timed_out(*this, CSTM_DRIVE_LOAD_FRAMES, "the stage load")) close_loading(*this);
            break;
        }
        close_loading(*this);
        go(*this, 4);
        break;
    case 4:
        note_children(*this);
        im.drive_open_battle_tasks();
        tasks_open = true;
        go(*this, 5);
        break;
    case 5:
        timed_out(*this, CSTM_DRIVE_RUN_FRAMES, "the drive");
        break;
    default: break;
    }
    return state > 5;
}

void CustomizeModeTest::end(CustomizeTaskWork& w) {
    (void)w;
    const CstmImports& im = cstm_imports();
    if (!started) return;  // nothing was begun (not allowed, or the session was busy)
    started = false;
    if (tasks_open) close_opened_children(*this);
    tasks_open = false;
    close_loading(*this);  // a switch while the stage loads
    if (scene_loaded) im.drive_scene_free();
    scene_loaded = false;
    if (setup) cstm_drive_setup_free(setup);
    setup = nullptr;
    im.drive_leave_lobby();
    if (im.drive_net_task()) im.drive_pop_senders();
    pushed = false;
    if (playing) pdata_end_play();
    playing = false;
    touch_enable_buttons(true);
}

}  // namespace cstm

bool cstm_test_drive_request(CustomizeTaskWork& w) {
    if (!drive_allowed() || w.next_mode_id != -1 || w.mode_id == 7) return false;
    w.next_mode_id = 7;
    return true;
}
