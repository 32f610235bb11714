// Damage to the boss's parts that no shot carries: shock waves and timed damage. Each
// cabinet applies to a part's field object only what its own players cause; every cabinet
// counts the threat. The target kind of a part id, and threat from an arms hit on a part.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_manager.h"
#include "enemy/object/ene_obj.h"
#include "field/marker.h"
#include "objective/plant.h"
#include "player/player.h"
#include "effect/shockwave.h"

namespace {

// Works out what blasts, markers, timed damage and explosive bullets do to one boss part in a
// frame. The blast, marker and bullet entries come in pairs: one finds the part's centre and the
// other tests against a centre the caller supplies. Each source ends in two effects, threat
// through ene_boss_add_hate_only and hit points through apply, which drops players not controlled
// on this cabinet. A part that is shut is left alone by all of them.
constexpr float kFps = 60.0f;

// One bit per player slot, 0 to 23. Bits 24 to 31 are always clear here, and therefore always set
// in the complement the blast pass uses.
uint32_t owners_here() {
    uint32_t mask = 0;
    for (int p = 0; p < 24; ++p)
        if (is_player_controlled_here(p)) mask |= 1u << p;
    return mask;
}

// A part that takes no damage now: no boss, not targetable, closed, or hidden.
bool shut(const BossPart& p) {
    const BossRecord* b = ene_boss();
    // A negative key counts as shut too, because there is no field object to damage. Passing this
    // test also proves that a boss exists, which is why the callers below read b without a null
    // test of their own.
    return !b || !(b->flags & BOSS_F_TARGETABLE) || p.motion_state == 1 || (p.flags & BOSS_PF_HIDDEN) || p.key < 0;
}

void apply(const BossPart& p, int player, float damage, uint32_t flags) {
    // Callers pass -1 for damage that belongs to no player, and the range test ends it here.
    if (player < 0 || player > 23 || !is_player_controlled_here(player)) return;
    plant_damage(int32_t(p.key), damage, player, flags);
}

BossPart* part_of(int part_id) {
    const BossRecord* b = ene_boss();
    if (!b || !b->parts) return nullptr;
    for (BossPart* p : b->parts->parts)
        if (p && p->key >= 0 && p->id == part_id) return p;
    return nullptr;
}

}  // namespace

int ene_boss_part_target_kind(int part_id) {
    // A part is a field object (handle kind 3) of plant kind 6; a hopper an enemy object.
    if (part_of(part_id)) return arms_target_kind(3, 6);
    if (ene_find_object(ene_obj_list(), EnemyId(uint32_t(part_id)))) return arms_target_kind(11, 5);
    return -1;
}

bool ene_boss_add_hate_arms(uint8_t flag, int player, int part_id, int arms_id, float factor) {
    const int kind = ene_boss_part_target_kind(part_id);
    if (kind < 0) return false;   // not a part of this boss: no threat to count
    const float amount = float(get_arms_param_value(arms_id, player, kind, flag != 0)) * factor;
    // The negated comparison also refuses NaN, which would pass a plain "amount <= 0" test;
    // isfinite then stops infinity.
    if (!(amount > 0) || !std::isfinite(amount)) return false;
    return ene_boss_add_hate_only(player, part_id, amount);
}

void ene_part_hit_by_blasts(BossPart& p) {
    Vec3 c;
    if (!shut(p) && ene_part_get_center(p, c)) ene_part_blasts_at(p, c);
}

