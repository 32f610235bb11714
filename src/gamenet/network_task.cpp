// The network session task: construction, the frame step, the sender stack, the
// server-task manager, the fallback check and the routing of received forms.
#include "gamenet/network_task.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "base/debugflags.h"
#include "base/debugkey.h"
#include "base/version.h"
#include "core/gamerule.h"
#include "kulib/kulib.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "card/opsetting.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/extimage.h"
#include "gamenet/lanchk.h"
#include "gamenet/local_sender.h"
#include "gamenet/net_cli.h"
#include "core/gameflow.h"
#include "gamenet/gamenet_imports.h"
#include "netservice/ngword.h"
#include "netservice/nupl.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/qu_sif.h"
#include "gamenet/venuecheck.h"
#include "netform/forms.h"
#include "netservice/ah/resolver.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "venue/updsvc.h"
#include "netservice/ntlg.h"

namespace {


using Sys = NetGameSystem;
constexpr int kMaxRoute = 5;
struct Route {
    Sys to[kMaxRoute];
    int n = 0;
};

// Which game systems take each received kind, in the order they are handed it.
struct RouteTable {
    Route r[kNetFormKindCount];
    void set(int kind, std::initializer_list<Sys> systems) {
        Route& e = r[kind];
        e.n = 0;
        for (Sys s : systems)
            if (e.n < kMaxRoute) e.to[e.n++] = s;
    }
    void range(int from, int to, std::initializer_list<Sys> systems) {
        for (int k = from; k <= to; ++k) set(k, systems);
    }
    RouteTable() {
        for (int k : {NetForm_GsmSelectTeamResult::KIND, NetForm_LeavePlayer::KIND, NetForm_Player::KIND,
                      NetForm_DownPlayer::KIND, NetForm_DeadPlayer::KIND, NetForm_DispatchBot::KIND,
                      NetForm_Shot::KIND, NetForm_ShotHit::KIND, NetForm_Hit::KIND, NetForm_Scouter::KIND,
                      NetForm_DownPlayer2::KIND, NetForm_DeadPlayer2::KIND, NetForm_EntryPlayer3::KIND,
                      NetForm_Shot2::KIND, NetForm_EntryPlayer4::KIND, NetForm_EntryPlayer5::KIND,
                      NetForm_PlayerExt::KIND, NetForm_ShotDouble::KIND})
            set(k, {Sys::players});
        for (int k : {NetForm_ShotHit2::KIND, NetForm_AriseEventEx::KIND, NetForm_ShotHitDouble::KIND})
            set(k, {Sys::players, Sys::enemies});
        set(NetForm_Bullet::KIND, {Sys::bullets});
        range(NetForm_ApplyItem::KIND, NetForm_RepairItem::KIND, {Sys::items});
        set(NetForm_UpdateItem2::KIND, {Sys::items});
        set(NetForm_ItemStatus2::KIND, {Sys::items});
        for (int k : {NetForm_RepairPlant::KIND, NetForm_SetPlant::KIND, NetForm_DamagePlant::KIND,
                      NetForm_UpdatePlant::KIND, NetForm_PlantStatus::KIND, NetForm_ActivatePlant::KIND})
            set(k, {Sys::plants});
        range(NetForm_SetMachine::KIND, NetForm_RepairMachine::KIND, {Sys::machines});
        set(NetForm_NotifyMachine::KIND, {Sys::machines});
        for (int k : {NetForm_ControlPoint::KIND, NetForm_LaserCannon::KIND, NetForm_DamageControlPoint::KIND})
            set(k, {Sys::control_points});
        set(NetForm_ConquestObject::KIND, {Sys::conquest_objects});
        range(NetForm_SetMarker::KIND, NetForm_DamageMarker::KIND, {Sys::markers});
        range(NetForm_EneTerm::KIND, NetForm_EneObjNotify::KIND, {Sys::enemies});
        for (int k : {NetForm_AetherCoin::KIND, NetForm_TouchAetherCoin::KIND, NetForm_TeamAether::KIND})
            set(k, {Sys::field_objects});
        set(NetForm_SetHappening::KIND, {Sys::happenings});
        set(NetForm_NotifyHappening::KIND, {Sys::happenings});
        set(NetForm_Message::KIND, {Sys::message_window});
        set(NetForm_Master::KIND, {Sys::game_mode});
        set(NetForm_GameServerStatus::KIND, {Sys::game_mode});
        set(NetForm_GameResult::KIND, {Sys::game_mode, Sys::enemies});
        set(NetForm_RepairEvent::KIND, {Sys::players, Sys::machines, Sys::plants, Sys::items, Sys::markers});
        set(NetForm_AriseEvent::KIND, {Sys::players, Sys::hud_flags});
        set(NetForm_AriseEvent4::KIND, {Sys::players, Sys::hud_flags, Sys::enemies, Sys::markers});
    }
};

const RouteTable& routes() {
    static const RouteTable t;
    return t;
}

NetworkTask* g_task_object = nullptr;  // mirror of task 33's work pointer for teardown order

}  // namespace


