// The enemy-object list: creation from a received description, the per-frame state
// machine (waiting, active, destroyed, final attack, fading, gone), the plant and missile
// movement and motions, removal, and the list queries.
#include "enemy/object/ene_obj.h"
#include "enemy/object/ene_obj_models.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/ene_director.h"
#include "enemy/ene_event.h"
#include "effect/efc_enemy.h"
#include "effect/effect.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/ene_tgif.h"
#include "enemy/enemy_imports.h"
#include "field/item.h"
#include "hud/battle_hud.h"
#include "hud/hud_request.h"
#include "hud/msg_comm.h"
#include "hud/tgif.h"
#include "objective/ctpt_query.h"
#include "sound/sound.h"
#include "stgobj/stgobj.h"

namespace {

// Owns the single list of enemy objects and carries each one from its description to its release.
// ene_obj_list_update checks each object's event and calls ene_obj_update, which takes the damage,
// steps the state, then brings sounds, motions, model, effects and the HUD entry into line with
// it. Effect bits, the state cue and the beam flag are requests for one update only and must be
// made again each time. Apart from teardown, an object leaves the list when it is in state 5 and
// its event has ended. Before ene_obj_list_init the list is null, which the queries accept.
constexpr float kFps = 60.0f;
std::unique_ptr<EneObjList> g_list;

// Per-kind constants: the model id, the appearing time in seconds, and the offset and radius
// copied to the hit fields.
struct KindConst {
    uint32_t model;
    float appear;
    Vec3 offset;
    float radius;
};
// Indexed by kind, so the rows must stay in the order plant, missile, hopper. The plant's 0 s is
// lengthened in ene_obj_create by its start0 clip.
constexpr KindConst kKinds[3] = {
    {0x2800F00u, 0.0f, {0, 2, 0}, 2.0f},
    {0x2800E00u, 3.0f, {0, 0, -9}, 16.0f},
    {0x2801000u, 2.0f, {0, 0, 0}, 7.0f},
};

bool model_ok(int32_t m) {
    return m >= 0 && ene_obj_model_valid(m);
}

void cue_at(const EneObj& o, int cue, float dist, float floor) {
    ene_obj_play_state_cue({o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]}, cue, dist, floor);
}

void motion(EneObj& o, const char* name) {
    if (model_ok(o.model)) ene_obj_model_motion_play(o.model, name);
}

// Without a model a motion counts as ended, so the motion steps that wait for it still move on.
bool motion_ended(const EneObj& o) {
    return !model_ok(o.model) || ene_obj_model_motion_ended(o.model);
}

float motion_length(const EneObj& o, const char* name) {
    return model_ok(o.model) ? std::max(0.0f, ene_obj_model_motion_length(o.model, name)) : 0.0f;
}

bool battle_over() { return ene_obj_battle_over(); }

void release_items(const EneObj& o) {
    item_remove_attached(uint32_t(o.id), nullptr);
}

// Plants stand on their point, leaning at most 30 degrees while they rise.
void plant_movement(EneObj& o) {
    Mat4 m;
    // A point the block does not have leaves the matrix as it was.
    if (!ene_point_matrix(o.point, &m, ene_stage_block_b())) return;
    if (o.motion_state <= 1) {
        const Vec3 up{m.m[1], m.m[5], m.m[9]};
        const float len = std::sqrt(vec3_dot(up, up));
        constexpr float kMax = 0.5235988f;
        if (len > 1e-5f) {
            const float lean = std::acos(std::clamp(up.y / len, -1.0f, 1.0f));
            if (lean > kMax) {
                // Turn about the horizontal axis perpendicular to the up axis, back to 30 degrees.
                Vec3 axis{up.z, 0, -up.x};
                const float al = std::sqrt(axis.x * axis.x + axis.z * axis.z);
                if (al > 1e-6f) {
                    axis.x /= al, axis.z /= al;
                    const float a = lean - kMax, c = std::cos(a), s = std::sin(a);
                    // Rodrigues rotation of each of the three axis columns.
                    for (int col = 0; col < 3; ++col) {
                        const Vec3 v{m.m[col], m.m[4 + col], m.m[8 + col]};
                        const Vec3 k = axis;
                        const Vec3 kxv = vec3_cross(k, v);
                        const float kd = vec3_dot(k, v);
                        const Vec3 r{v.x * c + kxv.x * s + k.x * kd * (1 - c), v.y * c + kxv.y * s + k.y * kd * (1 - c),
                                     v.z * c + kxv.z * s + k.z * kd * (1 - c)};
                        m.m[col] = r.x, m.m[4 + col] = r.y, m.m[8 + col] = r.z;
                    }
                }
            }
        }
    }
    o.matrix = m;
}

