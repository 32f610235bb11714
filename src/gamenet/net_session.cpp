// The session API: stamping and sending forms, queries and actions over the session
// task and its current sender.
#include "gamenet/net_session.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/extimage.h"
#include "gamenet/net_cli.h"
#include "gamenet/net_sender.h"
#include "gamenet/network_task.h"
#include "gamenet/venuecheck.h"
#include "netform/forms.h"
#include "netservice/ntlg.h"
#include "netservice/nupl.h"
#include "netservice/short_code.h"
#include "kulib/kulib.h"

namespace {

// Fills the fields common to the forms sent here. An id outside -128..127 leaves the form's pid as
// the caller set it; an id in range overwrites it, so a pid of -1 set beforehand lasts only until
// this runs. Dereferences the current sender, which is why callers check for the task first.
void stamp(AbstractNetForm& f, int player_id) {
    if (player_id >= -128 && player_id <= 127) f.pid = int8_t(player_id);
    f.time_stamp = net_get_sync_time();
    f.src_spid = net_get_sender()->own_spid();
}

// The level test comes before the argument list is opened, so a filtered message costs no
// formatting. Higher numbers are more detailed.
void net_log(int level, const char* fmt, ...) {
    ntlg::CallbackLogger& l = ntlg_get();
    if (level > l.get_level()) return;
    va_list ap;
    va_start(ap, fmt);
    l.log(level, fmt, ap);
    va_end(ap);
}


}  // namespace

// ---- sending ------------------------------------------------------------------------------

void net_queue_form(AbstractNetForm& form, int player_id) {
    // With no session task the form is dropped and the caller is not told.
    NetworkTask* t = net_get_task();
    if (!t) return;
    stamp(form, player_id);
    // The time stamp is taken at queueing, not when the queue is later emptied. The header flag
    // alone picks the queue, so it must be set before the call.
    if (form.hdr_flag & kNetFlagReliable) t->reliable.push(form);
    else t->unreliable.push(form);
}

// Until a player id is assigned the id is -1, which is in range and is stamped as such.
void net_queue_my_form(AbstractNetForm& form) { net_queue_form(form, net_get_my_player_id()); }

// Hands the form straight to the current sender for the game server, past the two queues that
// net_queue_form fills. The result is the sender's own answer.
bool net_send_form(AbstractNetForm& form, int player_id) {
    if (!net_get_task()) return false;
    stamp(form, player_id);
    return net_get_sender()->send_to_peer(kNetDestGameServer, form);
}

bool net_send_my_form(AbstractNetForm& form) { return net_send_form(form, net_get_my_player_id()); }

void net_trace_bytes(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0 || ntlg_get().get_level() < 7) return;
    // Rounds up to whole rows of 16: 20 bytes give 32, so two rows, the second with 4 bytes and 12
    // blank cells that keep the text column aligned.
    const int rounded = (length + 15) & ~15;
    for (int off = 0; off < rounded; off += 16) {
        char hex[16 * 3 + 1];
        char chr[17];
        for (int i = 0; i < 16; ++i) {
            const int at = off + i;
            if (at < length) {
                // Each cell writes three characters and a terminator that the next cell
                // overwrites; the last terminator lands in the 49th byte of hex.
                std::snprintf(hex + i * 3, 4, "%02x ", bytes[at]);
                chr[i] = std::isprint(bytes[at]) ? char(bytes[at]) : '.';
            } else {
                std::snprintf(hex + i * 3, 4, "   ");
                chr[i] = ' ';
            }
        }
        chr[16] = 0;
        net_log(7, "%04x: %s  %s\n", off, hex, chr);
    }
}

// ---- queries -----------------------------------------------------------------------------

bool net_is_online() {
    NetworkTask* t = net_get_task();
    return t && !t->offline && gn_service_ready();
}

