// Damage to the boss in its two currencies (the enemies' core, through the threat routine,
// and the vital kept by the enemy master), the lethal areas the boss adds, and the attack
// requests the enemy manager passes on when battle events start.
//
// Core damage is applied by the cabinet that simulates the attacking player; the others add
// threat only. When the attacker is simulated nowhere any more (its cabinet left), the enemy
// master applies it, so a hit is neither applied twice nor lost.
#include <algorithm>
#include <cmath>

#include "arms/arms_sound.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/atob.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "effect/effect.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_aim.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "base/enemy_id_fields.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "effect/shockwave.h"

namespace {

// Routes hits on the boss through a few shared gates. The shock wave, explosion, timed and marker
// scans each work out an amount and hand it to ene_boss_add_hate, directly or through
// ene_boss_on_hit; it adds threat first and then damages the core if this cabinet applies that
// player's hits. Vital loss goes separately through ene_boss_damage_vital, which needs
// BOSS_F_MASTER. The area and attack routines only fill in areas, times and modes in the shared
// boss components. This array is file-wide and sums tallied core damage per player until
// ene_boss_clear_tally.
float g_tally[24] = {};

bool friendly_fire() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return (rule.flags & 1u) != 0;
}

// The team rule: a player of the boss's own team neither adds threat nor deals damage.
bool excluded(const BossRecord& b, int player) {
    return !friendly_fire() && get_player_team(player) == b.team;
}

bool guided() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return game_flow().play_type == 7 || rule.battle_kind == kBattleKindCoop;
}

// Whether this cabinet applies core damage dealt by `player`.
bool applies_core_damage(int player) {
    if (is_player_controlled_here(player)) return true;
    // A number outside the player range has no record to look up, so the master takes the hit.
    if (player < 0 || player > 23) return ene_is_master();
    // A player whose record has entered the battle and is not leaving has a cabinet.
    const PlayerWork* w = get_player_work(player);
    const bool simulated_somewhere = w && (w->flags & (1u << 26)) && !(w->flags & (1u << 30));
    // Example: player 5, controlled elsewhere with bit 26 set and bit 30 clear, gives false even
    // on the master. Once bit 30 is set, the master answers true and the others false.
    return !simulated_somewhere && ene_is_master();
}

// The list owns the area through a unique_ptr, so the returned pointer stays valid when the vector
// grows, but only while the area remains in the list. Null means there are no boss components.
BossArea* append_area(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    if (!c) return nullptr;
    (void)b;
    auto a = std::make_unique<BossArea>();
    ene_area_init(*a);
    c->areas.areas.push_back(std::move(a));
    return c->areas.areas.back().get();
}

}  // namespace

float ene_boss_damage_tally(int player) { return player >= 0 && player < 24 ? g_tally[player] : 0.0f; }
void ene_boss_clear_tally(int player) {
    if (player >= 0 && player < 24) g_tally[player] = 0;
}

bool ene_boss_damage_core(BossRecord& b, int player, float amount, int core_flag, bool tally) {
    // The cap comes before both uses, so a hit of 25000 costs the core 20000 and is tallied as
    // 20000. The tally grows even if the team has no core.
    amount = std::min(amount, 20000.0f);
    const int core = ctpt_get_core(b.team);
    if (core >= 0) ctpt_core_damage(core, amount, player, core_flag != 0, true);
    if (tally && player >= 0 && player < 24 && get_player_work(player)) g_tally[player] += amount;
    return true;
}

// True means that core damage was applied here. False does not mean the hit was ignored: on a
// cabinet that does not apply this player's damage, the threat has still been added.
bool ene_boss_add_hate(int player, float amount, int core_flag, bool tally) {
    BossRecord* b = ene_boss();
    BossComponents* c = ene_boss_components();
    if (!b || !c || excluded(*b, player) || !(b->flags & BOSS_F_TARGETABLE)) return false;
    // NaN would pass the `<= 0` test, and once added to a player's threat it would stay there.
    if (!std::isfinite(amount) || amount <= 0) return false;
    ene_boss_add_threat(b->handle, player, c->threat, amount);
    if (!applies_core_damage(player)) return false;
    return ene_boss_damage_core(*b, player, amount, core_flag, tally);
}