bool net_matching_address(std::string* out) {
    char addr[64] = {0};
    int mport = 0, pport = 0;
    if (!gn_matching_server_info(addr, int(sizeof addr), &mport, &pport) || !addr[0]) return false;
    if (out) *out = std::string(addr) + ":" + std::to_string(mport);
    return true;
}

NetSessionParams net_make_default_params() {
    NetSessionParams p;
    const int mode = gn_startup_mode();
    p.server_mode = (mode == 0 || mode == 1) ? 0 : 2;
    const int chosen = gn_session_mode();
    if (chosen >= 0 && chosen <= 2) p.server_mode = chosen;
    return p;
}

// ---- server-task manager ----------------------------------------------------------------

SvrTaskMng::SvrTaskMng(int m) : ReceiverIF(0), mode(m) {}

void SvrTaskMng::start() {
    switch (mode) {
        case 1: state = 1; return;
        case 2: {
            const uint32_t dbg = game_debug_flags();
            const int select = game_flow().select_mode;
            gamenet_imports().start_game_server_task(0, server_flag, (dbg & 0x40) != 0 || select == 3);
            state = 2;
            return;
        }
        case 0:
        case 3: state = 2; return;
        default: return;
    }
}

// ---- the task object ------------------------------------------------------------------

NetworkTask::NetworkTask(const NetSessionParams& p)
    : ReceiverIF(0), params(p), start_time(net_get_monotonic_msec32()), svr(p.server_mode) {
    gs_status = new NetForm_GameServerStatus();
    // Set up even when the network stays unstarted: the frame steps them in every case.
    net_venue_clock_setup();
    net_link_monitor_setup();
    logger = new ntlg::CallbackLogger();
    logger->set_level(params.log_level);
    ntlg_publish(logger);
    reliable.setup(true, kBundleLimitClient, &ClientPacketSender::instance());
    unreliable.setup(false, kBundleLimitClient, &ClientPacketSender::instance());
    if (operator_settings().ifno != 0) {
        log_print(4, "gamenet: network left unstarted (IFNO set)\n");
        return;
    }
    senders.push_front(net_create_sender(*this, params.server_mode));
    time_sync.set_sender(front_sender());
    net_startup_checks_setup();
    net_venue_clock_setup();  // again: the start-up word may only now be final
    net_link_monitor_read_table();
    net_extend_image_setup();
    lanchk_open();
    network_started = true;
}

NetworkTask::~NetworkTask() {
    // The session API finds the task through task 33: keep it reachable while leaving.
    net_leave_lobby(3, 0);
    front_sender()->close_all(0);
    pop_senders();
    // pop_senders keeps a connected front sender's stack: every sender goes here, or the one
    // under it (the client, holding the session library) outlives the task.
    while (!senders.empty()) {
        SenderIF* s = senders.front();
        senders.pop_front();
        if (s != &net_null_sender()) delete s;
    }
    client = nullptr;
    time_sync.set_sender(&net_null_sender());
    ntlg_publish(nullptr);
    delete logger;
    net_startup_checks_release();
    net_venue_clock_release();
    net_extend_image_release();
    net_link_monitor_release();
    reliable.reset();
    unreliable.reset();
    delete gs_status;
}

