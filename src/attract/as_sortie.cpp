// The sortie part.
#include "attract/as_sortie.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "attract/as_caption.h"
#include "attract/as_work.h"
#include "attract/autoscene.h"
#include "attract/cutscene_ops.h"
#include "base/heap.h"
#include "base/mtxstack.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/efc_scene.h"
#include "model/avatar.h"
#include "player/player.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "stage/scnev.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"

namespace {

// Plays the sortie part of a cut-scene through the init, exec, draw and exit routines that
// sortie_install_parts hands to the scene engine. Init puts an AsSortieBlock into part_block and
// flips switches that belong to other systems. Exec then runs once per engine step and moves the
// caption, voice lines, environment keys and effect along, by scene time or by frames crossed.
// Exit must follow init, because it puts back what init and exec changed. The block's text buffer
// links the voice lines to the caption: play_line fills it and the caption's text callback draws
// it.
constexpr uint32_t kLayout = 0x20034;

#define SIX(a) {a, a, a, a, a, a}
#define DAY {55, 60, 59, 67, 116, 121}
// A row whose first id is 126 is filler that as_sortie_exec skips, so a table with fewer changes
// still has five rows.
const SortieEnvRow kEnvDefault[5] = {{DAY, 1}, {SIX(53), 71}, {DAY, 111}, {SIX(126), 1000}, {SIX(126), 1000}};
const SortieEnvRow kEnv25[5] = {{{56, 61, 64, 68, 117, 122}, 1},
                                {{57, 62, 65, 69, 118, 123}, 101},
                                {{86, 87, 88, 89, 119, 124}, 241},
                                {{58, 63, 66, 70, 120, 125}, 321},
                                {SIX(126), 1000}};
const SortieEnvRow kEnv56[5] = {{DAY, 1}, {SIX(52), 101}, {SIX(54), 161}, {DAY, 231}, {SIX(126), 1000}};
// The last row holds zeros, not 126, so it is applied: at frame 381 it overwrites all six keys
// with 0.
const SortieEnvRow kEnv78[5] = {{DAY, 1}, {SIX(52), 96}, {SIX(54), 141}, {DAY, 191}, {SIX(0), 381}};
const SortieEnvRow kEnv118[5] = {{DAY, 1}, {SIX(0), 381}, {SIX(126), 1000}, {SIX(126), 1000}, {SIX(126), 1000}};
#undef SIX
#undef DAY

struct SortieEffect {
    // A start or end of 0 means that event never fires; an effect without an end is left for
    // as_sortie_exit to kill.
    int32_t start, end, id;
    float pos[3], angles[3];
};
SortieEffect effect_of(int32_t kind) {
    switch (kind) {
    case 25: return {2, 0, 939, {35, 504, -16.5f}, {0, 3.14159265f, 0}};
    case 56: return {101, 231, 938, {0, 668.5f, 183.15f}, {0.34906587f, 0, 0}};
    case 78: return {96, 191, 938, {0, 668.5f, 183.15f}, {0.34906587f, 0, 0}};
    case 118: return {0, 0, 938, {0, 0, 0}, {0, 0, 0}};
    default: return {2, 0, 938, {0, 752, 13}, {0, 0, 0}};
    }
}

AsSortieBlock* block(AutoSceneWork* w) { return w ? static_cast<AsSortieBlock*>(w->part_block) : nullptr; }
// The half-open range lets a frame number fire once per pass, however long the step is: going from
// 0 to 2.5 fires 1 and 2, and the next update begins above both. Frame 0 can't fire, nor can
// anything while a held scene keeps frame equal to prev_frame.
bool crossed(const AutoSceneWork* w, float t) { return t > w->prev_frame && t <= w->frame; }
// An empty or failed slot counts as finished, so the caption's states can't stall on it.
bool done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

void switches(bool on) {
    CutsceneSwitches& s = cutscene_switches();
    s.draw_level = on ? 3 : 0;
    s.spawning = !on;
    autoscene_set_objects_visible(!on);
}

void play_line(AsSortieBlock* b, int kind, int id, bool pilot) {
    int32_t voice = -1;
    char text[128] = {};
    // A failed lookup leaves b->text as it was; a found line with a negative voice shows its text
    // silently.
    if (!cabinet_message_line(kind, id, text, int(sizeof text), &voice)) return;
    std::snprintf(b->text, sizeof b->text, "%s", text);
    if (voice < 0) return;
    if (pilot) {
        if (snd_play_voice(voice, false, 0, 0)) ++b->voices;
        return;
    }
    const int slot = adx_play_voice(voice, -1, false);
    if (slot >= 0) {
        adx_set_player_volume(slot, snd_voice_factor());
        ++b->voices;
    }
}

// Moves slot_state on by at most one state per call, then updates the layout object whatever the
// state.
void caption(AutoSceneWork* w, AsSortieBlock* b) {
    const GameFlowState& g = game_flow();
    switch (b->slot_state) {
    case 0: {
        const int bk = g.rule ? g.rule->battle_kind : 0;
        const int team = has_local_player() ? get_player_team(get_local_player_index()) : 0;
        aet_obj_setup_segment_loop(kLayout, AET_OBJ_LOOP, &b->slot, sortie_caption_comp(g.play_type, bk, team), nullptr,
                                   "point01", nullptr, "point01", 23.0f);
        aet_node_set_callback("chara_DM", &b->slot, as_sortie_avatar_draw, 0);
        // The callback receives the address of b->text, so lines written later show up without
        // another set-up. The block must therefore outlive the slot.
        aet_node_set_callback("txt_DM", &b->slot, as_sortie_text_draw, uintptr_t(b->text));
        b->slot_state = 1;
        break;
    }
    case 1:
        if (w->time >= 3.0f) {
            // Looping has to stop before this segment is set, since state 2 waits for the segment
            // to finish; state 3 then loops the tail from "point02".
            if (b->slot) b->slot->flags &= ~AET_OBJ_LOOP;
            aet_obj_set_segment(&b->slot, "point01", "point02");
            b->slot_state = 2;
        }
        break;
    case 2:
        if (done(&b->slot)) {
            if (b->slot) b->slot->flags |= AET_OBJ_LOOP;
            aet_obj_set_segment(&b->slot, "point02", nullptr);
            b->slot_state = 3;
        }
        break;
    default: break;
    }
    if (b->slot && !b->slot->failed) aet_obj_update(b->slot);
}

void effect(AutoSceneWork* w, AsSortieBlock* b) {
    const SortieEffect e = effect_of(w->scene_id);
    if (e.start > 0 && crossed(w, float(e.start))) {
        EfcAsArgs a;
        a.effect_id = e.id;
        Vec3 p{e.pos[0], e.pos[1], e.pos[2]}, out;
        // The table's position is relative to the scene, so the scene matrix carries it to where
        // the scene stands.
        mat_transform_point(w->scene_matrix, p, out);
        a.pos[0] = out.x, a.pos[1] = out.y, a.pos[2] = out.z;
        // Rotating a copy of the scene matrix combines the scene's own turn with the effect's
        // angles; the Euler angles are then read back from the result.
        Mat4 m = w->scene_matrix;
        mtx_rotate_xyz(m, e.angles[0], e.angles[1], e.angles[2]);
        Vec3 ang;
        mtx_get_euler_zyx(&m, &ang);
        a.rot[0] = ang.x, a.rot[1] = ang.y, a.rot[2] = ang.z;
        a.flag[1] = 1;
        // The block holds one effect handle, so the former effect goes before the handle is
        // overwritten.
        effect_kill_ref(b->effect);
        b->effect = efc_spawn_as(a);
    }
    if (e.end > 0 && crossed(w, float(e.end))) effect_kill_ref(b->effect);
}

}  // namespace

