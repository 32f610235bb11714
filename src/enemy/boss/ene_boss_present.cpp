// The boss's presentation: model motions by state, the sound cues, the effect's drawing
// parameters, the fade-in and the alert flags (computed by the enemy master, sent in the form).
#include <algorithm>
#include <cfloat>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/efc_boss.h"
#include "effect/effect_manager.h"
#include "effect/fade.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "model/scnobj.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "enemy/enemy_imports.h"
#include "render/render_core.h"

namespace {

// Indexed by motion_id, so the order must match the ids that ene_boss_select_motion hands out: 0,
// 1, 4 and 6 are the held poses, 2, 3, 5, 7 and 8 the transitions between them.
constexpr const char* kMotionNames[9] = {"default0", "down0",       "downstart0", "downend0", "alert0",
                                         "alertstart0", "atk0", "atkstart0", "atkend0"};
// Indexed by the boss state: the down states 4 and 5 share mode 2, and the attack states 6 and 7
// share mode 3.
constexpr int kEffectMode[10] = {0, 0, 0, 1, 2, 2, 3, 3, 0, 0};
constexpr float kFps = 60.0f;

// During a cutscene one-shot cues are dropped, while held cues go on at volume 0 so that their
// handles survive it.
bool muted() { return game_cutscene_playing(); }

bool guided() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return game_flow().play_type == 7 || rule.battle_kind == kBattleKindCoop;
}

void cue_at(int32_t cue, const Vec3& p, bool far) {
    if (muted()) return;
    snd_se_play_at(cue, &p, far ? 300.0f : 80.0f, 1.0f, far ? 50.0f : 0.0f, false);
}

// The boss effect: spawned on the boss's model when the boss first fills it (again for a new
// model) and written every frame through its id.
void write_effect(int mode, const Vec3& pos, const Vec3& rot, uint32_t flags, int units) {
    // The id and its model outlive a single call and a single boss, so both are checked again
    // below before the effect is written to.
    static uint32_t fx = 0, fx_model = 0;
    const BossRecord* br = ene_boss();
    if (!br || !br->model || !effect_manager) return;
    // Ids of an earlier effect manager may name another effect now: only a battle boss effect
    // on the model it was spawned for is ours.
    auto* e = dynamic_cast<EfcEneBoss*>(effect_from_id(fx));
    // An effect that fails this check is let go without a kill, since it belongs to someone else.
    if (e && (e->args.cutscene || e->args.main != fx_model)) e = nullptr;
    // Here the effect is known to be ours but sits on the previous model, so it is killed before a
    // new one is spawned.
    if (e && fx_model != br->model) {
        effect_kill_ref(&fx);
        e = nullptr;
    }
    if (!e) {
        EfcEneBossArgs a;
        a.boss_type = br->boss_kind == 1 ? 1 : 0;
        a.main = a.second = a.third = br->model;  // the enemy code builds one model
        fx = efc_spawn_ene_boss(a);
        fx_model = br->model;
    }
    EfcEneBossInput in;
    in.phase = mode;
    in.bits = flags;
    in.pos = pos;
    in.angles = rot;
    in.piece_count = units;
    efc_ene_boss_write(fx, in);
}

// Keeps a held cue going at a point (started when not held).
void cue_keep(SoundRequest*& h, int32_t cue, const Vec3& p, bool far) {
    // Volume 0 instead of a stop: the sound is heard again as soon as the cutscene ends, without
    // being restarted.
    const float vol = muted() ? 0.0f : 1.0f;
    const float mx = far ? 300.0f : 80.0f, mn = far ? 50.0f : 0.0f;
    // If the request yields no handle, h stays null and the next call tries again.
    if (!h) h = snd_se_play_at_held(cue, &p, mx, vol, mn);
    else snd_handle_set_position(&p, mx, h, vol, mn);
}