// Adds threat without touching the core. part_id names the object whose distance to the player
// decides the far bonus in ene_boss_add_threat. The amount is not checked here, so callers must
// pass a finite one.
bool ene_boss_add_hate_only(int player, int part_id, float amount) {
    BossRecord* b = ene_boss();
    BossComponents* c = ene_boss_components();
    if (!b || !c || excluded(*b, player)) return false;
    ene_boss_add_threat(uint32_t(part_id), player, c->threat, amount);
    return true;
}

// The core can be hurt only while the boss is down, and only through a target of category 3 whose
// kind is not above 5.
bool ene_boss_on_hit(uint32_t target, float amount, int player, uint32_t attacker, bool tally) {
    BossRecord* b = ene_boss();
    if (!b) return false;
    const int kind = enemy_id_kind(EnemyId(target));
    if (kind > 5 || ene_get_kind_category(EnemyId(target)) != 3) return false;
    if (!ene_boss_is_down(*b)) return false;
    // Only an attacker with 12 in its top four bits and subkind 0 passes core flag 0; every other
    // source passes 1.
    const bool plain_shot = (attacker >> 28) == 12 && obj_handle_subkind(ObjHandle(attacker)) == 0;
    const bool landed = ene_boss_add_hate(player, amount, plain_shot ? 0 : 1, tally);
    // The raid's log: the first hit on the core in each down that this cabinet applied (a
    // round of the boss's own side, refused by the team rule, is none).
    if (landed && b->core_hit_logged != ene_status_block().down_count) {
        // Storing the down count makes the log line appear once per down: later hits find the same
        // number and skip it.
        b->core_hit_logged = ene_status_block().down_count;
        log_print(LOG_SEV_NOTICE, "enemy: boss core first hit in down %d by player %d (damage %.0f)\n", b->core_hit_logged,
                  player, double(amount));
    }
    return landed;
}

// With keep_alive a living boss stops at 1: vital 5 hit for 20 ends at 1. Without it the vital
// goes to -15 and the player is noted in downed_by. The result tells whether the vital fell, so a
// kept-alive hit on a vital of exactly 1 returns false.
bool ene_boss_damage_vital(BossRecord& b, int player, float amount, bool keep_alive) {
    // Written as !(amount > 0) so that NaN is refused too; the second test is left to catch
    // infinity.
    if (!(b.flags & BOSS_F_MASTER) || !(amount > 0) || !std::isfinite(amount)) return false;
    const float old = b.vital;
    float v = old - amount;
    // The test of the old value keeps a vital that is already 0 or below from being lifted back to
    // 1.
    if (keep_alive && old > 0 && v < 1.0f) v = 1.0f;
    b.vital = v;
    BossComponents* c = ene_boss_components();
    if (b.state == BOSS_ACTIVE && !ene_is_variant_rule() && c) {
        const float half = b.vital_max * 0.5f;
        // Only the hit that crosses the half mark asks for the barrage: with a maximum of 1000,
        // 520 to 480 does, 480 to 460 does not. If another attack is pending or the mortar is busy
        // at that moment, later hits below half do not ask again.
        if (v > 0 && v < half && old >= half && ene_status_block().pending_kind == 0 && c->mortar.mode == 0) {
            c->mortar.salvo_time = ene_now_ms();
            c->mortar.pending_mode = 1;   // a barrage (any mode but 0 and 2)
        }
    }
    // Again a crossing test, so hits after the vital has run out cannot replace the player
    // credited. A number outside 0 to 23 is stored as -1.
    if (v <= 0 && old > 0) b.downed_by = player >= 0 && player < 24 ? player : -1;
    return old > v;
}

bool ene_boss_scaled_part_damage(float amount, int player) {
    BossRecord* b = ene_boss();
    if (!b || !ene_boss_is_active(*b) || !(b->flags & BOSS_F_TARGETABLE)) return false;
    // keep_alive is true here, so this path cannot bring a living boss down.
    return ene_boss_damage_vital(*b, player, b->part_damage_scale * amount, true);
}