SenderIF* NetworkTask::front_sender() const { return senders.empty() ? &net_null_sender() : senders.front(); }

SenderIF* net_create_sender(NetworkTask& task, int server_mode) {
    try {
        if (server_mode == 0 || server_mode == 1) {
            ncli::NetCli* c = ncli::net_cli_create(server_mode, task.params.trace_period, task.params.game_server_id);
            task.client = c;
            return c;
        }
        if (server_mode == 2) return new LocalSender();
    } catch (const std::exception& e) {
        log_print(13, "gamenet: sender not created: %s\n", e.what());
    } catch (...) {
        log_print(13, "gamenet: sender not created\n");
    }
    return &net_null_sender();
}

namespace {
// An unpaced test run makes its frames as fast as it can. While the game server runs in this
// process the network clock keeps the frames' time, so that the server's battle lasts as many
// frames as the cabinet's own simulation needs for it, however fast or slow the frames come.
bool g_frame_clock = false;
bool g_frames_for_run = false;  // the whole run keeps the frames' time (a seeded test battle)
NetBaseTimerFn g_clock_before = nullptr;
void frame_clock(int64_t* sec, int32_t* usec) { plat_unpaced_frame_time(sec, usec); }
void follow_frames(bool on) {
    if (!on && g_frames_for_run) return;
    if (on == g_frame_clock || (on && !plat_unpaced_frame_time(nullptr, nullptr))) return;
    if (on) g_clock_before = net_clock_switch_base_timer(frame_clock);
    else net_clock_switch_base_timer(g_clock_before);
    g_frame_clock = on;
    log_print(4, "gamenet: the network clock follows %s\n", on ? "the unpaced frames" : "its base timer again");
}
}  // namespace

bool net_clock_follow_frames_for_run() {
    if (!plat_unpaced_frame_time(nullptr, nullptr)) return false;
    follow_frames(true);
    g_frames_for_run = true;
    return true;
}

bool NetworkTask::push_local_sender() {
    if (front_sender()->is_gs_connected() || svr.mode == 2) return false;
    svr.mode = 2;
    senders.push_front(new LocalSender());
    time_sync.set_sender(front_sender());
    follow_frames(true);
    return true;
}

bool NetworkTask::pop_senders() {
    if (senders.size() <= 1 || front_sender()->is_gs_connected()) return false;
    svr.mode = params.server_mode;
    while (senders.size() > 1) {
        SenderIF* s = senders.front();
        senders.pop_front();
        if (s == static_cast<SenderIF*>(client)) client = nullptr;
        if (s != &net_null_sender()) delete s;
    }
    fallback_active = false;
    time_sync.set_sender(front_sender());
    follow_frames(false);
    return true;
}

