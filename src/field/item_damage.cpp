// Item damage: the damage entry point and its refusals, the per-frame damage step that
// reports gathered damage, shock waves reaching an item, the item's own blast, its
// effects and sounds, and the hit test robots and weapons run against items.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/bytes.h"
#include "arms/atob.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "score/score_events.h"
#include "effect/efc_links.h"
#include "field/marker.h"
#include "field/item_internal.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "effect/shockwave.h"

using namespace item_detail;

namespace {

bool is_player_id(int p) { return p >= 0 && p < 24; }

// Gives -1 when there is no local player, an index is_player_id rejects, so comparisons with a
// real player's number simply fail.
int local_player() {
    return has_local_player() ? get_local_player_index() : -1;
}

// The destruction's effect locator on the item's model: none is drawn until the models bind
// effect locators by number.
void place_death_locator(const ItemWork&, int) {}

}  // namespace

// The top four bits of a handle name its kind of object. The clamp keeps the result within 0 to 11
// before it serves as an index for damage factors.
int item_target_kind(uint32_t key) { return std::clamp(arms_target_kind(int(key >> 28), 0), 0, 11); }

// Gathers damage rather than applying it: life is not lowered here, the amounts wait for
// item_damage_step to report them. True means the hit was accepted. The life and amount tests are
// written as negated comparisons so that NaN is refused as well.
bool item_damage(int attacker, uint32_t key, float amount, bool self_blocked, uint32_t attacker_handle, bool splash) {
    ItemTaskWork* w = item_task_work();
    if (!w) return false;
    ItemWork* it = item_lookup(*w, key);
    if (!it || !(it->flags & IF_LIVE) || !(it->life > 0) || !(amount > 0) || !std::isfinite(amount)) return false;
    if (!friendly_fire()) {
        if (is_player_id(attacker)) {
            // With friendly fire off, an owner's hit on their own item gets through for kind 13
            // other than arms 703, and then only if self_blocked is false. For the rest the
            // same-team test decides.
            if (attacker == it->owner) {
                if (self_blocked) return false;
                if (!(it->kind == 13 && it->def->arms_id != 703) && is_same_team(attacker, it->owner))
                    return false;
            } else if (is_same_team(attacker, it->owner)) {
                return false;
            }
        } else if (attacker_handle < 0xF0000000u) {
            const int t = obj_handle_team(attacker_handle);
            const int own = team_of(it->owner);
            // Only team 0 against team 1, either way round, passes. A handle of any other team is
            // refused.
            if (!((own == 0 && t == 1) || (own == 1 && t == 0))) return false;
        }
    }
    if (attacker != it->owner) player_on_hit_by_item(attacker, it->owner, splash);
    if (is_player_id(attacker)) {
        // Score counts no more than the life left: 50 damage on an item with 30 life credits 30,
        // or 15 for arms 703.
        float dealt = std::min(it->life, amount);
        if (it->def->arms_id == 703) dealt *= 0.5f;
        if ((it->kind == 6 || it->kind == 13) && attacker != it->owner) {
            // The attacker's score is kept where the attacker is simulated. For one simulated
            // elsewhere the amount travels as an event, with the float packed as its raw bits.
            if (controlled_here(attacker)) {
                count_score_barrier_damage(attacker, dealt);
            } else {
                net_send_arise_event4(it->owner, 9, attacker, int(it->key & 0xFF), 0, bytes::f32_bits(dealt));
            }
        }
    }
    const int me = local_player();
    // Once the local player is recorded as last attacker, hits by others do not replace it until
    // item_damage_step reports and resets it to -1. With no local player the newest attacker is
    // recorded.
    if (!(attacker != me && it->last_attacker == me && me >= 0)) it->last_attacker = attacker;
    // Splash arrives as many small portions, so it is pooled for about 15 frames and reported as
    // one sum. A running delay is not restarted, otherwise steady splash would never be reported.
    if (splash) {
        it->damage_delayed += amount;
        if (it->damage_delay <= 0) it->damage_delay = 15;
    } else {
        it->damage_direct += amount;
    }
    return true;
}

// For damage without an arms record: the amount is scaled by the factor for the item's target
// kind. The unnamed flag has no influence on the result.
bool item_damage_by_kind(uint32_t key, float amount, int attacker, bool, uint32_t attacker_handle) {
    return item_damage(attacker, key, amount * arms_target_factor(item_target_kind(key)), false, attacker_handle, false);
}

