// The boss core on "CORE01" (its scene object, loop cue, HUD entry and enemy record), the
// threat table that ranks the players for every boss weapon, and the vital object whose
// motion speed follows the boss's vital ratio.
#include <algorithm>
#include <cmath>

#include "base/mtxstack.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "field/objaccess.h"
#include "effect/effect.h"
#include "enemy/object/ene_obj.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_data.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "base/enemy_id_fields.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "enemy/enemy_imports.h"
#include "field/machine.h"
#include "field/marker.h"
#include "hud/tgif.h"

namespace {

// Carries three pieces of boss state, each in a struct the caller owns and passes in.
// ene_core_setup creates what belongs to the core, ene_core_update re-poses it from
// ene_core_node_transform, and ene_core_release undoes the setup. The threat routines share one
// table: ene_boss_threat_update adds a timed amount per player, while ene_boss_add_threat adds the
// amounts earned by hits. The vital object is independent of both and eases its motion speed
// toward a target a little on each update.
constexpr float kFps = 60.0f;

bool muted() { return game_cutscene_playing(); }

// A player in a machine of kind 1, 6, 7 or 10 weighs more on the boss's threat table.
bool in_heavy_machine(int player) {
    const int32_t key = machine_of_player(player);
    const MachineWork* m = key >= 0 ? machine_find_record(uint32_t(key)) : nullptr;
    return m && (m->type == 1 || m->type == 6 || m->type == 7 || m->type == 10);
}

}  // namespace

// Overwrites c.object and c.effect without freeing them, so a core that is already set up must go
// through ene_core_release first.
void ene_core_setup(BossCore& c, uint32_t boss_object, int boss_kind) {
    c.boss_object = boss_object;
    // A failed lookup (negative) becomes 0, which ene_core_node_transform treats as no node.
    c.node = boss_object ? std::max(0, oso_find_node_exact(boss_object, "CORE01")) : 0;
    c.radius = 4.5f;
    c.handle = BOSS_CORE_HANDLE;
    c.effect = 0;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    // The result is ignored on purpose of order only: if there is no transform yet, the zeros
    // above stand and ene_core_update moves the object once one exists.
    ene_core_node_transform(c, &rot, &pos);
    if (oso_pool_ready()) {
        OsoDesc d;
        d.id = 0x2800400u;
        d.pos = pos;
        d.rot = rot;
        c.object = oso_create_desc(d);
        if (c.object) oso_play_motion("default0", c.object, 0.0f);
        // The core takes shots on a sphere of its radius owned by the core's handle, so a
        // round that meets it reaches the boss's hit dispatch (nothing could hit it before).
        if (ColBody** slot = c.object ? oso_get_collision_slot(c.object) : nullptr) {
            colbody_create(slot, 0.0f, 0.0f, 0.0f, c.radius, 8u);
            colbody_set_matrix(&pos, &rot, slot);
            colbody_set_owner(slot, c.handle);
        }
    }
    // A loop that is already held is kept, so a repeated setup does not start a second one.
    if (!c.loop_sound) c.loop_sound = snd_se_play_at_held(66587, &pos, 80.0f, 0.0f, 0.0f);
    // The core's damage stages: kind 3 follows the walker's body, kind 2 the citadel's.
    if (efc_available()) {
        EfcCoreArgs a;
        a.kind = boss_kind == 1 ? 3 : 2;
        a.pos_a = a.pos_b = pos;
        a.rot = rot;
        a.core_instance = c.object;
        a.owner_instance = boss_object;
        c.effect = int32_t(efc_spawn_core(a));
    }
    // An existing record keeps its category; one is created only when the handle has none.
    if (!ene_find_record(EnemyId(c.handle)))
        if (EneRecord* r = ene_record_create(EnemyId(c.handle))) r->category = ene_get_kind_category(EnemyId(c.handle));
}

void ene_core_update(BossCore& c) {
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    const bool have = ene_core_node_transform(c, &rot, &pos);
    if (c.object && have) {
        oso_set_node_pos_rot(0, c.object, &pos, &rot);
        // The slot can exist while holding no body, hence the test of both pointers.
        if (ColBody** slot = oso_get_collision_slot(c.object); slot && *slot) colbody_set_matrix(&pos, &rot, slot);
        oso_draw(c.object, 1.0f);
    }
    if (!c.loop_sound) return;
    // The condition groups as (hidden or muted). The loop keeps running at volume 0 instead of
    // being stopped, so it can come back without a new handle.
    const float vol = ene_core_is_hidden(c) || muted() ? 0.0f : 1.0f;
    snd_handle_set_position(&pos, 80.0f, c.loop_sound, vol, 0.0f);
}

// The flag is set even if the HUD is not running and no target was entered, so ene_core_release
// calls tgif_clear_target in that case too.
void ene_core_register(BossCore& c, int team) {
    c.registered = true;
    if (!tgif_running()) return;
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = team;
    d.item_sprite = -1;
    tgif_set_target(TGIF_BOSS, int32_t(c.handle), &d);
}

void ene_core_release(BossCore& c) {
    if (c.handle != 0xFFFFFFFFu) {
        // A record with bit 6 set is left untouched. Otherwise it only gets bit 1 and loses its
        // object reference; it is not removed here.
        if (EneRecord* r = ene_find_record(EnemyId(c.handle)); r && !(r->flags & (1u << 6))) {
            r->flags |= 1u << 1;
            r->object_ref = 0;
        }
    }
    ene_sound_release(c.loop_sound);
    if (c.registered) tgif_clear_target(TGIF_BOSS, int32_t(c.handle));
    c.registered = false;
    if (c.object) oso_destroy(&c.object);
    c.object = 0;
    if (c.effect) {
        // The kill works on a local copy of the reference, so c.effect has to be zeroed separately
        // below.
        EffectRef e = EffectRef(c.effect);
        effect_kill(e);
    }
    c.effect = 0;
}

