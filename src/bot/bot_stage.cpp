// The bots' questions to the stage and its neighbours, answered by their owners: the control
// points, the battle clock, the base alarm, the messages and the score words (the detectors,
// gates and repair pods are in bot_world_real.cpp beside the field objects they read).
#include "bot/bot_stage.h"

#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "core/gameflow.h"
#include "hud/msg_comm.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_record.h"
#include "stage/scene.h"
#include "stgobj/stgobj.h"

namespace {
constexpr int kMaxPoints = 32;   // the points the bots see
// A point the bots see: the control-point queries check the point against the task's own
// count, so only the bots' bound is checked here (the count is asked hundreds of times a
// frame, each a look-up of the task).
bool seen_point(int point) { return point >= 0 && point < kMaxPoints; }
}  // namespace

namespace {

// The bot task's pass (below): the running pass, 0 outside one (nothing is kept).
uint32_t g_pass = 0;
uint32_t g_pass_count = 0;

// The control points through one pass of the bot task. The census, the presence count and
// every deciding bot ask them hundreds of times a frame, each question a look-up of the
// control-point task; within the pass the points neither move nor change hands (the bots
// only read them), so their records are found once a pass and each owner and reach taken
// once, the same answers as the task's own queries.
struct PointsMemo {
    uint32_t pass = 0;
    int count = 0;
    int base_point[2] = {-1, -1};   // the teams' base points
    const ControlPointWork* rec[kMaxPoints] = {};
    uint32_t owner_pass[kMaxPoints] = {}, reach_pass[kMaxPoints] = {};
    int owner[kMaxPoints] = {};
    float reach[kMaxPoints] = {};
};
PointsMemo g_points;

// The pass's points found (the first question of a pass).
PointsMemo* points_fill() {
    PointsMemo& m = g_points;
    m.pass = g_pass;
    m.count = ctpt_point_count(kMaxPoints);
    const ControlPointTaskWork* w = m.count > 0 ? ctpt_work() : nullptr;
    for (int n = 0; n < kMaxPoints; ++n)
        m.rec[n] = w && n < m.count && n < w->point_count && size_t(n) < w->points.size() ? &w->points[size_t(n)] : nullptr;
    for (int t = 0; t < 2; ++t) m.base_point[t] = ctpt_team_base_point(t);
    return &m;
}

// The pass's points, null outside a pass (then the task is asked each time).
inline PointsMemo* points_memo() {
    if (g_pass == 0) return nullptr;
    return g_points.pass == g_pass ? &g_points : points_fill();
}

}  // namespace

int bot_cp_count() {
    if (const PointsMemo* m = points_memo()) return m->count;
    return ctpt_point_count(kMaxPoints);
}

bool bot_cp_position(int point, float out[3]) {
    Vec3 p{};
    if (!seen_point(point)) return false;
    if (const PointsMemo* m = points_memo()) {
        if (!m->rec[point]) return false;
        p = m->rec[point]->pos;
    } else if (!ctpt_get_point_position(point, p)) {
        return false;
    }
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}

float bot_cp_radius(int point) {
    if (!seen_point(point)) return 0.0f;
    PointsMemo* m = points_memo();
    if (!m) return ctpt_point_reach(point);
    if (m->reach_pass[point] != m->pass) m->reach[point] = ctpt_point_reach(point), m->reach_pass[point] = m->pass;
    return m->reach[point];
}

uint32_t bot_cp_flags(int point) {
    if (!seen_point(point)) return 0u;
    if (const PointsMemo* m = points_memo()) return m->rec[point] ? m->rec[point]->flags : 0u;
    return ctpt_get_flags(point);
}

int bot_cp_owner(int point) {
    if (!seen_point(point)) return -1;
    PointsMemo* m = points_memo();
    if (!m) return ctpt_get_point_team(point);
    if (m->owner_pass[point] != m->pass) {
        m->owner[point] = m->rec[point] ? ctpt_entry_owner(*m->rec[point]) : -1;
        m->owner_pass[point] = m->pass;
    }
    return m->owner[point];
}

bool bot_cp_in_area(int point, const float pos[3]) {
    if (!seen_point(point) || !pos) return false;
    const PointsMemo* m = points_memo();
    const ControlPointWork* p = m ? m->rec[point] : ctpt_point(point);
    return p && ctpt_point_contains(*p, Vec3{pos[0], pos[1], pos[2]});
}