// Base damage comes from the arms table for this attacker and target kind, and factor scales it. A
// wave of strength 0.5 from arms worth 200 against the item deals 100.
bool item_damage_by_arms(bool alt, int attacker, uint32_t key, int arms_id, float factor, uint32_t attacker_handle) {
    if (!std::isfinite(factor)) return false;
    const float base = float(get_arms_param_value(arms_id, attacker, item_target_kind(key), alt));
    return item_damage(attacker, key, base * factor, false, attacker_handle, false);
}

// Tests one wave per call. The early returns up to the strength check leave the wave's list
// untouched, so a refused wave is not marked as having dealt with this item.
bool item_blast_damage(ItemWork& it) {
    float sphere[4] = {it.pos.x, it.pos.y, it.pos.z, 1.0f};
    // Every wave counts, whoever fired it (the owner mask names owners to skip).
    ShockWave* wv = shockwave_hit_objects(sphere, nullptr, it.key, 0, nullptr, nullptr);
    if (!wv) return false;
    const int attacker = wv->attack[0];
    const int arms = wv->attack[2];
    const bool arms_wave = arms >= 0 && arms < ARMS_COUNT;
    // item_explode writes the exploding item's key here, which keeps an item from being hurt by
    // its own blast.
    if (wv->sight_ignore == it.key) return false;
    if (arms_wave) {
        const int g = get_arms_group(arms);
        if (g == 20 || g == 62 || g == 102) return false;
        if ((g == 71 || g == 91) && attacker == it.owner) return false;
    }
    const float p[3] = {it.pos.x, it.pos.y, it.pos.z};
    float s = shockwave_strength_at(p, wv);
    // The wave's integer power (its damage word; `power` is the strength scale).
    float S = s * float(wv->damage);
    // Arms 140 guards its front. With dir (0,0,1) and the wave's centre 5 units behind the item,
    // the dot product is -5 and the wave is ignored.
    if (it.def->arms_id == 140) {
        const Vec3 c = {wv->position[0], wv->position[1], wv->position[2]};
        if (vec3_dot(it.dir, vec3_sub(c, it.pos)) < 0) return false;  // behind the shield
    }
    if (!(S > 0) || !std::isfinite(S)) return false;
    // The key goes on the wave's list before the damage call, so it is there even when item_damage
    // refuses the hit.
    shockwave_list_push(wv, it.key);
    if (it.kind == 13 && it.def->arms_id != 703 && is_player_id(it.owner)) shockwave_list_push(wv, uint32_t(it.owner));
    // Arms waves pass the bare strength s, because the arms table supplies the base damage. Other
    // waves pass S, which already includes the wave's own damage: strength 0.5 of 80 gives 40.
    if (arms_wave) return item_damage_by_arms((wv->attack[3] & 1) != 0, attacker, it.key, arms, s, ITEM_KEY_NONE);
    return item_damage_by_kind(it.key, S, attacker, wv->attack[1] == 7, ITEM_KEY_NONE);
}