bool net_is_ms_connected() { return net_get_task() && net_get_sender()->is_ms_connected(); }
bool net_is_gs_connected() { return net_get_task() && net_get_sender()->is_gs_connected(); }
bool net_is_match_succeeded() { return net_get_task() && net_get_sender()->is_match_succeeded(); }
bool net_is_match_failed() { return net_get_task() && net_get_sender()->is_match_failed(); }
bool net_is_matching_finished() { return net_get_task() && net_get_sender()->is_matching_finished(); }

// Asks the task's own client, not the current sender, so the answer does not depend on which
// sender is in use.
bool net_is_matching_slot0_usable() {
    NetworkTask* t = net_get_task();
    return t && t->client && static_cast<SenderIF*>(t->client)->is_slot_usable(0);
}

bool net_is_fallback_active() {
    NetworkTask* t = net_get_task();
    return t && t->fallback_active;
}

uint8_t net_get_server_flag() {
    NetworkTask* t = net_get_task();
    return t ? t->svr.server_flag : 0;
}

int net_get_my_player_id() {
    NetworkTask* t = net_get_task();
    return t && t->player_id_assigned ? t->player_id : -1;
}

bool net_can_start_network_battle(int flag) {
    NetworkTask* t = net_get_task();
    if (!t) return false;
    // Holds the last answer given while no closing notice was up, and outlives single calls.
    static bool remembered = false;
    const bool ok = net_is_online() && net_is_matching_slot0_usable() && nupl_get_blocking_code() == 0;
    const bool notice = gamenet_imports().closing_notice(flag);
    if (!notice) {
        remembered = ok;
        return ok;
    }
    const int sub = game_flow().sub_state;
    // Under a notice, a player already in these customize sub-states keeps the earlier answer.
    // Anywhere else the memory is cleared: true at sub-state 12, then a call at 15, gives false,
    // and a return to 12 under the same notice stays false.
    if (game_flow().mode == CUSTOMIZE && flag == 0 && ((sub >= 10 && sub <= 14) || sub == 18)) return remembered;
    remembered = false;
    return false;
}

bool net_is_matching_unreachable() {
    NetworkTask* t = net_get_task();
    if (!t || !net_is_online()) return false;
    const bool slot_ok = t->client && static_cast<SenderIF*>(t->client)->is_slot_usable(0);
    // True only when slot 0 is the sole obstacle: being offline, a closing notice or a blocking
    // code each give false. A missing client counts as an unusable slot.
    return !slot_ok && !gamenet_imports().closing_notice(0) && nupl_get_blocking_code() == 0;
}

uint32_t net_get_cabinet_node_id() { return cabinet_identity_word(system_main_id(), gn_cabinet_id()); }

int net_get_startup_check_result(int stage) { return net_get_task() ? startup_check_result(stage) : CHECK_FAILED; }
int net_get_venue_sync_result() { return net_get_task() ? venue_sync_result() : CHECK_FAILED; }
bool net_is_link_down() { return net_get_task() && link_monitor_is_down(); }

// True means only that a sender other than the null one was asked; the refresh's own result is not
// passed on. The outcome is read afterwards through net_gs_linked.
bool net_start_gs_check() {
    SenderIF* s = net_get_task() ? net_get_sender() : nullptr;
    if (!s || s == &net_null_sender()) return false;
    s->refresh_matching_slots();
    return true;
}
bool net_gs_linked() { return net_get_task() && net_get_sender()->is_slot_fresh(0); }

bool net_start_local_gs_check() {
    if (!net_get_task()) return false;
    net_restart_venue_check();
    return true;
}
int net_get_local_gs_state() { return net_get_venue_sync_result(); }

// ---- actions -----------------------------------------------------------------------------

bool net_retry_matching() { return net_get_task() && net_get_sender()->retry_matching(0); }

bool net_send_matching_request(bool extended) {
    return net_get_task() && net_get_sender()->send_matching_request(extended);
}