bool ene_boss_subcore_lost(BossRecord& b, int player) {
    // The flag is set on even counts only: a count of 2 or 4 sets it, 1 or 3 does not.
    if (ene_count_lost_subcores(b.parts) % 2 == 0) {
        b.flags |= BOSS_F_SUBCORES_LOST;
        b.subcores_lost_by = player;
    }
    // The panel's second guide word gets bit 7 and its notice page 5 (the dispatcher's kind 13).
    if (guided()) ene_panel_message(13, 0);
    return false;
}

// ---- lethal areas the boss adds ----

void ene_boss_add_efx02_area(BossRecord& b) {
    if (BossArea* a = append_area(b)) ene_area_start(0, *a, b.model, b.efx_node, int32_t(b.handle), 0, 0.0f);
}

void ene_boss_add_lethal_area(BossRecord& b, const BossPartRef& ref, int32_t owner, float value) {
    BossArea* a = append_area(b);
    if (!a) return;
    ene_area_start(3, *a, 0, 0, owner, 0, value);
    ene_area_add_shape(ref, *a);
}

// Builds one area per exposed part group. It does not use append_area because that puts the area
// in the list at once, and a group that yields no shapes must leave none behind.
void ene_boss_collect_areas(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    if (!c || !b.motion) return;
    // Counting starts at -1, so the motion's group functions are called with that index as well
    // and have to accept it.
    for (int g = -1; g < b.motion->part_group_count(); ++g) {
        if (!b.motion->part_group_exposed(g)) continue;
        auto a = std::make_unique<BossArea>();
        ene_area_init(*a);
        a->kind = 3;
        a->owner = int32_t(b.handle);
        a->object = b.model;
        a->start = ene_now_ms();
        a->activation = a->start;
        // An activation time of 0 is treated as no time, so the flag is set only for a nonzero
        // clock.
        if (a->start != 0) a->flags |= BOSS_AF_ACTIVATION;
        a->team = obj_handle_team(ObjHandle(b.handle));
        mat_identity(a->matrix);
        const int n = b.motion->part_count(g);
        // Parts beyond BOSS_AREA_SHAPES are dropped; a part that cannot be read is skipped without
        // using up a shape.
        for (int m = 0; m < n && a->shape_count < BOSS_AREA_SHAPES; ++m) {
            BossPartRef ref;
            if (!b.motion->get_part(ref, g, m)) continue;
            ene_area_add_shape(ref, *a);
        }
        // Ownership passes to the list here, so `a` is empty afterwards and must not be used.
        if (a->shape_count > 0) c->areas.areas.push_back(std::move(a));
    }
}

void ene_boss_add_gun_area(BossRecord& b, uint32_t time, float value, bool special) {
    BossComponents* c = ene_boss_components();
    BossArea* a = append_area(b);
    if (!a || !c) return;
    int kind;
    uint32_t offset;
    if (special) kind = 3, offset = 1000;
    else if (b.boss_kind == 1) kind = 2, offset = 2000;
    else kind = 1, offset = 5000;
    // A time of 0 is passed on unchanged, without the delay. Otherwise a time of 12000 becomes
    // 13000 for a special area, 14000 for boss kind 1 and 17000 for the other kinds.
    if (time != 0) time += offset;
    ene_area_start(kind, *a, c->gun.object, c->gun.muzzle_node, int32_t(b.handle), time, 0.0f);
    a->core_damage = int32_t(value);
    // A special area does not belong to the gun, so the gun's strike state is left as it is.
    if (!special) {
        c->gun.strike = 1;
        c->gun.cue_time = time;
        c->gun.attack_mode = 0;
    }
}