void NetworkTask::update() {
    // 1. The local address, once the platform knows it.
    if (local_address == -1) {
        char text[32] = {0};
        if (gn_local_address(text, int(sizeof text))) {
            const int32_t a = int32_t(inet_addr(text));
            if (a != local_address) {
                local_address = a;
                if (client) static_cast<SenderIF*>(client)->set_local_address(a);
            }
        }
    }
    // 3. Venue start-up checks, venue clock, extend image.
    // With the network unstarted the checks and the install are not set up: their steps do nothing.
    net_startup_checks_step();
    net_venue_clock_step();
    net_extend_image_step();
    // 4. Every sender, front to back (a copy: a sender's step may not change the stack; the
    // stack is a few deep, so the copy is on the stack of this call).
    SenderIF* few[8];
    std::vector<SenderIF*> many;
    SenderIF** stack = few;
    const size_t stacked = senders.size();
    if (stacked > std::size(few)) {
        many.assign(senders.begin(), senders.end());
        stack = many.data();
    } else {
        std::copy(senders.begin(), senders.end(), few);
    }
    for (size_t i = 0; i < stacked; ++i) stack[i]->update();
    // 5.
    time_sync.step();
    ping.step();
    // 6. Server-task manager: a room creator hosts once the room is up.
    SenderIF* cur = front_sender();
    const bool hosts = svr.state == 1 && cur->is_gs_connected() && cur->is_room_creator();
    const bool lobby = gamenet_imports().lobby_is_joined();
    if (!cur->is_gs_connected()) {
        room_named = false;
    } else if (!room_named || cur->room_id() != room_noted) {
        // Which room, and who serves it (in every server mode): the line that ties the
        // cabinets of one match together. A local server (the fallback's) is this cabinet's.
        room_named = true;
        room_noted = cur->room_id();
        log_print(LOG_STAMP | LOG_SEV_NOTICE, "gamenet: in room 0x%08x as member 0x%08x, %s 0x%08x%s\n", cur->room_id(),
                  cur->own_spid(), lobby ? "lobby server" : "game server", cur->gs_spid(),
                  hosts || svr.mode == 2 ? " (hosted by this cabinet)" : "");
    }
    if (svr.state == 1 && cur->is_gs_connected()) {
        if (hosts) gamenet_imports().start_game_server_task(lobby ? 1 : 0, svr.server_flag, false);
        svr.state = 2;
    }
    traffic_step();
    // 7.
    reliable.flush();
    unreliable.flush();
    // 8-10. Venue file server, name filter, address record.
    ngword_fetch_step();
    published_address = local_address;
    // 11.
    net_link_monitor_step();
    // 12.
    check_fallback();
}

void NetworkTask::traffic_step() {
    constexpr uint64_t kSpanUs = 10000000;
    SenderIF* cur = front_sender();
    if (!cur->is_gs_connected()) {
        traffic_mark_us = 0;
        return;
    }
    const uint64_t now = plat_usec();
    uint64_t sent = 0, received = 0;
    quSifTraffic(&sent, &received);
    if (traffic_mark_us == 0 || now < traffic_mark_us) {
        traffic_mark_us = now;
        traffic_sent = sent;
        traffic_received = received;
        return;
    }
    const uint64_t span = now - traffic_mark_us;
    if (span < kSpanUs) return;
    const double secs = double(span) / 1e6;
    // A room without datagrams (the solo battle's server in this process) says so only in detail.
    log_print(LOG_STAMP | (sent != traffic_sent || received != traffic_received ? LOG_SEV_NOTICE : LOG_SEV_DETAIL),
              "gamenet: traffic over %.1f s in room 0x%08x: sent %.0f B/s, received %.0f B/s, round trip %.1f ms "
              "(%zu samples)\n",
              secs, cur->room_id(), double(sent - traffic_sent) / secs, double(received - traffic_received) / secs,
              double(ping.average_rtt()) / 1000.0, ping.sample_count());
    traffic_mark_us = now;
    traffic_sent = sent;
    traffic_received = received;
}

void NetworkTask::check_fallback() {
    SenderIF* cur = front_sender();
    if (cur->is_gs_connected()) fallback_active = false;
    // A cabinet whose room's server ran outside (normal mode) falls back, and so does an
    // in-shop room's guest when the creator that hosted the battle goes: its own server takes
    // the battle over with the bots in every place the lost cabinet ran or held, instead of a
    // battle left without its bots and without a winner.
    const bool guest = svr.mode == 1 && !cur->is_room_creator();
    if ((svr.mode != 0 && !guest) || !player_id_assigned) return;
    if (ping.lost() || cur->is_gs_lost()) fallback_active = true;
    if (fallback_active && fallback_allowed) {
        log_print(LOG_STAMP | LOG_SEV_NOTICE,
                  "gamenet: the room's game server is lost; the battle goes on against this cabinet's own\n");
        svr.server_flag = 1;
        abort_byte = 1;
        push_local_sender();
        net_connect_distributor();
    }
}