// Place on the route, 0..1, timed to arrive at end_stamp. When the flight is shorter than the full
// path time, the missile starts part of the way along: 12 s for a 16 s path gives r = 0.75, so it
// starts at 0.25, is at 0.625 halfway and ends at 1. When it is longer, the negative values clamp
// to 0 and the missile waits at the start.
float missile_progress(const EneObj& o, uint32_t now) {
    const uint32_t s = o.appear_stamp + uint32_t(o.appear_time * 1000.0f);
    const uint32_t e = o.end_stamp;
    const uint32_t d = o.path_ms;
    // The signed differences keep working when the millisecond clock wraps. Missing times give 0,
    // which also keeps the divisions below from a zero.
    if (o.appear_stamp == 0 || e == 0 || d == 0 || int32_t(e - s) <= 0) return 0.0f;
    const float p = std::clamp(float(int32_t(now - s)) / float(int32_t(e - s)), 0.0f, 1.0f);
    const float r = float(int32_t(e - s)) / float(d);
    return std::clamp(p * r + (1.0f - r), 0.0f, 1.0f);
}

void missile_movement(EneObj& o) {
    // A fading missile leaves the route and coasts on with the displacement of its last step;
    // velocity is per update, not per second.
    if (o.state == 4) {
        o.matrix.m[3] += o.velocity.x, o.matrix.m[7] += o.velocity.y, o.matrix.m[11] += o.velocity.z;
        return;
    }
    const EneRouteBlock* c = ene_stage_block_c();
    // Set before the route is looked up, since the motions and the effect read it even when there
    // is no route.
    o.progress = missile_progress(o, ene_now_ms());
    if (!c || o.point < 0 || o.point >= int(c->routes.size())) return;
    Mat4 m;
    if (!ene_route_matrix(&c->routes[size_t(o.point)], o.progress, &m)) return;
    o.velocity = {m.m[3] - o.matrix.m[3], m.m[7] - o.matrix.m[7], m.m[11] - o.matrix.m[11]};
    o.matrix = m;
}

void movement(EneObj& o) {
    switch (o.kind) {
    case ENE_OBJ_PLANT: plant_movement(o); break;
    case ENE_OBJ_MISSILE: missile_movement(o); break;
    case ENE_OBJ_HOPPER: ene_hopper_movement(o); break;
    default: break;
    }
}

// motion_state goes 0, 1, 2 and does not come back, so the burst and its cue happen once, when
// start0 has ended.
void plant_motion(EneObj& o) {
    if (o.state == 1 && o.motion_state == 0) {
        o.motion_state = 1;
        motion(o, "start0");
    } else if (o.motion_state == 1 && motion_ended(o)) {
        o.motion_state = 2;
        motion(o, "default0");
        ene_obj_landing_burst(o);
        cue_at(o, 66765, 80, 0);
    }
}

// Each stage waits for the current clip to end, so the alert may start somewhat later than
// progress 0.6.
void missile_motion(EneObj& o) {
    if (o.state == 1 && o.motion_state == 0) {
        o.motion_state = 1, motion(o, "start0");
    } else if (o.motion_state == 1 && motion_ended(o)) {
        o.motion_state = 2, motion(o, "default0");
    } else if (o.motion_state == 2 && o.progress > 0.6f && motion_ended(o)) {
        o.motion_state = 3, motion(o, "alertstart0");
    } else if (o.motion_state == 3 && motion_ended(o)) {
        o.motion_state = 4, motion(o, "alert0");
    }
}

// Leaves state_timer alone; ene_obj_update clears it at the end of the step, so code after a
// change still sees the old state's time.
void go(EneObj& o, int state) { o.state = state; }

bool cut_now() { return game_cutscene_playing(); }
// The cut-scene rule: field objects are drawn unless a playing cut-scene hides them.
bool objects_hidden() { return cut_now() && !game_cutscene_objects_visible(); }

// The held sounds after the state step: the state's cue at the object (its volume row), the
// hopper's air and turning cues; each released when not asked for this frame. The beam's is
// kept by the beam step while the beam is on.
}  // namespace

