// The stage-object task (id 12) and the moving-floor task (id 11).
#include "stgobj/stgobj.h"

#include <new>

#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/gameflow.h"
#include "gamenet/net_session.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "player/player.h"
#include "stage/scnobj_stage.h"
#include "render/scene_light.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stage/scene.h"
#include "stage/scene_stage.h"
#include "stage/scnev.h"
#include "stgobj/stgobj_internal.h"

namespace {

StgObjWork* g_work = nullptr;

void noop(void*) {}

// The stage's two field slots (row words 2 and 3), checked.
void stage_slots(int stage, int out[2]) {
    const ScnRow& row = scn_row(stage);
    for (int i = 0; i < 2; ++i) out[i] = (row.fld_slot[i] > 0 && row.fld_slot[i] < FLDCOL_SLOTS) ? row.fld_slot[i] : 0;
}

}  // namespace

// The work while task 12 lives between its init and its exit (the block outside that span
// holds no constructed work, so the task's block alone is not enough).
StgObjWork* stgobj_work() { return g_work; }

TaskInfo* stgobj_task_create() {
    TaskInfo* t = open_task_with(int(sizeof(StgObjWork)), STGOBJ_TID, STGOBJ_TID, 6,
                                 {stgobj_init, stgobj_update, stgobj_exit, stgobj_draw});
    if (!t) return nullptr;
    t->always = noop;
    t->flags |= TASK_HOLDABLE;
    task_init_now(t);
    return t;
}

TaskInfo* stgobj_floor_task_create() {
    TaskInfo* t = open_task_with(0, STGOBJ_FLOOR_TID, STGOBJ_FLOOR_TID, 6, {noop, stgobj_floor_step, noop, noop});
    if (!t) return nullptr;
    t->always = noop;
    t->flags |= TASK_HOLDABLE;
    task_init_now(t);
    return t;
}

bool stgobj_master_announce(uint16_t may, uint16_t done) {
    if (!player_master_here()) return false;
    uint16_t& word = game_flow().master_flags;  // the flag word of the last master form
    if (!(word & may) || (word & done)) return false;
    word = uint16_t(word | done);
    // The NetForm_Master with the new word, under this cabinet's own player id.
    NetForm_Master f;
    f.master = int8_t(get_master_player());
    f.flag = word;
    net_queue_my_form(f);
    return true;
}

void stgobj_init(void* work) {
    if (!work) return;
    g_work = new (work) StgObjWork();
    // The stage's own sounds (doors, floors, scene events, field effects) are on for as long
    // as the set lives; cut-scenes and the mute setting silence them on top.
    g_work->flags |= 4u;
    scn_object_sounds_set(true);
    int stage = scn_current_stage();
    if (stage < 0 || stage >= SCN_STAGES) stage = 0;
    g_work->stage_id = stage;
    load_scene_data(1);
    fldcol_world_box_reset();
    int slots[2];
    stage_slots(stage, slots);
    for (int slot : slots) {
        if (!slot || fldcol_slot_references(slot) <= 0) continue;
        for (int part = 0; part < fldcol_slot_part_count(slot); ++part) {
            ColBody* b = nullptr;
            if (!colbody_create(&b, 0, 0, 0, 0, 0) ||
                !colbody_add_mesh(nullptr, &b, {0, slot, uint32_t(part), 0, false})) {
                colbody_destroy(&b);
                continue;
            }
            const Vec3 origin{0, 0, 0};
            colbody_set_transform(&origin, &b, &origin, nullptr);
            colbody_set_owner(&b, 0x70000000u);
            g_work->field_bodies.push_back(b);
        }
    }
    if (ColWorld* w = colworld())
        for (ColBody* b = w->head; b; b = b->next) colbody_update_shapes(b, true);
    scnev_init_all();
    scnstg_setup_objects();
    stgobj_set_build(*g_work);
    stgobj_lines_build(*g_work);
    stgobj_vehicles_build(*g_work);
    stgobj_launchers_build(*g_work);
    stgobj_props_build(*g_work);
    stgobj_ports_build(*g_work);
    oso_create_stage_objects();
    // A stage starts from the default scene light unless a change is still pending.
    if (scene_light_active() && scene_light_pending() < 1) scene_light_reset();
}

void stgobj_update(void* work) {
    StgObjWork* w = static_cast<StgObjWork*>(work);
    if (!w) return;
    scnstg_update();
    stgobj_set_update(*w);
    stgobj_lines_update(*w);
    stgobj_vehicles_update(*w);
    stgobj_launchers_update(*w);
    stgobj_props_update(*w);
    stgobj_ports_update(*w);
    scnev_update_all();
}

void stgobj_draw(void* work) {
    if (!work) return;
    scnstg_draw();
    stgobj_lines_draw(*static_cast<StgObjWork*>(work));
    scnev_draw_all();
}

void stgobj_exit(void* work) {
    StgObjWork* w = static_cast<StgObjWork*>(work);
    if (!w) return;
    for (ColBody*& b : w->field_bodies) colbody_destroy(&b);
    w->field_bodies.clear();
    stgobj_lines_free(*w);
    stgobj_vehicles_free(*w);
    stgobj_launchers_free(*w);
    stgobj_set_free(*w);
    stgobj_props_free(*w);
    stgobj_ports_free(*w);
    oso_destroy_stage_objects();
    scnev_exit_all();
    // The slots' bodies go here; the slots themselves are released once, by the scene
    // data's release below (releasing them here too would drop a reference the scene data
    // still holds).
    int slots[2];
    stage_slots(w->stage_id, slots);
    for (int slot : slots)
        if (slot) fldcol_slot_destroy_bodies(slot);
    free_scene_data();
    w->~StgObjWork();
    if (g_work == w) {
        g_work = nullptr;
        scn_object_sounds_set(false);
    }
}
