// The game-server task and the battle server object: its step, its sending side
// (room bundles, member queues, stamping), the master choice and the forms it
// answers itself.
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_lobby.h"
#include "gamesrv/gs_lobby_internal.h"
#include "gamesrv/gs_record.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// -1 means no task holds a role; 0 runs the battle server and 1 the lobby server. The task
// callbacks branch on it, so it must be set before init runs and reset after exit has finished.
int g_role = -1;
GsGame* g_server = nullptr;
bool g_marker = false;

constexpr uint32_t kMasterResendMs = 3000;
constexpr uint32_t kFlushUs = 30000;
constexpr uint32_t kPlayerInfoSec = 900;
constexpr uint32_t kRoundGapMs = 15000;
// Members whose reported round trip is below this many microseconds may be chosen
// as master; the fastest of them wins.
constexpr uint32_t kMasterRttLimitUs = 60000;

uint32_t clock_sec32() { return uint32_t(net_get_monotonic_sec()); }

// The period counts in the unit of the clock given: 3000 on the millisecond clock is three
// seconds, 30000 on the microsecond clock is 30 ms, and 900 on the second clock is 15 minutes.
void timer_init(NetTimer& t, NetClockFn clock, uint32_t period, bool start) {
    t.clock = clock;
    t.m_time = period;
    t.m_enable = false;
    if (start) net_timer_start(t, period);
}

// Callers pass 255 to mean "keep the form's pid": it falls outside the signed byte, so the
// stamping code skips the assignment.
bool pid_in_byte(int pid) { return pid >= -128 && pid <= 127; }

}  // namespace

GsGame* gs_server() { return g_server; }

// While a server exists, a further call returns it unchanged and ignores the sender given.
GsGame* gs_server_install(SenderIF* sender) {
    if (!g_server) g_server = new GsGame(sender);
    return g_server;
}

void gs_server_remove() {
    GsGame* s = g_server;
    // g_server still points at the object while it is destroyed, because the battle mode's round
    // end reaches the server through gs_server(). Clearing the pointer first would cut that off.
    delete s;
    g_server = nullptr;
}

GameModeBase::GameModeBase() : ReceiverIF(1) {}
GameModeBase::~GameModeBase() = default;

GsGame::GsGame(SenderIF* s)
    : ReceiverIF(1), sender(s ? s : &net_null_sender()), users_ptr(new UserTable), users(*users_ptr) {
    // Zero point of server_time(); the stamps count milliseconds from this construction.
    origin_ms = net_get_monotonic_msec32();
    timer_init(member_left_timer, net_get_monotonic_msec32, 3000, true);
    timer_init(master_resend, net_get_monotonic_msec32, kMasterResendMs, false);
    timer_init(reliable_flush, net_get_monotonic_usec, kFlushUs, true);
    timer_init(unreliable_flush, net_get_monotonic_usec, kFlushUs, true);
    timer_init(queue_flush, net_get_monotonic_usec, kFlushUs, true);
    timer_init(player_info_timer, clock_sec32, kPlayerInfoSec, true);
    timer_init(round_gap, net_get_monotonic_msec32, kRoundGapMs, false);
    for (int i = 0; i < kSlots; ++i) {
        BattleUser& m = users.members[i];
        m.slot = i;
        m.queue.setup(true, kBundleLimitServer, this);
        m.queue.mode = MultiFormQueue::to_destination;
        m.queue.destination = i;
        reset_slot(i);
    }
    for (int i = 0; i < kWatchers; ++i) {
        WatchUser& w = users.watchers[i];
        w.queue.setup(true, kBundleLimitServer, this);
        w.queue.mode = MultiFormQueue::to_destination;
        // Watchers are addressed from 32 up, so watcher 0 is destination 32. stamp_and_route and
        // gs_flush_destination undo the same offset; the three must change together.
        w.queue.destination = 32 + i;
    }
    for (JoinedUser& j : users.joined_users) j.admit_timer.clock = net_get_monotonic_msec32;
    // Starts with 0x004, 0x010, 0x040 and 0x100 set, four of the bits on_Master clears once the
    // paired acknowledge bit arrives.
    master_flags = 0x154;
    room_reliable.setup(true, kBundleLimitServer, this);
    room_unreliable.setup(false, kBundleLimitServer, this);
    for (MultiFormQueue* q : {&room_reliable, &room_unreliable}) {
        q->mode = MultiFormQueue::to_destination;
        q->destination = kNetDestRoomEach;
    }
    // Without a recording configuration from the sender, recorder stays null and on_GameIn5 skips
    // it.
    if (const NetRecordingConfig* rc = sender->recording_config()) recorder = packet_save_create(*rc);
    // The mode is made last: the start-up mode reads the server through gs_server().
    mode.reset(gs_create_mode(0));
}

