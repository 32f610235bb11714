// The test drive (see cstm_drive.h).
#include "customize/cstm_drive.h"

#include "base/log.h"
#include "base/task.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "netform/forms.h"

namespace {

CstmDriveLinks g_links;

constexpr int kStage = 1;

bool ask(bool (*q)()) { return q && q(); }
void run(void (*f)()) {
    if (f) f();
}

void send_setup_forms() {
    const CstmDriveLinks& L = g_links;
    run(L.prepare_game_setup);
    int players = 1, clients = 1;
    if (L.rule_counts) L.rule_counts(&players, &clients);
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
    if (L.send_form) {
        L.send_form(rule);
        L.send_form(option);
    }
    if (L.set_stage) L.set_stage(kStage);
    run(L.send_game_in);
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

void go(cstm::CustomizeModeTest& m, int state) {
    m.state = state;
    m.frames = 0;
}

}  // namespace

void cstm_set_drive_links(const CstmDriveLinks& links) { g_links = links; }
const CstmDriveLinks& cstm_drive_links() { return g_links; }

namespace cstm {

void CustomizeModeTest::begin(CustomizeTaskWork& w) {
    state = 0;
    frames = 0;
    scene_loaded = false;
    const CstmDriveLinks& L = g_links;
    if (!ask(L.enabled)) {
        log_print(4, "cstm: test drive not allowed by the debug setting\n");
        state = 6;
        return;
    }
    if (ask(L.net_task)) {
        pushed = ask(L.push_local_sender);
        if (!pushed) {
            // Connected to a real game server, or the local sender is already on: the
            // drive would act on that session, so it does not start.
            log_print(4, "cstm: test drive not started: the local sender cannot be put on\n");
            state = 6;
            return;
        }
    }
    started = true;
    run(L.clear_battle_state);
    if (L.setup_free && setup) L.setup_free(setup);
    setup = L.setup_create ? L.setup_create() : nullptr;
    run(L.begin_play);
    playing = true;
    run(L.players_reset);
    if (L.store_custom) L.store_custom(w.edited);
    region_set_live(w.camera_region, false);
    if (L.button_mode) L.button_mode(false);
}

bool CustomizeModeTest::update(CustomizeTaskWork& w) {
    (void)w;
    const CstmDriveLinks& L = g_links;
    switch (state) {
    case 0:
        if (L.connect) L.connect();
        go(*this, 1);
        break;
    case 1:
        if (!ask(L.connected)) {
            timed_out(*this, CSTM_DRIVE_CONNECT_FRAMES, "connecting to the game server");
            break;
        }
        send_setup_forms();
        go(*this, 2);
        break;
    case 2: {
        const bool forms = setup && L.setup_complete && L.setup_complete(setup);
        const bool ready = L.game_ready ? L.game_ready() : true;
        if (!forms || !ready) {
            timed_out(*this, CSTM_DRIVE_SETUP_FRAMES, "the battle set-up");
            break;
        }
        run(L.loading_open);
        scene_loaded = L.scene_load && L.scene_load();
        go(*this, 3);
        break;
    }
    case 3:
        if (ask(L.scene_pending)) {
            if (timed_out(*this, CSTM_DRIVE_LOAD_FRAMES, "the stage load")) run(L.loading_close);
            break;
        }
        run(L.loading_close);
        go(*this, 4);
        break;
    case 4:
        note_children(*this);
        run(L.open_battle_tasks);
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
    const CstmDriveLinks& L = g_links;
    if (!started) return;  // nothing was begun (not allowed, or the session was busy)
    started = false;
    if (tasks_open) close_opened_children(*this);
    tasks_open = false;
    if (scene_loaded) run(L.scene_free);
    scene_loaded = false;
    if (setup && L.setup_free) L.setup_free(setup);
    setup = nullptr;
    run(L.leave_lobby);
    if (ask(L.net_task)) ask(L.pop_senders);
    pushed = false;
    if (playing) run(L.end_play);
    playing = false;
    if (L.button_mode) L.button_mode(true);
}

}  // namespace cstm

bool cstm_test_drive_request(CustomizeTaskWork& w) {
    if (!ask(g_links.enabled) || w.next_mode_id != -1 || w.mode_id == 7) return false;
    w.next_mode_id = 7;
    return true;
}
