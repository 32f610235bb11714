// Start-up: the real functions of the stage layer's imports (stage_imports.h), among them
// the scene data's system mode and the battle HUD's clock.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/imports_rows.h"
#include "base/task.h"
#include "modes/sysmode.h"
#include "effect/efc_core.h"
#include "effect/efc_links.h"
#include "effect/effect.h"
#include "effect/effect_manager.h"
#include "enemy/ene_data.h"
#include "field/marker.h"
#include "hud/battle_hud.h"
#include "field/machine.h"
#include "objective/ctpt.h"
#include "objective/ctpt_model.h"
#include "objective/ctpt_query.h"
#include "objective/vehicle.h"
#include "objective/vehicle_table.h"
#include "player/player.h"
#include "player/player_queries.h"
#include "player/player_work.h"
#include "stage/scene.h"
#include "stage/scnenv_data.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj.h"
#include "stgobj/stgobj_world.h"

namespace {

// The battle HUD's clock once the battle's start is known; the limit follows the end time
// (a control-point battle's extension moves it).
bool battle_scene_clock(uint32_t* now, uint32_t* start, int32_t* limit) {
    if (!find_task(kBattleHudTaskId)) return false;
    const BattleHudWork& w = battle_hud_work();
    if (w.phase == PHASE_PREPARING) return false;
    *now = w.now_ms;
    *start = w.start_ms;
    *limit = w.rule.time >= 0 ? int32_t((w.end_ms - w.start_ms) / 1000u) : 0;
    return true;
}




// What no subsystem serves yet, in its neutral answer (neutral rows, docs/decisions/app.md):
// the markers' refresh (each marker probes the ground it stands on whenever it is asked, so
// there is nothing to re-read), the objects' quiet (waits for a mute of the sound
// settings), the bots told of an aimed player, and the turret hold (free).
void stage_objects_refresh_markers() {}
bool stage_objects_muted() { return false; }
void stage_objects_notice_aimed(int) {}
bool stage_objects_turrets_held() { return false; }

// The scene-object ids of an objective kind, which is a vehicle spawn's type: the type's
// models (body, sub-model, third, extra; kinds outside 0..10 read type 0), the vehicle
// table read first when no vehicle task has read it yet.
int objective_object_ids(int kind, uint32_t out[8]) {
    vehicle_table_load();
    const VehicleType& t = vehicle_type(kind);
    int n = 0;
    for (const int32_t id : {t.body_model, t.sub_model, t.third_model, t.extra_model})
        if (id != 0 && id != -1) out[n++] = uint32_t(id);
    return n;
}

void rows(ImportsRows& r) {
    StageImports& t = r.table("stage", stage_imports());
    r.row("enemy_group", t.enemy_group, ene_get_stage_mode);
    r.row("enemy_variant", t.enemy_variant, ene_is_variant_rule);
    r.row("effects_running", t.effects_running, efc_available);
    r.row("scene_effect_spawn", t.scene_effect_spawn, efc_link_scene_effect_spawn);
    r.row("scene_effect_stop", t.scene_effect_stop, efc_link_scene_effect_stop);
    r.row("scene_effect_move", t.scene_effect_move, efc_link_scene_effect_move);
    r.row("scene_effect_rate", t.scene_effect_rate, efc_link_scene_effect_rate);
    r.row("scene_effect_plane", t.scene_effect_plane, efc_link_scene_effect_plane);
    r.row("camera_eye", t.camera_eye, efc_link_scene_camera_eye);
    r.row("camera_to_world", t.camera_to_world, efc_link_scene_camera_to_world);
    r.row("sphere_visible", t.sphere_visible, efc_link_scene_sphere_visible);
    r.row("node_locator", t.node_locator, efc_link_scene_node_locator);
    r.row("player_entered_at", t.player_entered_at, player_entered_targetable_at);
    r.row("object_model", t.object_model, stgobj_set_model);
    r.row("prop_model", t.prop_model, stgobj_prop_model);
    r.row("objective_object_ids", t.objective_object_ids, objective_object_ids);
    r.row("decoration_ground", t.decoration_ground, stgobj_decoration_ground);
    r.row("core_open", t.core_open, ctpt_core_open);
    r.row("team_colour", t.team_colour, core_get_team_tint);
    r.neutral_row("refresh_markers", t.refresh_markers, stage_objects_refresh_markers);
    r.neutral_row("muted", t.muted, stage_objects_muted);
    r.neutral_row("bot_notice_aimed", t.bot_notice_aimed, stage_objects_notice_aimed);
    r.neutral_row("turrets_held", t.turrets_held, stage_objects_turrets_held);
    r.row("scene_clock", t.scene_clock, battle_scene_clock);
}

}  // namespace

void stage_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void stage_imports_check(ImportsRows& r) { rows(r); }
