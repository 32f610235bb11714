// Start-up: the customise item table seen by its neighbours (the card's web data, the
// nickname table), customise's own links to the scoring tables, the chip table and the
// robot parts, and the test drive's links.
#include "base/debugflags.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "customize/chip_table.h"
#include "customize/cstm_drive.h"
#include "customize/cstm_links.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "customize/item_work.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_server.h"
#include "netservice/nickname.h"
#include "netservice/nuct_webcard.h"
#include "player/player.h"
#include "stage/scene.h"
#include "ui2d/touch.h"

namespace {

// The web-settable ownership of a card's web data and the avatar presets' part codes, from
// the customise item table.
class CstmWebItems : public WebItemTable {
public:
    uint32_t item_flags(int id) override {
        const CustomItem* it = cstm_get_item(uint32_t(id));
        return it ? it->cond.acquire : 0;
    }
    bool item_is_owned(int id, const uint8_t (&block)[CSTM_OWNED_BYTES]) override {
        return cstm_item_is_owned(uint32_t(id), block);
    }
    void item_set_owned(int id, bool owned, uint8_t (&block)[CSTM_OWNED_BYTES]) override {
        cstm_owned_set(uint32_t(id), owned, block);
    }
    void avatar_parts_from_codes(const uint16_t (&codes)[AVATAR_PARTS], uint16_t (&ids)[AVATAR_PARTS]) override {
        cstm_avatar_parts_from_codes(codes, ids);
    }
};

// The nickname table's "player" is the player's item block (CustomItemWork).
bool nickname_item_owned(const void* player, uint16_t id) {
    return cstm_item_work_is_owned(static_cast<const CustomItemWork*>(player), id);
}
bool nickname_item_changed(const void* player, uint16_t id) {
    return cstm_item_work_owned_change(static_cast<const CustomItemWork*>(player), id) > 0;
}

// The test drive is allowed by debug flag 40 only.
bool drive_enabled() { return debug_flag_test(40); }
bool network_task_open() { return net_get_task() != nullptr; }
void begin_play() { pdata_begin_play(); }
void end_play() { pdata_end_play(); }
void players_reset() { player_records_reset(); }
void store_custom(const CustomData& cd) { pdata_set_custom(cd); }
void button_mode(bool on) { touch_enable_buttons(on); }
void game_in() { send_game_in(-1); }
bool scene_load() { return load_scene_data(0); }
void scene_free() { free_scene_data(); }
void leave_lobby() { net_leave_lobby(0, 0); }

void install_drive() {
    CstmDriveLinks d;
    d.enabled = drive_enabled;
    d.net_task = network_task_open;
    d.push_local_sender = cstm_drive_push_local_sender;
    d.pop_senders = cstm_drive_pop_senders;
    d.setup_create = cstm_drive_setup_create;
    d.setup_free = cstm_drive_setup_free;
    d.setup_complete = cstm_drive_setup_complete;
    d.game_ready = game_server_working;
    d.begin_play = begin_play;
    d.end_play = end_play;
    d.players_reset = players_reset;
    d.store_custom = store_custom;
    d.button_mode = button_mode;
    d.connect = net_connect_distributor;
    d.connected = net_is_gs_connected;
    d.send_form = net_send_my_form;
    d.rule_counts = cstm_drive_rule_counts;
    d.set_stage = game::set_stage_id;
    d.send_game_in = game_in;
    d.scene_load = scene_load;
    d.scene_pending = scn_data_pending;
    d.scene_free = scene_free;
    d.open_battle_tasks = cstm_drive_open_battle_tasks;
    d.leave_lobby = leave_lobby;
    cstm_set_drive_links(d);
}

}  // namespace

void customize_install() {
    static CstmWebItems web_items;
    install_web_item_table(&web_items);
    static const NicknameItemSource nickname_items = {cstm_item_nickname_words, nickname_item_owned,
                                                      nickname_item_changed};
    nickname_set_item_source(&nickname_items);
    CstmLinks l;
    l.counter_info = cstm_counter_info_of_material;
    l.chip_row = chip_table_row;
    l.part_record = cstm_part_record_of_part;
    cstm_set_links(l);
    install_drive();
}