GsGame::~GsGame() {
    // Cleared instead of flushed: forms still waiting are dropped, not sent.
    room_reliable.clear();
    room_unreliable.clear();
    // The battle mode's destructor runs the round end, which still needs the server;
    // nothing is sent any more while the server goes away.
    sender = &net_null_sender();
    mode.reset();
    for (BattleUser& m : users.members) m.queue.clear();
    for (WatchUser& w : users.watchers) w.queue.clear();
    recorder.reset();
}

// Unsigned subtraction stays right when the 32-bit clock wraps: an origin of 0xFFFFFFF0 and a
// clock of 0x10 give 32.
uint32_t GsGame::server_time() const { return net_get_monotonic_msec32() - origin_ms; }

// Returns the station a form counts as coming from, or 0 to refuse it. With a peer id, the form's
// src_spid must equal it; with peer 0 the form's own src_spid is taken, so a form carrying 0 there
// is refused too. The handlers drop a form on 0.
uint32_t GsGame::sender_spid(NetSource source, const AbstractNetForm& form) {
    if (source.peer == 0) return form.src_spid;
    return source.peer == form.src_spid ? source.peer : 0;
}

// Sends at once, past the bundles and member queues. A reply keeps the pid and src_spid already in
// the form, so the caller must fill them; the time stamp and server mark are set in either case.
void GsGame::send_now(int destination, AbstractNetForm& form, int pid) {
    if (destination != kNetDestReply) {
        if (pid_in_byte(pid)) form.pid = int8_t(pid);
        form.src_spid = server_spid;
    }
    form.time_stamp = server_time();
    form.hdr_flag |= kNetFlagServer;
    sender->send_to_peer(destination, form);
}

void GsGame::send_to_destination(int destination, AbstractNetForm& form) { send_now(destination, form, 255); }

// Stamps the caller's form in place with the given time and station, then hands it to the room
// bundle or one member's queue. A slot or watcher that is not present, or a destination outside
// these ranges, drops the form without notice.
void GsGame::stamp_and_route(int destination, int pid, AbstractNetForm& form, uint32_t time_stamp, uint32_t src_spid) {
    form.hdr_flag |= kNetFlagServer;
    form.time_stamp = time_stamp;
    form.src_spid = src_spid;
    if (pid_in_byte(pid)) form.pid = int8_t(pid);
    if (destination == kNetDestRoomEach) {
        push_room(form);
    } else if (destination >= 0 && destination < kSlots) {
        if (users.members[destination].present) users.members[destination].queue.push(form);
    } else if (destination >= 32 && destination < 32 + kWatchers) {
        if (users.watchers[destination - 32].present) users.watchers[destination - 32].queue.push(form);
    }
}

void GsGame::queue(int destination, AbstractNetForm& form, int pid) {
    stamp_and_route(destination, pid, form, server_time(), server_spid);
}

// The reliable bit picks the bundle, so it has to be set before the form gets here.
void GsGame::push_room(AbstractNetForm& form) {
    ((form.hdr_flag & kNetFlagReliable) ? room_reliable : room_unreliable).push(form);
}

void GsGame::flush_room() {
    room_reliable.flush();
    room_unreliable.flush();
}

