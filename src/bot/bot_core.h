// What the bot task runs for one bot: the start step, the decision pass (knowledge, request,
// census, tactic, sight, state selection, action runner) and the hold step between passes;
// with the skill rows, the requests check and the sight step it calls.
#pragma once
#include <cstdint>

struct BotWork;
struct BotNaviSet;
struct PadState;

struct BotSkillRow {
    float max_turn;
    float aim_error_a, aim_error_b;
    float follow;
    int32_t reaction;
    float moving_error, airborne_error;
    float charger_chance, jump_chance, boost_chance, exec_chance;
    int32_t arms_rows;    // its arms aim table: 0..4 for A..E
    uint32_t techniques;
};
struct BotArmsAimRow {
    int32_t burst_cycle, burst_length;
    uint8_t hold_fire, free_fire;
    float cone_cos, pitch_tol, range_min, range_max;
};
const BotSkillRow& bot_skill_row(int row);                  // clamped to 0..7
const BotArmsAimRow* bot_arms_aim_row(int table, int arms_id);   // null outside 0..4 / 0..1010

void bot_work_start(BotWork* work, const BotNaviSet* navi_data);
void bot_work_decide(BotWork* work);
void bot_work_hold(BotWork* work);
void bot_census(BotWork* work);
void bot_choose_tactic(BotWork* work);
void bot_release_built(BotWork* work);

// The pad state (0 or 1) the player robot code reads for a bot place: the bot's own, or the
// idle pad state for a place without a record; null for another pad number.
const PadState* bot_pad_state(const BotWork* work, int pad);

// The runner's stuck counters of a bot (3D, and horizontal through `xz`); -1 for no record.
int32_t bot_stuck_ticks(const BotWork* work, int32_t* xz);

// Requests.
struct BotFriendRank {
    float dist2 = 0.0f;
    int32_t arms_kinds[4] = {};
};
void bot_check_request(BotWork* work);
int bot_rank_friends(BotWork* work, BotFriendRank entries[24], int32_t order[24], const float* point);
bool bot_is_nearest_friend(BotWork* work, const float* point);
bool arms_kind_is_support(int kind);
int bot_cp_slot_of_kind(int kind);
int bot_cp_of_kind(int kind);

// Sight step.
void bot_sight_step(BotWork* work);
bool bot_cp_contested_near(BotWork* work);
void bot_check_detectors(BotWork* work);
void bot_check_gates(BotWork* work);
void bot_check_danger_item(BotWork* work);
void bot_check_profit_item(BotWork* work);
void bot_check_item_vs_enemy(BotWork* work);
bool bot_cp_nearer_than(const float position[3], BotWork* work);
