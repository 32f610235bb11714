// Enemy-object damage: a cabinet collects the damage its own players did in a frame and
// sends it in one NetForm_EneDamage; the game server answers every cabinet with the
// remaining hit points, which every cabinet takes. Nobody lowers hit points locally. A kill
// is taken once per object, and scored on one cabinet of the room only.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "arms/atob.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/ene_data.h"
#include "enemy/ene_links.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_manager.h"
#include "enemy/object/ene_obj.h"
#include "enemy/object/ene_obj_models.h"
#include "field/marker.h"
#include "hud/msg_comm.h"
#include "field/item.h"
#include "field/item_table.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "effect/shockwave.h"
#include "score/score_events.h"

namespace {

constexpr float kFps = 60.0f;

bool friendly_fire() {
    GameRuleRecord rule{};
    get_game_rule(&rule);
    return (rule.flags & 1u) != 0;   // the rule's hits-on-own-side flag (as the boss reads it)
}

float kind_factor(int kind) {
    switch (kind) {
    case ENE_OBJ_MISSILE: return ene_get_param(47);
    case ENE_OBJ_HOPPER: return ene_get_param(49);
    default: return 2.5f;
    }
}

bool is_own(int player) {
    if (player == -2) return true;
    if (player == -4 || player == -5 || player == -6) return false;
    const int own = ene_own_player();
    return own >= 0 && player == own;
}

bool same_team(int attacker, int team) {
    if (attacker < 0 || attacker > 23) return false;
    return get_player_team(attacker) == team;
}

bool record_hit(EneObj& o, int attacker, float damage, int word, bool strong, bool delay) {
    if (!(o.hp > 0) || !(o.flags & ENE_OBJ_APPEARED)) return false;
    if (is_own(attacker)) {
        if (has_local_player()) start_player_reaction(PlayerId(get_local_player_index()), strong, delay);
        o.attacker = attacker, o.attacker_word = word;
    } else if (o.attacker == -1 || !is_own(o.attacker)) {
        o.attacker = attacker, o.attacker_word = word;
    }
    if (delay) {
        o.delayed += damage;
        if (o.delay_count <= 0) o.delay_count = int(kFps * 0.25f);
    } else {
        o.damage += damage;
    }
    if (o.kind == ENE_OBJ_HOPPER) ene_boss_add_hate_only(attacker, o.id, damage);
    return true;
}

}  // namespace

bool ene_obj_counts_kill(int killer) {
    if (killer >= 0 && killer <= 23) {
        if (is_player_controlled_here(killer)) return true;
        const PlayerWork* w = get_player_work(killer);
        const bool simulated_somewhere = w && (w->flags & (1u << 26)) && !(w->flags & (1u << 30));
        return !simulated_somewhere && ene_is_master();
    }
    return ene_is_master();
}

bool ene_obj_hit(int attacker, EnemyId id, float damage, int word, bool delay, bool explosive) {
    EneObj* o = ene_find_object(ene_obj_list(), id);
    if (!o || !std::isfinite(damage) || damage <= 0) return false;
    if (explosive) damage *= kind_factor(o->kind);
    if (!friendly_fire() && same_team(attacker, o->team)) return false;
    if (attacker >= 0 && attacker <= 23 && is_player_controlled_here(attacker) && o->hp > 0 &&
        (o->flags & ENE_OBJ_APPEARED))
        count_score_enemy_object_damage(attacker, id, std::min(damage, o->hp));
    return record_hit(*o, attacker, damage, word, explosive, delay);
}

void ene_obj_share_hopper_damage(EnemyId id, int attacker, float damage, bool explosive) {
    EneObj* o = ene_find_object(ene_obj_list(), id);
    if (!o || !std::isfinite(damage)) return;
    if (explosive) damage *= kind_factor(o->kind);
    if (!friendly_fire() && same_team(attacker, o->team)) return;
    if (o->kind == ENE_OBJ_HOPPER) ene_boss_add_hate_only(attacker, id, damage);
}

