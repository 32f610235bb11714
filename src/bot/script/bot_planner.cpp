// The goal planner over the bot data's state and action tables.
#include "bot/script/bot_planner.h"

#include <algorithm>

#include "base/debugflags.h"
#include "base/rand.h"
#include "bot/bot_work.h"

bool bot_condition_op(int op, uint32_t a, uint32_t b) {
    switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    case 6: return a != 0 && b != 0;
    case 7: return a != 0 || b != 0;
    case 8: return (a & b) != 0;
    case 9: return (a | b) != 0;
    default: return false;
    }
}

// With no variables at all the word also reads 0, so a test such as "equal to 0" still holds
// rather than failing.
bool bot_condition_holds(const BotCondition& c, const BotKnowledgeView* vars) {
    // The cast makes every ordering unsigned: a variable of -1 compares as 4294967295 and passes
    // ">= 5".
    const uint32_t a = vars && c.var >= 0 && c.var < BOT_VAR_COUNT ? uint32_t(vars->var[c.var].value) : 0u;
    return bot_condition_op(c.op, a, c.value);
}

namespace {

// An effect meets a requirement: same variable and operator, and an equal value, or for
// ">=" and ">" a value not above the required one, for "<=" and "<" one not below it. (The
// comparison reads inverted, an effect ">= 3" meeting a need ">= 5"; the tables rely on it.)
bool effect_meets(const BotCondition& eff, const BotCondition& need) {
    if (eff.var != need.var || eff.op != need.op) return false;
    if (eff.value == need.value) return true;
    if (need.op == 2 || need.op == 4) return eff.value <= need.value;
    // For instance an effect "<= 7" meets a need "<= 5", while "<= 3" does not. Operators 6 to 9
    // match on equal values only.
    if (need.op == 3 || need.op == 5) return eff.value >= need.value;
    return false;
}

// Indexed by role. Order is priority, since the first state whose condition holds wins: 12 is
// tested first, 7 last.
const std::vector<int32_t> kStateLists[4] = {
    {12, 10, 4, 5, 14, 13, 6, 18, 9, 22, 7},
    {12, 10, 4, 5, 14, 13, 6, 18, 9, 22, 7},
    {12, 10, 17, 4, 5, 14, 13, 6, 18, 9, 22, 7},
    {12, 10, 4, 5, 14, 13, 6, 18, 9, 7},
};
// Order gives no priority here, but it decides which id a given random draw lands on, so
// reordering changes seeded battles.
const std::vector<int32_t> kActionLists[4] = {
    {4, 5, 6, 7, 11, 33, 20, 21, 27, 36, 37, 38, 39, 41, 40, 44, 62, 63},
    {4, 5, 6, 7, 11, 33, 26, 21, 28, 29, 36, 37, 38, 39, 41, 40, 44, 62, 63},
    {4, 5, 6, 7, 20, 21, 11, 43, 27, 36, 37, 38, 39, 41, 40, 44, 62, 63},
    {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 33, 20, 21, 27, 36, 37, 38, 39, 41, 40, 44, 62, 63},
};

}  // namespace

const std::vector<int32_t>& bot_builtin_state_list(int role) { return kStateLists[role >= 0 && role < 4 ? role : 0]; }
const std::vector<int32_t>& bot_builtin_action_list(int role) { return kActionLists[role >= 0 && role < 4 ? role : 0]; }

int bot_planner_role(const BotWork* w) { return w && w->role >= 0 && w->role < 4 ? w->role : 0; }
int bot_planner_level(const BotWork* w) { return w && w->level >= 0 && w->level < 8 ? w->level : 0; }

// The planner keeps pointers into the bot's work, which must outlive it. The profile is copied
// here, whereas role and level are read again at each update. State 0 is never selected, so the
// next update cannot mistake its state for an unchanged one.
void bot_planner_bind(BotPlanner* p) {
    if (!p) return;
    BotWork* w = p->bot;
    p->player = w ? w->player : -1;
    p->variables = w ? &w->view : nullptr;
    p->body = w ? &w->self : nullptr;
    p->profile = w ? w->profile : 0;
    p->state_list = nullptr;
    p->current_state = 0;
    p->action_list = nullptr;
    p->plan_length = 0;
}

bool bot_planner_update(BotPlanner* p, bool finished, bool running) {
    if (!p) return false;
    const BotData& data = bot_data();
    const int role = bot_planner_role(p->bot), level = bot_planner_level(p->bot);
    if (debug_flag_test(7)) {
        p->state_list = &kStateLists[role];
        p->action_list = &kActionLists[role];
    } else {
        if (p->profile < 0 || p->profile >= int(data.profiles.size())) return false;
        // A profile holds 32 state set indices, then 32 action set indices, eight levels to a
        // role: role 2 at level 3 reads entries 19 and 51.
        const BotDataProfile& prof = data.profiles[size_t(p->profile)];
        // The parser checked both set indices against their tables.
        p->state_list = &data.state_sets[size_t(prof[size_t(role * 8 + level)])];
        p->action_list = &data.action_sets[size_t(prof[size_t(32 + role * 8 + level)])];
    }
    int32_t s = 0;
    for (int32_t id : *p->state_list) {
        if (id <= 0 || id >= int32_t(data.states.size())) continue;   // the built-in lists are not checked
        if (bot_condition_holds(data.states[size_t(id)].cond, p->variables)) {
            s = id;
            break;
        }
    }
    if (s == 0) return false;
    // A running plan is kept while its state stays selected; a new state, a finished plan or an
    // idle runner leads to planning.
    if (s == p->current_state && !finished && running) return false;
    p->current_state = s;
    // The goal itself is not tested against the variables, so a plan has at least one action.
    BotCondition need = data.states[size_t(s)].goal;
    p->plan.clear();
    int steps = 0;
    std::vector<int32_t> cand;
    for (;;) {
        cand.clear();
        for (int32_t id : *p->action_list) {
            if (id <= 0 || id >= int32_t(data.actions.size())) continue;
            if (effect_meets(data.actions[size_t(id)].effect, need)) cand.push_back(id);
        }
        // A dead end drops the partial chain but leaves `installed` as it was.
        if (cand.empty()) {
            p->plan.clear();
            p->plan_length = 0;
            return false;
        }
        size_t pick = 0;
        if (cand.size() > 1) {
            const float r = float(game_rand());
            // With 3 candidates a draw of 16384 gives 1.5, so index 1. A single candidate uses up
            // no random number.
            pick = size_t(int64_t(r * float(cand.size()) * (1.0f / 32768.0f)) % int64_t(cand.size()));
        }
        const BotDataAction& a = data.actions[size_t(cand[pick])];
        p->plan.push_back(a.id);
        need = a.pre;
        // Ends chains whose preconditions lead round in a circle. The 101st action fails the plan
        // even if its precondition already holds.
        if (++steps > BOT_PLAN_MAX_STEPS) {
            p->plan.clear();
            p->plan_length = 0;
            return false;
        }
        if (bot_condition_holds(need, p->variables)) break;
    }
    // If 5 meets the goal and 9 meets the need of 5, the chain 5, 9 becomes 9, 5, 0 with a length
    // of 2; the closing 0 is not counted.
    std::reverse(p->plan.begin(), p->plan.end());
    p->plan.push_back(0);
    p->plan_length = steps;
    // A copy, because later planning clears `plan` even when it then fails.
    p->installed = p->plan;
    return true;
}