namespace {

// Area bullets (flames, gas, fields) of the bullet groups that carry them and whose arms
// group is one of the area groups: a damage per second (the record's range value) for the
// frames of this update, as splash from the bullet's owner.
void area_bullets(ItemWork& it) {
    BulletPool* pool = bullet_pool();
    if (!pool) return;
    const int team = team_of(it.owner);
    for (int kind : {1, 3, 7, 13, 11}) {
        if (kind >= BULLET_KINDS) continue;
        for (BulletWork* b = pool->head[kind]; b; b = b->next) {
            const int g = get_arms_group(b->d.arms_id);
            if (g != 28 && g != 65 && g != 80 && g != 98) continue;
            if (!bullet_test_hit(team == 0 || team == 1 ? team : -1, it.pos, 1.0f, *b, it.key, nullptr)) continue;
            const float dps = get_arms_record(b->d.arms_id, false).range;
            // The value is per second and step counts frames at 60 per second: 120 with a step of
            // 1 adds 2. It goes in as splash, so the portions are pooled.
            if (dps > 0 && std::isfinite(dps))
                item_damage(b->d.owner, it.key, dps * it.step / 60.0f, false, b->d.source, true);
        }
    }
}

// Lasting hits on the item (the timed lists): an open entry of an attacker simulated here
// deals its arms value for the frames of this update. Our lists keep the value per second
// (value_a) rather than the time gone, so that is the base of the arms computation.
void timed_attacks(ItemWork& it) {
    const AtobList* l = atob_find(int32_t(it.key));
    if (!l || !l->first) return;
    const AtobEntry* e = l->first;
    // Both the list's count and the fixed 256 bound the walk, so it ends even if the links do not.
    for (int n = 0; e && n < l->count && n < 256; ++n, e = e->next) {
        if (e->kind != 0 || !(e->time_left > 0)) continue;
        const uint32_t src = uint32_t(e->source_key);
        if ((src >> 28) != 0) continue;  // players only
        const int attacker = int(src & 0x0FFFFFFFu);
        // Each machine computes these hits just for the attackers it simulates, so the same entry
        // is not counted again on the others.
        if (!is_player_id(attacker) || !controlled_here(attacker)) continue;
        if (e->id < 0 || e->id >= ARMS_COUNT) continue;
        const float base = float(e->value_a) / 60.0f;
        const float d = compute_arms_param(attacker, base, item_target_kind(it.key), e->id, e->flag != 0, false) * it.step;
        if (d > 0 && std::isfinite(d)) item_damage(attacker, it.key, d, false, src, true);
    }
}

// Armed markers of another team (any team with friendly fire) whose radius + 1 reaches the
// item across the ground deal their damage per second for this update.
void marker_areas(ItemWork& it) {
    MarkerArmedArea m[32];
    const int n = std::clamp(marker_armed_areas(m, 32), 0, 32);
    const int team = team_of(it.owner);
    const bool ff = friendly_fire();
    for (int i = 0; i < n; ++i) {
        if (m[i].team == -1 || (!ff && m[i].team == team)) continue;
        // Height is ignored. With radius 5 the reach is 6, so an item 4 away on both x and z is
        // inside (32 against 36).
        const float dx = m[i].pos.x - it.pos.x, dz = m[i].pos.z - it.pos.z, r = m[i].radius + 1.0f;
        if (!(dx * dx + dz * dz <= r * r) || !(m[i].damage > 0) || !std::isfinite(m[i].damage)) continue;
        item_damage(m[i].deployer, it.key, m[i].damage * it.step / 60.0f, false, m[i].key, true);
    }
}

void boss_areas(ItemWork& it) {
    float damage = 0;
    int kind = 0;
    uint32_t handle = 0;
    if (!ene_boss_lethal_area_at(it.pos, 1.0f, damage, kind, handle)) return;
    // Kinds up to 3 deal the item's full life_max whatever damage the area reported, enough to
    // finish it in one hit. Higher kinds deal the reported damage.
    const float d = kind <= 3 ? it.life_max : damage;
    // The attacker number -10 is no player, so item_damage judges the team by the handle and
    // credits no score. As direct damage it is reported in this same step.
    if (d > 0 && std::isfinite(d)) item_damage(-10, it.key, d, false, handle, false);
}

}  // namespace

void item_area_damage(ItemWork& it) {
    if (!(it.flags & IF_LIVE) || it.def->shape.count <= 0) return;
    // Runs before the owner check because it has its own test on the attacker. The sources below
    // it are computed only where the item's owner is simulated, so machines do not each add them.
    timed_attacks(it);
    if (!controlled_here(it.owner)) return;
    item_blast_damage(it);
    area_bullets(it);
    marker_areas(it);
    boss_areas(it);
}

// Must run once per update, in this order: gather, release pooled splash, report, then handle
// death. Damage gathered at the top can thus leave in the same call.
void item_damage_step(ItemWork& it) {
    item_area_damage(it);
    // The counter drops by at least 1, so a step of 0.5 still makes progress. A step of 2.7 takes
    // off 2.
    if (it.damage_delay > 0) it.damage_delay -= std::max(1, int(it.step));
    if (it.damage_delayed > 0 && it.damage_delay <= 0) {
        if (it.life > 0) it.damage_direct += it.damage_delayed;
        it.damage_delayed = 0;
    }
    if (it.damage_direct > 0) {
        // Life is tested again because it may have run out since the damage was gathered. Whether
        // or not a form is sent, the gathered amounts are cleared below.
        if (it.life > 0 && !(it.flags & IF_LOCAL_ONLY)) {
            NetForm_DamageItem f;
            f.id = it.key;
            // Splash still waiting goes out with the direct damage, which is why both sums and the
            // delay are reset together afterwards.
            f.damage = it.damage_delayed + it.damage_direct;
            f.vital = (it.flags & IF_NO_AUTO_END) ? -1.0f : it.life;
            f.arms = int16_t(it.def->arms_id);
            item_send_form(f, it.last_attacker);
        }
        it.damage_direct = it.damage_delayed = 0;
        it.damage_delay = 0;
        it.last_attacker = -1;
    }
    if (it.hit_timer > 0) it.hit_timer -= std::max(1, int(it.step));
    // Arms 703 is flagged as a broken barrier instead of being marked dead. Items with
    // IF_NO_AUTO_END stay as they are at zero life.
    if (it.life <= 0 && !(it.flags & IF_NO_AUTO_END)) {
        if (it.def->arms_id == 703) it.flags |= IF_BROKEN_BARRIER;
        else mark_dead(it);
    }
}

