// The battle report's counts and its lines (the end-to-end tests read it from real battles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "arms/armstable.h"
#include "score/battle_report.h"

namespace {

std::string line_of(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i <= n && std::getline(in, line); ++i) {
    }
    return line;
}

int lines_in(const std::string& text) {
    int n = 0;
    for (char ch : text) n += ch == '\n';
    return n;
}

}  // namespace

TEST(BattleReport, CountsWhatEachRobotDidAndRefusesWhatNamesNoRobot) {
    brep_reset();
    const int family = arms_family_of(5);
    brep_shot(3, family);
    brep_shot(3, family);
    brep_hit(3, family);
    brep_damage(3, 7, 40.0f);
    brep_damage(7, 7, 10.0f);  // its own blast: taken, not dealt
    brep_damage(-1, 7, 5.0f);  // the stage's: taken only
    brep_damage(3, 7, std::nanf(""));
    brep_down(7);
    brep_revive(7, 3);  // 3 revived it
    brep_request(3, 0, 172);
    brep_request(3, 1);
    brep_request(3, 2);
    brep_equipment(3, 1);
    brep_equipment(3, 0);
    brep_equipment(3, 7);  // an unknown kind counts as another machine
    // Ids outside the 24 places change nothing and crash nothing.
    for (int bad : {-2, -40, 24, 1000}) {
        brep_shot(bad, family);
        brep_hit(bad, family);
        brep_down(bad);
        brep_revive(bad, bad);
        brep_request(bad, 0);
        brep_damage(bad, bad, 1.0f);
    }
    brep_shot(3, arms_family_of(-1));  // no arms record: family -1

    const BattleReportRobot* a = brep_robot(3);
    const BattleReportRobot* v = brep_robot(7);
    ASSERT_TRUE(a && v);
    EXPECT_EQ(brep_robot(24), nullptr);
    EXPECT_EQ(a->shots, 3);
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(a->families.at(family), 2);
    EXPECT_EQ(a->families.at(-1), 1);
    EXPECT_EQ(a->family_hits.at(family), 1);
    EXPECT_DOUBLE_EQ(a->damage_dealt, 40.0);
    EXPECT_DOUBLE_EQ(v->damage_taken, 55.0);
    EXPECT_DOUBLE_EQ(v->damage_dealt, 0.0);
    EXPECT_EQ(v->downs, 1);
    EXPECT_EQ(v->revives, 1);
    EXPECT_EQ(v->revived_mates, 0);
    EXPECT_EQ(a->revived_mates, 1);
    EXPECT_EQ(a->requests, 1);
    EXPECT_EQ(a->request_kinds, (std::map<int, int>{{172, 1}}));
    EXPECT_EQ(a->throws, 1);
    EXPECT_EQ(a->deploys, 1);
    EXPECT_EQ(a->equipment, 3);
    EXPECT_EQ(a->equipment_kinds, (std::map<int, int>{{0, 1}, {1, 1}, {3, 1}}));

    // One line per robot that did anything, then the battle's line.
    const int score[2] = {120, 95};
    const std::string text = brep_text(2, 1, score);
    ASSERT_EQ(lines_in(text), 3) << text;
    const std::string first = line_of(text, 0), last = line_of(text, 2);
    for (const char* key : {"\"place\":3", "\"shots\":3", "\"hits\":1", "\"damage_dealt\":40.0", "\"downs\":0",
                            "\"revives\":0,\"revived_mates\":1", "\"distance\":", "\"jumps\":0", "\"stuck_s\":0.00", "\"equipment\":3",
                            "\"requests\":1", "\"families\":{\"-1\":1,", "\"equipment_kinds\":{\"0\":1,\"1\":1,\"3\":1}",
                            "\"request_kinds\":{\"172\":1}"})
        EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
    EXPECT_NE(line_of(text, 1).find("\"downs\":1,\"revives\":1,\"revived_mates\":0"), std::string::npos) << line_of(text, 1);
    EXPECT_EQ(last, "{\"battle\":2,\"winner\":1,\"score\":[120,95]}");

    // A new battle starts from nothing.
    brep_reset();
    EXPECT_EQ(brep_robot(3)->shots, 0);
    EXPECT_EQ(lines_in(brep_text(0, 0, nullptr)), 1);
}

