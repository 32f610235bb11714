// The bots' links to their neighbours and the bot logic seam, with their null answers.
#include "bot/bot_links.h"

#include "bot/bot_logic.h"
#include "objective/ctpt_query.h"

namespace {
// Keeps one record of provider functions and one pointer to the installed bot logic, both shared
// by the whole bot core. The control point readers check the index and the provider before calling
// it, and otherwise give a fixed answer.
BotStageLinks g_links{};
BotLogic g_null_logic;
// Never null, so bot_logic() can return a reference without a test; installing null brings back
// the null logic.
BotLogic* g_logic = &g_null_logic;
}  // namespace

void bot_set_stage_links(const BotStageLinks& links) { g_links = links; }
const BotStageLinks& bot_stage_links() { return g_links; }

BotLogic& bot_logic() { return *g_logic; }
void install_bot_logic(BotLogic* logic) { g_logic = logic ? logic : &g_null_logic; }

// Clamps the provider's count to 0..32: -1 gives 0 and 40 gives 32. The point readers below test
// against this result, so without a count provider they refuse every index.
int bot_cp_count() {
    if (!g_links.point_count) return 0;
    const int n = g_links.point_count();
    return n < 0 ? 0 : (n > 32 ? 32 : n);   // the presence table's size
}
bool bot_cp_position(int point, float out[3]) {
    if (point < 0 || point >= bot_cp_count() || !g_links.point_position) return false;
    return g_links.point_position(point, out);
}
float bot_cp_radius(int point) {
    return point >= 0 && point < bot_cp_count() && g_links.point_radius ? g_links.point_radius(point) : 0.0f;
}
uint32_t bot_cp_flags(int point) {
    return point >= 0 && point < bot_cp_count() && g_links.point_flags ? g_links.point_flags(point) : 0u;
}
int bot_cp_owner(int point) {
    return point >= 0 && point < bot_cp_count() && g_links.point_owner ? g_links.point_owner(point) : -1;
}
float bot_time_left() { return g_links.time_left ? g_links.time_left() : 9999.0f; }

// Resets `out` before asking, so a false answer normally leaves the defaults; `out` must not be
// null.
bool bot_coop_enemy(BotCoopEnemy* out) {
    *out = BotCoopEnemy{};
    const BotStageLinks& L = bot_stage_links();
    if (!L.coop_enemy || !L.coop_enemy(out)) return false;
    // Only a NaN differs from itself; it becomes 0 here, since later comparisons with it would all
    // fail.
    if (!(out->presence == out->presence)) out->presence = 0.0f;
    return true;
}

float bot_cp_gauge(int) { return 0.0f; }
bool bot_cp_accepts(int) { return true; }
bool bot_cp_coop_rejected(int) { return false; }
int bot_cp_side_sign(int) { return 0; }
// The control-point battle's ordered point of a team: the next point along its front line.
int bot_front_point_for(int team) { return team == 0 || team == 1 ? ctpt_front_line(team) : -1; }
int bot_capturable_point(int) { return -1; }
bool bot_ratio_word(int, float*) { return false; }
int bot_respawn_object_count() { return 0; }
bool bot_respawn_object(int, float[3]) { return false; }