void category_bits(uint32_t model, uint32_t bits, bool on) {
    ColBody** slot = model ? oso_get_collision_slot(model) : nullptr;
    if (!slot || !*slot) return;
    if (on) colbody_set_flags(slot, bits);
    else colbody_clear_flags(bits, slot);
}

// The listener is the camera.
Vec3 listener() {
    float eye[3] = {0, 0, 0};
    render_get_camera_eye(eye);
    return Vec3{eye[0], eye[1], eye[2]};
}

}  // namespace

// An id outside 0..8 falls back to the default motion, so the result can be used without a null
// test.
const char* ene_boss_motion_name(int id) { return id >= 0 && id < 9 ? kMotionNames[id] : kMotionNames[0]; }

// The null left in the handle matters: cue_keep starts a new sound only for a null handle, and a
// second release does nothing.
void ene_boss_cue_release(SoundRequest** h) {
    if (!h || !*h) return;
    snd_handle_stop(h);
    snd_handle_release(h);
    *h = nullptr;
}

void ene_boss_cue_2d(int32_t cue) {
    if (!muted()) snd_se_request(cue, 1.0f, 2u, 0.0f, 0.0f);
}
void ene_boss_cue_at(int32_t cue, const Vec3& p, bool far) { cue_at(cue, p, far); }
void ene_boss_cue_keep(SoundRequest*& h, int32_t cue, const Vec3& p) { cue_keep(h, cue, p, false); }

// Node 0 stands for "the model has no such node". On failure out keeps its old value, so callers
// must test the answer. The translation is the fourth column of the row-major world matrix.
bool ene_boss_node_pos(uint32_t model, int node, Vec3& out) {
    if (node == 0 || !model) return false;
    const OsoNode* n = oso_get_node_matrix(node, model);
    if (!n) return false;
    out = Vec3{n->world.m[3], n->world.m[7], n->world.m[11]};
    return true;
}

// The looping motions (0, 1, 4, 6) answer false at once, so they can be left at any time; a
// transition holds until bit 16 of the instance flags drops.
bool ene_boss_one_shot_playing(const BossRecord& b) {
    const int m = b.motion_id;
    if (m != 2 && m != 3 && m != 5 && m != 7 && m != 8) return false;
    const OsoInstance* inst = b.model ? oso_get_instance(b.model) : nullptr;
    return inst && (inst->flags & (1u << 16));
}

// One step of the motion state machine per call. A transition must finish first, so a state change
// during it is picked up afterwards. Going down runs 0, 2, 1; an alert adds 5, 4; getting up runs
// 3, 0. An attack runs 0, 7, 6, 8, 0.
void ene_boss_select_motion(BossRecord& b) {
    if (ene_boss_one_shot_playing(b)) return;
    const int m = b.motion_id, s = b.state;
    const bool down = s == 4 || s == 5, attack = s == 6 || s == 7;
    const BossStatus& st = ene_status_block();
    int w;
    switch (m) {
    // Leaving the down state is tested before the alert, so a boss that is getting up does not
    // start the alert motion.
    case 1: w = !down ? 3 : (st.alert ? 5 : 1); break;
    case 2: w = 1; break;
    case 3: w = 0; break;
    case 5: w = 4; break;
    case 7: w = 6; break;
    case 8: w = 0; break;
    case 4: w = down ? 4 : 3; break;
    case 6: w = attack ? 6 : 8; break;
    default: w = down ? 2 : attack ? 7 : m; break;
    }
    // Everything below happens once per change: panel messages, cues and collision bits must not
    // repeat every frame.
    if (w == m) return;
    if (w == 2) ene_panel_message(3, 0);
    if (w == 3) ene_panel_message(4, 0);
    if (w == 5 && guided()) ene_boss_set_guide_flags(ene_boss_guide_flags() | 1u << 25);
    b.motion_id = w;
    Vec3 p;
    const bool at_dmzl = ene_boss_node_pos(b.model, b.dmzl_node, p);
    const bool walker = b.boss_kind == 1;
    switch (w) {
    // Bits 29 and 30 of the body go on with the down loop. The alert loop takes bit 30 off again,
    // and getting up clears both.
    case 1: category_bits(b.model, 3u << 29, true); break;
    case 2:
        if (at_dmzl) cue_at(66590, p, true);
        break;
    case 3:
        category_bits(b.model, 3u << 29, false);
        ene_boss_cue_release(&b.alert_sound);
        if (at_dmzl) cue_at(walker ? 66728 : 66590, p, true);
        break;
    case 4: category_bits(b.model, 1u << 30, false); break;
    case 5: {
        ene_boss_cue_release(&b.alert_sound);
        Vec3 e;
        if (ene_boss_node_pos(b.model, b.efx_node, e)) cue_keep(b.alert_sound, 66589, e, false);
        // A tick of 0 makes the next sound step play the first alert beep at once; the sweep delay
        // of 120 is counted down there too.
        b.alert_tick = 0;
        b.sweep_delay = float(int(kFps * 2.0f));
        break;
    }
    case 7:
    case 8:
        if (!walker && at_dmzl) cue_at(66588, p, true);
        break;
    default: break;
    }
    if (b.model) oso_play_motion(kMotionNames[w], b.model, 0.0f);
}