const SortieEnvRow* sortie_env_rows(int32_t kind) {
    switch (kind) {
    case 25: return kEnv25;
    case 56: return kEnv56;
    case 78: return kEnv78;
    case 118: return kEnv118;
    default: return kEnvDefault;
    }
}

const char* sortie_caption_comp(int play_type, int battle_kind, int team) {
    // These modes share one caption for both sides, so the team is tested only after them.
    if (play_type == 7 || battle_kind == 3 || battle_kind == 5 || battle_kind == 6) return "sortie_C";
    return team == 1 ? "sortie_B" : "sortie_A";
}

bool as_sortie_avatar_draw(SprDraw* s, uintptr_t) {
    if (!s || !has_local_player()) return true;
    AvatarInst* a = avatar_find(get_player_avatar_key(get_local_player_index()));
    if (!a) return true;
    avatar_draw(a, s, 64);
    // Gives back the instance avatar_find returned, once per draw; each early return above comes
    // before there is one to release.
    avatar_release(&a);
    return true;
}

bool as_sortie_text_draw(SprDraw* s, uintptr_t text) {
    const char* t = reinterpret_cast<const char*>(text);
    if (s && t && t[0]) spr_draw_text(10, t, s, 16.0f, 0xFF000000u, 0, 0);
    return true;
}

