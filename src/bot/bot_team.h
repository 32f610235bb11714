// The team situation the bot manager takes stock of once a frame before any bot decides:
// who stands where relative to the bases and control points, how many points each team
// holds, whether a base is pressed, the front in rules without bases, each team's phase.
#pragma once
#include <cstdint>

constexpr int BOT_MAX_POINTS = 32;   // control points followed by the presence table
constexpr float BOT_FAR = 3.4028235e38f;

struct BotTeamBlock {
    int32_t humans = 0, bots = 0, members = 0;
    int32_t defenders = 0, attackers = 0;
    int32_t in_own_radius = 0, in_other_radius = 0;
    int32_t ahead_count = 0;
    int32_t points_held = 0;
    float team_gauge = 0.0f;
    int32_t alert = 0;
    int32_t base_owner = -1;
    int32_t base_alarm_ticks = 0;
    int32_t front_member = -1;
    float front_member_dist = BOT_FAR, front_member_dist_xz = BOT_FAR;
    int32_t base_point = -1;          // the control point used as the team's base
    float base_radius = -1.0f;        // -1 until found
    uint8_t has_base = 0;
    uint8_t side_flag = 0;            // the flagged side (battle kind 2, co-operative battles); set at battle start
    uint8_t own_census_off = 0, other_census_off = 0;
};

// Per-player entry flag bits.
enum : uint32_t {
    BPE_ACTIVE = 1u << 0, BPE_IN_OWN_BASE = 1u << 1, BPE_IN_OTHER_BASE = 1u << 2, BPE_OWN_RADIUS = 1u << 3,
    BPE_OTHER_RADIUS = 1u << 4, BPE_FRONT5 = 1u << 5, BPE_FRONT6 = 1u << 6, BPE_FRONT7 = 1u << 7,
    BPE_IN_NEAR_POINT = 1u << 8, BPE_LOCK_ENEMY = 1u << 9,
};
struct BotPlayerEntry {
    uint32_t flags = 0;
    float position[3] = {};
    int32_t near_point = -1;
    float near_point_dist = BOT_FAR;
    float near_point_radius = 0.0f;
    int32_t team = -1;
    float own_base_dist = BOT_FAR, other_base_dist = BOT_FAR;
};

struct BotTeamData {
    uint32_t team_flags = 0;   // bit 0 an enemy wave is active somewhere (co-operative battles)
    int32_t time_left = 0;     // seconds
    int32_t point_total = 0;
    BotTeamBlock team[2];
    BotPlayerEntry player[24];
    int32_t front_point = -1;
    float front_pos[3] = {};
    float front_dist = -BOT_FAR, front_dist_xz = -BOT_FAR;
    int32_t front_player = -1;
    float front_player_dist = BOT_FAR, front_player_dist_xz = BOT_FAR;
    int32_t front_team = 0;
    float front_ground[3] = {};
    int32_t cp_presence[BOT_MAX_POINTS][3] = {};   // team 0 inside, team 1 inside, stage-information word
};

BotTeamData& bot_team_data();
BotTeamBlock* bot_team_block(int team);
int32_t bot_team_phase(int team);
void bot_team_data_reset();   // the manager's begin: cleared, no base point, radius -1

void bot_team_census();
void bot_cp_presence_count();
void bot_team_phases();
// Phase 1..7 of team `t` from the team data; ticks of pressure in frames of `fps`.
int bot_team_phase_rule(int t, const BotTeamData& data);
