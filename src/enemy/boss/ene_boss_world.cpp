// What the boss asks of the game around it: its team's core, its parts' field objects, the
// items on them, the field markers it burns under, Aether crystals its weapons fall back on,
// the line of fire, the enemy panel's guide word and the motion a set-up creates.
#include "enemy/boss/ene_boss.h"

#include <cmath>

#include "arms/arms.h"
#include "enemy/boss/ene_boss_citadel.h"
#include "enemy/boss/ene_boss_walker.h"
#include "field/item.h"
#include "hud/hud_request.h"
#include "field/marker.h"
#include "model/scnobj.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/plant.h"
#include "player/player.h"
#include "model/colworld.h"

namespace {


MarkerWork* nth_marker(int k) {
    if (k < 0) return nullptr;
    MarkerRef m = nullptr;
    if (!marker_first(m) || !m) return nullptr;
    for (int i = 0; i < k; ++i)
        if (!marker_next(m) || !m) return nullptr;
    return m;
}

}  // namespace

bool ene_boss_core_life(int team, float& life, float& life_max) {
    const ControlPointTaskWork* w = ctpt_work();
    const ControlPointWork* core = w && team >= 0 && team <= 1 ? w->cores[team] : nullptr;
    if (!core) return false;
    life = core->life;
    life_max = core->life_max;
    return true;
}

int ene_boss_plant_create(int kind, int key, int team, int hit_points, bool authority, float damage_cap,
                          int event_kind) {
    const int32_t k = plant_set(kind, key, team, float(hit_points), authority);
    if (k == -1) return -1;
    if (PlantRecord* p = plant_find(k)) {
        p->damage_cap = std::isfinite(damage_cap) && damage_cap > 0 ? damage_cap : 0.0f;
        p->event_kind = event_kind;
    }
    return int(k);
}

bool ene_boss_plant_life(int key, float& hp, float& hp_max) {
    const PlantRecord* p = plant_find(key);
    if (!p) return false;
    hp = p->vital;
    hp_max = p->vital_max;
    return true;
}

bool ene_boss_plant_is_set(int key) {
    const PlantRecord* p = plant_find(key);
    return p && (p->flags & PLF_SET);
}

void ene_boss_plant_pose(int key, const Vec3& pos, const Vec3& rot) {
    if (PlantRecord* p = plant_find(key)) plant_set_pose(p, rot, pos);
}

// A part's fall is credited to whoever brought it down: its last attacker is cleared by the
// frame's damage report before the server's result comes back.
void ene_boss_plant_repair(int key, float amount) { plant_repair(key, -1, amount, true); }

void ene_boss_part_items_flag(int part_id) {
    ItemIter it;
    for (bool ok = item_iter_begin_all(it, 0); ok; ok = item_iter_next(it))
        if (ItemWork* item = item_get(it.key))
            if (item->attach == uint32_t(part_id)) item->flags |= 0x2u;
}

// Bit 1 of the instance's flag word: a motion sequence runs on it.
bool ene_boss_part_flag2(uint32_t object) {
    const OsoInstance* i = oso_get_instance(object);
    return i && (i->flags & OSO_SEQUENCE);
}

bool ene_boss_field_object_at(int k, int team, int& key, Vec3& pos) {
    AetherManager* m = aether_manager();
    if (!m || k < 0) return false;
    int n = 0;
    for (const AetherObj* o : m->lists[AETHER_CRYSTAL]) {
        if (!o || o->get_team() == team || !(o->get_vital_ratio() > 0) || !o->get_position(pos)) continue;
        if (n++ == k) {
            key = o->get_handle();
            return true;
        }
    }
    return false;
}

bool ene_boss_line_blocked(const Vec3& from, const Vec3& to, uint32_t ignore) {
    colquery_set_ignore(ignore, 2);
    const bool blocked = colquery_line_any({from, 0.0f, to});
    colquery_set_ignore_list(nullptr);
    return blocked;
}

// The player's current arms state is the current slot of its current arms unit, whose flag
// word is its arms record's.
bool ene_boss_player_arms_flagged(int player) {
    const ArmsUnit* u = player_current_arms_unit(player);
    return u && u->current && (u->current->flags & 0x10u) != 0;
}

// An armed marker (its state 9) is the damaging kind: it burns within its armed radius at its
// armed damage per second, which the boss takes per frame of advance (a sixtieth).
bool ene_boss_marker_at(int k, BossMarker& out) {
    const MarkerWork* m = nth_marker(k);
    if (!m) return false;
    out = BossMarker();
    out.pos = m->pos;
    out.owner = m->deployer;
    out.type = m->state == 9 && m->param ? 9 : 0;
    out.reach = m->param ? m->param->armed_radius : 0.0f;
    out.rate = m->param ? float(m->param->armed_damage) / 60.0f : 0.0f;
    out.flags = m->flags;
    return true;
}

void ene_boss_marker_used(int k, bool contact) {
    if (MarkerWork* m = nth_marker(k)) marker_score_boss_attack(*m, contact);
}

void ene_boss_marker_set_flags(int k, uint32_t bits) {
    if (MarkerWork* m = nth_marker(k)) m->flags |= bits;
}

// The battle's marker parameters' blast radius (row 0), set to the defaults when never set.
float ene_boss_marker_proximity() {
    if (!marker_params_ready) marker_reset_params();
    return marker_param(0).blast_radius;
}

bool ene_boss_clear_marker_bits() {
    bool any = false;
    MarkerRef m = nullptr;
    if (!marker_first(m)) return false;
    for (; m; m = marker_next(m) ? m : nullptr) {
        any = any || (m->flags & MKF_QUICK_DEPLOYED);
        m->flags &= ~MKF_QUICK_DEPLOYED;
    }
    return any;
}

// The guide flag word is the HUD enemy panel's first one (its co-operative event word).
uint32_t ene_boss_guide_flags() { return hud_request_work().coop_flags; }
void ene_boss_set_guide_flags(uint32_t flags) { hud_request_work().coop_flags = flags; }

ene::EneBossMotion* ene_boss_make_motion(int kind) {
    if (kind == 1) return new ene::EneBossMotionWalker();
    return new ene::EneBossMotionCitadel();
}
