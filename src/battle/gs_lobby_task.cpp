// The lobby task "LOBY": one pass through the game mode LOBBY. It connects the cabinet
// to its match (matching server, match request, distributor, the room's game server)
// and, for the group play types, runs the lobby manager first.
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "core/modes.h"
#include "gamenet/game_setup.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/quarlet_wrapper.h"
#include "battle/gs_lobby_client.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_screen_links.h"
#include "netform/forms.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"

namespace gsm {
namespace {

constexpr uint32_t kTag = make_tag("LOBY");
// One budget of 10,000,000 microseconds, 10 seconds, started in step 0 of lobby_connect_step.
// Steps 1 to 4 and step 6 all draw on it; the function does not restart it from step to step.
constexpr uint32_t kConnectUs = 10000000u;
constexpr int kLayoutBank = 4;
const uint32_t kBaseLayout = aet_make_id(kLayoutBank, 0);

// Every text of the connection goes into slot 3, so a new one takes the place of the last, and
// step 9 can wait on that one slot whichever text is up.
void show_text(LobbyTaskWork& w, const char* name, bool loop) {
    if (loop)
        gsui::setup_segment_loop(kBaseLayout, 0, &w.slots[3], name, "loop_st", "loop_end", "loop_st", "loop_end",
                                   7.0f);
    else
        gsui::setup_comp(kBaseLayout, 0, &w.slots[3], name, 7.0f);
}

// A failure leaves by the same road as a success: step 9 holds the text for at least 120 updates,
// step 10 wipes. Only `failed` tells them apart, and task_update reads it when it adds to the
// mode's result.
void fail_flow(LobbyTaskWork& w) {
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "lobby: the match could not be reached; the credit goes back to the mode select\n");
    show_text(w, "txt_failure_menu", false);
    w.failed = true;
    w.delay = 120;
    net_leave_lobby(1, 1);
    w.step = 9;
}

}  // namespace

// Returns true while there is more to do, and false once the wipe covers the screen or the step is
// unknown. Each call runs one step, so a step set here is first acted on at the next call.
bool lobby_connect_step(LobbyTaskWork& w) {
    SenderIF* s = net_get_sender();
    const int step = w.step;
    switch (step) {
        case 0:
            net_timer_start(w.timer, kConnectUs);
            w.delay = 60;
            show_text(w, "txt_connect", true);
            w.step = 1;
            break;
        case 1:
        case 2:
            lobby_matching_connect_step(s, w.step);
            break;
        case 3:
            // Keeps the connecting text up for the 60 updates set in step 0, even when the match
            // is found at once.
            if (w.delay != 0) break;
            if (s->is_match_failed()) {
                fail_flow(w);
                return true;
            }
            // The distributor is asked for only after both match tests hold, since && stops at the
            // first false. If the connection is refused the step stays 3 and the next call tries
            // again.
            if (s->is_match_succeeded() && s->is_matching_finished() && net_connect_distributor()) w.step = 4;
            break;
        case 4:
            if (net_is_gs_connected()) w.step = 5;
            break;
        case 5:
            // Only a pass that runs the lobby manager has a rule and an entry to send, and must
            // then wait for the answer in step 6. A plain pass goes straight to the success text.
            if (w.state == 4 && w.manager) {
                net_start_time_sync();
                NetForm_GameRule rule;
                rule.clear();
                rule.hdr_flag = kNetFlagReliable;
                fill_game_rule_form(&rule);
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "lobby: this credit's rule: %d places, %d pilots, %d bots, stage %d, %d s\n",
                          int(rule.max_player), int(rule.max_client), int(rule.max_bot), int(rule.stage), int(rule.time));
                net_send_my_form(rule);
                lobby_send_entry();
                w.step = 6;
            } else {
                w.step = 7;
            }
            break;
        case 6:
            if (w.manager && (w.manager->flags & 0x02)) {
                fail_flow(w);
                return true;
            }
            // Both bits 0x01 and 0x08 are needed, so flags of 0x08 alone keep waiting. The failure
            // bit 0x02 is tested first and wins when all are set.
            if (w.manager && (w.manager->flags & 0x09) == 0x09 && net_is_time_synced()) w.step = 7;
            break;
        case 7:
            show_text(w, "txt_success01", false);
            w.delay = 120;
            w.step = 9;
            break;
        case 8:
            fail_flow(w);
            return true;
        case 9:
            // An empty slot counts as a finished text, so a text missing from the layout cannot
            // hold the step; the delay alone then decides.
            if ((!w.slots[3] || aet_obj_is_finished(&w.slots[3])) && w.delay == 0) w.step = 10;
            break;
        case 10:
            if (gsui::wipe_cover(w.wipe_started, 0)) {
                w.wipe_started = false;
                return false;
            }
            break;
        default:
            return false;
    }
    // The step at entry decides, not the one just set. The text and wipe steps are left out, so
    // the time-out cannot cut them short.
    if ((step >= 1 && step <= 4) || step == 6) {
        try {
            if (w.timer.m_enable && net_timer_expired(w.timer))
                throw qulib::QuException("lobby connect timeout.", "lobby", 784);
        } catch (const qulib::QuException& e) {
            log_print(13, "QuException caught at %s: %s\n", "lobby", e.what());
            // Switched off so that the same expiry is not raised again while the failure text
            // runs.
            w.timer.m_enable = false;
            net_leave_and_close(1, 1);
            fail_flow(w);
        }
    }
    return true;
}

