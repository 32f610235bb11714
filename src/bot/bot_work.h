// One bot's record: what its robot reports, what it knows, what it decided and its action
// runner and knowledge holder. 24 of them form the bot manager's pool.
#pragma once
#include <cstdint>

#include "bot/bot_knowledge.h"
#include "bot/bot_runner.h"
#include "bot/bot_view.h"

// The driven robot as the player code reports it each frame.
struct BotSelfState {
    int32_t player = -1;
    BotWork* work = nullptr;
    int32_t enemy_link = -1;
    int32_t word3 = 0;
    int32_t team = 0;
    int32_t robot_class = 0;     // 0..3
    int32_t state = 0;           // 3, 4 down; 5 normal; 6, 7 out of play; 10 repair pod; 12 lift; 13 catapult
    int32_t word7 = 0;
    int32_t arms_slot = 0;
    int32_t arms_id = 1011;
    int32_t arms_kind = 0;
    int32_t slot_arms_ids[4] = {1011, 1011, 1011, 1011};
    int32_t slot_arms_kinds[4] = {};
    // The sub and extra slots' arms counters (the rounds of their entries in the arms holder;
    // a holder with too few slots reads its current entry): a change tells a round fired or
    // an object placed. 0 without a holder.
    int32_t arms_counts[4] = {};
    int32_t action_class = 0;
    int32_t machine_id = -1;     // kind in bits 12..19
    int32_t lift_id = -1;
    int32_t catapult_id = -1;
    int32_t word21 = 0;
    int32_t touched_marker = -1;
    float life_ratio = 1.0f;
    float boost_gauge = 1.0f;
    float special_gauge = 0.0f;
    float position[3] = {};
    float facing_rotation[3] = {};
    float body_rotation[3] = {};
    float move_vector[3] = {};
    float velocity[3] = {};
    int32_t ride_state = 0;
    int32_t handle_kind = 0, handle_key = 0;
    int32_t word36 = 0;
    float weapon_charge = 1.0f;
    int32_t special_count = 0;
    float height = 0.0f;
    int32_t footing = -1;
    int32_t dash_count = 0, jump_count = 0;
    const void* params[3] = {};
    uint32_t status = 0;
    uint32_t status2 = 0;
    // Further body values the action scripts read (0 until the player code reports them).
    int32_t motion = 0;
    int32_t special_kind = 0;     // how the special is activated (0..3); its arms kind is slot 3's
    int32_t special_value = 0;
    float long_tackle = 0.0f, special_long_tackle = 0.0f;
    float vital = 0.0f;
    float speed_value = 0.0f, climb_value = 0.0f;
    int32_t hold_state = 0, hold_sub = 0, held_player = -1;
    int32_t stance_word = 0;
    uint32_t player_mask = 0;     // friends, a bit per player
    uint32_t bombard_flags = 0;   // bit 4 point selection running
    int32_t button_action = 0;    // the robot's action button: 1 crouch, 2 quick turn
    // The robot's body moves: dash action (boost button) and jump action kinds, the variants
    // that widen their ranges, and the most jumps it makes in the air.
    int32_t dash_action = 0, jump_action = 0;
    int32_t button_variant = 0, dash_variant = 0;
    int32_t jump_max = 0;
    int32_t dash_duration = 0;    // frames of the robot's dash (the boost hold waits it out)
    float vertical_speed = 0.0f;  // negative when falling
    float hover_param = 0.0f, hover_ratio = 0.0f, hover_cost = 0.0f;   // the robot's hover values
    float hover_item_value = 0.0f;   // its own item value that feeds a kind-39 special's gauge to hovering
    int32_t locks_now = 0;        // targets the held lock-on arms hold now
    int32_t record_word = 0;      // the player record's word the range score reads
    uint32_t arms_status = 0;     // bits 0..3 and 4..7: one per arms slot (not usable under caution)
};
// The arms kind of the special slot (26 the assault charger).
inline int32_t bot_special_arms_kind(const BotSelfState& s) { return s.slot_arms_kinds[3]; }

// What the decision pass keeps between passes (cleared at assignment).
struct BotDecision {
    uint32_t decide_stamp = 0, prev_stamp = 0;
    int32_t elapsed = 0;
    int32_t tactic = 0, prev_tactic = 0;
    int32_t tactic_hold = 0;
    float tactic_bias[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t team_phase = 0, prev_team_phase = 0;
    int32_t team_word = 0, prev_team_word = 0;
    int32_t state_word = 0, prev_state_word = 0;
    // census counts
    int32_t enemies_at_own_base = 0, friends_at_own_base = 0, enemies_at_enemy_base = 0, friends_at_enemy_base = 0;
    int32_t enemies_nearer_own_base = 0, friends_nearer_own_base = 0, enemies_nearer_enemy_base = 0;
    int32_t friends_nearer_enemy_base = 0, enemies_near_me = 0, friends_near_me = 0, enemies_marked = 0;
    uint8_t enemy_long_stay = 0, at_own_base = 0, at_enemy_base = 0, target_enemy_at_own_base = 0;
    float own_base_dist2 = 3.4028235e38f, enemy_base_dist2 = 3.4028235e38f;
    // requests
    int32_t answered_request = 0, answered_timer = 0;
    uint32_t answered_players = 0;
    // sight step
    int32_t exhaust_friend_ticks = 600;
    int32_t stay_off_ticks = 0;
    uint32_t danger_memory = 0;
    int32_t danger_memory_timer = 0;
    int32_t visible_ticks[24] = {};
    uint8_t near_other_point = 0, boss_side = 0;
    // a team block without members was met (logged once per bot)
    uint8_t empty_team_logged = 0;
};

struct BotWork {
    int32_t player = -1;
    uint32_t flags = 0;
    BotKnowledgeView view;
    uint32_t events = 0;
    uint32_t knowledge_events[6] = {};   // the event words of the six knowledge sets
    BotSelfState self;
    int32_t level = 0;
    int32_t role = 0, prev_role = 0;   // 0..3, chosen by bot_assign_role
    int32_t profile = 0;               // row of the bot data's profile table
    BotBodyWords body;                 // what the knowledge sets test of the bot core's state
    int32_t tutorial_flag = 0, tutorial_value = 0;
    float aim_point[3] = {};
    int32_t grade = 0, grade_bonus = 0;
    BotDecision d;
    // The respawn choice the player code picks up (control point, respawn marker; -1 none),
    // and how long the robot has been down.
    int32_t respawn_spot = -1, respawn_marker = -1;
    int32_t down_ticks = 0;
    uint8_t down_logged = 0;
    BotActionRunner runner;
    BotKnowledge knowledge;
};
