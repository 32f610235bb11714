// The lobby client: the lobby manager that joins the group's lobby, applies the
// members' entries and leaves, starts early or at the deadline, closes the lobby and
// joins the battle room the distributor assigns; the entry and start-request forms.
#include <algorithm>
#include <cstring>

#include "base/base64.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/quarlet_wrapper.h"
#include "battle/gs_lobby_client.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_screen_links.h"
#include "netservice/nickname.h"
#include "netservice/region_link.h"
#include "platform/script.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"

namespace gsm {
namespace {

// Drives a cabinet from the lobby to its battle room. Network handlers only queue entries and
// leaves or set these flags; LobbyManager::step, called each frame, first applies the queues and
// then runs a state machine that acts on the flags. Waiting leads to a start request, the server's
// closing notice, and the join through lobby_join_battle_room_step, which shares step, timer and
// failed with the manager in LobbyTaskWork. Failures while waiting or joining pass through a popup
// and the same final wipe as success, with failed telling them apart.
constexpr uint32_t kOwnApplied = 0x01, kRefused = 0x02, kStartPressed = 0x04, kRuleArrived = 0x08, kClosed = 0x10;
constexpr uint32_t kJoinUs = 10000000u;
constexpr const char* kFailureText = "\n通信に問題が発生したため、\nゲームモード選択に戻ります。";
constexpr const char* kConfirmText[3] = {
    "\n現在のメンバーでクラン演習を開始します。\nよろしいですか？",
    "\n現在のメンバーで店内演習を開始します。\nよろしいですか？",
    "\n現在のメンバーで出撃します。\nよろしいですか？",
};

// Stops at the first of max, the room in out less one, the end of in, or a zero byte. The rest of
// out is zeroed, so it is always terminated: an out of 33 bytes with max 32 takes at most 32
// characters.
template <size_t N, size_t M>
void copy_bounded(char (&out)[N], const char (&in)[M], size_t max) {
    size_t n = 0;
    const size_t limit = std::min(max, N - 1);
    while (n < limit && n < M && in[n] != '\0') {
        out[n] = in[n];
        ++n;
    }
    std::memset(out + n, 0, N - n);
}

uint32_t own_spid() { return net_get_sender()->own_spid(); }

}  // namespace

void lobby_plain_text(const char* in, size_t in_size, char* out, size_t out_size) {
    if (!out || out_size == 0) return;
    size_t n = 0;
    // A null in gives an empty string. One byte is kept for the terminator, so an out_size of 4
    // takes at most 3 characters.
    for (; in && n < in_size && n + 1 < out_size && in[n] != '\0'; ++n) {
        // Compared as unsigned: with a signed char, bytes from 0x80 up would be negative and every
        // byte of Japanese text would turn into a space.
        const unsigned char c = static_cast<unsigned char>(in[n]);
        out[n] = (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    out[n] = '\0';
}

LobbyManager::LobbyManager(int k, LobbyTaskWork* w) : ReceiverIF(0), kind(k), work(w) {
    display_list.reserve(kLobbyMembers);
    screen_setup();
}

LobbyManager::~LobbyManager() {
    gsui::popup_close(confirm_popup);
    gsui::popup_close(failure_popup);
    // A record with a negative index is free and holds nothing to release. free_record also takes
    // the record out of display_list, so the list is cleared only afterwards.
    for (LobbyMemberRecord& r : members)
        if (r.index >= 0) free_record(r);
    display_list.clear();
    screen_release();
}

int LobbyManager::entry_seconds() const { return kind == 0 ? 40 : 30; }

uint32_t LobbyManager::remaining_ms() const {
    // The deadline is a fixed point on the synchronised clock, not a count kept here. For kind 0
    // it is 44000 ms: at 43500 this returns 500, at 45000 it returns 0. The signed 64-bit sum
    // keeps a passed deadline from wrapping to a huge remainder.
    const int64_t left = int64_t(entry_seconds() + 4) * 1000 - int64_t(net_get_sync_time());
    return left > 0 ? uint32_t(left) : 0u;
}

int LobbyManager::member_count() const {
    int n = 0;
    for (const LobbyMemberRecord& r : members) n += r.index >= 0 ? 1 : 0;
    return n;
}

// Only queues the form; the record is filled by apply_entry in the next step. A form without a
// cli_spid is ignored.
bool LobbyManager::on_EnterLobbyExt(NetSource, NetForm_EnterLobbyExt& form) {
    if (form.cli_spid == 0) return true;
    // As uint8_t a pid of -1 becomes 255, so negative and too large places fail the same test. For
    // this cabinet's own entry that means it was refused.
    const unsigned pid = uint8_t(form.pid);
    if (pid > 19) {
        if (form.cli_spid == own_spid()) flags |= kRefused;
        return true;
    }
    const LobbyMemberRecord& r = members[pid];
    // Repeats are dropped whether the first copy has been applied already or is still queued. A
    // different cabinet on the same place is let through and waits for the place to become free.
    if (r.index >= 0 && r.cli_spid == form.cli_spid) return true;
    for (const NetForm_EnterLobbyExt& p : pending_entries)
        if (p.cli_spid == form.cli_spid) return true;
    pending_entries.push_back(form);
    return true;
}

bool LobbyManager::on_LeaveLobby(NetSource, NetForm_LeaveLobby& form) {
    if (form.cli_spid == 0 || uint8_t(form.pid) > 19) return true;
    for (const NetForm_LeaveLobby& p : pending_leaves)
        if (p.cli_spid == form.cli_spid) return true;
    pending_leaves.push_back(form);
    return true;
}

bool LobbyManager::on_NotifyLobby(NetSource, NetForm_NotifyLobby& form) {
    // Only purpose 2 with a non-zero param16 closes the lobby, and the value is kept as the battle
    // room's attribute. The start request sent with purpose 0 does not set kClosed.
    if (form.purpose == 2 && form.param16 != 0) {
        flags |= kClosed;
        battle_room_attr = form.param16;
    }
    return true;
}

bool LobbyManager::on_GameRule(NetSource, NetForm_GameRule& form) {
    // Applied first, because the battle kind read below comes from the set-up this call fills.
    apply_battle_form(form);
    flags |= kRuleArrived;
    const int battle_kind = battle_setup().rule.battle_kind;
    const GameFlowState& g = game_flow();
    if (is_aether_battle_kind(battle_kind)) rank_mode = 1;
    else if (g.play_type == 7 || battle_kind == kBattleKindCoop) rank_mode = (g.flags & 0x08) ? 3 : 2;
    else rank_mode = 0;
    return true;
}

// Entries go before leaves, so a member whose entry and leave arrive together is added and then
// removed. If a new entry finds its place still held, it stays queued, the leave frees the place,
// and the next step adds the newcomer.
void LobbyManager::apply_pending() {
    for (size_t i = 0; i < pending_entries.size();) {
        // After an erase the next item moves into position i, so i advances only when an item
        // stays.
        if (apply_entry(pending_entries[i])) pending_entries.erase(pending_entries.begin() + long(i));
        else ++i;
    }
    for (size_t i = 0; i < pending_leaves.size();) {
        if (apply_leave(pending_leaves[i])) pending_leaves.erase(pending_leaves.begin() + long(i));
        else ++i;
    }
}

bool LobbyManager::apply_entry(const NetForm_EnterLobbyExt& f) {
    const unsigned n = uint8_t(f.pid);
    if (n >= unsigned(kLobbyMembers)) return true;  // never shown; dropped
    LobbyMemberRecord& r = members[n];
    // False keeps the entry queued until the place is free; true means it is finished with,
    // applied or dropped.
    if (r.index >= 0) return false;
    r.flags = 0;
    r.index = int32_t(n);
    r.cli_spid = f.cli_spid;
    copy_bounded(r.name, f.name, 31);
    copy_bounded(r.clanname, f.clanname, 32);
    r.rank = f.rank;
    r.scrm_rank = f.scrm_rank;
    r.team_scrm_rank = f.team_scrm_rank;
    r.difficulty = f.difficulty;
    r.level = f.level;
    r.place_id = f.place_id;
    r.card_id = f.card_id;
    r.clan = f.clan;
    r.ribbon_gold = f.ribbon_gold;
    std::memcpy(r.avatar, f.avatar, sizeof r.avatar);
    r.avatar_inst = gsui::avatar_make(lobby_avatar_key(int(n)), r.avatar);
    r.nickname_colour = 0xFFFFFFFFu;
    r.nickname_text[0] = '\0';
    nickname_get_text(f.nickname, r.nickname_text, sizeof r.nickname_text, &r.nickname_colour);
    r.area[0] = '\0';
    const bool own = f.cli_spid == own_spid();
    // The server's place for this cabinet becomes its player id here, both for the network and for
    // the local player. The own region is asked for with -1 instead of the form's place_id.
    if (own) {
        net_set_player_id(int(n));
        set_local_player(int(n));
        get_region_name(-1, r.area, sizeof r.area);
        flags |= kOwnApplied;
        r.flags |= 0x01;
    } else if (f.place_id != 0xFFFFFFFFu) {
        get_region_name(int32_t(f.place_id), r.area, sizeof r.area);
    }
    const uint32_t mine = gsui::own_clan();
    // A clan of 0 means none; without this test, members without a clan would all be marked as
    // clan mates.
    if (mine != 0 && mine == r.clan) r.flags |= 0x02;
    // The own record leads the list and the others follow in the order they were applied. The list
    // holds pointers into members, so a record must leave it before it is reset.
    if (own) display_list.insert(display_list.begin(), &r);
    else display_list.push_back(&r);
    if (kind == 2) {
        // For kind 2 the battle takes the lowest difficulty among the members, the new one
        // included as its record is filled above. Members with 2, 1 and 3 give 1. The starting 4
        // is above the range, and the clamp keeps the result within 0 to 3.
        int lowest = 4;
        for (const LobbyMemberRecord& m : members)
            if (m.index >= 0 && m.difficulty < lowest) lowest = m.difficulty;
        battle_setup().rule.difficulty = uint8_t(std::clamp(lowest, 0, 3));
    }
    return true;
}

bool LobbyManager::apply_leave(const NetForm_LeaveLobby& f) {
    const unsigned n = uint8_t(f.pid);
    if (n >= unsigned(kLobbyMembers)) return true;
    LobbyMemberRecord& r = members[n];
    // A leave counts only for the cabinet that holds the place, so a late one cannot remove its
    // successor. It stays queued when it does not match.
    if (r.index < 0 || r.cli_spid != f.cli_spid) return false;
    free_record(r);
    return true;
}

void LobbyManager::free_record(LobbyMemberRecord& r) {
    // The pointer is taken out of the list before the record is reset, so the screen finds no
    // empty record in it. The reset also makes the record free again.
    display_list.erase(std::remove(display_list.begin(), display_list.end(), &r), display_list.end());
    for (AetObj*& o : r.slots) aet_obj_release(&o);
    gsui::avatar_drop(r.avatar_inst);
    r = LobbyMemberRecord{};
}

bool LobbyManager::step() {
    apply_pending();
    LobbyTaskWork& w = *work;
    switch (state) {
        case 0:
            // A failed connection goes straight to 10, without the popup and wipe of the later
            // failures.
            if (!lobby_connect_step(w)) state = w.failed ? 10 : 1;
            break;
        case 1:
            for (AetObj*& o : w.slots) aet_obj_release(&o);
            gsui::music(45);
            state = 2;
            break;
        case 2:
            // The order of the tests matters: a closed lobby goes on to the battle even if the
            // connection drops in the same frame, and a passed deadline starts without asking for
            // confirmation.
            if (flags & kClosed) {
                state = 5;
            } else if (net_is_fallback_active()) {
                log_print(LOG_STAMP | LOG_SEV_NOTICE,
                          "lobby: the lobby's server is lost; the credit goes back to the mode select\n");
                net_leave_and_close(1, 1);
                popup_step = 0;
                state = 8;
            } else if (remaining_ms() == 0) {
                state = 3;
            } else if (flags & kStartPressed) {
                // The press is used up here; otherwise answering no would return to state 2 and
                // open the confirmation again at once.
                flags &= ~kStartPressed;
                popup_step = 0;
                state = 7;
            }
            break;
        case 3:
            lobby_send_start_request();
            // Gives the server 10 s to answer the start request with its closing notice; state 4
            // treats silence as a failure.
            net_timer_start(w.timer, kJoinUs);
            state = 4;
            break;
        case 4:
            if (flags & kClosed) {
                state = 5;
            } else if (net_timer_expired(w.timer)) {
                w.timer.m_enable = false;
                net_leave_and_close(1, 0);
                popup_step = 0;
                state = 8;
            }
            break;
        case 5:
            closing_started = true;
            if (elements[16].obj) aet_obj_resume(&elements[16].obj);
            gsui::cue(0x1001B);
            net_leave_lobby(0, 0);
            // lobby_join_battle_room_step counts from 0, so the shared counter is reset before its
            // first call.
            w.step = 0;
            state = 6;
            break;
        case 6:
            if (!lobby_join_battle_room_step(w)) {
                if (w.failed) {
                    popup_step = 0;
                    // The join runs while the closing animation plays, and the state moves on when
                    // both are done. Once joined, the call keeps returning false, so repeating it
                    // until the animation ends starts nothing new.
                    state = 8;
                } else if (!elements[16].obj || aet_obj_is_finished(&elements[16].obj)) {
                    state = 9;
                }
            }
            break;
        case 7:
            // The deadline and the closing notice do not wait for the player: the popup is closed
            // and the start goes ahead as if it had been confirmed.
            if (remaining_ms() == 0 || (flags & kClosed)) {
                gsui::popup_close(confirm_popup);
                state = (flags & kClosed) ? 5 : 3;
                break;
            }
            if (popup_step == 0) {
                confirm_popup = gsui::popup_open(8, 0x1206, 10.0f, 8.0f, kConfirmText[kind >= 0 && kind < 3 ? kind : 0]);
                popup_step = 1;
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "lobby: the start button was pressed; the confirmation %s\n",
                          confirm_popup >= 0 ? "asks" : "could not be shown");
            } else if (popup_step == 1) {
                const int r = gsui::popup_result(confirm_popup);
                // Result 2 is yes and 1 is no. When time runs out the default button is picked and
                // its result is read in a later frame. A popup that could not be opened does not
                // hold the lobby in this step.
                if (r == 1 || r == 2 || confirm_popup < 0) popup_step = 2;
                else if (gsui::popup_timed_out(confirm_popup)) gsui::popup_pick_default(confirm_popup);
            } else if (gsui::popup_closed(confirm_popup)) {
                // The result is read before popup_close gives the popup up.
                const int r = gsui::popup_result(confirm_popup);
                gsui::popup_close(confirm_popup);
                log_print(LOG_STAMP | LOG_SEV_NOTICE, "lobby: the start confirmation was answered %s\n",
                          r == 2 ? "yes: the lobby starts" : "no");
                state = r == 2 ? 3 : 2;
            }
            break;
        case 8:
            if (popup_step == 0) {
                failure_popup = gsui::popup_open(8, 0x1000, 5.0f, 9.0f, kFailureText);
                popup_step = 1;
                plat_script_state_entered(kLobbyFailureShown);
            } else if (gsui::popup_timed_out(failure_popup)) {
                gsui::popup_close(failure_popup);
                w.failed = true;
                state = 9;
            }
            break;
        case 9:
            // Success and failure both end behind this wipe; w.failed tells the caller which it
            // was.
            if (gsui::wipe_cover(join_wipe, 1)) state = 10;
            break;
        default:
            return false;
    }
    // Runs after the state change, so the screen shows this frame's state.
    screen_update();
    return state != 10;
}

// Starts the matching connection and asks for a match, one stage per call, leaving step at 3. The
// caller's time-out bounds the retries, since a stage that is not ready is simply tried again on
// the next call.
void lobby_matching_connect_step(SenderIF* s, int& step) {
    if (step == 1) {
        if (s->retry_matching(0)) step = 2;
    } else if (step == 2) {
        if (s->is_ms_connected()) {
            s->send_matching_request(true);
            step = 3;
        } else if (s->is_match_succeeded() || s->is_match_failed()) {
            // The result came in the same poll as the connection: nothing to ask.
            step = 3;
        }
    }
}

// True while the join is under way, false once step has reached 5; w.failed then says whether it
// worked. One 10 s timer, started in step 0, covers matching, distributor and game server
// together.
bool lobby_join_battle_room_step(LobbyTaskWork& w) {
    SenderIF* s = net_get_sender();
    switch (w.step) {
        case 0:
            net_timer_start(w.timer, kJoinUs);
            w.step = 1;
            break;
        case 1:
        case 2:
            lobby_matching_connect_step(s, w.step);
            break;
        case 3:
            if (s->is_match_failed()) {
                net_leave_lobby(0, 0);
                w.failed = true;
                w.step = 5;
            } else if (s->is_match_succeeded() && s->is_matching_finished() && net_connect_distributor()) {
                w.step = 4;
            }
            break;
        case 4:
            if (net_is_gs_connected()) w.step = 5;
            break;
        default:
            w.timer.m_enable = false;
            return false;
    }
    try {
        if (w.timer.m_enable && net_timer_expired(w.timer))
            throw qulib::QuException("lobby connect timeout.", "lobby", 1820);
    } catch (const qulib::QuException& e) {
        log_print(13, "QuException caught at %s: %s\n", "lobby", e.what());
        w.timer.m_enable = false;
        net_leave_and_close(1, 0);
        w.failed = true;
        // Step 5 makes the next call return false, and state 6 then finds w.failed set and shows
        // the failure popup.
        w.step = 5;
    }
    return true;
}

}  // namespace gsm

void lobby_send_entry() {
    if (!net_get_task()) return;
    NetForm_EnterLobbyExt f;
    f.clear();
    f.hdr_flag = kNetFlagReliable;
    f.pid = 0;
    f.time_stamp = net_get_sync_time();
    f.src_spid = net_get_sender()->own_spid();
    f.cli_spid = 0;
    f.place_id = 0xFFFFFFFFu;
    gsui::own_profile(f);
    f.name[31] = '\0';
    f.clanname[31] = '\0';
    // The header and cli_spid are written again because own_profile has had the whole form in
    // between. place_id is not, so a value own_profile puts there stands. With cli_spid 0 the form
    // is ignored by on_EnterLobbyExt; a record appears only for an entry that carries an id.
    f.pid = 0;
    f.hdr_flag = kNetFlagReliable;
    f.src_spid = net_get_sender()->own_spid();
    f.cli_spid = 0;
    net_get_sender()->send_to_peer(kNetDestGameServer, f);
}

void lobby_send_start_request() {
    NetForm_NotifyLobby f;
    f.clear();
    f.pid = -1;
    f.hdr_flag = kNetFlagReliable;
    f.purpose = 0;
    net_send_form(f, -1);
}