void ene_obj_damage_step(EneObj& o) {
    if (o.delay_count >= 1) o.delay_count -= std::max(1, int(ene_frame_advance()));
    if (o.delayed > 0 && o.delay_count <= 0) {
        if (o.hp > 0) o.damage += o.delayed;
        o.delayed = 0;
    }
    if (o.damage > 0) {
        if (o.hp > 0) {
            NetForm_EneDamage f;
            f.eneid = o.id;
            f.damage = o.damage + o.delayed;
            f.vital = -1.0f;
            f.shooter = uint32_t(o.attacker_word);
            ene_queue_as(f, o.attacker);
            o.attacker = o.attacker_word = -1;
        }
        o.damage = o.delayed = 0;
        o.delay_count = 0;
    }
}

void ene_obj_on_damage_form(EneObjList& list, const AbstractNetForm& form) {
    if (form.kind() != NetForm_EneDamage::KIND) return;
    const auto& f = static_cast<const NetForm_EneDamage&>(form);
    EneObj* o = ene_find_object(&list, f.eneid);
    if (!o) return;
    if (!std::isfinite(f.vital) || f.vital > o->hp_max * 1.0001f + 1.0f) {
        log_print(LOG_SEV_DETAIL, "enemy: object damage answer refused: hit points %g\n", double(f.vital));
        return;
    }
    if (o->flags & ENE_OBJ_KILL_SEEN) {
        // A duplicate or late answer after the kill: acknowledged again (the game server
        // resends until it hears), never counted again, and the object stays dead.
        ene_obj_send_ack(*o);
        return;
    }
    o->hp = f.vital;
    if (o->hp > 0) return;
    const int killer = f.pid;
    o->flags |= ENE_OBJ_DAMAGE_KILL | ENE_OBJ_KILL_SEEN;
    o->killer = killer;
    static const char* const kKind[3] = {"plant", "missile", "hopper"};
    log_print(LOG_SEV_NOTICE, "enemy: object %08x (%s) of event %d destroyed by player %d\n", unsigned(o->id),
              o->kind >= 0 && o->kind <= 2 ? kKind[o->kind] : "unknown", int(enemy_id_event_key(o->id)), killer);
    ene_obj_send_ack(*o);
    if (ene_obj_counts_kill(killer)) count_score_dest_enemy_object(killer, o->id);
    // The kill's battle announcement (event kinds 23..25) naming the killer.
    if (o->kind >= 0 && o->kind <= 2) hud_post_event_message(23 + o->kind, killer, -1, 0);
    // A kill by a player of this cabinet's side shows on the HUD's enemy panel.
    const int own = ene_own_player();
    if (killer >= 0 && killer <= 23 && own >= 0 && get_player_team(killer) == get_player_team(own) &&
        o->kind >= 0 && o->kind <= 2)
        ene_panel_message(30 + o->kind, enemy_id_event_key(o->id));
}

void ene_obj_hit_centre(const EneObj& o, Vec3& out) {
    Mat4 m = o.matrix;
    if (o.kind == ENE_OBJ_HOPPER && o.model >= 0) {
        Mat4 body;
        if (ene_obj_model_node_matrix(o.model, "BODY", body)) m = body;
    }
    mat_transform_point(m, o.hit_offset, out);
}

void ene_obj_raised_centre(const EneObj& o, Vec3& out) {
    ene_obj_hit_centre(o, out);
    out.y += o.kind == ENE_OBJ_PLANT ? 2.0f : 5.0f;
}

bool ene_obj_velocity(const EneObj& o, Vec3& out) {
    const float frames = std::max(ene_frame_advance(), 1e-3f);
    out = {(o.matrix.m[3] - o.prev_matrix.m[3]) / frames, (o.matrix.m[7] - o.prev_matrix.m[7]) / frames,
           (o.matrix.m[11] - o.prev_matrix.m[11]) / frames};
    return true;
}