void ene_part_blasts_at(BossPart& p, const Vec3& c) {
    if (shut(p)) return;
    BossRecord* b = ene_boss();
    const float sphere[4] = {c.x, c.y, c.z, p.radius};
    const float at[3] = {c.x, c.y, c.z};
    const uint32_t here = owners_here();
    const int kind = arms_target_kind(3, 6);
    // Pass 0 can take hit points and count threat, pass 1 counts threat only. A wave listed on the
    // part in pass 0 does not come back in pass 1, so its threat is counted once.
    for (int pass = 0; pass < 2; ++pass) {
        // At most a few waves a frame; a full hit list could not remember the part.
        for (int tries = 0; tries < 8; ++tries) {
            ShockWave* w = shockwave_hit_objects(sphere, nullptr, uint32_t(p.id), pass == 0 ? ~here : here, nullptr,
                                                 nullptr);
            if (!w || w->hit_count >= SKWV_HITS) break;
            const int32_t owner_id = w->attack[0];
            const int owner = owner_id >= 0 && owner_id <= 23 ? owner_id : -1;
            const bool by_arms = w->attack[1] == 1, by_marker = w->attack[1] == 7;
            bool ignored = owner_id <= -4 && owner_id >= -6;   // the boss side's own blasts
            if (pass == 0 && by_arms && get_arms_group(w->attack[2]) == 20) ignored = true;
            if (pass == 0 && by_marker) {
                if (p.kind == 5) ignored = true;
                Vec3 wc{w->position[0], w->position[1], w->position[2]};
                // A guarded part feels a marker's wave only from boss state 3 on, and only if the
                // wave's centre passes the motion's hit test.
                if ((p.flags & BOSS_PF_GUARDED) && !(b->state >= 3 && b->motion && b->motion->hit_test(wc)))
                    ignored = true;
            }
            const float s = shockwave_strength_at(at, w);
            const float power = s * shockwave_get_power(w);
            // Listed either way: an ignored wave would otherwise come back every try.
            shockwave_list_push(w, uint32_t(p.id));
            if (ignored || !(power > 0) || !std::isfinite(power)) continue;
            float damage;
            // Arms waves use the weapon's own value against this target kind, scaled by strength:
            // a value of 300 at strength 0.5 gives 150. Other waves use their power, already
            // scaled by strength, times the multiplier for the target kind.
            if (by_arms) damage = float(get_arms_param_value(w->attack[2], owner, kind, false)) * s;
            else damage = power * target_attr_mul[kind][1];
            if (!(damage > 0) || !std::isfinite(damage)) continue;
            if (pass == 0) apply(p, owner, damage, uint32_t(w->attack[3] & 0xFF));
            if (owner >= 0) ene_boss_add_hate_only(owner, p.id, damage);
        }
    }
}

void ene_part_hit_by_markers(BossPart& p) {
    Vec3 c;
    if (!shut(p) && ene_part_get_center(p, c)) ene_part_markers_at(p, c);
}

void ene_part_markers_at(BossPart& p, const Vec3& c) {
    if (shut(p) || p.kind == 5) return;   // sub-cores take no marker damage
    BossRecord* b = ene_boss();
    MarkerRef it = nullptr;
    int guard = 0;
    // The guard ends the walk after 256 markers, however long the chain is.
    for (bool ok = marker_first(it) && it; ok && guard < 256; ok = marker_next(it), ++guard) {
        MarkerDamageArea a;
        if (!marker_damage_area(it, a) || a.kind != 9 || !(a.power > 0.0f)) continue;
        // The distance is flat, with height ignored, and both radii are added: for an area of 6
        // and a part of 2.5 the limit is 8.5, so offsets of 6 and 6 still touch (72 against
        // 72.25).
        const float dx = a.pos.x - c.x, dz = a.pos.z - c.z, r = a.radius + p.radius;
        if (!(dx * dx + dz * dz <= r * r)) continue;
        if ((p.flags & BOSS_PF_GUARDED) && !(b->state > 2 && b->motion && b->motion->hit_test(a.pos))) continue;
        const float damage = a.power * ene_frame_advance();
        if (!(damage > 0) || !std::isfinite(damage)) continue;
        const int owner = a.attacker >= 0 && a.attacker <= 23 ? a.attacker : -1;
        if (owner < 0) continue;
        // Threat comes before the local-player test because every cabinet counts it; the hit
        // points and the hit notice below are for this cabinet's own players.
        ene_boss_add_hate_only(owner, p.id, damage);
        if (!is_player_controlled_here(owner)) continue;
        apply(p, owner, damage, 2u);
        ene_tell_marker_hit(int32_t(it->key), EnemyId(uint32_t(p.id)));
    }
}

