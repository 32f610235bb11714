// Start-up: the player records' services and links (scoring, the robot model's matrices and
// entries, the pilot's and the bots' controls, the weapons' replays, the enemy team), the
// robot controllers' special-movement targets and the player update's robot movement.
#include <cstring>

#include "arms/arms.h"
#include "attract/tutorial.h"
#include "base/log.h"
#include "base/objhandle.h"
#include "bot/bot_core.h"
#include "bot/bot_manager.h"
#include "bot/bot_self_record.h"
#include "bot/bot_work.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/objaccess.h"
#include "customize/cstm_entry.h"
#include "enemy/ene_data.h"
#include "input/input.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "netform/forms.h"
#include "player/lifecycle.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_move.h"
#include "player/player_services.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_events.h"

namespace {

// Event forms about a player run here: the score task counts them (both form versions); the
// tutorial hears of plant captures.
void score_event_from_form(int kind, int factor, int subject, int object, int32_t param) {
    if (kind == NetForm_AriseEvent::KIND) {
        // A plant captured by a player simulated here (the game server's capture events 6
        // and 7): the tutorial's capture goal counts it for its pilot.
        if (factor == 6 || factor == 7) tutorial_note_event(TUT_EV_PLANT, subject);
        // The exclusive conquest is not counted while the tutorial holds it back.
        if (factor != 26 || !tutorial_query(0)) score_count_arise_event(factor, subject, object, param);
    } else if (kind == NetForm_AriseEvent4::KIND) {
        score_count_arise_event4(factor, subject, object, param);
    }
}

void count_team_aether(int p, int devolved) { count_score_team_aether_gain(p, devolved); }

// The robot model's matrices for the player records: 0 and 2 are bone matrices, -1 the base
// matrix the model was placed with.
bool player_robot_matrix(RobModel& model, int which, Mat4& out) {
    if (which == -1) {
        out = model.root_matrix;
        return true;
    }
    return rob_model_copy_bone_matrix(&model, which, &out);
}

// The weapon side of the player code: received shots replayed by the arms task.
void arms_replay_from_player(const PlayerShotRequest& r) { arms_task_apply(r); }

// Each bot's look pitch, kept from frame to frame (its aim stick asks for a pitch rate).
float g_bot_look[kPlayerCount];

// A player's controls: this cabinet's pilot from the cabinet's pads; a bot its two pad states
// (movement stick and buttons, aim stick).
bool player_control_input(int player, PlayerCtrlInput& out) {
    const PlayerWork* w = get_player_work(player);
    if (!w) return false;
    const bool driven = setup_test_battle_kind() >= 0;  // a test battle's pilot: by its bot record
    if ((w->flags & pflag::OWN) && !(w->flags & pflag::BOT) && !driven) {
        player_pilot_input(input_left_pad(), input_right_pad(), out);
        if ((out.trigger & 0x2u) && !player_system().pilot_held()) tutorial_note_event(TUT_EV_DASH, player);  // the dash button
        return true;
    }
    if (!(w->flags & (pflag::BOT | pflag::OWN)) || player < 0 || player >= kPlayerCount) return false;
    for (int k = 0; k < kPlayerCount; ++k) {
        BotWork* b = bot_work_validate(bot_work_at(k));
        if (!b || b->player != player) continue;
        bot_self_from_record(*w, *b, player_bot_look_angle(g_bot_look[player]));
        const PadState* move = bot_pad_state(b, 0);
        const PadState* aim = bot_pad_state(b, 1);
        if (!move || !aim) return false;
        player_bot_input(*move, *aim, g_bot_look[player], out);
        return true;
    }
    return false;
}

// A dispatched bot takes a free bot record at the game rule's bot level; the record goes back
// when the player record is cleared.
void bot_enter(int player, int) {
    if (player >= 0 && player < kPlayerCount) g_bot_look[player] = 0.0f;
    const GameRuleRecord* r = game_flow().rule;
    const int level = r ? int(r->bot_level) : 0;
    if (BotWork* b = bot_work_take_free()) bot_work_assign(player, level > 12 ? 12 : level, b);
    else log_print(3, "bot: no free bot record for player %d\n", player);
}
void bot_release(int player) {
    for (int k = 0; k < kPlayerCount; ++k)
        if (BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == player) bot_work_release(b);
}

// Every enemy player id is on the battle's enemy team (none while no enemy data loaded).
int enemy_team(PlayerId) { return ene_data_loaded() ? ene_get_enemy_team(-1) : -1; }

void install_links() {
    PlayerLinks l{};
    l.score_event = score_event_from_form;
    l.score_record_setup = score_record_setup;
    l.count_score_team_aether = count_team_aether;
    l.robot_matrix = player_robot_matrix;
    l.robot_parts = cstm_player_robot_parts;
    l.robot_loadout = cstm_player_robot_loadout;
    // The pilot's entry tells the game server (and so every cabinet) the robot the player
    // data holds.
    l.pilot_profile = player_pilot_profile;
    l.control_input = player_control_input;
    l.bot_enter = bot_enter;
    l.bot_release = bot_release;
    l.replay_shot = arms_replay_from_player;
    l.enemy_team = enemy_team;
    player_set_links(l);
}

// The special-movement target behind an object handle: a player's position from the player
// records, any other object's from the object accessors.
bool robot_target_position(int32_t handle, Vec3& out) {
    const ObjHandle h = uint32_t(handle);
    if (obj_handle_kind(h) == OBJ_KIND_PLAYER) return get_player_position(PlayerId(obj_handle_index(h)), out);
    return obj_handle_position(h, &out);
}

}  // namespace

void player_install() {
    install_player_services(&player_services_real());
    install_links();
    robctrl_set_target_position_source(robot_target_position);
    player_movement_install(robctrl_player_movement());  // the player update runs the robot controllers
}