namespace {
// When this program was built, for telling builds apart on the information page.
constexpr char kBuildTime[] = __DATE__ " " __TIME__;
}  // namespace

void NetworkTask::draw_info() {
    static const char kMode[] = "NELR";
    const char m = (svr.mode >= 0 && svr.mode < 4) ? kMode[svr.mode] : ' ';
    SenderIF* cur = front_sender();
    const bool link_down = link_monitor_is_down();
    net_extend_image_draw();
    fetcher_info_page();  // the board's download status, on a server cabinet with debug flag 17
    if (!debug_flag_test(17)) return;
    // The information page, through the debug output.
    char line[160];
    auto put = [&](const char* fmt, auto... v) {
        std::snprintf(line, sizeof line, fmt, v...);
        dbg_print("%s\n", line);
    };
    dbg_print("%c%s%s\n", m, cur->is_gs_connected() ? "" : "!", link_down ? "?" : "");
    put("%s", "--- NET INFO ---");
    put("game svr \r: %s", cur->is_gs_connected() ? "CONNECTED" : "DISCONNECTED");
    put("netform      \r: %x", 0x0E00E00Eu);
    put("svr mode     \r: %d : %d", svr.mode, int(senders.size()));
    put("svr module   \r: %s", gamenet_imports().game_server_working() ? "working" : "not working");
    // The title server's matching server once it is known, else the parameters'.
    const NuplAddress* ms = nupl_get_ms_address();
    put("mtch svr     \r: %.22s:%d", ms ? ms->host : params.matching_host.c_str(), ms ? int(ms->port) : params.matching_port);
    put("player ID    \r: %d", player_id_assigned ? player_id : -1);
    put("GSID         \r: %d", int(params.game_server_id));
    put("GS SPID      \r: 0x%08x", cur->gs_spid());
    put("my SPID      \r: 0x%08x", cur->own_spid());
    put("AVG RTT      \r: %u[usec]", ping.average_rtt());
    const uint32_t t = time_sync.state() == 2 ? net_get_sync_time() : 0;
    put("sync time    \r: %dH %02dM %02dS %03d", int(t / 3600000), int(t / 60000 % 60), int(t / 1000 % 60), int(t % 1000));
    struct in_addr a;
    a.s_addr = uint32_t(local_address);
    put("IP ADDR      \r: %s", inet_ntoa(a));
    put("responder    \r: %d", lanchk_state());
    put("%s", "--- LFS INFO ---");
    put("strup mode \r: %d", gn_startup_mode());
    put("cabinet ID \r: %d", gn_cabinet_id());
    // The venue clock runs in microseconds; debug flag 11 shows it a second early.
    const uint32_t v = (venue_clock_time() - (debug_flag_test(11) ? 1000000u : 0u)) / 1000u;
    put("sync time    \r: %dH %02dM %02dS %03d", int(v / 3600000), int(v / 60000 % 60), int(v / 1000 % 60), int(v % 1000));
    const VersionInfo& ver = version_info();
    put("%s", "--- GAME INFO ---");
    put("TTL VER  \r: %s", version_title_text());
    put("PRG VER  \r: %s.%d", ver.game, int(ver.build_number));
    put("REVISION \r: %u", unsigned(ver.revision));
    put("BUILD    \r: %s", kBuildTime);
    // No ORG or patch version text is kept on this system: both show as not given.
    put("ORG VER  \r: %s", "N/A");
    put("PAT VER  \r: %s", "N/A");
    put("NET VER  \r: %s", version_minor_text());
    put("SERIAL   \r: %s", board_identity_texts().serial);
    put("GAME ID  \r: %s", DEBUG_GAME_ID);
    // What this cabinet would match with: the request's version words and the current rule.
    NetForm_MatchReqExt4 req;
    ncli::matching_request_fill(req);
    GameRuleRecord rule;
    get_game_rule(&rule);
    put("%s", "--- MATCHING FACTOR ---");
    static const char* const kVerLabels[6] = {"ver_match", "ver_param", "ver_cap  ", "ver_seal ", "ver_prog ", "ver_patch"};
    for (int i = 0; i < 6; ++i) put("%s\r: 0x%08x", kVerLabels[i], unsigned(req.version[i]));
    put("btl kind \r: %d", int(rule.battle_kind));
    put("stage    \r: %d", int(rule.stage));
    put("max ply  \r: %d", int(rule.max_player));
    put("max cli  \r: %d", int(rule.max_client));
    put("max bot  \r: %d", int(rule.max_bot));
    put("rank     \r: %d", int(req.rank));
    put("rank min \r: %d", int(rule.rank_min));
    put("rank max \r: %d", int(rule.rank_max));
}