void ene_part_hit_by_timed(BossPart& p) {
    if (shut(p)) return;
    const AtobList* list = atob_find(int32_t(p.id));
    if (!list || !list->first) return;
    const int kind = arms_target_kind(3, 6);
    const float tick = ene_frame_advance();
    const AtobEntry* e = list->first;
    for (int i = 0; i < list->count && e; ++i, e = e->next) {
        if (e->kind != 0) continue;
        const int player = e->source_index >= 0 && e->source_index <= 23 ? e->source_index : -1;
        if (player < 0) continue;
        // The division is cut to a whole number before the weapon scaling: a value of 150 gives a
        // base of 2, and anything from 0 to below 60 gives 0.
        const float base = float(int(float(e->value_a) / kFps));
        const float d = compute_arms_param(player, base, kind, e->id, e->flag != 0, false) * tick;
        if (!(d > 0) || !std::isfinite(d)) continue;
        ene_boss_add_hate_only(player, p.id, d);
        apply(p, player, d, 2u);
    }
}

void ene_part_hit_by_bullets(BossPart& p) {
    Vec3 c;
    if (!shut(p) && ene_part_get_center(p, c)) ene_part_bullets_at(p, c);
}

void ene_boss_explosive_hits(int team, const Vec3& c, float radius, uint32_t key,
                             void (*hit)(void* user, const ExplosiveHit& h), void* user) {
    BulletPool* pool = bullet_pool();
    if (!pool || !hit) return;
    // The floor keeps the first-touch division below from dividing by zero when no time has
    // passed. The callback gets the same tick and multiplies by it again: a value of 120 at tick
    // 0.5 becomes a base of 240 and returns to 120, whatever the frame length.
    const float tick = std::max(ene_frame_advance(), 1e-3f);
    for (int k : {1, 3, 7, 11}) {
        int guard = 0;
        for (BulletWork* bw = pool->head[k]; bw && guard < BULLET_POOL_SIZE; bw = bw->next, ++guard) {
            const int arms = bw->d.arms_id;
            const int g = get_arms_group(arms);
            if (g != 28 && g != 65 && g != 80 && g != 98) continue;
            uint8_t first = 0;
            if (!bullet_test_hit(team, c, radius, *bw, key, &first)) continue;
            ExplosiveHit h;
            h.owner = bw->d.owner >= 0 && bw->d.owner <= 23 ? bw->d.owner : -1;
            h.arms = arms;
            h.alt = (bw->d.flags & (1u << 20)) != 0;
            h.tick = tick;
            // A first touch deals the arms value once; a beam that stays deals its value a second.
            h.base = first ? float(get_arms_param_value(arms, h.owner, 0, h.alt)) / tick : get_arms_record(arms, h.alt).range / kFps;
            hit(user, h);
        }
    }
}

void ene_part_bullets_at(BossPart& p, const Vec3& c) {
    if (shut(p)) return;
    // The hit callback is a plain function pointer, so the lambda captures nothing and receives
    // the part through user. The pointer is used only during this call.
    ene_boss_explosive_hits(p.team, c, p.radius, uint32_t(p.id), [](void* user, const ExplosiveHit& h) {
        BossPart& part = *static_cast<BossPart*>(user);
        const float d = compute_arms_param(h.owner, h.base, arms_target_kind(3, 6), h.arms, h.alt, false) * h.tick;
        if (!(d > 0) || !std::isfinite(d)) return;
        if (h.owner >= 0) ene_boss_add_hate_only(h.owner, part.id, d);
        apply(part, h.owner, d, 2u);
    }, &p);
}
