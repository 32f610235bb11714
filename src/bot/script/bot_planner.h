// State selection and planning: the first state of the bot's state list whose condition
// holds is selected, and its goal is chained backwards through the bot's action list until
// a precondition already holds; the plan is the chain reversed.
#pragma once
#include <cstdint>
#include <vector>

#include "bot/script/bot_data.h"

struct BotWork;
struct BotSelfState;
struct BotKnowledgeView;

// Operators 0..9 on two unsigned words: =, !=, >=, <=, >, <, both non-zero, either
// non-zero, bitwise and non-zero, bitwise or non-zero. Others never hold.
bool bot_condition_op(int op, uint32_t a, uint32_t b);
// A condition on the variables (a variable outside the array reads 0).
bool bot_condition_holds(const BotCondition& c, const BotKnowledgeView* vars);

constexpr int BOT_PLAN_MAX_STEPS = 100;

struct BotPlanner {
    BotWork* bot = nullptr;
    int32_t player = -1;
    BotKnowledgeView* variables = nullptr;
    BotSelfState* body = nullptr;
    int32_t profile = 0;
    const std::vector<int32_t>* state_list = nullptr;
    int32_t current_state = 0;
    const std::vector<int32_t>* action_list = nullptr;
    int32_t plan_length = 0;
    std::vector<int32_t> plan;        // ids in execution order and a closing 0
    std::vector<int32_t> installed;   // the last plan handed to the runner (it runs from here)
};

void bot_planner_bind(BotPlanner* planner);
// True when a new non-empty plan was made (then `installed` holds it).
bool bot_planner_update(BotPlanner* planner, bool finished, bool running);
// Role and level of the bot as the planner uses them (outside 0..3 and 0..7: 0).
int bot_planner_role(const BotWork* bot);
int bot_planner_level(const BotWork* bot);
// The built-in lists of a role (debug flag bit 7).
const std::vector<int32_t>& bot_builtin_state_list(int role);
const std::vector<int32_t>& bot_builtin_action_list(int role);