bool net_may_refresh() {
    const NetworkTask* t = net_get_task();
    if (!t || !t->client) return false;
    // Only connection bits (together 0x7F) hold a refresh back. A state of 0x100, a failed match
    // alone, lets it through, while 0x104, with the matching server still connected, does not.
    constexpr uint32_t kLinks = ncli::CONNECTING_MS | ncli::CONNECTING_DIST | ncli::CONNECTED_MS |
                                ncli::CONNECTED_DIST | ncli::CONNECTED_GS | ncli::DISCONNECTING_MS |
                                ncli::DISCONNECTING_DIST;
    return (t->client->state() & kLinks) == 0;
}

bool net_refresh_matching_slots() { return net_may_refresh() && net_get_sender()->refresh_matching_slots(); }

bool net_connect_distributor() {
    NetworkTask* t = net_get_task();
    if (!t) return false;
    const bool ok = net_get_sender()->join_distributor();
    // The server record starts only once the sender has accepted the join.
    if (ok) t->svr.start();
    return ok;
}

bool net_send_to_matching_server(AbstractNetForm& form) {
    if (!net_get_task()) return false;
    const int id = net_get_my_player_id();
    // Unlike stamp, an id that does not fit becomes -1 instead of leaving the form's pid
    // untouched.
    form.pid = (id >= -128 && id <= 127) ? int8_t(id) : int8_t(-1);
    form.time_stamp = net_get_sync_time();
    form.src_spid = net_get_sender()->own_spid();
    return net_get_sender()->send_to_matching_server(form);
}

bool net_leave_lobby(int kind, int flag) {
    NetworkTask* t = net_get_task();
    if (!t) return false;
    // Read before the assignment is cleared below, since the game-out form still has to name this
    // player.
    const int noted = net_get_my_player_id();
    t->ping.stop();
    t->player_id_assigned = false;
    t->player_id = -1;
    t->fallback_active = false;
    t->abort_byte = 0;
    SenderIF* cur = net_get_sender();
    // The farewell needs the live connection, so it goes out before disconnect. A joined lobby
    // gets a leave form, otherwise a game-out form carries the kind and flag.
    if (cur->is_gs_connected()) {
        t->reliable.flush();
        t->unreliable.flush();
        if (gamenet_imports().lobby_is_joined()) {
            NetForm_LeaveLobby f;
            f.pid = -1;
            f.hdr_flag = kNetFlagReliable;
            f.cli_spid = 0;
            // Player 0 passed here replaces the pid of -1 set above.
            net_send_form(f, 0);
        } else {
            net_send_game_out(noted, kind, flag);
        }
    }
    cur->disconnect();
    gamenet_imports().stop_game_server_task();
    t->svr.state = 0;
    t->svr.server_flag = 0;
    // Reports that a task existed, not that the farewell or the disconnect succeeded.
    return true;
}

bool net_leave_and_close(int kind, int flag) {
    if (!net_leave_lobby(kind, flag)) return false;
    net_get_sender()->close_all(0);
    return true;
}

// Packs the reason as c * 16 + fbits * 4 + d; a kind of 0 or less sends reason 0. With kind 2,
// flag set, mode GAMEOVER and select mode 4, and no later override, it is 3 * 16 + 3 * 4 + 2 = 62.
// The largest, 5 * 16 + 3 * 4 + 3 = 95, fits the signed byte.
bool net_send_game_out(int player_id, int kind, int flag) {
    if (!net_get_task()) return false;
    NetForm_GameOut f;
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
    int reason = 0;
    if (kind > 0) {
        // A kind above 3 puts 0 in the low two bits, but the other parts are still filled in.
        const int d = (kind >= 1 && kind <= 3) ? kind : 0;
        const int fbits = (flag ? 1 : 0) + (game_flow().mode == GAMEOVER ? 2 : 0);
        const int select = game_flow().select_mode;
        int c;
        if (select == 5) c = 2;
        else if (select == 4) c = 3;
        else if (select == 7) c = 1;
        else c = game_event_check() ? 1 : 0;
        // The tests run from weakest to strongest: match kind 3 overrides the select mode's
        // choice, and the debug bit or select mode 3 then overrides both.
        if (select != 7 && game_rule_match_kind() == 3) c = 1;
        const uint32_t dbg = game_debug_flags();
        if ((dbg & 0x40) || select == 3) c = 5;
        reason = c * 16 + fbits * 4 + d;
    }
    f.reason = int8_t(reason);
    f.is_bot = int8_t(gamenet_imports().player_is_bot(player_id) ? 1 : 0);
    return net_send_form(f, player_id);
}