void ene_boss_take_penalty(float value, uint32_t finish, bool from_objects) {
    BossRecord* b = ene_boss();
    // `!(value >= 1.0f)` also refuses NaN, and ensures that the later conversion to an integer
    // gives at least 1.
    if (!b || !(value >= 1.0f) || !std::isfinite(value)) return;
    // The limit keeps the value inside int32_t, whose maximum is 2147483647; converting a larger
    // float would be undefined.
    ene_boss_add_gun_area(*b, finish, std::min(value, 2.0e9f), from_objects);
    log_print(LOG_SEV_NOTICE, "enemy: a failed appearance costs the players' core %.0f (%s at %u ms)\n", double(value),
              from_objects ? "the hoppers' beam" : "the boss's gun", unsigned(finish));
}

// ---- attack requests ----

void ene_boss_set_mortar_time(BossRecord& b, uint32_t time) {
    (void)b;
    BossComponents* c = ene_boss_components();
    // A mortar that is already in a mode keeps its timing; the request is dropped.
    if (!c || c->mortar.mode != 0) return;
    const uint32_t now = ene_now_ms();
    if (time == 0) c->mortar.salvo_time = now;
    else if (int32_t(time - now) >= 0) c->mortar.salvo_time = time;
    else return;
    c->mortar.pending_mode = 1;
}

void ene_boss_schedule_subcores(BossRecord& b, uint32_t time) {
    const uint32_t now = ene_now_ms();
    // `time` serves only as a check that the event is not over; the cues below are timed from now.
    if (int32_t(time - now) < 0 || !b.parts) return;
    BossPart* cores[32];
    int n = 0;
    for (int i = 0; i < 32; ++i)
        if (BossPart* p = ene_find_part_slot(b.parts, 5, i)) cores[n++] = p;
    if (n == 0) return;
    int first = 0;
    // Finds the sub-core with the latest phase_start, again by signed difference. ene_part_update
    // renews that stamp on each update spent in phase 0.
    for (int i = 1; i < n; ++i)
        if (int32_t(cores[i]->phase_start - cores[first]->phase_start) > 0) first = i;
    // The order wraps round from that sub-core: with three found and first = 1, numbers 1, 2 and 0
    // are due after 1000, 1500 and 2000 ms. ene_part_update plays the cue when the time has passed
    // and clears it.
    for (int k = 0; k < n; ++k) cores[(first + k) % n]->due_time = now + 1000u + 500u * uint32_t(k);
}

// Clears the strike that ene_boss_add_gun_area set and notes the time at which this happened.
void ene_boss_start_strike() {
    BossComponents* c = ene_boss_components();
    if (!c) return;
    if (c->effect.present) c->effect.flags |= 0x8;
    c->gun.strike = 0;
    c->gun.strike_end = ene_now_ms();
    c->gun.attack_mode = 0;
}

