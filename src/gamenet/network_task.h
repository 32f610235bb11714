// The cabinet's network session: task 33, alive for the whole run. Once a frame it
// polls every sender, steps the battle clock and the ping manager, decides whether
// this cabinet hosts the game server, flushes the two form bundles and watches for
// the local-server fallback. It is also the client receiver that hands received
// battle forms to the game systems. Main thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "gamenet/net_bundle.h"
#include "gamenet/net_clock.h"
#include "netform/receiver.h"

class SenderIF;
namespace ncli {
class NetCli;
}
namespace ntlg {
class CallbackLogger;
}

constexpr int kNetTaskId = 33;

struct NetSessionParams {
    int log_level = 4;
    int server_mode = 0;  // 0 normal, 1 emulation, 2 local
    std::string matching_host;
    int matching_port = 50001;
    uint8_t game_server_id = 0;
    int trace_period = -1;  // seconds; negative: no periodic report
};
NetSessionParams net_make_default_params();

// The battle clock: the game server's clock estimated as the local clock plus an
// offset learned from query/answer pairs; corrections after the first are slewed.
class TimeSync : public ReceiverIF {
public:
    TimeSync();
    void set_sender(SenderIF* s) { sender_ = s; }
    void send_query(uint32_t now_ms);
    void step();
    bool on_ResponseTime(NetSource source, NetForm_ResponseTime& form) override;
    int state() const { return state_; }
    int32_t offset() const { return offset_; }
    int32_t pending_correction() const { return pending_us_; }

private:
    int state_ = 0;  // 0 idle, 1 waiting for the first answer, 2 synchronised
    int32_t offset_ = 0;
    NetTimer answer_timer_;
    SenderIF* sender_;
    int32_t samples_[10] = {};
    int next_ = 0;
    int count_ = 0;
    uint32_t last_step_ = 0;
    int32_t pending_us_ = 0;
    int32_t base_offset_ = 0;
};

// Round trip to the game server and the link watchdog.
class PingMng : public ReceiverIF {
public:
    PingMng();
    void step();
    void send_ping();
    uint32_t average_rtt() const;
    void stop();
    bool on_Ping2(NetSource source, NetForm_Ping2& form) override;
    bool active() const { return active_; }
    bool lost() const { return lost_; }
    size_t sample_count() const { return samples_.size(); }

private:
    bool active_ = false;
    NetTimer send_timer_;
    NetTimer watchdog_;
    std::deque<uint32_t> samples_;
    bool lost_ = false;
};

// Whether and when this cabinet starts the game-server task.
class SvrTaskMng : public ReceiverIF {
public:
    explicit SvrTaskMng(int mode);
    void start();
    int mode = 0;
    int state = 0;  // 0 not started, 1 waiting for the room, 2 done
    uint8_t server_flag = 0;
};

class NetworkTask : public ReceiverIF {
public:
    explicit NetworkTask(const NetSessionParams& params);
    ~NetworkTask() override;
    void update();
    void draw_info();
    void check_fallback();
    // Every 10 s in a room: this cabinet's datagram bytes each way and the round trip to
    // its game server over that span, in the log.
    void traffic_step();

    SenderIF* front_sender() const;
    bool push_local_sender();
    bool pop_senders();

    NetSessionParams params;
    ntlg::CallbackLogger* logger = nullptr;
    std::deque<SenderIF*> senders;
    ncli::NetCli* client = nullptr;
    TimeSync time_sync;
    uint32_t start_time = 0;
    PingMng ping;
    SvrTaskMng svr;
    bool player_id_assigned = false;
    int player_id = -1;
    bool fallback_active = false;
    bool fallback_allowed = false;
    // The abort byte: the room's game server was lost in this room's battle and this cabinet's
    // own took it over. The game flow marks the credit (no bonuses, the room does not go on);
    // cleared when the cabinet leaves the room.
    uint8_t abort_byte = 0;
    MultiFormQueue reliable;
    MultiFormQueue unreliable;
    AbstractNetForm* gs_status = nullptr;  // NetForm_GameServerStatus copy
    uint8_t shared_flags = 0;
    uint32_t shared_flags_sent = 0;
    int32_t local_address = -1;
    int32_t published_address = -1;
    bool offline = false;
    bool network_started = false;
    uint32_t room_noted = 0;  // the room whose server the log last named
    bool room_named = false;  // false outside a room (a local server's room is 0)
    uint64_t traffic_mark_us = 0;  // start of the span traffic_step measures, 0 outside a room
    uint64_t traffic_sent = 0, traffic_received = 0;

    // Every kind goes through route(): the routing table says which game systems take it.
#define NT_HANDLER(K, Name, size, rel, shape) bool on_##Name(NetSource source, NetForm_##Name& form) override;
    NF_KINDS(NT_HANDLER)
#undef NT_HANDLER

private:
    bool route(NetSource source, AbstractNetForm& form);
};

SenderIF* net_create_sender(NetworkTask& task, int server_mode);

// The matching server as "host:port" (gn_matching_server_info's) while it is known.
bool net_matching_address(std::string* out);

// Task 33 callbacks and opening.
// An unpaced run whose course must repeat (a seeded test battle): the network clock keeps
// the frames' time from now on for the whole run, not only while this process hosts the
// game server, so the lobby's and the game setting's waits last as many frames on every
// run. False (nothing changed) in a paced run.
bool net_clock_follow_frames_for_run();
void network_task_init(void* work);
void network_task_exit(void* work);
