// Start-up: the player module's imports (the tutorial, the hints, customise's parts and
// load-out), the robot controllers' special-movement targets and the player update's robot
// movement.
#include "attract/hint.h"
#include "attract/tutorial.h"
#include "base/imports_rows.h"
#include "base/objhandle.h"
#include "core/objaccess.h"
#include "customize/cstm_entry.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "player/lifecycle.h"
#include "player/player.h"
#include "player/player_imports.h"
#include "player/player_move.h"
#include "player/player_system.h"
#include "player/player_work.h"

namespace {

// The special-movement target behind an object handle: a player's position from the player
// records, any other object's from the object accessors.
bool robot_target_position(int32_t handle, Vec3& out) {
    const ObjHandle h = uint32_t(handle);
    if (obj_handle_kind(h) == OBJ_KIND_PLAYER) return get_player_position(PlayerId(obj_handle_index(h)), out);
    return obj_handle_position(h, &out);
}

static_assert(kTutorialPlantEvent == TUT_EV_PLANT && kTutorialDashEvent == TUT_EV_DASH);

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
    robctrl_set_target_position_source(robot_target_position);
}
