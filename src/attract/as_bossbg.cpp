// The boss-background part.
#include "attract/as_bossbg.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "attract/as_work.h"
#include "attract/autoscene.h"
#include "attract/cutscene_ops.h"
#include "base/heap.h"
#include "core/gameflow.h"
#include "hud/battle_hud.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet_obj.h"

namespace {

// Plays a layout whose play head follows the scene's time, with one voice at the "point" marker.
// Init allocates the block and turns the scene switches on; exec steps the state from setup
// through the marker to the end, draw shows the layout, and exit releases it and turns the
// switches off. The block hangs on the scene's part_block, and the callbacks after init do nothing
// without it.
constexpr uint32_t kLayout = 0x20063;
constexpr int32_t kVoice = 0x44014f3d;

AsBossBgBlock* block(AutoSceneWork* w) { return w ? static_cast<AsBossBgBlock*>(w->part_block) : nullptr; }
// An empty or failed slot counts as done, so a missing layout does not hold back the voice.
bool done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

void switches(bool on) {
    CutsceneSwitches& s = cutscene_switches();
    s.draw_level = on ? 3 : 0;
    autoscene_set_objects_visible(!on);
    s.boss_scene = on;
}

}  // namespace

// Whole frames, clamped to the segment: for a segment of 10 to 100, 0.5 s gives 30 and 2 s gives
// 120, held at 100.
float bossbg_head(float time, float seg_start, float seg_end) {
    const float f = std::floor(time * 60.0f);
    return std::min(seg_end, std::max(seg_start, f));
}

void as_bossbg_init(AutoSceneWork* w) {
    if (!w) return;
    // Allocated before the old block is freed: on failure the old block and the switches stay as
    // they were.
    void* p = mem_calloc_tagged(1, sizeof(AsBossBgBlock), make_tag("ASSB"));
    if (!p) return;
    if (w->part_block) mem_free(w->part_block);
    w->part_block = p;
    new (p) AsBossBgBlock();
    switches(true);
}

void as_bossbg_exec(AutoSceneWork* w) {
    AsBossBgBlock* b = block(w);
    if (!b) return;
    if (b->state == 0) {
        aet_obj_setup_segment(kLayout, 0, &b->slot, w->scene_id == 77 ? "bg2" : "bg", nullptr, "point", 23.0f);
        // Paused because exec sets the head from the scene's time.
        if (b->slot) b->slot->flags |= AET_OBJ_PAUSED;
        b->state = 1;
    } else if (b->state == 1 && (done(&b->slot) || b->slot->head >= b->slot->end)) {
        const int slot = adx_play_voice(kVoice, -1, false);
        if (slot >= 0) {
            adx_set_player_volume(slot, snd_voice_factor());
            ++b->voices;
        }
        // The segment now begins at the marker, so the head cannot fall behind it. This happens
        // whether or not a player was free for the voice.
        aet_obj_set_segment(&b->slot, "point", nullptr);
        b->state = 2;
    }
    // The scene's time drives the play head within the segment.
    AetObj* o = b->slot;
    if (o && !o->failed) {
        o->head = bossbg_head(w->time, o->start, o->end);
        aet_obj_update(o);
    }
}

void as_bossbg_draw(AutoSceneWork* w) {
    AsBossBgBlock* b = block(w);
    if (b && b->slot && !b->slot->failed) aet_obj_draw(b->slot);
}

void as_bossbg_exit(AutoSceneWork* w) {
    AsBossBgBlock* b = block(w);
    if (!b) return;
    aet_obj_release(&b->slot);
    switches(false);
    if (is_coop_battle()) battle_hud_work().flags |= HUD_GAUGE_REQ_A;  // the enemy-battle HUD bit
}

void bossbg_install_parts() {
    autoscene_install_part_group(5, as_bossbg_init, as_bossbg_exec, as_bossbg_draw, as_bossbg_exit);
}