void ene_boss_pick_barrage_point(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    if (!c) return;
    if (c->effect.present) c->effect.flags |= 0x10000;
    ene_boss_cue_2d(67222);
    // The effect flag and the cue above happen wherever this is called; choosing the point, which
    // may draw a random number, and firing are left to the master.
    if (!(b.flags & BOSS_F_MASTER) || !b.motion) return;
    ene::EneBossMotion& m = *b.motion;
    Mat4 ahead;
    // Looks ahead along the boss's path by parameter 88, cut to a whole number, times 60 steps:
    // progress 0.5, parameter 10 and rate 0.0001 give 0.56.
    const double look = m.progress + double(int(ene_get_param(88))) * 60.0 * m.progress_rate;
    if (!m.pose_at(ahead, float(look))) return;
    const Vec3 L{ahead.m[3], ahead.m[7], ahead.m[11]};
    Vec3 best{0, 0, 0};
    float best_score = 0;
    bool have = false;
    if (m.progress < 1.0) {
        Vec3 pos[24];
        bool hostile[24] = {};
        // pos[i] is filled only where hostile[i] is true, so both loops below must test the flag
        // before reading it.
        for (int i = 0; i < 24; ++i)
            hostile[i] = ene_target_is_hostile(ObjHandle(uint32_t(i)), b.team) && ene_boss_target_pos(uint32_t(i), pos[i]);
        for (int i = 0; i < 24; ++i) {
            if (!hostile[i]) continue;
            Vec3 cand = pos[i];
            const Vec3 d = vec3_sub(pos[i], L);
            const float len = std::sqrt(vec3_dot(d, d));
            // A target nearer than 250 units to the look-ahead point is moved outward along the
            // same line to 250, which keeps the shot away from where the boss will be.
            if (len < 250.0f) {
                if (len < 1e-5f) continue;   // no direction from the look-ahead point
                cand = vec3_add(L, vec3_scale(d, 250.0f / len));
            }
            float score = 0;
            for (int j = 0; j < 24; ++j) {
                if (!hostile[j]) continue;
                const Vec3 e = vec3_sub(pos[j], cand);
                const float dist = std::sqrt(vec3_dot(e, e));
                // Each hostile player within 100 units adds between 150 and 250, so numbers
                // outweigh closeness: two at 100 units score 300, one at the very centre 250. A
                // target pushed from 100 out to 250 is itself 150 away and no longer counts, so
                // such a point can score 0 and be passed over.
                if (dist <= 100.0f) score += 250.0f - dist;
            }
            // The strict comparison keeps the lowest player index on a tie.
            if (score > 0 && score > best_score) best_score = score, best = cand, have = true;
        }
    }
    if (!have) {
        const int team = ene_get_enemy_team(-1);
        Vec3 p;
        if (!ctpt_get_point_position(ctpt_get_core(1 - team), p)) return;
        // With no target, aim near the other team's core. The random fraction maps to an angle
        // from -90 to 90 degrees, so the point lies 45 units away on the positive x side; a
        // fraction of 0.5 gives angle 0 and x + 45.
        const float ang = (float(game_rand()) * (1.0f / 32767.0f) - 0.5f) * 2.0f * 1.5707963f;
        best = Vec3{p.x + 45.0f * std::cos(ang), p.y, p.z + 45.0f * std::sin(ang)};
    }
    ene_aimed_arms_fire_at(c->aimed, best);
}

// The pointer leads into the boss components, not to a copy, so look it up again instead of
// keeping it.
const BossBeam* ene_boss_active_beam() {
    BossComponents* c = ene_boss_components();
    return c && c->gun.beam_on && c->gun.beam.enabled ? &c->gun.beam : nullptr;
}

// ---- markers ----

