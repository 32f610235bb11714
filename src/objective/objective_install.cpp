// Start-up: the objectives' imports from the cut-scene player; their links to the stage objects
// and the main boss's model.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "enemy/boss/ene_boss.h"
#include "gamenet/net_session.h"
#include "model/scnobj.h"
#include "objective/objective_imports.h"
#include "objective/objective_links.h"
#include "objective/vehicle.h"
#include "stage/stgobj.h"

namespace {

int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }

void rows(ImportsRows& r) {
    ObjectiveImports& t = r.table("objective", objective_imports());
    r.row("objects_visible", t.objects_visible, autoscene_objects_visible);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("clock_ms", t.clock_ms, battle_clock_ms);
    r.row("queue_form", t.queue_form, net_queue_form);
}

// A vehicle body's team variant shows the objectives' team colour set.
void vehicle_team_material(uint32_t body, int variant, float scale) { oso_set_material_scale(body, variant, scale); }

bool objective_link_object_matrix(int32_t object, Mat4& out) {
    const int32_t owner = stgobj_owner_by_link(object);
    return owner != -1 && stgobj_get_object_matrix(owner, &out) != 0;
}

// The co-op enemies' core stands at the main boss's model.
bool objective_link_main_boss_position(Vec3& out) {
    const BossRecord* b = ene_boss();
    if (!b || !b->model || !oso_get_instance(b->model)) return false;
    oso_get_node_world(0, b->model, &out, nullptr, nullptr);
    return true;
}

void install_objective_links() {
    vehicle_set_material_hook(vehicle_team_material);
    ObjectiveLinks o;
    o.object_matrix = objective_link_object_matrix;
    o.main_boss_position = objective_link_main_boss_position;
    objective_set_links(o);
}

}  // namespace

void objective_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    install_objective_links();
}

void objective_imports_check(ImportsRows& r) { rows(r); }