// Each holder is either refreshed or released here on every call, so a cue stops as soon as nobody
// asks for it. A cut-scene sets the volume to 0 and keeps the cues held.
void ene_obj_update_sounds(EneObj& o) {
    // Distance and floor for each state_row; a row outside 1..3 falls back to the first.
    static constexpr float kRows[4][2] = {{80, 0}, {40, 0}, {150, 10}, {300, 50}};
    const Vec3 at{o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]};
    const float volume = cut_now() ? 0.0f : 1.0f;
    if (o.state_cue >= 0) {
        const int row = o.state_row >= 1 && o.state_row <= 3 ? o.state_row : 0;
        ene_obj_hold_sound(o.sounds[ENE_OBJ_SOUND_STATE], o.state_cue, at, kRows[row][0], kRows[row][1], volume);
    } else {
        ene_sound_release(o.sounds[ENE_OBJ_SOUND_STATE]);
    }
    if (!(o.flags & ENE_OBJ_BEAM)) ene_sound_release(o.sounds[ENE_OBJ_SOUND_BEAM]);
    if (o.kind == ENE_OBJ_HOPPER && o.state == 1 && o.hop.hop_state == 3)
        ene_obj_hold_sound(o.sounds[ENE_OBJ_SOUND_AIR], 66827, at, 80, 0, volume);
    else
        ene_sound_release(o.sounds[ENE_OBJ_SOUND_AIR]);
    // The turning cue sits at the BODY node, or at the object's origin when the model or node is
    // not there.
    if (o.kind == ENE_OBJ_HOPPER && o.body_turned) {
        Vec3 body = at;
        Mat4 m;
        if (model_ok(o.model) && ene_obj_model_node_matrix(o.model, "BODY", m))
            body = {m.m[3], m.m[7], m.m[11]};
        ene_obj_hold_sound(o.sounds[ENE_OBJ_SOUND_TURN], 66742, body, 80, 0, volume);
    } else {
        ene_sound_release(o.sounds[ENE_OBJ_SOUND_TURN]);
    }
    o.state_cue = -1;
}