namespace {

float flat_dist(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Falls from 1 at the centre to 0 at distance R and beyond: R = 10 and d = 4 give 0.6. A radius of
// 0 or less gives 0 and avoids the division.
float proximity_factor(float R, float d) {
    if (!(R > 0)) return 0.0f;
    return std::clamp(1.0f - std::min(R, d) / R, 0.0f, 1.0f);
}

}  // namespace

// Each marker takes one of two routes. If the boss is down and the marker touches it, the core is
// the target; otherwise the body or a foot is, and the vital may suffer as well. Both routes end
// in a rate `e`, turned into an amount for this frame at the bottom.
void ene_boss_damage_markers(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    if (!c) return;
    const float prox = ene_boss_marker_proximity();
    Vec3 core_pos{0, 0, 0};
    const bool have_core = ene_core_node_transform(c->core, nullptr, &core_pos);
    Vec3 body{0, 0, 0};
    ene_boss_motion_pos_rot(&body, nullptr);
    BossMarker mk;
    for (int k = 0; ene_boss_marker_at(k, mk); ++k) {
        bool contact = false, vital = false;
        float e = 0;
        const bool damaging = mk.type == 9;
        if (ene_boss_is_down(b) && b.motion && b.motion->hit_test(mk.pos)) {
            // Without a core transform the distance is taken as 0, as if the marker were at the
            // centre.
            const float d = have_core ? flat_dist(mk.pos, core_pos) : 0.0f;
            const float rate = damaging && d <= mk.reach + c->core.radius ? mk.rate : 0.0f;
            const float R = prox + c->core.radius;
            // Scales from 1 at the edge to 2.5 at the centre; a proximity factor of 0.6 gives 1.9.
            const float kf = R <= 0 ? 2.5f : 1.0f + 1.5f * proximity_factor(R, d);
            e = ene_get_param(4) * rate * kf;
            contact = e > 0;
        } else {
            const float d = flat_dist(mk.pos, body);
            const float bb = damaging && d <= mk.reach + b.marker_radius ? mk.rate : 0.0f;
            if (ene_boss_takes_marker_damage(b)) {
                float p = 0;
                if (bb > 0) {
                    const float R = prox + b.marker_radius;
                    // The body gets the full rate at the centre and half at the edge: a factor of
                    // 0.6 gives 0.8 of the rate.
                    p = R > 0 ? (1.0f + proximity_factor(R, d)) * 0.5f * bb : bb;
                } else if (b.motion) {
                    // Feet are tried only when the marker does not reach the body. The first foot
                    // in reach gives a flat half rate and ends the search, so standing between two
                    // feet does not count double.
                    for (int g = 0; g < b.motion->part_group_count(); ++g) {
                        Vec3 foot;
                        const float r = b.motion->foot_position(foot, g, 0);
                        if (r > 0 && damaging && flat_dist(mk.pos, foot) <= mk.reach + r) {
                            p = mk.rate * 0.5f;
                            break;
                        }
                    }
                }
                e = ene_get_param(5) * p;
                vital = e > 0 && ene_boss_is_active(b);
            } else if (bb > 0) {
                // Setting bit 14 after the message limits the notice to one per marker; a marker
                // with bit 13 set gives none.
                if (!(mk.flags & ((1u << 13) | (1u << 14)))) {
                    ene_panel_message(6, 0);
                    ene_boss_marker_set_flags(k, 1u << 14);
                }
                continue;
            }
        }
        // A marker that did nothing this frame, or whose rate is NaN, is not reported as used.
        if (!(e > 0)) continue;
        const float amount = ene_frame_advance() * e;
        // ene_boss_damage_vital knows nothing of teams or BOSS_F_TARGETABLE, so both are tested
        // here; ene_boss_add_hate below makes the same tests itself. The two calls are
        // independent, and the second does not count toward the tally.
        if (vital && !excluded(b, mk.owner) && (b.flags & BOSS_F_TARGETABLE))
            ene_boss_damage_vital(b, mk.owner, b.part_damage_scale * ene_get_param(6) * amount, false);
        ene_boss_add_hate(mk.owner, amount, 1, false);
        ene_boss_marker_used(k, contact);
    }
}

// ---- shock waves on the core, foot impacts, the launcher's arms event ----

namespace {

// Players simulated on this cabinet, as the shock waves' owner mask.
uint32_t owners_here() {
    uint32_t mask = 0;
    for (int p = 0; p < 24; ++p)
        if (is_player_controlled_here(p)) mask |= 1u << p;
    return mask;
}

}  // namespace

void ene_boss_hit_by_shockwaves(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    if (!c || !ene_boss_is_down(b)) return;
    Vec3 p;
    if (!ene_core_node_transform(c->core, nullptr, &p)) return;
    const float sphere[4] = {p.x, p.y, p.z, c->core.radius};
    // The mask is inverted: it has the bits of the players not controlled here, plus the unused
    // bits 24 to 31.
    ShockWave* w = shockwave_hit_objects(sphere, nullptr, c->core.handle, ~owners_here(), nullptr, nullptr);
    // A full hit list could not remember the core: such a wave would strike every frame.
    if (!w || w->hit_count >= SKWV_HITS) return;
    const float at[3] = {p.x, p.y, p.z};
    const float s = shockwave_strength_at(at, w);
    const float amount = s * shockwave_get_power(w);
    // The core is noted before the amount and owner are judged, so a wave that turns out to do
    // nothing is remembered too.
    shockwave_list_push(w, c->core.handle);
    const int32_t owner = w->attack[0];
    // Owners -4 to -6 do no damage. ene_boss_impact_at writes -5 or -6, so the boss's own foot
    // impacts cannot hurt its core. Other owners outside 0 to 23 are passed on as player -1.
    if (!(amount > 0) || !std::isfinite(amount) || (owner <= -4 && owner >= -6)) return;
    ene_boss_on_hit(c->core.handle, amount, owner >= 0 && owner <= 23 ? owner : -1, uint32_t(owner), true);
}

void ene_boss_impact_at(const Vec3& point, const BossRecord& b) {
    constexpr int kArms = 552;
    const ArmsRecord& r = get_arms_record(kArms, false);
    if (efc_available()) {
        EfcImpactArgs a;
        a.arms = kArms;
        a.pos = point;
        a.normal = {0, 1, 0};
        a.shot_dir = {0, 1, 0};
        efc_spawn_impact(a);
    }
    if (r.hit_sound_class > 0) play_arms_sound(r.hit_sound_class, &point, false, 1.0f);
    int32_t attack[10] = {};
    // The owner is a team code instead of a player: -5 for team 0, -6 for the other.
    // ene_boss_hit_by_shockwaves relies on these values.
    attack[0] = b.team == 0 ? -5 : -6;
    attack[1] = 1;   // made by arms
    attack[2] = kArms;
    attack[4] = int32_t(b.handle);
    float strength = 0;
    for (uint16_t wgt : r.attr_weight) strength += float(wgt);
    const float at[3] = {point.x, point.y, point.z};
    // An arms record without a positive range falls back to a radius of 10; the strength is the
    // sum of all its attribute weights, cut to an integer.
    if (ShockWave* w = shockwave_spawn(at, attack, r.range > 0 ? r.range : 10.0f, int(strength), r.group, 1.0f, 1.0f)) {
        w->direction[0] = 0, w->direction[1] = ene_get_param(104), w->direction[2] = 0;
        // Entering the boss's handle in the wave's hit list marks it as already struck, so the new
        // wave passes it by.
        shockwave_list_push(w, b.handle);
    }
}

void ene_boss_arms_event(int level, int key, uint8_t flag) {
    if (BossComponents* c = ene_boss_components()) ene_launcher_muzzle_effect(level, c->launcher, key, flag);
}

void ene_boss_hit_by_explosions(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    Vec3 p;
    if (!c || !ene_boss_is_down(b) || !ene_core_node_transform(c->core, nullptr, &p)) return;
    ene_boss_explosive_hits(b.team, p, c->core.radius, c->core.handle, [](void*, const ExplosiveHit& h) {
        // The core's damage does not take the shooter's own factors (player -1).
        const float d = compute_arms_param(-1, h.base, arms_target_kind(11, 3), h.arms, h.alt, false) * h.tick;
        // The owner still earns the threat and decides which cabinet applies the damage, even
        // though the amount was worked out without a player.
        if (d > 0 && std::isfinite(d)) ene_boss_add_hate(h.owner, d, 1, true);
    }, nullptr);
}

void ene_boss_hit_by_timed(BossRecord& b) {
    BossComponents* c = ene_boss_components();
    // Both outputs are null because the position is not needed; the call only checks that the core
    // has a transform.
    if (!c || !ene_boss_is_down(b) || !ene_core_node_transform(c->core, nullptr, nullptr)) return;
    const AtobList* list = atob_find(int32_t(c->core.handle));
    if (!list || !list->first) return;
    const int kind = arms_target_kind(11, 3);
    const AtobEntry* e = list->first;
    // The entries run through `next` (the first's `prev` is the last); the count bounds the walk.
    for (int i = 0; i < list->count && e; ++i, e = e->next) {
        if (e->kind != 0) continue;
        // An entry without a valid player goes on as -1: it earns no threat, and its core damage
        // falls to the master.
        const int player = e->source_index >= 0 && e->source_index <= 23 ? e->source_index : -1;
        // value_a is spread over 60 units of frame advance: 120 gives a base of 2, multiplied by
        // this frame's advance after the arms factors.
        const float base = float(e->value_a) / 60.0f;
        const float damage = compute_arms_param(player, base, kind, e->id, e->flag != 0, false) * ene_frame_advance();
        if (damage > 0 && std::isfinite(damage)) ene_boss_add_hate(player, damage, 1, true);
    }
}
