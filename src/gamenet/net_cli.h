// The cabinet's client of the game-network library: matching on a matching server,
// joining a distributor and its room, and exchanging battle forms with the room and
// its game server, through the wrapper. Keeps the connection state as flag bits and
// probes two matching slots. Main thread only; the wrapper calls back from update().
#pragma once
#include <string>
#include <cstdint>

#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/quarlet_wrapper.h"
#include "netform/receiver.h"

class NetForm_MatchReqExt4;

namespace ncli {

enum StateBit : uint32_t {
    CONNECTING_MS = 0x1,
    CONNECTING_DIST = 0x2,
    CONNECTED_MS = 0x4,
    CONNECTED_DIST = 0x8,
    CONNECTED_GS = 0x10,
    DISCONNECTING_MS = 0x20,
    DISCONNECTING_DIST = 0x40,
    MATCH_SUCCEEDED = 0x80,
    MATCH_FAILED = 0x100,
    ROOM_CREATOR = 0x200,
    LOST_CONNECTION_GS = 0x400,
    ERROR = 0x800,
};
// "CONNECTING_MS" .. "ERROR", by bit number; null outside 0..11.
const char* state_bit_name(int bit);

struct MatchingSlot {
    int index = -1;
    bool usable = false;
    bool address_known = false;
    bool fresh = false;
    char address[23] = {0};
    int ping_port = 50101;
    int matching_port = 50001;
    NetTimer address_timer;
};

// The extended matching request as this cabinet sends it: the current rule's conditions,
// the pilot's name and clan, the data and program versions.
void matching_request_fill(NetForm_MatchReqExt4& f);

class NetCli : public quw::CallbackIF, public SenderIF, public ReceiverIF {
public:
    NetCli(int mode, int trace_period, uint8_t game_server_id);
    ~NetCli() override;

    // SenderIF
    void set_local_address(int32_t ipv4) override;
    bool refresh_matching_slots() override;
    bool is_slot_fresh(int slot) override;
    bool start_matching(const char* address, int port, int slot) override;
    bool retry_matching(int slot) override;
    bool join_distributor() override;
    bool send_matching_request(bool extended) override;
    bool disconnect() override;
    bool is_slot_usable(int slot) override;
    bool is_matching_finished() override;
    bool is_ms_connected() override { return state_ & CONNECTED_MS; }
    bool is_gs_connected() override { return state_ & CONNECTED_GS; }
    bool is_match_succeeded() override { return state_ & MATCH_SUCCEEDED; }
    bool is_match_failed() override { return state_ & MATCH_FAILED; }
    bool is_gs_lost() override { return state_ & LOST_CONNECTION_GS; }
    bool is_room_creator() override { return state_ & ROOM_CREATOR; }
    bool send_to_matching_server(AbstractNetForm& form) override;
    bool send_to_distributor(AbstractNetForm& form) override;
    bool send_to_peer(int destination, AbstractNetForm& form) override;
    void update() override;
    void close_all(int reason) override;
    uint32_t own_spid() override { return wrapper_.own_user_id(); }
    uint32_t gs_spid() override { return gs_spid_; }
    uint16_t room_attr() override { return room_attr_; }
    uint32_t room_id() override { return wrapper_.room_id(); }

    // quw::CallbackIF
    void on_matching_connected() override;
    void on_matching_result(const uint8_t* bytes, int length) override;
    void on_matching_left() override;
    void on_matching_lost(const uint8_t* reason) override;
    void on_distributor_joined() override;
    void on_room_joined(const uint8_t* reply) override;
    void on_distributor_left() override;
    void on_app_data(const uint8_t* data) override;
    void on_game_server_lost(const uint8_t* reason) override;
    void on_game_data(uint32_t sender, const uint8_t* data, int length) override;
    void on_ping_result(int slot, int state) override;

    // ReceiverIF
    bool on_GsLaunch(NetSource source, NetForm_GsLaunch& form) override;

    uint32_t state() const { return state_; }
    int mode() const { return mode_; }
    const MatchingSlot& slot(int i) const { return slots_[i < 0 ? 0 : (i > 1 ? 1 : i)]; }
    quw::QuarletWrapper& wrapper() { return wrapper_; }

private:
    template <class F>
    bool guarded(const char* where, F&& body);
    void apply_match_result(const uint8_t* bytes, int length);
    void reset_matching_record();
    void slot_step();

    quw::QuarletWrapper wrapper_;
    NetTimer slot_timer_;
    MatchingSlot slots_[2];
    uint32_t state_ = 0;
    // Matching record.
    int slot_in_use_ = -1;
    char ms_address_[64] = {0};
    uint16_t ms_port_ = 0;
    uint16_t lobby_attr_ = 0;
    uint16_t room_attr_ = 0;
    int mode_ = 0;
    uint8_t game_server_id_ = 0;
    uint32_t gs_version_ = 0x0E00E00E;
    bool local_address_set_ = false;
    uint32_t gs_spid_ = 0;  // game server member id (the wrapper's, or from NetForm_GsLaunch)
    NetTimer ms_leave_timer_;
    NetTimer dist_leave_timer_;
    std::string last_fault_;  // the last fault logged: one that repeats every frame is logged once
    void log_fault(const char* what);
};

// The factory of the session task (throws what the wrapper's start-up throws).
NetCli* net_cli_create(int mode, int trace_period, uint8_t game_server_id);

}  // namespace ncli