void as_sortie_init(AutoSceneWork* w) {
    if (!w) return;
    void* p = mem_calloc_tagged(1, sizeof(AsSortieBlock), make_tag("ASSB"));
    if (!p) return;
    // A repeating scene calls exit and then init without freeing the block, so the old one is
    // freed here. Allocating first leaves part_block untouched if memory runs out.
    if (w->part_block) mem_free(w->part_block);
    w->part_block = p;
    new (p) AsSortieBlock();
    // The snow and weather units off for the length of the scene.
    scnev_snow_roof_check(false);
    scnev_weather_enable(false);
    if (w->scene_id == 24 || w->scene_id == 25) cutscene_switches().kind4_param = -8.0f;
    switches(true);
}

void as_sortie_exec(AutoSceneWork* w) {
    AsSortieBlock* b = block(w);
    if (!b) return;
    const int32_t kind = w->scene_id;
    caption(w, b);
    const GameFlowState& g = game_flow();
    const int bk = g.rule ? g.rule->battle_kind : 0;
    // At most one line starts per update, and message_state keeps each from starting again: the
    // sortie line on the first call, the pilot's line from 3.25 s.
    if (b->message_state == 0) {
        if (g.play_type == 7 || bk == 3) play_line(b, 0, 131, false);
        else if (bk == 5) play_line(b, 0, 137, false);
        else play_line(b, 1, 110, false);
        b->message_state = 1;
    } else if (b->message_state == 1 && w->time >= 3.25f) {
        play_line(b, 2, 215, true);
        b->message_state = 2;
    }
    const SortieEnvRow* rows = sortie_env_rows(kind);
    // Rows are tried in frame order, so if one long step crosses two of them the later one's keys
    // remain.
    for (int r = 0; r < 5; ++r) {
        if (!crossed(w, float(rows[r].frame)) || rows[r].ids[0] == 126) continue;
        std::memcpy(cutscene_switches().env_keys, rows[r].ids, sizeof rows[r].ids);
        ++b->env_rows;
    }
    cutscene_switches().env_view_override = true;
    // Copied again on every update because an anchored scene's matrix can move.
    cutscene_switches().env_view = w->scene_matrix;
    effect(w, b);
    if (kind == 25) {
        if (crossed(w, 2)) cutscene_switches().draw_scale = 0.7f;
        if (crossed(w, 321)) cutscene_switches().draw_scale = 1.0f;
    }
    if (kind == 56 || kind == 78) {
        // These frames match the start and end that effect_of gives for the same scenes, so snow
        // is off while the effect runs; change both together.
        if (crossed(w, kind == 56 ? 101.0f : 96.0f)) scnev_snow_enable(false);
        if (crossed(w, kind == 56 ? 231.0f : 191.0f)) scnev_snow_enable(true);
    }
    // Scenes 78 and 118 stop refreshing volume_test at 6.35 s, which is frame 381, where their
    // zero key row applies.
    const bool late = (kind == 78 || kind == 118) && w->time >= 381.0f / 60.0f;
    if (!late) cutscene_switches().volume_test = cutscene_stage_volume_bit();
    // Needed on every update, since the engine sets the HUD factor back to 1 after handing it
    // over.
    autoscene_scale_hud(w, 0.0f);
}

void as_sortie_draw(AutoSceneWork* w) {
    AsSortieBlock* b = block(w);
    if (b && b->slot && !b->slot->failed) aet_obj_draw(b->slot);
}

void as_sortie_exit(AutoSceneWork* w) {
    AsSortieBlock* b = block(w);
    if (!b) return;
    // The slot goes first, while b->text still exists; the engine frees the block after this
    // routine returns.
    aet_obj_release(&b->slot);
    // The overrides off and cleared; the view-matrix override keeps its state.
    std::memset(cutscene_switches().env_keys, 0, sizeof cutscene_switches().env_keys);
    effect_kill_ref(b->effect);
    cutscene_switches().draw_scale = 1.0f;
    // Done for every scene, because a stop between the two snow frames would otherwise leave snow
    // off.
    scnev_snow_enable(true);
    scnev_snow_roof_check(true);
    scnev_weather_enable(true);
    if (w->scene_id == 24 || w->scene_id == 25) cutscene_switches().kind4_param = -0.25f;
    switches(false);
}

void as_sortie2_init(AutoSceneWork* w) { as_sortie_init(w); }
void as_sortie2_exec(AutoSceneWork* w) { as_sortie_exec(w); }
void as_sortie2_exit(AutoSceneWork* w) { as_sortie_exit(w); }

void sortie_install_parts() {
    autoscene_install_part_group(1, as_sortie_init, as_sortie_exec, as_sortie_draw, as_sortie_exit);
    autoscene_install_part_group(2, as_sortie2_init, as_sortie2_exec, as_sortie_draw, as_sortie2_exit);
}
