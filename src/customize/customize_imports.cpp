// Customise's imports with their real answers.
#include "customize/customize_imports.h"

#include "base/bytes.h"
#include "base/imports_rows.h"
#include "base/util.h"
#include "card/card_services.h"
#include "card/pdata.h"

#include "customize/cstm_drive.h"
#include "customize/cstm_records.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_server.h"
#include "player/player.h"
#include "stage/scene.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"

namespace {

// The purchase slot of the controller task: card id, item, the material and its count, the
// card's load time (the two identity words).
bool request_purchase(const CstmPurchaseRequest& r) {
    NuctPurchase p{};
    p.card_id = r.player1;
    p.item_id = r.item;
    p.material_id = r.counter == 255 ? int8_t(-1) : int8_t(r.counter);
    p.material_count = r.units;
    p.card_load_time = int64_t(uint64_t(r.player2) | (uint64_t(r.player3) << 32));
    return nuct_purchase_start(p);
}

// The session's trade list, copied at each ask (customise builds its exchange list once a
// visit); the session keeps at most 64.
int session_trades(const CstmTradeEntry** out) {
    static CstmTradeEntry list[64];
    static NuplTrade got[64];
    const int n = nupl_get_trades(got, 64);
    for (int i = 0; i < n; ++i) list[i] = CstmTradeEntry{got[i].kind, got[i].id, got[i].days};
    if (out) *out = list;
    return n;
}

// The web service's material transfer request: the player data's, from the card information.
bool player_transfer(CstmTransferRequest* out) {
    PdataTransfer t;
    if (!pdata_get_transfer(&t)) return false;
    if (out) {
        out->seq = t.seq & 1;
        for (int i = 0; i < 4; ++i) {
            out->index[i] = t.index[i];
            out->amount[i] = t.amount[i];
        }
    }
    return true;
}

// The title-server session's 288-byte block: its ranking block (four classes of twelve
// entries of three item ids, 16-bit each), which the robot list's trend icons read; none
// without a session.
bool session_block(uint8_t* out) {
    int16_t ranking[144];
    if (!nupl_get_ranking_block(ranking)) return false;
    for (int i = 0; i < 144; ++i) bytes::put_u16le(out + 2 * i, uint16_t(ranking[i]));
    return true;
}
// The net sets the player registered on the web service: the player data's.
bool net_sets(uint8_t (*out)[84]) { return pdata_get_net_sets(out); }

void game_in() { send_game_in(-1); }
void leave_lobby() { net_leave_lobby(0, 0); }
bool scene_load() { return load_scene_data(0); }
void scene_free() { free_scene_data(); }

}  // namespace

const CstmImports& cstm_imports_defaults() {
    static const CstmImports t = {
        nupl_get_link_level, session_trades,   request_purchase, nuct_purchase_busy,
        nuct_purchase_done,  player_transfer,  session_block,    net_sets,
        cstm_drive_net_task, cstm_drive_push_local_sender, cstm_drive_pop_senders, net_connect_distributor,
        net_is_gs_connected, game_server_working, cstm_drive_setup_complete, net_send_my_form, game_in, leave_lobby, scene_load,
        scn_data_pending, scene_free, cstm_drive_open_battle_tasks, time_get_usec,
    };
    return t;
}

CstmImports& cstm_imports() {
    static CstmImports t = cstm_imports_defaults();
    return t;
}

void cstm_imports_check(ImportsRows& r) {
    r.table_of_defaults("customize", cstm_imports(), cstm_imports_defaults());
}
