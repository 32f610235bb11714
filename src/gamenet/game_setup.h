// The client receiver of a battle's set-up forms from the game server: keeps the
// first of each kind since the last reset (the status form every time) with one
// received bit per kind, and passes most of them to game-mode control.
// Main thread only.
#pragma once
#include <cstdint>

#include "netform/receiver.h"

class NetGameSetupImpl : public ReceiverIF {
public:
    NetGameSetupImpl();
    ~NetGameSetupImpl() override;
    bool received(int kind) const;
    // Bit k of the kinds 0..31 (what the battle set-up tests).
    uint32_t received_word0() const { return bits_[0]; }
    const NetForm_GameServerStatus& status() const { return *status_; }
    int status_mode() const;  // current_mode of the stored status form
    const NetForm_GameRule& rule() const { return *rule_; }
    const NetForm_Situation& situation() const { return *situation_; }
    const NetForm_GameInResponse& game_in_response() const { return *game_in_; }

    bool on_GameRule(NetSource source, NetForm_GameRule& form) override;
    bool on_GameInResponse(NetSource source, NetForm_GameInResponse& form) override;
    bool on_StageInfoResponse(NetSource source, NetForm_StageInfoResponse& form) override;
    bool on_Situation(NetSource source, NetForm_Situation& form) override;
    bool on_SituationExt(NetSource source, NetForm_SituationExt& form) override;
    bool on_GameServerStatus(NetSource source, NetForm_GameServerStatus& form) override;

private:
    bool take_first(int kind);  // sets the bit; false when it was set already
    uint32_t bits_[5] = {};     // 134 kinds
    NetForm_GameServerStatus* status_;
    NetForm_GameRule* rule_;
    NetForm_Situation* situation_;
    NetForm_GameResult* result_;
    NetForm_GameInResponse* game_in_;
};

// Whether a received form came from the game server, by the transport's identity
// (never by the form's own server mark or member id): the game server's station,
// or an in-process delivery when the current sender is not the network client.
bool net_source_is_game_server(NetSource source);
