// The lobby server's object, for the game-server task and the tests.
#pragma once
#include <cstdint>
#include <vector>

#include "gamenet/net_bundle.h"
#include "gamenet/net_clock.h"
#include "netform/forms.h"
#include "netform/receiver.h"

class SenderIF;

namespace gsm {

constexpr int kLobbySlots = 24;

struct LobbyMember {
    int32_t index = -1;
    uint32_t spid = 0;
    char name[32] = {};
    char clanname[33] = {};
    int8_t rank = 0, scrm_rank = 0, team_scrm_rank = 0, difficulty = 0;
    int32_t level = 0;
    uint32_t clan = 0, place_id = 0, card_id = 0;
    uint16_t avatar[6] = {};
    uint16_t nickname[2] = {};
    uint16_t ribbon_gold = 0;
    NetTimer silence_timer;
    MultiFormQueue bundle;
};

class GsLobbyImpl : public ReceiverIF, public PacketSenderBase {
public:
    explicit GsLobbyImpl(SenderIF* sender);
    ~GsLobbyImpl() override;

    void update();
    // Own notices: -5 at once to everybody, 0..23 into that member's bundle.
    void send_to(int destination, AbstractNetForm& form);

    bool on_QueryTime(NetSource source, NetForm_QueryTime& form) override;
    bool on_GameRule(NetSource source, NetForm_GameRule& form) override;
    bool on_Ping2(NetSource source, NetForm_Ping2& form) override;
    bool on_NotifyLobby(NetSource source, NetForm_NotifyLobby& form) override;
    bool on_EnterLobby(NetSource source, NetForm_EnterLobby& form) override;
    bool on_EnterLobbyExt(NetSource source, NetForm_EnterLobbyExt& form) override;
    bool on_LeaveLobby(NetSource source, NetForm_LeaveLobby& form) override;

    // PacketSenderBase: the member bundles flush through the stamping send (the group and
    // game-server sends stay the base's: the lobby server is the destination itself).
    void send_to_destination(int destination, AbstractNetForm& form) override;

    int find_member(uint32_t spid) const;
    NetForm_EnterLobbyExt entry_form(int slot) const;
    NetForm_LeaveLobby leave_form(int slot) const;
    void free_slot(int slot);

    SenderIF* sender;
    LobbyMember members[kLobbySlots];
    uint32_t flags = 0;  // 0x01 a rule is kept, 0x04 closed
    uint32_t start_ms = 0;
    NetTimer flush_timer;
    NetForm_GameRule rule;

private:
    // The station that sent a form: the transport's peer, or the header's claim for an
    // in-process delivery (peer 0); 0 when the claim names another station.
    static uint32_t station_of(NetSource source, const AbstractNetForm& form);
    void stamp_and_send(int destination, AbstractNetForm& form);
};

// The lobby server task 60 runs in role 1 (null otherwise).
GsLobbyImpl* live_lobby_server();

}  // namespace gsm