// Spawns the shock wave that item_blast_damage later meets on other items. False means no wave
// could be made.
bool item_explode(ItemWork& it, const Vec3* direction) {
    (void)direction;  // a directed blast spreads as a sphere: the wave has no direction
    const ArmsRecord& r = get_arms_record(it.def->arms_id, (it.flags & IF_ALT_MODE) != 0);
    float radius = r.range;
    if (is_player_id(it.owner)) {
        if (PlayerWork* w = get_player_work(it.owner)) {
            const float sum = float(r.attr_weight[0] + r.attr_weight[1] + r.attr_weight[2] + r.attr_weight[3]);
            // The owner's bonus counts in proportion to weight 1 in the total. Weights 50, 150, 0,
            // 0 with a bonus of 4 add 3 to the radius. The sum test avoids a division by zero.
            if (sum > 0) radius += w->assembly.shock_radius_bonus * float(r.attr_weight[1]) / sum;
        }
    }
    const int strength =
        (it.def->arms_id >= 0 && it.def->arms_id < ARMS_COUNT)
            ? int(float(r.attr_weight[0]) + float(r.attr_weight[1]) + float(r.attr_weight[2]) + float(r.attr_weight[3]))
            : 0;
    const float p[3] = {it.pos.x, it.pos.y, it.pos.z};
    // The slots match what item_blast_damage reads back: 0 the attacker, 2 the arms id, 3 the
    // alternate mode bit.
    int32_t attack[10] = {it.owner, 1, it.def->arms_id, (it.flags & IF_ALT_MODE) ? 1 : 0, 0, 0, 0, 0, 0, 0};
    ShockWave* wv = shockwave_spawn(p, attack, radius, strength, 0, 1.0f, 1.0f);
    if (!wv) return false;
    wv->sight_ignore = it.key;
    // An item stuck to an object ties its blast to that part, using the offset in the part's own
    // space rather than the world position.
    if (it.attach < 0xF0000000u) {
        const float off[3] = {it.attach_pos.x, it.attach_pos.y, it.attach_pos.z};
        shockwave_attach(wv, it.attach_part, it.attach, off);
    }
    return true;
}

void* item_trail_start(ItemWork& it) {
    return efc_link_item_trail_start(it.def->arms_id, it.pos, vec3_scale(it.dir, -1.0f), it.key);
}

// The play flag governs only the extra cues of kinds 2 and 31. The end sound of the arms record is
// played either way, if it has one.
void item_trigger_sound(bool play, ItemWork& it) {
    if (play) {
        if (it.kind == 2) play_cue(65797, it.pos);
        if (it.kind == 31) play_cue(67286, it.pos);
    }
    const int cue = get_arms_record(it.def->arms_id, false).end_sound;
    if (cue > 0) play_cue(cue, it.pos);
}

void item_impact(ItemWork& it, const Vec3* point, bool play) {
    {
        // The effect faces along the surface normal of the last hit, unless the caller gives a
        // point to face instead.
        Vec3 facing = it.hit.normal;
        if (point) {
            facing = vec3_sub(*point, it.pos);
            vec_normalize(facing);
        }
        const bool valid = it.hit.handle < 0xF0000000u;
        efc_link_item_impact(it.def->arms_id, it.pos, facing, valid ? it.hit.handle : ITEM_KEY_NONE,
                             valid ? it.hit.part : 0, it.owner == local_player());
    }
    item_trigger_sound(play, it);
    // Tells item_death_effect that the ending was already shown, so it adds no second effect or
    // sound.
    it.flags |= IF_IMPACT_PLAYED;
}

void item_death_effect(ItemWork& it) {
    if (it.flags & IF_IMPACT_PLAYED) return;
    const uint32_t which = (it.def->flags >> 7) & 3u;
    if (which < 2) place_death_locator(it, which == 0 ? 646 : 51);
    int cue = 65557;
    switch (it.kind) {
    case 4: cue = it.def->arms_id == 561 ? 66779 : 65557; break;
    case 6: cue = 65803; break;
    case 23: cue = 66712; break;
    case 9: case 13: case 14: case 16: case 20: case 21: cue = -1; break;
    default: break;
    }
    play_cue(cue, it.pos);
}