// Runs every frame after the motion is chosen, since the walk cue depends on whether a transition
// is playing. Held cues are moved along with their nodes, or released when their condition ends.
void ene_boss_sound_step(BossRecord& b) {
    Vec3 p;
    if (ene_boss_node_pos(b.model, b.dmzl_node, p)) {
        if (b.state == 3 && !ene_boss_one_shot_playing(b)) {
            if (b.boss_kind != 1) cue_keep(b.walk_sound, 66621, p, true);
        } else {
            ene_boss_cue_release(&b.walk_sound);
        }
        if (b.motion && b.motion->part_group_exposed(-1)) cue_keep(b.air_sound, 66819, p, true);
        else ene_boss_cue_release(&b.air_sound);
    }
    const Vec3 ear = listener();
    if (ene_boss_node_pos(b.model, b.entry_node, p)) {
        // Raising or lowering the source to the listener's height makes the distance purely
        // horizontal.
        p.y = ear.y;
        const BossStatus& st = ene_status_block();
        // A listener inside the boss does not hear the down cue, which marks the way in from
        // outside.
        const bool inside = b.motion && b.state > 2 && b.motion->hit_test(ear);
        if (ene_boss_is_down(b) && !st.alert_near && !inside) cue_keep(b.down_sound, 66591, p, false);
        else ene_boss_cue_release(&b.down_sound);
    }
    if (!ene_boss_node_pos(b.model, b.efx_node, p)) return;
    const float adv = ene_frame_advance();
    if (b.alert_sound) {
        cue_keep(b.alert_sound, 66589, p, false);
        b.alert_tick -= adv;
        // The tick restarts at 60 and fires below zero, so with an advance of 1 the next beep
        // comes on the 61st step.
        if (b.alert_tick < 0) {
            cue_at(66609, p, false);
            b.alert_tick = float(int(kFps));
        }
    }
    // Fires once per alert: the delay ends at or below zero, which closes this test until motion 5
    // sets it again.
    if (b.boss_kind == 1 && b.sweep_delay > 0) {
        b.sweep_delay -= adv;
        if (b.sweep_delay <= 0) {
            Vec3 best = p;
            float d2 = FLT_MAX;
            // The node list ends at its first 0. Nodes scaled to nothing are skipped, and the one
            // nearest the listener wins; with none left the cue plays at the effect node.
            for (int i = 0; i < 7 && b.navi_nodes[i] != 0; ++i) {
                const OsoNode* n = oso_get_node_matrix(b.navi_nodes[i], b.model);
                if (!n || !(n->scale.x > 0)) continue;
                const Vec3 q{n->world.m[3], n->world.m[7], n->world.m[11]};
                const float dx = q.x - ear.x, dy = q.y - ear.y, dz = q.z - ear.z;
                if (dx * dx + dy * dy + dz * dz < d2) d2 = dx * dx + dy * dy + dz * dz, best = q;
            }
            cue_at(66729, best, false);
        }
    }
}