void GsGame::flush_queues() {
    for (BattleUser& m : users.members)
        if (m.present) m.queue.flush();
    for (WatchUser& w : users.watchers)
        if (w.present) w.queue.flush();
}

void GsGame::send_server_status(int destination, int pid) {
    NetForm_GameServerStatus st;
    // Between two modes there is no mode object, and both times go as 0.
    st.current_end = mode ? mode->end_time : 0;
    st.wait_for_next = mode ? mode->period_value() : 0;
    st.current_mode = int8_t(mode_index);
    st.next_mode = int8_t(next_mode_index);
    // The flag and the packed client counts below are filled in mode 3 alone, the entry wait.
    st.flag = (mode_index == 3 && entry_may_close) ? 1 : 0;
    if (mode_index == 3) {
        // Packs max_client into the top byte and num_cli_end_room into the next: 20 and 2 give
        // 0x14020000. The narrowing to uint8_t keeps a negative setting from spreading its sign
        // bits into the neighbouring byte.
        const uint32_t c = uint32_t(uint8_t(setting.rule.max_client)) << 24 |
                           uint32_t(uint8_t(setting.rule.num_cli_end_room)) << 16;
        st.cparam = int32_t(c);
    }
    st.hdr_flag = kNetFlagReliable;
    send_now(destination, st, pid);
}

void GsGame::send_master(int destination) {
    NetForm_Master m;
    m.master = int8_t(master);
    m.flag = uint16_t(master_flags);
    queue(destination, m, 255);
}

// Picks the ready player with the lowest round trip under the limit; with 80000, 20000 and 30000
// in slots 0, 3 and 5, slot 3 wins. If none qualifies, the lowest slot holding a player is taken,
// ready or not. Bots are passed over. With no player, master stays below 0, nothing is sent, and
// the next update tries again.
void GsGame::choose_master() {
    int best = -1;
    uint32_t best_rtt = 999999999u;
    int first = -1;
    for (int s = 0; s < kSlots; ++s) {
        const BattleUser& m = users.members[s];
        if (!m.present || m.is_bot) continue;
        if (first < 0) first = s;
        if (!m.ready) continue;
        // The strict comparison leaves a tie with the lower slot.
        if (m.reported_rtt < kMasterRttLimitUs && m.reported_rtt < best_rtt) {
            best_rtt = m.reported_rtt;
            best = s;
        }
    }
    master = best >= 0 ? best : first;
    if (master >= 0) {
        send_master(kNetDestRoomEach);
        // The choice was just announced, so master_step arms the timer afresh and waits a full
        // period before repeating it.
        master_resend.m_enable = false;
    }
}

// Chooses a master while none is set, and otherwise repeats the announcement every 3 seconds until
// it is acknowledged. An absent or unready master only halts the repeats here; a new choice needs
// master set below 0.
void GsGame::master_step() {
    if (master < 0) {
        choose_master();
        return;
    }
    const BattleUser& m = users.members[master];
    // One of these three bits, merged in by on_Master, is enough to end the repeats.
    if ((master_flags & (0x008 | 0x020 | 0x080)) == 0 && m.present && m.ready) {
        if (!master_resend.m_enable) {
            net_timer_start(master_resend, kMasterResendMs);
        } else if (net_timer_expired(master_resend)) {
            send_master(kNetDestRoomEach);
            net_timer_start(master_resend, kMasterResendMs);
        }
    }
}

