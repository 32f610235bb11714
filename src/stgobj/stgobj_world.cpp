// The stage objects' plain calls into the players, weapons, field machines, plants and the
// HUD's target info (stgobj_world.h).
#include "stgobj/stgobj_world.h"

#include <cmath>

#include "arms/armsparam.h"
#include "arms/bullet.h"
#include "field/machine.h"
#include "hud/hud_services.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {
// The player behind a player or player-robot handle (top nibble 0 or 2), -1 for the rest.
int attacker_player(uint32_t attacker) {
    // Example: 0x20000005 splits into kind 2 and id 5, so player 5; 0x10000005 has kind 1 and
    // gives -1, as does 0xFFFFFFFF with kind 15.
    const uint32_t kind = attacker >> 28, id = attacker & 0x0FFFFFFFu;
    return (kind == 0 || kind == 2) && id < 24 ? int(id) : -1;
}

TgifData target_data(const StgTarget& t) {
    TgifData d;
    d.team = t.team, d.scale = t.scale, d.flags = t.flags;
    return d;
}
}  // namespace

float stgobj_attacker_factor(uint32_t attacker) {
    const int player = attacker_player(attacker);
    if (player < 0) return 1.0f;
    const PlayerWork* w = get_player_work(PlayerId(player));
    // Missing player work reads as factor 0, which the test below turns into the neutral 1.
    const float f = w ? w->assembly.damage_factor : 0.0f;
    // The comparison rejects zero, negative and NaN factors and isfinite rejects infinity, so
    // callers can multiply by the result without a check.
    return f > 0.0f && std::isfinite(f) ? f : 1.0f;
}

float stgobj_arms_damage(int32_t arms_id, uint32_t attacker, int32_t level, int32_t plant_key) {
    const PlantRecord* p = plant_find(plant_key);
    if (!p) return -1.0f;
    // An attacker that is no player goes in as player -1, and the damage is still looked up.
    return float(get_arms_param_value(arms_id, attacker_player(attacker), plant_target_class(p->type),
                                      arms_uses_alternate(arms_id, level)));
}

int stgobj_beams(StgBeam* out, int max, int32_t key) {
    BulletPool* pool = bullet_pool();
    const PlantRecord* p = plant_find(key);
    if (!pool || !out || max <= 0 || !p) return 0;
    const int target = plant_target_class(p->type);
    int n = 0;
    // The four lists share n, so `max` bounds the whole result and not one list.
    for (int kind : {1, 3, 7, 13}) {
        // Counts links followed in this list, so a walk ends after BULLET_POOL_SIZE steps even if
        // the links form a loop.
        int guard = 0;
        for (BulletWork* b = pool->head[kind]; b && guard < BULLET_POOL_SIZE && n < max; b = b->next, ++guard) {
            const int group = get_arms_group(b->d.arms_id);
            if (group != 28 && group != 65 && group != 80) continue;
            const int owner = b->d.owner;
            const bool alt = (b->d.flags & bdesc::ALT_RECORD) != 0;
            StgBeam& s = out[n++];
            s.id = b->slot_handle;
            s.pos = b->pos;
            s.radius = bullet_shockwave_radius(*b);
            // An owner of -1 becomes 0xFFFFFFFF here, whose top nibble 15 makes
            // stgobj_attacker_factor below return 1.
            s.attacker = uint32_t(owner);
            // The range test comes first so that is_player_controlled_here sees just ids 0 to 23.
            s.local = owner >= 0 && owner < 24 && is_player_controlled_here(owner);
            s.category = group;
            // Still burning: kept alive by its kind and not yet flown out.
            s.active = (b->state & bstate::KEEP) && b->age < b->max_age;
            s.damage = float(get_arms_param_value(b->d.arms_id, owner, target, alt));
            s.damage_per_second = get_arms_group_damage(b->d.arms_id, target, owner, alt);
            s.attacker_factor = stgobj_attacker_factor(s.attacker);
        }
    }
    return n;
}

int stgobj_machines(StgMachine* out, int max) {
    int n = 0;
    // A null `out` ends the loop before the first pass and gives 0.
    for (int i = 0; out && i < machine_get_count() && n < max; ++i) {
        const int32_t key = machine_get_by_index(i);
        MachineRef h = machine_ref_none();
        if (key == -1 || !machine_find(uint32_t(key), h)) continue;
        StgMachine& m = out[n++];
        m.key = key;
        m.life_ratio = machine_get_life_ratio(h);
        m.side = machine_get_team(h);
        Vec3 rot{};
        // A machine without a position gives its entry back: the next one found overwrites it.
        // Entries past the returned count may therefore hold partial data.
        if (!machine_get_position(&m.pos, &rot, h)) --n;
    }
    return n;
}

void stgobj_target_set(int kind, int id, const StgTarget& t) { hud_target_set(kind, id, target_data(t)); }
void stgobj_target_update(int kind, int id, const StgTarget& t) { hud_target_update(kind, id, target_data(t)); }
void stgobj_target_clear(int kind, int id) { hud_target_clear(kind, id); }
