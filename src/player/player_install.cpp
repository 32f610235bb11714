// Start-up: the player records' services and links (scoring, the robot model's matrices and
// entries, the pilot's and the bots' controls, the weapons' replays, the enemy team), the
// robot controllers' special-movement targets and the player update's robot movement.
#include <cstring>

#include "arms/arms.h"
#include "attract/hint.h"
#include "attract/tutorial.h"
#include "base/imports_rows.h"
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
#include "input/input.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "netform/forms.h"
#include "player/lifecycle.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_imports.h"
#include "player/player_move.h"
#include "player/player_services.h"
#include "player/player_system.h"
#include "player/player_work.h"

namespace {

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

void install_links() {
    PlayerLinks l{};
    l.control_input = player_control_input;
    l.bot_enter = bot_enter;
    l.bot_release = bot_release;
    l.replay_shot = arms_replay_from_player;
    player_set_links(l);
}

// The special-movement target behind an object handle: a player's position from the player
// records, any other object's from the object accessors.
bool robot_target_position(int32_t handle, Vec3& out) {
    const ObjHandle h = uint32_t(handle);
    if (obj_handle_kind(h) == OBJ_KIND_PLAYER) return get_player_position(PlayerId(obj_handle_index(h)), out);
    return obj_handle_position(h, &out);
}

static_assert(kTutorialPlantEvent == TUT_EV_PLANT);

void rows(ImportsRows& r) {
    PlayerImports& t = r.table("player", player_imports());
    r.row("tutorial_note_event", t.tutorial_note_event, tutorial_note_event);
    r.row("tutorial_query", t.tutorial_query, tutorial_query);
    r.row("hint_weapon_used", t.hint_weapon_used, hint_weapon_used);
    r.row("robot_parts", t.robot_parts, cstm_player_robot_parts);
    r.row("robot_loadout", t.robot_loadout, cstm_player_robot_loadout);
}

}  // namespace

void player_imports_check(ImportsRows& r) { rows(r); }

void player_install() {
    {
        ImportsRows r(ImportsRows::kInstall);
        rows(r);
    }
    install_player_services(&player_services_real());
    install_links();
    robctrl_set_target_position_source(robot_target_position);
    player_movement_install(robctrl_player_movement());  // the player update runs the robot controllers
}
