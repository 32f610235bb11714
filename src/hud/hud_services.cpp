// What other subsystems of the battle use of the HUD: target-info entries from small owner
// records, the team gauges, the strike designation and the minimap's strikes, the flag word.
#include "hud/hud_services.h"

#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"
#include "hud/tgif.h"

namespace {
MapHud* g_minimap = nullptr;
StrikeDesignation g_designation;
uint32_t g_flag_word = 0;
int g_overlay_word = 0;

// A small owner record as a target-info description: team, life ratio and flags (the
// control points' and cores' flags are their variant flags as well).
TargetInfoDesc desc_of(int kind, const TgifData& data) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = data.team;
    d.life = data.scale;
    d.display_flags = data.flags;
    d.item_sprite = -1;
    if (kind == TGIF_CONTROL_POINT || kind == TGIF_CORE) d.variant = data.flags;
    return d;
}
}  // namespace

void hud_target_set(int kind, int id, const TgifData& data) {
    const TargetInfoDesc d = desc_of(kind, data);
    tgif_set_target(kind, id, &d);
}
bool hud_target_update(int kind, int id, const TgifData& data) {
    const TargetInfoDesc d = desc_of(kind, data);
    return tgif_update_target(&d, kind, id);
}
void hud_target_clear(int kind, int id) { tgif_clear_target(kind, id); }

float hud_team_gauge(int team) { return team == 0 || team == 1 ? battle_hud_work().team_gauge[team].gauge : 0.0f; }

StrikeDesignation& hud_strike_designation() { return g_designation; }
int hud_strike_point(Vec3& out) {
    const StrikeDesignation& d = g_designation;
    if (!(d.mode & 0x4u) || d.done) return -1;
    if (!d.chosen) return 0;
    out.x = d.point.x;
    out.z = d.point.z;
    return 1;
}

// The strike markers take the owner's robot handle as their target: a player's passes the
// map's filter.
void hud_shot_notice_add(int variant, int arms, int player, int owner_id, Vec3 point) {
    const float p[3] = {point.x, point.y, point.z};
    map_add_strike(g_minimap, player, uint32_t(owner_id), p, arms, variant != 0);
}
void hud_shot_notice_time(int player, int arms, int variant) {
    MapStrikeEntry* e = map_find_strike(g_minimap, player);
    if (!e) return;
    MapArms a;
    if (!mapw::arms(arms, variant != 0, a)) a = MapArms{};
    e->countdown = int32_t(a.strike_time * kFrameRate);
    e->fixed = 1;
}
void hud_strike_warning_add(int owner, int owner_id, Vec3 point, int arms, int variant) {
    const float p[3] = {point.x, point.y, point.z};
    map_add_strike(g_minimap, owner, uint32_t(owner_id), p, arms, variant != 0);
}

void hud_set_minimap(MapHud* map) { g_minimap = map; }
MapHud* hud_minimap() { return g_minimap; }

uint32_t hud_flag_word() { return g_flag_word; }
void hud_flag_word_change(uint32_t set, uint32_t clear) { g_flag_word = (g_flag_word & ~clear) | set; }

void overlay_display_word(int word) { g_overlay_word = word; }
int overlay_last_display_word() { return g_overlay_word; }

void hud_services_reset() {
    g_designation = StrikeDesignation{};
    g_flag_word = 0;
    g_overlay_word = 0;
    g_minimap = nullptr;
}