namespace {

// Clearing the ids lets this run on every update of state 5 and once more from ene_obj_release.
void drop_effects(EneObj& o) {
    if (o.effect) effect_kill(o.effect);
    if (o.damage_effect) effect_kill(o.damage_effect);
    o.effect = o.damage_effect = 0;
}

// The kind's request bits while active: a plant 16 and, in its standing motion, 8 (and its
// warning in the last 10 s of its appearance); a missile 16; a hopper 64 when its time runs
// short, else 16.
void kind_effect_bits(EneObj& o, uint32_t now) {
    switch (o.kind) {
    case ENE_OBJ_PLANT: {
        o.effect_bits |= 16u;
        if (o.motion_state == 1) o.effect_bits |= 8u, o.state_cue = 66763;
        else o.state_cue = 66764;
        o.state_row = 0;
        const EneEvent* e = ene_find_event(enemy_id_event_key(o.id));
        // The signed difference also holds once the end time has passed, so the plant stays in its
        // warning look.
        if (e && int32_t(ene_event_end_time(*e) - now) < 10000 && o.effect) efc_plant_set_big(o.effect);
        break;
    }
    case ENE_OBJ_MISSILE:
        o.effect_bits |= 16u;
        // While start0 plays no cue is requested, which makes ene_obj_update_sounds release the
        // held one.
        if (o.motion_state != 1) o.state_cue = 66735, o.state_row = 2;
        break;
    case ENE_OBJ_HOPPER:
        o.effect_bits |= (o.flags & ENE_OBJ_TIME_SHORT) ? 64u : 16u;
        if (o.flags & ENE_OBJ_TIME_SHORT) o.state_cue = 66756, o.state_row = 1;
        break;
    default: break;
    }
}

// Runs one step of the current state; a new state begins its own work on the next update. Timers
// count frames, 60 to the second.
void state_step(EneObj& o) {
    const uint32_t now = ene_now_ms();
    switch (o.state) {
    case 0:
        o.effect_bits |= 4u;
        if (o.kind == ENE_OBJ_PLANT) o.effect_bits |= 8u, o.state_cue = 66763, o.state_row = 0;
        // Written as not above zero so that a NaN also counts as dead. An object lost while still
        // waiting goes straight to 5, with no death cue.
        if (!(o.hp > 0) || (o.flags & (ENE_OBJ_RETIRE | ENE_OBJ_KILLED))) {
            go(o, 5);
        } else if (int32_t(now - o.appear_stamp) >= 0) {
            // The object is moved first, since the cue is played at its matrix.
            movement(o);
            static constexpr int kAppear[3] = {66761, 66732, 66738};
            if (o.kind >= 0 && o.kind <= 2) cue_at(o, kAppear[o.kind], o.kind == 1 ? 150.f : 80.f, o.kind == 1 ? 10.f : 0.f);
            if (o.kind == ENE_OBJ_MISSILE) ene_obj_missile_warning(o);
            go(o, 1);
        }
        break;
    case 1: {
        movement(o);
        // At least one frame, so the division below cannot be by zero; a missile's 3 s give 180.
        const int fade = std::max(1, int(o.appear_time * kFps));
        if (o.state_timer / float(fade) >= 1.0f) o.flags |= ENE_OBJ_APPEARED;
        if (o.kind == ENE_OBJ_HOPPER) {
            o.body_turned = ene_hopper_turn(o);
            // Only the master picks targets and fires. The others turn towards angles received
            // from it, which ene_obj_update copies in.
            if (ene_is_master()) {
                ene_hopper_aim(o);
                if ((o.flags & ENE_OBJ_APPEARED) && !o.body_turned) ene_hopper_fire(o);
            }
        }
        ene_obj_check_shockwaves(o);
        ene_obj_check_markers(o);
        ene_obj_check_items(o);
        ene_obj_check_timed_damage(o);
        ene_obj_check_touch_items(o);
        if (o.kind == ENE_OBJ_MISSILE && battle_over()) o.flags |= ENE_OBJ_RETIRE;
        kind_effect_bits(o, now);
        // The order matters: a kill flag wins over zero hit points, and both win over retiring.
        // The flag skips the 2 s of state 2.
        if (o.flags & ENE_OBJ_KILLED) {
            cue_at(o, 66736, 300, 50);
            o.damage_shown = 0;
            o.effect_bits |= 128u;
            release_items(o);
            go(o, 5);
        } else if (!(o.hp > 0)) {
            o.damage_shown = 0;
            static constexpr int kDeath[3] = {66760, 66734, 66739};
            if (o.kind >= 0 && o.kind <= 2) cue_at(o, kDeath[o.kind], o.kind == 1 ? 300.f : 150.f, o.kind == 1 ? 50.f : 10.f);
            release_items(o);
            go(o, 2);
        } else if (o.flags & ENE_OBJ_RETIRE) {
            // Plants and missiles fade at once, while a hopper first makes its final attack. Once
            // the battle is over a retiring hopper does neither and stays in state 1.
            if (o.kind != ENE_OBJ_HOPPER) {
                go(o, 4);
            } else if (!battle_over()) {
                ene_hopper_final_attack(o);
                go(o, 3);
            }
        }
        break;
    }
    case 2:
        if (o.state_timer >= float(int(kFps * 2))) {
            release_items(o);
            go(o, 5);
        }
        break;
    case 3:
        o.effect_bits |= 32u;
        // The beam burns for the first 4 s and the hopper then stands one more second before it
        // fades. ene_obj_update clears the flag each time, so it is set again on every step.
        if (o.state_timer < float(int(kFps * 4))) o.flags |= ENE_OBJ_BEAM;
        ene_hopper_beam(o);
        if (o.state_timer >= float(int(kFps * 5))) go(o, 4);
        break;
    case 4:
        // This lets a missile coast on; ene_hopper_movement returns at once in this state.
        movement(o);
        if (o.state_timer >= float(int(kFps * 2))) {
            release_items(o);
            go(o, 5);
        }
        break;
    case 5:
        // State 5 can last many updates, until the event ends, so this must bear repeating: the
        // ids are 0 and the model -1 after the first pass.
        drop_effects(o);
        if (o.model >= 0) {
            if (model_ok(o.model)) ene_obj_model_destroy(o.model);
            o.model = -1;
        }
        break;
    default: go(o, 5); break;
    }
}

}  // namespace

void ene_obj_play_state_cue(const Vec3& at, int cue, float distance, float floor) {
    if (cue >= 0) snd_se_play_at(cue, &at, distance, 1.0f, floor, false);
}

// The HUD's warning word is its second co-operative event word, whose request bits its
// co-operative announcements say (0x2000: a hopper at the players' base, said once).
void ene_obj_hud_warning(uint32_t bits) { hud_request_work().coop_flags2 |= bits; }
// No HUD rule counts a missile warning down: nothing is shown.
void ene_obj_hud_missile_warning(int) {}

// Seconds, used as the list's path duration: level 0 gives 16, so path_ms becomes 16000.
float ene_level_object_value() {
    static constexpr float kBy[4] = {16, 14, 12, 12};
    return kBy[std::clamp(ene_enemy_level(), 0, 3)];
}
int ene_level_value_a() { return 10; }
float ene_level_object_life() {
    static constexpr float kBy[4] = {50000, 40000, 41500, 41500};
    return kBy[std::clamp(ene_enemy_level(), 0, 3)];
}