void GsGame::update() {
    // One clock reading serves the whole step; on_Ping2 also uses it as the time of a ping.
    step_ms = net_get_monotonic_msec32();
    for (int j = 0; j < kUsers; ++j) users_admit_step(j);
    // Silent members time out whether or not the room was ever registered with the
    // room service; nothing in this system registers it.
    for (int s = 0; s < kSlots; ++s) users_timeout_step(s);
    // Runs after the admission and timeout steps, so the choice looks at the slots as those steps
    // left them.
    master_step();
    // The flushes come before the mode's update, so forms the mode queues in this step wait for a
    // later pass unless something flushes them explicitly.
    if (net_timer_expired(reliable_flush)) {
        room_reliable.flush();
        net_timer_start(reliable_flush, kFlushUs);
    }
    if (net_timer_expired(unreliable_flush)) {
        room_unreliable.flush();
        net_timer_start(unreliable_flush, kFlushUs);
    }
    if (net_timer_expired(queue_flush)) {
        flush_queues();
        net_timer_start(queue_flush, kFlushUs);
    }
    if (room_registered && net_timer_expired(player_info_timer)) {
        for (const JoinedUser& j : users.joined_users)
            if (j.present) send_player_info(j);
        net_timer_start(player_info_timer, kPlayerInfoSec);
    }
    if (mode) mode->update();
    if (mode && mode->finished) {
        log_mode_members("ends with");
        // The old mode is destroyed before the next is created, so its round end runs while
        // mode_index still names it and does not overlap the new mode's construction.
        mode.reset();
        mode.reset(gs_create_mode(next_mode_index));
        mode_index = next_mode_index;
        next_mode_index = gs_next_mode(mode_index);
        // Sent after both indices have moved on and the new mode exists, so the status carries the
        // new mode's number and times.
        send_server_status(kNetDestRoomAll, 255);
        log_mode_members("begins with");
    }
}

void GsGame::log_mode_members(const char* when) const {
    static const char* const kModeNames[6] = {"start-up", "map vote", "team selection", "entry wait", "battle",
                                              "result"};
    int pilots = 0, bots = 0;
    for (const BattleUser& m : users.members)
        if (m.present) ++(m.is_bot ? bots : pilots);
    log_print(LOG_STAMP | LOG_SEV_NOTICE, "gamesrv: mode %d (%s) %s %d pilots, %d bots\n", mode_index,
              mode_index >= 0 && mode_index < 6 ? kModeNames[mode_index] : "?", when, pilots, bots);
}

// ---- handlers ----

bool GsGame::on_Ping(NetSource source, NetForm_Ping& form) {
    NetForm_Ping2 p;
    p.reserved = form.reserved;
    p.pid = form.pid;
    p.hdr_flag = form.hdr_flag;
    p.src_spid = form.src_spid;
    p.time_stamp = form.time_stamp;
    p.timestamp = form.timestamp;
    p.synctime = form.synctime;
    p.cli_spid = form.cli_spid;
    p.average_rtt = 0;
    return on_Ping2(source, p);
}

// Does two separate things: it refreshes the named battle slot if the sender holds it, and echoes
// the ping to a sender found among the joined users, even one without a battle slot.
bool GsGame::on_Ping2(NetSource source, NetForm_Ping2& form) {
    const uint32_t spid = sender_spid(source, form);
    if (spid == 0) return false;
    const int pid = form.pid;
    if (pid >= 0 && pid < kSlots) {
        BattleUser& m = users.members[pid];
        if (m.present && !m.is_bot && m.spid() == spid) {
            // Restarts with the timer's own period, so a limit set elsewhere is kept.
            net_timer_start(m.timeout_timer, m.timeout_timer.m_time);
            m.reported_rtt = form.average_rtt;
            m.last_ping_ms = step_ms;
        }
    }
    if (find_joined(spid) >= 0) {
        NetForm_Ping2 echo = form;
        send_now(kNetDestReply, echo, echo.pid);
    }
    return true;
}

// Answers without looking for the sender among the joined users. The client's own time goes back
// beside the server's, so the client can match the answer to its question.
bool GsGame::on_QueryTime(NetSource source, NetForm_QueryTime& form) {
    const uint32_t spid = sender_spid(source, form);
    if (spid == 0) return false;
    NetForm_ResponseTime r;
    r.cli_spid = form.cli_spid;
    r.client_time = form.client_time;
    r.server_time = server_time();
    r.pid = -1;
    r.src_spid = form.src_spid;
    r.hdr_flag = kNetFlagReliable | kNetFlagServer;
    send_now(kNetDestReply, r, 255);
    return true;
}

