// The battle report (QVD_BATTLE_REPORT) of the running program's test battles
// (QVD_TEST_BATTLE): 24 robots on the demo stage, each driven by a bot, the report read
// back line by line. What it shows is how the bots fight: none stuck past the steps that
// free a bot, none hopping on the spot, every weapon family they fire also hits, robots go
// down and are revived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "e2e/solo_credit.h"

namespace {

struct RobotLine {
    std::map<std::string, double> num;
    std::map<int, int> families, family_hits;
};
struct Report {
    std::vector<RobotLine> robots;
    bool has_battle = false;
    int kind = -1, winner = -1, score[2] = {0, 0};
};

// The number after "key": in a line, or NaN-free 0 with `found` false.
double number_of(const std::string& line, const std::string& key, bool* found) {
    const size_t at = line.find("\"" + key + "\":");
    *found = at != std::string::npos;
    if (!*found) return 0;
    const char* p = line.c_str() + at + key.size() + 3;
    if (std::strncmp(p, "true", 4) == 0) return 1;
    if (std::strncmp(p, "false", 5) == 0) return 0;
    return std::strtod(p, nullptr);
}

std::map<int, int> object_of(const std::string& line, const std::string& key) {
    std::map<int, int> m;
    size_t at = line.find("\"" + key + "\":{");
    if (at == std::string::npos) return m;
    at += key.size() + 4;
    const size_t end = line.find('}', at);
    for (size_t q = line.find('"', at); q != std::string::npos && q < end; q = line.find('"', q)) {
        const int k = std::atoi(line.c_str() + q + 1);
        const size_t colon = line.find(':', q);
        m[k] = std::atoi(line.c_str() + colon + 1);
        q = line.find_first_of(",}", colon);
    }
    return m;
}

const char* const kRobotKeys[] = {"place", "shots", "hits", "damage_dealt", "damage_taken", "downs", "revives",
                                  "distance", "jumps", "jumps_in_place", "stuck_s", "equipment", "requests",
                                  "throws", "deploys"};

Report read_report(const std::string& path) {
    Report r;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        bool found = false;
        const double kind = number_of(line, "battle", &found);
        if (found) {
            r.has_battle = true;
            r.kind = int(kind);
            r.winner = int(number_of(line, "winner", &found));
            const size_t s = line.find("\"score\":[");
            if (s != std::string::npos) std::sscanf(line.c_str() + s + 9, "%d,%d", &r.score[0], &r.score[1]);
            continue;
        }
        RobotLine rl;
        for (const char* k : kRobotKeys) {
            rl.num[k] = number_of(line, k, &found);
            EXPECT_TRUE(found) << k << " missing: " << line;
        }
        rl.families = object_of(line, "families");
        rl.family_hits = object_of(line, "family_hits");
        r.robots.push_back(rl);
    }
    return r;
}

// One test battle of `kind` for `seconds` on the demo stage, its report read back.
Report run_battle(int kind, int seconds, int watchdog_ms) {
    Program p;
    store_battle_time(p.storage_root(), seconds);
    const std::string path = p.dir() + "/report.jsonl";
    EXPECT_TRUE(p.start({"-log14"}, {{"QVD_TEST_BATTLE", std::to_string(kind)}, {"QVD_TEST_UNPACED", "1"},
                                     {"QVD_BATTLE_REPORT", path}}));
    ProgramRun run = p.wait(watchdog_ms);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.log.substr(run.log.size() > 4000 ? run.log.size() - 4000 : 0);
    return read_report(path);
}

// The means over the robots, one line for the test's output and the figures of a run.
std::string means_of(const Report& r) {
    std::ostringstream o;
    o << "kind " << r.kind << " (" << r.robots.size() << " robots, winner " << r.winner << ", score " << r.score[0]
      << ":" << r.score[1] << "):";
    for (const char* k : kRobotKeys) {
        if (std::string(k) == "place") continue;
        double sum = 0;
        for (const RobotLine& rl : r.robots) sum += rl.num.at(k);
        char b[64];
        std::snprintf(b, sizeof b, " %s %.2f", k, r.robots.empty() ? 0.0 : sum / double(r.robots.size()));
        o << b;
    }
    double worst = 0;
    for (const RobotLine& rl : r.robots) worst = std::max(worst, rl.num.at("stuck_s"));
    o << " (longest stuck " << worst << " s)";
    return o.str();
}

// What every battle's report must show of the fight.
void expect_fought(const Report& r, int kind, bool long_run) {
    ASSERT_TRUE(r.has_battle);
    EXPECT_EQ(r.kind, kind);
    ASSERT_EQ(r.robots.size(), 24u);
    std::map<int, int> fired, hit;
    int downs = 0, revives = 0, shots = 0, hits = 0;
    for (const RobotLine& rl : r.robots) {
        const int place = int(rl.num.at("place"));
        // No robot stuck past the steps that free a bot (a jump at 1 s, a turn at 3 s, a new
        // route at 6 s, a relocation where it is asked for).
        EXPECT_LT(rl.num.at("stuck_s"), 20.0) << "place " << place;
        // No robot hopping on the spot: a jump that lands where it left is a rare thing.
        EXPECT_LE(rl.num.at("jumps_in_place"), 3 + rl.num.at("jumps") / 10) << "place " << place;
        EXPECT_GT(rl.num.at("distance"), 10.0) << "place " << place;
        for (const auto& [f, n] : rl.families) fired[f] += n;
        for (const auto& [f, n] : rl.family_hits) hit[f] += n;
        downs += int(rl.num.at("downs"));
        revives += int(rl.num.at("revives"));
        shots += int(rl.num.at("shots"));
        hits += int(rl.num.at("hits"));
    }
    EXPECT_GT(shots, 0);
    EXPECT_GT(hits, 0);
    EXPECT_GT(downs, 0);
    if (long_run) {
        EXPECT_GT(revives, 0);
        // Every weapon family the bots fired also hit something.
        for (const auto& [f, n] : fired)
            if (n >= 20) {
                EXPECT_GT(hit[f], 0) << "family " << f << " fired " << n << " times and never hit";
            }
    }
}

}  // namespace

// A short battle of the control-point kind in the default suite: the report's every line.
TEST(BattleReport, AShortControlPointBattleIsReportedRobotByRobot) {
    const Report r = run_battle(2, 75, 900000);
    std::printf("battle report: %s\n", means_of(r).c_str());
    expect_fought(r, 2, false);
}

// Ten minutes of each battle kind the demo stage holds (ctest -L soak).
TEST(BattleReport, SoakTenMinutesOfEachKind) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    for (int kind : {0, 1, 2, 4, 5, 6}) {
        SCOPED_TRACE("battle kind " + std::to_string(kind));
        const Report r = run_battle(kind, 600, 3000000);
        std::printf("battle report: %s\n", means_of(r).c_str());
        expect_fought(r, kind, true);
    }
}