EneObjList* ene_obj_list() { return g_list.get(); }

// An existing list is torn down first, because dropping it alone would not release its models,
// effects and sounds.
void ene_obj_list_init() {
    if (g_list) ene_obj_list_term();
    g_list = std::make_unique<EneObjList>();
    g_list->path_duration = ene_level_object_value();
    // Copied into each hopper's block; ene_hopper_schedule turns 4 into a final cycle of 12 s.
    g_list->hop_count = 4;
}

// Starts the cue on the first call and afterwards only moves it, with h as the caller's holder.
// Whoever keeps h must give it back through ene_sound_release. A non-finite position changes
// nothing and leaves a running cue where it was.
void ene_obj_hold_sound(SoundRequest*& h, int cue, const Vec3& at, float distance, float floor, float volume) {
    if (cue < 0 || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return;
    if (!h) h = snd_se_play_at_held(cue, &at, distance, volume, floor);
    else snd_handle_set_position(&at, distance, h, volume, floor);
}

void ene_sound_release(SoundRequest*& h) {
    if (!h) return;
    // The release stops the cue and drops this holder (a stop first would clear the handle
    // and leave a request not yet started counted as held: never freed).
    snd_handle_release(&h);
    h = nullptr;
}

void ene_obj_list_term() {
    if (!g_list) return;
    ene_sound_release(g_list->beam_loop);
    // Handles in the objects are not freed by the container, so each object is released before the
    // list goes.
    for (EneObj& o : g_list->objs) ene_obj_release(o);
    g_list.reset();
}

// Puts a copy of the description in the list and builds the object there. An id already present is
// refused with false and nothing changes, so a description received twice is harmless to the first
// object.
bool ene_obj_add(EneObjList& list, const EneObj& desc) {
    if (ene_find_object(&list, desc.id)) return false;
    list.objs.push_back(desc);
    EneObj& o = list.objs.back();
    o.path_ms = uint32_t(list.path_duration * 1000.0f);
    // Set before ene_obj_create, which already moves the object once: the hopper schedule needs
    // hop_count and serial to place it.
    o.hop.hop_count = list.hop_count;
    o.hop.serial = enemy_id_serial(o.id);
    ene_obj_create(o);
    static const char* const kKind[3] = {"plant", "missile", "hopper"};
    log_print(LOG_SEV_NOTICE, "enemy: object %08x (%s) of event %d comes at (%.1f, %.1f, %.1f)\n", unsigned(o.id), kKind[o.kind],
              int(enemy_id_event_key(o.id)), double(o.matrix.m[3]), double(o.matrix.m[7]), double(o.matrix.m[11]));
    return true;
}

void ene_obj_create(EneObj& o) {
    o.flags = 0;
    o.team = ene_get_enemy_team(-1);
    o.state = 0;
    o.state_timer = 0;
    o.motion_state = 0;
    // An unknown kind becomes a plant, which keeps the index valid here and in the name table of
    // ene_obj_add.
    if (o.kind < 0 || o.kind > 2) o.kind = 0;
    const KindConst& k = kKinds[o.kind];
    mat_identity(o.matrix);
    // Moved before the model is created, so that the model and prev_matrix start at the real place
    // and not at the origin.
    movement(o);
    o.prev_hp = o.hp;
    o.prev_matrix = o.matrix;
    o.appear_time = k.appear;
    o.hit_offset = k.offset;
    o.hit_radius = k.radius;
    o.model = ene_obj_model_create(k.model, o.matrix);
    if (o.model >= 0) ene_obj_model_owner(o.model, uint32_t(o.id));
    if (o.kind == ENE_OBJ_PLANT) o.appear_time += motion_length(o, "start0");
    if (o.kind == ENE_OBJ_HOPPER) {
        // The length of the crouch clip decides how long phase 2 of the schedule lasts; without a
        // model it is 0 and the jump has no phase 2.
        o.hop.jump_start = motion_length(o, "jumpstart0");
        o.search_radius = 120.0f;
        ene_hopper_bind_nodes(o.model, o.hop);
        ene_hopper_make_arms(o);
    }
    o.effect = o.damage_effect = 0;
    o.effect_bits = 0;
    o.damage_shown = 1;
    if (efc_available()) {
        const uint32_t handle = o.model >= 0 ? ene_obj_model_handle(o.model) : 0u;
        o.effect = efc_spawn_ene_obj(o.kind, handle);
        EfcDamageArgs a;
        a.owner_kind = 3;
        a.owner = int32_t(handle);
        o.damage_effect = efc_spawn_damage(a);
    }
    ene_tgif_entry(TGIF_ENEMY_OBJECT, o.id, o.team, 1.0f, 0, false);
    // An existing record for the id is kept. A new one notes that an object refers to it, which
    // ene_obj_release takes back.
    if (ene_records_exist() && !ene_find_record(o.id)) {
        if (EneRecord* r = ene_record_create(o.id)) {
            r->category = 4;
            r->object_ref = 1;
        }
    }
}

void ene_obj_present(EneObj& o, bool cutscene_hides) {
    // A maximum near zero gives an empty life value instead of a division by zero.
    const float life = o.hp_max < 1e-5f ? 0.0f : std::clamp(o.hp / o.hp_max, 0.0f, 1.0f);
    if (o.damage_effect) {
        EfcDamageInput d;
        d.life = life;
        d.state = o.damage_shown;
        if (o.flags & ENE_OBJ_HIDDEN) d.events |= 1u;
        // A refused write drops the id, so later updates do not address that effect again.
        if (!efc_damage_write(o.damage_effect, d)) o.damage_effect = 0;
    }
    if (o.effect) {
        uint32_t bits = o.effect_bits;
        if (o.flags & ENE_OBJ_HIDDEN) bits |= 1u;
        if (cutscene_hides) bits |= 2u;
        efc_ene_obj_bits(o.effect, bits);
        if (o.kind == ENE_OBJ_MISSILE) efc_ene_obj_set_level(o.effect, o.progress);
    }
    // The requests gathered by state_step are used up here.
    o.effect_bits = 0;
    uint32_t shown = 0;
    if (o.state == 1 && (o.flags & ENE_OBJ_APPEARED)) shown |= 1u << 2;
    if (ene_is_detected(o.id)) shown |= 1u << 4;
    // ene_obj_update clears the flag right after this call, so the mark goes out in a single
    // update. It is set where the own player is the killer, or for every player when the killer is
    // -2.
    if (o.flags & ENE_OBJ_DAMAGE_KILL) {
        const int own = ene_own_player();
        if (o.killer == -2 || (own >= 0 && o.killer == own)) shown |= 1u << 18;
    }
    ene_tgif_entry(TGIF_ENEMY_OBJECT, o.id, o.team, life, shown, false);
}

// The lethal area is added to the boss record and tied to the muzzle node of this object's model.
// Without a boss none is added, though state_step still enters state 3 and shows the beam.
void ene_hopper_final_attack(EneObj& o) {
    BossRecord* b = ene_boss();
    if (!b) return;
    BossPartRef ref;
    ene_part_ref_clear(ref);
    ref.shape_kind = 2;
    ref.placed = 1;
    ref.size_x = 2.0f, ref.size_y = 100.0f, ref.size_z = 0.0f;
    if (o.model >= 0 && model_ok(o.model)) {
        ref.object = ene_obj_model_handle(o.model);
        ref.node = std::max(0, ene_obj_model_node_find(o.model, "MMZL01", false));
    }
    ene_boss_add_lethal_area(*b, ref, int32_t(o.id), 3.0f);
}

// Gives back what ene_obj_create and the later steps acquired, but leaves the object in the list;
// the caller erases it. A record still marked live only loses its object reference, while any
// other is marked for removal.
void ene_obj_release(EneObj& o) {
    if (EneRecord* r = ene_find_record(o.id)) {
        if (!(r->flags & ENE_RF_LIVE)) r->flags |= ENE_RF_REMOVE;
        r->object_ref = 0;
    }
    ene_arms_unit_destroy(o.main_arms);
    ene_arms_unit_destroy(o.sub_arms);
    o.main_arms = o.sub_arms = nullptr;
    drop_effects(o);
    for (SoundRequest*& h : o.sounds) ene_sound_release(h);
    ene_tgif_entry(TGIF_ENEMY_OBJECT, o.id, o.team, 0.0f, 0, true);
    if (model_ok(o.model)) ene_obj_model_destroy(o.model);
    o.model = -1;
}

// Returns true on every machine that recognises the missile, but only the master sends the
// message, as it goes to all and would otherwise arrive several times.
bool ene_obj_missile_warning(const EneObj& o) {
    if (o.kind != ENE_OBJ_MISSILE || !is_coop_battle()) return false;
    // The first missile of the last launch phase.
    const int serial = int((uint32_t(o.id) >> 15) & 0xFFu);
    // Serials count on through the phases from 1: with 4 missiles in the first and 6 in the
    // second, the third begins at serial 11.
    if (serial != 1 + ene_object_sort_count(0, -1) + ene_object_sort_count(1, -1)) return false;
    ene_obj_hud_missile_warning(int(kFps * 3.0f));
    if (ene_is_master() && !battle_over() && !cut_now()) {
        const bool pinch = ene_pinch();
        // An enemy-side line to everyone, shown by the display value.
        comm_send_enemy_message(pinch ? 385 : 370, ene_plain_robot_slot(pinch, ene_get_battle_enemy_mode()), false,
                                COMM_TO_ALL);
    }
    return true;
}

// The players' side has base areas on this stage, and the control points place the point on
// that side (nearer the players' base than the enemies').
bool ene_obj_in_players_base(const Vec3& p) {
    const int enemies = ene_get_enemy_team(-1);
    // With no definite enemy team there is no players' side to test against.
    if (enemies != 0 && enemies != 1) return false;
    const int players = 1 - enemies;
    return stgobj_list_contains(players) && ctpt_field_side_at(p) == players;
}

// Runs on every update, so the detection time starts again for as long as the object is in the
// base area.
void ene_obj_base_approach(EneObj& o) {
    const Vec3 at{o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]};
    if (!ene_obj_in_players_base(at)) return;
    ene_set_detected(o.id, -1, false, float(std::clamp(ene_detection_seconds(), 0, 3600)));
    if (o.kind == ENE_OBJ_HOPPER && is_coop_battle()) ene_obj_hud_warning(0x2000u);
}

