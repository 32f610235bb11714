/*
 * Answers the bot core's stage questions from a record the test fills. The links are lambdas
 * without captures, so they reach the record through one file-level pointer, and a second install
 * replaces the first. Fields are read at each call, so changes made after install show at once.
 */
#include "fake_bot_stage.h"

#include <cstddef>

using std::size_t;

namespace {
FakeBotStage* g_stage = nullptr;
// Also false with no stage installed, so callers need no null check of their own.
bool valid(int i) { return g_stage && i >= 0 && i < int(g_stage->points.size()); }
}  // namespace

void FakeBotStage::install() {
    g_stage = this;
    BotStageLinks l;
    l.point_count = [] { return g_stage ? int(g_stage->points.size()) : 0; };
    l.point_position = [](int i, float out[3]) {
        if (!valid(i)) return false;
        for (int k = 0; k < 3; ++k) out[k] = g_stage->points[size_t(i)].pos[k];
        return true;
    };
    l.point_radius = [](int i) { return valid(i) ? g_stage->points[size_t(i)].radius : 0.0f; };
    l.point_flags = [](int i) { return valid(i) ? g_stage->points[size_t(i)].flags : 0u; };
    l.point_owner = [](int i) { return valid(i) ? g_stage->points[size_t(i)].owner : -1; };
    l.point_in_area = [](int i, const float p[3]) {
        if (!valid(i)) return false;
        const auto& q = g_stage->points[size_t(i)];
        float d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (p[k] - q.pos[k]) * (p[k] - q.pos[k]);
        // Compares squares over all three axes, edge included: with radius 10, an offset of (6, 0,
        // 8) gives 100 <= 100 and counts as inside.
        return d2 <= q.radius * q.radius;
    };
    l.points_held = [](int t) { return g_stage && (t == 0 || t == 1) ? g_stage->held[t] : 0; };
    l.base_area_team = [](int p) { return g_stage && p >= 0 && p < 24 ? g_stage->base_area[size_t(p)] : -1; };
    l.base_under_attack = [](int t) { return g_stage && (t == 0 || t == 1) && g_stage->attacked[t]; };
    l.time_left = [] { return g_stage ? g_stage->time_left : 9999.0f; };
    l.send_comm = [](int from, int to, int kind) {
        if (g_stage) g_stage->sent.push_back({from, to, kind});
    };
    bot_set_stage_links(l);
}

// The pointer does not own the record, so call this before an installed record is destroyed.
void FakeBotStage::uninstall() {
    g_stage = nullptr;
    bot_set_stage_links({});
}