void ene_bottom_effect_update(BossCore& c, float ratio, bool hidden) {
    if (!c.effect || !efc_available()) return;
    const EffectRef e = EffectRef(c.effect);
    // std::clamp would let NaN through, since its comparisons are all false. Any non-finite ratio
    // therefore counts as 0, positive infinity included.
    efc_core_set_life(e, std::clamp(std::isfinite(ratio) ? ratio : 0.0f, 0.0f, 1.0f));
    EfcCoreInput in;
    in.shown = in.state_shown = in.object_shown = in.nodes_shown = !hidden;
    efc_core_write(e, in);
}

// An override position wins over the node and comes with zero rotation. Either output may be null.
// On false neither is written, so callers preset their vectors.
bool ene_core_node_transform(const BossCore& c, Vec3* rot, Vec3* pos) {
    if (c.has_pos_override) {
        if (pos) *pos = c.pos_override;
        if (rot) *rot = Vec3{0, 0, 0};
        return true;
    }
    const OsoNode* n = c.boss_object && c.node ? oso_get_node_matrix(c.node, c.boss_object) : nullptr;
    if (!n) return false;
    // The translation is the fourth column of a row-major matrix: elements 3, 7 and 11.
    if (pos) *pos = Vec3{n->world.m[3], n->world.m[7], n->world.m[11]};
    if (rot) mtx_get_euler_zyx(&n->world, rot);
    return true;
}

// A missing object or node counts as hidden, which also silences the loop in ene_core_update.
bool ene_core_is_hidden(const BossCore& c) {
    const OsoNode* n = c.object ? oso_get_node_matrix(0, c.object) : nullptr;
    return !n || (n->flags & OSON_HIDDEN);
}

// Threat accumulates from call to call, while jitter is drawn afresh each time and kept in its own
// array so that it never adds up. A player who is skipped keeps the threat already earned but has
// jitter 0.
void ene_boss_threat_update(BossThreatTable& t, int boss_team, const Vec3& boss_pos) {
    // A frame advance of 1 gives 1/60, so parameters 28 to 31 are amounts per 60 units of advance.
    const float r = ene_frame_advance() / float(int(kFps));
    for (int i = 0; i < 24; ++i) {
        t.jitter[i] = 0;
        const PlayerWork* w = get_player_work(i);
        if (!w || !(w->flags & (1u << 26)) || !(w->flags2 & (1u << 21))) continue;
        if (player_ignored_by_enemies(i) || get_player_team(i) == boss_team) continue;
        // The largest applicable rate counts, not the sum. With parameters 28, 29 and 30 at 1, 3
        // and 2, a player in a heavy machine who also has a marker gets 3 * r; as 2 * r is not
        // larger, the marker lookup is not even made.
        float v = ene_get_param(28) * r;
        if (in_heavy_machine(i)) v = std::max(v, ene_get_param(29) * r);
        if (ene_get_param(30) * r > v && marker_find_index(i) != -1) v = ene_get_param(30) * r;
        if (ene_get_param(31) * r > v && ene_boss_player_arms_flagged(i)) v = ene_get_param(31) * r;
        t.threat[i] += v;
        t.jitter[i] = float(game_rand()) * (1.0f / 32767.0f) * 0.001f;
    }
    t.boss_pos = boss_pos;
}

// Hits from more than 200 units away (squared: 40000) count one and a half times: an amount of 10
// adds 15 at 250 units, but 10 at exactly 200. If either position is unknown the plain amount is
// added. Players outside 0 to 23 are ignored, which protects the array.
void ene_boss_add_threat(uint32_t object_id, int p, BossThreatTable& t, float amount) {
    if (p < 0 || p > 23) return;
    Vec3 obj, pl;
    if (ene_boss_target_pos(object_id, obj) && get_player_position(p, pl)) {
        const Vec3 d = vec3_sub(obj, pl);
        if (vec3_dot(d, d) > 40000.0f) {
            t.threat[p] += amount * 1.5f;
            return;
        }
    }
    t.threat[p] += amount;
}

void ene_vital_object_setup(BossVitalObject& v, int kind) {
    v.speed = 0;
    if (!oso_pool_ready()) return;
    const bool variant = ene_is_variant_rule();
    OsoDesc d;
    // The kind picks the pair of objects and the variant rule picks one of the two; every kind
    // other than 1 shares the second pair.
    d.id = kind == 1 ? (variant ? 0x2802000u : 0x2801100u) : (variant ? 0x2802500u : 0x2800500u);
    v.object = oso_create_desc(d);
    if (!v.object) return;
    oso_set_skip_stage_test(v.object);
    oso_play_motion("default0", v.object, 0.0f);
}

void ene_vital_object_update(BossVitalObject& v, float target, const Mat4& m, BossEffectState* effect) {
    if (v.object) oso_set_node_matrix(v.object, 0, m);
    // The step is limited per call and not scaled by the frame advance: from 0.50 toward 0.80 the
    // speed goes to 0.51 first and takes about thirty calls.
    const float step = std::clamp(target - v.speed, -0.01f, 0.01f);
    v.speed += step;
    // Only this copy is limited to 0..1. v.speed itself may follow a target outside that range and
    // then needs time to come back.
    const float c = std::clamp(v.speed, 0.0f, 1.0f);
    if (v.object) oso_set_motion_speed(v.object, c);
    if (effect && effect->present) effect->vital = c;
}