// One update of one object, and its order matters: received aim and damage come before the state
// step so that they count at once, while model, effects and the HUD entry come after it so that
// they show the result.
void ene_obj_update(EneObj& o, int send_countdown) {
    o.aim_countdown = send_countdown;
    const bool master = ene_is_master();
    o.prev_matrix = o.matrix;
    if (o.flags & ENE_OBJ_AIM_WAITS) {
        // The master has its own aim from ene_hopper_aim and ignores the received one; the flag is
        // cleared either way.
        if (!master) {
            o.pitch_target = o.received.pitch;
            o.yaw_target = o.received.yaw;
            o.spare_aim = o.received.spare;
        }
        o.flags &= ~ENE_OBJ_AIM_WAITS;
    }
    // Only state 3 sets it again, and ene_obj_list_update reads it after this call to decide on
    // the shared beam sound.
    o.flags &= ~ENE_OBJ_BEAM;
    ene_obj_damage_step(o);
    if (o.kind == ENE_OBJ_HOPPER) {
        // A signed difference, so it turns negative after the end time even across a wrap of the
        // clock. The flags come on at 12 s left and at the end, and are not cleared here.
        const int32_t left = int32_t(o.hop.end_time - ene_now_ms());
        if (left < 12000) o.flags |= ENE_OBJ_TIME_SHORT;
        if (left < 0) o.flags |= ENE_OBJ_TIME_UP;
    }
    const int before = o.state;
    o.state_at_start = before;
    o.state_cue = -1;
    if (o.kind != ENE_OBJ_HOPPER) o.body_turned = false;
    state_step(o);
    ene_obj_update_sounds(o);
    if (o.state != 1) o.flags &= ~ENE_OBJ_APPEARED;
    if (o.kind == ENE_OBJ_PLANT) plant_motion(o);
    if (o.kind == ENE_OBJ_MISSILE) missile_motion(o);
    // Judged by the state before the step: an object that has just become active is hidden for one
    // more update, and one just destroyed is still drawn in this one.
    const bool hidden =
        before == 0 || before == 2 || before == 5 || objects_hidden();
    if (hidden) o.flags |= ENE_OBJ_HIDDEN;
    else o.flags &= ~ENE_OBJ_HIDDEN;
    if (model_ok(o.model)) ene_obj_model_place(o.model, o.matrix, hidden);
    // A standing hopper's feet follow the ground under them.
    if (o.kind == ENE_OBJ_HOPPER && o.hop.hop_state == 0 && !hidden && model_ok(o.model))
        ene_hopper_place_legs(o.hop, o.model);
    // The fade: in while appearing (mode 8), out while fading away (mode 11).
    if (model_ok(o.model)) {
        const float in = o.state_timer / float(std::max(1, int(o.appear_time * kFps)));
        if (o.state == 1 && in < 1.0f) ene_obj_model_fade(o.model, 8, in);
        else if (o.state == 4) ene_obj_model_fade(o.model, 11, 1.0f - o.state_timer / float(int(kFps * 2)));
        else ene_obj_model_fade(o.model, 0, 0.0f);
    }
    ene_obj_present(o, objects_hidden());
    if ((o.flags & ENE_OBJ_DAMAGE_KILL)) o.flags &= ~ENE_OBJ_DAMAGE_KILL;
    ene_obj_base_approach(o);
    if (master && o.kind == ENE_OBJ_HOPPER) ene_obj_send_aim(o);
    o.prev_hp = o.hp;
    o.state_timer += ene_frame_advance();
    // After the addition, so that a new state begins at exactly 0.
    if (o.state != before) o.state_timer = 0;
}

