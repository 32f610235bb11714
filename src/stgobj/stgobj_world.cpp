// The stage objects' plain calls into the players, weapons, field machines, plants and the
// HUD's target info (stgobj_world.h).
#include "stgobj/stgobj_world.h"

#include <cmath>

#include "arms/armsparam.h"
#include "field/machine.h"
#include "hud/hud_services.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {
// The player behind a player or player-robot handle (top nibble 0 or 2), -1 for the rest.
int attacker_player(uint32_t attacker) {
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
    const float f = w ? w->assembly.damage_factor : 0.0f;
    return f > 0.0f && std::isfinite(f) ? f : 1.0f;
}

float stgobj_arms_damage(int32_t arms_id, uint32_t attacker, int32_t level, int32_t plant_key) {
    const PlantRecord* p = plant_find(plant_key);
    if (!p) return -1.0f;
    return float(get_arms_param_value(arms_id, attacker_player(attacker), plant_target_class(p->type),
                                      arms_uses_alternate(arms_id, level)));
}

int stgobj_machines(StgMachine* out, int max) {
    int n = 0;
    for (int i = 0; out && i < machine_get_count() && n < max; ++i) {
        const int32_t key = machine_get_by_index(i);
        MachineRef h = machine_ref_none();
        if (key == -1 || !machine_find(uint32_t(key), h)) continue;
        StgMachine& m = out[n++];
        m.key = key;
        m.life_ratio = machine_get_life_ratio(h);
        m.side = machine_get_team(h);
        Vec3 rot{};
        if (!machine_get_position(&m.pos, &rot, h)) --n;
    }
    return n;
}

void stgobj_target_set(int kind, int id, const StgTarget& t) { hud_target_set(kind, id, target_data(t)); }
void stgobj_target_update(int kind, int id, const StgTarget& t) { hud_target_update(kind, id, target_data(t)); }
void stgobj_target_clear(int kind, int id) { hud_target_clear(kind, id); }