// Needs a connected game server and an assigned player, because the game-out form is sent before
// the connection is dropped. The player id stays assigned, unlike in net_leave_lobby, which also
// clears the fallback mark.
bool net_request_fallback() {
    NetworkTask* t = net_get_task();
    if (!t || t->svr.mode != 0 || !t->fallback_allowed || !net_get_sender()->is_gs_connected() ||
        !t->player_id_assigned)
        return false;
    t->reliable.flush();
    t->unreliable.flush();
    net_send_game_out(net_get_my_player_id(), 2, 0);
    t->fallback_active = true;
    net_get_sender()->disconnect();
    t->ping.stop();
    return true;
}

void net_set_fallback_allowed(bool allowed) {
    if (NetworkTask* t = net_get_task()) t->fallback_allowed = allowed;
}

void net_set_player_id(int id) {
    NetworkTask* t = net_get_task();
    if (!t) return;
    // Logs only a first assignment or a changed id, so repeated calls with the same id stay quiet.
    if (!t->player_id_assigned || t->player_id != id)
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "gamenet: this cabinet's pilot is player %d of room 0x%08x\n", id,
                  net_get_sender()->room_id());
    t->player_id_assigned = true;
    t->player_id = id;
    // Ids of 24 and above are kept in the task but passed on as -1: 23 goes through as 23, 24 as
    // -1.
    gamenet_imports().set_own_player(id < 24 ? id : -1);
}

bool net_send_game_server_request(int request, int param8) {
    if (!net_get_task()) return false;
    NetForm_GameServerRequest f;
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
    f.request = int8_t(request);
    f.param8 = int8_t(param8);
    f.param16 = 0;
    return net_send_form(f, net_get_my_player_id());
}

bool net_update_shared_flags(const uint32_t* flags) {
    NetworkTask* t = net_get_task();
    if (!t) return false;
    // A null pointer counts as all flags clear.
    const uint32_t value = flags ? *flags : 0;
    if (net_get_sender()->is_gs_connected() && value != t->shared_flags_sent) {
        NetForm_SharedParam f;
        f.pid = -1;
        f.hdr_flag = kNetFlagReliable;
        f.pause = 0;
        // Only the low three bits travel, though the comparison above uses the whole word, so a
        // change in bit 3 alone also queues a form.
        f.flag = value & 7u;
        net_queue_my_form(f);
    }
    // Recorded with or without a connection, so the next call compares with the last value passed
    // in.
    t->shared_flags_sent = value;
    return true;
}

// Queued as reliable, so true means handed to the queue, not delivered. Each argument is cut to a
// signed byte and must fit -128..127.
bool net_send_arise_event(int player_id, int factor, int subject, int object, int param) {
    if (!net_get_task()) return false;
    NetForm_AriseEvent f;
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
    f.factor = int8_t(factor);
    f.subject = int8_t(subject);
    f.object = int8_t(object);
    f.param = int8_t(param);
    net_queue_form(f, player_id);
    return true;
}

bool net_send_arise_event4(int player_id, int factor, int subject, int object, int optparam, uint32_t param) {
    if (!net_get_task()) return false;
    NetForm_AriseEvent4 f;
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
    f.factor = int8_t(factor);
    f.subject = int8_t(subject);
    f.object = int8_t(object);
    f.optparam = int8_t(optparam);
    // Carries all 32 bits, where net_send_arise_event has room for one byte.
    f.param = int32_t(param);
    net_queue_form(f, player_id);
    return true;
}

bool net_run_seeding_pass() {
    if (!net_get_task()) return false;
    gamenet_imports().run_seeding_hooks();
    return true;
}

void net_request_extend_image_install() {
    if (net_get_task()) extimage_request_forced();
}