int bot_points_held(int team) {
    int held = 0;
    for (int n = 0, count = bot_cp_count(); n < count; ++n) held += team >= 0 && bot_cp_owner(n) == team;
    return held;
}

namespace {

// Each robot's base area through one pass of the bot task: the census asks it of every
// robot, then each deciding bot's knowledge and sight of its opponents again. The control
// points neither move nor change hands while the bots decide (they only read them), so an
// answer holds for the pass while the robot stands at the same position, bit for bit.
struct BaseAreaMemo {
    uint32_t pass = 0;   // the pass it was taken in, 0 none
    Vec3 pos{};
    int team = -1;
};
BaseAreaMemo g_base_area[24];

bool same_bits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void bot_stage_pass_begin() {
    if (++g_pass_count == 0) g_pass_count = 1;
    g_pass = g_pass_count;
}
void bot_stage_pass_end() { g_pass = 0; }

// The base areas are the areas of the teams' base points; a robot in both counts for team 0.
int bot_base_area_team(int player) {
    Vec3 p{};
    if (player < 0 || player >= 24 || !get_player_position(PlayerId(player), p)) return -1;
    BaseAreaMemo& m = g_base_area[player];
    if (g_pass != 0 && m.pass == g_pass && same_bits(m.pos, p)) return m.team;
    const float pos[3] = {p.x, p.y, p.z};
    int area = -1;
    const PointsMemo* pm = points_memo();
    for (int team = 0; team < 2 && area < 0; ++team) {
        const int point = pm ? pm->base_point[team] : ctpt_team_base_point(team);
        if (point >= 0 && bot_cp_in_area(point, pos)) area = team;
    }
    if (g_pass != 0) m = BaseAreaMemo{g_pass, p, area};
    return area;
}

bool bot_base_under_attack(int team) { return stgobj_list_contains(team); }

float bot_time_left() {
    const float left = battle_seconds_left();
    return left < 0 ? 9999.f : left;
}

void bot_send_comm(int from, int to, int kind) {
    comm_post_message(0, to, kind, from);
}

int bot_score_word(int player) {
    const ScoreRecord* r = player >= 0 && player < 24 ? score_record(player) : nullptr;
    if (!r) return 0;
    // In the Aether battles what a robot carries decides: a bot with Aether heads for an open
    // gate to hand it over, and one carrying much leaves the coins to others.
    return is_aether_battle_kind(player_battle_kind()) ? r->aether : r->total;
}

// No stage module keeps a gate switch: the gate cells stay open.
bool bot_gate_switch() { return false; }

// A point's capture gauge: the first value of its stage-information entry (-1 team 1 .. +1
// team 0; 0 without one).
float bot_cp_gauge(int point) {
    const ControlPointWork* p = ctpt_point(point);
    const StageInfoEntry* e = p ? stage_info_entry(p->entry) : nullptr;
    return e && std::isfinite(e->gauge) ? e->gauge : 0.0f;
}
bool bot_cp_accepts(int) { return true; }
bool bot_cp_coop_rejected(int) { return false; }
int bot_cp_side_sign(int) { return 0; }
// The control-point battle's ordered point of a team: the next point along its front line.
int bot_front_point_for(int team) { return team == 0 || team == 1 ? ctpt_front_line(team) : -1; }
int bot_capturable_point(int slot) { return slot >= 0 && slot < bot_gate_count() ? slot : -1; }
bool bot_ratio_word(int, float*) { return false; }
int bot_area_state(const float p[3]) {
    if (!p || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return 0;
    return scn_area_state_at(Vec3{p[0], p[1], p[2]});
}

int bot_field_objects_first_list(BotFieldObject* out, int max) {
    AetherManager* m = aether_manager();
    if (!m || !out) return 0;
    int n = 0;
    for (AetherObj* o : m->lists[0]) {
        if (n >= max) break;
        Vec3 p;
        if (!o || !o->get_position(p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        out[n].id = o->key;
        out[n].position[0] = p.x, out[n].position[1] = p.y, out[n].position[2] = p.z;
        ++n;
    }
    return n;
}
int bot_respawn_object_count() { return 0; }
bool bot_respawn_object(int, float[3]) { return false; }
