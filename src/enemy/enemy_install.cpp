// Start-up: the enemy imports (the cut-scene player, the session's forms and clock, the boss
// motions) and the boss effect's scene.
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "base/mat.h"
#include "core/exposure.h"
#include "effect/efc_boss.h"
#include "enemy/enemy_imports.h"
#include "enemy/lifecycle.h"
#include "render/camera/cmac.h"
#include "stage/scnev.h"

namespace {

void boss_scene_snow(bool on) { scnev_snow_enable(on); }

bool boss_scene_shake_running(int* counter) {
    const CmacWork* w = cmac_work();
    if (!w || !(w->camera_flags & 0x10u)) return false;
    if (counter) *counter = w->shake.elapsed;
    return true;
}

void boss_scene_shake(const Vec3& offset, int frames) {
    const CmacWork* w = cmac_work();
    if (!w) return;
    // Above a running shake's priority: the boss only shakes when its own rule allows it.
    const int priority = (w->camera_flags & 0x10u) ? w->shake.priority + 1 : 0;
    const float v[3] = {offset.x, offset.y, offset.z};
    camera_shake_request(3, priority, v, frames);
}

uint32_t boss_scene_glare_add(const Vec3& pos, float life, float radius) {
    const float p[3] = {pos.x, pos.y, pos.z};
    return light_slot_spawn(gain_state().flashes, int(life), p, radius);
}

void boss_scene_glare_move(uint32_t id, const Vec3& pos) {
    const float p[3] = {pos.x, pos.y, pos.z};
    light_slot_move(id, p, gain_state().flashes);
}

void boss_scene_glare_hidden(uint32_t id, bool hidden) {
    light_slot_set_active(id, hidden ? 0 : 1, gain_state().flashes);
}

void boss_scene_glare_remove(uint32_t* id) { light_slot_release(id, gain_state().flashes); }

void rows(ImportsRows& r) {
    EnemyImports& t = r.table("enemy", enemy_imports());
    const EnemyImports& real = enemy_imports_defaults();
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("field_objects_visible", t.field_objects_visible, autoscene_objects_visible);
    r.row("send_now", t.send_now, real.send_now);
    r.row("queue", t.queue, real.queue);
    r.row("queue_as", t.queue_as, real.queue_as);
    r.row("net_task_exists", t.net_task_exists, real.net_task_exists);
    r.row("battle_clock_ms", t.battle_clock_ms, real.battle_clock_ms);
    r.row("own_spid", t.own_spid, real.own_spid);
    r.row("make_boss_motion", t.make_boss_motion, real.make_boss_motion);
}

}  // namespace

void enemy_imports_check(ImportsRows& r) { rows(r); }

void enemy_install() {
    {
        ImportsRows r(ImportsRows::kInstall);
        rows(r);
    }
    // The boss effect's scene: the snow switch, the glare points (flash slots of the
    // exposure gain) and the camera shakes (the camera task's, offsets in the camera's own
    // frame; the running shake's elapsed ticks are its counter); environment presets, the
    // scene light override, dimming and the shadow light have no provider yet.
    EfcBossScene bs;
    bs.snow = boss_scene_snow;
    bs.shake_running = boss_scene_shake_running;
    bs.shake = boss_scene_shake;
    bs.glare_add = boss_scene_glare_add;
    bs.glare_move = boss_scene_glare_move;
    bs.glare_hidden = boss_scene_glare_hidden;
    bs.glare_remove = boss_scene_glare_remove;
    efc_boss_set_scene(bs);
}
