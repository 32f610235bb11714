// Battle set-up receiver.
#include "gamenet/game_setup.h"

#include "base/log.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_cli.h"
#include "core/gameflow.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"

namespace {
template <class F>
F* empty_form() {
    F* f = new F();
    f->pid = -1;
    f->hdr_flag = kNetFlagReliable;
    return f;
}
void to_game_mode(AbstractNetForm& f) {
    gamenet_imports().hand_form(NetGameSystem::game_mode, f);
}
}  // namespace

bool net_source_is_game_server(NetSource source) {
    if (source.code == -3) return true;
    NetworkTask* t = net_get_task();
    return source.peer == 0 && (!t || !t->client || net_get_sender() != static_cast<SenderIF*>(t->client));
}

NetGameSetupImpl::NetGameSetupImpl()
    : ReceiverIF(0),
      status_(empty_form<NetForm_GameServerStatus>()),
      rule_(empty_form<NetForm_GameRule>()),
      situation_(empty_form<NetForm_Situation>()),
      result_(empty_form<NetForm_GameResult>()),
      game_in_(empty_form<NetForm_GameInResponse>()) {}

NetGameSetupImpl::~NetGameSetupImpl() {
    delete status_;
    delete rule_;
    delete situation_;
    delete result_;
    delete game_in_;
}

int NetGameSetupImpl::status_mode() const { return status_->current_mode; }

bool NetGameSetupImpl::received(int kind) const {
    if (kind < 0 || kind >= kNetFormKindCount) {
        log_print(11, "gamenet: set-up bit of kind %d out of range\n", kind);
        return false;
    }
    return (bits_[kind / 32] >> (kind % 32)) & 1u;
}

bool NetGameSetupImpl::take_first(int kind) {
    if (kind < 0 || kind >= kNetFormKindCount) {
        log_print(11, "gamenet: set-up bit of kind %d out of range\n", kind);
        return false;
    }
    const uint32_t bit = 1u << (kind % 32);
    if (bits_[kind / 32] & bit) return false;
    bits_[kind / 32] |= bit;
    return true;
}

bool NetGameSetupImpl::on_GameRule(NetSource source, NetForm_GameRule& f) {
    if (!net_source_is_game_server(source) || !take_first(f.kind())) return false;
    *rule_ = f;
    to_game_mode(f);
    return true;
}

bool NetGameSetupImpl::on_GameInResponse(NetSource source, NetForm_GameInResponse& f) {
    // Assigns this cabinet's player id: only the game server's answer for this cabinet.
    if (!net_source_is_game_server(source)) return false;
    if (f.cli_spid != net_get_sender()->own_spid() || received(f.kind())) return false;
    take_first(f.kind());
    *game_in_ = f;
    to_game_mode(f);
    net_set_player_id(f.pid);
    game_flow().serial = f.serial;
    gamenet_imports().set_status_bit9((f.flag & 1) != 0);
    return true;
}

bool NetGameSetupImpl::on_StageInfoResponse(NetSource source, NetForm_StageInfoResponse& f) {
    return net_source_is_game_server(source) && take_first(f.kind());
}

bool NetGameSetupImpl::on_Situation(NetSource source, NetForm_Situation& f) {
    if (!net_source_is_game_server(source) || !take_first(f.kind())) return false;
    *situation_ = f;
    to_game_mode(f);
    return true;
}

bool NetGameSetupImpl::on_SituationExt(NetSource source, NetForm_SituationExt& f) {
    if (!net_source_is_game_server(source) || !take_first(f.kind())) return false;
    to_game_mode(f);
    return true;
}

bool NetGameSetupImpl::on_GameServerStatus(NetSource source, NetForm_GameServerStatus& f) {
    if (!net_source_is_game_server(source)) return false;
    const int k = f.kind();
    bits_[k / 32] |= 1u << (k % 32);
    *status_ = f;
    return true;
}

void net_reset_game_setup(NetGameSetupImpl*& holder) {
    delete holder;
    holder = new NetGameSetupImpl();
}

void net_free_game_setup(NetGameSetupImpl*& holder) {
    delete holder;
    holder = nullptr;
}