bool ene_obj_is_present(const EneObj& o) { return o.state >= 1 && o.state <= 4; }
bool ene_obj_is_active(const EneObj& o) { return o.state == 1; }

const char* ene_obj_kind_name(const EneObj& o) {
    switch (o.kind) {
    case 0: return "エーテル吸収装置";
    case 1: return "巡航爆雷";
    case 2: return "Golem";
    default: return nullptr;
    }
}

bool ene_obj_node_matrix(Mat4& out, EnemyId id, const char* node) {
    const EneObj* o = ene_find_object(ene_obj_list(), id);
    if (!o || o->model < 0 || !node) return false;
    return ene_obj_model_node_matrix(o->model, node, out);
}

// Shock waves: the first pass takes waves of owners simulated here (they deal the damage);
// the second, waves of owners simulated elsewhere (their cabinets deal it; here a hopper only
// raises the owner's threat). A wave hits an object once: the id joins its hit list.
void ene_obj_check_shockwaves(EneObj& o) {
    uint32_t here = 0;
    for (int p = 0; p < 24; ++p)
        if (is_player_controlled_here(p)) here |= 1u << p;
    Vec3 c;
    ene_obj_hit_centre(o, c);
    const float sphere[4] = {c.x, c.y, c.z, o.hit_radius};
    for (int pass = 0; pass < 2; ++pass) {
        // Waves of the enemy side never hurt enemy objects; they are passed over (listed).
        for (int tries = 0; tries < 8; ++tries) {
            ShockWave* w =
                shockwave_hit_objects(sphere, nullptr, uint32_t(o.id), pass == 0 ? ~here : here, nullptr, nullptr);
            if (!w) break;
            const float at[3] = {c.x, c.y, c.z};
            const float strength = shockwave_strength_at(at, w);
            // A full hit list could not remember this object: the wave would strike every frame.
            if (w->hit_count >= SKWV_HITS || !shockwave_list_push(w, uint32_t(o.id))) break;
            const int32_t owner_id = w->attack[0];
            const bool arms_wave = w->attack[1] == 1;
            const int arms_id = w->attack[2];
            // Status waves (arms categories 20 and 62) deal nothing; they are passed over.
            if (arms_wave && (get_arms_group(arms_id) == 20 || get_arms_group(arms_id) == 62)) continue;
            const int owner = owner_id >= 0 && owner_id <= 23 ? owner_id : -1;
            // A wave of arms deals the arms' damage on the object's kind at its strength there.
            const float value = arms_wave ? float(get_arms_param_value(arms_id, owner, arms_target_kind(11, 5), false)) * strength
                                          : strength * shockwave_get_power(w);
            if ((owner_id <= -4 && owner_id >= -6) || !(value > 0) || !std::isfinite(value)) continue;
            if (pass == 0) ene_obj_hit(owner, o.id, value, -1, false, false);
            else ene_obj_share_hopper_damage(o.id, owner, value, false);
            break;
        }
    }
}

namespace {


bool simulated_here(int player, uint32_t here) { return player >= 0 && player <= 23 && (here & (1u << player)) != 0; }

}  // namespace

// Burning markers (kind 9) of deployers simulated here whose reach, widened by the object's
// hit radius, covers the hit centre across the ground: their power for the frame.
void ene_obj_check_markers(EneObj& o) {
    const uint32_t here = ene_players_here();
    Vec3 c;
    ene_obj_hit_centre(o, c);
    MarkerRef it = nullptr;
    int guard = 0;
    for (bool ok = marker_first(it) && it; ok && guard < 256; ok = marker_next(it), ++guard) {
        MarkerDamageArea a;
        if (!marker_damage_area(it, a) || a.kind != 9 || !(a.power > 0.0f) || !simulated_here(a.attacker, here))
            continue;
        const float dx = c.x - a.pos.x, dz = c.z - a.pos.z, r = a.radius + o.hit_radius;
        if (!(dx * dx + dz * dz <= r * r)) continue;
        const float d = a.power * ene_frame_advance();
        if (d > 0 && std::isfinite(d)) ene_obj_hit(a.attacker, o.id, d, int(uint32_t(a.attacker) & 0x0FFFFFFFu), false, false);
    }
}