bool GsGame::on_GameRule(NetSource source, NetForm_GameRule& form) {
    if (sender_spid(source, form) == 0) return false;
    take_rule(form);
    return true;
}

bool GsGame::on_GameOption(NetSource source, NetForm_GameOption& form) {
    const uint32_t spid = sender_spid(source, form);
    if (spid == 0) return false;
    bool known = false;
    // A station is recorded and counted once; later options from it skip the table. With the table
    // full nothing is recorded, but take_option still gets the form.
    for (const OptionUser& o : users.option_users)
        if (o.present && o.spid() == spid) known = true;
    if (!known) {
        for (OptionUser& o : users.option_users) {
            if (o.present) continue;
            o.present = true;
            o.option = form;
            ++users.option_count;
            break;
        }
    }
    take_option(form);
    return true;
}

bool GsGame::on_GameOut(NetSource source, NetForm_GameOut& form) {
    if (sender_spid(source, form) == 0) return false;
    users_on_game_out(source, form);
    // Each departure restarts the three-second wait, so it runs from the latest one.
    net_timer_start(member_left_timer, 3000);
    return true;
}

bool GsGame::on_Master(NetSource source, NetForm_Master& form) {
    // Only the master's own cabinet acknowledges.
    if (master < 0 || form.master != master) return false;
    const uint32_t spid = sender_spid(source, form);
    if (spid == 0 || !users.members[master].present || users.members[master].spid() != spid) return false;
    const uint32_t before = master_flags;
    // Merges the acknowledge bits, then clears the request bit paired with each. From 0x154, a
    // flag of 0x008 gives 0x15C, and clearing 0x004 leaves 0x158.
    master_flags |= form.flag;
    static const uint32_t kAck[][2] = {{0x002, 0x001}, {0x008, 0x004}, {0x080, 0x040}, {0x020, 0x010}, {0x200, 0x100}};
    for (const auto& a : kAck)
        if (master_flags & a[0]) master_flags &= ~a[1];
    // A repeated acknowledgement leaves the flags as they were and causes no further broadcast.
    if (master_flags != before) send_master(kNetDestRoomEach);
    return true;
}

bool GsGame::on_Message(NetSource source, NetForm_Message& form) {
    if (sender_spid(source, form) == 0) return false;
    NetForm_Message copy = form;
    // In battle the message joins the room bundle and keeps the sender's src_spid and time stamp.
    // In the other modes it goes out at once, and send_now puts the server's station and time in
    // their place.
    if (mode_index == 4) {
        copy.hdr_flag |= kNetFlagServer;
        push_room(copy);
    } else {
        send_now(kNetDestRoomAll, copy, copy.pid);
    }
    return true;
}

bool GsGame::on_GameServerRequest(NetSource source, NetForm_GameServerRequest& form) {
    // Requests count only from the station that holds the named battle slot.
    const uint32_t spid = sender_spid(source, form);
    const int pid = form.pid;
    if (spid == 0 || pid < 0 || pid >= kSlots || !users.members[pid].present || users.members[pid].is_bot ||
        users.members[pid].spid() != spid) {
        log_print(11, "gamesrv: request %d for slot %d from 0x%08x dropped\n", form.request, pid, source.peer);
        return false;
    }
    if (form.request == 4) {
        // Switches the slot's timeout_active flag: 0 turns it off, 1 turns it on, and other values
        // change nothing.
        if (form.param8 == 0) users.members[pid].timeout_active = false;
        else if (form.param8 == 1) users.members[pid].timeout_active = true;
    } else if (form.request == 5) {
        NetForm_GameServerStatus st;
        st.current_end = mode ? mode->end_time : 0;
        st.wait_for_next = mode ? mode->period_value() : 0;
        st.current_mode = int8_t(mode_index);
        st.next_mode = int8_t(next_mode_index);
        st.pid = -1;
        // send_now leaves pid and src_spid alone on a reply, so both are set here; src_spid names
        // the asking station.
        st.src_spid = form.src_spid;
        st.hdr_flag = kNetFlagReliable;
        send_now(kNetDestReply, st, 255);
    }
    return true;
}