void ene_boss_fill_effect(BossRecord& b, const Vec3& pos, const Vec3& rot) {
    uint32_t flags = 0;
    int units = 0;
    const int mode = kEffectMode[std::clamp(b.state, 0, 9)];
    if (ene_boss_is_down(b) && !ene_status_block().alert_near) flags |= 0x100;
    // During an attack the appearance event decides the extras. Sub-kind 2 with 9 objects gives
    // flags 0x8002 and 6 units; sub-kind 1 gives 0x2 and no units.
    if (b.state == 6 || b.state == 7) {
        if (const EneEvent* e = ene_event_at(ENE_EV_APPEARANCE, true, 0)) {
            if (e->sub_kind == 1 || e->sub_kind == 2) {
                flags |= 0x2;
                b.main_gun_mode = 1;
            }
            if (e->sub_kind == 2) {
                flags |= 0x8000;
                units = std::min(e->object_total, 6);
            }
        }
    }
    if (b.flags & BOSS_F_HIDDEN) flags |= 0x1;
    // Exposed part groups 0 to 3 map to bits 11 to 14, so group 2 sets 0x2000.
    if (b.motion)
        for (int n = 0; n < 4; ++n)
            if (b.motion->part_group_exposed(n)) flags |= 1u << (11 + n);
    if (b.comp) flags |= ene_boss_effect_flags(*b.comp);   // the components' warnings this frame
    b.effect_mode = mode;
    b.effect_flags = flags;
    b.effect_units = units;
    write_effect(mode, pos, rot, flags, units);
}

// The level is taken before the elapsed time advances, so a fade starts at exactly 0; with length
// 60 and 15 elapsed it is 0.25. Once the length is reached it is zeroed, and the null passed on
// puts model and parts back to their defaults.
void ene_boss_update_fade(BossRecord& b) {
    OsoFade block;
    bool have = false;
    if (b.fade_length > 0 && b.fade_elapsed < b.fade_length) {
        block.requested = 8;   // takes the level as given
        block.current = 0;
        block.flag = 1;
        block.timer = 0;
        block.level = std::clamp(b.fade_elapsed / b.fade_length, 0.0f, 1.0f);
        block.floor = 0;
        block.output = 1.0f;
        efc_fade_update(&block);
        have = true;
        b.fade_elapsed += ene_frame_advance();
    } else if (b.fade_length > 0) {
        b.fade_length = 0;
    }
    b.fade_level = have ? block.level : 1.0f;
    if (b.model) oso_set_fade(b.model, have ? &block : nullptr);
    ene_parts_set_placement(b.parts, have ? &block : nullptr);
}

// Only the master decides. Once raised, both flags hold until the boss is no longer down, even if
// the event cannot be found for a while.
void ene_boss_update_alert(BossRecord& b) {
    if (!(b.flags & BOSS_F_MASTER)) return;
    BossStatus& st = ene_status_block();
    if (!ene_boss_is_down(b)) {
        st.alert = st.alert_near = 0;
        return;
    }
    const EneEvent* e = ene_event_at(ENE_EV_BOSS, true, 0);
    if (!e) return;
    // The signed difference turns negative once the end has passed, which still raises both flags.
    // With 12000 left only alert is set, with 4000 both.
    const int32_t r = int32_t(ene_event_end_time(*e) - ene_situation_now());
    if (r <= 15000) st.alert = 1;
    if (r <= 5000) st.alert_near = 1;
}

// The notice, 300 frames long, is shown only if there were bits to clear, so repeated calls do not
// renew it.
void ene_boss_clear_marker_alerts() {
    if (!ene_boss_clear_marker_bits()) return;
    if (guided()) ene_marker_notice(int(kFps * 5.0f));
}