void ene_obj_list_update() {
    EneObjList* list = g_list.get();
    if (!list) return;
    bool beam = false;
    for (auto it = list->objs.begin(); it != list->objs.end();) {
        EneObj& o = *it;
        const EneEvent* e = ene_find_event(enemy_id_event_key(o.id));
        // A missing or finished event retires its object, but it is erased only in state 5, which
        // leaves time for the fade or the final attack. Until the event ends, objects in state 5
        // stay listed and ene_obj_count_gone can count them.
        if (!e || e->state == 3 || e->request_state == 3) {
            o.flags |= ENE_OBJ_RETIRE;
            if (o.state == 5) {
                ene_obj_release(o);
                // erase gives the next element, so the increment at the end of the loop must be
                // skipped.
                it = list->objs.erase(it);
                continue;
            }
        }
        ene_obj_update(o, list->send_countdown);
        beam = beam || (o.flags & ENE_OBJ_BEAM);
        ++it;
    }
    const bool cut = cut_now();
    list->beam_sound = beam && !cut;
    if (list->beam_sound) {
        // One loop without a position serves all beams; it is started only when none is held.
        if (!list->beam_loop) list->beam_loop = snd_se_request(66757, 1.0f, 0, 0.0f, 0.0f);
    } else {
        ene_sound_release(list->beam_loop);
    }
    // The objects above saw the value before this reset, so each gets one update with the
    // countdown at or below 0. With a frame advance of 1 they see 11 down to 0, one round in 12
    // updates.
    if (list->send_countdown <= 0) list->send_countdown = int(kFps * 0.2f);
    list->send_countdown -= std::max(0, int(ene_frame_advance()));
}