bool GsGame::on_Multi(NetSource source, NetForm_Multi& form) {
    // The contained forms are dispatched through receiver list 1 with the bundle's source, so the
    // handlers here check each against the peer that delivered the bundle.
    if (ReceiverList* l = net_get_receiver_list(1)) net_dispatch_bundle(*l, source, form);
    return true;
}

bool GsGame::on_UdpMulti(NetSource source, NetForm_UdpMulti& form) {
    if (ReceiverList* l = net_get_receiver_list(1)) net_dispatch_bundle(*l, source, form);
    return true;
}

// Converts the older entry form so that on_GameIn5 holds the one entry path. The copies are sized
// by the newer form's arrays, so a change to either layout must keep the older arrays at least as
// large.
bool GsGame::on_GameIn4(NetSource source, NetForm_GameIn4& form) {
    NetForm_GameIn5 f;
    f.reserved = form.reserved;
    f.pid = form.pid;
    f.hdr_flag = form.hdr_flag;
    f.src_spid = form.src_spid;
    f.time_stamp = form.time_stamp;
    f.version = form.version;
    f.place_id = form.place_id;
    std::memcpy(f.name, form.name, sizeof f.name);
    std::memcpy(f.rob_parts, form.rob_parts, sizeof f.rob_parts);
    f.lan_id = form.lan_id;
    f.clan = form.clan;
    std::memcpy(f.clanname, form.clanname, sizeof f.clanname);
    for (int i = 0; i < 5; ++i) f.avatar[i] = form.avatar[i];
    // The older form's two emblem values become the first row; the other emblem values keep their
    // defaults.
    f.emblem[0][0] = form.emblem[0];
    f.emblem[0][1] = form.emblem[1];
    std::memcpy(f.nickname, form.nickname, sizeof f.nickname);
    std::memcpy(f.arms, form.arms, sizeof f.arms);
    for (int i = 0; i < 16; ++i) f.chip[i] = form.chip[i];
    f.flag = form.flag;
    f.rank = form.rank;
    f.satellite = form.satellite;
    return on_GameIn5(source, f);
}

bool GsGame::on_GameIn5(NetSource source, NetForm_GameIn5& form) {
    if (sender_spid(source, form) == 0) return false;
    users_on_game_in(source, form);
    // Decided after the entry is handled, so the recorder sees the user table as the entry left
    // it.
    if (recorder) recorder->decide(*this);
    return true;
}

}  // namespace gsm

using namespace gsm;

// ---- task 60 ----

namespace {

GsLobbyImpl* g_lobby_server = nullptr;  // role 1

void game_server_task_init(void*) {
    // Depends on start_game_server_task having stored the role already; with -1 neither server
    // would be made.
    if (g_role == 0) {
        g_marker = true;
        gs_server_install(net_get_sender());
    } else if (g_role == 1 && !g_lobby_server) {
        g_lobby_server = create_lobby_server(net_get_sender());
    }
}

void game_server_task_update(void*) {
    if (g_role == 0 && g_marker && g_server) g_server->update();
    if (g_role == 1) lobby_server_update(g_lobby_server);
}

void game_server_task_exit(void*) {
    if (g_role == 0) {
        gs_server_remove();
        g_marker = false;
    }
    // Reached for both roles, so the pointer is null here after a battle server's run.
    destroy_lobby_server(g_lobby_server);
    g_lobby_server = nullptr;
    // Reset last, since the role check above needs it. From here on start_game_server_task accepts
    // a new start.
    g_role = -1;
}

void game_server_task_draw(void*) {}

}  // namespace

void game_server_task_step() { game_server_task_update(nullptr); }

