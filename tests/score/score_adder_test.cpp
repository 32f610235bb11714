// The adder: counters -> the three category sums, the total and the points of a call.
#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "score/score_tables.h"
#include "score_fixture.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

struct AdderCase {
    const char* name;
    std::function<void(ScoreRecord&)> set;
    int play_type, battle_kind;
    int a, b, c;  // expected category sums (hand-computed from the default weights)
    int pts;      // expected points of the call
};

}  // namespace

TEST_F(ScoreTest, AdderRecomputesTheThreeSumsFromTheWeights) {
    const std::vector<AdderCase> cases = {
        // 2 human kills x W0 5 + 1 computer kill x W8 3.
        {"kills", [](ScoreRecord& r) { r.kills = 3, r.cpu_kills = 1; }, 1, 0, 13, 0, 0, 13},
        // headshots 2 x W14 2 + streak bonus 2 + human assists 3 x W3 3 + computer assist x W9 1.
        {"assists", [](ScoreRecord& r) { r.headshots = 2, r.streak_bonus = 2, r.assists = 4, r.assists_on_cpu = 1; },
         1, 0, 16, 0, 0, 16},
        // co-operative: kills x W6 7, assists x W7 4, whatever the victims.
        {"coop kills", [](ScoreRecord& r) { r.kills = 3, r.cpu_kills = 3, r.assists = 2; }, 7, 0, 29, 0, 0, 29},
        // front 2 x W55 1 + point 3 x W53 1 + deciding 1 x W112 5 + exclusives 2 x W47 1 + keeping 4.
        {"occupation",
         [](ScoreRecord& r) {
             r.front_supports = 2, r.point_supports = 3, r.last_point_captures = 1, r.exclusives = 2, r.keeping_pts = 4;
         },
         1, 0, 0, 16, 0, 16},
        // aether of the last frame x W2 2 in battle kind 0, x W1 3 in battle kind 2.
        {"aether kind 0", [](ScoreRecord& r) { r.aether_last_frame = 10; }, 1, 0, 0, 20, 0, 20},
        {"aether kind 2", [](ScoreRecord& r) { r.aether_last_frame = 10; }, 1, 2, 0, 30, 0, 30},
        // plant defence W12 2 + 2 revives x W25 1 + 3 repairs x W23 2 + a self-destruction W15 -10.
        {"contribution",
         [](ScoreRecord& r) { r.plant_defences = 1, r.revives = 2, r.repairs = 3, r.self_destructs = 1; }, 1, 0, 0, 0,
         0, 0},
        {"contribution kinds", [](ScoreRecord& r) { r.core_pts = 4, r.raid_steps = 2, r.detection_pts = 7; }, 1, 0, 0, 0,
         13, 13},
        // 199 kills + 2 headshots = 999 exactly; 200 kills pass it.
        {"battle at cap", [](ScoreRecord& r) { r.kills = 199, r.headshots = 2; }, 1, 0, 999, 0, 0, 999},
        {"battle past cap", [](ScoreRecord& r) { r.kills = 200; }, 1, 0, 999, 0, 0, 999},
        {"occupation at cap", [](ScoreRecord& r) { r.keeping_pts = 999; }, 1, 0, 0, 999, 0, 999},
        {"occupation past cap", [](ScoreRecord& r) { r.keeping_pts = 5000; }, 1, 0, 0, 999, 0, 999},
        {"contribution past cap", [](ScoreRecord& r) { r.core_pts = 1000; }, 1, 0, 0, 0, 999, 999},
        // Three capped categories: 2997 in total but 999 points for the one call.
        {"per-call cap", [](ScoreRecord& r) { r.kills = 300, r.keeping_pts = 999, r.core_pts = 999; }, 1, 0, 999, 999,
         999, 999},
        // Battle kind 5 scores through aether only.
        {"battle kind 5", [](ScoreRecord& r) { r.kills = 3; }, 1, 5, 0, 0, 0, 0},
    };
    for (const AdderCase& c : cases) {
        SCOPED_TRACE(c.name);
        score_env().play_type = c.play_type;
        score_env().battle_kind = c.battle_kind;
        score_record_setup(0);
        ScoreRecord& r = rec(0);
        c.set(r);
        EXPECT_EQ(score_add_event(&r, false), c.pts);
        EXPECT_EQ(r.battle_score, c.a);
        EXPECT_EQ(r.capture_score, c.b);
        EXPECT_EQ(r.contrib_score, c.c);
        EXPECT_EQ(r.total, c.battle_kind == 5 ? 0 : c.a + c.b + c.c);
        EXPECT_EQ(score_add_event(&r, false), 0) << "a second call without a new event";
    }
}

TEST_F(ScoreTest, AdderKindSumsTypeRowsAndNegativePoints) {
    ScoreRecord& r = rec(0);
    count_score_sortie(0, 2);
    r.kills = 2;      // kind 1: 10
    r.core_pts = 3;   // kind 0: 3
    r.keeping_pts = 4;  // occupation total only
    EXPECT_EQ(score_add_event(&r, false), 17);
    EXPECT_EQ(r.kind_sums[0], 3);
    EXPECT_EQ(r.kind_sums[1], 10);
    EXPECT_EQ(r.kind_sums[2], 0);
    EXPECT_EQ(r.type_rows[2].points, 17);
    EXPECT_EQ(score_calls().sounds, std::vector<int>{66003});
    // A negative weight lowers the total; the points go negative without a sound.
    score_calls().clear();
    r.failed_escapes = 1;  // W71 -20
    EXPECT_EQ(score_add_event(&r, false), -20);
    EXPECT_EQ(r.total, -3);
    EXPECT_EQ(r.contrib_score, -17);
    EXPECT_TRUE(score_calls().sounds.empty());
    EXPECT_EQ(r.pts_this_frame, -3);
}

namespace {
std::vector<std::string> g_lines;
bool capture_line(int, const char* text) {
    g_lines.push_back(text);
    return true;
}
}  // namespace

// Reaching 999 is normal play: one log line per category, no application error flag.
TEST_F(ScoreTest, CapCrossingLogsOnceAndRaisesNoErrorFlag) {
    const int32_t level = log_get_level();
    ScopedImports<BaseImports> imp(base_imports());
    imp->event_log_write = capture_line;
    log_set_level(7);
    g_lines.clear();
    ScoreRecord& r = rec(0);
    r.kills = 150;  // 750
    score_add_event(&r, false);
    r.kills = 200;  // 1000: crosses
    score_add_event(&r, false);
    r.kills = 300;
    score_add_event(&r, false);
    log_set_level(level);
    int cap_lines = 0;
    for (const std::string& l : g_lines)
        if (l.find("score cap") != std::string::npos) ++cap_lines;
    EXPECT_EQ(cap_lines, 1);
    EXPECT_TRUE(score_calls().error_flags.empty());
    EXPECT_EQ(r.battle_score, 999);
}

TEST_F(ScoreTest, TuningAWeightRevaluesTheHistory) {
    ScoreRecord& r = rec(0);
    r.kills = 4;
    EXPECT_EQ(score_add_event(&r, false), 20);
    score_set_weight(0, 6);
    EXPECT_EQ(score_add_event(&r, false), 4);
}
