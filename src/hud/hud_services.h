// What other subsystems of the battle use of the HUD, as plain calls: the target-info entries
// of their objects, the team gauges, the pilot's strike designation, the strike markers on
// the minimap, the HUD's flag word and the sight's overlay word. The HUD's own headers serve
// the rest (msg_comm.h for messages and event lines, wipe.h, frame_clock.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct MapHud;

// Data of a target-info entry.
struct TgifData {
    int32_t team = -1;
    float scale = 1.0f;
    uint32_t flags = 0;
};

// An object's entry in the target-info list by (kind, id): registered or refreshed, its data
// replaced (false when there is none), its active bit cleared. Without the target-info task
// nothing is listed.
void hud_target_set(int kind, int id, const TgifData& data);
bool hud_target_update(int kind, int id, const TgifData& data);
void hud_target_clear(int kind, int id);

// A team's gauge of the battle HUD (teams 0 and 1; 0 for any other).
float hud_team_gauge(int team);

// The pilot's strike designation: the arms switch it on (mode bit 0x4, radius, arms id) and
// off (done 1); while it is on, the HUD chooses the point.
struct StrikeDesignation {
    uint32_t mode = 0;
    float radius = 0;
    int32_t arms = 0;
    uint8_t done = 0;
    uint8_t chosen = 0;  // a point is chosen
    Vec3 point{};
};
StrikeDesignation& hud_strike_designation();
// -1 when the designation is off (mode bit 0x4 clear or done), 0 while no point is chosen, 1
// with the point (its x and z written).
int hud_strike_point(Vec3& out);

// Strikes on the minimap: a committed strike reported to the HUD (the shot notice), its
// countdown restarted from the arms' strike time once the strike ends, and an area strike's
// warning. Without a minimap nothing is shown.
void hud_shot_notice_add(int variant, int arms, int player, int owner_id, Vec3 point);
void hud_shot_notice_time(int player, int arms, int variant);
void hud_strike_warning_add(int owner, int owner_id, Vec3 point, int arms, int variant);

// The battle HUD registers its minimap here (null when it has none).
void hud_set_minimap(MapHud* map);
MapHud* hud_minimap();

// The HUD's process-wide flag word (bit 0x100: a remote group-80 beam stops; bit 0x200: the
// control points' ratio notices are held).
uint32_t hud_flag_word();
void hud_flag_word_change(uint32_t set, uint32_t clear);

// The sight row's display word, handed to the overlay each frame the sight shows it.
void overlay_display_word(int word);
int overlay_last_display_word();

// Tests: the designation, the flag word, the overlay word and the minimap back to none.
void hud_services_reset();