void start_game_server_task(int role, uint8_t seed, bool skip_gap) {
    // A second start is ignored while a role is held, which includes the time between a stop
    // request and the task's exit.
    if (g_role != -1) return;
    TaskInfo* t = open_task(0, kGameServerTaskId, kGameServerTaskId, 6);
    if (!t) {
        log_print(3, "gamesrv: no free task record for the game server\n");
        return;
    }
    g_role = role;
    // The callbacks are installed and init run only on a record still awaiting its init.
    if (t->flags & TASK_INIT_PENDING) {
        t->init = game_server_task_init;
        t->update = game_server_task_update;
        t->exit = game_server_task_exit;
        t->draw = game_server_task_draw;
        // Runs init at once rather than on a later task pass, so g_server exists for the settings
        // below.
        task_init_now(t);
    }
    if (role == 0 && g_server) {
        if (skip_gap) g_server->skip_round_gap = true;
        if (seed) {
            // Raised just for the replay; gs_seed_situation_value ignores calls made outside it.
            g_server->seeding = true;
            net_run_seeding_pass();
            g_server->seeding = false;
        }
    }
}

void stop_game_server_task() {
    TaskInfo* t = find_task(kGameServerTaskId);
    // Only marks the task for closing. The role and the server remain until the exit callback
    // runs, so game_server_working() stays true until then.
    if (t && task_is_alive(kGameServerTaskId)) t->flags |= TASK_CLOSING;
}

bool game_server_working() { return g_role != -1; }
int game_server_role() { return g_role; }
gsm::GsLobbyImpl* gsm::live_lobby_server() { return g_lobby_server; }

uint32_t gs_get_server_time() { return g_server ? g_server->server_time() : 0; }
int gs_current_mode() { return g_server ? g_server->mode_index : -1; }

// With a server this refers to its live setting, so the reference must not be kept past the
// server's removal; without one, callers get a default rule.
const NetForm_GameRule& gs_get_game_rule() {
    static const NetForm_GameRule def;
    return g_server ? g_server->setting.rule : def;
}

const NetForm_GameOption& gs_get_game_option() {
    static const NetForm_GameOption def;
    return g_server ? g_server->setting.option : def;
}

bool gs_is_member(int slot) { return g_server && g_server->occupied(slot); }
int gs_member_count() { return g_server ? g_server->users.member_count : 0; }

bool gs_has_master() {
    if (!g_server) return false;
    bool player = false;
    for (const BattleUser& m : g_server->users.members)
        if (m.present && !m.is_bot) player = true;
    // True only with at least one present player who is not a bot, a master slot in range and a
    // valid setting; a master number alone is not enough.
    return player && g_server->master >= 0 && g_server->master < kSlots && g_server->setting.valid;
}

void gs_stamp_and_route(int destination, int pid, AbstractNetForm& form, uint32_t time_stamp, uint32_t src_spid) {
    if (g_server) g_server->stamp_and_route(destination, pid, form, time_stamp, src_spid);
}

void gs_queue_form(int destination, AbstractNetForm& form, int pid) {
    if (g_server) g_server->queue(destination, form, pid);
}

void gs_send_form(int destination, AbstractNetForm& form, int pid) {
    if (g_server) g_server->send_now(destination, form, pid);
}

// Flushes one member's or watcher's queue ahead of the 30 ms timer. The room bundles are left
// alone, and other destinations do nothing.
void gs_flush_destination(int destination) {
    if (!g_server) return;
    if (destination >= 0 && destination < kSlots) g_server->users.members[destination].queue.flush();
    else if (destination >= 32 && destination < 32 + kWatchers) g_server->users.watchers[destination - 32].queue.flush();
}

void gs_send_server_status(int destination, int pid) {
    if (g_server) g_server->send_server_status(destination, pid);
}

void gs_seed_situation_value(uint16_t value) {
    // Values count only while the seeding pass runs and the battle mode is current; the kind check
    // below further limits them to aether battles.
    if (!g_server || !g_server->seeding || g_server->mode_index != 4) return;
    const int kind = g_server->setting.rule.battle_kind;
    if (!is_aether_battle_kind(kind)) return;
    // Bounded: a take-over replays a handful of values, never more than the table holds.
    if (g_server->seeded_situation.size() < 64) g_server->seeded_situation.push_back(value);
}
