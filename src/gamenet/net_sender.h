// The sender interface of the network session: what the game asks of whatever
// carries its battle forms (the game-network client, the local loop-back sender).
// The base class is itself the null sender: every query false (room creator true),
// every form dropped.
#pragma once
#include <cstdint>

class AbstractNetForm;

// Recording configuration {kind: 1 capture file, 2 UDP mirror; address; port}.
struct NetRecordingConfig {
    uint32_t kind = 0;
    uint32_t address = 0;
    uint16_t port = 0;
};

// Destination codes of send_to_peer.
enum : int {
    kNetDestRoomAll = -2,    // everyone in the room at once
    kNetDestGameServer = -3,
    kNetDestRoomService = -4,
    kNetDestRoomEach = -5,   // everyone in the room
    kNetDestReply = -6,      // a reply to the requester
};

class SenderIF {
public:
    SenderIF() = default;
    SenderIF(const SenderIF&) = delete;
    SenderIF& operator=(const SenderIF&) = delete;
    virtual ~SenderIF();
    virtual void set_local_address(int32_t ipv4) { (void)ipv4; }
    virtual bool refresh_matching_slots() { return false; }
    virtual bool is_slot_fresh(int slot) { return (void)slot, false; }
    virtual bool start_matching(const char* address, int port, int slot) { return (void)address, (void)port, (void)slot, false; }
    virtual bool retry_matching(int slot) { return (void)slot, false; }
    virtual bool join_distributor() { return false; }
    virtual bool send_matching_request(bool extended) { return (void)extended, false; }
    virtual bool disconnect() { return false; }
    virtual bool is_slot_usable(int slot) { return (void)slot, false; }
    virtual bool is_matching_finished() { return false; }
    virtual bool is_ms_connected() { return false; }
    virtual bool is_gs_connected() { return false; }
    virtual bool is_match_succeeded() { return false; }
    virtual bool is_match_failed() { return false; }
    virtual bool is_gs_lost() { return false; }
    virtual bool is_room_creator() { return true; }
    virtual bool send_to_matching_server(AbstractNetForm& form) { return (void)form, false; }
    virtual bool send_to_distributor(AbstractNetForm& form) { return (void)form, false; }
    virtual bool send_to_peer(int destination, AbstractNetForm& form) { return (void)destination, (void)form, false; }
    virtual void update() {}
    virtual void close_all(int reason) { (void)reason; }
    virtual uint32_t own_spid() { return 0; }
    virtual uint32_t gs_spid() { return 0; }
    virtual uint16_t room_attr() { return 0; }
    virtual uint32_t room_id() { return 0; }  // the distributor's room, 0 outside one
    virtual const NetRecordingConfig* recording_config() { return nullptr; }
};

// The static null sender (never destroyed).
SenderIF& net_null_sender();