TEST(BattleReport, IsWrittenOnlyWhenAskedAndEachBattleAddsItsLines) {
    brep_reset();
    unsetenv("QVD_BATTLE_REPORT");
    EXPECT_FALSE(brep_write_if_asked(0, 0, nullptr));
    const std::string path = testing::TempDir() + "battle_report_test.jsonl";
    std::remove(path.c_str());
    setenv("QVD_BATTLE_REPORT", path.c_str(), 1);
    brep_shot(0, arms_family_of(5));
    EXPECT_TRUE(brep_write_if_asked(0, 1, nullptr));
    EXPECT_TRUE(brep_write_if_asked(0, 0, nullptr));
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(lines_in(all.str()), 4) << all.str();
    // A file that cannot be opened is refused with a logged error, not a crash.
    setenv("QVD_BATTLE_REPORT", "/nonexistent-dir/report.jsonl", 1);
    EXPECT_FALSE(brep_write_if_asked(0, 0, nullptr));
    unsetenv("QVD_BATTLE_REPORT");
    std::remove(path.c_str());
}

// The longest spell without progress: a robot at its goal is not stuck though the goal
// drifts (a moving target it keeps up with); one that comes no nearer is, until it comes
// 1 m nearer than ever, is relocated or is given a new goal.
TEST(BattleReport, StuckIsTheLongestSpellWithoutComingNearerTheGoalOfTheFrame) {
    struct Case {
        const char* what;
        float drift;     // the goal's move each second, metres along x
        float drift_s;   // for this many seconds
        float speed;     // the robot's move toward +x each second
        float start_x;   // the robot's start; the goal starts at 0
        double stuck_s;  // the longest spell
    };
    const Case cases[] = {
        // Following a target that drifts 0.5 m a second, 2 m behind it: there all the time.
        {"keeps up with a drifting goal", 0.5f, 25.0f, 0.5f, -2.0f, 0.0},
        // The goal came 2.9 m nearer in its first second and stays: the robot, 6.5 m from
        // where it was, stands 3.6 m from where it is, at its goal (its longest spell the
        // third of a second between the goal's first two metres).
        {"stands where a goal came to it", -2.9f, 1.0f, 0.0f, -6.5f, 0.33},
        // 30 m off and standing: stuck from the start (the first frame sets the measure).
        {"stands far from its goal", 0.0f, 0.0f, 0.0f, -30.0f, 24.98},
        // 30 m off, closing at 0.5 m a second: 1 m nearer every 2 s.
        {"closes slowly", 0.0f, 0.0f, 0.5f, -30.0f, 2.0},
        // The goal walks away as fast as the robot follows: 2.5 m a second, a new goal
        // every 1.2 s ... and never nearer in between.
        {"chases a goal as fast as itself", 2.5f, 25.0f, 2.5f, -30.0f, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brep_reset();
        for (int f = 0; f < 25 * 60; ++f) {
            const float goal[3] = {c.drift * std::min(float(f) / 60.0f, c.drift_s), 0.0f, 0.0f};
            brep_goal(5, true, goal);
            brep_progress(5, c.start_x + c.speed * float(f) / 60.0f, 0.0f, 1);
        }
        EXPECT_NEAR(brep_robot(5)->stuck_frames / 60.0, c.stuck_s, 0.05);
    }
    // A relocation or a frame without a goal ends a spell; the longest one stays.
    brep_reset();
    const float goal[3] = {0.0f, 0.0f, 0.0f};
    for (int f = 0; f < 40 * 60; ++f) {
        if (f == 10 * 60) brep_relocation(5);
        brep_goal(5, f != 22 * 60, goal);
        brep_progress(5, -30.0f, 0.0f, 1);
    }
    EXPECT_NEAR(brep_robot(5)->stuck_frames / 60.0, 18.0, 0.05);
    // A bot tells its goal each time it steps (here every 20 frames): the goal holds between
    // its steps; told "no goal" (the bot between its plans) the spell ends. A step of 10 m
    // in a frame (placed anew) starts the way afresh too.
    struct Told {
        const char* what;
        int none_from;   // the frame from which the bot tells no goal (-1 never)
        int jump_at;     // the frame at which the robot is placed 12 m off (-1 never)
        double stuck_s;
    };
    const Told told[] = {{"told every 20 frames", -1, -1, 20.0},
                         {"told for 5 s, then no goal", 5 * 60, -1, 5.0},
                         {"placed anew at 8 s", -1, 8 * 60, 12.0}};
    for (const Told& k : told) {
        SCOPED_TRACE(k.what);
        brep_reset();
        for (int f = 0; f < 20 * 60; ++f) {
            if (f % 20 == 0) brep_goal(5, k.none_from < 0 || f < k.none_from, goal);
            brep_progress(5, k.jump_at >= 0 && f >= k.jump_at ? -42.0f : -30.0f, 0.0f, 1);
        }
        EXPECT_NEAR(brep_robot(5)->stuck_frames / 60.0, k.stuck_s, 0.05);
    }
    // Outside the 24 places nothing is measured.
    brep_progress(24, 0.0f, 0.0f, 1);
    brep_progress(-1, 0.0f, 0.0f, 1);
}
