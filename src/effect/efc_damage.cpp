/*
 * Turns one owner's life, gauges, state and event bits into emitters, scene objects and lights.
 * The outside functions find the effect by id and change its input record, in. start picks the
 * owner's table row. Each update compares in with the _prev fields, sets one level per spot,
 * creates or drops objects, hands the levels to the spot helpers and lets objects_step place and
 * draw. The inputs are copied to the _prev fields last, because a comparison made after that copy
 * would see no change. A map at the end keeps one effect per key for callers that report by key.
 */
#include "core/gamerule.h"
#include "effect/efc_damage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "base/mtxstack.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_env.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/robmodel.h"
#include "player/player.h"
#include "player/player_work.h"
#include "stage/light_efc.h"

namespace {
// Tolerance for ratio comparisons: a value this close to zero counts as empty, and float noise is
// not taken for a change.
constexpr float kEps = 0.00001f;
// For robots kind 3 resolves to part -1 and kind 4 to part 2; for a scene object both mean node 0.
constexpr AttachPoint kPlace{3, 0}, kCentre{4, 0};
// Indexed by EfcDamageObject, so the order must follow that enum. EDO_DOWNED, EDO_PARAM and
// EDO_AURA are zero because their ids are chosen at run time, from the row, the flash lookup and
// the aura variant.
constexpr uint32_t kObjectId[EDO_COUNT] = {0,        0,        0x300600, 0x300800, 0x300800, 0x300c00,
                                           0x302800, 0,        0x301d00, 0,        0x302d00, 0x302f00,
                                           0x303a00, 0x303c00, 0x303b00, 0x304100};
// True in the update where a bit goes from clear to set. A bit the owner holds does not fire again
// until an update has run without it.
bool newly(uint32_t now, uint32_t prev, uint32_t bit) { return (now & bit) && !(prev & bit); }
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

uint32_t efc_damage_spawn(const EfcDamageArgs& a) {
    LocatorTriple t;
    t.callback = a.attach.callback;
    t.first = a.attach.first;
    t.second = a.attach.second;
    return efc_spawn_effect(new EfcDamage(a), t);
}

// Replaces the whole input record but keeps the event bits already waiting, so bits added by
// efc_damage_add_events before this write still reach update. For the other inputs the last write
// wins, and they are not clamped here.
bool efc_damage_write(uint32_t id, const EfcDamageInput& in) {
    auto* e = dynamic_cast<EfcDamage*>(effect_from_id(id));
    if (!e) return false;
    const uint32_t events = e->in.events | in.events;
    e->in = in;
    e->in.events = events;
    return true;
}

// Takes the address of an id rather than the id, and a null address is ignored.
void efc_damage_set_life(const uint32_t* slot, float value) {
    if (!slot || !effect_manager) return;
    if (auto* e = dynamic_cast<EfcDamage*>(effect_from_id(*slot))) e->in.life = clampf(value, 0.0f, 1.0f);
}

namespace {
// Gives null for a missing manager, a stale id or an effect of another type, which lets the
// setters below ignore such ids.
EfcDamage* damage_of(uint32_t id) { return effect_manager ? dynamic_cast<EfcDamage*>(effect_from_id(id)) : nullptr; }
}  // namespace

void efc_damage_set_level(uint32_t id, float level) {
    if (EfcDamage* e = damage_of(id)) e->in.life = clampf(level, 0.0f, 1.0f);
}
void efc_damage_add_events(uint32_t id, uint32_t bits) {
    if (EfcDamage* e = damage_of(id)) e->in.events |= bits;
}
void efc_damage_set_state(uint32_t id, int32_t state) {
    if (EfcDamage* e = damage_of(id)) e->in.state = state;
}

// Returns 0 to refuse the owner and 1 once the row, spot looks and splashes are set. update reads
// through row without testing it, so a failed lookup has to end here.
int EfcDamage::start() {
    // Refused as stated: no owner, an unknown owner kind, instance owner 0.
    if (args.owner == -1 || args.owner_kind < 0 || args.owner_kind > 3) return 0;
    if (args.owner_kind == 3 && args.owner == 0) return 0;
    row = efc_emitter_set_lookup(args.owner_kind, args.owner);
    if (!row) return 0;
    // Only the looks of spots 7 and 8 carry a different second emitter; variant 1 selects it in
    // this battle kind.
    const int variant = efc_battle_kind() == kBattleKindTeamAether ? 1 : 0;
    for (int i = 0; i < EFC_DAMAGE_SPOTS; ++i) {
        spot[i].def = row->spots[i];
        spot[i].variant = (i == 7 || i == 8) ? variant : 0;
    }
    for (DamageSplash& s : splash) s = DamageSplash{};
    return 1;
}

// Looks the owner up afresh on each call instead of keeping a pointer. Kind 2 has no lookup here
// and counts as present.
bool EfcDamage::owner_present() const {
    switch (args.owner_kind) {
    case 0:
    case 1:
        return get_player_robot(args.owner) != nullptr;
    case 3:
        return oso_get_instance(uint32_t(args.owner)) != nullptr;
    default:
        return true;
    }
}

void EfcDamage::stop_showing() {
    for (int i = 0; i < EDO_COUNT; ++i)
        if (i != EDO_DEATH && object[i]) oso_destroy(&object[i]);
    object[EDO_DEATH] = 0;
    emitter_stop(&trail);
    for (DamageSpot& s : spot) {
        efc_damage_spot_stop(&s);
        // Stopping the emitters is not enough: efc_damage_spot_update skips a slot whose emitter
        // and point still match, so stale values would keep the spot dark after the owner returns.
        for (DamageSlot& sl : s.slot) sl = DamageSlot{};
    }
    barrier_light = gauge_light = 0;
}

int EfcDamage::finish() {
    stop_showing();
    return 1;
}

// Replaces whatever the slot holds and starts the new object's motion from frame 0. An id of 0
// just empties the slot. If the point cannot be resolved, the object starts at the origin until a
// later placement succeeds.
void EfcDamage::recreate(int slot, uint32_t id, const AttachPoint& at) {
    if (object[slot]) oso_destroy(&object[slot]);
    if (!id) return;
    OsoDesc d;
    d.id = id;
    Vec3 p{0, 0, 0};
    efc_point_position(args.owner_kind, args.owner, at, &p);
    d.pos = p;
    object[slot] = oso_create_desc(d);
    if (object[slot]) oso_restart_motion(object[slot], 0.0f);
}

// Returns false for an empty slot or an unresolved point; in the second case the object keeps its
// last matrix.
bool EfcDamage::place(int slot, const AttachPoint& at) {
    Mat4 m;
    if (!object[slot] || !efc_point_matrix(args.owner_kind, args.owner, at, &m)) return false;
    oso_set_node_matrix(object[slot], 0, m);
    return true;
}

// Draws the object while its motion plays and destroys it afterwards, so an object shown this way
// cleans up its own slot. The aura and shield are drawn directly instead, since their ramps decide
// how long they live.
void EfcDamage::show(int slot) {
    if (!object[slot]) return;
    if (!oso_is_motion_playing(object[slot])) {
        oso_destroy(&object[slot]);
        return;
    }
    oso_draw(object[slot], -1.0f);
}

// Starts an emitter without keeping a handle, so the effect cannot stop it later. A bit that stays
// set starts another one each update.
void EfcDamage::emit_on_part(int emitter, int part) {
    LocatorTriple t;
    if (!efc_point_locator(args.owner_kind, args.owner, AttachPoint{1, part}, &t) || !emitter_groups_ready()) return;
    EmitterParams p;
    efc_damage_params(&p, args.spawn_group, 1.0f);
    emitter_spawn(nullptr, emitter, locator_create(t), p);
}

// Handles the barrier's sweeping light, hit flash and objects. It compares in.barrier with
// barrier_prev, so it must run before update stores the new values.
void EfcDamage::barrier_look(float dt) {
    const uint32_t ev = in.events;
    float colour[3] = {1, 1, 1}, glow = 0.0f;
    if (!(ev & 0x1)) {
        if (!(ev & 0x4000000) && in.barrier > kEps) {
            // The counter runs in a 240-frame cycle: nothing shows up to 180, then the light
            // sweeps for 60. Dropping the handle at the wrap detaches the next sweep from the old
            // light.
            barrier_pulse += dt;
            if (barrier_pulse > 240.0f) {
                barrier_pulse = 0.0f;
                barrier_light = 0;
            }
            if (barrier_pulse > 180.0f) {
                const float u = (barrier_pulse - 180.0f) / 60.0f;
                // Smoothstep of u, so the sweep starts and ends slowly. At counter 210, u and s
                // are 0.5, the offset below is 0 and the intensity is 1; at both ends the offset
                // is 1.5 either way and the intensity is 0.
                const float s = 3 * u * u - 2 * u * u * u;
                Mat4 m;
                if (efc_point_matrix(args.owner_kind, args.owner, AttachPoint{1, 2}, &m)) {
                    const float off = 3.0f * s - 1.5f;
                    LightEfcRequest q{};
                    q.flags = 0x20000u | 0x2000u;
                    q.def_id = 1085;
                    q.weapon_kind = -1;
                    q.intensity = 1.0f - (2 * u - 1) * (2 * u - 1);
                    q.position[0] = m.m[3] + m.m[1] * off;
                    q.position[1] = m.m[7] + m.m[5] * off;
                    q.position[2] = m.m[11] + m.m[9] * off;
                    q.direction[0] = m.m[1], q.direction[1] = m.m[5], q.direction[2] = m.m[9];
                    light_efc_start(q, &barrier_light, barrier_light);
                }
                levels[12] = 1;
            }
        }
        // Any real loss of barrier restarts the 15-frame flash. One frame later f is (14/15)
        // squared, about 0.87, which gives red and green about 2.31, blue 1.17 and glow 0.17.
        if (barrier_prev > in.barrier + kEps) barrier_flash = 15.0f;
        if (barrier_flash > kEps) {
            barrier_flash -= dt;
            const float f = (barrier_flash / 15.0f) * (barrier_flash / 15.0f);
            colour[0] = colour[1] = 1 + 1.5f * f;
            colour[2] = 1 + 0.2f * f;
            glow = 0.2f * f;
        }
    }
    // Written on every call, even when nothing flashes, so that white and zero glow replace the
    // last flash tint.
    if (RobModel* m = (args.owner_kind <= 1) ? get_player_robot(args.owner) : nullptr) {
        for (int k = 0; k < 3; ++k) m->colour[k] = colour[k];
        m->emission = glow;
    }
    if (std::fabs(in.barrier - barrier_prev) >= kEps && !(ev & 0x1)) {
        // The barrier has just run out while the state is not 0, so the break emitter plays on
        // part 3.
        if (in.state != 0 && in.barrier < kEps) emit_on_part(2282, 3);
        if (in.barrier > 0.99999f && barrier_prev < kEps && !object[EDO_BARRIER])
            recreate(EDO_BARRIER, kObjectId[EDO_BARRIER], kPlace);
    }
    if (object[EDO_BARRIER]) {
        place(EDO_BARRIER, kPlace);
        show(EDO_BARRIER);
    }
}

// Runs one frame. Spot levels are first set from the inputs, then overridden by the state and
// finally by the hidden bit, so the order of these blocks decides which rule wins.
int EfcDamage::update() {
    if (!owner_present()) {
        // The owner went away without killing the effect: show nothing more and read
        // nothing of it; whatever was written meanwhile is dropped.
        if (!owner_gone) stop_showing();
        owner_gone = true;
        in.events = 0;
        return 1;
    }
    owner_gone = false;
    // Timers and ramps below move by this scale, so they keep their length when the frame rate
    // changes.
    const float dt = efc_frame_time_scale();
    const uint32_t ev = in.events, pev = events_prev;
    int32_t* L = levels;
    for (int i = 0; i < EFC_DAMAGE_SPOTS; ++i) L[i] = 0;
    // 1-3: life, level gauge and stock gauge levels.
    const int life_level = in.life > 0.5f ? 0 : in.life > 0.25f ? 1 : in.life > kEps ? 2 : 3;
    // Life 0.5 is already level 1 and 0.25 level 2, because the comparisons are strict; level 3
    // means no life left.
    L[0] = life_level;
    int gauge_def = 0;
    if (in.level_gauge > kEps) {
        // The whole percentage: 0.249 is 24, below the first threshold.
        const int pct = int(in.level_gauge * 100.0f);
        static const int kTh[2][3] = {{25, 50, 100}, {20, 40, 60}};
        const int* th = kTh[efc_battle_kind() == kBattleKindSolo ? 1 : 0];
        // Counts the thresholds reached. A gauge of 0.45 gives 45: that passes only 25 in the
        // usual row, so level 1 and light 1081, but passes 20 and 40 in the solo row, so level 2
        // and light 1082.
        int g = 0;
        for (int k = 0; k < 3; ++k) g += pct >= th[k];
        L[7] = L[8] = g;
        static const int kLight[4] = {0, 1081, 1082, 1083};
        gauge_def = kLight[g];
    }
    if (in.stock_gauge > kEps) L[11] = in.stock_gauge < 0.25f ? 0 : in.stock_gauge < 0.7f ? 1 : 2;
    // 4: hits.
    if (life_prev > in.life) hit_timer = efc_frames(1.0f);
    // The heavy timer does not light spot 2 by itself; it raises the level from 1 to 2 while the
    // hit timer is running.
    if (ev & 0x200) heavy_timer = efc_frames(1.2f);
    if (hit_timer > 0.0f) {
        hit_timer -= dt;
        L[2] = heavy_timer > 0.0f ? 2 : 1;
    }
    if (heavy_timer > 0.0f) heavy_timer -= dt;
    // 5: the barrier (robots).
    if (robot_row()) barrier_look(dt);
    // 6: recovery.
    if ((life_prev < in.life && life_prev > 0.0f) || (ev & 0x40000)) recovery_timer = efc_frames(1.0f);
    if (recovery_timer > 0.0f) {
        recovery_timer -= dt;
        L[3] = 1;
    }
    // Reaching full life cuts the recovery look short and plays one object instead. Going from 0.9
    // to 1 does this, but from 0 to 1 does not, since life_prev must be above zero.
    if (in.life >= 1.0f && std::fabs(in.life - life_prev) >= kEps && life_prev > 0.0f) {
        recovery_timer = 0.0f;
        L[3] = 0;
        efc_damage_spot_kill(&spot[3]);
        if (!(ev & 0x801)) recreate(EDO_RECOVERY, kObjectId[EDO_RECOVERY], kPlace);
    }
    // 7: guard.
    if (ev & 0x10008) {
        L[4] = 1;
        // guard keeps the last position for the end object created below. If the point fails, the
        // bit is removed from in.events, which becomes events_prev, so the next update will not
        // place that object at an outdated point.
        if (!efc_point_position(args.owner_kind, args.owner, kPlace, &guard)) in.events &= ~0x10000u;
    } else {
        if ((pev & 0x10008) && !(ev & 0x1)) recreate(EDO_GUARD_END, kObjectId[EDO_GUARD_END], kPlace);
        if (pev & 0x10000) {
            recreate(EDO_GUARD_END2, kObjectId[EDO_GUARD_END2], kPlace);
            if (object[EDO_GUARD_END2]) {
                Mat4 m;
                mat_identity(m);
                mat_translate(m, guard.x, guard.y, guard.z);
                oso_set_node_matrix(object[EDO_GUARD_END2], 0, m);
            }
        }
    }
    // 8: the trail, a new emitter every update while asked for.
    emitter_stop(&trail);
    if (ev & 0x80000) {
        L[6] = 1;
        LocatorTriple t;
        if (efc_point_locator(args.owner_kind, args.owner, AttachPoint{-2, 0}, &t) && emitter_groups_ready()) {
            EmitterParams p;
            efc_damage_params(&p, args.spawn_group, 1.0f);
            emitter_spawn(&trail, 1850, locator_create(t), p);
        }
    }
    // 9: newly set bits.
    if (!(ev & 0x1)) {
        if (newly(ev, pev, 0x100000)) recreate(EDO_FLASH, kObjectId[EDO_FLASH], kPlace);
        if (newly(ev, pev, 0x20)) recreate(EDO_SPARK, kObjectId[EDO_SPARK], kPlace);
        if (newly(ev, pev, 0x20000)) recreate(EDO_STATUS, kObjectId[EDO_STATUS], kPlace);
    }
    // 10: spots straight from bits.
    L[5] = (ev & 0x80) ? 1 : 0;
    L[10] = (ev & 0x400000) ? 1 : 0;
    L[13] = (ev & 0x40000000) ? 1 : 0;
    L[14] = (ev & 0x80000000u) ? 1 : 0;
    // 11: the parameter object.
    if (robot_row() && (ev & 0x1000) && in.barrier < kEps) {
        EfcFlash f;
        if (efc_flash_lookup(in.param_row, 1, args.owner, 0xFFFFFFFFu, &f) >= 0 && f.entry.object) {
            // The id comes from the lookup, not kObjectId, and the scale has to be set after
            // recreate because a new instance replaces the old one.
            recreate(EDO_PARAM, f.entry.object, kCentre);
            if (OsoInstance* inst = oso_get_instance(object[EDO_PARAM])) inst->extra_value = f.scale;
        }
    }
    // 12: spin.
    if (ev & 0x2000) {
        // While the bit stays set the object restarts and the timer returns to 40 each update, so
        // the spin runs down after the bit clears.
        recreate(EDO_SPIN, kObjectId[EDO_SPIN], kCentre);
        spin_timer = 40.0f;
    }
    // 13, 14: aura and squash ramps.
    if (robot_row()) aura_ramp = clampf(aura_ramp + ((ev & 0x4000) ? dt : -dt), 0.0f, 20.0f);
    // Jumps to 20 while the bit is set and then falls, whereas the aura ramp climbs and falls at
    // the same rate.
    squash_ramp = clampf((ev & 0x8000) ? 20.0f : squash_ramp - dt, 0.0f, 20.0f);
    if (aura_ramp <= kEps) {
        if (object[EDO_AURA]) oso_destroy(&object[EDO_AURA]);
        aura_variant = -1;
    } else if (!object[EDO_AURA]) {
        const PlayerWork* w = get_player_work(args.owner);
        // The variant is chosen when the object is created and stays until the ramp reaches zero,
        // so a change in the player's motion does not swap a visible aura.
        aura_variant = (w && (w->flags & 0x4) && player_motion_blocks_action(args.owner)) ? 1 : 0;
        recreate(EDO_AURA, aura_variant ? 0x304000 : 0x301e00, kCentre);
    }
    // 15: shield ramp.
    const int32_t o = args.owner;
    const PlayerWork* pw = robot_row() ? get_player_work(o) : nullptr;
    if (robot_row() && !(ev & 0x1) && o != -4 && o != -5 && o != -6 && pw) {
        const RobotAssembly* as = get_player_assembly(o);
        // The shield rises while the assembly lowers damage and life is full; otherwise it fades
        // over at most 30 frames before its object is destroyed.
        const bool up = as && as->damage_factor < 0.99999f && in.life > 0.99999f;
        shield_ramp = clampf(shield_ramp + (up ? dt : -dt), 0.0f, 30.0f);
        if (shield_ramp <= kEps) {
            if (object[EDO_SHIELD]) oso_destroy(&object[EDO_SHIELD]);
        } else if (!object[EDO_SHIELD]) {
            recreate(EDO_SHIELD, kObjectId[EDO_SHIELD], kCentre);
        }
    }
    // 16, 17: marker and gauge objects.
    if (!(ev & 0x1)) {
        if (newly(ev, pev, 0x200000)) {
            recreate(EDO_MARKER, kObjectId[EDO_MARKER], kPlace);
            if (OsoInstance* inst = oso_get_instance(object[EDO_MARKER])) inst->mode = (inst->mode & ~0xFFu) | 8u;
        }
        if (in.level_gauge > level_gauge_prev + kEps || newly(ev, pev, 0x800000)) {
            // A further rise does not restart an object that is still playing; show empties the
            // slot when the motion ends.
            if (!object[EDO_GAUGE_UP]) recreate(EDO_GAUGE_UP, kObjectId[EDO_GAUGE_UP], kCentre);
        } else if (in.level_gauge < level_gauge_prev - kEps) {
            if (!object[EDO_GAUGE_DOWN]) recreate(EDO_GAUGE_DOWN, kObjectId[EDO_GAUGE_DOWN], kCentre);
        }
    }
    // 18: one-shot status emitters on the body.
    if (robot_row() && !(ev & 0x1)) {
        if (ev & 0x8000000) emit_on_part(2551, 2);
        if (ev & 0x10000000) emit_on_part(2552, 2);
        if (ev & 0x20000000) emit_on_part(2554, 2);
    }
    // 19: burst A.
    if (ev & 0x100) efc_damage_burst(args.owner_kind, args.owner, row->burst_a, args.spawn_group);
    // 20: the state.
    if (in.state == 0) {
        // The burst and death object belong to the change into state 0. state_prev starts at 0, so
        // an effect whose first input is already state 0 does not burst.
        if (state_prev != 0) {
            if (!(ev & 0x400)) efc_damage_burst(args.owner_kind, args.owner, row->burst_b, args.spawn_group);
            Mat4 m;
            if (row->death_object && efc_point_matrix(args.owner_kind, args.owner, kCentre, &m)) {
                // The death object releases itself when its motion ends; it is not kept.
                OsoDesc d;
                d.id = row->death_object;
                d.pos = Vec3{m.m[3], m.m[7], m.m[11]};
                mtx_get_euler_zyx(&m, &d.rot);
                OsoHandle h = oso_create_desc(d);
                if (h) {
                    oso_set_node_matrix(h, 0, m);
                    oso_restart_motion(h, 0.0f);
                    oso_destroy_at_end(h);
                }
            }
        }
        // Level 4 comes from the row or bit 0x10; otherwise bit 0x40 keeps the life level, and
        // without it spot 0 goes dark.
        L[0] = (row->death_level || (ev & 0x10)) ? 4 : (ev & 0x40) ? life_level : 0;
        for (int k : {1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13}) L[k] = 0;
        gauge_def = 0;
        efc_damage_splash_arm(splash, row->splash);
    } else if (in.state == 2) {
        // Only on entering state 2, and only for rows with a downed point; the light sits half a
        // unit from that point towards the camera.
        if (state_prev != 2 && !(ev & 0x1) && row->downed && row->downed->count) {
            recreate(EDO_DOWNED, row->downed_object, row->downed->points[0]);
            Vec3 at;
            if (efc_point_position(args.owner_kind, args.owner, row->downed->points[0], &at)) {
                Vec3 to = vec3_sub(efc_camera_eye(), at);
                vec_normalize(to);
                LightEfcRequest q{};
                q.flags = 0x4000u;
                q.def_id = 1067;
                q.weapon_kind = -1;
                q.intensity = 1.0f;
                q.position[0] = at.x + to.x * 0.5f;
                q.position[1] = at.y + to.y * 0.5f;
                q.position[2] = at.z + to.z * 0.5f;
                light_efc_start(q, nullptr, 0);
            }
        }
        for (int k : {1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13}) L[k] = 0;
        // Spot 9 is lit in this state alone, with the first bit winning if both are set.
        L[9] = (ev & 0x1000000) ? 1 : (ev & 0x2000000) ? 2 : 0;
    } else {
        // Bit 0x2 trades the life look of spot 0 for spot 1.
        if (ev & 0x2) L[0] = 0, L[1] = 1;
        else L[1] = 0;
        if (ev & 0x40) L[3] = 0, recovery_timer = 0.0f;
        // Back to idle, so the next change to state 0 can arm the splashes again.
        if (row->splash)
            for (DamageSplash& s : splash) s = DamageSplash{};
    }
    // 21: hidden.
    if (ev & 0x1) {
        for (int k = 0; k < EFC_DAMAGE_SPOTS; ++k) L[k] = 0;
        gauge_def = 0;
        // Killing the emitters is safe for later restarts because the levels are now 0, and the
        // spot update that follows clears the slots too.
        for (DamageSpot& s : spot) efc_damage_spot_kill(&s);
    }
    // 22: spots and splashes.
    for (int k = 0; k < EFC_DAMAGE_SPOTS; ++k)
        efc_damage_spot_update(&spot[k], L[k], args.owner_kind, args.owner, args.spawn_group);
    efc_damage_splash_update(splash, row->splash, args.owner_kind, args.owner, args.spawn_group);
    // 23-26: the objects.
    objects_step();
    // 27: the gauge light.
    if (!gauge_def) {
        gauge_light = 0;
    } else {
        Mat4 m;
        if (efc_point_matrix(args.owner_kind, args.owner, kPlace, &m)) {
            LightEfcRequest q{};
            q.flags = 0x2000u;
            q.def_id = gauge_def;
            q.weapon_kind = -1;
            q.intensity = 1.0f;
            q.position[0] = m.m[3] + m.m[1] * 1.5f;
            q.position[1] = m.m[7] + m.m[5] * 1.5f;
            q.position[2] = m.m[11] + m.m[9] * 1.5f;
            light_efc_start(q, &gauge_light, gauge_light);
        }
    }
    // 28.
    life_prev = in.life;
    barrier_prev = in.barrier;
    level_gauge_prev = in.level_gauge;
    stock_gauge_prev = in.stock_gauge;
    state_prev = in.state;
    // Taken from in.events rather than ev, so the guard bit dropped above stays dropped. The bits
    // are then cleared, while the other inputs keep their values until the next write.
    events_prev = in.events;
    in.events = 0;
    return 1;
}

// Places and draws what update has created. It still needs this frame's bits, so it must run
// before they are cleared.
void EfcDamage::objects_step() {
    const uint32_t ev = in.events;
    if (object[EDO_DOWNED] && row->downed && row->downed->count) {
        Vec3 at;
        if (efc_point_position(args.owner_kind, args.owner, row->downed->points[0], &at)) {
            const Vec3 d = vec3_sub(at, efc_camera_eye());
            Mat4 m;
            mat_identity(m);
            mat_translate(m, at.x, at.y, at.z);
            // Yaw and pitch come from the line between camera and point, so the object keeps
            // facing along the view.
            mat_rot_y(m, std::atan2(d.x, d.z));
            mat_rot_x(m, -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
            oso_set_node_matrix(object[EDO_DOWNED], 0, m);
        }
        show(EDO_DOWNED);
    }
    if (object[EDO_RECOVERY]) {
        Mat4 m;
        if (efc_point_matrix(args.owner_kind, args.owner, kPlace, &m)) {
            mat_scale(m, row->recovery_scale[0], row->recovery_scale[1], row->recovery_scale[2]);
            oso_set_node_matrix(object[EDO_RECOVERY], 0, m);
        }
        show(EDO_RECOVERY);
    }
    place(EDO_GUARD_END, kPlace);
    show(EDO_GUARD_END);
    // Drawn without being placed: its matrix was fixed at creation, at the saved guard position.
    show(EDO_GUARD_END2);
    place(EDO_FLASH, kPlace);
    show(EDO_FLASH);
    emitter_set_hidden(&trail, (ev & 0x1) != 0);
    place(EDO_SPARK, kPlace);
    show(EDO_SPARK);
    place(EDO_STATUS, kPlace);
    show(EDO_STATUS);
    place(EDO_PARAM, kCentre);
    show(EDO_PARAM);
    if (object[EDO_SPIN]) {
        place(EDO_SPIN, kCentre);
        // Falls from 0.7 at timer 40 to 0 when the timer runs out.
        if (OsoInstance* inst = oso_get_instance(object[EDO_SPIN])) inst->extra_value = spin_timer * 0.0175f;
        spin_timer = spin_timer - efc_frame_time_scale() > 0.0f ? spin_timer - efc_frame_time_scale() : 0.0f;
        show(EDO_SPIN);
    }
    if (robot_row() && object[EDO_AURA]) {
        // The player records keep no aura or shield levels here: level 0 of each.
        const float m0 = aura_variant == 1 ? 0.7f : 0.5f;
        const float a = aura_ramp * 0.05f;
        if (OsoInstance* inst = oso_get_instance(object[EDO_AURA])) {
            inst->extra_value = a * m0;
            const float v = 1.0f - squash_ramp * 0.05f;
            inst->placement.scale = Vec3{1, v, v};
        }
        // With the bit set the size grows from 0.5 to 1 as a goes from 0 to 1; once it is clear
        // the size swells from 1 to 1.3 while a falls back. Both meet at 1 when the ramp is full,
        // and m0 scales the result.
        const float h = ((ev & 0x4000) ? a * 0.5f + 0.5f : a * -0.3f + 1.3f) * m0;
        Vec3 at;
        if (efc_point_position(args.owner_kind, args.owner, kCentre, &at)) {
            const RobModel* rm = get_player_robot(args.owner);
            Mat4 m;
            mat_identity(m);
            mat_translate(m, at.x, at.y, at.z);
            mat_rot_y(m, (rm ? rm->angles.y : 0.0f) + float(M_PI));
            mat_scale(m, h, h, 1.0f);
            oso_set_node_matrix(object[EDO_AURA], 0, m);
        }
        oso_draw(object[EDO_AURA], -1.0f);
    }
    if (robot_row() && object[EDO_SHIELD]) {
        if (OsoInstance* inst = oso_get_instance(object[EDO_SHIELD])) inst->extra_value = shield_ramp / 30.0f * 0.5f;
        place(EDO_SHIELD, kCentre);
        oso_draw(object[EDO_SHIELD], -1.0f);
    }
    if (object[EDO_MARKER]) {
        Vec3 at;
        if (efc_point_position(args.owner_kind, args.owner, kPlace, &at)) {
            Mat4 m;
            mat_identity(m);
            mat_translate(m, at.x, at.y, at.z);
            oso_set_node_matrix(object[EDO_MARKER], 0, m);
        }
        show(EDO_MARKER);
    }
    place(EDO_GAUGE_UP, kCentre);
    show(EDO_GAUGE_UP);
    place(EDO_GAUGE_DOWN, kCentre);
    show(EDO_GAUGE_DOWN);
}

// The stage objects' damage effects, by owner key: spawned on the object's first report
// while the effect system runs, and again after the effect system dropped one.
namespace {
// A function-local static, so the map is built on first use.
std::unordered_map<int32_t, uint32_t>& damage_effects() {
    static std::unordered_map<int32_t, uint32_t> m;
    return m;
}
}  // namespace

void efc_damage_report_by_key(int32_t key, uint32_t instance, int on, float level, uint32_t bits) {
    if (!efc_available() || !instance) return;
    // A reference into the map, with 0 for a new key, so the assignments below store the id
    // directly. instance is read only when spawning.
    uint32_t& id = damage_effects()[key];
    if (!id) {
        EfcDamageArgs a;
        a.owner_kind = 3;  // a scene object
        a.owner = int32_t(instance);
        id = efc_spawn_damage(a);
    }
    EfcDamageInput in;
    in.life = std::clamp(level, 0.0f, 1.0f);
    in.state = on ? 1 : 0;
    in.events = bits;
    // A failed write means the effect is gone. Clearing the id makes the next report spawn a new
    // one; this report's input is lost.
    if (id && !efc_damage_write(id, in)) id = 0;
}
void efc_damage_release_by_key(int32_t key) {
    auto it = damage_effects().find(key);
    if (it == damage_effects().end()) return;
    // The id may be 0 after a failed spawn or write, and then there is nothing to kill.
    if (it->second) effect_kill_ref(&it->second);
    damage_effects().erase(it);
}
