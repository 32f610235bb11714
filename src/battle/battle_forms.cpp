// Which battle subsystem takes a received battle form: the session hands every form of the
// battle's systems here (GamenetImports' hand_form and hand_player_form).
#include "battle/battle_forms.h"

#include "arms/bullet.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "enemy/ene_forms.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "gamenet/gamenet_imports.h"
#include "hud/hud_request.h"
#include "hud/msg_comm.h"
#include "netform/forms.h"
#include "objective/ctpt.h"
#include "objective/objective.h"
#include "player/player.h"
#include "player/player_system.h"

// Player forms keep the delivering station, so a player's forms are taken only from the
// station that announced it.
void battle_hand_player_form(NetSource source, AbstractNetForm& f) {
    player_system().net_apply_player_form_from(source, &f);
    // Event forms also carry the HUD's event characters and the co-op timer notice.
    hud_on_event_form(f);
}

// Bullet forms go to the bullets, item and machine forms to the field equipment, enemy forms
// to the enemy manager, message forms to the chat, plant, control-point and conquest forms to
// the objectives, set-up forms to the game-mode control; the other game systems' forms have
// no owner yet.
void battle_hand_form(NetGameSystem system, AbstractNetForm& f) {
    if (system == NetGameSystem::bullets) bullet_apply_form(f);
    else if (system == NetGameSystem::items) item_on_form(f);
    else if (system == NetGameSystem::machines) machine_on_form(f);
    else if (system == NetGameSystem::markers) marker_receive(f);
    else if (system == NetGameSystem::happenings) happening_on_form(f);
    else if (system == NetGameSystem::enemies) ene_dispatch_form(f);
    else if (system == NetGameSystem::message_window) comm_receive_message_form(f);
    else if (system == NetGameSystem::plants || system == NetGameSystem::control_points ||
             system == NetGameSystem::conquest_objects || system == NetGameSystem::field_objects) {
        objective_on_form(f);
        // A damaged-core report's alarm goes to the owner team's bots.
        if (const int team = ctpt_take_core_alarm(); team >= 0) bot_team_alert(team);
    }
    else if (system == NetGameSystem::game_mode) {
        // The game-mode control takes the battle's set-up forms (rule, situation, the co-op
        // enemy situation, master, server status, result); the master player is also the
        // player records' (the enemy side runs on the master's cabinet).
        apply_battle_form(f);
        if (f.kind() == NetForm_Master::KIND) set_master_player(game_flow().master_state);
    }
}
