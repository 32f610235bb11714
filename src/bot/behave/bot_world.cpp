// The behaviour library's stage links and their "none there" answers.
#include "bot/behave/bot_world.h"

#include <cmath>

#include "arms/armstable.h"
#include "bot/bot_stage.h"
#include "hud/hud_request.h"
#include "stage/colworld.h"

namespace {
BotWorldLinks g_links;
}

void bot_set_world_links(const BotWorldLinks& links) { g_links = links; }
const BotWorldLinks& bot_world_links() { return g_links; }

bool bot_world_object(int family, int32_t key, BotObjectInfo* out) {
    // The world families and the knowledge scans' own (100..104).
    const bool known = (family >= 0 && family < BOT_OBJ_KINDS) || (family >= 100 && family <= 104);
    if (!known || !g_links.object) return false;
    BotObjectInfo tmp;
    if (!g_links.object(family, key, &tmp)) return false;
    if (out) *out = tmp;
    return true;
}

int bot_world_source_count(int family) {
    const int n = g_links.source_count ? g_links.source_count(family) : 0;
    return n < 0 ? 0 : (n > 4096 ? 4096 : n);
}
int32_t bot_world_source_key(int family, int index) {
    return g_links.source_key ? g_links.source_key(family, index) : -1;
}

bool bot_ground_probe(const float from[3], BotGroundHit* out) {
    BotGroundHit h;
    if (!from || !g_links.ground_probe || !g_links.ground_probe(from, &h)) return false;
    if (out) *out = h;
    return true;
}
bool bot_ground_probe_ready() { return g_links.ground_probe && colworld(); }

bool bot_sight_blocked(int from, int to) { return g_links.sight_blocked && g_links.sight_blocked(from, to); }

bool bot_coop_enemy(BotCoopEnemy* out) {
    *out = BotCoopEnemy{};
    if (!g_links.coop_enemy || !g_links.coop_enemy(out)) return false;
    if (!(out->presence == out->presence)) out->presence = 0.0f;
    return true;
}
int bot_coop_target_group_state(int player) {
    return g_links.coop_target_group_state ? g_links.coop_target_group_state(player) : -1;
}
bool bot_coop_order_flag() { return hud_coop_order_flag(); }

int bot_world_gas_count() {
    const int n = g_links.gas_count ? g_links.gas_count() : 0;
    return n < 0 ? 0 : (n > 256 ? 256 : n);
}
bool bot_world_gas_active(int unit) { return g_links.gas_active && g_links.gas_active(unit); }
bool bot_world_gas_contains(int unit, const float centre[3], float radius) {
    return g_links.gas_contains && g_links.gas_contains(unit, centre, radius);
}

float bot_world_move_speed(int player, int which) {
    // A walking robot covers about 0.25 m a frame (15 m/s) without a provider.
    float v = g_links.move_speed ? g_links.move_speed(player, which) : 0.25f;
    return v == v ? v : 0.0f;
}

// The arms values the evaluation reads from an arms record: its class as the range kind (0
// the melee class, 10, or another), the shock-wave radius as the blast radius, bit 7 of the
// flag word, the bombard ranges and lock value of the parameters, the magazine as the count,
// the bullet speed, the flag word's class bits and the charge hold time.
BotArmsFacts bot_world_arms(int arms_id) {
    BotArmsFacts f;
    if (arms_id < 0 || arms_id > 1010 || !arms_table_loaded()) return f;
    const ArmsRecord& r = get_arms_record(arms_id, false);
    auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    f.range_kind = r.arms_class;
    f.blast = fin(r.value_a) > 0.0f ? r.value_a : 0.0f;
    f.flag7 = (r.flags & 0x80u) != 0;
    f.outer = fin(r.params[0]);
    f.inner = fin(r.params[1]);
    f.lock = fin(r.params[5]);
    f.count = r.mag_size;
    f.launch_speed = fin(r.bullet_speed);
    f.class_bits = r.flags;
    f.charge_time = fin(r.charge_hold);
    return f;
}
