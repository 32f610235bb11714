// The team information panel: up to four rows listing the pilot's teammates with their
// armour and barrier gauges, a transfer plate while a teammate warps and a damage plate while
// it is down. Two variants: the console one (point battles) and the team-format one.
// Main thread only.
#pragma once
#include <cstdint>

#include "ui2d/aet_obj.h"

struct BattleHudWork;

constexpr uint32_t TEAM_INFO_LAYOUT = 0x20002;

struct TeamMate {
    bool present = false;     // the record exists
    int32_t state = 0;        // 0 none, 4 warping, 6 and 7 down
    bool entered = false;
    bool remote = false;
    uint32_t flags2 = 0;      // bit 0: a remote pilot is ready; bit 16: special damage
    bool friendly = false;
    bool own = false;
    int32_t member = 0;       // member number
    int32_t sortie_type = -1;
    float barrier = 0;        // 0 when the barrier is off
    float armour = 1;         // armour / maximum
    bool targetable = false;
};

// A teammate as the player records have it; false outside 0..23.
bool team_info_mate(int player, TeamMate& out);

struct TeamRow {
    AetObj* slots[3] = {};  // plate, transfer plate, damage plate
    int32_t value[3] = {-1, 0, 0};
    int32_t state[3] = {};
};
struct TeamInfo {
    int32_t team_info_mode = -1;  // -1 none, 0 console, 1 team format
    int32_t team_info_rows = 1;
    AetObj* base = nullptr;
    TeamRow row[4];
    int32_t mate[4] = {-1, -1, -1, -1};  // the teammate of each row
};
TeamInfo& team_info();

void team_info_setup(BattleHudWork* w);
void team_info_update(BattleHudWork* w);  // reads the 24 records, then shows them
void team_info_show(BattleHudWork* w, const TeamMate mates[24]);
void team_info_release(BattleHudWork* w);
void team_info_draw(BattleHudWork* w);
// Damage kind of a teammate: 2 special (second flag word bit 16), 1 down (state 6 or 7), 0.
int team_info_damage_kind(const TeamMate& m);
// The member-number icon (node "player_cnsl_infonum_DM") and the sortie-type icon.
uint32_t team_info_number_icon(int member);
uint32_t team_info_sortie_icon(int type, bool out_of_battle);
// The console variant's order: by member number ascending (a player outside 0..23, or one
// the link does not know, counts as 0).
bool team_info_order(int player_a, int player_b);
// Node callbacks; the user value is the teammate's player index.
struct SprDraw;
bool team_info_draw_number(SprDraw* sprite, uintptr_t player);
bool team_info_draw_sortie_type(SprDraw* sprite, uintptr_t player);