// Gives the lobby manager's kind, or -1 for a pass without one. The order matters: flag 0x40 and
// play type 3 rule a lobby out even with the group option set, and play type 5 with that option
// gives 0, not 2.
int lobby_kind_for(const GameFlowState& g) {
    if (g.flags & 0x40) return -1;
    if (g.play_type == 3) return -1;
    if (g.play_type == 5) return 0;
    if (g.play_type == 4) return 1;
    if (g.flags2 & cflag2::GROUP) return 2;  // the group option of the mode select
    return -1;
}

namespace {

LobbyTaskWork* work_of(void* p) { return static_cast<LobbyTaskWork*>(p); }

void task_init(void* p) {
    LobbyTaskWork* w = work_of(p);
    // Has to come before any other write: it gives the null slots, zero delay and null manager
    // that the rest of the task relies on.
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    w->state = 1;
    const int kind = lobby_kind_for(game_flow());
    if (kind >= 0) {
        w->manager = new LobbyManager(kind, w);
        w->has_lobby = true;
        w->state = 4;
    }
    aet_load_bank(18);
    spr_load_bank(64);
    aet_load_bank(kLayoutBank);
    spr_load_bank(5);
    gsui::movie_start(6, 7);
    gsui::setup_comp(kBaseLayout, 0, &w->slots[1], "bg", 7.0f);
    gsui::setup_segment_loop(kBaseLayout, 0, &w->slots[2], "base", nullptr, nullptr, "loop_st", nullptr, 7.0f);
    net_reset_game_setup(w->setup);
    w->timer.m_mode = 2;
    w->timer.clock = net_get_timeout_usec;   // the connection's and the start request's time-outs
    w->timer.m_enable = false;
}

void task_update(void* p) {
    LobbyTaskWork* w = work_of(p);
    // Counted down before the state runs: a delay of 60 set in this update reads 0 in the 60th
    // update after it.
    if (w->delay != 0) --w->delay;
    const int before = w->state;
    switch (w->state) {
        case 1:
            w->state = w->manager ? 4 : 3;
            break;
        case 3:
            if (!lobby_connect_step(*w)) w->state = 5;
            break;
        case 4:
            if (!w->manager || !w->manager->step()) w->state = 5;
            break;
        case 5: {
            GameFlowState& g = game_flow();
            // The result moves by 1 for a success and 2 for a failure, and only while the flow is
            // still in LOBBY, so a mode changed in the meantime is not disturbed.
            if (g.mode == LOBBY) g.result += w->failed ? 2 : 1;
            close_current_task();
            break;
        }
        default:
            break;
    }
    // Steps count within a state, so each change of state starts again at step 0.
    if (w->state != before) w->step = 0;
    for (AetObj*& o : w->slots)
        if (o) aet_obj_update(o);
}

void task_draw(void* p) {
    LobbyTaskWork* w = work_of(p);
    if (w->state == 4 && w->manager) w->manager->screen_draw();
    for (AetObj*& o : w->slots)
        if (o) aet_obj_draw(o);
}

// Objects go before the banks they were built from, and each bank loaded in task_init is freed
// once here.
void task_exit(void* p) {
    LobbyTaskWork* w = work_of(p);
    gsui::voice_stop_all();
    delete w->manager;
    w->manager = nullptr;
    for (AetObj*& o : w->slots) aet_obj_release(&o);
    aet_free_bank(18);
    spr_free_bank(64);
    aet_free_bank(kLayoutBank);
    spr_free_bank(5);
    w->timer.m_enable = false;
    net_free_game_setup(w->setup);
    gsui::movie_stop();
}

}  // namespace

LobbyManager* live_lobby_manager() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    // Until task_init has run, the work memory holds no usable manager pointer, and a closing task
    // is about to delete its own. Callers therefore get null in both cases.
    if (!t || !(t->flags & TASK_ACTIVE) || (t->flags & TASK_CLOSING) || (t->flags & TASK_INIT_PENDING)) return nullptr;
    LobbyTaskWork* w = static_cast<LobbyTaskWork*>(task_get_work(t));
    return w ? w->manager : nullptr;
}

}  // namespace gsm

using namespace gsm;

TaskInfo* lobby_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(LobbyTaskWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {task_init, task_update, task_exit, task_draw}, "lobby");
    if (!t) return nullptr;
    return t;
}

int lobby_kind_for_flow() { return lobby_kind_for(game_flow()); }

bool lobby_is_joined() {
    LobbyManager* m = live_lobby_manager();
    return m && !(m->flags & 0x10);
}

// Gives 0 without a live manager, which a caller cannot tell from a room whose attribute is 0.
uint16_t lobby_get_room_attr() {
    LobbyManager* m = live_lobby_manager();
    return m ? m->battle_room_attr : 0;
}