// Continuous bullets (beams and sprays: arms groups 28, 65, 80, 98) of owners simulated here
// that meet the hit sphere: the arms' damage per second for the frame, delayed.
void ene_obj_check_items(EneObj& o) {
    Vec3 c;
    ene_obj_hit_centre(o, c);
    ene_continuous_bullet_hits(o.team, c, o.hit_radius, uint32_t(o.id), ene_players_here(), arms_target_kind(11, 5),
                               [](void* obj, int owner, float d) {
                                   ene_obj_hit(owner, static_cast<EneObj*>(obj)->id, d,
                                               int(uint32_t(owner) & 0x0FFFFFFFu), true, false);
                               },
                               &o);
}

// Touch items (missiles and hoppers): an armed item of a player simulated here, of the other
// side (or with hits on the own side allowed), that meets the object is set off against it;
// the first one ends the check.
void ene_obj_check_touch_items(EneObj& o) {
    if (o.kind != ENE_OBJ_MISSILE && o.kind != ENE_OBJ_HOPPER) return;
    const uint32_t here = ene_players_here();
    const bool ff = friendly_fire();
    Vec3 c;
    ene_obj_hit_centre(o, c);
    const Vec3 at{o.matrix.m[3], o.matrix.m[7], o.matrix.m[11]};
    for (int kind : {1, 3, 11, 20, 24, 28, 12, 18}) {
        const bool centre = kind == 12 || kind == 18;
        ItemIter it;
        int guard = 0;
        for (bool ok = item_iter_init(it, kind, 0); ok && guard < ITEM_LIST_MAX; ok = item_iter_next(it), ++guard) {
            if (!it.item) break;
            const ItemWork& item = *it.item;
            if (!item.def || !(item.flags & IF_LIVE) || (item.flags & IF_DEAD)) continue;
            if (!simulated_here(item.owner, here) || item.age < item.def->arm_delay * kFps) continue;
            if (!ff && same_team(item.owner, o.team)) continue;
            if (!item_hit_test(centre ? c : at, o.hit_radius, item.pos, item, 0.0f, nullptr, nullptr, -1)) continue;
            if (item_trigger(-10, uint32_t(o.id), item.key)) return;
        }
    }
}

// Timed damage: the continuing entries (kind 0) of the object's timed list deal their arms
// damage for the frame, as hits of the entry's player (counted here only for players
// simulated here: the others' cabinets send theirs).
void ene_obj_check_timed_damage(EneObj& o) {
    const AtobList* list = atob_find(int32_t(o.id));
    if (!list || !list->first) return;
    const int kind = arms_target_kind(11, 5);
    const AtobEntry* e = list->first;
    for (int i = 0; i < list->count && e; ++i, e = e->next) {
        if (e->kind != 0) continue;
        const int player = e->source_index >= 0 && e->source_index <= 23 ? e->source_index : -1;
        if (player < 0 || !is_player_controlled_here(player)) continue;
        const float base = float(e->value_a) / 60.0f;
        const float damage = compute_arms_param(player, base, kind, e->id, e->flag != 0, false) * ene_frame_advance();
        if (damage > 0 && std::isfinite(damage)) ene_obj_hit(player, o.id, damage, e->source_key, false, false);
    }
}

void ene_obj_hit_by_arms(int attacker, EnemyId id, int arms_id, bool flag) {
    if (attacker < 0 || attacker > 23 || !is_player_controlled_here(attacker)) return;
    const EneObj* o = ene_find_object(ene_obj_list(), id);
    if (!o) return;
    const float damage = float(get_arms_param_value(arms_id, attacker, arms_target_kind(11, 5), flag));
    ene_obj_hit(attacker, id, damage, int(uint32_t(attacker) & 0x0FFFFFFFu), false, false);
}
