// Start-up: the results' questions about the rule and the co-operative battle.
#include "core/genparam.h"
#include "result/lifecycle.h"
#include "objective/ctpt.h"
#include "result/results/rslt_task.h"
#include "score/score_env.h"

namespace {
int coop_max_level() { return gen_param_rule_coop_max_level(score_env().rule_byte60); }
}  // namespace

void result_install() {
    rslt_links().coop_max_level = coop_max_level;
    rslt_links().core_break_gauge = core_gauge_of_enemies;
}
