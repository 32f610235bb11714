// The loop-back sender: the game server runs inside this cabinet without any network.
// Forms sent are kept and, at the next update, dispatched to this process's
// receivers: server-marked forms to the client side, the rest to the game server.
// Always a connected room creator once joined. Main thread only.
#pragma once
#include <vector>

#include "gamenet/net_sender.h"
#include "netform/form.h"

class LocalSender : public SenderIF {
public:
    static constexpr uint32_t kSpid = 0x1234ABCD;
    ~LocalSender() override;
    bool start_matching(const char*, int, int) override { return true; }
    bool retry_matching(int) override { return true; }
    bool join_distributor() override;
    bool send_matching_request(bool) override { return false; }
    bool disconnect() override;
    bool is_slot_usable(int) override { return true; }
    bool is_matching_finished() override { return true; }
    bool is_ms_connected() override { return true; }
    bool is_gs_connected() override { return joined_; }
    bool is_match_succeeded() override { return true; }
    bool is_match_failed() override { return false; }
    bool is_gs_lost() override { return false; }
    bool is_room_creator() override { return true; }
    bool send_to_peer(int destination, AbstractNetForm& form) override;
    void update() override;
    void close_all(int reason) override;
    uint32_t own_spid() override { return joined_ ? kSpid : 0; }
    uint32_t gs_spid() override { return own_spid(); }
    size_t queued(int queue) const { return queue >= 0 && queue < 3 ? queues_[queue].size() : 0; }

private:
    bool joined_ = false;
    NetFormList queues_[3];
};
