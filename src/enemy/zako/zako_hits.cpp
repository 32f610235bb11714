// What hits a zako each frame beyond direct shots: shock waves and timed damage, and the
// status effects of arms hits (stun, slows, disable, the third timer). Each cabinet applies
// only what its own players cause; the damage then goes the usual way (gathered and sent).
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "enemy/ene_links.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_manager.h"
#include "enemy/zako/zako.h"
#include "field/marker.h"
#include "field/item.h"
#include "field/item_table.h"
#include "gamenet/net_session.h"
#include "player/player.h"
#include "effect/shockwave.h"

namespace {

constexpr float kFps = 60.0f;


bool other_team(int player, int team) {
    if (player < 0 || player > 23) return true;
    return get_player_team(player) != team;
}


void arise(const ZakoUnit& u, int attacker) {
    net_send_arise_event(u.owner_player, 25, attacker, int(uint32_t(u.id) & 0xFFu), 0);
}

bool status_category(int c) { return c == 20 || c == 62 || c == 81; }

// An arms id's category: its record's group word.
int category(int arms_id) { return get_arms_group(arms_id); }

}  // namespace

int zako_target_kind() { return arms_target_kind(11, 1); }

void zako_apply_hit_effect(ZakoUnit& u, int attacker, int arms_id, bool alt, float factor) {
    if (!(u.flags & ZAKO_F_LOCAL) || u.visual_state != 1) return;
    const float* p = get_arms_params(arms_id, alt);
    const bool player = attacker >= 0 && attacker <= 23;
    const uint32_t bit = player ? 1u << attacker : 0u;
    switch (category(arms_id)) {
    case 20: {
        const float s = p[0] < 1e-5f ? 6.0f : p[0];
        u.stun = std::max(u.stun, float(int(s * kFps)));
        break;
    }
    case 22:
        u.factor_a = std::max(u.factor_a, p[1]);
        u.slow_a = 1;
        u.factor_b = std::max(u.factor_b, p[1]);
        u.slow_b = 1;
        if (player) {
            u.slowing_now |= bit;
            if (!(u.slowing_prev & bit)) arise(u, attacker);
        }
        break;
    case 44: {
        // The arms' strength: the sum of its attribute weights.
        const ArmsRecord& r = get_arms_record(arms_id, alt);
        float strength = 0;
        for (uint16_t w : r.attr_weight) strength += float(w);
        u.disable = std::max(u.disable, strength * float(int(p[2] * kFps)));
        break;
    }
    case 63:
        u.factor_b = std::max(u.factor_b, p[1]);
        u.slow_b = 1;
        break;
    case 81:
        u.disable = std::max(u.disable, float(int(p[0] * kFps)) * factor);
        if (player) arise(u, attacker);
        break;
    case 82:
        if (u.third <= 0) u.third = float(int(p[0] * kFps));
        if (player && attacker != ene_own_player()) arise(u, attacker);
        break;
    default: break;
    }
}

void zako_take_item_hits(ZakoUnit& u, uint32_t here) {
    const Vec3 c = vec3_add(u.body.pos, u.hit_centre);
    for (int kind : {1, 3, 11, 20, 24, 28, 12, 18, 8}) {
        // Mines and the like meet the body's small sphere, blasts and fields the hit sphere.
        const bool body = kind != 12 && kind != 18 && kind != 8;
        ItemIter it;
        int guard = 0;
        for (bool ok = item_iter_init(it, kind, 0); ok && guard < ITEM_LIST_MAX; ok = item_iter_next(it), ++guard) {
            if (!it.item) break;
            ItemWork& item = *it.item;
            if (!item.def || !(item.flags & IF_LIVE) || (item.flags & IF_DEAD)) continue;
            const int owner = item.owner;
            if (owner < 0 || owner > 23 || !(here & (1u << owner))) continue;
            if (item.age < item.def->arm_delay * kFps) continue;
            if (!zako_friendly_fire() && !other_team(owner, u.team)) continue;
            if (!item_hit_test(body ? u.body.pos : c, body ? 0.75f : u.hit_radius, item.pos, item, 0.0f, nullptr,
                               nullptr, -1))
                continue;
            if (kind == 8) {
                zako_apply_hit_effect(u, owner, item.def->arms_id, (item.flags & IF_ALT_MODE) != 0, 1.0f);
                continue;
            }
            // The item applies its own hit (the enemies' player id, the unit's id).
            item_trigger(-10, uint32_t(u.id), item.key);
            if (u.state != 2) return;
        }
    }
}