bool item_is_live_bomb(const ItemWork& it) { return (it.kind == 2 || it.kind == 31) && it.state != 0; }

// Each kind has its own rule, often tied to a state, on top of the sphere test of both radii.
// dist_out receives the squared distance, and it is written even when the test fails.
bool item_hit_test(const Vec3& point, float r, const Vec3& centre, const ItemWork& it, float, float* dist_out,
                   const float* angle_limits, int player) {
    Vec3 P = point;
    // For kind 18 the player's current position replaces the point passed in, and all later tests
    // use it.
    if (it.kind == 18 && is_player_id(player)) get_player_position(player, P);
    const float d2 = point_dist_sq(&P, &centre);
    if (dist_out) *dist_out = d2;
    const float R = it.radius;
    const bool within = d2 <= (R + r) * (R + r);
    switch (it.kind) {
    case 3: case 28: return it.state == 1 && within;
    case 4: case 15: case 16: case 27: {
        if (!within) return false;
        // Without limits the sphere test is enough. With them, the point must also lie within a
        // cone-like window around the item's up vector: limit 0 bounds the elevation, limit 1 the
        // heading, both in radians.
        if (!angle_limits) return true;
        Vec3 v = vec3_sub(P, centre);
        // A point at the centre has no direction to compare, so it counts as a hit.
        if (vec_normalize(v) < 1e-5f) return true;
        Vec3 u = it.up;
        vec_normalize(u);
        const float pv = std::asin(std::clamp(v.y, -1.0f, 1.0f)), pu = std::asin(std::clamp(u.y, -1.0f, 1.0f));
        // Headings wrap around, so the difference is brought back into half a turn: 170 against
        // -170 degrees gives 340, which becomes -20.
        float dy = std::atan2(v.x, v.z) - std::atan2(u.x, u.z);
        while (dy > 3.14159265f) dy -= 6.2831853f;
        while (dy < -3.14159265f) dy += 6.2831853f;
        return std::fabs(pv - pu) <= angle_limits[0] && std::fabs(dy) <= angle_limits[1];
    }
    case 5: case 8: return it.state == 2 && within;
    case 0: case 1: case 12: case 17: case 22: case 29: return within;
    case 11: case 31: return it.state == 3 && within;
    case 18: {
        if (!within) return false;
        // The offset is measured along the item's own axes, so the box below turns with the item.
        // Only points above its origin (y > 0) count.
        const Vec3 rel = vec3_sub(P, {it.matrix.m[3], it.matrix.m[7], it.matrix.m[11]});
        const Vec3 ax = {it.matrix.m[0], it.matrix.m[4], it.matrix.m[8]};
        const Vec3 ay = {it.matrix.m[1], it.matrix.m[5], it.matrix.m[9]};
        const Vec3 az = {it.matrix.m[2], it.matrix.m[6], it.matrix.m[10]};
        const float x = vec3_dot(rel, ax), y = vec3_dot(rel, ay), z = vec3_dot(rel, az);
        // The box widens with distance until 0.3 of the radius. With R = 10, a point 3 units away
        // gets k = 1 and half sizes 2 and 2.5; at 1.5 units k = 0.5 gives 1.5 and 1.75.
        const float k = R > 0 ? std::min(1.0f, std::sqrt(d2) / (0.3f * R)) : 1.0f;
        return std::fabs(x) < 1 + k && y > 0 && std::fabs(z) < 1 + 1.5f * k;
    }
    case 20: return player != it.owner && within;
    case 21: return it.kind_data[0] == 0.0f && within;
    case 24: {
        PlayerWork* w = is_player_id(player) ? get_player_work(player) : nullptr;
        // A player riding an object of handle kind 1 cannot trigger kind 24.
        const bool in_machine = w && w->ridden_object != -1 && (uint32_t(w->ridden_object) >> 28) == 1;
        return !in_machine && it.state == 1 && within && it.pos.y - P.y < 3.0f;
    }
    case 30: {
        // An upright cylinder from the item's height to 50 above it. The shared sphere test is not
        // used, since it would reject points high over the item.
        const float dx = P.x - centre.x, dz = P.z - centre.z;
        const float dy = P.y - it.pos.y;
        return std::sqrt(dx * dx + dz * dz) <= R + r && dy >= 0 && dy <= 50;
    }
    default: return false;
    }
}