EneObj* ene_find_object(EneObjList* list, EnemyId id) {
    if (!list || id == ENEMY_ID_NONE) return nullptr;
    for (EneObj& o : list->objs)
        if (o.id == id) return &o;
    return nullptr;
}

EneObj* ene_obj_first(EneObjList* list) { return list && !list->objs.empty() ? &list->objs.front() : nullptr; }

// Looks the object up by address, so obj must still be in the list; the last object and an unknown
// pointer both give null. The walk starts from the front on each call.
EneObj* ene_obj_next(EneObjList* list, const EneObj* obj) {
    if (!list || !obj) return nullptr;
    for (auto it = list->objs.begin(); it != list->objs.end(); ++it)
        if (&*it == obj) return ++it == list->objs.end() ? nullptr : &*it;
    return nullptr;
}

namespace {
// Key 0 counts the objects of all events; a null list counts as empty.
template <class P>
int count_if_key(const EneObjList* list, int key, P p) {
    if (!list) return 0;
    int n = 0;
    for (const EneObj& o : list->objs)
        if ((key == 0 || enemy_id_event_key(o.id) == key) && p(o)) ++n;
    return n;
}
}  // namespace

// Destroyed and fading objects still count as alive here; only state 5 does not.
int ene_obj_count_alive(const EneObjList* l, int key) {
    return count_if_key(l, key, [](const EneObj& o) { return o.state != 5; });
}
int ene_obj_count_gone(const EneObjList* l, int key) {
    return count_if_key(l, key, [](const EneObj& o) { return o.state == 5; });
}
int ene_obj_count(const EneObjList* l, int key) {
    return count_if_key(l, key, [](const EneObj&) { return true; });
}

// Takes points away: set comes in with candidate points and goes out without those that objects
// still use. The last element fills the gap, so the order is not kept: {3, 5, 7, 9} with point 5
// in use becomes {3, 9, 7}. Objects in state 5 have given up their point, and key 0 takes in all
// events.
void ene_obj_collect_used_points(const EneObjList* list, std::vector<int>& set, int key) {
    if (!list) return;
    for (const EneObj& o : list->objs) {
        if (o.state == 5 || (key != 0 && enemy_id_event_key(o.id) != key)) continue;
        auto it = std::find(set.begin(), set.end(), o.point);
        if (it != set.end()) {
            *it = set.back();
            set.pop_back();
        }
    }
}

bool ene_obj_battle_over() { return (battle_hud_work().flags & 0x100u) != 0; }