// ---- received forms -------------------------------------------------------------------

bool NetworkTask::route(NetSource source, AbstractNetForm& form) {
    const int kind = form.kind();
    if (kind == NetForm_Multi::KIND || kind == NetForm_UdpMulti::KIND) {
        if (ReceiverList* l = net_get_receiver_list(0)) net_dispatch_bundle(*l, source, form);
        return true;
    }
    if (kind == NetForm_SharedParam::KIND) {
        shared_flags = uint8_t(static_cast<NetForm_SharedParam&>(form).flag & 7u);
        return true;
    }
    if (kind == NetForm_Variable::KIND) return true;
    if (kind == NetForm_GameServerStatus::KIND) *static_cast<NetForm_GameServerStatus*>(gs_status) = static_cast<NetForm_GameServerStatus&>(form);
    if (kind < 0 || kind >= kNetFormKindCount) return false;
    const Route& r = routes().r[kind];
    if (r.n == 0) return false;
    for (int i = 0; i < r.n; ++i) {
        if (r.to[i] == Sys::players)
            gamenet_imports().hand_player_form(source, form);
        else
            gamenet_imports().hand_form(r.to[i], form);
    }
    return true;
}

#define NT_DEFINE(K, Name, size, rel, shape) \
    bool NetworkTask::on_##Name(NetSource source, NetForm_##Name& form) { return route(source, form); }
NF_KINDS(NT_DEFINE)
#undef NT_DEFINE

// ---- task 33 ----------------------------------------------------------------------------

void network_task_init(void* work) {
    auto* t = new NetworkTask(net_make_default_params());
    *static_cast<NetworkTask**>(work) = t;
    g_task_object = t;
}

void network_task_exit(void* work) {
    NetworkTask** slot = static_cast<NetworkTask**>(work);
    NetworkTask* t = slot ? *slot : g_task_object;
    delete t;
    if (slot) *slot = nullptr;
    g_task_object = nullptr;
}

namespace {
void task_update(void* work) {
    // The network service's name resolver is driven from here, once a frame: the
    // authentication's lookups wait on it before any title-server session exists.
    ntrslv_update(ntrslv_get());
    if (NetworkTask* t = *static_cast<NetworkTask**>(work)) t->update();
}
void task_draw(void* work) {
    if (NetworkTask* t = *static_cast<NetworkTask**>(work)) t->draw_info();
}
}  // namespace

void net_session_task_open() {
    TaskInfo* t = open_task(int(sizeof(NetworkTask*)), kNetTaskId, kNetTaskId, 1);
    if (!t) {
        log_print(3, "gamenet: no free task record for the network session\n");
        return;
    }
    if (t->flags & TASK_INIT_PENDING) {
        t->init = network_task_init;
        t->update = task_update;
        t->exit = network_task_exit;
        t->draw = task_draw;
        task_init_now(t);
    }
}

NetworkTask* net_get_task() {
    TaskInfo* t = find_task(kNetTaskId);
    if (!t || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) || !t->work) return nullptr;
    return *static_cast<NetworkTask**>(task_get_work(t));
}

SenderIF* net_get_sender() {
    NetworkTask* t = net_get_task();
    return t ? t->front_sender() : &net_null_sender();
}
