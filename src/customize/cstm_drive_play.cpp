// The customise test drive's battle as the game plays one: an offline battle through the
// local sender and the in-process game server (the imports' drive rows default to these).
#include "arms/arms.h"
#include "arms/bullet.h"
#include "bot/bot_manager.h"
#include "core/gamerule.h"
#include "customize/cstm_drive.h"
#include "effect/effect_manager.h"
#include "field/item.h"
#include "gamenet/game_setup.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "hud/battle_hud.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "cmac/cmac.h"
#include "effect/shockwave.h"
#include "score/score.h"
#include "stgobj/stgobj.h"

bool cstm_drive_net_task() { return net_get_task() != nullptr; }

// False stands both for no network task and for a sender that could not be put on.
// CustomizeModeTest::begin tells the two apart by asking drive_net_task first.
bool cstm_drive_push_local_sender() {
    NetworkTask* t = net_get_task();
    return t && t->push_local_sender();
}

bool cstm_drive_pop_senders() {
    NetworkTask* t = net_get_task();
    return t && t->pop_senders();
}

// The holder starts null and is handed back as an opaque pointer; whoever asked for it returns it
// through cstm_drive_setup_free, as begin and end do.
void* cstm_drive_setup_create() {
    NetGameSetupImpl* holder = nullptr;
    net_reset_game_setup(holder);
    return holder;
}

void cstm_drive_setup_free(void* setup) {
    NetGameSetupImpl* holder = static_cast<NetGameSetupImpl*>(setup);
    net_free_game_setup(holder);
}

bool cstm_drive_setup_complete(const void* setup) {
    // Bits 15, 12 and 26, one per form kind, must be set together. A word of 0x9000 holds two of
    // them and still counts as incomplete.
    constexpr uint32_t kNeeded = 0x8000u | 0x1000u | 0x4000000u;
    const auto* g = static_cast<const NetGameSetupImpl*>(setup);
    return g && (g->received_word0() & kNeeded) == kNeeded;
}

void cstm_drive_rule_counts(int* players, int* clients) {
    GameRuleRecord rec;
    make_game_rule(-1, &rec, nullptr);
    *players = rec.max_player;
    *clients = rec.max_client;
}

// These tasks open as children of the running task, so note_children has to run first:
// close_opened_children closes what is missing from its list.
void cstm_drive_open_battle_tasks() {
    oso_task_create(2);
    effect_manager_open();
    battle_hud_open();
    arms_task_open();
    player_task_create();
    camera_task_create();
    score_task_create();
    stgobj_floor_task_create();
    plant_task_open();
    stgobj_task_create();
    bullet_task_open();
    item_task_open();
    stage_info_task_open();
    ctpt_task_open();
    shockwave_task_open();
    bot_task_open();
}