void zako_take_liquid_damage(ZakoUnit& u) {
    const ZakoBody& b = u.body;
    if (!b.upper_surface || !(b.upper_height > b.pos.y + 1.4f)) return;
    const int attacker = u.owner_player;
    const int word = int(uint32_t(u.id));
    if (b.upper_material & 0x40000u) {
        zako_damage(attacker, u.id, u.hp, word, 0);
        return;
    }
    if (b.upper_kind == 19) return;
    float per_second = 0;
    if (b.upper_material & 0x20000u) per_second = 0.3f;
    else if (b.upper_material & 0x20u) per_second = 0.1f;
    const float d = per_second * u.hp_max / kFps * ene_frame_advance();
    if (d > 0 && std::isfinite(d)) zako_damage(attacker, u.id, d, word, 1);
}

void zako_take_frame_damage(ZakoUnit& u) {
    if (u.state != 2 || u.hp <= 0) return;
    const bool local = (u.flags & ZAKO_F_LOCAL) != 0;
    const Vec3 c = vec3_add(u.body.pos, u.hit_centre);
    const float sphere[4] = {c.x, c.y, c.z, u.hit_radius};
    const float at[3] = {c.x, c.y, c.z};
    const int kind = zako_target_kind();
    // Shock waves of owners simulated here; each strikes a unit once (its id joins the
    // wave's list). A full list could not remember the unit: the wave is passed over.
    const uint32_t here = ene_players_here();
    for (int tries = 0; tries < 8; ++tries) {
        ShockWave* w = shockwave_hit_objects(sphere, nullptr, uint32_t(u.id), ~here, nullptr, nullptr);
        if (!w || w->hit_count >= SKWV_HITS || !shockwave_list_push(w, uint32_t(u.id))) break;
        const int32_t owner_id = w->attack[0];
        const int owner = owner_id >= 0 && owner_id <= 23 ? owner_id : -1;
        const bool arms_wave = w->attack[1] == 1;
        const int arms_id = w->attack[2];
        // Every spawned wave carries 1 in its flag byte: no alternate mode can be told from it.
        const bool alt = false;
        if (arms_wave && status_category(category(arms_id))) {
            // Status waves deal no damage; the owner's cabinet takes their effect.
            if (local && category(arms_id) == 81 && (zako_friendly_fire() || other_team(owner, u.team)))
                zako_apply_hit_effect(u, owner, arms_id, alt, 1.0f);
            continue;
        }
        const float s = shockwave_strength_at(at, w);
        if (!(s * w->power > 0) || !std::isfinite(s)) continue;
        const float damage =
            arms_wave ? float(get_arms_param_value(arms_id, owner, kind, alt)) * s : s * shockwave_get_power(w);
        if (damage > 0 && std::isfinite(damage)) zako_damage(owner_id, u.id, damage, owner_id, 0);
    }
    // Continuous bullets (beams, sprays) of owners simulated here.
    ene_continuous_bullet_hits(u.team, c, u.hit_radius, uint32_t(u.id), here, kind,
                               [](void* unit, int owner, float d) {
                                   zako_damage(owner, static_cast<ZakoUnit*>(unit)->id, d,
                                               int(uint32_t(owner) & 0x0FFFFFFFu), 1);
                               },
                               &u);
    // Burning markers (kind 9) of deployers simulated here: a unit within the reach, counted
    // across the ground, dies on the deployer's account.
    MarkerRef it = nullptr;
    int guard = 0;
    for (bool ok = marker_first(it) && it; ok && guard < 256 && u.hp > 0; ok = marker_next(it), ++guard) {
        MarkerDamageArea a;
        if (!marker_damage_area(it, a) || a.kind != 9 || !(a.power > 0.0f)) continue;
        if (a.attacker < 0 || a.attacker > 23 || !(here & (1u << a.attacker))) continue;
        const float dx = c.x - a.pos.x, dz = c.z - a.pos.z, r = a.radius + u.hit_radius;
        if (!(dx * dx + dz * dz <= r * r)) continue;
        zako_damage(a.attacker, u.id, u.hp, int(uint32_t(a.attacker) & 0x0FFFFFFFu), 0);
        break;
    }
    zako_take_item_hits(u, here);
    // Liquids over the unit (owner only): a lethal one kills, the others wear it down.
    if (local) zako_take_liquid_damage(u);
    // Timed damage entries of players simulated here: damage per second for the frame, delayed.
    const AtobList* list = atob_find(int32_t(u.id));
    if (!list || !list->first) return;
    const AtobEntry* e = list->first;
    for (int i = 0; i < list->count && e; ++i, e = e->next) {
        if (e->kind != 0) continue;
        const int player = e->source_index >= 0 && e->source_index <= 23 ? e->source_index : -1;
        if (player < 0 || !is_player_controlled_here(player)) continue;
        const float base = float(e->value_a) / kFps;
        const float damage = compute_arms_param(player, base, kind, e->id, e->flag != 0, false) * ene_frame_advance();
        if (damage > 0 && std::isfinite(damage)) {
            zako_damage(player, u.id, damage, int(uint32_t(player) & 0x0FFFFFFFu), 1);
            zako_apply_hit_effect(u, player, e->id, e->flag != 0, 1.0f);
        }
    }
}
